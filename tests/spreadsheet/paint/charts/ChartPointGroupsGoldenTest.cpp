// Golden images of line, area, scatter, bubble and radar charts drawn whole
// through the rendered chart, each group with its options: markers, smoothing,
// blanks as gaps, drop and high-low lines, stacked and percent stacked areas,
// scatter styles, bubbles by area and by width with negative ones, and the
// three radar styles; pies exploded and labelled outside or where they fit,
// of-pies with a second pie or a bar, and a doughnut of two rings. Each
// picture is drawn twice and must repeat to the pixel. The goldens are rewritten only by make_goldens.sh, and looked at
// before committing. A group that cannot be laid out shows the red frame
// while the charts beside it still draw.

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/paint/charts/ssChartRenderer.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "support/spreadsheet/GoldenImage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QString kPointGoldens = QStringLiteral(HX_TEST_DATA_DIR "/goldens");

// The size is in hundredths of a point, so 900 is 9 points. Naming the family keeps the axis texts
// from depending on the machine's default font, and SetUp skips the tests where it is not
// installed.
const QString kFont = QStringLiteral("<txPr><bodyPr/><p><pPr><defRPr sz=\"900\"><latin typeface=\"Liberation Sans\"/>"
                                     "</defRPr></pPr></p></txPr>");
const QString kLabels = QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>");

// PointSeries k: name in row 1 and values in rows 2 to 6 of column B + k, categories in column A.
QString PointSeries(int k, const QString& extra = QString())
{
    // With k = 0 the series reads column B, with k = 2 column D; the fixture fills B to E, so k
    // runs from 0 to 3.
    const QChar column(QLatin1Char(char('B' + k)));
    // Each arg call fills every place with the same number, so k gives both idx and order. The
    // extra XML goes between the name and the categories and is put in last, so its text is not
    // searched for markers again.
    return QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><tx><strRef><f>Data!$%2$1</f></strRef></tx>%3"
                          "<cat><strRef><f>Data!$A$2:$A$6</f></strRef></cat>"
                          "<val><numRef><f>Data!$%2$2:$%2$6</f></numRef></val></ser>")
        .arg(k)
        .arg(column)
        .arg(extra);
}

// x from column F, y from column B + k, sizes from column B + k + 1.
QString XYSeries(int k, const QString& extra = QString())
{
    // The sizes come from the column right of the y values: k = 0 reads y from B and sizes from C,
    // k = 2 reads y from D and sizes from E, which holds the negative one. With k = 3 the sizes
    // would come from F, the x values.
    const QChar y(QLatin1Char(char('B' + k)));
    const QChar size(QLatin1Char(char('C' + k)));
    // The size column is filled after the extra XML, so that text must not contain a percent
    // marker of its own, or the last arg call could replace it instead.
    return QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><tx><strRef><f>Data!$%2$1</f></strRef></tx>%3"
                          "<xVal><numRef><f>Data!$F$2:$F$6</f></numRef></xVal>"
                          "<yVal><numRef><f>Data!$%2$2:$%2$6</f></numRef></yVal>"
                          "<bubbleSize><numRef><f>Data!$%4$2:$%4$6</f></numRef></bubbleSize></ser>")
        .arg(k)
        .arg(y)
        .arg(extra)
        .arg(size);
}

// Wraps the series in a chart group. Options go before varyColors and the trailer after the
// series, so the caller picks the place each element needs. The axis ids 1 and 2 must match those
// declared by the axes string appended to the result.
QString Group(const char* element, const char* options, const QString& series, const char* trailer = "")
{
    return QStringLiteral("<%1>%2<varyColors val=\"0\"/>%3%4<axId val=\"1\"/><axId val=\"2\"/></%1>")
        .arg(QLatin1String(element), QLatin1String(options), series, QLatin1String(trailer));
}

// Axis 1 holds the categories at the bottom and axis 2 the values at the left, each naming the
// other as its crossing axis. With "between" the value axis crosses between categories, leaving
// half a category free at each end; with "midCat" the first point sits on the axis.
QString CategoryAxes(const char* between = "between")
{
    return QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/>%1<crossAx val=\"2\"/></catAx>"
                          "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><majorGridlines/>%1"
                          "<crossAx val=\"1\"/><crossBetween val=\"%2\"/></valAx>")
        .arg(kFont, QLatin1String(between));
}

// Scatter and bubble groups need numbers in both directions, so axis 1 is a value axis here as
// well, under the same ids that Group refers to.
QString ValueAxes()
{
    return QStringLiteral("<valAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/>%1<crossAx val=\"2\"/>"
                          "<crossBetween val=\"midCat\"/></valAx>"
                          "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><majorGridlines/>%1"
                          "<crossAx val=\"1\"/><crossBetween val=\"midCat\"/></valAx>")
        .arg(kFont);
}

