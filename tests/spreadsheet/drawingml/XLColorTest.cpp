/*
 * Takes TssXLColor from its sources, direct setting or XML, through its transform steps to the
 * final colour and back to XML. A colour holds base components and pending steps until GetColor
 * works them out, and from then on it is Resolved and ignores further steps. Alpha is kept apart
 * from this. A small theme supplies scheme colours, and the last two tests cover the hex text and
 * legacy palette helpers.
 */
#include "spreadsheet/drawingml/ssXLColor.h"

#include "TestXmlWriter.h"
#include "common/base/HxException.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Has the 16 slots of the scheme name indexes but fills only three. The others must stay unset,
// because the bg1 case below relies on it.
class TTestTheme : public IssThemeColorSource {
public:
    TTestTheme()
    {
        m_colors[0].SetColor(RGBToColor(0, 0, 0));          // dk1
        m_colors[1].SetColor(RGBToColor(255, 255, 255));    // lt1
        m_colors[4].SetColor(RGBToColor(68, 114, 196));     // accent1
    }
    TssXLColor* GetThemeColor(int index) override
    {
        // An index outside the slots gives null. Otherwise the pointer leads into this object,
        // which has to outlive its use.
        return index >= 0 && index < 16 ? &m_colors[std::size_t(index)] : nullptr;
    }

private:
    std::array<TssXLColor, 16> m_colors;
};

// The result is not resolved yet, so callers can still add transforms to it.
TssXLColor RGB(int r, int g, int b)
{
    TssXLColor c;
    c.SetColor(RGBToColor(r, g, b));
    return c;
}

// Leaving out the theme passes null, which makes scheme colours unreadable.
TssXLColor LoadFill(const char* xml, IssThemeColorSource* theme = nullptr)
{
    auto e = TssColorXmlElement::Parse(QByteArray(xml));
    TssXLColor c;
    c.LoadFromXml(*e, theme);
    return c;
}

} // namespace

TEST(XLColor, Construction)
{
    TssXLColor c;
    EXPECT_FALSE(c.IsSet());
    EXPECT_EQ(c.GetColor(), ssColorNone);
    EXPECT_EQ(c.GetAlpha(), 255);
    // An unset colour is opaque white for the drawing backend.
    EXPECT_EQ(c.GetARGB(), 0xFFFFFFFFu);
    c.SetRGB(1, 2, 3);
    EXPECT_TRUE(c.IsSet());
    EXPECT_EQ(c.GetColor(), RGBToColor(1, 2, 3));
    // Alpha takes the top byte, followed by red, green and blue, so 1, 2, 3 at full opacity gives
    // FF 01 02 03.
    EXPECT_EQ(c.GetARGB(), 0xFF010203u);
}

