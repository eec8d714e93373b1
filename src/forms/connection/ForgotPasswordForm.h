#pragma once
// Asks the server, before any connection, to e-mail a new password for a
// login of the chosen instance.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/profiles/HxInstanceList.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmForgotPassword : public QDialog, public ILocalizedComponent {
    Q_OBJECT
public:
    // The request's session is made from `sources`.
    TfrmForgotPassword(QWidget* owner, THxSessionSources sources);
    ~TfrmForgotPassword() override;

    // Without any profile: the error box and Rejected, the form never shows.
    int Execute();
    bool Prepare();

    void RefreshLanguage() override;

    QComboBox* InstanceCombo() const { return cbInstance; }
    QLineEdit* UserEdit() const { return cxTxtUser; }
    QLineEdit* EmailEdit() const { return cxTxtEmail; }
    QPushButton* OkButton() const { return btnOk; }

private:
    void btnOkClick();

    QWidget* pnl;
    QLabel* lblInstance;
    QComboBox* cbInstance;
    QLabel* lblUser;
    QLineEdit* cxTxtUser;
    QLabel* lblEmail;
    QLineEdit* cxTxtEmail;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    std::unique_ptr<THxInstanceList> m_list = std::make_unique<THxInstanceList>();
    const THxSessionSources m_sources;
};

// A throw-away session token: the request needs one to be executed, but
// sends none. The SHA-1 of a random number from 100000000 to 199999999.
QString ThrowAwaySessionToken();

// The forgotten-password action.
void RunForgotPasswordForm(QWidget* owner, const THxSessionSources& sources);
