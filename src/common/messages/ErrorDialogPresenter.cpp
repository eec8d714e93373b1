/*
 * Routes errors with details to a replaceable presenter kept in one slot, which starts with a
 * presenter that writes to the log and to standard error. ShowErrorWithLogDetails asks for the
 * presenter at each call, so a newly installed one takes effect from the next error.
 */
#include "common/messages/ErrorDialogPresenter.h"

#include "common/base/ServiceSlot.h"
#include "common/settings/ApplicationModule.h"

#include <cstdio>

namespace {

constexpr unsigned char kLogError = 2;

class TLogPresenter : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString&, QObject*) override
    {
        // The log breaks lines at CR only (it drops LF): a lone LF would glue
        // the message to the details.
        const QString text = details.isEmpty() ? message : message + QStringLiteral("\r\n") + details;
        ApplicationLog(kLogError, text);
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
};

TServiceSlot<IErrorDialogPresenter>& Slot()
{
    static TServiceSlot<IErrorDialogPresenter> slot(std::make_shared<TLogPresenter>());
    return slot;
}

} // namespace

std::shared_ptr<IErrorDialogPresenter> ErrorDialogPresenter()
{
    return Slot().Get();
}

void SetErrorDialogPresenter(std::shared_ptr<IErrorDialogPresenter> presenter)
{
    Slot().Set(std::move(presenter));
}

void ShowErrorWithLogDetails(const QString& message, const QString& details, const QString& caption, QObject* owner)
{
    // The returned shared pointer lives until the statement ends, so the presenter survives being
    // replaced while its dialog is open.
    ErrorDialogPresenter()->ShowError(message, details, caption, owner);
}
