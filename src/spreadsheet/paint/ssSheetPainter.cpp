/*
 * Paints a view that is already laid out as bricks, in pixel rectangles, onto a canvas. Paint
 * stores the view data, canvas and active sheet in members, and the other methods read them from
 * there, so they work only while Paint runs. Cells come first, then the resize line, selection
 * frame, drawings, outline bands and frozen lines, each over what came before. The clip is shared
 * state: merged areas and headers are cut out of it once painted, and later steps switch it off to
 * draw across them.
 */
#include "spreadsheet/paint/ssSheetPainter.h"

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssCellImagesHost.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Brick rectangles end where the next one starts; the canvas takes inclusive ones.
TRect Closed(const TRect& r) { return TRect{r.Left, r.Top, r.Right - 1, r.Bottom - 1}; }
TRect Deflate(const TRect& r, int d) { return TRect{r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

// A double line uses all three rectangles, any other style just the first. The span points into
// the brick's own array, so the brick must outlive it.
std::span<const TRect> LinesOf(const std::array<TRect, 3>& lines, uint8_t style)
{
    return std::span<const TRect>(lines.data(), style == lsDouble ? 3 : 1);
}

} // namespace

TssSheetPainter::TssSheetPainter(TssWorkbook& workbook) : m_workbook(workbook) {}

// Turns the brick's text into the form the canvas draws. The result is a separate object, which
// lets PaintHeaders replace the text colour without touching the brick.
TssTextParameters TssSheetPainter::Params(const TssViewText& text) const
{
    TssTextParameters p;
    p.HorzAlign = text.HorzAlign;
    p.VertAlign = text.VertAlign;
    p.Angle = text.Angle;
    p.TextColor = int32_t(text.TextColor);
    p.Font = text.Font;
    p.Wrap = text.Wrap;
    p.Lines.reserve(text.Lines.size());
    for (const TssTextLine& line : text.Lines)
        p.Lines.push_back(TssTextBrick{line.X, line.Y, line.Text});
    return p;
}

void TssSheetPainter::Paint(TssCanvasWrapper& canvas, const TssViewInfoData& data, bool resizing,
                            const TPoint& resizePoint, bool resizingRows)
{
    // The later steps read Brick(0, 0) and the header bricks without asking again, so an empty
    // view has to stop here.
    if (data.Bricks.empty() || data.UsedCols == 0 || data.UsedRows == 0)
        return;
    if (const TssListener* listener = m_workbook.Listener(); listener && listener->EventsDisabled())
        return;
    if (!canvas.Painter() || m_workbook.GetSheetCount() == 0)
        return;
    m_data = data;
    m_canvas = &canvas;
    m_sheet = m_workbook.GetActiveSheet();
    // On a transparent sheet, fills and edges of unselected bricks are told that a picture may lie
    // beneath them.
    m_overPicture = m_sheet && m_sheet->Transparent;
    QPainter& p = *canvas.Painter();
    // The steps below change the clip and switch it off; the restore at the end hands the caller's
    // painter back as it was.
    p.save();
    PaintCells();
    if (resizing)
        PaintResizeLine(resizePoint, resizingRows);
    PaintSelectionFrame();
    PaintDrawings();
    PaintOutline();
    PaintFrozenLines();
    p.restore();
    // The canvas belongs to the caller, so the pointer is dropped as soon as painting ends.
    m_canvas = nullptr;
}

void TssSheetPainter::PaintCells()
{
    TssSheetBackground back;
    // The host is asked for a picture only on a transparent sheet. Otherwise `back` keeps its null
    // picture and the default style's fill is used below.
    if (m_overPicture)
        back = AskHost<IssCellContentHost>(m_workbook, back,
                                           [&](IssCellContentHost& host) { return host.Background(m_sheet); });
    if (!back.Picture.isNull()) {
        const TRect& source = back.Source;
        const QRect from(source.Left, source.Top, RectWidth(source), RectHeight(source));
        // The source part is drawn unscaled from the canvas origin, so it also lies under the
        // headers until they are painted.
        m_canvas->Painter()->drawImage(QPoint(0, 0), back.Picture, from);
    } else {
        const PssCellStyleRec def = m_workbook.StyleCache().GetDefaultRec();
        m_canvas->FillCell(Closed(m_data.GridRect), def->FillPattern, false, false, def->PatternColor,
                           def->BackgroundColor);
    }
    // Merged areas come before the cells because each one takes itself out of the clip. Painted
    // later, they would cover the edges of their neighbours.
    for (const TssUnionInfoBrick& u : m_data.Unions)
        PaintUnion(u);
    if (m_data.HeadersVisible)
        PaintHeaders();
    if (m_sheet->ShowGrid)
        PaintGridLines();
    // Thin edges lag one row behind the fills, so that the fill of row r cannot cover the lines of
    // row r - 1. With three rows the order is fill 1, fill 2 with edges 1, then fill 3 with edges
    // 2 and 3. The last row has no successor and draws its own edges at once.
    const int lastRow = m_data.UsedRows - 1;
    for (int r = 1; r <= lastRow; ++r) {
        for (int c = 1; c < m_data.UsedCols; ++c) {
            const TssInfoBrick& b = m_data.Brick(c, r);
            if (!b.Merged)
                m_canvas->FillCell(b.FillRect, b.FillStyle, m_overPicture && !b.Selected, b.Selected, b.PatternColor,
                                   b.FillColor);
            if (r > 1)
                PaintEdges(m_data.Brick(c, r - 1), 1);
            if (r == lastRow)
                PaintEdges(b, 1);
        }
        // Contents wait until the whole row is filled. Text whose rectangle reaches into the next
        // column would otherwise be covered by that column's fill.
        for (int c = 1; c < m_data.UsedCols; ++c) {
            const TssInfoBrick& b = m_data.Brick(c, r);
            if (b.Merged)
                continue;
            // The order within a cell is bar, content, icon, marks, so that the bar stays behind
            // the text and the marks end on top.
            TssMFCRessources::DrawDataBar(b.Display, *m_canvas->Painter(), b.FillRect);
            PaintContent(b, b.CellRect, b.CellRect, b.Col, b.Row);
            if (b.Display.HasIcon)
                TssMFCRessources::DrawIcon(b.Display, *m_canvas->Painter(), Closed(b.CellRect), b.IconRect);
            PaintCellMarks(b);
        }
    }
    // A one-pixel rim of each merged area stays in the clip, where the fills and edges of
    // neighbours may have painted over the marks. Drawing them again repairs that rim.
    for (const TssUnionInfoBrick& u : m_data.Unions)
        PaintUnionMarks(u);
    // Heavy borders last, so that no text or fill covers them.
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c < m_data.UsedCols; ++c) {
            if (r > 1)
                PaintEdges(m_data.Brick(c, r - 1), 2);
            if (r == lastRow)
                PaintEdges(m_data.Brick(c, r), 2);
        }
}

