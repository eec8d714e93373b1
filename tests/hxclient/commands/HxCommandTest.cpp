/*
 * Follows a command from the tab-separated request it builds to the reply it reads, over a fake
 * TCP server, a scripted HTTP transport or responses made by hand. Execute prepares the
 * parameters, sends them and leaves a Response that Succeeded, GetErrorCode and GetResponseText
 * read. A transport failure also ends up as such a response, whereas a refused request, a session
 * without token and an unknown status word throw. The session tests cover what a command relies
 * on: its address, options, transport, peer data, cancel token and copies.
 */
#include "common/system/ScreenCursor.h"
#include "hxclient/commands/HxCommandServices.h"
#include "hxclient/commands/HxCommandWithId.h"
#include "hxclient/protocol/ShownServerText.h"
#include "hxclient/transport/HxTlsSettings.h"

#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "common/settings/TestFolders.h"
#include "fakeserver/FakeCertificates.h"
#include "support/hxclient/FakeServerSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

namespace {

// Records what would be shown. The counters have no lock, so a test that runs a command on another
// thread has to join it before reading them.
class TRecordingServices : public IHxCommandServices {
public:
    void ShowBusyCursor() override { ++BusyShown; }
    void RestoreCursor() override { ++BusyRestored; }
    void ErrorBox(const QString& text, QObject*) override { Boxes << text; }
    void ShowErrorDialog(const QString& message, const QString& details, QObject*, const QString& caption) override
    {
        Dialogs << QStringList{message, details, caption};
    }
    // Only 3001 is in this message table. Other codes give a null string, which makes the dialog
    // show the code instead.
    QString ServerErrorText(qint32 code) override { return code == 3001 ? QStringLiteral("Known error") : QString(); }

    int BusyShown = 0;
    int BusyRestored = 0;
    QStringList Boxes;
    QList<QStringList> Dialogs;
};

// Sends code 13 with whatever a test puts in Extra and Xml. The fields go out as code, token, id,
// the extras in order, then the XML.
class TTestCommand : public THxCommandWithId {
public:
    using THxCommandWithId::THxCommandWithId;
    qint32 GetCode() const override { return 13; }
    void PrepareParams() override
    {
        // The base adds the id, so it must run first: the tests count on the id being the third
        // field, with the extras starting at index 3.
        THxCommandWithId::PrepareParams();
        for (const QString& p : Extra)
            Parameters.Add(p);
        // XML needs AddXml because it may contain tabs and line breaks. A plain parameter with a
        // tab is refused, and its line breaks are sent raw.
        if (!Xml.isEmpty())
            Parameters.AddXml(Xml);
    }
    QStringList Extra;
    QString Xml;
};

// A logon has no token yet, so it differs in two ways: the request leaves the token field out,
// giving "100\talice", and IsLogonCommand lets Execute accept a session that is not valid.
class TTestLogon : public THxCommand {
public:
    qint32 GetCode() const override { return 100; }
    void PrepareParams() override
    {
        THxCommand::PrepareParams();
        Parameters.Add(QStringLiteral("alice"));
    }
    QString BuildRequest(const THxSession&) override { return BuildRequestWithoutToken(); }

protected:
    bool IsLogonCommand() const override { return true; }
};

// Answers every exchange with one reply and keeps the last request.
class TScriptedTransport : public IHxTransport {
public:
    explicit TScriptedTransport(QString reply) : m_reply(std::move(reply)) { }
    // The scripted reply goes through THxResponse::Parse, so it is written like a server's reply,
    // status word first. The options, the host and the cancel token are ignored.
    THxExchangeResult Exchange(const THxExchangeRequest& request, const THxTransportOptions&, IHxExchangeHost&,
                               const THxCancelToken*) override
    {
        Seen = request.Text;
        THxExchangeResult result;
        result.Response = THxResponse::Parse(m_reply);
        return result;
    }
    QString Seen;

private:
    QString m_reply;
};

// This fixture makes no QCoreApplication. A test that counts busy cursors has to create one
// itself, because without it there is no GUI thread and the counters stay at zero.
class HxCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_services = std::make_shared<TRecordingServices>();
        SetHxCommandServices(m_services);
        m_server.Start();
        PointSessionAtFakeServer(m_session, m_server.Port(), QStringLiteral("tok"), 5);
    }
    void TearDown() override
    {
        m_server.Stop();
        SetHxCommandServices(nullptr);
    }

    std::shared_ptr<TRecordingServices> m_services;
    TFakeHxCore m_core;
    TFakeTcpServer m_server{m_core};
    THxSession m_session;
};

