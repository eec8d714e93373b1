/*
 * Checks the name lookups for preset colours, colour transformations and scheme slots. Preset
 * values are compared with QColor's own keyword table, the other two with literal lists in which a
 * name's position gives the expected enum value or index. The lookups are exact and
 * case-sensitive, and an unknown name gives a result that tests false instead of a default.
 */
#include "spreadsheet/drawingml/ColorVocabularies.h"

#include <QColor>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// The preset names abbreviate "dark", "light" and "medium"; the rest are the
// SVG/CSS colour keywords that QColor knows independently of our table.
QString CssName(QStringView preset)
{
    // The size test keeps the index in range and the upper-case test limits the swap to real
    // abbreviations. "dkBlue" becomes "darkBlue" and leaves as "darkblue".
    QString name = preset.toString();
    if (name.startsWith(u"dk") && name.size() > 2 && name[2].isUpper())
        name = QStringLiteral("dark") + name.mid(2);
    else if (name.startsWith(u"lt") && name.size() > 2 && name[2].isUpper())
        name = QStringLiteral("light") + name.mid(2);
    else if (name.startsWith(u"med") && name.size() > 3 && name[3].isUpper())
        name = QStringLiteral("medium") + name.mid(3);
    return name.toLower();
}

} // namespace

TEST(ColorVocabularies, PresetColoursMatchTheCssTableButForTwo)
{
    // Collects distinct names, so a repeated entry cannot make up for a missing one in the count
    // of 140.
    QSet<QString> names;
    for (const TPresetColorEntry& e : PresetColorTable) {
        SCOPED_TRACE(e.name.toString().toStdString());
        names.insert(e.name.toString());
        // Comes before the exemption below, so the two skipped colours are still looked up by
        // name.
        ASSERT_EQ(FindPresetColor(e.name), e.color);
        // These two differ from CSS, which has 143 as the last channel of the first and 210 as
        // that of the second. Their own values are pinned after the loop.
        if (e.name == u"dkSeaGreen" || e.name == u"ltGoldenrodYellow")
            continue;
        const QColor css = QColor::fromString(CssName(e.name));
        ASSERT_TRUE(css.isValid()) << CssName(e.name).toStdString();
        EXPECT_EQ(e.color, RGBToColor(css.red(), css.green(), css.blue()));
    }
    EXPECT_EQ(names.size(), 140);
    EXPECT_EQ(FindPresetColor(u"dkSeaGreen"), RGBToColor(143, 188, 139));
    EXPECT_EQ(FindPresetColor(u"ltGoldenrodYellow"), RGBToColor(250, 250, 120));
    EXPECT_EQ(FindPresetColor(u"aqua"), FindPresetColor(u"cyan"));
    EXPECT_EQ(FindPresetColor(u"fuchsia"), FindPresetColor(u"magenta"));
    EXPECT_EQ(FindPresetColor(u"red"), RGBToColor(255, 0, 0));
    EXPECT_FALSE(FindPresetColor(u"Red"));
    EXPECT_FALSE(FindPresetColor(u"darkBlue"));
    // The start-up order: insertion order starts with these and ends with "yellowGreen".
    EXPECT_EQ(PresetColorTable.front().name, u"aliceBlue");
    // The order is not alphabetical, so sorting the table would fail here.
    EXPECT_EQ(PresetColorTable[70].name, u"antiqueWhite");
    EXPECT_EQ(PresetColorTable.back().name, u"yellowGreen");
}

TEST(ColorVocabularies, TransformNames)
{
    const char* names[] = {"red", "redMod", "redOff", "green", "greenMod", "greenOff", "blue",
                           "blueMod", "blueOff", "hue", "hueMod", "hueOff", "sat", "satMod",
                           "satOff", "lum", "lumMod", "lumOff", "shade", "tint", "gray", "comp",
                           "inv", "gamma", "invGamma"};
    // Follows the enum's numeric values from red at 0 to invGamma at 24. Moving an enumerator
    // without moving its name here breaks the match.
    int code = 0;
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        EXPECT_EQ(FindColorTransformation(name), TColorTransformation(code)) << n;
        EXPECT_EQ(ColorTransformationToText(TColorTransformation(code)), name);
        ++code;
    }
    EXPECT_FALSE(FindColorTransformation(u"Red"));
    EXPECT_FALSE(FindColorTransformation(u"alpha"));
    EXPECT_FALSE(FindColorTransformation(u"alphaMod"));
}

TEST(ColorVocabularies, SchemeNames)
{
    const char* names[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                           "accent5", "accent6", "hlink", "folHlink", "tx1", "tx2", "bg1", "bg2"};
    // The index is also the theme slot, for example dk1 at 0, accent1 at 4 and bg1 at 14.
    int index = 0;
    for (const char* n : names)
        EXPECT_EQ(FindSchemeColorIndex(QString::fromLatin1(n)), index++) << n;
    EXPECT_FALSE(FindSchemeColorIndex(u"Accent1"));
    EXPECT_FALSE(FindSchemeColorIndex(u"phClr"));
}
