#include "hxclient/transport/HxTransport.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gHttpLock;
std::shared_ptr<IHxTransport> gHttpTransport;

} // namespace

void SetHxHttpTransport(std::shared_ptr<IHxTransport> transport)
{
    QMutexLocker locker(&gHttpLock);
    gHttpTransport = std::move(transport);
}

std::shared_ptr<IHxTransport> HxHttpTransport()
{
    QMutexLocker locker(&gHttpLock);
    return gHttpTransport;
}
