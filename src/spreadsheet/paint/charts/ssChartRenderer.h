#pragma once
// The chart as the sheet painter and the view meet it: the model's chart that
// also draws itself and answers hints. A drawing goes through a cache bitmap
// (unless the chart area lets the sheet show through and no bitmap is asked
// for), so that repainting a sheet whose charts did not change copies pixels;
// a failure while laying out or drawing shows as a message in a red frame in
// the chart's rectangle and the next drawing tries again.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartShapes.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class IssChartSurface;
class TssChartAxis;
class TssChartPlotArea;
struct TssAxisLabelInfos;

class TssRenderedChart : public TssChart,
                         public IssDrawingRenderer,
                         public IssDrawingHints,
                         public IssChartShapeSink {
public:
    // Anchors come from files: a drawing whose bitmap would pass this goes
    // straight onto the canvas instead.
    static constexpr std::int64_t MaxCacheBytes = std::int64_t(64) << 20;

    explicit TssRenderedChart(TssSheet* sheet);
    ~TssRenderedChart() override;

    IssDrawingRenderer* Renderer() override { return this; }
    IssDrawingHints* Hints() override { return this; }
    bool IsTransparent() const override { return IsChartAreaTransparent(); }
    void RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap) override;
    bool GetHintText(int x, int y, QString& text) override;

    // What the last layout made: how many layouts ran, and the bitmap kept.
    int LayoutCount() const { return m_layoutCount; }
    const QImage& CacheBitmap() const { return m_cache; }
    const TRect& LastDrawingRect() const { return m_lastRect; }
    // The shapes of the last layout, in drawing order once drawn; the list owns them.
    const std::vector<std::unique_ptr<TssShape>>& Shapes() const { return m_shapes; }
    // Appends to the shape list; the answer is the shape's handle.
    int AddShape(std::unique_ptr<TssShape> shape);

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
    std::shared_ptr<TssChart> CreateEmpty(TssSheet* sheet) const override;
    // The surface the backend draws on; tests record it instead.
    virtual std::unique_ptr<IssChartSurface> CreateSurface(QPainter& painter);
    // The steps of a layout and drawing on `target` within `area`; a failure raises.
    virtual void LayOutAndDraw(QPainter& target, const TRect& area);
    // The groups turn the model into shapes, on a cleared list.
    virtual void BuildShapes();
    // In key order (equal keys as built), each clipped to the plot or to the whole drawing.
    void DrawShapes(QPainter& target, const TRect& area);

    // What the layout asks of an axis. The axes' fonts, labels, gridlines and
    // lines answer through these; without them an axis has a 10-point font,
    // no labels, no gridlines and no lines.
    virtual double AxisFontPoints(const TssChartAxis& axis) const;
    // Fills `labels` and answers how far they reach beyond `plot` (left and
    // top negative, right and bottom positive).
    virtual TRect MeasureAxisLabels(TssChartAxis& axis, const TRect& working, const TRect& plot, bool manualLayout,
                                    TssAxisLabelInfos& labels);
    virtual void PositionAxisLabels(TssChartAxis& axis, const TRect& plot, TssAxisLabelInfos& labels);
    virtual TssShapeProperties* AxisGridlines(const TssChartAxis& axis, bool major) const;
    // The axis' line and tick marks.
    virtual void BuildAxisShapes(TssChartAxis& axis);
    virtual const TssChartFont* AxisFont(const TssChartAxis& axis) const;
    virtual TssShapeFillStyle* AxisLabelFill(const TssChartAxis& axis) const;
    // The axes answer the default line width and cap of their gridlines.
    virtual IDefaultBorderStyleProvider* AxisBorderProvider(TssChartAxis& axis);

private:
    using TLabelSets = std::vector<TssAxisLabelInfos>;
    void PrepareGroups();
    void ComputeAxisScales();
    // Two passes without a manual layout: the second makes room for the texts the shapes carry.
    void LayOut(const TRect& area, TLabelSets& labelSets);
    void SetPlotRect(TssChartPlotArea& plotArea, const TRect& plot, TLabelSets& labelSets);
    // Lays the legend out in `working` and takes its side from it unless it overlays the chart.
    void GiveRoomToLegend(TssLegend& legend, TRect& working, const int margins[4]);
    void DrawGridlines();
    void DrawAxisLines(TssChartAxis& axis, TssShapeProperties& lines, double start, double unit);
    void DrawRadarGridlines(TssChartAxis& axis, TssShapeProperties& lines, double offset, double unit);
    void DrawAxisLabels(TLabelSets& labelSets);
    void DrawError(QPainter& canvas, const TRect& rect, const QString& message);
    // Added as placed; the answer is its box.
    QRectF AddTextShape(std::unique_ptr<TssTextShape> shape);

    TssChartBackendGdip m_backend;
    QImage m_cache;
    TRect m_lastRect;
    int m_layoutCount = 0;
    std::vector<std::unique_ptr<TssShape>> m_shapes;
};
