/*
 * Lays out the active sheet for display as a grid of bricks with rectangles, text, widgets and
 * border lines, and answers questions about the result. Recalculate drops the old data and
 * rebuilds in a fixed order: outline bands, visible rows and columns, headers, cells, then border
 * clean-up and panes, each stage reading what the earlier ones stored. Brick index 0 is the
 * header; a cell's brick index is its position in the visible list plus one. View indices are
 * 0-based, while the sheet's cell calls take 1-based ones. Hit tests and lookups read the last
 * finished layout, and UpdateSelection patches it without a rebuild.
 */
#include "spreadsheet/view/ssSheetViewInfo.h"

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssCellImagesHost.h"
#include "spreadsheet/paint/ssLongLine.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// A workbook without a listener counts as having its events on, so a headless one can still be
// laid out.
bool EventsOff(const TssWorkbook& workbook)
{
    const TssListener* listener = workbook.Listener();
    return listener && listener->EventsDisabled();
}

TRect Inflate(const TRect& r, int d) { return TRect{r.Left - d, r.Top - d, r.Right + d, r.Bottom + d}; }

// The bounding box of both, taken from bare coordinates: an empty rectangle is not skipped and
// still pulls the result towards its position.
TRect UnionRect(const TRect& a, const TRect& b)
{
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

// Both far edges count as inside, unlike the exclusive right and bottom of a client rectangle. Two
// rectangles that share an edge both claim its pixels, so the order in which a caller tests them
// decides who gets the hit.
bool Inside(const TRect& r, int x, int y) { return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom; }

uint8_t KindOfEditor(TssEditorKind kind)
{
    // Bit 7 is masked off before the choice, so 0x82 and 2 both give ckDropDown. Unlisted kinds
    // fall back to plain text.
    switch (int(kind) & 0x7F) {
    case 2:
    case 3:
        return ckDropDown;
    case 4:
        return ckSpin;
    case 5:
        return ckOptionList;
    case 6:
        return ckImages;
    case 7:
        return ckCheckBox;
    case 8:
        return ckHyperlink;
    case 9:
        return ckScrollBar;
    default:
        return ckText;
    }
}

// The single combination without a fill is a solid style in the automatic colour; a pattern in the
// automatic colour does count as a fill.
bool HasFill(const TssBrickContent& b) { return b.FillColor != ssAutoColor || b.FillStyle != fsSolid; }

// Plain int copies of the edge enumerators, used as subscripts into the Edges arrays.
constexpr int kLeft = int(eLeft);
constexpr int kTop = int(eTop);
constexpr int kRight = int(eRight);
constexpr int kBottom = int(eBottom);

} // namespace

// What one cell brick is built from: its own position and what its anchor shows.
struct TssSheetViewInfo::TCellSource {
    int Col = 0; // 0-based view cell
    int Row = 0;
    int AnchorCol = 0; // 0-based anchor of its merged area (the cell itself otherwise)
    int AnchorRow = 0;
    bool Merged = false;
    // In 1-based sheet coordinates, and meaningful only when Merged is set.
    TssRect Area;
    // The anchor's style. A StyleRec in Display, when there is one, takes precedence over it.
    PssCellStyleRec Style = nullptr;
    TssMFCCellResult Display;
    // Emptied when Display hides the value, so the neighbours see such a cell as having no text.
    QString Text;
    bool IsText = false;
    // May be null; alignment then treats the cell like a blank one.
    const TssValue* Value = nullptr;
};

TssSheetViewInfo::TssSheetViewInfo(TssWorkbook& workbook, IssSheetViewHost& host) : m_workbook(workbook), m_host(host)
{
    // Eight points in pixels, kept negative: at 96 pixels per inch 96 * 8 / 72 = 10.67, which
    // rounds to 11 and is stored as -11. It is fixed here, so a later change of resolution does
    // not reach it.
    m_smallFontLimit = -int(std::lround(host.GetPixelsPerInch() * 8.0 / 72.0));
}

// The base measure of the outline bands and their buttons. GetGridRect and CalcOutline must both
// use it, or the grid would not start where the bands end.
int TssSheetViewInfo::OutlineUnit() const { return CombineZoom(16, m_sheet ? m_sheet->GetZoom() : 100); }

// Zero while headers are hidden, so callers can add it to a position without testing ShowHeaders.
// GetRowHeaderWidth works the same way.
int TssSheetViewInfo::GetColHeaderHeight() const
{
    return m_sheet && m_sheet->ShowHeaders ? m_sheet->GetColHeaderHeight() : 0;
}

int TssSheetViewInfo::GetRowHeaderWidth() const
{
    return m_sheet && m_sheet->ShowHeaders ? m_sheet->GetRowHeaderWidth() : 0;
}

// The header's own maximum is the starting value and the stored items can raise it, so the result
// is never below either. It scans all stored items at each call.
int TssSheetViewInfo::MaxOutlineLevel(const TssSheetHeader& header) const
{
    int level = header.GetMaxOutlineLevel();
    for (int i = 0; i < header.GetCount(); ++i)
        level = std::max<int>(level, header.GetOutlineLevel(i));
    return level;
}

TRect TssSheetViewInfo::GetGridRect() const
{
    TRect grid = m_host.GetClientRect();
    if (!m_sheet)
        return grid;
    // The grid starts one pixel past the band that CalcOutline makes. With a unit of 16 and two
    // levels the band is 16 * 3 + 4 = 52 wide and the grid moves by 53. Change the two formulas
    // together.
    const int s = OutlineUnit();
    if (const int m = MaxOutlineLevel(m_sheet->RowHeader()); m > 0)
        grid.Left += s * (m + 1) + 5;
    if (const int n = MaxOutlineLevel(m_sheet->ColHeader()); n > 0)
        grid.Top += s * (n + 1) + 5;
    return grid;
}

// The scaled size of the items in the half-open range from..to, or 0 for an empty range or no
// sheet. Stored items are added one by one and the remainder by one multiplication, so a range far
// down the sheet stays cheap. The sum is 64-bit because a whole sheet's extent may exceed an int.
int64_t TssSheetViewInfo::ScaledExtent(bool rows, int from, int to) const
{
    if (!m_sheet || from >= to)
        return 0;
    const TssSheetHeader& header = rows ? m_sheet->RowHeader() : m_sheet->ColHeader();
    int64_t sum = 0;
    const int end = std::min(to, header.GetMaxIndex());
    const int stored = std::min(end, header.GetCount());
    // If from lies past the stored items the loop does not run and i keeps that start. With 10
    // stored items, a range of 5 to 1000 adds items 5 to 9 singly and then 990 times the default
    // size.
    int i = std::max(from, 0);
    for (; i < stored; ++i)
        sum += header.GetScaledSize(i);
    if (i < end) // the rest all take the default item
        sum += int64_t(end - i) * header.GetScaledSize(header.GetMaxIndex());
    return sum;
}

// Refuses a rebuild while one is running, while the listener has events disabled, or while
// rebuilds are held. Recalculate then just returns and notes nothing down, so a rebuild has to be
// asked for again afterwards.
bool TssSheetViewInfo::CanRebuild() const
{
    return !m_rebuilding && !EventsOff(m_workbook) && !m_held;
}

// Computes one band as if it were the only one; CalcOutlineAreas moves the pieces apart when both
// exist. With no levels the data stays at its defaults, which is how the callers recognise an
// absent band.
void TssSheetViewInfo::CalcOutline(TssOutlineInfoData& data, int levels, bool rows)
{
    data = TssOutlineInfoData{};
    if (levels <= 0)
        return;
    const TRect client = m_host.GetClientRect();
    const int s = OutlineUnit();
    const int band = s * (levels + 1) + 4;
    // There is one button more than there are levels, so two levels give three buttons.
    data.LevelCount = levels + 1;
    if (rows) {
        data.Area = TRect{client.Left, client.Top, client.Left + band, client.Bottom};
        data.ButtonBox = TRect{client.Left, client.Top, client.Left + band + 1, client.Top + GetColHeaderHeight()};
    } else {
        data.Area = TRect{client.Left, client.Top, client.Right, client.Top + band};
        data.ButtonBox = TRect{client.Left, client.Top, client.Left + GetRowHeaderWidth(), client.Top + band + 1};
    }
}

void TssSheetViewInfo::CalcOutlineAreas()
{
    const int n = MaxOutlineLevel(m_sheet->ColHeader());
    const int m = MaxOutlineLevel(m_sheet->RowHeader());
    CalcOutline(m_data.ColOutline, n, false);
    CalcOutline(m_data.RowOutline, m, true);
    TssOutlineInfoData& cols = m_data.ColOutline;
    TssOutlineInfoData& rows = m_data.RowOutline;
    // With both bands present, each button box moves past the other band, and the two areas give
    // up the corner where they would overlap. The box offsets need only the row band's width and
    // the column band's height, which the two trims below leave unchanged.
    if (cols.LevelCount && rows.LevelCount) {
        OffsetRectBy(cols.ButtonBox, RectWidth(rows.Area) + 1, 0);
        OffsetRectBy(rows.ButtonBox, 0, RectHeight(cols.Area) + 1);
        cols.Area.Left = rows.Area.Right;
        rows.Area.Top = cols.Area.Bottom;
    }
    const int s = OutlineUnit();
    // Level buttons: squares of the outline unit centred in their box, one per level.
    if (cols.LevelCount) {
        // With a unit of 16, two levels and a box 53 high, the three buttons take 48, so the first
        // starts (53 - 48) / 2 = 2 pixels down and the next at 18 and 34. Neighbouring buttons
        // share an edge coordinate, and HitTest gives it to the lower number.
        const TRect& box = cols.ButtonBox;
        const int x = box.Left + (RectWidth(box) - s) / 2;
        const int y0 = box.Top + (RectHeight(box) - s * cols.LevelCount) / 2;
        for (int k = 0; k < cols.LevelCount; ++k)
            cols.Buttons.push_back(TRect{x, y0 + k * s, x + s, y0 + (k + 1) * s});
    }
    if (rows.LevelCount) {
        const TRect& box = rows.ButtonBox;
        const int y = box.Top + (RectHeight(box) - s) / 2;
        const int x0 = box.Left + (RectWidth(box) - s * rows.LevelCount) / 2;
        for (int k = 0; k < rows.LevelCount; ++k)
            rows.Buttons.push_back(TRect{x0 + k * s, y, x0 + (k + 1) * s, y + s});
    }
}

