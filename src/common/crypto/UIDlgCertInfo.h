#pragma once
// The one view of a single certificate: the instance form shows its client
// certificate with it, the answer lists the certificate that signed an
// answer. It does not own the certificate.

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
