#include "program/PlainMainWindow.h"

#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/support/FormTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class MainWindowActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        alice.Password = QStringLiteral("s3cret");
        m_system.AddUser(alice);
        m_tcp.Start();
        THxInstanceParams params;
        params.Name = QStringLiteral("prod");
        params.Server = QStringLiteral("127.0.0.1");
        params.Port = m_tcp.Port();
        THxInstanceList list;
        TFormTestEnvironment::AddProfile(list, params, {QStringLiteral("alice")}, QStringLiteral("alice"));
    }
    void TearDown() override { m_tcp.Stop(); }

    void ConnectAs(TPlainMainWindow& window, const QString& password)
    {
        OnNextModal([password](QDialog& dialog) {
            auto* login = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
            ASSERT_NE(login, nullptr);
            login->PasswordEdit()->setText(password);
            login->OkButton()->click();
        });
        window.ConnectAction()->trigger();
    }
    int Logouts() const
    {
        int n = 0;
        for (const TFakeRequest& r : m_core.Requests())
            n += r.Code == 1 ? 1 : 0;
        return n;
    }

    TFormTestEnvironment m_env;
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeTcpServer m_tcp{m_core};
};

TEST_F(MainWindowActions, ConnectAndDisconnectFollowTheSession)
{
    TPlainMainWindow window;
    const struct {
        QAction* action;
        bool whenConnected;
        bool whenNot;
    } rows[] = {
        {window.ConnectAction(), false, true},
        {window.DisconnectAction(), true, false},
        {window.ChangePasswordAction(), true, false},
        {window.ForgotPasswordAction(), false, true},
        {window.InstanceManagementAction(), true, true},
        {window.PreferencesAction(), true, true},
        {window.AboutAction(), true, true},
    };
    const auto check = [&](bool connected) {
        for (const auto& row : rows)
            EXPECT_EQ(row.action->isEnabled(), connected ? row.whenConnected : row.whenNot)
                << row.action->text().toStdString() << " connected=" << connected;
    };
    check(false);
    EXPECT_EQ(window.ConnectAction()->text(), QStringLiteral("Connexion à HXServer..."));
    EXPECT_EQ(window.ConnectAction()->toolTip(), QStringLiteral("Connexion à HXServer"));

    ConnectAs(window, QStringLiteral("wrong"));
    EXPECT_EQ(window.Session(), nullptr);
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    EXPECT_EQ(m_system.ActiveTokens(), QStringList{window.Session()->Token});
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("prod")));
    check(true);

    window.DisconnectAction()->trigger();
    EXPECT_EQ(window.Session(), nullptr);
    EXPECT_EQ(Logouts(), 1);
    EXPECT_TRUE(m_system.ActiveTokens().isEmpty());
    check(false);
}

TEST_F(MainWindowActions, ClosingLogsOut)
{
    TPlainMainWindow window;
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    window.close();
    EXPECT_EQ(window.Session(), nullptr);
    EXPECT_EQ(Logouts(), 1);
}

} // namespace
