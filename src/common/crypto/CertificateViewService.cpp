#include "common/crypto/CertificateViewService.h"

namespace {

std::shared_ptr<ICertificateViewService>& Current()
{
    static std::shared_ptr<ICertificateViewService> service;
    return service;
}

} // namespace

void SetCertificateViewService(std::shared_ptr<ICertificateViewService> service)
{
    Current() = std::move(service);
}

std::shared_ptr<ICertificateViewService> GetCertificateViewService()
{
    return Current();
}
