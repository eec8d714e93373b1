// Previews of conditional-format rules drawn through the canvas wrapper.

#include "spreadsheet/paint/ssMFCRuleSample.h"

#include "common/base/HxException.h"
#include "support/spreadsheet/TestWorkbook.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "support/spreadsheet/GoldenImage.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Colours hold red in the lowest byte and blue in the highest, the reverse of the usual RRGGBB
// order: 0x0000FF is red, 0xFF0000 is blue, and 0x00FFFF is red plus green, so yellow.
constexpr TssColor kSampleRed = 0x0000FF;
constexpr TssColor kSampleGreen = 0x00FF00;
constexpr TssColor kBlue = 0xFF0000;
constexpr TssColor kSampleYellow = 0x00FFFF;

class MFCRuleSampleTest : public ::testing::Test {
protected:
    MFCRuleSampleTest() : sheet(tw.AddSheet(QStringLiteral("Data"))), format(sheet)
    {
        hxtest::PrepareGoldenPainting();
    }

    // Paints one rule on a mid-grey canvas, so a pixel that is still 0x80 in each channel shows
    // where nothing was drawn. The rectangle ends at width - 1 and height - 1: the default 100 by
    // 24 image gives (0, 0, 99, 23). An exception from the drawing passes through to the test.
    QImage Paint(const TssMFCRule& rule, int width = 100, int height = 24)
    {
        QImage image = hxtest::GoldenCanvas(width, height, QColor(0x80, 0x80, 0x80));
        QPainter painter(&image);
        TssCanvasWrapper canvas;
        canvas.SelectFontHandle(hxtest::GoldenFont(13));
        canvas.Attach(&painter);
        DrawMFCRuleSample(canvas, rule, MakeRect(0, 0, width - 1, height - 1));
        painter.end();
        return image;
    }

    // The colours get the numbers 0, 1, 2 and so on as thresholds, so the second of three lies
    // exactly halfway. Each call adds another rule to the shared format.
    TssMFCRuleColorScale* Scale(std::initializer_list<TssColor> colors)
    {
        auto* scale = format.AddRule<TssMFCRuleColorScale>();
        double x = 0;
        for (TssColor c : colors)
            scale->AddThreshold(mvNum, x++, c);
        return scale;
    }

    // Members are initialised in this order: the workbook has to exist before it hands out the
    // sheet, and the sheet before the format is built on it.
    TestWorkbook tw;
    TssSheet* sheet;
    TssMFC format;
};