TEST(XLColor, TransformsAgainstWorkedValues)
{
    using T = TColorTransformation;
    struct Step {
        T t;
        // Mostly in units where 100000 is 100 %. Hue and its offset use 60000ths of a degree, so
        // 5400000 is 90 degrees, and steps without a parameter carry 0.
        int value;
    };
    struct Case {
        const char* what;
        TColor base;
        // Applied in the order added. For red, halving the luminance gives 25000 and the offset
        // lifts it to 75000, hence (255, 128, 128). In reverse, the offset would reach white first
        // and lose the saturation.
        std::vector<Step> steps;
        TColor expected;
    };
    const TColor red = RGBToColor(255, 0, 0);
    const TColor white = RGBToColor(255, 255, 255);
    const TColor black = RGBToColor(0, 0, 0);
    // Shade and tint work in linear light: half of white is 0.5, which the sRGB curve turns into
    // about 0.735, or 188 of 255. The luminance steps go through HSL: red at 75 % has luminance
    // 37500, so its red channel is 0.75 * 255, rounded to 191.
    const Case cases[] = {
        {"lumMod through HSL", red, {{T::LumMod, 75000}}, RGBToColor(191, 0, 0)},
        {"lumMod then lumOff in order", red, {{T::LumMod, 50000}, {T::LumOff, 50000}}, RGBToColor(255, 128, 128)},
        {"lumOff to white drops saturation", red, {{T::LumOff, 50000}}, white},
        {"lum 0 gives black", red, {{T::Lum, 0}}, black},
        {"satMod 0 gives grey", red, {{T::SatMod, 0}}, RGBToColor(128, 128, 128)},
        {"sat set", red, {{T::Sat, 0}}, RGBToColor(128, 128, 128)},
        {"satOff clamps", red, {{T::SatOff, -100000}}, RGBToColor(128, 128, 128)},
        {"hue 90 degrees", red, {{T::Hue, 5400000}}, RGBToColor(128, 255, 0)},
        {"hueOff", red, {{T::HueOff, 14400000}}, RGBToColor(0, 0, 255)},
        {"hueMod", RGBToColor(0, 255, 0), {{T::HueMod, 200000}}, RGBToColor(0, 0, 255)},
        {"comp", red, {{T::Comp, 0}}, RGBToColor(0, 255, 255)},
        {"gray", red, {{T::Gray, 0}}, RGBToColor(56, 56, 56)},
        {"inv", red, {{T::Inv, 0}}, RGBToColor(0, 255, 255)},
        {"shade in linear light", white, {{T::Shade, 50000}}, RGBToColor(188, 188, 188)},
        {"tint in linear light", black, {{T::Tint, 50000}}, RGBToColor(188, 188, 188)},
        {"red set", white, {{T::Red, 0}}, RGBToColor(0, 255, 255)},
        {"greenMod", white, {{T::GreenMod, 0}}, RGBToColor(255, 0, 255)},
        {"blueOff", white, {{T::BlueOff, -100000}}, RGBToColor(255, 255, 0)},
        {"gamma of white", white, {{T::Gamma, 0}}, white},
        {"invGamma of a pure colour", red, {{T::InvGamma, 0}}, red},
        // Values outside their range leave the colour as it is.
        {"tint above range", red, {{T::Tint, 100001}}, red},
        {"tint below range", red, {{T::Tint, -1}}, red},
        {"shade above range", red, {{T::Shade, 200000}}, red},
        {"lum above range", red, {{T::Lum, 150000}}, red},
        {"hue above range", red, {{T::Hue, 21600001}}, red},
        {"red below range", white, {{T::Red, -5}}, white},
        {"negative modulation", red, {{T::LumMod, -5}}, red},
        {"offset beyond range", red, {{T::LumOff, 100001}}, red},
    };
    for (const Case& c : cases) {
        TssXLColor color;
        color.SetColor(c.base);
        // All steps have to be added before GetColor, since the first call fixes the result.
        for (const Step& s : c.steps)
            color.AddTransform(s.t, s.value);
        EXPECT_EQ(color.GetColor(), c.expected) << c.what << " got " << std::hex << color.GetColor();
    }
}

TEST(XLColor, ResolvesOnce)
{
    TssXLColor c = RGB(255, 0, 0);
    c.AddTransform(TColorTransformation::LumMod, 75000);
    // GetColor stores its result in the object, changes the kind to Resolved and empties the list
    // of steps.
    const TColor first = c.GetColor();
    EXPECT_EQ(c.Kind(), TssXLColorKind::Resolved);
    EXPECT_TRUE(c.Transforms().empty());
    // On a resolved colour this has no effect, so reading a colour too early silently loses later
    // steps.
    c.AddTransform(TColorTransformation::Inv, 0);
    EXPECT_EQ(c.GetColor(), first);
    // Setting the colour again starts afresh.
    c.SetColor(first);
    // SetColor has ended the resolved state, so the same step counts this time.
    c.AddTransform(TColorTransformation::Inv, 0);
    EXPECT_NE(c.GetColor(), first);
}

