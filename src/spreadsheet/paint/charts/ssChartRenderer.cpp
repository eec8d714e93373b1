/*
 * Draws a chart into a rectangle by running its layout and then painting in a fixed order: chart
 * area, plot background, gridlines, shapes, axis labels, legend. RenderToCanvas decides whether
 * the kept bitmap can be copied, a new one is drawn, or the canvas is painted directly, and
 * LayOutAndDraw does the steps for the last two. The layout object supplies shapes, label sets and
 * gridline styles, so its calls have to come before the drawing steps that read them. Exceptions
 * pass up through the steps, each restoring the painter on the way, to one handler that draws the
 * message.
 */
#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include "spreadsheet/charts/ssChart.h"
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

// A plain difference, so a reversed rectangle gives a negative width, which RenderToCanvas rejects
// together with zero.
int SignedRectWidth(const TRect& r)
{
    return r.Right - r.Left;
}

int SignedRectHeight(const TRect& r)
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

TssChartRenderer::TssChartRenderer(TssChart& chart, std::unique_ptr<TssChartLayout> layout)
    : m_chart(chart), m_layout(layout ? std::move(layout) : std::make_unique<TssChartLayout>(chart))
{
}

TssChartRenderer::~TssChartRenderer() = default;

void TssChartRenderer::Install()
{
    SetChartPresentationFactory([](TssChart& chart) { return std::make_unique<TssChartRenderer>(chart); });
}

namespace {

// The comma expression turns a void call into an initialiser, so the factory is set while static
// objects are being initialised.
[[maybe_unused]] const bool gInstalled = (TssChartRenderer::Install(), true);

} // namespace

// Named by this room's link options (CMakeLists.txt), so that a program that
// links the room keeps this file, and with it the installation above.
extern "C" void hxChartRendererLinked();
// The body is empty because only the symbol matters; extern "C" keeps its name unmangled so that a
// link option can name it.
extern "C" void hxChartRendererLinked() {}

bool TssChartRenderer::IsTransparent() const
{
    return m_chart.IsChartAreaTransparent();
}

std::unique_ptr<IssChartSurface> TssChartRenderer::CreateSurface(QPainter& painter)
{
    return std::make_unique<TssChartPainterSurface>(painter);
}

void TssChartRenderer::RenderToCanvas(QPainter& canvas, const TRect& rect, double zoom, bool forceBitmap)
{
    // While the workbook is locked nothing is drawn, not even the kept bitmap.
    if (TssWorkbook* workbook = m_chart.Workbook(); workbook && workbook->IsLocked())
        return;
    const int w = SignedRectWidth(rect);
    const int h = SignedRectHeight(rect);
    if (w < 1 || h < 1)
        return;
    // Four bytes per pixel, computed in 64 bits so that huge sizes cannot overflow: 4096 x 4096 is
    // exactly 64 MiB and still fits, 5000 x 4000 needs 80000000 bytes and does not.
    const bool bitmapFits = std::int64_t(w) * h * 4 <= MaxCacheBytes;
    // forceBitmap overrides transparency but not the size limit.
    const bool useBitmap = bitmapFits && (forceBitmap || !IsTransparent());
    // The bitmap is reused only if the chart is still marked as drawn and the size is unchanged. A
    // chart that merely moved is copied to its new place.
    if (useBitmap && m_chart.State() == TssChartState::Drawn && m_cache.width() == w && m_cache.height() == h &&
        SignedRectWidth(m_lastRect) == w && SignedRectHeight(m_lastRect) == h) {
        canvas.drawImage(QPoint(rect.Left, rect.Top), m_cache);
        return;
    }
    // Marked before anything can fail, so after an exception the bitmap is not taken for a
    // finished drawing. This method sets Drawn only once a new bitmap is complete.
    m_chart.SetState(TssChartState::NeedsLayout);
    m_chart.SetZoom(zoom);
    m_lastRect = rect;
    try {
        if (useBitmap) {
            if (m_cache.width() != w || m_cache.height() != h)
                m_cache = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            // QImage reports a failed allocation as a null image; throwing here sends it to the
            // error drawing below.
            if (m_cache.isNull())
                throw Exception(QStringLiteral("Out of memory"));
            m_cache.fill(Qt::white);
            {
                // The inner block ends the painter before the image is copied to the canvas. In
                // the bitmap the layout area starts at (0, 0), so shape positions are relative to
                // the chart.
                QPainter target(&m_cache);
                LayOutAndDraw(target, TRect{0, 0, w, h});
            }
            canvas.drawImage(QPoint(rect.Left, rect.Top), m_cache);
            m_chart.SetState(TssChartState::Drawn);
        } else {
            canvas.save();
            try {
                LayOutAndDraw(canvas, rect);
            } catch (...) {
                // The canvas must be back in its saved state before the handler below draws the
                // error on it.
                canvas.restore();
                throw;
            }
            canvas.restore();
        }
    } catch (const std::exception& e) {
        // The program's own exceptions carry a QString; the text of others is decoded from the
        // local 8-bit encoding.
        const auto* own = dynamic_cast<const Exception*>(&e);
        DrawError(canvas, rect, own ? own->Message() : QString::fromLocal8Bit(e.what()));
    }
}

