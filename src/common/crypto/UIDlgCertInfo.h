#pragma once
// The certificate-details view of one certificate (the instance form's
// "Display certificate..." command). It does not own the certificate.

#include "common/crypto/CertificateViewService.h"

class TUIDlgCertInfo {
public:
    TUIDlgCertInfo(QWidget* parentWindow, const TCertificateContext* certificate);

    // Shows the view modally; does nothing without a view service or certificate.
    void Execute();

private:
    std::shared_ptr<ICertificateViewService> m_service;
    QWidget* m_parent;
    const TCertificateContext* m_certificate;
};
