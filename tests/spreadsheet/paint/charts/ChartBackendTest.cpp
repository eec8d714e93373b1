/*
 * Checks what the chart drawing backend emits for rectangles, lines, pies, ring sectors, curves,
 * markers and rotated text. Most tests draw into a recording surface, which keeps each figure with
 * its pen, brush, transform and smoothing flag, and then compare those records with expected
 * numbers. Records come in drawing order, the fill before its outline, and pile up until the
 * surface is cleared, so a test clears it before it counts again. The last test sends the same
 * kind of calls to a real painter and probes single pixels of the image.
 */
#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"
#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QImage>
#include <QPainter>

#include <limits>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Fills are red and lines blue, so a record that used the wrong one of the two is easy to tell.
class ChartBackendTest : public ::testing::Test {
protected:
    ChartBackendTest()
    {
        // Pen widths are given in EMU and checked in pixels, so the resolution has to be fixed: at
        // 96 pixels per inch one pixel is 914400 / 96 = 9525 EMU.
        SetScreenPixelsPerInch(96);
        fill = TssSolidFill::CreateFromColor(&chart, RGBToColor(255, 0, 0));
        lineFill = TssSolidFill::CreateFromColor(&chart, RGBToColor(0, 0, 255));
        line = std::make_unique<TssShapeLineStyle>(&chart);
        // Drawing starts here for all tests of the fixture; they can call the backend's draw
        // methods straight away.
        backend.BeginDraw(surface);
    }
    const std::vector<TssChartRecord>& Records() const { return surface.Records(); }

    // The fills and the line style are created with a pointer to this chart, so it is declared
    // first and destroyed last.
    TssChart chart;
    std::unique_ptr<TssShapeFillStyle> fill;
    std::unique_ptr<TssShapeFillStyle> lineFill;
    std::unique_ptr<TssShapeLineStyle> line;
    // Declared before the backend, which draws into it, and so destroyed after it.
    TssChartRecordingSurface surface;
    TssChartBackendGdip backend;
};

