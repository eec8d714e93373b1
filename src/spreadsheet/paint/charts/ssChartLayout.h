#pragma once
// The layout step: a chart's data and a font-metrics port in, the places of
// the plot, legend, title and axis labels and the list of shapes out. The
// renderer (`ssChartRenderer.h`) draws what a layout made; a test hands the
// renderer a layout of its own through the hooks below.

#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/charts/ssChartTextMetrics.h"
#include "spreadsheet/paint/charts/ssChartShapes.h"

#include <memory>
#include <vector>

class IDefaultBorderStyleProvider;
class TssChart;
class TssChartAxis;
class TssChartFont;
class TssChartPlotArea;
class TssLegend;
class TssShapeFillStyle;
class TssShapeProperties;
struct TssAxisLabelInfos;

class TssChartLayout : public IssChartShapeSink {
public:
    using TLabelSets = std::vector<TssAxisLabelInfos>;

    explicit TssChartLayout(TssChart& chart, const IssChartTextMetrics& metrics = ScreenChartTextMetrics());
    ~TssChartLayout() override;
    TssChartLayout(const TssChartLayout&) = delete;
    TssChartLayout& operator=(const TssChartLayout&) = delete;

    TssChart& Chart() const { return m_chart; }
    const IssChartTextMetrics& Metrics() const { return m_metrics; }

    // The series read their values and the axes take their scales.
    void Prepare();
    // Places the plot, title, legend and axis labels within `area`; without a
    // manual layout a second pass makes room for the texts the shapes carry.
    void LayOut(const TRect& area);
    // The shapes of the placed chart, on a cleared list: the groups', the
    // axes' lines and tick marks, the title.
    void BuildAll();

    // One label set per axis of the plot area, after LayOut.
    TLabelSets& LabelSets() { return m_labelSets; }
    // The shapes of the last build, in drawing order once drawn; the list owns them.
    std::vector<std::unique_ptr<TssShape>>& Shapes() { return m_shapes; }
    const std::vector<std::unique_ptr<TssShape>>& Shapes() const { return m_shapes; }
    // Appends to the shape list; the answer is the shape's handle.
    int AddShape(std::unique_ptr<TssShape> shape);

    // What the axes show, as drawing asks it. Without these an axis has a
    // 10-point font, no labels, no gridlines and no lines.
    virtual TssShapeProperties* AxisGridlines(const TssChartAxis& axis, bool major) const;
    virtual const TssChartFont* AxisFont(const TssChartAxis& axis) const;
    virtual TssShapeFillStyle* AxisLabelFill(const TssChartAxis& axis) const;
    // The axes answer the default line width and cap of their gridlines.
    virtual IDefaultBorderStyleProvider* AxisBorderProvider(TssChartAxis& axis);

    // IssChartShapeSink: the groups, labels, title and axes build the shape list through these.
    int AddBar(TssChartSeries* series, int point, const TRect& rect, bool ofPie) override;
    int AddPie(TssChartSeries* series, int point, const TRect& ellipse, const TRect& brush, double start,
               double sweep) override;
    int AddDoughnut(TssChartSeries* series, int point, const TRect& hole, const TRect& outer, double start,
                    double sweep) override;
    int AddTangentLine(TssChartSeries* series, int point, int x1, int y1, int x2, int y2) override;
    int AddPolyline(TssChartSeries* series, int point, const std::vector<QPoint>& points,
                    const std::vector<int>& pointIndexes, bool smooth) override;
    int AddPolygon(TssChartSeries* series, int point, const std::vector<QPoint>& points) override;
    int AddBubble(TssChartSeries* series, int point, int cx, int cy, int radius, bool negative, bool threeD) override;
    int AddMarker(TssChartSeries* series, int point, int x, int y) override;
    void SetShare(int shape, double percentage, double value) override;
    void AddVerticalLine(TssChartGraphic* group, const TssVecticalLineF& line,
                         TssShapeProperties* properties) override;
    void AddAxisLine(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                     IDefaultBorderStyleProvider* provider) override;
    QRectF AddText(const TssChartTextShape& text) override;
    QRectF AddTextAtBar(const TssChartTextShape& text, const TRect& bar, const QSizeF& limit, bool horizontal,
                        TssLabelPosition fallback) override;
    QRectF AddTextAtPoint(const TssChartTextShape& text, const QPointF& point, const QSizeF& limit,
                          TssLabelPosition fallback, double distance) override;

protected:
    // The groups turn the model into shapes, on a cleared list.
    virtual void BuildShapes();
    virtual double AxisFontPoints(const TssChartAxis& axis) const;
    // Fills `labels` and answers how far they reach beyond `plot` (left and
    // top negative, right and bottom positive).
    virtual TRect MeasureAxisLabels(TssChartAxis& axis, const TRect& working, const TRect& plot, bool manualLayout,
                                    TssAxisLabelInfos& labels);
    virtual void PositionAxisLabels(TssChartAxis& axis, const TRect& plot, TssAxisLabelInfos& labels);
    // The axis' line and tick marks.
    virtual void BuildAxisShapes(TssChartAxis& axis);

private:
    void ComputeAxisScales();
    void SetPlotRect(TssChartPlotArea& plotArea, const TRect& plot);
    // Lays the legend out in `working` and takes its side from it unless it overlays the chart.
    void GiveRoomToLegend(TssLegend& legend, TRect& working, const int margins[4]);
    // Added as placed; the answer is its box.
    QRectF AddTextShape(std::unique_ptr<TssTextShape> shape);

    TssChart& m_chart;
    const IssChartTextMetrics& m_metrics;
    TLabelSets m_labelSets;
    std::vector<std::unique_ptr<TssShape>> m_shapes;
};
