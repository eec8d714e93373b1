// The export of a questionnaire to an XLSX package: the exported sheets
// under clean, unique names, the names of their components' cells and the
// links' formulas, handed to the XLSX writer. The document declares these
// members; they are defined here so that the document itself writes no package.

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstMultitab.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/interaction/QstHyperlink.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXExportInfos.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

namespace {

// The link of an export: "HYPERLINK(location, formula)" for the cell's formula
// text as the writer gives it, with the location in export names; false when
// the link leads nowhere.
bool HyperlinkExportFormula(const TssCell& cell, const IssCellExportContext& context, QString& formula)
{
    auto* sheet = QstSheetOf(cell.GetSheet());
    const TssFormula* own = cell.GetFormula();
    // The formula's text is the writer's own, with its renamed sheets.
    const auto* writer = dynamic_cast<const TssXLSXContext*>(&context);
    if (!sheet || !own || !writer)
        return false;
    QString external;
    TQstComponentDefinition* component = nullptr;
    TQstLinkTarget target;
    const int kind = ResolveHyperlink(*sheet, cell.GetCol(), cell.GetRow(), external, component, target);
    QString location;
    const auto cellLocation = [&](int col, int row) {
        return target.Sheet == sheet ? CellRefToStr(col, row, false, false)
                                     : SheetCellRefToStr(context.ExportSheetName(target.Sheet->Name()), col, row,
                                                         false, false);
    };
    switch (kind) {
    case qlkPage: {
        // Header items are 0-based.
        int col = 0, row = 0;
        while (col < ssMaxCol - 1 && !target.Sheet->ColHeader().IsVisible(col))
            ++col;
        while (row < ssMaxRow - 1 && !target.Sheet->RowHeader().IsVisible(row))
            ++row;
        location = QLatin1Char('#') + cellLocation(col + 1, row + 1);
        break;
    }
    case qlkComponent:
        if (component)
            location = QLatin1Char('#')
                       + (target.Sheet->Group()
                              ? QuoteSheetName(context.ExportSheetName(target.Sheet->Name())) + QLatin1Char('!')
                              : QString())
                       + component->Name();
        else
            location = QLatin1Char('#') + cellLocation(target.Col, target.Row);
        break;
    case qlkExternal: location = external; break;
    default: return false;
    }
    QString text = writer->FormulaText(*own);
    if (own->UsesAliasFunctions())
        text.remove(QStringLiteral("HXMS."));
    location.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    formula = QStringLiteral("HYPERLINK(\"%1\", %2)").arg(location, text);
    return true;
}

} // namespace

bool TQuestionnaire::ClaimExportName(const QString& name, const TssSheet* scope)
{
    const QString key = QString::number(quintptr(scope), 16) + QLatin1Char('!') + name.toLower();
    if (m_exportNames.contains(key))
        return false;
    m_exportNames.insert(key);
    return true;
}

bool TQuestionnaire::ExportToXLSX(const QString& fileName, QStringList& warnings, QString& message,
                                  const TXLSXProgress& progress, QStringList* losses)
{
    try {
        return ExportSheetsToXLSX(fileName, warnings, message, progress, losses);
    } catch (const std::bad_alloc&) {
        m_exportNames.clear();
        message = LangText(QstText::ExportOutOfMemory);
        return false;
    }
}

bool TQuestionnaire::ExportSheetsToXLSX(const QString& fileName, QStringList& warnings, QString& message,
                                        const TXLSXProgress& progress, QStringList* losses)
{
    TssXSLXQstExportInfos infos;
    TssXLSXWriter writer(m_workbook.get(), false);
    writer.OnProgress = progress;
    QSet<QString> used;
    QElapsedTimer timer;
    timer.start();
    m_exportNames.clear();
    std::vector<TQstSheet*> exported;
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i)
        if (auto* sheet = m_workbook->QstSheet(i); sheet && sheet->IsExported())
            exported.push_back(sheet);
    for (TQstSheet* sheet : exported)
        for (int k = 0; k < sheet->GetPatternCount(); ++k)
            infos.PatternInfos.push_back({sheet, sheet->GetPattern(k)->Model, sheet->GetPattern(k)->Area});
    for (TQstSheet* sheet : exported) {
        const QString sanitized = TssSheet::SanitizeName(sheet->Name()).left(31);
        QString chosen = sanitized;
        if (used.contains(chosen.toLower())) {
            // A number after the first 28 characters, which give way to it
            // past 999: there are fewer sheets than numbers of 31 characters,
            // so a free name is always found.
            for (int n = 0;; ++n) {
                const QString number = QString::number(n);
                chosen = sanitized.left(std::min<qsizetype>(28, 31 - number.size())) + number;
                if (!used.contains(chosen.toLower()))
                    break;
            }
        }
        if (chosen != sheet->Name())
            infos.SheetRenames.Add(sheet->Name(), chosen);
        used.insert(chosen.toLower());
        sheet->FillExportInfos(infos);
    }
    m_exportNames.clear();
    QString error;
    const bool saved = writer.SaveToFile(fileName, &infos, error);
    m_workbook->Log(3, QStringLiteral("Export to \"%s\" took %1.2f ms"), fileName, double(timer.nsecsElapsed()) / 1e6);
    if (saved) {
        if (losses) {
            *losses = writer.Losses();
            warnings = writer.Warnings();
        } else {
            warnings = writer.Losses() + writer.Warnings();
        }
    }
    message = error;
    return saved;
}

