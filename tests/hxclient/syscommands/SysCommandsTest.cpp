/*
 * Runs the client's session commands against fake servers and checks both what was sent and what
 * the command made of the reply. TFakeHxCore records the requests and picks the answers,
 * TFakeHxSystem plays users, tokens and polling on top of it, and the TCP and HTTP servers are two
 * ways into the same core. The first fixture runs its tests once per transport, so a command must
 * put the same fields on the wire either way. The second fixture uses TCP alone and scripts
 * replies to test the decoding. Most tests of the first fixture log on before they execute
 * anything else, since the token comes from there.
 */
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/syscommands/HxCommandClientRefresh.h"
#include "hxclient/syscommands/HxCommandDoPolling.h"
#include "hxclient/syscommands/HxCommandForceDeleteHisto.h"
#include "hxclient/syscommands/HxCommandForgotPassword.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandLogout.h"
#include "hxclient/syscommands/HxCommandPollerStatusEx.h"
#include "hxclient/syscommands/HxCommandRegenerateCompXml.h"
#include "hxclient/syscommands/HxCommandStatus.h"

#include "common/text/XmlDateTime.h"
#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "support/hxclient/FakeServerSession.h"

#include <gtest/gtest.h>

namespace {

const QString kTab = QStringLiteral("\t");

enum class TTransport { Tcp, Http };

// Both transports share the users, the parameters and the request log, so a test body never needs
// to know which of them it is running on.
class SysCommandsTest : public ::testing::TestWithParam<TTransport> {
protected:
    void SetUp() override
    {
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        // The é makes the password's byte length differ between encodings, which the logon test
        // relies on.
        alice.Password = QStringLiteral("s3cret é");
        alice.EMail = QStringLiteral("alice@example.org");
        alice.Privilege = 1;
        m_system.AddUser(alice);
        TFakeUser bob;
        bob.Login = QStringLiteral("bob");
        bob.Password = QStringLiteral("12345678");
        bob.Expiry = QStringLiteral("2030-01-02T03:04:05Z");
        bob.MustChange = 1;
        // 128 characters with the set one last: the string is read from the right, so this is bit
        // 0.
        bob.Rights = QString(127, u'0') + u'1';
        m_system.AddUser(bob);

        // The blank, the ü and the & need escaping in a URL or a form, and in HTTP mode this name
        // is also the alias registered with the server.
        m_params.Name = QStringLiteral("prod ü&x");
        m_sources.Module = ProgramModule();
        if (GetParam() == TTransport::Http) {
            // Support is set up before the transport is made and given back in TearDown.
            CreateHttpSupport();
            m_sources.Http = std::make_shared<THxHttpTransport>();
            m_http.AddAlias(m_params.Name);
            m_http.Start();
            m_params.UseHTTP = true;
            m_params.URL = m_http.BaseUrl() + QStringLiteral("/hx");
        } else {
            m_tcp.Start();
            m_params.Server = QStringLiteral("127.0.0.1");
            // The port is known only once the server has started.
            m_params.Port = m_tcp.Port();
        }
    }
    void TearDown() override
    {
        // Both servers are stopped and the HTTP support is freed whatever the transport, so these
        // calls have to accept something that was never started.
        m_tcp.Stop();
        m_http.Stop();
        FreeHttpSupport();
    }

    // Logs on through a fresh command and keeps its error code, expiry and must-change flag in the
    // fixture, as the command itself is gone on return. When Logon raises, those members keep
    // their earlier values.
    std::unique_ptr<THxSession> LogOn(const QString& login, const QString& password, unsigned char force = 0)
    {
        THxCommandLogon logon;
        logon.InstanceParams = &m_params;
        logon.Sources = m_sources;
        logon.Login = login;
        logon.Password = password;
        logon.Force = force;
        // Start values that a plain logon must overwrite: alice's test expects 0.0 and false, so a
        // result left untouched would show.
        TDateTime expiry = -1;
        bool mustChange = true;
        auto session = logon.Logon(expiry, mustChange);
        m_lastCode = logon.GetErrorCode();
        m_expiry = expiry;
        m_mustChange = mustChange;
        return session;
    }
    // Needs at least one recorded request, as back() on an empty list is undefined.
    TFakeRequest LastRequest() const { return m_core.Requests().back(); }

