#pragma once
// Colour helpers shared by the chart model, the workbook and the XLSX writer:
// the hexadecimal colour text of both markups, RGB <-> HLS, and the legacy
// indexed palette.

#include "common/base/ColorValue.h"

#include <QString>
#include <array>

// The caller's 56 legacy palette colours (indexed colours 8..63).
using TssLegacyPalette = std::array<TColor, 56>;

// "RRGGBB" in upper case, with withAlpha "FFRRGGBB".
QString ColorToXLHex(TColor color, bool withAlpha);
// "AARRGGBB" or "RRGGBB" to a TColor; the alpha byte is dropped. Text that is
// not hexadecimal raises EConvertError.
TColor XLHexToColor(const QString& text);
// The same reading without raising.
bool TryParseHexRGB(const QString& text, int& red, int& green, int& blue);

// Hue, luminance and saturation in 0..1 of the low 24 bits of color.
void ColorToHLS(TColor color, double& hue, double& luminance, double& saturation);
TColor HLSToColor(double saturation, double luminance, double hue);

// excludeIndex8 clear: indexes 8..63 give palette entry index - 8; set:
// 9..63 do. Any other index gives ssColorNone.
TColor GetLegacyPaletteColor(int index, const TssLegacyPalette& palette, bool excludeIndex8);
