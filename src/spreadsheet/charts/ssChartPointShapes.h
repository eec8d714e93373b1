#pragma once
// What the line, area, scatter, bubble and radar groups share while they turn
// points into shapes: where the first category stands, a point's marker and
// label, and a run of points that becomes one polyline or polygon. A run is
// handed to the shape sink whole, so the markers and labels of its points wait
// until it is added: they must follow it in the shape list as they would if
// the line had been added at its first point.

#include "spreadsheet/drawingml/ChartVocabularies.h"

#include <QPoint>

#include <functional>
#include <vector>

class IssChartShapeSink;
class TssChartGraphic;
class TssChartSeries;

// Category units from the axis' start to the first point: half a category
// unless the value axis crosses at the categories' middle.
double CategoryStart(const TssChartGraphic& group);

// The series' marker at `at` when the group or the series shows markers, then
// the point's label beside it (`fallback` unless the label says where).
void AddPointMarkerAndLabel(IssChartShapeSink& sink, TssChartGraphic& group, TssChartSeries& series, int point,
                            double number, const QPoint& at, TssLabelPosition fallback = TssLabelPosition::Right);

class TssPointRun {
public:
    bool IsOpen() const { return !m_points.empty(); }
    int Size() const { return int(m_points.size()); }
    const std::vector<QPoint>& Points() const { return m_points; }
    // The first point also names the shape's point; `index` is the point the segment ending here takes its style from.
    void Append(const QPoint& point, int index);
    // Runs once the run's shape is in the sink.
    void Later(std::function<void()> step) { m_later.push_back(std::move(step)); }
    // The run as a polyline (or a polygon) of `series`, then what waited for it; the run is empty afterwards.
    void FlushPolyline(IssChartShapeSink& sink, TssChartSeries* series, bool smooth);
    void FlushPolygon(IssChartShapeSink& sink, TssChartSeries* series);
    // A shape named by point `first` whatever the run's first point (the stacked layouts use -1).
    void SetFirstPoint(int first) { m_first = first; m_firstSet = true; }

private:
    void RunLater();

    std::vector<QPoint> m_points;
    std::vector<int> m_indexes;
    std::vector<std::function<void()>> m_later;
    int m_first = -1;
    bool m_firstSet = false;
};
