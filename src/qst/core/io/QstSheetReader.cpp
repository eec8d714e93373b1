/*
 * Fills a sheet from its XML part while the part is being parsed. StartElement pushes a state for
 * every element that opens and asks for the subtrees it needs to be kept; EndElement pops that
 * state and passes the finished subtree to the matching Read method. Hyperlinks, data sources and
 * validations are gathered into lists that the cells refer to by position, so those lists have to
 * come before the rows that use them. Sizes and counts are charged to the document's budget along
 * the way. LoadSheetPart runs the parse and then does the work that needs the whole sheet: merged
 * marks, collapsed flags and conditional format rules.
 */
#include "qst/core/io/QstSheetReader.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SAXElement.h"
#include "common/xml/XmlMessages.h"
#include "qst/core/document/QstComponent.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/objects/ssBasedObject.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>
#include <QHash>

namespace {
// Cell numbers start at 1, so these are the highest valid column and row, not counts with a zero
// slot. Flap positions and anchors are held to the same two limits.
constexpr int kMaxCol = 4095;
constexpr int kMaxRow = 1048575;

// The sheet part's structure is broken: the reader's error, in the user's language.
[[noreturn]] void RaiseMalformed(const TssSheet& sheet, const QString& detail)
{
    throw Exception(LangTextFmt(QstText::MalformedSheet, sheet.Name(), detail));
}

// Call this between FindChild and the first use of its result: once it returns, the pointer can be
// dereferenced. The error names both the parent and the child that was expected in it.
void RequireChild(const TssSheet& sheet, const TSAXElement* child, const TSAXElement& parent, const char* name)
{
    if (!child)
        RaiseMalformed(sheet, LangTextFmt(QstText::MissingChild, parent.LocalName(), QLatin1String(name)));
}

// Both ends of the range are valid: column 4095 passes, while 0 and 4096 throw. The caller
// supplies the message, so the same test can speak of a cell, a merge or an anchor.
void CheckCell(int col, int row, const TLanguageStrings& what)
{
    if (col < 1 || col > kMaxCol || row < 1 || row > kMaxRow)
        throw Exception(LangTextFmt(what, int64_t(col), int64_t(row)));
}

// Borders are resolved against merged areas for the cells marked merged. A
// small area marks every cell; a large one (a whole-sheet merge) only its
// anchor and its cells that have a style of their own, which is all that a
// border is drawn from.
constexpr int64_t kMarkEveryCellUpTo = TssMergedCellsStorage::IndexedAreaCells;

// The edges are inclusive, hence the +1 on each side: columns 2 to 4 and rows 3 to 7 give 3 * 5 =
// 15. The first factor is widened before the product, because 4095 columns by 1048575 rows is
// 4293914625, more than an int holds.
int64_t AreaCells(const TssRect& area)
{
    return int64_t(area.GetRight() - area.GetLeft() + 1) * (area.GetBottom() - area.GetTop() + 1);
}

// ReadMerges charges by this test and MarkMergedCells marks by it, so the number charged and the
// points made follow the same rule. An area of exactly kMarkEveryCellUpTo cells still counts as
// small.
bool MarksEveryCell(const TssRect& area) { return AreaCells(area) <= kMarkEveryCellUpTo; }

// The cells an area marks for itself: every cell of a small one, the anchor
// of a large one (its styled cells are the sheet's own already).
int64_t MergedAreaMarks(const TssRect& area) { return MarksEveryCell(area) ? AreaCells(area) : 1; }

// "a,b" as two integers; a text without comma is an invalid attribute value.
void ReadPair(const TSAXElement& element, const QString& name, int& first, int& second)
{
    const QString text = element.GetAttr(name, QString());
    const int comma = text.indexOf(QLatin1Char(','));
    bool ok1 = false, ok2 = false;
    // Without a comma both flags stay false and the throw below refuses the text. The split is at
    // the first comma: "3, 12" gives 3 and 12, while "3,4,5" leaves "4,5" as the second part,
    // which is not an integer and is refused as well.
    if (comma >= 0) {
        first = text.left(comma).trimmed().toInt(&ok1);
        second = text.mid(comma + 1).trimmed().toInt(&ok2);
    }
    if (!ok1 || !ok2)
        throw Exception(XmlInvalidAttribute(text, name));
}

// What `read` makes of a value the file gives at the cell; a value it cannot
// read is refused with the cell named before the reason.
template <typename Read>
auto AtCell(const TssPoint& cell, Read&& read) -> decltype(read())
{
    // Only conversion errors are given the cell's name. Any other exception passes through
    // unchanged, so a budget error raised inside the callable keeps its own type and text unless
    // it is itself an EConvertError.
    try {
        return read();
    } catch (const EConvertError& e) {
        throw Exception(LangTextFmt(QstText::CellFault, CellRefToStr(cell.GetCol(), cell.GetRow(), false, false),
                                    e.Message()));
    }
}
} // namespace

// With answersOnly set, the sheet's view is what is wanted, and the end of the view asks the parse
// to stop. The tests of the flag elsewhere keep items that end before the view from being loaded.
TSAXQstSheetReader::TSAXQstSheetReader(TQstSheet& sheet, TQstReader& reader, bool answersOnly)
    : TQstCountedReader(reader), m_sheet(sheet), m_reader(reader), m_answersOnly(answersOnly)
{
}

