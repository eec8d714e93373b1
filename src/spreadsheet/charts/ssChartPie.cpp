/*
 * Loads, saves and lays out pie, doughnut and of-pie charts. Each chart's BuildShapes turns values
 * into shares of a circle, taken clockwise, and hands shapes, shares and labels to the sink. Pie
 * and of-pie work in unit coordinates with y running up from -1 to 1, so the shared base's
 * BuildShapes must set both axes before a slice is placed; the doughnut computes in pixels
 * straight from the plot rectangle. SaveHeader and SaveTrailer divide the options between them by
 * the writer's context, so that an option is written once, where the chosen form wants it.
 */
#include "spreadsheet/charts/ssChartPie.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Explosions beyond 400 % are read as 400 %.
constexpr int kMaxExplosion = 400;

// Brings an angle into one turn from 0. fmod keeps the sign of its input, so a negative rest gets
// a turn added: -π/2 becomes 3π/2.
double Normalized(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

int ReadFirstSliceAngle(const TssColorXmlElement& element)
{
    return element.GetAttrInt(QStringLiteral("val"), 0);
}

// Turns degrees clockwise from the top into radians counter-clockwise from the right: 0 gives π/2
// (the top), 90 gives 0 (the right).
double StartAngle(int firstSliceAngle)
{
    return kPi / 2 - firstSliceAngle * kPi / 180;
}

} // namespace

// Maps the values between `first` and `second` onto `length` pixels from `offset`. The scale is
// signed: bounds -1 and 1 over 200 pixels give 100 pixels per unit, or -100 when reversed. Bounds
// that are equal or not finite throw, because the scale would have no usable value.
void TssTransformAxe::Initialize(int offset, double length, double first, double second, bool reversed)
{
    if (!std::isfinite(first) || !std::isfinite(second) || !std::isfinite(length) ||
        std::fabs(second - first) < 1e-12)
        throw Exception(QStringLiteral("TssTransformAxe.Initialize: invalid bounds"));
    m_offset = offset;
    m_length = length;
    m_lower = first;
    m_upper = second;
    if (reversed) {
        m_scale = length / (first - second);
        m_origin = first;
    } else {
        m_scale = length / (second - first);
        m_origin = second;
    }
}

int TssTransformAxe::ToPixelRounded(double value) const
{
    const double pixel = ToPixel(value);
    // Clamped before rounding, so that a far-off coordinate still fits an int.
    return int(std::lround(std::clamp(pixel, -1e9, 1e9)));
}

// A reversed axis has a negative scale; the absolute value makes lengths independent of direction.
// PixelsToLength does the same on the way back.
double TssTransformAxe::LengthToPixels(double length) const
{
    return std::fabs(length * m_scale);
}

double TssTransformAxe::PixelsToLength(double pixels) const
{
    return std::fabs(pixels / m_scale);
}

// Tells whether `angle` lies on the arc that runs counter-clockwise from `start`, both ends
// included. `sweep` is expected to be zero or more.
bool PieArcContains(double start, double sweep, double angle)
{
    if (sweep >= kTwoPi)
        return true;
    const double from = Normalized(start);
    const double to = from + sweep;
    const double a = Normalized(angle);
    // The arc's end is not normalized and may pass a full turn, so the angle is also tried one
    // turn higher. An arc from 3π/2 with sweep π ends at 5π/2; π/4 misses it as it stands but is
    // found as 9π/4.
    return (a >= from && a <= to) || (a + kTwoPi >= from && a + kTwoPi <= to);
}

// The angles, seen from the centre, at which the tangents through `point` touch the circle. The
// radius to a touching point is perpendicular to the tangent, so the cosine of the angle between
// it and the line to `point` is radius / distance. For radius 1 and a point 2 to the right that is
// π/3 either way, giving π/3 and 5π/3. The first angle is the one counter-clockwise from the
// direction to `point`; callers rely on this order.
std::optional<std::pair<double, double>> PieTangentAngles(const QPointF& center, double radius, const QPointF& point)
{
    // The distance, not the x offset alone: a point straight above or below
    // the centre, or left of it, has tangents too.
    const double d = std::hypot(point.x() - center.x(), point.y() - center.y());
    // Written as a negated comparison so that a NaN distance is turned away as well. A point on or
    // inside the circle has no pair of tangents.
    if (!(d > radius) || !std::isfinite(d))
        return std::nullopt;
    const double phi = std::atan2(point.y() - center.y(), point.x() - center.x());
    const double alpha = std::acos(radius / d);
    return std::make_pair(Normalized(phi + alpha), Normalized(phi - alpha));
}

// The shared pie base -------------------------------------------------------------------------

std::unique_ptr<TssChartSeries> TssChartWidthPie::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

// Sets up the unit coordinates and adds no shape itself; derived charts call it before anything
// that converts to pixels. The y axis is reversed because pixel rows grow downwards while unit y
// grows upwards.
void TssChartWidthPie::BuildShapes(IssChartShapeSink& /*sink*/)
{
    const TRect& plot = m_plotArea->PlotRect;
    const double width = plot.Right - plot.Left;
    const double height = plot.Bottom - plot.Top;
    // x gets the bounds that give it the same scale as y, which keeps circles round and lets m_y
    // convert lengths in both directions. A plot of 400 by 200 gives x from -2 to 2 and 100 pixels
    // per unit on both axes. Without height `half` is 0 and Initialize throws on the equal bounds.
    const double half = height > 0 ? width / height : 0;
    m_x.Initialize(plot.Left, width, -half, half, false);
    m_y.Initialize(plot.Top, height, -1, 1, true);
}

