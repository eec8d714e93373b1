/*
 * Turns the data sources of a sheet's cells into list validations. Write groups the cells by
 * source and decides which cells one element covers: a single cell, or the repeats of a cell down
 * a pattern's area. WriteValidation then asks ListFormula for the list as seen from one cell and
 * writes nothing when that comes back empty. Items or lists that do not fit the format go through
 * Report, to the workbook's log and to the caller's warnings.
 */
#include "spreadsheet/xlsx/ssXLSXDataValidations.h"

#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"

#include <algorithm>
#include <map>

namespace {
// Both languages take the arguments in the same order: the item, the cell, the workbook's list
// separator.
const TLanguageStrings InvalidItemText{
    u"L'item de liste de validation \"%s\" en %s est invalide: contient une virgule ou %s",
    u"Validation list item \"%s\" at %s invalid: contains comma or %s"};
const TLanguageStrings ListTooLongText{
    u"La liste de validation en %s est invalide: elle contient %d caractères (le maximum autorisé par Excel est de %d)",
    u"Validation list at %s is invalid: it contains %d chars (Excel maximum is %d)"};

TssRefFlags AllAbsolute() { return TssRefFlags{1, 1, 1, 1}; }

QString A1(const TssPoint& p) { return CellRefToStr(p.GetCol(), p.GetRow(), false, false); }

// The pattern whose area holds `cell`, or none.
const TssXLSXPatternInfo* PatternAt(const std::vector<const TssXLSXPatternInfo*>& patterns, const TssPoint& cell)
{
    // Where areas overlap, the first pattern in the export's order wins.
    for (const TssXLSXPatternInfo* info : patterns)
        if (info->area.Contains(cell))
            return info;
    return nullptr;
}
} // namespace

void TssXLSXDataValidations::Report(const QString& text)
{
    m_context.Workbook().Log(1, text);
    m_warnings << text;
}

void TssXLSXDataValidations::Write(TssSheet& sheet, TSimpleXMLWriter& xml)
{
    TssDataSourceStorage& store = sheet.Cells().DataSources();
    if (store.GetCount() == 0)
        return;
    // Cells by source, sources in the order the sheet created them.
    std::map<const TssDataSource*, std::vector<TssPoint>> bySource;
    store.BeginIterate();
    {
        TssPoint p;
        TssDataSource* source = nullptr;
        while (store.HasNext(p, source))
            bySource[source].push_back(p);
    }
    store.EndIterate();
    std::vector<const TssXLSXPatternInfo*> patterns;
    if (const TssXSLXQstExportInfos* infos = m_context.Infos())
        for (const TssXLSXPatternInfo& info : infos->PatternInfos)
            if (info.sheet == &sheet)
                patterns.push_back(&info);
    xml.StartElement(QStringLiteral("dataValidations"));
    // The map is sorted by address, which changes from run to run, so the sheet's own list sets
    // the order of the output. Sources that no cell points at are skipped.
    for (const auto& owned : sheet.DataSources()) {
        const auto found = bySource.find(owned.get());
        if (found == bySource.end())
            continue;
        const TssDataSource& source = *owned;
        std::vector<TssPoint> points = found->second;
        // Columns come before rows, so `first` is the topmost cell of the leftmost column: B5, A9,
        // A3 sort to A3, A9, B5.
        std::sort(points.begin(), points.end(), [](const TssPoint& a, const TssPoint& b) {
            return a.GetCol() != b.GetCol() ? a.GetCol() < b.GetCol() : a.GetRow() < b.GetRow();
        });
        const TssPoint first = points.front();
        const TssXLSXPatternInfo* pattern = PatternAt(patterns, first);
        // Outside a pattern, or when the source is fully relative, the formula is worked out anew
        // for each cell, so each cell gets its own element.
        if (!pattern || source.IsFullyRelative()) {
            for (const TssPoint& p : points)
                WriteValidation(source, TssCell(&sheet, p.GetCol(), p.GetRow()), xml, A1(p));
            continue;
        }
        // The repeats are counted from the master block, so a source that starts outside it is
        // logged and left out.
        if (!pattern->master.Contains(first)) {
            m_context.Workbook().Log(1, QStringLiteral("Not a master"));
            continue;
        }
        TssRect range{first, first};
        TssRect merged;
        if (sheet.Cells().MergedCells().FindRectContaining(first, merged)) {
            // A merged area is represented by its top left cell; a source that starts on another
            // cell of it writes nothing.
            if (!(merged.TopLeft == first))
                continue;
            range = merged;
        }
        QString sqref;
        const int masterRows = pattern->master.RowCount();
        // When the cell fills the master's whole height, its copies touch and one range can cover
        // them. With a one-row master at row 5 and an area ending at row 14, C5 gives C5:C14.
        if (range.RowCount() == masterRows) {
            range.SetBottom(pattern->area.GetBottom());
            sqref = RangeRefToStr(range, TssRefFlags{});
        } else {
            sqref = A1(first);
            // Otherwise the copies have gaps and are listed one by one: from B6, with a master of
            // 3 rows and an area ending at row 14, "B6 B9 B12". The master contains `first`, so
            // the step is at least 1 and the loop ends.
            for (int row = first.GetRow() + masterRows; row <= pattern->area.GetBottom(); row += masterRows)
                sqref += QLatin1Char(' ') + CellRefToStr(first.GetCol(), row, false, false);
        }
        WriteValidation(source, TssCell(&sheet, first.GetCol(), first.GetRow()), xml, sqref);
    }
    xml.EndElement();
}