// Exactly one state is pushed for each element that gets through, known or not, so that EndElement
// can pop without asking. An unknown element gets qrsOther, and so does everything below it: an
// element called "rows" inside an unknown one is not taken for the sheet's rows.
void TSAXQstSheetReader::StartElement(TSAXElement* element, bool& keep)
{
    std::vector<TSAXQstSheetReaderState>& states = StateStack();
    TSAXQstSheetReaderState next = qrsOther;
    const QString& name = element->LocalName();
    if (element->IsDocumentElement()) {
        // Another document put in the sheet's place would load as an empty sheet.
        if (name != QLatin1String("sheet"))
            RaiseMalformed(m_sheet, LangTextFmt(QstText::UnexpectedElement, name, QStringLiteral("sheet")));
        next = qrsRoot;
    } else if (!states.empty()) {
        switch (states.back()) {
        case qrsRoot:
            if (name == QLatin1String("conditionalFormatting") && !m_answersOnly)
                m_reader.CountListItem(QstText::ListConditionalFormats, TQstDocumentBudget::ConditionalFormats);
            // The elements that set keep here are read as a whole when they end. The lists of
            // hyperlinks, data sources and constraints and the rows are not kept themselves; their
            // children are, one by one, so a long list is worked off item by item.
            if (name == QLatin1String("view")) next = qrsView, keep = true;
            else if (name == QLatin1String("hyperlinks")) next = qrsHyperlinks;
            else if (name == QLatin1String("datasources")) next = qrsDataSources;
            else if (name == QLatin1String("valconstraints")) next = qrsValConstraints;
            else if (name == QLatin1String("rows")) next = qrsRows;
            else if (name == QLatin1String("merges")) next = qrsMerges, keep = true;
            else if (name == QLatin1String("conditionalFormatting")) next = qrsMFC, keep = true;
            else if (name == QLatin1String("pictures")) next = qrsPictures, keep = true;
            else if (name == QLatin1String("charts")) next = qrsCharts, keep = true;
            else if (name == QLatin1String("sheetProtection")) next = qrsXLSheetProtection, keep = true;
            else if (name == QLatin1String("extLst")) next = qrsExtLst;
            break;
        // The items of the lists are counted as each starts, before it is built
        // (the merged areas and the view's spans are held until their list ends).
        case qrsView:
            // These are the header spans of the view. The names match other elements of the part,
            // and only the parent's state tells the view's "rows" from the rows that hold cells.
            // They need no keep of their own, since they lie in the kept view where ReadView looks
            // for them.
            if (name == QLatin1String("cols") || name == QLatin1String("rows"))
                next = qrsViewHeader;
            break;
        // Each direct child is one span. Its own state stays qrsOther, so nothing nested in a span
        // is counted again.
        case qrsViewHeader: m_reader.CountListItem(QstText::ListSpans, TQstDocumentBudget::Spans); break;
        // Any child of the rows list is handled as a row, whatever its name.
        case qrsRows: next = qrsRow, keep = true; break;
        case qrsMerges:
            if (m_answersOnly)
                break;
            // The counter is raised before the test, so merge number MaxMerges is accepted and the
            // next one throws. This limit is counted by the parser for its own part; the call
            // below also charges the document's budget.
            if (++m_merges > MaxMerges)
                throw Exception(LangTextFmt(QstText::TooManyAtMost, LangText(QstText::ListMergedAreas),
                                            int64_t(MaxMerges)));
            m_reader.CountListItem(QstText::ListMergedAreas, TQstDocumentBudget::MergedAreas);
            break;
        case qrsHyperlinks:
            next = qrsHyperlink, keep = true;
            m_reader.CountListItem(QstText::ListHyperlinks, TQstDocumentBudget::Hyperlinks);
            break;
        case qrsValConstraints:
            next = qrsValConstraint, keep = true;
            m_reader.CountListItem(QstText::ListValidations, TQstDocumentBudget::Validations);
            break;
        case qrsDataSources:
            next = qrsDataSource, keep = true;
            m_reader.CountListItem(QstText::ListDataSources, TQstDocumentBudget::DataSources);
            break;
        case qrsExtLst: next = qrsExt; break;
        case qrsExt:
            // Of the contents of an extension, this wrapper alone is kept. Other extensions get
            // qrsOther and are passed over.
            if (name == QLatin1String("conditionalFormattings") && element->Prefix() == QLatin1String("x14"))
                next = qrsMFC14, keep = true;
            break;
        case qrsMFC14:
            // Extension formats draw on the same budget as the ones directly under the root. The
            // wrapper is read only when it ends, so counting here stops an overlong list before
            // its formats are built.
            if (name == QLatin1String("conditionalFormatting"))
                m_reader.CountListItem(QstText::ListConditionalFormats, TQstDocumentBudget::ConditionalFormats);
            break;
        default: break;
        }
    }
    states.push_back(next);
}

// Takes back the state that StartElement pushed for the same element, which is what decides the
// reader to call; the element's name is not looked at again. Elements without a reader, such as
// the list wrappers, fall to the default and do nothing.
bool TSAXQstSheetReader::EndElement(TSAXElement* element)
{
    std::vector<TSAXQstSheetReaderState>& states = StateStack();
    const TSAXQstSheetReaderState state = states.back();
    states.pop_back();
    switch (state) {
    // ReadView runs in both modes. In an answers-only load nothing after the view is needed, so
    // the parse is told to stop once the view has been applied.
    case qrsView:
        ReadView(*element);
        if (m_answersOnly)
            SetStop(true);
        break;
    case qrsRow:
        if (!m_answersOnly)
            ReadRow(*element);
        break;
    case qrsMerges:
        if (!m_answersOnly)
            ReadMerges(*element);
        break;
    case qrsPictures:
        if (!m_answersOnly)
            ReadPictures(*element);
        break;
    case qrsCharts:
        if (!m_answersOnly)
            ReadCharts(*element);
        break;
    case qrsXLSheetProtection:
        if (!m_answersOnly)
            m_sheet.Protection().LoadFromXml(*element, false);
        break;
    case qrsHyperlink:
        if (!m_answersOnly)
            ReadHyperlink(*element);
        break;
    case qrsValConstraint:
        if (!m_answersOnly)
            ReadValidation(*element);
        break;
    case qrsDataSource:
        if (!m_answersOnly)
            ReadDataSource(*element);
        break;
    case qrsMFC:
        ReadConditionalFormat(*element, false);
        break;
    case qrsMFC14:
        // The kept wrapper holds many formats, so its children are read here one at a time.
        // Passing true marks them as extension formats, for which ReadConditionalFormat has an
        // additional rule about formats without rules.
        for (int i = 0; i < element->GetChildCount(); ++i)
            if (element->GetChild(i)->LocalName() == QLatin1String("conditionalFormatting"))
                ReadConditionalFormat(*element->GetChild(i), true);
        break;
    default:
        break;
    }
    return true;
}

QString TSAXQstSheetReader::TextOwner() const
{
    // A cell's value or formula lies in <c c="column"> of <row r="row">.
    int col = 0;
    // The walk has to meet the c element before its row. A row met while col is still 0, or with a
    // missing or invalid number, ends the search, and the base class names the owner instead. For
    // c="3" inside r="8" the text names the cell in column 3, row 8.
    for (int i = 0; const TSAXElement* element = OpenElementAt(i); ++i) {
        if (element->LocalName() == QLatin1String("row")) {
            const int row = element->GetAttr(QStringLiteral("r"), QString()).toInt();
            if (col >= 1 && col <= kMaxCol && row >= 1 && row <= kMaxRow)
                return LangTextFmt(QstText::CellText, CellRefToStr(col, row, false, false));
            break;
        }
        // The first c with a usable column wins, and elements met later with the same name do not
        // replace it. A missing or unreadable attribute converts to 0, which leaves the search
        // open.
        if (col == 0 && element->LocalName() == QLatin1String("c"))
            col = element->GetAttr(QStringLiteral("c"), QString()).toInt();
    }
    return TQstCountedReader::TextOwner();
}

