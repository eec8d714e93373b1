/*
 * Keeps one process-wide resolution in an atomic and scales measures by it at each call, so a
 * change affects only measures computed afterwards.
 */
#include "common/system/ScreenPixelsPerInch.h"

#include "common/base/MulDiv.h"

#include <atomic>

namespace {

std::atomic<int> gPixelsPerInch{96};

} // namespace

int TScreenMetrics::PixelsPerInch()
{
    return gPixelsPerInch.load();
}

void TScreenMetrics::SetPixelsPerInch(int pixelsPerInch)
{
    if (pixelsPerInch >= 1)
        gPixelsPerInch.store(pixelsPerInch);
}

int ScaleToScreenPPI(int value)
{
    // At 120 pixels per inch, 8 becomes 8 × 120 / 96 = 10.
    return MulDiv(value, TScreenMetrics::PixelsPerInch(), 96);
}

int ScaledPixels4()
{
    return ScaleToScreenPPI(4);
}

int ScaledPixels8()
{
    return ScaleToScreenPPI(8);
}

int ScaledPixels9()
{
    return ScaleToScreenPPI(9);
}
