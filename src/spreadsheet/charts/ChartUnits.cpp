#include "spreadsheet/charts/ChartUnits.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>

namespace {

std::atomic<int> g_screenPixelsPerInch{96};

} // namespace

int ScreenPixelsPerInch()
{
    return g_screenPixelsPerInch.load(std::memory_order_relaxed);
}

void InitScreenPixelsPerInch()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int dpi = int(std::lround(screen->logicalDotsPerInchY()));
    if (dpi > 0)
        SetScreenPixelsPerInch(dpi);
}

void SetScreenPixelsPerInch(int pixelsPerInch)
{
    if (pixelsPerInch > 0)
        g_screenPixelsPerInch.store(pixelsPerInch, std::memory_order_relaxed);
}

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
