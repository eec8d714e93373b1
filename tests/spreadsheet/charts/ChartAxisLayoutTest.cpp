// Axes on a real bar group: their gridline, line, font and number-format
// fields, the labels they build, measure and place, their lines, radar
// spokes and tick marks, and that no number a file or a cell holds makes a
// pixel infinite or a walk endless.

#include "ChartLayoutTestSupport.h"

#include "support/spreadsheet/ChartTestGroups.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/charts/ssChartBar.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Every text 10 pixels per character and 12 high, whatever the font.
QSizeF FixedMeasure(const QString& text, const TssChartFont& /*font*/, const QSizeF& /*limit*/)
{
    // The width depends on the character count alone, so expected pixels can be worked out by
    // hand. For example, "2.5" is 30 wide, and with the 10 pixel label gap it needs a margin of
    // 40.
    return QSizeF(10.0 * text.size(), 12);
}

// Fixture that runs the label steps for all axes in the order they depend on each other and
// collects the drawn lines in the inherited sink. The vectors it fills run parallel to
// plotArea->Axes(), so index 0 is the category axis and index 1 the value axis in these charts.
class ChartAxisLayoutTest : public TChartLayoutTest {
protected:
    // Labels of every axis measured and placed on `plot` within `working`.
    std::vector<TssAxisLabelInfos> Labels(const TRect& working, const TRect& plot,
                                          std::vector<TRect>* margins = nullptr,
                                          const TssChartAxis::TTextMeasure& measure = FixedMeasure)
    {
        // Label texts come from the axis ranges, so the chart is laid out before anything is
        // measured. The percent test does not go through here and therefore calls PrepareSeries
        // and ComputeAxisRanges itself before measuring.
        Lay(plot);
        std::vector<TssAxisLabelInfos> sets(plotArea->Axes().size());
        for (std::size_t i = 0; i < sets.size(); ++i) {
            // Each axis starts from a zero margin of its own, so an entry in `margins` shows what
            // that one axis asked for and not a running maximum over all of them.
            TRect margin{0, 0, 0, 0};
            plotArea->Axes()[i]->MeasureLabels(working, plot, margin, sets[i], false, measure);
            if (margins)
                margins->push_back(margin);
        }
        // All axes get their pixel range before the first label is placed. A label is anchored at
        // a value of the crossing axis, so placing labels axis by axis in one loop could use a
        // crossing axis that still has an old pixel range.
        for (const auto& axis : plotArea->Axes())
            axis->SetPixelRange(QRectF(plot.Left, plot.Top, plot.Right - plot.Left, plot.Bottom - plot.Top));
        for (std::size_t i = 0; i < sets.size(); ++i)
            plotArea->Axes()[i]->PositionLabels(plot, sets[i]);
        return sets;
    }
    static QStringList Texts(const TssAxisLabelInfos& labels)
    {
        QStringList texts;
        for (const auto& label : labels.Labels)
            texts << label->Text;
        return texts;
    }
    // Tick marks and lines of every axis.
    TRecordingSink& AxisShapes()
    {
        // Shapes are added to the shared sink, and nothing is cleared here. A test that draws a
        // second time resets the sink first, and the returned reference is that same sink, not a
        // copy.
        for (const auto& axis : plotArea->Axes()) {
            axis->AddAxisLineShapes(sink);
            axis->AddTickMarkShapes(sink);
        }
        return sink;
    }
};

