/*
 * Loads, saves, copies and draws the line and area groups of a chart. The standard builders go
 * series by series and place each value at its own height, while the stacked builders go category
 * by category and place each series on a running sum. The builders call CheckValueAxis before they
 * use the axes: m_axes[0] turns categories into pixels, m_axes[1] turns values. Drop lines and
 * high-low lines are collected by category index while points are visited, and reach the sink
 * after the series, since a later series can still change them.
 */
#include "spreadsheet/charts/ssChartLine.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPointShapes.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <algorithm>
#include <cmath>

namespace {

// A sum that left the finite numbers keeps its last finite value.
double Added(double sum, double number)
{
    // With a sum of 1e308, adding another 1e308 gives infinity, so the sum stays 1e308 and the
    // series above still have a finite height to turn into pixels. A number that is NaN is dropped
    // in the same way.
    const double next = sum + number;
    return std::isfinite(next) ? next : sum;
}

} // namespace

// Line -----------------------------------------------------------------------------------------

bool TssLineChart::LoadChildElement(const TssColorXmlElement& element)
{
    // The base class sees the element first, so the names below are reached only when it declined.
    // A false result means neither level knew the element.
    if (TssChartWithGrouping::LoadChildElement(element))
        return true;
    const QString& name = element.LocalName();
    if (name == QLatin1String("marker")) {
        m_marker = ReadChartBool(element, false);
    } else if (name == QLatin1String("smooth")) {
        m_smooth = ReadChartBool(element, true);
    } else if (name == QLatin1String("hiLowLines")) {
        // An element without spPr still creates the object. Its existence alone makes SaveTrailer
        // write hiLowLines back.
        m_highLowLines = std::make_unique<TssShapeProperties>(Chart());
        if (const TssColorXmlElement* spPr = element.FindChild(QStringLiteral("spPr")))
            m_highLowLines->LoadFromXml(*spPr);
        m_highLowLines->ApplyDefaults(ssColorNone, 0, 0.75f);
    } else {
        return false;
    }
    return true;
}

void TssLineChart::SaveTrailer(IssChartXmlWriter& writer) const
{
    // The lineChart schema is a fixed sequence with hiLowLines before marker and marker before
    // smooth, so these writes must keep their order after those of the base class.
    TssChartWithGrouping::SaveTrailer(writer);
    if (m_highLowLines) {
        writer.StartElement(QStringLiteral("hiLowLines"));
        m_highLowLines->SaveToXml(writer);
        writer.EndElement();
    }
    WriteChartBool(writer, QStringLiteral("marker"), m_marker);
    WriteChartBool(writer, QStringLiteral("smooth"), m_smooth);
}

void TssLineChart::Clear()
{
    // LoadChildElement sets a field only when its element is present, so a group that is loaded
    // again relies on this reset to lose its old flags and high-low lines.
    TssChartWithGrouping::Clear();
    m_marker = false;
    m_smooth = false;
    m_highLowLines.reset();
}

void TssLineChart::Assign(const TssChartGraphic& source)
{
    TssChartWithGrouping::Assign(source);
    // The cast is unchecked: the source must itself be a line chart.
    const auto& line = static_cast<const TssLineChart&>(source);
    m_marker = line.m_marker;
    m_smooth = line.m_smooth;
    // The copy is made for this group's own chart, not the source's, and a source without high-low
    // lines removes those held here.
    m_highLowLines = line.m_highLowLines ? line.m_highLowLines->Clone(Chart()) : nullptr;
}

std::unique_ptr<TssChartSeries> TssLineChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

std::unique_ptr<TssChartGraphic> TssLineChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssLineChart>(plotArea);
}

std::unique_ptr<TssShapeFillStyle> TssLineChart::GetDefaultSeriesLineFill(const TssChartSeries& series, int point)
{
    return TssSolidFill::CreateFromColor(Chart(), series.GetAutoColor(point));
}

