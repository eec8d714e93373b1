// The chart's layout and what the groups build into it: text shapes measured
// and placed, connector, vertical and axis lines, the checked walk over axis
// values, the margins the axes give, the second pass that makes room for the
// labels, gridlines and the title drawn last.

#include "spreadsheet/paint/charts/ssChartLayout.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChartAxisScale.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "support/spreadsheet/ChartRecordingForward.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A layout whose axes answer through its hooks as a test sets them.
class TLaidOutLayout final : public TssChartLayout {
public:
    using TssChartLayout::TssChartLayout;
    double fontPoints = 10;
    TssShapeProperties* gridlines = nullptr;
    TRect labelOverflow{0, 0, 0, 0};
    // One label of the category axis, at the bottom.
    TssAxisLabelInfo label;
    std::int32_t rotation = 0;

    TssShapeProperties* AxisGridlines(const TssChartAxis& axis, bool major) const override
    {
        return major && axis.IsValueAxis() ? gridlines : nullptr;
    }

protected:
    double AxisFontPoints(const TssChartAxis& /*axis*/) const override { return fontPoints; }
    TRect MeasureAxisLabels(TssChartAxis& axis, const TRect&, const TRect&, bool, TssAxisLabelInfos& labels) override
    {
        if (!axis.IsValueAxis() && !label.Text.isEmpty()) {
            labels.Labels.push_back(std::make_unique<TssAxisLabelInfo>(label));
            labels.AxisPosition = 3;
            labels.Rotation = rotation;
        }
        return axis.IsValueAxis() ? labelOverflow : TRect{0, 0, 0, 0};
    }
    // The axes' own lines and tick marks stay out: the shape list holds what the groups and texts build.
    void BuildAxisShapes(TssChartAxis& /*axis*/) override {}
    // A label set here keeps the box it was given.
    void PositionAxisLabels(TssChartAxis& /*axis*/, const TRect& /*plot*/, TssAxisLabelInfos& /*labels*/) override {}
};

const QString kBarPlot = QStringLiteral(
    "<plotArea><barChart><ser><idx val=\"0\"/><order val=\"0\"/>"
    "<val><numRef><f>Data!$B$2:$B$3</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/></barChart>"
    "<catAx><axId val=\"1\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
    "<valAx><axId val=\"2\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx></plotArea>");

class ChartLayoutTest : public ::testing::Test {
protected:
    ChartLayoutTest()
    {
        UseFormulaEngine();
        data = workbook.AddSheet(QStringLiteral("Data"));
        SetNumber(data, 2, 2, 7);
        SetNumber(data, 2, 3, 8);
        chart = std::make_unique<TssChart>(data);
        auto [drawing, hooks] = AttachLayout<TLaidOutLayout, TRecordingRenderer>(*chart);
        renderer = &drawing;
        laidOut = &hooks;
        plotArea = ReadPlotArea(*chart, kBarPlot);
    }
    ~ChartLayoutTest() override { TTestChartGroup::BuildHook = nullptr; }
    TssChartSeries* Series() { return plotArea->Groups().front()->Series().front().get(); }
    QImage Render(const TRect& rect = TRect{0, 0, 300, 200})
    {
        QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        renderer->RenderToCanvas(painter, rect, 1.0, false);
        return canvas;
    }
    TssChartTextShape Label(const QString& text) const
    {
        TssChartTextShape label;
        label.Text = text;
        label.DrawingKey = LabelDrawingKey;
        return label;
    }

    TTestChartFactory factory;
    TssWorkbook workbook{flEN};
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
    TRecordingRenderer* renderer = nullptr;
    TLaidOutLayout* laidOut = nullptr;
    std::unique_ptr<TssChartPlotArea> plotArea;
};