TEST_F(ChartBackendTest, RectanglesLinesAndPies)
{
    // A rectangle of zero width is drawn one pixel wide, without antialiasing.
    EXPECT_TRUE(backend.DrawRectangle(TRect{10, 10, 10, 30}, nullptr, fill.get(), lineFill.get(), line.get(), false));
    ASSERT_EQ(Records().size(), 2u);
    EXPECT_EQ(Records()[0].Figure.Operation, QStringLiteral("FillRectangle"));
    // The left and right edges are both 10, so the width of 0 becomes 1, while the height stays 30
    // - 10 = 20.
    EXPECT_EQ(Records()[0].Figure.Rect, QRectF(10, 10, 1, 20));
    EXPECT_FALSE(Records()[0].Antialiased);
    EXPECT_EQ(Records()[0].Brush.Brush.color(), QColor(255, 0, 0));
    EXPECT_EQ(Records()[1].Figure.Operation, QStringLiteral("DrawRectangle"));
    EXPECT_EQ(Records()[1].Pen.Brush.color(), QColor(0, 0, 255));
    EXPECT_TRUE(backend.SetSmoothing(true));
    // Without a line style a rectangle is not outlined.
    surface.Clear();
    EXPECT_TRUE(backend.DrawRectangle(TRect{0, 0, 5, 5}, nullptr, fill.get(), lineFill.get(), nullptr, false));
    // The line fill alone is not enough for an outline: only the fill is recorded.
    EXPECT_EQ(Records().size(), 1u);
    // Horizontal lines are sharp, diagonal ones smoothed.
    surface.Clear();
    backend.DrawLine(10, 10, 100, 10, nullptr, lineFill.get(), line.get());
    backend.DrawLine(10, 10, 100, 50, nullptr, lineFill.get(), line.get());
    ASSERT_EQ(Records().size(), 2u);
    EXPECT_FALSE(Records()[0].Antialiased);
    EXPECT_TRUE(Records()[1].Antialiased);
    // Start 0, sweep a quarter turn: the upper right quarter.
    surface.Clear();
    // Angles are in radians. The circle has its centre at (50, 50) and a radius of 50, so the
    // quarter's box runs from x = 50 to 100 and from y = 0 to 50.
    backend.DrawPie(TRect{0, 0, 100, 100}, nullptr, 0, std::numbers::pi / 2, fill.get(), lineFill.get(), line.get(),
                    QRect(50, 0, 50, 50));
    ASSERT_FALSE(Records().empty());
    EXPECT_EQ(Records()[0].Figure.Path.boundingRect(), QRectF(50, 0, 50, 50));
    // A ring sector over the same quarter, hole of half the radius.
    surface.Clear();
    // The hole's rectangle comes first, the outer one second; their radii are 25 and 50.
    backend.DrawRingSector(TRect{25, 25, 75, 75}, TRect{0, 0, 100, 100}, 0, std::numbers::pi / 2, nullptr, fill.get(),
                           lineFill.get(), line.get());
    ASSERT_FALSE(Records().empty());
    EXPECT_EQ(Records()[0].Figure.Path.boundingRect(), QRectF(50, 0, 50, 50));
    // (55, 45) is about 7 pixels from the centre and falls in the hole; (70, 20) is about 36 away,
    // between the two radii, and falls in the ring.
    EXPECT_FALSE(Records()[0].Figure.Path.contains(QPointF(55, 45)));
    EXPECT_TRUE(Records()[0].Figure.Path.contains(QPointF(70, 20)));
    // One piece of a smoothed line keeps the tangents its neighbours give it.
    surface.Clear();
    // Draws only the piece from the second point to the third; the outer two points just shape its
    // tangents.
    EXPECT_TRUE(backend.DrawCurve({QPointF(0, 0), QPointF(30, 0), QPointF(60, 30), QPointF(90, 30)}, 1, 1, 0.5, nullptr,
                                  lineFill.get(), line.get(), QRect(0, 0, 90, 30)));
    ASSERT_EQ(Records().size(), 1u);
    // This refers into the surface's records, so it must not be used once the surface is cleared.
    const QPainterPath& piece = Records()[0].Figure.Path;
    // One move plus the three points of a single cubic curve.
    ASSERT_EQ(piece.elementCount(), 4);
    EXPECT_EQ(QPointF(piece.elementAt(0)), QPointF(30, 0));
    EXPECT_EQ(QPointF(piece.elementAt(1)), QPointF(40, 5));   // (30, 0) + ((60, 30) - (0, 0)) x 0.5 / 3
    // The mirror of the first control point: (60, 30) - ((90, 30) - (30, 0)) x 0.5 / 3.
    EXPECT_EQ(QPointF(piece.elementAt(2)), QPointF(50, 25));
    EXPECT_EQ(QPointF(piece.elementAt(3)), QPointF(60, 30));
    EXPECT_FALSE(backend.DrawSegments({}, QRect(), nullptr, lineFill.get(), line.get()));
    // A curve needs two points; an ellipse needs an area.
    surface.Clear();
    EXPECT_FALSE(backend.DrawCurve({QPointF(1, 1)}, 0, 1, 0.5, nullptr, lineFill.get(), line.get(), QRect()));
    // Unlike a rectangle, an ellipse of zero width is not widened to one pixel; nothing is drawn
    // and the call returns false.
    EXPECT_FALSE(backend.DrawEllipse(TRect{5, 5, 5, 9}, nullptr, fill.get(), lineFill.get(), line.get(), false));
    EXPECT_TRUE(Records().empty());
    EXPECT_THROW(backend.DrawPie(TRect{}, nullptr, 0, 1, nullptr, lineFill.get(), line.get(), QRect()), EAssertionFailed);
}

TEST_F(ChartBackendTest, HugeAndNonFiniteGeometryStaysBounded)
{
    // Stop positions are in thousandths of a percent, so 100000 is the end of the gradient.
    auto rect = ReadFillElement(&chart, *TssColorXmlElement::Parse(QByteArrayLiteral(
        R"(<gradFill><gsLst><gs pos="0"><srgbClr val="FF0000"/></gs><gs pos="100000"><srgbClr val="00FF00"/></gs></gsLst><path path="rect"/></gradFill>)")));
    // The computed picture of a path gradient stays within its pixel budget.
    EXPECT_TRUE(backend.DrawRectangle(TRect{-1000000000, -1000000000, 1000000000, 1000000000}, nullptr, rect.get(),
                                      nullptr, nullptr, false));
    ASSERT_EQ(Records().size(), 1u);
    const QImage tile = Records()[0].Brush.Brush.textureImage();
    // The product is taken in 64 bits, so an oversized tile fails the check instead of
    // overflowing. The limit is 1048576 pixels, although the rectangle is two billion units on
    // each side.
    EXPECT_LE(qint64(tile.width()) * tile.height(), qint64(1) << 20);
    const int most = std::numeric_limits<int>::max();
    // Each edge fits an int but the width, twice the largest int, does not. The two billion above
    // still fits, which is why that call draws and this one throws.
    EXPECT_THROW(backend.DrawRectangle(TRect{-most, 0, most, 10}, nullptr, fill.get(), nullptr, nullptr, false),
                 EChartNumberError);
    // A NaN angle or an infinite marker size has to be refused with an exception before it becomes
    // a coordinate.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(backend.DrawPie(TRect{0, 0, 10, 10}, nullptr, nan, 1, fill.get(), lineFill.get(), line.get(), QRect()),
                 EChartNumberError);
    EXPECT_THROW(backend.DrawMarker(TssMarkerSymbol::Square, 0, 0, std::numeric_limits<float>::infinity(), nullptr,
                                    fill.get(), lineFill.get(), line.get(), false, false),
                 EChartNumberError);
}

