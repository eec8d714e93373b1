/*
 * Holds the DrawingML colour name tables and the lookups over them. The arrays are the source. The
 * transform and preset lookups go through hashes built from those arrays on first use, while the
 * short scheme list is scanned directly. In the transform and scheme tables the position of a name
 * is its code, so reordering entries changes what the lookups return. A lookup that finds nothing
 * returns an empty optional instead of raising, which leaves the fallback to the caller. The
 * tables do not change after construction, so calls need no particular order.
 */
#include "spreadsheet/drawingml/ColorVocabularies.h"

#include <QHash>

namespace {

// 0xRRGGBB as written in the DrawingML tables, stored as a TColor.
constexpr TColor Rgb(std::uint32_t rrggbb)
{
    // The shifted values are passed unmasked: for 0xF0F8FF the arguments are 0xF0, 0xF0F8 and
    // 0xF0F8FF. The entry comes out right because RGBToColor is relied on to keep just the low
    // byte of each argument.
    return RGBToColor(int(rrggbb >> 16), int(rrggbb >> 8), int(rrggbb));
}

} // namespace

// The order must match TColorTransformation entry for entry, since the enum value is used as the
// index here and the index is cast back to the enum in TransformMap. "blueMod" stands at position
// 7 and BlueMod is 7. A new transform needs the enum, this list and ColorTransformationCount
// changed together; a list that is too short still compiles and leaves empty names at the end.
const std::array<QStringView, ColorTransformationCount> ColorTransformNames = {
    u"red", u"redMod", u"redOff", u"green", u"greenMod", u"greenOff",
    u"blue", u"blueMod", u"blueOff", u"hue", u"hueMod", u"hueOff",
    u"sat", u"satMod", u"satOff", u"lum", u"lumMod", u"lumOff",
    u"shade", u"tint", u"gray", u"comp", u"inv", u"gamma", u"invGamma",
};