TEST(XLColor, ModelConversions)
{
    TssXLColor c = RGB(255, 0, 0);
    // The conversions work in place, so C1 to C3 change meaning with the kind. Pure red is hue 0,
    // saturation 100000, luminance 50000, then 100000 as its linear red, and 255 again in sRGB.
    c.ToHSL();
    EXPECT_EQ(c.Kind(), TssXLColorKind::HSL);
    EXPECT_EQ(c.C1(), 0);
    EXPECT_EQ(c.C2(), 100000);
    EXPECT_EQ(c.C3(), 50000);
    c.ToScRGB();
    EXPECT_EQ(c.Kind(), TssXLColorKind::ScRGB);
    EXPECT_EQ(c.C1(), 100000);
    EXPECT_EQ(c.C2(), 0);
    c.ToSRGB();
    EXPECT_EQ(c.Kind(), TssXLColorKind::SRGB);
    EXPECT_EQ(c.C1(), 255);

    TssXLColor unset;
    // An unset colour has no components to convert, so this asserts, whereas GetColor on an unset
    // colour returns ssColorNone.
    EXPECT_THROW(unset.ToHSL(), EAssertionFailed);
    EXPECT_THROW(unset.ToScRGB(), EAssertionFailed);

    // Components straight from a document may be far out of range: the
    // conversion stays defined and keeps the low byte of each channel.
    TssXLColor wild;
    wild.SetComponents(TssXLColorKind::HSL, INT32_MAX, INT32_MAX, INT32_MAX);
    // Pins no value, only that the call returns normally for such components.
    wild.GetColor();
    wild.SetComponents(TssXLColorKind::ScRGB, -100000, INT32_MAX, INT32_MIN);
    // Here the negative channels end at 0 and the huge one at 255.
    EXPECT_EQ(wild.GetColor(), RGBToColor(0, 255, 0));
}

TEST(XLColor, SpreadsheetTints)
{
    struct Case {
        double tint;
        // False means that the tint rounds to zero and adds no step, so the two fields after it
        // are not compared.
        bool appends;
        TColorTransformation t;
        int value;
    };
    // The tint is scaled by 100000, 0.5 is added and the sum is truncated toward zero. Negative
    // tints become Shade with 100000 plus that number: -24999 gives 75001. Positive ones become
    // Tint with 100000 minus it: 40000 gives 60000. Results stay within 0 to 100000, so -7 gives
    // 0.
    const Case cases[] = {
        {-0.25, true, TColorTransformation::Shade, 75001},   // Trunc(-24999.5) is -24999
        {0.4, true, TColorTransformation::Tint, 60000},
        {0, false, TColorTransformation::Tint, 0},
        {-1, true, TColorTransformation::Shade, 1},          // Trunc(-99999.5) is -99999
        {-7, true, TColorTransformation::Shade, 0},          // clamped
        {0.000001, false, TColorTransformation::Tint, 0},    // rounds to 0
        {1e300, true, TColorTransformation::Tint, 0},
    };
    for (const Case& c : cases) {
        TssXLColor color = RGB(10, 20, 30);
        color.AddSpreadsheetTint(c.tint);
        ASSERT_EQ(color.Transforms().size(), c.appends ? 1u : 0u) << c.tint;
        if (c.appends) {
            EXPECT_EQ(color.Transforms()[0], (TColorTransformInfo{c.value, c.t})) << c.tint;
        }
    }
    // AddTint stores the scaled number directly, without subtracting it from 100000, and limits it
    // at -100000. Steps can be added even while the colour is unset.
    TssXLColor color;
    color.AddTint(0.885);
    color.AddTint(-3);
    ASSERT_EQ(color.Transforms().size(), 2u);
    EXPECT_EQ(color.Transforms()[0].value, 88500);
    EXPECT_EQ(color.Transforms()[1].value, -100000);
}