TEST_F(ChartBackendTest, PenWidthsFromEmuAndProviders)
{
    // 12700 EMU is 1.33 pixels and 25400 is 2.67, and the expected widths are 1 and 2: the
    // fraction is dropped, not rounded. A width of 0 drawn with the chart as provider still gives
    // a pen of 1, with a flat cap.
    const struct {
        std::int32_t emu;
        bool provider;
        double width;
        Qt::PenCapStyle cap;
    } cases[] = {{12700, false, 1, Qt::SquareCap}, {25400, false, 2, Qt::SquareCap}, {0, true, 1, Qt::FlatCap}};
    for (const auto& c : cases) {
        surface.Clear();
        line->SetWidth(c.emu);
        backend.DrawLine(0, 0, 10, 10, c.provider ? &chart : nullptr, lineFill.get(), line.get());
        ASSERT_EQ(Records().size(), 1u);
        EXPECT_EQ(Records()[0].Pen.Width, c.width) << c.emu;
        EXPECT_EQ(Records()[0].Pen.Cap, c.cap) << c.emu;
    }
}

TEST_F(ChartBackendTest, MarkersFollowTheirHalfSize)
{
    // One marker drawn around (50, 50), with the operations expected in drawing order and the
    // bounds of the first figure.
    struct Case {
        TssMarkerSymbol symbol;
        float half;
        bool fillIsDefault;
        std::vector<QString> operations;
        QRectF firstRect;
    };
    // A half size of 3.4 counts as 3, giving a circle from 47 to 53. Dashes do not scale evenly:
    // 3.4 gives 6 by 2, but 25 gives 50 by 10. A dot starts at the centre and extends only to the
    // right. With a default fill the plus loses its box and keeps just its two strokes, the
    // vertical one first.
    const Case cases[] = {
        {TssMarkerSymbol::Circle, 3.4f, false, {"FillEllipse", "DrawEllipse"}, QRectF(47, 47, 6, 6)},
        {TssMarkerSymbol::Dash, 3.4f, false, {"FillRectangle", "DrawRectangle"}, QRectF(47, 49, 6, 2)},
        {TssMarkerSymbol::Dash, 25, false, {"FillRectangle", "DrawRectangle"}, QRectF(25, 45, 50, 10)},
        {TssMarkerSymbol::Dot, 3.4f, false, {"FillRectangle", "DrawRectangle"}, QRectF(50, 49, 3, 2)},
        {TssMarkerSymbol::Plus, 3.4f, false, {"FillRectangle", "DrawRectangle", "DrawLine", "DrawLine"}, QRectF(47, 47, 6, 6)},
        {TssMarkerSymbol::Plus, 3.4f, true, {"DrawLine", "DrawLine"}, QRectF(50, 47, 0, 6)},
        {TssMarkerSymbol::Star, 4, true, {"DrawLine", "DrawLine", "DrawLine"}, QRectF(46, 46, 8, 8)},
        {TssMarkerSymbol::Triangle, 4, false, {"FillPolygon", "DrawPolygon"}, QRectF(46, 46, 8, 8)},
        {TssMarkerSymbol::Picture, 4, false, {}, QRectF()},
        {TssMarkerSymbol::None, 4, false, {}, QRectF()},
    };
    for (const Case& c : cases) {
        surface.Clear();
        const bool drawn = backend.DrawMarker(c.symbol, 50, 50, c.half, nullptr, fill.get(), lineFill.get(), line.get(),
                                              c.fillIsDefault, false);
        SCOPED_TRACE(ToText(c.symbol).toStdString() + " " + std::to_string(c.half));
        // The return value has to agree with the records: symbols that draw nothing report false.
        EXPECT_EQ(drawn, !c.operations.empty());
        std::vector<QString> operations;
        for (const TssChartRecord& r : Records())
            operations.push_back(r.Figure.Operation);
        EXPECT_EQ(operations, c.operations);
        // Picture and None leave no records, and there is no first one to look at.
        if (!Records().empty()) {
            const TssChartRecord& r = Records().front();
            // Lines and polygons carry points and a null rectangle, so their bounds come from the
            // points. The upright stroke of a plus gives a box of width 0 and height 6.
            EXPECT_EQ(r.Figure.Rect.isNull() ? r.Figure.Points.boundingRect() : r.Figure.Rect, c.firstRect);
        }
    }
}