void TssXLSXDataValidations::WriteValidation(const TssDataSource& source, const TssCell& cell, TSimpleXMLWriter& xml,
                                             const QString& sqref)
{
    // The formula is fetched before the element is opened, so a source without one leaves no empty
    // element behind.
    const QString formula = ListFormula(source, cell);
    if (formula.isEmpty() || sqref.isEmpty())
        return;
    xml.StartElement(QStringLiteral("dataValidation"));
    xml.AddAttribute(QStringLiteral("type"), QStringLiteral("list"));
    // With the error message off, a spreadsheet program offers the list but does not refuse other
    // values.
    xml.AddAttribute(QStringLiteral("showErrorMessage"), QStringLiteral("0"));
    xml.AddAttribute(QStringLiteral("showInputMessage"), QStringLiteral("0"));
    xml.AddAttribute(QStringLiteral("sqref"), sqref);
    xml.AddTextElement(QStringLiteral("formula1"), formula);
    xml.EndElement();
}

QString TssXLSXDataValidations::FixedListFormula(const TssDataSource& source, const TssCell& cell)
{
    const QChar listSeparator = cell.GetWorkbook()->FormatSettings().ListSeparator;
    QStringList kept;
    for (const QString& item : source.Items()) {
        // A quote would end the formula's string early and break the package.
        if (item.contains(u',') || item.contains(listSeparator) || item.contains(u'"')) {
            Report(LangTextFmt(InvalidItemText, item, cell.GetSheetRefText(), QString(listSeparator)));
            continue;
        }
        kept.push_back(item);
    }
    // The items Yes and No give "Yes,No", 8 characters with the quotes, and it is this full length
    // that is compared with the limit. A list that is too long is dropped whole, not cut.
    const QString text = u'"' + kept.join(u',') + u'"';
    if (text.size() > MaxListFormulaLength) {
        Report(LangTextFmt(ListTooLongText, cell.GetSheetRefText(), int(text.size()), MaxListFormulaLength));
        return QString();
    }
    return text;
}

QString TssXLSXDataValidations::ListFormula(const TssDataSource& source, const TssCell& cell)
{
    switch (source.Kind()) {
    case TssDataSourceKind::NamedList: {
        TSheetDependency dep;
        TssSheet* sheet = nullptr;
        if (!source.ResolveNamed(cell, dep, sheet))
            return QString();
        return SheetRangeRefToStr(m_context.ExportSheetName(sheet), dep.Range, AllAbsolute());
    }
    case TssDataSourceKind::Range: {
        const QString& sheetName = source.Text();
        // An empty sheet name means the sheet of the cell itself, which is passed as the fallback
        // for that case.
        TssSheet* sheet = cell.GetWorkbook()->FindSheet(sheetName, sheetName.isEmpty() ? cell.GetSheet() : nullptr);
        if (!sheet)
            return QString();
        int dc = 0;
        int dr = 0;
        source.GetOffset(cell, dc, dr);
        TSheetDependency dep;
        dep.InitRange(QString(), source.Range(), source.Flags());
        // The range is stored for one place and shifted to where `cell` stands. A shift that makes
        // it invalid yields no validation.
        dep = OffsetSheetDependency(dep, nullptr, dc, dr);
        if (!dep.IsValid())
            return QString();
        // Older releases of the suite misread relative list ranges.
        const TssRefFlags flags = m_context.CalcTarget().IsVersionBelow(4, 3) ? AllAbsolute() : dep.Flags;
        return SheetRangeRefToStr(m_context.ExportSheetName(sheet), dep.Range, flags);
    }
    case TssDataSourceKind::Formula: {
        int dc = 0;
        int dr = 0;
        source.GetOffset(cell, dc, dr);
        // The offsets go in as rows, then columns, the reverse of the order GetOffset fills them
        // in. Renamed sheets are handled through the table, not through ExportSheetName as in the
        // other cases.
        return source.Formula()->ToText(InvariantFormulaSettings(), flEN, m_context.SheetRenames(), cell.GetSheet(),
                                        dr, dc, false);
    }
    case TssDataSourceKind::FixedList:
        return FixedListFormula(source, cell);
    default:
        return QString();
    }
}
