/*
 * Checks how a colour element's attributes are read and how the result becomes a concrete colour.
 * Load turns an XML snippet into a TssXLSXColor, whose kind, value and tint are examined directly
 * or which goes on to Resolve with a test palette and a five-entry theme table. The cases also
 * separate bad attribute text, which raises EConvertError, from a theme index outside the table
 * and from a theme colour resolved without a table.
 */
#include "spreadsheet/drawingml/ssXLSXColor.h"

#include "common/base/HxException.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <gtest/gtest.h>

namespace {

TssLegacyPalette TestPalette()
{
    // Entry i is (i, 2i, 3i), so a lookup that is off by one gives a different colour: entry 2 is
    // (2, 4, 6).
    TssLegacyPalette p{};
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = RGBToColor(int(i), int(i * 2), int(i * 3));
    return p;
}

// With five entries, index 4 is the last usable one and 5 the first to be refused. Index 0 is
// black and 1 is white, which the tint cases rely on.
const QList<TColor> kTheme = {RGBToColor(0, 0, 0), RGBToColor(255, 255, 255), RGBToColor(0x44, 0x54, 0x6A),
                              RGBToColor(0xE7, 0xE6, 0xE6), RGBToColor(0x44, 0x72, 0xC4)};

TssXLSXColor Load(const char* xml)
{
    TssXLSXColor c;
    c.LoadFromXml(*TssColorXmlElement::Parse(QByteArray(xml)));
    return c;
}

} // namespace

TEST(XLSXColor, ReadsAttributes)
{
    TssXLSXColor rgb = Load(R"(<color rgb="FF00FF00" theme="3"/>)");   // the first present wins
    EXPECT_EQ(rgb.Kind(), TssXLSXColorKind::Rgb);
    EXPECT_EQ(rgb.Value(), RGBToColor(0, 255, 0));
    EXPECT_FALSE(rgb.HasTint());
    EXPECT_FALSE(rgb.Automatic());

    TssXLSXColor theme = Load(R"(<color theme="4" tint="-0.249977111117893"/>)");
    EXPECT_EQ(theme.Kind(), TssXLSXColorKind::Theme);
    EXPECT_EQ(theme.Value(), 4);
    EXPECT_TRUE(theme.HasTint());
    EXPECT_DOUBLE_EQ(theme.Tint(), -0.249977111117893);

    TssXLSXColor indexed = Load(R"(<color indexed="10"/>)");
    EXPECT_EQ(indexed.Kind(), TssXLSXColorKind::Indexed);
    EXPECT_EQ(indexed.Value(), 10);

    // "1" and "true" set the flag; another word such as "yes" leaves it clear instead of raising.
    EXPECT_TRUE(Load(R"(<color auto="1"/>)").Automatic());
    EXPECT_TRUE(Load(R"(<color auto="true"/>)").Automatic());
    EXPECT_FALSE(Load(R"(<color auto="yes"/>)").Automatic());
    EXPECT_EQ(Load(R"(<color/>)").Kind(), TssXLSXColorKind::None);
    // The decimal point is "." whatever the locale; an exponent is allowed.
    EXPECT_DOUBLE_EQ(Load(R"(<color theme="1" tint="5E-1"/>)").Tint(), 0.5);
    EXPECT_DOUBLE_EQ(Load(R"(<color theme="1" tint="7"/>)").Tint(), 1.0);   // kept within -1..1
}

TEST(XLSXColor, MalformedAttributesRaise)
{
    // 99999999999 is all digits but does not fit a 32-bit integer, so it is refused like text that
    // is no number.
    for (const char* xml : {R"(<color rgb="GREEN"/>)", R"(<color indexed="ten"/>)", R"(<color theme=""/>)",
                            R"(<color theme="1" tint="0,5"/>)", R"(<color theme="1" tint="nan"/>)",
                            R"(<color indexed="99999999999"/>)"})
        EXPECT_THROW(Load(xml), EConvertError) << xml;
}

TEST(XLSXColor, Resolves)
{
    const TssLegacyPalette palette = TestPalette();
    struct Case {
        const char* xml;
        TColor expected;
    };
    // Palette entries start at index 8, so 10 gives entry 2, while 7 and 64 give no colour. A
    // negative tint scales the luminance: white at -0.5 is 255 * 0.5, rounded to 128. A positive
    // one moves it towards white: red at 0.5 goes from luminance 0.5 to 0.75, which is (255, 128,
    // 128).
    const Case cases[] = {
        {R"(<color rgb="FF123456"/>)", RGBToColor(0x12, 0x34, 0x56)},
        {R"(<color indexed="10"/>)", palette[2]},
        {R"(<color indexed="8"/>)", palette[0]},
        {R"(<color indexed="7"/>)", ssColorNone},
        {R"(<color indexed="64"/>)", ssColorNone},
        {R"(<color indexed="-3"/>)", ssColorNone},
        {R"(<color theme="4"/>)", RGBToColor(0x44, 0x72, 0xC4)},
        {R"(<color theme="4" auto="1"/>)", ssColorNone},
        {R"(<color/>)", ssColorNone},
        // Tints work on the luminance in HLS.
        {R"(<color theme="1" tint="-0.5"/>)", RGBToColor(128, 128, 128)},
        {R"(<color theme="0" tint="0.5"/>)", RGBToColor(128, 128, 128)},
        {R"(<color rgb="FF0000" tint="0.5"/>)", RGBToColor(255, 128, 128)},
        {R"(<color rgb="FF0000" tint="-0.5"/>)", RGBToColor(128, 0, 0)},
        {R"(<color rgb="FF0000" tint="0"/>)", RGBToColor(255, 0, 0)},
        // A tint on "no colour" works on the bytes of $1FFFFFFF: white.
        {R"(<color indexed="7" tint="-0.5"/>)", RGBToColor(128, 128, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.xml).Resolve(palette, &kTheme), c.expected) << c.xml;
}

TEST(XLSXColor, ThemeIndexOutsideTheTableIsRefused)
{
    const TssLegacyPalette palette = TestPalette();
    for (const char* xml : {R"(<color theme="5"/>)", R"(<color theme="-1"/>)", R"(<color theme="2147483647"/>)"}) {
        try {
            Load(xml).Resolve(palette, &kTheme);
            ADD_FAILURE() << "no exception for " << xml;
        } catch (const EAssertionFailed&) {
            // The index comes from the document, so it has to end in an ordinary exception with a
            // message, not in an assertion.
            ADD_FAILURE() << "assertion for " << xml;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("out of range"))) << e.Message().toStdString();
        }
    }
    // A missing theme table is a broken invariant of the caller.
    EXPECT_THROW(Load(R"(<color theme="1"/>)").Resolve(palette, nullptr), EAssertionFailed);
    // Other kinds do not need it.
    EXPECT_EQ(Load(R"(<color indexed="9"/>)").Resolve(palette, nullptr), palette[1]);
}