void TQstSheet::FillExportInfos(TssXSLXQstExportInfos& infos)
{
    TssCustomCellInfoStorage& store = Cells().CellInfos();
    struct TNamedCell {
        TssPoint Cell;
        TQstComponentDefinition* Component;
        const TQstPatternBuilder* Pattern;
    };
    std::vector<TNamedCell> cells;
    store.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info = nullptr;
    while (store.HasNext(p, info))
        if (auto* qst = QstCellInfoOf(info); qst && qst->Component()) {
            // Only the model item names a pattern's cells: the copies that
            // answered lines made are left out before the sort.
            int item = 0;
            const TQstPatternBuilder* pattern = GetPatternAt(p.GetCol(), p.GetRow(), item);
            if (!pattern || item == 1)
                cells.push_back({p, qst->Component(), pattern});
        }
    store.EndIterate();
    // The store's order is its hash order: names are given row by row so that
    // the first cell of a shared component keeps its name.
    std::sort(cells.begin(), cells.end(), [](const TNamedCell& a, const TNamedCell& b) {
        return a.Cell.GetRow() != b.Cell.GetRow() ? a.Cell.GetRow() < b.Cell.GetRow() : a.Cell.GetCol() < b.Cell.GetCol();
    });
    // Only the names the export makes up itself (an item's ".MO", a
    // pattern's ".FOOTER") are reported when the package cannot hold them; a
    // component named as no spreadsheet name may be ("Q1", "1ER") is left
    // out silently, as the designer chose that name.
    const auto add = [&](const TssPoint& cell, const QString& text, bool reportInvalid) {
        TssXLSXDefinedNameInfo name;
        name.scopeSheet = this;
        name.cell = cell;
        name.name = text;
        name.local = m_group != nullptr;
        name.reportInvalid = reportInvalid;
        if (!m_questionnaire.ClaimExportName(name.name, name.local ? this : nullptr)) {
            Workbook()->Log(1, QStringLiteral("Export name \"%s\" already given; not put at %s!%s"), name.name, Name(),
                            CellRefToStr(cell.GetCol(), cell.GetRow(), false, false));
            return;
        }
        infos.ExtraDefinedNames.push_back(std::move(name));
    };
    bool hasGroupCell = false;
    for (const auto& [cell, component, pattern] : cells) {
        if (m_group && component->Name().compare(m_group->Name, Qt::CaseInsensitive) == 0) {
            add(cell, component->Name() + QStringLiteral(".MO"), true);
            hasGroupCell = true;
            continue;
        }
        if (component->IsControl() || component->IsHyperlink())
            continue;
        add(cell, pattern ? pattern->Name + QLatin1Char('?') + component->Name() : component->Name(), false);
    }
    for (const auto& pattern : m_patterns)
        if (pattern->Area.GetBottom() < ssMaxRow)
            add(ssPoint(pattern->Area.GetLeft(), pattern->Area.GetBottom() + 1), pattern->Name + QStringLiteral(".FOOTER"), true);
    if (m_group && !hasGroupCell) {
        // The first free cell row by row: every cell passed over is a stored
        // one, so the walk is no longer than the cells the sheet holds.
        // Below the last stored row every cell is unstored, hence free.
        const int lastRow = std::min(ssMaxRow, Cells().GetMaxRow() + 1);
        TssPoint free;
        bool found = false;
        for (int row = 1; row <= lastRow && !found; ++row)
            for (int col = 1; col <= ssMaxCol && !found; ++col)
                if (row == Cells().GetMaxRow() + 1 || IsFreeForGroupName(col, row)) {
                    free = ssPoint(col, row);
                    found = true;
                }
        if (found) {
            add(free, m_group->Name + QStringLiteral(".MO"), true);
            infos.AdditionalValues.push_back({this, free, m_itemText});
        }
    }
}

int TssQstCellInfo::GetXLSXFormula(const TssCell& cell, const IssCellExportContext& context, QString& formula) const
{
    return m_component && m_component->IsHyperlink() && HyperlinkExportFormula(cell, context, formula) ? 1 : 0;
}