// An exploded slice keeps its radius and angles; its centre moves along the middle angle by
// `explosion` percent of the radius. With radius 0.8 and explosion 25 it moves by 0.2.
TssPieF TssChartWidthPie::MakeSlice(double cx, double cy, double radius, double start, double sweep, double percentage,
                                    int point, int explosion)
{
    TssPieF slice{cx, cy, radius, start, sweep, percentage, point};
    if (explosion > 0) {
        const double middle = start + sweep / 2;
        slice.CenterX += radius * explosion / 100 * std::cos(middle);
        slice.CenterY += radius * explosion / 100 * std::sin(middle);
    }
    return slice;
}

// False for a missing cell, a value that is not numeric and one that is not finite. Callers leave
// such a point out of both the total and the drawing, so the two passes over the points must use
// the same test.
bool TssChartWidthPie::SliceValue(TssChartSeries& series, int point, double& value) const
{
    const TssValue* cell = series.GetSeriesValues(1).GetValue(point);
    return cell && GetNumericValue(*cell, value) && std::isfinite(value);
}

// Point -1 asks for the explosion of the series as a whole, by which the radius is reduced.
// Negative explosions count as none.
int TssChartWidthPie::ExplosionOf(const TssChartSeries& series, int point)
{
    return std::clamp(int(series.GetExplosion(point)), 0, kMaxExplosion);
}

// Adds one slice and returns the sink's handle for it, after attaching the slice's share and value
// to that handle.
int TssChartWidthPie::AddSliceShape(IssChartShapeSink& sink, TssChartSeries* series, const TssPieF& slice,
                                    double value)
{
    const QPointF centre = UnitToPixel(slice.CenterX, slice.CenterY);
    const QPointF startPoint = UnitToPixel(slice.CenterX + slice.Radius * std::cos(slice.Start),
                                           slice.CenterY + slice.Radius * std::sin(slice.Start));
    int handle;
    // A zero value has no area to fill, so it becomes a line from the centre to the rim and is
    // still present as a shape of its point.
    if (slice.Sweep == 0) {
        handle = sink.AddPolyline(series, slice.Point, {centre.toPoint(), startPoint.toPoint()},
                                  {slice.Point, slice.Point}, false);
    } else {
        // Collects the slice's own bounding box for the brush, starting from the centre and the
        // arc's first end. The pie's rectangle below is that of the full circle instead. A slice
        // from 0 to π/2 has a box covering just the upper right quarter of that rectangle.
        double left = std::min(centre.x(), startPoint.x()), right = std::max(centre.x(), startPoint.x());
        double top = std::min(centre.y(), startPoint.y()), bottom = std::max(centre.y(), startPoint.y());
        auto take = [&](double angle) {
            const QPointF p = UnitToPixel(slice.CenterX + slice.Radius * std::cos(angle),
                                          slice.CenterY + slice.Radius * std::sin(angle));
            left = std::min(left, p.x());
            right = std::max(right, p.x());
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        };
        take(slice.Start + slice.Sweep);
        // Between its ends an arc can reach farthest only at the right, top, left or bottom of the
        // circle, so these four angles are enough, each taken only when the arc passes it.
        for (double angle : {0.0, kPi / 2, kPi, 3 * kPi / 2})
            if (PieArcContains(slice.Start, slice.Sweep, angle))
                take(angle);
        // Centre and radius are rounded once each and the rectangle is built from them, so it
        // stays square; rounding its four sides separately could make it a pixel wider than high.
        const int cx = int(std::lround(centre.x()));
        const int cy = int(std::lround(centre.y()));
        const int r = int(std::lround(m_y.LengthToPixels(slice.Radius)));
        const TRect brush{int(std::lround(left)), int(std::lround(top)), int(std::lround(right)),
                          int(std::lround(bottom))};
        handle = sink.AddPie(series, slice.Point, TRect{cx - r, cy - r, cx + r, cy + r}, brush, slice.Start,
                             slice.Sweep);
    }
    sink.SetShare(handle, slice.Percentage, value);
    return handle;
}

// Finds the point for the label's centre in unit coordinates and hands it to the sink in pixels.
// `isOther` marks the of-pie slice that stands for the whole second plot.
void TssChartWidthPie::AddSliceLabel(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& slice,
                                     bool isOther, double value)
{
    std::optional<TssChartTextShape> label =
        series.BuildLabelShape(slice.Point, isOther, isOther, value, slice.Percentage);
    if (!label)
        return;
    TssChart* chart = Chart();
    const double r = m_y.LengthToPixels(slice.Radius);
    const TRect& plot = m_plotArea->PlotRect;
    // The text may take a square of the slice's radius while it is inside, and half the plot each
    // way when it is outside.
    const QSizeF inside(r, r);
    const QSizeF outside((plot.Right - plot.Left) / 2.0, (plot.Bottom - plot.Top) / 2.0);
    // The sizes measured are in pixels while the slice is in units, so the margin is converted
    // here and the text size inside the helpers.
    const double margin = m_y.PixelsToLength(chart ? chart->GetTextMargin() : 0);
    auto measure = [&](const QSizeF& limit) {
        return chart ? chart->MeasureText(label->Text, label->Font, label->DefaultSize, limit) : QSizeF();
    };
    // Whichever limit the text was last measured with must also reach the sink, or the text could
    // be laid out in another size than the one it was placed for.
    QSizeF limit = inside;
    QPointF at;
    // A label with a manual layout starts from the outside position, whatever position it asks
    // for.
    switch (label->Layout ? TssLabelPosition::OutEnd : label->Position) {
    case TssLabelPosition::Center: {
        const double middle = Normalized(slice.Start + slice.Sweep / 2);
        // Half the radius along the middle angle; the text's size plays no part here.
        const QPointF p = UnitToPixel(slice.CenterX + slice.Radius / 2 * std::cos(middle),
                                      slice.CenterY + slice.Radius / 2 * std::sin(middle));
        at = QPointF(std::lround(p.x()), std::lround(p.y()));
        break;
    }
    case TssLabelPosition::InEnd:
        at = UnitToPixel(SliceLabelCentre(slice, measure(limit), margin, false));
        break;
    case TssLabelPosition::OutEnd:
        limit = outside;
        at = UnitToPixel(SliceLabelCentre(slice, measure(limit), margin, true));
        break;
    default: {
        // Inside at the rim when the label fits the slice, else outside.
        const QSizeF size = measure(limit);
        const QPointF centre = SliceLabelCentre(slice, size, margin, false);
        if (LabelFitsSlice(slice, centre, size, margin)) {
            at = UnitToPixel(centre);
        } else {
            // The wider limit can change how the text is laid out, so it is measured again before
            // it is placed outside.
            limit = outside;
            at = UnitToPixel(SliceLabelCentre(slice, measure(limit), margin, true));
        }
        break;
    }
    }
    // The box is centred on the point found here; a manual layout then moves it from there.
    label->Position = TssLabelPosition::Center;
    sink.AddTextAtPoint(*label, at, limit, TssLabelPosition::Center, 0);
}