// Lists the indices shown, in ascending order and without hidden items. The room is tested before
// an item is added, so the item that crosses the far edge is still listed: with 100 pixels of room
// and items of 64, two are listed and the second is cut off. GetLastVisibleFor counts only items
// that fit completely.
void TssSheetViewInfo::CollectVisible(bool rows, std::vector<int>& list) const
{
    list.clear();
    const TssSheetHeader& header = rows ? m_sheet->RowHeader() : m_sheet->ColHeader();
    const TRect grid = m_data.GridRect;
    const int64_t room = rows ? int64_t(grid.Bottom) - grid.Top - GetColHeaderHeight()
                              : int64_t(grid.Right) - grid.Left - GetRowHeaderWidth();
    // The last index a cell can have: one less than the header's count of items.
    const int end = rows ? ssMaxRow : ssMaxCol;
    const int frozen = std::min(rows ? m_sheet->GetFlapRow() : m_sheet->GetFlapCol(), end);
    // The scrolled part never starts inside the frozen one, so no index is listed twice even if
    // the top-left cell lies within the frozen items.
    const int start = std::max(rows ? m_topLeft.Y : m_topLeft.X, frozen);
    // Shared by both walks: the frozen items use up room first and the scrolled items get what is
    // left.
    int64_t sum = 0;
    auto walk = [&](int from, int to) {
        // Hidden items cost nothing but a test, so a sheet of hidden rows still ends at the last index.
        for (int i = from; i < to && sum < room; ++i) {
            const int size = header.GetScaledSize(i);
            if (size <= 0)
                continue;
            sum += size;
            list.push_back(i);
        }
    };
    walk(0, frozen);
    walk(start, end);
}

// The active cell of a single range is reported as not selected, so that it stands out from the
// rest, unless the workbook asks for it to be highlighted. With several ranges it counts like the
// other cells.
bool TssSheetViewInfo::CellSelected(int col, int row) const
{
    const TssSelection& selection = m_sheet->Selection();
    if (!selection.ContainsCell(col, row))
        return false;
    if (selection.GetCount() == 1 && !m_workbook.HighlightActiveCell) {
        const TPoint active = selection.GetActiveCell();
        if (active.X == col && active.Y == row)
            return false;
    }
    return true;
}

bool TssSheetViewInfo::AreaSelected(const TRect& range) const
{
    const TssSelection& selection = m_sheet->Selection();
    // One range must cover the whole area by itself; two ranges that each cover half of it do not
    // select it.
    bool selected = false;
    for (const TRect& s : selection.Ranges())
        if (s.Left <= range.Left && s.Top <= range.Top && s.Right >= range.Right && s.Bottom >= range.Bottom)
            selected = true;
    // The area holding the active cell of a single range is shown as the active cell.
    if (selected && selection.GetCount() == 1 && !m_workbook.HighlightActiveCell) {
        const TPoint a = selection.GetActiveCell();
        if (a.X >= range.Left && a.X <= range.Right && a.Y >= range.Top && a.Y <= range.Bottom)
            selected = false;
    }
    return selected;
}

// Places the header bricks, and with them the whole grid: BuildCellBrick takes its left and right
// from brick (c, 0) and its top and bottom from brick (0, r). It must therefore run before
// BuildCells, even when the headers are hidden and have no width or height.
void TssSheetViewInfo::BuildHeaders()
{
    const TRect grid = m_data.GridRect;
    const int rhw = GetRowHeaderWidth();
    const int chh = GetColHeaderHeight();
    QFont font = m_workbook.HeaderFont;
    // Qt requires a point size above zero, so a small font at a low zoom stops at 1.
    font.setPointSize(std::max(1, CombineZoom(m_workbook.HeaderFontSize(), m_sheet->GetZoom())));
    TssInfoBrick& corner = m_data.Brick(0, 0);
    corner.CellRect = TRect{grid.Left, grid.Top, grid.Left + rhw, grid.Top + chh};
    corner.TextRect = corner.CellRect;
    const TssSelection& selection = m_sheet->Selection();
    int y = grid.Top + chh;
    for (size_t i = 0; i < m_visibleRows.size(); ++i) {
        const int row = m_visibleRows[i];
        const int h = m_sheet->RowHeader().GetScaledSize(row);
        TssInfoBrick& b = m_data.Brick(0, int(i) + 1);
        // -1 marks the axis a header brick has no cell index for: Col in row headers, Row in
        // column headers.
        b.Col = -1;
        b.Row = row;
        b.CellRect = TRect{grid.Left, y, grid.Left + rhw, y + h};
        b.TextRect = b.CellRect;
        b.Selected = selection.ContainsRow(row);
        // Hidden headers skip the text, but their rectangles are still set because the cells are
        // positioned by them.
        if (rhw > 0)
            LayoutHeaderText(QString::number(row + 1), b.CellRect, false, font, b.Text);
        y += h;
    }
    int x = grid.Left + rhw;
    for (size_t i = 0; i < m_visibleCols.size(); ++i) {
        const int col = m_visibleCols[i];
        const int w = m_sheet->ColHeader().GetScaledSize(col);
        TssInfoBrick& b = m_data.Brick(int(i) + 1, 0);
        b.Col = col;
        b.Row = -1;
        b.CellRect = TRect{x, grid.Top, x + w, grid.Top + chh};
        b.TextRect = b.CellRect;
        b.Selected = selection.ContainsCol(col);
        if (chh > 0)
            LayoutHeaderText(ColumnName(col + 1), b.CellRect, true, font, b.Text);
        x += w;
    }
}

// Fills the part that cells and merged areas have in common: colours, kind, icon, text and
// widgets. TextRect begins as the whole rectangle and is narrowed step by step for the icon, the
// button and the indent, so the text must be laid out after all of these.
void TssSheetViewInfo::LayoutContent(TssBrickContent& brick, const TCellSource& cell, const TRect& rect, bool merged)
{
    TssCellStyleRec* style = cell.Display.StyleRec ? cell.Display.StyleRec : cell.Style;
    const int zoom = m_sheet->GetZoom();
    brick.Display = cell.Display;
    brick.FillStyle = style->FillPattern;
    brick.FillColor = style->BackgroundColor;
    brick.PatternColor = style->PatternColor;
    // This call's result is an editor kind rather than a yes or no; it selects the widget. It
    // takes 1-based coordinates, and the anchor's, so a merged area shows its anchor's control.
    brick.Kind = KindOfEditor(m_sheet->IsCellEditable(cell.AnchorCol + 1, cell.AnchorRow + 1));
    brick.TextRect = rect;
    const QString sample =
        brick.Kind == ckOptionList || (cell.Display.HasIcon && cell.Display.HideValue) ? QStringLiteral("Dummy") : cell.Text;
    // Stays null when the style has no font; the default QFont and its metrics then serve, with no
    // rotation.
    PssFontRec font = nullptr;
    if (style->Font)
        font = m_workbook.GetZoomFont(sample, *style->Font, zoom);
    const QFont qfont = font ? font->Handle : QFont();
    const QFontMetrics metrics(qfont);
    const int lineHeight = font && font->LineHeight ? font->LineHeight : metrics.height();
    if (cell.Display.HasIcon) {
        // What textStart holds after the call becomes the text's new left edge. This comes before
        // the indent, which is added on top of it.
        int textStart = brick.TextRect.Left;
        TssMFCRessources::GetIconRect(rect, brick.Display, brick.IconRect, false, lineHeight, textStart);
        brick.TextRect.Left = textStart;
    }
    // Keeps the text clear of the button at the right end of the cell.
    if (brick.Kind == ckDropDown || brick.Kind == ckSpin)
        brick.TextRect.Right -= CombineZoom(CellButtonWidth(), zoom);
    brick.Text = TssViewText{};
    brick.Text.Font = qfont;
    brick.Text.Angle = font ? font->Rotation : 0;
    // An empty cell lays out no text, but its control still needs its place.
    if (sample.isEmpty() && brick.Kind != ckOptionList && brick.Kind != ckImages) {
        // Here and at the end, a merged area's widgets go into the narrowed text rectangle, while
        // a plain cell's widgets get the full cell.
        LayoutWidgets(brick, cell, merged ? brick.TextRect : rect, style->HorzAlign, merged);
        return;
    }
    brick.Text.TextColor = cell.Display.TextColor;
    uint8_t horz = style->HorzAlign;
    // While the sheet shows formulas, everything is left aligned, even cells with an explicit
    // alignment.
    if (m_allLeftAligned)
        horz = haLeft;
    else if (horz == haGeneral) {
        // General alignment depends on the value: numbers go right, booleans and errors to the
        // centre, the rest left. An indent comes first, so the number 12 with indent 1 is set left
        // and moved in.
        if (style->Indent > 0 || !cell.Value || cell.Value->IsBlank())
            horz = haLeft;
        else if (cell.Value->IsNumber())
            horz = haRight;
        else if (cell.Value->IsBoolean() || cell.Value->IsError())
            horz = haCenter;
        else
            horz = haLeft;
    }
    bool wrap = style->WrapText != 0;
    // Justified text needs line breaks to have any effect, so it wraps even if the style does not
    // ask for it. The next test still withdraws that for values that are not text.
    if (horz == haJustify) {
        wrap = true;
        brick.TextRect.Right -= 2;
    }
    wrap = wrap && cell.IsText;
    // One indent level: three widths of the font's zero.
    if (style->Indent > 0) {
        const int unit = 3 * std::max(1, font && font->ZeroWidth ? int(font->ZeroWidth) : metrics.horizontalAdvance(u'0'));
        // With a zero 7 pixels wide, the unit is 21 and an indent of 2 moves the text by 42.
        // Justified text is moved in from both sides; centred text is not moved.
        if (horz == haLeft || horz == haJustify)
            brick.TextRect.Left += style->Indent * unit;
        if (horz == haRight || horz == haJustify)
            brick.TextRect.Right -= style->Indent * unit;
    } else if (horz == haRight && brick.Text.Angle == 0 && qfont.italic() && font &&
               -metrics.height() >= m_smallFontLimit) {
        // Reached by unindented, unrotated italic text set right whose font height is within the
        // small-font limit, 11 pixels at 96 per inch. It stays one pixel away from the cell's
        // edge.
        brick.TextRect.Right -= 1;
    }
    brick.Text.Angle = font ? font->Rotation : 0;
    brick.Text.TextColor = cell.Display.TextColor;
    LayoutText(sample, brick.TextRect, cell.IsText, qfont, lineHeight, brick.Text, wrap, style->VertAlign, horz);
    // The stand-in text only places the icon's line; it is never shown.
    if (cell.Display.HasIcon && cell.Display.HideValue)
        for (TssTextLine& line : brick.Text.Lines)
            line.Text.clear();
    // The style's own alignment is passed, not the one resolved above, so a check box with general
    // alignment is not placed by its value's type. The image layout reads brick.Text.Font, which
    // must be set by now.
    LayoutWidgets(brick, cell, merged ? brick.TextRect : rect, style->HorzAlign, merged);
}