// Paints a merged area in one go: fill, bar, content, icon and marks, then the clip. The bar is
// inset by three pixels and the buttons by one, which keeps them off the border. The host is asked
// about the top left cell of the range.
void TssSheetPainter::PaintUnion(const TssUnionInfoBrick& u)
{
    const TRect area = Closed(u.AreaRect);
    m_canvas->FillCell(area, u.FillStyle, m_overPicture && !u.Selected, u.Selected, u.PatternColor, u.FillColor);
    TssMFCRessources::DrawDataBar(u.Display, *m_canvas->Painter(), Deflate(u.AreaRect, 3));
    PaintContent(u, u.AreaRect, Deflate(u.AreaRect, 1), u.Range.Left, u.Range.Top);
    if (u.Display.HasIcon)
        TssMFCRessources::DrawIcon(u.Display, *m_canvas->Painter(), area, u.IconRect);
    PaintUnionMarks(u);
    // The cells underneath must not paint over the area.
    m_canvas->ExcludeClip(Deflate(area, 1));
}

// The anchors lie one pixel further right and down than those of PaintCellMarks. For a rectangle
// from 10, 10 to 50, 30 the comment mark goes to x 50, y 11 here and to x 49, y 10 for a plain
// cell.
void TssSheetPainter::PaintUnionMarks(const TssUnionInfoBrick& u)
{
    const TRect& a = u.AreaRect;
    if (u.HasComment)
        m_canvas->DrawCommentMark(a, a.Right, m_workbook.CommentMarkColor, a.Top + 1);
    if (u.HostMark)
        m_canvas->DrawHostMark(a, a.Right, m_workbook.CellMarkColor, a.Bottom);
    if (u.ValidationMark)
        m_canvas->DrawValidationMark(a, a.Left + 1, m_workbook.ValidationMarkColor, a.Top + 1);
}

