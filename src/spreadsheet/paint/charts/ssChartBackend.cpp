/*
 * Draws chart primitives on a surface borrowed between BeginDraw and EndDraw. Most shapes build a
 * figure (path, bounding rectangle and, for some, points) and pass it to Paint, which makes a
 * brush and a pen from the fill and line styles, then fills and strokes. Line groups and the
 * shaded ball go to the surface directly, markers are composed from the other shapes, and text
 * with its optional box ends in DrawTextInBox. Antialiasing and the transform are state of the
 * surface shared by all calls, so a primitive that changes them puts them back.
 */
#include "spreadsheet/paint/charts/ssChartBackend.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/paint/charts/ssChartSurface.h"

#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssChartBackend");

double Degrees(double radians)
{
    // Turns the radians used by the callers into the degrees that QPainterPath's arc calls expect.
    return ChartFinite(radians) * 180.0 / std::numbers::pi;
}

// Edges to x, y, width, height; a width or height beyond 32 bits raises
// EChartNumberError.
QRect GdipRect(const TRect& r)
{
    // The subtraction runs in double so that it cannot overflow itself: edges of -2000000000 and
    // 2000000000 give 4000000000, which ChartTrunc then refuses.
    return QRect(r.Left, r.Top, ChartTrunc(double(r.Right) - r.Left), ChartTrunc(double(r.Bottom) - r.Top));
}

} // namespace

TssChartBackendGdip::~TssChartBackendGdip()
{
    if (m_surface)
        EndDraw();
}

void TssChartBackendGdip::BeginDraw(IssChartSurface& surface)
{
    // Drawings do not nest: EndDraw has to come before the next BeginDraw. The surface is not
    // owned and must live until then.
    HX_ASSERT(m_surface == nullptr, kModule, __LINE__);
    m_surface = &surface;
    m_surface->SetAntialiasing(true);
}

void TssChartBackendGdip::EndDraw()
{
    m_surface = nullptr;
}

void TssChartBackendGdip::CheckAttached() const
{
    // Guards the methods that touch the surface themselves; DrawPie, DrawCurve, DrawPolygon and
    // DrawRingSector rely on the same check in Paint.
    HX_ASSERT(m_surface != nullptr, kModule, __LINE__);
}

bool TssChartBackendGdip::SetSmoothing(bool on)
{
    CheckAttached();
    // Answers the previous setting, so that a caller can restore it afterwards.
    return m_surface->SetAntialiasing(on);
}

bool TssChartBackendGdip::Paint(TssChartFigure& figure, const QRect& bounds, IDefaultBorderStyleProvider* provider,
                                TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
                                const QString& fillOperation, const QString& strokeOperation)
{
    CheckAttached();
    // The outline is handed over only when one of the two fills asks for it; otherwise `bounds`
    // alone places the brush.
    const bool needsPath = (fill && fill->NeedsShapePath()) || (lineFill && lineFill->NeedsShapePath());
    const QPainterPath* shapePath = needsPath ? &figure.Path : nullptr;
    bool painted = false;
    TssChartBrush brush;
    // Open figures (lines, curves) are never filled, even when a fill is given. The fill goes
    // first so that the outline lies on top of it.
    if (fill && !figure.Open && CreateFillBrush(*fill, bounds, shapePath, brush)) {
        painted = true;
        figure.Operation = fillOperation;
        m_surface->Fill(figure, brush);
    }
    // Reuses `brush`, which is fine only because the fill has already been drawn. A line needs
    // both its fill, for the colour, and its style, for the pen.
    if (lineFill && line && CreateFillBrush(*lineFill, bounds, shapePath, brush)) {
        // Set before the pen is made: a line with a brush but no pen still counts as painted, and
        // DrawSegments answers the same way.
        painted = true;
        TssChartPen pen;
        if (CreateLinePen(*line, provider, brush.Brush, pen)) {
            figure.Operation = strokeOperation;
            m_surface->Stroke(figure, pen);
        }
    }
    return painted;
}