// Most settings are overwritten even when their attribute is missing, with the default given at
// each call. The scroll bars and the print area are the exceptions: they keep what the sheet has
// unless the file names them.
void TSAXQstSheetReader::ReadView(const TSAXElement& view)
{
    m_sheet.SetHidden(view.GetAttrBool(QStringLiteral("hidden"), false));
    m_sheet.SetZoom(view.GetAttrInt(QStringLiteral("zoom"), 100));
    // Positions out of range are pulled to the nearest limit instead of failing the load: -3
    // becomes 0 and 5000 becomes 4095. Unlike a cell number, 0 is valid here, and it is also the
    // default.
    m_sheet.SetFlapCol(std::clamp(view.GetAttrInt(QStringLiteral("flapCol"), 0), 0, kMaxCol));
    m_sheet.SetFlapRow(std::clamp(view.GetAttrInt(QStringLiteral("flapRow"), 0), 0, kMaxRow));
    m_sheet.ShowHeaders = view.GetAttrBool(QStringLiteral("headers"), false);
    m_sheet.ShowFormulas = view.GetAttrBool(QStringLiteral("formulas"), false);
    m_sheet.ViewH = view.GetAttrBool(QStringLiteral("h"), false);
    m_sheet.ShowGrid = view.GetAttrBool(QStringLiteral("grid"), false);
    // Without the key the sheet keeps both bars: no bar would also stop the
    // wheel, leaving rows below the window out of reach.
    if (view.HasAttribute(QStringLiteral("scroll")))
        m_sheet.ScrollBars = uint8_t(std::clamp(view.GetAttrInt(QStringLiteral("scroll"), 0), 0, 3));
    m_sheet.ShowZeros = view.GetAttrBool(QStringLiteral("zero"), false);
    // The clamp comes before the narrowing cast: 300 becomes 255, where the bare cast would wrap
    // it to 44.
    m_sheet.HiddenKind = uint8_t(std::clamp(view.GetAttrInt(QStringLiteral("eit"), 0), 0, 255));
    m_sheet.ClearTransparent();
    m_sheet.Printable = view.GetAttrBool(QStringLiteral("printable"), false);
    // A text that is no range leaves the area as it was. An answer's view
    // may repeat the design's area after its lines grew the patterns: the
    // area kept is the one that prints, which the export writes too.
    if (view.HasAttribute(QStringLiteral("area"))) {
        m_sheet.PrintArea().SetFromText(view.GetAttr(QStringLiteral("area"), QString()));
        if (!m_sheet.PrintArea().IsEmpty())
            m_sheet.PrintArea().SetRect(m_sheet.GetPrintRect());
    }
    m_sheet.SetTabColor(uint32_t(view.GetAttrHex(QStringLiteral("tabcolor"), 0x20000000)));
    // This flag and the one for rows must be set before the ReadHeader calls below, which read
    // them back from the sheet to decide whether an answers-only load takes sizes.
    m_sheet.AllowResizeCols = view.GetAttrBool(QStringLiteral("AllowResizeCols"), false);
    m_sheet.AllowResizeRows = view.GetAttrBool(QStringLiteral("AllowResizeRows"), false);
    m_sheet.AllowCopyToClipBoard = view.GetAttrBool(QStringLiteral("AllowCopyToClipBoard"), true);
    if (const TSAXElement* cols = view.FindChild(QStringLiteral("cols")))
        ReadHeader(*cols, false);
    if (const TSAXElement* rows = view.FindChild(QStringLiteral("rows")))
        ReadHeader(*rows, true);
}

// Applies the spans of one header, columns or rows. The file numbers the items from 1 and the
// header from 0, which is why the setters get n - 1. In an answers-only load sizes and flags are
// filtered separately, so a span may bring one without the other.
void TSAXQstSheetReader::ReadHeader(const TSAXElement& element, bool rows)
{
    TssSheetHeader& header = rows ? m_sheet.RowHeader() : m_sheet.ColHeader();
    const TQuestionnaireProperties& props = m_sheet.Questionnaire().Properties();
    const int ppi = element.GetAttrInt(QStringLiteral("ppi"), 0);
    header.SetMaxOutlineLevel(uint8_t(std::clamp(element.GetAttrInt(QStringLiteral("level"), 0), 0, 7)));
    const bool allowResize = rows ? m_sheet.AllowResizeRows : m_sheet.AllowResizeCols;
    // A full load takes the sizes in any case. An answers-only load takes them if the sheet allows
    // resizing in this direction and the file gives a nonzero ppi; otherwise the sizes the sheet
    // already has stay in force.
    const bool sizes = !m_answersOnly || (allowResize && ppi != 0);
    // The header stores sizes in 16 bits, so the scaled value is limited first: 70000 becomes
    // 65535 instead of wrapping to 4464, and a negative result becomes 0.
    auto scaled = [&](int size) { return std::clamp(props.ScaleToScreen(size, ppi), 0, 0xFFFF); };
    // The default has to be in place before the spans are read, because a span whose size equals
    // it is treated as having no size to set. Comparing with an older default would skip or store
    // the wrong items.
    if (sizes)
        header.SetDefaultSize(uint16_t(scaled(element.GetAttrInt(QStringLiteral("sz"), 0))));
    const int last = header.GetMaxIndex();
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const TSAXElement& item = *element.GetChild(i);
        const QString span = item.GetAttr(QStringLiteral("span"), QString());
        const int dots = span.indexOf(QStringLiteral(".."));
        // The second flag starts as true because a span of a single number has no second part to
        // convert: "5" gives first and last 5. "3..7" gives 3 and 7, and "7..3" is refused below,
        // as is anything beyond the header's last index.
        bool ok1 = false, ok2 = true;
        const int first = (dots < 0 ? span : span.left(dots)).toInt(&ok1);
        const int to = dots < 0 ? first : span.mid(dots + 2).toInt(&ok2);
        if (!ok1 || !ok2 || first < 1 || to < first || to > last)
            throw Exception(LangTextFmt(rows ? QstText::InvalidRowSpan : QstText::InvalidColSpan, int64_t(i + 1),
                                        span.left(40), int64_t(last)));
        const bool hasSize = sizes && item.HasAttribute(QStringLiteral("sz"));
        const int size = hasSize ? scaled(item.GetAttrInt(QStringLiteral("sz"), 0)) : 0;
        // In an answers-only load an item's hidden, level and collapsed values count only if the
        // item carries b3815; a full load takes them from every item.
        const bool flags = !m_answersOnly || item.GetAttrBool(QStringLiteral("b3815"), false);
        const bool hidden = item.GetAttrBool(QStringLiteral("hidden"), false);
        const int level = std::clamp(item.GetAttrInt(QStringLiteral("level"), 0), 0, 7);
        const bool collapsed = item.GetAttrBool(QStringLiteral("collapsed"), false);
        // A span over a whole header with nothing to set touches nothing.
        if (!(hasSize && size != header.GetDefaultSize()) && !(flags && (hidden || level || collapsed)))
            continue;
        // Charged before the loop touches the header: 3..7 costs 7 - 3 + 1 = 5 entries. Growth of
        // the header is charged separately below, and only for the new part: with 10 items stored,
        // a span that ends at 100 adds 90.
        m_reader.ChargeSpanEntries(int64_t(to) - first + 1);
        // The header stores every item up to the last one set, and sums them
        // all when a print or a scroll goes far down: one sized last row
        // holds a million items.
        if (to > header.GetCount())
            m_reader.Budget().Charge(TQstDocumentBudget::HeaderItems, int64_t(to) - header.GetCount());
        for (int n = first; n <= to; ++n) {
            if (hasSize && size != header.GetDefaultSize())
                header.SetSize(n - 1, uint16_t(size));
            if (!flags)
                continue;
            if (hidden)
                header.SetVisible(n - 1, false);
            if (level)
                header.SetOutlineLevel(n - 1, uint8_t(level));
            if (collapsed)
                header.SetCollapsed(n - 1, true);
        }
    }
}

