/*
 * Lays out the bars of a chart group and loads and saves their direction, gap and overlap.
 * ComputeBarGeometry splits one category unit into bar width, gap and shift; the two build methods
 * step through series and points in axis units, and BarRect converts the edges to pixels through
 * the two axes. CheckAxes runs first in both builders because CategoryStart and BarRect use the
 * axes unchecked. GetStackedValueRange piles values as BuildStackedShapes does, so the axis range
 * covers the bars drawn.
 */
#include "spreadsheet/charts/ssChartBar.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kChartBarModule = QStringLiteral("Spreadsheet/UssChartTypes");

} // namespace

bool TssBarChart::LoadChildElement(const TssColorXmlElement& element)
{
    // The base takes grouping and dropLines first; what is left here is particular to bars.
    if (TssChartWithGrouping::LoadChildElement(element))
        return true;
    const QString& name = element.LocalName();
    if (name == QLatin1String("barDir")) {
        // Text other than "bar", or a missing value, means columns.
        m_horizontal = element.GetAttr(QStringLiteral("val")) == QLatin1String("bar");
    } else if (name == QLatin1String("gapWidth")) {
        const bool given = element.HasAttribute(QStringLiteral("val"));
        m_gapWidth = given ? element.GetAttrPercentage(QStringLiteral("val")) : DefaultGapWidth;
    } else if (name == QLatin1String("overlap")) {
        m_overlap = element.GetAttrPercentage(QStringLiteral("val"));
    } else {
        return false;
    }
    return true;
}

void TssBarChart::WriteGapAndOverlap(IssChartXmlWriter& writer) const
{
    // Defaults are left out, as a cleared group already holds them. The integer division turns
    // 150000 into 150 and drops fractions of a percent.
    if (m_gapWidth != DefaultGapWidth)
        WriteChartVal(writer, QStringLiteral("gapWidth"), m_gapWidth / 1000);
    if (m_overlap != 0)
        WriteChartVal(writer, QStringLiteral("overlap"), m_overlap / 1000);
}

// The two forms differ in order. Own form writes grouping, direction, gap and overlap here; the
// XLSX form writes direction before grouping and leaves gap and overlap to SaveTrailer, so a save
// writes them once.
void TssBarChart::SaveHeader(IssChartXmlWriter& writer) const
{
    const QString direction = m_horizontal ? QStringLiteral("bar") : QStringLiteral("col");
    if (!writer.Context().OwnForm()) {
        // The schema's order: direction, grouping; gap and overlap follow the labels.
        WriteChartVal(writer, QStringLiteral("barDir"), direction);
        TssChartWithGrouping::SaveHeader(writer);
        return;
    }
    TssChartWithGrouping::SaveHeader(writer);
    WriteChartVal(writer, QStringLiteral("barDir"), direction);
    WriteGapAndOverlap(writer);
}

void TssBarChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    if (!writer.Context().OwnForm())
        WriteGapAndOverlap(writer);
}

void TssBarChart::Clear()
{
    TssChartWithGrouping::Clear();
    m_overlap = 0;
    m_gapWidth = DefaultGapWidth;
    m_horizontal = false;
}

void TssBarChart::Assign(const TssChartGraphic& source)
{
    TssChartWithGrouping::Assign(source);
    // The cast is unchecked, so source has to be a bar chart.
    const auto& bar = static_cast<const TssBarChart&>(source);
    m_overlap = bar.m_overlap;
    m_gapWidth = bar.m_gapWidth;
    m_horizontal = bar.m_horizontal;
}

std::unique_ptr<TssChartSeries> TssBarChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

std::unique_ptr<TssChartGraphic> TssBarChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssBarChart>(plotArea);
}

QSize TssBarChart::GetMaxLabelSize() const
{
    // Columns take the base's limit; horizontal bars measure the value axis' major unit.
    QSize size = TssChartGraphic::GetMaxLabelSize();
    // Without a value axis there is nothing to measure, and the width limit becomes 0.
    if (m_horizontal)
        size.setWidth(m_axes.size() < 2 || !m_axes[1] ? 0 : LabelWidthOfUnit(*m_axes[1], m_axes[1]->GetMajorUnit()));
    return size;
}

bool TssBarChart::ComputeBarGeometry(double unit, TssBarGeometry& geometry) const
{
    const double n = double(m_visibleSeries.size());
    const double o = m_overlap / 100000.0;
    const double g = m_gapWidth / 100000.0;
    // Measured in bar widths, a category holds n bars less the overlaps between neighbours plus
    // the gap. Two series with no overlap and a 150% gap give 2 - 0 + 1.5 = 3.5, so a bar is 1/3.5
    // of the unit and the first starts 0.75 bar widths in. At 100% overlap the total is 2.5 and
    // Shift cancels Width, which puts both bars in one place.
    const double total = n - (n - 1) * o + g;
    if (ChartIsZero(total) || !std::isfinite(total))
        return false;
    geometry.Width = unit / total;
    geometry.GapOffset = g * geometry.Width / 2;
    geometry.Shift = -o * geometry.Width;
    return true;
}

void TssBarChart::CheckAxes() const
{
    HX_ASSERT(m_axes.size() >= 2 && m_axes[0] && m_axes[1] && !m_axes[0]->IsValueAxis() && m_axes[1]->IsValueAxis(),
              kChartBarModule, __LINE__);
}