void TssLineChart::WidenHighLow(TssVecticalLineArrayF& lines, int index, int px, int py)
{
    // The builders call this for each point they place without asking whether high-low lines are
    // on. An array with no entry for the index makes the call do nothing.
    if (index < 0 || index >= int(lines.size()))
        return;
    TssVecticalLineF& line = lines[std::size_t(index)];
    line.X = px;
    // Pixels grow downwards, so Y1 is the upper end. An entry spanning 40 to 90 that receives
    // pixel 25 becomes 25 to 90.
    line.Y1 = std::min(line.Y1, double(py));
    line.Y2 = std::max(line.Y2, double(py));
}

void TssLineChart::BuildStandardShapes(IssChartShapeSink& sink)
{
    CheckValueAxis();
    const TssChartAxis& categories = *m_axes[0];
    const TssChartAxis& values = *m_axes[1];
    TssVecticalLineArrayF highLow, drops;
    InitVerticalLines(m_highLowLines.get(), highLow);
    InitVerticalLines(m_dropLines.get(), drops);
    const TssChart* chart = Chart();
    const bool span = chart && chart->DisplayBlanksAs() == TssDisplayBlanksAs::Span;
    const double unit = categories.Range().Unit;
    for (TssChartSeries* series : m_visibleSeries) {
        const bool smooth = m_smooth || series->Smooth();
        const TssSeriesDatas& data = series->GetSeriesValues(1);
        TssPointRun run;
        double x = CategoryStart(*this);
        // The category position advances in the loop header, so a skipped value still takes up its
        // place on the axis.
        for (int i = 0; i < data.Count(); ++i, x += unit) {
            double v = 0;
            if (!ConvertedValue(*series, i, v)) {
                const TssValue* value = data.GetValue(i);
                // A rejected value that is present and not #N/A ends the current polyline, unless
                // blanks are spanned. If the middle one of three values is a rejected blank, Span
                // joins the first to the third, while the other modes end the run after the first.
                // A missing entry or #N/A never ends the run, so its neighbours are joined.
                if (!span && value && !value->IsNA())
                    run.FlushPolyline(sink, series, smooth);
                continue;
            }
            const QPoint at(categories.ToPixelRounded(x), values.ToPixelRounded(v));
            run.Append(at, i);
            WidenHighLow(highLow, i, at.x(), at.y());
            // Drop lines take the value and category position in axis units, whereas the high-low
            // call above takes pixels.
            UpdateDropLine(drops, i, v, x);
            // The point's data is captured by copy because i, v and at are gone or changed once
            // the callback runs outside this turn. The sink is captured by reference and must
            // outlive the run.
            run.Later([&sink, this, series, i, v, at] { AddPointMarkerAndLabel(sink, *this, *series, i, v, at); });
        }
        // Sends the points gathered since the last break, which no later value would flush.
        run.FlushPolyline(sink, series, smooth);
    }
    AddVerticalLineShapes(sink, m_highLowLines.get(), highLow, false);
    AddVerticalLineShapes(sink, m_dropLines.get(), drops, true);
}