// Places the control that belongs to brick.Kind. Contents known only to the host are asked for by
// the anchor's position; plain text, hyperlinks, drop-downs and spins need nothing here.
void TssSheetViewInfo::LayoutWidgets(TssBrickContent& brick, const TCellSource& cell, const TRect& rect, uint8_t horz,
                                     bool merged)
{
    const double zoom = m_sheet->GetZoom() / 100.0;
    const TRect inner{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
    const TssPoint at = HostCell(cell.AnchorCol, cell.AnchorRow);
    switch (brick.Kind) {
    case ckOptionList: {
        const TssButtonText text = AskHost<IssCellContentHost>(
            m_workbook, TssButtonText{}, [&](IssCellContentHost& host) { return host.ButtonText(m_sheet, at); });
        // Outside 1 to 1000 items no buttons are laid out, which bounds the work a host's answer
        // can cause.
        if (text.Items > 0 && text.Items <= 1000)
            CalcButtonListLayout(inner, text.Items, text.Columns, zoom, brick.Buttons);
        break;
    }
    case ckImages: {
        // A merged area's images sit one pixel below its text, clear of the top border.
        const TRect area = merged ? TRect{rect.Left, rect.Top + 1, rect.Right, rect.Bottom + 1} : rect;
        brick.Images = AskHost<IssCellImagesHost>(m_workbook, std::vector<TRect>{}, [&](IssCellImagesHost& host) {
            return host.CellImages(m_sheet, at, zoom, area, brick.Text.Font);
        });
        break;
    }
    case ckCheckBox:
        CalcCheckBoxLayout(inner, horz, zoom, brick.Buttons);
        break;
    case ckScrollBar: {
        const TssScrollValues bar = AskHost<IssCellContentHost>(
            m_workbook, TssScrollValues{}, [&](IssCellContentHost& host) { return host.ScrollValues(m_sheet, at); });
        brick.ScrollVertical = bar.Vertical;
        // The scroll bar fills the whole rectangle, unlike the option list and the check box,
        // which stay two pixels inside it.
        CalcScrollBarLayout(rect, bar.Vertical, bar.Minimum, bar.Maximum, bar.Position, zoom, brick.ScrollBar);
        if (const TssCustomCellInfo* info = m_sheet->Cells().CellInfos().GetCellInfo(at.GetCol(), at.GetRow())) {
            // Bit 0 means the first arrow is pressed and bit 1 the second; a state of 3 draws both
            // pressed.
            const TssScrollState state = info->GetScrollState();
            brick.FirstArrowPressed = state & 1;
            brick.SecondArrowPressed = state & 2;
        }
        break;
    }
    default:
        break;
    }
}

// Builds the brick of one visible cell. The header bricks and the bricks to the left and above
// must be finished, because positions and facing borders are read from them; BuildCells goes row
// by row from the left for that reason. A cell of a merged area takes its content from a shared
// union brick.
void TssSheetViewInfo::BuildCellBrick(int c, int r, const TCellSource& cell, bool leftHasText, bool rightHasText)
{
    TssInfoBrick& b = m_data.Brick(c, r);
    b.Col = cell.Col;
    b.Row = cell.Row;
    const TssInfoBrick& colHead = m_data.Brick(c, 0);
    const TssInfoBrick& rowHead = m_data.Brick(0, r);
    b.CellRect = TRect{colHead.CellRect.Left, rowHead.CellRect.Top, colHead.CellRect.Right, rowHead.CellRect.Bottom};
    TssCellStyleRec* style = cell.Display.StyleRec ? cell.Display.StyleRec : cell.Style;
    // The edges are copied so that the later stages can blank them in the layout without changing
    // the style.
    for (int e = 0; e < 4; ++e)
        b.Edges[size_t(e)] = style->Borders.Edges[size_t(e)];
    b.Merged = cell.Merged;
    if (!cell.Merged) {
        // Across hidden columns (rows) the neighbour's facing border may outrank this one.
        if (c > 1 && m_visibleCols[size_t(c - 1)] - m_visibleCols[size_t(c - 2)] > 1) {
            // If columns 3 and 6 are neighbours in the view, the difference of 3 shows that
            // columns lie hidden between them. The right border of 3 and the left border of 6 then
            // fall on the same line, and the winning one is kept here.
            const TssEdgeStyleRec& n = m_data.Brick(c - 1, r).Edges[size_t(kRight)];
            if (EdgeWins(n, b.Edges[size_t(kLeft)]))
                b.Edges[size_t(kLeft)] = n;
        }
        if (r > 1 && m_visibleRows[size_t(r - 1)] - m_visibleRows[size_t(r - 2)] > 1) {
            const TssEdgeStyleRec& n = m_data.Brick(c, r - 1).Edges[size_t(kBottom)];
            if (EdgeWins(n, b.Edges[size_t(kTop)]))
                b.Edges[size_t(kTop)] = n;
        }
    }
    TssCell handle(m_sheet, cell.AnchorCol + 1, cell.AnchorRow + 1);
    b.HasComment = handle.GetComment() != nullptr;
    b.ValidationMark = m_workbook.ShowValidationMarks && handle.GetValidationConstraint() != nullptr;
    b.HostMark = AskHost<IssCellContentHost>(m_workbook, false, [&](IssCellContentHost& host) {
        return host.CellMark(m_sheet, HostCell(cell.AnchorCol, cell.AnchorRow));
    });
    b.HasText = !cell.Text.isEmpty() && !cell.Merged;
    if (cell.Merged) {
        b.UnionIndex = BuildUnionBrick(c, r, cell);
        // The reference is taken after BuildUnionBrick has returned, since that call may grow the
        // vector. Fill and selection are copied into the brick because AdjustEdgeJunctions and
        // UpdateSelection look at them there.
        const TssUnionInfoBrick& u = m_data.Unions[size_t(b.UnionIndex)];
        b.FillStyle = u.FillStyle;
        b.FillColor = u.FillColor;
        b.PatternColor = u.PatternColor;
        b.Selected = u.Selected;
        // The text belongs to the union, so the brick's text rectangle is just its cell;
        // InvalidateBrick joins the two rectangles.
        b.TextRect = b.CellRect;
        return;
    }
    b.Selected = CellSelected(cell.Col, cell.Row);
    LayoutContent(b, cell, b.CellRect, false);
    // Only text values spill: a number that does not fit stays in its cell.
    if (!cell.IsText || b.Text.Lines.empty() || b.Text.Wrap || (b.Kind != ckText && b.Kind != ckHyperlink))
        return;
    // Spill preparation: a text wider than its cell widens its text rectangle.
    const int angle = b.Text.Angle;
    // Upright text grows along the column and does not spill sideways.
    if (angle == 90 || angle == -90)
        return;
    const uint8_t horz = b.Text.HorzAlign;
    // Level text gives up if the neighbour it would run into has text; centred text does so only
    // when both neighbours have some. Text at a slant goes on regardless, and SpillRow likewise
    // lets it cross filled cells.
    if (angle == 0 && ((horz == haLeft && rightHasText) || (horz == haRight && leftHasText) ||
                       (horz == haCenter && leftHasText && rightHasText)))
        return;
    if (horz != haLeft && horz != haRight && horz != haCenter)
        return;
    const QFontMetrics metrics(b.Text.Font);
    QString text = b.Text.Lines.front().Text;
    // Estimated first with the widest glyph: a text that surely fits is never measured.
    const int64_t estimate = int64_t(std::max(1, metrics.maxWidth())) * text.size();
    // With a widest glyph of 20 pixels, three characters and 100 pixels of room: 60 - 100 + 4 is
    // below zero, so the text fits whatever its letters are.
    if (estimate + b.TextRect.Left - b.TextRect.Right + 4 <= 0)
        return;
    // A long line's width is taken from its pieces, which its paint draws by
    // and keeps for the next layouts; its text is the cell's own, which they
    // are found by.
    const int w = text.size() > ssFirstLineStretch ? LineWidth(b.Text.Font, text) : metrics.horizontalAdvance(text);
    const double cosA = std::cos(angle * M_PI / 180.0);
    // A slanted text is judged by its horizontal projection: 120 pixels at 60 degrees need 60.
    if (std::lround(w * cosA) <= RectWidth(b.TextRect) - 4)
        return;
    // Widens the rectangle to the text's width plus 4. For a text of 150 in a rectangle of 100
    // that is 54, put on the free side, or 27 on each side when centred. SpillRow cuts it back
    // later where a neighbour is in the way.
    const int grow = w - (b.TextRect.Right - b.TextRect.Left) + 4;
    if (horz == haLeft)
        b.TextRect.Right += grow;
    else if (horz == haRight)
        b.TextRect.Left -= grow;
    else {
        b.TextRect.Left -= grow / 2;
        b.TextRect.Right += grow / 2;
    }
    // The lines were placed for the narrow rectangle, so they are laid out again for the wide one,
    // now without wrapping.
    LayoutText(text, b.TextRect, cell.IsText, b.Text.Font, b.Text.LineHeight, b.Text, false, b.Text.VertAlign, horz);
}

// Returns the index of the merged area's union brick and builds it at the first visible cell that
// asks. Later cells find it by its range, so the area is laid out once however many of its cells
// show.
int TssSheetViewInfo::BuildUnionBrick(int c, int r, const TCellSource& cell)
{
    // From 1-based to 0-based; all four sides stay inclusive, hence the + 1 where an extent is
    // measured.
    const TRect range{cell.Area.GetLeft() - 1, cell.Area.GetTop() - 1, cell.Area.GetRight() - 1, cell.Area.GetBottom() - 1};
    for (size_t i = 0; i < m_data.Unions.size(); ++i)
        if (m_data.Unions[i].Range == range)
            return int(i);
    (void)c;
    (void)r;
    TssUnionInfoBrick u;
    u.Range = range;
    const TRect grid = m_data.GridRect;
    const int originX = grid.Left + GetRowHeaderWidth();
    const int originY = grid.Top + GetColHeaderHeight();
    const int frozenCols = m_sheet->GetFlapCol();
    const int frozenRows = m_sheet->GetFlapRow();
    // The area's extent from the sheet's origin, less what is scrolled away
    // when it lies in the scrollable part; it never reaches into the frozen part.
    int64_t left = ScaledExtent(false, 0, range.Left);
    int64_t right = left + ScaledExtent(false, range.Left, range.Right + 1);
    int64_t top = ScaledExtent(true, 0, range.Top);
    int64_t bottom = top + ScaledExtent(true, range.Top, range.Bottom + 1);
    const int64_t frozenW = ScaledExtent(false, 0, frozenCols);
    const int64_t frozenH = ScaledExtent(true, 0, frozenRows);
    // With no frozen columns and all columns 64 wide, columns 5 to 7 span 320 to 512. Scrolled by
    // six columns (384) they span -64 to 128; left is raised to 0, which leaves the two columns
    // still in view. An area that begins in the frozen part keeps its unscrolled position.
    if (range.Left >= frozenCols) {
        left -= m_data.ScrolledWidth;
        right -= m_data.ScrolledWidth;
        left = std::max(left, frozenW);
    }
    if (range.Top >= frozenRows) {
        top -= m_data.ScrolledHeight;
        bottom -= m_data.ScrolledHeight;
        top = std::max(top, frozenH);
    }
    // The limit of 2^30 keeps a very large extent within an int and leaves headroom for the small
    // offsets added later.
    auto clampPx = [](int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30)); };
    u.AreaRect = TRect{clampPx(originX + left), clampPx(originY + top), clampPx(originX + right), clampPx(originY + bottom)};
    TRect textRect = u.AreaRect;
    // The text is laid out two pixels narrower than the area; one of them is given back after the
    // layout.
    textRect.Right -= 2;
    u.Selected = AreaSelected(range);
    TssCell handle(m_sheet, cell.AnchorCol + 1, cell.AnchorRow + 1);
    u.HasComment = handle.GetComment() != nullptr;
    u.ValidationMark = m_workbook.ShowValidationMarks && handle.GetValidationConstraint() != nullptr;
    LayoutContent(u, cell, textRect, true);
    if (u.AreaRect.Top < originY) {
        u.AreaRect.Top = originY;
        u.TextRect.Top = originY;
    }
    if (u.AreaRect.Left < originX) {
        u.AreaRect.Left = originX;
        u.TextRect.Left = originX;
    }
    u.TextRect.Right += 1;
    m_data.Unions.push_back(std::move(u));
    // An index is returned rather than a pointer, because adding further unions may move the
    // vector's elements.
    return int(m_data.Unions.size()) - 1;
}

