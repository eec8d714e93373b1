#pragma once
// Plain rectangles and points of the view side: 0-based cell rectangles (the
// selection, merged-area queries, header indices) and pixel rectangles. Left
// and Right are columns (x), Top and Bottom rows (y), all four inclusive for
// cell rectangles.

#include "common/base/Rect.h"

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
// Clamps a column/row pair into [1 - m, 4095 + m] x [1 - m, 1048575 + m];
// only the low 7 bits of the margin count.
void ClampToSheetBounds(int& col, int& row, int margin);
// value when value >= low, else the smaller of low and high.
int EnsureAtLeast(int low, int value, int high);
