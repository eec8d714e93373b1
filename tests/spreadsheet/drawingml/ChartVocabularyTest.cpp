/*
 * Checks two sets of static lookup tables: colour names with their transform codes and preset
 * values, and hatch names with style numbers in both directions. The tables exist only between
 * Initialize and Finalize, so the fixture brackets each of its tests with these calls, and a
 * separate test without the fixture checks the limits of that lifetime. Lookups report an unknown
 * name by returning false, while a lookup without tables raises an assertion. The expected names
 * and numbers are listed here as constants, independent of the tables under test.
 */
#include "common/base/HxException.h"
#include "spreadsheet/drawingml/ChartColorVocabulary.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"

#include <QColor>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class ChartVocabularyTest : public ::testing::Test {
protected:
    // The tables are static and shared by the whole process, so each test builds them afresh and
    // TearDown must drop them; the lifetime test below expects to find none.
    void SetUp() override
    {
        TChartColorVocabulary::Initialize();
        TChartPatternVocabulary::Initialize();
    }
    void TearDown() override
    {
        TChartPatternVocabulary::Finalize();
        TChartColorVocabulary::Finalize();
    }
};

// The index in this list is the expected enum value, from red at 0 to invGamma at 24, so entries
// must not be sorted or moved.
const QStringList kTransformNames = {
    "red", "redMod", "redOff", "green", "greenMod", "greenOff", "blue", "blueMod", "blueOff",
    "hue", "hueMod", "hueOff", "sat", "satMod", "satOff", "lum", "lumMod", "lumOff",
    "shade", "tint", "gray", "comp", "inv", "gamma", "invGamma"};

TEST_F(ChartVocabularyTest, ColorTransformsAreNumberedInTheirOrder)
{
    EXPECT_EQ(TChartColorVocabulary::ColorTransformations().Count(), 25);
    for (int i = 0; i < kTransformNames.size(); ++i) {
        TColorTransformation t{};
        ASSERT_TRUE(TChartColorVocabulary::TryGetColorTransformation(kTransformNames[i], t)) << i;
        EXPECT_EQ(int(t), i) << kTransformNames[i].toStdString();
    }
}

TEST_F(ChartVocabularyTest, ColorTransformNamesAreCaseSensitiveAndExcludeAlpha)
{
    // The starting value is not 0, so that a failed lookup that cleared its output would be caught
    // by the check after the loop.
    TColorTransformation t = TColorTransformation::Gamma;
    for (const char* name : {"Red", "RED", "alpha", "alphaMod", "alphaOff", ""})
        EXPECT_FALSE(TChartColorVocabulary::TryGetColorTransformation(QString::fromUtf8(name), t)) << name;
    EXPECT_EQ(t, TColorTransformation::Gamma);
    ASSERT_TRUE(TChartColorVocabulary::TryGetColorTransformation("red", t));
    EXPECT_EQ(int(t), 0);
}

// The DrawingML presets are the CSS colours under shortened names.
QString CssNameOf(const QString& presetName)
{
    // Only the prefix is expanded: dkBlue becomes darkBlue and then darkblue, and medOrchid
    // becomes mediumorchid. Names without a short prefix are just put in lower case.
    QString name = presetName;
    if (name.startsWith("dk"))
        name = "dark" + name.mid(2);
    else if (name.startsWith("lt"))
        name = "light" + name.mid(2);
    else if (name.startsWith("med"))
        name = "medium" + name.mid(3);
    return name.toLower();
}

