// The brushes and pens the backend draws with, made from the chart model's
// fills and lines: gradients by kind and stops, pens by width, zoom, provider,
// dashes and compound bands.

#include "spreadsheet/paint/charts/ssChartBrushes.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QImage>
#include <QLinearGradient>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class ChartBrushesTest : public ::testing::Test {
protected:
    ChartBrushesTest()
    {
        if (!TChartPatternVocabulary::IsInitialized())
            TChartPatternVocabulary::Initialize();
        SetScreenPixelsPerInch(96);
    }

    // The first element of a fragment written with the "a" and "c" prefixes.
    static std::unique_ptr<TssColorXmlElement> Parse(const QString& fragment)
    {
        QString text = fragment;
        const int end = int(text.indexOf(QRegularExpression(QStringLiteral("[ />]"))));
        text.insert(end, QStringLiteral(" xmlns:c=\"urn:c\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\""));
        return TssColorXmlElement::Parse(text.toUtf8());
    }
    std::unique_ptr<TssShapeProperties> ReadSpPr(const QString& fragment)
    {
        auto properties = std::make_unique<TssShapeProperties>(&chart);
        properties->LoadFromXml(*Parse(fragment));
        return properties;
    }

    TssChart chart;
};

TEST_F(ChartBrushesTest, GradientStopsAndBrushes)
{
    auto read = [this](const char* fragment) {
        auto fill = ReadFillElement(&chart, *Parse(QString::fromUtf8(fragment)));
        return std::unique_ptr<TssGradientFill>(static_cast<TssGradientFill*>(fill.release()));
    };
    // Stops at 20 % and 80 % gain copies at 0 % and 100 %.
    auto inner = read(R"(<a:gradFill><a:gsLst><a:gs pos="80000"><a:srgbClr val="FFFFFF"/></a:gs><a:gs pos="20000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst><a:lin ang="5400000"/></a:gradFill>)");
    ASSERT_EQ(inner->Stops().size(), 4u);
    EXPECT_EQ(inner->Stops()[0].Position, 0);
    EXPECT_EQ(inner->Stops()[0].Color.GetARGB(), 0xFF0000FFu);
    EXPECT_EQ(inner->Stops()[3].Position, 100000);
    EXPECT_EQ(inner->Stops()[3].Color.GetARGB(), 0xFFFFFFFFu);
    // "ang" 5400000 runs top to bottom.
    TssChartBrush brush;
    ASSERT_TRUE(CreateFillBrush(*inner, QRect(0, 0, 100, 50), nullptr, brush));
    const auto* g = static_cast<const QLinearGradient*>(brush.Brush.gradient());
    EXPECT_NEAR(g->start().x(), g->finalStop().x(), 1e-9);
    EXPECT_LT(g->start().y(), g->finalStop().y());
    // One stop is read and written, and draws nothing.
    auto one = read(R"(<a:gradFill><a:gsLst><a:gs pos="50000"><a:srgbClr val="FF0000"/></a:gs></a:gsLst><a:lin ang="0"/></a:gradFill>)");
    EXPECT_EQ(one->Stops().size(), 3u);
    auto single = read(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:gradFill>)");
    EXPECT_FALSE(CreateFillBrush(*single, QRect(0, 0, 10, 10), nullptr, brush));
    // A shape path gradient without an outline draws nothing; an empty tile rectangle neither.
    auto shape = read(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr val="00FF00"/></a:gs></a:gsLst><a:path path="shape"/></a:gradFill>)");
    EXPECT_TRUE(shape->NeedsShapePath());
    EXPECT_FALSE(CreateFillBrush(*shape, QRect(0, 0, 10, 10), nullptr, brush));
    EXPECT_FALSE(CreateFillBrush(*inner, QRect(0, 0, 0, 10), nullptr, brush));
    // Path gradients put the first stop at the centre and the last on the edge.
    auto rect = read(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr val="00FF00"/></a:gs></a:gsLst><a:path path="rect"/></a:gradFill>)");
    ASSERT_TRUE(CreateFillBrush(*rect, QRect(0, 0, 41, 21), nullptr, brush));
    const QImage image = brush.Brush.textureImage();
    auto near = [](QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) < 32 && std::abs(qGreen(a) - qGreen(b)) < 32; };
    EXPECT_TRUE(near(image.pixel(20, 10), qRgb(255, 0, 0)));
    EXPECT_TRUE(near(image.pixel(0, 10), qRgb(0, 255, 0)));
    auto circle = read(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr val="00FF00"/></a:gs></a:gsLst><a:path path="circle"/></a:gradFill>)");
    ASSERT_TRUE(CreateFillBrush(*circle, QRect(0, 0, 40, 20), nullptr, brush));
    EXPECT_EQ(brush.Brush.gradient()->stops().front().second, QColor(255, 0, 0));
}

TEST_F(ChartBrushesTest, PensFromLineWidthsAndProviders)
{
    struct TProvider : IDefaultBorderStyleProvider {
        float GetDefaultBorderWidth() override { return 0.75f; }
        TssLineCap GetDefaultBorderCap() override { return TssLineCap::Square; }
    } provider;
    const struct {
        std::int32_t emu;
        double zoom;
        bool withProvider;
        double pixels;
    } cases[] = {
        {12700, 1, false, 1}, {25400, 1, false, 2}, {0, 1, true, 1}, {0, 4, true, 4}, {MaxLineWidthEmu, 1, false, 2112},
    };
    for (const auto& c : cases) {
        chart.SetZoom(c.zoom);
        TssShapeLineStyle line(&chart);
        line.SetWidth(c.emu);
        TssChartPen pen;
        ASSERT_TRUE(CreateLinePen(line, c.withProvider ? &provider : nullptr, QBrush(Qt::red), pen));
        EXPECT_EQ(pen.Width, c.pixels) << c.emu << " " << c.zoom;
    }
    chart.SetZoom(1);
    // Dashes in pen widths with the cap's dash cap; no pen without a brush.
    TssShapeLineStyle line(&chart);
    line.SetDash(TssPresetDash::LargeDashDot);
    line.SetCap(TssLineCap::Round);
    line.SetCompound(TssCompoundLine::ThickThin);
    TssChartPen pen;
    ASSERT_TRUE(CreateLinePen(line, nullptr, QBrush(Qt::red), pen));
    EXPECT_EQ(pen.Dashes, (std::vector<double>{8, 3, 1, 3}));
    EXPECT_EQ(pen.DashCap, Qt::RoundCap);
    EXPECT_EQ(pen.Compound, (std::vector<double>{0, 0.5, 0.75, 1}));
    EXPECT_FALSE(CreateLinePen(line, nullptr, QBrush(), pen));
    // A huge width in the file is bounded at 1,584 points.
    auto huge = ReadSpPr(QStringLiteral(R"(<c:spPr><a:ln w="2000000000"/></c:spPr>)"));
    EXPECT_EQ(huge->Line()->Width(), MaxLineWidthEmu);
}

} // namespace
