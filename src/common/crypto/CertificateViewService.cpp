/*
 * Keeps the certificate view service in one slot for the whole program, filled by the setter and
 * read by the getter.
 */
#include "common/crypto/CertificateViewService.h"

#include "common/base/ServiceSlot.h"

namespace {

constinit TServiceSlot<ICertificateViewService> gService;

} // namespace

void SetCertificateViewService(std::shared_ptr<ICertificateViewService> service)
{
    gService.Set(std::move(service));
}

std::shared_ptr<ICertificateViewService> GetCertificateViewService()
{
    return gService.Get();
}
