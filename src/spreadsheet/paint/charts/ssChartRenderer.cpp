#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include "spreadsheet/charts/ssChartLegend.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/charts/ssChartLegendPainter.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"

#include "common/base/HxException.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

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
    TLabelSets labelSets;
    PrepareGroups();
    ComputeAxisScales();
    std::unique_ptr<IssChartSurface> surface = CreateSurface(target);
    TDrawScope drawing(m_backend, *surface);
    LayOut(area, labelSets);
    TssShapeProperties& chartArea = ChartAreaProperties();
    m_backend.DrawRectangle(TRect{area.Left, area.Top, area.Right - 1, area.Bottom - 1}, this, chartArea.Fill(),
                            chartArea.LineFill(), chartArea.Line(), false);
    TssChartPlotArea* plotArea = PlotArea();
    if (plotArea) {
        TssShapeProperties& back = plotArea->ShapeProperties();
        m_backend.DrawRectangle(plotArea->PlotRect, plotArea, back.Fill(), back.LineFill(), back.Line(), false);
        DrawGridlines();
    }
    m_shapes.clear();
    BuildShapes();
    if (plotArea)
        for (const auto& axis : plotArea->Axes())
            if (axis->CrossAxis())
                BuildAxisShapes(*axis);
    if (TssTitle* title = GetTitle(); title && plotArea)
        AddText(title->BuildShape(plotArea->InnerRect, plotArea->OuterRect));
    DrawShapes(target, area);
    DrawAxisLabels(labelSets);
    if (TssLegend* legend = Legend()) {
        const TRect& box = legend->Box();
        target.save();
        target.setClipRect(QRect(box.Left, box.Top, RectW(box), RectH(box)), Qt::IntersectClip);
        try {
            DrawChartLegend(*legend, m_backend);
        } catch (...) {
            target.restore();
            throw;
        }
        target.restore();
    }
}

