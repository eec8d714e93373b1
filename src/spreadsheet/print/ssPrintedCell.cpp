/*
 * Paints a printed spreadsheet cell through separate calls for background, content and borders.
 * DrawContent draws an icon, then tries an in-cell control, and falls back to text, which goes
 * either to the engine's own text drawing or through the sheet's canvas wrapper.
 * CalcDoubleLineJoins has to run before the borders are painted: it reads the neighbours through
 * the grid adapter and packs corner flags and sizes into two words, from which the border painter
 * shapes its polygons. Overflow distances set from outside widen the rectangle TextRect returns.
 */
#include "spreadsheet/print/ssPrintedCell.h"

#include "spreadsheet/paint/ssCellControls.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssListener.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

TRect ToTRect(const QRectF& r)
{
    return MakeRect(int(std::lround(r.left())), int(std::lround(r.top())), int(std::lround(r.right())),
                    int(std::lround(r.bottom())));
}

QRectF ToQRectF(const TRect& r) { return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)); }

// Line units of a side on each side of its edge line.
int OuterExtent(int thickness) { return thickness / 2; }
// With OuterExtent this splits a line around its centre unit: thickness 3 gives 1 outside and 1
// inside, thickness 2 gives 1 and 0. An absent side has thickness 0, and -1 / 2 truncates to 0, so
// it takes no room.
int InnerExtent(int thickness) { return (thickness - 1) / 2; }

// A side of a cell that may be null at the grid's edge. The tests answer false and the thickness 0
// then, so a corner can list its four edges without checking each one first.
struct TEdgeRef {
    const TdxReportCellSSString* Cell;
    int Side;
    bool Present() const { return Cell && Cell->HasSide(Side); }
    bool Double() const { return Cell && Cell->IsDoubleSide(Side); }
    int Thickness() const { return Present() ? Cell->SidePattern(Side).Thickness() : 0; }
};

} // namespace

// Gives null without a grid and for a grid cell of another class. Neighbor asks for column or row
// -1 at the edges, so the bounds check is left to the grid's own Cell.
TdxReportCellSSString* TdxPSGridCellsAdapter::Cell(int col, int row) const
{
    return m_grid ? dynamic_cast<TdxReportCellSSString*>(m_grid->Cell(col, row)) : nullptr;
}

TdxReportCellSSString* TdxPSGridCellsAdapter::Neighbor(int col, int row, int side) const
{
    switch (side) {
    case 0: return Cell(col - 1, row);
    case 1: return Cell(col, row - 1);
    case 2: return Cell(col + 1, row);
    case 3: return Cell(col, row + 1);
    default: return nullptr;
    }
}

double TdxPSGridCellsAdapter::ColWidth(int col) const
{
    if (!m_grid || col < 0 || col >= m_grid->ColCount())
        return 0;
    return m_grid->ColWidths[size_t(col)];
}

// ---------------------------------------------------------------------------

