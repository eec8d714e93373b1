/*
 * Catches whatever escapes Qt's event delivery, reports it over the receiver and answers that the
 * event was not handled.
 */
#include "common/gui/HxApplication.h"

#include "common/gui/GuiErrorGuard.h"

THxApplication::THxApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool THxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleGuiException(std::current_exception(), receiver);
        return false;
    }
}
