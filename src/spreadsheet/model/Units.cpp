/*
 * Integer arithmetic for zoom, drawing offsets and memory estimates; the pixel conversions
 * multiply before they divide, so only the final quotient is truncated.
 */
#include "spreadsheet/model/Units.h"

#include <algorithm>
#include <cmath>

int CombineZoom(int a, int b)
{
    if (a == 100)
        return b;
    if (b == 100)
        return a;
    return int(std::nearbyint(a * 0.01 * b));
}

int ClampZoom(int zoom) { return std::clamp(zoom, 25, 400); }

int64_t PixelsToEmu(int64_t pixels, int ppi)
{
    if (ppi <= 0)
        return 0;
    // 96 pixels at 96 ppi give 96 x 914400 / 96 = 914400.
    return pixels * 72 * 12700 / ppi;
}

int64_t EmuToPixels(int64_t emu, int ppi) { return int64_t(ppi) * emu / 914400; }

int StringMemorySize(const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (!text.isDetached())
        return 12;
    return int(text.size()) * 2 + 14;
}

int InstanceMemorySize(size_t instanceSize)
{
    if (instanceSize == 0)
        return 0;
    return BlockMemorySize(instanceSize);
}

// Adding 7 before the division rounds up: 10 bytes give 21 / 8 = 2, so 16.
int BlockMemorySize(size_t bytes) { return int((bytes + 4 + 7) / 8 * 8); }