const QStringList kPresetNames = {
    "aliceBlue", "aqua", "azure", "bisque", "blanchedAlmond", "blueViolet", "burlyWood", "chartreuse",
    "coral", "cornsilk", "cyan", "deepSkyBlue", "dkBlue", "dkGoldenrod", "dkGreen", "dkMagenta",
    "dkOrange", "dkRed", "dkSeaGreen", "dkSlateGray", "dkViolet", "firebrick", "forestGreen",
    "gainsboro", "gold", "gray", "greenYellow", "hotPink", "indigo", "khaki", "lavenderBlush",
    "lemonChiffon", "limeGreen", "ltBlue", "ltCyan", "ltGray", "ltPink", "ltSeaGreen", "ltSlateGray",
    "ltYellow", "maroon", "medBlue", "medPurple", "medSlateBlue", "medTurquoise", "midnightBlue",
    "mistyRose", "navajoWhite", "oldLace", "oliveDrab", "orangeRed", "paleGoldenrod", "paleTurquoise",
    "papayaWhip", "peru", "plum", "purple", "rosyBrown", "saddleBrown", "sandyBrown", "seaShell",
    "silver", "slateBlue", "snow", "steelBlue", "teal", "tomato", "violet", "white", "yellow",
    "antiqueWhite", "aquamarine", "beige", "black", "blue", "brown", "cadetBlue", "chocolate",
    "cornflowerBlue", "crimson", "deepPink", "dimGray", "dkCyan", "dkGray", "dkKhaki", "dkOliveGreen",
    "dkOrchid", "dkSalmon", "dkSlateBlue", "dkTurquoise", "dodgerBlue", "floralWhite", "fuchsia",
    "ghostWhite", "goldenrod", "green", "honeydew", "indianRed", "ivory", "lavender", "lawnGreen",
    "lime", "linen", "ltCoral", "ltGoldenrodYellow", "ltGreen", "ltSalmon", "ltSkyBlue",
    "ltSteelBlue", "magenta", "medAquamarine", "medOrchid", "medSeaGreen", "medSpringGreen",
    "medVioletRed", "mintCream", "moccasin", "navy", "olive", "orange", "orchid", "paleGreen",
    "paleVioletRed", "peachPuff", "pink", "powderBlue", "red", "royalBlue", "salmon", "seaGreen",
    "sienna", "skyBlue", "slateGray", "springGreen", "tan", "thistle", "turquoise", "wheat",
    "whiteSmoke", "yellowGreen"};

TEST_F(ChartVocabularyTest, PresetColorsHoldTheCssValuesButTwo)
{
    // Equal counts on both sides mean that a preset in the table but not in the list would be
    // noticed, as the loop only looks for the listed names.
    ASSERT_EQ(kPresetNames.size(), 140);
    EXPECT_EQ(TChartColorVocabulary::PresetColors().Count(), 140);
    for (const QString& name : kPresetNames) {
        TColor color = 0;
        ASSERT_TRUE(TChartColorVocabulary::TryGetPresetColor(name, color)) << name.toStdString();
        // Both are presets whose blue differs from CSS: 139 instead of 143, and 120 instead of
        // 210. The next test pins their values.
        if (name == "dkSeaGreen" || name == "ltGoldenrodYellow")
            continue;
        const QColor css = QColor::fromString(CssNameOf(name));
        ASSERT_TRUE(css.isValid()) << name.toStdString();
        EXPECT_EQ(color, RGBToColor(css.red(), css.green(), css.blue())) << name.toStdString();
    }
}

TEST_F(ChartVocabularyTest, PresetColorExceptionsAndTwins)
{
    // The lambda returns a value, so it needs EXPECT_TRUE: the ASSERT macros return without one
    // and would not compile here.
    const auto value = [](const char* name) {
        TColor color = -1;
        EXPECT_TRUE(TChartColorVocabulary::TryGetPresetColor(QString::fromUtf8(name), color)) << name;
        return color;
    };
    EXPECT_EQ(value("dkSeaGreen"), RGBToColor(143, 188, 139));
    EXPECT_EQ(value("ltGoldenrodYellow"), RGBToColor(250, 250, 120));
    // Red in the low byte, blue in the third.
    EXPECT_EQ(value("red"), 0x0000FF);
    EXPECT_EQ(value("blue"), 0xFF0000);
    EXPECT_EQ(value("aqua"), value("cyan"));
    EXPECT_EQ(value("fuchsia"), value("magenta"));
    TColor color = 0;
    // Neither a different case nor the full CSS spelling is accepted; the preset is called dkBlue.
    EXPECT_FALSE(TChartColorVocabulary::TryGetPresetColor("Red", color));
    EXPECT_FALSE(TChartColorVocabulary::TryGetPresetColor("darkBlue", color));
}

struct THatch {
    const char* Name;
    int Style;
};

