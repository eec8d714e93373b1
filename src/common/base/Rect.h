#pragma once
// The program's one plain point and rectangle records, with the helpers every
// user shares: four integer edges, no normalisation. What the edges mean
// (inclusive 0-based cells, pixels, exclusive right and bottom) is the user's
// to say. Ranges of 1-based sheet cells are TssRect; fractional geometry is
// Qt's QRectF.

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

inline TRect MakeRect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// max(Right - Left, 0) and max(Bottom - Top, 0).
int RectWidth(const TRect& r);
int RectHeight(const TRect& r);
// Edges included.
bool RectContainsRect(const TRect& outer, const TRect& inner);
bool RectContainsPoint(const TRect& r, const TPoint& p);
// Moves all four sides.
void OffsetRectBy(TRect& r, int dx, int dy);
// Adds the same delta to Left and Top only.
void OffsetRectOrigin(TRect& r, int delta);
// Adds dx to Left and dy to Top only.
void OffsetRectTopLeft(TRect& r, int dx, int dy);
// Left <= Right and Top <= Bottom, by swapping.
TRect NormalizeRect(const TRect& r);
// All four edges 0.
bool IsZeroRect(const TRect& r);
