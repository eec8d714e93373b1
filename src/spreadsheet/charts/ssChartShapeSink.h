#pragma once
// Where chart groups and axes put the shapes of a layout. The shapes
// themselves belong to the drawing side (paint/charts): the model computes
// rectangles and end points and hands them over here, and the rendered chart
// turns them into the shapes it draws and hit-tests.

#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ChartVocabularies.h"

#include "common/base/Rect.h"

#include <QPoint>
#include <QSize>

class TssChartAxis;
class TssChartSeries;

class IssChartShapeSink {
public:
    virtual ~IssChartShapeSink() = default;
    // A bar of one series point; its edges as the group computed them (top may
    // lie below bottom, right left of left).
    virtual void AddBar(TssChartSeries* series, int point, const TRect& rect) = 0;
    // A data label placed against `bar`, measured within `limit`; `fallback`
    // stands for a label without a position of its own.
    virtual void AddBarLabel(const TssChartTextShape& label, const TRect& bar, const QSize& limit, bool horizontal,
                             TssLabelPosition fallback) = 0;
    // A straight line drawn with `styleAxis`' line properties (an axis line, a
    // radar spoke, a tick mark); `radar` gives it the radar key.
    virtual void AddAxisLine(TssChartAxis* styleAxis, const QPoint& from, const QPoint& to, bool radar) = 0;
};