void TssLineChart::BuildStackedShapes(IssChartShapeSink& sink, bool percent)
{
    CheckValueAxis();
    const TssChartAxis& categories = *m_axes[0];
    const TssChartAxis& values = *m_axes[1];
    // Indexed by category below, so in percent mode it must hold at least as many entries as the
    // longest series has points.
    const std::vector<double> factors = percent ? GetPercentFactors() : std::vector<double>();
    const int count = GetMaxPointCount(1);
    TssVecticalLineArrayF highLow, drops;
    InitVerticalLines(m_highLowLines.get(), highLow);
    InitVerticalLines(m_dropLines.get(), drops);
    const double start = CategoryStart(*this);
    const double unit = categories.Range().Unit;
    // Every series' line first, then the markers and labels category by category.
    struct TPoint {
        TssChartSeries* Series;
        int Index;
        // The series' own number, before the percent factor and the sum. The label gets this one,
        // while At holds the stacked position.
        double Number;
        QPoint At;
    };
    std::vector<TssPointRun> runs(m_visibleSeries.size());
    std::vector<TPoint> points;
    for (int i = 0; i < count; ++i) {
        const double x = start + i * unit;
        double sum = 0;
        for (std::size_t k = 0; k < m_visibleSeries.size(); ++k) {
            TssChartSeries* series = m_visibleSeries[k];
            const TssValue* value = series->GetSeriesValues(1).GetValue(i);
            // A missing entry adds no point and leaves the sum alone, so the line runs straight
            // from the point before to the one after. Entries that are present go through
            // PointNumber, and the setting for blanks is not asked here.
            if (!value)
                continue;
            const double number = PointNumber(*value);
            // Values 3, 4 and 5 in one category put the three series at 3, 7 and 12. In percent
            // mode each number is scaled by the category's factor before it is added.
            sum = Added(sum, number * (percent ? factors[std::size_t(i)] : 1));
            const QPoint at(categories.ToPixelRounded(x), values.ToPixelRounded(sum));
            runs[k].SetFirstPoint(-1);
            runs[k].Append(at, i);
            WidenHighLow(highLow, i, at.x(), at.y());
            UpdateDropLine(drops, i, sum, x);
            points.push_back({series, i, number, at});
        }
    }
    for (std::size_t k = 0; k < m_visibleSeries.size(); ++k) {
        runs[k].SetFirstPoint(-1);
        runs[k].FlushPolyline(sink, m_visibleSeries[k], m_smooth || m_visibleSeries[k]->Smooth());
    }
    for (const TPoint& p : points)
        AddPointMarkerAndLabel(sink, *this, *p.Series, p.Index, p.Number, p.At);
    AddVerticalLineShapes(sink, m_highLowLines.get(), highLow, false);
    AddVerticalLineShapes(sink, m_dropLines.get(), drops, true);
}

// Area -----------------------------------------------------------------------------------------

std::unique_ptr<TssChartSeries> TssAreaChart::CreateSeries()
{
    return std::make_unique<TssChartSeriesCatVal>(this);
}

std::unique_ptr<TssChartGraphic> TssAreaChart::CreateEmpty(TssChartPlotArea* plotArea) const
{
    return std::make_unique<TssAreaChart>(plotArea);
}

bool TssAreaChart::GetNumericValue(const TssValue& value, double& number) const
{
    // The output is 0 even when the result is false, so the caller never sees an old number.
    number = 0;
    if (value.IsEmpty()) {
        const TssChart* chart = Chart();
        // Without a chart to ask, a blank counts as a gap. In the other modes it goes through
        // PointNumber like the rest, so Span does not bridge an area.
        if (!chart || chart->DisplayBlanksAs() == TssDisplayBlanksAs::Gap)
            return false;
    }
    number = PointNumber(value);
    return true;
}

void TssAreaChart::AddCentredLabel(IssChartShapeSink& sink, TssChartSeries& series, int point, double number,
                                   int px, int py) const
{
    std::optional<TssChartTextShape> label = series.BuildLabelShape(point, false, false, number, 0);
    if (!label)
        return;
    // An area's label stands in the middle of its band whatever position it asks for.
    label->Position = TssLabelPosition::Center;
    sink.AddTextAtPoint(*label, QPointF(px, py), QSizeF(TssChartGraphic::GetMaxLabelSize()), TssLabelPosition::Center,
                        0);
}