// Handles each row in two passes. All its sources are gathered first, because a cell must know
// whether its right neighbour has text before its own text may widen. Spilling follows once every
// brick of the row exists.
void TssSheetViewInfo::BuildCells()
{
    const int cols = int(m_visibleCols.size());
    const int rows = int(m_visibleRows.size());
    // Two spare entries let the sources share the bricks' numbering, with cells at 1 to cols.
    std::vector<TCellSource> row(size_t(cols) + 2);
    TssCellStorage& cells = m_sheet->Cells();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            TCellSource& s = row[size_t(c)];
            s = TCellSource{};
            s.Col = m_visibleCols[size_t(c - 1)];
            s.Row = m_visibleRows[size_t(r - 1)];
            s.AnchorCol = s.Col;
            s.AnchorRow = s.Row;
            s.Style = cells.GetStyleRec(s.Col + 1, s.Row + 1);
            // The style's flag spares most cells the search. If no area is found, the cell is
            // treated as an ordinary one.
            if (s.Style->IsMerged() && cells.MergedCells().FindRectContaining(ssPoint(s.Col + 1, s.Row + 1), s.Area)) {
                s.Merged = true;
                s.AnchorCol = s.Area.GetLeft() - 1;
                s.AnchorRow = s.Area.GetTop() - 1;
                // From here on the source describes the anchor, so each visible cell of the area
                // shows the anchor's style, text and value, even if the anchor itself is scrolled
                // out of sight.
                s.Style = cells.GetStyleRec(s.AnchorCol + 1, s.AnchorRow + 1);
            }
            TssCell handle(m_sheet, s.AnchorCol + 1, s.AnchorRow + 1);
            handle.GetDisplayInfo(s.Display, s.Text);
            if (s.Display.HideValue)
                s.Text.clear();
            s.Value = handle.GetValue();
            s.IsText = s.Value && s.Value->IsString();
        }
        for (int c = 1; c <= cols; ++c) {
            // The neighbours are those in the view, so hidden columns are passed over. A neighbour
            // in a merged area counts by its anchor's text.
            const bool left = c > 1 && !row[size_t(c - 1)].Text.isEmpty();
            const bool right = c < cols && !row[size_t(c + 1)].Text.isEmpty();
            BuildCellBrick(c, r, row[size_t(c)], left, right);
        }
        SpillRow(r);
    }
}

// Trims the text rectangles that BuildCellBrick widened and removes the borders the texts run
// across. It needs the whole row laid out, since it looks at bricks on both sides.
void TssSheetViewInfo::SpillRow(int r)
{
    const int last = m_data.UsedCols - 1;
    auto spillable = [&](const TssInfoBrick& n, bool anyNeighbour) {
        // Level text stops at a cell that has its own lines or is merged; slanted text passes over
        // any cell.
        return anyNeighbour ? true : (n.Text.Lines.empty() && !n.Merged);
    };
    for (int c = last; c >= 1; --c) {
        TssInfoBrick& b = m_data.Brick(c, r);
        if (b.Merged || b.Text.Lines.empty() || b.Text.Wrap)
            continue;
        const int angle = b.Text.Angle;
        const bool any = angle != 0 && angle != 90 && angle != -90;
        if (b.TextRect.Left < b.CellRect.Left) {
            for (int k = c - 1; k >= 1; --k) {
                TssInfoBrick& n = m_data.Brick(k, r);
                if (!spillable(n, any)) {
                    // The text ends two pixels short of the occupied neighbour.
                    b.TextRect.Left = n.CellRect.Right + 2;
                    break;
                }
                // The border between two cells is stored twice, as the right edge of one and the
                // left edge of the other. Both copies have to go: left edges are drawn as lines,
                // while right edges take space from the fill.
                m_data.Brick(k + 1, r).Edges[size_t(kLeft)].LineStyle = lsNone;
                n.Edges[size_t(kRight)].LineStyle = lsNone;
                if (n.CellRect.Left < b.TextRect.Left)
                    break;
            }
            // Spilled text may not run into the row header, whose right edge is where the cells
            // begin.
            b.TextRect.Left = std::max(b.TextRect.Left, m_data.Brick(0, r).CellRect.Right);
        }
        if (b.TextRect.Right > b.CellRect.Right) {
            for (int k = c + 1; k <= last; ++k) {
                TssInfoBrick& n = m_data.Brick(k, r);
                if (!spillable(n, any)) {
                    b.TextRect.Right = n.CellRect.Left - 2;
                    break;
                }
                // The same removal in the other direction; here k - 1 is the cell the text is
                // leaving.
                n.Edges[size_t(kLeft)].LineStyle = lsNone;
                m_data.Brick(k - 1, r).Edges[size_t(kRight)].LineStyle = lsNone;
                if (b.TextRect.Right < n.CellRect.Right)
                    break;
            }
        }
    }
}

// Removes the borders inside merged areas. It runs after BuildCells, when the list of unions is
// complete, and before the lines are measured.
void TssSheetViewInfo::HideInnerMergedEdges()
{
    for (const TssUnionInfoBrick& u : m_data.Unions)
        for (int c = 1; c < m_data.UsedCols; ++c)
            for (int r = 1; r < m_data.UsedRows; ++r) {
                TssInfoBrick& b = m_data.Brick(c, r);
                if (b.Col < u.Range.Left || b.Col > u.Range.Right || b.Row < u.Range.Top || b.Row > u.Range.Bottom)
                    continue;
                // Compared with the area's real first column, not the first one in view: if the
                // area's left part is scrolled away, the view's first column shows no left border
                // that the area does not have there.
                if (b.Col != u.Range.Left)
                    b.Edges[size_t(kLeft)].LineStyle = lsNone;
                if (b.Col != u.Range.Right)
                    b.Edges[size_t(kRight)].LineStyle = lsNone;
                if (b.Row != u.Range.Top)
                    b.Edges[size_t(kTop)].LineStyle = lsNone;
                if (b.Row != u.Range.Bottom)
                    b.Edges[size_t(kBottom)].LineStyle = lsNone;
            }
}

