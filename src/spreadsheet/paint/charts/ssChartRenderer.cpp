#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/charts/ssChartAxisDrawing.h"
#include "spreadsheet/paint/charts/ssChartBarLabel.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"

#include "common/base/HxException.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

int RectW(const TRect& r)
{
    return r.Right - r.Left;
}

int RectH(const TRect& r)
{
    return r.Bottom - r.Top;
}

// Ends the backend's drawing however the steps end.
class TDrawScope {
public:
    TDrawScope(TssChartBackendGdip& backend, IssChartSurface& surface) : m_backend(backend)
    {
        m_backend.BeginDraw(surface);
    }
    ~TDrawScope() { m_backend.EndDraw(); }
    TDrawScope(const TDrawScope&) = delete;
    TDrawScope& operator=(const TDrawScope&) = delete;

private:
    TssChartBackendGdip& m_backend;
};

} // namespace

TssRenderedChart::TssRenderedChart(TssSheet* sheet) : TssChart(sheet) {}

TssRenderedChart::~TssRenderedChart() = default;

std::shared_ptr<TssChart> TssRenderedChart::CreateEmpty(TssSheet* sheet) const
{
    return std::make_shared<TssRenderedChart>(sheet);
}

std::unique_ptr<IssChartSurface> TssRenderedChart::CreateSurface(QPainter& painter)
{
    return std::make_unique<TssChartPainterSurface>(painter);
}

void TssRenderedChart::RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap)
{
    if (TssWorkbook* workbook = Workbook(); workbook && workbook->IsLocked())
        return;
    const int w = RectW(rect);
    const int h = RectH(rect);
    if (w < 1 || h < 1)
        return;
    const bool bitmapFits = std::int64_t(w) * h * 4 <= MaxCacheBytes;
    const bool useBitmap = bitmapFits && (forceBitmap || !IsTransparent());
    if (useBitmap && State() == TssChartState::Drawn && m_cache.width() == w && m_cache.height() == h &&
        RectW(m_lastRect) == w && RectH(m_lastRect) == h) {
        canvas.drawImage(QPoint(rect.Left, rect.Top), m_cache);
        return;
    }
    SetState(TssChartState::NeedsLayout);
    SetZoom(zoom);
    m_lastRect = rect;
    try {
        if (useBitmap) {
            if (m_cache.width() != w || m_cache.height() != h)
                m_cache = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            if (m_cache.isNull())
                throw Exception(QStringLiteral("Out of memory"));
            m_cache.fill(Qt::white);
            {
                QPainter target(&m_cache);
                LayOutAndDraw(target, TRect{0, 0, w, h});
            }
            canvas.drawImage(QPoint(rect.Left, rect.Top), m_cache);
            SetState(TssChartState::Drawn);
        } else {
            canvas.save();
            try {
                LayOutAndDraw(canvas, rect);
            } catch (...) {
                canvas.restore();
                throw;
            }
            canvas.restore();
        }
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        DrawError(canvas, rect, own ? own->Message() : QString::fromLocal8Bit(e.what()));
    }
}

void TssRenderedChart::LayOutAndDraw(QPainter& target, const TRect& area)
{
    ++m_layoutCount;
    PrepareGroups();
    if (TssChartPlotArea* plotArea = PlotArea())
        plotArea->ComputeAxisRanges();
    std::unique_ptr<IssChartSurface> surface = CreateSurface(target);
    TDrawScope drawing(m_backend, *surface);
    LayOut(area);
    TssShapeProperties& chartArea = ChartAreaProperties();
    m_backend.DrawRectangle(TRect{area.Left, area.Top, area.Right - 1, area.Bottom - 1}, this, chartArea.Fill(),
                            chartArea.LineFill(), chartArea.Line(), false);
    if (TssChartPlotArea* plotArea = PlotArea()) {
        TssShapeProperties& back = plotArea->ShapeProperties();
        m_backend.DrawRectangle(plotArea->PlotRect, plotArea, back.Fill(), back.LineFill(), back.Line(), false);
    }
    m_shapes.clear();
    BuildShapes();
    BuildAxisShapes();
    DrawShapes(target, area);
    if (TssChartPlotArea* plotArea = PlotArea())
        DrawAxisLabels(m_backend, *plotArea, m_labelSets, Zoom());
}

void TssRenderedChart::BuildShapes()
{
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->BuildShapes(*this);
}