void TdxReportCellSSString::CalcDoubleLineJoins(const TdxPSGridCellsAdapter& adapter, int col, int row)
{
    // The result depends on the neighbours' Sides as they stand now, so the cells around must be
    // built, and sides under overflowing text cleared, before this runs. A null neighbour counts
    // as having no edges.
    const TdxReportCellSSString* l = adapter.Neighbor(col, row, 0);
    const TdxReportCellSSString* t = adapter.Neighbor(col, row, 1);
    const TdxReportCellSSString* r = adapter.Neighbor(col, row, 2);
    const TdxReportCellSSString* b = adapter.Neighbor(col, row, 3);
    auto dbl = [](const TdxReportCellSSString* c, int side) { return c && c->IsDoubleSide(side); };

    // 1. Corner flags: which perpendicular edge meeting each polygon corner is double.
    const bool flags[4][4] = {
        {dbl(l, 1), dbl(this, 1), dbl(this, 3), dbl(l, 3)},
        {dbl(t, 0), dbl(t, 2), dbl(this, 2), dbl(this, 0)},
        {dbl(this, 1), dbl(r, 1), dbl(r, 3), dbl(this, 3)},
        {dbl(this, 0), dbl(this, 2), dbl(b, 2), dbl(b, 0)},
    };
    // Four bits a side, at side * 4 + corner: the right side's second corner is bit 2 * 4 + 1 = 9.
    // A side that is not double leaves its bits at 0.
    DoubleLineCorners = 0;
    for (int side = 0; side < 4; ++side) {
        if (!IsDoubleSide(side))
            continue;
        for (int k = 0; k < 4; ++k)
            if (flags[side][k])
                DoubleLineCorners |= 1u << (side * 4 + k);
    }

    // 2. Corner sizes: where edges of different kinds meet, the cell's sides
    // that do not win step back from the corner.
    DoubleLineCornerSizes = 0;
    // A corner where up to four edges meet: the cell's own two sides and the neighbours' sides
    // that continue them.
    struct TCorner {
        TEdgeRef Edges[4];
        // The cell's two sides at the corner with the end they meet it at.
        int OwnSides[2];
        int OwnEnds[2];
        // The neighbour across each own side.
        const TdxReportCellSSString* Across[2];
    };
    // Clockwise from the top left. The order of the edges matters on a full tie: with equal weight
    // and colour the first one listed stays dominant, and that may be a neighbour's.
    const TCorner corners[4] = {
        {{{l, 1}, {t, 0}, {this, 1}, {this, 0}}, {1, 0}, {0, 0}, {t, l}},
        {{{this, 1}, {t, 2}, {r, 1}, {this, 2}}, {1, 2}, {1, 0}, {t, r}},
        {{{this, 3}, {this, 2}, {r, 3}, {b, 2}}, {3, 2}, {1, 1}, {b, r}},
        {{{l, 3}, {this, 0}, {this, 3}, {b, 0}}, {3, 0}, {0, 1}, {b, l}},
    };
    for (const TCorner& corner : corners) {
        int present = 0, doubles = 0;
        bool oneColour = true;
        QColor colour;
        const TEdgeRef* dominant = nullptr;
        for (const TEdgeRef& e : corner.Edges) {
            if (!e.Present())
                continue;
            const QColor c = e.Cell->SideColors[size_t(e.Side)];
            if (present == 0)
                colour = c;
            else if (c != colour)
                oneColour = false;
            ++present;
            if (e.Double())
                ++doubles;
            // A single line beats a double one, then the greater weight wins, then the smaller RGB
            // number: at equal weight black (0x000000) beats red (0xFF0000).
            if (!dominant) {
                dominant = &e;
            } else if (!e.Double()) {
                if (dominant->Double()) {
                    dominant = &e;
                } else {
                    const int w = e.Cell->SidePattern(e.Side).Weight();
                    const int dw = dominant->Cell->SidePattern(dominant->Side).Weight();
                    const QRgb ec = c.rgb() & 0xFFFFFF;
                    const QRgb dc = dominant->Cell->SideColors[size_t(dominant->Side)].rgb() & 0xFFFFFF;
                    if (w > dw || (w == dw && ec < dc))
                        dominant = &e;
                }
            }
        }
        // Edges of one colour that are all double or all single run into each other without a
        // visible seam, so the sizes stay 0 and nothing steps back.
        if (present == 0 || ((doubles == present || doubles == 0) && oneColour))
            continue;
        for (int k = 0; k < 2; ++k) {
            const int side = corner.OwnSides[k];
            if (!HasSide(side))
                continue;
            bool kept;
            // With two or more double edges at the corner the cell's double sides run through and
            // its single ones step back. Otherwise the dominant edge alone runs through; when it
            // belongs to a neighbour, both of the cell's sides step back.
            if (doubles >= 2)
                kept = IsDoubleSide(side);
            else
                kept = dominant && dominant->Cell == this && dominant->Side == side;
            if (kept)
                continue;
            // The perpendicular side is the cell's other side at this corner.
            const int perp = corner.OwnSides[1 - k];
            // The side across the corner continues the perpendicular line, so the larger inner
            // half of the two counts. Thickness 3 for both gives 1 + max(1, 1) = 2 line units; the
            // cap of 3 is the most that two bits hold.
            const int perpThickness = TEdgeRef{this, perp}.Thickness();
            const int acrossThickness = TEdgeRef{corner.Across[k], perp}.Thickness();
            const int size = std::min(3, OuterExtent(perpThickness) +
                                             std::max(InnerExtent(perpThickness), InnerExtent(acrossThickness)));
            // Two bits for each end of each side: the right side's bottom end starts at bit (2 * 2
            // + 1) * 2 = 10. CornerSize reads with the same formula.
            const int shift = (side * 2 + corner.OwnEnds[k]) * 2;
            DoubleLineCornerSizes = (DoubleLineCornerSizes & ~(3u << shift)) | (uint32_t(size) << shift);
        }
    }
}