// Holds one small data sheet that every picture reads. Check calls Draw twice, and Draw hands its
// canvas to DrawInto, which builds a fresh chart each time; the frame test calls DrawInto directly
// to put two charts on one image.
class ChartPointGroupsGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::PrepareGoldenPainting();
        // A skip leaves SetUp at once, so the sheet stays null and the test body does not run, but
        // TearDown still does.
        if (!hxtest::LiberationFontsInstalled())
            GTEST_SKIP() << "the Liberation fonts are not installed";
        // The vocabulary outlives a single test, so the guard keeps the second test's SetUp from
        // initializing it again.
        if (!TChartPatternVocabulary::IsInitialized())
            TChartPatternVocabulary::Initialize();
        // A fixed pixel density keeps sizes given in points the same on every screen; 9 points are
        // 12 pixels at 96 per inch.
        SetScreenPixelsPerInch(96);
        UseFormulaEngine();
        InstallChartGraphics();
        data = workbook.AddSheet(QStringLiteral("Data"));
        const char* names[] = {"North", "South", "East", "West"};
        // The blank in South's third row is a gap; West holds a negative size for the bubbles.
        const double values[4][5] = {{12, 18, 6, 25, 20}, {8, 14, 0, 4, 10}, {5, 7, 11, 16, 9}, {3, -4, 6, 2, 5}};
        // Cells are addressed column first: k = 0 writes its name to B1 and its values to B2
        // through B6, the ranges PointSeries and XYSeries refer to.
        for (int k = 0; k < 4; ++k) {
            data->Cells().Values().SetValue(2 + k, 1, TssValue::CreateString(QLatin1String(names[k])));
            for (int r = 0; r < 5; ++r)
                if (k != 1 || r != 2)
                    SetNumber(data, 2 + k, 2 + r, values[k][r]);
        }
        // Column A gets Q1 to Q5 and column F the x values 1.5, 2, 3.5, 6 and 9.5. Their uneven
        // steps make a scatter chart that wrongly spaced its points like categories look different
        // from its golden.
        for (int r = 0; r < 5; ++r) {
            data->Cells().Values().SetValue(1, 2 + r, TssValue::CreateString(QStringLiteral("Q%1").arg(r + 1)));
            SetNumber(data, 6, 2 + r, 1.5 + r * r * 0.5);
        }
    }
    void TearDown() override { RemoveChartGraphics(); }

    // Loads the plot XML into a new chart and draws it into the given rectangle, so several charts
    // can share one painter. The blanks setting is made before the plot area is loaded and drawn.
    void DrawInto(QPainter& painter, const TRect& rect, const QString& plot, TssDisplayBlanksAs blanks)
    {
        TssChart chart(data);
        // The sink swallows the chart's log messages.
        chart.SetLogSink([](int, const QString&) {});
        chart.SetDisplayBlanksAs(blanks);
        TssChartPlotArea plotArea(&chart);
        chart.SetPlotArea(&plotArea);
        plotArea.LoadFromXml(
            *TssColorXmlElement::Parse((QStringLiteral("<plotArea>") + plot + QStringLiteral("</plotArea>")).toUtf8()));
        chart.Renderer()->RenderToCanvas(painter, rect, 1.0, true);
        // The plot area is a local declared after the chart and so is destroyed before it;
        // detaching it here keeps the chart from holding a dangling pointer while it is destroyed.
        chart.SetPlotArea(nullptr);
    }

    QImage Draw(const QString& plot, TssDisplayBlanksAs blanks)
    {
        QImage image = hxtest::GoldenCanvas(420, 300);
        QPainter painter(&image);
        DrawInto(painter, TRect{0, 0, 420, 300}, plot, blanks);
        return image;
    }

    // Blanks are gaps unless the caller says otherwise. Both expectations are non-fatal, so one
    // bad picture does not keep the later ones in the same test from being compared.
    void Check(const char* name, const QString& plot, TssDisplayBlanksAs blanks = TssDisplayBlanksAs::Gap)
    {
        SCOPED_TRACE(name);
        const QImage first = Draw(plot, blanks);
        // The second picture comes from a newly built chart, so a difference points to drawing
        // that depends on something besides its input.
        EXPECT_EQ(first, Draw(plot, blanks)) << name << ": drawing is not repeatable";
        EXPECT_TRUE(hxtest::MatchesGolden(first, kPointGoldens, QString::fromLatin1(name)));
    }

    TssWorkbook workbook{flEN};
    TssSheet* data = nullptr;
};

