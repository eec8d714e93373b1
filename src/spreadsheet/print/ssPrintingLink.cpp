/*
 * Turns a sheet's cells into the report grid that is printed. ConstructReport counts the printed
 * area, lists the grid columns and rows it takes, appends columns for text running past the last
 * one and sets the sizes; the cells are built at once, or later through ConstructRows when only
 * the layout is wanted. BuildRows makes the cells, adds merged areas as overlays, then works out
 * text overflow and last the double-line joins, which read the sides overflow has cleared. Counts
 * and sheet cells are cached between these steps, and a changed setting drops them through
 * ResetCaches.
 */
#include "spreadsheet/print/ssPrintingLink.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "spreadsheet/model/cells/ssStyledCell.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/sheet/ssSheetDrawing.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {
// The figures are those compared: the printed columns and rows, the
// headings among them when they are printed.
const TLanguageStrings kPrintAreaTooLarge{
    u"La feuille \"%1\" ne peut pas être imprimée : elle imprimerait %2 colonnes sur %3 lignes%4, soit %5 cellules, "
    u"plus que les %6 qu'un état peut contenir. Imprimez une zone plus petite.",
    u"The sheet \"%1\" cannot be printed: it would print %2 columns by %3 rows%4, %5 cells, more than the %6 a "
    u"report can hold. Print a smaller area."};
// Starts with a space because %4 follows the row count directly; without headings an empty text
// takes its place and leaves no gap.
const TLanguageStrings kWithHeadings{u" (en-têtes compris)", u" (headings included)"};
} // namespace