namespace {

// The values index both the attrs array in ReadRow and kCellAttributeNames, so their order is
// shared. A new attribute needs its enumerator before kCellAttributeCount, a case in
// CellAttributeSlot and a name at the same position in the table.
enum TCellAttribute : int {
    caCol, caStyle, caFormat, caLegacyFormat, caComment, caLock, caComponent, caHyperlink, caDataSource,
    caValidation, kCellAttributeCount
};

// The slot of a cell attribute's name, -1 for a name a cell does not have.
int CellAttributeSlot(const QString& name)
{
    // "ct" is the one name of two letters; it is handled first so that the switch below can work
    // on a single character.
    if (name.size() == 2)
        return name.at(0) == u'c' && name.at(1) == u't' ? caComment : -1;
    if (name.size() != 1)
        return -1;
    switch (name.at(0).unicode()) {
    case u'c': return caCol;
    case u's': return caStyle;
    case u'f': return caFormat;
    case u'm': return caLegacyFormat;
    case u'l': return caLock;
    case u'q': return caComponent;
    case u'h': return caHyperlink;
    case u'd': return caDataSource;
    case u'v': return caValidation;
    default: return -1;
    }
}

// The names of the slots, in their order, for those who audit what the reader asks.
const char16_t* const kCellAttributeNames[kCellAttributeCount] = {u"c", u"s", u"f", u"m", u"ct", u"l", u"q", u"h",
                                                                  u"d", u"v"};

// ReadRow sorts attributes by slot instead of looking them up by name, so the names it understands
// are reported here. The check also ties the two tables together: a name that does not lead back
// to its own slot is caught.
void NoteCellAttributes()
{
    for (int slot = 0; slot < kCellAttributeCount; ++slot) {
        const QString name = QString::fromUtf16(kCellAttributeNames[slot]);
        HX_CHECK(CellAttributeSlot(name) == slot);
        TSAXNamesAsked::Note(QStringLiteral("c"), name, TSAXNamesAsked::Attribute);
    }
}

} // namespace

