#pragma once
// Lets the settings module store and restore the placement of a top-level widget.

#include "common/settings/WindowPlacement.h"

class QWidget;

class TWidgetPlacement : public IWindowPlacementTarget {
public:
    explicit TWidgetPlacement(QWidget& widget) : m_widget(widget) {}

    QRect NormalGeometry() const override;
    bool IsMaximized() const override;
    void MoveTo(int left, int top) override;
    void SetBounds(int left, int top, int width, int height) override;
    void ShowMaximized() override;

private:
    QWidget& m_widget;
};