// Turns edge styles into line rectangles with inclusive ends, hence the - 1 at the right and
// bottom. Only top and left edges become lines; right and bottom ones matter later, for the fill.
void TssSheetViewInfo::CalcLineRects()
{
    for (int c = 1; c < m_data.UsedCols; ++c)
        for (int r = 1; r < m_data.UsedRows; ++r) {
            TssInfoBrick& b = m_data.Brick(c, r);
            b.TopLines = {};
            b.LeftLines = {};
            // A default edge is the sheet's grid line. With grid lines off it becomes lsNone here,
            // so the steps that follow need not ask about the grid again.
            for (int e = 0; e < 4; ++e)
                if (b.Edges[size_t(e)].LineStyle == lsDefault && !m_data.GridLinesVisible)
                    b.Edges[size_t(e)].LineStyle = lsNone;
            const TRect& cr = b.CellRect;
            const uint8_t top = b.Edges[size_t(kTop)].LineStyle;
            if (top != lsNone) {
                const int w = EdgeLineWidth(top);
                // A line three pixels wide is centred on the boundary: for a cell top of 100 it
                // covers 99 to 101. A line of two covers 100 and 101.
                const int y = cr.Top - (w == 3 ? 1 : 0);
                // A double line is kept as three separate one-pixel strips, so that
                // AdjustEdgeJunctions can lengthen or shorten each one at the corners.
                if (top == lsDouble)
                    for (int k = 0; k < 3; ++k)
                        b.TopLines[size_t(k)] = TRect{cr.Left, y + k, cr.Right - 1, y + k};
                else
                    b.TopLines[0] = TRect{cr.Left, y, cr.Right - 1, y + w - 1};
            }
            const uint8_t left = b.Edges[size_t(kLeft)].LineStyle;
            if (left != lsNone) {
                const int w = EdgeLineWidth(left);
                const int x = cr.Left - (w == 3 ? 1 : 0);
                if (left == lsDouble)
                    for (int k = 0; k < 3; ++k)
                        b.LeftLines[size_t(k)] = TRect{x + k, cr.Top, x + k, cr.Bottom - 1};
                else
                    b.LeftLines[0] = TRect{x, cr.Top, x + w - 1, cr.Bottom - 1};
            }
        }
}

// Sets the fill rectangles and corrects the line ends where borders meet. The first loop must
// finish before the second, because the second reads the styles of bricks further right and below,
// which the first may still change.
void TssSheetViewInfo::AdjustEdgeJunctions()
{
    const int cols = m_data.UsedCols;
    const int rows = m_data.UsedRows;
    auto style = [&](int c, int r, int e) -> uint8_t {
        // Header bricks and positions outside the grid report no line. So when a neighbour's style
        // is found to be double, that neighbour is a real cell brick and may be written to.
        if (c < 1 || r < 1 || c >= cols || r >= rows)
            return lsNone;
        return m_data.Brick(c, r).Edges[size_t(e)].LineStyle;
    };
    auto dbl = [&](int c, int r, int e) { return style(c, r, e) == lsDouble; };
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r < rows; ++r) {
            TssInfoBrick& b = m_data.Brick(c, r);
            // A filled cell covers the grid lines around it, but explicitly set borders stay.
            if (HasFill(b))
                for (auto& e : b.Edges)
                    if (e.LineStyle == lsDefault)
                        e.LineStyle = lsNone;
            // The fill stays inside the lines that are drawn.
            TRect fill = b.CellRect;
            auto heavy = [](uint8_t s) { return s == lsThick || s == lsDouble; };
            if (b.Edges[size_t(kLeft)].LineStyle != lsNone)
                fill.Left += EdgeInset(b.Edges[size_t(kLeft)].LineStyle);
            if (b.Edges[size_t(kTop)].LineStyle != lsNone)
                fill.Top += EdgeInset(b.Edges[size_t(kTop)].LineStyle);
            // A thin right border takes one pixel from the fill, a thick or double one takes two:
            // a cell ending at 164 with a thin border is filled up to 163.
            fill.Right -= b.Edges[size_t(kRight)].LineStyle == lsNone ? 0 : (heavy(b.Edges[size_t(kRight)].LineStyle) ? 2 : 1);
            fill.Bottom -=
                b.Edges[size_t(kBottom)].LineStyle == lsNone ? 0 : (heavy(b.Edges[size_t(kBottom)].LineStyle) ? 2 : 1);
            b.FillRect = fill;
        }
    for (int c = 1; c < cols; ++c)
        for (int r = 1; r < rows; ++r) {
            TssInfoBrick& b = m_data.Brick(c, r);
            const uint8_t top = b.Edges[size_t(kTop)].LineStyle;
            const uint8_t left = b.Edges[size_t(kLeft)].LineStyle;
            // These two tell whether a double line arrives at the top-left corner from above or
            // from the left; the corner's shape follows from them and from the cell's own edges.
            const bool aboveDblLeft = dbl(c, r - 1, kLeft);
            const bool leftDblTop = dbl(c - 1, r, kTop);
            if (top == lsDouble) {
                // The outer strip goes on into the next cell's double line, which closes the gap
                // between them.
                if (dbl(c + 1, r, kTop))
                    b.TopLines[0].Right += 1;
                if (left == lsDouble) {
                    // Where both edges are double, the inner strips each pull back by one so that
                    // they do not cross in the corner.
                    b.TopLines[2].Left += 1;
                    b.LeftLines[2].Top += 1;
                    // Nothing continues past this corner, so both outer strips reach out by one
                    // and close it.
                    if (!aboveDblLeft && !leftDblTop) {
                        b.TopLines[0].Left -= 1;
                        b.LeftLines[0].Top -= 1;
                    }
                    if (aboveDblLeft) {
                        b.TopLines[0].Left += 1;
                        // The loops run down each column and then to the next, so the bricks above
                        // and to the left have already had their own corrections, and this one
                        // adds to them.
                        m_data.Brick(c, r - 1).LeftLines[2].Bottom -= 1;
                    }
                } else if (aboveDblLeft != leftDblTop) {
                    // Exactly one double line arrives here, so the corner is a T or a turn and not
                    // a crossing.
                    b.TopLines[0].Left += 1;
                    if (aboveDblLeft) {
                        b.TopLines[2].Left -= 1;
                        m_data.Brick(c, r - 1).LeftLines[0].Bottom += 1;
                    }
                }
            }
            if (left == lsDouble && leftDblTop) {
                b.LeftLines[0].Top += 1;
                if (top != lsDouble && !aboveDblLeft) {
                    m_data.Brick(c - 1, r).TopLines[0].Right += 1;
                    b.LeftLines[2].Top -= 1;
                }
            } else if (left != lsDouble && leftDblTop && aboveDblLeft && top != lsDouble) {
                // Neither edge of this cell is double, yet two double lines meet at its corner
                // from outside. The neighbours' strips are lengthened so that they join there.
                m_data.Brick(c - 1, r).TopLines[2].Right += 1;
                m_data.Brick(c, r - 1).LeftLines[2].Bottom += 2;
            }
            // A thick line starts two pixels later to stay clear of a double line coming from the
            // left; otherwise it starts one earlier to fill the corner.
            if (top == lsThick)
                b.TopLines[0].Left += leftDblTop ? 2 : -1;
            if (left == lsThick)
                b.LeftLines[0].Top += aboveDblLeft ? 2 : -1;
            // One-pixel lines run one pixel further, onto the neighbour's first pixel, so that
            // crossing thin lines leave no hole.
            if (top != lsNone && EdgeLineWidth(top) == 1)
                b.TopLines[0].Right += 1;
            if (left != lsNone && EdgeLineWidth(left) == 1)
                b.LeftLines[0].Bottom += 1;
            // Wider lines are extended by the larger inset of the two vertical borders that meet
            // at their right end, below and above; the left lines do the same at their bottom end.
            if (top != lsNone && top != lsDouble && EdgeLineWidth(top) >= 2)
                b.TopLines[0].Right += std::max(EdgeInset(style(c + 1, r, kLeft)), EdgeInset(style(c + 1, r - 1, kLeft)));
            if (left != lsNone && left != lsDouble && EdgeLineWidth(left) >= 2)
                b.LeftLines[0].Bottom += std::max(EdgeInset(style(c, r + 1, kTop)), EdgeInset(style(c - 1, r + 1, kTop)));
        }
}