// Reads the cells of one row. For each cell the position is checked first, then the budget is
// charged, and only then do the stores change. Attributes such as s, h or v are positions in lists
// counted from 0, not the values themselves. A row without a number gets 0, which CheckCell
// refuses at the first cell.
void TSAXQstSheetReader::ReadRow(const TSAXElement& rowElement)
{
    const int row = rowElement.GetAttrInt(QStringLiteral("r"), 0);
    if (TSAXNamesAsked::Active()) [[unlikely]]
        NoteCellAttributes();
    TssCellStorage& cells = m_sheet.Cells();
    TQuestionnaire& questionnaire = m_sheet.Questionnaire();
    TQstDocumentBudget& budget = m_reader.Budget();
    for (int i = 0; i < rowElement.GetChildCount(); ++i) {
        const TSAXElement& cell = *rowElement.GetChild(i);
        // A cell has a few of ten possible attributes: they are sorted out in
        // one pass (the first of a name, as a look-up finds) instead of one
        // search of the list per name, which showed in large parts.
        const TSAXAttribute* attrs[kCellAttributeCount] = {};
        for (int a = 0; a < cell.GetAttributeCount(); ++a) {
            const TSAXAttribute* attribute = cell.GetAttribute(a);
            const int slot = CellAttributeSlot(attribute->LocalName());
            if (slot >= 0 && !attrs[slot])
                attrs[slot] = attribute;
        }
        // -1 stands for an absent attribute, and each use below tests for >= 0. A negative number
        // in the file is therefore treated as if the attribute were not there.
        const auto attrInt = [&attrs](TCellAttribute which) {
            return attrs[which] ? attrs[which]->AsInteger() : -1;
        };
        const int col = attrInt(caCol);
        // Catches a missing column as well as zero and negative ones. Columns that are too large,
        // and rows out of range, are left to CheckCell.
        if (col <= 0)
            RaiseMalformed(m_sheet, LangTextFmt(QstText::MissingAttribute, cell.LocalName(), QStringLiteral("c")));
        CheckCell(col, row, QstText::CellOutsideSheet);
        // An empty cell holds what its attributes put in the cell's stores:
        // an entry for each, an information object for its component. A
        // sheet of them holds as much as one of values, and so does each
        // copy a multi-tab group makes of it: charged before any is kept.
        int marks = 0;
        // Presence is what counts, not the value; each attribute found adds 1. The component is
        // left out because it is charged as an information object: a cell with s, f and q costs
        // two marks and, if it has no such object yet, one CellInfos.
        for (const TCellAttribute mark : {caStyle, caFormat, caLegacyFormat, caComment, caLock, caHyperlink,
                                          caDataSource, caValidation})
            marks += attrs[mark] != nullptr;
        if (marks > 0)
            budget.Charge(TQstDocumentBudget::CellMarks, marks);
        if (attrs[caComponent] && !m_sheet.GetCellInfo(col, row))
            budget.Charge(TQstDocumentBudget::CellInfos, 1);
        if (const int s = attrInt(caStyle); s >= 0) {
            // Each cell holds a reference, so that a record another cell
            // gives up (a merged cell's, marked) stays for the cells left.
            TssCellStyleRec* rec = m_reader.GetStyle(s);
            cells.SetStyleRec(col, row, rec);
            AddStyleRecRef(rec);
        }
        if (const int f = attrInt(caFormat); f >= 0)
            cells.NumberFormats().SetNumberFormat(col, row, m_reader.GetNumberFormat(f));
        if (const int m = attrInt(caLegacyFormat); m >= 0) {
            m_sheet.MFCTable().AddFromOldMFC(TssCell(&m_sheet, col, row), m_reader.GetOldMFC(m));
            // LoadSheetPart asks for this after the parse. Without it the formats added here would
            // get no priorities and would not be extended to merged cells.
            m_legacyFormats = true;
        }
        if (const int ct = attrInt(caComment); ct >= 0)
            cells.Comments().SetComment(col, row, m_reader.GetComment(ct));
        if (const int l = attrInt(caLock); l >= 0)
            cells.ConditionalLocks().SetConditionalLock(col, row, m_reader.GetLock(l));
        if (const int q = attrInt(caComponent); q >= 0) {
            // By the order of the components part, not by component id.
            if (q >= questionnaire.GetComponentCount())
                throw Exception(LangTextFmt(QstText::ComponentMissing, int64_t(q)));
            // An information object already at the cell is reused, which is why the charge above
            // is made only when there is none.
            TssQstCellInfo* info = m_sheet.GetCellInfo(col, row);
            if (!info) {
                info = new TssQstCellInfo();
                m_sheet.SetCellInfo(col, row, info);
            }
            info->SetComponent(questionnaire.GetComponent(q));
        }
        // The number is the link's position in the sheet's hyperlinks list. With three links read
        // so far, 0 to 2 are valid and 3 throws, and so does any number if the list comes after
        // the rows. Several cells may name the same link and then share one object. Data sources
        // and validations work the same way.
        if (const int h = attrInt(caHyperlink); h >= 0) {
            if (h >= int(m_hyperlinks.size()))
                throw Exception(LangTextFmt(QstText::SheetItemMissing, int64_t(h), QStringLiteral("hyperlinks")));
            cells.Hyperlinks().SetHyperlink(col, row, m_hyperlinks[size_t(h)]);
        }
        if (const int d = attrInt(caDataSource); d >= 0) {
            if (d >= int(m_dataSources.size()))
                throw Exception(LangTextFmt(QstText::SheetItemMissing, int64_t(d), QStringLiteral("datasources")));
            cells.DataSources().SetDataSource(col, row, m_dataSources[size_t(d)]);
        }
        if (const int v = attrInt(caValidation); v >= 0) {
            if (v >= int(m_validations.size()))
                throw Exception(LangTextFmt(QstText::SheetItemMissing, int64_t(v), QStringLiteral("valconstraints")));
            cells.ValidationConstraints().SetValidationConstraint(col, row, m_validations[size_t(v)]);
        }
        if (const TSAXElement* conds = cell.FindChild(QStringLiteral("conds")))
            ReadConditions(*conds, col, row);
        // A formula takes precedence: if the cell has both f and v, the value is not read. The
        // formula itself is charged before parsing, but its words only afterwards, because their
        // number is known only from the parsed result. release() then gives up ownership to the
        // formula store.
        if (const TSAXElement* f = cell.FindChild(QStringLiteral("f"))) {
            budget.Charge(TQstDocumentBudget::Formulas, 1);
            std::unique_ptr<TssFormula> formula = m_reader.ParseCellFormula(f->Text(), m_sheet, ssPoint(col, row));
            m_reader.ChargeFormulaWords(*formula);
            cells.Formulas().SetFormula(col, row, formula.release());
        } else if (const TSAXElement* v = cell.FindChild(QStringLiteral("v"))) {
            budget.Charge(TQstDocumentBudget::Cells, 1);
            cells.Values().SetValue(col, row, AtCell(ssPoint(col, row), [&] { return m_reader.ReadCellValue(*v); }));
        }
    }
}

// Each merge is given as four numbers, column and row of one corner and then of the opposite one.
// Both corners are checked before the rectangle is normalised, so the corners may be given in
// either order.
void TSAXQstSheetReader::ReadMerges(const TSAXElement& merges)
{
    TssMergedCellsStorage& store = m_sheet.Cells().MergedCells();
    for (int i = 0; i < merges.GetChildCount(); ++i) {
        const QStringList parts = merges.GetChild(i)->GetAttr(QStringLiteral("r"), QString()).split(QLatin1Char(','));
        int v[4] = {0, 0, 0, 0};
        bool ok = parts.size() == 4;
        // The loop stops at the first part that is no integer. Going on would let the next good
        // number set ok back to true and hide the bad one.
        for (int k = 0; ok && k < 4; ++k)
            v[k] = parts[k].trimmed().toInt(&ok);
        if (!ok)
            throw Exception(XmlInvalidAttribute(merges.GetChild(i)->GetAttr(QStringLiteral("r"), QString()),
                                                QStringLiteral("r")));
        CheckCell(v[0], v[1], QstText::MergeOutsideSheet);
        CheckCell(v[2], v[3], QstText::MergeOutsideSheet);
        const TssRect area = ssNormalizedRect(v[0], v[1], v[2], v[3]);
        // An area that the store already contains is skipped before the charge, so repeating a
        // merge costs no marks. A new area is charged before it is added: 15 for a small one of 3
        // by 5 cells, 1 for a large one.
        if (store.Contains(area))
            continue;
        m_reader.ChargeMergedCells(MergedAreaMarks(area));
        store.Add(area);
    }
}

void TSAXQstSheetReader::ReadPictures(const TSAXElement& pictures)
{
    // The whole list is tested against the limit together with the pictures the sheet already has,
    // before the first one is created. Exactly MaxPictures is still allowed.
    if (pictures.GetChildCount() + int(m_sheet.Pictures().size()) > MaxPictures)
        throw Exception(LangTextFmt(QstText::TooManyAtMost, LangText(QstText::ListPictures), int64_t(MaxPictures)));
    for (int i = 0; i < pictures.GetChildCount(); ++i) {
        const TSAXElement& element = *pictures.GetChild(i);
        ISheetPicturePtr picture = m_sheet.CreatePicture();
        picture->SetZOrder(element.GetAttrInt(QStringLiteral("zorder"), 0));
        picture->SetMacro(element.GetAttr(QStringLiteral("macro"), QString()));
        const TSAXElement* info = element.FindChild(QStringLiteral("sizesinfo"));
        RequireChild(m_sheet, info, element, "sizesinfo");
        picture->SetAnchor(ReadQstAnchor(*info));
        m_reader.ShowGraphic(element.GetAttr(QStringLiteral("target"), QString()), picture);
        // The picture joins the sheet's list last. If the anchor or the image throws, the list
        // holds no half-read picture.
        m_sheet.Pictures().push_back(std::move(picture));
    }
}