void TssSheetPainter::PaintCellMarks(const TssInfoBrick& b)
{
    const TRect& c = b.CellRect;
    if (b.HasComment)
        m_canvas->DrawCommentMark(c, c.Right - 1, m_workbook.CommentMarkColor, c.Top);
    if (b.HostMark)
        m_canvas->DrawHostMark(c, c.Right - 1, m_workbook.CellMarkColor, c.Bottom - 1);
    if (b.ValidationMark)
        m_canvas->DrawValidationMark(c, c.Left, m_workbook.ValidationMarkColor, c.Top);
}

void TssSheetPainter::PaintHeaders()
{
    const TssColor shadow = FromQColor(SystemColors().ButtonShadow);
    // The brick's rectangle is used without Closed, so it takes in the first pixel of the next
    // header. As each header leaves the clip after painting, the next one cannot paint over that
    // shared border line.
    auto paint = [&](const TssInfoBrick& b, bool corner, int growLeft, int growUp) {
        TRect r = b.CellRect;
        r.Left -= growLeft;
        r.Top -= growUp;
        // A header without width or height paints nothing and takes nothing out of the clip.
        if (RectWidth(r) == 0 || RectHeight(r) == 0)
            return;
        const TssColor back = b.Selected ? m_canvas->Blend(m_data.HeaderColor) : m_data.HeaderColor;
        m_canvas->FillRect(r, back);
        m_canvas->FrameRect(r, shadow, b.Selected);
        if (!corner && !b.Text.Lines.empty()) {
            TssTextParameters params = Params(b.Text);
            params.TextColor = int32_t(m_data.HeaderTextColor);
            TRect clip = r;
            OffsetRectBy(clip, 0, 2);
            m_canvas->DrawText(clip, params);
        }
        m_canvas->ExcludeClip(r);
    };
    // The first row header grows up by one pixel and the first column header left by one, over the
    // corner's edge. The corner comes last and is kept off those pixels by the clip.
    for (int r = 1; r < m_data.UsedRows; ++r)
        paint(m_data.Brick(0, r), false, 0, r == 1 ? 1 : 0);
    for (int c = 1; c < m_data.UsedCols; ++c)
        paint(m_data.Brick(c, 0), false, c == 1 ? 1 : 0, 0);
    paint(m_data.Brick(0, 0), true, 0, 0);
}

// Draws the top and left lines of bricks whose edge has the default style; edges with another
// style are left to PaintEdges. It runs before the cell fills, which may therefore cover a grid
// line.
void TssSheetPainter::PaintGridLines()
{
    for (int c = 1; c < m_data.UsedCols; ++c)
        for (int r = 1; r < m_data.UsedRows; ++r) {
            const TssInfoBrick& b = m_data.Brick(c, r);
            if (b.Edges[size_t(eTop)].LineStyle == lsDefault)
                m_canvas->DrawEdge(LinesOf(b.TopLines, lsDefault), false, false, ssAutoColor, b.FillColor,
                                   TssEdgeOrientation::Horizontal, lsDefault);
            if (b.Edges[size_t(eLeft)].LineStyle == lsDefault)
                m_canvas->DrawEdge(LinesOf(b.LeftLines, lsDefault), false, false, ssAutoColor, b.FillColor,
                                   TssEdgeOrientation::Vertical, lsDefault);
        }
}

// Draws those of the brick's top and left edges that EdgePass assigns to this pass. PaintCells
// calls it with 1 between the row fills and with 2 after all contents, so that a heavy line ends
// above a thin one where they cross.
void TssSheetPainter::PaintEdges(const TssInfoBrick& b, int pass)
{
    const TssEdgeStyleRec& top = b.Edges[size_t(eTop)];
    const TssEdgeStyleRec& left = b.Edges[size_t(eLeft)];
    const bool over = m_overPicture && !b.Selected;
    if (EdgePass(top.LineStyle) == pass)
        m_canvas->DrawEdge(LinesOf(b.TopLines, top.LineStyle), over, b.Selected, top.Color, b.FillColor,
                           TssEdgeOrientation::Horizontal, top.LineStyle);
    if (EdgePass(left.LineStyle) == pass)
        m_canvas->DrawEdge(LinesOf(b.LeftLines, left.LineStyle), over, b.Selected, left.Color, b.FillColor,
                           TssEdgeOrientation::Vertical, left.LineStyle);
}