// Follows one value axis through load, write, second load, clone, format replacement and clear.
// The fields are checked right after the first load because comparing the two written texts alone
// would not notice a field that both reading and writing drop.
TEST_F(ChartAxisLayoutTest, GridlinesLineFontAndFormatRoundTrip)
{
    SetColumn(2, {1, 2});
    const QString value = QStringLiteral(
        "<valAx><axId val=\"2\"/><scaling><orientation val=\"minMax\"/></scaling><delete val=\"0\"/><axPos val=\"l\"/>"
        "<majorGridlines><spPr><ln w=\"19050\"><solidFill><srgbClr val=\"FF0000\"/></solidFill></ln></spPr></majorGridlines>"
        "<minorGridlines/><numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><majorTickMark val=\"out\"/>"
        "<minorTickMark val=\"none\"/><tickLblPos val=\"nextTo\"/>"
        "<spPr><ln><solidFill><srgbClr val=\"00FF00\"/></solidFill></ln></spPr><crossAx val=\"1\"/><crosses val=\"autoZero\"/>"
        "<txPr><a:bodyPr rot=\"-5400000\"/><a:p><a:pPr><a:defRPr sz=\"1200\"/></a:pPr></a:p></txPr>"
        "<crossBetween val=\"between\"/></valAx>");
    // The category axis stands first in the XML, which is why the value axis is at index 1 below.
    // The replace strips the "a:" prefix from the text properties, and it works on a copy because
    // QString::replace changes the string in place.
    Read(BarChart(QString(), 1) +
         QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>") +
         QString(value).replace(QStringLiteral("a:"), QString()));
    TssChartAxis& axis = *plotArea->Axes()[1];
    ASSERT_NE(axis.MajorGridlines(), nullptr);
    ASSERT_NE(axis.MinorGridlines(), nullptr);
    // Font sizes are in hundredths of a point and rotations in 60000ths of a degree, so these are
    // 12 points and a quarter turn, -5400000 / 60000 = -90.
    EXPECT_EQ(axis.Font().Size(), 1200);
    EXPECT_EQ(axis.Font().Rotation(), -5400000);
    EXPECT_FALSE(axis.SourceLinked());
    ASSERT_NE(axis.OwnNumberFormat(), nullptr);
    // With sourceLinked off, the axis's own format must win over that of the cells, and the
    // comparison is by pointer, not by format text.
    EXPECT_EQ(axis.GetNumberFormat(0), axis.OwnNumberFormat());
    const QString xlsx = Write(true);
    ExpectSchemaOrder(xlsx);
    // Read back, written the same; a clone keeps every field.
    ReadWritten(xlsx);
    // Comparing the whole text covers element order, attributes and defaults at once, so a field
    // that is written but read back differently shows up here.
    EXPECT_EQ(Write(true), xlsx);
    auto copy = plotArea->Axes()[1]->Clone(plotArea.get());
    EXPECT_NE(copy->MajorGridlines(), nullptr);
    EXPECT_EQ(copy->Font().Size(), 1200);
    // The clone refers to the same format object as the source axis; it does not register a second
    // one with equal text.
    EXPECT_EQ(copy->OwnNumberFormat(), plotArea->Axes()[1]->OwnNumberFormat());
    // Format replacement reaches an own format only.
    TNumberFormat* other = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0.000"));
    // The format to be replaced is identified by its pointer, so the first argument has to be the
    // one the axis holds at this moment.
    copy->ReplaceNumberFormat(copy->OwnNumberFormat(), other);
    EXPECT_EQ(copy->OwnNumberFormat(), other);
    // Clearing forgets them all; missing properties take the default colours.
    copy->Clear();
    EXPECT_EQ(copy->MajorGridlines(), nullptr);
    EXPECT_TRUE(copy->SourceLinked());
    // 1000 is the 10 point default. The loaded 1200 must be gone, not merely hidden.
    EXPECT_EQ(copy->Font().Size(), 1000);
}

