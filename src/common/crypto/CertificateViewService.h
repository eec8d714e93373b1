#pragma once
// Certificate views are shown through this service so that core code never
// includes widgets and tests never block. The program installs the Qt dialog
// service at start-up; without a service, showing does nothing.

#include <memory>

class QWidget;
class TCertificateContext;

class ICertificateViewService {
public:
    virtual ~ICertificateViewService() = default;
    // Shows the certificate modally over `parent` (may be null).
    virtual void ShowCertificate(QWidget* parent, const TCertificateContext& certificate) = 0;
};

// GUI thread only.
void SetCertificateViewService(std::shared_ptr<ICertificateViewService> service);
std::shared_ptr<ICertificateViewService> GetCertificateViewService();
