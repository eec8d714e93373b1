#pragma once
// The platform colour value: red in bits 0-7, green in 8-15, blue in 16-23.
// The spreadsheet, its DrawingML colours and the program's coloured lists
// (the log levels) pass it around, so it sits below all of them.

#include <cstdint>

using TColor = std::int32_t;

// "No colour": what an unset colour resolves to, wherever a colour is passed.
inline constexpr TColor ssColorNone = 0x1FFFFFFF;

constexpr TColor RGBToColor(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr int ColorRed(TColor c) { return c & 0xFF; }
constexpr int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
constexpr int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }
