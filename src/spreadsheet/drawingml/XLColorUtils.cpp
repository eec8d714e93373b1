/*
 * Converts colours to and from hexadecimal text and HLS, and looks up legacy palette indexes. Both
 * text readers share ReadHex32 and differ in how they report bad text: one raises, the other
 * returns false.
 */
#include "spreadsheet/drawingml/XLColorUtils.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Up to eight hexadecimal digits read as a 32-bit value.
std::optional<std::uint32_t> ReadHex32(const QString& text)
{
    // Eight digits fill the 32 bits exactly; a ninth would push the first one out of the value.
    if (text.isEmpty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t v = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            d = u - u'A' + 10;
        if (d < 0)
            return std::nullopt;
        v = (v << 4) | std::uint32_t(d);
    }
    return v;
}

int RoundChannel(double v)
{
    // Halves to even, kept within a byte so that a channel never spills into
    // its neighbour.
    if (std::isnan(v))
        return 0;
    // Half intensity gives 127.5, which becomes 128. NaN is handled before this because clamping
    // would let it through to the integer conversion.
    return int(std::clamp(std::nearbyint(v * 255), 0.0, 255.0));
}

// Wraps x into 0..1, so callers may pass a hue shifted by a third either way, then follows the HLS
// curve: rising from p to q, flat at q, falling back, flat at p.
double HueToChannel(double p, double q, double x)
{
    const double t = x - std::floor(x);
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

QString ColorToXLHex(TColor color, bool withAlpha)
{
    const QString rgb = Format(QStringLiteral("%.2x%.2x%.2x"), ColorRed(color), ColorGreen(color),
                               ColorBlue(color));
    return withAlpha ? QStringLiteral("FF") + rgb : rgb;
}

TColor XLHexToColor(const QString& text)
{
    auto v = ReadHex32(text);
    if (!v)
        throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), text));
    return RGBToColor(int(*v >> 16), int(*v >> 8), int(*v));
}

// On failure the three outputs are left as they were. Short text fills from the right: "FF" gives
// 0, 0, 255.
bool TryParseHexRGB(const QString& text, int& red, int& green, int& blue)
{
    auto v = ReadHex32(text);
    if (!v)
        return false;
    red = int((*v >> 16) & 0xFF);
    green = int((*v >> 8) & 0xFF);
    blue = int(*v & 0xFF);
    return true;
}

void ColorToHLS(TColor color, double& hue, double& luminance, double& saturation)
{
    const double r = ColorRed(color) / 255.0;
    const double g = ColorGreen(color) / 255.0;
    const double b = ColorBlue(color) / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    luminance = (mx + mn) / 2;
    // Greys have no hue, and leaving here avoids dividing by a zero d below.
    if (mx == mn) {
        hue = 0;
        saturation = 0;
        return;
    }
    const double d = mx - mn;
    saturation = luminance < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
    // When red is largest and blue exceeds green the hue is negative: magenta gives -1/6, which
    // wraps to 5/6.
    if (h < 0)
        h += 1;
    hue = h;
}

// Takes saturation first and hue last, the reverse of ColorToHLS's outputs. Saturation 1,
// luminance 0.5, hue 0 give q = 1 and p = 0, hence pure red.
TColor HLSToColor(double saturation, double luminance, double hue)
{
    if (saturation == 0) {
        const int l = RoundChannel(luminance);
        return RGBToColor(l, l, l);
    }
    const double q = luminance <= 0.5 ? luminance * (1 + saturation)
                                      : luminance + saturation - luminance * saturation;
    const double p = 2 * luminance - q;
    const int red = RoundChannel(HueToChannel(p, q, hue + 1.0 / 3));
    const int green = RoundChannel(HueToChannel(p, q, hue));
    const int blue = RoundChannel(HueToChannel(p, q, hue - 1.0 / 3));
    return RGBToColor(red, green, blue);
}

TColor GetLegacyPaletteColor(int index, const TssLegacyPalette& palette, bool excludeIndex8)
{
    const int first = excludeIndex8 ? 9 : 8;
    if (index < first || index > 63)
        return ssColorNone;
    // The offset stays 8 even when index 8 is excluded, so 9 still gives entry 1.
    return palette[std::size_t(index - 8)];
}