TEST(XLColor, AlphaAndEquality)
{
    TssXLColor a = RGB(0, 0, 255);
    // 50000 is half of 255, or 127.5, and the 8-bit alpha drops the fraction: 127, or 0x7F.
    a.SetAlpha(50000);
    EXPECT_EQ(a.GetAlpha(), 127);
    EXPECT_EQ(a.GetARGB(), 0x7F0000FFu);
    TssXLColor b = RGB(0, 0, 255);
    EXPECT_FALSE(a.Equals(b));
    // 0.501 * 255 is 127.755, which also becomes 127. Equality looks at the 8-bit value, not the
    // stored one.
    b.SetAlpha(50100);   // same 8-bit alpha
    EXPECT_TRUE(a.Equals(b));
    TssXLColor c;
    // 14400000 / 60000 is 240 degrees, which is blue. Colours held in different models are equal
    // when they come out the same.
    c.SetComponents(TssXLColorKind::HSL, 14400000, 100000, 50000);   // blue as HSL
    c.SetAlpha(50000);
    EXPECT_TRUE(a.Equals(c));
    TssXLColor copy;
    copy.Assign(a);
    EXPECT_TRUE(copy.Equals(a));
}

TEST(XLColor, ReadsColourElements)
{
    TTestTheme theme;
    struct Case {
        const char* xml;
        TColor color;
        // Shows the alpha elements, which leave the colour alone. 40000 modulated by 50 % is
        // 20000, or 51 = 0x33. An offset of -25 % from opaque leaves 75 %, or 0xBF, and the alpha
        // of 200 % after it is out of range and changes nothing.
        std::uint32_t argb;
    };
    const Case cases[] = {
        // A failed child lets the next one decide.
        {R"(<a:solidFill xmlns:a="urn:a"><a:srgbClr val="zz"/><a:prstClr val="red"/></a:solidFill>)",
         RGBToColor(255, 0, 0), 0xFFFF0000u},
        // An unknown first child ends the reading: no colour, opaque white.
        {R"(<solidFill><extLst/><srgbClr val="00FF00"/></solidFill>)", ssColorNone, 0xFFFFFFFFu},
        {R"(<solidFill><srgbClr val="4472c4"/></solidFill>)", RGBToColor(0x44, 0x72, 0xC4), 0xFF4472C4u},
        // "50%", "50000" and "100" are 50 %, 50 % and 100 %.
        {R"(<solidFill><scrgbClr r="50%" g="50000" b="100"/></solidFill>)", RGBToColor(188, 188, 255), 0xFFBCBCFFu},
        // Hue is a plain integer: 5400000 is 90 degrees.
        {R"(<solidFill><hslClr hue="5400000" sat="100%" lum="50%"/></solidFill>)", RGBToColor(128, 255, 0), 0xFF80FF00u},
        {R"(<solidFill><srgbClr val="FF0000"><hue val="5400000"/></srgbClr></solidFill>)", RGBToColor(128, 255, 0), 0xFF80FF00u},
        {R"(<solidFill><schemeClr val="accent1"/></solidFill>)", RGBToColor(68, 114, 196), 0xFF4472C4u},
        {R"(<solidFill><schemeClr val="Accent1"/><srgbClr val="000080"/></solidFill>)", RGBToColor(0, 0, 0x80), 0xFF000080u},
        {R"(<solidFill><sysClr val="windowText" lastClr="000000"/></solidFill>)", RGBToColor(0, 0, 0), 0xFF000000u},
        {R"(<solidFill><sysClr val="window"/><prstClr val="navy"/></solidFill>)", RGBToColor(0, 0, 128), 0xFF000080u},
        {R"(<solidFill><prstClr val="dkSeaGreen"/></solidFill>)", RGBToColor(143, 188, 139), 0xFF8FBC8Bu},
        {R"(<solidFill><srgbClr val="0000FF"><alpha val="50%"/></srgbClr></solidFill>)", RGBToColor(0, 0, 255), 0x7F0000FFu},
        {R"(<solidFill><srgbClr val="0000FF"><alpha val="40000"/><alphaMod val="50000"/></srgbClr></solidFill>)", RGBToColor(0, 0, 255), 0x330000FFu},
        {R"(<solidFill><srgbClr val="0000FF"><alphaOff val="-25%"/><alpha val="200%"/></srgbClr></solidFill>)", RGBToColor(0, 0, 255), 0xBF0000FFu},
        {R"(<solidFill><srgbClr val="FF0000"><lumMod val="75000"/><unknown val="1"/></srgbClr></solidFill>)", RGBToColor(191, 0, 0), 0xFFBF0000u},
        {R"(<solidFill/>)", ssColorNone, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TssXLColor color = LoadFill(c.xml, &theme);
        EXPECT_EQ(color.GetColor(), c.color);
        EXPECT_EQ(color.GetARGB(), c.argb);
    }
    // Transforms of a scheme colour work on the theme colour's channels.
    TssXLColor bg1 = LoadFill(R"(<solidFill><schemeClr val="lt1"><lumMod val="75000"/></schemeClr></solidFill>)", &theme);
    // Slot lt1 is white, so 75 % luminance gives 0.75 * 255 = 191 in each channel.
    EXPECT_EQ(bg1.GetColor(), RGBToColor(191, 191, 191));
    // bg1 (index 14) is unset in the test theme: "no colour" reads as white.
    TssXLColor unsetTheme = LoadFill(R"(<solidFill><schemeClr val="bg1"/></solidFill>)", &theme);
    EXPECT_EQ(unsetTheme.GetColor(), RGBToColor(255, 255, 255));
    // Without a theme a scheme colour cannot be read; the next child decides.
    TssXLColor noTheme = LoadFill(R"(<solidFill><schemeClr val="accent1"/><prstClr val="red"/></solidFill>)");
    EXPECT_EQ(noTheme.GetColor(), RGBToColor(255, 0, 0));
}

TEST(XLColor, BadNumbersRaiseAfterResolving)
{
    auto e = TssColorXmlElement::Parse(R"(<solidFill><hslClr hue="abc" sat="10%"/></solidFill>)");
    // Starts with a colour already set, to show that a failed load clears it instead of leaving
    // the old value.
    TssXLColor c = RGB(1, 2, 3);
    try {
        c.LoadFromXml(*e, nullptr);
        FAIL() << "no exception";
    } catch (const EConvertError& ex) {
        // The message quotes the offending text and names its attribute.
        EXPECT_EQ(ex.Message(), QStringLiteral("invalid value \"abc\" of attribute hue"));
    }
    EXPECT_FALSE(c.IsSet());
    EXPECT_EQ(c.GetColor(), ssColorNone);

    // A percentage with a fraction is refused. The error comes after the base colour was read, so
    // the object ends up as resolved plain red without the bad step.
    auto t = TssColorXmlElement::Parse(R"(<solidFill><srgbClr val="FF0000"><lumMod val="7.5%"/></srgbClr></solidFill>)");
    TssXLColor d;
    EXPECT_THROW(d.LoadFromXml(*t, nullptr), EConvertError);
    EXPECT_EQ(d.Kind(), TssXLColorKind::Resolved);
    EXPECT_EQ(d.GetColor(), RGBToColor(255, 0, 0));
}

TEST(XLColor, WritesResolvedSrgb)
{
    TssXLColor unset;
    TTestXmlWriter w0;
    // An unset colour writes no element at all, not even an empty one.
    unset.SaveToXml(w0);
    EXPECT_EQ(w0.Text(), QString());

    TssXLColor red = RGB(255, 0, 0);
    red.SetAlpha(50000);
    TTestXmlWriter w1;
    // The prefix belongs to the writer, and the colour passes bare element names.
    w1.SetPrefix(QStringLiteral("a"));
    red.SaveToXml(w1);
    // Alpha is written from the stored 50000. Going back from the 8-bit 127 would give about
    // 49804.
    EXPECT_EQ(w1.Text(), QStringLiteral(R"(<a:srgbClr val="FF0000"><a:alpha val="50000"/></a:srgbClr>)"));

    TssXLColor hsl;
    hsl.SetComponents(TssXLColorKind::HSL, 5400000, 100000, 50000);
    hsl.AddTransform(TColorTransformation::LumMod, 50000);
    TTestXmlWriter w2;
    hsl.SaveToXml(w2);
    // Saving resolves the steps first. Hue 90 degrees at luminance 25000 gives green 0.5 and red
    // 0.25, or 0x80 and 0x40. An opaque colour gets no alpha child.
    EXPECT_EQ(w2.Text(), QStringLiteral(R"(<srgbClr val="408000"/>)"));

    // What is written reads back as the same colour.
    auto e = TssColorXmlElement::Parse((QStringLiteral("<solidFill>") + QString(w1.Text()).remove(QStringLiteral("a:")) +
                                        QStringLiteral("</solidFill>")).toUtf8());
    // The "a:" prefix was removed from the text because nothing declares it there, and the parser
    // refuses undeclared prefixes.
    TssXLColor back;
    back.LoadFromXml(*e, nullptr);
    EXPECT_TRUE(back.Equals(red));
}

TEST(XLColorUtils, HexTexts)
{
    EXPECT_EQ(ColorToXLHex(RGBToColor(255, 0, 0), false), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorToXLHex(RGBToColor(255, 0, 0), true), QStringLiteral("FFFF0000"));
    EXPECT_EQ(ColorToXLHex(RGBToColor(0x0A, 0xB0, 0x0C), false), QStringLiteral("0AB00C"));
    // With eight digits the first two are alpha and are dropped. Six digits are red, green and
    // blue, in either letter case.
    EXPECT_EQ(XLHexToColor(QStringLiteral("FF00FF00")), RGBToColor(0, 255, 0));
    EXPECT_EQ(XLHexToColor(QStringLiteral("00ff00")), RGBToColor(0, 255, 0));
    EXPECT_EQ(XLHexToColor(QStringLiteral("123456")), RGBToColor(0x12, 0x34, 0x56));
    // Signs, blanks and the "$" that integer texts allow are all refused here, as are more than
    // eight digits. The throwing and the non-throwing parser must agree on each text.
    for (const char* bad : {"", "GG0000", "FF 000", "-10000", "123456789", "$FF0000"}) {
        EXPECT_THROW(XLHexToColor(QString::fromLatin1(bad)), EConvertError) << bad;
        int r = -1, g = -1, b = -1;
        EXPECT_FALSE(TryParseHexRGB(QString::fromLatin1(bad), r, g, b)) << bad;
    }
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(TryParseHexRGB(QStringLiteral("80FF4020"), r, g, b));
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(g, 0x40);
    EXPECT_EQ(b, 0x20);
}

TEST(XLColorUtils, LegacyPalette)
{
    TssLegacyPalette palette{};
    // Each entry holds its own position plus 1000, so a returned value tells which entry was read.
    // Index 8 is entry 0, and index 63 is entry 55.
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = TColor(i + 1000);
    EXPECT_EQ(GetLegacyPaletteColor(8, palette, false), 1000);
    // The flag turns only index 8 into no colour, and index 9 still reads its entry.
    EXPECT_EQ(GetLegacyPaletteColor(8, palette, true), ssColorNone);
    EXPECT_EQ(GetLegacyPaletteColor(9, palette, true), 1001);
    EXPECT_EQ(GetLegacyPaletteColor(63, palette, false), 1055);
    for (int index : {-1, 0, 7, 64, 1000})
        EXPECT_EQ(GetLegacyPaletteColor(index, palette, false), ssColorNone) << index;
}
