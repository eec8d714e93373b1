#include "hxclient/commands/HxCommandServices.h"

#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxes.h"
#include "common/messages/ServerMessageTable.h"
#include "common/system/ScreenCursor.h"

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

namespace {
// The cursor each thread's last busy cursor replaced.
thread_local TCursor tPreviousCursor{};
} // namespace

void IHxCommandServices::ShowBusyCursor()
{
    tPreviousCursor = ::ShowBusyCursor();
}

void IHxCommandServices::RestoreCursor()
{
    ::RestoreCursor(tPreviousCursor);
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
