/*
 * Reads and writes the compartments and statement-date source of a configuration, and warns about
 * compartments the model no longer has. Reading fills the list first, then the source, and
 * compares with the model's tree last, since that check needs the loaded list.
 */
#include "hxclient/actions/HxActionCompartments.h"

#include "common/lang/LanguageManager.h"

#include <QSet>

namespace {

const TLanguageStrings kDeletedCompartment = {
    u"Le compartiment \"%s\" associé à la table \"%s\" a été supprimé du modèle.",
    u"The compartment \"%s\" associated with the table \"%s\" was deleted from the pattern."};

// XML texts hold no NUL, so the joined key is unambiguous.
QString KeyOf(const THxCompartment& compartment)
{
    // Without the separators, the parts "AB", "C" and "A", "BC" would give the same key.
    return compartment.MO + QChar(0) + compartment.PB + QChar(0) + compartment.TR;
}

} // namespace

void THxCompartmentedConfig::ReadCompartmentsAndSource(const THxXmlNode& element, const THxClientMetadata* metadata,
                                                       bool integration, QStringList& warnings)
{
    // Emptied first, so an element without "Compartments" leaves no entries from an earlier read.
    Compartments->Clear();
    if (const THxXmlNode compartments = element.FindChild(u"Compartments"))
        Compartments->LoadFromXml(compartments, metadata ? &metadata->Database : nullptr, integration, &warnings);
    DateArreteSource.ReadConfigChild(element, metadata, warnings);
    AddDeletedCompartmentWarnings(*Compartments, metadata, warnings);
}

void THxCompartmentedConfig::WriteCompartmentsAndSource(const THxXmlNode& element) const
{
    // The "Compartments" child is added even when the list is empty.
    Compartments->SaveToXml(element.AddChild(u"Compartments"));
    DateArreteSource.WriteConfigChild(element);
}

void AddDeletedCompartmentWarnings(const THxCompartmentList& compartments, const THxClientMetadata* metadata,
                                   QStringList& warnings)
{
    if (!metadata || !metadata->Tree || !metadata->Tree->Compartments)
        return;
    // A set rather than the list's linear search: both lists come from the
    // server and may be long.
    const THxCompartmentList& model = *metadata->Tree->Compartments;
    // Building the set takes one pass over the model, and each later lookup takes roughly constant
    // time.
    QSet<QString> modelKeys;
    modelKeys.reserve(model.Count());
    for (int i = 0; i < model.Count(); ++i)
        modelKeys.insert(KeyOf(*model[i]));
    for (int i = 0; i < compartments.Count(); ++i) {
        const THxCompartment& compartment = *compartments[i];
        if (modelKeys.contains(KeyOf(compartment)))
            continue;
        // Only a warning is added; the compartment stays in the list, and its tables are named in
        // one text joined by "|".
        warnings.append(LangTextFmt(kDeletedCompartment, compartment.GetDisplayName(true),
                                    compartment.Tables.GetTableNames(QLatin1Char('|'))));
    }
}
