#pragma once
// Edits one server-instance profile (an "alias" to the user): its name and
// either an HTTP(S) address, or a host and port with optional TLS, client
// certificate and server-name check. Validation errors keep the form open
// with what the user typed; nothing is written here (the list form saves).

#include "hxclient/profiles/HxInstanceList.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TfrmHxInstance : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHxInstance(QWidget* owner = nullptr);

    // Prepare, then shows the form modally. A null instance means a new
    // profile, which OK creates and adds to the list.
    int Execute(THxInstanceList& list, THxInstance* instance);
    void Prepare(THxInstanceList& list, THxInstance* instance);
    // The profile edited or created by OK.
    THxInstance* Instance() const { return m_instance; }

    // True when the certificate file and its password open as PKCS #12; with
    // `show`, the certificate's details are shown then.
    bool CheckCertificate(bool show);

    // Whether the TLS libraries are there (tests stand in for a missing one).
    std::function<bool()> TlsLibrariesPresent;
    // The certificate file chosen by the user; empty when cancelled.
    std::function<QString(const QString& folder, const QString& filter)> ChooseCertificateFile;

    QLineEdit* NameEdit() const { return cxtxtName; }
    QRadioButton* HttpButton() const { return rbtnHTTP; }
    QRadioButton* TcpButton() const { return rbtnTCPIP; }
    QLineEdit* UrlEdit() const { return cxtxtURL; }
    QLineEdit* HostEdit() const { return cxtxtHost; }
    QLineEdit* PortEdit() const { return cxmeditPort; }
    QComboBox* SecurityCombo() const { return cbSecurityMode; }
    QCheckBox* UseCertificateBox() const { return cbUseClientCertificate; }
    QLineEdit* CertificatePathEdit() const { return editCertFilePath; }
    QLineEdit* CertificatePasswordEdit() const { return editCertPassword; }
    QPushButton* ViewCertificateButton() const { return btnViewCert; }
    QCheckBox* NotCheckCNBox() const { return cbNotCheckCN; }
    QPushButton* OkButton() const { return btnOK; }
    QToolButton* ChooseFileButton() const { return btnChooseFile; }

private:
    void FormCreate();
    void rbtnHTTPClick();
    void cbSecurityModeChange();
    void cbUseClientCertificateClick();
    void ChooseFileClick();
    void PasswordChange();
    void btnOKClick();
    bool NameIsFree(const QString& name) const;
    bool SaveHttp();
    bool SaveTcp();
    THxInstance& TargetInstance();

    QWidget* pnl;
    QLabel* lblName;
    QLineEdit* cxtxtName;
    QRadioButton* rbtnHTTP;
    QRadioButton* rbtnTCPIP;
    QLabel* Label1;
    QLineEdit* cxtxtURL;
    QLabel* lblServer;
    QLineEdit* cxtxtHost;
    QLabel* lblPort;
    QLineEdit* cxmeditPort;
    QLabel* lblSecMode;
    QComboBox* cbSecurityMode;
    QCheckBox* cbUseClientCertificate;
    QLabel* lblCertFilePath;
    QLineEdit* editCertFilePath;
    QToolButton* btnChooseFile;
    QLabel* lblCertPassword;
    QLineEdit* editCertPassword;
    QPushButton* btnViewCert;
    QCheckBox* cbNotCheckCN;
    QFrame* bvl;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    THxInstanceList* m_list = nullptr;
    THxInstance* m_instance = nullptr;
    bool m_tlsPresent = true;
};
