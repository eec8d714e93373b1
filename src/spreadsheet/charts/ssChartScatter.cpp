/*
 * Reads and writes the options of scatter and bubble groups and turns their loaded series data
 * into shapes on a sink. Both BuildShapes methods follow one path: PlaceX settles where points
 * without x numbers stand, ReadPoint fetches the numbers of a point, and the two axes convert them
 * to pixels. The cells are not read here, so the series must have been prepared beforehand.
 * Scatter points are gathered into runs joined by a line, while a bubble is drawn on its own and
 * sized against the largest size among the visible series.
 */
#include "spreadsheet/charts/ssChartScatter.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPointShapes.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Where a point without an x value of its own stands: point i at i × step + offset.
struct TXPlacement {
    double Step = 1;
    double Offset = 0;
};

// Needs a group that has passed HasAxes, because the first axis is used without a test. On a
// category axis with a Unit of 1 the points stand at 0.5, 1.5, 2.5, or at 0, 1, 2 when the second
// axis is a value axis crossing at MidCat.
TXPlacement PlaceX(const TssChartGraphic& group, bool bubble)
{
    const auto& axes = group.Axes();
    TXPlacement placement;
    placement.Step = axes[0]->Range().Unit;
    const TssChartAxis* replaced = group.ReplacedFirstAxis();
    // Here bubbles are counted from 1 and ignore the axis unit: points 0, 1, 2 stand at 1, 2, 3.
    if (bubble && replaced && replaced->IsValueAxis())
        return TXPlacement{1, 1};
    if (!axes[0]->IsValueAxis() || replaced) {
        const bool midCat = axes.size() > 1 && axes[1]->IsValueAxis() && axes[1]->CrossesBetween() == TssChartAxis::MidCat;
        placement.Offset = midCat ? 0 : placement.Step / 2;
    }
    return placement;
}

// Skip leaves the point out and lets the line run on to the next one; Break also ends the line
// drawn so far.
enum class TXYRead { Valid, Skip, Break };

// A point that does not convert breaks the line when blanks are gaps, unless it is #N/A.
TXYRead Failed(const TssChartGraphic& group, const TssValue* value)
{
    // A group without a chart treats blanks as gaps. A null value, meaning there is no item at
    // that index, is skipped and does not break the line.
    const TssChart* chart = group.Chart();
    const bool gaps = !chart || chart->DisplayBlanksAs() == TssDisplayBlanksAs::Gap;
    return gaps && value && !value->IsNA() ? TXYRead::Break : TXYRead::Skip;
}

// Rejects null, unconvertible, infinite and NaN values, so that pixel positions are computed from
// finite numbers. `number` is meaningful only when the result is true.
bool Converts(const TssChartGraphic& group, const TssValue* value, double& number)
{
    return value && group.GetNumericValue(*value, number) && std::isfinite(number);
}

// The x and y of point `index`.
TXYRead ReadPoint(const TssChartGraphic& group, TssChartSeries& series, int index, const TXPlacement& placement,
                  double& x, double& y)
{
    const TssSeriesDatas& xs = series.GetSeriesValues(0);
    const TssSeriesDatas& ys = series.GetSeriesValues(1);
    // The position by order is set first and replaced only by numeric x values read from cells.
    // One text among the x values clears Numeric for the whole range, so then all points of the
    // series are placed by order.
    x = index * placement.Step + placement.Offset;
    if (xs.Numeric && !xs.Generated) {
        const TssValue* value = xs.GetValue(index);
        if (!Converts(group, value, x))
            return Failed(group, value);
    }
    // When there are fewer y values than x values, the surplus points are skipped.
    if (index >= ys.Count())
        return TXYRead::Skip;
    if (ys.Generated) {
        y = index + 1;
        return TXYRead::Valid;
    }
    const TssValue* value = ys.GetValue(index);
    return Converts(group, value, y) ? TXYRead::Valid : Failed(group, value);
}

// Guards the unchecked use of the first two axes in PlaceX and in both BuildShapes methods.
bool HasAxes(const TssChartGraphic& group)
{
    const auto& axes = group.Axes();
    return axes.size() >= 2 && axes[0] && axes[1];
}

} // namespace

// Scatter --------------------------------------------------------------------------------------

