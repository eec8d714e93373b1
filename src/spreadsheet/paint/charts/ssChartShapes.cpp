/*
 * Paints the parts of a chart from geometry computed beforehand and finds the data point under a
 * pixel. A shape keeps its coordinates and a pointer to its series, group or chart, and looks up
 * series or marker formatting anew at each drawing, while a text holds its own copies of font and
 * box styles. Drawing also records whether something was painted, and the hint text passes over
 * series shapes without that mark, so a chart must be drawn before it can be asked for a hint.
 * Label boxes come from two free functions that know only numbers; the text shape measures itself,
 * calls them and then lets a manual layout move the result.
 */
#include "spreadsheet/paint/charts/ssChartShapes.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ChartGeometry.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"

#include "common/base/ColorValue.h"
#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/model/cells/ssCell.h"

#include <QFontMetricsF>

#include <cmath>
#include <numbers>

namespace {

const QString kChartShapesModule = QStringLiteral("Spreadsheet/UssCharting");
const QString kShapesModule = QStringLiteral("Spreadsheet/UssChartShapes");

// A negative bubble's outline: 2.25 points.
constexpr std::int32_t NegativeBubbleLineEmu = 28575;

// Normalizing first lets a reversed bar be hit as well: edges 10 and 4 become 4 to 10, so x = 7 is
// inside. All four edges count as inside.
bool InsideRect(const TRect& r, int x, int y)
{
    const TRect n = NormalizeRect(r);
    return x >= n.Left && x <= n.Right && y >= n.Top && y <= n.Bottom;
}

// Integer arithmetic as the chart has always hit-tested its round shapes.
bool InsideCircleOf(const TRect& r, int x, int y)
{
    // The sums and squares are widened to 64 bits so that large coordinates do not overflow.
    // Halving drops the remainder: edges 0 and 101 give centre 50 and radius 50, so on the centre
    // row x = 100 still hits and x = 101 does not.
    const std::int64_t cx = (static_cast<std::int64_t>(r.Left) + r.Right) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(r.Top) + r.Bottom) / 2;
    // The radius comes from the width alone, so the rectangle has to be a square. A reversed one
    // is clamped to width 0, which leaves the centre pixel as the single hit.
    const std::int64_t width = std::max<std::int64_t>(0, static_cast<std::int64_t>(r.Right) - r.Left);
    const std::int64_t radius = width / 2;
    const std::int64_t dx = x - cx;
    const std::int64_t dy = y - cy;
    return radius * radius >= dx * dx + dy * dy;
}

double AngleAboutCentreOf(const TRect& r, int x, int y)
{
    const std::int64_t cx = (static_cast<std::int64_t>(r.Left) + r.Right) / 2;
    const std::int64_t cy = (static_cast<std::int64_t>(r.Top) + r.Bottom) / 2;
    // Pixel rows grow downwards, so the vertical difference is taken as cy - y: a pixel above the
    // centre gets a positive rise. The start and sweep it is compared with must follow the same
    // direction.
    return ChartArcTan2(static_cast<double>(cy - y), static_cast<double>(x - cx));
}

// The group supplies the default border for shapes painted in the style of a series point. Markers
// and vertical lines pass themselves instead, with their own default width and cap.
IDefaultBorderStyleProvider* ProviderOf(TssChartSeries* series) { return series->Group(); }

} // namespace

TssSeriesShape::TssSeriesShape(TssChartSeries* series, int pointIndex, TssChartLayer layer)
    : m_series(series), m_pointIndex(pointIndex)
{
    HX_ASSERT(series != nullptr, kChartShapesModule, __LINE__);
    const TssChartGraphic* group = series->Group();
    // A series without a group is keyed as if it belonged to group 0, so it sorts among that
    // group's series.
    m_key = ChartDrawingKey(layer, group ? group->GroupIndex() : 0, series->Order());
}

// The resolved record lives only for this call, so the callback must use the styles at once and
// keep no pointer to the record. The result of the callback becomes the shape's drawn mark.
// Because the template body stands in this source file, shapes defined elsewhere cannot
// instantiate it from the header.
template <typename Paint>
bool TssSeriesShape::WithPointStyles(int point, Paint paint)
{
    TssResolvedStyles styles;
    m_series->GetPointStyle(point, styles, false);
    try {
        const bool painted = paint(styles);
        TssChartSeries::ReleaseStyle(styles);
        return painted;
    } catch (...) {
        // The styles are released before the exception travels on, so a failing backend does not
        // leave them behind.
        TssChartSeries::ReleaseStyle(styles);
        throw;
    }
}

