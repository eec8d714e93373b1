/*
 * Drives the preferences dialog from stored settings to their effect. A test stores values in the
 * program module, builds the form, lets Prepare load it, changes widgets and clicks OK, then reads
 * back the settings or the time-outs in force. Prepare must come after the storing, since it fills
 * the widgets from the module. Some tests go further and make real exchanges with fake TCP and
 * HTTP servers, one of them through a private tinyproxy process. The remaining ones cover
 * cancelling, typed keys and the texts in both languages.
 */
#include "forms/preferences/PreferencesForm.h"

#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/support/FormTestSupport.h"
#include "support/hxclient/FakeServerLogon.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/syscommands/HxCommandLogon.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// googletest builds a new fixture for each test, so m_env gives each one a fresh environment.
// Stored and Store use the module's own key values, the same ones the form loads and saves, so a
// test sees exactly what OK has written.
class Preferences : public ::testing::Test {
protected:
    TOmbModuleHXClient& Module() { return *ProgramModule(); }
    QVariant Stored(const char* name) { return Module().GetKeyValue(QLatin1String(name)); }
    void Store(const char* name, const QVariant& value) { Module().SetKeyValue(QLatin1String(name), value); }
    // Types one key into `target` as the keyboard would.
    static void Key(QWidget* target, int key, const QString& text)
    {
        // The event may live on the stack because sendEvent delivers it before returning and does
        // not take ownership, as postEvent would. Only the press is sent; a line edit inserts its
        // text on that.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &press);
    }

    // The user the logons of these tests use.
    static TFakeUser AddAlice(TFakeHxSystem& system)
    {
        // The server gets the user, and the caller gets a copy whose login and password it uses
        // for the logon.
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        alice.Password = QStringLiteral("pw");
        system.AddUser(alice);
        return alice;
    }

    TFormTestEnvironment m_env;
};

TEST_F(Preferences, ShowsStoredMillisecondsAsWholeSeconds)
{
    // Milliseconds are cut to whole seconds, then held between 5 and 600. 120999 gives 120, not
    // 121; 1000 gives 1 and is raised to 5; 900000 gives 900 and is lowered to 600.
    const struct {
        int stored;
        int shown;
    } cases[] = {{120000, 120}, {120999, 120}, {5000, 5}, {600000, 600}, {1000, 5}, {900000, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("ReadTimeout", c.stored);
        TfrmHxPreferences form;
        // The second page is chosen before Prepare, so that the page index 0 checked below shows
        // that Prepare goes back to the first one.
        form.Pages()->setCurrentIndex(1);
        form.Prepare();
        EXPECT_EQ(form.ReadSpin()->value(), c.shown);
        EXPECT_EQ(form.Pages()->currentIndex(), 0);
    }
}

TEST_F(Preferences, ProxyFieldsFollowTheStoredMode)
{
    // Host and port are stored for all three modes, so empty fields in modes 0 and 1 come from the
    // mode and not from missing values.
    Store("ProxyServer", QStringLiteral("proxy.local"));
    Store("ProxyPort", QStringLiteral("3128"));
    const struct {
        int mode;
        // A pointer to the getter, since the form and its buttons are built anew for each case and
        // do not exist yet when the table is filled.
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
        // Reads as "the field has the button colour exactly when the proxy is not custom". For
        // mode 2 the comparison of the colours must be false, for modes 0 and 1 it must be true.
        EXPECT_NE(form.HostEdit()->palette().color(QPalette::Base) == form.palette().color(QPalette::Button),
                  c.custom);
    }
}

TEST_F(Preferences, CustomProxyIsCheckedBeforeItIsStored)
{
    // The port may be empty or 1 to 65535, and is stored as typed, so "080" keeps its zero. The
    // host is trimmed before it is checked: " proxy " is stored as "proxy", and three blanks count
    // as empty. 99999999999 does not fit in 32 bits and must be refused like 65536, not wrapped
    // into the range.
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
        // Known old values are stored before each case. A refused input must leave them untouched,
        // which could not be seen if the store were empty.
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
            // After an error the dialog is not accepted, so the user can correct the field. One
            // box appears, and neither the mode nor the host has been written.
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
    // In this mode the two fields are empty, so saving them along with the mode would wipe the
    // stored proxy. Only the mode may change, from 2 to 0.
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
    // Four different values, so that two fields mixed up on the way to the store would show.
    // Seconds become milliseconds: 7 is stored as 7000.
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
    // A session made after OK takes its time-outs from the module. Only its options are read here,
    // so no server has to listen on the port. The second source, empty here, is where the HTTP
    // logon further down puts its transport.
    const auto session = THxSession::CreateForInstance(params, QStringLiteral("u"), {ProgramModule(), nullptr});
    EXPECT_EQ(session->Options.ConnectTimeout, 5000);
    EXPECT_EQ(session->Options.ReadTimeout, 7000);
}

TEST_F(Preferences, TheReadTimeOutSetInTheFormEndsTheNextExchange)
{
    TFakeHxCore core;
    TFakeTcpServer server{core};
    server.Start();
    // No request gets a reply, so only the read time-out can end the exchange.
    core.SetFault(TFakeHxCore::AnyCode, TFakeFault::NeverReply);
    // If the time-out before were already short, the upper bound at the end would prove nothing
    // about the form.
    ASSERT_GT(Module().Timeouts().Read, 60000);
    TfrmHxPreferences form;
    form.Prepare();
    form.ReadSpin()->setValue(5);
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = server.Port();
    const auto session = THxSession::CreateForInstance(params, QStringLiteral("u"), {ProgramModule(), nullptr});
    // No logon is made in this test, so the session gets a token by hand.
    session->Token = QStringLiteral("token-1");
    THxCommandGetPasswordPolicy command;
    QElapsedTimer clock;
    clock.start();
    command.Execute(session.get(), true);
    // Read before the server is stopped, so the time for stopping does not count.
    const qint64 waited = clock.elapsed();
    server.Stop();
    EXPECT_EQ(command.GetErrorCode(), 1000003);
    // One request only: the command is not sent again after the time-out.
    EXPECT_EQ(core.RequestCount(), 1);
    // The five seconds, not the minute or more in force before.
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 60000);
}

