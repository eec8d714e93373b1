// The bar group: its XML in both forms, the value range it gives its axis
// (clustered, stacked, percent), and the bars and labels it lays out against
// the axes, from the worked numbers of the bar layout.

#include "ChartLayoutTestSupport.h"

#include "spreadsheet/charts/ssChartBar.h"

#include <gtest/gtest.h>

namespace {

class ChartBarTest : public TChartLayoutTest {};

TEST_F(ChartBarTest, ReadsAndWritesItsElementsInBothForms)
{
    TssChartPlotArea& area = Read(BarChart(QStringLiteral("<barDir val=\"bar\"/><grouping val=\"stacked\"/>"
                                                          "<gapWidth val=\"50%\"/><overlap val=\"100\"/>"),
                                           1) +
                                  Axes());
    auto& bar = dynamic_cast<TssBarChart&>(*area.Groups().front());
    EXPECT_TRUE(bar.Horizontal());
    EXPECT_EQ(bar.GroupingKind(), TssChartWithGrouping::Stacked);
    EXPECT_EQ(bar.GapWidth(), 50000);
    EXPECT_EQ(bar.Overlap(), 100000);
    // XLSX: the schema's sequence; the own form keeps the group's header together.
    const QString xlsx = Write(true);
    EXPECT_TRUE(xlsx.contains(QStringLiteral("<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>"
                                             "<c:varyColors val=\"0\"/><c:ser>")))
        << qPrintable(xlsx);
    EXPECT_TRUE(xlsx.contains(QStringLiteral("</c:ser><c:gapWidth val=\"50\"/><c:overlap val=\"100\"/><c:axId")))
        << qPrintable(xlsx);
    ExpectSchemaOrder(xlsx);
    const QString own = Write(false);
    EXPECT_TRUE(own.contains(QStringLiteral("<barChart><grouping val=\"stacked\"/><barDir val=\"bar\"/>"
                                            "<gapWidth val=\"50\"/><overlap val=\"100\"/><varyColors val=\"0\"/>")))
        << qPrintable(own);
    // Read back from either form, written the same again; a clone too.
    for (const QString& form : {xlsx, own}) {
        ReadWritten(form);
        EXPECT_EQ(Write(true), xlsx);
        EXPECT_EQ(Write(false), own);
    }
    auto copy = plotArea->Groups().front()->Clone(plotArea.get());
    EXPECT_EQ(dynamic_cast<TssBarChart&>(*copy).GapWidth(), 50000);
    EXPECT_EQ(dynamic_cast<TssBarChart&>(*copy).GroupingKind(), TssChartWithGrouping::Stacked);

    // The default gap is not written; a clustered group says so; drop lines stay out of the XLSX form.
    Read(BarChart(QStringLiteral("<gapWidth val=\"150\"/><dropLines/>"), 1) + Axes());
    const QString plain = Write(true);
    EXPECT_TRUE(plain.contains(QStringLiteral("<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>")));
    EXPECT_FALSE(plain.contains(QStringLiteral("gapWidth")));
    EXPECT_FALSE(plain.contains(QStringLiteral("dropLines")));
    EXPECT_TRUE(Write(false).contains(QStringLiteral("<dropLines")));
}

// Gap and overlap stand as the file gives them, written back so, and lay out as the geometry makes them.
TEST_F(ChartBarTest, NumbersFromFilesAreKept)
{
    struct Case {
        const char* xml;
        std::int32_t gap;
        std::int32_t overlap;
        const char* written;
    };
    const Case cases[] = {
        {"<gapWidth val=\"600\"/><overlap val=\"-150\"/>", 600000, -150000,
         "<c:gapWidth val=\"600\"/><c:overlap val=\"-150\"/>"},
        {"<gapWidth val=\"-5\"/><overlap val=\"250%\"/>", -5000, 250000,
         "<c:gapWidth val=\"-5\"/><c:overlap val=\"250\"/>"},
        {"<gapWidth val=\"10000\"/>", 10000, 0, "<c:gapWidth val=\"10\"/>"},
        {"<gapWidth/>", 150000, 0, "<c:barDir val=\"col\"/><c:grouping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TssChartPlotArea& area = Read(BarChart(QString::fromLatin1(c.xml), 1) + Axes());
        auto& bar = dynamic_cast<TssBarChart&>(*area.Groups().front());
        EXPECT_EQ(bar.GapWidth(), c.gap);
        EXPECT_EQ(bar.Overlap(), c.overlap);
        EXPECT_TRUE(Write(true).contains(QLatin1String(c.written))) << qPrintable(Write(true));
        bar.PrepareSeries();
        TssBarGeometry geometry;
        // One series: T = 1 + g, whatever the overlap.
        ASSERT_TRUE(bar.ComputeBarGeometry(1, geometry));
        EXPECT_DOUBLE_EQ(geometry.Width, 1 / (1 + c.gap / 100000.0));
    }
}

TEST_F(ChartBarTest, ClusteredBarsStandInTheirCategorySlots)
{
    // One series, gap 150 %: T = 2.5, bars 0.4 wide starting 0.3 into the slot, or 0.2 before the tick at midCat.
    SetColumn(2, {5});
    for (const char* between : {"between", "midCat"}) {
        SCOPED_TRACE(between);
        Read(BarChart(QString(), 1) + Axes(between));
        TRecordingSink& sink = Lay();
        ASSERT_EQ(sink.Bars.size(), 1u);
        const TssChartAxis& categories = *plotArea->Axes()[0];
        const double start = QLatin1String(between) == QLatin1String("midCat") ? -0.2 : 0.3;
        EXPECT_EQ(sink.Bars[0].Rect.Left, categories.ToPixelRounded(start));
        EXPECT_EQ(sink.Bars[0].Rect.Right, categories.ToPixelRounded(start + 0.4));
        EXPECT_EQ(sink.Bars[0].Rect.Top, plotArea->Axes()[1]->ToPixelRounded(5));
        EXPECT_EQ(sink.Bars[0].Rect.Bottom, plotArea->Axes()[1]->ToPixelRounded(0));
    }
    // Three series at gap 0 fill the slot, a third each.
    SetColumn(2, {1});
    SetColumn(3, {2});
    SetColumn(4, {3});
    Read(BarChart(QStringLiteral("<gapWidth val=\"0\"/>"), 3) + Axes());
    TRecordingSink& three = Lay();
    ASSERT_EQ(three.Bars.size(), 3u);
    const TssChartAxis& categories = *plotArea->Axes()[0];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(three.Bars[std::size_t(k)].Rect.Left, categories.ToPixelRounded(k / 3.0));
        EXPECT_EQ(three.Bars[std::size_t(k)].Rect.Right, categories.ToPixelRounded((k + 1) / 3.0));
    }
}

TEST_F(ChartBarTest, ZeroBlankAndMissingPoints)
{
    SetColumn(2, {4, 0, 2, 7});
    data->Cells().Values().SetValue(2, 4, TssValue::Create());
    data->Cells().Values().SetValue(2, 5, TssValue::CreateError(errNA));
    const QString labels = QStringLiteral("<dLbls><showVal val=\"1\"/></dLbls>");
    for (const char* grouping : {"clustered", "stacked"}) {
        SCOPED_TRACE(grouping);
        Read(BarChart(QStringLiteral("<grouping val=\"%1\"/>").arg(QLatin1String(grouping)), 1, labels) + Axes());
        TRecordingSink& sink = Lay();
        // The zero is a flat bar when clustered and only a label when stacked; blank and #N/A give nothing.
        std::vector<int> points;
        for (const auto& bar : sink.Bars)
            points.push_back(bar.Point);
        const bool stacked = QLatin1String(grouping) == QLatin1String("stacked");
        EXPECT_EQ(points, (stacked ? std::vector<int>{0} : std::vector<int>{0, 1}));
        ASSERT_EQ(sink.Labels.size(), 2u);
        EXPECT_EQ(sink.Labels[1].Text, QStringLiteral("0"));
        EXPECT_EQ(sink.Labels[1].Fallback, stacked ? TssLabelPosition::Center : TssLabelPosition::OutEnd);
        if (!stacked)
            EXPECT_EQ(sink.Bars[1].Rect.Top, sink.Bars[1].Rect.Bottom);
    }
}

TEST_F(ChartBarTest, StackedAndPercentStackedBars)
{
    // Stacked columns at overlap 100 with 2, -1 and 3: 0..2, 0..-1, 2..5; the axis covers -1..5.
    SetColumn(2, {2});
    SetColumn(3, {-1});
    SetColumn(4, {3});
    Read(BarChart(QStringLiteral("<grouping val=\"stacked\"/><overlap val=\"100\"/>"), 3) + Axes());
    TRecordingSink& sink = Lay();
    const TssChartAxis& values = *plotArea->Axes()[1];
    EXPECT_LE(values.Range().Minimum, -1);
    EXPECT_GE(values.Range().Maximum, 5);
    ASSERT_EQ(sink.Bars.size(), 3u);
    const std::pair<double, double> spans[] = {{0, 2}, {0, -1}, {2, 5}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(sink.Bars[k].Rect.Bottom, values.ToPixelRounded(spans[k].first));
        EXPECT_EQ(sink.Bars[k].Rect.Top, values.ToPixelRounded(spans[k].second));
        // Overlap 100: every series in the same place.
        EXPECT_EQ(sink.Bars[k].Rect.Left, sink.Bars[0].Rect.Left);
    }
    // Percent stacked, 1 and 3: factor 25, bars 0..25 and 25..100, the axis 0..100 by 20.
    SetColumn(2, {1});
    SetColumn(3, {3});
    Read(BarChart(QStringLiteral("<grouping val=\"percentStacked\"/><overlap val=\"100\"/>"), 2) + Axes());
    TRecordingSink& percent = Lay();
    auto& group = dynamic_cast<TssBarChart&>(*plotArea->Groups().front());
    EXPECT_EQ(group.GetPercentFactors(), std::vector<double>{25});
    const TssChartAxis& axis = *plotArea->Axes()[1];
    EXPECT_TRUE(axis.IsPercent());
    EXPECT_EQ(axis.Range().Minimum, 0);
    EXPECT_EQ(axis.Range().Maximum, 100);
    EXPECT_EQ(axis.Range().Unit, 20);
    ASSERT_EQ(percent.Bars.size(), 2u);
    EXPECT_EQ(percent.Bars[0].Rect.Top, axis.ToPixelRounded(25));
    EXPECT_EQ(percent.Bars[1].Rect.Bottom, axis.ToPixelRounded(25));
    EXPECT_EQ(percent.Bars[1].Rect.Top, axis.ToPixelRounded(100));
}

TEST_F(ChartBarTest, HorizontalBarsSwapTheAxes)
{
    SetColumn(2, {5, -3});
    Read(BarChart(QStringLiteral("<barDir val=\"bar\"/>"), 1) +
         QStringLiteral("<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"2\"/></catAx>"
                        "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"1\"/></valAx>"));
    TRecordingSink& sink = Lay();
    ASSERT_EQ(sink.Bars.size(), 2u);
    const TssChartAxis& categories = *plotArea->Axes()[0];
    const TssChartAxis& values = *plotArea->Axes()[1];
    const TRect& first = sink.Bars[0].Rect;
    EXPECT_EQ(first.Left, values.ToPixelRounded(0));
    EXPECT_EQ(first.Right, values.ToPixelRounded(5));
    EXPECT_EQ(first.Top, categories.ToPixelRounded(0.3 + 0.4));
    EXPECT_EQ(first.Bottom, categories.ToPixelRounded(0.3));
    // Categories climb from the bottom; a negative bar's right lies left of its left.
    EXPECT_LT(first.Top, first.Bottom);
    EXPECT_LT(sink.Bars[1].Rect.Right, sink.Bars[1].Rect.Left);
}

TEST_F(ChartBarTest, StandardRangeAndAxesOfTheWrongKind)
{
    // All values equal and positive: the range starts at 0.
    SetColumn(2, {3, 3});
    Read(BarChart(QString(), 1) + Axes());
    Lay();
    EXPECT_EQ(plotArea->Axes()[1]->Range().Minimum, 0);
    EXPECT_EQ(plotArea->Axes()[1]->Range().Maximum, 3.5);
    // A group whose first axis is a value axis stops with the assertion.
    Read(BarChart(QString(), 1, QString(), "2", "1") + Axes());
    EXPECT_TRUE(ErrorOf([&] { Lay(); }).contains(QStringLiteral("Echec de l'assertion")));
}

} // namespace
