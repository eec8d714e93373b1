#pragma once
// DrawingML units and the conversion between points and screen pixels.

#include "common/system/ScreenPixelsPerInch.h"

#include <cstdint>

inline constexpr std::int64_t EmuPerInch = 914400;
inline constexpr std::int64_t EmuPerPoint = 12700;
inline constexpr int AngleUnitsPerDegree = 60000;      // DrawingML angles
inline constexpr int PercentageUnit = 100000;          // 100 % in DrawingML
inline constexpr int FontSizeUnitsPerPoint = 100;      // font sizes in 1/100 pt

// The screen's vertical pixels per inch (read once at start-up by the GUI
// services; 96 until then).
inline int ScreenPixelsPerInch() { return TScreenMetrics::PixelsPerInch(); }
// For start-up code that already knows the resolution, and for tests; a value
// below 1 is refused.
inline void SetScreenPixelsPerInch(int pixelsPerInch) { TScreenMetrics::SetPixelsPerInch(pixelsPerInch); }

double PointsToPixels(double points);
double PixelsToPoints(double pixels);

double EmuToPoints(std::int64_t emu);
// Rounded to the nearest EMU, halves to even.
std::int64_t PointsToEmu(double points);
