/*
 * Holds what chart groups with a grouping share: loading and saving it, finding the value range,
 * and preparing vertical lines. GetValueRange and BuildShapes both branch on m_grouping, so range
 * and shapes follow the same mode, and derived groups override the steps they draw differently.
 * Percent stacking relies on GetPercentFactors, indexed by point, in both paths. For drop lines,
 * InitVerticalLines has to size the list before UpdateDropLine fills it and AddVerticalLineShapes
 * draws it.
 */
#include "spreadsheet/charts/ssChartGrouping.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kChartGroupingModule = QStringLiteral("Spreadsheet/UssChartTypes");

} // namespace

bool TssChartWithGrouping::LoadChildElement(const TssColorXmlElement& element)
{
    const QString& name = element.LocalName();
    if (name == QLatin1String("grouping")) {
        const QString text = element.GetAttr(QStringLiteral("val"));
        // Unknown or missing text falls back to Standard, which is also how "clustered" is read.
        m_grouping = text == QLatin1String("stacked")          ? Stacked
                     : text == QLatin1String("percentStacked") ? PercentStacked
                                                               : Standard;
        return true;
    }
    if (name == QLatin1String("dropLines")) {
        // The object is created even when the element has no spPr child, since a non-null
        // m_dropLines is what records that drop lines were requested.
        m_dropLines = std::make_unique<TssShapeProperties>(Chart());
        if (const TssColorXmlElement* spPr = element.FindChild(QStringLiteral("spPr")))
            m_dropLines->LoadFromXml(*spPr);
        m_dropLines->ApplyDefaults(ssColorNone, 0, 0.75f);
        return true;
    }
    return false;
}

void TssChartWithGrouping::SaveHeader(IssChartXmlWriter& writer) const
{
    // Indexed by the grouping's value, so Stacked and PercentStacked have to stay 1 and 2.
    // Standard goes through the virtual name instead, which lets bars write "clustered".
    static const QString names[] = {QString(), QStringLiteral("stacked"), QStringLiteral("percentStacked")};
    WriteChartVal(writer, QStringLiteral("grouping"), m_grouping == Standard ? StandardGroupingName() : names[m_grouping]);
    if (m_dropLines && writer.Context().OwnForm()) {
        writer.StartElement(QStringLiteral("dropLines"));
        m_dropLines->SaveToXml(writer);
        writer.EndElement();
    }
}

void TssChartWithGrouping::SaveTrailer(IssChartXmlWriter& writer) const
{
    // The XLSX schema puts drop lines after the series and labels.
    if (m_dropLines && !writer.Context().OwnForm() && WritesDropLines()) {
        writer.StartElement(QStringLiteral("dropLines"));
        m_dropLines->SaveToXml(writer);
        writer.EndElement();
    }
}

void TssChartWithGrouping::Clear()
{
    TssChartGraphic::Clear();
    m_grouping = Standard;
    m_dropLines.reset();
}

void TssChartWithGrouping::Assign(const TssChartGraphic& source)
{
    TssChartGraphic::Assign(source);
    const auto& grouped = static_cast<const TssChartWithGrouping&>(source);
    m_grouping = grouped.m_grouping;
    // The clone is tied to this group's own chart, not the source's.
    m_dropLines = grouped.m_dropLines ? grouped.m_dropLines->Clone(Chart()) : nullptr;
}

void TssChartWithGrouping::GetValueRange(int dimension, double& minimum, bool& outFlag, bool& /*categoryLike*/,
                                         double& maximum)
{
    switch (m_grouping) {
    case Standard:
        GetStandardValueRange(dimension, minimum, maximum);
        break;
    case Stacked:
        GetStackedValueRange(dimension, minimum, maximum, false);
        break;
    case PercentStacked:
        GetStackedValueRange(dimension, minimum, maximum, true);
        break;
    }
    outFlag = m_grouping == PercentStacked;
}

// Dimension 1 takes the extremes of the data; other dimensions take the longest series' point
// count as the maximum. When all values are the same and not negative, say 7, the minimum drops to
// 0 and the range becomes 0 to 7.
void TssChartWithGrouping::GetStandardValueRange(int dimension, double& minimum, double& maximum)
{
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& data = series->GetSeriesValues(dimension);
        if (dimension == 1) {
            // A series without a number keeps its data range at the sentinels.
            if (!ChartValueUnset(data.Minimum))
                minimum = std::min(minimum, data.Minimum);
            if (!ChartValueUnset(data.Maximum))
                maximum = std::max(maximum, data.Maximum);
        } else {
            maximum = std::max(maximum, double(data.Count()));
        }
    }
    if (ChartSame(minimum, maximum) && minimum >= 0)
        minimum = 0;
}

// Reads booleans as 1 or 0 and non-finite numbers as 0, so sums stay usable. ConvertedValue
// differs in rejecting non-finite numbers, which lets its callers skip the point.
double TssChartWithGrouping::PointNumber(const TssValue& value)
{
    const double number = value.IsBoolean() ? (value.GetBoolean() ? 1 : 0) : value.AsNumber();
    return std::isfinite(number) ? number : 0;
}