void TssRenderedChart::BuildAxisShapes()
{
    if (TssChartPlotArea* plotArea = PlotArea()) {
        for (const auto& axis : plotArea->Axes()) {
            if (!axis->CrossAxis())
                continue;
            axis->AddAxisLineShapes(*this);
            axis->AddTickMarkShapes(*this);
        }
    }
}

void TssRenderedChart::AddBar(TssChartSeries* series, int point, const TRect& rect)
{
    AddShape(std::make_unique<TssBarShape>(series, point, rect));
}

void TssRenderedChart::AddBarLabel(const TssChartTextShape& label, const TRect& bar, const QSize& limit,
                                   bool horizontal, TssLabelPosition fallback)
{
    AddShape(std::make_unique<TssBarLabelShape>(label, bar, limit, horizontal, fallback, Zoom(), GetTextMargin()));
}

void TssRenderedChart::AddAxisLine(TssChartAxis* styleAxis, const QPoint& from, const QPoint& to, bool radar)
{
    AddShape(std::make_unique<TssAxisLineShape>(styleAxis, from, to, radar));
}

void TssRenderedChart::DrawShapes(QPainter& target, const TRect& area)
{
    std::stable_sort(m_shapes.begin(), m_shapes.end(),
                     [](const std::unique_ptr<TssShape>& a, const std::unique_ptr<TssShape>& b) { return a->Key() < b->Key(); });
    const TssChartPlotArea* plotArea = PlotArea();
    for (const std::unique_ptr<TssShape>& shape : m_shapes) {
        const TRect& clip = plotArea && shape->ClipToPlotArea() ? plotArea->PlotRect : area;
        target.save();
        target.setClipRect(QRect(clip.Left, clip.Top, RectW(clip), RectH(clip)), Qt::IntersectClip);
        try {
            shape->Draw(m_backend);
        } catch (...) {
            target.restore();
            throw;
        }
        target.restore();
    }
}

void TssRenderedChart::PrepareGroups()
{
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->PrepareSeries();
}

void TssRenderedChart::LayOut(const TRect& area)
{
    TssChartPlotArea* plotArea = PlotArea();
    if (!plotArea)
        return;
    plotArea->OuterRect = area;
    // Axes give their side the margin of their font once they carry one.
    const int margin = std::max(2, int(Zoom() * 10));
    TRect inner{area.Left + margin, area.Top + margin, area.Right - margin, area.Bottom - margin};
    inner.Right = std::max(inner.Left, inner.Right);
    inner.Bottom = std::max(inner.Top, inner.Bottom);
    plotArea->InnerRect = inner;
    TRect plot = inner;
    if (plotArea->GetPlotShape() == TssPlotShape::Square) {
        const int side = std::min(RectW(inner), RectH(inner));
        plot.Left = inner.Left + (RectW(inner) - side) / 2;
        plot.Top = inner.Top + (RectH(inner) - side) / 2;
        plot.Right = plot.Left + side;
        plot.Bottom = plot.Top + side;
    } else if (plotArea->GetPlotShape() == TssPlotShape::TwoByOne && RectW(plot) < 2 * RectH(plot)) {
        const int height = RectW(plot) / 2;
        plot.Bottom = plot.Top + height;
        plot.Right = plot.Left + 2 * height;
    }
    const double zoom = Zoom();
    const TssChartAxis::TTextMeasure measure = [zoom](const QString& text, const TssChartFont& font,
                                                      const QSizeF& limit) {
        return MeasureAxisText(text, font, limit, zoom);
    };
    plotArea->PlotRect = LayOutAxisLabels(*plotArea, inner, plot, plotArea->Layout() != nullptr, m_labelSets, measure);
}

void TssRenderedChart::DrawError(QPainter& canvas, const TRect& rect, const QString& message)
{
    const QRect box(rect.Left, rect.Top, RectW(rect), RectH(rect));
    canvas.save();
    canvas.setClipRect(box);
    canvas.fillRect(box, Qt::white);
    canvas.setPen(QPen(Qt::red, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = canvas.font();
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, message);
    canvas.restore();
}

bool TssRenderedChart::GetHintText(int x, int y, QString& text)
{
    // A transparent chart was drawn straight onto the canvas, in its coordinates.
    if (IsTransparent()) {
        x += m_lastRect.Left;
        y += m_lastRect.Top;
    }
    return ChartShapesHintText(m_shapes, x, y, text);
}