// Places the label's centre on the slice's middle line, at the distance t from the slice's centre
// at which one corner of the box touches the circle of radius g. Setting that corner's distance to
// g gives t² + B·t + C = 0.
QPointF TssChartWidthPie::SliceLabelCentre(const TssPieF& slice, const QSizeF& size, double margin,
                                           bool outside) const
{
    // The label's far corner (inside) or near corner (outside) on the circle
    // of the slice's radius less half the margin, along the middle angle.
    const double m = Normalized(slice.Start + slice.Sweep / 2);
    const double c = std::cos(m);
    const double sn = std::sin(m);
    const double w = m_y.PixelsToLength(size.width());
    const double h = m_y.PixelsToLength(size.height());
    const double g = slice.Radius - margin / 2;
    // For a middle angle of 0, g = 1, w = 0.4 and h = 0.2, C is 0.05 - 1 = -0.95 and B is 0.4. The
    // root is then (√3.96 - 0.4) / 2, about 0.795, and the far corner at (0.995, 0.1) is at
    // distance 1. Outside, B is -0.4 and t about 1.195.
    const double C = (w * w + h * h) / 4 - g * g;
    double B;
    // The signs follow the quadrant so that both terms come out positive, that is |c|·w + |sn|·h.
    // This picks the corner that points away from the slice's centre.
    if (m <= kPi / 2)
        B = c * w + sn * h;
    else if (m <= kPi)
        B = -c * w + sn * h;
    else if (m <= 3 * kPi / 2)
        B = -c * w - sn * h;
    else
        B = c * w - sn * h;
    // Changing the sign of B picks the opposite corner, the one that points towards the slice's
    // centre.
    if (outside)
        B = -B;
    const double discriminant = B * B - 4 * C;
    // Without a real root no place on the line brings the corner onto the circle; the label then
    // stays on the slice's centre.
    double t = 0;
    if (discriminant > 0)
        t = (std::sqrt(discriminant) - B) / 2;
    else if (discriminant == 0)
        t = -B / 2;
    return QPointF(slice.CenterX + t * c, slice.CenterY + t * sn);
}

// Tests the four corners of the box, each drawn in by the margin, against the radius and the arc.
// Text smaller than twice the margin shrinks to its centre point rather than turning inside out.
bool TssChartWidthPie::LabelFitsSlice(const TssPieF& slice, const QPointF& centre, const QSizeF& size,
                                      double margin) const
{
    const double halfW = std::max(0.0, m_y.PixelsToLength(size.width()) / 2 - margin);
    const double halfH = std::max(0.0, m_y.PixelsToLength(size.height()) / 2 - margin);
    for (const double dx : {-halfW, halfW})
        for (const double dy : {-halfH, halfH}) {
            // Taken from the slice's own centre, which an explosion may have moved away from the
            // pie's.
            const double x = centre.x() + dx - slice.CenterX;
            const double y = centre.y() + dy - slice.CenterY;
            if (std::hypot(x, y) > slice.Radius || !PieArcContains(slice.Start, slice.Sweep, std::atan2(y, x)))
                return false;
        }
    return true;
}

// Pie ------------------------------------------------------------------------------------------

bool TssPieChart::LoadChildElement(const TssColorXmlElement& element)
{
    // The answer tells the caller whether the element was taken here.
    if (element.LocalName() != QLatin1String("firstSliceAng"))
        return false;
    m_firstSliceAngle = ReadFirstSliceAngle(element);
    return true;
}

void TssPieChart::SaveHeader(IssChartXmlWriter& writer) const
{
    // An angle of 0 is left out, since that is also the value Clear sets.
    if (writer.Context().OwnForm() && m_firstSliceAngle != 0)
        WriteChartVal(writer, QStringLiteral("firstSliceAng"), m_firstSliceAngle);
}

void TssPieChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    // The XLSX schema puts the angle after the series and labels.
    if (!writer.Context().OwnForm() && m_firstSliceAngle != 0)
        WriteChartVal(writer, QStringLiteral("firstSliceAng"), m_firstSliceAngle);
}

void TssPieChart::Clear()
{
    TssChartWidthPie::Clear();
    m_firstSliceAngle = 0;
}

void TssPieChart::Assign(const TssChartGraphic& source)
{
    TssChartWidthPie::Assign(source);
    // The cast is unchecked: `source` must be a chart of the same class. The other Assign methods
    // here rely on the same.
    m_firstSliceAngle = static_cast<const TssPieChart&>(source).m_firstSliceAngle;
}

std::unique_ptr<TssChartGraphic> TssPieChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssPieChart>(plotArea);
}

