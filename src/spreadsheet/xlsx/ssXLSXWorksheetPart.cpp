/*
 * Writes one sheet of the package: the worksheet XML, the parts of its drawings and comments, and
 * the relationships between them. Write drives the rest: it settles the relationship ids first,
 * then lets one helper per element add to the XML in the order the format fixes. The cells take
 * another path: WriteSheetData lists them as sorted packed points, writes them row by row through
 * WriteCell into a byte buffer and deflates them on the way, and Write then puts them in place of
 * an empty element. Content over a reader's limits is cut or replaced by its value, and the loss
 * is reported. A cancel leaves as an exception.
 */
#include "spreadsheet/xlsx/ssXLSXWorksheetPart.h"

#include "common/lang/LanguageManager.h"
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
#include "spreadsheet/xlsx/ssXLSXByteXml.h"
#include "spreadsheet/xlsx/ssXLSXComments.h"
#include "spreadsheet/xlsx/ssXLSXConditionalFormats.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXDataValidations.h"
#include "spreadsheet/xlsx/ssXLSXDrawings.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXRelationships.h"
#include "spreadsheet/xlsx/ssXLSXText.h"

#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace ssXLSXText;

namespace {

// Both languages take the same arguments in the same order: sheet, cell, limit, actual length. A
// translation that reorders them would print the wrong values.
const TLanguageStrings CutTextText{
    u"Le texte de la cellule %s!%s a été coupé à %d caractères : il en compte %d",
    u"The text of cell %s!%s was cut to %d characters: it holds %d"};
const TLanguageStrings FormulaTooLongText{
    u"La formule de la cellule %s!%s compte %d caractères, plus que les %d qu'un classeur accepte : seule sa valeur "
    u"est exportée",
    u"The formula of cell %s!%s holds %d characters, more than the %d a workbook takes: only its value is exported"};

// SpreadsheetML knows only the standard errors; the system's own ones read as #VALUE!.
QString ErrorText(const TssValue& value)
{
    return GetErrorName(value.IsStandardError() ? int(value.GetErrorCode()) : int(errValue), flEN);
}

QString Flag(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// For the columns (TSimpleXMLWriter) and the rows (TssXLSXByteXml) alike.
template <class Writer>
void AddHeaderItemAttributes(Writer& xml, uint32_t item, uint32_t defaultItem, bool rows, int digitWidth)
{
    // A header item packs the size, the hidden and collapsed flags and, from LevelShift up, the
    // outline level into one word. The size is masked out before it is compared, so a row that
    // differs from the default only by a flag gets no height of its own.
    const int size = int(item & ssHeaderItem::SizeMask);
    const bool custom = size != int(defaultItem & ssHeaderItem::SizeMask);
    if (rows) {
        if (custom) {
            xml.AddAttribute(QStringLiteral("ht"), NumberText(PixelsToPoints(size)));
            xml.AddAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
    } else {
        // Unlike a row's height, the width is written even when it is the default one; only
        // customWidth depends on the difference.
        xml.AddAttribute(QStringLiteral("width"), SingleText(float(PixelsToColumnWidth(size, digitWidth))));
        if (custom)
            xml.AddAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    }
    // The file has a single hidden state, so an item hidden by a condition is written just like
    // one hidden outright.
    if (item & (ssHeaderItem::Hidden | ssHeaderItem::ConditionHidden))
        xml.AddAttribute(QStringLiteral("hidden"), QStringLiteral("1"));
    // The word is unsigned, so the shift brings in zeros and leaves the level alone; level 0 means
    // no outline and writes nothing.
    if (const int level = int(item >> ssHeaderItem::LevelShift))
        xml.AddIntAttribute(QStringLiteral("outlineLevel"), level);
    if (item & ssHeaderItem::Collapsed)
        xml.AddAttribute(QStringLiteral("collapsed"), QStringLiteral("1"));
}

// Row-major packed points: sorting the words sorts by row, then column.
uint32_t Pack(const TssPoint& p) { return (uint32_t(p.GetRow()) << 12) | uint32_t(p.GetCol()); }

// A1 of a cell (the column's letters, the row's number) as ASCII at `out`; returns its length.
int FormatA1(char* out, int col, int row)
{
    char letters[8];
    int count = 0;
    // Column letters count from 1 and have no zero digit, hence the decrement before each
    // division. Column 28: 27 % 26 = 1 gives B, the rest is 1, then 0 % 26 gives A. The letters
    // come last first and are turned round below, to AB.
    for (int rest = col; rest > 0; rest /= 26) {
        --rest;
        letters[count++] = char('A' + rest % 26);
    }
    int length = 0;
    while (count > 0)
        out[length++] = letters[--count];
    // An int takes at most 11 characters, so the 12 allowed here are enough and the conversion
    // does not fail; `out` must have room for them after the letters. No terminating null is
    // written: callers go by the returned length.
    return int(std::to_chars(out + length, out + length + 12, row).ptr - out);
}

// Where the cells go in the part: the part's writer leaves this empty
// element, and the cells, written apart, take its place in the package.
constexpr char SheetDataPlaceholder[] = "<sheetData/>";
} // namespace

// Everything but the number is kept by reference and has to outlive the part. Until SetProgress is
// called there is no hook, and the rows are written without being told.
TssXLSXWorksheetPart::TssXLSXWorksheetPart(const TssXLSXContext& context, QStringList& warnings, QStringList& losses,
                                           TssSheet& sheet, int number, TssXLSXMedia& media,
                                           TssXLSXCommentRuns& commentRuns)
    : m_context(context), m_warnings(warnings), m_losses(losses), m_sheet(sheet), m_number(number),
      m_styles(context.StyleIndex(), context.Workbook(), sheet), m_media(media), m_commentRuns(commentRuns)
{
}

bool TssXLSXWorksheetPart::FormulaFits(const TssPoint& p, const QString& formula)
{
    // The length is counted in UTF-16 units, and a formula of exactly the limit still passes. On
    // false, WriteCell falls back on the cell's stored value.
    if (formula.size() <= MaxFormulaTextLength)
        return true;
    const QString loss = Format(LocalText(FormulaTooLongText), m_context.ExportSheetName(&m_sheet),
                                CellRefToStr(p.GetCol(), p.GetRow(), false, false), int64_t(formula.size()),
                                int64_t(MaxFormulaTextLength));
    // The message goes in as an argument, not as the format, because a sheet name may hold a
    // percent sign.
    m_context.Workbook().Log(1, QStringLiteral("%s"), loss);
    m_losses << loss;
    return false;
}

void TssXLSXWorksheetPart::Write(TssXLSXPackage& package)
{
    // The drawing and comments parts are written before the sheet's XML, since only their result
    // tells whether the sheet must refer to them. Ids follow the count of relationships so far:
    // with both present the drawing gets 1, the comments 2 and their VML 3; without a drawing the
    // comments get 1 and the VML 2.
    TssXLSXRelationShips rels;
    // The parts that the sheet's "drawing" and "legacyDrawing" refer to.
    QString drawingId;
    if (TssXLSXDrawingPart(m_context, m_media, m_sheet, m_number).Write(package)) {
        drawingId = FormatRelationshipId(rels.GetCount() + 1);
        rels.Add(drawingId, ssXLSXNs::RelType(QStringLiteral("drawing")),
                 QStringLiteral("../drawings/drawing%1.xml").arg(m_number));
    }
    QString commentsId;
    if (TssXLSXCommentsPart(m_commentRuns, m_sheet, m_number).Write(package)) {
        rels.Add(FormatRelationshipId(rels.GetCount() + 1), ssXLSXNs::RelType(QStringLiteral("comments")),
                 QStringLiteral("../comments%1.xml").arg(m_number));
        // Comments need two relationships, but only the VML one is named in the sheet's XML, by
        // legacyDrawing; readers find the comments part by its relationship type.
        commentsId = FormatRelationshipId(rels.GetCount() + 1);
        rels.Add(commentsId, ssXLSXNs::RelType(QStringLiteral("vmlDrawing")),
                 QStringLiteral("../drawings/vmlDrawing%1.vml").arg(m_number));
    }
    // Told as the sheet's rows all written: the formats come after them.
    TssXLSXProgress rowsWritten = Before(m_sheet, m_number, m_sheets);
    rowsWritten.Done = rowsWritten.Total;
    TssXLSXProgressTicker ticker(m_progress, rowsWritten, m_progressEveryMs);
    // One object serves two places in the XML: the formats themselves after the merged cells, and
    // their extensions as the last thing in the sheet.
    TssXLSXConditionalFormats conditionalFormats(m_sheet, m_context.DxfIndex(), &ticker);
    TssXLSXDeflated sheetData;
    // The schema fixes the order of a worksheet's children, and readers may report a file as
    // damaged when it is broken. A new element has to go to its place in the sequence, not simply
    // to the end.
    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("worksheet"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:r"), ssXLSXNs::Relationships);
        if (m_sheet.GetTabColor() != TssSheet::DefaultTabColor) {
            xml.StartElement(QStringLiteral("sheetPr"));
            xml.AddAttributeElement(QStringLiteral("tabColor"), QStringLiteral("rgb"),
                                    ColorToXLHex(TColor(m_sheet.GetTabColor()), true));
            xml.EndElement();
        }
        WriteViews(xml);
        WriteFormat(xml);
        WriteCols(xml);
        // The writer must render this exactly as SheetDataPlaceholder, which is searched for in
        // the finished bytes. The call below adds nothing to `xml`: it returns the cells already
        // deflated.
        xml.AddEmptyElement(QStringLiteral("sheetData"));
        sheetData = WriteSheetData();
        WriteProtection(xml);
        WriteMergedCells(xml);
        conditionalFormats.Write(xml);
        TssXLSXDataValidations(m_context, m_warnings).Write(m_sheet, xml);
        if (!drawingId.isEmpty())
            xml.AddAttributeElement(QStringLiteral("drawing"), QStringLiteral("r:id"), drawingId);
        if (!commentsId.isEmpty())
            xml.AddAttributeElement(QStringLiteral("legacyDrawing"), QStringLiteral("r:id"), commentsId);
        conditionalFormats.WriteExtensions(xml);
        xml.EndElement();
    });
    rels.AddTo(package, QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(m_number));
    // Every text before the placeholder is escaped: its first "<sheetData/>" is the placeholder.
    const qsizetype at = bytes.indexOf(SheetDataPlaceholder);
    // Reached if the writer rendered the empty element in another form; without this stop the text
    // could not be split round the cells.
    if (at < 0)
        throw Exception(QStringLiteral("XLSX worksheet part without its cells"));
    // The part is the text before the placeholder, the cells deflated as
    // they were written, and the text after it, each deflated apart.
    std::vector<TssXLSXDeflated> pieces;
    // Three pieces make up one deflate stream, so only the last may be ended as final. A reader
    // would stop at an earlier final block and lose what follows.
    pieces.emplace_back().Append(bytes.constData(), at);
    pieces.back().End(false);
    pieces.push_back(std::move(sheetData));
    // sizeof counts the terminating null: 13 for the 12 characters to skip.
    const qsizetype after = at + qsizetype(sizeof SheetDataPlaceholder) - 1;
    pieces.emplace_back().Append(bytes.constData() + after, bytes.size() - after);
    pieces.back().End(true);
    package.AddPart(QStringLiteral("xl/worksheets/sheet%1.xml").arg(m_number), std::move(pieces),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"));
}

void TssXLSXWorksheetPart::WriteViews(TSimpleXMLWriter& xml)
{
    xml.StartElement(QStringLiteral("sheetViews"));
    xml.StartElement(QStringLiteral("sheetView"));
    // 100 is the format's own default, so it can be left out.
    if (m_sheet.GetZoom() != 100) {
        xml.AddIntAttribute(QStringLiteral("zoomScale"), m_sheet.GetZoom());
        xml.AddIntAttribute(QStringLiteral("zoomScaleNormal"), m_sheet.GetZoom());
    }
    xml.AddAttribute(QStringLiteral("showGridLines"), Flag(m_sheet.ShowGrid));
    xml.AddAttribute(QStringLiteral("showZeros"), Flag(m_sheet.ShowZeros));
    xml.AddAttribute(QStringLiteral("showFormulas"), Flag(m_sheet.ShowFormulas));
    xml.AddAttribute(QStringLiteral("showRowColHeaders"), Flag(m_sheet.ShowHeaders));
    xml.AddAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    const int frozenCols = m_sheet.GetFlapCol();
    const int frozenRows = m_sheet.GetFlapRow();
    if (frozenCols > 0 || frozenRows > 0) {
        xml.StartElement(QStringLiteral("pane"));
        if (frozenCols > 0)
            xml.AddIntAttribute(QStringLiteral("xSplit"), frozenCols);
        if (frozenRows > 0)
            xml.AddIntAttribute(QStringLiteral("ySplit"), frozenRows);
        // The flaps count the frozen columns and rows, so the scrolling part starts one cell
        // further on: 1 column and 2 rows frozen give B3. A count of 0 leaves its split out but
        // still gives a valid corner, such as A3.
        xml.AddAttribute(QStringLiteral("topLeftCell"), CellRefToStr(frozenCols + 1, frozenRows + 1, false, false));
        xml.AddAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
        xml.EndElement();
    }
    xml.EndElement();
    xml.EndElement();
}

void TssXLSXWorksheetPart::WriteFormat(TSimpleXMLWriter& xml)
{
    xml.StartElement(QStringLiteral("sheetFormatPr"));
    xml.AddAttribute(QStringLiteral("defaultRowHeight"), NumberText(PixelsToPoints(m_sheet.GetDefaultRowHeight())));
    // Column widths are measured in digits of the default font, not in pixels, so the conversion
    // needs the digit width; the columns use the same one.
    xml.AddAttribute(QStringLiteral("defaultColWidth"),
                     SingleText(float(PixelsToColumnWidth(m_sheet.GetDefaultColWidth(), m_context.MaxDigitWidth()))));
    // The deepest level tells readers how much room the outline buttons need beside the sheet.
    if (m_sheet.RowHeader().GetMaxOutlineLevel())
        xml.AddIntAttribute(QStringLiteral("outlineLevelRow"), m_sheet.RowHeader().GetMaxOutlineLevel());
    if (m_sheet.ColHeader().GetMaxOutlineLevel())
        xml.AddIntAttribute(QStringLiteral("outlineLevelCol"), m_sheet.ColHeader().GetMaxOutlineLevel());
    xml.EndElement();
}

void TssXLSXWorksheetPart::WriteCols(TSimpleXMLWriter& xml)
{
    const TssSheetHeader& header = m_sheet.ColHeader();
    if (header.GetCount() == 0)
        return;
    xml.StartElement(QStringLiteral("cols"));
    for (int first = 0; first < header.GetCount();) {
        // Neighbouring columns with equal items share one element. Equal items at indexes 1 to 3
        // give min 2 and max 4, as the file counts from 1, and the walk goes on at index 4.
        // Default runs are stepped over without an element.
        const uint32_t item = header.GetItem(first);
        int last = first;
        while (last + 1 < header.GetCount() && TssSheetHeader::ItemsEqual(header.GetItem(last + 1), item))
            ++last;
        if (!header.IsDefault(first)) {
            xml.StartElement(QStringLiteral("col"));
            xml.AddIntAttribute(QStringLiteral("min"), first + 1);
            xml.AddIntAttribute(QStringLiteral("max"), last + 1);
            AddHeaderItemAttributes(xml, item, header.GetDefaultItem(), false, m_context.MaxDigitWidth());
            xml.EndElement();
        }
        first = last + 1;
    }
    xml.EndElement();
}

void TssXLSXWorksheetPart::WriteCell(const TssPoint& p, TssXLSXByteXml& xml)
{
    TssCellStorage& cells = m_sheet.Cells();
    xml.StartElement("c");
    // One buffer serves in turn for the address, the number and the shared string's index, so each
    // is handed to the writer before the next is formatted.
    char ascii[ssXLSXText::MaxNumberTextLength];
    xml.AddPlainAttribute("r", ascii, FormatA1(ascii, p.GetCol(), p.GetRow()));
    // A negative index means that no style has to be named, and the attribute is left out.
    const int style = m_styles.IndexOf(p);
    if (style >= 0)
        xml.AddIntAttribute("s", style);
    // Sources are tried in order: the custom info's formula, then the cell's own formula, then its
    // value. A formula goes without a cached value, so readers have to calculate it. When the
    // custom formula is missing or too long, the cell goes on to the stored content below.
    if (const TssCustomCellInfo* info = cells.CellInfos().GetItemAt(p)) {
        QString formula;
        if (info->GetXLSXFormula(TssCell(&m_sheet, p.GetCol(), p.GetRow()), m_context, formula) != 0
            && FormulaFits(p, formula)) {
            xml.AddTextElement("f", formula);
            xml.EndElement();
            return;
        }
        // A cell whose info is not exported keeps its address and style, but its content stays out
        // of the file.
        if (!info->IsExported()) {
            xml.EndElement();
            return;
        }
    }
    const TssValue* value = cells.Values().GetValueAt(p);
    // The formula is looked up only beside a value: a formula with no value stored is not written.
    const TssFormula* formula = value ? cells.Formulas().GetItemAt(p) : nullptr;
    QString formulaText;
    if (value && WrittenAsFormula(formula)) {
        formulaText = m_context.FormulaText(*formula);
        if (formula->UsesAliasFunctions())
            formulaText.remove(QStringLiteral("HXMS."));
        // A formula no reader takes goes as its value.
        if (!FormulaFits(p, formulaText))
            formulaText.clear();
    }
    if (!formulaText.isEmpty()) {
        xml.AddTextElement("f", formulaText);
    } else if (value) {
        switch (value->Kind()) {
        case TssValueKind::Boolean:
            xml.AddPlainAttribute("t", "b", 1);
            xml.AddPlainTextElement("v", value->GetBoolean() ? "1" : "0", 1);
            break;
        case TssValueKind::Number:
            // SpreadsheetML has no text for these numbers; the engine gives #NUM! for them.
            if (!std::isfinite(value->AsNumber())) {
                xml.AddPlainAttribute("t", "e", 1);
                xml.AddTextElement("v", GetErrorName(int(errNum), flEN));
                break;
            }
            xml.AddPlainTextElement("v", ascii, ssXLSXText::FormatNumber(ascii, value->AsNumber()));
            break;
        case TssValueKind::String: {
            const QString text = m_context.StringCellText(m_sheet, p, value->GetText());
            // Readers keep no longer text: the user is told which cells lost their end.
            if (value->GetText().size() > MaxCellTextLength && text.size() < value->GetText().size()) {
                // Both tests matter: a text over the limit that came back whole has lost nothing,
                // and one within the limit that came back shorter was not cut for its length.
                const QString warning = Format(LocalText(CutTextText), m_context.ExportSheetName(&m_sheet),
                                               CellRefToStr(p.GetCol(), p.GetRow(), false, false),
                                               int(MaxCellTextLength), int(value->GetText().size()));
                m_context.Workbook().Log(1, QStringLiteral("%s"), warning);
                m_losses << warning;
            }
            // The lookup uses the text as prepared for export, not the model's raw value, so the
            // shared table must have been filled with texts prepared the same way.
            const int index = m_context.SharedStrings().IndexOf(text);
            if (index >= 0) {
                xml.AddPlainAttribute("t", "s", 1);
                xml.AddPlainTextElement("v", ascii, std::to_chars(ascii, ascii + sizeof ascii, index).ptr - ascii);
            } else {
                // A text typed as a number would be repaired by readers: it goes inline.
                m_context.Workbook().Log(2, QStringLiteral("Shared string not found: %s"), text);
                xml.AddPlainAttribute("t", "inlineStr", 9);
                xml.StartElement("is");
                WriteTextElement(xml, text);
                xml.EndElement();
            }
            break;
        }
        case TssValueKind::Error:
            xml.AddPlainAttribute("t", "e", 1);
            xml.AddTextElement("v", ErrorText(*value));
            break;
        default:
            // An empty result has no value to give; an empty "v" reads as a broken number.
            break;
        }
    }
    xml.EndElement();
}

TssXLSXProgress TssXLSXWorksheetPart::Before(TssSheet& sheet, int number, int sheets)
{
    // The total is at least 1, even for an empty sheet, so a share of it can be computed. Being
    // static, this also serves the writer while it gathers the shared tables, before any part
    // exists.
    return {number, sheets, 0, std::max(1, sheet.GetLastDataRow())};
}

TssXLSXDeflated TssXLSXWorksheetPart::WriteSheetData()
{
    // Works in two passes: list every cell to write as a packed point, then walk the rows and the
    // sorted points side by side. A row is written when it has cells or settings of its own.
    TssCellStorage& cells = m_sheet.Cells();
    const TssCellStyleRec* defaultRec = m_context.Workbook().StyleCache().GetDefaultRec();
    std::vector<uint32_t> points;
    points.reserve(size_t(cells.Values().GetCount()));
    {
        // The cells listed before the first row is written: a long list is
        // told as the sheet's rows, none written yet.
        TssXLSXProgressTicker ticker(m_progress, Before(m_sheet, m_number, m_sheets), m_progressEveryMs);
        cells.Values().BeginIterate();
        // Ended on every way out: a cancel heard while the cells are listed
        // leaves the store as it was.
        const auto ended = qScopeGuard([&cells] { cells.Values().EndIterate(); });
        TssPoint p;
        TssValue* v = nullptr;
        while (cells.Values().HasNext(p, v)) {
            ticker.Tick();
            // A cell left out here can still come in through the formatted cells below; WriteCell
            // then writes its style without its content.
            const TssCustomCellInfo* info = cells.CellInfos().GetItemAt(p);
            if (!info || info->IsExported())
                points.push_back(Pack(p));
        }
        // Millions of empty cells of a style of their own are listed as long.
        ForEachFormattedCell(cells, defaultRec, [&](const TssPoint& p) {
            ticker.Tick();
            points.push_back(Pack(p));
        });
    }
    // Cells come from two lists in no common order, and one with both a value and a format is in
    // both; sorting brings the doubles together, which unique needs. Row 3, column 2 packs to
    // 12290, just after 12287, the highest point of row 2. This holds as long as columns stay
    // below 4096.
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    // About what a numeric cell takes, so that the buffer is reserved once;
    // past a few MB the rows are deflated as they are written, and the
    // buffer holds one step of them.
    constexpr qsizetype BytesPerCell = 40;
    constexpr qsizetype DeflateEvery = qsizetype(1) << 20;
    // 1,000 cells reserve 40,064 bytes; from about 52,000 cells the reserve stays at 2 MiB. That
    // is twice the step because the buffer is drained only between rows and can run past the step
    // by a row.
    TssXLSXByteXml xml(std::min(qsizetype(points.size()) * BytesPerCell + 64, DeflateEvery * 2));
    TssXLSXDeflated deflated;
    const auto deflate = [&deflated](const char* bytes, qsizetype size) { deflated.Append(bytes, size); };
    const TssSheetHeader& rows = m_sheet.RowHeader();
    // Index of the first point not yet written. writeRow moves it on, both loops below read it,
    // and `written` uses it as the count of cells.
    size_t next = 0;
    // Expects `next` to stand on the row's first point, or on a later row if it has no cells.
    // `withItem` is true only for a row the header holds, as its item is read at row - 1.
    const auto writeRow = [&](int row, bool withItem) {
        xml.StartElement("row");
        xml.AddIntAttribute("r", row);
        if (withItem)
            AddHeaderItemAttributes(xml, rows.GetItem(row - 1), rows.GetDefaultItem(), true, m_context.MaxDigitWidth());
        for (; next < points.size() && int(points[next] >> 12) == row; ++next)
            WriteCell(ssPoint(int(points[next] & 0xFFF), row), xml);
        xml.EndElement();
        if (xml.Size() >= DeflateEvery)
            xml.Drain(deflate);
    };
    // The rows are told as they are written, every few thousand cells: a
    // progress window follows and its Cancel stops the write between rows.
    int lastRow = points.empty() ? 0 : int(points.back() >> 12);
    // Rows after the last cell may still have a height or a flag, and the progress total must
    // include them. With cells down to row 10 and a set item at index 14, the search ends there
    // and lastRow becomes 15; it looks no lower than index 10, which is row 11.
    for (int r = rows.GetCount() - 1; r >= lastRow; --r)
        if (!rows.IsDefault(r)) {
            lastRow = r + 1;
            break;
        }
    constexpr size_t CellsPerStep = 4096;
    // Cells and rows written, and as many when last told.
    size_t done = 0, told = 0;
    // Both the pointer and the hook behind it may be empty. A false answer throws, which drops the
    // part half written; WritePackage catches it and returns false with an empty error text.
    const auto tell = [&](int row) {
        if (m_progress && *m_progress && !(*m_progress)({m_number, m_sheets, row, lastRow}))
            throw EssXLSXCancelled(QStringLiteral("XLSX export cancelled"));
    };
    const auto written = [&](int row) {
        ++done;
        // Rows and cells are added up, so long runs of empty formatted rows are told too. A first
        // row of 5,000 cells makes 1 + 5,000 and is told at once.
        if (done + next - told >= CellsPerStep) {
            told = done + next;
            tell(row);
        }
    };
    // Gives Cancel a chance before the first row, however few cells there are.
    tell(0);
    xml.StartElement("sheetData");
    for (int r = 0; r < rows.GetCount(); ++r) {
        const bool hasCells = next < points.size() && int(points[next] >> 12) == r + 1;
        if (rows.IsDefault(r) && !hasCells)
            continue;
        writeRow(r + 1, !rows.IsDefault(r));
        written(r + 1);
    }
    // The points left lie below the last row the header holds, so they have no item to give. Their
    // order is still ascending, as the format wants its rows.
    while (next < points.size()) {
        const int row = int(points[next] >> 12);
        writeRow(row, false);
        written(row);
    }
    xml.EndElement();
    deflated.Append(xml.Take());
    // Not the final block: Write still appends the text that follows the cells.
    deflated.End(false);
    // The last step is rarely full, so the end is told apart; a Cancel is still heard here.
    tell(lastRow);
    return deflated;
}

void TssXLSXWorksheetPart::WriteProtection(TSimpleXMLWriter& xml)
{
    const TssXLSXSheetProtection& protection = m_sheet.Protection();
    if (!protection.Enabled)
        return;
    // Stops the whole export with an error, rather than handing out a protected sheet that has no
    // password check.
    if (protection.HashValue.isEmpty())
        throw Exception(QStringLiteral("TssXLSXWriter.WriteSheet: protected sheet without hash"));
    xml.StartElement(QStringLiteral("sheetProtection"));
    xml.AddAttribute(QStringLiteral("sheet"), QStringLiteral("1"));
    // Readers hash the typed password with this salt and spin count and compare the result, so
    // these four values only work together.
    xml.AddAttribute(QStringLiteral("algorithmName"), QStringLiteral("SHA-1"));
    xml.AddAttribute(QStringLiteral("saltValue"), protection.SaltToBase64());
    xml.AddAttribute(QStringLiteral("hashValue"), protection.HashValue);
    xml.AddIntAttribute(QStringLiteral("spinCount"), protection.SpinCount);
    // The model's bits say what is allowed, the file's attributes what is locked, hence the
    // negation: Options of 4 writes 0 for bit 2 and 1 for the other fourteen. Each one is written
    // out, as the format's defaults differ between them.
    for (const int bit : {0, 1, 13, 14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        xml.AddAttribute(SheetProtectionOptionName(bit), Flag(!(protection.Options & (1u << bit))));
    xml.EndElement();
}

void TssXLSXWorksheetPart::WriteMergedCells(TSimpleXMLWriter& xml)
{
    TssMergedCellsStorage& merged = m_sheet.Cells().MergedCells();
    if (merged.GetCount() == 0)
        return;
    xml.StartElement(QStringLiteral("mergeCells"));
    QSet<QString> written;
    for (int i = 0; i < merged.GetCount(); ++i) {
        // The same area may be listed more than once, and readers treat overlapping merges as
        // damage, so only the first is written. The first area always is, so the element never
        // ends up empty.
        const QString ref = RangeRefToStr(merged.GetRect(i), TssRefFlags{});
        if (written.contains(ref))
            continue;
        written.insert(ref);
        xml.AddAttributeElement(QStringLiteral("mergeCell"), QStringLiteral("ref"), ref);
    }
    xml.EndElement();
}

