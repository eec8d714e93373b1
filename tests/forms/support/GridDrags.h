#pragma once
// A user's mouse on a list's header: sections dragged into the group box and
// back, as the mouse sends its events to the header.

#include "forms/grid/GridWidgets.h"
#include "forms/grid/HxGridView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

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

// A point near the left end of column `id`'s header section, in the header's viewport.
inline QPoint SectionCentre(THxGridView& grid, int id)
{
    const THxGridHeader* header = grid.Header();
    return QPoint(header->sectionViewportPosition(id) + 10, header->height() / 2);
}

// Drags column `id`'s header into the list's group box.
inline void DragSectionToGroupBox(THxGridView& grid, int id)
{
    QWidget* box = grid.GroupBox();
    DragGridMouse(grid.Header()->viewport(), SectionCentre(grid, id),
                  box->mapToGlobal(QPoint(box->width() / 2, box->height() / 2)));
}