// ---------------------------------------------------------------------------

QPolygonF TdxPSCellPatternsBorderPainter::SidePolygon(int side, const QRectF& rect, double lw, bool pdfCanvas) const
{
    const TdxReportCellSSString& c = m_cell;
    const double th = c.SidePattern(side).Thickness() * lw;
    const bool vertical = side == 0 || side == 2;
    const double startCut = c.CornerSize(side, 0) * lw;
    const double endCut = c.CornerSize(side, 1) * lw;
    QRectF box;
    // The side is centred on the rectangle's edge and reaches half a line unit past both ends
    // before the cuts. With lw 1, thickness 3 and a start cut of 2, the left side of a rectangle
    // from (10, 20) to (110, 40) covers x 8.5 to 11.5 and y 21.5 to 40.5.
    if (vertical) {
        const double x = side == 0 ? rect.left() : rect.right();
        box = QRectF(QPointF(x - th / 2, rect.top() - lw / 2 + startCut), QPointF(x + th / 2, rect.bottom() + lw / 2 - endCut));
    } else {
        const double y = side == 1 ? rect.top() : rect.bottom();
        box = QRectF(QPointF(rect.left() - lw / 2 + startCut, y - th / 2), QPointF(rect.right() + lw / 2 - endCut, y + th / 2));
    }
    // The polygon's corners are in the order of each side's corner flags: left side
    // (outer-top, inner-top, inner-bottom, outer-bottom), top (outer-left, outer-right,
    // inner-right, inner-left), right (inner-top, outer-top, outer-bottom, inner-bottom),
    // bottom (inner-left, inner-right, outer-right, outer-left).
    QPointF p[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    // Flagged corners move along the side, never across it, which slants the end where another
    // double line meets it. Thickness 3 at lw 1 moves a corner by 2, and by 1 on a PDF canvas.
    if (c.IsDoubleSide(side)) {
        const double cut = lw * (c.SidePattern(side).Thickness() - 1) * (pdfCanvas ? 0.5 : 1.0);
        for (int k = 0; k < 4; ++k) {
            if (!c.CornerFlag(side, k))
                continue;
            QPointF& pt = p[k];
            // Comparing doubles exactly works here because the points were taken from this same
            // box and each one is moved once at most.
            const bool atStart = vertical ? (pt.y() == box.top()) : (pt.x() == box.left());
            if (vertical)
                pt.ry() += atStart ? cut : -cut;
            else
                pt.rx() += atStart ? cut : -cut;
        }
    }
    return QPolygonF({p[0], p[1], p[2], p[3]});
}

// The pattern is given a background besides the line's colour. A transparent cell paints no fill
// of its own, so what lies behind its lines is the window's colour and not ContentBkColor.
void TdxPSCellPatternsBorderPainter::DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    const TdxReportCellSSString& c = m_cell;
    const QColor background = c.Transparent ? info.WindowColor : c.ContentBkColor;
    for (int side = 0; side < 4; ++side) {
        if (!c.HasSide(side))
            continue;
        const QPolygonF polygon = SidePolygon(side, rect, info.LineThickness, info.PdfCanvas);
        c.SidePattern(side).Fill(*info.Painter, polygon, c.SideColors[size_t(side)], background, side == 0 || side == 2,
                                 info.LineThickness);
    }
}

// ---------------------------------------------------------------------------

void TdxReportCellSSString::DrawBackground(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    if (!Transparent) {
        if (Pattern->IsSolid())
            info.Painter->fillRect(rect, info.FillColor(Color));
        else
            info.Painter->fillRect(rect, Pattern->Brush(info.FillColor(Color), info.FillColor(ContentBkColor)));
    }
    // The cells covered by a merged area keep their fill but draw no data bar: the area's own cell
    // draws it once, across the whole area.
    if (Flag(ssfHeading) || (Flag(ssfInMergedArea) && !MergedAreaCell))
        return;
    if (DisplayInfo.HasDataBar)
        TssMFCRessources::DrawDataBar(DisplayInfo, *info.Painter, ToTRect(rect));
}