// Finds where the frozen part ends and cuts the grid into panes. The slots go clockwise from the
// top left: 0, 1 top right, 2 bottom right, 3 bottom left. DrawingHitTest relies on this
// numbering, so with frozen rows alone the lower pane is slot 3, not 1.
void TssSheetViewInfo::CalcPanes()
{
    const TRect grid = m_data.GridRect;
    const int frozenCols = m_sheet->GetFlapCol();
    const int frozenRows = m_sheet->GetFlapRow();
    const int64_t frozenW = ScaledExtent(false, 0, frozenCols);
    const int64_t frozenH = ScaledExtent(true, 0, frozenRows);
    // With the grid at 0, a row header of 40 and two frozen columns of 64, the split is at 168.
    // The limit keeps a huge frozen extent within an int.
    m_data.SplitX = int(std::min<int64_t>(grid.Left + GetRowHeaderWidth() + frozenW, int64_t(1) << 30));
    m_data.SplitY = int(std::min<int64_t>(grid.Top + GetColHeaderHeight() + frozenH, int64_t(1) << 30));
    // Bit 0 stands for frozen columns and bit 1 for frozen rows; 3 means both.
    m_data.Frozen = uint8_t((frozenCols > 0 ? 1 : 0) | (frozenRows > 0 ? 2 : 0));
    const int sx = m_data.SplitX;
    const int sy = m_data.SplitY;
    m_data.Panes = {};
    switch (m_data.Frozen) {
    case 1:
        m_data.Panes[0] = TRect{grid.Left, grid.Top, sx, grid.Bottom};
        m_data.Panes[1] = TRect{sx, grid.Top, grid.Right, grid.Bottom};
        break;
    case 2:
        m_data.Panes[0] = TRect{grid.Left, grid.Top, grid.Right, sy};
        m_data.Panes[3] = TRect{grid.Left, sy, grid.Right, grid.Bottom};
        break;
    case 3:
        m_data.Panes[0] = TRect{grid.Left, grid.Top, sx, sy};
        m_data.Panes[1] = TRect{sx, grid.Top, grid.Right, sy};
        m_data.Panes[2] = TRect{sx, sy, grid.Right, grid.Bottom};
        m_data.Panes[3] = TRect{grid.Left, sy, sx, grid.Bottom};
        break;
    default:
        break;
    }
}

// Rebuilds the whole layout, or returns without touching it when a window is required and missing
// or when CanRebuild refuses. References and pointers into the old m_data are invalid afterwards.
void TssSheetViewInfo::Recalculate(bool onlyWithWindow)
{
    if (onlyWithWindow && !m_host.HasWindow())
        return;
    if (!CanRebuild())
        return;
    // Blocks a nested rebuild if the host or a cell's display code calls back in while the data is
    // half built. The guard clears the flag on each way out, including the early return and
    // exceptions.
    m_rebuilding = true;
    struct TGuard {
        bool& flag;
        ~TGuard() { flag = false; }
    } guard{m_rebuilding};
    TssSheet* sheet = m_workbook.GetSheetCount() > 0 ? m_workbook.GetActiveSheet() : nullptr;
    // The scroll position is read from the sheet only when the sheet changes, with negative values
    // raised to 0. For the same sheet m_topLeft stays in charge.
    if (sheet != m_sheet) {
        m_sheet = sheet;
        if (m_sheet)
            m_topLeft = TPoint{std::max(0, m_sheet->ScrollPosition.X), std::max(0, m_sheet->ScrollPosition.Y)};
    }
    // Cleared before the test for a sheet, so that without one the lookups find empty lists and
    // not the cells of the previous sheet.
    m_data = TssViewInfoData{};
    m_visibleCols.clear();
    m_visibleRows.clear();
    if (!m_sheet)
        return;
    m_data.Zoom = m_sheet->GetZoom();
    m_data.TopLeft = m_topLeft;
    CalcOutlineAreas();
    m_data.GridRect = GetGridRect();
    m_data.HeadersVisible = m_sheet->ShowHeaders;
    // Below a zoom of 40 the grid lines are left out even if the sheet shows them.
    m_data.GridLinesVisible = m_sheet->ShowGrid && m_sheet->GetZoom() >= 40;
    m_allLeftAligned = m_sheet->ShowFormulas;
    const int frozenCols = m_sheet->GetFlapCol();
    const int frozenRows = m_sheet->GetFlapRow();
    // The extent scrolled away behind the frozen part, 0 when the top-left cell lies within it.
    // BuildUnionBrick subtracts these values, so they have to be set before the cells are built.
    m_data.ScrolledWidth = ScaledExtent(false, frozenCols, std::max(m_topLeft.X, frozenCols));
    m_data.ScrolledHeight = ScaledExtent(true, frozenRows, std::max(m_topLeft.Y, frozenRows));
    CollectVisible(false, m_visibleCols);
    CollectVisible(true, m_visibleRows);
    // Ten visible columns give 11 used bricks, the header and ten cells, and an allocation of 12.
    // Loops over cells run from 1 to below UsedCols.
    m_data.BrickCols = int(m_visibleCols.size()) + 2;
    m_data.BrickRows = int(m_visibleRows.size()) + 2;
    m_data.UsedCols = int(m_visibleCols.size()) + 1;
    m_data.UsedRows = int(m_visibleRows.size()) + 1;
    // The outer vector holds columns, so the storage order is column first, then row.
    m_data.Bricks.assign(size_t(m_data.BrickCols), std::vector<TssInfoBrick>(size_t(m_data.BrickRows)));
    m_data.Selection = m_sheet->Selection().Ranges();
    m_data.HeaderColor = m_workbook.GetHeaderColor();
    // The header font carries no colour of its own: it writes in the screen's window-text colour.
    m_data.HeaderTextColor = FromQColor(SystemColors().WindowText);
    BuildHeaders();
    BuildCells();
    HideInnerMergedEdges();
    CalcLineRects();
    AdjustEdgeJunctions();
    // In brick numbers, not cell indices. Four times -1 means no frame: there is not exactly one
    // range, or none of it is in view.
    m_data.SelectionFrame = m_data.Selection.size() == 1 ? GetBrickRange(m_data.Selection.front()) : TRect{-1, -1, -1, -1};
    if (m_host.HasWindow())
        m_host.UpdateScrollBars();
    CalcPanes();
    UpdateSelectionVisible();
    m_host.PlaceToolButtons();
    m_host.Invalidate();
}

// Out-of-range positions are clamped. An unchanged position returns at once, so this call cannot
// be used to force a rebuild.
void TssSheetViewInfo::SetTopLeftCell(int col, int row)
{
    col = std::clamp(col, 0, ssMaxCol - 1);
    row = std::clamp(row, 0, ssMaxRow - 1);
    if (m_topLeft.X == col && m_topLeft.Y == row)
        return;
    // Both the layout and the sheet remember the position, so it is restored on returning to the
    // sheet. If the rebuild is refused, the new position is kept and takes effect with the next
    // one.
    m_topLeft = TPoint{col, row};
    if (m_sheet)
        m_sheet->ScrollPosition = m_topLeft;
    Recalculate();
}

// Answers for a supposed top-left cell without scrolling there. An item counts only if it fits
// completely: with 200 pixels of room and items of 64, the result is the start plus two, since a
// fourth would need 256.
TPoint TssSheetViewInfo::GetLastVisibleFor(const TPoint& topLeft) const
{
    if (!m_sheet)
        return topLeft;
    auto last = [&](bool rows, int start) {
        const TssSheetHeader& header = rows ? m_sheet->RowHeader() : m_sheet->ColHeader();
        const int frozen = rows ? m_sheet->GetFlapRow() : m_sheet->GetFlapCol();
        const TRect grid = GetGridRect();
        const int64_t room = rows ? int64_t(RectHeight(grid)) - GetColHeaderHeight() : int64_t(RectWidth(grid)) - GetRowHeaderWidth();
        int64_t sum = ScaledExtent(rows, 0, frozen);
        int i = std::max(start, frozen);
        // If not even the first item fits, the start itself is returned.
        int lastVisible = i;
        for (; i < (rows ? ssMaxRow : ssMaxCol); ++i) {
            const int size = header.GetScaledSize(i);
            if (size <= 0)
                continue;
            if (sum + size > room)
                break;
            sum += size;
            lastVisible = i;
        }
        return lastVisible;
    };
    return TPoint{last(false, topLeft.X), last(true, topLeft.Y)};
}

// Scrolls so that the given cell ends up at the far end of the view. It walks back from the cell
// while the items still fit: with 200 pixels of room, items of 64 and column 10, the new first
// column is 8.
void TssSheetViewInfo::ScrollToBottomRight(int col, int row)
{
    if (!m_sheet)
        return;
    auto first = [&](bool rows, int index) {
        const TssSheetHeader& header = rows ? m_sheet->RowHeader() : m_sheet->ColHeader();
        const int frozen = rows ? m_sheet->GetFlapRow() : m_sheet->GetFlapCol();
        const TRect grid = GetGridRect();
        int64_t room = rows ? int64_t(RectHeight(grid)) - GetColHeaderHeight() : int64_t(RectWidth(grid)) - GetRowHeaderWidth();
        // A target in the scrolled part shares the room with the frozen items and the walk stops
        // at them; a frozen target has the full room and the walk may go down to 0.
        if (index >= frozen)
            room -= ScaledExtent(rows, 0, frozen);
        // A target larger than the room becomes the first item itself.
        int result = index;
        int64_t sum = 0;
        for (int i = index; i >= 0 && i >= (index >= frozen ? frozen : 0); --i) {
            const int size = header.GetScaledSize(i);
            if (size <= 0)
                continue;
            if (sum + size > room)
                break;
            sum += size;
            result = i;
        }
        return std::max(result, 0);
    };
    SetTopLeftCell(first(false, col), first(true, row));
}

// True also for a column that is cut off at the far edge, since CollectVisible lists it.
bool TssSheetViewInfo::IsColVisible(int col) const
{
    return std::find(m_visibleCols.begin(), m_visibleCols.end(), col) != m_visibleCols.end();
}

bool TssSheetViewInfo::IsRowVisible(int row) const
{
    return std::find(m_visibleRows.begin(), m_visibleRows.end(), row) != m_visibleRows.end();
}

// Gives the brick index, or -1 for a column that is hidden or scrolled out. With visible columns
// 0, 1, 5 and 6, column 5 is brick 3, because brick 0 is the header.
int TssSheetViewInfo::BrickColOf(int col) const
{
    const auto it = std::find(m_visibleCols.begin(), m_visibleCols.end(), col);
    return it == m_visibleCols.end() ? -1 : int(it - m_visibleCols.begin()) + 1;
}

int TssSheetViewInfo::BrickRowOf(int row) const
{
    const auto it = std::find(m_visibleRows.begin(), m_visibleRows.end(), row);
    return it == m_visibleRows.end() ? -1 : int(it - m_visibleRows.begin()) + 1;
}

