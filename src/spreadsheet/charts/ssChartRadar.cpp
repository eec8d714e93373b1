/*
 * Draws each visible series by walking the spokes from the top, turning every usable value into a
 * distance from the plot's centre and collecting the points in a run. The style decides whether a
 * run ends as a line or a polygon, and gaps can split one series into several runs. Labels and
 * markers wait on the run, so they enter the sink after its shape. The visible series, both axis
 * ranges and the plot rectangle must be set before shapes are built.
 */
#include "spreadsheet/charts/ssChartRadar.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPointShapes.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// More spokes than this cannot be told apart on any screen; a file's axis may still claim them.
constexpr double kMaxSpokes = 1e6;

} // namespace

bool TssRadarChart::LoadChildElement(const TssColorXmlElement& element)
{
    if (element.LocalName() != QLatin1String("radarStyle"))
        return false;
    m_style = ParseRadarStyle(element.GetAttr(QStringLiteral("val")));
    return true;
}

void TssRadarChart::SaveHeader(IssChartXmlWriter& writer) const
{
    // The XLSX schema requires the style; our own form leaves the standard one out.
    if (!writer.Context().OwnForm() || m_style != TssRadarStyle::Standard)
        WriteChartVal(writer, QStringLiteral("radarStyle"), ToText(m_style));
}

void TssRadarChart::Clear()
{
    TssChartGraphic::Clear();
    m_style = TssRadarStyle::Standard;
}

void TssRadarChart::Assign(const TssChartGraphic& source)
{
    TssChartGraphic::Assign(source);
    // The cast is unchecked, so the source must itself be a radar group.
    m_style = static_cast<const TssRadarChart&>(source).m_style;
}

std::unique_ptr<TssChartSeries> TssRadarChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

std::unique_ptr<TssChartGraphic> TssRadarChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssRadarChart>(plotArea);
}

std::unique_ptr<TssShapeFillStyle> TssRadarChart::GetDefaultSeriesLineFill(const TssChartSeries& series, int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

// Radar groups place labels here instead of through AddPointMarkerAndLabel, because the side
// depends on the direction of the spoke.
void TssRadarChart::AddLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number,
                             const QPointF& centre, double radius, double angle) const
{
    std::optional<TssChartTextShape> label = series.BuildLabelShape(point, false, false, number, 0);
    if (!label)
        return;
    const TssChart* chart = Chart();
    const int margin = chart ? chart->GetTextMargin() : 4;
    // With a margin of 4 the anchor stands 16 pixels beyond the point: a radius of 70 gives a
    // reach of 86.
    const double reach = radius + 4.0 * margin;
    const QPointF anchor(centre.x() + reach * std::cos(angle), centre.y() - reach * std::sin(angle));
    // The angle runs from pi/2 down by whole turns' fractions: top, right half, bottom, left half.
    const double a = std::remainder(angle, 2 * std::numbers::pi);
    // The caller reaches each angle by repeated subtraction, so the top and bottom spokes are
    // matched with a tolerance rather than exactly.
    const double tolerance = 1e-9;
    TssLabelPosition side = TssLabelPosition::Left;
    if (std::fabs(a - std::numbers::pi / 2) < tolerance)
        side = TssLabelPosition::Top;
    else if (std::fabs(a + std::numbers::pi / 2) < tolerance)
        side = TssLabelPosition::Bottom;
    else if (a > -std::numbers::pi / 2 && a < std::numbers::pi / 2)
        side = TssLabelPosition::Right;
    label->Position = side;
    const TRect& plot = m_plotArea->PlotRect;
    // The sink keeps its text margin from the anchor; the anchor already holds it.
    sink.AddTextAtPoint(*label, anchor, QSizeF(RectWidth(plot) / 4.0, RectHeight(plot) / 4.0), side, -margin);
}

void TssRadarChart::BuildShapes(IssChartShapeSink& sink)
{
    if (m_visibleSeries.empty() || m_axes.size() < 2 || !m_axes[0] || !m_axes[1] || !m_plotArea)
        return;
    const double categories = m_axes[0]->Range().Maximum;
    // The first axis's maximum serves as the number of spokes. It is checked before rounding
    // because it then divides the full turn and limits the loop.
    if (ChartIsZero(categories) || !std::isfinite(categories) || categories < 0.5 || categories > kMaxSpokes)
        return;
    const int n = ChartRound(categories);
    const TssAxisRange& range = m_axes[1]->Range();
    const TRect& plot = m_plotArea->PlotRect;
    const QPointF centre((plot.Left + plot.Right) / 2.0, (plot.Top + plot.Bottom) / 2.0);
    // Half the plot's width spans the value range: a width of 200 and a range of 0 to 10 give 10
    // pixels per unit, so 7 lies 70 pixels out. An empty range divides by zero and is caught by
    // the finite check below.
    const double scale = RectWidth(plot) / 2.0 / (range.Maximum - range.Minimum);
    if (!std::isfinite(scale))
        return;
    const QPoint centrePixel(ChartRound(centre.x()), ChartRound(centre.y()));
    const TssChart* chart = Chart();
    const bool gaps = !chart || chart->DisplayBlanksAs() == TssDisplayBlanksAs::Gap;
    const bool filled = m_style == TssRadarStyle::Filled;
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& data = series->GetSeriesValues(1);
        // Values beyond the last spoke are not drawn.
        const int count = std::min(data.Count(), n);
        const bool smooth = series->Smooth();
        auto flush = [&](TssPointRun& run) {
            if (filled)
                run.FlushPolygon(sink, series);
            else
                run.FlushPolyline(sink, series, smooth);
        };
        TssPointRun run;
        std::optional<QPoint> first;
        int firstIndex = -1;
        double angle = std::numbers::pi / 2;
        // The angle changes in the loop header so that a skipped value still uses up its spoke.
        // Four spokes stand at pi/2, 0, -pi/2 and -pi.
        for (int i = 0; i < count; ++i, angle -= 2 * std::numbers::pi / n) {
            const TssValue* value = data.GetValue(i);
            double v = 0;
            if (!value || !GetNumericValue(*value, v) || !std::isfinite(v)) {
                // A gap in a filled series closes the current piece through the centre, and the
                // next value starts another polygon.
                if (filled && gaps && run.IsOpen()) {
                    run.Append(centrePixel, i);
                    flush(run);
                } else if (!filled && gaps && value && !value->IsNA()) {
                    flush(run);
                }
                continue;
            }
            // The absolute value keeps the point on its own spoke, and the cap keeps the
            // coordinates small enough to round to int.
            const double r = std::min(std::fabs(scale * (v - range.Minimum)), 1e9);
            const QPoint at(ChartRound(centre.x() + r * std::cos(angle)), ChartRound(centre.y() - r * std::sin(angle)));
            if (!first) {
                first = at;
                firstIndex = i;
            }
            run.Append(at, i);
            // The sink is captured by reference, which holds because the run is flushed before
            // this method returns; the values of the current spoke are copied since the loop moves
            // on.
            run.Later([&sink, this, series, i, v, centre, r, angle, at] {
                AddLabel(sink, *series, i, v, centre, r, angle);
                if (ShowsMarkers() || series->Marker())
                    sink.AddMarker(series, i, at.x(), at.y());
            });
        }
        // A series with a value for every spoke goes round; a shorter one stays open.
        if (data.Count() >= n && first && run.IsOpen())
            run.Append(*first, firstIndex);
        // Needed even when the last value was a gap, since this call delivers whatever the run
        // still holds.
        flush(run);
    }
}
