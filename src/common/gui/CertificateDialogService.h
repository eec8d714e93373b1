#pragma once
// The certificate view service of the program: shows TCertificateDialog
// modally. Installed at start-up with SetCertificateViewService.

#include "common/crypto/CertificateViewService.h"

class TCertificateDialogService : public ICertificateViewService {
public:
    void ShowCertificate(QWidget* parent, const TCertificateContext& certificate) override;
};