// Each chart lies in an archive entry of its own, named by target; the element here adds its
// order, macro and anchor. The hooks must be set before the part is loaded, since loading is when
// the chart asks for pictures. The limit counts all drawings of the sheet, so pictures read
// earlier leave less room for charts.
void TSAXQstSheetReader::ReadCharts(const TSAXElement& charts)
{
    if (charts.GetChildCount() + m_sheet.GetDrawingCount() > MaxPictures)
        throw Exception(LangTextFmt(QstText::TooManyAtMost, LangText(QstText::ListPictures), int64_t(MaxPictures)));
    for (int i = 0; i < charts.GetChildCount(); ++i) {
        const TSAXElement& element = *charts.GetChild(i);
        auto chart = std::make_shared<TssChart>(&m_sheet);
        // Image fills come from the archive's media while the part is read; a
        // picture that is missing is no fill.
        // A picture saved again in the questionnaire's own form keeps the
        // target it was read from, so that the chart and the media still meet.
        auto targets = std::make_shared<QHash<QByteArray, QString>>();
        // The lambdas capture this reference and so refer to the reader itself, not to the parser
        // object through this.
        TQstReader& reader = m_reader;
        // Remembers each picture's bytes with the target they came from, for the naming hook
        // below. If two targets hold identical bytes, the one read last is the one remembered.
        chart->SetArchivePictureHook([&reader, targets](const QString& target) {
            try {
                const QByteArray picture = reader.GetMediaStream(target).data();
                targets->insert(picture, target);
                return picture;
            } catch (const std::exception&) {
                return QByteArray();
            }
        });
        // Decoded by the reader, once for the document and in its bound on
        // pictures, as the sheets' own pictures are: one large picture filling
        // forty charts once decoded forty times, outside any bound.
        chart->SetArchiveImageHook([&reader](const QString& target) { return reader.LoadGraphic(target); });
        // This hook stays on the chart after loading. It is able to, because it shares ownership
        // of the map and does not touch the reader; for bytes it does not know it returns an empty
        // string.
        chart->SetPictureNamingHook([targets](const QByteArray& picture) { return targets->value(picture); });
        const QString target = element.GetAttr(QStringLiteral("target"), QString());
        try {
            const QByteArray part = m_reader.ExtractEntry(target);
            // The elements are counted and charged before the chart is built, so a part that
            // exceeds the budget is refused before LoadFromXmlText allocates anything for it.
            m_reader.ChargeChartElements(TssChart::CountPartElements(part, TssChart::MaxPartElements));
            chart->LoadFromXmlText(part);
        } catch (const EQstOpenError&) {
            // The document's budget, which names its own cause.
            throw;
        } catch (const Exception& e) {
            throw Exception(LangTextFmt(QstText::MalformedPart, TQstReader::MediaName(target), e.Message()));
        }
        // The reader is gone once the archive is read.
        chart->SetArchivePictureHook(nullptr);
        chart->SetArchiveImageHook(nullptr);
        chart->SetZOrder(element.GetAttrInt(QStringLiteral("zorder"), 0));
        chart->SetMacro(element.GetAttr(QStringLiteral("macro"), QString()));
        const TSAXElement* info = element.FindChild(QStringLiteral("sizesinfo"));
        RequireChild(m_sheet, info, element, "sizesinfo");
        chart->SetAnchor(ReadQstAnchor(*info));
        m_sheet.Charts().push_back(std::move(chart));
    }
}

// Reads the conditions of one cell. Unknown child names, unknown types and missing formulas all
// fail the load; none is skipped. A condition is handed over only after its formula is set, so a
// failure leaves out the one being read while those before it stay added.
void TSAXQstSheetReader::ReadConditions(const TSAXElement& conds, int col, int row)
{
    const TssCell cell(&m_sheet, col, row);
    for (int i = 0; i < conds.GetChildCount(); ++i) {
        const TSAXElement& cond = *conds.GetChild(i);
        if (cond.LocalName() != QLatin1String("cond"))
            RaiseMalformed(m_sheet, LangTextFmt(QstText::UnexpectedChild, cond.LocalName(), conds.LocalName(),
                                                QStringLiteral("cond")));
        const QString type = cond.GetAttr(QStringLiteral("type"), QString());
        std::unique_ptr<TssConditioning> conditioning;
        if (type == QLatin1String("TssSheetConditioning")) {
            conditioning = std::make_unique<TssSheetConditioning>(cell);
        } else if (type == QLatin1String("TssHeaderConditioning")) {
            const QString target = cond.GetAttr(QStringLiteral("target"), QString());
            QString sheetName;
            TssRect range;
            TssRefFlags flags;
            // The target may name columns or rows. Columns are tried first, and the text is
            // refused only if neither form fits.
            if (!ParseSheetColumnsRef(target, sheetName, range, flags) &&
                !ParseSheetRowsRef(target, sheetName, range, flags))
                throw Exception(LangTextFmt(QstText::InvalidHeaderConditioning, target.left(40)));
            auto header = std::make_unique<TssHeaderConditioning>(cell);
            header->SetTarget(range, flags);
            conditioning = std::move(header);
        } else {
            throw Exception(LangTextFmt(QstText::UnknownConditioning, type.left(40)));
        }
        const TSAXElement* cf = cond.FindChild(QStringLiteral("cf"));
        if (!cf)
            throw Exception(LangTextFmt(QstText::MissingChild, QStringLiteral("cond"), QStringLiteral("cf")));
        conditioning->SetFormula(m_reader.ParseFormula(cf->Text()));
        AddConditioning(cell, std::move(conditioning));
    }
}

