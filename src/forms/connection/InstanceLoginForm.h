#pragma once
// The connect dialog: choose a server instance and a login, type the password
// and log on. It answers the "already connected" and wrong-credentials replies
// itself, runs the forced password change a logon may require, warns of a
// password about to expire, and remembers the logins per instance. The session
// of a successful logon goes to the caller.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/profiles/HxInstanceList.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmHxInstanceLogin : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    // The sessions of its logons are made from `sources`.
    TfrmHxInstanceLogin(QWidget* owner, THxSessionSources sources);
    ~TfrmHxInstanceLogin() override;

    // Without any profile: the error box and Rejected, the form never shows.
    int Execute();
    // Reloads the profiles and fills the form (what Execute does before showing).
    bool Prepare();
    // The session of the last successful logon; the caller owns it.
    std::unique_ptr<THxSession> TakeSession() { return std::move(m_session); }

    void RefreshLanguage() override;

    QComboBox* InstanceCombo() const { return cbInstance; }
    QComboBox* LoginCombo() const { return cbLogin; }
    QLineEdit* PasswordEdit() const { return cxtxtPassword; }
    QPushButton* OkButton() const { return btnOK; }
    const THxInstanceList& Instances() const { return *m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void cbInstanceChange();
    void cbLoginChange();
    void btnOKClick();
    void RememberLogin(THxInstance& instance, const QString& login);
    void WarnOfExpiry(double expiry);

    QWidget* pnl;
    QLabel* lblInstance;
    QComboBox* cbInstance;
    QLabel* lblLogin;
    QComboBox* cbLogin;
    QLabel* lblPassword;
    QLineEdit* cxtxtPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    std::unique_ptr<THxInstanceList> m_list = std::make_unique<THxInstanceList>();
    const THxSessionSources m_sources;
    std::unique_ptr<THxSession> m_session;
};

// The connect action: runs the login form over `owner` and returns the new
// session, made from `sources`, to install, or null when the user gave up.
std::unique_ptr<THxSession> ConnectToServer(QWidget* owner, const THxSessionSources& sources);
