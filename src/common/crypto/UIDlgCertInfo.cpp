/*
 * Passes a certificate to the view service, fetched once at construction; the certificate must
 * outlive the call to Execute.
 */
#include "common/crypto/UIDlgCertInfo.h"

TUIDlgCertInfo::TUIDlgCertInfo(QWidget* parentWindow, const TCertificateContext* certificate)
    : m_service(GetCertificateViewService()), m_parent(parentWindow), m_certificate(certificate)
{
}

void TUIDlgCertInfo::Execute()
{
    if (m_service && m_certificate)
        m_service->ShowCertificate(m_parent, *m_certificate);
}
