/*
 * Converts lengths between points, EMU and pixels and combines zoom percentages. The point and
 * pixel conversions ask for the screen resolution on each call, so they follow a later
 * SetScreenPixelsPerInch; the EMU and pixel pair takes its resolution from the caller.
 */
#include "spreadsheet/drawingml/Units.h"

#include "common/base/MulDiv.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <algorithm>
#include <cmath>

int ScreenPixelsPerInch()
{
    return TScreenMetrics::PixelsPerInch();
}

void SetScreenPixelsPerInch(int pixelsPerInch)
{
    TScreenMetrics::SetPixelsPerInch(pixelsPerInch);
}

double PointsToPixels(double points)
{
    return ScreenPixelsPerInch() / double(PointsPerInch) * points;
}

double PixelsToPoints(double pixels)
{
    return double(PointsPerInch) / ScreenPixelsPerInch() * pixels;
}

int PointsToScreenPixels(int points)
{
    return MulDiv(points, ScreenPixelsPerInch(), PointsPerInch);
}

double EmuToPoints(std::int64_t emu)
{
    return double(emu) / double(EmuPerPoint);
}

std::int64_t PointsToEmu(double points)
{
    return std::int64_t(std::nearbyint(points * double(EmuPerPoint)));
}

std::int64_t PixelsToEmu(std::int64_t pixels, int ppi)
{
    if (ppi <= 0)
        return 0;
    // Multiplying first keeps the precision: one pixel at 96 ppi is 914400 / 96 = 9525 EMU.
    return pixels * EmuPerInch / ppi;
}

std::int64_t EmuToPixels(std::int64_t emu, int ppi)
{
    return std::int64_t(ppi) * emu / EmuPerInch;
}

int CombineZoom(int a, int b)
{
    if (a == 100)
        return b;
    if (b == 100)
        return a;
    // 50 and 80 give 40.
    return int(std::nearbyint(a * 0.01 * b));
}

int ClampZoom(int zoom)
{
    return std::clamp(zoom, 25, 400);
}