TEST_F(Preferences, TheReadTimeOutSetInTheFormHoldsForTheSessionsAlreadyOpen)
{
    TFakeHxCore core;
    TFakeHxSystem system{core};
    const TFakeUser alice = AddAlice(system);
    TFakeTcpServer server{core};
    server.Start();
    // Logged on with the built-in two minutes in force; the main window's
    // lists work on copies of the session made then.
    ASSERT_EQ(Module().Timeouts().Read, kDefaultReadTimeout);
    const std::unique_ptr<THxSession> session = LogonAtFakeServer(server.Port(), alice.Login, alice.Password);
    ASSERT_NE(session, nullptr);
    // The copy is made before the form changes anything. The command below runs on it, so a
    // time-out fixed at the logon or at the cloning would make the test fail.
    const std::unique_ptr<THxSession> listCopy = session->Clone();

    TfrmHxPreferences form;
    form.Prepare();
    QLineEdit* readText = form.ReadSpin()->findChild<QLineEdit*>();
    ASSERT_NE(readText, nullptr);
    // The value is typed over the old one instead of being set, and neither Enter nor a change of
    // focus follows. The click on OK must still take the 5.
    readText->selectAll();
    Key(readText, Qt::Key_5, QStringLiteral("5"));
    form.OkButton()->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);

    // The reply comes after 20 seconds: past the new time-out, well within the old one.
    system.RequireToken(THxCommandGetPasswordPolicy::Code, QStringLiteral("OK\t"));
    core.SetDrip(THxCommandGetPasswordPolicy::Code, TFakeDrip{1 << 16, 20000});
    THxCommandGetPasswordPolicy command;
    command.Execute(listCopy.get(), true);
    server.Stop();
    EXPECT_FALSE(command.Succeeded());
    // 5 seconds are shorter than the 20 of the reply, and 120 are longer. This time-out error
    // therefore appears only if the open copy follows the new value.
    EXPECT_EQ(command.GetErrorCode(), 1000003);
}

