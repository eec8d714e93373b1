#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/system/AtomicFile.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXAppProperties.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"
#include "spreadsheet/xlsx/ssXLSXStylesPart.h"
#include "spreadsheet/xlsx/ssXLSXText.h"
#include "spreadsheet/xlsx/ssXLSXTheme.h"
#include "spreadsheet/xlsx/ssXLSXWorkbookPart.h"
#include "spreadsheet/xlsx/ssXLSXWorksheetPart.h"
#include "spreadsheet/xlsx/ssXLSXComments.h"
#include "spreadsheet/xlsx/ssXLSXDrawings.h"

#include <new>

namespace {

// The system's reason, not a guess at one: a full disk is no read-only file.
const TLanguageStrings UnableToWriteText{u"Impossible d'écrire le fichier \"%s\" : %s",
                                         u"Unable to write file \"%s\": %s"};

// Undoes what the package write did to the workbook, on every way out.
class TExportScope {
public:
    TExportScope(TssWorkbook& workbook, TssXSLXQstExportInfos* infos) : m_workbook(workbook), m_infos(infos)
    {
        m_workbook.Lock();
        m_workbook.BeginExport();
    }
    ~TExportScope()
    {
        m_workbook.EndExport();
        // A cell that held a value before the export gets it back; the others are emptied.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            it->sheet->Cells().Values().SetValueAt(it->cell, std::move(it->previous));
        m_workbook.Unlock();
    }
    void PutAdditionalValues()
    {
        if (!m_infos)
            return;
        for (const TssXLSXAdditionalValue& v : m_infos->AdditionalValues) {
            TssValueStorage& values = v.sheet->Cells().Values();
            const TssValue* previous = values.GetValueAt(v.cell);
            m_saved.push_back({v.sheet, v.cell, previous ? TssValue::Clone(previous) : nullptr});
            TssValuePtr text = TssValue::CreateString(v.text);
            text->SetQuotePrefix(true);
            values.SetValueAt(v.cell, std::move(text));
        }
    }

private:
    struct TSaved {
        TssSheet* sheet;
        TssPoint cell;
        TssValuePtr previous;
    };
    TssWorkbook& m_workbook;
    TssXSLXQstExportInfos* m_infos;
    std::vector<TSaved> m_saved;
};
} // namespace

TssXLSXWriter::TssXLSXWriter(TssWorkbook* workbook, bool calcTarget) : m_workbook(workbook)
{
    if (!workbook)
        throw Exception(QStringLiteral("TssXLSXWriter.Create: no workbook"));
    m_target.enabled = calcTarget;
    if (calcTarget)
        ProbeCalcVersion();
}

void TssXLSXWriter::ProbeCalcVersion()
{
    // The office suite is driven through desktop automation, which this
    // platform does not have: the probe always fails and the version stays 0.0.
    m_target.major = 0;
    m_target.minor = 0;
    m_workbook->Log(2, QStringLiteral("%s: cannot read Calc version: exception %s: %s"), ClassName(),
                    QStringLiteral("EOleSysError"), QStringLiteral("automation is not available"));
}

void TssXLSXWriter::ParseCalcVersion(const QString& text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return;
    bool ok = false;
    const int m = text.left(dot).toInt(&ok);
    if (!ok)
        return;
    major = m;
    QString rest = text.mid(dot + 1);
    const qsizetype next = rest.indexOf(QLatin1Char('.'));
    if (next >= 0)
        rest.truncate(next);
    const int n = rest.toInt(&ok);
    minor = ok ? n : 0;
}

void TssXLSXWriter::WriteParts(TssXLSXPackage& package, TssXSLXQstExportInfos* infos)
{
    TExportScope scope(*m_workbook, infos);
    scope.PutAdditionalValues();
    m_workbook->SweepSharedTables();
    // The tables the parts share are gathered before any row is written:
    // in a large workbook this takes long enough for a Cancel, and the
    // progress hears of it as the first sheet's rows, none written yet.
    std::vector<TssSheet*> toExport;
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i)
        if (m_workbook->GetSheet(i)->IsExported())
            toExport.push_back(m_workbook->GetSheet(i));
    TssXLSXProgressTicker ticker(
        toExport.empty() ? nullptr : &OnProgress,
        toExport.empty() ? TssXLSXProgress{} : TssXLSXWorksheetPart::Before(*toExport.front(), 1, int(toExport.size())),
        ProgressEveryMs);
    const TssXLSXContext context(*m_workbook, infos, m_target, &ticker);
    TssXLSXRelationShips::WritePackageRelationships(package);
    TssXLSXWorkbookPart(context, m_warnings).Write(package);
    // Referred to by the workbook part's relationships.
    WriteXLSXTheme(package);
    TssXLSXStylesPart(context).Write(package, &ticker);
    context.SharedStrings().Write(package, &ticker);
    const std::vector<TssSheet*>& sheets = context.ExportedSheets();
    TssXLSXMedia media(package);
    TssXLSXCommentRuns commentRuns;
    for (size_t i = 0; i < sheets.size(); ++i) {
        TssXLSXWorksheetPart part(context, m_warnings, m_losses, *sheets[i], int(i) + 1, media, commentRuns);
        part.SetProgress(&OnProgress, int(sheets.size()), ProgressEveryMs);
        part.Write(package);
    }
    WriteXLSXAppProperties(package);
}

bool TssXLSXWriter::WritePackage(QByteArray& out, TssXSLXQstExportInfos* infos, QString& error)
{
    m_warnings.clear();
    m_losses.clear();
    try {
        TssXLSXPackage package;
        WriteParts(package, infos);
        out = package.Finish(OnProgress);
        return true;
    } catch (const EssXLSXCancelled&) {
        error.clear();
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::bad_alloc&) {
        // Its text names a class, not a reason: the export's caller says it
        // in the session's language.
        throw;
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

bool TssXLSXWriter::SaveToFile(const QString& fileName, TssXSLXQstExportInfos* infos, QString& error)
{
    QByteArray bytes;
    if (!WritePackage(bytes, infos, error))
        return false;
    QString reason;
    if (!WriteDocumentAtomically(fileName, bytes, &reason)) {
        error = Format(ssXLSXText::LocalText(UnableToWriteText), fileName, reason);
        return false;
    }
    return true;
}
