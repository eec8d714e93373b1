#include "hxclient/commands/HxCommandServices.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gLock;
std::shared_ptr<IHxCommandServices> gServices;

} // namespace

std::shared_ptr<IHxCommandServices> HxCommandServices()
{
    static const std::shared_ptr<IHxCommandServices> silent = std::make_shared<IHxCommandServices>();
    QMutexLocker locker(&gLock);
    return gServices ? gServices : silent;
}

void SetHxCommandServices(std::shared_ptr<IHxCommandServices> services)
{
    QMutexLocker locker(&gLock);
    gServices = std::move(services);
}
