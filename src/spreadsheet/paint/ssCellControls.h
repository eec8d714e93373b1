#pragma once
// Where the small controls a cell can show lie inside the cell (drop-down
// button, option buttons with captions, check box, scroll bar), which part a
// mouse point falls on, and their drawing. Rectangles are pixels with their
// right and bottom edges included in the hit tests.

#include "common/base/Rect.h"

#include <cstdint>
#include <vector>

class QPainter;

struct TssButtonTextLayoutItem {
    TRect Button;
    TRect Caption;
};
using TssButtonTextLayout = std::vector<TssButtonTextLayoutItem>;

// First arrow (up or left), thumb, second arrow; all zero: no scroll bar.
struct TssScrollBarLayout {
    TRect FirstArrow;
    TRect Thumb;
    TRect SecondArrow;
};

// The button width w: the style's scroll-bar extent unless one was set (tests set 17).
int CellButtonWidth();
// 0 or less goes back to the style's.
void SetCellButtonWidth(int width);

TRect GetCellButtonRect(const TRect& cell);
// A column count of 0 or less counts as one column.
void CalcButtonListLayout(const TRect& cell, int count, int columns, double zoom, TssButtonTextLayout& layout);
// alignment: 1 left, 3 right, anything else centred without caption.
void CalcCheckBoxLayout(const TRect& cell, int alignment, double zoom, TssButtonTextLayout& layout);
void CalcScrollBarLayout(const TRect& cell, bool vertical, int minimum, int maximum, int position, double zoom,
                         TssScrollBarLayout& layout);

int HitTestButtonList(const TssButtonTextLayout& layout, int x, int y);
int HitTestScrollBar(const TssScrollBarLayout& layout, int x, int y);
int HitTestRects(const std::vector<TRect>& rects, int x, int y);

// Drawing: themed goes through the widget style's primitives, otherwise our
// own flat drawing. Each leaves the painter's clipping as it found it.
void DrawComboButton(QPainter& painter, const TRect& rect, bool themed);
void DrawSpinButtons(QPainter& painter, const TRect& rect, bool themed);
void DrawRadioButton(QPainter& painter, const TRect& rect, bool checked, bool themed);
void DrawCheckBox(QPainter& painter, const TRect& rect, bool checked, bool themed);
// pressed: low byte the first arrow, third byte the second.
void DrawScrollBarButtons(QPainter& painter, bool vertical, uint32_t pressed, const TssScrollBarLayout& layout,
                          bool themed);
// Flat controls are copied from images made once per size and state (on by
// default); off, each is drawn in place (tests compare the two).
void SetCellControlImages(bool enabled);
