#pragma once
// Whether a window lets the user reach an action from its tool bars: the
// action's tool button is shown inside the window, not folded into a bar's
// overflow menu.

#include <QAction>
#include <QToolButton>
#include <QWidget>

// The tool button that shows `action` in `window`, or null.
inline const QToolButton* ToolButtonOf(const QWidget& window, const QAction* action)
{
    for (const QToolButton* button : window.findChildren<QToolButton*>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

inline bool ShowsOnItsBar(const QWidget& window, const QAction* action)
{
    const QToolButton* button = ToolButtonOf(window, action);
    return button && button->isVisible() &&
           window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size()));
}