    // Declared before the system and the servers, which hold on to it: members are built in this
    // order and destroyed in reverse, so the core outlives them.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeTcpServer m_tcp{m_core};
    TFakeHttpServer m_http{m_core};
    THxInstanceParams m_params;
    // What the sessions are made from, as the program hands them in.
    THxSessionSources m_sources;
    qint32 m_lastCode = 0;
    TDateTime m_expiry = 0;
    bool m_mustChange = false;
};

TEST_P(SysCommandsTest, LogonSendsTheEncipheredPasswordAndOpensASession)
{
    const auto session = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    // A refused logon returns a session as well, so the token is what tells success.
    ASSERT_FALSE(session->Token.isEmpty());
    EXPECT_EQ(m_system.ActiveTokens(), QStringList{session->Token});
    EXPECT_EQ(session->User->Login, QStringLiteral("alice"));
    EXPECT_EQ(session->User->Privilege, 1);
    EXPECT_EQ(m_expiry, 0.0);
    EXPECT_FALSE(m_mustChange);
    EXPECT_EQ(session->User->Rights.ToString(), THxRights().ToString());

    const TFakeRequest r = LastRequest();
    ASSERT_EQ(r.Fields.size(), 6);
    // The first field is the client code, which also selects the handler in the fake core.
    EXPECT_EQ(r.Fields.at(0), QStringLiteral("100"));
    EXPECT_EQ(r.Fields.at(1), QStringLiteral("10"));
    EXPECT_EQ(r.Fields.at(2), QStringLiteral("alice"));
    // "s3cret é" has 8 characters, hence 16 bits each for 16 bytes plus a two-byte terminator or
    // the like is not assumed here; what counts is that the cipher works in blocks of 16, so 18
    // bytes fill two.
    EXPECT_EQ(QByteArray::fromBase64(r.Fields.at(3).toLatin1()).size(), 32); // 18 bytes padded to 32
    // Base64 writes four characters for each three bytes begun: 16 bytes make six groups, so 24
    // characters.
    EXPECT_EQ(r.Fields.at(4).size(), 24); // 16-byte vector
    EXPECT_EQ(r.Fields.at(5), QStringLiteral("0"));
    EXPECT_FALSE(r.Text.contains(QStringLiteral("s3cret")));
    // The fake recovers the password from the two fields above, which proves that the vector sent
    // belongs to the cipher text sent.
    EXPECT_EQ(m_system.DecipheredPasswords(), QStringList{QStringLiteral("s3cret é")});
}

TEST_P(SysCommandsTest, LogonReadsExpiryMustChangeAndRights)
{
    const auto session = LogOn(QStringLiteral("bob"), QStringLiteral("12345678"));
    ASSERT_FALSE(session->Token.isEmpty());
    EXPECT_EQ(m_expiry, XMLDateTimeToDateTime(QStringLiteral("2030-01-02T03:04:05Z")));
    EXPECT_TRUE(m_mustChange);
    // The lone 1 at the end of bob's rights string is bit 0; its neighbour must stay clear.
    EXPECT_TRUE(session->User->Rights.GetBit(0));
    EXPECT_FALSE(session->User->Rights.GetBit(1));
}

TEST_P(SysCommandsTest, FailedLogonLeavesTheSessionWithoutToken)
{
    const auto session = LogOn(QStringLiteral("alice"), QStringLiteral("wrong"));
    // Wrong credentials raise nothing. The caller gets a session with an empty token and reads the
    // reason from the command's error code.
    EXPECT_TRUE(session->Token.isEmpty());
    EXPECT_EQ(m_lastCode, TFakeHxSystem::WrongLoginCode);
}

TEST_P(SysCommandsTest, AlreadyConnectedUserLogsOnWithForce)
{
    const auto first = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    // The first token is still active on the server, so a second logon without force is turned
    // down.
    const auto refused = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    EXPECT_TRUE(refused->Token.isEmpty());
    EXPECT_EQ(m_lastCode, TFakeHxSystem::AlreadyConnectedCode);
    EXPECT_EQ(LastRequest().Fields.at(5), QStringLiteral("0"));

    const auto forced = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"), 1);
    EXPECT_FALSE(forced->Token.isEmpty());
    EXPECT_EQ(LastRequest().Fields.at(5), QStringLiteral("1"));
    // A forced logon replaces the earlier one: the first token is no longer active.
    EXPECT_EQ(m_system.ActiveTokens(), QStringList{forced->Token});
}

TEST_P(SysCommandsTest, ShortOrBrokenLogonRepliesRaise)
{
    // Takes the place of the fake system's own logon. Three fields follow the status, one fewer
    // than the four that open a session in the next test.
    m_core.SetHandler(100, [](const TFakeRequest&) { return QStringLiteral("OK\ttok\t1\t"); });
    try {
        LogOn(QStringLiteral("alice"), QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid server response"));
    }
    // Four fields this time, but "admin" stands where a number is read, so the conversion raises
    // instead of the length check.
    m_core.SetHandler(100, [](const TFakeRequest&) { return QStringLiteral("OK\ttok\tadmin\t\t0"); });
    EXPECT_THROW(LogOn(QStringLiteral("alice"), QStringLiteral("x")), EConvertError);
}

// A token travels with every later request: a logon that brings an empty or
// a huge one opens no session.
TEST_P(SysCommandsTest, LogonRefusesAnEmptyOrOversizedToken)
{
    // The limit itself must be accepted and one character more refused, so both sides of the
    // boundary are in the table.
    const QString longest(THxSession::MaxTokenLength, u't');
    const struct {
        const char* Name;
        QString Token;
        const char* Message; // empty: the logon succeeds
    } cases[] = {
        {"empty", QString(), "Invalid server response: the session token is empty"},
        {"blanks only", QStringLiteral("  "), "Invalid server response: the session token is empty"},
        {"one too long", longest + u't', "Invalid server response: the session token is longer than 1024 characters"},
        {"a megabyte", QString(1024 * 1024, u't'),
         "Invalid server response: the session token is longer than 1024 characters"},
        {"the longest", longest, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString reply = QStringLiteral("OK\t") + c.Token + QStringLiteral("\t1\t\t0");
        // Captures the reply by value, because the handler stays installed after this round's
        // local string is gone.
        m_core.SetHandler(100, [reply](const TFakeRequest&) { return reply; });
        if (!*c.Message) {
            EXPECT_EQ(LogOn(QStringLiteral("alice"), QStringLiteral("x"))->Token, c.Token);
            continue;
        }
        try {
            const auto session = LogOn(QStringLiteral("alice"), QStringLiteral("x"));
            ADD_FAILURE() << "a session with a token of " << session->Token.size() << " characters";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
}

TEST_P(SysCommandsTest, LoginWithTabIsRefusedBeforeSending)
{
    // Tabs separate the fields of a request, so a login holding one would shift every field after
    // it. It is refused on the client, and no request is counted.
    EXPECT_THROW(LogOn(QStringLiteral("al\tice"), QStringLiteral("x")), EHxRequestError);
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST_P(SysCommandsTest, StatusAndLogoutCarryTheToken)
{
    auto session = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    THxCommandStatus status;
    status.Execute(session.get(), true);
    EXPECT_TRUE(status.Succeeded());
    // Code and token are the whole request, with no trailing tab.
    EXPECT_EQ(LastRequest().Text, QStringLiteral("2\t") + session->Token);

    THxCommandLogout logout;
    logout.Execute(session.get(), true);
    EXPECT_TRUE(logout.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("1\t") + session->Token);
    EXPECT_TRUE(m_system.ActiveTokens().isEmpty());

    // The client's session still holds its token after the logout, so the command is sent as
    // before and it is the server that rejects it. The reused command object must report this
    // outcome and not its earlier success.
    status.Execute(session.get(), true);
    EXPECT_FALSE(status.Succeeded());
    EXPECT_EQ(status.GetErrorCode(), TFakeHxSystem::InvalidTokenCode);
}

// These requests must not contain the token although the session has one; comparing the whole text
// or the number of fields shows it.
TEST_P(SysCommandsTest, TokenLessCommands)
{
    auto session = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    m_system.SetLastChange(2, QStringLiteral("2026-12-13T10:00:00Z"));

    THxCommandClientRefresh refresh(2);
    refresh.Execute(session.get(), true);
    ASSERT_TRUE(refresh.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("3\t2"));
    EXPECT_EQ(refresh.GetResponseText(), QStringLiteral("2026-12-13T10:00:00Z"));

    THxCommandRegenerateCompXml regenerate;
    regenerate.Execute(session.get(), true);
    EXPECT_TRUE(regenerate.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("9"));
    EXPECT_EQ(m_system.RegenerateCount(), 1);

    // A negative id and one beyond 32 bits must come back unchanged from the XML.
    const std::vector<qint64> ids = {7, -1, 9000000000LL};
    THxCommandForceDeleteHisto erase;
    // The command is given the address of the list, so the list has to stay alive until Execute
    // returns.
    erase.RunIds = &ids;
    erase.Execute(session.get(), true);
    EXPECT_TRUE(erase.Succeeded());
    const TFakeRequest r = LastRequest();
    ASSERT_EQ(r.Fields.size(), 2);
    EXPECT_EQ(r.Fields.at(0), QStringLiteral("11"));
    EXPECT_TRUE(r.Fields.at(1).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")));
    EXPECT_EQ(m_system.DeletedRuns(), ids);
}

// Unlike the forced deletion, this command puts the token between its code and the XML, which
// makes three fields instead of two.
TEST_P(SysCommandsTest, DeleteHistoSendsTokenThenXml)
{
    auto session = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    const std::vector<qint64> ids = {3};
    THxCommandDeleteHisto erase;
    erase.RunIds = &ids;
    erase.Execute(session.get(), true);
    EXPECT_TRUE(erase.Succeeded());
    const TFakeRequest r = LastRequest();
    ASSERT_EQ(r.Fields.size(), 3);
    EXPECT_EQ(r.Fields.at(0), QStringLiteral("1075"));
    EXPECT_EQ(r.Fields.at(1), session->Token);
    EXPECT_TRUE(r.Fields.at(2).contains(QStringLiteral("<root>")));
    EXPECT_TRUE(r.Fields.at(2).contains(QStringLiteral("<Item>3</Item>")));

    // Without a list of runs the command has nothing to build from and raises an assertion.
    THxCommandDeleteHisto missing;
    EXPECT_THROW(missing.Execute(session.get(), true), EAssertionFailed);
}

TEST_P(SysCommandsTest, PollingStartsAndReportsItsState)
{
    auto session = LogOn(QStringLiteral("alice"), QStringLiteral("s3cret é"));
    THxCommandDoPolling start;
    start.Execute(session.get(), true);
    ASSERT_TRUE(start.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("1046\t") + session->Token);
    const qint64 id = start.GetPollingId();
    // Larger than 32 bits can hold, so a narrower type anywhere on the way would change it.
    EXPECT_EQ(id, 5000000000LL);

    THxCommandPollerStatusEx status(id);
    status.Execute(session.get(), true);
    ASSERT_TRUE(status.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("16\t5000000000"));
    // The fake starts a polling in state 4. Once the state is set to 3, executing the same object
    // again must replace the value it had read.
    EXPECT_EQ(status.GetStatus(), 4);
    m_system.SetPollingState(id, 3);
    status.Execute(session.get(), true);
    EXPECT_EQ(status.GetStatus(), 3);
}

TEST_P(SysCommandsTest, ForgottenPasswordSendsLoginAndEMail)
{
    // Someone who forgot the password cannot log on, so the session is made straight from the
    // parameters.
    auto session = THxSession::CreateForInstance(m_params, QString(), m_sources);
    // A marker that must not turn up in the request: the command sends login and address but no
    // token.
    session->Token = QStringLiteral("local-only");
    THxCommandForgotPassword forgot;
    forgot.InstanceParams = &m_params;
    forgot.Login = QStringLiteral("alice");
    forgot.EMail = QStringLiteral("alice@example.org");
    forgot.Execute(session.get(), true);
    EXPECT_TRUE(forgot.Succeeded());
    EXPECT_EQ(LastRequest().Text, QStringLiteral("17\talice\talice@example.org"));
    EXPECT_FALSE(LastRequest().Text.contains(QStringLiteral("local-only")));
}

// The generator ends each test name in Tcp or Http, so a failure tells its transport.
INSTANTIATE_TEST_SUITE_P(Transports, SysCommandsTest, ::testing::Values(TTransport::Tcp, TTransport::Http),
    [](const auto& info) { return info.param == TTransport::Tcp ? "Tcp" : "Http"; });

// Decoders of the replies, whatever the transport.
class SysCommandsDecodeTest : public ::testing::Test {
protected:
    // Gives the session a token and the server's port directly; no logon takes place.
    void SetUp() override
    {
        m_tcp.Start();
        PointSessionAtFakeServer(m_session, m_tcp.Port(), QStringLiteral("tok"), 1);
    }
    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    THxSession m_session;
};

TEST_F(SysCommandsDecodeTest, PollerStatusIsTheLowByteOfTheReply)
{
    // 260 is 256 + 4, so its low byte is 4. Text that is no number and an empty payload both give
    // 0, and ACK is decoded like OK.
    const struct {
        const char* Reply;
        int Status;
    } cases[] = {{"OK\t4", 4}, {"OK\tx", 0}, {"OK\t260", 4}, {"OK\t", 0}, {"ACK\t1", 1}};
    for (const auto& c : cases) {
        m_core.SetReply(16, QString::fromLatin1(c.Reply));
        THxCommandPollerStatusEx status(1);
        status.Execute(&m_session, true);
        ASSERT_TRUE(status.Succeeded()) << c.Reply;
        EXPECT_EQ(status.GetStatus(), c.Status) << c.Reply;
    }
    m_core.SetReply(16, QStringLiteral("ERR\t1\tno"));
    THxCommandPollerStatusEx failed(1);
    failed.Execute(&m_session, true);
    // After a failed request there is no state to return, so asking for one raises instead of
    // giving a number that could pass for a state.
    EXPECT_THROW(failed.GetStatus(), EAssertionFailed);
}

TEST_F(SysCommandsDecodeTest, PollingIdIsA64BitNumberOrMinusOne)
{
    // An empty or unreadable payload still counts as a success, so a caller has to look for -1 as
    // well as at Succeeded.
    const struct {
        const char* Reply;
        qint64 Id;
    } cases[] = {{"OK\t", -1}, {"OK\tabc", -1}, {"OK\t12345678901", 12345678901LL}, {"OK\t7", 7}};
    for (const auto& c : cases) {
        m_core.SetReply(1046, QString::fromLatin1(c.Reply));
        THxCommandDoPolling start;
        start.Execute(&m_session, true);
        ASSERT_TRUE(start.Succeeded()) << c.Reply;
        EXPECT_EQ(start.GetPollingId(), c.Id) << c.Reply;
    }
}

TEST_F(SysCommandsDecodeTest, LogonSendsTheClientCodeOfTheSessionOptions)
{
    THxCommandLogon logon;
    logon.Login = QStringLiteral("bob");
    logon.Password = QStringLiteral("secret");
    // The order matters: 100 holds until BuildRequest takes the code from the session's options,
    // and GetCode then answers 7.
    EXPECT_EQ(logon.GetCode(), 100);
    m_session.Options.ClientCode = 7;
    EXPECT_TRUE(logon.BuildRequest(m_session).startsWith("7\t10\tbob\t"));
    EXPECT_EQ(logon.GetCode(), 7);
}

TEST_F(SysCommandsDecodeTest, LogonWithoutInstanceIsAnAssertion)
{
    THxCommandLogon logon;
    TDateTime expiry = 0;
    bool mustChange = false;
    // InstanceParams was never set, and the logon needs it to create its session.
    EXPECT_THROW(logon.Logon(expiry, mustChange), EAssertionFailed);
}

} // namespace
