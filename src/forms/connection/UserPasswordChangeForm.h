#pragma once
// Changes the connected user's password. The new one is checked against the
// server's password policy before it is sent, so that the user reads every
// rule at once. Run forced right after a logon that requires a change: then
// only a successful change or Cancel closes it.

#include "hxclient/commands/HxSession.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class THxPasswordPolicy;

class TfrmHxUserPasswordChange : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHxUserPasswordChange(QWidget* owner = nullptr);
    ~TfrmHxUserPasswordChange() override;

    // Prepare, then shows the form modally.
    int Execute(const THxSession& session, bool forced);
    // Works on a clone of `session`; fetches the policy (its failure shows the
    // error and leaves no client-side check).
    void Prepare(const THxSession& session, bool forced);
    bool Changed() const { return m_changed; }
    const THxPasswordPolicy* Policy() const { return m_policy.get(); }

    QLabel* NoticeLabel() const { return lblFirstLoginPasswordChange; }
    QLineEdit* OldPasswordEdit() const { return cxtxtOldPassword; }
    QLineEdit* NewPasswordEdit() const { return cxtxtNewPassword; }
    QLineEdit* ConfirmEdit() const { return cxtxtConfirmPassword; }
    QPushButton* OkButton() const { return btnOK; }
    QWidget* Panel() const { return pnl; }

    // The close query: OK closes a forced form only after a change.
    void done(int result) override;

private:
    void FormCreate();
    void HideNotice();
    void EditChange();
    void btnOKClick();

    QWidget* pnl;
    QLabel* lblFirstLoginPasswordChange;
    QLabel* lblOldPassword;
    QLineEdit* cxtxtOldPassword;
    QLabel* lblNewPassword;
    QLineEdit* cxtxtNewPassword;
    QLabel* lblConfirm;
    QLineEdit* cxtxtConfirmPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    bool m_forced = false;
    bool m_changed = false;
    bool m_noticeHidden = false;
    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<THxPasswordPolicy> m_policy;
};

// Runs the form over `owner` for `session` and returns its modal result; the
// change-password action runs it not forced.
int RunPasswordChangeForm(QWidget* owner, const THxSession& session, bool forced);
