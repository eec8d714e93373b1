// Golden images of what the chart backend draws on QPainter: hatches,
// dashes, compound lines, caps and line ends, gradients and the shaded
// bubble, pictures stretched and tiled with alpha, every marker symbol, pies
// and ring sectors, and texts turned at 0, +-45 and +-90 degrees. Each picture
// is painted twice: painting must repeat to the pixel. The goldens are
// rewritten only by make_goldens.sh, and looked at before committing.

#include "spreadsheet/paint/charts/ssChartBackend.h"
#include "spreadsheet/paint/charts/ssChartPainterSurface.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "support/spreadsheet/GoldenImage.h"

#include <QBuffer>
#include <QPainter>

#include <functional>
#include <numbers>

#include <gtest/gtest.h>

namespace {

// Calls the drawing backend directly, with styles made by hand or read from short XML fragments,
// and so needs no worksheet or plot area. Each test hands Check a painting callback; Check runs it
// on two fresh canvases, compares them with each other and then the first with the stored image.
// The callbacks own their fills and lines through smart pointers and lend the backend raw ones for
// each call. The single chart serves as the context of those styles and is shared by both runs.
// Positions are worked out by hand to fit the canvas size given to Check.
const QString kChartGoldens = QStringLiteral(HX_TEST_DATA_DIR "/goldens");
constexpr double kPi = std::numbers::pi;

class ChartGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::PrepareGoldenPainting();
        if (!hxtest::LiberationFontsInstalled())
            GTEST_SKIP() << "the Liberation fonts are not installed";
        if (!TChartPatternVocabulary::IsInitialized())
            TChartPatternVocabulary::Initialize();
        SetScreenPixelsPerInch(96);
        chart.SetLogSink([](int, const QString&) {});
    }

    // The callback runs twice, so it must not carry anything over from the first run; counters,
    // angles and styles therefore belong inside it.
    void Check(const QString& name, int width, int height, const std::function<void(TssChartBackendGdip&)>& paint)
    {
        auto once = [&] {
            QImage image = hxtest::GoldenCanvas(width, height);
            QPainter painter(&image);
            TssChartPainterSurface surface(painter);
            TssChartBackendGdip backend;
            // The painting has to lie between BeginDraw, which gives the backend its surface, and
            // EndDraw. Both the surface and the backend are new for each run, so nothing cached in
            // them can pass from the first picture to the second.
            backend.BeginDraw(surface);
            paint(backend);
            backend.EndDraw();
            // The returned image is made before the locals are destroyed, so the painter is ended
            // by hand to have finished with the image by then.
            painter.end();
            return image;
        };
        const QImage first = once();
        EXPECT_EQ(first, once()) << name.toStdString() << ": painting is not repeatable";
        EXPECT_TRUE(hxtest::MatchesGolden(first, kChartGoldens, name));
    }

    std::unique_ptr<TssShapeFillStyle> Solid(int r, int g, int b)
    {
        return TssSolidFill::CreateFromColor(&chart, RGBToColor(r, g, b));
    }
    // Takes one element written without a namespace prefix. The parsed tree lives only until the
    // end of the statement.
    std::unique_ptr<TssShapeFillStyle> Fill(const QString& xml)
    {
        return ReadFillElement(&chart, *TssColorXmlElement::Parse(xml.toUtf8()));
    }
    // A bare "<ln/>" gives a line with nothing set, which the tests use where the outline's own
    // look does not matter.
    std::unique_ptr<TssShapeLineStyle> Line(const QString& xml)
    {
        auto line = std::make_unique<TssShapeLineStyle>(&chart);
        line->LoadFromXml(*TssColorXmlElement::Parse(xml.toUtf8()));
        return line;
    }

    TssChart chart;
};

