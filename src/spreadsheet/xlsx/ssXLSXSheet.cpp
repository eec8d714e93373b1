/*
 * Writes a sheet as XLSX worksheet XML, together with the shared strings its cells refer to.
 * WriteSheet drives the work: it calls the writers for columns, rows with their cells, conditional
 * formats and data validations in the order the format demands, then adds the finished part and
 * its content type. WriteSharedStrings has to run first, because it fills m_sharedStrings, where
 * WriteCell looks up the number of a text. Both take the text from StringTextOf, so their keys
 * agree. The cell storage iterates in hash order, so cells are sorted before use.
 */
#include "spreadsheet/xlsx/ssXLSXStyles.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
// SpreadsheetML knows only the standard errors; the system's own ones read as #VALUE!.
QString ErrorText(const TssValue& value)
{
    // A standard error keeps its own code and any other becomes errValue. The names are asked for
    // in English (flEN), because the file format stores them so whatever language the user works
    // in.
    return GetErrorName(value.IsStandardError() ? int(value.GetErrorCode()) : int(errValue), flEN);
}

// Outer blanks may be lost in reading unless xml:space asks to keep them. " a" shrinks from 2
// units to 1 and needs the attribute; "a b" stays at 3 and does not, as inner blanks do not count.
bool NeedsPreserve(const QString& text) { return !text.isEmpty() && text.trimmed().size() != text.size(); }

// The longest text readers keep in a cell, in UTF-16 units.
constexpr qsizetype MaxCellTextLength = 32767;

// Characters XML cannot carry, and CR, which XML readers turn into LF.
bool NeedsCharEscape(char16_t c) { return (c < 32 && c != 9 && c != 10) || c == 0xFFFE || c == 0xFFFF; }

// Both cases count here, although EscapedCellText itself writes capitals only.
bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// "_xHHHH_" at `i`: readers would take it for an escaped character.
bool LooksLikeCharEscape(const QString& text, qsizetype i)
{
    // The pattern takes seven units, so the last one, at i + 6, has to lie inside the text; this
    // test also guards the reads that follow. For "_x0041_" at 0 the size is 7, so 6 >= 7 fails
    // and the check goes on.
    if (i + 6 >= text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!IsHexDigit(text[k].unicode()))
            return false;
    return true;
}

// A "t" element keeping its leading and trailing blanks.
void WriteTextElement(TSimpleXMLWriter& xml, const QString& text)
{
    // Escaping comes before the test for blanks: "a" followed by CR turns into "a_x000D_", which
    // no longer ends in a blank and needs no attribute.
    const QString written = TssXLSXWriter::EscapedCellText(text);
    xml.StartElement(QStringLiteral("t"));
    if (NeedsPreserve(written))
        xml.AddAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.AddText(written);
    xml.EndElement();
}

// The formula of a cell is written as such unless the system computes it alone.
bool WrittenAsFormula(const TssFormula* formula)
{
    // A null formula gives false, so callers may use the pointer after a true result. A formula
    // with the system's own functions passes only if it also uses alias functions, whose prefix
    // WriteCell strips; otherwise the cell goes out with its computed value.
    return formula && (!formula->UsesOwnFunctions() || formula->UsesAliasFunctions());
}

QString A1(const TssPoint& p) { return CellRefToStr(p.GetCol(), p.GetRow(), false, false); }