TEST_F(ChartPointGroupsGoldenTest, LinesAndAreas)
{
    const QString circles = QStringLiteral("<marker><symbol val=\"circle\"/><size val=\"6\"/></marker>");
    // South reads 8, 14, blank, 4, 10, so its line has to break at Q3.
    Check("line_markers_gap", Group("lineChart", "<grouping val=\"standard\"/><marker val=\"1\"/>",
                                    PointSeries(0) + PointSeries(1) + PointSeries(2, kLabels)) + CategoryAxes());
    // The same blank with Span: South's line runs from 14 at Q2 straight to 4 at Q4. Markers come
    // from the first series itself here, not from the group.
    Check("line_smooth_span", Group("lineChart", "<grouping val=\"standard\"/>",
                                    PointSeries(0, circles + QStringLiteral("<smooth val=\"1\"/>")) + PointSeries(1)) +
                                  CategoryAxes("midCat"),
          TssDisplayBlanksAs::Span);
    Check("line_stacked_drop_hilow",
          Group("lineChart", "<grouping val=\"stacked\"/>", PointSeries(0) + PointSeries(1) + PointSeries(2),
                "<dropLines/><hiLowLines/><marker val=\"1\"/>") +
              CategoryAxes());
    Check("area_standard", Group("areaChart", "<grouping val=\"standard\"/>", PointSeries(2) + PointSeries(0, kLabels)) +
                               CategoryAxes());
    // With Zero the blank counts as 0, so the stack at Q3 is 6 + 0 + 11 = 17 and South's band
    // narrows to nothing there.
    Check("area_stacked_drop", Group("areaChart", "<grouping val=\"stacked\"/>", PointSeries(0) + PointSeries(1) + PointSeries(2),
                                     "<dropLines/>") +
                                   CategoryAxes(),
          TssDisplayBlanksAs::Zero);
    // Each category is scaled to its own total: Q1 holds 12, 8 and 5 of 25, which gives bands of
    // 48, 32 and 20 percent.
    Check("area_percent", Group("areaChart", "<grouping val=\"percentStacked\"/>",
                                PointSeries(0) + PointSeries(1) + PointSeries(2, kLabels)) +
                              CategoryAxes("midCat"));
}

TEST_F(ChartPointGroupsGoldenTest, ScatterBubbleAndRadar)
{
    Check("scatter_line_marker", Group("scatterChart", "<scatterStyle val=\"lineMarker\"/>",
                                       XYSeries(0) + XYSeries(2, kLabels)) + ValueAxes());
    Check("scatter_smooth", Group("scatterChart", "<scatterStyle val=\"smooth\"/>",
                                  XYSeries(0, QStringLiteral("<smooth val=\"1\"/>")) + XYSeries(1)) +
                                ValueAxes());
    Check("bubble_area", Group("bubbleChart", "", XYSeries(0, kLabels) + XYSeries(1)) + ValueAxes());
    // The sizes are 3, -4, 6, 2 and 5, and showNegBubbles keeps the second point in the picture.
    // Sizing by width makes the bubble of 6 twice as wide as that of 3, where sizing by area would
    // make it about 1.4 times as wide.
    Check("bubble_width_negative",
          Group("bubbleChart", "", XYSeries(2, QStringLiteral("<bubble3D val=\"1\"/>")),
                "<bubbleScale val=\"60\"/><showNegBubbles val=\"1\"/><sizeRepresents val=\"w\"/>") +
              ValueAxes());
    // Unlike CategoryAxes, this gives the category axis gridlines too.
    const QString radarAxes =
        QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><majorGridlines/>%1"
                       "<crossAx val=\"2\"/></catAx><valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/>"
                       "<majorGridlines/>%1<crossAx val=\"1\"/><crossBetween val=\"between\"/></valAx>")
            .arg(kFont);
    Check("radar_standard", Group("radarChart", "<radarStyle val=\"standard\"/>", PointSeries(0) + PointSeries(2)) + radarAxes);
    // South alone puts its blank at Q3 into the ring, which tests a gap in a closed outline.
    Check("radar_marker_gap", Group("radarChart", "<radarStyle val=\"marker\"/>", PointSeries(1, kLabels)) + radarAxes);
    Check("radar_filled", Group("radarChart", "<radarStyle val=\"filled\"/>", PointSeries(2) + PointSeries(0)) + radarAxes);
}

