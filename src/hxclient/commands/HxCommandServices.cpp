/*
 * Keeps the user interface services that the commands share, with defaults that forward to the
 * common cursor, dialogs and message table. Callers ask for the current object through
 * HxCommandServices, so a replacement serves those who ask after it.
 */
#include "hxclient/commands/HxCommandServices.h"

#include "common/base/ServiceSlot.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxes.h"
#include "common/messages/ServerMessageTable.h"

namespace {

TServiceSlot<IHxCommandServices>& Slot()
{
    // Built on first use, which C++ makes thread-safe, and starting with the default object.
    static TServiceSlot<IHxCommandServices> slot(std::make_shared<IHxCommandServices>());
    return slot;
}

} // namespace

std::shared_ptr<IHxCommandServices> HxCommandServices()
{
    return Slot().Get();
}

void SetHxCommandServices(std::shared_ptr<IHxCommandServices> services)
{
    Slot().Set(std::move(services));
}

void IHxCommandServices::ShowBusyCursor()
{
    ScreenBusyCursor()->ShowBusyCursor();
}

void IHxCommandServices::RestoreCursor()
{
    ScreenBusyCursor()->RestoreCursor();
}

// The owner is not passed on. The leading :: is needed, as the method's own name hides the global
// function.
void IHxCommandServices::ErrorBox(const QString& text, QObject*)
{
    ::ErrorBox(text);
}

void IHxCommandServices::ShowErrorDialog(const QString& message, const QString& details, QObject* owner,
                                         const QString& caption)
{
    ShowErrorWithLogDetails(message, details, caption, owner);
}

QString IHxCommandServices::ServerErrorText(qint32 code)
{
    return GetServerErrorText(code);
}
