/*
 * Keeps at most one entry of its own on Qt's override cursor stack: the first non-default cursor
 * pushes it, later ones change it in place, and crDefault or the destructor pops it.
 */
#include "common/gui/QtScreenCursor.h"

#include <QGuiApplication>

TQtScreenCursor::~TQtScreenCursor()
{
    if (m_overriding && QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

Qt::CursorShape TQtScreenCursor::ShapeOf(TCursor cursor)
{
    switch (cursor) {
    case crBusy:
    case crHourGlass:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void TQtScreenCursor::SetCursor(TCursor cursor)
{
    m_cursor = cursor;
    // Without an application object the cursor is only remembered, and Cursor() still reports it.
    if (!QGuiApplication::instance())
        return;
    if (cursor == crDefault) {
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
        return;
    }
    if (m_overriding) {
        QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(cursor)));
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(ShapeOf(cursor)));
    m_overriding = true;
}