// ---------------------------------------------------------------- bars

TssBarShape::TssBarShape(TssChartSeries* series, int pointIndex, const TRect& rect)
    : TssSeriesShape(series, pointIndex, Layer), m_rect(rect)
{
}

bool TssBarShape::HitTest(int x, int y, int& pointIndex) const
{
    // The index is written before the test, on a miss too, so callers must go by the return value
    // and not by a changed index.
    pointIndex = m_pointIndex;
    return InsideRect(m_rect, x, y);
}

void TssBarShape::Draw(TssChartBackendGdip& backend)
{
    m_drawn = WithPointStyles(m_pointIndex, [&](TssResolvedStyles& s) {
        // Normalized only for painting. The stored rectangle keeps its direction, which Rect()
        // still reports to callers.
        return backend.DrawRectangle(NormalizeRect(m_rect), ProviderOf(m_series), s.Fill, s.LineFill, s.Line, false);
    });
}

// ---------------------------------------------------------------- pies and doughnuts

TssSliceShape::TssSliceShape(TssChartSeries* series, int pointIndex, const TRect& first, const TRect& second,
                             double start, double sweep)
    : TssSeriesShape(series, pointIndex, Layer), m_first(first), m_second(second), m_start(start), m_sweep(sweep)
{
}

bool TssPieShape::HitTest(int x, int y, int& pointIndex) const
{
    pointIndex = m_pointIndex;
    if (!InsideCircleOf(m_first, x, y))
        return false;
    // A full turn in either direction covers every angle, so the circle test alone decides and no
    // rounding at the seam between start and end can lose a hit.
    if (std::fabs(m_sweep) >= 2 * std::numbers::pi)
        return true;
    return AngleInArc(AngleAboutCentreOf(m_first, x, y), m_start, m_sweep);
}

void TssPieShape::Draw(TssChartBackendGdip& backend)
{
    // The brush area is the slice's own box, handed over apart from the circle's square that
    // shapes the outline. It is converted from edges to position and size, as QRect expects here.
    const QRect brush(m_second.Left, m_second.Top, RectWidth(m_second), RectHeight(m_second));
    m_drawn = WithPointStyles(m_pointIndex, [&](TssResolvedStyles& s) {
        return backend.DrawPie(m_first, ProviderOf(m_series), m_start, m_sweep, s.Fill, s.LineFill, s.Line, brush);
    });
}

bool TssDoughnutShape::HitTest(int x, int y, int& pointIndex) const
{
    pointIndex = m_pointIndex;
    // The hole is tested first, and its edge counts as hole because the circle test includes the
    // radius. The outer edge belongs to the ring for the same reason. The angle is taken about the
    // outer square's centre, so both squares should share one centre.
    return !InsideCircleOf(m_first, x, y) && InsideCircleOf(m_second, x, y) &&
           AngleInArc(AngleAboutCentreOf(m_second, x, y), m_start, m_sweep);
}

void TssDoughnutShape::Draw(TssChartBackendGdip& backend)
{
    m_drawn = WithPointStyles(m_pointIndex, [&](TssResolvedStyles& s) {
        return backend.DrawRingSector(m_first, m_second, m_start, m_sweep, ProviderOf(m_series), s.Fill, s.LineFill,
                                      s.Line);
    });
}

// ---------------------------------------------------------------- lines and areas

void TssShapeBounds::Grow(const QPoint& p)
{
    // The first point sets all four edges, since the rectangle starts inverted. Adding (5, 9) and
    // then (2, 12) gives left 2, top 9, right 5, bottom 12.
    Left = std::min(Left, p.x());
    Top = std::min(Top, p.y());
    Right = std::max(Right, p.x());
    Bottom = std::max(Bottom, p.y());
}

TssPolylineShape::TssPolylineShape(TssChartSeries* series, int pointIndex)
    : TssSeriesShape(series, pointIndex, Layer)
{
}

void TssPolylineShape::AddPoint(const QPoint& point, int pointIndex)
{
    m_points.push_back(point);
    // Kept parallel to the points: a position in the line need not equal the point's index in the
    // series, and styles and hits need the latter. A point added after a drawing makes the
    // visibility list too short, so hit testing treats every segment as visible until the next
    // drawing.
    m_indexes.push_back(pointIndex);
    m_bounds.Grow(point);
}

