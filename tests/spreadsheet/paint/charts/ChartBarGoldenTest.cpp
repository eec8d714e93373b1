// Golden images of bar charts drawn whole through the rendered chart: the
// bar group's clustered, stacked and percent layouts, vertical and
// horizontal, with their axes' labels (turned, "high", "low", "nextTo"),
// lines, tick marks and gridlines, and a mirrored axis. Each picture is
// drawn twice and must repeat to the pixel. The goldens are rewritten only
// by make_goldens.sh, and looked at before committing; the scales they show
// are the ones the axis tests check by number.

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

// Turns each TBarCase into the XML of a plot area, loads it into a chart over a small worksheet,
// and compares the drawn image with the stored one of the same name. SetUp fills the sheet once
// per test; Check then calls Draw twice, and each call builds its chart and plot area anew, so
// only the workbook is shared between pictures. The cell references that Series writes and the
// cells that SetUp fills describe the same block, A1 to D5, and have to change together.
const QString kGoldens = QStringLiteral(HX_TEST_DATA_DIR "/goldens");

// Without a rotation the "rot" attribute is left out altogether, not written as zero. The size is
// in hundredths of a point, so 900 is 9 points, and the typeface is named so that labels don't
// depend on a default font.
QString Font(const char* rotation = nullptr)
{
    return QStringLiteral("<txPr><bodyPr%1/><p><pPr><defRPr sz=\"900\"><latin typeface=\"Liberation Sans\"/>"
                          "</defRPr></pPr></p></txPr>")
        .arg(rotation ? QStringLiteral(" rot=\"%1\"").arg(QLatin1String(rotation)) : QString());
}

// The index picks the column: k = 0 gives "B", with the name in B1 and the values in B2 to B5, and
// k = 2 gives "D". The categories stay in column A for every series. The extra markup is put in
// last, so nothing in it is taken for a placeholder.
QString Series(int k, const QString& extra = QString())
{
    const QChar column(QLatin1Char(char('B' + k)));
    return QStringLiteral("<ser><idx val=\"%1\"/><order val=\"%1\"/><tx><strRef><f>Data!$%2$1</f></strRef></tx>%3"
                          "<cat><strRef><f>Data!$A$2:$A$5</f></strRef></cat>"
                          "<val><numRef><f>Data!$%2$2:$%2$5</f></numRef></val></ser>")
        .arg(k)
        .arg(column)
        .arg(extra);
}

const QString kGridlines = QStringLiteral("<majorGridlines/>");

// Filled by position in the case table, so the order of the fields matters. The rotation comes
// last and has a default, which lets most cases leave it out.
struct TBarCase {
    const char* name;
    const char* group;      // inside "barChart" before the series
    int seriesCount;
    const char* labels;     // series labels
    QString categoryAxis;   // inside "catAx" after its position
    QString valueAxis;      // inside "valAx" after its position
    const char* categoryPosition;
    const char* valuePosition;
    const char* categoryRotation = nullptr;  // of the category labels, 60,000ths of a degree
};

class ChartBarGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::PrepareGoldenPainting();
        if (!hxtest::LiberationFontsInstalled())
            GTEST_SKIP() << "the Liberation fonts are not installed";
        if (!TChartPatternVocabulary::IsInitialized())
            TChartPatternVocabulary::Initialize();
        // Fixes the step from points to pixels, 9 points being 12 pixels at 96 per inch; another
        // value would change the size of the labels in each picture.
        SetScreenPixelsPerInch(96);
        UseFormulaEngine();
        InstallChartGraphics();
        data = workbook.AddSheet(QStringLiteral("Data"));
        const char* names[] = {"North", "South", "East"};
        // One row per series and one column per quarter. The single negative value, North's -6 in
        // the third quarter, makes the value axis reach below zero.
        const double values[3][4] = {{12, 18, -6, 25}, {8, 14, 9, 4}, {5, 7, 11, 16}};
        for (int k = 0; k < 3; ++k) {
            // Column first, then row: k = 0 puts "North" into column 2, row 1, which is B1.
            data->Cells().Values().SetValue(2 + k, 1, TssValue::CreateString(QLatin1String(names[k])));
            for (int r = 0; r < 4; ++r)
                SetNumber(data, 2 + k, 2 + r, values[k][r]);
        }
        for (int r = 0; r < 4; ++r)
            data->Cells().Values().SetValue(1, 2 + r, TssValue::CreateString(QStringLiteral("Q%1").arg(r + 1)));
    }
    void TearDown() override { RemoveChartGraphics(); }

    QImage Draw(const TBarCase& c)
    {
        TssChart chart(data);
        chart.SetLogSink([](int, const QString&) {});
        QString group = QStringLiteral("<barChart>") + QLatin1String(c.group);
        for (int k = 0; k < c.seriesCount; ++k)
            group += Series(k, QLatin1String(c.labels));
        // The group names its axes by these ids, and each axis below names the other one in
        // "crossAx", so the numbers must agree in all three places.
        group += QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>");
        const QString axes =
            QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"%1\"/>%2<crossAx val=\"2\"/></catAx>"
                           "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"%3\"/>%4<crossAx val=\"1\"/></valAx>")
                .arg(QLatin1String(c.categoryPosition), c.categoryAxis + Font(c.categoryRotation), QLatin1String(c.valuePosition),
                     c.valueAxis + Font());
        TssChartPlotArea plotArea(&chart);
        chart.SetPlotArea(&plotArea);
        plotArea.LoadFromXml(*TssColorXmlElement::Parse(
            (QStringLiteral("<plotArea>") + group + axes + QStringLiteral("</plotArea>")).toUtf8()));
        QImage image = hxtest::GoldenCanvas(420, 300);
        {
            // The inner scope ends the painter before the image is handed back.
            QPainter painter(&image);
            chart.Renderer()->RenderToCanvas(painter, TRect{0, 0, 420, 300}, 1.0, true);
        }
        // The plot area is a local declared after the chart and so destroyed before it; without
        // this the chart would be left pointing at a dead object.
        chart.SetPlotArea(nullptr);
        return image;
    }

    void Check(const TBarCase& c)
    {
        SCOPED_TRACE(c.name);
        const QImage first = Draw(c);
        // The second picture comes from a chart of its own, so anything that varies from one chart
        // to the next shows up here, even where the golden comparison might allow for it.
        EXPECT_EQ(first, Draw(c)) << c.name << ": drawing is not repeatable";
        EXPECT_TRUE(hxtest::MatchesGolden(first, kGoldens, QString::fromLatin1(c.name)));
    }

    TssWorkbook workbook{flEN};
    TssSheet* data = nullptr;
};

TEST_F(ChartBarGoldenTest, BarChartsWithTheirAxes)
{
    const char* labels = "<dLbls><showVal val=\"1\"/></dLbls>";
    const QString maxMin = QStringLiteral("<scaling><orientation val=\"maxMin\"/></scaling>");
    // The names are also those of the golden images. In the percent case the first quarter holds
    // 12, 8 and 5, together 25, so its bars take 48, 32 and 20 percent. The last two cases turn
    // the category labels: -2700000 / 60000 is -45 degrees and 5400000 / 60000 is 90.
    const TBarCase cases[] = {
        {"bar_clustered", "<barDir val=\"col\"/>", 3, "", QString(), kGridlines, "b", "l"},
        {"bar_stacked_labels", "<grouping val=\"stacked\"/><overlap val=\"100\"/>", 3, labels, QString(),
         kGridlines + QStringLiteral("<minorTickMark val=\"in\"/>"), "b", "l"},
        {"bar_percent", "<grouping val=\"percentStacked\"/><overlap val=\"100\"/><gapWidth val=\"50\"/>", 3, "",
         QString(), kGridlines, "b", "l"},
        {"bar_horizontal", "<barDir val=\"bar\"/><gapWidth val=\"80\"/>", 2, labels, QString(), kGridlines, "l", "b"},
        {"bar_high_cross", "", 2, "", QString(), QStringLiteral("<majorTickMark val=\"cross\"/><tickLblPos val=\"high\"/>"),
         "b", "l"},
        {"bar_maxmin_low", "", 1, "", maxMin + QStringLiteral("<tickLblPos val=\"low\"/>"), kGridlines + maxMin, "b", "l"},
        {"bar_labels_m45", "", 1, "", QString(), kGridlines, "b", "l", "-2700000"},
        {"bar_labels_90", "", 1, "", QString(), kGridlines, "b", "l", "5400000"},
    };
    for (const TBarCase& c : cases)
        Check(c);
}

} // namespace