// Translates a cell range into brick numbers and cuts it to what is in view. With visible columns
// 0, 1, 5 and 6, the range 1 to 5 becomes bricks 2 to 3, while 2 to 4 has none and gives -1 on all
// sides.
TRect TssSheetViewInfo::GetBrickRange(const TRect& range) const
{
    auto side = [](const std::vector<int>& list, int from, int to, bool& startsInside) {
        int first = -1;
        int last = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] >= from && list[i] <= to) {
                if (first < 0)
                    first = int(i) + 1;
                last = int(i) + 1;
            }
        startsInside = first >= 0;
        return std::pair<int, int>(first, last);
    };
    bool colsIn = false;
    bool rowsIn = false;
    const auto cols = side(m_visibleCols, range.Left, range.Right, colsIn);
    const auto rows = side(m_visibleRows, range.Top, range.Bottom, rowsIn);
    if (!colsIn || !rowsIn)
        return TRect{-1, -1, -1, -1};
    return TRect{cols.first, rows.first, cols.second, rows.second};
}

// Returns true only when the cell, or its whole merged area, lies within the grid. For a partly
// visible cell rect is filled although the result is false; for a cell without a brick it is left
// alone.
bool TssSheetViewInfo::FindCellRect(int col, int row, TRect& rect) const
{
    const int c = BrickColOf(col);
    const int r = BrickRowOf(row);
    if (c < 0 || r < 0)
        return false;
    const TssInfoBrick& b = m_data.Brick(c, r);
    rect = b.Merged && b.UnionIndex >= 0 ? m_data.Unions[size_t(b.UnionIndex)].AreaRect : b.CellRect;
    return RectContainsRect(m_data.GridRect, rect);
}

// Returns true when the cell's text does not fit its own cell. The cell's rectangle is used, not
// the text's, so a text that spills over its neighbours counts as clipped. On false, text may
// still have been filled.
bool TssSheetViewInfo::GetCellFullText(int col, int row, QString& text) const
{
    text.clear();
    const int c = BrickColOf(col);
    const int r = BrickRowOf(row);
    if (c < 0 || r < 0)
        return false;
    const TssInfoBrick& b = m_data.Brick(c, r);
    const TssBrickContent* content = &b;
    TRect rect = b.CellRect;
    if (b.Merged && b.UnionIndex >= 0) {
        const TssUnionInfoBrick& u = m_data.Unions[size_t(b.UnionIndex)];
        // For a merged area only its anchor cell answers; asking for the other cells gives false.
        if (u.Range.Left != col || u.Range.Top != row)
            return false;
        content = &u;
        rect = u.AreaRect;
    }
    if (!RectContainsRect(m_data.GridRect, rect))
        return false;
    const QFontMetrics metrics(content->Text.Font);
    bool clipped = false;
    QStringList lines;
    for (const TssTextLine& line : content->Text.Lines) {
        lines << line.Text;
        if (line.Text.isEmpty())
            continue;
        // Two pixels of excess are tolerated in both directions. In a cell 20 high, a line of 16
        // that starts 8 down ends at 24, past the limit of 22.
        if (metrics.horizontalAdvance(line.Text) > RectWidth(rect) + 2)
            clipped = true;
        if (line.Y - rect.Top + content->Text.LineHeight > RectHeight(rect) + 2)
            clipped = true;
    }
    text = lines.join(QStringLiteral("\r\n"));
    return clipped;
}

// The drawing's place as if nothing were scrolled; DrawingHitTest subtracts the scrolling for each
// pane. It uses m_sheet untested, so callers must make sure there is one.
TRect TssSheetViewInfo::DrawingRect(const ISheetDrawing& drawing) const
{
    TRect r = m_sheet->GetDrawingRect(drawing, false);
    OffsetRectBy(r, m_data.GridRect.Left + GetRowHeaderWidth(), m_data.GridRect.Top + GetColHeaderHeight());
    return r;
}

bool TssSheetViewInfo::DrawingHitTest(const ISheetDrawing& drawing, const TPoint& point, TPoint& local) const
{
    if (!m_sheet)
        return false;
    const TRect base = DrawingRect(drawing);
    const int sw = int(std::min<int64_t>(m_data.ScrolledWidth, int64_t(1) << 30));
    const int sh = int(std::min<int64_t>(m_data.ScrolledHeight, int64_t(1) << 30));
    // Tests the drawing as it appears in one pane, shifted by that pane's scrolling and cut to its
    // edges. The local point is measured from the drawing's own corner, even when that corner is
    // cut off.
    auto test = [&](const TRect& pane, int dx, int dy, bool clipToPane) {
        TRect r = base;
        OffsetRectBy(r, -dx, -dy);
        if (clipToPane) {
            const TRect cut{std::max(r.Left, pane.Left), std::max(r.Top, pane.Top), std::min(r.Right, pane.Right),
                            std::min(r.Bottom, pane.Bottom)};
            if (cut.Right <= cut.Left || cut.Bottom <= cut.Top || !Inside(cut, point.X, point.Y))
                return false;
        } else if (!Inside(r, point.X, point.Y)) {
            return false;
        }
        local = TPoint{point.X - r.Left, point.Y - r.Top};
        return true;
    };
    // Without frozen panes or without scrolling the drawing appears in a single place, so one test
    // without clipping is enough.
    if (m_data.Frozen == 0 || (sw == 0 && sh == 0))
        return test(m_data.GridRect, sw, sh, false);
    const auto& p = m_data.Panes;
    switch (m_data.Frozen) {
    case 1:
        return test(p[0], 0, sh, true) || test(p[1], sw, sh, true);
    case 2:
        return test(p[0], sw, 0, true) || test(p[3], sw, sh, true);
    default:
        // The frozen corner does not scroll, the top right pane scrolls sideways only, the bottom
        // left one only down, and the last one both ways. The first hit wins, so the frozen part
        // gets the shared border pixels.
        return test(p[0], 0, 0, true) || test(p[1], sw, 0, true) || test(p[3], 0, sh, true) || test(p[2], sw, sh, true);
    }
}

// Returns flags for what lies under a point and puts the details into info. A drawing does not end
// the search: its flag is combined with those of the header or cell beneath it.
uint32_t TssSheetViewInfo::HitTest(int x, int y, ISheetDrawingPtr& drawing, TssHitTestInfo& info) const
{
    info = TssHitTestInfo{};
    drawing.reset();
    // While the workbook is busy the layout may not match its cells, so nothing is reported as
    // hit.
    if (!m_sheet || m_workbook.IsLocked() || m_workbook.IsLoading() || m_workbook.IsRecalculatingAll())
        return 0;
    const TRect grid = m_data.GridRect;
    // A point outside the grid is moved to its nearest edge, and info.Point holds the moved point.
    x = std::clamp(x, 0, std::max(0, grid.Right));
    y = std::clamp(y, 0, std::max(0, grid.Bottom));
    info.Point = TPoint{x, y};
    if (x < grid.Left || y < grid.Top) {
        if (m_data.HeadersVisible) {
            for (size_t k = 0; k < m_data.ColOutline.Buttons.size(); ++k)
                if (Inside(m_data.ColOutline.Buttons[k], x, y)) {
                    // Level buttons are numbered downwards from -1, which keeps them apart from
                    // the group buttons below, whose item is a cell index of 0 or more.
                    info.Item = -int(k + 1);
                    info.Col = int(k) + 1;
                    return htOutline;
                }
            for (size_t k = 0; k < m_data.RowOutline.Buttons.size(); ++k)
                if (Inside(m_data.RowOutline.Buttons[k], x, y)) {
                    info.Item = -int(k + 1);
                    info.Row = int(k) + 1;
                    return htOutline;
                }
        }
        // The +/- buttons of the groups: item is the item that shows the button.
        for (int i = 1; i < m_data.UsedCols; ++i) {
            TRect square;
            bool plus = false;
            if (OutlineGroupButton(m_data, m_sheet->ColHeader(), false, i, square, plus) && Inside(square, x, y)) {
                info.Item = m_data.Brick(i, 0).Col;
                info.Col = i + 1;
                return htOutline;
            }
        }
        for (int i = 1; i < m_data.UsedRows; ++i) {
            TRect square;
            bool plus = false;
            if (OutlineGroupButton(m_data, m_sheet->RowHeader(), true, i, square, plus) && Inside(square, x, y)) {
                info.Item = m_data.Brick(0, i).Row;
                info.Row = i + 1;
                return htOutline;
            }
        }
        return htOutline;
    }
    uint32_t flags = 0;
    int bestZ = 0;
    for (int i = 0; i < m_sheet->GetDrawingCount(); ++i) {
        ISheetDrawingPtr d = m_sheet->GetDrawing(i);
        TPoint local;
        if (!d || !d->IsVisible() || !DrawingHitTest(*d, TPoint{x, y}, local))
            continue;
        // The highest Z order wins, and of equal ones the first found stays. The test for a
        // missing drawing lets the first hit in even if its Z order is negative.
        if (!drawing || d->GetZOrder() > bestZ) {
            drawing = d;
            bestZ = d->GetZOrder();
            info.Point = local;
            flags = htDrawing;
        }
    }
    for (int c = m_data.UsedCols - 1; c >= 0; --c) {
        // The column is found by the header row's rectangles and the row by the header column's.
        // With headers hidden these bricks have no width or height, so the exclusive far edge
        // keeps them from being hit.
        const TRect& colRect = m_data.Brick(c, 0).CellRect;
        if (x < colRect.Left || x >= colRect.Right)
            continue;
        for (int r = m_data.UsedRows - 1; r >= 0; --r) {
            const TssInfoBrick& b = m_data.Brick(c, r);
            const TRect& rowRect = m_data.Brick(0, r).CellRect;
            if (y < rowRect.Top || y >= rowRect.Bottom)
                continue;
            if (c == 0 && r == 0)
                return flags | htCorner;
            if (c == 0) {
                flags |= htRowHeader;
                int rr = r;
                // The zone straddles the boundary: below it means the row above, above it this row.
                if (std::abs(rowRect.Top - y) <= 4 && r > 1) {
                    // For a row header from 40 to 60, y = 43 resizes the row above and y = 57 this
                    // one. The first row has none above it, hence r > 1.
                    flags |= htResizeZone;
                    rr = r - 1;
                } else if (std::abs(rowRect.Bottom - y) <= 4) {
                    flags |= htResizeZone;
                }
                info.Row = m_data.Brick(0, rr).Row;
                return flags;
            }
            if (r == 0) {
                flags |= htColHeader;
                int cc = c;
                // Column boundaries react within three pixels, row boundaries within four.
                if (std::abs(colRect.Left - x) < 4 && c > 1) {
                    flags |= htResizeZone;
                    cc = c - 1;
                } else if (std::abs(colRect.Right - x) < 4) {
                    flags |= htResizeZone;
                }
                info.Col = m_data.Brick(cc, 0).Col;
                return flags;
            }
            flags |= htCell;
            info.Col = b.Col;
            info.Row = b.Row;
            // -1 means the cell was hit but no button, image or bar part in it; the branches below
            // replace it.
            info.Item = -1;
            info.CellRect = b.CellRect;
            const TssBrickContent* content = &b;
            TRect area = b.CellRect;
            // Any cell of a merged area reports the area's anchor and full rectangle, and its
            // controls are those of the union brick.
            if (b.Merged && b.UnionIndex >= 0) {
                const TssUnionInfoBrick& u = m_data.Unions[size_t(b.UnionIndex)];
                info.Col = u.Range.Left;
                info.Row = u.Range.Top;
                info.CellRect = u.AreaRect;
                content = &u;
                area = u.AreaRect;
            }
            switch (content->Kind) {
            case ckDropDown:
            case ckSpin:
                // The button's place is worked out from the cell here and is not stored in the
                // brick.
                if (Inside(GetCellButtonRect(area), x, y))
                    flags |= htCellButton;
                break;
            case ckOptionList:
                if (const int item = HitTestButtonList(content->Buttons, x, y); item >= 0) {
                    flags |= htOptionButton;
                    info.Item = item;
                }
                break;
            case ckImages:
                if (const int item = HitTestRects(content->Images, x, y); item >= 0) {
                    flags |= htImage;
                    info.Item = item;
                }
                break;
            case ckCheckBox:
                if (HitTestButtonList(content->Buttons, x, y) == 0) {
                    flags |= htCheckBox;
                    info.Item = 0;
                }
                break;
            case ckHyperlink:
                if (Inside(content->TextRect, x, y))
                    flags |= htHyperlink;
                break;
            case ckScrollBar:
                if (const int item = HitTestScrollBar(content->ScrollBar, x, y); item >= 0) {
                    flags |= htScrollBar;
                    info.Item = item;
                }
                break;
            default:
                break;
            }
            return flags;
        }
    }
    // No header or cell was under the point, so this is either a drawing's flag or 0.
    return flags;
}