TEST_F(ChartAxisLayoutTest, LinkedSeriesAndCategoryTexts)
{
    SetColumn(2, {1, 2, 3});
    // The arguments are column, then row, so this fills A2 and the next line A3. A4 stays empty
    // although the category reference covers A2:A4.
    data->Cells().Values().SetValue(1, 2, TssValue::CreateString(QStringLiteral("North")));
    data->Cells().Values().SetValue(1, 3, TssValue::CreateString(QStringLiteral("South")));
    // The second series (by index first) has its own categories.
    const QString series =
        QStringLiteral("<ser><idx val=\"5\"/><order val=\"0\"/><val><numRef><f>Data!$B$2:$B$4</f></numRef></val></ser>"
                       "<ser><idx val=\"1\"/><order val=\"1\"/><cat><strRef><f>Data!$A$2:$A$4</f></strRef></cat>"
                       "<val><numRef><f>Data!$B$2:$B$4</f></numRef></val></ser>");
    // The series with idx 5 comes first both in the file and by its order element. The expected
    // result is idx 1, so neither of these may decide which series the axis is linked to.
    Read(QStringLiteral("<barChart>") + series + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></barChart>") + Axes());
    Lay();
    // Starts at a value that neither axis reports, so the check for 0 below cannot pass unless the
    // call really wrote to it.
    int dimension = -1;
    TssChartSeries* linked = plotArea->Axes()[0]->GetFirstLinkedSeries(dimension);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->Index(), 1);
    EXPECT_EQ(dimension, 0);
    // The same series serves both axes, and the dimension tells them apart: 0 for its categories,
    // 1 for its values.
    EXPECT_EQ(plotArea->Axes()[1]->GetFirstLinkedSeries(dimension)->Index(), 1);
    EXPECT_EQ(dimension, 1);
    std::uint32_t color = 0;
    QString text;
    // The category index counts from 0, so 1 is the second cell of A2:A4, which is A3 with
    // "South".
    plotArea->Axes()[0]->GetCategoryLabel(1, color, text);
    EXPECT_EQ(text, QStringLiteral("South"));
    // Past the end: an empty text.
    plotArea->Axes()[0]->GetCategoryLabel(7, color, text);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(ChartAxisLayoutTest, SkippedCategoryLabelsAndTheirRoom)
{
    SetColumn(2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Read(BarChart(QString(), 1) + Axes("between", QStringLiteral("<tickLblSkip val=\"3\"/>")));
    std::vector<QSizeF> limits;
    // Records the room offered for each text and passes the call on, so the sizes stay those of
    // FixedMeasure while the limits can be checked afterwards.
    auto measure = [&](const QString& text, const TssChartFont& font, const QSizeF& limit) {
        limits.push_back(limit);
        return FixedMeasure(text, font, limit);
    };
    const TRect plot{100, 50, 1100, 650};
    const auto sets = Labels(TRect{0, 0, 1200, 700}, plot, nullptr, measure);
    // A skip of 3 keeps the categories at indices 0, 3, 6 and 9, which carry the numbers 1, 4, 7
    // and 10.
    EXPECT_EQ(Texts(sets[0]), QStringList({"1", "4", "7", "10"}));
    // Each allowed three categories of width (the temporary plot is 1000 wide for 10 categories).
    ASSERT_FALSE(limits.empty());
    EXPECT_DOUBLE_EQ(limits.front().width(), 300);
    // Centred in their category slots, below the axis by the label gap (10 pt at zoom 1: 10 px).
    const TssChartAxis& categories = *plotArea->Axes()[0];
    // Index 1 counts the labels that were kept, not the categories, so this is the label of
    // category 4. Its slot runs from 3 to 4 with the centre at 3.5, which is pixel 100 + 3.5 * 100
    // = 450, and a 10 pixel wide text starts at 445.
    const TssAxisLabelInfo& four = *sets[0].Labels[1];
    EXPECT_DOUBLE_EQ(four.X + four.Width / 2, categories.ToPixel(3.5));
    EXPECT_DOUBLE_EQ(four.Y, plot.Bottom + 10);
}

TEST_F(ChartAxisLayoutTest, RotatedAndHighLabels)
{
    SetColumn(2, {1, 2});
    // 90 degrees: the box across a horizontal axis is the widest label's width.
    TssAxisLabelInfos rotated;
    // 5400000 / 60000 = 90 degrees. At a quarter turn width and height swap, so texts of 30 x 12
    // and 50 x 12 need a common box of 12 x 50.
    rotated.Rotation = 5400000;
    for (float w : {30.0f, 50.0f}) {
        rotated.Labels.push_back(std::make_unique<TssAxisLabelInfo>());
        rotated.Labels.back()->TextWidth = w;
        rotated.Labels.back()->TextHeight = 12;
    }
    const QSizeF box = TssChartAxis::GetLabelBox(rotated);
    // The comparison needs a tolerance because the cosine of 90 degrees is not exactly zero in
    // floating point, which leaves a tiny remainder in both sides of the box.
    EXPECT_NEAR(box.height(), 50, 1e-9);
    EXPECT_NEAR(box.width(), 12, 1e-9);

    // A left value axis with labels "high": on the right of the plot, anchored at the categories' maximum.
    Read(BarChart(QString(), 1) + Axes("between", QString(), QStringLiteral("<tickLblPos val=\"high\"/>")));
    std::vector<TRect> margins;
    const TRect plot{100, 50, 600, 450};
    const auto sets = Labels(TRect{0, 0, 700, 500}, plot, &margins);
    const TssAxisLabelInfos& values = sets[1];
    // The axis itself is at the left. What moves to the right is the position stored with the
    // label set, and placing and margins follow that.
    EXPECT_EQ(TssAxisPosition(values.AxisPosition), TssAxisPosition::Right);
    ASSERT_FALSE(values.Labels.empty());
    EXPECT_EQ(values.Labels.front()->AnchorValue, plotArea->Axes()[0]->Range().Maximum);
    EXPECT_DOUBLE_EQ(values.Labels.front()->X, plot.Right + 10);
    // They reach beyond the plot on the right: width of "2.5" (30) plus the gap.
    EXPECT_EQ(margins[1].Right, 40);
    // With all labels on the right, no room may still be reserved on the side where the axis line
    // stands.
    EXPECT_EQ(margins[1].Left, 0);
}

TEST_F(ChartAxisLayoutTest, PercentLabelsAndFormatsInBothLocales)
{
    SetColumn(2, {1});
    SetColumn(3, {3});
    const struct {
        std::uint16_t locale;
        const char* zero;
    } cases[] = {{1033, "0.0"}, {1036, "0,0"}};
    // Each locale gets a workbook and chart of its own, since the locale is fixed when the
    // workbook is constructed. The first argument stays flEN in both rounds, so the decimal comma
    // can come only from the locale number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        TssWorkbook book{flEN, &host, nullptr, c.locale};
        TssSheet* sheet = book.AddSheet(QStringLiteral("Data"));
        // B2 = 1 and C2 = 3 are stacked in one category, giving shares of 25% and 75% that add up
        // to 100%.
        SetNumber(sheet, 2, 2, 1);
        SetNumber(sheet, 3, 2, 3);
        TssChart localChart(sheet);
        TssChartPlotArea area(&localChart);
        // The chart holds a plain pointer to an area that lives on the stack. The area is declared
        // later and so destroyed first, which is why the loop ends by setting the pointer back to
        // null.
        localChart.SetPlotArea(&area);
        area.LoadFromXml(*TssColorXmlElement::Parse(
            (QStringLiteral("<plotArea>") +
             BarChart(QStringLiteral("<grouping val=\"percentStacked\"/><overlap val=\"100\"/>"), 2) + Axes() +
             QStringLiteral("</plotArea>"))
                .toUtf8()));
        // Prepared series are what the axis ranges are computed from, and the ranges are what the
        // labels are built from. The three steps have to run in this order, and again after the
        // second load.
        for (const auto& group : area.Groups())
            group->PrepareSeries();
        area.ComputeAxisRanges();
        TssAxisLabelInfos labels;
        TRect margins{};
        const TRect plot{0, 0, 400, 400};
        area.Axes()[1]->MeasureLabels(plot, plot, margins, labels, false, FixedMeasure);
        // The labels end at exactly 100%. A plain automatic scale over 0 to 100 would go on to
        // 120, as the scale tests show, so a percent axis must not get that headroom.
        EXPECT_EQ(Texts(labels), QStringList({"0%", "20%", "40%", "60%", "80%", "100%"}));
        // An own format of the axis formats in the workbook's locale.
        area.LoadFromXml(*TssColorXmlElement::Parse(
            (QStringLiteral("<plotArea>") + BarChart(QString(), 1) +
             Axes("between", QString(), QStringLiteral("<numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>")) +
             QStringLiteral("</plotArea>"))
                .toUtf8()));
        for (const auto& group : area.Groups())
            group->PrepareSeries();
        area.ComputeAxisRanges();
        // `labels` still holds the percent texts of the first pass. Measuring has to replace them;
        // if it appended, the first text would still be "0%".
        area.Axes()[1]->MeasureLabels(plot, plot, margins, labels, false, FixedMeasure);
        ASSERT_GE(labels.Labels.size(), 2u);
        EXPECT_EQ(labels.Labels[0]->Text, QLatin1String(c.zero));
        localChart.SetPlotArea(nullptr);
    }
}

TEST_F(ChartAxisLayoutTest, LinesAndTickMarks)
{
    SetColumn(2, {3, 7});
    // A left value axis, "out" major marks 5 px long to the left, minor "in" marks 3 px to the right.
    Read(BarChart(QString(), 1) +
         Axes("between", QStringLiteral("<majorTickMark val=\"none\"/>"),
              QStringLiteral("<majorTickMark val=\"out\"/><minorTickMark val=\"in\"/>")));
    const TRect plot{100, 100, 500, 400};
    Lay(plot);
    TRecordingSink& shapes = AxisShapes();
    // Both axes draw into one sink, and a line is matched to its axis by the address of the axis
    // that supplied its border style.
    const IDefaultBorderStyleProvider* values = plotArea->Axes()[1].get();
    int outMarks = 0;
    int inMarks = 0;
    for (const auto& line : shapes.Lines) {
        // The value axis is vertical, so its tick marks are the horizontal lines. This leaves out
        // the axis line itself, which runs from bottom to top.
        if (line.Provider != values || line.From.y() != line.To.y())
            continue;
        // An outside mark runs from 95 to 100 and an inside mark from 100 to 103. The order of the
        // end points is checked here as well, whereas the second half of the test accepts either
        // direction.
        if (line.From.x() == plot.Left - 5 && line.To.x() == plot.Left)
            ++outMarks;
        else if (line.From.x() == plot.Left && line.To.x() == plot.Left + 3)
            ++inMarks;
    }
    // 0..8 by 1: nine major marks; minor every 0.2: 41.
    EXPECT_EQ(outMarks, 9);
    EXPECT_GE(inMarks, 40);
    // The axis lines: along the whole range, at the crossing pixel.
    bool valueLine = false;
    for (const auto& line : shapes.Lines)
        if (line.Provider == values && line.From == QPoint(plot.Left, plot.Bottom) && line.To == QPoint(plot.Left, plot.Top))
            valueLine = true;
    EXPECT_TRUE(valueLine);

    // A value axis at r crossing at the categories' maximum: "out" marks point right, "in" marks left.
    Read(BarChart(QString(), 1) +
         QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><majorTickMark val=\"none\"/>"
                        "<crossAx val=\"2\"/></catAx>"
                        "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"r\"/><majorTickMark val=\"out\"/>"
                        "<minorTickMark val=\"in\"/><crossAx val=\"1\"/><crosses val=\"max\"/></valAx>"));
    Lay(plot);
    // AxisShapes adds to what is already recorded, so without the reset the marks of the first
    // chart would still be in the list.
    sink = TRecordingSink();
    TRecordingSink& right = AxisShapes();
    // The chart was read again, so the filter pointer has to be taken from the current plot area.
    values = plotArea->Axes()[1].get();
    int pointingRight = 0;
    int pointingLeft = 0;
    for (const auto& line : right.Lines) {
        // Lines of zero length are left out too. With one removed, a line that starts at
        // plot.Right cannot also end there, so no mark is counted in both directions.
        if (line.Provider != values || line.From.y() != line.To.y() || line.From.x() == line.To.x())
            continue;
        const int low = std::min(line.From.x(), line.To.x());
        const int high = std::max(line.From.x(), line.To.x());
        if (low == plot.Right && high == plot.Right + 5)
            ++pointingRight;
        if (high == plot.Right && low == plot.Right - 3)
            ++pointingLeft;
    }
    EXPECT_EQ(pointingRight, 9);
    EXPECT_GE(pointingLeft, 40);
}