bool TssChartBackendGdip::DrawLine(int x1, int y1, int x2, int y2, IDefaultBorderStyleProvider* provider,
                                   TssShapeFillStyle* lineFill, TssShapeLineStyle* line)
{
    HX_ASSERT(lineFill != nullptr && line != nullptr, kModule, __LINE__);
    CheckAttached();
    TssChartFigure figure;
    figure.Path.moveTo(x1, y1);
    figure.Path.lineTo(x2, y2);
    figure.Points = QPolygonF{QPointF(x1, y1), QPointF(x2, y2)};
    figure.Rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
    figure.Open = true;
    // Horizontal and vertical lines stay sharp.
    const bool straight = x1 == x2 || y1 == y2;
    // `previous` matters only for straight lines; slanted ones leave the surface's setting alone.
    const bool previous = straight ? m_surface->SetAntialiasing(false) : true;
    // May have no width or height: a line from (10, 5) to (60, 5) gives bounds of 50 by 0.
    const QRect bounds = figure.Rect.toAlignedRect();
    const bool painted = Paint(figure, bounds, provider, nullptr, lineFill, line, QString(), QStringLiteral("DrawLine"));
    if (straight)
        m_surface->SetAntialiasing(previous);
    return painted;
}

bool TssChartBackendGdip::DrawSegments(const std::vector<QLineF>& segments, const QRect& bounds,
                                       IDefaultBorderStyleProvider* provider, TssShapeFillStyle* lineFill,
                                       TssShapeLineStyle* line)
{
    HX_ASSERT(lineFill != nullptr && line != nullptr, kModule, __LINE__);
    CheckAttached();
    if (segments.empty())
        return false;
    // One brush and one pen serve all segments, made over the bounds of the whole group, so a
    // gradient runs across the group instead of starting anew on each segment. The segments
    // enclose no area, so the rectangle of the bounds stands in for the shape path.
    TssChartBrush brush;
    TssChartFigure boundsFigure;
    boundsFigure.Path.addRect(bounds);
    if (!CreateFillBrush(*lineFill, bounds, lineFill->NeedsShapePath() ? &boundsFigure.Path : nullptr, brush))
        return false;
    TssChartPen pen;
    if (!CreateLinePen(*line, provider, brush.Brush, pen))
        return true;
    for (const QLineF& s : segments) {
        TssChartFigure figure;
        figure.Operation = QStringLiteral("DrawLine");
        figure.Path.moveTo(s.p1());
        figure.Path.lineTo(s.p2());
        figure.Points = QPolygonF{s.p1(), s.p2()};
        figure.Rect = QRectF(s.p1(), s.p2()).normalized();
        figure.Open = true;
        m_surface->Stroke(figure, pen);
    }
    return true;
}

bool TssChartBackendGdip::DrawRectangle(const TRect& edges, IDefaultBorderStyleProvider* provider,
                                        TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
                                        bool smoothing)
{
    CheckAttached();
    QRect r = GdipRect(edges);
    // Empty or inverted edges still show as one pixel, counted from the left or top edge: 10, 20,
    // 50, 20 becomes 40 by 1. DrawEllipse, in contrast, draws nothing for such edges.
    if (r.width() <= 0)
        r.setWidth(1);
    if (r.height() <= 0)
        r.setHeight(1);
    TssChartFigure figure;
    figure.Rect = r;
    figure.Path.addRect(r);
    // The caller chooses the smoothing: upright boxes pass false for sharp edges, a box turned
    // with its text passes true.
    const bool previous = m_surface->SetAntialiasing(smoothing);
    const bool painted = Paint(figure, r, provider, fill, line ? lineFill : nullptr, line,
                               QStringLiteral("FillRectangle"), QStringLiteral("DrawRectangle"));
    m_surface->SetAntialiasing(previous);
    return painted;
}

