// The shapes a chart is drawn from: their drawing keys, the pixels that hit
// them (reversed bars, pie quarters, doughnut holes, line tolerances, even-odd
// areas, bubbles) and what their drawing leaves for the hint.

#include "spreadsheet/paint/charts/ssChartShapes.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"
#include "spreadsheet/charts/ssChartStyles.h"
#include "support/spreadsheet/ChartTestGroups.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <numbers>

namespace {

// Checks chart shapes one at a time, without a layout: a fixture reads three line series from XML
// over the same five cells, and the tests build shapes on them directly. Shapes are hit-tested as
// they are or after being drawn through a backend, which paints either into a recording surface,
// where the calls can be examined, or onto an image, where pixels are compared. Drawing comes
// between BeginDraw and EndDraw and changes the shape: hints and invisible line segments depend on
// it. The last test needs no fixture and checks the arithmetic that places labels beside bars and
// points.
class TShapeHost : public IssWorkbookHost {};

// %1 is the index and order, %2 the line width in EMU (12700 to a point) and %3 further XML such
// as dPt elements. QString::arg fills the lowest remaining number first, so the calls must keep
// that order.
const QString kSeries = QStringLiteral(
    "<ser><idx val=\"%1\"/><order val=\"%1\"/><spPr><ln w=\"%2\"><solidFill><srgbClr val=\"FF0000\"/></solidFill></ln></spPr>"
    "%3<val><numRef><f>Data!$B$2:$B$6</f></numRef></val></ser>");

// Series 2's points with formatting of their own among many without: no line, a wider blue one, a dash, an arrow
// head, and a point whose own marker leaves its line as the series draws it.
const QString kFormattedPoints = QStringLiteral(
    "<dPt><idx val=\"3\"/><spPr><ln><noFill/></ln></spPr></dPt>"
    "<dPt><idx val=\"17\"/><spPr><ln w=\"38100\"><solidFill><srgbClr val=\"0000FF\"/></solidFill></ln></spPr></dPt>"
    "<dPt><idx val=\"18\"/><spPr><ln><prstDash val=\"dash\"/></ln></spPr></dPt>"
    "<dPt><idx val=\"60\"/><spPr><ln><tailEnd type=\"triangle\"/></ln></spPr></dPt>"
    "<dPt><idx val=\"90\"/><marker><symbol val=\"square\"/></marker></dPt>");

// The member order matters: the plot area and chart are destroyed before the workbook whose sheet
// they use, and the workbook before its host.
class ChartShapesTest : public ::testing::Test {
protected:
    ChartShapesTest()
    {
        UseFormulaEngine();
        data = workbook.AddSheet(QStringLiteral("Data"));
        // Each cell in B2 to B6 holds its own row number, so point i has the value i + 2: point
        // index 2 reads 4.
        for (int r = 2; r <= 6; ++r)
            SetNumber(data, 2, r, r);
        chart = std::make_unique<TssChart>(data);
        // Series 0: 0.75 pt; series 1: 5 pt, its point 3 without a line.
        plotArea = ReadPlotArea(*chart, QStringLiteral("<plotArea><lineChart>") + kSeries.arg(0).arg(9525).arg(QString()) +
                                            kSeries.arg(1).arg(63500).arg(QStringLiteral(
                                                "<dPt><idx val=\"3\"/><marker><symbol val=\"none\"/></marker><spPr><ln><noFill/></ln></spPr></dPt>")) +
                                            kSeries.arg(2).arg(19050).arg(kFormattedPoints) +
                                            QStringLiteral("</lineChart></plotArea>"));
        // A group index other than 0 makes the group visible in the drawing keys, as the 2 in
        // 600020001.
        plotArea->Groups().front()->SetGroupIndex(2);
    }
    // The plot area keeps ownership. An index past the last series throws from at() instead of
    // reading beyond the vector.
    TssChartSeries* Series(int i) { return plotArea->Groups().front()->Series().at(static_cast<size_t>(i)).get(); }