// Applies the overflow first, then the icon, then the margins. An icon takes precedence over a run
// to the left: with the left edge at 100, OverflowLeft 30 and the text start at 116, the text
// begins at 116 plus the margin, not at 70.
QRectF TdxReportCellSSString::TextRect(const QRectF& rect) const
{
    QRectF r = rect.adjusted(-OverflowLeft, 0, OverflowRight, 0);
    if (DisplayInfo.HasIcon && !Flag(ssfHeading)) {
        TssMFCCellResult result = DisplayInfo;
        TRect icon;
        int textStart = int(rect.left());
        TssMFCRessources::GetIconRect(ToTRect(rect), result, icon, false, int(rect.height()), textStart);
        if (RectWidth(icon) > 0)
            r.setLeft(std::max(r.left(), double(textStart)));
    }
    return r.adjusted(TextMargin, 0, -TextMargin, 0);
}

bool TdxReportCellSSString::NeedsWrapper() const
{
    return !Flag(ssfHeading) && (StyleHorzAlign == haJustify || Rotation != 0 || Indent > 0);
}

void TdxReportCellSSString::DrawThroughWrapper(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    // The wrapper sets the painter up as a canvas of its own (an opaque
    // background among it): the cells printed after this one find it as it was.
    info.Painter->save();
    // A guard rather than a call at the end, so that the painter is also restored when layout or
    // drawing throws.
    const auto restore = qScopeGuard([&info] { info.Painter->restore(); });
    TssCanvasWrapper wrapper;
    wrapper.Attach(info.Painter);
    QFont font = info.DeviceFont(WrapperFont);
    TssFontRec rec;
    rec.Handle = font;
    rec.Rotation = Rotation;
    rec.LineHeight = uint16_t(QFontMetrics(font).height());
    // Takes TextRect's margin back off and uses a fixed inset of 2 on all four sides instead.
    TRect r = ToTRect(TextRect(rect).adjusted(-TextMargin + 2, 2, TextMargin - 2, -2));
    if (Indent > 0) {
        // Indent counts average character widths: 2 steps of 7 units take 14 off the left.
        // Justified text loses that much on both sides, centred text on neither.
        const int step = Indent * QFontMetrics(font).averageCharWidth();
        if (StyleHorzAlign == haLeft || StyleHorzAlign == haJustify || StyleHorzAlign == haGeneral)
            r.Left += step;
        if (StyleHorzAlign == haRight || StyleHorzAlign == haJustify)
            r.Right -= step;
    }
    TssTextParameters params;
    const bool wrap = Multiline || StyleHorzAlign == haJustify;
    uint8_t horz = StyleHorzAlign;
    // General alignment names no side, so it is resolved from HorzAlign, the alignment the
    // engine's own text drawing uses.
    if (horz == haGeneral)
        horz = (HorzAlign & Qt::AlignRight) ? haRight : (HorzAlign & Qt::AlignHCenter) ? haCenter : haLeft;
    wrapper.LayoutText(Text, r, true, &rec, params, wrap, StyleVertAlign, horz);
    params.TextColor = int32_t(FromQColor(TextColor));
    wrapper.DrawText(r, params);
    wrapper.Detach();
}