void TssPolylineShape::Draw(TssChartBackendGdip& backend)
{
    const size_t n = m_points.size();
    if (n < 2)
        return;
    const double tension = Smooth ? 0.33 : 0;
    m_visible.assign(n, false);
    // Entry i describes the segment from point i - 1 to point i, so entry 0 has no segment and is
    // just a filler that keeps the lists the same length.
    m_visible[0] = true;
    m_drawn = false;
    const std::vector<QPointF> points(m_points.begin(), m_points.end());
    const QRect bounds = m_bounds.BrushRect();
    // Long lines are mostly points without formatting of their own: they share one resolved record.
    TssResolvedStyles shared;
    TssResolvedStyles own;
    for (size_t i = 1; i < n; ++i) {
        const TssResolvedStyles& s = m_series->GetSharedPointStyle(m_indexes[i], shared, own);
        // Visibility is judged from the resolved line fill, not from what the backend returns. One
        // visible segment is enough to mark the whole line as drawn.
        m_visible[i] = s.LineFill && s.LineFill->FillKind() != TssFillKind::None;
        m_drawn = m_drawn || m_visible[i];
        // The whole list of points goes along with each call, and the offset i - 1 with a count of
        // 1 selects the single segment to paint. Passing only the two end points would lose the
        // neighbours a smooth curve bends towards.
        backend.DrawCurve(points, static_cast<int>(i) - 1, 1, tension, ProviderOf(m_series), s.LineFill, s.Line,
                          bounds);
    }
}

bool TssPolylineShape::HitTest(int x, int y, int& pointIndex) const
{
    const size_t n = m_points.size();
    if (n < 2)
        return false;
    const bool everDrawn = m_visible.size() == n;
    const double zoom = m_series->Chart() ? m_series->Chart()->Zoom() : 1.0;
    const QPointF p(x, y);
    for (size_t i = 1; i < n; ++i) {
        if (everDrawn && !m_visible[i])
            continue;
        // The reach on either side is the full line width in pixels, not half of it, cut to a
        // whole number. A width of 4.8 pixels at zoom 1.5 gives 7.2 and so 7; anything that
        // truncates below 3 becomes 2, which keeps thin lines easy to point at.
        int tolerance = static_cast<int>(std::trunc(PointsToPixels(m_series->GetLineWidth(m_indexes[i])) * zoom));
        if (tolerance < 3)
            tolerance = 2;
        // Both sides are squared distances, so no root is needed. The distance is to the straight
        // segment, also when the line is drawn smooth, and the first segment near enough wins.
        if (static_cast<double>(tolerance) * tolerance >= PointSegmentDistance2(m_points[i - 1], m_points[i], p)) {
            pointIndex = m_indexes[i];
            return true;
        }
    }
    return false;
}

TssPolygonShape::TssPolygonShape(TssChartSeries* series, int pointIndex) : TssSeriesShape(series, pointIndex, Layer)
{
}

void TssPolygonShape::AddPoint(const QPoint& point)
{
    m_points.push_back(point);
    m_bounds.Grow(point);
}

void TssPolygonShape::Draw(TssChartBackendGdip& backend)
{
    const std::vector<QPointF> points(m_points.begin(), m_points.end());
    m_drawn = WithPointStyles(m_pointIndex, [&](TssResolvedStyles& s) {
        return backend.DrawPolygon(points, ProviderOf(m_series), m_bounds.BrushRect(), s.Fill, s.LineFill, s.Line);
    });
}