TEST_F(ChartLayoutTest, TextShapesMeasureAndPlace)
{
    const QSizeF bare = chart->MeasureText(QStringLiteral("123"), nullptr, LabelFontSize, QSizeF(1000, 1000));
    TssTextShape text(chart.get(), Label(QStringLiteral("123")));
    EXPECT_EQ(text.Key(), LabelDrawingKey);
    EXPECT_FALSE(text.ClipToPlotArea());
    // Two text margins of 4 pixels at zoom 1 on each axis.
    EXPECT_EQ(text.MeasureText(QSizeF(1000, 1000)), bare);
    const QSizeF fontOnly = QFontMetricsF(TssChartFont(LabelFontSize).CreateFont(1.0)).size(0, QStringLiteral("123"));
    EXPECT_NEAR(bare.width(), fontOnly.width() + 8, 1.0);

    // "outEnd" on a negative column (top below bottom) stands below its lower end.
    text.PlaceAtBar(TRect{10, 80, 30, 50}, QSizeF(1000, 1000), false, TssLabelPosition::OutEnd);
    EXPECT_DOUBLE_EQ(text.Bounds().top(), 80 + 4);
    EXPECT_DOUBLE_EQ(text.Bounds().center().x(), 20);
    EXPECT_EQ(text.Bounds().size(), bare);
    // "bestFit" against a column stands right of it.
    text.PlaceAtBar(TRect{10, 20, 30, 80}, QSizeF(1000, 1000), false, TssLabelPosition::BestFit);
    EXPECT_DOUBLE_EQ(text.Bounds().left(), 30 + 4);
    // Integer bounds round halves to even.
    text.SetBounds(QRectF(0.5, 1.5, 2, 2));
    EXPECT_EQ(text.IntBounds().Left, 0);
    EXPECT_EQ(text.IntBounds().Top, 2);
    EXPECT_EQ(text.IntBounds().Right, 2);
    EXPECT_EQ(text.IntBounds().Bottom, 4);

    // A manual layout moves the label's centre and keeps its measured size.
    TssManualLayout layout;
    layout.SetValue(TssManualLayout::X, 0.1);
    layout.SetValue(TssManualLayout::Y, 0);
    plotArea->OuterRect = TRect{0, 0, 200, 100};
    TssChartTextShape moved = Label(QStringLiteral("123"));
    moved.Layout = &layout;
    TssTextShape placed(chart.get(), moved);
    placed.PlaceAtBar(TRect{40, 20, 60, 80}, QSizeF(1000, 1000), false, TssLabelPosition::Center);
    EXPECT_NEAR(placed.Bounds().center().x(), 50 + 20, 1.0);
    EXPECT_NEAR(placed.Bounds().center().y(), 50, 1.0);
    EXPECT_EQ(placed.Bounds().size(), bare);
    // On a reversed bar the layout's offset is mirrored as the label is: a
    // negative column (top below bottom) takes its vertical offset upwards, a
    // negative horizontal bar (right left of left) its horizontal one leftwards.
    layout.SetValue(TssManualLayout::Y, 0.1);
    const struct {
        TRect bar;
        bool horizontal;
        QPointF centre;
    } reversed[] = {
        {TRect{40, 20, 60, 80}, false, QPointF(50 + 20, 50 + 10)},
        {TRect{40, 80, 60, 20}, false, QPointF(50 + 20, 50 - 10)},
        {TRect{60, 20, 40, 80}, true, QPointF(50 - 20, 50 + 10)},
        {TRect{60, 80, 40, 20}, true, QPointF(50 - 20, 50 - 10)},
    };
    for (const auto& c : reversed) {
        placed.PlaceAtBar(c.bar, QSizeF(1000, 1000), c.horizontal, TssLabelPosition::Center);
        EXPECT_NEAR(placed.Bounds().center().x(), c.centre.x(), 1.0) << c.bar.Left << "," << c.bar.Top;
        EXPECT_NEAR(placed.Bounds().center().y(), c.centre.y(), 1.0) << c.bar.Left << "," << c.bar.Top;
        EXPECT_EQ(placed.Bounds().size(), bare);
    }

    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    text.Draw(backend);
    backend.EndDraw();
    EXPECT_TRUE(text.Drawn());
    ASSERT_EQ(surface.Records().size(), 1u);
    EXPECT_EQ(surface.Records().front().String, QStringLiteral("123"));
}