bool TssChartBackendGdip::DrawPie(const TRect& edges, IDefaultBorderStyleProvider* provider, double start,
                                  double sweep, TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                                  TssShapeLineStyle* line, const QRect& brushBounds)
{
    HX_ASSERT(fill != nullptr && lineFill != nullptr && line != nullptr, kModule, __LINE__);
    const QRect r = GdipRect(edges);
    TssChartFigure figure;
    figure.Rect = r;
    // Taken through QRectF to keep half pixels: a 5 by 5 square at 0 has its centre at 2.5, where
    // QRect's own centre would be 2. arcTo then adds the first radius and closeSubpath the second.
    figure.Path.moveTo(QRectF(r).center());
    figure.Path.arcTo(r, Degrees(start), Degrees(sweep));
    figure.Path.closeSubpath();
    // The brush follows `brushBounds`, not the pie's own rectangle, so the caller decides which
    // area a gradient spans.
    return Paint(figure, brushBounds, provider, fill, lineFill, line, QStringLiteral("FillPie"),
                 QStringLiteral("DrawPie"));
}

bool TssChartBackendGdip::PaintShadedBall(TssChartFigure& figure, const QRect& rect, TssShapeFillStyle* fill)
{
    auto* solid = dynamic_cast<TssSolidFill*>(fill);
    // Only a solid fill with a set colour can be shaded; on false nothing has been drawn and
    // DrawEllipse falls back to the ordinary fill.
    if (!solid || !solid->Color().IsSet())
        return false;
    TssXLColor surround = solid->Color();
    surround.AddSpreadsheetTint(-0.25);
    // Light from the upper left third: white there, the darkened colour at the rim.
    QRadialGradient g(QPointF(0.5, 0.5), 0.5, QPointF(double(rect.width() / 3) / std::max(1, rect.width()),
                                                      double(rect.height() / 3) / std::max(1, rect.height())));
    // Coordinates are fractions of the figure's bounding box, hence the divisions above: a width
    // of 10 puts the light at 10 / 3 = 3, that is 0.3. The std::max keeps a zero size from
    // dividing by zero.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.05, Qt::white);
    g.setColorAt(1, ArgbToQColor(surround.GetARGB()));
    figure.Operation = QStringLiteral("FillPath");
    m_surface->Fill(figure, {QBrush(g), false});
    return true;
}

bool TssChartBackendGdip::DrawEllipse(const TRect& edges, IDefaultBorderStyleProvider* provider,
                                      TssShapeFillStyle* fill, TssShapeFillStyle* lineFill, TssShapeLineStyle* line,
                                      bool sphere)
{
    HX_ASSERT(fill != nullptr && lineFill != nullptr && line != nullptr, kModule, __LINE__);
    CheckAttached();
    const QRect r = GdipRect(edges);
    if (r.width() <= 0 || r.height() <= 0)
        return false;
    TssChartFigure figure;
    figure.Rect = r;
    figure.Path.addEllipse(r);
    // The ball has already filled the figure, so Paint gets no fill and adds the outline only. The
    // answer is true whether or not an outline was drawn.
    if (sphere && PaintShadedBall(figure, r, fill)) {
        Paint(figure, r, provider, nullptr, lineFill, line, QString(), QStringLiteral("DrawEllipse"));
        return true;
    }
    return Paint(figure, r, provider, fill, lineFill, line, QStringLiteral("FillEllipse"),
                 QStringLiteral("DrawEllipse"));
}