bool TssPolygonShape::HitTest(int x, int y, int& pointIndex) const
{
    pointIndex = m_pointIndex;
    const size_t n = m_points.size();
    // The bounding box rejects most distant pixels cheaply. It is also what turns away an empty
    // polygon's inverted bounds.
    if (n < 2 || !m_bounds.Contains(x, y))
        return false;
    bool inside = false;
    for (size_t k = 0; k < n; ++k) {
        QPoint e1 = m_points[k];
        QPoint e2 = m_points[(k + 1) % n];
        // Ordering the ends by y makes the sign of the cross product below mean the same side for
        // edges running up and down.
        if (e2.y() < e1.y())
            std::swap(e1, e2);
        // Positive when the edge passes to the left of the pixel at its row. In a square from 0 to
        // 10 the pixel (5, 5) gets 50 for the left edge and -50 for the right one: one crossing,
        // so it is inside.
        const std::int64_t cross = static_cast<std::int64_t>(e2.x() - x) * (e1.y() - y) -
                                   static_cast<std::int64_t>(e2.y() - y) * (e1.x() - x);
        // The lower end of the y range is included and the upper one is not, so a vertex shared by
        // two edges of a rising or falling outline is counted once, and horizontal edges never
        // count.
        if (e1.y() <= y && y < e2.y() && cross > 0)
            inside = !inside;
    }
    if (!inside)
        return false;
    // Only edges running to the right are matched, and the closing edge is left out. With vertices
    // at x = 0, 10 and 20, a pixel at x = 14 yields index 1. A pixel exactly at a vertex's x fails
    // both strict comparisons there, and if no other run matches, the shape's own point index
    // stays.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (m_points[i].x() < x && x < m_points[i + 1].x()) {
            pointIndex = static_cast<int>(i);
            break;
        }
    }
    return true;
}

// ---------------------------------------------------------------- bubbles

TssBubbleShape::TssBubbleShape(TssChartSeries* series, int pointIndex, int cx, int cy, int radius, bool negative,
                               bool threeD)
    : TssSeriesShape(series, pointIndex, Layer), m_cx(cx), m_cy(cy), m_radius(radius), m_negative(negative),
      m_threeD(threeD)
{
}

bool TssBubbleShape::HitTest(int x, int y, int& pointIndex) const
{
    pointIndex = m_pointIndex;
    const std::int64_t dx = x - m_cx;
    const std::int64_t dy = y - m_cy;
    // Squared in 64 bits, with the rim counted as inside. Unlike the slices, the bubble has its
    // centre and radius at hand and derives neither from a rectangle.
    return static_cast<std::int64_t>(m_radius) * m_radius >= dx * dx + dy * dy;
}

void TssBubbleShape::Draw(TssChartBackendGdip& backend)
{
    const TRect edges{m_cx - m_radius, m_cy - m_radius, m_cx + m_radius, m_cy + m_radius};
    // The series' point style is not consulted here. The fills and the line are locals that live
    // until the backend call returns, so there is nothing to release. The width is 2.25 points
    // times 12700 EMU.
    if (m_negative) {
        TssChart* chart = m_series->Chart();
        const auto fill = TssSolidFill::CreateFromColor(chart, RGBToColor(255, 255, 255));
        const auto lineFill = TssSolidFill::CreateFromColor(chart, RGBToColor(0, 0, 0));
        TssShapeLineStyle line(chart);
        line.SetWidth(NegativeBubbleLineEmu);
        m_drawn = backend.DrawEllipse(edges, ProviderOf(m_series), fill.get(), lineFill.get(), &line, m_threeD);
        return;
    }
    m_drawn = WithPointStyles(m_pointIndex, [&](TssResolvedStyles& s) {
        return backend.DrawEllipse(edges, ProviderOf(m_series), s.Fill, s.LineFill, s.Line, m_threeD);
    });
}

// ---------------------------------------------------------------- markers

TssMarkerShape::TssMarkerShape(TssChartSeries* series, int pointIndex, int x, int y)
    : TssSeriesShape(series, pointIndex, Layer), m_cx(x), m_cy(y),
      m_symbol(series->GetMarkerSymbol(pointIndex, false)), m_halfSize(series->GetMarkerRadius(pointIndex))
{
}

std::unique_ptr<TssMarkerShape> TssMarkerShape::Create(int x, int y, TssChartSeries* series, int pointIndex)
{
    HX_ASSERT(series != nullptr, kChartShapesModule, __LINE__);
    return std::unique_ptr<TssMarkerShape>(new TssMarkerShape(series, pointIndex, x, y));
}

TRect TssMarkerShape::Square() const
{
    // Under the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    // Hit testing and clipping use this whole-pixel square, while drawing passes the unrounded
    // half size.
    const int h = static_cast<int>(std::nearbyint(m_halfSize));
    return TRect{m_cx - h, m_cy - h, m_cx + h, m_cy + h};
}