// `cellRect` and `buttonRect` are open at the right and bottom and are closed here. `col` and
// `row` are the cell's place in the sheet, not its index in the view, because hosts look up cells
// by them.
void TssSheetPainter::PaintContent(const TssBrickContent& b, const TRect& cellRect, const TRect& buttonRect, int col,
                                   int row)
{
    const TRect cell = Closed(cellRect);
    switch (b.Kind) {
    case ckDropDown:
    case ckSpin:
        m_canvas->DrawText(cell, Params(b.Text));
        if (b.Kind == ckDropDown)
            m_canvas->DrawComboButton(Closed(buttonRect));
        else
            m_canvas->DrawSpinButton(Closed(buttonRect));
        break;
    case ckOptionList: {
        // Captions and selection are not in the brick; the host is asked for them on every paint.
        // The button rectangles do come from the layout.
        const TssListItems items = AskHost<IssCellContentHost>(
            m_workbook, TssListItems{}, [&](IssCellContentHost& host) { return host.ListItems(m_sheet, HostCell(col, row)); });
        m_canvas->DrawOptionList(cell, b.Buttons, Params(b.Text), items.Selected, items.Captions);
        break;
    }
    case ckImages: {
        m_canvas->SetBkMode(false);
        const TssTextParameters params = Params(b.Text);
        // The host draws the images itself on this canvas, so whatever it changes there is still
        // set for the cells that follow.
        TellHost<IssCellImagesHost>(m_workbook, [&](IssCellImagesHost& host) {
            host.DrawCellImages(m_sheet, HostCell(col, row), *m_canvas, params, b.Images, cell);
        });
        break;
    }
    case ckCheckBox: {
        const TssCheckText check = AskHost<IssCellContentHost>(
            m_workbook, TssCheckText{}, [&](IssCellContentHost& host) { return host.CheckText(m_sheet, HostCell(col, row)); });
        m_canvas->DrawCheckBox(cell, b.Buttons, Params(b.Text), check.Caption, check.Checked);
        break;
    }
    case ckScrollBar:
        // Two flags in one number: the first arrow in the low word, the second in the high word.
        // Both pressed give 0x10001.
        m_canvas->DrawScrollBar(cell, b.ScrollVertical,
                                (b.FirstArrowPressed ? 1u : 0u) | (b.SecondArrowPressed ? 0x10000u : 0u), b.ScrollBar);
        break;
    default:
        // Plain text uses the laid-out text rectangle, which may differ from the cell's, unlike
        // the cases above.
        m_canvas->DrawText(Closed(b.TextRect), Params(b.Text));
        break;
    }
}

// Runs across the whole grid rectangle, but headers and merged areas are still out of the clip at
// this point, so the line does not cross them.
void TssSheetPainter::PaintResizeLine(const TPoint& point, bool rows)
{
    const TRect g = m_data.GridRect;
    if (rows)
        m_canvas->Line(TPoint{g.Left, point.Y}, TPoint{g.Right, point.Y}, ssBlack, Qt::DotLine);
    else
        m_canvas->Line(TPoint{point.X, g.Top}, TPoint{point.X, g.Bottom}, ssBlack, Qt::DotLine);
}

