/*
 * Keeps controls in place while their parent changes size. Anchor records each control's margins
 * once, the event filter sees the parent's resize events, and Apply works out the new geometry
 * from those stored margins and the parent's current size. The object lives as a named child of
 * the parent, which is how Of finds it again.
 */
#include "common/gui/ControlAnchors.h"

#include "common/gui/GuiErrorGuard.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

TControlAnchors::TControlAnchors(QWidget* parent) : QObject(parent), m_parent(parent)
{
    setObjectName(QStringLiteral("TControlAnchors"));
    parent->installEventFilter(this);
}

TControlAnchors& TControlAnchors::Of(QWidget* parent)
{
    // The class declares no meta-object of its own, so this name, set in the constructor, is what
    // picks the object out.
    if (auto* existing = parent->findChild<TControlAnchors*>(QStringLiteral("TControlAnchors"), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TControlAnchors(parent);
}

void TControlAnchors::Anchor(QWidget* control, unsigned sides)
{
    Release(control);
    const QRect r = control->geometry();
    m_anchors.push_back(TAnchor{control, sides, r.left(), r.top(), m_parent->width() - (r.left() + r.width()),
                                m_parent->height() - (r.top() + r.height())});
    // Drops the record before a later resize could use a dangling pointer; Release only compares
    // the pointer.
    GuardedConnect(control, &QObject::destroyed, this, [this, control] { Release(control); });
}

void TControlAnchors::Release(QWidget* control)
{
    m_anchors.erase(std::remove_if(m_anchors.begin(), m_anchors.end(),
                                   [control](const TAnchor& a) { return a.Control == control; }),
                    m_anchors.end());
}

void TControlAnchors::Apply(const TAnchor& a) const
{
    QRect r = a.Control->geometry();
    const int width = m_parent->width();
    const int height = m_parent->height();
    if ((a.Sides & akLeft) && (a.Sides & akRight)) {
        r.setLeft(a.Left);
        // setLeft moves the left edge and changes the width, so the width is set after it, and
        // never below 0.
        r.setWidth(std::max(0, width - a.Right - a.Left));
    } else if (a.Sides & akRight) {
        // The width stays: a 40 wide control at 150 in a 200 wide parent has Right 10, so at 260
        // it moves to 210.
        r.moveLeft(width - a.Right - r.width());
    }
    if ((a.Sides & akTop) && (a.Sides & akBottom)) {
        r.setTop(a.Top);
        r.setHeight(std::max(0, height - a.Bottom - a.Top));
    } else if (a.Sides & akBottom) {
        r.moveTop(height - a.Bottom - r.height());
    }
    a.Control->setGeometry(r);
}

bool TControlAnchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parent && event->type() == QEvent::Resize) {
        for (const TAnchor& a : m_anchors)
            Apply(a);
    }
    return QObject::eventFilter(watched, event);
}
