#include "forms/preferences/PreferencesForm.h"

#include "fakeserver/FakeTcpServer.h"
#include "forms/support/FormTestSupport.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxSession.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class Preferences : public ::testing::Test {
protected:
    TOmbModuleHXClient& Module() { return *ProgramModule(); }
    QVariant Stored(const char* name) { return Module().GetKeyValue(QLatin1String(name)); }
    void Store(const char* name, const QVariant& value) { Module().SetKeyValue(QLatin1String(name), value); }
    // Types one key into `target` as the keyboard would.
    static void Key(QWidget* target, int key, const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }

    TFormTestEnvironment m_env;
};

TEST_F(Preferences, ShowsStoredMillisecondsAsWholeSeconds)
{
    const struct {
        int stored;
        int shown;
    } cases[] = {{120000, 120}, {120999, 120}, {5000, 5}, {600000, 600}, {1000, 5}, {900000, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("ReadTimeout", c.stored);
        TfrmHxPreferences form;
        form.Pages()->setCurrentIndex(1);
        form.Prepare();
        EXPECT_EQ(form.ReadSpin()->value(), c.shown);
        EXPECT_EQ(form.Pages()->currentIndex(), 0);
    }
}

TEST_F(Preferences, ProxyFieldsFollowTheStoredMode)
{
    Store("ProxyServer", QStringLiteral("proxy.local"));
    Store("ProxyPort", QStringLiteral("3128"));
    const struct {
        int mode;
        QRadioButton* (TfrmHxPreferences::*button)() const;
        bool custom;
    } cases[] = {
        {0, &TfrmHxPreferences::NoProxyButton, false},
        {1, &TfrmHxPreferences::SystemProxyButton, false},
        {2, &TfrmHxPreferences::ManualProxyButton, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Store("ProxyMode", c.mode);
        TfrmHxPreferences form;
        form.Prepare();
        EXPECT_TRUE((form.*c.button)()->isChecked());
        EXPECT_EQ(form.HostEdit()->isEnabled(), c.custom);
        EXPECT_EQ(form.PortEdit()->isEnabled(), c.custom);
        EXPECT_EQ(form.HostEdit()->text(), c.custom ? QStringLiteral("proxy.local") : QString());
        EXPECT_EQ(form.PortEdit()->text(), c.custom ? QStringLiteral("3128") : QString());
        EXPECT_NE(form.HostEdit()->palette().color(QPalette::Base) == form.palette().color(QPalette::Button),
                  c.custom);
    }
}

TEST_F(Preferences, CustomProxyIsCheckedBeforeItIsStored)
{
    const struct {
        QString host;
        QString port;
        QString error; // empty when stored
        QString storedHost;
    } cases[] = {
        {QStringLiteral("proxy.local"), QString(), QString(), QStringLiteral("proxy.local")},
        {QStringLiteral(" proxy "), QStringLiteral("65535"), QString(), QStringLiteral("proxy")},
        {QStringLiteral("proxy"), QStringLiteral("080"), QString(), QStringLiteral("proxy")},
        {QStringLiteral("proxy"), QStringLiteral("65536"), QStringLiteral("Port \"65536\" invalide"), {}},
        {QStringLiteral("proxy"), QStringLiteral("0"), QStringLiteral("Port \"0\" invalide"), {}},
        {QStringLiteral("proxy"), QStringLiteral("99999999999"), QStringLiteral("Port \"99999999999\" invalide"), {}},
        {QStringLiteral("   "), QStringLiteral("80"), QStringLiteral("Le nom du serveur ne peut pas être vide."), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host.toStdString() + ":" + c.port.toStdString());
        Store("ProxyMode", 1);
        Store("ProxyServer", QStringLiteral("old"));
        Store("ProxyPort", QStringLiteral("1"));
        m_env.Boxes->Boxes.clear();
        TfrmHxPreferences form;
        form.Prepare();
        form.ManualProxyButton()->setChecked(true);
        form.HostEdit()->setText(c.host);
        form.PortEdit()->setText(c.port);
        form.OkButton()->click();
        if (!c.error.isEmpty()) {
            EXPECT_NE(form.result(), QDialog::Accepted);
            ASSERT_EQ(m_env.Boxes->Boxes.size(), 1u);
            EXPECT_EQ(m_env.Boxes->Boxes[0].Text, c.error);
            EXPECT_EQ(Stored("ProxyMode").toInt(), 1);
            EXPECT_EQ(Stored("ProxyServer").toString(), QStringLiteral("old"));
            continue;
        }
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(m_env.Boxes->Boxes.empty());
        EXPECT_EQ(Stored("ProxyMode").toInt(), 2);
        EXPECT_EQ(Stored("ProxyServer").toString(), c.storedHost);
        EXPECT_EQ(Stored("ProxyPort").toString(), c.port);
    }
}

TEST_F(Preferences, NoProxyKeepsTheCustomProxyForLater)
{
    Store("ProxyMode", 2);
    Store("ProxyServer", QStringLiteral("proxy.local"));
    Store("ProxyPort", QStringLiteral("3128"));
    TfrmHxPreferences form;
    form.Prepare();
    form.NoProxyButton()->setChecked(true);
    form.OkButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("ProxyMode").toInt(), 0);
    EXPECT_EQ(Stored("ProxyServer").toString(), QStringLiteral("proxy.local"));
    EXPECT_EQ(Stored("ProxyPort").toString(), QStringLiteral("3128"));
}

TEST_F(Preferences, TimeoutsAreStoredAndInForceAtOnce)
{
    TfrmHxPreferences form;
    form.Prepare();
    form.ConnectSpin()->setValue(5);
    form.ReadSpin()->setValue(7);
    form.HttpConnectSpin()->setValue(8);
    form.HttpReadSpin()->setValue(600);
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Stored("ConnectTimeout").toInt(), 5000);
    EXPECT_EQ(Stored("ReadTimeout").toInt(), 7000);
    EXPECT_EQ(Stored("HTTPConnectTimeout").toInt(), 8000);
    EXPECT_EQ(Stored("HTTPReadTimeout").toInt(), 600000);
    // Below the built-in values, yet in force: the start-up floor is not applied.
    const TOmbConnectTimeouts inForce = Module().Timeouts();
    EXPECT_EQ(inForce.Connect, 5000);
    EXPECT_EQ(inForce.Read, 7000);
    EXPECT_EQ(inForce.HTTPConnect, 8000);
    EXPECT_EQ(inForce.HTTPRead, 600000);
    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = 1;
    const auto session = THxSession::CreateForInstance(params, QStringLiteral("u"));
    EXPECT_EQ(session->Options.ConnectTimeout, 5000);
    EXPECT_EQ(session->Options.ReadTimeout, 7000);
}

