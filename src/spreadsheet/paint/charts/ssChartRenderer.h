#pragma once
// The chart as the sheet painter and the view meet it: the model's chart that
// also draws itself and answers hints. A drawing goes through a cache bitmap
// (unless the chart area lets the sheet show through and no bitmap is asked
// for), so that repainting a sheet whose charts did not change copies pixels;
// a failure while laying out or drawing shows as a message in a red frame in
// the chart's rectangle and the next drawing tries again.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartRecords.h"
#include "spreadsheet/charts/ssChartShapeSink.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartShapes.h"
#include "spreadsheet/paint/ssDrawingRendering.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class IssChartSurface;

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

    bool IsTransparent() const override { return IsChartAreaTransparent(); }
    void RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap) override;
    bool GetHintText(int x, int y, QString& text) override;

    // What the last layout made: how many layouts ran, and the bitmap kept.
    int LayoutCount() const { return m_layoutCount; }
    const QImage& CacheBitmap() const { return m_cache; }
    const TRect& LastDrawingRect() const { return m_lastRect; }
    // The shapes of the last layout, in drawing order once drawn; the list owns them.
    const std::vector<std::unique_ptr<TssShape>>& Shapes() const { return m_shapes; }
    void AddShape(std::unique_ptr<TssShape> shape) { m_shapes.push_back(std::move(shape)); }
    // The label sets of the last layout, one per axis.
    const std::vector<TssAxisLabelInfos>& AxisLabelSets() const { return m_labelSets; }

    // IssChartShapeSink: what the groups and axes lay out becomes shapes here.
    void AddBar(TssChartSeries* series, int point, const TRect& rect) override;
    void AddBarLabel(const TssChartTextShape& label, const TRect& bar, const QSize& limit, bool horizontal,
                     TssLabelPosition fallback) override;
    void AddAxisLine(TssChartAxis* styleAxis, const QPoint& from, const QPoint& to, bool radar) override;

protected:
    std::shared_ptr<TssChart> CreateEmpty(TssSheet* sheet) const override;
    // The surface the backend draws on; tests record it instead.
    virtual std::unique_ptr<IssChartSurface> CreateSurface(QPainter& painter);
    // The steps of a layout and drawing on `target` within `area`; a failure raises.
    virtual void LayOutAndDraw(QPainter& target, const TRect& area);
    // The groups turn the model into shapes.
    virtual void BuildShapes();
    // Every axis with a crossing axis adds its line and tick marks.
    void BuildAxisShapes();
    // In key order (equal keys as built), each clipped to the plot or to the whole drawing.
    void DrawShapes(QPainter& target, const TRect& area);

private:
    void PrepareGroups();
    void LayOut(const TRect& area);
    void DrawError(QPainter& canvas, const TRect& rect, const QString& message);

    TssChartBackendGdip m_backend;
    QImage m_cache;
    TRect m_lastRect;
    int m_layoutCount = 0;
    std::vector<std::unique_ptr<TssShape>> m_shapes;
    std::vector<TssAxisLabelInfos> m_labelSets;
};
