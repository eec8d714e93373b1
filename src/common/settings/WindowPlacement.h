#pragma once
// What the settings module needs of a window to store and restore its
// placement; the GUI library adapts its windows to it.

#include <QRect>

class IWindowPlacementTarget {
public:
    // The window's normal (not maximised) rectangle.
    virtual QRect NormalGeometry() const = 0;
    virtual bool IsMaximized() const = 0;
    virtual void MoveTo(int left, int top) = 0;
    // Moves and sizes the window in one step, without activating it.
    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void ShowMaximized() = 0;

protected:
    ~IWindowPlacementTarget() = default;
};
