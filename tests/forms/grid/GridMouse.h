#pragma once
// A user's mouse on a list: presses, moves and releases sent to a widget,
// a drag from one point to another, and the point of a column's header
// that a click sorts by (clear of its filter button).

#include "forms/grid/GridWidgets.h"
#include "forms/grid/HxGridView.h"

#include <QApplication>
#include <QMouseEvent>

inline void SendGridMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Drags from `from` in `source` to the global point `to`, as a user's mouse.
inline void DragGridMouse(QWidget* source, const QPoint& from, const QPoint& to)
{
    SendGridMouse(source, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPoint target = source->mapFromGlobal(to);
    for (int step = 1; step <= 4; ++step)
        SendGridMouse(source, QEvent::MouseMove, from + (target - from) * step / 4, Qt::LeftButton);
    SendGridMouse(source, QEvent::MouseButtonRelease, target, Qt::NoButton);
    QApplication::processEvents();
}

// In the header's viewport.
inline QPoint SectionCentre(THxGridView& grid, int id)
{
    const THxGridHeader* header = grid.Header();
    return QPoint(header->sectionViewportPosition(id) + 10, header->height() / 2);
}

// A click on the header of column `id`.
inline void ClickHeader(THxGridView& grid, int id)
{
    QWidget* viewport = grid.Header()->viewport();
    SendGridMouse(viewport, QEvent::MouseButtonPress, SectionCentre(grid, id), Qt::LeftButton);
    SendGridMouse(viewport, QEvent::MouseButtonRelease, SectionCentre(grid, id), Qt::NoButton);
    QApplication::processEvents();
}