// Draws the first visible series only, in two passes: one for the total of the absolute values,
// one for the slices.
void TssPieChart::BuildShapes(IssChartShapeSink& sink)
{
    TssChartWidthPie::BuildShapes(sink);
    if (m_visibleSeries.empty())
        return;
    TssChartSeries& series = *m_visibleSeries.front();
    const int count = series.GetSeriesValues(1).Count();
    double total = 0;
    for (int i = 0; i < count; ++i) {
        double v = 0;
        if (SliceValue(series, i, v))
            total += std::fabs(v);
    }
    // With nothing but zeros, or a sum that overflows, there is no scale for the sweeps, and no
    // slice is drawn.
    if (total == 0 || !std::isfinite(total))
        return;
    const double k = kTwoPi / total;
    const int explosion = ExplosionOf(series, -1);
    // The radius shrinks so that slices moved by the series' explosion still end at the plot's
    // edge: for 25 it is 1 / 1.25 = 0.8, and 0.8 plus the shift of 0.2 is 1.
    const double radius = explosion > 0 ? 1 / (explosion / 100.0 + 1) : 1;
    double angle = StartAngle(m_firstSliceAngle);
    for (int i = 0; i < count; ++i) {
        double v = 0;
        if (!SliceValue(series, i, v))
            continue;
        const double sweep = std::fabs(v) * k;
        // Slices follow each other clockwise while a slice's sweep is counted counter-clockwise,
        // so it starts at `angle - sweep`. Values 1 and 3 from the top give the first slice 0 to
        // π/2, and the second the remaining 3π/2. The sweep uses the absolute value but the share
        // keeps its sign: 3 and -1 are 75 and -25 percent.
        const TssPieF slice = MakeSlice(0, 0, radius, angle - sweep, sweep, 100 * v / total, i, ExplosionOf(series, i));
        AddSliceShape(sink, &series, slice, v);
        AddSliceLabel(sink, series, slice, false, v);
        angle -= sweep;
    }
}

// Doughnut -------------------------------------------------------------------------------------

bool TssDoughnutChart::LoadChildElement(const TssColorXmlElement& element)
{
    const QString& name = element.LocalName();
    if (name == QLatin1String("firstSliceAng"))
        m_firstSliceAngle = ReadFirstSliceAngle(element);
    else if (name == QLatin1String("holeSize"))
        m_holeSize = element.GetAttrInt(QStringLiteral("val"), DefaultHoleSize);
    else
        return false;
    return true;
}

// Unlike the pie's angle, both values are written even when they equal their defaults.
void TssDoughnutChart::WriteOptions(IssChartXmlWriter& writer) const
{
    WriteChartVal(writer, QStringLiteral("firstSliceAng"), m_firstSliceAngle);
    WriteChartVal(writer, QStringLiteral("holeSize"), m_holeSize);
}

void TssDoughnutChart::SaveHeader(IssChartXmlWriter& writer) const
{
    if (writer.Context().OwnForm())
        WriteOptions(writer);
}

void TssDoughnutChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    if (!writer.Context().OwnForm())
        WriteOptions(writer);
}

void TssDoughnutChart::Clear()
{
    TssChartGraphic::Clear();
    m_firstSliceAngle = 0;
    m_holeSize = DefaultHoleSize;
}

void TssDoughnutChart::Assign(const TssChartGraphic& source)
{
    TssChartGraphic::Assign(source);
    const auto& doughnut = static_cast<const TssDoughnutChart&>(source);
    m_firstSliceAngle = doughnut.m_firstSliceAngle;
    m_holeSize = doughnut.m_holeSize;
}

std::unique_ptr<TssChartSeries> TssDoughnutChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

std::unique_ptr<TssChartGraphic> TssDoughnutChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssDoughnutChart>(plotArea);
}

// Draws one ring for each visible series, the first one innermost, all around the plot's centre
// and directly in pixels.
void TssDoughnutChart::BuildShapes(IssChartShapeSink& sink)
{
    if (m_visibleSeries.empty())
        return;
    const TRect& plot = m_plotArea->PlotRect;
    // The largest series explosion decides the outer radius for all the rings, as they share one
    // centre and one scale.
    int maxExplosion = 0;
    for (TssChartSeries* series : m_visibleSeries)
        maxExplosion = std::max(maxExplosion, std::clamp(int(series->GetExplosion(-1)), 0, kMaxExplosion));
    const double height = plot.Bottom - plot.Top;
    const double outer = std::round(height / 2 / (maxExplosion / 100.0 + 1));
    // A hole beyond the ring's outer edge (or below nothing) would turn the rings inside out.
    const double hole = outer * std::clamp(m_holeSize, 0, 100) / 100;
    // The band between hole and outer edge is shared equally. A height of 300 with explosion 50
    // gives an outer radius of 150 / 1.5 = 100; a hole of 50 percent and two series then give
    // rings from 50 to 75 and from 75 to 100.
    const double thickness = (outer - hole) / double(m_visibleSeries.size());
    const int cx = (plot.Left + plot.Right) / 2;
    const int cy = (plot.Top + plot.Bottom) / 2;
    const QSizeF limit((plot.Right - plot.Left) / 3.0, height / 3.0);
    double inner = hole;
    for (std::size_t s = 0; s < m_visibleSeries.size(); ++s) {
        TssChartSeries& series = *m_visibleSeries[s];
        const int count = series.GetSeriesValues(1).Count();
        auto valueOf = [&](int i, double& v) {
            const TssValue* cell = series.GetSeriesValues(1).GetValue(i);
            return cell && GetNumericValue(*cell, v) && std::isfinite(v);
        };
        double total = 0;
        for (int i = 0; i < count; ++i) {
            double v = 0;
            if (valueOf(i, v))
                total += std::fabs(v);
        }
        if (total == 0 || !std::isfinite(total))
            return;
        const bool outermost = s + 1 == m_visibleSeries.size();
        double angle = StartAngle(m_firstSliceAngle);
        for (int i = 0; i < count; ++i) {
            double v = 0;
            if (!valueOf(i, v))
                continue;
            const double sweep = kTwoPi * std::fabs(v) / total;
            // Moved before the segment is added: `angle` is now the segment's counter-clockwise
            // start, and the next segment ends there.
            angle -= sweep;
            const double middle = angle + sweep / 2;
            const int half = int(std::lround(inner + thickness));
            int dx = 0, dy = 0;
            // Only the outermost ring has free space to move into; an inner segment would run into
            // the ring around it.
            if (outermost) {
                const int e = std::clamp(int(series.GetExplosion(i)), 0, kMaxExplosion);
                dx = int(std::lround(half * e / 100.0 * std::cos(middle)));
                // Negated because the angle is measured with y upwards and pixel rows grow
                // downwards.
                dy = -int(std::lround(half * e / 100.0 * std::sin(middle)));
            }
            const TRect outerSquare{cx - half + dx, cy - half + dy, cx + half + dx, cy + half + dy};
            const int inset = int(std::lround(thickness));
            // Derived from the shifted outer square, so the segment's inner edge moves along with
            // its outer one.
            const TRect innerSquare{outerSquare.Left + inset, outerSquare.Top + inset, outerSquare.Right - inset,
                                    outerSquare.Bottom - inset};
            const double percentage = 100 * v / total;
            const int handle = sink.AddDoughnut(&series, i, innerSquare, outerSquare, angle, sweep);
            sink.SetShare(handle, percentage, v);
            if (std::optional<TssChartTextShape> label = series.BuildLabelShape(i, false, false, v, percentage)) {
                // A ring's labels stay on the ring's middle circle, exploded segment or not, whatever position
                // they ask for.
                const double rho = inner + thickness / 2;
                const QPointF at(cx + rho * std::cos(middle), cy - rho * std::sin(middle));
                label->Position = TssLabelPosition::NotSet;
                sink.AddTextAtPoint(*label, at, limit, TssLabelPosition::Center, 0);
            }
        }
        inner += thickness;
    }
}