bool TssScatterChart::LoadChildElement(const TssColorXmlElement& element)
{
    if (element.LocalName() != QLatin1String("scatterStyle"))
        return false;
    m_style = ParseScatterStyle(element.GetAttr(QStringLiteral("val")));
    return true;
}

void TssScatterChart::SaveHeader(IssChartXmlWriter& writer) const
{
    WriteChartVal(writer, QStringLiteral("scatterStyle"), ToText(m_style));
}

void TssScatterChart::Clear()
{
    TssChartGraphic::Clear();
    m_style = TssScatterStyle::Marker;
}

void TssScatterChart::Assign(const TssChartGraphic& source)
{
    TssChartGraphic::Assign(source);
    // The cast does not check the type, so the source must be a scatter group as well.
    m_style = static_cast<const TssScatterChart&>(source).m_style;
}

bool TssScatterChart::ShowsMarkers() const
{
    return m_style == TssScatterStyle::LineMarker || m_style == TssScatterStyle::Marker ||
           m_style == TssScatterStyle::SmoothMarker;
}

std::unique_ptr<TssChartSeries> TssScatterChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesXY>(this);
}

std::unique_ptr<TssChartGraphic> TssScatterChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssScatterChart>(plotArea);
}

// The colour comes from the series' automatic colour, so `point` matters only when the group
// varies colours by point.
std::unique_ptr<TssShapeFillStyle> TssScatterChart::GetDefaultSeriesLineFill(const TssChartSeries& series, int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

// Walks the points of each visible series in order and collects them in a run, which is flushed at
// a break and at the end of the series.
void TssScatterChart::BuildShapes(IssChartShapeSink& sink)
{
    if (m_visibleSeries.empty() || m_style == TssScatterStyle::None || !HasAxes(*this))
        return;
    const TXPlacement placement = PlaceX(*this, false);
    const TssChartAxis& xAxis = *m_axes[0];
    const TssChartAxis& yAxis = *m_axes[1];
    for (TssChartSeries* series : m_visibleSeries) {
        const bool smooth = series->Smooth();
        // The x data sets the number of points. Prepare generates x values to match the y values
        // when none were read, so a series without x values is still drawn in full.
        const int count = series->GetSeriesValues(0).Count();
        TssPointRun run;
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0;
            const TXYRead read = ReadPoint(*this, *series, i, placement, x, y);
            // With points 0 and 1 valid, 2 a break and 3 and 4 valid, two lines result; had point
            // 2 been a skip, one line would join 1 to 3.
            if (read == TXYRead::Break)
                run.FlushPolyline(sink, series, smooth);
            if (read != TXYRead::Valid)
                continue;
            const QPoint at(xAxis.ToPixelRounded(x), yAxis.ToPixelRounded(y));
            run.Append(at, i);
            // The values of this pass are captured by copy because the callback is kept for later,
            // when the loop's locals are gone.
            run.Later([&sink, this, series, i, y, at] { AddPointMarkerAndLabel(sink, *this, *series, i, y, at); });
        }
        run.FlushPolyline(sink, series, smooth);
    }
}

// Bubble ---------------------------------------------------------------------------------------

bool TssBubbleChart::LoadChildElement(const TssColorXmlElement& element)
{
    const QString& name = element.LocalName();
    if (name == QLatin1String("bubbleScale")) {
        // The scale is held in thousandths of a percent, so 100000 is 100 %. A value of 350000 is
        // cut to 300000, a negative one becomes 0, and a missing attribute gives the default.
        m_scale = element.HasAttribute(QStringLiteral("val"))
                      ? std::clamp(element.GetAttrPercentage(QStringLiteral("val")), 0, MaxScale)
                      : DefaultScale;
    } else if (name == QLatin1String("showNegBubbles")) {
        m_showNegative = ReadChartBool(element, false);
    } else if (name == QLatin1String("sizeRepresents")) {
        m_sizeIsWidth = element.GetAttr(QStringLiteral("val")) == QLatin1String("w");
    } else {
        return false;
    }
    return true;
}

void TssBubbleChart::WriteOptions(IssChartXmlWriter& writer) const
{
    // The default scale is left out. Others are written as whole percents: 150000 becomes 150.
    if (m_scale != DefaultScale)
        WriteChartVal(writer, QStringLiteral("bubbleScale"), m_scale / 1000);
    WriteChartBool(writer, QStringLiteral("showNegBubbles"), m_showNegative);
    if (m_sizeIsWidth)
        WriteChartVal(writer, QStringLiteral("sizeRepresents"), QStringLiteral("w"));
}

