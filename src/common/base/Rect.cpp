/*
 * Integer rectangle helpers that use the edges as stored; only NormalizeRect reorders them, so a
 * rectangle whose Left exceeds its Right has width 0 and contains no point.
 */
#include "common/base/Rect.h"

#include <algorithm>

// A plain difference: edges 2 and 5 give 3, although RectContainsPoint accepts the four values 2
// to 5.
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

TRect NormalizeRect(const TRect& r)
{
    return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)};
}

bool IsZeroRect(const TRect& r) { return r == TRect{}; }