TEST_F(ChartAxisLayoutTest, RadarSpokesAndLabels)
{
    // Registers the test group as the maker for radarChart elements, so the plot area can load one
    // and the axes take their radar form.
    ChartGraphics()->Register(QStringLiteral("radarChart"), [](TssChartPlotArea* area) {
        return std::make_unique<TTestChartGroup>(area, QStringLiteral("radarChart"));
    });
    SetColumn(2, {1, 2, 3, 4, 5, 6});
    Read(QStringLiteral("<radarChart>") + Series(0) + QStringLiteral("<axId val=\"1\"/><axId val=\"2\"/></radarChart>") +
         Axes());
    // A square plot of 300 pixels puts the centre at (250, 250) and makes the radius 150, the two
    // numbers that all the expected positions below are built from.
    const TRect plot{100, 100, 400, 400};
    const auto sets = Labels(TRect{0, 0, 500, 500}, plot);
    // Labels has already run a layout, so the sink is emptied to make sure that only the shapes
    // added by the next call are counted.
    sink = TRecordingSink();
    AxisShapes();
    std::vector<QPoint> spokes;
    for (const auto& line : sink.Lines)
        if (line.Radar && line.From == QPoint(250, 250))
            spokes.push_back(line.To);
    ASSERT_EQ(spokes.size(), 6u);
    // The first at 12 o'clock, the next 60 degrees clockwise.
    EXPECT_EQ(spokes[0], QPoint(250, 100));
    // 60 degrees clockwise from the top is 30 degrees above the horizontal: x = 250 + 150 * 0.866,
    // rounded to 380, and y = 250 - 150 * 0.5 = 175.
    EXPECT_EQ(spokes[1], QPoint(250 + int(std::lround(150 * std::cos(M_PI / 6))), 250 - 75));
    // Labels: the top one above its anchor, the bottom one below, the others beside.
    const TssAxisLabelInfos& labels = sets[0];
    ASSERT_EQ(labels.Labels.size(), 6u);
    const double gap = 10;
    // Radius and gap add up to 160, so the bottom edge of the top label is at 90 and, at 12 high,
    // its top is at 78. The side labels use the same 160 along their spoke: 160 * 0.866 = 138.6
    // pixels to the left or right of the centre.
    EXPECT_NEAR(labels.Labels[0]->Y + labels.Labels[0]->Height, 250 - 150 - gap, 1e-3);
    EXPECT_NEAR(labels.Labels[3]->Y, 250 + 150 + gap, 1e-3);
    EXPECT_NEAR(labels.Labels[1]->X, 250 + (150 + gap) * std::cos(M_PI / 6), 1e-3);
    EXPECT_NEAR(labels.Labels[5]->X + labels.Labels[5]->Width, 250 - (150 + gap) * std::cos(M_PI / 6), 1e-3);
}