// The margin takes in lines that reach out of a cell, such as a thick border that starts before
// it.
void TssSheetViewInfo::InvalidateRect(const TRect& rect) { m_host.InvalidateRect(Inflate(rect, 5)); }

void TssSheetViewInfo::InvalidateBrick(int c, int r)
{
    if (c < 0 || r < 0 || c >= m_data.BrickCols || r >= m_data.BrickRows)
        return;
    const TssInfoBrick& b = m_data.Brick(c, r);
    // The text rectangle is included so that a text spilled over the neighbours is repainted along
    // with its cell.
    InvalidateRect(Inflate(UnionRect(b.CellRect, b.TextRect), 3));
}

// Empties the text in the layout and leaves the sheet's cell as it is, so the next rebuild brings
// the text back. For a merged area the text is in the union brick, and the whole area is
// repainted.
void TssSheetViewInfo::ClearCellText(int col, int row)
{
    const int c = BrickColOf(col);
    const int r = BrickRowOf(row);
    if (c < 0 || r < 0)
        return;
    TssInfoBrick& b = m_data.Brick(c, r);
    if (b.Merged && b.UnionIndex >= 0) {
        TssUnionInfoBrick& u = m_data.Unions[size_t(b.UnionIndex)];
        u.Text.Clear();
        InvalidateRect(u.AreaRect);
        return;
    }
    b.Text.Clear();
    InvalidateBrick(c, r);
}

// Rebuilds after a change from a given row or column on and repaints everything from there to the
// end of the client area. If no visible item has that index or a higher one, nothing in view is
// affected and no rebuild takes place.
void TssSheetViewInfo::InvalidateFrom(bool rows, int index)
{
    int start = -1;
    const int count = rows ? m_data.UsedRows : m_data.UsedCols;
    for (int i = 1; i < count; ++i) {
        const TssInfoBrick& head = rows ? m_data.Brick(0, i) : m_data.Brick(i, 0);
        if ((rows ? head.Row : head.Col) >= index) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return;
    const TssInfoBrick& head = rows ? m_data.Brick(0, start) : m_data.Brick(start, 0);
    // Copied out now, because head refers into the data that Recalculate replaces. The extra
    // rectangles are collected before it for the same reason: they describe what is on the screen
    // at present.
    const int edge = rows ? head.CellRect.Top : head.CellRect.Left;
    // Spilled texts and merged areas before the edge that reach past it repaint with it.
    std::vector<TRect> extra;
    for (int c = 1; c < m_data.UsedCols; ++c)
        for (int r = 1; r < m_data.UsedRows; ++r) {
            const TssInfoBrick& b = m_data.Brick(c, r);
            const bool before = rows ? b.CellRect.Top < edge : b.CellRect.Left < edge;
            const bool reaches = rows ? b.TextRect.Bottom >= edge : b.TextRect.Right >= edge;
            if (before && reaches && !b.Text.Lines.empty())
                extra.push_back(UnionRect(b.CellRect, b.TextRect));
        }
    for (const TssUnionInfoBrick& u : m_data.Unions)
        if (rows ? u.TextRect.Bottom >= edge : u.TextRect.Right >= edge)
            extra.push_back(UnionRect(u.AreaRect, u.TextRect));
    Recalculate();
    const TRect client = m_host.GetClientRect();
    InvalidateRect(rows ? TRect{client.Left, edge, client.Right, client.Bottom}
                        : TRect{edge, client.Top, client.Right, client.Bottom});
    for (const TRect& r : extra)
        InvalidateRect(r);
}

void TssSheetViewInfo::InvalidateFromCol(int col) { InvalidateFrom(false, col); }
void TssSheetViewInfo::InvalidateFromRow(int row) { InvalidateFrom(true, row); }

void TssSheetViewInfo::UpdateSelectionVisible()
{
    m_data.SelectionFrameVisible = false;
    if (!m_sheet)
        return;
    const TssSelection& selection = m_sheet->Selection();
    if (selection.GetCount() != 1)
        return;
    const TRect& s = selection.GetItem(0);
    // The limit lies two past the last cell, so the answer is generous. With no frozen columns, a
    // view from column 5 to 14 accepts a range that starts at 16 but not one at 17.
    const TPoint last = GetBottomRightCell();
    // With frozen columns the view begins at column 0 however far it is scrolled; the same holds
    // for rows.
    const int leftCol = m_sheet->GetFlapCol() > 0 ? 0 : m_topLeft.X;
    const int topRow = m_sheet->GetFlapRow() > 0 ? 0 : m_topLeft.Y;
    m_data.SelectionFrameVisible = s.Right >= leftCol && s.Left <= last.X + 2 && s.Bottom >= topRow && s.Top <= last.Y + 2;
}

// Brings the selection marks up to date in the existing bricks, without a rebuild. It compares
// against the ranges kept in m_data.Selection, and an empty selection leaves the old marks in
// place.
void TssSheetViewInfo::UpdateSelection()
{
    if (!m_sheet)
        return;
    const TssSelection& selection = m_sheet->Selection();
    if (selection.GetCount() == 0 || selection.EqualsRects(m_data.Selection))
        return;
    m_data.Selection = selection.Ranges();
    for (int c = 1; c < m_data.UsedCols; ++c) {
        TssInfoBrick& b = m_data.Brick(c, 0);
        const bool s = selection.ContainsCol(b.Col);
        if (s != b.Selected) {
            b.Selected = s;
            InvalidateBrick(c, 0);
        }
    }
    for (int r = 1; r < m_data.UsedRows; ++r) {
        TssInfoBrick& b = m_data.Brick(0, r);
        const bool s = selection.ContainsRow(b.Row);
        if (s != b.Selected) {
            b.Selected = s;
            InvalidateBrick(0, r);
        }
    }
    // The unions come before the cells, because the bricks of a merged area take over their
    // union's new flag in the next loop.
    for (TssUnionInfoBrick& u : m_data.Unions) {
        const bool s = AreaSelected(u.Range);
        if (s != u.Selected) {
            u.Selected = s;
            InvalidateRect(u.AreaRect);
        }
    }
    for (int c = 1; c < m_data.UsedCols; ++c)
        for (int r = 1; r < m_data.UsedRows; ++r) {
            TssInfoBrick& b = m_data.Brick(c, r);
            const bool s = b.Merged && b.UnionIndex >= 0 ? m_data.Unions[size_t(b.UnionIndex)].Selected
                                                         : CellSelected(b.Col, b.Row);
            if (s != b.Selected) {
                b.Selected = s;
                InvalidateBrick(c, r);
            }
        }
    m_data.SelectionFrame = m_data.Selection.size() == 1 ? GetBrickRange(m_data.Selection.front()) : TRect{-1, -1, -1, -1};
    UpdateSelectionVisible();
    m_host.PlaceToolButtons();
    m_host.Invalidate();
}