// Of-pie ---------------------------------------------------------------------------------------

TssOfPieChart::TssOfPieChart(TssChartPlotArea* plotArea)
    : TssChartWidthPie(plotArea), m_seriesLines(std::make_unique<TssShapeProperties>(Chart()))
{
}

TssOfPieChart::~TssOfPieChart() = default;

bool TssOfPieChart::LoadChildElement(const TssColorXmlElement& element)
{
    const QString& name = element.LocalName();
    const QString val = QStringLiteral("val");
    // Any text other than "bar" means a second pie.
    if (name == QLatin1String("ofPieType")) {
        m_bar = element.GetAttr(val) == QLatin1String("bar");
    } else if (name == QLatin1String("secondPieSize")) {
        m_secondSize = element.GetAttrInt(val, DefaultSecondSize);
    } else if (name == QLatin1String("gapWidth")) {
        // Kept in thousandths of a percent: 150 percent is 150000. WriteOptions divides by 1000
        // and BuildShapes by 100000 to match.
        m_gapWidth = element.HasAttribute(val) ? element.GetAttrPercentage(val)
                                               : DefaultGapWidth;
    } else if (name == QLatin1String("splitType")) {
        m_splitType = ParseSplitType(element.GetAttr(val));
    } else if (name == QLatin1String("splitPos")) {
        const double position = element.GetAttrFloat(val, 0);
        m_splitPosition = std::isfinite(position) ? position : 0;
    } else if (name == QLatin1String("custSplit")) {
        // A new list replaces the old one. A missing index reads as -1 and is dropped together
        // with the negative ones.
        m_customSplit.clear();
        for (const auto& child : element.Children())
            if (child->LocalName() == QLatin1String("secondPiePt")) {
                const int point = child->GetAttrInt(val, -1);
                if (point >= 0)
                    m_customSplit.insert(point);
            }
    } else if (name == QLatin1String("serLines")) {
        if (const TssColorXmlElement* spPr = element.FindChild(QStringLiteral("spPr")))
            m_seriesLines->LoadFromXml(*spPr);
    } else {
        return false;
    }
    return true;
}

void TssOfPieChart::AfterLoad()
{
    m_seriesLines->ApplyDefaults(ssColorNone, 0, 0.75f);
}

// Writes the options in the order of the form at hand. Values equal to their defaults are left
// out, but the series lines are written each time. In the XLSX form the chart type is not written
// here, because SaveHeader has already done so.
void TssOfPieChart::WriteOptions(IssChartXmlWriter& writer) const
{
    const bool own = writer.Context().OwnForm();
    if (own) {
        WriteChartVal(writer, QStringLiteral("ofPieType"), m_bar ? QStringLiteral("bar") : QStringLiteral("pie"));
        if (m_secondSize != DefaultSecondSize)
            WriteChartVal(writer, QStringLiteral("secondPieSize"), m_secondSize);
    }
    if (m_gapWidth != DefaultGapWidth)
        WriteChartVal(writer, QStringLiteral("gapWidth"), m_gapWidth / 1000);
    if (m_splitType != TssSplitType::Auto)
        WriteChartVal(writer, QStringLiteral("splitType"), ToText(m_splitType));
    if (m_splitPosition != 0)
        WriteChartVal(writer, QStringLiteral("splitPos"), FloatToStrGeneral(m_splitPosition));
    if (!m_customSplit.empty()) {
        writer.StartElement(QStringLiteral("custSplit"));
        for (int point : m_customSplit)
            WriteChartVal(writer, QStringLiteral("secondPiePt"), point);
        writer.EndElement();
    }
    // The XLSX schema: the second size follows the split.
    if (!own && m_secondSize != DefaultSecondSize)
        WriteChartVal(writer, QStringLiteral("secondPieSize"), m_secondSize);
    writer.StartElement(QStringLiteral("serLines"));
    m_seriesLines->SaveToXml(writer);
    writer.EndElement();
}

