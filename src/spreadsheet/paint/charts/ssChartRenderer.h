#pragma once
// What draws a chart on the sheet and answers its hints: the chart's
// presentation, owned by the chart (`ssChartPresentation.h`) and made for it
// by the factory this room installs. It lays the chart out through its layout
// (`ssChartLayout.h`) and draws the shapes. A drawing goes through a cache
// bitmap (unless the chart area lets the sheet show through and no bitmap is
// asked for), so that repainting a sheet whose charts did not change copies
// pixels; a failure while laying out or drawing shows as a message in a red
// frame in the chart's rectangle and the next drawing tries again.

#include "spreadsheet/charts/ssChartPresentation.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartLayout.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class IssChartSurface;
class TssChart;
class TssChartAxis;
class TssShapeProperties;

class TssChartRenderer : public IssChartPresentation, public IssDrawingRenderer, public IssDrawingHints {
public:
    // Anchors come from files: a drawing whose bitmap would pass this goes
    // straight onto the canvas instead.
    static constexpr std::int64_t MaxCacheBytes = std::int64_t(64) << 20;

    // Lays `chart` out with `layout` (made for `chart`), or with a layout on
    // the screen's font metrics.
    explicit TssChartRenderer(TssChart& chart, std::unique_ptr<TssChartLayout> layout = nullptr);
    ~TssChartRenderer() override;
    TssChartRenderer(const TssChartRenderer&) = delete;
    TssChartRenderer& operator=(const TssChartRenderer&) = delete;

    // Makes every chart's presentation a renderer from now on. Linking this
    // room installs it before main; a test that uninstalled it calls this again.
    static void Install();

    IssDrawingRenderer& Renderer() override { return *this; }
    IssDrawingHints& Hints() override { return *this; }
    bool IsTransparent() const override;
    void RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap) override;
    bool GetHintText(int x, int y, QString& text) override;

    TssChart& Chart() const { return m_chart; }
    TssChartLayout& Layout() const { return *m_layout; }
    // What the last layout made: how many layouts ran, and the bitmap kept.
    int LayoutCount() const { return m_layoutCount; }
    const QImage& CacheBitmap() const { return m_cache; }
    const TRect& LastDrawingRect() const { return m_lastRect; }
    // The shapes of the last layout, in drawing order once drawn.
    const std::vector<std::unique_ptr<TssShape>>& Shapes() const { return m_layout->Shapes(); }

protected:
    // The surface the backend draws on; tests record it instead.
    virtual std::unique_ptr<IssChartSurface> CreateSurface(QPainter& painter);
    // The steps of a layout and drawing on `target` within `area`; a failure raises.
    virtual void LayOutAndDraw(QPainter& target, const TRect& area);
    // In key order (equal keys as built), each clipped to the plot or to the whole drawing.
    void DrawShapes(QPainter& target, const TRect& area);

private:
    void DrawGridlines();
    void DrawAxisLines(TssChartAxis& axis, TssShapeProperties& lines, double start, double unit);
    void DrawRadarGridlines(TssChartAxis& axis, TssShapeProperties& lines, double offset, double unit);
    void DrawAxisLabels();
    void DrawError(QPainter& canvas, const TRect& rect, const QString& message);

    TssChart& m_chart;
    std::unique_ptr<TssChartLayout> m_layout;
    TssChartBackendGdip m_backend;
    QImage m_cache;
    TRect m_lastRect;
    int m_layoutCount = 0;
};
