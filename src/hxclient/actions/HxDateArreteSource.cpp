/*
 * Loads, saves and checks the table and column that supply a statement date. The two parts only
 * make sense together: both empty means no source, and one alone is a fault that ReadConfigChild
 * turns into a warning. That method ties the rest together, as it loads the child, checks it
 * against the database and clears what fails.
 */
#include "hxclient/actions/HxDateArreteSource.h"

#include "common/lang/LanguageManager.h"

namespace {

const TLanguageStrings kNoColumnGiven = {u"Source de la date d'arrêté : aucune colonne n'est donnée pour la table \"%s\"",
                                         u"Statement date source: no column given for table \"%s\""};
const TLanguageStrings kNoTableGiven = {u"Source de la date d'arrêté : aucune table n'est donnée pour la colonne \"%s\"",
                                        u"Statement date source: no table given for column \"%s\""};

} // namespace

void THxDateArreteSource::Clear()
{
    Table.clear();
    Column.clear();
}

void THxDateArreteSource::LoadFromXml(const THxXmlNode& element)
{
    // Keeps a part whose attribute is missing from retaining its former value.
    Clear();
    if (const THxXmlValue table = element.Attribute(u"Table"))
        Table = *table;
    if (const THxXmlValue column = element.Attribute(u"Column"))
        Column = *column;
}

void THxDateArreteSource::SaveToXml(const THxXmlNode& element) const
{
    element.SetAttribute(u"Table", Table);
    element.SetAttribute(u"Column", Column);
}

bool THxDateArreteSource::Check(const THxClientDatabase& database, QString& message) const
{
    if (IsEmpty())
        return true;
    // Leaves `message` alone; ReadConfigChild supplies the words for this case.
    if (Table.isEmpty() || Column.isEmpty())
        return false;
    return database.CheckColumn(Table, Column, message);
}

void THxDateArreteSource::WriteConfigChild(const THxXmlNode& parent) const
{
    if (!IsEmpty())
        SaveToXml(parent.AddChild(u"DateArrete"));
}

void THxDateArreteSource::ReadConfigChild(const THxXmlNode& parent, const THxClientMetadata* metadata,
                                          QStringList& warnings)
{
    Clear();
    if (const THxXmlNode child = parent.FindChild(u"DateArrete"))
        LoadFromXml(child);
    // Without metadata the source is kept unchecked, even half-filled.
    if (!metadata)
        return;
    QString message;
    if (Check(metadata->Database, message))
        return;
    // The check itself has no words for a half-filled source; the user still
    // deserves to know which half was lost.
    if (Column.isEmpty())
        message = LangTextFmt(kNoColumnGiven, Table);
    else if (Table.isEmpty())
        message = LangTextFmt(kNoTableGiven, Column);
    // Cleared only after the message is built, because the message quotes the remaining part:
    // Table "T1" without a column is reported with "T1", then both are emptied.
    Clear();
    warnings.append(message);
}
