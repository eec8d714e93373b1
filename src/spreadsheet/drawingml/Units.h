#pragma once
// Every conversion between the spreadsheet's length units (DrawingML EMU,
// points, screen pixels) and its zoom percentages. Sheets, styles and charts
// all convert here, so a measure rounds the same way wherever it is taken.

#include <cstdint>

inline constexpr std::int64_t EmuPerInch = 914400;
inline constexpr std::int64_t EmuPerPoint = 12700;
inline constexpr int PointsPerInch = 72;
inline constexpr int AngleUnitsPerDegree = 60000;      // DrawingML angles
inline constexpr int PercentageUnit = 100000;          // 100 % in DrawingML
inline constexpr int FontSizeUnitsPerPoint = 100;      // font sizes in 1/100 pt

// The screen's vertical pixels per inch (read once at start-up by the GUI
// services; 96 until then).
int ScreenPixelsPerInch();
// For start-up code that already knows the resolution, and for tests; a value
// below 1 is refused.
void SetScreenPixelsPerInch(int pixelsPerInch);

// At the screen's resolution.
double PointsToPixels(double points);
double PixelsToPoints(double pixels);
// Whole points to whole screen pixels, halves away from zero (font heights).
int PointsToScreenPixels(int points);

double EmuToPoints(std::int64_t emu);
// Rounded to the nearest EMU, halves to even.
std::int64_t PointsToEmu(double points);
// From and to pixels at `ppi` pixels per inch, truncated; no EMU for a
// resolution below 1.
std::int64_t PixelsToEmu(std::int64_t pixels, int ppi);
std::int64_t EmuToPixels(std::int64_t emu, int ppi);

// a x 0.01 x b rounded to the nearest integer, halves to even; 100 on either side gives the other.
int CombineZoom(int a, int b);
// 25..400.
int ClampZoom(int zoom);