// The own form has all its options ahead of the series. For XLSX only the type goes there, and
// SaveTrailer writes the rest.
void TssOfPieChart::SaveHeader(IssChartXmlWriter& writer) const
{
    if (writer.Context().OwnForm())
        WriteOptions(writer);
    else
        WriteChartVal(writer, QStringLiteral("ofPieType"), m_bar ? QStringLiteral("bar") : QStringLiteral("pie"));
}

void TssOfPieChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    if (!writer.Context().OwnForm())
        WriteOptions(writer);
}

void TssOfPieChart::Clear()
{
    TssChartWidthPie::Clear();
    m_bar = false;
    m_secondSize = DefaultSecondSize;
    m_gapWidth = DefaultGapWidth;
    m_splitType = TssSplitType::Auto;
    m_splitPosition = 0;
    m_customSplit.clear();
    // A new object takes the old one's place, so the pointer stays usable for loading and saving,
    // which do not check it. Pointers taken to the old object end here.
    m_seriesLines = std::make_unique<TssShapeProperties>(Chart());
}

void TssOfPieChart::Assign(const TssChartGraphic& source)
{
    TssChartWidthPie::Assign(source);
    const auto& ofPie = static_cast<const TssOfPieChart&>(source);
    m_bar = ofPie.m_bar;
    m_secondSize = ofPie.m_secondSize;
    m_gapWidth = ofPie.m_gapWidth;
    m_splitType = ofPie.m_splitType;
    m_splitPosition = ofPie.m_splitPosition;
    m_customSplit = ofPie.m_customSplit;
    // Cloned for this object's chart, as each of-pie chart owns its line properties.
    m_seriesLines = ofPie.m_seriesLines->Clone(Chart());
}

std::unique_ptr<TssChartGraphic> TssOfPieChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssOfPieChart>(plotArea);
}

// Sorts the usable points into those of the main pie and those of the second plot, both in the
// series' order. Points without a usable value go into neither.
void TssOfPieChart::Split(TssChartSeries& series, std::vector<int>& main, std::vector<int>& second) const
{
    main.clear();
    second.clear();
    const int n = series.GetSeriesValues(1).Count();
    std::vector<std::pair<int, double>> points;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        double v = 0;
        if (SliceValue(series, i, v)) {
            points.emplace_back(i, v);
            total += std::fabs(v);
        }
    }
    int tail = 0;
    if (m_splitType == TssSplitType::Auto) {
        // A third of the points, rounded up: 7 points give 3, so those from index 4 on go to the
        // second plot. Unusable points count in n and use up places in the tail.
        tail = (n + 2) / 3;
    } else if (m_splitType == TssSplitType::Position) {
        // Clamped while still a double, so a huge position cannot overflow the int. Halves round
        // to the even number in the default rounding mode: 2.5 gives 2.
        tail = int(std::clamp(std::nearbyint(m_splitPosition), -1.0, double(n)));
        if (tail < 0)
            tail = 0;
        // Taking all points would leave no main pie; both lists stay empty, and BuildShapes then
        // adds no shapes.
        if (tail >= n)
            return;
    }
    for (const auto& [i, v] : points) {
        bool toSecond = false;
        switch (m_splitType) {
        case TssSplitType::Auto:
        case TssSplitType::Position: toSecond = i >= n - tail; break;
        case TssSplitType::Value: toSecond = v < m_splitPosition; break;
        // The limit is a share of the total of absolute values: 10 percent of 200 sends values
        // below 20 to the second plot. The value itself is compared with its sign.
        case TssSplitType::Percent: toSecond = v < m_splitPosition * total / 100; break;
        case TssSplitType::Custom: toSecond = m_customSplit.count(i) > 0; break;
        }
        (toSecond ? second : main).push_back(i);
    }
}

// Takes both ends in unit coordinates. The point index -1 marks the line as belonging to the
// series and to no single point.
void TssOfPieChart::AddConnector(IssChartShapeSink& sink, TssChartSeries* series, const QPointF& from,
                                 const QPointF& to)
{
    const QPointF a = UnitToPixel(from.x(), from.y());
    const QPointF b = UnitToPixel(to.x(), to.y());
    sink.AddTangentLine(series, -1, int(std::lround(a.x())), int(std::lround(a.y())), int(std::lround(b.x())),
                        int(std::lround(b.y())));
}

namespace {

QPointF OnCircle(const TssPieF& slice, double angle)
{
    return QPointF(slice.CenterX + slice.Radius * std::cos(angle), slice.CenterY + slice.Radius * std::sin(angle));
}

double Distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// The angle of the slice's arc end nearest to `p` (the end point when both are as near).
double NearestEnd(const TssPieF& slice, const QPointF& p)
{
    const double end = slice.Start + slice.Sweep;
    return Distance(OnCircle(slice, slice.Start), p) < Distance(OnCircle(slice, end), p) ? slice.Start : end;
}

// Of a pair of tangent angles, the one on the side of `towards`.
double Nearer(const std::pair<double, double>& pair, double towards)
{
    // remainder brings the difference into half a turn either way, so angles of 350 and 10 degrees
    // are 20 apart and not 340.
    const auto apart = [towards](double a) { return std::fabs(std::remainder(a - towards, 2 * kPi)); };
    return apart(pair.second) < apart(pair.first) ? pair.second : pair.first;
}

} // namespace

void TssOfPieChart::AddBarConnectors(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& other,
                                     const std::vector<TssBarF>& segments)
{
    if (segments.empty())
        return;
    // From the bar's top-left and bottom-left corners to the tangent points
    // on the "other" slice, or its arc ends when the tangent misses its arc.
    const QPointF centre(other.CenterX, other.CenterY);
    // The segments are stacked from the top down, so the first holds the bar's upper corner and
    // the last its lower one.
    const QPointF upperFrom(segments.front().Left, segments.front().Top);
    const QPointF lowerFrom(segments.back().Left, segments.back().Bottom);
    const auto upper = PieTangentAngles(centre, other.Radius, upperFrom);
    const auto lower = PieTangentAngles(centre, other.Radius, lowerFrom);
    // The bar lies to the right of the pie, so the tangent's first angle is the upper one and the
    // second the lower one. In the same way the slice's arc ends at its top and starts at its
    // bottom, which decides the fallbacks.
    const double upperAngle = upper && PieArcContains(other.Start, other.Sweep, upper->first)
                                  ? upper->first
                                  : other.Start + other.Sweep;
    const double lowerAngle =
        lower && PieArcContains(other.Start, other.Sweep, lower->second) ? lower->second : other.Start;
    AddConnector(sink, &series, upperFrom, OnCircle(other, upperAngle));
    AddConnector(sink, &series, lowerFrom, OnCircle(other, lowerAngle));
}

void TssOfPieChart::AddPieConnectors(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& other,
                                     const std::vector<TssPieF>& slices)
{
    if (slices.empty())
        return;
    // The slices of the second pie are made without explosion and share one centre and radius, so
    // the first can stand for the whole circle.
    const TssPieF& firstSecond = slices.front();
    const QPointF mainCentre(other.CenterX, other.CenterY);
    const QPointF secondCentre(firstSecond.CenterX, firstSecond.CenterY);
    // The angles of the tangents between both pies, taken on the larger one.
    const auto pair = other.Radius < firstSecond.Radius
                          ? PieTangentAngles(secondCentre, firstSecond.Radius, mainCentre)
                          : PieTangentAngles(mainCentre, other.Radius, secondCentre);
    for (const bool first : {true, false}) {
        // Circles that meet have no tangents: the connectors then join arc ends.
        const double angle = pair ? (first ? pair->first : pair->second) : (first ? kPi / 2 : -kPi / 2);
        const TssPieF* found = nullptr;
        // Picks the second pie's slice that the line should lead to. Zero sweeps are passed over,
        // and on a shared border the earlier slice wins. If no slice covers the angle, that
        // connector is left out.
        for (const TssPieF& slice : slices)
            if (slice.Sweep > 0 && PieArcContains(slice.Start, slice.Sweep, angle)) {
                found = &slice;
                break;
            }
        if (found)
            AddSliceConnector(sink, series, other, *found, angle);
    }
}

void TssOfPieChart::AddSliceConnector(IssChartShapeSink& sink, TssChartSeries& series, const TssPieF& o,
                                      const TssPieF& s, double towards)
{
    const QPointF oc(o.CenterX, o.CenterY);
    const QPointF sc(s.CenterX, s.CenterY);
    // The common tangent of both circles: its normal is the tangent angle
    // from one centre to a circle of the radii's difference around the other.
    const double d = std::fabs(o.Radius - s.Radius);
    const auto pair = s.Radius >= o.Radius ? PieTangentAngles(oc, d, sc) : PieTangentAngles(sc, d, oc);
    QPointF a, b;
    bool onO = false, onS = false;
    // No pair comes back when the centres are no farther apart than the radii differ, that is when
    // one circle lies within the other.
    if (pair) {
        // The tangent on the side where the slice was found (above or below the centres).
        const double t = Nearer(*pair, towards);
        a = OnCircle(o, t);
        b = OnCircle(s, t);
        onO = PieArcContains(o.Start, o.Sweep, t);
        onS = PieArcContains(s.Start, s.Sweep, t);
    } else {
        a = OnCircle(o, o.Start + o.Sweep / 2);
        b = OnCircle(s, s.Start + s.Sweep / 2);
    }
    // A tangent from `from` to the slice's circle at the same-ranked angle,
    // or the slice's arc end nearest to the other end of the line.
    auto tangentFrom = [towards](const TssPieF& slice, const QPointF& from, const QPointF& fallback) {
        const auto angles = PieTangentAngles(QPointF(slice.CenterX, slice.CenterY), slice.Radius, from);
        if (!angles)
            return OnCircle(slice, NearestEnd(slice, fallback));
        const double t = Nearer(*angles, towards);
        return PieArcContains(slice.Start, slice.Sweep, t) ? OnCircle(slice, t)
                                                           : OnCircle(slice, NearestEnd(slice, OnCircle(slice, t)));
    };
    // When one end is off its arc, it is first fixed to an arc end, and the other end is then
    // computed anew from that point; the two steps cannot change places.
    if (onO && !onS) {
        b = OnCircle(s, NearestEnd(s, b));
        a = tangentFrom(o, b, a);
    } else if (onS && !onO) {
        a = OnCircle(o, NearestEnd(o, a));
        b = tangentFrom(s, a, b);
    } else if (!onO && !onS) {
        a = OnCircle(o, NearestEnd(o, a));
        b = OnCircle(s, NearestEnd(s, b));
    }
    AddConnector(sink, &series, a, b);
}