TEST_F(HxCommandTest, RoundTripSendsCodeTokenAndParameters)
{
    m_core.SetReply(13, QStringLiteral("OK\tthe payload"));
    TTestCommand command(42);
    command.Extra = QStringList{"p", QString::fromUtf8("\xC3\xA9")};
    command.Execute(&m_session, false);
    EXPECT_TRUE(command.Succeeded());
    EXPECT_EQ(command.GetResponseText(), "the payload");
    EXPECT_EQ(command.GetErrorCode(), 0);
    // The session is attached only while the command runs. The command must not keep a pointer to
    // a session it does not own.
    EXPECT_EQ(command.ActiveSession, nullptr);
    ASSERT_EQ(m_core.Requests().size(), 1u);
    EXPECT_EQ(m_core.Requests()[0].Text, QString::fromUtf8("13\ttok\t42\tp\t\xC3\xA9"));
}

TEST_F(HxCommandTest, StatusWordsDecideSuccess)
{
    // NPR is a failure whose error code is 0, so a caller has to ask Succeeded() and not compare
    // the code with zero. The lower-case "ack" shows that the status word's case does not matter.
    // GetErrorText puts "Error <code>\r" before the text even when the command succeeded.
    struct TCase {
        const char* Reply;
        bool Success;
        qint32 Code;
        const char* Text;
        const char* ErrorText;
    } const cases[] = {
        {"OK", true, 0, "", "Error 0\r"},
        {"ack\tdone", true, 0, "done", "Error 0\rdone"},
        {"NPR\tnot yet", false, 0, "not yet", "Error 0\rnot yet"},
        {"ERR\t3001\tBad thing", false, 3001, "Bad thing", "Error 3001\rBad thing"},
    };
    for (const TCase& c : cases) {
        m_core.SetReply(13, QString::fromLatin1(c.Reply));
        TTestCommand command;
        command.Execute(&m_session, true);
        EXPECT_EQ(command.Succeeded(), c.Success) << c.Reply;
        EXPECT_EQ(command.GetErrorCode(), c.Code) << c.Reply;
        EXPECT_EQ(command.GetResponseText(), c.Text) << c.Reply;
        EXPECT_EQ(command.GetErrorText(), c.ErrorText) << c.Reply;
    }
}