// Turns one packed header word into attributes of a "row" or "col" element. The size sits under
// SizeMask, and the outline level takes the bits from LevelShift upwards. The caller must have
// just started the element, since attributes cannot follow a child.
void AddHeaderItemAttributes(TSimpleXMLWriter& xml, uint32_t item, uint32_t defaultItem, bool rows, int digitWidth)
{
    const int size = int(item & ssHeaderItem::SizeMask);
    // Only the size bits are compared, so an item that differs from the default in a flag or its
    // level alone does not count as a custom size.
    const bool custom = size != int(defaultItem & ssHeaderItem::SizeMask);
    // A row of default height gets no "ht" and falls back to the sheet's defaultRowHeight. A
    // column states its width either way, and only customWidth depends on the difference.
    if (rows) {
        if (custom) {
            xml.AddAttribute(QStringLiteral("ht"), TssXLSXWriter::NumberText(PixelsToPoints(size)));
            xml.AddAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
    } else {
        xml.AddAttribute(QStringLiteral("width"),
                         TssXLSXWriter::SingleText(float(TssXLSXWriter::PixelsToColumnWidth(size, digitWidth))));
        if (custom)
            xml.AddAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    }
    // Both kinds of hiding end up as the same attribute; the file does not tell them apart.
    if (item & (ssHeaderItem::Hidden | ssHeaderItem::ConditionHidden))
        xml.AddAttribute(QStringLiteral("hidden"), QStringLiteral("1"));
    // The shifted value is not masked, so the level has to remain the topmost field of the word.
    // Level 0 means no outline and writes nothing.
    if (const int level = int(item >> ssHeaderItem::LevelShift))
        xml.AddIntAttribute(QStringLiteral("outlineLevel"), level);
    if (item & ssHeaderItem::Collapsed)
        xml.AddAttribute(QStringLiteral("collapsed"), QStringLiteral("1"));
}
} // namespace

QString TssXLSXWriter::StringTextOf(TssSheet& sheet, const TssPoint& p, const QString& text) const
{
    QString renamed;
    // A rename applies only where the cell holds a formula; a typed text that happens to equal a
    // renamed one stays as it is. The cut comes last, so that a longer new name cannot exceed the
    // cell limit either.
    if (m_renames && !text.isEmpty() && sheet.Cells().Formulas().GetItemAt(p) && m_renames->TryGetValue(text, renamed))
        return CutText(renamed, MaxCellTextLength);
    return CutText(text, MaxCellTextLength);
}

// The "_" opening a text that already reads as an escape is escaped itself,
// so that readers give back the text as it was.
QString TssXLSXWriter::EscapedCellText(const QString& text)
{
    QString out;
    // `done` is the end of what has been copied so far. Plain characters are appended as a run
    // when the next escape turns up, and the rest after the loop.
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!NeedsCharEscape(c) && !(c == u'_' && LooksLikeCharEscape(text, i)))
            continue;
        out.append(QStringView(text).mid(done, i - done));
        static const char16_t hex[] = u"0123456789ABCDEF";
        out += QLatin1String("_x");
        // Four hex digits, highest first: CR is 0x000D, so the shifts 12, 8, 4 and 0 give
        // "_x000D_". In the text "_x0041_" only the first "_" (0x5F) is replaced, which gives
        // "_x005F_x0041_".
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QChar(hex[(c >> shift) & 0xF]);
        out += u'_';
        done = i + 1;
    }
    // An escape at position 0 sets `done` to 1, so 0 here can only mean that nothing was escaped.
    if (done == 0)
        return text;
    out.append(QStringView(text).mid(done));
    return out;
}

// Fills the lookup table and writes the part in one pass. A text's number is its position among
// the "si" elements, so the two must not drift apart. Clearing the table first keeps numbers of an
// earlier run out of this one.
void TssXLSXWriter::WriteSharedStrings()
{
    m_sharedStrings.clear();
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("sst"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:mc"), ssXLSXNs::MarkupCompatibility);
        for (TssSheet* sheet : m_exported) {
            TssCellStorage& cells = sheet->Cells();
            // Storage order is hash order; sorted cells make the table follow the sheet.
            std::vector<std::pair<uint32_t, TssValue*>> strings;
            cells.Values().BeginIterate();
            TssPoint p;
            TssValue* v = nullptr;
            while (cells.Values().HasNext(p, v))
                if (v->IsString())
                    strings.emplace_back((uint32_t(p.GetRow()) << 12) | uint32_t(p.GetCol()), v);
            cells.Values().EndIterate();
            std::sort(strings.begin(), strings.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& entry : strings) {
                const TssPoint at = ssPoint(int(entry.first & 0xFFF), int(entry.first >> 12));
                // The text of a cell that goes out as a formula is left out, since WriteCell
                // writes an "f" element for it and does not look the text up.
                if (WrittenAsFormula(cells.Formulas().GetItemAt(at)))
                    continue;
                const QString text = StringTextOf(*sheet, at, entry.second->GetText());
                if (m_sharedStrings.contains(text))
                    continue;
                // The size is read before the insertion, so the first text gets 0 and the next 1.
                // Each insertion needs its "si" element right after it, or later numbers would
                // point at the wrong text.
                m_sharedStrings.insert(text, int(m_sharedStrings.size()));
                xml.StartElement(QStringLiteral("si"));
                WriteTextElement(xml, text);
                xml.EndElement();
            }
        }
        xml.EndElement();
    });
    AddPart(QStringLiteral("xl/sharedStrings.xml"), bytes);
}

