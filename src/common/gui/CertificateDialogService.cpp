/*
 * Runs the certificate dialog modally from the stack, so it is gone on return.
 */
#include "common/gui/CertificateDialogService.h"

#include "common/gui/CertificateDialog.h"

void TCertificateDialogService::ShowCertificate(QWidget* parent, const TCertificateContext& certificate)
{
    TCertificateDialog dialog(parent, certificate);
    dialog.exec();
}
