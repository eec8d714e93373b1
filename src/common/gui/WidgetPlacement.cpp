#include "common/gui/WidgetPlacement.h"

#include <QWidget>

QRect TWidgetPlacement::NormalGeometry() const
{
    // A window that was never maximised has no separate normal geometry yet.
    if (m_widget.isMaximized() || m_widget.isFullScreen() || m_widget.isMinimized()) {
        const QRect normal = m_widget.normalGeometry();
        if (normal.isValid())
            return normal;
    }
    return m_widget.geometry();
}

bool TWidgetPlacement::IsMaximized() const
{
    return m_widget.isMaximized();
}

void TWidgetPlacement::MoveTo(int left, int top)
{
    // Positions are of the client area, as NormalGeometry gives them back.
    m_widget.setGeometry(QRect(QPoint(left, top), m_widget.size()));
}

void TWidgetPlacement::SetBounds(int left, int top, int width, int height)
{
    m_widget.setGeometry(left, top, width, height);
}

void TWidgetPlacement::ShowMaximized()
{
    m_widget.setWindowState(m_widget.windowState() | Qt::WindowMaximized);
}