double TssBarChart::CategoryStart() const
{
    // With midCat the categories sit on the tick positions, so the first slot starts half a unit
    // early and is centred on 0; otherwise it runs from 0 to one unit.
    return m_axes[1]->CrossesBetween() == TssChartAxis::MidCat ? -m_axes[0]->Range().Unit / 2 : 0;
}

TRect TssBarChart::BarRect(double x, double width, double base, double top) const
{
    // Edges are rounded one by one instead of rounding a width, so bars that touch round the same
    // position. For values below the base the two value edges come in reverse order, and nothing
    // here sorts them.
    const TssChartAxis& categories = *m_axes[0];
    const TssChartAxis& values = *m_axes[1];
    if (m_horizontal)
        return TRect{values.ToPixelRounded(base), categories.ToPixelRounded(x + width), values.ToPixelRounded(top),
                     categories.ToPixelRounded(x)};
    return TRect{categories.ToPixelRounded(x), values.ToPixelRounded(top), categories.ToPixelRounded(x + width),
                 values.ToPixelRounded(base)};
}

void TssBarChart::AddLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number,
                           const TRect& bar, const QSize& limit, TssLabelPosition fallback) const
{
    if (std::optional<TssChartTextShape> label = series.BuildLabelShape(point, false, false, number, 0))
        sink.AddTextAtBar(*label, bar, QSizeF(limit), m_horizontal, fallback);
}

void TssBarChart::BuildStandardShapes(IssChartShapeSink& sink)
{
    CheckAxes();
    const double unit = m_axes[0]->Range().Unit;
    TssBarGeometry geometry;
    if (!ComputeBarGeometry(unit, geometry))
        return;
    const double start = CategoryStart();
    // Bars grow from where the category axis crosses the value axis, which need not be zero.
    const double base = m_axes[0]->CrossValue();
    const QSize limit = GetMaxLabelSize();
    for (std::size_t k = 0; k < m_visibleSeries.size(); ++k) {
        TssChartSeries& series = *m_visibleSeries[k];
        double x = start + geometry.GapOffset + double(k) * (geometry.Width + geometry.Shift);
        const int count = series.GetSeriesValues(1).Count();
        // x advances in the loop header so that a point without a number still uses up its slot.
        for (int i = 0; i < count; ++i, x += unit) {
            double v = 0;
            if (!ConvertedValue(series, i, v))
                continue;
            const TRect rect = BarRect(x, geometry.Width, base, v);
            sink.AddBar(&series, i, rect, false);
            AddLabel(sink, series, i, v, rect, limit, TssLabelPosition::OutEnd);
        }
    }
}

void TssBarChart::BuildStackedShapes(IssChartShapeSink& sink, bool percent)
{
    CheckAxes();
    const double unit = m_axes[0]->Range().Unit;
    TssBarGeometry geometry;
    if (!ComputeBarGeometry(unit, geometry))
        return;
    const std::vector<double> factors = percent ? GetPercentFactors() : std::vector<double>();
    const int count = GetMaxPointCount(1);
    const double start = CategoryStart();
    const QSize limit = GetMaxLabelSize();
    for (int i = 0; i < count; ++i) {
        double x = start + geometry.GapOffset + double(i) * unit;
        // Values of each sign pile up apart, away from zero. With 30 and -10 the percent factor is
        // 100 / 40 = 2.5, so one bar runs from 0 to 75 and the other from 0 to -25.
        double positive = 0;
        double negative = 0;
        for (TssChartSeries* series : m_visibleSeries) {
            double v = 0;
            if (ConvertedValue(*series, i, v)) {
                double& sum = v < 0 ? negative : positive;
                const double base = sum;
                const double top = base + v * (percent ? factors[std::size_t(i)] : 1);
                // A sum that overflows is dropped, leaving this bar flat and the pile usable for
                // the next series.
                sum = std::isfinite(top) ? top : base;
                const TRect rect = BarRect(x, geometry.Width, base, sum);
                // A zero has no bar but still gets its label, placed at the current top of the
                // positive pile.
                if (v != 0)
                    sink.AddBar(series, i, rect, false);
                AddLabel(sink, *series, i, v, rect, limit, TssLabelPosition::Center);
            }
            // This step runs even when the series has no number here, which keeps later series in
            // their own place.
            x += geometry.Width + geometry.Shift;
        }
    }
}

// Tracks the two piles separately, unlike the base's running sum. Values 5, -3 and 4 reach 9 and
// -3 here, where the running sum would span 0 to 6. Without numbers the maximum stays as it was
// passed in.
void TssBarChart::GetStackedValueRange(int /*dimension*/, double& minimum, double& maximum, bool percent)
{
    const std::vector<double> factors = percent ? GetPercentFactors() : std::vector<double>();
    minimum = std::min(minimum, 0.0);
    const int count = GetMaxPointCount(1);
    for (int i = 0; i < count; ++i) {
        double positive = 0;
        double negative = 0;
        for (TssChartSeries* series : m_visibleSeries) {
            double v = 0;
            if (!ConvertedValue(*series, i, v))
                continue;
            const double scaled = v * (percent ? factors[std::size_t(i)] : 1);
            double* sum = v > 0 ? &positive : v < 0 ? &negative : nullptr;
            if (sum && std::isfinite(*sum + scaled)) {
                *sum += scaled;
                minimum = std::min(minimum, *sum);
                maximum = std::max(maximum, *sum);
            } else if (v == 0) {
                minimum = std::min(minimum, 0.0);
                maximum = std::max(maximum, 0.0);
            }
        }
    }
}
