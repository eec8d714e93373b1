/*
 * Runs the logon dialog from the choice of an instance to a session the caller can take over.
 * Prepare loads the instances and fills both combos; a change of instance refills the logins, and
 * a change of login clears the password. btnOKClick does the logon with its follow-up questions,
 * and stores the session in m_session only when every step has passed, just before accept.
 * ConnectToServer wraps the whole run and takes the session out before the form is destroyed.
 */
#include "forms/connection/InstanceLoginForm.h"

#include "common/base/Clock.h"
#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "forms/support/ProfileSaving.h"
#include "common/text/FormatDateTime.h"
#include "forms/connection/InstanceChoice.h"
#include "forms/connection/UserPasswordChangeForm.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandLogout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>

namespace {

// The two error codes of a failed logon that btnOKClick handles itself; other codes go to the
// command's own error display.
constexpr qint32 kWrongLoginCode = 3001;
constexpr qint32 kAlreadyConnectedCode = 3027;
// A password expiring within this many whole days is announced at logon.
constexpr double kExpiryNoticeDays = 3;

const TLanguageStrings kOK{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kCaption{u"Connexion à HXServer", u"Connect to HXServer"};
const TLanguageStrings kLogin{u"Login", u"Login"};
const TLanguageStrings kPassword{u"Mot de passe", u"Password"};
const TLanguageStrings kInstance{u"Alias", u"Alias"};
const TLanguageStrings kAlreadyConnected{
    u"L'utilisateur \"%s\" est déjà connecté. Souhaitez vous le déconnecter ?",
    u"The user \"%s\" is already connected. Do you want to disconnect him first?"};
const TLanguageStrings kWrongLogin{u"Erreur dans l'identifiant ou le mot de passe.",
                                   u"Username or password is invalid."};
// The placeholders are filled in this order: whole days left, date, time.
const TLanguageStrings kExpiry{u"Votre mot de passe expire dans %d jour(s) le %s à %s.",
                               u"Your password expires in %d days(s) on %s at %s."};

} // namespace

TfrmHxInstanceLogin::TfrmHxInstanceLogin(QWidget* owner, THxSessionSources sources)
    : QDialog(owner), m_sources(std::move(sources))
{
    pnl = new QWidget(this);
    lblInstance = PlainLabel(pnl);
    cbInstance = new QComboBox(pnl);
    lblLogin = PlainLabel(pnl);
    cbLogin = new QComboBox(pnl);
    cbLogin->setEditable(true);
    // Pressing Enter on a typed login must not add it to the list, which shows the logins stored
    // with the instance.
    cbLogin->setInsertPolicy(QComboBox::NoInsert);
    lblPassword = PlainLabel(pnl);
    cxtxtPassword = new QLineEdit(pnl);
    cxtxtPassword->setEchoMode(QLineEdit::Password);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    GuardedConnect(cbInstance, &QComboBox::currentIndexChanged, this, [this] { cbInstanceChange(); });
    // Typing and picking from the list are both watched, so a password does not outlive the login
    // it was typed for.
    GuardedConnect(cbLogin, &QComboBox::editTextChanged, this, [this] { cbLoginChange(); });
    GuardedConnect(cbLogin, &QComboBox::currentIndexChanged, this, [this] { cbLoginChange(); });

    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    const int bottom = LayOutFieldRows({{lblInstance, cbInstance}, {lblLogin, cbLogin}, {lblPassword, cxtxtPassword}},
                                       0, 90, 200);
    pnl->resize(s(296), bottom);
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    // Pairs with UnregisterComponent in the destructor; in between, the manager may hold a pointer
    // to this form.
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TfrmHxInstanceLogin::~TfrmHxInstanceLogin()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxInstanceLogin::RefreshLanguage()
{
    btnOK->setText(LangText(kOK));
    btnCancel->setText(LangText(kCancel));
    setWindowTitle(LangText(kCaption));
    lblLogin->setText(LangText(kLogin));
    lblPassword->setText(LangText(kPassword));
    lblInstance->setText(LangText(kInstance));
}

bool TfrmHxInstanceLogin::Prepare()
{
    // Drops the session of an earlier run, so that TakeSession cannot return it after this one is
    // cancelled.
    m_session.reset();
    if (!LoadInstancesForChoice(*m_list))
        return false;
    FillInstanceCombo(cbInstance, *m_list);
    FitInstanceNames(this, cbInstance, {cbInstance, cbLogin, cxtxtPassword});
    // FillInstanceCombo blocks the combo's signals, so the logins of the selected instance have to
    // be filled by this direct call.
    cbInstanceChange();
    return true;
}

int TfrmHxInstanceLogin::Execute()
{
    if (!Prepare())
        return QDialog::Rejected;
    return exec();
}

void TfrmHxInstanceLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RunGuarded(this, [this] { FormShow(); });
}

void TfrmHxInstanceLogin::FormShow()
{
    // With instance and login already filled in, only the password is left to type.
    if (!cbLogin->currentText().isEmpty() && !cbInstance->currentText().isEmpty())
        cxtxtPassword->setFocus();
}

void TfrmHxInstanceLogin::cbInstanceChange()
{
    const THxInstance* instance = SelectedInstance(cbInstance, *m_list);
    if (instance) {
        // Keeps the refill from running cbLoginChange for each step; it is called once at the end
        // instead.
        const QSignalBlocker quiet(cbLogin);
        cbLogin->clear();
        int selected = -1;
        for (int i = 0; i < instance->Logins.Count(); ++i) {
            const THxInstanceLogin* login = instance->Logins.GetItem(i);
            cbLogin->addItem(login->LoginName);
            // Compares pointers, not names: LastLogin has to point to an entry of this same Logins
            // list to be found.
            if (login == instance->LastLogin)
                selected = i;
        }
        cbLogin->setCurrentIndex(selected);
        // Without a last login the edit field must be empty too, not only the selection.
        if (selected < 0)
            cbLogin->setEditText(QString());
    }
    // Also reached when no instance is selected; the logins then stay, but the password is cleared
    // all the same.
    cbLoginChange();
}

void TfrmHxInstanceLogin::cbLoginChange()
{
    cxtxtPassword->clear();
}

void TfrmHxInstanceLogin::RememberLogin(THxInstance& instance, const QString& login)
{
    instance.SelectLogin(login);
    // This is the name FillInstanceCombo looks up to preselect the instance next time.
    THxInstanceList::SaveLastInstance(instance.Params.Name);
    // Not being able to remember the login is no reason to refuse the logon.
    SaveProfilesOrTell(*m_list);
}

void TfrmHxInstanceLogin::WarnOfExpiry(double expiry)
{
    // Zero stands for a password without an expiry date.
    if (expiry == 0)
        return;
    // An expiry already behind us is the server's business, not a countdown.
    const double ahead = expiry - TClock::Now();
    if (ahead < 0)
        return;
    // Part days are cut off: 3.9 days ahead counts as 3 and is announced, 4.0 is not, and half a
    // day is announced as 0 days.
    const double days = std::trunc(ahead);
    if (days > kExpiryNoticeDays)
        return;
    WarningBoxLangFmt(kExpiry, static_cast<int>(days), DateToStr(expiry), TimeToStr(expiry));
}

void TfrmHxInstanceLogin::btnOKClick()
{
    THxInstance* instance = SelectedInstance(cbInstance, *m_list);
    if (!instance || !IsUsableInstance(instance->Params))
        return;
    THxCommandLogon logon;
    // Points into m_list, so the list must not be reloaded while the command is in use.
    logon.InstanceParams = &instance->Params;
    logon.Sources = m_sources;
    logon.Login = cbLogin->currentText();
    logon.Password = cxtxtPassword->text();
    // Like an unusable instance above, a missing login or password ends the click without a
    // message.
    if (logon.Login.isEmpty() || logon.Password.isEmpty())
        return;

    TDateTime expiry = 0;
    bool mustChange = false;
    std::unique_ptr<THxSession> session = logon.Logon(expiry, mustChange);
    if (!logon.Succeeded() && logon.GetErrorCode() == kAlreadyConnectedCode) {
        // One question only: a second refusal is an ordinary failure.
        if (WarningYesNoLangFmt(kAlreadyConnected, logon.Login) != IDYES)
            return;
        // The same command object is used again, so instance, login and password carry over and
        // only Force changes.
        logon.Force = 1;
        // Destroys the first attempt's session before the second logon starts; the assignment
        // alone would do so only after it.
        session.reset();
        session = logon.Logon(expiry, mustChange);
    }
    if (!logon.Succeeded()) {
        // The login is remembered even though it was refused, so only the password has to be typed
        // again. The dialog stays open in both failure cases.
        if (logon.GetErrorCode() == kWrongLoginCode) {
            cxtxtPassword->clear();
            RememberLogin(*instance, logon.Login);
            ErrorBoxLang(kWrongLogin);
        } else {
            logon.ShowError(this);
        }
        return;
    }
    // Anything but Accepted, closing the change dialog included, counts as refusing the change.
    if (mustChange && RunPasswordChangeForm(this, *session, true) != QDialog::Accepted) {
        // The user may not work before the change: the new session ends here.
        THxCommandLogout logout;
        logout.Execute(session.get(), false);
        return;
    }
    RememberLogin(*instance, logon.Login);
    WarnOfExpiry(expiry);
    // The session must be in place before accept ends exec, because ConnectToServer takes it right
    // afterwards.
    m_session = std::move(session);
    accept();
}

std::unique_ptr<THxSession> ConnectToServer(QWidget* owner, const THxSessionSources& sources)
{
    TfrmHxInstanceLogin form(owner, sources);
    // A cancelled dialog and a missing profile both end here with null.
    if (form.Execute() != QDialog::Accepted)
        return nullptr;
    return form.TakeSession();
}
