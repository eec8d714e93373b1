/*
 * Turns one authentication question into a modal dialog and hands the typed credentials back to
 * the asker. Ask is the entry point: it builds a TfrmAuth on the application's thread, Prepare
 * runs Setup and then exec, and the two getters are read only after an Accepted result. The
 * constructor makes the widgets and FormCreate lays them out with the warning in place; Setup then
 * adapts that layout to the question. Setup moves the fields relative to where they stand, and Ask
 * uses a new form for each question.
 */
#include "forms/connection/AuthForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/support/FormWidgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>

namespace {

const TLanguageStrings kCaption{u"Authentification requise", u"Authentication Required"};
const TLanguageStrings kUser{u"Utilisateur : ", u"Username:"};
const TLanguageStrings kPassword{u"Mot de passe : ", u"Password:"};
const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kWarning{
    u"Avertissement\u00A0: ce serveur requiert que votre nom d'utilisateur et votre mot de passe soient envoyés de "
    u"façon non sécurisée (authentification de base sans connexion sécurisée).",
    u"Warning: This server is requesting that your username and password be sent in an insecure manner(basic "
    u"authentification without a secure connection)."};
const TLanguageStrings kRealmUserPwd{u"Le serveur %s à l'adresse %s requiert un nom d'utilisateur et un mot de passe.",
                                     u"The server %s at %s requires a username and password."};

// Without a language manager the French text is used, so the dialog has its captions even then.
QString Text(const TLanguageStrings& record)
{
    const auto manager = Languages();
    return manager ? manager->GetText(record) : TLanguageManager::TextFor(record, lgFrench);
}

} // namespace

TfrmAuth::TfrmAuth(QWidget* owner) : QDialog(owner)
{
    pnl = new QWidget(this);
    img = new QLabel(pnl);
    lblRealmUserPwd = PlainLabel(pnl);
    lblWarning = PlainLabel(pnl);
    lblUser = PlainLabel(pnl);
    lblPWd = PlainLabel(pnl);
    editUser = new QLineEdit(pnl);
    meditPwd = new QLineEdit(pnl);
    meditPwd->setEchoMode(QLineEdit::Password);
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(editUser, &QLineEdit::textChanged, this, [this] { edChange(); });
    GuardedConnect(meditPwd, &QLineEdit::textChanged, this, [this] { edChange(); });
    // Comes last because it sets texts and geometry on the widgets made above.
    FormCreate();
}

void TfrmAuth::FormCreate()
{
    setWindowTitle(Text(kCaption));
    lblUser->setText(Text(kUser));
    lblPWd->setText(Text(kPassword));
    btnOk->setText(Text(kOk));
    btnCancel->setText(Text(kCancel));
    btnOk->setEnabled(false);
    lblWarning->setText(Text(kWarning));
    lblWarning->setWordWrap(true);
    lblRealmUserPwd->setWordWrap(true);
    img->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));

    // The resource's layout at 96 pixels per inch, scaled to the screen.
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    img->setGeometry(s(8), s(8), s(32), s(32));
    lblRealmUserPwd->setGeometry(s(48), s(8), s(300), s(32));
    lblWarning->setGeometry(s(48), s(44), s(300), s(48));
    // Each row's top scaled on its own, as the resource gives it.
    const TFieldRowMeasures row{.LabelWidth = 100, .FieldWidth = 200, .Left = 48, .Gap = 0, .LabelDrop = 0,
                                .LabelHeight = 21, .FieldHeight = 21};
    LayOutFieldRows({{lblUser, editUser}}, 100, row);
    LayOutFieldRows({{lblPWd, meditPwd}}, 128, row);
    // The panel ends 12 below the password field: at 96 pixels per inch that is 12 + 128 + 21 =
    // 161.
    pnl->setGeometry(0, 0, s(356), s(12) + meditPwd->y() + meditPwd->height());
}

void TfrmAuth::edChange()
{
    // Nothing is trimmed, so a field holding only blanks counts as filled.
    btnOk->setEnabled(!editUser->text().isEmpty() && !meditPwd->text().isEmpty());
}

void TfrmAuth::Setup(const THttpAuthQuestion& question)
{
    meditPwd->clear();
    lblRealmUserPwd->setText(Format(Text(kRealmUserPwd), question.Url, question.Realm));
    // Only Basic authentication without HTTPS keeps the warning. Otherwise the labels and edits
    // move up by its height of 48: at 96 pixels per inch the rows go from 100 and 128 to 52 and
    // 80, and the panel from 161 to 113.
    if (question.IsHttps || question.Scheme != hasBasic) {
        lblWarning->hide();
        const int up = lblWarning->height();
        for (QWidget* w : {static_cast<QWidget*>(lblUser), static_cast<QWidget*>(lblPWd),
                           static_cast<QWidget*>(editUser), static_cast<QWidget*>(meditPwd)})
            w->move(w->x(), w->y() - up);
        pnl->resize(pnl->width(), ScaleToScreenPPI(12) + meditPwd->y() + meditPwd->height());
    }
    // Either value is enough to prefill both fields; with neither, the user name field is left as
    // it is.
    if (!question.UserName.isEmpty() || !question.Password.isEmpty()) {
        editUser->setText(question.UserName);
        meditPwd->setText(question.Password);
    }
    // textChanged is not emitted when setText brings no change, so the OK button is settled here
    // in any case.
    edChange();
    // Placed after the resize above, since the buttons are laid out from the panel.
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
}

int TfrmAuth::Prepare(const THttpAuthQuestion& question)
{
    Setup(question);
    return exec();
}

QString TfrmAuth::GetUserName() const
{
    return editUser->text();
}

QString TfrmAuth::GetPassword() const
{
    return meditPwd->text();
}

bool TAuthFormPrompt::Ask(const THttpAuthQuestion& question, QString& userName, QString& password)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Widgets need a QApplication; without one the answer is false and both output strings stay
    // untouched.
    if (!qobject_cast<QApplication*>(app))
        return false;
    bool confirmed = false;
    // The form is built inside the lambda because widgets must live on the GUI thread. Capturing
    // by reference works because both ways of running it below finish before Ask returns.
    auto ask = [&] {
        TfrmAuth form;
        if (form.Prepare(question) != QDialog::Accepted)
            return;
        confirmed = true;
        userName = form.GetUserName();
        password = form.GetPassword();
    };
    // A blocking queued call to one's own thread would deadlock, so the application's thread runs
    // the dialog directly. Another thread waits until the dialog is closed, which needs the
    // application's event loop to be running.
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return confirmed;
}
