/*
 * Stores the spreadsheet report's configuration as XML and checks the file-name pattern that
 * splits its output. Reading takes the kernel's part first, then adjusts the values to what the
 * server and the other flags permit, and finally drops the tables the client database does not
 * know. The pattern check works apart from reading: it extracts the "[[...]]" variables and
 * compares them with the diffusion axes, so a configuration can be loaded with a pattern that
 * would fail it.
 */
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QSet>

#include <algorithm>

namespace {

const TLanguageStrings kInvalidSyntax = {u"La syntaxe du nom de fichier généré n'est pas valide.",
                                         u"The generated file has an invalid syntax."};
// Shown in French in both languages.
const TLanguageStrings kStorageNeedsAxes = {
    u"Le stockage des fichiers nécessite des axes de découpe.\r\rUtilisez dans le nom du fichier des variables "
    u"(entre double-crochets) utilisant les axes de distribution (tous les axes de préférence).\rCes variables "
    u"sont accessibles par un clic droit dans la zone d'édition du nom de fichier.",
    u""};
const TLanguageStrings kNotDiffusionAxes = {
    u"Les axes de découpe doivent être un sous-ensemble des axes de diffusion (attention à la casse !).",
    u"Splitting axes must be a subset of diffusion axis (case sensitive)."};

const QString kOpen = QStringLiteral("[[");
const QString kClose = QStringLiteral("]]");

// The warnings name the dropped tables from the last to the first. One pass
// over a set of the database's names: both lists come from the server and
// may be long.
void DropTablesMissingFrom(const THxClientDatabase& database, THxXLOmbTableList& tables, QStringList& warnings)
{
    QSet<QString> known;
    known.reserve(database.Count());
    for (int i = 0; i < database.Count(); ++i)
        known.insert(database.GetTable(i)->Name);
    std::vector<std::unique_ptr<THxXLOmbTable>>& items = tables.Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const QString& name = (*it)->Name;
        // A table without a name is kept and gives no warning; the removal below must use the same
        // condition, so that whatever is dropped has been reported.
        if (!name.isEmpty() && !known.contains(name))
            warnings.append(THxClientDatabase::NoTableMessage(name));
    }
    // Runs after the warnings, which still need the names. The remaining tables keep their order.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&known](const std::unique_ptr<THxXLOmbTable>& table) {
                                   return !table->Name.isEmpty() && !known.contains(table->Name);
                               }),
                items.end());
}

} // namespace

// "R_[[A]]_[[B]]_[[A]]" gives A, B. A pattern without "[[" gives an empty list, which is not the
// same as no value: the latter means that a "[[" was left open, even if complete variables came
// before it.
std::optional<QStringList> GetFileNameVariables(const QString& pattern)
{
    QStringList names;
    QSet<QString> seen;
    qsizetype open = pattern.indexOf(kOpen);
    while (open >= 0) {
        const qsizetype close = pattern.indexOf(kClose, open + kOpen.size());
        if (close < 0)
            return std::nullopt;
        // In "x[[AB]]" open is 1 and close is 5, so the name starts at 3 and has 5 - 1 - 2 = 2
        // characters. "[[]]" yields an empty name, which is listed like another.
        const QString name = pattern.mid(open + kOpen.size(), close - open - kOpen.size());
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
        // Resumes after the closing mark. A "[[" met before that mark belongs to the name:
        // "[[a[[b]]" gives "a[[b".
        open = pattern.indexOf(kOpen, close + kClose.size());
    }
    return names;
}

// Stops at the first failure, so `message` holds one reason at most; it is empty on success.
bool THxActionXLOmbSimpleConfig::CheckGeneratedFileName(QString& message) const
{
    message.clear();
    const std::optional<QStringList> names = GetFileNameVariables(FullGeneratedFilesPath);
    if (!names) {
        message = LangText(kInvalidSyntax);
        return false;
    }
    // A fixed name is accepted when files are only mailed; storing them requires a variable.
    if (DoWriteFiles && names->isEmpty()) {
        message = LangText(kStorageNeedsAxes);
        return false;
    }
    // The case must match: with the axis "Site", "[[site]]" is refused. An empty name passes only
    // if the axes contain an empty string.
    for (const QString& name : *names) {
        if (!DiffusionAxes.contains(name, Qt::CaseSensitive)) {
            message = LangText(kNotDiffusionAxes);
            return false;
        }
    }
    return true;
}

void THxActionXLOmbSimple::WriteXml(const THxXmlNode& element) const
{
    THxActionWithKernel::WriteXml(element);
    const THxActionXLOmbSimpleConfig& config = ReportConfig();
    const THxXmlNode params = element.AddChild(u"Params");
    params.AddChildText(u"FullGeneratedFilesPath", config.FullGeneratedFilesPath);
    params.AddChildText(u"DoSendMails", FlagText(config.DoSendMails));
    params.AddChildText(u"DoWriteFiles", FlagText(config.DoWriteFiles));
    params.AddChildText(u"DoZipFiles", FlagText(config.DoZipFiles));
    params.AddChildText(u"DoZipCopiedFiles", FlagText(config.DoZipCopiedFiles));
    params.AddChildText(u"Format", QString::number(config.Format));
    // "Tables" is a sibling of "Params", not a child of it; ReadConfigXml looks for it there.
    config.Tables.SaveToXml(element.AddChild(u"Tables"));
}

void THxActionXLOmbSimple::ReadConfigXml(const THxXmlNode& element, THxActionConfig& config,
                                         QStringList& warnings) const
{
    THxActionWithKernel::ReadConfigXml(element, config, warnings);
    auto& report = ConfigAs<THxActionXLOmbSimpleConfig>(&config);
    const THxClientMetadata* metadata = report.Metadata.get();
    const THxXmlNode params = element.FindChild(u"Params");
    report.FullGeneratedFilesPath = ChildText(params, u"FullGeneratedFilesPath");
    report.DoSendMails = ChildBool(params, u"DoSendMails", false);
    report.DoWriteFiles = ChildBool(params, u"DoWriteFiles", false);
    report.DoZipFiles = ChildBool(params, u"DoZipFiles", false);
    report.DoZipCopiedFiles = ChildBool(params, u"DoZipCopiedFiles", false);
    // A format other than a workbook or a PDF is kept as it came.
    report.Format = ChildInt(params, u"Format", hxxfWorkbook);
    // Without the server's PDF conversion a PDF cannot be made: a workbook is.
    // A format this program has no choice for is not its to change.
    if (metadata && !metadata->HasXLStoPDF && report.Format == hxxfPdf)
        report.Format = hxxfWorkbook;
    // DoZipFiles concerns the mailed files, so it is forced off without mailing: flags read as 0
    // and 1 end as 0 and 0. DoZipCopiedFiles is left as read.
    if (!report.DoSendMails)
        report.DoZipFiles = false;

    // Cleared even when the element is absent, so that no tables remain from an earlier read.
    report.Tables.Clear();
    if (const THxXmlNode tables = element.FindChild(u"Tables"))
        report.Tables.LoadFromXml(tables);
    // Without metadata there is nothing to compare with, and the tables all stay.
    if (metadata)
        DropTablesMissingFrom(metadata->Database, report.Tables, warnings);
}