bool TssMarkerShape::ClipToPlotArea() const
{
    const TssChartGraphic* group = m_series->Group();
    const TssChartPlotArea* plotArea = group ? group->PlotArea() : nullptr;
    if (!plotArea)
        return false;
    const TRect square = Square();
    const TRect& plot = plotArea->PlotRect;
    // Strict comparisons, so merely touching edges do not intersect. With a plot from 0 to 100, a
    // marker at x = 100 with half size 4 spans 96 to 104 and is drawn whole; at x = 104 its left
    // edge is 100 and it is clipped away. The answer is negated because the method says whether to
    // clip.
    const bool intersects = square.Left < plot.Right && plot.Left < square.Right && square.Top < plot.Bottom &&
                            plot.Top < square.Bottom;
    return !intersects;
}

bool TssMarkerShape::HitTest(int x, int y, int& pointIndex) const
{
    if (m_symbol == TssMarkerSymbol::None)
        return false;
    pointIndex = m_pointIndex;
    // The whole square hits, whatever the symbol looks like, so the empty corners around a round
    // marker count too.
    return InsideRect(Square(), x, y);
}

void TssMarkerShape::Draw(TssChartBackendGdip& backend)
{
    // Returning here leaves the drawn mark at its initial false, so the hint passes over a point
    // without a symbol.
    if (m_symbol == TssMarkerSymbol::None)
        return;
    TssResolvedStyles styles;
    // Markers resolve their own style record instead of the point's, which is why the shared
    // helper is not used and the release on both paths is repeated here.
    m_series->GetMarkerStyle(m_pointIndex, styles, false);
    try {
        m_drawn = backend.DrawMarker(m_symbol, m_cx, m_cy, static_cast<float>(m_halfSize), this, styles.Fill,
                                     styles.LineFill, styles.Line, styles.OwnedFill != nullptr, false);
    } catch (...) {
        TssChartSeries::ReleaseStyle(styles);
        throw;
    }
    TssChartSeries::ReleaseStyle(styles);
}

// ---------------------------------------------------------------- connectors and vertical lines

TssTangentLineShape::TssTangentLineShape(TssChartSeries* series, int pointIndex, int x1, int y1, int x2, int y2)
    : TssSeriesShape(series, pointIndex, Layer), m_x1(x1), m_y1(y1), m_x2(x2), m_y2(y2)
{
}

void TssTangentLineShape::Draw(TssChartBackendGdip& backend)
{
    TssChartGraphic* group = m_series->Group();
    HX_ASSERT(group && group->GetElementName() == QLatin1String("ofPieChart"), kShapesModule, __LINE__);
    m_drawn = false;
    // A group without series lines shows no connectors.
    TssShapeProperties* lines = group->SeriesLineProperties();
    if (lines && lines->LineFill() && lines->Line())
        backend.DrawLine(m_x1, m_y1, m_x2, m_y2, group, lines->LineFill(), lines->Line());
}

// The group and the properties are kept as plain pointers and are not owned, so they must outlive
// the shape. Drawing uses the properties without another check and relies on the assertions made
// here.
TssVecticalLine::TssVecticalLine(TssChartGraphic* group, const TssVecticalLineF& line,
                                 TssShapeProperties* properties)
    : m_group(group), m_line(line), m_properties(properties)
{
    HX_ASSERT(properties != nullptr, kShapesModule, __LINE__);
    HX_ASSERT(group != nullptr, kShapesModule, __LINE__);
    HX_ASSERT(line.IsComplete(), kShapesModule, __LINE__);
    m_key = ChartDrawingKey(TssChartLayer::VerticalLines);
}

void TssVecticalLine::Draw(TssChartBackendGdip& backend)
{
    m_drawn = false;
    // X is rounded once and used for both ends, so the line stays exactly vertical.
    const int x = ChartRound(m_line.X);
    backend.DrawLine(x, ChartRound(m_line.Y1), x, ChartRound(m_line.Y2), this, m_properties->LineFill(),
                     m_properties->Line());
}

TssAxisLineShape::TssAxisLineShape(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                                   IDefaultBorderStyleProvider* provider)
    : m_from(from), m_to(to), m_line(line), m_provider(provider)
{
    m_key = ChartDrawingKey(radar ? TssChartLayer::RadarAxes : TssChartLayer::Axes);
}

