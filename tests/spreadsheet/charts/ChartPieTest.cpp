// The pie, of-pie and doughnut groups: their XML in both forms, the bounds
// of the numbers a file may give, and the slices, rings, bar segments and
// connectors they lay out on a 1000 × 1000 plot (500 pixels per unit).

#include "ChartLayoutTestSupport.h"

#include "spreadsheet/charts/ssChartPie.h"

#include "common/lang/LanguageManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

constexpr double kPi = 3.14159265358979323846;

class ChartPieTest : public TChartLayoutTest {
protected:
    QString Group(const char* element, const QString& header, int seriesCount = 1,
                  const QString& seriesInner = QString(), const QString& trailer = QString()) const
    {
        QString xml = QStringLiteral("<%1>").arg(QLatin1String(element)) + header;
        for (int k = 0; k < seriesCount; ++k)
            xml += Series(k, seriesInner);
        return xml + trailer + QStringLiteral("</%1>").arg(QLatin1String(element));
    }
};

TEST_F(ChartPieTest, ReadsAndWritesEachGroupInBothForms)
{
    SetColumn(2, {1, 2, 3});
    struct Case {
        const char* element;
        const char* header;
        const char* xlsxPiece;  // options after the series in the XLSX form
        const char* ownPiece;   // and before varyColors in the own form
    };
    const Case cases[] = {
        {"pieChart", "<firstSliceAng val=\"90\"/>", "</c:ser><c:firstSliceAng val=\"90\"/></c:pieChart>",
         "<pieChart><firstSliceAng val=\"90\"/><varyColors"},
        {"doughnutChart", "<holeSize val=\"60\"/>",
         "</c:ser><c:firstSliceAng val=\"0\"/><c:holeSize val=\"60\"/></c:doughnutChart>",
         "<doughnutChart><firstSliceAng val=\"0\"/><holeSize val=\"60\"/><varyColors"},
        {"ofPieChart",
         "<ofPieType val=\"bar\"/><secondPieSize val=\"50\"/><gapWidth val=\"120\"/><splitType val=\"cust\"/>"
         "<custSplit><secondPiePt val=\"2\"/><secondPiePt val=\"-4\"/><secondPiePt val=\"0\"/></custSplit>",
         "</c:ser><c:gapWidth val=\"120\"/><c:splitType val=\"cust\"/><c:custSplit><c:secondPiePt val=\"0\"/>"
         "<c:secondPiePt val=\"2\"/></c:custSplit><c:secondPieSize val=\"50\"/><c:serLines",
         "<ofPieChart><ofPieType val=\"bar\"/><secondPieSize val=\"50\"/><gapWidth val=\"120\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Read(Group(c.element, QString::fromLatin1(c.header)));
        const QString xlsx = Write(true);
        EXPECT_TRUE(xlsx.contains(QLatin1String(c.xlsxPiece))) << qPrintable(xlsx);
        EXPECT_TRUE(Write(false).contains(QLatin1String(c.ownPiece))) << qPrintable(Write(false));
        ExpectRoundTrip();
        auto copy = plotArea->Groups().front()->Clone(plotArea.get());
        EXPECT_EQ(copy->GetElementName(), QLatin1String(c.element));
    }
    // The of-pie's type stands first in the XLSX form; its custom split survives a clone.
    Read(Group("ofPieChart", QStringLiteral("<splitType val=\"cust\"/><custSplit><secondPiePt val=\"1\"/></custSplit>")));
    EXPECT_TRUE(Write(true).startsWith(QStringLiteral("<c:plotArea><c:ofPieChart><c:ofPieType val=\"pie\"/>")));
    auto copy = plotArea->Groups().front()->Clone(plotArea.get());
    EXPECT_EQ(dynamic_cast<TssOfPieChart&>(*copy).CustomSplit(), (std::set<int>{1}));
}

// Angles, hole and second-plot sizes and gaps are kept as the file gives them and written back so; only what would
// turn a ring or a plot inside out is bounded where it is drawn.
TEST_F(ChartPieTest, NumbersFromFilesAreKeptAndDrawnSafely)
{
    struct Case {
        const char* element;
        const char* xml;
        int angle;
        int holeOrSecond;
        QStringList written;  // in the XLSX form
    };
    const Case cases[] = {
        {"doughnutChart", "<holeSize val=\"0\"/><firstSliceAng val=\"-30\"/>", -30, 0,
         {"<c:firstSliceAng val=\"-30\"/><c:holeSize val=\"0\"/>"}},
        {"doughnutChart", "<holeSize val=\"95\"/><firstSliceAng val=\"400\"/>", 400, 95,
         {"<c:firstSliceAng val=\"400\"/><c:holeSize val=\"95\"/>"}},
        {"doughnutChart", "<holeSize val=\"250\"/>", 0, 250, {"<c:holeSize val=\"250\"/>"}},
        {"doughnutChart", "<holeSize val=\"-40\"/>", 0, -40, {"<c:holeSize val=\"-40\"/>"}},
        {"pieChart", "<firstSliceAng val=\"720\"/>", 720, 0, {"<c:firstSliceAng val=\"720\"/>"}},
        {"ofPieChart", "<secondPieSize val=\"2\"/>", 0, 2, {"<c:secondPieSize val=\"2\"/>"}},
        {"ofPieChart", "<secondPieSize val=\"300\"/><gapWidth val=\"900\"/>", 0, 300,
         {"<c:secondPieSize val=\"300\"/>", "<c:gapWidth val=\"900\"/>"}},
        {"ofPieChart", "<secondPieSize val=\"-100\"/><gapWidth val=\"-300\"/>", 0, -100,
         {"<c:secondPieSize val=\"-100\"/>", "<c:gapWidth val=\"-300\"/>"}},
    };
    SetColumn(2, {3, 1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        Read(Group(c.element, QString::fromLatin1(c.xml)));
        TssChartGraphic& group = *plotArea->Groups().front();
        if (auto* doughnut = dynamic_cast<TssDoughnutChart*>(&group)) {
            EXPECT_EQ(doughnut->FirstSliceAngle(), c.angle);
            EXPECT_EQ(doughnut->HoleSize(), c.holeOrSecond);
        } else if (auto* pie = dynamic_cast<TssPieChart*>(&group)) {
            EXPECT_EQ(pie->FirstSliceAngle(), c.angle);
        } else {
            EXPECT_EQ(dynamic_cast<TssOfPieChart&>(group).SecondSize(), c.holeOrSecond);
        }
        for (const QString& piece : c.written)
            EXPECT_TRUE(Write(true).contains(piece)) << qPrintable(Write(true));
        // Every group draws, no circle turned inside out; a ring's hole never reaches beyond the ring.
        TRecordingSink& drawn = Lay();
        ASSERT_FALSE(drawn.Pies.empty());
        for (const auto& pie : drawn.Pies) {
            EXPECT_GE(pie.Ellipse.Right - pie.Ellipse.Left, 0);
            EXPECT_GE(pie.Ellipse.Bottom - pie.Ellipse.Top, 0);
            EXPECT_LE(pie.Ellipse.Right - pie.Ellipse.Left, 1000);
            if (dynamic_cast<TssDoughnutChart*>(&group)) {
                EXPECT_GE(pie.Brush.Left, pie.Ellipse.Left);
                EXPECT_LE(pie.Brush.Right, pie.Ellipse.Right);
            }
        }
    }
    // The first slice angle turns the slices by any number of whole turns and more.
    SetColumn(2, {1, 1, 2});
    Read(Group("pieChart", QStringLiteral("<firstSliceAng val=\"450\"/>")));
    const double start = Lay().Pies.front().Start;
    Read(Group("pieChart", QStringLiteral("<firstSliceAng val=\"90\"/>")));
    EXPECT_NEAR(std::remainder(Lay().Pies.front().Start - start, 2 * kPi), 0, 1e-9);
}

TEST_F(ChartPieTest, PieSlicesRunClockwiseFromTwelveOClock)
{
    SetColumn(2, {1, 1, 2});
    Read(Group("pieChart", QString()));
    TRecordingSink& drawn = Lay();
    ASSERT_EQ(drawn.Pies.size(), 3u);
    const double starts[] = {0, -kPi / 2, -3 * kPi / 2};
    const double sweeps[] = {kPi / 2, kPi / 2, kPi};
    const double shares[] = {25, 25, 50};
    for (int i = 0; i < 3; ++i) {
        const auto& pie = drawn.Pies[std::size_t(i)];
        EXPECT_EQ(pie.Point, i);
        EXPECT_NEAR(pie.Start, starts[i], 1e-9);
        EXPECT_NEAR(pie.Sweep, sweeps[i], 1e-9);
        EXPECT_EQ(pie.Ellipse, (TRect{0, 0, 1000, 1000}));
        EXPECT_DOUBLE_EQ(drawn.Shares[1000 + i], shares[i]);
    }
    // The first slice's box: from the centre up to the top and out to the right.
    EXPECT_EQ(drawn.Pies[0].Brush, (TRect{500, 0, 1000, 500}));

    // A first slice angle of 90 turns everything a quarter clockwise.
    Read(Group("pieChart", QStringLiteral("<firstSliceAng val=\"90\"/>")));
    EXPECT_NEAR(Lay().Pies[0].Start, -kPi / 2, 1e-9);
}

TEST_F(ChartPieTest, ExplodedSeriesShrinksAndMovesItsSlices)
{
    SetColumn(2, {1, 1, 2});
    Read(Group("pieChart", QString(), 1, QStringLiteral("<explosion val=\"25\"/>")));
    TRecordingSink& drawn = Lay();
    ASSERT_EQ(drawn.Pies.size(), 3u);
    // Radius 0.8 (400 pixels); the first slice's centre 0.2 units out along 45°.
    const auto& first = drawn.Pies[0];
    EXPECT_EQ(first.Ellipse.Right - first.Ellipse.Left, 800);
    const double shift = 0.2 * 500 * std::cos(kPi / 4);
    EXPECT_EQ((first.Ellipse.Left + first.Ellipse.Right) / 2, int(std::lround(500 + shift)));
    EXPECT_EQ((first.Ellipse.Top + first.Ellipse.Bottom) / 2, int(std::lround(500 - shift)));
}

TEST_F(ChartPieTest, BadValuesDrawWhatTheyCan)
{
    // Negative values count by their size, their share keeps the sign.
    SetColumn(2, {-1, 3});
    Read(Group("pieChart", QString()));
    TRecordingSink& negative = Lay();
    ASSERT_EQ(negative.Pies.size(), 2u);
    EXPECT_NEAR(negative.Pies[0].Sweep, kPi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(negative.Shares[1000], -25);

    // A zero among others is a radius line; all zeros draw nothing.
    SetColumn(2, {0, 3});
    Read(Group("pieChart", QString()));
    TRecordingSink& zero = Lay();
    EXPECT_EQ(zero.Pies.size(), 1u);
    ASSERT_EQ(zero.Polylines.size(), 1u);
    EXPECT_EQ(zero.Polylines[0], (std::vector<QPoint>{QPoint(500, 500), QPoint(500, 0)}));
    SetColumn(2, {0, 0});
    for (const char* element : {"pieChart", "ofPieChart", "doughnutChart"}) {
        Read(Group(element, QString()));
        TRecordingSink& nothing = Lay();
        EXPECT_TRUE(nothing.Pies.empty() && nothing.Polylines.empty() && nothing.Connectors.empty()) << element;
    }

    // A thousand slices fill the circle exactly once.
    std::vector<double> many(1000, 1.0);
    for (int i = 0; i < 1000; ++i)
        SetNumber(data, 2, 2 + i, many[std::size_t(i)]);
    rows = 1000;
    Read(Group("pieChart", QString()));
    TRecordingSink& thousand = Lay();
    ASSERT_EQ(thousand.Pies.size(), 1000u);
    double total = 0;
    for (const auto& pie : thousand.Pies)
        total += pie.Sweep;
    EXPECT_NEAR(total, 2 * kPi, 1e-9);

    // A plot without width cannot hold a unit system: the drawing fails with a message.
    for (const char* element : {"pieChart", "ofPieChart"}) {
        Read(Group(element, QString()));
        EXPECT_EQ(ErrorOf([&] { Lay(TRect{10, 0, 10, 500}); }),
                  QStringLiteral("TssTransformAxe.Initialize: invalid bounds"))
            << element;
    }
}

TEST_F(ChartPieTest, OfPieSplits)
{
    SetColumn(2, {1, 2, 3, 4, 5, 6, 7});
    struct Case {
        const char* header;
        std::vector<int> second;
    };
    const Case cases[] = {
        {"", {4, 5, 6}},
        {"<splitType val=\"pos\"/><splitPos val=\"2.5\"/>", {5, 6}},
        {"<splitType val=\"pos\"/><splitPos val=\"-1\"/>", {}},
        {"<splitType val=\"pos\"/><splitPos val=\"7\"/>", {}},
        {"<splitType val=\"val\"/><splitPos val=\"3\"/>", {0, 1}},
        {"<splitType val=\"percent\"/><splitPos val=\"10\"/>", {0, 1}},
        {"<splitType val=\"cust\"/><custSplit><secondPiePt val=\"3\"/></custSplit>", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Read(Group("ofPieChart", QString::fromLatin1(c.header)));
        auto& ofPie = Only<TssOfPieChart>();
        ofPie.PrepareSeries();
        std::vector<int> main, second;
        ofPie.Split(*ofPie.VisibleSeries().front(), main, second);
        EXPECT_EQ(second, c.second);
        TRecordingSink& drawn = Lay(TRect{0, 0, 2000, 1000});
        if (c.second.empty()) {
            EXPECT_TRUE(drawn.Pies.empty());
            continue;
        }
        // The "other" slice, the main slices, then the second pie's; two connectors.
        EXPECT_EQ(drawn.Pies.size(), 1 + 7u);
        EXPECT_EQ(drawn.Pies[0].Point, 7);
        EXPECT_EQ(drawn.Connectors.size(), 2u);
    }
}

TEST_F(ChartPieTest, TangentsAreTakenFromTheDistanceToTheCentre)
{
    // Straight above, to the left and far right of the centre: the x offset
    // alone would divide by zero or leave the arc-cosine's domain.
    const QPointF centre(1, 0);
    for (const QPointF& from : {QPointF(1, 3), QPointF(-2, 0), QPointF(4, -0.5)}) {
        const auto angles = PieTangentAngles(centre, 1, from);
        ASSERT_TRUE(angles.has_value());
        for (double t : {angles->first, angles->second}) {
            ASSERT_TRUE(std::isfinite(t));
            // The line from the point to the touching point is square to the radius there.
            const QPointF touch(centre.x() + std::cos(t), centre.y() + std::sin(t));
            const double dot = (touch.x() - centre.x()) * (from.x() - touch.x()) +
                               (touch.y() - centre.y()) * (from.y() - touch.y());
            EXPECT_NEAR(dot, 0, 1e-9);
        }
    }
    // On or inside the circle there is no tangent: the connectors join arc ends.
    EXPECT_FALSE(PieTangentAngles(centre, 1, QPointF(1.5, 0)).has_value());
    EXPECT_FALSE(PieTangentAngles(centre, 1, QPointF(2, 0)).has_value());

    // A second plot twice the main pie's size puts its corners within reach of the main circle: the
    // connectors keep finite ends near the plot (a NaN angle would round to a far-off pixel).
    SetColumn(2, {1, 1, 1, 1});
    for (const char* type : {"bar", "pie"}) {
        SCOPED_TRACE(type);
        Read(Group("ofPieChart", QStringLiteral("<ofPieType val=\"%1\"/><secondPieSize val=\"200\"/><gapWidth val=\"0\"/>")
                                     .arg(QLatin1String(type))));
        TRecordingSink& drawn = Lay(TRect{0, 0, 2000, 1000});
        ASSERT_EQ(drawn.Connectors.size(), 2u);
        for (const auto& line : drawn.Connectors)
            for (const QPoint& p : {line.From, line.To}) {
                EXPECT_LE(std::abs(p.x()), 4000);
                EXPECT_LE(std::abs(p.y()), 4000);
            }
    }
}

TEST_F(ChartPieTest, SliceLabelsStandAtTheRimInsideOrOutside)
{
    // A quarter slice from 12 to 3 o'clock (middle 45°), then a thin one and the rest.
    SetColumn(2, {25, 0.5, 74.5});
    const QSizeF labelSize = chart->MeasureText(QStringLiteral("25"), nullptr, LabelFontSize, QSizeF(500, 500));
    const double margin = chart->GetTextMargin();
    const double radius = 500;
    auto labels = [&](const char* position) {
        const QString dLbls = QStringLiteral("<dLbls>%1<showVal val=\"1\"/></dLbls>")
                                  .arg(position ? QStringLiteral("<dLblPos val=\"%1\"/>").arg(QLatin1String(position))
                                                : QString());
        Read(Group("pieChart", QString(), 1, dLbls));
        return Lay().PointLabels;
    };
    auto reach = [](const TRecordingSink::TPointLabel& label) {
        return std::hypot(label.Point.x() - 500, label.Point.y() - 500);
    };
    // The distance from the pie's centre of the first label's far corner (up
    // and right, +1) or near corner (down and left, -1).
    auto corner = [&](const TRecordingSink::TPointLabel& label, int side) {
        return std::hypot(label.Point.x() + side * labelSize.width() / 2 - 500,
                          label.Point.y() - side * labelSize.height() / 2 - 500);
    };
    const double rim = radius - margin / 2;
    struct Case {
        const char* position;
        int side;          // which corner touches the rim; 0: centred halfway out
        bool thinOutside;  // the thin slice's label stands outside the pie
    };
    const Case cases[] = {
        {"inEnd", 1, false}, {"outEnd", -1, true}, {"ctr", 0, false},
        // Inside where it fits; a thin slice's label goes outside.
        {"bestFit", 1, true}, {nullptr, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position ? c.position : "unset");
        const auto placed = labels(c.position);
        ASSERT_EQ(placed.size(), 3u);
        EXPECT_EQ(placed[0].Text, QStringLiteral("25"));
        if (c.side == 0)
            EXPECT_NEAR(reach(placed[0]), radius / 2, 1.0);
        else
            EXPECT_NEAR(corner(placed[0], c.side), rim, 1.0);
        // Along the middle angle, up and to the right.
        EXPECT_GT(placed[0].Point.x(), 500);
        EXPECT_LT(placed[0].Point.y(), 500);
        // Centred on the point found.
        EXPECT_EQ(placed[0].Position, TssLabelPosition::Center);
        EXPECT_EQ(placed[0].Limit, QSizeF(radius, radius));
        EXPECT_EQ(reach(placed[1]) > radius, c.thinOutside);
    }
    // A manual layout starts from the outside place; the sink moves it by the layout.
    Read(Group("pieChart", QString(), 1,
               QStringLiteral("<dLbls><dLbl><idx val=\"0\"/><layout><manualLayout><x val=\"0.1\"/><y val=\"0.1\"/>"
                              "</manualLayout></layout><showVal val=\"1\"/></dLbl><showVal val=\"1\"/></dLbls>")));
    const auto manual = Lay().PointLabels;
    ASSERT_EQ(manual.size(), 3u);
    EXPECT_TRUE(manual[0].Manual);
    EXPECT_NEAR(corner(manual[0], -1), rim, 1.0);
}

TEST_F(ChartPieTest, OfPieConnectorsJoinTheOtherSliceToTheSecondPiesSlices)
{
    // The second pie's slices: 1 and 3; the tangents meet the first above and the second below.
    SetColumn(2, {4, 4, 1, 3});
    Read(Group("ofPieChart", QStringLiteral("<ofPieType val=\"pie\"/><splitType val=\"pos\"/><splitPos val=\"2\"/>")));
    TRecordingSink& drawn = Lay(TRect{0, 0, 2000, 1000});
    ASSERT_EQ(drawn.Connectors.size(), 2u);
    ASSERT_EQ(drawn.Pies.size(), 5u);
    // The connectors are drawn with the group's series lines, which a file without them gets by default.
    const TssShapeProperties* lines = Only<TssOfPieChart>().SeriesLineProperties();
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->LineFill() && lines->Line());
    const auto& other = drawn.Pies[0];
    EXPECT_EQ(other.Point, 4);
    const QPointF mainCentre((other.Ellipse.Left + other.Ellipse.Right) / 2.0, (other.Ellipse.Top + other.Ellipse.Bottom) / 2.0);
    const double mainRadius = (other.Ellipse.Right - other.Ellipse.Left) / 2.0;
    const auto& second = drawn.Pies[3];
    const QPointF secondCentre((second.Ellipse.Left + second.Ellipse.Right) / 2.0,
                               (second.Ellipse.Top + second.Ellipse.Bottom) / 2.0);
    const double secondRadius = (second.Ellipse.Right - second.Ellipse.Left) / 2.0;
    for (const auto& line : drawn.Connectors) {
        // Each end on its circle, within its slice's arc; the line touches both circles (a common tangent).
        EXPECT_NEAR(std::hypot(line.From.x() - mainCentre.x(), line.From.y() - mainCentre.y()), mainRadius, 2);
        EXPECT_NEAR(std::hypot(line.To.x() - secondCentre.x(), line.To.y() - secondCentre.y()), secondRadius, 2);
        const double angle = std::atan2(-(line.From.y() - mainCentre.y()), line.From.x() - mainCentre.x());
        EXPECT_TRUE(PieArcContains(other.Start, other.Sweep, angle));
    }
    // One above the centres, one below, each at the second pie's slice its tangent meets.
    const int upper = drawn.Connectors[0].To.y() < secondCentre.y() ? 0 : 1;
    const auto& up = drawn.Connectors[std::size_t(upper)];
    const auto& down = drawn.Connectors[std::size_t(1 - upper)];
    EXPECT_LT(up.From.y(), mainCentre.y());
    EXPECT_GT(down.To.y(), secondCentre.y());
    EXPECT_GT(down.From.y(), mainCentre.y());
    auto onSlice = [&](const QPoint& p, const TRecordingSink::TPie& slice) {
        return PieArcContains(slice.Start, slice.Sweep, std::atan2(-(p.y() - secondCentre.y()), p.x() - secondCentre.x()));
    };
    // The small slice (point 2) runs clockwise from 2 o'clock to 7; the large one holds the top.
    EXPECT_TRUE(onSlice(up.To, drawn.Pies[4]));
    EXPECT_TRUE(onSlice(down.To, drawn.Pies[3]) || onSlice(down.To, drawn.Pies[4]));
}

TEST_F(ChartPieTest, OtherSliceIsNamedInTheInterfacesLanguage)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    SetColumn(2, {4, 4, 1, 3});
    Read(Group("ofPieChart", QStringLiteral("<ofPieType val=\"pie\"/><splitType val=\"pos\"/><splitPos val=\"2\"/>"),
               1, QStringLiteral("<dLbls><showCatName val=\"1\"/></dLbls>")));
    for (const auto& [language, name] : {std::pair{lgEnglish, "Other"}, std::pair{lgFrench, "Autre"}}) {
        Languages()->SetLanguage(language);
        const auto labels = Lay(TRect{0, 0, 2000, 1000}).PointLabels;
        ASSERT_FALSE(labels.empty());
        // The aggregated slice's label comes first, before the main and second slices'.
        EXPECT_EQ(labels.front().Text, QString::fromLatin1(name));
    }
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(ChartPieTest, OfPieBarStacksItsSegmentsDownward)
{
    SetColumn(2, {4, 1, 1, 2});
    Read(Group("ofPieChart", QStringLiteral("<ofPieType val=\"bar\"/><splitType val=\"pos\"/><splitPos val=\"2\"/>")));
    TRecordingSink& drawn = Lay(TRect{0, 0, 2000, 1000});
    ASSERT_EQ(drawn.Bars.size(), 2u);
    EXPECT_EQ(drawn.Bars[0].Point, 2);
    EXPECT_EQ(drawn.Bars[1].Point, 3);
    // The first third of the bar's height, then the remaining two thirds.
    const TRect& top = drawn.Bars[0].Rect;
    const TRect& bottom = drawn.Bars[1].Rect;
    EXPECT_EQ(top.Bottom, bottom.Top);
    EXPECT_NEAR(double(bottom.Bottom - bottom.Top), 2.0 * (top.Bottom - top.Top), 1.0);
    EXPECT_EQ(drawn.Pies.size(), 3u);  // "other" and the two main slices
}

TEST_F(ChartPieTest, DoughnutRingsFromTheInsideOut)
{
    SetColumn(2, {1, 1});
    SetColumn(3, {1, 3});
    Read(Group("doughnutChart", QString(), 2));
    TRecordingSink& drawn = Lay();
    ASSERT_EQ(drawn.Pies.size(), 4u);
    // Outer radius 500, hole 250, rings 125 thick; the first series inside.
    const TRect inner{125, 125, 875, 875};
    const TRect hole{250, 250, 750, 750};
    EXPECT_EQ(drawn.Pies[0].Ellipse, inner);
    EXPECT_EQ(drawn.Pies[0].Brush, hole);
    EXPECT_EQ(drawn.Pies[2].Ellipse, (TRect{0, 0, 1000, 1000}));
    EXPECT_EQ(drawn.Pies[2].Brush, inner);
    EXPECT_NEAR(drawn.Pies[2].Sweep, kPi / 2, 1e-9);
    EXPECT_DOUBLE_EQ(drawn.Shares[1003], 75);

    // A ring without a total stops the rings after it.
    SetColumn(2, {0, 0});
    Read(Group("doughnutChart", QString(), 2));
    EXPECT_TRUE(Lay().Pies.empty());
}

TEST_F(ChartPieTest, DoughnutLabelsStayOnTheRingsMiddleCircle)
{
    // Four quarters, the first exploded by 25 %, labels asking to stand outside: each label is centred on its
    // segment's middle angle halfway through the ring (hole 250, ring 250 thick: radius 375), not moved with the
    // exploded segment and not put outside.
    SetColumn(2, {1, 1, 1, 1});
    Read(Group("doughnutChart", QString(), 1,
               QStringLiteral("<dPt><idx val=\"0\"/><explosion val=\"25\"/></dPt>"
                              "<dLbls><dLblPos val=\"outEnd\"/><showVal val=\"1\"/></dLbls>")));
    TRecordingSink& drawn = Lay();
    ASSERT_EQ(drawn.Pies.size(), 4u);
    EXPECT_NE(drawn.Pies[0].Ellipse, (TRect{0, 0, 1000, 1000}));  // the exploded segment moved
    ASSERT_EQ(drawn.PointLabels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double middle = kPi / 4 - i * kPi / 2;
        EXPECT_NEAR(drawn.PointLabels[size_t(i)].Point.x(), 500 + 375 * std::cos(middle), 1e-9);
        EXPECT_NEAR(drawn.PointLabels[size_t(i)].Point.y(), 500 - 375 * std::sin(middle), 1e-9);
        EXPECT_EQ(drawn.PointLabels[size_t(i)].Position, TssLabelPosition::NotSet);
        EXPECT_EQ(drawn.PointLabels[size_t(i)].Fallback, TssLabelPosition::Center);
    }
}

} // namespace