// Fixed answers whatever the font: ten pixels a character, seven high.
class TFixedMetrics final : public IssChartTextMetrics {
public:
    QSizeF WrappedSize(const QFont& /*font*/, const QString& text, const QSizeF& /*box*/) const override
    {
        return QSizeF(10.0 * double(text.size()), 7);
    }
};

// A label whose room is narrower than a character (the step of a category
// axis of thousands of points) cannot be wrapped to fit: it is measured as
// one line, not as a column of one word a line; a room of a few words still
// wraps.
TEST_F(ChartLayoutTest, ALabelNarrowerThanACharacterIsLaidOutOnOneLine)
{
    const QString words = QStringLiteral("one two three four five six seven eight nine ten");
    TssTextShape label(chart.get(), Label(words));
    const QSizeF line = label.MeasureText(QSizeF(0, 1000));
    const double lineHeight = QFontMetricsF(TssChartFont(LabelFontSize).CreateFont(1.0)).height();
    for (const double room : {0.05, 0.5, 1.0}) {
        SCOPED_TRACE(room);
        EXPECT_EQ(label.MeasureText(QSizeF(room, 1000)), line);
    }
    EXPECT_LT(line.height(), 2 * lineHeight + 8);
    const QSizeF wrapped = label.MeasureText(QSizeF(60, 1000));
    EXPECT_GT(wrapped.height(), 2 * lineHeight + 8);
    EXPECT_LT(wrapped.width(), line.width());
}

TEST_F(ChartLayoutTest, TextsMeasureThroughTheLayoutsPort)
{
    const TFixedMetrics metrics;
    TssChartLayout layout(*chart, metrics);
    const double margins = 2.0 * chart->GetTextMargin();
    const QRectF box = layout.AddTextAtPoint(Label(QStringLiteral("1234")), QPointF(100, 100), QSizeF(1000, 1000),
                                             TssLabelPosition::Center, 0);
    EXPECT_EQ(box.size(), QSizeF(40 + margins, 7 + margins));
    EXPECT_EQ(layout.Shapes().size(), 1u);
    // The screen measures the same text otherwise.
    EXPECT_NE(chart->MeasureText(QStringLiteral("1234"), nullptr, LabelFontSize, QSizeF(1000, 1000)), box.size());
}

TEST_F(ChartLayoutTest, LinesBetweenSeriesAndOfAxes)
{
    TssShapeProperties lines(chart.get());
    lines.SetLineFill(TssSolidFill::CreateFromColor(chart.get(), RGBToColor(0, 0, 255)));
    lines.SetLine(std::make_unique<TssShapeLineStyle>(chart.get()));
    TssChartGraphic* group = plotArea->Groups().front().get();
    const TssVecticalLineF complete{10, 20, 60};
    TssVecticalLineF unset = complete;
    unset.Y2 = -1e300;
    EXPECT_THROW(TssVecticalLine(group, complete, nullptr), EAssertionFailed);
    EXPECT_THROW(TssVecticalLine(nullptr, complete, &lines), EAssertionFailed);
    EXPECT_THROW(TssVecticalLine(group, unset, &lines), EAssertionFailed);
    TssVecticalLine vertical(group, complete, &lines);
    EXPECT_EQ(vertical.Key(), 1100000000);
    EXPECT_GT(vertical.Key(), TssMarkerShape::Create(0, 0, Series(), 0)->Key());
    EXPECT_LT(vertical.Key(), LabelDrawingKey);
    TssAxisLineShape axisLine(false, QPoint(0, 5), QPoint(9, 5), &lines, plotArea.get());
    EXPECT_EQ(axisLine.Key(), 700000000);
    EXPECT_EQ(TssAxisLineShape(true, QPoint(), QPoint(), &lines, plotArea.get()).Key(), 500000000);
    EXPECT_FALSE(axisLine.ClipToPlotArea());

    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    vertical.Draw(backend);
    // Drawn lines never count as drawn series: the hint skips them.
    EXPECT_FALSE(vertical.Drawn());
    ASSERT_EQ(surface.Records().size(), 1u);
    EXPECT_EQ(surface.Records().front().Pen.Brush.color(), QColor(Qt::blue));
    axisLine.Draw(backend);
    EXPECT_TRUE(axisLine.Drawn());
    // A connector belongs to an of-pie group only.
    TssTangentLineShape tangent(Series(), 0, 0, 0, 5, 5);
    EXPECT_EQ(tangent.Key(), ChartDrawingKey(TssChartLayer::TangentLines, group->GroupIndex(), 0));
    EXPECT_THROW(tangent.Draw(backend), EAssertionFailed);
    backend.EndDraw();
}