// A 16 x 16 picture in four coloured quarters, its top left quarter half transparent.
QByteArray QuarterPicture()
{
    // This format keeps colour and alpha separate, so the red of 220 is stored as it stands beside
    // its alpha of 128 out of 255.
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? (y < 8 ? qRgba(220, 0, 0, 128) : qRgb(0, 150, 0)) : (y < 8 ? qRgb(0, 0, 220) : qRgb(240, 200, 0)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG loses nothing and keeps the alpha, so the half transparent quarter survives the
    // encoding. The buffer has to be open for writing before this call.
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ChartGoldenTest, Hatches)
{
    // Nine columns and six rows of 24-pixel squares, 28 pixels apart, with a margin of 4 make a
    // canvas of 256 by 172.
    Check(QStringLiteral("chart_hatches"), 9 * 28 + 4, 6 * 28 + 4, [this](TssChartBackendGdip& backend) {
        for (int style = 0; style < 53; ++style) {
            TssPatternFill hatch(&chart);
            hatch.SetHatchStyle(style);
            hatch.Foreground().SetColor(RGBToColor(20, 40, 120));
            hatch.Background().SetColor(RGBToColor(255, 250, 210));
            // Row and column come from the style number: style 52 is in column 7 of row 5, at x =
            // 4 + 196 = 200 and y = 4 + 140 = 144. The last square of the sixth row stays empty.
            const int x = 4 + (style % 9) * 28;
            const int y = 4 + (style / 9) * 28;
            backend.DrawRectangle(TRect{x, y, x + 24, y + 24}, nullptr, &hatch, nullptr, nullptr, false);
        }
    });
}

TEST_F(ChartGoldenTest, DashesCompoundsCapsAndLineEnds)
{
    Check(QStringLiteral("chart_lines"), 420, 330, [this](TssChartBackendGdip& backend) {
        auto ink = Solid(30, 30, 30);
        const char* dashes[] = {"solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot", "lgDashDotDot",
                                "sysDash", "sysDot", "sysDashDot", "sysDashDotDot"};
        for (int i = 0; i < 11; ++i) {
            // 25400 EMU are 2 points. Dash lengths are counted in pen widths, so a change of the
            // width would change the whole pattern.
            auto line = Line(QStringLiteral(R"(<ln w="25400"><prstDash val="%1"/></ln>)").arg(QLatin1String(dashes[i])));
            backend.DrawLine(10, 10 + i * 12, 190, 10 + i * 12, nullptr, ink.get(), line.get());
        }
        const char* compounds[] = {"sng", "dbl", "thickThin", "thinThick", "tri"};
        for (int i = 0; i < 5; ++i) {
            // 114300 EMU are 9 points or 12 pixels, wide enough to tell the bands apart:
            // "thickThin" has its bands at 0 to 6 and 9 to 12 pixels. The lines are 24 pixels
            // apart, which leaves 12 between neighbours.
            auto line = Line(QStringLiteral(R"(<ln w="114300" cmpd="%1" cap="flat"/>)").arg(QLatin1String(compounds[i])));
            backend.DrawLine(220, 14 + i * 24, 400, 14 + i * 24, nullptr, ink.get(), line.get());
        }
        const char* caps[] = {"flat", "sq", "rnd"};
        auto blue = Solid(40, 90, 200);
        for (int i = 0; i < 3; ++i) {
            // At 152400 EMU, or 16 pixels, the caps are easy to compare: a flat one stops at the
            // end point, while a square or round one goes 8 pixels beyond it.
            auto line = Line(QStringLiteral(R"(<ln w="152400" cap="%1"/>)").arg(QLatin1String(caps[i])));
            backend.DrawLine(30 + i * 50, 160, 30 + i * 50, 220, nullptr, blue.get(), line.get());
        }
        const char* ends[] = {"none", "arrow", "diamond", "oval", "stealth", "triangle"};
        const char* sizes[] = {"sm", "med", "lg"};
        for (int i = 0; i < 6; ++i) {
            for (int s = 0; s < 3; ++s) {
                // Both ends get the same type, with the same size word for length and width, so
                // each line shows its decoration in two opposite directions.
                auto line = Line(QStringLiteral(R"(<ln w="28575"><headEnd type="%1" len="%2" w="%2"/><tailEnd type="%1" len="%2" w="%2"/></ln>)")
                                     .arg(QLatin1String(ends[i]), QLatin1String(sizes[s])));
                const int y = 150 + i * 28;
                // The middle size starts 10 pixels lower than it ends, which shows that the
                // decorations turn with the line; the other two sizes are drawn level.
                backend.DrawLine(190 + s * 75, y + (s == 1 ? 10 : 0), 250 + s * 75, y, nullptr, ink.get(), line.get());
            }
        }
        // An inset outline stays inside its rectangle; the plain one straddles it.
        auto inset = Line(QStringLiteral(R"(<ln w="76200" algn="in"/>)"));
        // 76200 EMU are 8 pixels. Around x = 100 the centred outline covers 96 to 104, while the
        // inset one, whose rectangle starts at x = 20, covers 20 to 28.
        auto centred = Line(QStringLiteral(R"(<ln w="76200"/>)"));
        auto red = Solid(200, 30, 30);
        backend.DrawRectangle(TRect{20, 250, 80, 310}, nullptr, nullptr, red.get(), inset.get(), false);
        backend.DrawRectangle(TRect{100, 250, 160, 310}, nullptr, nullptr, red.get(), centred.get(), false);
    });
}

TEST_F(ChartGoldenTest, GradientsAndShadedBubbles)
{
    Check(QStringLiteral("chart_gradients"), 420, 190, [this](TssChartBackendGdip& backend) {
        const QString stops2 = QStringLiteral(R"(<gsLst><gs pos="0"><srgbClr val="1F4E9A"/></gs><gs pos="100000"><srgbClr val="FFFFFF"/></gs></gsLst>)");
        // These stops begin at 20 and end at 80 percent; reading adds copies of the outer colours
        // at 0 and 100 percent, so the edges of the boxes are filled too.
        const QString stops3 = QStringLiteral(R"(<gsLst><gs pos="20000"><srgbClr val="C00000"/></gs><gs pos="50000"><srgbClr val="FFD000"/></gs><gs pos="80000"><srgbClr val="00A050"/></gs></gsLst>)");
        // Linear angles are in 60,000ths of a degree and run clockwise: 0 goes left to right,
        // 5400000 top to bottom, and 2700000 is 45 degrees. The fourth fill takes 50 percent off
        // the tile's right side, so its gradient spans half the box and then repeats.
        const QString fills[] = {
            QStringLiteral("<gradFill>%1<lin ang=\"0\"/></gradFill>").arg(stops2),
            QStringLiteral("<gradFill>%1<lin ang=\"5400000\"/></gradFill>").arg(stops2),
            QStringLiteral("<gradFill>%1<lin ang=\"2700000\" scaled=\"1\"/></gradFill>").arg(stops3),
            QStringLiteral("<gradFill>%1<lin ang=\"0\"/><tileRect r=\"50000\"/></gradFill>").arg(stops3),
            QStringLiteral("<gradFill>%1<path path=\"circle\"/></gradFill>").arg(stops2),
            QStringLiteral("<gradFill>%1<path path=\"rect\"/></gradFill>").arg(stops3),
        };
        auto edge = Solid(0, 0, 0);
        auto line = Line(QStringLiteral("<ln/>"));
        for (int i = 0; i < 6; ++i) {
            auto fill = Fill(fills[i]);
            const int x = 10 + i * 68;
            backend.DrawRectangle(TRect{x, 10, x + 60, 70}, nullptr, fill.get(), edge.get(), line.get(), false);
        }
        auto shape = Fill(QStringLiteral("<gradFill>%1<path path=\"shape\"/></gradFill>").arg(stops2));
        // A gradient of the "shape" kind needs an outline to follow, so it is shown on a polygon.
        // The rectangle passed along is the triangle's bounding box: x from 20 to 100 and y from
        // 90 to 170.
        backend.DrawPolygon({QPointF(20, 170), QPointF(60, 90), QPointF(100, 170)}, nullptr, QRect(20, 90, 80, 80),
                            shape.get(), edge.get(), line.get());
        const int colours[][3] = {{68, 114, 196}, {237, 125, 49}, {112, 173, 71}};
        for (int i = 0; i < 3; ++i) {
            auto ball = Solid(colours[i][0], colours[i][1], colours[i][2]);
            // The outline gets a fill that paints nothing, so the edge of the ball shows its
            // shading alone.
            auto none = std::make_unique<TssNoFill>(&chart);
            const int d = 40 + i * 15;
            // Multiplying before dividing keeps the integer height right: a width of 55 gives 440
            // / 10 = 44, whereas 8 / 10 taken first would be 0.
            backend.DrawEllipse(TRect{130 + i * 90, 100, 130 + i * 90 + d, 100 + d * 8 / 10}, nullptr, ball.get(),
                                none.get(), line.get(), true);
        }
    });
}

TEST_F(ChartGoldenTest, PicturesStretchedAndTiled)
{
    Check(QStringLiteral("chart_pictures"), 330, 90, [this](TssChartBackendGdip& backend) {
        const QByteArray picture = QuarterPicture();
        // One scale serves both directions, and the offsets stay at zero. The scale is in
        // thousandths of a percent, so 150000 is one and a half times the size.
        auto make = [&](bool stretch, std::int32_t sx, TssTileFlip flip, std::int32_t alpha) {
            auto fill = std::make_unique<TssBlipFill>(&chart);
            fill->SetPicture(picture);
            fill->SetStretch(stretch);
            fill->SetTile(sx, sx, 0, 0, flip);
            fill->SetAlphaAmount(alpha);
            return fill;
        };
        // The order is the order on the canvas: stretched, tiled, tiled larger and mirrored both
        // ways, tiled with a horizontal mirror and alpha, and stretched with alpha.
        std::unique_ptr<TssBlipFill> fills[] = {make(true, 0, TssTileFlip::None, 0),
                                                make(false, 0, TssTileFlip::None, 0),
                                                make(false, 150000, TssTileFlip::XY, 0),
                                                make(false, 0, TssTileFlip::X, 50000),
                                                make(true, 0, TssTileFlip::None, 40000)};
        auto edge = Solid(0, 0, 0);
        auto line = Line(QStringLiteral("<ln/>"));
        for (int i = 0; i < 5; ++i) {
            const int x = 10 + i * 64;
            backend.DrawRectangle(TRect{x, 10, x + 56, 80}, nullptr, fills[i].get(), edge.get(), line.get(), false);
        }
    });
}

TEST_F(ChartGoldenTest, EveryMarkerSymbol)
{
    // The width has room for 12 columns of 30 pixels, the last centred at 350. One more symbol
    // would be centred at 380, outside the 370 pixels, so a longer enumeration needs a wider
    // canvas and a new golden.
    Check(QStringLiteral("chart_markers"), 12 * 30 + 10, 100, [this](TssChartBackendGdip& backend) {
        auto fill = Solid(255, 192, 0);
        auto edge = Solid(40, 40, 120);
        auto line = Line(QStringLiteral("<ln w=\"9525\"/>"));
        auto picture = std::make_unique<TssBlipFill>(&chart);
        picture->SetPicture(QuarterPicture());
        // Relies on the symbols being numbered from 0 without gaps and on X being the last one.
        for (int s = 0; s <= int(TssMarkerSymbol::X); ++s) {
            const auto symbol = TssMarkerSymbol(s);
            const int cx = 20 + s * 30;
            // The picture symbol gets the picture as its fill, and the other symbols share the
            // solid one.
            TssShapeFillStyle* markerFill = symbol == TssMarkerSymbol::Picture ? picture.get() : fill.get();
            // The three rows differ in size and in the two flags at the end, and the first also
            // tries a size that is not a whole number.
            backend.DrawMarker(symbol, cx, 20, 3.4f, &chart, markerFill, edge.get(), line.get(), false, false);
            backend.DrawMarker(symbol, cx, 55, 9, &chart, markerFill, edge.get(), line.get(), false, true);
            backend.DrawMarker(symbol, cx, 85, 9, &chart, markerFill, edge.get(), line.get(), true, true);
        }
    });
}

TEST_F(ChartGoldenTest, PiesRingSectorsAndTurnedTexts)
{
    Check(QStringLiteral("chart_rings_texts"), 460, 200, [this](TssChartBackendGdip& backend) {
        const int colours[][3] = {{68, 114, 196}, {237, 125, 49}, {165, 165, 165}, {255, 192, 0}};
        // The sweeps are 90, 60, 120 and 90 degrees, 360 together, so the last sector meets the
        // first without a gap or an overlap.
        const double sweeps[] = {kPi / 2, kPi / 3, kPi * 2 / 3, kPi / 2};
        auto white = Solid(255, 255, 255);
        auto line = Line(QStringLiteral("<ln w=\"19050\"/>"));
        // Set inside the callback, so the second painting starts from the same angle as the first.
        double start = kPi / 2;
        for (int i = 0; i < 4; ++i) {
            auto fill = Solid(colours[i][0], colours[i][1], colours[i][2]);
            // The inner rectangle comes before the outer one. Both are centred on 80, 80, with
            // radii of 30 and 60, which gives a ring of even width.
            backend.DrawRingSector(TRect{50, 50, 110, 110}, TRect{20, 20, 140, 140}, start, -sweeps[i], nullptr,
                                   fill.get(), white.get(), line.get());
            // TRect takes two corners but QRect a corner and a size, so both describe the same box
            // of 120 by 120 pixels.
            backend.DrawPie(TRect{160, 20, 280, 140}, nullptr, start, -sweeps[i], fill.get(), white.get(), line.get(),
                            QRect(160, 20, 120, 120));
            // Follows the negative sweeps: the sectors start at 90, 0, -60 and -180 degrees, and
            // the last ends at -270, which is 90 again.
            start -= sweeps[i];
        }
        const int angles[] = {0, 2700000, -2700000, 5400000, -5400000};
        TssChartFont calibri(1000);
        TssChartFont liberation(1000);
        liberation.SetTypeface(QStringLiteral("Liberation Sans"));
        auto box = Solid(230, 240, 255);
        auto boxLine = Line(QStringLiteral("<ln/>"));
        auto boxEdge = Solid(120, 120, 160);
        for (int i = 0; i < 5; ++i) {
            // Three columns and two rows; the boxes are 50 pixels wide and 55 apart, so the fifth
            // text is centred at x = 375 and y = 130.
            const double x = 320 + (i % 3) * 55;
            const double y = 40 + (i / 3) * 90;
            // Odd indexes take the named typeface and even ones the font left as it was
            // constructed, so 45 and 90 degrees use the first, and 0, -45 and -90 the second.
            const QFont font = (i % 2 ? liberation : calibri).CreateFont(1.0);
            // The point passed after the angle is the centre of the text's box, so each box turns
            // on the spot.
            backend.DrawRotatedText(QStringLiteral("Série %1").arg(i + 1), QRectF(x - 25, y - 9, 50, 18),
                                    Qt::AlignCenter, font, QBrush(Qt::black), angles[i], x, y, box.get(),
                                    boxEdge.get(), boxLine.get());
        }
        const QFont small = liberation.CreateFont(1.0);
        // Here the point 150, 195 lies outside the text's box, whose centre is 190, 168, unlike in
        // the calls above, where the two coincide.
        backend.DrawBoxedText(QStringLiteral("Axis"), QRectF(170, 160, 40, 16), Qt::AlignCenter, small,
                              QBrush(Qt::darkBlue), -5400000, 150, 195, nullptr);
    });
}

} // namespace