// Builds one constraint from all the items of the element, anchored at the cell in its c
// attribute. Each item needs a condition and a message, and the message is either a formula (msgf)
// or a plain value (msgv).
void TSAXQstSheetReader::ReadValidation(const TSAXElement& element)
{
    const TssPoint p = ReadCellAttr(element);
    auto constraint = std::make_unique<TssValidationConstraint>(TssCell(&m_sheet, p.GetCol(), p.GetRow()));
    for (int i = 0; i < element.GetChildCount(); ++i) {
        const TSAXElement& item = *element.GetChild(i);
        const TSAXElement* f = item.FindChild(QStringLiteral("f"));
        const TSAXElement* msgf = item.FindChild(QStringLiteral("msgf"));
        const TSAXElement* msgv = item.FindChild(QStringLiteral("msgv"));
        RequireChild(m_sheet, f, item, "f");
        // Either kind of message satisfies the test, so the error appears only when both are
        // missing. If both are present, msgf is used and msgv is not read.
        RequireChild(m_sheet, msgf ? msgf : msgv, item, "msgv");
        // A rule is checked at each cell it is stored for, relative references
        // moved from its anchor: its formulas carry no origin of their own.
        std::unique_ptr<TssFormula> condition = m_reader.ParseFormula(f->Text());
        std::unique_ptr<TssFormula> message = msgf ? m_reader.ParseFormula(msgf->Text()) : nullptr;
        TssValuePtr value = msgf ? TssValuePtr() : AtCell(p, [&] { return m_reader.ReadValue(*msgv); });
        constraint->AddEmptyItem()->Setup(item.GetAttr(QStringLiteral("t"), QString()), condition.release(),
                                          message.release(), std::move(value));
    }
    // The pointer is taken before the move, which empties the unique_ptr. The sheet's rules own
    // the constraint; m_validations only records its position, which is the number a cell's v
    // attribute refers to.
    m_validations.push_back(constraint.get());
    m_sheet.ValidationRules().Add(std::move(constraint));
}

// In these lists c holds a whole cell reference as text, whereas on a cell in a row it is just the
// column number. Whether the reference was written as absolute is parsed but not passed on.
TssPoint TSAXQstSheetReader::ReadCellAttr(const TSAXElement& element) const
{
    const QString text = element.GetAttr(QStringLiteral("c"), QString());
    int col = 0, row = 0;
    bool colAbsolute = false, rowAbsolute = false;
    if (!ParseCellRefText(text, col, row, colAbsolute, rowAbsolute))
        throw Exception(XmlInvalidAttribute(text, QStringLiteral("c")));
    CheckCell(col, row, QstText::CellOutsideSheet);
    return ssPoint(col, row);
}

void TSAXQstSheetReader::ReadHyperlink(const TSAXElement& element)
{
    const TssPoint p = ReadCellAttr(element);
    const TSAXElement* f = element.FindChild(QStringLiteral("f"));
    RequireChild(m_sheet, f, element, "f");
    auto link = std::make_unique<TssHyperlink>(TssCell(&m_sheet, p.GetCol(), p.GetRow()));
    // A link's formula is evaluated at the cell that asks (its anchor or a
    // copy of it), as one set from its text is: it carries no origin.
    link->SetFormula(m_reader.ParseFormula(f->Text()).release());
    // The position in this list is the number used by the cells' h attribute. That is why a link
    // that cannot be read throws: skipping it would shift the numbers of all links after it.
    m_hyperlinks.push_back(m_sheet.AddHyperlink(std::move(link)));
}

// The attribute t selects the form: 1 a name, 2 a range, 3 a formula, 4 a fixed list. A missing t
// reads as 0 and is refused like any unknown number, so source is set whenever the last line is
// reached. The order of the list matters, as cells refer to it by position through d.
void TSAXQstSheetReader::ReadDataSource(const TSAXElement& element)
{
    const TssPoint p = ReadCellAttr(element);
    const TssCell cell(&m_sheet, p.GetCol(), p.GetRow());
    const QString v = element.GetAttr(QStringLiteral("v"), QString());
    std::unique_ptr<TssDataSource> source;
    switch (element.GetAttrInt(QStringLiteral("t"), 0)) {
    case 1:
        source = TssDataSource::CreateNamed(cell, v);
        break;
    case 2: {
        QString sheetName;
        TssRect range;
        TssRefFlags flags;
        if (!ParseSheetRangeRef(v, sheetName, range, flags))
            throw Exception(XmlInvalidAttribute(v, QStringLiteral("v")));
        source = TssDataSource::CreateRange(cell, sheetName, range, flags);
        break;
    }
    case 3:
        if (element.GetChildCount() != 1)
            RaiseMalformed(m_sheet, LangTextFmt(QstText::MissingChild, element.LocalName(), QStringLiteral("f")));
        // Resolved for the cell whose list opens, as a copy made for a repeated
        // row is: no origin.
        source = TssDataSource::CreateFormula(cell, m_reader.ParseFormula(element.GetChild(0)->Text()).release());
        break;
    case 4: {
        // Each item is its value's display text, as the document's author saw
        // it: numbers take the kind the cell's format expects.
        TssWorkbook& workbook = *m_sheet.Workbook();
        const TNumberFormat* format = m_sheet.Cells().NumberFormats().GetNumberFormat(p.GetCol(), p.GetRow());
        const int kind = workbook.ApplyFormatKind && format ? format->GetValueKind() : 0;
        QStringList items;
        for (int i = 0; i < element.GetChildCount(); ++i) {
            TssValuePtr value = AtCell(p, [&] { return m_reader.ReadValue(*element.GetChild(i)); });
            // The kind is changed before the text is made, because the text is formed from the
            // value as it then stands. Values that are not numbers keep their form, and so do
            // numbers when kind is 0, which means the workbook does not apply format kinds or the
            // cell has no format.
            if (kind != 0 && value->IsNumber())
                value->SetNumberKind(TssNumberKind(kind));
            QString text;
            TssValueManager::ValueToDisplayTextWithSettings(*value, workbook.FormatSettings(),
                                                            m_reader.GetSourceFormulaLanguage(), text);
            items << text;
        }
        source = TssDataSource::CreateFixedList(cell, items);
        break;
    }
    default:
        RaiseMalformed(m_sheet, LangTextFmt(QstText::MissingAttribute, element.LocalName(), QStringLiteral("t")));
    }
    m_dataSources.push_back(m_sheet.AddDataSource(std::move(source)));
}

void TSAXQstSheetReader::ReadConditionalFormat(const TSAXElement& element, bool ext)
{
    // A format that cannot be read is dropped: it never fails the load.
    auto format = std::make_unique<TssMFC>(&m_sheet);
    QString error;
    bool loaded = false;
    // Loading can fail in two ways, by returning false with a text in error or by throwing. The
    // catch brings both together: loaded stays false and the same log entry is written.
    try {
        loaded = format->LoadFromXml(element, ext, error, m_reader.GetMFCStyles());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!loaded) {
        m_sheet.Workbook()->Log(2, QStringLiteral("Sheet: %s => invalid conditional format: %s"), m_sheet.Name(), error);
        return;
    }
    // An extension format without rules is left out without a log entry, while an ordinary one
    // without rules is still added.
    if (ext && format->RuleCount() == 0)
        return;
    m_sheet.MFCTable().Add(std::move(format));
}