// SaveTrailer tests the opposite condition, so a saved group gets its options once, here ahead of
// the series.
void TssBubbleChart::SaveHeader(IssChartXmlWriter& writer) const
{
    if (writer.Context().OwnForm())
        WriteOptions(writer);
}

void TssBubbleChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    // The XLSX schema puts the options after the series and labels.
    if (!writer.Context().OwnForm())
        WriteOptions(writer);
}

void TssBubbleChart::Clear()
{
    TssChartGraphic::Clear();
    m_scale = DefaultScale;
    m_showNegative = false;
    m_sizeIsWidth = false;
}

void TssBubbleChart::Assign(const TssChartGraphic& source)
{
    TssChartGraphic::Assign(source);
    const auto& bubble = static_cast<const TssBubbleChart&>(source);
    m_scale = bubble.m_scale;
    m_showNegative = bubble.m_showNegative;
    m_sizeIsWidth = bubble.m_sizeIsWidth;
}

std::unique_ptr<TssChartSeries> TssBubbleChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesBubble>(this);
}

std::unique_ptr<TssChartGraphic> TssBubbleChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssBubbleChart>(plotArea);
}

// Takes the largest magnitude over all visible series, so that bubbles of different series
// compare. Negative sizes count only when they are shown. The result is in the measure BuildShapes
// uses for a bubble: the size itself, or the radius of a circle with that area, so 16 gives about
// 2.26.
double TssBubbleChart::ReferenceSize()
{
    double largest = 0;
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& sizes = series->GetSeriesValues(2);
        for (int i = 0; i < sizes.Count(); ++i) {
            double s = 0;
            if (Converts(*this, sizes.GetValue(i), s) && (s > 0 || m_showNegative))
                largest = std::max(largest, std::fabs(s));
        }
    }
    return m_sizeIsWidth ? largest : std::sqrt(largest / kPi);
}

void TssBubbleChart::BuildShapes(IssChartShapeSink& sink)
{
    if (m_visibleSeries.empty() || !HasAxes(*this) || !m_plotArea)
        return;
    const TXPlacement placement = PlaceX(*this, true);
    const TssChartAxis& xAxis = *m_axes[0];
    const TssChartAxis& yAxis = *m_axes[1];
    const TRect& outer = m_plotArea->OuterRect;
    // At 100 % the largest bubble is a fifth of the shorter side of the plot area's outer
    // rectangle: 400 by 300 pixels give a diameter of 60.
    const double diameter =
        xAxis.PixelsToLength(ChartRound(std::min(RectWidth(outer), RectHeight(outer)) / 5.0));
    const double reference = ReferenceSize();
    // A zero reference means no usable size was found, and the radius below divides by it.
    if (ChartIsZero(reference) || !std::isfinite(reference) || !std::isfinite(diameter))
        return;
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& sizes = series->GetSeriesValues(2);
        const int count = series->GetSeriesValues(0).Count();
        for (int i = 0; i < count; ++i) {
            double x = 0, y = 0, s = 0;
            if (ReadPoint(*this, *series, i, placement, x, y) != TXYRead::Valid)
                continue;
            if (!Converts(*this, sizes.GetValue(i), s) || (s < 0 && !m_showNegative) || ChartIsZero(s))
                continue;
            const bool negative = s < 0;
            // Must match the measure of ReferenceSize. By area, a size of 4 against a largest of
            // 16 gets half the radius; by width, a quarter.
            s = m_sizeIsWidth ? std::fabs(s) : std::sqrt(std::fabs(s) / kPi);
            const double r = diameter / 2 * s / reference * m_scale / 100000.0;
            // The cap keeps a huge radius within the range of int before it is rounded.
            const int radius = ChartRound(std::min(xAxis.LengthToPixels(r), 1e6));
            const QPoint at(xAxis.ToPixelRounded(x), yAxis.ToPixelRounded(y));
            sink.AddBubble(series, i, at.x(), at.y(), radius, negative, series->Bubble3D());
            if (std::optional<TssChartTextShape> label = series->BuildLabelShape(i, false, false, y, 0))
                sink.AddTextAtPoint(*label, QPointF(at), QSizeF(GetMaxLabelSize()), TssLabelPosition::Right, radius);
        }
    }
}