void TssSheetPainter::PaintSelectionFrame()
{
    if (!m_data.SelectionFrameVisible)
        return;
    // The frame is held in brick indices, where 0 is the header and 1 the first visible item. It
    // is cut to the visible bricks: with six used columns, -2 to 3 becomes 1 to 3.
    TRect f = m_data.SelectionFrame;
    const int lastC = m_data.UsedCols - 1;
    const int lastR = m_data.UsedRows - 1;
    if (lastC < 1 || lastR < 1)
        return;
    f.Left = std::clamp(f.Left, 1, lastC);
    f.Right = std::clamp(f.Right, 1, lastC);
    f.Top = std::clamp(f.Top, 1, lastR);
    f.Bottom = std::clamp(f.Bottom, 1, lastR);
    // The uncut right and bottom are tested because clamping hides the case: a frame that ends at
    // 0, before the view, would have become 1 and be drawn on the first item.
    if (m_data.SelectionFrame.Right < 1 || m_data.SelectionFrame.Bottom < 1 || f.Right < f.Left || f.Bottom < f.Top)
        return;
    // The header bricks give the pixel positions: row 0 for the columns, column 0 for the rows.
    const int L = m_data.Brick(f.Left, 0).CellRect.Left;
    const int R = m_data.Brick(f.Right, 0).CellRect.Right;
    const int T = m_data.Brick(0, f.Top).CellRect.Top;
    const int B = m_data.Brick(0, f.Bottom).CellRect.Bottom;
    const TRect& corner = m_data.Brick(0, 0).CellRect;
    // The bars invert what is below them, so they must not overlap, or the shared pixels would
    // flip back. For L 10, R 50, T 20, B 40 the left bar covers x 9 to 11 and y 19 to 41, the top
    // one x 12 to 48, the right one y 19 to 38, and the bottom one x 12 to 51 and y 39 to 41.
    const TRect bars[4] = {
        {L - 1, T - 1, L + 1, B + 1}, {L + 2, T - 1, R - 2, T + 1}, {R - 1, T - 1, R + 1, B - 2}, {L + 2, B - 1, R + 1, B + 1}};
    // Merged areas are still cut out of the clip and would leave gaps in the frame. With the clip
    // off, the limits in the loop are what keeps the bars off the headers.
    m_canvas->Painter()->setClipping(false);
    for (TRect bar : bars) {
        bar.Left = std::max(bar.Left, corner.Right);
        bar.Top = std::max(bar.Top, corner.Bottom);
        if (bar.Right < bar.Left || bar.Bottom < bar.Top)
            continue;
        m_canvas->InvertRect(bar);
    }
}

void TssSheetPainter::PaintDrawings()
{
    if (m_sheet->GetDrawingCount() == 0)
        return;
    QPainter& p = *m_canvas->Painter();
    std::vector<ISheetDrawingPtr> drawings;
    for (int i = 0; i < m_sheet->GetDrawingCount(); ++i)
        if (ISheetDrawingPtr d = m_sheet->GetDrawing(i))
            drawings.push_back(d);
    // Low orders are drawn first and end up below. The stable sort keeps drawings of equal order
    // in the sheet's own sequence.
    std::stable_sort(drawings.begin(), drawings.end(),
                     [](const ISheetDrawingPtr& a, const ISheetDrawingPtr& b) { return a->GetZOrder() < b->GetZOrder(); });
    const TRect& corner = m_data.Brick(0, 0).CellRect;
    const TRect& g = m_data.GridRect;
    const TRect region{corner.Right, corner.Bottom, g.Right, g.Bottom};
    if (region.Right <= region.Left || region.Bottom <= region.Top)
        return;
    // The scrolled sizes are 64-bit. Capping them at 2^30 lets them fit an int before they are
    // subtracted from pixel positions.
    const int sw = int(std::min<int64_t>(m_data.ScrolledWidth, int64_t(1) << 30));
    const int sh = int(std::min<int64_t>(m_data.ScrolledHeight, int64_t(1) << 30));
    const double zoom = m_data.Zoom / 100.0;
    auto drawOne = [&](const ISheetDrawingPtr& d, int dx, int dy) {
        if (!d->IsVisible())
            return;
        TRect r = m_sheet->GetDrawingRect(*d, false);
        // Moves the drawing from sheet to canvas position: past the headers, and back by the
        // pane's scroll offset.
        OffsetRectBy(r, corner.Right - dx, corner.Bottom - dy);
        if (RectWidth(r) <= 0 || RectHeight(r) <= 0)
            return;
        // A renderer takes precedence. Without one, just pictures that have an image are drawn,
        // stretched to the rectangle; other drawings leave nothing.
        if (auto* renderer = d->Renderer()) {
            renderer->RenderToCanvas(p, r, zoom, false);
            return;
        }
        if (auto* picture = dynamic_cast<ISheetPicture*>(d.get())) {
            const QImage& graphic = picture->GetGraphic();
            if (!graphic.isNull())
                p.drawImage(QRect(r.Left, r.Top, RectWidth(r), RectHeight(r)), graphic);
        }
    };
    // Draws all drawings into one pane, clipped to the pane and to the area beside the headers.
    // `dx` and `dy` are the scroll offsets, zero along a frozen direction. A drawing that crosses
    // the split is drawn in both panes, each showing its own part.
    auto pane = [&](const TRect& clip, int dx, int dy, bool needLeftOfSplit, bool needAboveSplit) {
        const TRect c{std::max(clip.Left, region.Left), std::max(clip.Top, region.Top), std::min(clip.Right, region.Right),
                      std::min(clip.Bottom, region.Bottom)};
        if (c.Right <= c.Left || c.Bottom <= c.Top)
            return;
        p.save();
        p.setClipRect(QRect(c.Left, c.Top, RectWidth(c), RectHeight(c)));
        for (const ISheetDrawingPtr& d : drawings) {
            TRect r = m_sheet->GetDrawingRect(*d, false);
            OffsetRectBy(r, corner.Right, corner.Bottom);
            // Compared at the unscrolled position: with the corner ending at 40 and the split at
            // 200, a drawing at sheet position 180 starts at 220 and is skipped in the left pane.
            if (needLeftOfSplit && r.Left >= m_data.SplitX)
                continue;
            if (needAboveSplit && r.Top >= m_data.SplitY)
                continue;
            drawOne(d, dx, dy);
        }
        p.restore();
    };
    p.save();
    // Drops the cut-outs for merged areas and headers, so that drawings can lie over merged cells.
    // Each pane sets its own clip instead.
    p.setClipping(false);
    const auto& panes = m_data.Panes;
    // Without a split or any scrolling, every pane would have the same offsets, so one pass over
    // the whole region is enough.
    if (m_data.Frozen == 0 || (sw == 0 && sh == 0)) {
        pane(region, sw, sh, false, false);
    } else if (m_data.Frozen == 1) {
        pane(panes[0], 0, sh, true, false);
        pane(panes[1], sw, sh, false, false);
    } else if (m_data.Frozen == 3) {
        // With both directions frozen the panes run clockwise: 0 top left, 1 top right, 2 bottom
        // right, 3 bottom left. With only rows frozen, 0 is the top and 3 the bottom.
        pane(panes[0], 0, 0, true, true);
        pane(panes[1], sw, 0, false, true);
        pane(panes[3], 0, sh, true, false);
        pane(panes[2], sw, sh, false, false);
    } else {
        pane(panes[0], sw, 0, false, true);
        pane(panes[3], sw, sh, false, false);
    }
    p.restore();
}