void TssChartRenderer::LayOutAndDraw(QPainter& target, const TRect& area)
{
    // Counted before the work starts, so failed attempts count too.
    ++m_layoutCount;
    m_layout->Prepare();
    std::unique_ptr<IssChartSurface> surface = CreateSurface(target);
    // Declared after the surface and so destroyed before it: EndDraw still finds the surface
    // alive, also when a step throws.
    TDrawScope drawing(m_backend, *surface);
    m_layout->LayOut(area);
    TssShapeProperties& chartArea = m_chart.ChartAreaProperties();
    // The right and bottom edges move in by one, so that the border falls on the last pixel of the
    // area: an area from 0 to 100 is framed from 0 to 99.
    m_backend.DrawRectangle(TRect{area.Left, area.Top, area.Right - 1, area.Bottom - 1}, &m_chart, chartArea.Fill(),
                            chartArea.LineFill(), chartArea.Line(), false);
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    if (plotArea) {
        TssShapeProperties& back = plotArea->ShapeProperties();
        m_backend.DrawRectangle(plotArea->PlotRect, plotArea, back.Fill(), back.LineFill(), back.Line(), false);
        // Drawn before the shapes, which therefore cover the gridlines.
        DrawGridlines();
    }
    // Has to precede DrawShapes, which sorts and draws the list of shapes held by the layout.
    m_layout->BuildAll();
    DrawShapes(target, area);
    DrawAxisLabels();
    if (TssLegend* legend = m_chart.Legend()) {
        const TRect& box = legend->Box();
        target.save();
        // Intersecting keeps a clip that the canvas already had.
        target.setClipRect(QRect(box.Left, box.Top, SignedRectWidth(box), SignedRectHeight(box)), Qt::IntersectClip);
        try {
            DrawChartLegend(*legend, m_backend);
        } catch (...) {
            target.restore();
            throw;
        }
        target.restore();
    }
}


void TssChartRenderer::DrawShapes(QPainter& target, const TRect& area)
{
    std::vector<std::unique_ptr<TssShape>>& shapes = m_layout->Shapes();
    // Sorts the layout's own list in place, so Shapes() and the hint lookup see the drawing order
    // afterwards. The stable sort leaves shapes with equal keys in the order they were built.
    std::stable_sort(shapes.begin(), shapes.end(),
                     [](const std::unique_ptr<TssShape>& a, const std::unique_ptr<TssShape>& b) { return a->Key() < b->Key(); });
    const TssChartPlotArea* plotArea = m_chart.PlotArea();
    for (const std::unique_ptr<TssShape>& shape : shapes) {
        const TRect& clip = plotArea && shape->ClipToPlotArea() ? plotArea->PlotRect : area;
        // Saved and restored for each shape, because intersected clips would otherwise add up and
        // cut later shapes.
        target.save();
        target.setClipRect(QRect(clip.Left, clip.Top, SignedRectWidth(clip), SignedRectHeight(clip)), Qt::IntersectClip);
        try {
            shape->Draw(m_backend);
        } catch (...) {
            target.restore();
            throw;
        }
        target.restore();
    }
}