void TssAxisLineShape::Draw(TssChartBackendGdip& backend)
{
    // The line properties may be null; fill and line then reach the backend as null, together with
    // the provider of the default border.
    m_drawn = backend.DrawLine(m_from.x(), m_from.y(), m_to.x(), m_to.y(), m_provider,
                               m_line ? m_line->LineFill() : nullptr, m_line ? m_line->Line() : nullptr);
}

// ---------------------------------------------------------------- texts

TssTextShape::TssTextShape(TssChart* chart, const TssChartTextShape& record, const IssChartTextMetrics& metrics)
    : m_chart(chart), m_metrics(metrics), m_text(record.Text), m_color(record.Color), m_position(record.Position),
      m_defaultSize(record.DefaultSize), m_layout(record.Layout)
{
    m_key = record.DrawingKey;
    // Font, fills and line are cloned, so later changes to the record's styles do not reach this
    // text. The layout pointer and the metrics reference are not copied and must stay valid as
    // long as the shape.
    m_font = record.Font ? record.Font->Clone() : std::make_unique<TssChartFont>(record.DefaultSize);
    const TssShapeProperties* box = record.ShapeProperties;
    m_fill = box && box->Fill() ? box->Fill()->Clone(chart) : std::make_unique<TssNoFill>(chart);
    m_lineFill = box && box->LineFill() ? box->LineFill()->Clone(chart) : std::make_unique<TssNoFill>(chart);
    m_line = box && box->Line() ? box->Line()->Clone(chart) : std::make_unique<TssShapeLineStyle>(chart);
    SetBounds(QRectF(record.Bounds.Left, record.Bounds.Top, RectWidth(record.Bounds), RectHeight(record.Bounds)));
}

// Defined here because the header only forward-declares the font, fill and line classes, and their
// unique pointers need the complete types to delete them.
TssTextShape::~TssTextShape() = default;

void TssTextShape::SetBounds(const QRectF& bounds)
{
    m_bounds = bounds;
    // The edges are rounded, not the size: x = 0.6 with width 10.6 gives left 1 and right 11, so
    // the whole-pixel width is 10. Both rectangles are set together, so any move of the box has to
    // come through here.
    m_intBounds = TRect{ChartRound(bounds.x()), ChartRound(bounds.y()), ChartRound(bounds.x() + bounds.width()),
                        ChartRound(bounds.y() + bounds.height())};
}

QSizeF TssTextShape::MeasureText(const QSizeF& limit) const
{
    // Wrapped into a room narrower than a character, a label would stand one
    // word a line, each line laid out apart: a label of 200 characters at
    // each of 10,000 points took seconds for the same unreadable column. No
    // wrapping can make it fit: it is laid out once, on one line.
    QSizeF room = limit;
    if (room.width() > 0 && room.width() < CharacterWidth())
        room.setWidth(0);
    return m_chart->MeasureText(m_text, m_font.get(), m_defaultSize, room, m_metrics);
}

double TssTextShape::CharacterWidth() const
{
    return QFontMetricsF(m_font->CreateFont(m_chart->Zoom())).averageCharWidth();
}

TRect TssTextShape::LayoutOuter() const
{
    const TssChartPlotArea* plotArea = m_chart->PlotArea();
    // Without a plot area a manual layout is placed in an all-zero rectangle.
    return plotArea ? plotArea->OuterRect : TRect{};
}

void TssTextShape::PlaceAtBar(const TRect& bar, const QSizeF& limit, bool horizontal, TssLabelPosition fallback)
{
    const QSizeF size = MeasureText(limit);
    QRectF box = PlaceLabelAtBar(bar, size, m_chart->GetTextMargin(), horizontal, m_position, fallback);
    if (m_layout) {
        // The layout gives the label's centre; the label keeps its measured
        // size. Its sizes take the bar's directions, so that the layout's
        // offset is mirrored on a reversed (negative) bar as its label is.
        const QPointF centre = box.center();
        const double w = bar.Right - bar.Left < 0 ? -size.width() : size.width();
        const double h = bar.Bottom - bar.Top < 0 ? -size.height() : size.height();
        // The label's centre is passed as the rectangle's first corner, so the returned left and
        // top are the new centre. For a label of 20 by 10 centred at x = 70 on a leftward bar, the
        // rectangle runs from 70 to 50.
        const TRect placed = m_layout->PlaceElement(
            LayoutOuter(), TRect{ChartRound(centre.x()), ChartRound(centre.y()), ChartRound(centre.x() + w),
                                 ChartRound(centre.y() + h)});
        box.moveCenter(QPointF(placed.Left, placed.Top));
    }
    SetBounds(box);
}