// Two entries keep the values DrawingML gives them although the CSS colours of
// the same names differ: "dkSeaGreen" (143, 188, 139) and "ltGoldenrodYellow"
// (250, 250, 120).
const std::array<TPresetColorEntry, PresetColorCount> PresetColorTable = {{
    {u"aliceBlue", Rgb(0xF0F8FF)},
    {u"aqua", Rgb(0x00FFFF)},
    {u"azure", Rgb(0xF0FFFF)},
    {u"bisque", Rgb(0xFFE4C4)},
    {u"blanchedAlmond", Rgb(0xFFEBCD)},
    {u"blueViolet", Rgb(0x8A2BE2)},
    {u"burlyWood", Rgb(0xDEB887)},
    {u"chartreuse", Rgb(0x7FFF00)},
    {u"coral", Rgb(0xFF7F50)},
    {u"cornsilk", Rgb(0xFFF8DC)},
    {u"cyan", Rgb(0x00FFFF)},
    {u"deepSkyBlue", Rgb(0x00BFFF)},
    {u"dkBlue", Rgb(0x00008B)},
    {u"dkGoldenrod", Rgb(0xB8860B)},
    {u"dkGreen", Rgb(0x006400)},
    {u"dkMagenta", Rgb(0x8B008B)},
    {u"dkOrange", Rgb(0xFF8C00)},
    {u"dkRed", Rgb(0x8B0000)},
    {u"dkSeaGreen", Rgb(0x8FBC8B)},
    {u"dkSlateGray", Rgb(0x2F4F4F)},
    {u"dkViolet", Rgb(0x9400D3)},
    {u"firebrick", Rgb(0xB22222)},
    {u"forestGreen", Rgb(0x228B22)},
    {u"gainsboro", Rgb(0xDCDCDC)},
    {u"gold", Rgb(0xFFD700)},
    {u"gray", Rgb(0x808080)},
    {u"greenYellow", Rgb(0xADFF2F)},
    {u"hotPink", Rgb(0xFF69B4)},
    {u"indigo", Rgb(0x4B0082)},
    {u"khaki", Rgb(0xF0E68C)},
    {u"lavenderBlush", Rgb(0xFFF0F5)},
    {u"lemonChiffon", Rgb(0xFFFACD)},
    {u"limeGreen", Rgb(0x32CD32)},
    {u"ltBlue", Rgb(0xADD8E6)},
    {u"ltCyan", Rgb(0xE0FFFF)},
    {u"ltGray", Rgb(0xD3D3D3)},
    {u"ltPink", Rgb(0xFFB6C1)},
    {u"ltSeaGreen", Rgb(0x20B2AA)},
    {u"ltSlateGray", Rgb(0x778899)},
    {u"ltYellow", Rgb(0xFFFFE0)},
    {u"maroon", Rgb(0x800000)},
    {u"medBlue", Rgb(0x0000CD)},
    {u"medPurple", Rgb(0x9370DB)},
    {u"medSlateBlue", Rgb(0x7B68EE)},
    {u"medTurquoise", Rgb(0x48D1CC)},
    {u"midnightBlue", Rgb(0x191970)},
    {u"mistyRose", Rgb(0xFFE4E1)},
    {u"navajoWhite", Rgb(0xFFDEAD)},
    {u"oldLace", Rgb(0xFDF5E6)},
    {u"oliveDrab", Rgb(0x6B8E23)},
    {u"orangeRed", Rgb(0xFF4500)},
    {u"paleGoldenrod", Rgb(0xEEE8AA)},
    {u"paleTurquoise", Rgb(0xAFEEEE)},
    {u"papayaWhip", Rgb(0xFFEFD5)},
    {u"peru", Rgb(0xCD853F)},
    {u"plum", Rgb(0xDDA0DD)},
    {u"purple", Rgb(0x800080)},
    {u"rosyBrown", Rgb(0xBC8F8F)},
    {u"saddleBrown", Rgb(0x8B4513)},
    {u"sandyBrown", Rgb(0xF4A460)},
    {u"seaShell", Rgb(0xFFF5EE)},
    {u"silver", Rgb(0xC0C0C0)},
    {u"slateBlue", Rgb(0x6A5ACD)},
    {u"snow", Rgb(0xFFFAFA)},
    {u"steelBlue", Rgb(0x4682B4)},
    {u"teal", Rgb(0x008080)},
    {u"tomato", Rgb(0xFF6347)},
    {u"violet", Rgb(0xEE82EE)},
    {u"white", Rgb(0xFFFFFF)},
    {u"yellow", Rgb(0xFFFF00)},
    {u"antiqueWhite", Rgb(0xFAEBD7)},
    {u"aquamarine", Rgb(0x7FFFD4)},
    {u"beige", Rgb(0xF5F5DC)},
    {u"black", Rgb(0x000000)},
    {u"blue", Rgb(0x0000FF)},
    {u"brown", Rgb(0xA52A2A)},
    {u"cadetBlue", Rgb(0x5F9EA0)},
    {u"chocolate", Rgb(0xD2691E)},
    {u"cornflowerBlue", Rgb(0x6495ED)},
    {u"crimson", Rgb(0xDC143C)},
    {u"deepPink", Rgb(0xFF1493)},
    {u"dimGray", Rgb(0x696969)},
    {u"dkCyan", Rgb(0x008B8B)},
    {u"dkGray", Rgb(0xA9A9A9)},
    {u"dkKhaki", Rgb(0xBDB76B)},
    {u"dkOliveGreen", Rgb(0x556B2F)},
    {u"dkOrchid", Rgb(0x9932CC)},
    {u"dkSalmon", Rgb(0xE9967A)},
    {u"dkSlateBlue", Rgb(0x483D8B)},
    {u"dkTurquoise", Rgb(0x00CED1)},
    {u"dodgerBlue", Rgb(0x1E90FF)},
    {u"floralWhite", Rgb(0xFFFAF0)},
    {u"fuchsia", Rgb(0xFF00FF)},
    {u"ghostWhite", Rgb(0xF8F8FF)},
    {u"goldenrod", Rgb(0xDAA520)},
    {u"green", Rgb(0x008000)},
    {u"honeydew", Rgb(0xF0FFF0)},
    {u"indianRed", Rgb(0xCD5C5C)},
    {u"ivory", Rgb(0xFFFFF0)},
    {u"lavender", Rgb(0xE6E6FA)},
    {u"lawnGreen", Rgb(0x7CFC00)},
    {u"lime", Rgb(0x00FF00)},
    {u"linen", Rgb(0xFAF0E6)},
    {u"ltCoral", Rgb(0xF08080)},
    {u"ltGoldenrodYellow", Rgb(0xFAFA78)},
    {u"ltGreen", Rgb(0x90EE90)},
    {u"ltSalmon", Rgb(0xFFA07A)},
    {u"ltSkyBlue", Rgb(0x87CEFA)},
    {u"ltSteelBlue", Rgb(0xB0C4DE)},
    {u"magenta", Rgb(0xFF00FF)},
    {u"medAquamarine", Rgb(0x66CDAA)},
    {u"medOrchid", Rgb(0xBA55D3)},
    {u"medSeaGreen", Rgb(0x3CB371)},
    {u"medSpringGreen", Rgb(0x00FA9A)},
    {u"medVioletRed", Rgb(0xC71585)},
    {u"mintCream", Rgb(0xF5FFFA)},
    {u"moccasin", Rgb(0xFFE4B5)},
    {u"navy", Rgb(0x000080)},
    {u"olive", Rgb(0x808000)},
    {u"orange", Rgb(0xFFA500)},
    {u"orchid", Rgb(0xDA70D6)},
    {u"paleGreen", Rgb(0x98FB98)},
    {u"paleVioletRed", Rgb(0xDB7093)},
    {u"peachPuff", Rgb(0xFFDAB9)},
    {u"pink", Rgb(0xFFC0CB)},
    {u"powderBlue", Rgb(0xB0E0E6)},
    {u"red", Rgb(0xFF0000)},
    {u"royalBlue", Rgb(0x4169E1)},
    {u"salmon", Rgb(0xFA8072)},
    {u"seaGreen", Rgb(0x2E8B57)},
    {u"sienna", Rgb(0xA0522D)},
    {u"skyBlue", Rgb(0x87CEEB)},
    {u"slateGray", Rgb(0x708090)},
    {u"springGreen", Rgb(0x00FF7F)},
    {u"tan", Rgb(0xD2B48C)},
    {u"thistle", Rgb(0xD8BFD8)},
    {u"turquoise", Rgb(0x40E0D0)},
    {u"wheat", Rgb(0xF5DEB3)},
    {u"whiteSmoke", Rgb(0xF5F5F5)},
    {u"yellowGreen", Rgb(0x9ACD32)},
}};