// Styles run from 0 to 52 in order; the last row adds lgGrid as a second name for style 4.
const THatch kHatches[] = {
    {"horz", 0},        {"vert", 1},        {"upDiag", 2},      {"dnDiag", 3},      {"cross", 4},
    {"diagCross", 5},   {"pct5", 6},        {"pct10", 7},       {"pct20", 8},       {"pct25", 9},
    {"pct30", 10},      {"pct40", 11},      {"pct50", 12},      {"pct60", 13},      {"pct70", 14},
    {"pct75", 15},      {"pct80", 16},      {"pct90", 17},      {"ltDnDiag", 18},   {"ltUpDiag", 19},
    {"dkDnDiag", 20},   {"dkUpDiag", 21},   {"wdDnDiag", 22},   {"wdUpDiag", 23},   {"ltVert", 24},
    {"ltHorz", 25},     {"narVert", 26},    {"narHorz", 27},    {"dkVert", 28},     {"dkHorz", 29},
    {"dashDnDiag", 30}, {"dashUpDiag", 31}, {"dashHorz", 32},   {"dashVert", 33},   {"smConfetti", 34},
    {"lgConfetti", 35}, {"zigZag", 36},     {"wave", 37},       {"diagBrick", 38},  {"horzBrick", 39},
    {"weave", 40},      {"plaid", 41},      {"divot", 42},      {"dotGrid", 43},    {"dotDmnd", 44},
    {"shingle", 45},    {"trellis", 46},    {"sphere", 47},     {"smGrid", 48},     {"smCheck", 49},
    {"lgCheck", 50},    {"openDmnd", 51},   {"solidDmnd", 52},  {"lgGrid", 4},
};

TEST_F(ChartVocabularyTest, HatchNamesMapToStylesAndBack)
{
    EXPECT_EQ(TChartPatternVocabulary::HatchStyles().Count(), 54);
    // The reverse table is one shorter because cross and lgGrid share style 4 and a style has one
    // name.
    EXPECT_EQ(TChartPatternVocabulary::HatchNames().Count(), 53);
    for (const THatch& h : kHatches) {
        int style = -1;
        ASSERT_TRUE(TChartPatternVocabulary::TryGetHatchStyle(QString::fromUtf8(h.Name), style)) << h.Name;
        EXPECT_EQ(style, h.Style) << h.Name;
        QString name;
        ASSERT_TRUE(TChartPatternVocabulary::TryGetHatchName(h.Style, name)) << h.Style;
        // Style 4 comes up twice in the list but gives one name, so comparing it with both rows
        // could not succeed.
        if (h.Style != 4) {
            EXPECT_EQ(name, QString::fromUtf8(h.Name));
        }
    }
}

TEST_F(ChartVocabularyTest, LgGridSharesCrossAndCrossIsWrittenBack)
{
    int style = -1;
    ASSERT_TRUE(TChartPatternVocabulary::TryGetHatchStyle("lgGrid", style));
    EXPECT_EQ(style, 4);
    QString name;
    ASSERT_TRUE(TChartPatternVocabulary::TryGetHatchName(4, name));
    EXPECT_EQ(name, "cross");
    // 53 is the first number past the last style.
    EXPECT_FALSE(TChartPatternVocabulary::TryGetHatchName(53, name));
    EXPECT_FALSE(TChartPatternVocabulary::TryGetHatchStyle("Horz", style));
}

// Uses no fixture, because SetUp would have created the tables before the first two checks, which
// need them absent. The pattern tables are never created here, so only the colour ones are
// finalized.
TEST(ChartVocabularyLifetimeTest, TablesExistOnlyBetweenInitializeAndFinalize)
{
    TColor color = 0;
    int style = 0;
    EXPECT_THROW(TChartColorVocabulary::TryGetPresetColor("red", color), EAssertionFailed);
    EXPECT_THROW(TChartPatternVocabulary::TryGetHatchStyle("horz", style), EAssertionFailed);
    TChartColorVocabulary::Initialize();
    TChartColorVocabulary::Initialize();   // a second start keeps the first tables
    EXPECT_TRUE(TChartColorVocabulary::TryGetPresetColor("red", color));
    // One Finalize ends the tables although Initialize ran twice: the calls are not counted.
    TChartColorVocabulary::Finalize();
    EXPECT_FALSE(TChartColorVocabulary::IsInitialized());
    EXPECT_THROW(TChartColorVocabulary::PresetColors(), EAssertionFailed);
}

} // namespace