void TssTextShape::PlaceAtPoint(const QPointF& point, const QSizeF& limit, TssLabelPosition fallback, double distance)
{
    const QSizeF size = MeasureText(limit);
    QRectF box = PlaceLabelAtPoint(point, size, m_chart->GetTextMargin(), m_position, fallback, distance);
    if (m_layout) {
        // Here the layout moves the box's top left corner, not its centre as at a bar, and there
        // is no direction to mirror. Only the returned corner is used, so the measured size
        // survives.
        const TRect placed = m_layout->PlaceElement(
            LayoutOuter(), TRect{ChartRound(box.x()), ChartRound(box.y()), ChartRound(box.x() + size.width()),
                                 ChartRound(box.y() + size.height())});
        box.moveTopLeft(QPointF(placed.Left, placed.Top));
    }
    SetBounds(box);
}

void TssTextShape::Draw(TssChartBackendGdip& backend)
{
    m_drawn = true;
    const QFont font = TssChartBackendGdip::CreateFont(m_font.get(), m_chart->Zoom());
    const QBrush brush = CreateFontBrush(*m_font, m_color);
    // The font is made at the chart's zoom, and the box's centre serves as the pivot, so turned
    // text stays centred where it was placed.
    backend.DrawRotatedText(m_text, m_bounds, Qt::AlignCenter | Qt::TextWordWrap, font, brush, m_font->Rotation(),
                            m_bounds.x() + m_bounds.width() / 2, m_bounds.y() + m_bounds.height() / 2, m_fill.get(),
                            m_lineFill.get(), m_line.get());
}

// ---------------------------------------------------------------- hints

namespace {

const TLanguageStrings PointText{u"Point", u"Point"};
const TLanguageStrings ValueText{u"Valeur", u"Value"};

const TNumberFormat* FirstCellFormat(const TssSeriesDatas& data)
{
    const std::optional<TssCell> cell = data.GetCell(0);
    return cell ? cell->GetNumberFormat() : nullptr;
}

} // namespace

bool ChartShapesHintText(const std::vector<std::unique_ptr<TssShape>>& shapes, int x, int y, QString& text)
{
    text.clear();
    const TssSeriesShape* best = nullptr;
    int bestIndex = 0;
    for (const std::unique_ptr<TssShape>& shape : shapes) {
        // Axis lines, vertical lines and texts are not series shapes, so the cast drops them even
        // when they were drawn.
        const auto* series = dynamic_cast<const TssSeriesShape*>(shape.get());
        int index = 0;
        if (!series || !series->Drawn() || !series->HitTest(x, y, index))
            continue;
        // Either condition suffices, so the order of the list matters: after a hit with key 5 and
        // index 3, a later one with key 2 and index 4 replaces it.
        if (!best || series->Key() > best->Key() || index > bestIndex) {
            best = series;
            bestIndex = index;
        }
    }
    if (!best)
        return false;
    TssChartSeries* series = best->Series();
    const TssChartGraphic* group = series->Group();
    // Dimension 0 holds the categories. The quoted value comes from dimension 1, except in bubble
    // charts, where it comes from dimension 2.
    const int dimension = group && group->GetElementName() == QLatin1String("bubbleChart") ? 2 : 1;
    std::uint32_t color = 0;
    TssSeriesDatas& categories = series->GetSeriesValues(0);
    // Generated categories, or an index beyond the list, fall back to the point's ordinal counted
    // from one, so index 0 reads as point 1.
    if (!categories.Generated && bestIndex >= 0 && bestIndex < categories.Count()) {
        QString category;
        series->FormatDataValue(categories, bestIndex, FirstCellFormat(categories), category, color, false, false, 0);
        text = QStringLiteral("%1 %2 \"%3\" ").arg(series->GetSeriesName(true), LangText(PointText), category);
    } else {
        text = QStringLiteral("%1 %2 %3 ").arg(series->GetSeriesName(true), LangText(PointText)).arg(bestIndex + 1);
    }
    TssSeriesDatas& values = series->GetSeriesValues(dimension);
    QString value;
    // An aggregated pie slice may have an index past the stored values: with five values, index 5
    // has none to read, so the slice's own Value is formatted instead. For other shapes an index
    // out of range leaves the value text empty.
    if (bestIndex >= 0 && bestIndex < values.Count())
        series->FormatDataValue(values, bestIndex, FirstCellFormat(values), value, color, false, false, 0);
    else if (dynamic_cast<const TssPieShape*>(best))
        series->FormatDataValue(values, bestIndex, FirstCellFormat(values), value, color, true, true, best->Value);
    if (!dynamic_cast<const TssPolygonShape*>(best))
        text += QStringLiteral("\r%1: %2").arg(LangText(ValueText), value);
    // Halves round away from zero, so a share of 12.5 is shown as 13.
    if (best->ShowsPercentage())
        text += QStringLiteral(" (%1 %)").arg(static_cast<int>(std::lround(best->Percentage)));
    return true;
}

