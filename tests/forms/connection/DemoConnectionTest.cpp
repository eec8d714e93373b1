// The connection forms against the local demo server, started the way the
// program's demo run starts it, with the profile that run writes: what a new
// user meets on the File menu.

#include "forms/connection/ForgotPasswordForm.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/connection/UserPasswordChangeForm.h"

#include "forms/support/FormTestSupport.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandLogout.h"
#include "support/hxclient/DemoServerRun.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kDemoProfile = QStringLiteral("Démo locale / Local demo (127.0.0.1)");
const QString kChanged = QStringLiteral("Mot de passe changé avec succès.");
const QString kRules = QStringLiteral("Le mot de passe doit respecter les règles suivantes:");

class DemoConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script writes its profile where the forms read theirs.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_env.Folders.Folders.DataHome);
        const QString failure = m_server.Start(&environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        m_env.UseProgramTexts();
    }

    // A logon through the form on the demo profile; true when it closed with OK.
    bool LogOn(const QString& login, const QString& password)
    {
        TfrmHxInstanceLogin form(nullptr, {ProgramModule(), nullptr});
        if (!form.Prepare())
            return false;
        EXPECT_EQ(form.InstanceCombo()->currentText(), kDemoProfile);
        form.LoginCombo()->setEditText(login);
        form.PasswordEdit()->setText(password);
        form.OkButton()->click();
        m_session = form.TakeSession();
        return form.result() == QDialog::Accepted;
    }
    // What the user was told since the last call: boxes, then error dialogs.
    QStringList Told()
    {
        QStringList texts = m_env.Boxes->Texts() + m_env.Services->Errors + m_env.ErrorDialogs->Errors;
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        m_env.ErrorDialogs->Errors.clear();
        return texts;
    }

    TFormTestEnvironment m_env;
    TDemoServerRun m_server;
    std::unique_ptr<THxSession> m_session;
};

TEST_F(DemoConnection, DemoLoginsAndAWrongPassword)
{
    const struct {
        const char* login;
        const char* password;
        bool accepted;
        QStringList told;
    } cases[] = {
        {"admin", "Admin#2026", true, {}},
        {"gestion", "Gestion#2026", true, {}},
        {"admin", "admin#2026", false, {QStringLiteral("Erreur dans l'identifiant ou le mot de passe.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + "/" + c.password);
        EXPECT_EQ(LogOn(QString::fromUtf8(c.login), QString::fromUtf8(c.password)), c.accepted);
        EXPECT_EQ(Told(), c.told);
        EXPECT_EQ(m_session != nullptr, c.accepted);
    }
}

// The README names the demo logins with their passwords ("`admin` / `Admin#2026`"):
// the logon offers each of them, in that order, and nothing else.
TEST_F(DemoConnection, TheLoginListOffersTheLoginsTheReadmeNames)
{
    QFile readme(QStringLiteral(HX_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    QStringList named;
    const QRegularExpression pair(QStringLiteral("`([a-z]+)` / `[^`]+`"));
    for (auto it = pair.globalMatch(text); it.hasNext();)
        named << it.next().captured(1);
    ASSERT_GE(named.size(), 4) << "the README's demo logins";

    TfrmHxInstanceLogin form(nullptr, {ProgramModule(), nullptr});
    ASSERT_TRUE(form.Prepare());
    ASSERT_EQ(form.InstanceCombo()->currentText(), kDemoProfile);
    QStringList offered;
    for (int i = 0; i < form.LoginCombo()->count(); ++i)
        offered << form.LoginCombo()->itemText(i);
    EXPECT_EQ(offered, named);
}

TEST_F(DemoConnection, AnExpiredPasswordIsChangedBeforeTheLogonEnds)
{
    const QString fresh = QStringLiteral("Nouveau#2027");
    QStringList toldInside;
    bool noticeShown = false;
    OnNextModal([&](QDialog& dialog) {
        auto* change = qobject_cast<TfrmHxUserPasswordChange*>(&dialog);
        ASSERT_NE(change, nullptr);
        noticeShown = change->NoticeLabel()->isVisibleTo(change);
        change->OldPasswordEdit()->setText(QStringLiteral("Expire#2026"));
        // Too short, no capital, no digit: refused here, with every rule.
        change->NewPasswordEdit()->setText(QStringLiteral("faible"));
        change->ConfirmEdit()->setText(QStringLiteral("faible"));
        change->OkButton()->click();
        EXPECT_TRUE(change->isVisible());
        toldInside = Told();
        change->NewPasswordEdit()->setText(fresh);
        change->ConfirmEdit()->setText(fresh);
        change->OkButton()->click();
    });
    ASSERT_TRUE(LogOn(QStringLiteral("expire"), QStringLiteral("Expire#2026"))) << Told().join(u'|').toStdString();
    EXPECT_TRUE(noticeShown);
    ASSERT_EQ(toldInside.size(), 1);
    EXPECT_TRUE(toldInside[0].startsWith(kRules)) << toldInside[0].toStdString();
    EXPECT_TRUE(toldInside[0].contains(QStringLiteral("- une longueur d'au moins 8 caractères")));
    EXPECT_EQ(Told(), QStringList{kChanged});
    ASSERT_NE(m_session, nullptr);
    EXPECT_EQ(m_session->User->Login, QStringLiteral("expire"));
    // The weak password never reached the server: it would have refused it,
    // and its log names every refusal.
    EXPECT_FALSE(m_server.RefusalLog().contains(QStringLiteral("UserPasswordChange")))
        << m_server.RefusalLog().toStdString();

    // The server took the new one: the old one is refused, the new one logs on
    // without a second change.
    THxCommandLogout logout;
    logout.Execute(m_session.get(), true);
    ASSERT_TRUE(logout.Succeeded());
    THxInstanceList profiles;
    profiles.LoadAll();
    const THxInstance* demo = profiles.FindByName(kDemoProfile);
    ASSERT_NE(demo, nullptr);
    const struct {
        QString password;
        bool accepted;
    } logons[] = {{QStringLiteral("Expire#2026"), false}, {fresh, true}};
    for (const auto& l : logons) {
        SCOPED_TRACE(l.password.toStdString());
        THxCommandLogon logon;
        logon.InstanceParams = &demo->Params;
        logon.Sources.Module = ProgramModule();
        logon.Login = QStringLiteral("expire");
        logon.Password = l.password;
        TDateTime expiry = 0;
        bool mustChange = true;
        const auto session = logon.Logon(expiry, mustChange);
        EXPECT_EQ(logon.Succeeded(), l.accepted);
        if (l.accepted) {
            EXPECT_FALSE(mustChange);
        }
    }
}

TEST_F(DemoConnection, AForgottenPasswordIsSentByMail)
{
    TfrmForgotPassword form(nullptr, {ProgramModule(), nullptr});
    ASSERT_TRUE(form.Prepare());
    EXPECT_EQ(form.InstanceCombo()->currentText(), kDemoProfile);
    form.UserEdit()->setText(QStringLiteral("gestion"));
    form.EmailEdit()->setText(QStringLiteral("gestion@demo.localhost"));
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Told(), QStringList{QStringLiteral(
                          "Un email contenant le nouveau mot de passe a été envoyé à \"gestion@demo.localhost\"")});
}

TEST_F(DemoConnection, AStoppedServerGivesTheConnectionText)
{
    m_server.Stop();
    EXPECT_FALSE(LogOn(QStringLiteral("admin"), QStringLiteral("Admin#2026")));
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("Erreur lors de la connexion à l'instance."))) << told[0].toStdString();
}

} // namespace
