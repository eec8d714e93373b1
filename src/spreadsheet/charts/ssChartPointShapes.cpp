/*
 * Gathers a series' points and their style indexes until a flush hands them to the sink in one
 * call. Nothing appended or queued reaches the sink before that, so a caller appends, queues and
 * finally flushes. The run can then be filled again.
 */
#include "spreadsheet/charts/ssChartPointShapes.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartSeries.h"
#include "spreadsheet/charts/ssChartShapeSink.h"

#include <QSizeF>

double CategoryStart(const TssChartGraphic& group)
{
    const auto& axes = group.Axes();
    if (axes.size() < 2 || !axes[0] || !axes[1])
        return 0;
    // With a category unit of 1 this gives 0.5, or 0 for MidCat.
    return axes[1]->CrossesBetween() == TssChartAxis::MidCat ? 0 : axes[0]->Range().Unit / 2;
}

void AddPointMarkerAndLabel(IssChartShapeSink& sink, TssChartGraphic& group, TssChartSeries& series, int point,
                            double number, const QPoint& at, TssLabelPosition fallback)
{
    if (group.ShowsMarkers() || series.Marker())
        sink.AddMarker(&series, point, at.x(), at.y());
    if (std::optional<TssChartTextShape> label = series.BuildLabelShape(point, false, false, number, 0))
        sink.AddTextAtPoint(*label, QPointF(at), QSizeF(group.GetMaxLabelSize()), fallback,
                            series.GetMarkerRadius(point));
}

void TssPointRun::Append(const QPoint& point, int index)
{
    // A number given through SetFirstPoint wins over the first appended index until the next
    // flush.
    if (m_points.empty() && !m_firstSet)
        m_first = index;
    m_points.push_back(point);
    m_indexes.push_back(index);
}

void TssPointRun::RunLater()
{
    // The queue is swapped out and the run reset before any step runs, so a step that appends or
    // queues starts a new run instead of changing the vector being walked.
    std::vector<std::function<void()>> steps;
    steps.swap(m_later);
    m_points.clear();
    m_indexes.clear();
    m_firstSet = false;
    m_first = -1;
    for (const auto& step : steps)
        step();
}

void TssPointRun::FlushPolyline(IssChartShapeSink& sink, TssChartSeries* series, bool smooth)
{
    // An empty run adds no shape, but its queued steps still run.
    if (!m_points.empty())
        sink.AddPolyline(series, m_first, m_points, m_indexes, smooth);
    RunLater();
}

void TssPointRun::FlushPolygon(IssChartShapeSink& sink, TssChartSeries* series)
{
    if (!m_points.empty())
        sink.AddPolygon(series, m_first, m_points);
    RunLater();
}