TEST_F(ChartPointGroupsGoldenTest, PiesOfPiesAndDoughnuts)
{
    // The pie groups have no axes; each colours its points.
    const auto pieGroup = [](const char* element, const char* options, const QString& series, const char* trailer) {
        // The options go last here, after the series and the trailer, whereas Group puts them
        // first; the markers are numbered by argument, not by place.
        return QStringLiteral("<%1><varyColors val=\"1\"/>%2%3%4</%1>")
            .arg(QLatin1String(element), series, QLatin1String(trailer), QLatin1String(options));
    };
    // The marker stands for the label position and is filled at each use, before the text goes
    // into a series.
    const QString percent = QStringLiteral("<dLbls><dLblPos val=\"%1\"/><showVal val=\"1\"/><showPercent val=\"1\"/>"
                                           "</dLbls>");
    Check("pie_exploded_outend", pieGroup("pieChart", "<firstSliceAng val=\"30\"/>",
                                          PointSeries(0, QStringLiteral("<explosion val=\"25\"/>") + percent.arg(QStringLiteral("outEnd"))), ""));
    Check("pie_bestfit", pieGroup("pieChart", "", PointSeries(2, percent.arg(QStringLiteral("bestFit"))), ""));
    // Splitting by position moves the last two points, 25 and 20, to the second pie; the first
    // keeps 12, 18 and 6 and shows the moved ones as one slice of 45. The replace puts the
    // ofPieType ahead of varyColors, which occurs once in the group.
    Check("ofpie_pie", pieGroup("ofPieChart", "<gapWidth val=\"100\"/><splitType val=\"pos\"/><splitPos val=\"2\"/>"
                                "<secondPieSize val=\"60\"/><serLines/>",
                                PointSeries(0, percent.arg(QStringLiteral("ctr"))), "").replace(
                                QStringLiteral("<varyColors"), QStringLiteral("<ofPieType val=\"pie\"/><varyColors")));
    // A split of 3 sends East's 11, 16 and 9 to the bar, 36 in total, and leaves 5 and 7 in the
    // pie.
    Check("ofpie_bar", pieGroup("ofPieChart", "<gapWidth val=\"100\"/><splitType val=\"pos\"/><splitPos val=\"3\"/>"
                                "<secondPieSize val=\"75\"/><serLines/>",
                                PointSeries(2), "").replace(
                                QStringLiteral("<varyColors"), QStringLiteral("<ofPieType val=\"bar\"/><varyColors")));
    Check("doughnut_two_rings", pieGroup("doughnutChart", "<firstSliceAng val=\"0\"/><holeSize val=\"50\"/>",
                                         PointSeries(0) + PointSeries(2, kLabels), ""));
}

TEST_F(ChartPointGroupsGoldenTest, AGroupThatCannotBeLaidOutShowsTheRedFrameBesideDrawnCharts)
{
    // A line needs a value axis second; the chart beside it is fine.
    const QString twoCategoryAxes =
        QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                       "<catAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></catAx>");
    QImage image = hxtest::GoldenCanvas(400, 200);
    image.fill(Qt::white);
    {
        // The scope ends the painter before the pixels are read below.
        QPainter painter(&image);
        DrawInto(painter, TRect{0, 0, 200, 200}, Group("lineChart", "", PointSeries(0)) + twoCategoryAxes,
                 TssDisplayBlanksAs::Gap);
        DrawInto(painter, TRect{200, 0, 400, 200}, Group("areaChart", "", PointSeries(0)) + CategoryAxes(),
                 TssDisplayBlanksAs::Gap);
    }
    // The limits leave room for a blended or slightly different red while ruling out white and
    // grey, whose green and blue are as high as their red.
    const auto isRed = [&](int x, int y) {
        const QColor c(image.pixel(x, y));
        return c.red() > 200 && c.green() < 80 && c.blue() < 80;
    };
    // The left chart covers x from 0 to 199, so these points lie on its left, right and top edges.
    EXPECT_TRUE(isRed(0, 100) && isRed(199, 100) && isRed(100, 0));
    // The frame must stay within its own rectangle: x = 200 is the first column of the right chart
    // and x = 399 its last.
    EXPECT_FALSE(isRed(200, 100) || isRed(399, 100));
    // The area beside it fills part of its plot with the first automatic colour.
    int coloured = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x) {
            const QColor c(image.pixel(x, y));
            // White, grey and black have no saturation, so background, gridlines and plain text
            // are not counted, and red is left out so a frame could not pass for an area.
            coloured += c.saturation() > 80 && !isRed(x, y);
        }
    // The right half has 40000 pixels, so the area must colour more than 5 percent of it, which a
    // few stray coloured pixels cannot reach.
    EXPECT_GT(coloured, 2000);
}

} // namespace
