#pragma once
// The generic viewer of one certificate (the answer lists show the
// certificate that signed an answer with it). It does not own the certificate.

#include "common/crypto/CertificateViewService.h"

class TUIDlgViewContext {
public:
    TUIDlgViewContext(QWidget* parentWindow, const TCertificateContext* certificate);

    // Shows the viewer modally; does nothing without a view service or certificate.
    void Execute();

private:
    std::shared_ptr<ICertificateViewService> m_service;
    QWidget* m_parent;
    const TCertificateContext* m_certificate;
};