bool TssChartBackendGdip::DrawCurve(const std::vector<QPointF>& points, int offset, int segments, double tension,
                                    IDefaultBorderStyleProvider* provider, TssShapeFillStyle* lineFill,
                                    TssShapeLineStyle* line, const QRect& bounds)
{
    HX_ASSERT(lineFill != nullptr && line != nullptr, kModule, __LINE__);
    if (points.size() < 2)
        return false;
    const int n = int(points.size());
    // Out-of-range requests are cut to the points there are: with 5 points, offset 3 and 4
    // segments, one segment remains.
    offset = std::clamp(offset, 0, n - 1);
    segments = std::clamp(segments, 0, n - 1 - offset);
    // A cardinal spline as Béziers: the tangent at a point is the chord of
    // its neighbours times the tension.
    auto at = [&points, n](int i) { return points[std::size_t(std::clamp(i, 0, n - 1))]; };
    // A Bézier control point lies a third of the tangent away from its end. With x values 0, 30,
    // 60 and tension 0.5, k is 1/6 and the first segment gets controls at 5 and 20. At either end
    // of the list `at` repeats the end point as its own neighbour; points outside the drawn range
    // but inside the list still shape the tangents.
    const double k = tension / 3.0;
    TssChartFigure figure;
    figure.Open = true;
    figure.Path.moveTo(at(offset));
    for (int i = offset; i < offset + segments; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) * k;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) * k;
        // Without tension the Bézier is the chord itself: as a line, a lone segment takes the painter's own line
        // drawing (the same pixels, without flattening a curve), which long series lines need.
        if (tension == 0)
            figure.Path.lineTo(at(i + 1));
        else
            figure.Path.cubicTo(c1, c2, at(i + 1));
    }
    for (int i = offset; i <= offset + segments; ++i)
        figure.Points << at(i);
    // Measured from the path, because a curve can swing outside the points it passes through.
    figure.Rect = figure.Path.boundingRect();
    return Paint(figure, bounds, provider, nullptr, lineFill, line, QString(), QStringLiteral("DrawCurve"));
}

bool TssChartBackendGdip::DrawPolygon(const std::vector<QPointF>& points, IDefaultBorderStyleProvider* provider,
                                      const QRect& bounds, TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                                      TssShapeLineStyle* line)
{
    HX_ASSERT(fill != nullptr && lineFill != nullptr && line != nullptr, kModule, __LINE__);
    TssChartFigure figure;
    figure.Points = QPolygonF(QList<QPointF>(points.begin(), points.end()));
    // With the winding rule, parts of a self-crossing outline that are circled twice in the same
    // direction stay filled; the default odd-even rule would leave holes there.
    figure.Path.setFillRule(Qt::WindingFill);
    figure.Path.addPolygon(figure.Points);
    figure.Path.closeSubpath();
    figure.Rect = figure.Points.boundingRect();
    return Paint(figure, bounds, provider, fill, lineFill, line, QStringLiteral("FillPolygon"),
                 QStringLiteral("DrawPolygon"));
}

bool TssChartBackendGdip::DrawRingSector(const TRect& inner, const TRect& outer, double start, double sweep,
                                         IDefaultBorderStyleProvider* provider, TssShapeFillStyle* fill,
                                         TssShapeFillStyle* lineFill, TssShapeLineStyle* line)
{
    HX_ASSERT(fill != nullptr && lineFill != nullptr && line != nullptr, kModule, __LINE__);
    const QRectF a = GdipRect(inner);
    const QRectF b = GdipRect(outer);
    // The inner rectangle gives the centre for both arcs, and half the width serves as the radius
    // in every direction, so the two rectangles must be concentric squares.
    const QPointF c = a.center();
    const double ra = a.width() / 2;
    const double end = start + sweep;
    // Angles run counter-clockwise while y grows downwards, hence the minus: around (100, 100) a
    // radius of 20 at a quarter turn gives (100, 80).
    auto point = [&c](double r, double angle) { return QPointF(c.x() + r * std::cos(angle), c.y() - r * std::sin(angle)); };
    TssChartFigure figure;
    // The outline goes along the outer arc, in to the inner arc's end, back along it with the
    // sweep negated, and out to the start. Running the inner arc forwards would cross the outline
    // over itself.
    figure.Path.arcMoveTo(b, Degrees(start));
    figure.Path.arcTo(b, Degrees(start), Degrees(sweep));
    figure.Path.lineTo(point(ra, end));
    figure.Path.arcTo(a, Degrees(end), -Degrees(sweep));
    figure.Path.lineTo(point(b.width() / 2, start));
    figure.Path.closeSubpath();
    figure.Rect = figure.Path.boundingRect();
    return Paint(figure, figure.Rect.toAlignedRect(), provider, fill, lineFill, line, QStringLiteral("FillPath"),
                 QStringLiteral("DrawPath"));
}