TEST(ChartAxisStepper, WalksAreFiniteAndBounded)
{
    const struct {
        const char* name;
        double start, maximum, unit, automatic;
        int count;
        double last;
    } cases[] = {
        {"plain", 0, 10, 2, 0, 6, 10},
        {"exact end", 0.5, 2.5, 0.5, 0, 5, 2.5},
        {"NaN unit takes the automatic one", 0, 4, kNaN, 1, 5, 4},
        {"negative unit takes the automatic one", 0, 4, -1, 2, 3, 4},
        {"no usable unit walks nothing", 0, 4, 0, kNaN, 0, 0},
        {"a unit lost against the value stops", 1e17, 1e17, 1, 0, 1, 1e17},
        {"repeated addition compared exactly", 6.4, 8.2, 0.2, 0, 9, 6.4 + 8 * 0.2},
        {"NaN start walks nothing", kNaN, 4, 1, 0, 0, 0},
        {"maximum below start", 5, 4, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TssAxisStepper stepper(c.start, c.maximum, c.unit, c.automatic);
        int count = 0;
        double last = 0;
        for (double v = 0; stepper.Next(v); ++count)
            last = v;
        EXPECT_EQ(count, c.count);
        EXPECT_NEAR(last, c.last, 1e-9);
    }
    EXPECT_THROW(TssAxisStepper(0, 1e300, 1, 0), EChartNumberError);
}

TEST_F(ChartLayoutTest, MarginsComeFromTheAxesFonts)
{
    laidOut->fontPoints = 20;
    Render();
    // Left (value axis) and bottom (category axis) at 20 points; right and top take the opposite side's.
    EXPECT_EQ(plotArea->InnerRect.Left, 20);
    EXPECT_EQ(plotArea->InnerRect.Top, 20);
    EXPECT_EQ(plotArea->InnerRect.Right, 280);
    EXPECT_EQ(plotArea->InnerRect.Bottom, 180);
    // A tiny font still leaves 2 pixels.
    laidOut->fontPoints = 0.5;
    chart->Invalidate();
    Render();
    EXPECT_EQ(plotArea->InnerRect.Left, 2);
    // Axis labels reaching beyond the plot take their room from it.
    laidOut->fontPoints = 10;
    laidOut->labelOverflow = TRect{-30, 0, 0, 12};
    chart->Invalidate();
    Render();
    EXPECT_EQ(plotArea->PlotRect.Left, 10 + 30);
    EXPECT_EQ(plotArea->PlotRect.Bottom, 190 - 12);
}

TEST_F(ChartLayoutTest, TheSecondPassMakesRoomForLabelsAndTheTitleDrawsLast)
{
    // A bar as high as the plot with its value above it.
    TTestChartGroup::BuildHook = [this](TTestChartGroup& group, IssChartShapeSink& sink) {
        TssChartSeries* series = group.Series().front().get();
        const TRect plot = group.PlotArea()->PlotRect;
        const TRect bar{plot.Left + 10, plot.Top, plot.Left + 40, plot.Bottom};
        const int handle = sink.AddBar(series, 0, bar, false);
        sink.SetShare(handle, 40, 7);
        sink.AddTextAtBar(Label(QStringLiteral("7")), bar, QSizeF(100, 100), false, TssLabelPosition::OutEnd);
    };
    Render();
    const TRect inner = plotArea->InnerRect;
    const TRect plot = plotArea->PlotRect;
    const QSizeF label = chart->MeasureText(QStringLiteral("7"), nullptr, LabelFontSize, QSizeF(100, 100));
    // The first pass gave the whole inner rectangle; the label above the bar pushed the plot's top down.
    EXPECT_EQ(plot.Top, inner.Top + ChartRound(label.height() + chart->GetTextMargin()));
    EXPECT_EQ(plot.Bottom, inner.Bottom);
    ASSERT_EQ(renderer->Shapes().size(), 2u);
    const auto* text = dynamic_cast<const TssTextShape*>(renderer->Shapes().back().get());
    ASSERT_NE(text, nullptr);
    EXPECT_GE(text->IntBounds().Top, inner.Top);
    const auto* bar = dynamic_cast<const TssBarShape*>(renderer->Shapes().front().get());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Percentage, 40);
    EXPECT_EQ(bar->Value, 7);

    // A title sorts after every label and takes the top of the working rectangle.
    auto title = std::make_unique<TssTitle>(chart.get());
    title->LoadFromXml(*TssColorXmlElement::Parse(
        "<title><tx><rich><p><r><t>Sales</t></r></p></rich></tx><overlay val=\"0\"/></title>"));
    chart->SetTitle(std::move(title));
    chart->Invalidate();
    Render();
    ASSERT_EQ(renderer->Shapes().size(), 3u);
    EXPECT_EQ(renderer->Shapes().back()->Key(), TitleDrawingKey);
    EXPECT_GT(plotArea->PlotRect.Top, plot.Top);
}