// A private tinyproxy on 127.0.0.1 with its own configuration and log in a
// temporary folder; it ends with the object.
class TTinyProxy {
public:
    // Empty when it listens; otherwise why not.
    QString Start(const QString& program)
    {
        m_port = FreePort();
        // Port 0 is what FreePort returns when no socket could be opened or bound.
        if (m_port == 0)
            return QStringLiteral("no free port");
        QFile conf(m_dir.filePath(QStringLiteral("tinyproxy.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the configuration");
        // Only local clients are allowed. The log file is needed: Start waits for a line in it,
        // and the test counts the requests recorded there.
        conf.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nLogFile \"%2\"\nLogLevel Info\n"
                                  "MaxClients 4\nAllow 127.0.0.1\n")
                       .arg(m_port)
                       .arg(LogFile())
                       .toUtf8());
        // Closing flushes the text, so the whole configuration is on disk before tinyproxy reads
        // it.
        conf.close();
        // With -d tinyproxy stays in the foreground. It remains the child that m_process started,
        // so its state can be watched and the destructor can end it.
        m_process.start(program, {QStringLiteral("-d"), QStringLiteral("-c"), conf.fileName()});
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("tinyproxy did not start");
        // Started does not mean listening yet. The log is read up to 100 times with 100 ms
        // between, about 10 seconds in all, and the loop ends early if the process has died.
        for (int i = 0; i < 100; ++i) {
            if (Log().contains(QStringLiteral("Accepting connections")))
                return {};
            if (m_process.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        return QStringLiteral("tinyproxy does not listen: ") + Log();
    }
    ~TTinyProxy()
    {
        // The process is ended and waited for here, while the temporary folder with its log still
        // exists.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }
    quint16 Port() const { return m_port; }
    QString LogFile() const { return m_dir.filePath(QStringLiteral("tinyproxy.log")); }
    QString Log() const
    {
        // The file is read anew on each call, so the text grows while the proxy runs. Before
        // tinyproxy has created it the result is empty, which Start takes as not ready yet.
        QFile log(LogFile());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    // Binding to port 0 lets the system pick a free port, and getsockname tells which one. The
    // socket is closed before returning, so that tinyproxy can bind the same port. Any step that
    // fails leaves the result at 0.
    static quint16 FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        quint16 port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the process object.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

TEST_F(Preferences, TheCustomProxyCarriesTheNextHttpLogon)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    if (program.isEmpty())
        GTEST_SKIP() << "tinyproxy is not installed: the proxy is not tried";
    TTinyProxy proxy;
    const QString failure = proxy.Start(program);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // Set up before the first HTTP exchange and released by FreeHttpSupport at the end, after the
    // web server has stopped.
    CreateHttpSupport();
    TFakeHxCore core;
    TFakeHxSystem system{core};
    const TFakeUser alice = AddAlice(system);
    TFakeHttpServer web{core};
    web.AddAlias(QStringLiteral("prod"));
    web.Start();
    THxInstanceParams params;
    params.Name = QStringLiteral("prod");
    params.UseHTTP = true;
    params.URL = web.BaseUrl() + QStringLiteral("/hx");
    // A client sends the full address in the request line when it speaks to a proxy. This is the
    // line the proxy's log holds for a logon that went through it.
    const QString through = QStringLiteral("POST %1/index.php?alias=prod").arg(params.URL);

    // The order matters, as the proxy's log is not cleared between the cases. It must hold 0 such
    // lines after the direct logon and 1 after the other; the other way round, the direct case
    // would find the line left by the first.
    const struct {
        const char* name;
        QRadioButton* (TfrmHxPreferences::*button)() const;
        bool proxied;
    } cases[] = {
        {"no proxy", &TfrmHxPreferences::NoProxyButton, false},
        {"custom proxy", &TfrmHxPreferences::ManualProxyButton, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmHxPreferences form;
        form.Prepare();
        (form.*c.button)()->setChecked(true);
        // Host and port are filled in both cases, so the chosen button alone decides whether the
        // proxy is used.
        form.HostEdit()->setText(QStringLiteral("127.0.0.1"));
        form.PortEdit()->setText(QString::number(proxy.Port()));
        form.OkButton()->click();
        ASSERT_EQ(form.result(), QDialog::Accepted);

        THxCommandLogon logon;
        // The command keeps a pointer, so params has to outlive it; it is declared outside the
        // loop.
        logon.InstanceParams = &params;
        logon.Sources = {ProgramModule(), std::make_shared<THxHttpTransport>()};
        logon.Login = alice.Login;
        logon.Password = alice.Password;
        logon.Force = 1;
        TDateTime expiry = 0;
        bool mustChange = false;
        const auto session = logon.Logon(expiry, mustChange);
        EXPECT_TRUE(logon.Succeeded()) << m_env.Services->Errors.join(u'|').toStdString();
        EXPECT_EQ(proxy.Log().count(through), c.proxied ? 1 : 0) << proxy.Log().toStdString();
        // The server sees the proxy too.
        const TFakeHttpRequest last = web.Requests().back();
        // tinyproxy adds a Via header with its name to what it forwards. The direct logon must
        // arrive without it.
        EXPECT_EQ(last.Headers.join(u'\n').contains(QStringLiteral("tinyproxy")), c.proxied)
            << last.Headers.join(u'\n').toStdString();
    }
    web.Stop();
    FreeHttpSupport();
}

TEST_F(Preferences, CancelStoresNothing)
{
    const TOmbConnectTimeouts before = Module().Timeouts();
    TfrmHxPreferences form;
    // Registered before Execute, which blocks until the dialog closes. The changes and the reject
    // then happen inside the modal loop.
    OnNextModal([](QDialog& dialog) {
        auto* preferences = qobject_cast<TfrmHxPreferences*>(&dialog);
        ASSERT_NE(preferences, nullptr);
        preferences->ConnectSpin()->setValue(5);
        preferences->NoProxyButton()->setChecked(true);
        preferences->reject();
    });
    EXPECT_FALSE(form.Execute());
    // Nothing was stored beforehand, so the defaults must come back: the built-in connect time-out
    // and proxy mode 1, not the 5 seconds and mode 0 set in the dialog.
    EXPECT_EQ(Stored("ConnectTimeout").toInt(), kDefaultConnectTimeout);
    EXPECT_EQ(Stored("ProxyMode").toInt(), 1);
    EXPECT_EQ(Module().Timeouts().Connect, before.Connect);
}

TEST_F(Preferences, OnlyDigitsAndBackspaceAreTyped)
{
    TfrmHxPreferences form;
    form.Prepare();
    // The port field is enabled only for the custom proxy.
    form.ManualProxyButton()->setChecked(true);
    QLineEdit* port = form.PortEdit();
    // The cases build on each other, as the field is not cleared between them. "8" stays through
    // the five refused keys, "0" makes it "80", and Backspace brings it back to "8", which shows
    // that editing keys still pass the filter.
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
    // With the whole text selected, an accepted key replaces it. The refused x must leave it
    // without that letter, and the 4 then stands alone. 4 is below the minimum of 5 but must be
    // typable, since 40 starts with it.
    spinText->selectAll();
    Key(spinText, Qt::Key_X, QStringLiteral("x"));
    EXPECT_FALSE(spinText->text().contains(u'x'));
    Key(spinText, Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(spinText->text(), QStringLiteral("4"));
}

TEST_F(Preferences, TextsFitInBothLanguages)
{
    // The custom proxy is chosen with both values stored, so the fields are enabled and filled
    // when the texts are measured.
    Store("ProxyMode", 2);
    Store("ProxyServer", QStringLiteral("proxy.example.org"));
    Store("ProxyPort", QStringLiteral("3128"));
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        const QString suffix = language == lgFrench ? QStringLiteral("-fr") : QStringLiteral("-en");
        SCOPED_TRACE(suffix.toStdString());
        // Set before the form is built, so each language gets a form of its own.
        Languages()->SetLanguage(language);
        TfrmHxPreferences form;
        form.Prepare();
        for (int page = 0; page < form.Pages()->count(); ++page) {
            // Each page is made current before it is measured, so the check and the picture cover
            // the page shown.
            form.Pages()->setCurrentIndex(page);
            EXPECT_EQ(CutTexts(form), "") << "page " << page;
            SaveFormShot(form, QStringLiteral("preferences-%1%2").arg(page).arg(suffix));
        }
    }
}

// Uses TEST and not the fixture, because it needs an environment created in English, while the
// fixture builds its own without naming a language.
TEST(PreferencesTexts, English)
{
    TFormTestEnvironment env(lgEnglish);
    TfrmHxPreferences form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("TCP"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("HTTP"));
    EXPECT_EQ(form.SystemProxyButton()->text(), QStringLiteral("Use system proxy settings"));
    // The same limits, in seconds, that stored values are held to when the form is prepared.
    EXPECT_EQ(form.ConnectSpin()->minimum(), 5);
    EXPECT_EQ(form.ConnectSpin()->maximum(), 600);
}

} // namespace
