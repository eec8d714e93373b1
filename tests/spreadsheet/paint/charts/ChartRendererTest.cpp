// The chart drawn through its cache bitmap: reuse at an unchanged pixel size,
// transparent charts laid out on the canvas each time, forced bitmaps on
// white, failures in the red frame and retried, bitmaps bounded in bytes.

#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"
#include "support/spreadsheet/ChartRenderers.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "support/spreadsheet/ChartTestGroups.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Records what the backend draws, and fails a layout on request.
class TCountingRenderer final : public TssChartRenderer {
public:
    using TssChartRenderer::TssChartRenderer;
    // Number of coming layouts that throw. Each throw takes one off, so 1 makes the first drawing
    // fail and lets the next one through.
    int failures = 0;
    // Running total of Fill, Stroke and Text calls over all drawings. It is not reset, so a test
    // takes the value before a drawing and compares afterwards.
    int primitives = 0;

protected:
    // Wraps the painter surface, so the pixels come out as usual while the calls are counted. The
    // count lives in the renderer and therefore survives the surface.
    std::unique_ptr<IssChartSurface> CreateSurface(QPainter& painter) override
    {
        // Draw as on screen, and count what reached the surface.
        class TCounting final : public IssChartSurface {
        public:
            TCounting(QPainter& painter, int& count) : m_inner(painter), m_count(count) {}
            bool SetAntialiasing(bool on) override { return m_inner.SetAntialiasing(on); }
            void Fill(const TssChartFigure& f, const TssChartBrush& b) override { ++m_count; m_inner.Fill(f, b); }
            void Stroke(const TssChartFigure& f, const TssChartPen& p) override { ++m_count; m_inner.Stroke(f, p); }
            void Text(const QString& t, const QRectF& l, const QFont& f, const QBrush& b, int flags) override
            {
                ++m_count;
                m_inner.Text(t, l, f, b, flags);
            }
            // Transforms are passed on uncounted, since they put no mark on the canvas by
            // themselves.
            void Transform(const QTransform& t) override { m_inner.Transform(t); }
            void ResetTransform() override { m_inner.ResetTransform(); }

        private:
            TssChartPainterSurface m_inner;
            // Refers to the renderer's own counter, so a surface must not outlive the renderer
            // that created it.
            int& m_count;
        };
        return std::make_unique<TCounting>(painter, primitives);
    }
    // Throws before the base class is reached, so a failing call neither lays out nor draws any of
    // the chart.
    void LayOutAndDraw(QPainter& target, const TRect& area) override
    {
        if (failures > 0) {
            // Counted down before the throw; otherwise the retry would fail as well.
            --failures;
            throw Exception(QStringLiteral("Series broken"));
        }
        TssChartRenderer::LayOutAndDraw(target, area);
    }
};