void TssAreaChart::BuildStandardShapes(IssChartShapeSink& sink)
{
    CheckValueAxis();
    const TssChartAxis& categories = *m_axes[0];
    const TssChartAxis& values = *m_axes[1];
    // The baseline is where the category axis crosses, so its cross value is measured on the value
    // axis.
    const int base = values.ToPixelRounded(categories.CrossValue());
    TssVecticalLineArrayF drops;
    InitVerticalLines(m_dropLines.get(), drops);
    const double unit = categories.Range().Unit;
    for (TssChartSeries* series : m_visibleSeries) {
        const int count = series->GetSeriesValues(1).Count();
        TssPointRun run;
        double x = CategoryStart(*this);
        double lastX = x;
        for (int i = 0; i < count; ++i, x += unit) {
            double v = 0;
            if (!ConvertedValue(*series, i, v)) {
                // A gap closes the polygon straight down from the last drawn point. Using x
                // instead would stretch the area into the empty category. Further gaps find no
                // open run and add nothing.
                if (run.IsOpen()) {
                    run.Append(QPoint(categories.ToPixelRounded(lastX), base), i);
                    run.FlushPolygon(sink, series);
                }
                continue;
            }
            const int px = categories.ToPixelRounded(x);
            const int py = values.ToPixelRounded(v);
            // Each polygon starts on the baseline under its first point. With the baseline at 100,
            // points at x 10 and 20 give (10,100), (10,y0), (20,y1), (20,100).
            if (!run.IsOpen())
                run.Append(QPoint(px, base), i);
            run.Append(QPoint(px, py), i);
            // The label sits halfway between the value and the baseline: pixels 40 and 100 give
            // 70.
            run.Later([&sink, this, series, i, v, px, py, base] {
                AddCentredLabel(sink, *series, i, v, px, (py + base) / 2);
            });
            UpdateDropLine(drops, i, v, x);
            lastX = x;
        }
        if (run.IsOpen())
            run.Append(QPoint(categories.ToPixelRounded(lastX), base), count - 1);
        run.FlushPolygon(sink, series);
    }
    AddVerticalLineShapes(sink, m_dropLines.get(), drops, true);
}

void TssAreaChart::BuildStackedShapes(IssChartShapeSink& sink, bool percent)
{
    CheckValueAxis();
    const TssChartAxis& categories = *m_axes[0];
    const TssChartAxis& values = *m_axes[1];
    const std::vector<double> factors = percent ? GetPercentFactors() : std::vector<double>();
    const int count = GetMaxPointCount(1);
    TssVecticalLineArrayF drops;
    InitVerticalLines(m_dropLines.get(), drops);
    const double start = CategoryStart(*this);
    const double unit = categories.Range().Unit;
    const double cross = categories.CrossValue();
    struct TLabel {
        TssChartSeries* Series;
        int Index;
        double Number;
        int X;
        int Y;
    };
    const std::size_t n = m_visibleSeries.size();
    std::vector<std::vector<QPoint>> polygons(n);
    std::vector<TLabel> labels;
    for (int i = 0; i < count; ++i) {
        const double x = start + i * unit;
        const int px = categories.ToPixelRounded(x);
        double level = 0;
        // The lowest band reaches down to the cross value, while the sum itself starts at 0. With
        // a cross value of 0 and numbers 4 and 6, the levels are 4 and 10 and the labels stand at
        // 2 and 7.
        double previous = cross;
        for (std::size_t j = 0; j < n; ++j) {
            TssChartSeries* series = m_visibleSeries[j];
            const TssValue* value = series->GetSeriesValues(1).GetValue(i);
            if (!value)
                continue;
            const double number = PointNumber(*value);
            level = Added(level, number * (percent ? factors[std::size_t(i)] : 1));
            polygons[j].emplace_back(px, values.ToPixelRounded(level));
            labels.push_back({series, i, number, px, values.ToPixelRounded((previous + level) / 2)});
            UpdateDropLine(drops, i, level, x);
            previous = level;
        }
    }
    // Each band closes along the top edge of the one below it; the first along the baseline.
    const std::size_t k = polygons.empty() ? 0 : polygons.front().size();
    for (std::size_t j = 1; j < n; ++j)
        for (std::size_t p = std::min(k, polygons[j - 1].size()); p-- > 0;)
            polygons[j].push_back(polygons[j - 1][p]);
    if (n > 0 && count > 0) {
        const int base = values.ToPixelRounded(cross);
        // The top edge runs left to right, so the baseline is added right end first. The other
        // order would make the outline cross itself.
        polygons[0].emplace_back(categories.ToPixelRounded(start + (count - 1) * unit), base);
        polygons[0].emplace_back(categories.ToPixelRounded(start), base);
    }
    // Bands go out before any label, so a sink that paints in order does not cover a label with
    // the next band.
    for (std::size_t j = 0; j < n; ++j)
        sink.AddPolygon(m_visibleSeries[j], -1, polygons[j]);
    for (const TLabel& label : labels)
        AddCentredLabel(sink, *label.Series, label.Index, label.Number, label.X, label.Y);
    AddVerticalLineShapes(sink, m_dropLines.get(), drops, true);
}
