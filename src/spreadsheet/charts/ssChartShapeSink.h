#pragma once
// What the chart groups, their labels, the title and the axes add to the
// chart's shape list while the chart is laid out. The shapes draw through the
// renderer's backend, a layer above the chart model, so the model names a
// shape here by what it holds and the layout (`TssChartLayout`) makes it,
// with its drawing key (`ssChartDrawingOrder.h`): a series shape's layer,
// group index and series order; a text's `DrawingKey`; the layers of the
// vertical lines and of the axes for theirs.

#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "common/base/Rect.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <vector>

class IDefaultBorderStyleProvider;
class TssChartGraphic;
class TssChartSeries;
class TssShapeProperties;
struct TssChartTextShape;

class IssChartShapeSink {
public:
    virtual ~IssChartShapeSink() = default;

    // Series shapes; each answers its handle for `SetShare`. A rectangle may
    // come reversed (top below bottom, right left of left); `ellipse` and
    // `outer` are squares of whole circles, `brush` a slice's bounding box;
    // angles in radians, counter-clockwise.
    virtual int AddBar(TssChartSeries* series, int point, const TRect& rect, bool ofPie) = 0;
    virtual int AddPie(TssChartSeries* series, int point, const TRect& ellipse, const TRect& brush, double start,
                       double sweep) = 0;
    virtual int AddDoughnut(TssChartSeries* series, int point, const TRect& hole, const TRect& outer, double start,
                            double sweep) = 0;
    // A connector of an of-pie chart, drawn with the group's series lines.
    virtual int AddTangentLine(TssChartSeries* series, int point, int x1, int y1, int x2, int y2) = 0;
    // One point index per point; each segment takes the style of its end point.
    virtual int AddPolyline(TssChartSeries* series, int point, const std::vector<QPoint>& points,
                            const std::vector<int>& pointIndexes, bool smooth) = 0;
    virtual int AddPolygon(TssChartSeries* series, int point, const std::vector<QPoint>& points) = 0;
    virtual int AddBubble(TssChartSeries* series, int point, int cx, int cy, int radius, bool negative,
                          bool threeD) = 0;
    // The series' marker for the point, centred on (x, y).
    virtual int AddMarker(TssChartSeries* series, int point, int x, int y) = 0;
    // The point's share of its series in percent (the hint shows it for
    // slices) and the value of an aggregated "other" point.
    virtual void SetShare(int shape, double percentage, double value) = 0;

    // A drop, high-low or series line of a grouped chart; `line` complete.
    virtual void AddVerticalLine(TssChartGraphic* group, const TssVecticalLineF& line,
                                 TssShapeProperties* properties) = 0;
    // One straight line of an axis (its line, a spoke or a tick mark) with
    // the axis' line properties, the axis answering the default width and cap.
    virtual void AddAxisLine(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                             IDefaultBorderStyleProvider* provider) = 0;

    // Texts: the record's own bounds (the title), or placed against a bar (as
    // the group computed it) or a point, measured within `limit`; NotSet as
    // the record's position takes `fallback`. Each answers the box it took.
    virtual QRectF AddText(const TssChartTextShape& text) = 0;
    virtual QRectF AddTextAtBar(const TssChartTextShape& text, const TRect& bar, const QSizeF& limit,
                                bool horizontal, TssLabelPosition fallback) = 0;
    virtual QRectF AddTextAtPoint(const TssChartTextShape& text, const QPointF& point, const QSizeF& limit,
                                  TssLabelPosition fallback, double distance) = 0;
};