// Exact comparison, fit for flat fills; gradients go through Near instead.
TssColor At(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// Gradients are sampled at pixel centres: the ends are a step away from their colour.
::testing::AssertionResult Near(const QImage& image, int x, int y, TssColor expected, int tolerance = 8)
{
    // Each channel has to be within the tolerance by itself; a large error in one is not evened
    // out by the others.
    const QColor c = image.pixelColor(x, y);
    const QColor e = ToQColor(expected);
    if (std::abs(c.red() - e.red()) <= tolerance && std::abs(c.green() - e.green()) <= tolerance &&
        std::abs(c.blue() - e.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.name().toStdString() << " at " << x << " instead of "
                                         << e.name().toStdString();
}

TEST_F(MFCRuleSampleTest, ClassicRuleFillsWithItsPatternAndWritesInItsFontColour)
{
    auto* rule = format.AddRule<TssMFCRuleClassic>();
    rule->Style.SetBackColor(kSampleYellow);
    rule->Style.SetFontColor(kSampleRed);
    const QImage image = Paint(*rule);
    EXPECT_EQ(At(image, 0, 0), kSampleYellow);
    EXPECT_EQ(At(image, 99, 23), kSampleYellow);
    // Red ink over yellow: the green channel drops, red stays.
    int ink = 0;
    // Full red ink has green 0 and the yellow behind it 255, so a smoothed edge pixel counts once
    // ink covers more than about half of it. Bare canvas has red 128 and fails the second
    // condition.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y).green() < 128 && image.pixelColor(x, y).red() > 200 ? 1 : 0;
    EXPECT_GT(ink, 30) << "no sample text in the font colour";

    // A pattern without colours: black pattern pixels on a white background.
    auto* plain = format.AddRule<TssMFCRuleClassic>();
    plain->Style.SetPatternType(fsDarkVertical);
    const QImage patterned = Paint(*plain);
    // Read from the left, the row's first bit is 0 and its second is 1, hence a black pixel next
    // to a white one.
    EXPECT_EQ(At(patterned, 0, 0), ssBlack); // row bits 66: 0 bits are the pattern's
    EXPECT_EQ(At(patterned, 1, 0), 0xFFFFFFu);
}

TEST_F(MFCRuleSampleTest, IconSetDrawsOneIconPerFifthHighestFirst)
{
    auto* icons = format.AddRule<TssMFCRuleIconSet>();
    icons->IconSet = 0; // three arrows
    for (double x : {0.0, 33.0, 67.0})
        icons->AddThreshold(mvPercent, x);
    const QImage image = Paint(*icons);
    const TssColor grey = FromQColor(QColor(0x80, 0x80, 0x80));
    // Counts the pixels in columns left to right - 1 that differ from the bare canvas, over the 24
    // rows that Paint uses by default.
    auto painted = [&](int left, int right) {
        int n = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = left; x < right; ++x)
                n += At(image, x, y) != grey ? 1 : 0;
        return n;
    };
    // The rectangle is 99 pixels wide: fifths of 19, icons of 16 from 1 pixel in.
    for (int fifth = 0; fifth < 3; ++fifth) {
        // For fifth 1 the icon may fill columns 20 to 35. Column 19 before it and columns 36 to 38
        // after it must stay bare; 38 is already the first column of the next fifth.
        EXPECT_GT(painted(fifth * 19 + 1, fifth * 19 + 17), 20) << fifth;
        EXPECT_EQ(painted(fifth * 19, fifth * 19 + 1), 0) << fifth;
        EXPECT_EQ(painted(fifth * 19 + 17, fifth * 19 + 20), 0) << fifth;
    }
    // Three icons use up 3 * 19 = 57 columns, so the last two fifths stay empty.
    EXPECT_EQ(painted(57, 100), 0);
}

TEST_F(MFCRuleSampleTest, DataBarReachesThreeQuarters)
{
    auto* bar = format.AddRule<TssMFCRuleDataBar>();
    bar->FillColor = kBlue;
    // A flat fill lets the pixels be compared exactly with the bar's colour.
    bar->Gradient = false;
    // A 102-pixel cell has a 100-pixel bar area starting 1 pixel in.
    const QImage image = Paint(*bar, 103, 24);
    EXPECT_EQ(At(image, 1, 12), kBlue);
    // Three quarters of 100 pixels is 75, and from column 1 that makes 75 the last blue column and
    // 76 the first one past the bar.
    EXPECT_EQ(At(image, 75, 12), kBlue);
    EXPECT_NE(At(image, 76, 12), kBlue);
}

TEST_F(MFCRuleSampleTest, ColourScalesRunAcrossTheRectangle)
{
    const QImage two = Paint(*Scale({kSampleRed, kSampleGreen}));
    EXPECT_TRUE(Near(two, 0, 5, kSampleRed));
    EXPECT_TRUE(Near(two, 99, 5, kSampleGreen));
    // Halfway between red and green both channels are near 128, which is 0x008080.
    EXPECT_TRUE(Near(two, 50, 5, 0x008080, 12));

    // Three colours: the second at the middle, the third at the right.
    const QImage three = Paint(*Scale({kSampleRed, kSampleYellow, kSampleGreen}));
    EXPECT_TRUE(Near(three, 0, 5, kSampleRed));
    // With three colours each half spans only about 50 pixels, so a channel moves by about 5 per
    // pixel. Column 48 is a little short of the middle, hence the wider tolerance.
    EXPECT_TRUE(Near(three, 48, 5, kSampleYellow, 16));
    EXPECT_TRUE(Near(three, 99, 5, kSampleGreen));

    // A single colour leaves nothing to blend towards, and the drawing asserts instead of falling
    // back to a flat fill.
    EXPECT_THROW(Paint(*Scale({kSampleRed})), EAssertionFailed);
}

TEST_F(MFCRuleSampleTest, GoldenSamples)
{
    // The samples contain text, so the stored picture can only match where the same fonts are
    // present.
    if (!hxtest::LiberationFontsInstalled())
        GTEST_SKIP() << "the Liberation fonts are not installed";
    auto* classic = format.AddRule<TssMFCRuleClassic>();
    classic->Style.SetBackColor(0xCCFFCC);
    classic->Style.SetFontColor(0x006100);
    classic->Style.SetBoldItalic(fsBold | fsItalic);
    auto* patterned = format.AddRule<TssMFCRuleClassic>();
    patterned->Style.SetPatternType(fsLightTrellis);
    patterned->Style.SetPatternColor(kSampleRed);
    patterned->Style.SetUnderlineStrike(fsUnderline);
    auto* arrows = format.AddRule<TssMFCRuleIconSet>();
    arrows->IconSet = 0;
    auto* five = format.AddRule<TssMFCRuleIconSet>();
    five->IconSet = IconSetFromName(QStringLiteral("5Quarters"));
    auto* gradientBar = format.AddRule<TssMFCRuleDataBar>();
    gradientBar->FillColor = 0xC68E63;
    gradientBar->Border = true;
    gradientBar->BorderColor = 0x804000;
    auto* solidBar = format.AddRule<TssMFCRuleDataBar>();
    solidBar->FillColor = kSampleGreen;
    solidBar->Gradient = false;
    const std::vector<const TssMFCRule*> rules = {classic, patterned, arrows, five, gradientBar, solidBar,
                                                  Scale({kSampleRed, kSampleGreen}), Scale({kSampleRed, kSampleYellow, kSampleGreen})};
    // Each rule gets a row of 30 pixels: the second is drawn from y = 33 to 56. One canvas serves
    // all the rules, so font or brush state left behind by one sample would show up in the next.
    auto paintAll = [&] {
        QImage image = hxtest::GoldenCanvas(130, 30 * int(rules.size()));
        QPainter painter(&image);
        TssCanvasWrapper canvas;
        canvas.SelectFontHandle(hxtest::GoldenFont(13));
        canvas.Attach(&painter);
        for (size_t i = 0; i < rules.size(); ++i)
            DrawMFCRuleSample(canvas, *rules[i], MakeRect(5, 3 + 30 * int(i), 124, 26 + 30 * int(i)));
        painter.end();
        return image;
    };
    const QImage image = paintAll();
    // Checked before the golden picture, so that unstable painting is reported as such and not
    // just as a mismatch.
    EXPECT_EQ(image, paintAll()) << "painting is not repeatable";
    EXPECT_TRUE(hxtest::MatchesGolden(image, QStringLiteral(HX_TEST_DATA_DIR "/goldens"), QStringLiteral("mfc_samples")));
}

} // namespace