TEST_F(ChartBackendTest, RotatedTextTurnsAboutItsCentre)
{
    const QFont font = TssChartBackendGdip::CreateFont(nullptr, 1.0);
    EXPECT_EQ(font.pixelSize(), 13);
    // Angles are in 60000ths of a degree: 2700000 is 45 degrees and 5400000 is 90.
    for (int rotation : {0, 2700000, -2700000, 5400000, -5400000}) {
        surface.Clear();
        // The box's own centre, (40 + 20 / 2, 40 + 10 / 2), is the same (50, 45) that is passed as
        // the turning point.
        backend.DrawRotatedText(QStringLiteral("Total"), QRectF(40, 40, 20, 10), Qt::AlignCenter, font,
                                QBrush(Qt::black), rotation, 50, 45, nullptr, nullptr, nullptr);
        ASSERT_EQ(Records().size(), 1u);
        const TssChartRecord& r = Records()[0];
        // The layout's centre lands on (50, 45) whatever the angle.
        EXPECT_NEAR(r.Transform.map(r.Figure.Rect.center()).x(), 50, 1e-9) << rotation;
        EXPECT_NEAR(r.Transform.map(r.Figure.Rect.center()).y(), 45, 1e-9) << rotation;
        // Positive DrawingML angles turn clockwise on screen (y down).
        if (rotation == 5400000)
            EXPECT_NEAR(r.Transform.map(QPointF(1, 0)).y() - r.Transform.map(QPointF(0, 0)).y(), 1, 1e-9);
    }
}

// Pixel probes on the painter surface where a fault would hide.
TEST_F(ChartBackendTest, PainterSurfaceProbes)
{
    // The vocabulary is shared by the whole process, and another test may already have set it up.
    if (!TChartPatternVocabulary::IsInitialized())
        TChartPatternVocabulary::Initialize();
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TssChartPainterSurface painterSurface(painter);
    TssChartBackendGdip onImage;
    onImage.BeginDraw(painterSurface);
    // An 8-pixel double line: bands at the edges, a gap in the middle.
    TssShapeLineStyle dbl(&chart);
    // 6 points are 76200 EMU, or 8 pixels at 96 per inch. Centred on y = 10, the line covers y = 6
    // to 14.
    dbl.SetWidth(6 * 12700);
    dbl.SetCompound(TssCompoundLine::Double);
    dbl.SetCap(TssLineCap::Flat);
    onImage.DrawLine(10, 10, 110, 10, nullptr, lineFill.get(), &dbl);
    // A horizontal hatch: its first row foreground, the next background.
    TssPatternFill hatch(&chart);
    hatch.SetHatchStyle(0);
    hatch.Foreground().SetColor(RGBToColor(0, 0, 0));
    hatch.Background().SetColor(RGBToColor(0, 255, 0));
    // The rectangle's corner is at multiples of 8, so the hatch's first row falls on y = 24
    // whether the pattern is counted from the image's origin or from the rectangle.
    onImage.DrawRectangle(TRect{16, 24, 48, 40}, nullptr, &hatch, nullptr, nullptr, false);
    // The backend finishes first, while the painter under its surface is still active; the painter
    // ends before any pixel is read.
    onImage.EndDraw();
    painter.end();
    // Rows 7 and 12 lie in the two bands of the double line, and row 10 in the gap shows the white
    // image through.
    EXPECT_EQ(QColor(image.pixel(50, 7)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(50, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(50, 12)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(20, 24)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(image.pixel(20, 25)), QColor(0, 255, 0));
    // Row 32 is 8 below the first one, so the hatch has started over.
    EXPECT_EQ(QColor(image.pixel(20, 32)), QColor(0, 0, 0));
}

} // namespace