TEST_F(Preferences, TheReadTimeOutSetInTheFormEndsTheNextExchange)
{
    TFakeHxCore core;
    TFakeTcpServer server{core};
    server.Start();
    core.SetFault(TFakeHxCore::AnyCode, TFakeFault::NeverReply);
    ASSERT_GT(Module().Timeouts().Read, 60000);
    TfrmHxPreferences form;
    form.Prepare();
    form.ReadSpin()->setValue(5);
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = server.Port();
    const auto session = THxSession::CreateForInstance(params, QStringLiteral("u"));
    session->Token = QStringLiteral("token-1");
    THxCommandGetPasswordPolicy command;
    QElapsedTimer clock;
    clock.start();
    command.Execute(session.get(), true);
    const qint64 waited = clock.elapsed();
    server.Stop();
    EXPECT_EQ(command.GetErrorCode(), 1000003);
    EXPECT_EQ(core.RequestCount(), 1);
    // The five seconds, not the minute or more in force before.
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 60000);
}

TEST_F(Preferences, CancelStoresNothing)
{
    const TOmbConnectTimeouts before = Module().Timeouts();
    TfrmHxPreferences form;
    OnNextModal([](QDialog& dialog) {
        auto* preferences = qobject_cast<TfrmHxPreferences*>(&dialog);
        ASSERT_NE(preferences, nullptr);
        preferences->ConnectSpin()->setValue(5);
        preferences->NoProxyButton()->setChecked(true);
        preferences->reject();
    });
    EXPECT_FALSE(form.Execute());
    EXPECT_EQ(Stored("ConnectTimeout").toInt(), kDefaultConnectTimeout);
    EXPECT_EQ(Stored("ProxyMode").toInt(), 1);
    EXPECT_EQ(Module().Timeouts().Connect, before.Connect);
}

TEST_F(Preferences, OnlyDigitsAndBackspaceAreTyped)
{
    TfrmHxPreferences form;
    form.Prepare();
    form.ManualProxyButton()->setChecked(true);
    QLineEdit* port = form.PortEdit();
    const struct {
        int key;
        QString text;
        QString after;
    } cases[] = {
        {Qt::Key_8, QStringLiteral("8"), QStringLiteral("8")},
        {Qt::Key_A, QStringLiteral("a"), QStringLiteral("8")},
        {Qt::Key_Minus, QStringLiteral("-"), QStringLiteral("8")},
        {Qt::Key_Space, QStringLiteral(" "), QStringLiteral("8")},
        {Qt::Key_unknown, QStringLiteral("é"), QStringLiteral("8")},
        {Qt::Key_unknown, QStringLiteral("٣"), QStringLiteral("8")}, // a digit, but not 0 to 9
        {Qt::Key_0, QStringLiteral("0"), QStringLiteral("80")},
        {Qt::Key_Backspace, QStringLiteral("\b"), QStringLiteral("8")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        Key(port, c.key, c.text);
        EXPECT_EQ(port->text(), c.after);
    }
    QLineEdit* spinText = form.ConnectSpin()->findChild<QLineEdit*>();
    ASSERT_NE(spinText, nullptr);
    spinText->selectAll();
    Key(spinText, Qt::Key_X, QStringLiteral("x"));
    EXPECT_FALSE(spinText->text().contains(u'x'));
    Key(spinText, Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(spinText->text(), QStringLiteral("4"));
}

TEST(PreferencesTexts, English)
{
    TFormTestEnvironment env(lgEnglish);
    TfrmHxPreferences form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("TCP"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("HTTP"));
    EXPECT_EQ(form.SystemProxyButton()->text(), QStringLiteral("Use system proxy settings"));
    EXPECT_EQ(form.ConnectSpin()->minimum(), 5);
    EXPECT_EQ(form.ConnectSpin()->maximum(), 600);
}

} // namespace