TEST_F(HxCommandTest, NoSessionSendsNothingAndLeavesNoResponse)
{
    TTestCommand command;
    // A null session does not throw. It leaves no response, which reads as code -1 with an empty
    // text and so stays distinct from an NPR, whose code is 0.
    command.Execute(nullptr, false);
    EXPECT_FALSE(command.Succeeded());
    EXPECT_EQ(command.GetErrorCode(), -1);
    EXPECT_EQ(command.GetResponseText(), "");
    EXPECT_EQ(command.GetErrorText(), "Error exception");
    command.ShowError();
    EXPECT_EQ(m_services->Boxes, QStringList{"Error exception"});
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST_F(HxCommandTest, OnlyTheLogonRunsOnASessionWithoutToken)
{
    m_core.SetReply(100, QStringLiteral("OK\tnew-token"));
    // The parameters still lead to the running fake server, so the refusal below comes from the
    // missing token and not from a failed connection.
    const auto session = THxSession::CreateForInstance(m_session.Params, QStringLiteral("alice"), {});
    EXPECT_FALSE(session->IsValid());
    TTestCommand command;
    try {
        command.Execute(session.get(), false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid session");
    }
    // The session check comes before any traffic: the server has not seen a request.
    EXPECT_EQ(m_core.RequestCount(), 0);

    TTestLogon logon;
    logon.Execute(session.get(), false);
    EXPECT_TRUE(logon.Succeeded());
    EXPECT_EQ(m_core.Requests().at(0).Text, "100\talice");
}

TEST_F(HxCommandTest, ASecondExecutionDiscardsTheFirstResponse)
{
    m_core.SetReply(13, QStringLiteral("OK\tfirst"));
    TTestCommand command;
    command.Execute(&m_session, true);
    ASSERT_TRUE(command.Succeeded());
    // The same code now fails in transport. The "first" payload must not survive, or a caller
    // would take an old answer for the new one.
    m_core.SetFault(13, TFakeFault::CloseWithoutReply);
    command.Execute(&m_session, true);
    EXPECT_FALSE(command.Succeeded());
    // The client makes this response itself: its own code, and a text that starts with the error's
    // name followed by a carriage return.
    EXPECT_EQ(command.GetErrorCode(), 1000003);
    EXPECT_TRUE(command.GetResponseText().startsWith("EHxConnectionClosed\r"));
    // Even a run that cannot start drops the response of the run before.
    command.Execute(nullptr, true);
    EXPECT_EQ(command.Response, nullptr);
}

TEST_F(HxCommandTest, ATabInAPlainParameterIsRefusedBeforeSending)
{
    // A tab separates fields, so one inside a value would shift all that follow. The message
    // counts parameters without code and token: the id is 1, "ok" is 2 and the bad value is 3.
    for (const QString& bad : {QStringLiteral("a\tb"), QStringLiteral("\t")}) {
        TTestCommand command;
        command.Extra = QStringList{"ok", bad};
        try {
            command.Execute(&m_session, false);
            FAIL() << "no exception";
        } catch (const EHxRequestError& e) {
            EXPECT_EQ(e.Message(), "Le paramètre 3 de la commande 13 contient une tabulation, que la requête ne peut pas "
                                   "transmettre : retirez-la puis recommencez.");
        }
        EXPECT_EQ(command.Response, nullptr);
    }
    // The token is a field of the request like the others, so a tab in it is refused too, although
    // the parameters are fine.
    m_session.Token = QStringLiteral("t\tk");
    TTestCommand command;
    EXPECT_THROW(command.Execute(&m_session, false), EHxRequestError);
    EXPECT_EQ(m_core.RequestCount(), 0);
    EXPECT_EQ(m_services->BusyShown, 0);
}

// The transports frame a request by its length: line breaks in a plain
// parameter reach the server as they stand.
TEST_F(HxCommandTest, LineBreaksInAPlainParameterTravelUnchanged)
{
    m_core.SetReply(13, QStringLiteral("OK"));
    TTestCommand command;
    command.Extra = QStringList{"ok", QStringLiteral("ligne 1\nligne 2\r\nligne 3\r")};
    command.Execute(&m_session, true);
    ASSERT_TRUE(command.Succeeded());
    ASSERT_EQ(m_core.RequestCount(), 1);
    // Index 4 is the second extra, after code, token, id and "ok".
    EXPECT_EQ(m_core.Requests().at(0).Fields.at(4), "ligne 1\nligne 2\r\nligne 3\r");
}

TEST_F(HxCommandTest, XmlParametersTravelAsOneField)
{
    m_core.SetReply(13, QStringLiteral("OK"));
    TTestCommand command;
    // This covers the places a break or tab can stand. The breaks after the declaration and after
    // the root element are mere layout and become spaces. Those inside the root are data and
    // become character references, as does the tab in the attribute. No raw tab is left, so the
    // request keeps its four fields.
    command.Xml = QStringLiteral("<?xml version=\"1.0\"?>\n<a x=\"1\tz\">\n<b>l1\r\nl2</b>\t</a>\n");
    command.Execute(&m_session, true);
    ASSERT_TRUE(command.Succeeded());
    EXPECT_EQ(m_core.Requests().at(0).Fields.size(), 4);
    EXPECT_EQ(m_core.Requests().at(0).Fields.at(3),
              "<?xml version=\"1.0\"?> <a x=\"1&#9;z\">&#10;<b>l1&#13;&#10;l2</b>&#9;</a> ");
}

// A break within a tag or a comment, or after the root, can become a space without changing the
// data. In element content it becomes a reference. CDATA does not expand references, so the
// section is closed, the reference written outside it and a new section opened: "a\nb" gives
// "a]]>&#10;<![CDATA[b".
TEST(HxRequestText, EscapeXmlFieldKnowsWhereBreaksAreData)
{
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"<a>plain</a>", "<a>plain</a>"},
        {"<a\n b='x\ty'\n/>", "<a  b='x&#9;y' />"},
        {"<r><![CDATA[a\nb]]></r>", "<r><![CDATA[a]]>&#10;<![CDATA[b]]></r>"},
        {"<r><!-- c\nd --><e/>\n</r>", "<r><!-- c d --><e/>&#10;</r>"},
        {"<r><s>1</s>\n<t/></r>\n", "<r><s>1</s>&#10;<t/></r> "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeXmlField(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

TEST_F(HxCommandTest, UnknownStatusWordRaisesAfterCleaningUp)
{
    const struct {
        TFakeFault Fault;
        const char* Message;
    } cases[] = {{TFakeFault::UnknownStatusWord, "Invalid response: BOGUS"},
                 {TFakeFault::ZeroLength, "Invalid response: "}};
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Needed for the cursor counts at the end: the busy cursor is shown only on the GUI thread.
    QCoreApplication app(argc, argv);
    for (const auto& c : cases) {
        m_core.SetFault(13, c.Fault);
        TTestCommand command;
        try {
            command.Execute(&m_session, false);
            FAIL() << "no exception";
        } catch (const EHxInvalidResponse& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        // The exception leaves Execute early, yet the session must be detached, the response
        // dropped and the cursor put back. The two equal counts at the end prove the last for both
        // cases.
        EXPECT_EQ(command.ActiveSession, nullptr);
        EXPECT_EQ(command.Response, nullptr);
    }
    EXPECT_EQ(m_services->BusyShown, 2);
    EXPECT_EQ(m_services->BusyRestored, 2);
}

TEST_F(HxCommandTest, BusyCursorOnlyOnTheGuiThreadAndNeverWhenQuiet)
{
    m_core.SetReply(13, QStringLiteral("OK"));
    TTestCommand command;
    command.Execute(&m_session, false); // no application yet: no GUI thread
    EXPECT_EQ(m_services->BusyShown, 0);

    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    command.Execute(&m_session, true);
    EXPECT_EQ(m_services->BusyShown, 0);
    // This run is not quiet, but it is off the GUI thread, so it must do its exchange without
    // touching the cursor.
    std::thread worker([&] {
        TTestCommand other;
        other.Execute(&m_session, false);
        EXPECT_TRUE(other.Succeeded());
    });
    // Joining first makes the counter safe to read and keeps the two threads from using the
    // session at once.
    worker.join();
    EXPECT_EQ(m_services->BusyShown, 0);
    command.Execute(&m_session, false);
    EXPECT_EQ(m_services->BusyShown, 1);
    EXPECT_EQ(m_services->BusyRestored, 1);
}

TEST(HxCommandServices, NestedBusyCursorsPutBackTheFirstCursor)
{
    // The screen cursor outlives a single test, so a known state is set before nesting starts.
    RestoreCursor(crDefault);
    // The interface's own default implementations are under test here, acting on the real cursor
    // service rather than on a recorder.
    IHxCommandServices services;
    services.ShowBusyCursor();
    services.ShowBusyCursor();
    // Two shows need two restores. The first leaves the busy cursor in place, and the second
    // brings back the cursor that stood before the outer show.
    services.RestoreCursor();
    EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
    services.RestoreCursor();
    EXPECT_EQ(ScreenCursorService()->Cursor(), crDefault);
}

TEST_F(HxCommandTest, ShowErrorUsesTheMessageTableOrTheCode)
{
    // An unlisted code becomes the message itself and leaves the caption empty. For a listed one,
    // the table's text is the message and the code moves to the caption. The details are the
    // response text in both cases.
    THxResponse unknown(hxrERR, 1000003, QStringLiteral("EHxReadTimeout\rRead timed out.\r"));
    THxCommand::ShowResponseError(&unknown);
    THxResponse known(hxrERR, 3001, QStringLiteral("details"));
    THxCommand::ShowResponseError(&known);
    ASSERT_EQ(m_services->Dialogs.size(), 2);
    EXPECT_EQ(m_services->Dialogs[0], (QStringList{"Erreur 1000003", "EHxReadTimeout\rRead timed out.\r", ""}));
    EXPECT_EQ(m_services->Dialogs[1], (QStringList{"Known error", "details", "Erreur 3001"}));
}

// An NPR's payload or a transport's diagnostic is not cut by the reply parser:
// the dialog, the log and the error text cut and escape it themselves.
TEST_F(HxCommandTest, FailureTextsReachTheDialogAndTheErrorTextBoundedAndEscaped)
{
    // An escape sequence followed by a million characters or so: it tests the escaping and the
    // length limit at once.
    const QString hostile = QStringLiteral("\x1b]0;owned\a") + QString(1024 * 1024, u'A');
    const QString shownStart = QStringLiteral("\\x1B]0;owned\\x07AAA");
    TTestCommand command;
    // Set by hand, so the long text reaches ShowError and GetErrorText without passing through the
    // reply parser.
    command.Response = std::make_unique<THxResponse>(hxrNPR, 3001, hostile);
    command.ShowError();
    ASSERT_EQ(m_services->Dialogs.size(), 1);
    const QString details = m_services->Dialogs[0].value(1);
    EXPECT_LE(details.size(), MaxShownServerText);
    EXPECT_TRUE(details.startsWith(shownStart)) << details.left(40).toStdString();
    // The three dots that mark the cut count towards MaxShownServerText, as the size check above
    // shows.
    EXPECT_TRUE(details.endsWith(QStringLiteral("A...")));

    const QString errorText = command.GetErrorText();
    EXPECT_TRUE(errorText.startsWith(QStringLiteral("Error 3001\r") + shownStart));
    // The limit applies to the server's text alone; the "Error 3001\r" prefix comes on top of it.
    EXPECT_LE(errorText.size(), QStringLiteral("Error 3001\r").size() + MaxShownServerText);
}

TEST_F(HxCommandTest, ClientCertificatePasswordComesFromTheActiveSession)
{
    const auto certificates = TFakeCertificates::Create();
    // This setting is static and would affect later tests, so it is cleared right after the
    // exchange, before an ASSERT can leave the test early.
    THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
    // SetUp started the server without TLS. It has to be stopped and started again with the
    // configuration, and the session then takes the port afresh.
    m_server.Stop();
    TFakeTlsConfig config = certificates->Valid();
    config.ClientCAFile = certificates->CAFile();
    m_server.Start(&config);
    m_core.SetReply(13, QStringLiteral("OK"));
    m_session.Params.Port = m_server.Port();
    m_session.Params.SecurityMode = smTLS;
    m_session.Params.UseClientCertificate = true;
    m_session.Params.CertificateFilePath = certificates->ClientP12();
    m_session.Params.CertificatePassword = QString::fromLatin1(TFakeCertificates::ClientPassword);

    TTestCommand command;
    command.Execute(&m_session, true);
    THxTlsSettings::ClearTrustedCAFileOverride();
    ASSERT_TRUE(command.Succeeded()) << command.GetResponseText().toStdString();
    EXPECT_TRUE(m_core.Requests().at(0).ClientCertificateSubject.contains("HX Test Client"));
    EXPECT_TRUE(command.TlsLog.startsWith("\r\nSSL status: "));
    EXPECT_EQ(m_session.Peer.CommonName, "127.0.0.1");
    EXPECT_FALSE(m_session.Peer.CipherName.isEmpty());
    QString password = QStringLiteral("unchanged");
    // Once Execute has returned there is no active session to take a password from, so the
    // caller's string must stay as it was.
    command.OnGetPassword(password); // no exchange running
    EXPECT_EQ(password, "unchanged");
}

TEST_F(HxCommandTest, HttpProfilesGoThroughTheHttpExchange)
{
    m_session.Params.UseHTTP = true;
    TTestCommand command;
    // An HTTP profile without an HTTP transport fails with its own code. It must not fall back to
    // TCP, although the fake server is listening.
    command.Execute(&m_session, true);
    EXPECT_EQ(command.GetErrorCode(), 2000002);
    const auto http = std::make_shared<TScriptedTransport>(QStringLiteral("OK\tvia http"));
    m_session.HttpTransport = http;
    command.Execute(&m_session, true);
    EXPECT_EQ(command.GetResponseText(), "via http");
    // The request text is the same as over TCP. The 0 is the id of a command made without one.
    EXPECT_EQ(http->Seen, "13\ttok\t0");
    EXPECT_EQ(m_core.RequestCount(), 0);
}

// A session takes its HTTP transport from what it is made from, and its
// copies keep it; a session given none has none, whatever others were given.
TEST(HxSession, TheHttpTransportIsTheOneTheSessionIsGiven)
{
    THxInstanceParams params;
    params.Server = QStringLiteral("hx.example");
    params.UseHTTP = true;
    const auto http = std::make_shared<TScriptedTransport>(QStringLiteral("OK"));
    // The last argument holds a settings module and an HTTP transport, in that order, and either
    // may be null.
    const auto given = THxSession::CreateForInstance(params, QStringLiteral("carol"), {nullptr, http});
    EXPECT_EQ(given->Transport(), http);
    EXPECT_EQ(given->Clone()->Transport(), http);
    const auto without = THxSession::CreateForInstance(params, QStringLiteral("carol"), {});
    EXPECT_EQ(without->HttpTransport, nullptr);
    EXPECT_NE(without->Transport(), http);
    // A TCP profile (an address literal: nothing is resolved) keeps to TCP.
    params.UseHTTP = false;
    params.Server = QStringLiteral("127.0.0.1");
    // With UseHTTP off, the given HTTP transport is not the one chosen.
    EXPECT_NE(THxSession::CreateForInstance(params, QStringLiteral("carol"), {nullptr, http})->Transport(), http);
}

TEST_F(HxCommandTest, ACancelledSessionConnectsNoMore)
{
    m_core.SetReply(13, QStringLiteral("OK"));
    // Cancelled before the command starts. The failure comes back as an error response, not as an
    // exception, and no request arrives.
    m_session.Cancel();
    TTestCommand command;
    command.Execute(&m_session, true);
    EXPECT_EQ(command.GetErrorCode(), 1000001);
    EXPECT_TRUE(command.GetResponseText().startsWith("EHxCancelled\r"));
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST(HxSession, CloneCopiesEverythingButTheCancelToken)
{
    THxSession session;
    session.Token = "tok";
    session.ServerAddress = "::1";
    session.IPVersion = 1;
    session.Params.Name = "prod";
    session.Peer.CipherName = "AES";
    session.Options.ReadTimeout = 777;
    session.HttpTransport = std::make_shared<TScriptedTransport>(QStringLiteral("OK"));
    session.User = std::make_unique<THxUser>(9);
    session.User->Login = "bob";
    // Cancelled before the copy is made, so a clone that shared or copied the token would show up
    // as cancelled below.
    session.Cancel();
    const auto copy = session.Clone();
    EXPECT_EQ(copy->Token, "tok");
    EXPECT_EQ(copy->ServerAddress, "::1");
    EXPECT_EQ(copy->IPVersion, 1);
    EXPECT_EQ(copy->Params.Name, "prod");
    EXPECT_EQ(copy->Peer.CipherName, "AES");
    EXPECT_EQ(copy->Options.ReadTimeout, 777);
    EXPECT_EQ(copy->HttpTransport, session.HttpTransport);
    ASSERT_NE(copy->User, nullptr);
    // The session owns its user, so the clone needs a user of its own with the same values;
    // changing one must not alter the other.
    EXPECT_NE(copy->User.get(), session.User.get());
    EXPECT_EQ(copy->User->Login, "bob");
    EXPECT_EQ(copy->User->Id, 9);
    EXPECT_TRUE(copy->IsValid());
    EXPECT_FALSE(copy->CancelToken()->IsCancelled());
}

TEST_F(HxCommandTest, APlainExchangeLeavesThePeerOfTheLastHandshake)
{
    m_core.SetReply(13, QStringLiteral("OK"));
    // Peer data describes a TLS handshake. A plain TCP exchange has none, so it must leave the
    // stored values alone instead of blanking them.
    m_session.Peer = THxPeerInfo{QStringLiteral("AES"), 256, QStringLiteral("known")};
    TTestCommand command;
    command.Execute(&m_session, true);
    ASSERT_TRUE(command.Succeeded());
    EXPECT_EQ(m_session.Peer.CipherName, "AES");
    EXPECT_EQ(m_session.Peer.CipherBits, 256);
    EXPECT_EQ(m_session.Peer.CommonName, "known");
}

TEST_F(HxCommandTest, TheSessionOptionsBoundTheExchange)
{
    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::NeverReply);
    // The server never answers, so this limit is what ends the test. It also shows that the
    // session's option, not the default, governs the read.
    m_session.Options.ReadTimeout = 200;
    TTestCommand command;
    command.Execute(&m_session, true);
    EXPECT_EQ(command.GetErrorCode(), hxeTcpRead);
    EXPECT_TRUE(command.GetResponseText().startsWith("EHxReadTimeout\r"));
}

TEST(HxSession, OptionsComeFromTheGivenModuleWhenTheSessionBegins)
{
    THxInstanceParams params;
    params.Server = QStringLiteral("127.0.0.1");
    // No module is given, so the built-in defaults apply.
    const auto builtIn = THxSession::CreateForInstance(params, QStringLiteral("carol"), {});
    EXPECT_EQ(builtIn->Options.ConnectTimeout, kDefaultConnectTimeout);
    EXPECT_EQ(builtIn->Options.ReadTimeout, kDefaultReadTimeout);
    EXPECT_EQ(builtIn->Options.HTTPConnectTimeout, kDefaultHTTPConnectTimeout);
    EXPECT_EQ(builtIn->Options.HTTPReadTimeout, kDefaultHTTPReadTimeout);
    EXPECT_EQ(builtIn->Options.ClientCode, 100);

    const TTestFolders folders;
    auto store = std::make_shared<TMemorySettingsStore>();
    // The four timeouts come from different places: ReadTimeout and HTTPConnectTimeout from the
    // store, ConnectTimeout from the change made below, and HTTPReadTimeout from its default
    // because nothing sets it.
    store->WriteInteger(QStringLiteral("Software\\Ombrel\\HXClient"), QStringLiteral("ReadTimeout"), 300000);
    store->WriteInteger(QStringLiteral("Software\\Ombrel\\HXClient"), QStringLiteral("HTTPConnectTimeout"), 40000);
    TOmbModuleHXClient* module = CreateProgramModule(folders.Folders, store);
    // Frees the program's module however the test ends. Declared after the folders and the store,
    // it runs before they are destroyed.
    struct TModuleScope {
        ~TModuleScope() { FreeProgramModule(); }
    } moduleScope;
    // Reads the whole set, changes one value and writes it back, so that the stored values are not
    // lost.
    TOmbConnectTimeouts timeouts = module->Timeouts();
    timeouts.Connect = 15000; // as the preferences set it
    module->SetTimeouts(timeouts);
    const auto session = THxSession::CreateForInstance(params, QStringLiteral("carol"), {module, nullptr});
    EXPECT_EQ(session->Options.ConnectTimeout, 15000);
    EXPECT_EQ(session->Options.ReadTimeout, 300000);
    EXPECT_EQ(session->Options.HTTPConnectTimeout, 40000);
    EXPECT_EQ(session->Options.HTTPReadTimeout, kDefaultHTTPReadTimeout);
    EXPECT_EQ(session->Options.ClientCode, 100);
    // The module is the one given: the program's, made above, is not looked up.
    const auto notGiven = THxSession::CreateForInstance(params, QStringLiteral("carol"), {});
    EXPECT_EQ(notGiven->Options.ConnectTimeout, kDefaultConnectTimeout);
    EXPECT_EQ(notGiven->Options.ReadTimeout, kDefaultReadTimeout);
}

TEST(HxSession, CreateForInstanceKeepsAddressLiterals)
{
    // Only literals here: resolving a name could leave the machine.
    const struct {
        const char* Server;
        bool Http;
        const char* Address;
        unsigned char IPVersion;
    } cases[] = {
        {"127.0.0.1", false, "127.0.0.1", 0},
        {"10.1.2.3", false, "10.1.2.3", 0},
        {"::1", false, "::1", 1},
        {"hx.example", true, "hx.example", 0},
    };
    for (const auto& c : cases) {
        THxInstanceParams params;
        params.Server = QString::fromLatin1(c.Server);
        params.UseHTTP = c.Http;
        const auto session = THxSession::CreateForInstance(params, QStringLiteral("carol"), {});
        EXPECT_EQ(session->ServerAddress, c.Address);
        EXPECT_EQ(session->IPVersion, c.IPVersion) << c.Server;
        EXPECT_EQ(session->Params.Server, c.Server);
        ASSERT_NE(session->User, nullptr);
        // A new session knows the login name but has Id 0 and no token, so until a token is set
        // only a logon can run on it.
        EXPECT_EQ(session->User->Id, 0);
        EXPECT_EQ(session->User->Login, "carol");
        EXPECT_TRUE(session->Token.isEmpty());
    }
}

} // namespace
