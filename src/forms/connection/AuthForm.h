#pragma once
// The dialog that asks for a user name and a password when a web server or a
// proxy wants HTTP authentication, and the prompt service that shows it.

#include "hxclient/http/HttpAuthPrompt.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TfrmAuth : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAuth(QWidget* owner = nullptr);

    // Fills the dialog for one question and lays it out; Prepare then shows it
    // modally and returns the modal result.
    void Setup(const THttpAuthQuestion& question);
    int Prepare(const THttpAuthQuestion& question);
    QString GetUserName() const;
    QString GetPassword() const;

    QLabel* WarningLabel() const { return lblWarning; }
    QPushButton* OkButton() const { return btnOk; }
    QLineEdit* UserEdit() const { return editUser; }
    QLineEdit* PasswordEdit() const { return meditPwd; }
    QLabel* RealmLabel() const { return lblRealmUserPwd; }
    QWidget* Panel() const { return pnl; }

private:
    void FormCreate();
    void edChange();

    QWidget* pnl;
    QLabel* img;
    QLabel* lblRealmUserPwd;
    QLabel* lblWarning;
    QLabel* lblUser;
    QLabel* lblPWd;
    QLineEdit* editUser;
    QLineEdit* meditPwd;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Shows TfrmAuth on the GUI thread, whichever thread asks.
class TAuthFormPrompt : public IHttpAuthPrompt {
public:
    bool Ask(const THttpAuthQuestion& question, QString& userName, QString& password) override;
};
