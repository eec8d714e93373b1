#include "hxclient/commands/HxCommandServices.h"

#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxes.h"
#include "common/messages/ServerMessageTable.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gLock;
std::shared_ptr<IHxCommandServices> gServices;

} // namespace

std::shared_ptr<IHxCommandServices> HxCommandServices()
{
    static const std::shared_ptr<IHxCommandServices> foundation = std::make_shared<IHxCommandServices>();
    QMutexLocker locker(&gLock);
    return gServices ? gServices : foundation;
}

void SetHxCommandServices(std::shared_ptr<IHxCommandServices> services)
{
    QMutexLocker locker(&gLock);
    gServices = std::move(services);
}

void IHxCommandServices::ShowBusyCursor()
{
    ScreenBusyCursor()->ShowBusyCursor();
}

void IHxCommandServices::RestoreCursor()
{
    ScreenBusyCursor()->RestoreCursor();
}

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
