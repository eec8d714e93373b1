/*
 * Does plain integer arithmetic on rectangles and column/row pairs, working in place where an
 * argument is a non-const reference.
 */
#include "spreadsheet/model/Rect.h"

#include "spreadsheet/model/ssPoint.h"

#include <algorithm>

// For inclusive cell rectangles this is one less than the columns covered: 2 to 5 gives 3.
int RectWidth(const TRect& r) { return std::max(r.Right - r.Left, 0); }

int RectHeight(const TRect& r) { return std::max(r.Bottom - r.Top, 0); }

bool RectContainsRect(const TRect& outer, const TRect& inner)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

bool RectContainsPoint(const TRect& r, const TPoint& p)
{
    return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

void OffsetRectBy(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

void OffsetRectOrigin(TRect& r, int delta)
{
    r.Left += delta;
    r.Top += delta;
}

void OffsetRectTopLeft(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Top += dy;
}

void ClampToSheetBounds(int& col, int& row, int margin)
{
    // The mask keeps m within 0 to 127, so a margin of 130 counts as 2.
    const int m = margin & 0x7F;
    col = std::clamp(col, 1 - m, ssMaxCol + m);
    row = std::clamp(row, 1 - m, ssMaxRow + m);
}

int EnsureAtLeast(int low, int value, int high)
{
    if (value >= low)
        return value;
    // When the bounds cross, high wins: low 5, value 2, high 3 gives 3.
    return std::min(low, high);
}
