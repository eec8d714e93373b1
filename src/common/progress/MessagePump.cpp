/*
 * Handles pending Qt events while a temporary filter keeps one window from closing.
 */
#include "common/progress/MessagePump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace {

// Refuses every close request of the object it watches.
class TCloseRefusal : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
        event->ignore();
        // True stops delivery, so the window's own handler cannot accept the close again.
        return true;
    }
};

} // namespace

void ProcessPendingMessages(QObject* operationWindow)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) return;
    TCloseRefusal refusal;
    // A handler run below may delete the window; this pointer then becomes null and the removal is
    // skipped.
    QPointer<QObject> window(operationWindow);
    if (window) window->installEventFilter(&refusal);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (window) window->removeEventFilter(&refusal);
}