// The default blue is a colour none of these charts paint, so a pixel that is still blue was left
// untouched.
QImage Canvas(QColor color = Qt::blue)
{
    QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The painter lives for this one call only. Its end releases the image, so the caller can read
// pixels or render onto the same canvas again.
void Render(TssChartRenderer& chart, QImage& canvas, const TRect& rect, double zoom = 1.0, bool force = false)
{
    QPainter painter(&canvas);
    chart.RenderToCanvas(painter, rect, zoom, force);
}

// A solid fill is what makes a chart opaque here: with it IsTransparent() is false and drawings go
// through the bitmap, without it the chart is transparent.
void FillChartArea(TssChart& chart, TColor color)
{
    chart.ChartAreaProperties().SetFill(TssSolidFill::CreateFromColor(&chart, color));
}

// One renderer serves the whole test, so the layout count keeps adding up: 1 after the first
// drawing, still 1 while the pixel size stays 100 x 100, 2 at 110 x 100, and 3 after the
// invalidation.
TEST(ChartRendererTest, SecondDrawingAtTheSameSizeCopiesTheBitmap)
{
    TssChart chart;
    auto& renderer = AttachRenderer<TCountingRenderer>(chart);
    FillChartArea(chart, RGBToColor(0, 200, 0));
    EXPECT_FALSE(renderer.IsTransparent());
    QImage first = Canvas();
    Render(renderer, first, TRect{10, 20, 110, 120});
    EXPECT_EQ(renderer.LayoutCount(), 1);
    EXPECT_EQ(chart.State(), TssChartState::Drawn);
    EXPECT_EQ(QColor(first.pixel(50, 60)), QColor(0, 200, 0));
    EXPECT_EQ(QColor(first.pixel(5, 5)), QColor(Qt::blue));
    // A count above zero proves that the counting surface is in use; without that, the later
    // checks for an unchanged count would pass for nothing.
    const int drawn = renderer.primitives;
    EXPECT_GT(drawn, 0);

    struct Case {
        const char* name;
        TRect rect;
        double zoom;
        // Total layouts since the renderer was attached, not those of this case alone.
        int layouts;
    };
    // The order matters. The case with another size comes last because it raises the total to 2,
    // and the cases before it expect 1. Zoom 2 changes nothing, as the rectangle already gives the
    // size in pixels.
    const Case cases[] = {
        {"same place", {10, 20, 110, 120}, 1.0, 1},
        {"another zoom", {10, 20, 110, 120}, 2.0, 1},
        {"moved, same size", {50, 30, 150, 130}, 1.0, 1},
        {"another size", {10, 20, 120, 120}, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas = Canvas();
        const int before = renderer.primitives;
        Render(renderer, canvas, c.rect, c.zoom);
        EXPECT_EQ(renderer.LayoutCount(), c.layouts);
        if (c.layouts == 1)
            EXPECT_EQ(renderer.primitives, before);
        // The probe moves with the rectangle: for the moved case it is (90, 70), which shows that
        // the bitmap was copied to the new place.
        EXPECT_EQ(QColor(canvas.pixel(c.rect.Left + 40, c.rect.Top + 40)), QColor(0, 200, 0));
    }
    // A recalculation makes the next drawing lay the chart out again.
    chart.Invalidate();
    QImage canvas = Canvas();
    // Same rectangle as the last case, so the size gives no reason for a new layout; the third one
    // comes from Invalidate() alone.
    Render(renderer, canvas, TRect{10, 20, 120, 120});
    EXPECT_EQ(renderer.LayoutCount(), 3);
}

// Without a fill the background must show through, so the same rectangle drawn twice costs two
// layouts, the state stays at NeedsLayout and no cache bitmap is kept.
TEST(ChartRendererTest, TransparentChartsDrawOnTheCanvasUnlessABitmapIsForced)
{
    TssChart chart;
    auto& renderer = AttachRenderer<TCountingRenderer>(chart);
    EXPECT_TRUE(renderer.IsTransparent());
    QImage canvas = Canvas();
    Render(renderer, canvas, TRect{30, 40, 130, 140});
    Render(renderer, canvas, TRect{30, 40, 130, 140});
    EXPECT_EQ(renderer.LayoutCount(), 2);
    EXPECT_EQ(chart.State(), TssChartState::NeedsLayout);
    // Laid out in canvas coordinates, as there is no bitmap in between. The plot keeps 10 pixels
    // from each side: 30 + 10 = 40 on the left, 130 - 10 = 120 on the right.
    EXPECT_EQ(chart.PlotArea()->OuterRect, (TRect{30, 40, 130, 140}));
    EXPECT_EQ(chart.PlotArea()->PlotRect, (TRect{40, 50, 120, 130}));
    EXPECT_EQ(QColor(canvas.pixel(60, 60)), QColor(Qt::blue));
    EXPECT_TRUE(renderer.CacheBitmap().isNull());

    QImage forced = Canvas();
    // Forcing a bitmap changes the coordinates of the layout: it now starts at (0, 0) and runs to
    // 130 - 30 = 100, and the white ground of the bitmap covers the blue canvas.
    Render(renderer, forced, TRect{30, 40, 130, 140}, 1.0, true);
    EXPECT_EQ(chart.PlotArea()->OuterRect, (TRect{0, 0, 100, 100}));
    EXPECT_EQ(QColor(forced.pixel(60, 60)), QColor(Qt::white));
    EXPECT_EQ(chart.State(), TssChartState::Drawn);
}

// The exception must stay inside RenderToCanvas. The state it leaves, NeedsLayout, is what makes
// the second drawing lay out again although the size is the same.
TEST(ChartRendererTest, AFailureShowsInTheRedFrameAndIsRetried)
{
    TssChart chart;
    auto& renderer = AttachRenderer<TCountingRenderer>(chart);
    FillChartArea(chart, RGBToColor(0, 200, 0));
    renderer.failures = 1;
    QImage canvas = Canvas();
    Render(renderer, canvas, TRect{10, 10, 190, 140});
    EXPECT_EQ(chart.State(), TssChartState::NeedsLayout);
    EXPECT_EQ(QColor(canvas.pixel(10, 50)), QColor(Qt::red));
    // The right edge of the rectangle is exclusive: with Right at 190 the last framed column is
    // 189.
    EXPECT_EQ(QColor(canvas.pixel(189, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(canvas.pixel(15, 15)), QColor(Qt::white));
    EXPECT_EQ(QColor(canvas.pixel(5, 5)), QColor(Qt::blue));
    int redInside = 0;
    // The scan runs from x = 12 to 187, inside the frame, so the frame's own red is not counted.
    // The thresholds accept antialiased letters and rule out white, whose green is 255.
    for (int x = 12; x < 188; ++x)
        for (int y = 60; y < 90; ++y)
            redInside += QColor(canvas.pixel(x, y)).red() > 150 && QColor(canvas.pixel(x, y)).green() < 100;
    EXPECT_GT(redInside, 10) << "the message is written in red";

    QImage again = Canvas();
    Render(renderer, again, TRect{10, 10, 190, 140});
    EXPECT_EQ(chart.State(), TssChartState::Drawn);
    EXPECT_EQ(QColor(again.pixel(15, 15)), QColor(0, 200, 0));
}

TEST(ChartRendererTest, OversizedDrawingsSkipTheBitmapAndEmptyOnesDrawNothing)
{
    TssChart chart;
    auto& renderer = AttachRenderer<TCountingRenderer>(chart);
    FillChartArea(chart, RGBToColor(0, 200, 0));
    QImage canvas = Canvas();
    // 40,000 x 40,000 pixels would need 6.4 GB of bitmap.
    Render(renderer, canvas, TRect{-20000, -20000, 20000, 20000});
    // The rectangle covers the canvas on all sides, so the chart is drawn straight onto it and the
    // middle pixel turns green without any cache.
    EXPECT_TRUE(renderer.CacheBitmap().isNull());
    EXPECT_EQ(renderer.LayoutCount(), 1);
    EXPECT_EQ(QColor(canvas.pixel(100, 75)), QColor(0, 200, 0));
    // The first rectangle has no width, the second has its bottom above its top. Both must return
    // before the layout, so the count stays at 1.
    for (const TRect& empty : {TRect{10, 10, 10, 50}, TRect{10, 10, 50, 5}}) {
        Render(renderer, canvas, empty);
        EXPECT_EQ(renderer.LayoutCount(), 1);
    }
}

TEST(ChartRendererTest, ClonesDrawAndAnswerHints)
{
    class TNullHost : public IssWorkbookHost {};
    // Declared before the workbook, which is given its address, and so destroyed after it.
    TNullHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("Data"));
    TssSheet* other = workbook.AddSheet(QStringLiteral("Other"));
    TssChart chart(sheet);
    FillChartArea(chart, RGBToColor(0, 200, 0));
    const ISheetChartPtr copy = chart.CloneToSheet(other, nullptr);
    auto* renderer = copy->Renderer();
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(copy->Hints(), nullptr);
    // The copy is drawn by a presentation of its own, which keeps its own bitmap.
    EXPECT_NE(renderer, chart.Renderer());
    QImage canvas = Canvas();
    {
        // The inner block ends the painter before the pixel is read.
        QPainter painter(&canvas);
        renderer->RenderToCanvas(painter, TRect{0, 0, 50, 50}, 1.0, false);
    }
    EXPECT_EQ(QColor(canvas.pixel(20, 20)), QColor(0, 200, 0));
    // No series shape was built: no hint, and an empty text.
    QString text = QStringLiteral("stale");
    EXPECT_FALSE(copy->Hints()->GetHintText(5, 5, text));
    EXPECT_TRUE(text.isEmpty());
}

TEST(ChartRendererTest, AChartIsDrawnOnlyWhileARendererIsInstalled)
{
    // The factory is shared by the whole process. The destructor puts the usual one back however
    // the test ends, so that later tests get their renderers.
    struct TReinstall {
        ~TReinstall() { TssChartRenderer::Install(); }
    } reinstall;
    SetChartPresentationFactory(nullptr);
    TssChart bare;
    EXPECT_EQ(bare.Renderer(), nullptr);
    EXPECT_EQ(bare.Hints(), nullptr);
    // One the test attached answers even so, and the installed factory answers a chart asked again.
    TssChart attached;
    auto& renderer = AttachRenderer(attached);
    EXPECT_EQ(attached.Renderer(), &renderer);
    EXPECT_EQ(attached.Hints(), &renderer);
    TssChartRenderer::Install();
    // This chart answered null before, so a null answer is not remembered: the factory is asked
    // again.
    EXPECT_NE(bare.Renderer(), nullptr);
    EXPECT_NE(bare.Hints(), nullptr);
}

// A chart whose layout makes two bars: a red one sorted last though built first,
// reaching past the plot, and a green one under it.
class TShapedLayout final : public TssChartLayout {
public:
    using TssChartLayout::TssChartLayout;

protected:
    // Needs a plot area with at least one group holding one series, as it takes the first of each.
    void BuildShapes() override
    {
        TssChartSeries* series = Chart().PlotArea()->Groups().front()->Series().front().get();
        const TRect plot = Chart().PlotArea()->PlotRect;
        // Starts 40 pixels above the plot, so that part shows only if clipping fails.
        auto high = std::make_unique<TssBarShape>(series, 1, TRect{plot.Left + 10, plot.Top - 40, plot.Left + 30, plot.Bottom});
        // One step up in the key places this bar after the other one, whatever the order in which
        // they are added.
        high->SetKey(high->Key() + 1);
        AddShape(std::move(high));
        AddShape(std::make_unique<TssBarShape>(series, 0, TRect{plot.Left + 10, plot.Top + 10, plot.Left + 30, plot.Bottom}));
    }
};

TEST(ChartRendererTest, ShapesDrawInKeyOrderWithinTheirClipAndAnswerHints)
{
    UseFormulaEngine();
    // The manager is shared between tests, so it is created only when none is there. The language
    // is set each time because the hint is compared word for word.
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    TTestChartFactory factory;
    TssWorkbook workbook{flEN};
    TssSheet* data = workbook.AddSheet(QStringLiteral("Data"));
    // Column before row: these are B2 = 7 and B3 = 8, the cells the series refers to. Point index
    // 1 is therefore the 8 of the hint.
    SetNumber(data, 2, 2, 7);
    SetNumber(data, 2, 3, 8);
    auto chart = std::make_shared<TssChart>(data);
    TssChartRenderer& renderer = AttachLayout<TShapedLayout>(*chart).first;
    auto plotArea = ReadPlotArea(*chart, QStringLiteral(
        "<plotArea><barChart><ser><idx val=\"0\"/><order val=\"0\"/>"
        "<spPr><solidFill><srgbClr val=\"00FF00\"/></solidFill><ln><noFill/></ln></spPr>"
        "<dPt><idx val=\"1\"/><spPr><solidFill><srgbClr val=\"FF0000\"/></solidFill></spPr></dPt>"
        "<val><numRef><f>Data!$B$2:$B$3</f></numRef></val></ser></barChart></plotArea>"));
    QImage canvas = Canvas(Qt::white);
    const TRect rect{20, 10, 180, 140};
    Render(renderer, canvas, rect);
    ASSERT_TRUE(renderer.IsTransparent());
    // Read after the drawing, since the layout sets it. The chart is transparent, so these are
    // canvas coordinates and serve to pick pixels.
    const TRect plot = plotArea->PlotRect;
    ASSERT_EQ(renderer.Shapes().size(), 2u);
    EXPECT_EQ(static_cast<const TssBarShape&>(*renderer.Shapes().back()).PointIndex(), 1);
    // The red bar drew last, over the green one; above the plot it was cut away.
    EXPECT_EQ(canvas.pixelColor(plot.Left + 20, plot.Top + 20), QColor(Qt::red));
    EXPECT_NE(canvas.pixelColor(plot.Left + 20, plot.Top - 20), QColor(Qt::red));
    // Hints take points of the chart's rectangle.
    QString text;
    // Subtracting the corner of the rectangle turns a canvas point into a chart point.
    ASSERT_TRUE(renderer.GetHintText(plot.Left + 20 - rect.Left, plot.Top + 20 - rect.Top, text));
    EXPECT_EQ(text, QStringLiteral("Series1 Point 2 \rValue: 8"));
    // Both bars span 10 to 30 from the left of the plot, so 50 misses them.
    EXPECT_FALSE(renderer.GetHintText(plot.Left + 50 - rect.Left, plot.Top + 20 - rect.Top, text));
}

} // namespace