bool TssChartWithGrouping::ConvertedValue(TssChartSeries& series, int index, double& number) const
{
    const TssValue* value = series.GetSeriesValues(1).GetValue(index);
    // number has meaning for the caller when the result is true.
    if (!value || !GetNumericValue(*value, number))
        return false;
    // An infinite or NaN cell would turn every sum and pixel after it into nonsense.
    return std::isfinite(number);
}

void TssChartWithGrouping::GetStackedValueRange(int /*dimension*/, double& minimum, double& maximum, bool percent)
{
    const std::vector<double> factors = percent ? GetPercentFactors() : std::vector<double>();
    minimum = std::min(minimum, 0.0);
    const int count = GetMaxPointCount(1);
    for (int i = 0; i < count; ++i) {
        // One running sum serves both signs, so 5, -3 and 4 pass through 5, 2 and 6. Once it
        // overflows it stays non-finite, and the rest of this point no longer affects the range.
        double sum = 0;
        for (TssChartSeries* series : m_visibleSeries) {
            const TssValue* value = series->GetSeriesValues(1).GetValue(i);
            if (!value)
                continue;
            sum += PointNumber(*value) * (percent ? factors[std::size_t(i)] : 1);
            if (std::isfinite(sum)) {
                minimum = std::min(minimum, sum);
                maximum = std::max(maximum, sum);
            }
        }
    }
}

std::vector<double> TssChartWithGrouping::GetPercentFactors()
{
    // Adds up magnitudes, so negative values take a share too: 30 and -10 total 40, and the factor
    // 2.5 turns them into 75 and -25. A total of zero or one that overflows gets factor 0, which
    // flattens the point and avoids a division by zero.
    std::vector<double> factors(std::size_t(std::max(0, GetMaxPointCount(1))), 0.0);
    for (TssChartSeries* series : m_visibleSeries) {
        const TssSeriesDatas& data = series->GetSeriesValues(1);
        for (int i = 0; i < data.Count() && i < int(factors.size()); ++i)
            factors[std::size_t(i)] += std::fabs(PointNumber(*data.GetValue(i)));
    }
    for (double& factor : factors)
        factor = ChartIsZero(factor) || !std::isfinite(factor) ? 0 : 100 / factor;
    return factors;
}

void TssChartWithGrouping::BuildShapes(IssChartShapeSink& sink)
{
    // The builders can count on at least one visible series.
    if (m_visibleSeries.empty())
        return;
    if (m_grouping == Standard)
        BuildStandardShapes(sink);
    else
        BuildStackedShapes(sink, m_grouping == PercentStacked);
}

// Leaves the list empty when there is no line to draw; UpdateDropLine then rejects every index and
// AddVerticalLineShapes has nothing to loop over. Otherwise there is one entry per point.
void TssChartWithGrouping::InitVerticalLines(const TssShapeProperties* properties, TssVecticalLineArrayF& lines)
{
    lines.clear();
    if (properties && properties->LineFill() && !dynamic_cast<const TssNoFill*>(properties->LineFill()))
        lines.assign(std::size_t(std::max(0, GetMaxPointCount(1))), TssVecticalLineF());
}

void TssChartWithGrouping::UpdateDropLine(TssVecticalLineArrayF& lines, int index, double value, double x) const
{
    if (index < 0 || index >= int(lines.size()) || m_axes.empty())
        return;
    HX_ASSERT(m_axes.front() != nullptr, kChartGroupingModule, __LINE__);
    TssVecticalLineF& line = lines[std::size_t(index)];
    // Stretches the line to cover the crossing and the values seen so far for this point. With a
    // crossing at 0, values 3 and 5 give 0 to 5, and a later -2 extends it to -2 to 5.
    const double cross = m_axes.front()->CrossValue();
    line.X = x;
    // A fresh entry holds the sentinels, so the first point sets both ends.
    if (value > cross) {
        line.Y1 = std::min(line.Y1, cross);
        line.Y2 = std::max(line.Y2, value);
    } else {
        line.Y1 = std::min(line.Y1, value);
        line.Y2 = std::max(line.Y2, cross);
    }
}

void TssChartWithGrouping::AddVerticalLineShapes(IssChartShapeSink& sink, TssShapeProperties* properties,
                                                 const TssVecticalLineArrayF& lines, bool axisUnits)
{
    for (const TssVecticalLineF& line : lines) {
        // Entries that no point has filled still hold sentinels and must not reach the pixel
        // conversion.
        if (!line.IsComplete())
            continue;
        TssVecticalLineF pixels = line;
        // Conversion works on a copy, so the caller's list keeps its units. It needs both axes;
        // without axisUnits the coordinates go to the sink unchanged.
        if (axisUnits) {
            pixels.X = m_axes[0]->ToPixelRounded(line.X);
            pixels.Y1 = m_axes[1]->ToPixelRounded(line.Y1);
            pixels.Y2 = m_axes[1]->ToPixelRounded(line.Y2);
        }
        sink.AddVerticalLine(this, pixels, properties);
    }
}

void TssChartWithGrouping::CheckValueAxis() const
{
    // Asks for a value axis in second place but accepts either kind in first, where the bar
    // group's own check insists on categories.
    HX_ASSERT(m_axes.size() >= 2 && m_axes[0] && m_axes[1] && m_axes[1]->IsValueAxis(), kChartGroupingModule, __LINE__);
}
