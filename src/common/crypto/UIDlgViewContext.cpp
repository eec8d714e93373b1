/*
 * Hands the certificate to the view service taken at construction; the caller keeps the
 * certificate alive until Execute returns.
 */
#include "common/crypto/UIDlgViewContext.h"

TUIDlgViewContext::TUIDlgViewContext(QWidget* parentWindow, const TCertificateContext* certificate)
    : m_service(GetCertificateViewService()), m_parent(parentWindow), m_certificate(certificate)
{
}

void TUIDlgViewContext::Execute()
{
    if (m_service && m_certificate)
        m_service->ShowCertificate(m_parent, *m_certificate);
}