bool TssChartBackendGdip::DrawMarker(TssMarkerSymbol symbol, int cx, int cy, float halfSize,
                                     IDefaultBorderStyleProvider* provider, TssShapeFillStyle* fill,
                                     TssShapeFillStyle* lineFill, TssShapeLineStyle* line, bool fillIsDefault,
                                     bool keepSize)
{
    const int h = ChartRound(halfSize);
    // The divisor grows with the marker but stops at 5, which sets how thick dashes and dots are:
    // a half size of 40 gives t = 8, one of 2 gives t = 0, and DrawRectangle then widens the empty
    // bar to one pixel. The 64-bit sum keeps h + 9 from overflowing.
    const int d = std::min(ChartDiv(std::int64_t(h) + 9, 10) + 2, 5);
    const int t = ChartTrunc(halfSize / d);
    // In doubles, so that a file's half size cannot overflow the edges.
    const double x = cx;
    const double y = cy;
    // Edges beyond 32 bits raise an error in ChartTrunc instead of wrapping round.
    auto edges = [](double l, double tp, double r, double b) {
        return TRect{ChartTrunc(l), ChartTrunc(tp), ChartTrunc(r), ChartTrunc(b)};
    };
    const TRect sq = edges(x - h, y - h, x + h, y + h);
    const QRect sqBounds = GdipRect(sq);
    const bool cross = symbol == TssMarkerSymbol::Plus || symbol == TssMarkerSymbol::Star || symbol == TssMarkerSymbol::X;
    // Plus, star and X are bare strokes without an area, so a fill that was set explicitly is
    // painted as a square behind them, outline included.
    if (cross && !fillIsDefault && fill && fill->FillKind() != TssFillKind::None)
        DrawRectangle(sq, provider, fill, lineFill, line, false);
    switch (symbol) {
    case TssMarkerSymbol::Circle:
        return DrawEllipse(sq, provider, fill, lineFill, line, false);
    case TssMarkerSymbol::Dash:
        return DrawRectangle(edges(x - h, y - t, x + h, y + t), provider, fill, lineFill, line, false);
    case TssMarkerSymbol::Diamond:
        return DrawPolygon({QPointF(x - h, y), QPointF(x, y + h), QPointF(x + h, y), QPointF(x, y - h)},
                           provider, sqBounds, fill, lineFill, line);
    case TssMarkerSymbol::Dot:
        // Half a dash: the bar runs from the centre to the right edge only.
        return DrawRectangle(edges(x, y - t, x + h, y + t), provider, fill, lineFill, line, false);
    case TssMarkerSymbol::Picture: {
        auto* picture = dynamic_cast<TssBlipFill*>(fill);
        if (!picture)
            return false;
        TRect r = sq;
        if (!keepSize) {
            // The picture is centred at its own scaled size. Halving drops an odd pixel, so a
            // width of 15 draws 14 wide.
            const int w2 = picture->GetScaledWidth() / 2;
            const int h2 = picture->GetScaledHeight() / 2;
            r = edges(x - w2, y - h2, x + w2, y + h2);
        }
        return DrawRectangle(r, provider, fill, lineFill, line, false);
    }
    case TssMarkerSymbol::Plus:
        return DrawSegments({QLineF(x, y - h, x, y + h), QLineF(x - h, y, x + h, y)}, sqBounds, provider, lineFill,
                            line);
    case TssMarkerSymbol::Square:
        return DrawRectangle(sq, provider, fill, lineFill, line, false);
    case TssMarkerSymbol::Star:
        return DrawSegments({QLineF(x - h, y - h, x + h, y + h), QLineF(x - h, y + h, x + h, y - h),
                             QLineF(x, y - h, x, y + h)},
                            sqBounds, provider, lineFill, line);
    case TssMarkerSymbol::Triangle:
        return DrawPolygon({QPointF(x - h, y + h), QPointF(x, y - h), QPointF(x + h, y + h)}, provider, sqBounds, fill,
                           lineFill, line);
    case TssMarkerSymbol::X:
        return DrawSegments({QLineF(x - h, y - h, x + h, y + h), QLineF(x - h, y + h, x + h, y - h)}, sqBounds,
                            provider, lineFill, line);
    default:
        return false;
    }
}