void TssRenderedChart::BuildShapes()
{
    if (TssChartPlotArea* plotArea = PlotArea())
        for (const auto& group : plotArea->Groups())
            group->BuildShapes(*this);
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

void TssRenderedChart::ComputeAxisScales()
{
    TssChartPlotArea* plotArea = PlotArea();
    if (!plotArea)
        return;
    const auto& axes = plotArea->Axes();
    for (const auto& axis : axes)
        axis->ComputeRange();
    // A deleted category axis shares one scale with the first other plain category axis.
    auto countsOneMore = [](const TssChartAxis& axis) {
        const TssChartAxis* cross = axis.CrossAxis();
        return cross && cross->IsValueAxis() && cross->CrossesBetween() == TssChartAxis::MidCat;
    };
    for (const auto& axis : axes) {
        if (axis->IsValueAxis() || !axis->Deleted() || axis->IsRadar())
            continue;
        TssChartAxis* partner = nullptr;
        for (const auto& other : axes)
            if (other.get() != axis.get() && !other->IsValueAxis() && !other->IsRadar()) {
                partner = other.get();
                break;
            }
        if (!partner)
            continue;
        TssAxisRange mine = axis->Range();
        TssAxisRange theirs = partner->Range();
        const bool partnerOneMore = countsOneMore(*partner);
        if (countsOneMore(*axis))
            mine.Maximum += 1;
        if (partnerOneMore)
            theirs.Maximum += 1;
        mine.Minimum = theirs.Minimum = std::min(mine.Minimum, theirs.Minimum);
        mine.Maximum = theirs.Maximum = std::max(mine.Maximum, theirs.Maximum);
        if (partnerOneMore) {
            theirs.Maximum -= 1;
            mine.Maximum = theirs.Maximum;
            if (TssChartAxis* cross = axis->CrossAxis())
                cross->SetCrossBetween(TssChartAxis::MidCat);
        }
        axis->SetRange(mine);
        partner->SetRange(theirs);
    }
    for (const auto& axis : axes)
        axis->ComputeCrossValue();
}

namespace {

enum TSide { SideLeft, SideTop, SideRight, SideBottom };

int SideOf(TssAxisPosition position)
{
    switch (position) {
    case TssAxisPosition::Left: return SideLeft;
    case TssAxisPosition::Top: return SideTop;
    case TssAxisPosition::Right: return SideRight;
    default: return SideBottom;
    }
}

// The plot gives up what reaches beyond it (left and top negative).
void GiveUp(TRect& plot, const TRect& overflow)
{
    plot.Left -= overflow.Left;
    plot.Top -= overflow.Top;
    plot.Right -= overflow.Right;
    plot.Bottom -= overflow.Bottom;
}

void Widen(TRect& overflow, const TRect& by)
{
    overflow.Left = std::min(overflow.Left, by.Left);
    overflow.Top = std::min(overflow.Top, by.Top);
    overflow.Right = std::max(overflow.Right, by.Right);
    overflow.Bottom = std::max(overflow.Bottom, by.Bottom);
}

// Square keeps the top-left corner; two-by-one only narrows a plot less than twice as wide as high.
void ApplyPlotShape(TssPlotShape shape, TRect& plot)
{
    if (shape == TssPlotShape::Square) {
        const int side = std::min(RectW(plot), RectH(plot));
        plot.Right = plot.Left + side;
        plot.Bottom = plot.Top + side;
    } else if (shape == TssPlotShape::TwoByOne && RectW(plot) < 2 * RectH(plot)) {
        const int height = RectW(plot) / 2;
        plot.Bottom = plot.Top + height;
        plot.Right = plot.Left + 2 * height;
    }
}

void CentreIn(const TRect& working, TRect& plot)
{
    const int w = RectW(plot);
    const int h = RectH(plot);
    plot.Left = working.Left + (RectW(working) - w) / 2;
    plot.Top = working.Top + (RectH(working) - h) / 2;
    plot.Right = plot.Left + w;
    plot.Bottom = plot.Top + h;
}

bool HasManualLayout(const TssChartPlotArea& plotArea)
{
    const TssManualLayout* layout = plotArea.Layout();
    if (!layout)
        return false;
    for (int entry = TssManualLayout::X; entry <= TssManualLayout::H; ++entry)
        if (layout->Get(TssManualLayout::Entry(entry)).ValueSet)
            return true;
    return false;
}

} // namespace

void TssRenderedChart::LayOut(const TRect& area, TLabelSets& labelSets)
{
    labelSets.clear();
    TssChartPlotArea* plotArea = PlotArea();
    if (!plotArea)
        return;
    plotArea->OuterRect = area;
    const auto& axes = plotArea->Axes();
    int margins[4] = {0, 0, 0, 0};
    for (const auto& axis : axes)
        if (!axis->Deleted())
            margins[SideOf(axis->Position())] = std::max(2, ChartTrunc(AxisFontPoints(*axis) * Zoom()));
    for (int side = 0; side < 4; ++side)
        if (margins[side] == 0)
            margins[side] = margins[(side + 2) % 4];
    for (int& margin : margins)
        if (margin == 0)
            margin = std::max(2, ChartTrunc(Zoom() * 10));
    TRect inner{area.Left + margins[SideLeft], area.Top + margins[SideTop], area.Right - margins[SideRight],
                area.Bottom - margins[SideBottom]};
    inner.Right = std::max(inner.Left, inner.Right);
    inner.Bottom = std::max(inner.Top, inner.Bottom);
    plotArea->InnerRect = inner;
    TRect working = inner;
    const bool manual = HasManualLayout(*plotArea);
    const TssPlotShape shape = plotArea->GetPlotShape();
    TRect plot;
    if (manual) {
        plot = plotArea->Layout()->PlotRect(area);
        if (TssLegend* legend = Legend()) {
            TRect box;
            legend->BuildLegend(working, false, box);
        }
    } else {
        if (const TssTitle* title = GetTitle(); title && !title->Overlay())
            working.Top = std::min(working.Bottom, title->GetRect(false, inner, area).Bottom + margins[SideBottom]);
        if (TssLegend* legend = Legend())
            GiveRoomToLegend(*legend, working, margins);
        plot = working;
        if (shape == TssPlotShape::Square) {
            ApplyPlotShape(shape, plot);
            CentreIn(working, plot);
        }
    }
    TRect overflow{0, 0, 0, 0};
    for (const auto& axis : axes) {
        labelSets.emplace_back();
        if (!axis->Deleted())
            Widen(overflow, MeasureAxisLabels(*axis, working, plot, manual, labelSets.back()));
    }
    if (!manual)
        GiveUp(plot, overflow);
    if (!manual || shape == TssPlotShape::Square)
        ApplyPlotShape(shape, plot);
    SetPlotRect(*plotArea, plot, labelSets);
    if (manual)
        return;
    m_shapes.clear();
    BuildShapes();
    overflow = TRect{0, 0, 0, 0};
    for (const std::unique_ptr<TssShape>& built : m_shapes) {
        const auto* text = dynamic_cast<const TssTextShape*>(built.get());
        if (!text || text->Layout())
            continue;
        const TRect& b = text->IntBounds();
        Widen(overflow, TRect{std::min(0, b.Left - inner.Left), std::min(0, b.Top - inner.Top),
                              std::max(0, b.Right - inner.Right), std::max(0, b.Bottom - inner.Bottom)});
    }
    GiveUp(plot, overflow);
    ApplyPlotShape(shape, plot);
    if (shape == TssPlotShape::Square)
        CentreIn(working, plot);
    SetPlotRect(*plotArea, plot, labelSets);
}

void TssRenderedChart::GiveRoomToLegend(TssLegend& legend, TRect& working, const int margins[4])
{
    TRect box;
    legend.BuildLegend(working, true, box);
    if (legend.Overlay() || box.Right <= box.Left || box.Bottom <= box.Top)
        return;
    switch (legend.Position()) {
    case TssLegendPosition::Bottom: working.Bottom = box.Top - margins[SideTop]; break;
    case TssLegendPosition::Left: working.Left = box.Right + margins[SideRight]; break;
    case TssLegendPosition::Top: working.Top = box.Bottom + margins[SideBottom]; break;
    default: working.Right = box.Left - margins[SideLeft]; break;
    }
    // A legend that takes all the room leaves the plot a rectangle of nothing, not one turned inside out.
    working.Right = std::max(working.Left, working.Right);
    working.Bottom = std::max(working.Top, working.Bottom);
}

void TssRenderedChart::SetPlotRect(TssChartPlotArea& plotArea, const TRect& plot, TLabelSets& labelSets)
{
    const auto& axes = plotArea.Axes();
    HX_ASSERT(labelSets.size() == axes.size(), QStringLiteral("Spreadsheet/UssCharting"), __LINE__);
    // A plot squeezed to nothing keeps its corner rather than turning inside out.
    TRect stored = plot;
    stored.Right = std::max(stored.Left, stored.Right);
    stored.Bottom = std::max(stored.Top, stored.Bottom);
    plotArea.PlotRect = stored;
    const QRectF pixels(stored.Left, stored.Top, RectW(stored), RectH(stored));
    for (size_t i = 0; i < axes.size(); ++i) {
        axes[i]->SetPixelRange(pixels);
        PositionAxisLabels(*axes[i], stored, labelSets[i]);
    }
}

void TssRenderedChart::DrawGridlines()
{
    TssChartPlotArea* plotArea = PlotArea();
    for (const auto& axis : plotArea->Axes()) {
        TssChartAxis* cross = axis->CrossAxis();
        if (!cross)
            continue;
        const bool radar = axis->IsValueAxis() && cross->IsRadar() && !cross->IsValueAxis();
        // A radar's categories are its spokes, which the axis lines draw: no straight gridlines across the web.
        if (axis->IsRadar() && !radar)
            continue;
        for (const bool major : {true, false}) {
            TssShapeProperties* lines = AxisGridlines(*axis, major);
            if (!lines)
                continue;
            const double unit = major ? axis->GetMajorUnit() : axis->GetMinorUnit();
            const double offset = major ? 0 : axis->GetMinorOffset();
            if (radar)
                DrawRadarGridlines(*axis, *lines, offset, unit);
            else
                DrawAxisLines(*axis, *lines, axis->Range().Minimum + offset, unit);
        }
    }
}

void TssRenderedChart::DrawAxisLines(TssChartAxis& axis, TssShapeProperties& lines, double start, double unit)
{
    const TssChartAxis& cross = *axis.CrossAxis();
    const int from = cross.ToPixelRounded(cross.Range().Minimum);
    const int to = cross.ToPixelRounded(cross.Range().Maximum);
    const bool across = !axis.IsHorizontal();
    TssAxisStepper stepper(start, axis.Range().Maximum, unit, axis.Range().Unit);
    for (double v = 0; stepper.Next(v);) {
        const int at = axis.ToPixelRounded(v);
        if (across)
            m_backend.DrawLine(from, at, to, at, AxisBorderProvider(axis), lines.LineFill(), lines.Line());
        else
            m_backend.DrawLine(at, from, at, to, AxisBorderProvider(axis), lines.LineFill(), lines.Line());
    }
}

void TssRenderedChart::DrawRadarGridlines(TssChartAxis& axis, TssShapeProperties& lines, double offset, double unit)
{
    const TssAxisRange& range = axis.Range();
    if (range.Maximum == 0)
        return;
    const TRect& plot = PlotArea()->PlotRect;
    const double cx = (plot.Left + plot.Right) / 2.0;
    const double cy = (plot.Top + plot.Bottom) / 2.0;
    const double step = std::fabs(axis.LengthToPixels(unit / 2));
    const std::int64_t spokes = ChartRound(axis.CrossAxis()->Range().Maximum);
    if (spokes < 1 || spokes > TssAxisStepper::MaxSteps || !std::isfinite(step))
        return;
    double radius = step;
    TssAxisStepper stepper(range.Minimum + offset + unit, range.Maximum, unit);
    for (double m = 0; stepper.Next(m);) {
        std::vector<QLineF> segments;
        segments.reserve(size_t(spokes));
        auto vertex = [&](std::int64_t k) {
            const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * double(k) / double(spokes);
            return QPointF(cx + radius * std::cos(angle), cy - radius * std::sin(angle));
        };
        for (std::int64_t k = 0; k < spokes; ++k)
            segments.emplace_back(vertex(k), vertex(k + 1));
        m_backend.DrawSegments(segments, QRect(plot.Left, plot.Top, RectW(plot), RectH(plot)),
                               AxisBorderProvider(axis), lines.LineFill(), lines.Line());
        radius = m + stepper.Unit() == range.Maximum ? RectW(plot) / 2.0 : radius + step;
    }
}

void TssRenderedChart::DrawAxisLabels(TLabelSets& labelSets)
{
    TssChartPlotArea* plotArea = PlotArea();
    if (!plotArea)
        return;
    const auto& axes = plotArea->Axes();
    HX_ASSERT(labelSets.size() == axes.size(), QStringLiteral("Spreadsheet/UssCharting"), __LINE__);
    for (size_t i = 0; i < axes.size(); ++i) {
        TssAxisLabelInfos& set = labelSets[i];
        if (set.Labels.empty())
            continue;
        TssChartAxis& axis = *axes[i];
        const double angle = set.Rotation * std::numbers::pi / 10800000.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const TssChartFont* axisFont = AxisFont(axis);
        const TssChartFont fallback(1000);
        TssChartFont brushFont(1000);
        brushFont.Assign(axisFont ? *axisFont : fallback);
        const QFont font = TssChartBackendGdip::CreateFont(axisFont, Zoom());
        const int k = set.AxisPosition;
        int align = Qt::AlignHCenter;
        if (!(axis.IsRadar() && !axis.IsValueAxis()))
            align = k == 0 ? Qt::AlignRight : k == 2 ? Qt::AlignLeft : Qt::AlignHCenter;
        const int r = set.Rotation;
        for (const auto& label : set.Labels) {
            double x = label->X;
            double y = label->Y;
            const double w = label->Width;
            const double h = label->Height;
            double originX = x;
            double originY = y;
            QRectF box(x, y, w, h);
            if (r != 0) {
                const double as = std::fabs(s);
                if (r < 0 && (k == 1 || k == 3)) {
                    originX = x + w / 2 + s * h / 2 - (k == 3 ? w * c : 0);
                    originY = k == 3 ? y + as * w : y + (1 - c) * h;
                } else if (r < 0) {
                    originX = k == 0 ? x + w - (w * c + as * h) : x;
                    originY = y + (1 - c) * h / 2 + as * w;
                    if (r == -5400000)
                        originY -= as * w / 2;
                    else if (k == 2)
                        originY -= as * w;
                } else if (k == 1 || k == 3) {
                    originX = x + w / 2 + s * h / 2 - (k == 1 ? w * c : 0);
                    originY = k == 1 ? y + h - (h * c + w * s) : y;
                } else {
                    originX = k == 2 ? x + h * s : x + (1 - c) * w;
                    originY = y + (1 - c) * h / 2 - w * s;
                    if (r == 5400000)
                        originY += w * s / 2;
                    else if (k == 2)
                        originY += w * s;
                }
                const double rw = c * w + std::fabs(s) * h;
                const double rh = c * h + std::fabs(s) * w;
                box = QRectF(originX + (c * w - s * h) / 2 - rw / 2, originY + (c * h + s * w) / 2 - rh / 2, rw, rh);
            }
            if (TssShapeFillStyle* fill = AxisLabelFill(axis))
                m_backend.DrawRectangle(TRect{ChartRound(box.left()), ChartRound(box.top()), ChartRound(box.right()),
                                              ChartRound(box.bottom())},
                                        nullptr, fill, nullptr, nullptr, false);
            // The text breaks into lines in the width it was measured in, not in its box: laid out again in the
            // measured width the lines would come out differently (a line exactly as wide as its box may break
            // once more). Its lines are no wider than the box and stand in it as the alignment puts them.
            const bool wrapped = label->WrapWidth > 0;
            const double wrap = wrapped ? std::max(label->WrapWidth, w) : w;
            const double shift = align == Qt::AlignRight ? wrap - w : align == Qt::AlignHCenter ? (wrap - w) / 2 : 0;
            const int flags = align | Qt::AlignVCenter | (wrapped ? int(Qt::TextWordWrap) : 0);
            // Turned, the text keeps its own extent (w x h) about the origin; the box above is only its bounds.
            const QRectF layout = r == 0 ? QRectF(x - shift, y, wrap, h) : QRectF(originX, originY, wrap, h);
            const QBrush brush = CreateFontBrush(brushFont, label->Color);
            m_backend.DrawBoxedText(label->Text, layout, flags, font, brush, r, originX - shift * c, originY - shift * s,
                                    nullptr);
        }
    }
}

double TssRenderedChart::AxisFontPoints(const TssChartAxis& axis) const
{
    const TssChartFont* font = AxisFont(axis);
    return font ? font->GetSizeInPoints() : 10.0;
}

TRect TssRenderedChart::MeasureAxisLabels(TssChartAxis& axis, const TRect& working, const TRect& plot,
                                          bool manualLayout, TssAxisLabelInfos& labels)
{
    // Axis labels are measured as they are drawn, without the margin chart texts keep around them.
    const double margins = 2.0 * GetTextMargin();
    const TssChartAxis::TTextMeasure measure = [this, margins](const QString& text, const TssChartFont& font,
                                                                const QSizeF& limit) {
        if (text.isEmpty())
            return QSizeF(0, 0);
        const QSizeF size = MeasureText(text, &font, font.DefaultSize(), limit);
        return QSizeF(std::max(0.0, size.width() - margins), std::max(0.0, size.height() - margins));
    };
    TRect reach{0, 0, 0, 0};
    axis.MeasureLabels(working, plot, reach, labels, manualLayout, measure);
    return reach;
}

void TssRenderedChart::PositionAxisLabels(TssChartAxis& axis, const TRect& plot, TssAxisLabelInfos& labels)
{
    axis.PositionLabels(plot, labels);
}

TssShapeProperties* TssRenderedChart::AxisGridlines(const TssChartAxis& axis, bool major) const
{
    return major ? axis.MajorGridlines() : axis.MinorGridlines();
}

void TssRenderedChart::BuildAxisShapes(TssChartAxis& axis)
{
    axis.AddAxisLineShapes(*this);
    axis.AddTickMarkShapes(*this);
}

const TssChartFont* TssRenderedChart::AxisFont(const TssChartAxis& axis) const
{
    return &axis.Font();
}

TssShapeFillStyle* TssRenderedChart::AxisLabelFill(const TssChartAxis& axis) const
{
    return axis.LineProperties().Fill();
}

IDefaultBorderStyleProvider* TssRenderedChart::AxisBorderProvider(TssChartAxis& axis)
{
    return &axis;
}

// ---------------------------------------------------------------- the shape list

int TssRenderedChart::AddShape(std::unique_ptr<TssShape> shape)
{
    m_shapes.push_back(std::move(shape));
    return int(m_shapes.size()) - 1;
}

int TssRenderedChart::AddBar(TssChartSeries* series, int point, const TRect& rect, bool ofPie)
{
    if (ofPie)
        return AddShape(std::make_unique<TssOfPieBarShape>(series, point, rect));
    return AddShape(std::make_unique<TssBarShape>(series, point, rect));
}

int TssRenderedChart::AddPie(TssChartSeries* series, int point, const TRect& ellipse, const TRect& brush,
                             double start, double sweep)
{
    return AddShape(std::make_unique<TssPieShape>(series, point, ellipse, brush, start, sweep));
}

int TssRenderedChart::AddDoughnut(TssChartSeries* series, int point, const TRect& hole, const TRect& outer,
                                  double start, double sweep)
{
    return AddShape(std::make_unique<TssDoughnutShape>(series, point, hole, outer, start, sweep));
}

int TssRenderedChart::AddTangentLine(TssChartSeries* series, int point, int x1, int y1, int x2, int y2)
{
    return AddShape(std::make_unique<TssTangentLineShape>(series, point, x1, y1, x2, y2));
}

int TssRenderedChart::AddPolyline(TssChartSeries* series, int point, const std::vector<QPoint>& points,
                                  const std::vector<int>& pointIndexes, bool smooth)
{
    HX_ASSERT(points.size() == pointIndexes.size(), QStringLiteral("Spreadsheet/UssChartShapes"), __LINE__);
    auto line = std::make_unique<TssPolylineShape>(series, point);
    for (size_t i = 0; i < points.size(); ++i)
        line->AddPoint(points[i], pointIndexes[i]);
    line->Smooth = smooth;
    return AddShape(std::move(line));
}

int TssRenderedChart::AddPolygon(TssChartSeries* series, int point, const std::vector<QPoint>& points)
{
    auto polygon = std::make_unique<TssPolygonShape>(series, point);
    for (const QPoint& p : points)
        polygon->AddPoint(p);
    return AddShape(std::move(polygon));
}

int TssRenderedChart::AddBubble(TssChartSeries* series, int point, int cx, int cy, int radius, bool negative,
                                bool threeD)
{
    return AddShape(std::make_unique<TssBubbleShape>(series, point, cx, cy, radius, negative, threeD));
}

int TssRenderedChart::AddMarker(TssChartSeries* series, int point, int x, int y)
{
    return AddShape(TssMarkerShape::Create(x, y, series, point));
}

void TssRenderedChart::SetShare(int shape, double percentage, double value)
{
    auto* series = dynamic_cast<TssSeriesShape*>(m_shapes.at(size_t(shape)).get());
    HX_ASSERT(series != nullptr, QStringLiteral("Spreadsheet/UssChartShapes"), __LINE__);
    series->Percentage = percentage;
    series->Value = value;
}

void TssRenderedChart::AddVerticalLine(TssChartGraphic* group, const TssVecticalLineF& line,
                                       TssShapeProperties* properties)
{
    AddShape(std::make_unique<TssVecticalLine>(group, line, properties));
}

void TssRenderedChart::AddAxisLine(bool radar, const QPoint& from, const QPoint& to, TssShapeProperties* line,
                                   IDefaultBorderStyleProvider* provider)
{
    AddShape(std::make_unique<TssAxisLineShape>(radar, from, to, line, provider));
}

QRectF TssRenderedChart::AddText(const TssChartTextShape& text)
{
    return AddTextShape(std::make_unique<TssTextShape>(this, text));
}

QRectF TssRenderedChart::AddTextShape(std::unique_ptr<TssTextShape> shape)
{
    const QRectF box = shape->Bounds();
    AddShape(std::move(shape));
    return box;
}

QRectF TssRenderedChart::AddTextAtBar(const TssChartTextShape& text, const TRect& bar, const QSizeF& limit,
                                      bool horizontal, TssLabelPosition fallback)
{
    auto shape = std::make_unique<TssTextShape>(this, text);
    shape->PlaceAtBar(bar, limit, horizontal, fallback);
    return AddTextShape(std::move(shape));
}

QRectF TssRenderedChart::AddTextAtPoint(const TssChartTextShape& text, const QPointF& point, const QSizeF& limit,
                                        TssLabelPosition fallback, double distance)
{
    auto shape = std::make_unique<TssTextShape>(this, text);
    shape->PlaceAtPoint(point, limit, fallback, distance);
    return AddTextShape(std::move(shape));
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