// ---------------------------------------------------------------- label placement

QRectF PlaceLabelAtBar(const TRect& bar, const QSizeF& size, double margin, bool horizontal,
                       TssLabelPosition position, TssLabelPosition fallback)
{
    // Sizes and margins take the bar's directions, so a reversed bar puts its labels the other way.
    const bool leftward = bar.Right - bar.Left < 0;
    // Take a margin of 2 and a label 10 high at the outer end. With top 60 and bottom 100 the
    // centre is 60 - 7 = 53 and the box spans 48 to 58, above the bar. With top 100 and bottom 60
    // the signs flip, the centre is 107 and the box spans 102 to 112, below it.
    const bool upward = bar.Bottom - bar.Top < 0;
    const double w = leftward ? -size.width() : size.width();
    const double gx = leftward ? -margin : margin;
    const double h = upward ? -size.height() : size.height();
    const double gy = upward ? -margin : margin;
    double x = (static_cast<double>(bar.Right) + bar.Left) * 0.5;
    double y = (static_cast<double>(bar.Top) + bar.Bottom) * 0.5;
    const TssLabelPosition p = position == TssLabelPosition::NotSet ? fallback : position;
    // Handled before the orientation is looked at: the label stands beyond the right edge, centred
    // vertically, for upright bars too.
    if (p == TssLabelPosition::BestFit) {
        x = bar.Right + gx + w / 2;
    } else if (horizontal) {
        // With left 0, right 40, margin 2 and a label 20 wide, the box spans 2 to 22 at the base,
        // 18 to 38 inside the end and 42 to 62 outside it. Positions not named here keep the bar's
        // centre.
        if (p == TssLabelPosition::InBase)
            x = bar.Left + gx + w / 2;
        else if (p == TssLabelPosition::InEnd)
            x = bar.Right - (gx + w / 2);
        else if (p == TssLabelPosition::OutEnd)
            x = bar.Right + gx + w / 2;
    } else {
        if (p == TssLabelPosition::InBase)
            y = bar.Bottom - (gy + h / 2);
        else if (p == TssLabelPosition::InEnd)
            y = bar.Top + gy + h / 2;
        else if (p == TssLabelPosition::OutEnd)
            y = bar.Top - (gy + h / 2);
    }
    // The signs have done their work in finding the centre; the returned box needs a positive size
    // again.
    const double width = std::fabs(w);
    const double height = std::fabs(h);
    return QRectF(x - width / 2, y - height / 2, width, height);
}

QRectF PlaceLabelAtPoint(const QPointF& point, const QSizeF& size, double margin, TssLabelPosition position,
                         TssLabelPosition fallback, double distance)
{
    const double w = size.width();
    const double h = size.height();
    double x = point.x();
    double y = point.y();
    // Distance and margin add up to the gap. For the point (100, 100), a label of 20 by 10,
    // distance 5 and margin 2, Top gives the corner (90, 83) and Bottom gives (90, 107), each 7
    // away from the point.
    switch (position == TssLabelPosition::NotSet ? fallback : position) {
    case TssLabelPosition::Bottom: x -= w / 2; y += distance + margin; break;
    case TssLabelPosition::Center: x -= w / 2; y -= h / 2; break;
    case TssLabelPosition::Left: x -= distance + margin + w; y -= h / 2; break;
    case TssLabelPosition::Right: x += distance + margin; y -= h / 2; break;
    case TssLabelPosition::Top: x -= w / 2; y -= distance + margin + h; break;
    default: break; // the point is the label's corner
    }
    return QRectF(x, y, w, h);
}