TEST_F(ChartLayoutTest, GridlinesStepOverTheValueAxisAndFailIntoTheFrame)
{
    TssShapeProperties lines(chart.get());
    lines.SetLineFill(TssSolidFill::CreateFromColor(chart.get(), RGBToColor(0, 0, 255)));
    lines.SetLine(std::make_unique<TssShapeLineStyle>(chart.get()));
    laidOut->gridlines = &lines;
    Render();
    const TssChartAxis& values = *plotArea->Axes().back();
    ASSERT_TRUE(values.IsValueAxis());
    int steps = 0;
    TssAxisStepper stepper(values.Range().Minimum, values.Range().Maximum, values.GetMajorUnit());
    for (double v = 0; stepper.Next(v);)
        ++steps;
    EXPECT_GE(steps, 5);
    int blue = 0;
    for (const TssChartRecord& r : renderer->surface.Records())
        if (r.kind == TssChartRecord::Stroke && r.Pen.Brush.color() == QColor(Qt::blue)) {
            ++blue;
            const QRectF line = r.Figure.Path.boundingRect();
            EXPECT_EQ(line.height(), 0);
            EXPECT_EQ(line.left(), plotArea->PlotRect.Left);
            EXPECT_EQ(line.right(), plotArea->PlotRect.Right);
        }
    EXPECT_EQ(blue, steps);

    // A unit that would need millions of lines fails the layout into the red frame.
    auto tiny = ReadPlotArea(*chart, QString(kBarPlot).replace(QStringLiteral("<crossAx val=\"1\"/>"),
                                                             QStringLiteral("<crossAx val=\"1\"/><majorUnit val=\"1e-6\"/>")));
    chart->Invalidate();
    const QImage canvas = Render();
    EXPECT_EQ(canvas.pixelColor(0, 100), QColor(Qt::red));
    EXPECT_NE(chart->State(), TssChartState::Drawn);
}