    TTestChartFactory factory;
    TShapeHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* data = nullptr;
    std::unique_ptr<TssChart> chart;
    std::unique_ptr<TssChartPlotArea> plotArea;
};

// A key reads as layer x 100,000,000 + group x 10,000 + series: the bar has layer 6, group 2 and
// series 1, hence 600020001. Pies stand in layer 2 and lines in layer 8, so lines are drawn over
// bars and bars over pies.
TEST_F(ChartShapesTest, KeysOrderLayersThenGroupsThenSeries)
{
    TssBarShape bar(Series(1), 0, TRect{0, 0, 1, 1});
    TssPieShape pie(Series(0), 0, TRect{}, TRect{}, 0, 1);
    TssPolylineShape line(Series(0), 0);
    EXPECT_EQ(bar.Key(), 600020001);
    EXPECT_EQ(pie.Key(), 200020000);
    EXPECT_EQ(line.Key(), 800020000);
    EXPECT_TRUE(TssOfPieBarShape(Series(0), 0, TRect{}).ShowsPercentage());
    EXPECT_FALSE(bar.ShowsPercentage());
    EXPECT_TRUE(pie.ShowsPercentage());
    EXPECT_FALSE(pie.ClipToPlotArea());
    EXPECT_TRUE(bar.ClipToPlotArea());
    // A shape without a series is refused by the constructor, so the other methods can count on
    // having one.
    EXPECT_THROW(TssBarShape(nullptr, 0, TRect{}), EAssertionFailed);
}

TEST_F(ChartShapesTest, HitTests)
{
    constexpr double pi = std::numbers::pi;
    // A reversed bar (top below bottom, right left of left), edges included.
    const TssBarShape bar(Series(0), 4, TRect{50, 80, 10, 20});
    // A quarter from 0 to pi/2 (up and right, y pointing down), a whole pie, a doughnut with a hole.
    const TssPieShape quarter(Series(0), 1, TRect{0, 0, 100, 100}, TRect{50, 0, 100, 50}, 0, pi / 2);
    const TssPieShape whole(Series(0), 2, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 1, 2 * pi);
    // The first rectangle bounds the hole, the second the outer circle: radius 20 and 50 around
    // (50, 50).
    const TssDoughnutShape ring(Series(0), 3, TRect{30, 30, 70, 70}, TRect{0, 0, 100, 100}, 0, 2 * pi - 0.001);
    const TssBubbleShape bubble(Series(0), 5, 100, 100, 10, false, false);
    // These shapes write their point index even on a miss, so a caller must go by the return value
    // and not by the index. For the bubble of radius 10, (110, 100) lies on the rim and hits,
    // while (108, 108) is about 11.3 away and misses.
    const struct {
        const char* name;
        const TssShape& shape;
        int x, y;
        bool hit;
        int index; // -1: left alone
    } cases[] = {
        {"bar inside", bar, 30, 50, true, 4},
        {"bar edge", bar, 10, 20, true, 4},
        {"bar outside", bar, 9, 50, false, 4},
        {"quarter above centre", quarter, 50, 10, true, 1},
        {"quarter right", quarter, 90, 40, true, 1},
        {"quarter below centre", quarter, 50, 90, false, 1},
        {"quarter outside circle", quarter, 95, 5, false, 1},
        {"whole pie below", whole, 50, 90, true, 2},
        {"doughnut hole", ring, 55, 45, false, 3},
        {"doughnut ring", ring, 50, 5, true, 3},
        {"doughnut outside", ring, 2, 2, false, 3},
        {"bubble rim", bubble, 110, 100, true, 5},
        {"bubble outside", bubble, 108, 108, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so an index left from the case before cannot pass for an answer.
        int index = -1;
        EXPECT_EQ(c.shape.HitTest(c.x, c.y, index), c.hit);
        EXPECT_EQ(index, c.index);
    }
}

// A line is hit within a tolerance that follows its width, and the index reported is that of the
// point where the segment ends: x = 150 lies between points 1 and 2 and gives 2. Unlike bars and
// pies, a missed line leaves the index alone.
TEST_F(ChartShapesTest, PolylineTolerancesAndInvisibleSegments)
{
    TssPolylineShape thin(Series(0), 0);
    TssPolylineShape thick(Series(1), 0);
    for (TssPolylineShape* line : {&thin, &thick})
        for (int i = 0; i < 5; ++i)
            line->AddPoint(QPoint(i * 100, 100), i);
    // 5 pt at 96 dpi is 5 x 96 / 72 = 6.67 pixels, cut to 6, so 106 hits and 107 misses. The 0.75
    // pt line is 1 pixel wide but still answers 2 pixels away.
    const struct {
        const TssPolylineShape& line;
        int x, y;
        bool hit;
        int index;
    } cases[] = {
        {thin, 150, 102, true, 2}, {thin, 150, 103, false, -1},  // 0.75 pt: 2 px
        {thick, 150, 106, true, 2}, {thick, 150, 107, false, -1}, // 5 pt: trunc(6.67) px
        {thick, 250, 100, true, 3},                               // not drawn yet: every segment counts
    };
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(c.line.HitTest(c.x, c.y, index), c.hit) << c.x << ',' << c.y;
        EXPECT_EQ(index, c.index);
    }
    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    // Drawing resolves the style of each point and thereby finds the segments without a line; the
    // hit tests below rely on that.
    thick.Draw(backend);
    backend.EndDraw();
    EXPECT_TRUE(thick.Drawn());
    int index = -1;
    // The segment that ends at point 3 has no line once drawn; the next one still hits.
    EXPECT_FALSE(thick.HitTest(250, 100, index));
    EXPECT_TRUE(thick.HitTest(350, 100, index));
    EXPECT_EQ(index, 4);
}

// A white image with what `draw` paints through a backend over a painter.
template <typename Draw>
QImage Painted(QSize size, Draw draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TssChartPainterSurface surface(painter);
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    // Receives both the backend and the surface: a shape draws through the first, the reference
    // picture strokes the second directly.
    draw(backend, surface);
    backend.EndDraw();
    return image;
}

// Each segment stroked alone as a straight cubic with the styles its end point resolves to, every point resolving
// its own.
void StrokeSegmentBySegment(IssChartSurface& surface, TssChartSeries& series, const std::vector<QPoint>& line)
{
    // The bounds cover the whole line, not one segment, so each brush is set up over the same
    // rectangle.
    TssShapeBounds bounds;
    for (const QPoint& p : line)
        bounds.Grow(p);
    // Starts at 1 because a segment takes the style of its end point; the style of point 0 belongs
    // to no segment.
    for (std::size_t i = 1; i < line.size(); ++i) {
        TssResolvedStyles styles;
        series.GetPointStyle(static_cast<int>(i), styles, false);
        TssChartBrush brush;
        TssChartPen pen;
        // A point without a line yields no brush or no pen. Skipping it leaves a gap, and the next
        // segment still starts at its own previous point.
        if (!CreateFillBrush(*styles.LineFill, bounds.BrushRect(), nullptr, brush) ||
            !CreateLinePen(*styles.Line, series.Group(), brush.Brush, pen))
            continue;
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        TssChartFigure figure;
        figure.Open = true;
        figure.Path.moveTo(a);
        // With the control points on the two ends the curve stays on the straight line from a to
        // b.
        figure.Path.cubicTo(a, b, b);
        figure.Points << a << b;
        figure.Rect = figure.Path.boundingRect();
        surface.Stroke(figure, pen);
    }
}

// The pictures must match pixel for pixel, so drawing many points together may not differ from
// stroking them one by one, neither at the joins nor around formatted points. The comparison with
// a blank image keeps two empty pictures from passing as equal.
TEST_F(ChartShapesTest, ManyPointsWithSomeFormattedDrawAsTheirSegments)
{
    const QSize size(420, 220);
    // A zigzag of 200 points, some segments steep, some flat, so that every join shows.
    std::vector<QPoint> line;
    // The first heights are 62, 100, 138 and 76. The line stays between x = 10 and 408 and within
    // the height of the image, so nothing is cut off at the borders.
    for (int i = 0; i < 200; ++i)
        line.emplace_back(10 + i * 2, 110 + ((i * 37) % 97) - 48 + (i % 7 == 0 ? 0 : i % 3));
    // Series 0 has no formatted points, series 1 has one without a line, and series 2 has five of
    // different kinds.
    for (int k : {0, 1, 2}) {
        TssPolylineShape shape(Series(k), 0);
        for (std::size_t i = 0; i < line.size(); ++i)
            shape.AddPoint(line[i], static_cast<int>(i));
        const QImage expected =
            Painted(size, [&](TssChartBackendGdip&, IssChartSurface& s) { StrokeSegmentBySegment(s, *Series(k), line); });
        const QImage drawn = Painted(size, [&](TssChartBackendGdip& b, IssChartSurface&) { shape.Draw(b); });
        EXPECT_FALSE(drawn == Painted(size, [](TssChartBackendGdip&, IssChartSurface&) {})) << "series " << k;
        EXPECT_TRUE(drawn == expected) << "series " << k;
        EXPECT_TRUE(shape.Drawn());
    }
    // The formatted points answer their own records, the others one shared record.
    TssResolvedStyles shared, own;
    // The same two records go into each call: the first fills the shared one, and later calls for
    // plain points hand it back. Only a point with a line of its own, such as 17, is answered from
    // the other record; point 90 changes just its marker and stays shared.
    const TssResolvedStyles& first = Series(2)->GetSharedPointStyle(5, shared, own);
    EXPECT_EQ(&first, &shared);
    EXPECT_EQ(&Series(2)->GetSharedPointStyle(90, shared, own), &shared);
    const TssResolvedStyles& blue = Series(2)->GetSharedPointStyle(17, shared, own);
    EXPECT_EQ(&blue, &own);
    EXPECT_NE(blue.Line, shared.Line);
    EXPECT_EQ(&Series(2)->GetSharedPointStyle(6, shared, own), &shared);
}

TEST_F(ChartShapesTest, PolygonEvenOddAndItsRuns)
{
    // An area rising to the right over three values, closed along the axis.
    TssPolygonShape area(Series(0), 7);
    for (const QPoint p : {QPoint(0, 50), QPoint(100, 30), QPoint(200, 10), QPoint(200, 100), QPoint(0, 100)})
        area.AddPoint(p);
    // Three values along the top and two corners that close the area on the axis.
    EXPECT_EQ(area.GetPointCount(), 5);
    // A bow tie: its crossing leaves both triangles inside and nothing between them.
    TssPolygonShape bow(Series(0), 8);
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 100), QPoint(100, 0), QPoint(0, 100)})
        bow.AddPoint(p);
    // A hit gives the run between two values, found by x: 50 lies in run 0 and 150 in run 1. A
    // miss gives the index the shape was built with, 7 or 8. At x = 50 the upper edge is at y =
    // 40, so 80 is inside and 20 outside.
    const struct {
        const TssPolygonShape& shape;
        int x, y;
        bool hit;
        int index;
    } cases[] = {
        {area, 50, 80, true, 0},  {area, 150, 80, true, 1}, {area, 50, 20, false, 7},
        {area, 300, 80, false, 7}, {bow, 10, 50, true, 0},  {bow, 50, 10, false, 8},
    };
    for (const auto& c : cases) {
        int index = -1;
        EXPECT_EQ(c.shape.HitTest(c.x, c.y, index), c.hit) << c.x << ',' << c.y;
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(ChartShapesTest, DrawingThroughTheBackend)
{
    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    TssBarShape bar(Series(0), 0, TRect{50, 80, 10, 20});
    bar.Draw(backend);
    EXPECT_TRUE(bar.Drawn());
    // Drops the records of the bar, so the search below sees only what the bubble drew.
    surface.Clear();
    TssBubbleShape negative(Series(0), 0, 100, 100, 10, true, false);
    negative.Draw(backend);
    backend.EndDraw();
    EXPECT_TRUE(negative.Drawn());
    bool white = false;
    bool black = false;
    for (const TssChartRecord& r : surface.Records()) {
        if (r.kind == TssChartRecord::Fill && r.Brush.Brush.color() == QColor(Qt::white))
            white = true;
        if (r.kind == TssChartRecord::Stroke && r.Pen.Brush.color() == QColor(Qt::black))
            black = r.Pen.Width > 2.9 && r.Pen.Width < 3.1; // 2.25 pt at 96 dpi
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(black);
}

// A marker is clipped only when its centre is clearly off the plot: at x = 201, one pixel past the
// edge, it is drawn whole, while at 300 it is clipped. That keeps markers of border values from
// being cut in half.
TEST_F(ChartShapesTest, MarkersClipAndHit)
{
    // No layout runs here, so the plot rectangle that the clipping depends on is set by hand.
    plotArea->PlotRect = TRect{100, 100, 200, 200};
    // Point 3 of series 1 has the marker symbol "none": the shape exists but is not hit, draws
    // nothing and does not count as drawn.
    const auto none = TssMarkerShape::Create(150, 150, Series(1), 3);
    const auto inside = TssMarkerShape::Create(150, 150, Series(0), 1);
    const auto onEdge = TssMarkerShape::Create(201, 150, Series(0), 1);
    const auto outside = TssMarkerShape::Create(300, 150, Series(0), 1);
    EXPECT_EQ(inside->Key(), 1000020000);
    const TRect square = inside->Square();
    ASSERT_GT(square.Right, 150);
    EXPECT_FALSE(inside->ClipToPlotArea());
    EXPECT_FALSE(onEdge->ClipToPlotArea());
    EXPECT_TRUE(outside->ClipToPlotArea());
    int index = -1;
    EXPECT_FALSE(none->HitTest(150, 150, index));
    EXPECT_EQ(index, -1);
    // The edges of the square belong to the marker: its right top corner hits, one pixel further
    // right misses.
    EXPECT_TRUE(inside->HitTest(square.Right, square.Top, index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(inside->HitTest(square.Right + 1, 150, index));

    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    none->Draw(backend);
    EXPECT_TRUE(surface.Records().empty());
    EXPECT_FALSE(none->Drawn());
    inside->Draw(backend);
    backend.EndDraw();
    EXPECT_TRUE(inside->Drawn());
    EXPECT_FALSE(surface.Records().empty());
}

TEST_F(ChartShapesTest, HintTextsInBothLanguages)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    plotArea->Groups().front()->PrepareSeries();
    // The bar and the slice cover the same square from 0 to 100, the area stands apart from 200 to
    // 300, and the strip between them belongs to no shape.
    std::vector<std::unique_ptr<TssShape>> shapes;
    shapes.push_back(std::make_unique<TssBarShape>(Series(0), 2, TRect{0, 0, 100, 100}));
    auto slice = std::make_unique<TssPieShape>(Series(1), 1, TRect{0, 0, 100, 100}, TRect{0, 0, 100, 100}, 0,
                                               2 * std::numbers::pi);
    // Set by hand, as no layout computes it here. The hint rounds it to whole numbers: 12.6
    // becomes 13 %.
    slice->Percentage = 12.6;
    shapes.push_back(std::move(slice));
    auto area = std::make_unique<TssPolygonShape>(Series(1), 0);
    for (const QPoint p : {QPoint(200, 0), QPoint(300, 0), QPoint(300, 100), QPoint(200, 100)})
        area->AddPoint(p);
    shapes.push_back(std::move(area));
    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
    backend.BeginDraw(surface);
    QString text;
    // Nothing drawn yet: nothing to name.
    EXPECT_FALSE(ChartShapesHintText(shapes, 50, 50, text));
    for (auto& shape : shapes)
        shape->Draw(backend);
    backend.EndDraw();
    // The area names only its series and point, without a value, so its text ends after the space.
    const struct {
        unsigned char language;
        int x;
        const char* expected;
    } cases[] = {
        // The bar sorts after the slice, so it wins where both are hit.
        {lgEnglish, 50, "Series1 Point 3 \rValue: 4"},
        {lgFrench, 50, "S\u00e9rie1 Point 3 \rValeur: 4"},
        {lgEnglish, 250, "Series2 Point 1 "},
    };
    for (const auto& c : cases) {
        // The shapes were drawn once before this loop, yet the text follows the language, so it is
        // put together when the hint is asked for.
        Languages()->SetLanguage(c.language);
        ASSERT_TRUE(ChartShapesHintText(shapes, c.x, 50, text));
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    }
    // Removing the bar uncovers the slice below it. Its point index 1 is cell B3, hence the value
    // 3.
    shapes.erase(shapes.begin());
    Languages()->SetLanguage(lgEnglish);
    ASSERT_TRUE(ChartShapesHintText(shapes, 50, 50, text));
    EXPECT_EQ(text, QStringLiteral("Series2 Point 2 \rValue: 3 (13 %)"));
    EXPECT_FALSE(ChartShapesHintText(shapes, 150, 50, text));
}

// Labels are 20 x 10 and keep a gap of 4. Above the column this gives 50 - 4 - 10 = 36; the
// negative column ends at 150, so its label starts at 154. Across the bar the label is centred: 20
// - 10 = 10.
TEST(ChartLabelPlacement, AtBarsAndPoints)
{
    using P = TssLabelPosition;
    const QSizeF size(20, 10);
    const TRect column{0, 50, 40, 150};   // value up: top above bottom
    const TRect negative{0, 150, 40, 50}; // value down: top below bottom
    const TRect bar{10, 0, 110, 40};      // horizontal, to the right
    const struct {
        const char* name;
        TRect rect;
        bool horizontal;
        P position;
        QRectF expected;
    } bars[] = {
        {"column outEnd", column, false, P::OutEnd, QRectF(10, 36, 20, 10)},
        {"negative column outEnd stands below", negative, false, P::OutEnd, QRectF(10, 154, 20, 10)},
        {"column inEnd", column, false, P::InEnd, QRectF(10, 54, 20, 10)},
        {"column inBase", column, false, P::InBase, QRectF(10, 136, 20, 10)},
        {"not set takes the default", column, false, P::NotSet, QRectF(10, 95, 20, 10)},
        {"bestFit right of a column", column, false, P::BestFit, QRectF(44, 95, 20, 10)},
        {"bar outEnd", bar, true, P::OutEnd, QRectF(114, 15, 20, 10)},
        {"bar inBase", bar, true, P::InBase, QRectF(14, 15, 20, 10)},
    };
    for (const auto& c : bars) {
        SCOPED_TRACE(c.name);
        // The last argument is the position used when none is set: centred, (50 + 150) / 2 - 5 =
        // 95.
        EXPECT_EQ(PlaceLabelAtBar(c.rect, size, 4, c.horizontal, c.position, P::Center), c.expected);
    }
    // Around a point the gap of 4 and the extra 5 add up to 9: Top is 100 - 9 - 10 = 81 and Right
    // is 100 + 9 = 109. InEnd has no meaning at a point and puts the label's corner on the point
    // itself.
    const struct {
        P position;
        QRectF expected;
    } points[] = {
        {P::Top, QRectF(90, 81, 20, 10)},   {P::Bottom, QRectF(90, 109, 20, 10)},
        {P::Left, QRectF(71, 95, 20, 10)},  {P::Right, QRectF(109, 95, 20, 10)},
        {P::Center, QRectF(90, 95, 20, 10)}, {P::InEnd, QRectF(100, 100, 20, 10)},
        {P::NotSet, QRectF(109, 95, 20, 10)},
    };
    for (const auto& c : points)
        EXPECT_EQ(PlaceLabelAtPoint(QPointF(100, 100), size, 4, c.position, P::Right, 5), c.expected)
            << int(c.position);
}

} // namespace
