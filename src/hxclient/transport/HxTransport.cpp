/*
 * Keeps one HTTP transport for the whole program, stored by the setter and handed out as a shared
 * pointer.
 */
#include "hxclient/transport/HxTransport.h"

#include "common/base/ServiceSlot.h"

namespace {

constinit TServiceSlot<IHxTransport> gHttpTransport;

} // namespace

void SetHxHttpTransport(std::shared_ptr<IHxTransport> transport)
{
    gHttpTransport.Set(std::move(transport));
}

std::shared_ptr<IHxTransport> HxHttpTransport()
{
    return gHttpTransport.Get();
}
