/*
 * Lets a user replace the password of an existing session, either by choice or because a logon
 * demands it. Execute calls Prepare, which clones the session, shows or hides the notice and
 * fetches the password policy, and then shows the form. EditChange keeps the OK button in step
 * with the three fields; btnOKClick checks the policy locally and then sends the change. m_forced
 * and m_changed work together in done, which refuses an Accepted result in forced mode until a
 * change has succeeded.
 */
#include "forms/connection/UserPasswordChangeForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxCommandUserPasswordChange.h"
#include "hxclient/profiles/HxInstanceList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const TLanguageStrings kCaption{u"Changez votre mot de passe", u"Change your password"};
const TLanguageStrings kOldPassword{u"Mot de passe actuel", u"Current password"};
const TLanguageStrings kNewPassword{u"Saisissez le nouveau mot de passe", u"Enter new password"};
const TLanguageStrings kConfirm{u"Saisissez-le à nouveau", u"Re-enter password"};
const TLanguageStrings kNotice{
    u"Un administrateur a requis que vous changiez de mot de passe lors de la prochaine connexion.",
    u"An administrator has required that you change password at next logon."};
const TLanguageStrings kChanged{u"Mot de passe changé avec succès.", u"Password successfully changed."};

QLineEdit* PasswordEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

TfrmHxUserPasswordChange::TfrmHxUserPasswordChange(QWidget* owner) : QDialog(owner)
{
    pnl = new QWidget(this);
    lblFirstLoginPasswordChange = PlainLabel(pnl);
    lblFirstLoginPasswordChange->setWordWrap(true);
    lblOldPassword = PlainLabel(pnl);
    cxtxtOldPassword = PasswordEdit(pnl);
    lblNewPassword = PlainLabel(pnl);
    cxtxtNewPassword = PasswordEdit(pnl);
    lblConfirm = PlainLabel(pnl);
    cxtxtConfirmPassword = PasswordEdit(pnl);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // All three fields share one handler, because the OK button depends on them together.
    for (QLineEdit* edit : {cxtxtOldPassword, cxtxtNewPassword, cxtxtConfirmPassword})
        GuardedConnect(edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    // Texts and geometry need the finished widgets, so this comes last.
    FormCreate();
}

TfrmHxUserPasswordChange::~TfrmHxUserPasswordChange() = default;

void TfrmHxUserPasswordChange::FormCreate()
{
    setWindowTitle(LangText(kCaption));
    lblOldPassword->setText(LangText(kOldPassword));
    lblNewPassword->setText(LangText(kNewPassword));
    lblConfirm->setText(LangText(kConfirm));
    lblFirstLoginPasswordChange->setText(LangText(kNotice));

    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    // The notice takes the top 36 units and the rows start at 44, so HideNotice has a strip to
    // close.
    lblFirstLoginPasswordChange->setGeometry(0, 0, s(416), s(36));
    const int bottom = LayOutFieldRows({{lblOldPassword, cxtxtOldPassword}, {lblNewPassword, cxtxtNewPassword},
                                        {lblConfirm, cxtxtConfirmPassword}},
                                       44, 230, 180);
    pnl->resize(s(416), bottom);
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
}

// Without the notice the fields move up into its place and the dialog shrinks.
void TfrmHxUserPasswordChange::HideNotice()
{
    lblFirstLoginPasswordChange->hide();
    // The moves below are relative, so a second pass would push the fields up again; the flag lets
    // them happen once per form.
    if (m_noticeHidden)
        return;
    m_noticeHidden = true;
    // The distance from the notice to the first field: with the notice at 0 and the field at 44,
    // each row moves up by 44 and the first lands at the top.
    const int up = cxtxtOldPassword->y() - lblFirstLoginPasswordChange->y();
    for (QWidget* w : {static_cast<QWidget*>(lblOldPassword), static_cast<QWidget*>(cxtxtOldPassword),
                       static_cast<QWidget*>(lblNewPassword), static_cast<QWidget*>(cxtxtNewPassword),
                       static_cast<QWidget*>(lblConfirm), static_cast<QWidget*>(cxtxtConfirmPassword)})
        w->move(w->x(), w->y() - up);
    pnl->resize(pnl->width(),
                pnl->height() - lblFirstLoginPasswordChange->height() - lblFirstLoginPasswordChange->y());
    // The buttons were laid out for the taller panel, so they are placed again.
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
}

void TfrmHxUserPasswordChange::Prepare(const THxSession& session, bool forced)
{
    m_forced = forced;
    // Cleared for each run, so that an earlier success cannot let a forced dialog be accepted.
    m_changed = false;
    if (forced)
        lblFirstLoginPasswordChange->show();
    else
        HideNotice();
    // The dialog works on its own copy, and the caller's session object is only read. The clone
    // must exist before the policy is fetched through it.
    m_session = session.Clone();
    // Stays disabled until EditChange finds the fields complete.
    btnOK->setEnabled(false);
    // Emptied first, so no old policy remains if Fetch does not return normally.
    m_policy.reset();
    m_policy = THxCommandGetPasswordPolicy::Fetch(m_session.get());
}

int TfrmHxUserPasswordChange::Execute(const THxSession& session, bool forced)
{
    Prepare(session, forced);
    return exec();
}

void TfrmHxUserPasswordChange::EditChange()
{
    // The confirmation must match exactly, including case. It needs no empty check of its own,
    // since it equals a new password that is not empty.
    btnOK->setEnabled(!cxtxtOldPassword->text().isEmpty() && !cxtxtNewPassword->text().isEmpty()
                      && cxtxtConfirmPassword->text() == cxtxtNewPassword->text());
}

void TfrmHxUserPasswordChange::btnOKClick()
{
    m_changed = false;
    // Works the button state out afresh from the fields, so the check below does not depend on an
    // earlier signal.
    EditChange();
    // Without a session Prepare has not run, and there is nothing to send the change through.
    if (!btnOK->isEnabled() || !m_session)
        return;
    const QString password = cxtxtNewPassword->text();
    QString refusal;
    // CheckPassword gets the user's privilege as well and puts the reason for a refusal in
    // `refusal`. Without a policy this step is skipped and the command's result alone decides.
    if (m_policy && !m_policy->CheckPassword(password, m_session->User->Privilege, refusal)) {
        ErrorBox(refusal);
        return;
    }
    THxCommandUserPasswordChange change;
    change.OldPassword = cxtxtOldPassword->text();
    change.NewPassword = password;
    change.Execute(m_session.get(), false);
    // The typed passwords stay in the fields after a failure, and the dialog remains open for
    // another try.
    if (!change.Succeeded()) {
        change.ShowError(this);
        return;
    }
    THxInstanceList::RefreshLogin(m_session->Params.Name, m_session->User->Login);
    InfoBoxLang(kChanged);
    // Must be set before accept, which goes through done and would be ignored in forced mode
    // otherwise.
    m_changed = true;
    accept();
}

void TfrmHxUserPasswordChange::done(int result)
{
    // QDialog's accept and reject both end in done. A forced dialog ignores an accept without a
    // completed change, while a reject still closes it, and the caller has to act on that result.
    if (result == QDialog::Accepted && m_forced && !m_changed)
        return;
    QDialog::done(result);
}

// Returns the dialog result: Accepted after a successful change, Rejected when the user cancels.
// The logon form logs its new session out unless it gets Accepted.
int RunPasswordChangeForm(QWidget* owner, const THxSession& session, bool forced)
{
    TfrmHxUserPasswordChange form(owner);
    return form.Execute(session, forced);
}
