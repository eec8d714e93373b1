#include "common/gui/FirstShow.h"

#include "common/messages/ErrorDialogPresenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

bool ShowFirstTime(QWidget& window, TExceptionText& failure)
{
    TGuiErrorsKept kept;
    RunGuarded(&window, [&] {
        window.show();
        // The layouts the show posted, then one paint of everything: on a
        // display that exposes the window later, the first paint would
        // otherwise come from the event loop, out of this scope.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!kept.Failed())
            window.grab();
    });
    if (!kept.Failed())
        return true;
    failure = kept.First();
    return false;
}

void ShowKeptError(const TExceptionText& failure, QWidget* owner)
{
    ShowErrorWithLogDetails(failure.Message, failure.Details, QString(), owner);
}