// Places a main pie on the left and a second pie or bar on the right. The main pie's "other" slice
// faces right and stands for all the points shown in the second plot.
void TssOfPieChart::BuildShapes(IssChartShapeSink& sink)
{
    TssChartWidthPie::BuildShapes(sink);
    if (m_visibleSeries.empty())
        return;
    TssChartSeries& series = *m_visibleSeries.front();
    // Below zero the second plot's radius turns negative and the main radius's divisor can reach zero.
    const double s = std::max(0, m_secondSize) / 100.0;
    const double g = std::max(0, m_gapWidth) / 100000.0;
    const double width = m_x.Upper() - m_x.Lower();
    // Chosen so that everything fits the width: the main diameter 2R, the gap R·g, and the bar's
    // width R·s or the second pie's diameter 2R·s. It is held at 1 to fit the height. For a second
    // pie with width 4, s = 0.75 and g = 1.5, R is 4 / 5 = 0.8 and Q is 0.6.
    double R = std::min(1.0, m_bar ? width / (s + g + 2) : width / ((s + 1) * 2 + g));
    double Q = R * s;
    const double margin = m_bar ? (width - R * g - 2 * R - Q) / 2 : (width - R * g - 2 * (R + Q)) / 2;
    const double mainX = m_x.Lower() + R + margin;
    // The second pie's centre, or the bar's right edge. In the example above the margin is 0,
    // mainX is -1.2 and secondX is 1.4, so the second pie ends at 2, the plot's right side.
    const double secondX = mainX + R * (g + 1) + Q;
    const int explosion = ExplosionOf(series, -1);
    // Reduced only after both places are fixed, so an explosion makes the pies smaller without
    // moving them.
    if (explosion > 0) {
        R /= explosion / 100.0 + 1;
        if (!m_bar)
            Q /= explosion / 100.0 + 1;
    }
    std::vector<int> mainPoints, secondPoints;
    Split(series, mainPoints, secondPoints);
    auto valueOf = [&](int i) {
        double v = 0;
        // The result can be ignored, since Split lists only points whose value was accepted.
        SliceValue(series, i, v);
        return v;
    };
    double mainTotal = 0, secondTotal = 0;
    for (int i : mainPoints)
        mainTotal += std::fabs(valueOf(i));
    for (int i : secondPoints)
        secondTotal += std::fabs(valueOf(i));
    // Both plots need a total to divide by; if either has none, nothing is drawn.
    if (mainTotal == 0 || secondTotal == 0 || !std::isfinite(mainTotal + secondTotal))
        return;
    const double T = mainTotal + secondTotal;
    const int n = series.GetSeriesValues(1).Count();
    // The "other" slice is centred on angle 0, towards the second plot. With 60 in the main pie
    // and 40 in the second it spans 144 degrees, from -72 to 72, and the main slices fill the
    // other 216.
    const double sigma = kTwoPi * secondTotal / T;
    // It has no cell of its own, so it takes the index one past the last point, n, for its
    // explosion and its shape.
    const TssPieF other = MakeSlice(mainX, 0, R, -sigma / 2, sigma, 100 * sigma / kTwoPi, n, ExplosionOf(series, n));

    std::vector<TssPieF> mainSlices, secondSlices;
    // The main points go on clockwise from the lower edge of the "other" slice and come round to
    // its upper edge.
    double angle = -sigma / 2;
    for (int i : mainPoints) {
        const double v = valueOf(i);
        const double sweep = kTwoPi * std::fabs(v) / T;
        angle -= sweep;
        mainSlices.push_back(MakeSlice(mainX, 0, R, angle, sweep, 100 * v / T, i, ExplosionOf(series, i)));
    }
    std::vector<TssBarF> segments;
    if (m_bar) {
        double top = Q;
        for (int i : secondPoints) {
            const double v = valueOf(i);
            // The bar is 2Q high and shared by the second plot's total, while the percentages stay
            // shares of the whole series. With Q = 0.6, a value of 30 out of 40 is 0.9 high, from
            // 0.6 down to -0.3; in a series total of 100 it still counts as 30 percent.
            const double height = std::fabs(v) * 2 * Q / secondTotal;
            segments.push_back(TssBarF{secondX - Q, top, secondX, top - height, 100 * v / T, i});
            top -= height;
        }
    } else {
        angle = -sigma / 2;
        for (int i : secondPoints) {
            const double v = valueOf(i);
            // These sweeps fill a whole circle by the second total alone; the share handed on is
            // again that of the whole series.
            const double sweep = kTwoPi * std::fabs(v) / secondTotal;
            angle -= sweep;
            secondSlices.push_back(MakeSlice(secondX, 0, Q, angle, sweep, 100 * v / T, i, 0));
        }
    }

    if (m_bar)
        AddBarConnectors(sink, series, other, segments);
    else
        AddPieConnectors(sink, series, other, secondSlices);

    // The value shown for this slice is the sum of the second plot's absolute values, so negative
    // points add to it.
    AddSliceShape(sink, &series, other, secondTotal);
    AddSliceLabel(sink, series, other, true, secondTotal);
    for (const TssBarF& segment : segments) {
        // Top is the larger unit value; the reversed y axis makes it the smaller pixel row, so the
        // rectangle comes out upright.
        const QPointF a = UnitToPixel(segment.Left, segment.Top);
        const QPointF b = UnitToPixel(segment.Right, segment.Bottom);
        const TRect rect{int(std::lround(a.x())), int(std::lround(a.y())), int(std::lround(b.x())),
                         int(std::lround(b.y()))};
        const int handle = sink.AddBar(&series, segment.Point, rect, true);
        const double v = valueOf(segment.Point);
        sink.SetShare(handle, segment.Percentage, v);
        if (std::optional<TssChartTextShape> label = series.BuildLabelShape(segment.Point, false, false, v,
                                                                            segment.Percentage))
            sink.AddTextAtBar(*label, rect,
                              QSizeF(2 * m_y.LengthToPixels(Q), (m_plotArea->PlotRect.Bottom - m_plotArea->PlotRect.Top) / 2.0),
                              false, TssLabelPosition::BestFit);
    }
    // In the bar form the second list is empty, as its points have become segments.
    for (const auto* list : {&mainSlices, &secondSlices})
        for (const TssPieF& slice : *list) {
            const double v = valueOf(slice.Point);
            AddSliceShape(sink, &series, slice, v);
            AddSliceLabel(sink, series, slice, false, v);
        }
}
