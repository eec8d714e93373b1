/*
 * Collects an instance, a login and an e-mail address and sends them as one forgotten-password
 * request. Execute calls Prepare, which reloads the instance list and fills the combo, and shows
 * the form only if that succeeds. btnOkClick then makes a short-lived session for the chosen
 * instance, runs the command on it, and closes the dialog only on success. The combo's items refer
 * to positions in m_list, so the two have to be refilled together.
 */
#include "forms/connection/ForgotPasswordForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"
#include "forms/connection/InstanceChoice.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/syscommands/HxCommandForgotPassword.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kCaption{u"Mot de passe oublié", u"Forgot password"};
const TLanguageStrings kInstance{u"Alias", u"Alias"};
const TLanguageStrings kUser{u"Login", u"Login"};
const TLanguageStrings kEmail{u"Email", u"Email"};
const TLanguageStrings kSent{u"Un email contenant le nouveau mot de passe a été envoyé à \"%s\"",
                             u"An email containing the new password has been sent to \"%s\""};

} // namespace

QString ThrowAwaySessionToken()
{
    // bounded() excludes its argument, so the sum always has nine digits: a draw of 23456789 gives
    // 123456789.
    const quint32 number = 100000000u + QRandomGenerator::global()->bounded(100000000u);
    return THxUser::Sha1Hex(QString::number(number));
}

TfrmForgotPassword::TfrmForgotPassword(QWidget* owner, THxSessionSources sources)
    : QDialog(owner), m_sources(std::move(sources))
{
    pnl = new QWidget(this);
    lblInstance = PlainLabel(pnl);
    cbInstance = new QComboBox(pnl);
    lblUser = PlainLabel(pnl);
    cxTxtUser = new QLineEdit(pnl);
    lblEmail = PlainLabel(pnl);
    cxTxtEmail = new QLineEdit(pnl);
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });

    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    const int bottom = LayOutFieldRows({{lblInstance, cbInstance}, {lblUser, cxTxtUser}, {lblEmail, cxTxtEmail}}, 0,
                                       90, 220);
    pnl->resize(s(316), bottom);
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
    // Registered for language changes until the destructor takes the form out again. The first
    // captions come from the direct RefreshLanguage call below, which is needed with or without a
    // manager.
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TfrmForgotPassword::~TfrmForgotPassword()
{
    // The manager must not keep a pointer to a destroyed form.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmForgotPassword::RefreshLanguage()
{
    btnOk->setText(LangText(kOk));
    btnCancel->setText(LangText(kCancel));
    setWindowTitle(LangText(kCaption));
    lblInstance->setText(LangText(kInstance));
    lblUser->setText(LangText(kUser));
    lblEmail->setText(LangText(kEmail));
}

bool TfrmForgotPassword::Prepare()
{
    // A failed load has already shown its error box, so the caller just gives up.
    if (!LoadInstancesForChoice(*m_list))
        return false;
    FillInstanceCombo(cbInstance, *m_list);
    // Needs the filled combo, because the width is measured from its items.
    FitInstanceNames(this, cbInstance, {cbInstance, cxTxtUser, cxTxtEmail});
    cxTxtUser->clear();
    cxTxtEmail->clear();
    return true;
}

int TfrmForgotPassword::Execute()
{
    if (!Prepare())
        return QDialog::Rejected;
    return exec();
}

void TfrmForgotPassword::btnOkClick()
{
    const THxInstance* instance = SelectedInstance(cbInstance, *m_list);
    // An incomplete form is ignored without a message, and the dialog stays open.
    if (!instance || !IsUsableInstance(instance->Params) || cxTxtUser->text().isEmpty()
        || cxTxtEmail->text().isEmpty())
        return;
    std::unique_ptr<THxSession> session = THxSession::CreateForInstance(instance->Params, QString(), m_sources);
    // The token is set before Execute because the request cannot be executed without one.
    session->Token = ThrowAwaySessionToken();
    THxCommandForgotPassword forgot;
    // Points into m_list, which must therefore stay unchanged until Execute has returned.
    forgot.InstanceParams = &instance->Params;
    forgot.Login = cxTxtUser->text();
    forgot.EMail = cxTxtEmail->text();
    forgot.Execute(session.get(), false);
    // On failure the dialog stays open with its input, so the user can correct it and try again.
    if (!forgot.Succeeded()) {
        forgot.ShowError(this);
        return;
    }
    InfoBox(LangTextFmt(kSent, forgot.EMail));
    accept();
}

void RunForgotPasswordForm(QWidget* owner, const THxSessionSources& sources)
{
    TfrmForgotPassword form(owner, sources);
    form.Execute();
}