void TssXLSXWriter::WriteCols(TssSheet& sheet, TSimpleXMLWriter& xml)
{
    const TssSheetHeader& header = sheet.ColHeader();
    if (header.GetCount() == 0)
        return;
    xml.StartElement(QStringLiteral("cols"));
    for (int first = 0; first < header.GetCount();) {
        const uint32_t item = header.GetItem(first);
        // Neighbouring columns with equal items become one "col" element. Header items count from
        // 0 and the file's columns from 1: if items 0 to 2 are equal and not the default, the run
        // gives min 1 and max 3. A default run is passed over, and its columns take the sheet's
        // defaultColWidth.
        int last = first;
        while (last + 1 < header.GetCount() && TssSheetHeader::ItemsEqual(header.GetItem(last + 1), item))
            ++last;
        if (!header.IsDefault(first)) {
            xml.StartElement(QStringLiteral("col"));
            xml.AddIntAttribute(QStringLiteral("min"), first + 1);
            xml.AddIntAttribute(QStringLiteral("max"), last + 1);
            AddHeaderItemAttributes(xml, item, header.GetDefaultItem(), false, m_maxDigitWidth);
            xml.EndElement();
        }
        first = last + 1;
    }
    xml.EndElement();
}

// The first source that applies decides the content: a formula from the custom cell info, then the
// mark that the cell is not exported, which leaves only its style, then the cell's own formula,
// then its value. A formula goes out without a "v" element, so the reader has to calculate the
// result. The early returns have to close the "c" element themselves.
void TssXLSXWriter::WriteCell(TssSheet& sheet, const TssPoint& p, TSimpleXMLWriter& xml)
{
    TssCellStorage& cells = sheet.Cells();
    xml.StartElement(QStringLiteral("c"));
    xml.AddAttribute(QStringLiteral("r"), A1(p));
    const int style = StyleIndexOf(sheet, p);
    // A negative index means there is no style to name; without "s" readers use the cell format at
    // index 0.
    if (style >= 0)
        xml.AddIntAttribute(QStringLiteral("s"), style);
    if (const TssCustomCellInfo* info = cells.CellInfos().GetItemAt(p)) {
        QString formula;
        if (info->GetXLSXFormula(TssCell(&sheet, p.GetCol(), p.GetRow()), this, formula) != 0) {
            xml.AddTextElement(QStringLiteral("f"), formula);
            xml.EndElement();
            return;
        }
        if (!info->IsExported()) {
            xml.EndElement();
            return;
        }
    }
    const TssValue* value = cells.Values().GetValueAt(p);
    const TssFormula* formula = cells.Formulas().GetItemAt(p);
    // A formula is written only for a cell that also has a value. WrittenAsFormula is false for
    // null, so `formula` can be used in this branch.
    if (value && WrittenAsFormula(formula)) {
        QString text = GetFormulaText(formula);
        // Every occurrence of the prefix goes, nested calls included: "HXMS.X(HXMS.Y(1))" becomes
        // "X(Y(1))".
        if (formula->UsesAliasFunctions())
            text.remove(QStringLiteral("HXMS."));
        xml.AddTextElement(QStringLiteral("f"), text);
    } else if (value) {
        switch (value->Kind()) {
        case TssValueKind::Boolean:
            xml.AddAttribute(QStringLiteral("t"), QStringLiteral("b"));
            xml.AddTextElement(QStringLiteral("v"), value->GetBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case TssValueKind::Number:
            // SpreadsheetML has no text for these numbers; the engine gives #NUM! for them.
            if (!std::isfinite(value->AsNumber())) {
                xml.AddAttribute(QStringLiteral("t"), QStringLiteral("e"));
                xml.AddTextElement(QStringLiteral("v"), GetErrorName(int(errNum), flEN));
                break;
            }
            xml.AddTextElement(QStringLiteral("v"), NumberText(value->AsNumber()));
            break;
        case TssValueKind::String: {
            // WriteSharedStrings made its key with the same call for the same cell. Looking up the
            // raw text instead would miss strings that were renamed or cut.
            const QString text = StringTextOf(sheet, p, value->GetText());
            const auto it = m_sharedStrings.constFind(text);
            if (it != m_sharedStrings.cend()) {
                // With type "s" the "v" element holds the number of the text in the shared table,
                // not the text itself.
                xml.AddAttribute(QStringLiteral("t"), QStringLiteral("s"));
                xml.AddTextElement(QStringLiteral("v"), QString::number(it.value()));
            } else {
                // A text typed as a number would be repaired by readers: it goes inline.
                m_workbook->Log(2, QStringLiteral("Shared string not found: %s"), text);
                xml.AddAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                xml.StartElement(QStringLiteral("is"));
                WriteTextElement(xml, text);
                xml.EndElement();
            }
            break;
        }
        case TssValueKind::Error:
            xml.AddAttribute(QStringLiteral("t"), QStringLiteral("e"));
            xml.AddTextElement(QStringLiteral("v"), ErrorText(*value));
            break;
        default:
            // An empty result has no value to give; an empty "v" reads as a broken number.
            break;
        }
    }
    xml.EndElement();
}

// Gathers cells from three stores (values, styles and number formats) into one sorted list, then
// walks the header rows and that list side by side. A cell with only a style or a number format is
// written too, so that its look is kept.
void TssXLSXWriter::WriteSheetData(TssSheet& sheet, TSimpleXMLWriter& xml)
{
    TssCellStorage& cells = sheet.Cells();
    const TssCellStyleRec* defaultRec = m_workbook->StyleCache().GetDefaultRec();
    // Row-major packed points: sorting the words sorts by row, then column.
    std::vector<uint32_t> points;
    points.reserve(size_t(cells.Values().GetCount()));
    // Row 3, column 2 becomes 3 * 4096 + 2 = 12290; the low 12 bits give the column back and the
    // shift by 12 the row. A column of 4096 or more would spill into the row.
    const auto pack = [](const TssPoint& p) { return (uint32_t(p.GetRow()) << 12) | uint32_t(p.GetCol()); };
    {
        cells.Values().BeginIterate();
        TssPoint p;
        TssValue* v = nullptr;
        while (cells.Values().HasNext(p, v)) {
            const TssCustomCellInfo* info = cells.CellInfos().GetItemAt(p);
            // This drops cells marked as not exported from the value pass only. One with a style
            // or a number format comes back through the passes below, and WriteCell then decides
            // what goes into it.
            if (!info || info->IsExported())
                points.push_back(pack(p));
        }
        cells.Values().EndIterate();
    }
    {
        cells.BeginIterateStyles();
        TssPoint p;
        TssCellStyleRec* rec = nullptr;
        while (cells.NextStyle(p, rec))
            if (rec != defaultRec)
                points.push_back(pack(p));
        cells.EndIterateStyles();
    }
    {
        cells.NumberFormats().BeginIterate();
        TssPoint p;
        TNumberFormat* f = nullptr;
        while (cells.NumberFormats().HasNext(p, f))
            points.push_back(pack(p));
        cells.NumberFormats().EndIterate();
    }
    std::sort(points.begin(), points.end());
    // std::unique removes only neighbours, so the sort has to come first. Without this step a cell
    // with both a value and a style would be written twice in its row.
    points.erase(std::unique(points.begin(), points.end()), points.end());

    const TssSheetHeader& rows = sheet.RowHeader();
    // Everything before `next` has been written. writeRow moves it past the cells of its row, so
    // rows have to be asked for in rising order, which is also the order the file needs.
    size_t next = 0;
    const auto writeRow = [&](int row, bool withItem) {
        xml.StartElement(QStringLiteral("row"));
        xml.AddIntAttribute(QStringLiteral("r"), row);
        // Header items count from 0 and sheet rows from 1, hence the row - 1.
        if (withItem)
            AddHeaderItemAttributes(xml, rows.GetItem(row - 1), rows.GetDefaultItem(), true, m_maxDigitWidth);
        for (; next < points.size() && int(points[next] >> 12) == row; ++next)
            WriteCell(sheet, ssPoint(int(points[next] & 0xFFF), row), xml);
        xml.EndElement();
    };
    xml.StartElement(QStringLiteral("sheetData"));
    for (int r = 0; r < rows.GetCount(); ++r) {
        // As rows are visited in order, the next unwritten cell alone tells whether this row has
        // cells. An empty row still gets an element if its header item is not the default, or its
        // height and hidden state would be lost.
        const bool hasCells = next < points.size() && int(points[next] >> 12) == r + 1;
        if (rows.IsDefault(r) && !hasCells)
            continue;
        writeRow(r + 1, !rows.IsDefault(r));
    }
    // Cells below the last header item have no item to read, so their rows carry only a number.
    // That number comes from the next cell itself, so each call writes at least one cell and the
    // loop ends.
    while (next < points.size())
        writeRow(int(points[next] >> 12), false);
    xml.EndElement();
}

// Writes one validation per cell where the source follows no pattern or is fully relative.
// Otherwise one validation covers all repeats of the pattern, and its first cell is passed along
// as the one the formulas start from.
void TssXLSXWriter::WriteDataValidations(TssSheet& sheet, TSimpleXMLWriter& xml)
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
    if (m_infos)
        for (const TssXLSXPatternInfo& info : m_infos->PatternInfos)
            if (info.sheet == &sheet)
                patterns.push_back(&info);
    xml.StartElement(QStringLiteral("dataValidations"));
    // The map is ordered by address, which may change from run to run; walking the sheet's own
    // list keeps the output stable. Sources without cells are skipped.
    for (const auto& owned : sheet.DataSources()) {
        const auto found = bySource.find(owned.get());
        if (found == bySource.end())
            continue;
        const TssDataSource& source = *owned;
        std::vector<TssPoint> points = found->second;
        std::sort(points.begin(), points.end(), [](const TssPoint& a, const TssPoint& b) {
            return a.GetCol() != b.GetCol() ? a.GetCol() < b.GetCol() : a.GetRow() < b.GetRow();
        });
        // The sort puts columns before rows, so of C1 and B4 the first cell is B4.
        const TssPoint first = points.front();
        const TssXLSXPatternInfo* pattern = nullptr;
        // If several areas contain the cell, the first in the list wins.
        for (const TssXLSXPatternInfo* info : patterns)
            if (info->area.Contains(first)) {
                pattern = info;
                break;
            }
        if (!pattern || source.IsFullyRelative()) {
            for (const TssPoint& p : points)
                source.WriteXlsxValidation(TssCell(&sheet, p.GetCol(), p.GetRow()), xml, A1(p), *this);
            continue;
        }
        // The first cell stands for all the repeats, so it has to lie in the master block. If it
        // does not, the source is logged and gets no validation.
        if (!pattern->master.Contains(first)) {
            m_workbook->Log(1, QStringLiteral("Not a master"));
            continue;
        }
        TssRect range{first, first};
        TssRect merged;
        // In a merged block only the top left cell may carry the validation. The range grows to
        // the whole block, so that its height can be compared with that of the master.
        if (sheet.Cells().MergedCells().FindRectContaining(first, merged)) {
            if (!(merged.TopLeft == first))
                continue;
            range = merged;
        }
        QString sqref;
        const int masterRows = pattern->master.RowCount();
        // A range as high as the master repeats without gaps, so it is stretched down to the end
        // of the area. Otherwise the repeats are listed one by one: with B3 as first cell, a
        // master of 2 rows and an area ending at row 8, the list is "B3 B5 B7", since 9 lies
        // beyond the area.
        if (range.RowCount() == masterRows) {
            range.SetBottom(pattern->area.GetBottom());
            sqref = RangeRefToStr(range, TssRefFlags{});
        } else {
            sqref = A1(first);
            for (int row = first.GetRow() + masterRows; row <= pattern->area.GetBottom(); row += masterRows)
                sqref += QLatin1Char(' ') + CellRefToStr(first.GetCol(), row, false, false);
        }
        source.WriteXlsxValidation(TssCell(&sheet, first.GetCol(), first.GetRow()), xml, sqref, *this);
    }
    xml.EndElement();
}