QFont TssChartBackendGdip::CreateFont(const TssChartFont* font, double zoom)
{
    // Axis labels are both measured and drawn with fonts made here, so the measured size fits the
    // text as long as the zoom is the same.
    if (font)
        return font->CreateFont(zoom);
    return TssChartFont(1000).CreateFont(zoom);
}

void TssChartBackendGdip::DrawBoxedText(const QString& text, const QRectF& layout, int flags, const QFont& font,
                                        const QBrush& brush, int rotation, double originX, double originY,
                                        TssShapeProperties* box)
{
    // Turned about the origin, the layout moved there.
    const QRectF moved(QPointF(originX, originY), layout.size());
    // For turned text only the size of `layout` counts, as its corner is moved to the origin;
    // without rotation the origin is ignored. Without a box all three styles are null and only
    // text is drawn.
    DrawTextInBox(text, rotation == 0 ? layout : moved, flags, font, brush, rotation, originX, originY,
                  box ? box->Fill() : nullptr, box ? box->LineFill() : nullptr, box ? box->Line() : nullptr);
}

void TssChartBackendGdip::DrawRotatedText(const QString& text, const QRectF& layout, int flags, const QFont& font,
                                          const QBrush& brush, int rotation, double x, double y,
                                          TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                                          TssShapeLineStyle* line)
{
    // Unlike DrawBoxedText, this leaves `layout` where it is: (x, y) is just the pivot, which may
    // lie anywhere relative to the text.
    DrawTextInBox(text, layout, flags, font, brush, rotation, x, y, fill, lineFill, line);
}

void TssChartBackendGdip::DrawTextInBox(const QString& text, const QRectF& layout, int flags, const QFont& font,
                                        const QBrush& brush, int rotation, double x, double y,
                                        TssShapeFillStyle* fill, TssShapeFillStyle* lineFill,
                                        TssShapeLineStyle* line)
{
    CheckAttached();
    const bool hasBox = fill || lineFill || line;
    auto drawBox = [&](const QRectF& r, bool smoothing) {
        if (!hasBox)
            return;
        // The four edges are rounded, not the size, so the box can be a pixel wider or narrower
        // than the layout.
        const TRect edges{ChartRound(r.left()), ChartRound(r.top()), ChartRound(r.right()), ChartRound(r.bottom())};
        DrawRectangle(edges, nullptr, fill, lineFill, line, smoothing);
    };
    if (rotation == 0) {
        drawBox(layout, false);
        m_surface->Text(text, layout, font, brush, flags);
        return;
    }
    QTransform t;
    // The pivot becomes the zero point and everything after turns about it: 2700000 / 60000 is 45
    // degrees, clockwise. The layout is therefore shifted by -x, -y below; a layout starting at
    // the pivot then starts at (0, 0).
    t.translate(x, y);
    t.rotate(rotation / 60000.0);
    m_surface->Transform(t);
    const QRectF moved = layout.translated(-x, -y);
    // Drawn under the transform, so the box turns with its text, and before the text so as not to
    // cover it.
    drawBox(moved, true);
    m_surface->Text(text, moved, font, brush, flags);
    // Without this, whatever is drawn next would be turned as well.
    m_surface->ResetTransform();
}
