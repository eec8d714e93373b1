/*
 * Converts lengths between points, EMU and screen pixels; at 96 pixels per inch, 72 points become
 * 96 pixels.
 */
#include "spreadsheet/charts/ChartUnits.h"

#include <cmath>

double PointsToPixels(double points)
{
    return ScreenPixelsPerInch() / 72.0 * points;
}

double PixelsToPoints(double pixels)
{
    return 72.0 / ScreenPixelsPerInch() * pixels;
}

double EmuToPoints(std::int64_t emu)
{
    return double(emu) / double(EmuPerPoint);
}

std::int64_t PointsToEmu(double points)
{
    return std::int64_t(std::nearbyint(points * double(EmuPerPoint)));
}