void TssXLSXWriter::WriteSheetDrawings(TssSheet& sheet, int n)
{
    Q_UNUSED(n);
    // Pictures, charts and comments have no part writer yet: the sheet's
    // cells still go out, and the log says what was left behind.
    const bool comments = sheet.Cells().Comments().GetCount() > 0;
    if (sheet.GetDrawingCount() > 0 || comments)
        m_workbook->Log(1, QStringLiteral("%s: drawings and comments of sheet \"%s\" not exported"), ClassName(),
                        sheet.Name());
}

void TssXLSXWriter::WriteSheet(TssSheet& sheet, int n)
{
    m_styles->lastIndex = -1;
    WriteSheetDrawings(sheet, n);
    TssXLSXRelationShips rels;
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        // The schema fixes the order of the children: sheetPr, sheetViews, sheetFormatPr, cols,
        // sheetData, sheetProtection, mergeCells, conditional formats, dataValidations and extLst.
        // Moving a block below can make Excel report the file as damaged.
        xml.StartElement(QStringLiteral("worksheet"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:r"), ssXLSXNs::Relationships);
        if (sheet.GetTabColor() != TssSheet::DefaultTabColor) {
            xml.StartElement(QStringLiteral("sheetPr"));
            xml.AddAttributeElement(QStringLiteral("tabColor"), QStringLiteral("rgb"),
                                    ColorToXLHex(TColor(sheet.GetTabColor()), true));
            xml.EndElement();
        }
        xml.StartElement(QStringLiteral("sheetViews"));
        xml.StartElement(QStringLiteral("sheetView"));
        if (sheet.GetZoom() != 100) {
            xml.AddIntAttribute(QStringLiteral("zoomScale"), sheet.GetZoom());
            xml.AddIntAttribute(QStringLiteral("zoomScaleNormal"), sheet.GetZoom());
        }
        const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        xml.AddAttribute(QStringLiteral("showGridLines"), flag(sheet.ShowGrid));
        xml.AddAttribute(QStringLiteral("showZeros"), flag(sheet.ShowZeros));
        xml.AddAttribute(QStringLiteral("showFormulas"), flag(sheet.ShowFormulas));
        xml.AddAttribute(QStringLiteral("showRowColHeaders"), flag(sheet.ShowHeaders));
        xml.AddAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
        const int frozenCols = sheet.GetFlapCol();
        const int frozenRows = sheet.GetFlapRow();
        if (frozenCols > 0 || frozenRows > 0) {
            xml.StartElement(QStringLiteral("pane"));
            if (frozenCols > 0)
                xml.AddIntAttribute(QStringLiteral("xSplit"), frozenCols);
            if (frozenRows > 0)
                xml.AddIntAttribute(QStringLiteral("ySplit"), frozenRows);
            // This names the first cell that still scrolls: with 1 frozen column and 2 frozen rows
            // it is column 2, row 3, so "B3".
            xml.AddAttribute(QStringLiteral("topLeftCell"), CellRefToStr(frozenCols + 1, frozenRows + 1, false, false));
            xml.AddAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
            xml.EndElement();
        }
        xml.EndElement();
        xml.EndElement();
        xml.StartElement(QStringLiteral("sheetFormatPr"));
        xml.AddAttribute(QStringLiteral("defaultRowHeight"), NumberText(PixelsToPoints(sheet.GetDefaultRowHeight())));
        // The same m_maxDigitWidth serves here and in WriteCols, which keeps default and custom
        // widths on one scale.
        xml.AddAttribute(QStringLiteral("defaultColWidth"),
                         SingleText(float(PixelsToColumnWidth(sheet.GetDefaultColWidth(), m_maxDigitWidth))));
        if (sheet.RowHeader().GetMaxOutlineLevel())
            xml.AddIntAttribute(QStringLiteral("outlineLevelRow"), sheet.RowHeader().GetMaxOutlineLevel());
        if (sheet.ColHeader().GetMaxOutlineLevel())
            xml.AddIntAttribute(QStringLiteral("outlineLevelCol"), sheet.ColHeader().GetMaxOutlineLevel());
        xml.EndElement();
        WriteCols(sheet, xml);
        WriteSheetData(sheet, xml);
        const TssXLSXSheetProtection& protection = sheet.Protection();
        if (protection.Enabled) {
            // Protection without a hash stops the export of the sheet before the sheetProtection
            // element is begun.
            if (protection.HashValue.isEmpty())
                throw Exception(QStringLiteral("TssXLSXWriter.WriteSheet: protected sheet without hash"));
            xml.StartElement(QStringLiteral("sheetProtection"));
            xml.AddAttribute(QStringLiteral("sheet"), QStringLiteral("1"));
            xml.AddAttribute(QStringLiteral("algorithmName"), QStringLiteral("SHA-1"));
            xml.AddAttribute(QStringLiteral("saltValue"), protection.SaltToBase64());
            xml.AddAttribute(QStringLiteral("hashValue"), protection.HashValue);
            xml.AddIntAttribute(QStringLiteral("spinCount"), protection.SpinCount);
            // In the file "1" means that an action is locked, while a set bit in Options allows
            // it, hence the negation. With Options 4 only bit 2 is set: its attribute gets "0" and
            // the other fourteen get "1".
            for (const int bit : {0, 1, 13, 14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
                xml.AddAttribute(SheetProtectionOptionName(bit), flag(!(protection.Options & (1u << bit))));
            xml.EndElement();
        }
        TssMergedCellsStorage& merged = sheet.Cells().MergedCells();
        if (merged.GetCount() > 0) {
            xml.StartElement(QStringLiteral("mergeCells"));
            QSet<QString> written;
            for (int i = 0; i < merged.GetCount(); ++i) {
                const QString ref = RangeRefToStr(merged.GetRect(i), TssRefFlags{});
                // Each range goes out once even if the storage lists it again, because Excel does
                // not accept merged ranges that overlap.
                if (written.contains(ref))
                    continue;
                written.insert(ref);
                xml.AddAttributeElement(QStringLiteral("mergeCell"), QStringLiteral("ref"), ref);
            }
            xml.EndElement();
        }
        // The regular formats have to be written first, since only that pass tells whether the
        // extension block at the end is needed.
        const bool needsExtension = WriteConditionalFormats(sheet, xml);
        WriteDataValidations(sheet, xml);
        if (needsExtension) {
            xml.StartElement(QStringLiteral("extLst"));
            xml.StartElement(QStringLiteral("ext"));
            xml.AddAttribute(QStringLiteral("uri"), QStringLiteral("{78C0D931-6437-407d-A8EE-F0AAD7539E65}"));
            xml.AddAttribute(QStringLiteral("xmlns:x14"),
                             QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"));
            // The prefix is set for the elements of the extension and put back afterwards, so that
            // the elements of the main namespace stay without it.
            const QString previous = xml.Prefix();
            xml.SetPrefix(QStringLiteral("x14"));
            xml.StartElement(QStringLiteral("conditionalFormattings"));
            WriteConditionalFormatExtensions(sheet, xml);
            xml.SetPrefix(previous);
            xml.EndElement();
            xml.EndElement();
            xml.EndElement();
        }
        xml.EndElement();
    });
    rels.SaveToArchive(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(n), *m_archive);
    AddPart(QStringLiteral("xl/worksheets/sheet%1.xml").arg(n), bytes);
    // The content type names the part with a leading slash, the part itself is added without one.
    // The number `n` has to be the same in both, or readers would not know the type of the sheet.
    m_contentTypes.AddOverride(
        QStringLiteral("/xl/worksheets/sheet%1.xml").arg(n),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
}

// Saves all the formats of the sheet and returns true if at least one asked for the extension
// block. The flag starts anew for each item and is gathered apart from the call, so that an early
// true does not keep later items from being saved.
bool TssXLSXWriter::WriteConditionalFormats(TssSheet& sheet, TSimpleXMLWriter& xml)
{
    bool anyExtension = false;
    const TssMFCTable& table = sheet.MFCTable();
    for (int i = 0; i < table.Count(); ++i) {
        bool needsExtension = false;
        table.GetItem(i)->SaveToXml(xml, &m_dxfIndex, needsExtension);
        anyExtension = anyExtension || needsExtension;
    }
    return anyExtension;
}

// Goes through the same table in the same order as WriteConditionalFormats and shares m_dxfIndex
// with it. Each item is called, including those that asked for no extension.
void TssXLSXWriter::WriteConditionalFormatExtensions(TssSheet& sheet, TSimpleXMLWriter& xml)
{
    const TssMFCTable& table = sheet.MFCTable();
    for (int i = 0; i < table.Count(); ++i)
        table.GetItem(i)->SaveToXmlExt(xml, &m_dxfIndex);
}