// True means the cell is dealt with and DrawContent must not print its text; false lets the text
// print. PrintedKind is set only where a control was drawn or laid out.
bool TdxReportCellSSString::DrawControl(const TdxPSRenderInfo& info, const QRectF& content) const
{
    if (EditorKind != 5 && EditorKind != 6 && EditorKind != 7 && EditorKind != 9)
        return false;
    if (!Sheet || (Flag(ssfInMergedArea) && !MergedAreaCell))
        return false;
    TssWorkbook* workbook = Sheet->Workbook();
    if (!workbook)
        return false;
    // While the listener's events are disabled the host is not asked, and the cell prints neither
    // control nor text, since true is returned.
    if (const TssListener* listener = workbook->Listener(); listener && listener->EventsDisabled())
        return true;
    const TssPoint at = ssPoint(SheetCol, SheetRow);
    auto ask = [&](auto fallback, auto question) {
        return AskHost<IssCellContentHost>(*workbook, fallback, question);
    };
    QPainter& p = *info.Painter;
    const TRect cell = ToTRect(content.adjusted(2, 2, -2, -2));
    // A negative FontIndex means no pooled font, so the painter's current one serves for the
    // captions.
    const QFont font = FontIndex >= 0 ? info.DeviceFont(info.Fonts->Get(FontIndex)) : p.font();
    auto caption = [&](const TRect& r, const QString& text) {
        p.save();
        p.setFont(font);
        p.setPen(TextColor);
        p.drawText(ToQRectF(r), int(Qt::AlignLeft | Qt::AlignVCenter), text);
        p.restore();
    };
    switch (EditorKind) {
    case 5: {
        const TssListItems items =
            ask(TssListItems{}, [&](IssCellContentHost& host) { return host.ListItems(Sheet, at); });
        const TssButtonText text =
            ask(TssButtonText{}, [&](IssCellContentHost& host) { return host.ButtonText(Sheet, at); });
        const QStringList& captions = items.Captions;
        TssButtonTextLayout layout;
        CalcButtonListLayout(cell, int(captions.size()), text.Columns, 1.0, layout);
        // Bounded by both lists, since the layout may hold fewer places than there are captions.
        for (size_t i = 0; i < layout.size() && i < size_t(captions.size()); ++i) {
            DrawRadioButton(p, layout[i].Button, int(i) == items.Selected, false);
            caption(layout[i].Caption, captions[qsizetype(i)]);
        }
        PrintedKind = 5;
        return true;
    }
    case 7: {
        const TssCheckText check =
            ask(TssCheckText{}, [&](IssCellContentHost& host) { return host.CheckText(Sheet, at); });
        TssButtonTextLayout layout;
        CalcCheckBoxLayout(cell, StyleHorzAlign, 1.0, layout);
        // An empty layout draws nothing, yet the cell still counts as a printed check box and its
        // text stays out.
        if (!layout.empty()) {
            DrawCheckBox(p, layout[0].Button, check.Checked, false);
            if (RectWidth(layout[0].Caption) > 0)
                caption(layout[0].Caption, check.Caption);
        }
        PrintedKind = 7;
        return true;
    }
    case 9: {
        const TssScrollValues bar =
            ask(TssScrollValues{}, [&](IssCellContentHost& host) { return host.ScrollValues(Sheet, at); });
        // The scroll bar fills the whole content rectangle; the controls above use the one inset
        // by 2.
        TssScrollBarLayout layout;
        CalcScrollBarLayout(ToTRect(content), bar.Vertical, bar.Minimum, bar.Maximum, bar.Position, 1.0, layout);
        DrawScrollBarButtons(p, bar.Vertical, 0, layout, false);
        PrintedKind = 9;
        return true;
    }
    default:
        // Image cells draw through the link's host; without one they print their text.
        if (!OnPrintImages || !OnPrintImages(info, *this, content))
            return false;
        PrintedKind = 6;
        return true;
    }
}

void TdxReportCellSSString::DrawContent(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    // Reset on every call, so that a text fallback after an earlier print does not keep the old
    // control's kind.
    PrintedKind = 0;
    if (!Flag(ssfHeading) && DisplayInfo.HasIcon && !(Flag(ssfInMergedArea) && !MergedAreaCell)) {
        TssMFCCellResult result = DisplayInfo;
        TRect icon;
        int textStart = 0;
        const TRect cell = ToTRect(rect);
        TssMFCRessources::GetIconRect(cell, result, icon, false, int(rect.height()), textStart);
        if (RectWidth(icon) > 0)
            TssMFCRessources::DrawIcon(result, *info.Painter, cell, icon);
    }
    // A control that fails does not return: after either catch the code goes on to the text below.
    try {
        if (DrawControl(info, rect))
            return;
    } catch (const std::exception& e) {
        // The host failed on this cell: the page goes on with the cell's text.
        if (OnError)
            OnError(QString::fromUtf8(e.what()));
    } catch (...) {
        if (OnError)
            OnError(QStringLiteral("unknown error"));
    }
    if (NeedsWrapper())
        DrawThroughWrapper(info, rect);
    else
        DrawText(info, TextRect(rect));
}

void TdxReportCellSSString::DrawBorders(const TdxPSRenderInfo& info, const QRectF& rect) const
{
    // Headings have plain borders in BorderColor and no corner data, so the base class draws them.
    if (Flag(ssfHeading)) {
        TdxReportCellString::DrawBorders(info, rect);
        return;
    }
    TdxPSCellPatternsBorderPainter(*this).DrawBorders(info, rect);
}

// TextRect adds these distances to a rectangle in the scaled units, so they must be scaled by the
// same ratio as the grid.
void TdxReportCellSSString::ScaleBy(double ratio)
{
    OverflowLeft *= ratio;
    OverflowRight *= ratio;
}