// Draws the box with a plus or minus in the outline band. The box is first cut to the item's size,
// so that a narrow column or low row does not spill over its neighbour.
void TssSheetPainter::PaintGroupButton(const TRect& square, bool plus, const TRect& brick, bool rows)
{
    TRect s = square;
    if (!rows && RectWidth(s) > RectWidth(brick)) {
        s.Left = brick.Left;
        s.Right = brick.Right;
    }
    if (rows && RectHeight(s) > RectHeight(brick)) {
        s.Top = brick.Top;
        s.Bottom = brick.Bottom;
    }
    const TssColor shadow = FromQColor(SystemColors().ButtonShadow);
    m_canvas->FillRect(Closed(s), m_data.HeaderColor);
    m_canvas->FrameRect(Closed(s), shadow, false);
    const int a = CombineZoom(4, m_data.Zoom);
    // At a zoom where the margin shrinks to zero the box stays without a sign.
    if (a <= 0)
        return;
    const int midX = (s.Left + s.Right) / 2;
    const int midY = (s.Top + s.Bottom) / 2;
    // The strokes are two pixels thick. In a square from 0 to 16 with a margin of 4, this one
    // covers x 4 to 11 and y 7 to 8.
    m_canvas->FillRect(TRect{s.Left + a, midY - 1, s.Right - a - 1, midY}, ssBlack);
    if (plus) {
        m_canvas->FillRect(TRect{midX - 1, s.Top + a, midX, s.Bottom - a - 1}, ssBlack);
        return;
    }
    // A minus closes the group whose bar ends at the item before: the bar
    // reaches the button from the item's start.
    if (!rows && s.Left > brick.Left + 1)
        m_canvas->FillRect(TRect{brick.Left, midY - 1, s.Left - 1, midY}, ssBlack);
    else if (rows && s.Top > brick.Top + 1)
        m_canvas->FillRect(TRect{midX - 1, brick.Top, midX, s.Top - 1}, ssBlack);
}