// Needs a plot area. An axis without a crossing axis is skipped, since the crossing axis gives its
// gridlines their extent.
void TssChartRenderer::DrawGridlines()
{
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    for (const auto& axis : plotArea->Axes()) {
        TssChartAxis* cross = axis->CrossAxis();
        if (!cross)
            continue;
        // Rings are drawn for a value axis that crosses the category axis of a radar.
        const bool radar = axis->IsValueAxis() && cross->IsRadar() && !cross->IsValueAxis();
        // A radar's categories are its spokes, which the axis lines draw: no straight gridlines across the web.
        if (axis->IsRadar() && !radar)
            continue;
        for (const bool major : {true, false}) {
            TssShapeProperties* lines = m_layout->AxisGridlines(*axis, major);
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

void TssChartRenderer::DrawAxisLines(TssChartAxis& axis, TssShapeProperties& lines, double start, double unit)
{
    const TssChartAxis& cross = *axis.CrossAxis();
    // Each line spans the full range of the crossing axis, whose two pixel ends are the same for
    // all lines and are computed once.
    const int from = cross.ToPixelRounded(cross.Range().Minimum);
    const int to = cross.ToPixelRounded(cross.Range().Maximum);
    // A vertical axis has horizontal gridlines, and the other way round.
    const bool across = !axis.IsHorizontal();
    TssAxisStepper stepper(start, axis.Range().Maximum, unit, axis.Range().Unit);
    for (double v = 0; stepper.Next(v);) {
        const int at = axis.ToPixelRounded(v);
        if (across)
            m_backend.DrawLine(from, at, to, at, m_layout->AxisBorderProvider(axis), lines.LineFill(), lines.Line());
        else
            m_backend.DrawLine(at, from, at, to, m_layout->AxisBorderProvider(axis), lines.LineFill(), lines.Line());
    }
}

void TssChartRenderer::DrawRadarGridlines(TssChartAxis& axis, TssShapeProperties& lines, double offset, double unit)
{
    const TssAxisRange& range = axis.Range();
    if (range.Maximum == 0)
        return;
    const TRect& plot = m_chart.PlotArea()->PlotRect;
    const double cx = (plot.Left + plot.Right) / 2.0;
    const double cy = (plot.Top + plot.Bottom) / 2.0;
    // Rings grow from the centre and the outermost is half the plot wide, hence the half unit. The
    // absolute value drops the sign of the pixel length.
    const double step = std::fabs(axis.LengthToPixels(unit / 2));
    const std::int64_t spokes = ChartRound(axis.CrossAxis()->Range().Maximum);
    // The spoke count comes from the axis range; the check prevents a division by zero in the
    // angle and bounds the reserve and the loop. A step that is not finite would give unusable
    // points.
    if (spokes < 1 || spokes > TssAxisStepper::MaxSteps || !std::isfinite(step))
        return;
    double radius = step;
    // Starts one unit above the first value, in pace with radius = step, because the ring at the
    // centre would have no size.
    TssAxisStepper stepper(range.Minimum + offset + unit, range.Maximum, unit);
    for (double m = 0; stepper.Next(m);) {
        std::vector<QLineF> segments;
        segments.reserve(size_t(spokes));
        auto vertex = [&](std::int64_t k) {
            // Spoke 0 points straight up and the rest follow clockwise: with 4 spokes, k = 1 gives
            // angle 0, the point right of the centre. k = spokes lands on the top again and closes
            // the ring.
            const double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * double(k) / double(spokes);
            return QPointF(cx + radius * std::cos(angle), cy - radius * std::sin(angle));
        };
        for (std::int64_t k = 0; k < spokes; ++k)
            segments.emplace_back(vertex(k), vertex(k + 1));
        m_backend.DrawSegments(segments, QRect(plot.Left, plot.Top, SignedRectWidth(plot), SignedRectHeight(plot)),
                               m_layout->AxisBorderProvider(axis), lines.LineFill(), lines.Line());
        // If the next value is the maximum, its ring takes exactly half the plot width, so
        // rounding summed over the steps cannot leave it off the edge: after m = 8 with unit 2 and
        // maximum 10, a plot 200 wide gives radius 100.
        radius = m + stepper.Unit() == range.Maximum ? SignedRectWidth(plot) / 2.0 : radius + step;
    }
}

void TssChartRenderer::DrawAxisLabels()
{
    TssChartPlotArea* plotArea = m_chart.PlotArea();
    if (!plotArea)
        return;
    const auto& axes = plotArea->Axes();
    TssChartLayout::TLabelSets& labelSets = m_layout->LabelSets();
    // Label sets and axes are matched by index below, so their counts must agree.
    HX_ASSERT(labelSets.size() == axes.size(), QStringLiteral("Spreadsheet/UssCharting"), __LINE__);
    for (size_t i = 0; i < axes.size(); ++i) {
        TssAxisLabelInfos& set = labelSets[i];
        if (set.Labels.empty())
            continue;
        TssChartAxis& axis = *axes[i];
        // 10800000 is half a turn, so a rotation of 5400000 is a quarter turn. Positive angles
        // turn clockwise on screen.
        const double angle = set.Rotation * std::numbers::pi / 10800000.0;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        const TssChartFont* axisFont = m_layout->AxisFont(axis);
        const TssChartFont fallback(1000);
        TssChartFont brushFont(1000);
        // The brush needs a font object even when the axis has none, so the fallback stands in for
        // it.
        brushFont.Assign(axisFont ? *axisFont : fallback);
        const QFont font = TssChartBackendGdip::CreateFont(axisFont, m_chart.Zoom());
        const int k = set.AxisPosition;
        int align = Qt::AlignHCenter;
        // Position 0 lines texts up at their right edge and 2 at their left; other positions, and
        // the categories of a radar, are centred.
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
            // The origin is the top left corner of the text before turning, and the point it turns
            // about. The branches choose it so that the turned text still meets its label place:
            // for positions 1 and 3 one end stays at the middle of the label, for 0 and 2 the
            // bounds keep the right or left edge.
            if (r != 0) {
                const double as = std::fabs(s);
                // With x 100, y 50, w 40, h 10 and a quarter turn to the left, position 3 gives
                // origin (115, 90) and bounds from 50 down to 90, hanging from the label's top.
                // Position 1 gives (115, 60) and bounds from 20 to 60, standing on its bottom.
                if (r < 0 && (k == 1 || k == 3)) {
                    originX = x + w / 2 + s * h / 2 - (k == 3 ? w * c : 0);
                    originY = k == 3 ? y + as * w : y + (1 - c) * h;
                } else if (r < 0) {
                    originX = k == 0 ? x + w - (w * c + as * h) : x;
                    originY = y + (1 - c) * h / 2 + as * w;
                    // Text turned a full quarter is centred on the label's height, whichever side
                    // it is on. At other angles the end nearest the kept edge sits at that height.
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
                // Size of the upright rectangle round the turned text, centred on the text's own
                // middle. The formula relies on a cosine that is not negative, so on turns of at
                // most a quarter.
                const double rw = c * w + std::fabs(s) * h;
                const double rh = c * h + std::fabs(s) * w;
                box = QRectF(originX + (c * w - s * h) / 2 - rw / 2, originY + (c * h + s * w) / 2 - rh / 2, rw, rh);
            }
            if (TssShapeFillStyle* fill = m_layout->AxisLabelFill(axis))
                m_backend.DrawRectangle(TRect{ChartRound(box.left()), ChartRound(box.top()), ChartRound(box.right()),
                                              ChartRound(box.bottom())},
                                        nullptr, fill, nullptr, nullptr, false);
            // The text breaks into lines in the width it was measured in, not in its box: laid out again in the
            // measured width the lines would come out differently (a line exactly as wide as its box may break
            // once more). Its lines are no wider than the box and stand in it as the alignment puts them.
            const bool wrapped = label->WrapWidth > 0;
            const double wrap = wrapped ? std::max(label->WrapWidth, w) : w;
            // A wrap rectangle wider than the box is moved back so that the aligned lines land in
            // the box: with w 40 and wrap 60 the shift is 20 for right, 10 for centred and 0 for
            // left.
            const double shift = align == Qt::AlignRight ? wrap - w : align == Qt::AlignHCenter ? (wrap - w) / 2 : 0;
            const int flags = align | Qt::AlignVCenter | (wrapped ? int(Qt::TextWordWrap) : 0);
            // Turned, the text keeps its own extent (w x h) about the origin; the box above is only its bounds.
            const QRectF layout = r == 0 ? QRectF(x - shift, y, wrap, h) : QRectF(originX, originY, wrap, h);
            const QBrush brush = CreateFontBrush(brushFont, label->Color);
            // The shift runs along the direction of the text, so its x and y parts are shift * c
            // and shift * s; unturned, that is a plain move to the left.
            m_backend.DrawBoxedText(label->Text, layout, flags, font, brush, r, originX - shift * c, originY - shift * s,
                                    nullptr);
        }
    }
}


// Paints over whatever a failed direct drawing left in the rectangle, then adds frame and message.
void TssChartRenderer::DrawError(QPainter& canvas, const TRect& rect, const QString& message)
{
    const QRect box(rect.Left, rect.Top, SignedRectWidth(rect), SignedRectHeight(rect));
    canvas.save();
    canvas.setClipRect(box);
    canvas.fillRect(box, Qt::white);
    canvas.setPen(QPen(Qt::red, 1));
    canvas.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than its width and height, so the frame
    // is shrunk to stay inside the box.
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = canvas.font();
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, message);
    canvas.restore();
}

bool TssChartRenderer::GetHintText(int x, int y, QString& text)
{
    // A transparent chart was drawn straight onto the canvas, in its coordinates.
    if (IsTransparent()) {
        // With the last drawing at (200, 100), the point (5, 5) inside the chart becomes (205,
        // 105), where the shapes were laid out.
        x += m_lastRect.Left;
        y += m_lastRect.Top;
    }
    return ChartShapesHintText(m_layout->Shapes(), x, y, text);
}