TEST_F(ChartLayoutTest, AxisLabelsTurnAboutTheirOrigins)
{
    laidOut->label.Text = QStringLiteral("North");
    laidOut->label.X = 100;
    laidOut->label.Y = 50;
    laidOut->label.Width = 40;
    laidOut->label.Height = 10;
    const struct {
        std::int32_t rotation;
        QPointF origin;
    } cases[] = {
        {0, QPointF(100, 50)},
        // -90 degrees at the bottom: x + W/2 + s H/2 - W c, y + |s| W.
        {-5400000, QPointF(115, 90)},
        // +90 degrees at the bottom: x + W/2 + s H/2, y.
        {5400000, QPointF(125, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        laidOut->rotation = c.rotation;
        renderer->surface.Clear();
        chart->Invalidate();
        Render();
        const TssChartRecord* text = nullptr;
        for (const TssChartRecord& r : renderer->surface.Records())
            if (r.kind == TssChartRecord::Text && r.String == QLatin1String("North"))
                text = &r;
        ASSERT_NE(text, nullptr);
        const QPointF origin = c.rotation == 0 ? text->Figure.Rect.topLeft() : text->Transform.map(QPointF(0, 0));
        EXPECT_NEAR(origin.x(), c.origin.x(), 1e-6);
        EXPECT_NEAR(origin.y(), c.origin.y(), 1e-6);
    }
}

TEST_F(ChartLayoutTest, ScalesOfADeletedCategoryAxisAndSquarePlots)
{
    // A second, deleted category axis over three categories against two: both take 0..2 as one scale.
    SetNumber(data, 3, 2, 1);
    SetNumber(data, 3, 3, 2);
    SetNumber(data, 3, 4, 3);
    auto twoAxes = ReadPlotArea(*chart, QStringLiteral(
        "<plotArea><barChart><ser><idx val=\"0\"/><order val=\"0\"/>"
        "<val><numRef><f>Data!$B$2:$B$3</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/></barChart>"
        "<lineChart><ser><idx val=\"1\"/><order val=\"1\"/>"
        "<val><numRef><f>Data!$C$2:$C$4</f></numRef></val></ser><axId val=\"3\"/><axId val=\"4\"/></lineChart>"
        "<catAx><axId val=\"1\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
        "<valAx><axId val=\"2\"/><axPos val=\"l\"/><crossAx val=\"1\"/><crossBetween val=\"midCat\"/></valAx>"
        "<catAx><axId val=\"3\"/><delete val=\"1\"/><axPos val=\"b\"/><crossAx val=\"4\"/></catAx>"
        "<valAx><axId val=\"4\"/><axPos val=\"r\"/><crossAx val=\"3\"/><crossBetween val=\"between\"/></valAx>"
        "</plotArea>"));
    Render();
    const auto& axes = twoAxes->Axes();
    ASSERT_EQ(axes.size(), 4u);
    const TssChartAxis& visible = *axes[0];
    const TssChartAxis& hidden = *axes[2];
    EXPECT_EQ(hidden.Range().Minimum, visible.Range().Minimum);
    EXPECT_EQ(hidden.Range().Maximum, visible.Range().Maximum);
    // The visible axis' value axis crosses at the middle of categories: the hidden one's does too.
    EXPECT_EQ(axes[3]->CrossesBetween(), TssChartAxis::MidCat);

    // A pie-only chart gets a square plot centred in the space the title leaves.
    auto pie = ReadPlotArea(*chart, QStringLiteral("<plotArea><pieChart><ser><idx val=\"0\"/><order val=\"0\"/>"
                                                    "<val><numRef><f>Data!$B$2:$B$3</f></numRef></val></ser></pieChart></plotArea>"));
    auto title = std::make_unique<TssTitle>(chart.get());
    title->LoadFromXml(*TssColorXmlElement::Parse(
        "<title><tx><rich><p><r><t>Shares</t></r></p></rich></tx><overlay val=\"0\"/></title>"));
    chart->SetTitle(std::move(title));
    chart->Invalidate();
    Render();
    const TRect plot = pie->PlotRect;
    const TRect inner = pie->InnerRect;
    EXPECT_EQ(plot.Right - plot.Left, plot.Bottom - plot.Top);
    EXPECT_GT(plot.Top, inner.Top + 10);
    EXPECT_LE(plot.Bottom, inner.Bottom);
    EXPECT_NEAR((plot.Left + plot.Right) / 2.0, (inner.Left + inner.Right) / 2.0, 1.0);
}

} // namespace