// FindSchemeColorIndex returns the position in this list, so entries must keep their places:
// "accent1" is 4, "hlink" 10, "folHlink" 11. The text and background names have positions of their
// own, "tx1" being 12 and not the 0 of "dk1"; mapping one onto the other is left to the caller.
const std::array<QStringView, 16> SchemeColorNames = {
    u"dk1", u"lt1", u"dk2", u"lt2", u"accent1", u"accent2", u"accent3", u"accent4",
    u"accent5", u"accent6", u"hlink", u"folHlink", u"tx1", u"tx2", u"bg1", u"bg2",
};

namespace {

// Reverse index of ColorTransformNames, from name to code. It is a function-local static, so it is
// filled on the first call, once even if several threads arrive together, and is shared by
// reference afterwards.
const QHash<QString, TColorTransformation>& TransformMap()
{
    static const QHash<QString, TColorTransformation> map = [] {
        QHash<QString, TColorTransformation> m;
        // The loop index becomes the code, which is what ties this map to the order of the name
        // table.
        for (std::size_t i = 0; i < ColorTransformNames.size(); ++i)
            m.insert(ColorTransformNames[i].toString(), TColorTransformation(i));
        return m;
    }();
    return map;
}

// Name to colour index over PresetColorTable, built on first use in the same way as TransformMap.
// Keys are stored exactly as spelled in the table. Different names may share a colour ("aqua" and
// "cyan", "fuchsia" and "magenta"), so the map cannot be turned round to give one name per colour.
const QHash<QString, TColor>& PresetMap()
{
    static const QHash<QString, TColor> map = [] {
        QHash<QString, TColor> m;
        for (const TPresetColorEntry& e : PresetColorTable)
            m.insert(e.name.toString(), e.color);
        return m;
    }();
    return map;
}

} // namespace

// The checked at() makes a value cast from outside the enum, 25 or more, throw std::out_of_range
// instead of reading past the table.
QString ColorTransformationToText(TColorTransformation t)
{
    return ColorTransformNames.at(std::size_t(t)).toString();
}

// The view is copied into a QString because the hash is keyed by QString, so each lookup costs a
// small allocation. "lumMod" gives LumMod; "LumMod", the empty text and "alpha" give nothing.
std::optional<TColorTransformation> FindColorTransformation(QStringView name)
{
    const auto& map = TransformMap();
    auto it = map.constFind(name.toString());
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

// The optional keeps a miss apart from a found colour, so callers should test it rather than
// compare the colour with some value: "black" is a hit like the others. The abbreviated spellings
// count, so "dkBlue" is found and "darkBlue" is not.
std::optional<TColor> FindPresetColor(QStringView name)
{
    const auto& map = PresetMap();
    auto it = map.constFind(name.toString());
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

// Compares against the sixteen names in turn, which needs neither a hash nor a copy of the view.
// Index 0 is a valid result ("dk1"), so the caller must test whether the optional holds a value,
// not whether the index is non-zero.
std::optional<int> FindSchemeColorIndex(QStringView name)
{
    for (std::size_t i = 0; i < SchemeColorNames.size(); ++i) {
        if (SchemeColorNames[i] == name)
            return int(i);
    }
    return std::nullopt;
}