// Numbers from files and cells that no scale may turn into NaN, infinite pixels or an endless walk.
TEST_F(ChartAxisLayoutTest, AnyNumberGivesAFiniteBoundedLayout)
{
    const double inf = std::numeric_limits<double>::infinity();
    // An empty refusal means that both load and layout must succeed. A stated one may come from
    // either stage: unreadable numbers already stop the load, while a unit that is too small is a
    // valid number and can stop the layout later.
    const struct {
        const char* name;
        std::vector<double> values;
        const char* valueAxis;
        const char* categoryAxis;
        const char* refusal;  // what the load or the layout stops with, if it does
    } cases[] = {
        {"one point", {4}, "", "", ""},
        {"all equal", {3, 3, 3}, "", "", ""},
        {"all zero", {0, 0}, "", "", ""},
        {"huge", {1e300, -1e300}, "", "", ""},
        {"max double", {1.7e308, -1.7e308}, "", "", ""},
        {"denormals", {4.9e-324, 1e-310}, "", "", ""},
        {"infinite cells", {inf, -inf, 2}, "", "", ""},
        {"NaN bounds", {1, 2}, "<scaling><min val=\"NaN\"/><max val=\"INF\"/></scaling>", "", "invalid value \"NaN\" of attribute val"},
        {"overflowing bounds", {1, 2}, "<scaling><min val=\"-1e400\"/></scaling>", "", "invalid value \"-1e400\" of attribute val"},
        {"beyond the sentinel", {1, 2}, "<scaling><min val=\"1e305\"/><max val=\"-1e301\"/></scaling><crossesAt val=\"1e308\"/>", "", ""},
        {"min above max", {1, 2}, "<scaling><min val=\"10\"/><max val=\"-10\"/></scaling>", "", ""},
        {"tiny unit", {1, 2}, "<majorUnit val=\"1e-300\"/>", "", "Too many axis steps"},
        {"zero unit", {1, 2}, "<majorUnit val=\"0\"/>", "", ""},
        {"negative unit", {1, 2}, "<majorUnit val=\"-1\"/><minorUnit val=\"-1e300\"/>", "", ""},
        {"crossing NaN", {1, 2}, "<crossesAt val=\"NaN\"/>", "", "invalid value \"NaN\" of attribute val"},
        {"skips 0 and -3", {1, 2, 3}, "", "<tickLblSkip val=\"0\"/><tickMarkSkip val=\"-3\"/>", ""},
        {"huge bounds", {1, 2}, "<scaling><min val=\"-1e308\"/><max val=\"1e308\"/></scaling>", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases have between one and three values, so the cells of the previous case are emptied
        // first; otherwise a shorter case would keep some of its numbers.
        for (int r = 2; r < 6; ++r)
            data->Cells().Values().SetValue(2, r, TssValue::Create());
        rows = 0;
        int row = 2;
        for (double v : c.values)
            SetNumber(data, 2, row++, v);
        // The cells were filled one at a time with SetNumber, not with SetColumn, so the row count
        // is set by hand to match them.
        rows = int(c.values.size());
        QString error = ErrorOf([&] {
        Read(BarChart(QString(), 1, QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>")) +
             QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/>%1<majorTickMark val=\"cross\"/>"
                            "<minorTickMark val=\"out\"/><crossAx val=\"2\"/></catAx><valAx><axId val=\"2\"/>"
                            "<delete val=\"0\"/><axPos val=\"l\"/>%2<majorTickMark val=\"cross\"/><minorTickMark val=\"in\"/>"
                            "<crossAx val=\"1\"/></valAx>")
                 .arg(QLatin1String(c.categoryAxis), QLatin1String(c.valueAxis)));
        });
        if (!error.isEmpty()) {
            // The refusal must be tested for being non-empty first, because every string contains
            // the empty string and an unexpected error would otherwise pass.
            EXPECT_TRUE(*c.refusal && error.contains(QLatin1String(c.refusal))) << qPrintable(error);
            continue;
        }
        // Started after the load, so only layout and axis shapes are timed. The limit also applies
        // to refused cases, since a refusal must come before a long walk and not after it.
        QElapsedTimer timer;
        timer.start();
        const TRect plot{50, 50, 650, 450};
        std::vector<TssAxisLabelInfos> sets;
        error = ErrorOf([&] {
            sets = Labels(TRect{0, 0, 700, 500}, plot);
            AxisShapes();
        });
        EXPECT_LT(timer.elapsed(), 20000);
        // A case whose refusal did not come during the load has to fail here. If the layout
        // succeeds as well, `error` is empty, does not contain the message, and the test reports
        // it.
        if (*c.refusal) {
            EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << qPrintable(error);
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        for (const auto& axis : plotArea->Axes()) {
            EXPECT_TRUE(std::isfinite(axis->Range().Minimum) && std::isfinite(axis->Range().Maximum));
            EXPECT_LE(axis->Range().Minimum, axis->Range().Maximum);
            EXPECT_LE(AxisStepCount(axis->Range().Minimum, axis->Range().Maximum, axis->GetMajorUnit(), 1000), 1000);
        }
        for (const auto& set : sets)
            for (const auto& label : set.Labels)
                EXPECT_TRUE(std::isfinite(label->X) && std::isfinite(label->Y)) << qPrintable(label->Text);
        // Values beyond any scale land far outside the plot, at the pixel map's bound, and are cut away.
        for (const auto& bar : sink.Bars)
            EXPECT_TRUE(std::abs(bar.Rect.Top) <= 1000000000 && std::abs(bar.Rect.Bottom) <= 1000000000);
    }
    // A log base ends the load with its message.
    EXPECT_EQ(ErrorOf([&] {
                  Read(BarChart(QString(), 1) +
                       Axes("between", QString(), QStringLiteral("<scaling><logBase val=\"10\"/></scaling>")));
              }),
              QStringLiteral("log scale not supported"));
}

TEST_F(ChartAxisLayoutTest, AHundredThousandCategories)
{
    // Rows 2 to 100001 give exactly 100000 values. The remainder keeps them between 0 and 16, so
    // the value axis stays small and only the number of categories is large.
    for (int r = 2; r < 100002; ++r)
        SetNumber(data, 2, r, r % 17);
    rows = 100000;
    Read(BarChart(QString(), 1) + Axes());
    QElapsedTimer timer;
    timer.start();
    const auto sets = Labels(TRect{0, 0, 1200, 800}, TRect{50, 50, 1150, 750});
    AxisShapes();
    // Each category has about 0.01 pixels here, yet none is dropped: without a stated skip there
    // is one label per category, and one bar as well, even where the value is 0.
    EXPECT_EQ(sets[0].Labels.size(), 100000u);
    EXPECT_EQ(sink.Bars.size(), 100000u);
    EXPECT_LT(timer.elapsed(), 60000);
}

} // namespace

namespace {

// A walk of too many steps is refused in the session's language, and in the
// format's English where no session language is set.
TEST(ChartAxisStepper, TooManyStepsAreRefusedInTheSessionsLanguage)
{
    // Keeps the current manager alive while the test swaps in others. It is shared beyond this
    // test, so it is put back at the end, and a failed EXPECT_EQ does not prevent that.
    const std::shared_ptr<TLanguageManager> before = Languages();
    const auto refusal = [] {
        try {
            // One unit in steps of 1e-300 would be 1e300 steps, far above the limit of 250000. The
            // constructor has to refuse it, since no step is ever taken here.
            TssAxisStepper(0, 1, 1e-300);
        } catch (const EChartNumberError& e) {
            return e.Message().toStdString();
        }
        return std::string("accepted");
    };
    SetLanguages(nullptr);
    EXPECT_EQ(refusal(), "Too many axis steps (more than 250000)");
    SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(refusal(), "Trop de graduations sur l'axe (plus de 250000)");
    // Switching back shows that the message follows the language set at the time and is not kept
    // from the first refusal.
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(refusal(), "Too many axis steps (more than 250000)");
    SetLanguages(before);
}

} // namespace