namespace {

// Sheet sizes are pixels at 96 per inch: at 120 per inch 13 becomes 16.25. The result is not
// rounded, so sums of widths do not drift.
double ScreenUnits(int pixelsAt96) { return pixelsAt96 * double(TScreenMetrics::PixelsPerInch()) / 96.0; }

// The colour a cell's fill prints in (automatic: the window's).
QColor FillBackground(TssColor color) { return color == ssAutoColor ? SystemColors().White : ToQColor(color); }

// A fill in the window's colour, automatic or chosen, lets the grid lines show
// as an unfilled cell does.
bool IsWindowFill(TssColor color) { return FillBackground(color) == FillBackground(ssAutoColor); }

// Default and none both count as no line of the cell's own, which lets InitSides put a grid line
// there.
bool HasLine(uint8_t lineStyle) { return lineStyle != lsDefault && lineStyle != lsNone; }

// The codes follow the order of styleAlign in InitData: 0 left, 1 centre, 2 right, 3 fill, 4
// justify.
Qt::Alignment HorzAlignOf(int effective)
{
    switch (effective) {
    case 1: return Qt::AlignHCenter;
    case 2: return Qt::AlignRight;
    case 4: return Qt::AlignJustify;
    default: return Qt::AlignLeft; // left and fill
    }
}

Qt::Alignment VertAlignOf(uint8_t v)
{
    switch (v) {
    case vaTop: return Qt::AlignTop;
    case vaBottom: return Qt::AlignBottom;
    default: return Qt::AlignVCenter;
    }
}

QColor ButtonFace() { return SystemColors().ButtonFace; }

// Negative left or top become 0, right and bottom never fall below them; "none" passes unchanged.
TRect NormalisedArea(TRect r)
{
    // After this a negative Left means "no area" and nothing else, which is what the tests on
    // PrintedArea().Left rely on. (-3, 2, -5, 1) becomes (0, 2, 0, 2).
    if (r.Left == -1 && r.Top == -1 && r.Right == -1 && r.Bottom == -1)
        return r;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

} // namespace

TssCellObject::TssCellObject(TssSheet* sheet, int col, int row)
{
    // A heading position gets the default style, no text and no Cell, so callers have to test Cell
    // before they ask it for the alignment.
    if (col == 0 || row == 0 || !sheet) {
        DisplayInfo.StyleRec = sheet ? sheet->Workbook()->StyleCache().GetDefaultRec() : nullptr;
        return;
    }
    Cell = std::make_unique<TssStyledCell>(sheet, col, row);
    Cell->GetDisplayInfo(DisplayInfo, Text);
    HX_CHECK(DisplayInfo.StyleRec != nullptr);
    // A hidden value still keeps its display record, so fills, icons and data bars can print
    // without the text.
    if (DisplayInfo.HideValue)
        Text.clear();
    else
        Text = dxPSPrintedText(Text);
}

TssCellObject::~TssCellObject() = default;

// ---------------------------------------------------------------------------

TCustomdxGridSheetReportLink::TCustomdxGridSheetReportLink()
{
    Font.setFamily(QStringLiteral("Arial"));
    Font.setPixelSize(int(std::lround(ScreenUnits(13))));
    FixedFont = Font;
}

TCustomdxGridSheetReportLink::~TCustomdxGridSheetReportLink() = default;

// The cached counts and cell objects belong to the former sheet and have to go with it.
void TCustomdxGridSheetReportLink::SetComponent(std::unique_ptr<TssSheetWrapper> wrapper)
{
    m_component = std::move(wrapper);
    ResetCaches();
}

TssSheet* TCustomdxGridSheetReportLink::Sheet() const { return m_component ? m_component->Sheet() : nullptr; }

void TCustomdxGridSheetReportLink::SetOptionsView(TdxPSGridSheetReportLinkOptionsView options)
{
    if (options == m_options)
        return;
    m_options = options;
    ResetCaches();
}

// Normalised before the comparison, so an area that differs only in what gets clamped does not
// discard the report.
void TCustomdxGridSheetReportLink::SetPrintArea(const TRect& area)
{
    const TRect r = NormalisedArea(area);
    if (r == m_printArea)
        return;
    m_printArea = r;
    ResetCaches();
}

void TCustomdxGridSheetReportLink::SetOnlySelected(bool value)
{
    if (value == m_onlySelected)
        return;
    m_onlySelected = value;
    ResetCaches();
}

TRect TCustomdxGridSheetReportLink::PrintedArea() const
{
    // Several ranges cannot share one grid: the first one made is the one printed.
    TssSheet* sheet = Sheet();
    // An empty selection falls back to the print area, and without one to the whole sheet.
    if (m_onlySelected && sheet && sheet->Selection().GetCount() > 0)
        return NormalisedArea(sheet->Selection().GetItem(0));
    return m_printArea;
}

// Copies the options and the print area through their setters, so the caches are dropped when
// something changes. The component and the only-selected choice stay as they are.
void TCustomdxGridSheetReportLink::Assign(const TCustomdxGridSheetReportLink& other)
{
    SetOptionsView(other.m_options);
    SetPrintArea(other.m_printArea);
}

void TCustomdxGridSheetReportLink::ResetCaches()
{
    // -1 means not counted yet; 0 is a real answer, for an empty sheet. The cell objects go too,
    // because their keys are built from the column count.
    m_colCount = m_rowCount = -1;
    m_cellObjects.clear();
    m_extraColumns = 0;
    Invalidate();
}

void TCustomdxGridSheetReportLink::ComputeCounts()
{
    TssSheet* sheet = Sheet();
    // Grid positions are 1-based for sheet cells, with 0 for the headings, and the counts are one
    // past the last position. A count of 1 therefore means no cells at all.
    m_firstCol = m_firstRow = 1;
    if (!sheet) {
        m_colCount = m_rowCount = 0;
        return;
    }
    const TRect area = PrintedArea();
    // The area is 0-based: Left 1 and Right 4 give first column 2 and count 6, so grid columns 2
    // to 5. m_cellRows is not set here, as PageHoldsNothing returns before reading it when there
    // is an area.
    if (area.Left >= 0) {
        // An area reaching past the sheet prints up to the sheet's edge.
        m_colCount = std::min(area.Right, ssMaxCol - 1) + 2;
        m_rowCount = std::min(area.Bottom, ssMaxRow - 1) + 2;
        m_firstCol = area.Left + 1;
        m_firstRow = area.Top + 1;
        return;
    }
    int cols = sheet->GetUsedColCount(true);
    int rows = sheet->GetUsedRowCount(true);
    // The rows reached by cells alone, kept apart from the used extent that also takes in
    // drawings, so that PageHoldsNothing can tell the two apart.
    m_cellRows = sheet->GetUsedRowCount(false);
    // Merged areas may reach past the last used cell and widen the extent, but on a sheet with
    // nothing used they do not make it printable.
    if (cols > 0 && rows > 0) {
        const TssMergedCellsStorage& merged = sheet->Cells().MergedCells();
        for (int i = 0; i < merged.GetCount(); ++i) {
            cols = std::max(cols, merged.GetRect(i).GetRight());
            rows = std::max(rows, merged.GetRect(i).GetBottom());
            m_cellRows = std::max(m_cellRows, merged.GetRect(i).GetBottom());
        }
    }
    m_colCount = cols > 0 && rows > 0 ? cols + 1 : 0;
    m_rowCount = cols > 0 && rows > 0 ? rows + 1 : 0;
}

int TCustomdxGridSheetReportLink::GetColCount()
{
    if (m_colCount < 0)
        ComputeCounts();
    return m_colCount;
}

int TCustomdxGridSheetReportLink::GetRowCount()
{
    if (m_rowCount < 0)
        ComputeCounts();
    return m_rowCount;
}

// Returns a borrowed pointer that lasts until its entry is erased or the cache is emptied; adding
// other entries does not move the object.
TssCellObject* TCustomdxGridSheetReportLink::GetSSCellObject(int col, int row)
{
    // Appended columns count in the stride, so entries cached under another m_extraColumns would
    // be looked up by the wrong key. With a stride of 6, column 2 of row 3 has key 20.
    const int count = std::max(1, GetColCount() + m_extraColumns);
    // Column + row x column count: every position of the grid has its own key.
    const long long key = (long long)col + (long long)row * count;
    auto it = m_cellObjects.find(key);
    if (it == m_cellObjects.end())
        it = m_cellObjects.emplace(key, std::make_unique<TssCellObject>(Sheet(), col, row)).first;
    if (!it->second)
        throw Exception(QStringLiteral("GetSSCellObject = nil"));
    return it->second.get();
}

// Without a question of the caller's own, Qt's font database is asked.
TdxPSInstalledFaces::TdxPSInstalledFaces(std::function<bool(const QString&)> database)
    : m_database(database ? std::move(database) : [](const QString& face) { return QFontDatabase::hasFamily(face); })
{
}

// Each face is asked about once and the answer kept, so a font installed later goes unnoticed by
// the same object.
bool TdxPSInstalledFaces::Has(const QString& face)
{
    auto it = m_faces.find(face);
    if (it == m_faces.end())
        it = m_faces.insert(face, m_database(face));
    return it.value();
}

QFont TCustomdxGridSheetReportLink::CellFont(const TssCellStyleRec* rec, const TssMFCCellResult& info, QColor& color)
{
    // Set before the early return, so the caller gets a colour even when the cell's own font is
    // not used.
    color = FontColor;
    if (!rec || !rec->Font || (m_options & ssovSuppressSourceFormats))
        return Font;
    const TssFontRec& f = *rec->Font;
    QFont font;
    const QString face = f.GetFaceName();
    // A face that is unnamed or not installed prints in the link's own family, with the cell's
    // size and style kept.
    font.setFamily(!face.isEmpty() && m_installedFaces->Has(face) ? face : Font.family());
    const int points = f.Size > 0 ? f.Size : 10;
    // Points to pixels: 10 points at 96 per inch is 13.33, rounded to 13. At least 1, because Qt
    // rejects a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(points * TScreenMetrics::PixelsPerInch() / 72.0))));
    font.setBold(f.Style & fsBold);
    font.setItalic(f.Style & fsItalic);
    font.setUnderline(f.Style & fsUnderline);
    font.setStrikeOut(f.Style & fsStrikeOut);
    if (f.Color != ssAutoColor)
        color = ToQColor(f.Color);
    // Tested after the font's colour so that the colour in the display record wins over it.
    if (info.TextColor != ssAutoColor)
        color = ToQColor(info.TextColor);
    return font;
}

// Grid column 0 is the heading column, which has its own width; the others sit one lower in the
// sheet's 0-based header.
double TCustomdxGridSheetReportLink::ColWidthOf(int gridCol) const
{
    TssSheet* sheet = Sheet();
    if (gridCol == 0)
        return ScreenUnits(sheet->RowHeaderWidth);
    return ScreenUnits(sheet->ColHeader().GetSize(gridCol - 1));
}

double TCustomdxGridSheetReportLink::RowHeightOf(int gridRow) const
{
    TssSheet* sheet = Sheet();
    if (gridRow == 0)
        return ScreenUnits(sheet->ColHeaderHeight);
    return ScreenUnits(sheet->RowHeader().GetSize(gridRow - 1));
}

// Tells whether a grid line may show at the cell. InitSides asks it for both cells of an edge,
// since a filled cell on either side hides the line.
bool TCustomdxGridSheetReportLink::CellTransparent(int gridCol, int gridRow)
{
    if (gridCol == 0 || gridRow == 0)
        return false;
    // Past the sheet's last column or row: nothing there to draw over.
    if (gridCol > ssMaxCol || gridRow > ssMaxRow)
        return true;
    if (m_options & ssovSuppressSourceFormats)
        return Transparent;
    const TssCellStyleRec* rec = GetSSCellObject(gridCol, gridRow)->DisplayInfo.StyleRec;
    return Transparent && rec && rec->FillPattern == fsSolid && IsWindowFill(rec->BackgroundColor);
}

// Needs m_headingFontIndex, which ConstructReport sets before any cell is made. The corner, where
// both positions are 0, gets no text.
void TCustomdxGridSheetReportLink::InitHeading(TdxReportCellSSString& cell, int gridCol, int gridRow)
{
    TssWorkbook* workbook = Sheet()->Workbook();
    cell.FormatFlags |= ssfHeading;
    if (gridCol == 0 && gridRow > 0)
        cell.Text = QString::number(gridRow);
    else if (gridRow == 0 && gridCol > 0)
        cell.Text = ColumnName(gridCol);
    cell.FontIndex = m_headingFontIndex;
    cell.TextColor = Qt::black;
    cell.Color = ToQColor(workbook->GetHeaderColor() == ssAutoColor ? FromQColor(FixedColor)
                                                                      : workbook->GetHeaderColor());
    cell.ContentBkColor = cell.Color;
    cell.Transparent = FixedTransparent;
    cell.HorzAlign = Qt::AlignHCenter;
    // Column letters are centred vertically; row numbers and the corner sit at the bottom.
    cell.VertAlign = gridRow == 0 && gridCol > 0 ? Qt::AlignVCenter : Qt::AlignBottom;
    cell.Sides = dxSidesAll;
    cell.BorderColor = GridLineColor;
    if (const TssCellStyleRec* rec = Sheet()->Workbook()->StyleCache().GetDefaultRec()) {
        cell.StyleRec = *rec;
        cell.HasStyleRec = true;
    }
}

// Also used for the cell of a merged area, with the area's top left position. Sides are not set
// here: MakeCell has InitSides do it, and AddMergedAreas leaves them off.
void TCustomdxGridSheetReportLink::InitData(TdxReportCellSSString& cell, int gridCol, int gridRow)
{
    TssSheet* sheet = Sheet();
    TssCellObject* object = GetSSCellObject(gridCol, gridRow);
    const TssCellStyleRec* rec = object->DisplayInfo.StyleRec;
    HX_CHECK(rec != nullptr);
    cell.Sheet = sheet;
    cell.SheetCol = gridCol;
    cell.SheetRow = gridRow;
    cell.StyleRec = *rec;
    cell.HasStyleRec = true;
    cell.DisplayInfo = object->DisplayInfo;
    // Points at the cell's own copy, because the cached object the record came from is erased
    // while the rows are being built. The cell must therefore stay at its address, as it does
    // behind its unique_ptr.
    cell.DisplayInfo.StyleRec = &cell.StyleRec;
    cell.Text = object->Text;
    cell.EditorKind = int(sheet->IsCellEditable(gridCol, gridRow));
    // The link's handler is looked up when the cell prints, so one set after the build still
    // counts. The lambda holds this, so the link must outlive the cell.
    if (cell.EditorKind == int(TssEditorKind::Attachment))
        cell.OnPrintImages = [this](const TdxPSRenderInfo& info, const TdxReportCellSSString& printed, const QRectF& rect) {
            return OnPrintImages && OnPrintImages(info, printed, rect);
        };
    QColor textColor;
    const QFont font = CellFont(rec, object->DisplayInfo, textColor);
    cell.FontIndex = FontPool().Add(font);
    cell.TextColor = textColor;
    cell.WrapperFont = font;
    const bool suppress = m_options & ssovSuppressSourceFormats;
    // With the source formats suppressed the link's own colour and transparency apply, and
    // rotation and indent keep their defaults of 0.
    if (suppress) {
        cell.Color = Color;
        cell.ContentBkColor = Color;
        cell.Transparent = Transparent;
        cell.Pattern = &FillPatternOfStyle(0);
    } else {
        const TdxPSFillPattern& pattern = FillPatternOfStyle(rec->FillPattern);
        const QColor background = FillBackground(rec->BackgroundColor);
        cell.Pattern = &pattern;
        // For a solid fill Color is the background itself; for a pattern it is the pattern's
        // colour, black when automatic, drawn over ContentBkColor.
        cell.Color = pattern.IsSolid() ? background
                                       : (rec->PatternColor == ssAutoColor ? QColor(Qt::black) : ToQColor(rec->PatternColor));
        cell.ContentBkColor = background;
        cell.Transparent = Transparent && pattern.IsSolid() && IsWindowFill(rec->BackgroundColor);
        cell.Rotation = rec->Font ? rec->Font->Rotation : 0;
        cell.Indent = rec->Indent;
    }
    // The effective alignment comes from the cell rather than the style. The clamp keeps an
    // unexpected code inside the table of five.
    const int effective = object->Cell ? object->Cell->GetHorzAlignment() : 0;
    static const uint8_t styleAlign[] = {haLeft, haCenter, haRight, haFill, haJustify};
    cell.StyleHorzAlign = suppress ? uint8_t(haLeft) : styleAlign[std::clamp(effective, 0, 4)];
    cell.StyleVertAlign = suppress ? uint8_t(vaBottom) : rec->VertAlign;
    cell.HorzAlign = HorzAlignOf(suppress ? 0 : effective);
    cell.VertAlign = VertAlignOf(cell.StyleVertAlign);
    if (effective == 3 && !suppress)
        cell.FormatFlags |= ssfFillAligned;
    // Justified text wraps even when the style does not ask for it.
    cell.Multiline = !suppress && (rec->WrapText || effective == 4);
    TssRect area;
    // Either the style's mark or the sheet's list of areas is enough. The list is searched only
    // when it has entries and the style carries no mark.
    if (rec->IsMerged() || (sheet->Cells().MergedCells().GetCount() > 0 &&
                            sheet->Cells().MergedCells().FindRectContaining(ssPoint(gridCol, gridRow), area)))
        cell.FormatFlags |= ssfInMergedArea;
}

// Reads the style copy and the merged flag that InitData sets, so it has to run after it.
void TCustomdxGridSheetReportLink::InitSides(TdxReportCellSSString& cell, int gridCol, int gridRow)
{
    TssSheet* sheet = Sheet();
    const bool gridLines = m_options & ssovGridLines;
    TssStyleCache& cache = sheet->Workbook()->StyleCache();
    TssDefaultBorders* defaults = cache.GetDefaultStyle() ? cache.GetDefaultStyle()->GetDefaultBorders() : nullptr;
    // Sides 0 and 2 take the default style's edge 0, sides 1 and 3 its edge 1. An edge without a
    // line style or a colour of its own falls back to GridLineColor when formats are suppressed,
    // else to the button face.
    auto gridColor = [&](int side, bool forSuppressed) {
        QColor c = ButtonFace();
        if (defaults) {
            const TssEdgeStyle* e = defaults->GetEdge(side == 0 || side == 2 ? 0 : 1);
            if (e->GetLineStyle() == lsDefault)
                c = forSuppressed ? GridLineColor : ButtonFace();
            else if (e->GetColor() == ssAutoColor)
                c = forSuppressed ? GridLineColor : ButtonFace();
            else
                c = ToQColor(e->GetColor());
        } else if (forSuppressed) {
            c = GridLineColor;
        }
        return c;
    };
    cell.Sides = 0;
    // Here no neighbour is looked at: a cell outside merged areas gets all four sides or none, and
    // its own borders are ignored.
    if (m_options & ssovSuppressSourceFormats) {
        if (gridLines && !(cell.Flag(ssfInMergedArea)))
            cell.Sides = dxSidesAll;
        for (int side = 0; side < 4; ++side) {
            cell.SideColors[size_t(side)] = gridColor(side, true);
            cell.SidePatterns[size_t(side)] = &TdxPSSolidEdgePattern::Instance();
        }
        return;
    }
    const TssCellStyleRec& rec = cell.StyleRec;
    const bool isDefault = cache.GetDefaultRec() && SameStyle(rec, *cache.GetDefaultRec());
    const bool headings = m_options & ssovRowAndColumnHeadings;
    // Appended columns count, so the last sheet column before them is not treated as the grid's
    // right edge.
    const int lastCol = GetColCount() - 1 + m_extraColumns;
    const int lastRow = GetRowCount() - 1;
    const bool transparent = CellTransparent(gridCol, gridRow);
    TssRect area;
    // The area is filled in by the search, and later read only when inArea is true, which requires
    // that the search succeeded.
    const bool inArea = cell.Flag(ssfInMergedArea) && !cell.MergedAreaCell &&
                        sheet->Cells().MergedCells().FindRectContaining(ssPoint(gridCol, gridRow), area);
    for (int side = 0; side < 4; ++side) {
        const TssEdgeStyleRec& edge = rec.Borders.Edges[size_t(side)];
        // A line of the cell's own is kept whatever the neighbours look like; the conditions below
        // are for grid lines.
        bool keep = HasLine(edge.LineStyle);
        if (!keep && gridLines) {
            switch (side) {
            // CellTransparent is false for headings, so beside the heading column the line needs a
            // condition of its own.
            case 0:
                // The neighbour may lie left of a print area: a sheet cell all the same.
                keep = (gridCol == m_firstCol && headings) || (transparent && CellTransparent(gridCol - 1, gridRow));
                break;
            case 1:
                keep = (gridRow == m_firstRow && headings) || (transparent && CellTransparent(gridCol, gridRow - 1));
                break;
            case 2:
                // The last column and row keep their outer grid line whatever their fill, and the
                // cell beyond is then not read.
                keep = gridCol >= lastCol || (transparent && CellTransparent(gridCol + 1, gridRow));
                break;
            default:
                keep = gridRow >= lastRow || (transparent && CellTransparent(gridCol, gridRow + 1));
                break;
            }
        }
        // Inside a merged area only sides on its outline stay. In an area over columns 2 to 4,
        // column 3 has neither a left nor a right side.
        if (keep && inArea) {
            const bool outer = (side == 0 && gridCol == area.GetLeft()) || (side == 1 && gridRow == area.GetTop()) ||
                               (side == 2 && gridCol == area.GetRight()) || (side == 3 && gridRow == area.GetBottom());
            keep = outer;
        }
        if (!keep)
            continue;
        cell.Sides |= uint8_t(1u << side);
        cell.SidePatterns[size_t(side)] = &EdgePatternOfLineStyle(edge.LineStyle);
        QColor color;
        // A side without a line gets here only as a grid line, and prints white. An automatic
        // colour is the button face for a default line and black for a chosen line style.
        if (edge.LineStyle == lsNone)
            color = Qt::white;
        else if (edge.Color == ssAutoColor)
            color = edge.LineStyle == lsDefault ? ButtonFace() : QColor(Qt::black);
        else
            color = ToQColor(edge.Color);
        // A cell in the workbook's default style takes the default borders' colours, replacing
        // what was chosen above.
        if (isDefault)
            color = gridColor(side, false);
        cell.SideColors[size_t(side)] = color;
    }
}

// Gathers the messages of controls that failed while cells were painted; ConstructReport empties
// the list when it builds anew.
void TCustomdxGridSheetReportLink::ReportControlError(const QString& message)
{
    m_errors << QStringLiteral("A cell's control could not be printed: %1").arg(message);
}

std::unique_ptr<TdxReportCellSSString> TCustomdxGridSheetReportLink::MakeCell(int gridCol, int gridRow)
{
    auto cell = std::make_unique<TdxReportCellSSString>();
    cell->OnError = [this](const QString& message) { ReportControlError(message); };
    if (gridCol == 0 || gridRow == 0) {
        InitHeading(*cell, gridCol, gridRow);
        cell->Sheet = Sheet();
        cell->SheetCol = gridCol;
        cell->SheetRow = gridRow;
    } else {
        // InitData comes first because InitSides works from the style and flags it stores in the
        // cell.
        InitData(*cell, gridCol, gridRow);
        if (gridCol == m_firstCol)
            cell->FormatFlags |= ssfFirstPrintedCol;
        if (gridRow == m_firstRow)
            cell->FormatFlags |= ssfFirstPrintedRow;
        InitSides(*cell, gridCol, gridRow);
    }
    return cell;
}

bool TCustomdxGridSheetReportLink::PageHoldsNothing(const TdxPSPage& page)
{
    // Without a print area the report reaches down to the sheet's drawings
    // as well as to its cells: a page of rows below every cell holds nothing
    // when no drawing reaches it (a text runs across, never down). A page
    // beside the cells may hold a text running into it: it is kept. A print
    // area prints all it covers.
    TssSheet* sheet = Sheet();
    if (!sheet || PrintedArea().Left >= 0)
        return false;
    const int c0 = GridColOf(page.FirstCol), c1 = GridColOf(page.LastCol);
    const int r0 = GridRowOf(page.FirstRow), r1 = GridRowOf(page.LastRow);
    // A page whose positions do not lead to sheet cells is kept rather than judged.
    if (c0 <= 0 || r0 <= 0 || c1 < c0 || r1 < r0)
        return false;
    // Counting also sets m_cellRows, which the next test needs.
    if (m_rowCount < 0)
        ComputeCounts();
    if (r0 <= m_cellRows)
        return false;
    for (int i = 0; i < sheet->GetDrawingCount(); ++i) {
        const ISheetDrawingPtr drawing = sheet->GetDrawing(i);
        if (!drawing->IsVisible())
            continue;
        // The grid columns and rows the drawing covers, as the used extent counts them.
        const TRect r = sheet->GetDrawingRect(*drawing, true);
        // Offsets give 0-based indexes, and 1 is added to compare them with the page's grid
        // positions.
        const int left = sheet->ColHeader().IndexFromOffset(0, r.Left, true) + 1;
        const int right = sheet->ColHeader().IndexFromOffset(0, r.Right, true) + 1;
        const int top = sheet->RowHeader().IndexFromOffset(0, r.Top, true) + 1;
        const int bottom = sheet->RowHeader().IndexFromOffset(0, r.Bottom, true) + 1;
        // Both ranges include their ends: a page of rows 50 to 80 and a drawing on rows 78 to 90
        // overlap, since 78 <= 80 and 90 >= 50.
        if (left <= c1 && right >= c0 && top <= r1 && bottom >= r0)
            return false;
    }
    return true;
}

int TCustomdxGridSheetReportLink::ReportColOf(int gridCol) const
{
    // The report's columns ascend: the heading column 0, the printed ones, the appended ones.
    const auto it = std::lower_bound(m_reportCols.begin(), m_reportCols.end(), gridCol);
    // The columns may have gaps, because appended ones skip hidden columns, so they are searched
    // for. In 0, 3, 4, 5, 8 column 8 is at index 4 and column 6 gives -1.
    return it == m_reportCols.end() || *it != gridCol ? -1 : int(it - m_reportCols.begin());
}

int TCustomdxGridSheetReportLink::ReportRowOf(int gridRow) const
{
    if (m_reportRows.empty())
        return -1;
    // Rows are consecutive after the optional heading row.
    const bool heading = m_reportRows.front() == 0;
    if (gridRow == 0)
        return heading ? 0 : -1;
    // With headings and first row 5, row 7 is at 7 - 5 + 1 = 3. The entry is compared as well, so
    // a row outside the printed ones gives -1.
    const int index = gridRow - m_firstRow + (heading ? 1 : 0);
    return index >= 0 && index < int(m_reportRows.size()) && m_reportRows[size_t(index)] == gridRow ? index : -1;
}

TdxReportCellSSString* TCustomdxGridSheetReportLink::PrintedCell(int gridCol, int gridRow)
{
    // Called first because the column and row lists and m_grid are filled in by the construction.
    Report();
    const int rc = ReportColOf(gridCol), rr = ReportRowOf(gridRow);
    if (rc < 0 || rr < 0 || !m_grid)
        return nullptr;
    return dynamic_cast<TdxReportCellSSString*>(m_grid->Cell(rc, rr));
}

// The pointers belong to the grid's overlays and go with them. The static_cast relies on
// AddMergedAreas putting cells of this class there.
std::vector<const TdxReportCellSSString*> TCustomdxGridSheetReportLink::MergedAreaCells()
{
    Report();
    std::vector<const TdxReportCellSSString*> out;
    if (m_grid)
        for (const auto& o : m_grid->Overlays)
            out.push_back(static_cast<const TdxReportCellSSString*>(o.Cell.get()));
    return out;
}

void TCustomdxGridSheetReportLink::ConstructReport(TdxPSReportGrid& grid)
{
    // Kept for later lookups but not owned. The caches and the error list start afresh, so nothing
    // from an earlier build gets into this one.
    m_grid = &grid;
    m_cellObjects.clear();
    m_errors.clear();
    m_extraColumns = 0;
    m_colCount = m_rowCount = -1;
    TssSheet* sheet = Sheet();
    if (!sheet || GetColCount() <= 1 || GetRowCount() <= 1)
        throw ENothingToPrint();
    const bool headings = m_options & ssovRowAndColumnHeadings;
    // First column 2 and count 6 make 4 columns, 5 with headings. The 64-bit type keeps the
    // product below from overflowing.
    const long long printedCols = (long long)(m_colCount - m_firstCol) + (headings ? 1 : 0);
    const long long printedRows = (long long)(m_rowCount - m_firstRow) + (headings ? 1 : 0);
    // Tested before any cell is made. AppendColumns comes later and keeps within the same bound by
    // itself.
    if (printedCols * printedRows > dxMaxReportCells)
        throw EReportTooLarge(LangText(kPrintAreaTooLarge)
                                  .arg(sheet->Name())
                                  .arg(printedCols)
                                  .arg(printedRows)
                                  .arg(headings ? LangText(kWithHeadings) : QString())
                                  .arg(printedCols * printedRows)
                                  .arg(dxMaxReportCells));
    // The heading font: the workbook's header font at 100 %.
    m_headingFont = sheet->Workbook()->HeaderFont;
    m_headingFont.setPixelSize(
        std::max(1, int(std::lround(sheet->Workbook()->HeaderFontSize() * TScreenMetrics::PixelsPerInch() / 72.0))));
    // The index is needed by InitHeading, so the font enters the pool before the cells are built.
    m_headingFontIndex = FontPool().Add(m_headingFont);

    m_reportCols.clear();
    m_reportRows.clear();
    // Position 0 at the front of each list stands for the headings, and ReportRowOf recognises a
    // heading row by it.
    if (headings) {
        m_reportCols.push_back(0);
        m_reportRows.push_back(0);
    }
    for (int c = m_firstCol; c < m_colCount; ++c)
        m_reportCols.push_back(c);
    for (int r = m_firstRow; r < m_rowCount; ++r)
        m_reportRows.push_back(r);
    // Must come before Reset, which takes the final column count. A print area or a printed
    // selection gets no appended columns.
    if (PrintedArea().Left < 0)
        AppendColumns(grid);

    grid.Reset(int(m_reportCols.size()), int(m_reportRows.size()));
    grid.FixedCols = headings ? 1 : 0;
    grid.FixedRows = headings ? 1 : 0;
    m_adapter.SetGrid(&grid);
    for (size_t i = 0; i < m_reportCols.size(); ++i)
        grid.ColWidths[i] = ColWidthOf(m_reportCols[i]);
    for (size_t j = 0; j < m_reportRows.size(); ++j)
        grid.RowHeights[j] = RowHeightOf(m_reportRows[j]);
    // Swapping with an empty map also frees the bucket table, which clear() would keep.
    std::unordered_map<long long, std::unique_ptr<TssCellObject>>().swap(m_cellObjects);
    // The grid has its sizes but no cells yet; ConstructRows fills in the rows when they are
    // wanted.
    if (LayoutOnly())
        return;
    BuildRows(grid, {{0, grid.RowCount() - 1}});
}

// Works from the column and row lists of the last ConstructReport. A column range whose end lies
// before its start stands for whole rows.
void TCustomdxGridSheetReportLink::ConstructRows(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges,
                                                 std::pair<int, int> cols)
{
    m_grid = &grid;
    m_adapter.SetGrid(&grid);
    BuildRows(grid, ranges, cols);
}

namespace {

// A cell a text's run over its neighbours stops at; the empty cells a page
// leaves out (null) let it through, as the empty cells they stand for.
bool Blocks(const TdxReportCellSSString* cell)
{
    // The cells under a merged area have their text cleared, so the flag is what makes them stop a
    // run.
    return cell && (!cell->Text.isEmpty() || cell->Flag(ssfInMergedArea));
}

} // namespace

void TCustomdxGridSheetReportLink::BuildRows(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges,
                                             std::pair<int, int> cols)
{
    // Must equal the stride in GetSSCellObject, because the eviction below computes the same keys.
    const int perRow = std::max(1, GetColCount() + m_extraColumns);
    const int count = int(m_reportCols.size());
    // The columns built whole: the page's, with their neighbours (borders and
    // double lines join with them), and the heading columns.
    const bool wholeRows = cols.second < cols.first;
    const int fixed = std::min(grid.FixedCols, count);
    // For page columns 10 to 14 of 40 with one heading column, columns 9 to 15 are built whole.
    // The heading columns are left to a loop of their own.
    const int first = wholeRows ? 0 : std::max(cols.first - 1, fixed);
    const int last = wholeRows ? count - 1 : std::min(cols.second + 1, count - 1);
    long long made = 0;
    auto make = [&](int i, int j) {
        // A long row (thousands of columns) lets the progress window answer as it goes.
        if ((++made & 1023) == 0 && OnWorking)
            OnWorking();
        const int gc = m_reportCols[size_t(i)], gr = m_reportRows[size_t(j)];
        auto cell = MakeCell(gc, gr);
        // The last m_extraColumns entries are the appended ones: of 12 columns with 2 appended,
        // indexes 10 and 11. They keep a column letter in the heading row but no text elsewhere,
        // as they exist to carry a neighbour's run.
        if (size_t(i) + size_t(m_extraColumns) >= m_reportCols.size()) {
            cell->FormatFlags |= ssfAppendedColumn;
            if (gr != 0)
                cell->Text.clear();
        }
        // The overlay cell carries the area's text, and printing it here too would draw it twice.
        if (cell->Flag(ssfInMergedArea) && !cell->Flag(ssfHeading))
            cell->Text.clear();
        // Comes after the text was cleared, so whatever the handler sets in the cell stays.
        if (OnInitializeItem)
            OnInitializeItem(*this, gc, gr, *cell);
        return cell;
    };
    for (const auto& [firstRow, lastRow] : ranges) {
        int evictedTo = firstRow <= lastRow ? m_reportRows[size_t(firstRow)] : 0;
        for (int j = firstRow; j <= lastRow; ++j) {
            if (OnWorking)
                OnWorking();
            // Empty when whole rows are built, since first is 0 then and the next loop covers the
            // headings.
            for (int i = 0; i < fixed && i < first; ++i)
                grid.SetCell(i, j, make(i, j));
            for (int i = first; i <= last; ++i)
                grid.SetCell(i, j, make(i, j));
            // Past the page's columns on each side, the nearest cell a run
            // stops at: a text there may run into the page, one further away
            // stops at it.
            for (int i = first - 1; i >= fixed; --i) {
                // Cells that do not block are dropped and leave a null in the grid, which
                // CalcOverflow runs over as it does over empty cells.
                auto cell = make(i, j);
                if (Blocks(cell.get())) {
                    grid.SetCell(i, j, std::move(cell));
                    break;
                }
            }
            for (int i = last + 1; i < count; ++i) {
                auto cell = make(i, j);
                if (Blocks(cell.get())) {
                    grid.SetCell(i, j, std::move(cell));
                    break;
                }
            }
            // A row's cells look at the rows above and below only: the sheet's
            // cells read for the rows before are not needed again (kept all, they
            // doubled the memory a long sheet takes to print).
            for (; evictedTo < m_reportRows[size_t(j)]; ++evictedTo)
                for (int c = 0; c < perRow; ++c)
                    m_cellObjects.erase((long long)c + (long long)evictedTo * perRow);
        }
        // The last rows and the neighbours read above the range are not covered by the eviction,
        // so the cache is emptied after each range.
        std::unordered_map<long long, std::unique_ptr<TssCellObject>>().swap(m_cellObjects);
    }
    AddMergedAreas(grid, ranges);
    std::unordered_map<long long, std::unique_ptr<TssCellObject>>().swap(m_cellObjects);
    for (const auto& [firstRow, lastRow] : ranges) {
        // Overflow is finished for the whole range before the joins begin, because a join also
        // reads the sides of the row below, which a run there may still clear.
        CalcOverflow(grid, firstRow, lastRow);
        for (int j = firstRow; j <= lastRow; ++j)
            for (int i = 0; i < grid.ColCount(); ++i)
                if (TdxReportCellSSString* cell = m_adapter.Cell(i, j))
                    if (!cell->Flag(ssfHeading) && !cell->Flag(ssfAppendedColumn))
                        cell->CalcDoubleLineJoins(m_adapter, i, j);
    }
}

void TCustomdxGridSheetReportLink::AddMergedAreas(TdxPSReportGrid& grid, const std::vector<std::pair<int, int>>& ranges)
{
    TssSheet* sheet = Sheet();
    const TssMergedCellsStorage& merged = sheet->Cells().MergedCells();
    m_buildingOverlays = true;
    for (int i = 0; i < merged.GetCount(); ++i) {
        // Every page looks through the sheet's areas: tens of thousands let the progress window answer as they go.
        if ((i & 1023) == 1023 && OnWorking)
            OnWorking();
        // The view rectangle is 0-based, hence the + 1. It is clipped to the printed cells without
        // the appended columns, and an area wholly outside comes out with its ends reversed.
        const TRect v = merged.GetViewRect(i);
        const int left = std::max(v.Left + 1, m_firstCol), right = std::min(v.Right + 1, m_colCount - 1);
        const int top = std::max(v.Top + 1, m_firstRow), bottom = std::min(v.Bottom + 1, m_rowCount - 1);
        if (left > right || top > bottom)
            continue;
        const int rc0 = ReportColOf(left), rc1 = ReportColOf(right);
        const int rr0 = ReportRowOf(top), rr1 = ReportRowOf(bottom);
        if (rc0 < 0 || rc1 < 0 || rr0 < 0 || rr1 < 0)
            continue;
        // Overlays are made only for areas that touch one of the ranges being built.
        if (std::none_of(ranges.begin(), ranges.end(), [&](const auto& r) { return rr1 >= r.first && rr0 <= r.second; }))
            continue;
        auto cell = std::make_unique<TdxReportCellSSString>();
        cell->OnError = [this](const QString& message) { ReportControlError(message); };
        // Style and text come from the area's top left cell, even when the print area has cut that
        // cell off.
        InitData(*cell, v.Left + 1, v.Top + 1);
        // The covered cells already carry the area's outline, so the overlay draws no borders.
        cell->Sides = 0;
        cell->MergedAreaCell = true;
        cell->FormatFlags |= ssfInMergedArea;
        if (OnInitializeItem)
            OnInitializeItem(*this, v.Left + 1, v.Top + 1, *cell);
        // An area the print area cuts is laid out whole (its text where the
        // whole area puts it), the part outside left unprinted.
        const TssSheetHeader& cols = sheet->ColHeader();
        const TssSheetHeader& rows = sheet->RowHeader();
        // Left, top, right and bottom widths of the part cut off. An area starting at 0-based
        // column 2 and printed from grid column 5 passes 2 and 4 for the left; an uncut side
        // passes the same index twice.
        const QMarginsF beyond(ScreenUnits(cols.GetExtentBetween(v.Left, left - 1)),
                               ScreenUnits(rows.GetExtentBetween(v.Top, top - 1)),
                               ScreenUnits(cols.GetExtentBetween(right, v.Right + 1)),
                               ScreenUnits(rows.GetExtentBetween(bottom, v.Bottom + 1)));
        grid.Overlays.push_back(TdxPSReportGrid::TOverlay{rc0, rr0, rc1, rr1, std::move(cell), beyond});
    }
    m_buildingOverlays = false;
}

namespace {

// Cells whose text may run over empty neighbours: 0 none, 1 left, 2 centre, 3 right.
int OverflowKind(const TdxReportCellSSString& cell)
{
    // Fill alignment needs its own flag here, because HorzAlignOf turns it into left, which would
    // otherwise run over.
    if (cell.Flag(ssfHeading) || cell.Flag(ssfInMergedArea) || cell.Flag(ssfFillAligned) || cell.Multiline ||
        cell.Text.isEmpty())
        return 0;
    if ((cell.EditorKind >= 2 && cell.EditorKind <= 7) || cell.EditorKind == 9)
        return 0;
    if (cell.HorzAlign & Qt::AlignHCenter)
        return 2;
    if (cell.HorzAlign & Qt::AlignRight)
        return 3;
    if (cell.HorzAlign & Qt::AlignJustify)
        return 0;
    return 1;
}

} // namespace

void TCustomdxGridSheetReportLink::AppendColumns(TdxPSReportGrid&)
{
    // The widest text that runs past the last column, from the cell objects
    // (the report cells do not exist yet).
    TssSheet* sheet = Sheet();
    double beyond = 0;
    const int lastGridCol = m_colCount - 1;
    // A text runs on over one more page's width at most: a longer run is
    // read by nobody across sheets of paper, and a text of millions of
    // characters appended thousands of columns, hundreds of pages of them.
    const double maxBeyond =
        std::max(PageContentSize().width() * 100.0 / std::clamp(ScalePercent, 10, 500), 1.0);
    for (int gr = m_firstRow; gr < m_rowCount; ++gr) {
        // Hundreds of thousands of rows take seconds: the progress window answers meanwhile.
        if (OnWorking)
            OnWorking();
        double runWidth = 0;
        // Goes from the last column leftwards, so runWidth is the width from the current cell's
        // left edge to the end of the sheet's printed columns.
        for (int gc = lastGridCol; gc >= m_firstCol; --gc) {
            runWidth += ColWidthOf(gc);
            TssCellObject* object = GetSSCellObject(gc, gr);
            const TssCellStyleRec* rec = object->DisplayInfo.StyleRec;
            if (rec && rec->IsMerged())
                break;
            if (object->Text.isEmpty())
                continue;
            // Left-aligned (0) and centred (1) text can run to the right. Any other text ends the
            // search in this row, since texts further left would stop at it.
            const int effective = object->Cell ? object->Cell->GetHorzAlignment() : 0;
            const int kind = int(sheet->IsCellEditable(gc, gr));
            if ((effective != 0 && effective != 1) || rec->WrapText || (kind >= 2 && kind <= 7) || kind == 9)
                break;
            QColor color;
            // A left-aligned text may be as wide as the run before it adds anything, a centred one
            // 2 * run - own because half its excess goes left: own 60 in a run of 160 gives 160
            // and 260, less 4 for the margins.
            const double own = ColWidthOf(gc);
            // A text narrower than what its run already offers adds nothing: it need not be shaped.
            const double offered = (effective == 1 ? 2 * runWidth - own : runWidth) - 4;
            const QFont font = CellFont(rec, object->DisplayInfo, color);
            // Runs stop one page's width past the last column (below): no wider text is wanted.
            const double width =
                dxPSTextWidthBeyond(font, QFontMetricsF(font), object->Text, offered, 2 * (runWidth + maxBeyond)) + 4;
            const double need = effective == 1 ? (width - own) / 2 : width - own;
            // The columns still to the right are taken off the need: a left-aligned text 200 wide
            // in a cell of 60 with a run of 160 needs 140, has 100 and goes 40 beyond.
            beyond = std::max(beyond, need - (runWidth - own));
            break;
        }
        // One row's cells at a time: the whole sheet's would not fit.
        m_cellObjects.clear();
    }
    if (beyond <= 0)
        return;
    // The scale counts in the bound: a page 700 units wide holds 1400 report units at 50 %.
    beyond = std::min(beyond, maxBeyond);
    // At least 1, so that the division below is sound when the default width is 0. A reach of 150
    // with columns of 64 asks for 3 columns.
    const double step = std::max(1.0, ScreenUnits(sheet->GetDefaultColWidth()));
    int extra = int(std::ceil(beyond / step));
    // Never more than the sheet has, nor past the report's size bound.
    const long long rows = (long long)m_reportRows.size();
    // Not negative, because ConstructReport has already checked that the present columns and rows
    // stay within the bound.
    const long long room = dxMaxReportCells / std::max(1LL, rows) - (long long)m_reportCols.size();
    extra = int(std::min<long long>({(long long)extra, room, (long long)ssMaxCol}));
    m_addingExtraColumns = true;
    int gc = lastGridCol;
    for (int k = 0; k < extra; ++k) {
        // Hidden columns are passed over, as they would give the text no room.
        do {
            ++gc;
        } while (gc <= ssMaxCol && !sheet->ColHeader().IsVisible(gc - 1));
        if (gc > ssMaxCol)
            break;
        m_reportCols.push_back(gc);
        // This changes the cache's key stride, which is harmless here because the cache was
        // emptied after the last row.
        ++m_extraColumns;
    }
    m_addingExtraColumns = false;
}

void TCustomdxGridSheetReportLink::CalcOverflow(TdxPSReportGrid& grid, int firstRow, int lastRow)
{
    const int cols = grid.ColCount();
    // No run reaches past the grid on either side: a text's width beyond
    // its cell and twice the grid's need not be known.
    double gridWidth = 0;
    for (const double w : grid.ColWidths)
        gridWidth += w;
    for (int rr = firstRow; rr <= lastRow; ++rr) {
        for (int rc = 0; rc < cols; ++rc) {
            TdxReportCellSSString* cell = m_adapter.Cell(rc, rr);
            // A page leaves most empty cells outside its own columns null, and those have no text
            // to run.
            if (!cell)
                continue;
            const int kind = OverflowKind(*cell);
            if (kind == 0)
                continue;
            const double own = grid.ColWidths[size_t(rc)];
            const QFont& font = FontPool().Get(cell->FontIndex);
            const double width =
                dxPSTextWidthBeyond(font, QFontMetricsF(font), cell->Text, own - 2 * cell->TextMargin, own + 2 * gridWidth) +
                2 * cell->TextMargin;
            // The text fits its own cell, so the overflow stays 0 and the grid lines around it
            // remain.
            if (width <= own)
                continue;
            // For a cell of 60 and a text of 100 a left-aligned text needs 40 to the right, a
            // right-aligned one 40 to the left, and a centred one 20 on each side.
            const double needRight = kind == 1 ? width - own : kind == 2 ? (width - own) / 2 : 0;
            const double needLeft = kind == 3 ? width - own : kind == 2 ? (width - own) / 2 : 0;
            double covered = 0;
            // Cells a page left out (null) are empty ones: the run goes over them.
            const auto clear = [&](int col, uint8_t side) {
                if (TdxReportCellSSString* each = m_adapter.Cell(col, rr))
                    each->Sides &= uint8_t(~side);
            };
            for (int k = rc + 1; needRight > 0 && k < cols && covered < needRight; ++k) {
                if (Blocks(m_adapter.Cell(k, rr)))
                    break;
                // The line between two cells may belong to either of them, so both facing sides
                // are cleared; one left over would cross the text.
                clear(k - 1, dxSideRight);
                clear(k, dxSideLeft);
                covered += grid.ColWidths[size_t(k)];
            }
            // The smaller of the two: a need of 40 over a neighbour of 64 gives 40, while a
            // blocked run gets no more than the width of the cells it passed.
            cell->OverflowRight = std::min(covered, needRight);
            covered = 0;
            for (int k = rc - 1; needLeft > 0 && k >= 0 && covered < needLeft; --k) {
                const TdxReportCellSSString* prev = m_adapter.Cell(k, rr);
                // A run to the left also stops at the headings, even at one whose text is empty.
                if (Blocks(prev) || (prev && prev->Flag(ssfHeading)))
                    break;
                clear(k + 1, dxSideLeft);
                clear(k, dxSideRight);
                covered += grid.ColWidths[size_t(k)];
            }
            cell->OverflowLeft = std::min(covered, needLeft);
        }
    }
}
