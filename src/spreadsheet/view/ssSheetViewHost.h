#pragma once
// What the sheet layout asks of the control that shows it: the window's
// client area, whether it exists yet, repaint requests and the scroll bars.
// Nothing of the control's editors: while it commits an edit, the control
// holds the layout's rebuilds (TssSheetViewInfo::HoldRebuilds).
// The sheet view control implements it; tests give a fixed rectangle and
// record what was invalidated.

#include "common/base/Rect.h"

class IssSheetViewHost {
public:
    virtual ~IssSheetViewHost() = default;

    // The client area in control pixels (exclusive right and bottom).
    virtual TRect GetClientRect() const = 0;
    // False until the control has a window; a rebuild asked "only with a
    // window" waits for it.
    virtual bool HasWindow() const = 0;
    // Repaint of part of the control (control coordinates) and of all of it.
    virtual void InvalidateRect(const TRect& rect) = 0;
    virtual void Invalidate() = 0;
    // After a rebuild: the scroll bars' ranges follow the new top-left cell.
    // The control reads the extents back through the layout's scrolling helpers.
    virtual void UpdateScrollBars() {}
    // After a rebuild or a selection change: the two tool buttons beside the active cell.
    virtual void PlaceToolButtons() {}
    // Screen resolution used to size small fonts and outline glyphs.
    virtual int GetPixelsPerInch() const { return 96; }
};