// Reads the position of a picture or chart. Both corners are optional, and one that is missing
// keeps what ClearDrawingAnchor put there. The type is limited to 0 to 2 before the cast, so an
// unknown number cannot become an undefined kind.
TssDrawingAnchor ReadQstAnchor(const TSAXElement& info)
{
    TssDrawingAnchor anchor;
    ClearDrawingAnchor(anchor);
    anchor.Kind = TssAnchorKind(std::clamp(info.GetAttrInt(QStringLiteral("type"), 0), 0, 2));
    // Returns false only if the attribute is absent. One that is present but malformed, or outside
    // the sheet, throws, so a bad corner is never mistaken for a missing one.
    auto cell = [&](const QString& name, TssPoint& p) {
        if (!info.HasAttribute(name))
            return false;
        int col = 0, row = 0;
        ReadPair(info, name, col, row);
        CheckCell(col, row, QstText::AnchorOutsideSheet);
        p = ssPoint(col, row);
        return true;
    };
    cell(QStringLiteral("topLeft"), anchor.From);
    const bool hasTo = cell(QStringLiteral("bottomRight"), anchor.To);
    anchor.FromX = info.GetAttrInt(QStringLiteral("offsetFromCol"), 0);
    anchor.FromY = info.GetAttrInt(QStringLiteral("offsetFromRow"), 0);
    anchor.ToX = info.GetAttrInt(QStringLiteral("offsetToCol"), 0);
    anchor.ToY = info.GetAttrInt(QStringLiteral("offsetToRow"), 0);
    anchor.Width = info.GetAttrInt(QStringLiteral("w"), 0);
    anchor.Height = info.GetAttrInt(QStringLiteral("h"), 0);
    // Two cells cannot hold the drawing if the second one was not given, so it is then anchored by
    // its first cell alone.
    if (anchor.Kind == TssAnchorKind::TwoCell && !hasTo)
        anchor.Kind = TssAnchorKind::OneCell;
    return anchor;
}

namespace {
// Bounds the work of comparing styled cells with large areas: with 256 areas and 100000 styled
// cells it is at most 25.6 million tests.
constexpr int kMaxLargeMerges = 256;

// Works in two passes: it first collects the cells to mark and then edits their styles. The bound
// on marks is tested before memory is reserved for them. It relies on the merged areas and the
// cells' styles being in the sheet already.
void MarkMergedCells(TssSheet& sheet)
{
    TssCellStorage& cells = sheet.Cells();
    TssMergedCellsStorage& merged = cells.MergedCells();
    if (merged.GetCount() == 0)
        return;
    // Whatever read the areas, their marks stay within the document's bound
    // (the sheet part's reader charges them to the document as it reads).
    int64_t marks = 0;
    for (int i = 0; i < merged.GetCount(); ++i)
        marks += MergedAreaMarks(merged.GetRect(i));
    if (marks > TQstReader::MaxMergedCells)
        TQstReader::RaiseMergedCellsOverBudget();
    std::vector<TssPoint> points;
    // The reserve covers the cells of small areas and the anchors of large ones. Styled cells
    // inside large areas come on top, so the vector may still grow.
    points.reserve(size_t(marks));
    std::vector<TssRect> large;
    for (int i = 0; i < merged.GetCount(); ++i) {
        const TssRect area = merged.GetRect(i);
        if (!MarksEveryCell(area)) {
            // Each large area is checked against every styled cell.
            if (int(large.size()) >= kMaxLargeMerges)
                throw Exception(LangTextFmt(QstText::TooManyAtMost, LangText(QstText::ListLargeMergedAreas),
                                       int64_t(kMaxLargeMerges)));
            large.push_back(area);
            points.push_back(ssPoint(area.GetLeft(), area.GetTop()));
            continue;
        }
        for (int row = area.GetTop(); row <= area.GetBottom(); ++row)
            for (int col = area.GetLeft(); col <= area.GetRight(); ++col)
                points.push_back(ssPoint(col, row));
    }
    if (!large.empty()) {
        cells.BeginIterateStyles();
        TssPoint p;
        TssCellStyleRec* rec = nullptr;
        while (cells.NextStyle(p, rec))
            for (const TssRect& area : large)
                if (p.GetCol() >= area.GetLeft() && p.GetCol() <= area.GetRight() && p.GetRow() >= area.GetTop() &&
                    p.GetRow() <= area.GetBottom()) {
                    // The break adds a styled cell once even if it lies in several large areas. An
                    // anchor with a style of its own is still listed twice, which merely sets the
                    // same flag again.
                    points.push_back(p);
                    break;
                }
        cells.EndIterateStyles();
    }
    // The editing starts only after the walk over the styles has ended, so the walk never runs
    // over a store that is being changed.
    for (const TssPoint& point : points) {
        // The style editor counts from 0 while the points count from 1: the cell in column 1, row
        // 1 is passed as 0, 0.
        TssCellStyle editor(&sheet.Workbook()->StyleCache(), point.GetCol() - 1, point.GetRow() - 1, &cells);
        editor.SetMerged(true);
    }
}
} // namespace

// Loads the part and then finishes what depends on the whole of it. The parser lives in a block of
// its own, so whether legacy formats were used has to be copied out before it is destroyed.
void TQstSheet::LoadSheetPart(TQstReader& reader, QIODevice& stream, bool answersOnly)
{
    bool legacyFormats = false;
    {
        TSAXQstSheetReader parser(*this, reader, answersOnly);
        parser.SetRefuseDocumentType(true);
        parser.Parse(&stream);
        legacyFormats = parser.UsedLegacyFormats();
    }
    // The marking waits for the end of the parse because it needs both the areas and the styled
    // cells, and the parser accepts merges and rows in either order. An answers-only load reads no
    // merges, so it leaves the marks alone.
    if (!answersOnly)
        MarkMergedCells(*this);
    ColHeader().NormalizeCollapsedFlags();
    RowHeader().NormalizeCollapsedFlags();
    // Formats converted from the legacy form still lack priorities and their extension over merged
    // cells. Both steps change the table, so they come before the rule storage is rebuilt, which
    // is done whether or not there were legacy formats.
    if (legacyFormats) {
        MFCTable().AssignPriorities();
        MFCTable().ExpandToMergedCells();
    }
    MFCTable().RebuildRuleStorage();
}

// Makes the marking available outside this source file, since MarkMergedCells sits in an unnamed
// namespace. The same bounds apply, so it throws if the areas need too many marks or too many of
// them are large.
void MarkMergedAreaCells(TssSheet& sheet) { MarkMergedCells(sheet); }