// Paints one band, rows or columns: background, level buttons, then the bars and group buttons of
// each visible item. The levels come from the sheet's header, the positions from the header
// bricks.
void TssSheetPainter::PaintOutlineBand(bool rows)
{
    const TssOutlineInfoData& o = rows ? m_data.RowOutline : m_data.ColOutline;
    if (o.LevelCount == 0)
        return;
    const TssColor shadow = FromQColor(SystemColors().ButtonShadow);
    m_canvas->FillRect(Closed(o.Area), m_data.HeaderColor);
    // Set before the level buttons, whose numbers are drawn with the canvas's current font and
    // colour.
    m_canvas->SelectFontHandle(m_workbook.HeaderPaintFont, true);
    m_canvas->SetTextColor(m_data.HeaderTextColor);
    if (m_data.HeadersVisible) {
        // The level buttons' box: edged across the band's direction.
        const TRect& box = o.ButtonBox;
        if (RectWidth(box) > 0 && RectHeight(box) > 0) {
            if (rows) {
                m_canvas->FillRect(TRect{box.Left, box.Top, box.Right - 1, box.Top}, shadow);
                m_canvas->FillRect(TRect{box.Left, box.Bottom - 1, box.Right - 1, box.Bottom - 1}, shadow);
            } else {
                m_canvas->FillRect(TRect{box.Left, box.Top, box.Left, box.Bottom - 1}, shadow);
                m_canvas->FillRect(TRect{box.Right - 1, box.Top, box.Right - 1, box.Bottom - 1}, shadow);
            }
        }
        for (size_t k = 0; k < o.Buttons.size(); ++k) {
            m_canvas->FrameRect(Closed(o.Buttons[k]), shadow, false);
            m_canvas->DrawCenteredText(QString::number(k + 1), Closed(o.Buttons[k]));
        }
    }
    const TssSheetHeader& header = rows ? m_sheet->RowHeader() : m_sheet->ColHeader();
    const int s = CombineZoom(16, m_data.Zoom);
    const int count = rows ? m_data.UsedRows : m_data.UsedCols;
    for (int i = 1; i < count; ++i) {
        const TssInfoBrick& b = rows ? m_data.Brick(0, i) : m_data.Brick(i, 0);
        const int index = rows ? b.Row : b.Col;
        const int level = header.GetOutlineLevel(index);
        // Taken from the item before in the sheet, not from the brick before, so that a group
        // which began above or left of the view gets no false start tick.
        const int prevLevel = index > 0 ? header.GetOutlineLevel(index - 1) : 0;
        const TRect& r = b.CellRect;
        // One bar per level the item belongs to, with a tick where a group starts.
        for (int k = 0; k < level; ++k) {
            const int mid = OutlineLevelMiddle(o, rows, s, k);
            if (rows) {
                m_canvas->FillRect(TRect{mid - 1, r.Top, mid, r.Bottom - 1}, ssBlack);
                // Level k starts here if the item before did not reach it. Going from level 1 to 2
                // draws two bars, with a tick on the second alone: 1 <= 1 holds, 1 <= 0 does not.
                if (prevLevel <= k)
                    m_canvas->FillRect(TRect{mid - 1, r.Top, mid + 4, r.Top + 1}, ssBlack);
            } else {
                m_canvas->FillRect(TRect{r.Left, mid - 1, r.Right - 1, mid}, ssBlack);
                if (prevLevel <= k)
                    m_canvas->FillRect(TRect{r.Left, mid - 1, r.Left + 1, mid + 4}, ssBlack);
            }
        }
        TRect square;
        bool plus = false;
        // `square` and `plus` are used only when the call reports a button for this item.
        if (OutlineGroupButton(m_data, header, rows, i, square, plus))
            PaintGroupButton(square, plus, r, rows);
    }
}

void TssSheetPainter::PaintOutline()
{
    if (m_data.ColOutline.LevelCount == 0 && m_data.RowOutline.LevelCount == 0)
        return;
    // The headers are still cut out of the clip from PaintCells; the bands are drawn without it.
    m_canvas->Painter()->setClipping(false);
    PaintOutlineBand(false);
    PaintOutlineBand(true);
}

void TssSheetPainter::PaintFrozenLines()
{
    QPainter& p = *m_canvas->Painter();
    p.setClipping(false);
    const TRect& g = m_data.GridRect;
    // Frozen is a pair of bits: 1 for columns, with a vertical line, and 2 for rows, with a
    // horizontal one; 3 draws both. The lines start at 0 rather than at the grid, so they also
    // cross the headers, and being last they lie over the drawings.
    if (m_data.Frozen & 1)
        m_canvas->FillRect(TRect{m_data.SplitX, 0, m_data.SplitX, g.Bottom - 1}, ssBlack);
    if (m_data.Frozen & 2)
        m_canvas->FillRect(TRect{0, m_data.SplitY, g.Right - 1, m_data.SplitY}, ssBlack);
}
