#include "hxclient/commands/HxCommandServices.h"
#include "hxclient/http/HTTPWrapper.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandStatus.h"
#include "hxclient/transport/HxTlsSettings.h"

#include "ExternalServers.h"
#include "PacServer.h"
#include "ProxyEnvironmentScope.h"
#include "ScriptedPrompt.h"
#include "fakeserver/FakeCertificates.h"
#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeHxSystem.h"

#include <gtest/gtest.h>

#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

namespace {

class TRecordingServices : public IHxCommandServices {
public:
    void ShowErrorDialog(const QString& message, const QString& details, QObject*, const QString&) override
    {
        Messages << message;
        Details << details;
    }
    QString ServerErrorText(qint32 code) override
    {
        return code == 2000004
            ? QStringLiteral("Il n'y a pas de fichier de configuration pour cet alias sur le serveur Web.")
            : QString();
    }
    QStringList Messages;
    QStringList Details;
};

class HttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateHttpSupport();
        m_prompt = std::make_shared<TScriptedPrompt>();
        SetHttpAuthPrompt(m_prompt);
        m_services = std::make_shared<TRecordingServices>();
        SetHxCommandServices(m_services);
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        alice.Password = QStringLiteral("pw");
        m_system.AddUser(alice);
        m_http.AddAlias(QStringLiteral("prod"));
    }
    void TearDown() override
    {
        m_http.Stop();
        SetHttpAuthPrompt(nullptr);
        SetHxCommandServices(nullptr);
        THxTlsSettings::ClearTrustedCAFileOverride();
        FreeHttpSupport();
    }
    void UseUrl(const QString& url, const QString& alias = QStringLiteral("prod"))
    {
        m_params.UseHTTP = true;
        m_params.Name = alias;
        m_params.URL = url;
    }
    // What the program hands to the sessions it starts.
    static THxSessionSources Sources() { return {ProgramModule(), std::make_shared<THxHttpTransport>()}; }
    // A logon; the returned command holds the reply.
    std::unique_ptr<THxCommandLogon> LogOn(std::unique_ptr<THxSession>* session = nullptr)
    {
        auto logon = std::make_unique<THxCommandLogon>();
        logon->InstanceParams = &m_params;
        logon->Sources = Sources();
        logon->Login = QStringLiteral("alice");
        logon->Password = QStringLiteral("pw");
        TDateTime expiry = 0;
        bool mustChange = false;
        auto s = logon->Logon(expiry, mustChange);
        if (session)
            *session = std::move(s);
        return logon;
    }

    TProxyEnvironmentScope m_environment;
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHttpServer m_http{m_core};
    THxInstanceParams m_params;
    std::shared_ptr<TScriptedPrompt> m_prompt;
    std::shared_ptr<TRecordingServices> m_services;
};

TEST_F(HttpTransportTest, PostsToTheIndexWithAliasAndChecksum)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl() + QStringLiteral("/hx"), QStringLiteral("prod"));
    std::unique_ptr<THxSession> session;
    ASSERT_TRUE(LogOn(&session)->Succeeded());

    const auto requests = m_http.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const TFakeHttpRequest& r = requests[0];
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(r.Body, QCryptographicHash::Sha1).toHex());
    EXPECT_EQ(r.Method, QStringLiteral("POST"));
    EXPECT_EQ(r.Version, QStringLiteral("HTTP/1.1"));
    EXPECT_EQ(r.Target, QStringLiteral("/hx/index.php?alias=prod&c=") + sha);
    EXPECT_EQ(r.Checksum, sha.toLower());
}

TEST_F(HttpTransportTest, AliasIsPercentEncoded)
{
    THxInstanceParams params;
    params.URL = QStringLiteral("http://h/x/");
    params.Name = QStringLiteral("a b&c=d/é");
    EXPECT_EQ(THxHttpTransport::Address(params, QByteArray("abc")),
        QStringLiteral(
            "http://h/x//index.php?alias=a%20b%26c%3Dd%2F%C3%A9&c=a9993e364706816aba3e25717850c26c9cd0d89d"));

    m_http.AddAlias(QStringLiteral("a b&c=d/é"));
    m_http.Start();
    UseUrl(m_http.BaseUrl(), QStringLiteral("a b&c=d/é"));
    EXPECT_TRUE(LogOn()->Succeeded());
    EXPECT_EQ(m_http.Requests().back().Alias, QStringLiteral("a b&c=d/é"));
}

TEST_F(HttpTransportTest, UnknownAliasShowsTheClientMessage)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl(), QStringLiteral("nowhere"));
    const auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), TFakeHttpServer::UnknownAliasCode);
    logon->ShowError();
    ASSERT_EQ(m_services->Messages.size(), 1);
    EXPECT_TRUE(m_services->Messages[0].startsWith(QStringLiteral("Il n'y a pas de fichier de configuration")));
}

TEST_F(HttpTransportTest, WebServerErrorsGiveClearFailures)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    m_http.SetFault(TFakeHttpFault::HtmlErrorPage);
    const auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), 2000002);
    EXPECT_TRUE(
        logon->GetResponseText().startsWith(QStringLiteral("EHxHttpProtocolError\rHTTP/1.1 500 Internal Server Error")))
        << logon->GetResponseText().toStdString();

    m_http.SetFault(TFakeHttpFault::HtmlOkPage);
    try {
        LogOn();
        FAIL() << "no exception";
    } catch (const EHxInvalidResponse& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid response: <!DOCTYPE")));
    }
}

TEST_F(HttpTransportTest, TransportFailuresAreError2000002)
{
    UseUrl(QStringLiteral("http://127.0.0.1:") + QString::number(FreeLocalPort()));
    auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), 2000002);
    EXPECT_TRUE(logon->GetResponseText().startsWith(QStringLiteral("EHxHttpError\r")));

    UseUrl(QStringLiteral("not a url"));
    EXPECT_EQ(LogOn()->GetErrorCode(), 2000002);

    UseUrl(QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_EQ(LogOn()->GetErrorCode(), 2000002);
}

TEST_F(HttpTransportTest, AddressWithCredentialsIsReportedWithoutThem)
{
    UseUrl(QStringLiteral("http://user:secret@:80"));
    auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), 2000002);
    EXPECT_TRUE(logon->GetResponseText().contains(QStringLiteral("Invalid server address: http://:80")));
    logon->ShowError(nullptr);
    ASSERT_FALSE(m_services->Details.isEmpty());
    for (const QString& text : {logon->GetResponseText(), m_services->Details.last()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("secret")));
        EXPECT_FALSE(text.contains(QStringLiteral("user")));
    }
}

TEST_F(HttpTransportTest, CancelledSessionEndsAtOnce)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    std::unique_ptr<THxSession> session;
    ASSERT_TRUE(LogOn(&session)->Succeeded());
    session->Cancel();
    THxCommandStatus status;
    status.Execute(session.get(), true);
    EXPECT_EQ(status.GetErrorCode(), 2000002);
    EXPECT_TRUE(status.GetResponseText().contains(QStringLiteral("cancelled")));
}

TEST_F(HttpTransportTest, ConnectionClosedWithoutReply)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    m_core.SetFault(100, TFakeFault::CloseWithoutReply);
    auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), 2000002);
    EXPECT_TRUE(logon->GetResponseText().startsWith(QStringLiteral("EHxHttpError\r")));
}

// The same error code, told apart: a reply lost after the server carried
// the request out, and a request that never reached it.
TEST_F(HttpTransportTest, AnAnswerLostAfterTheWholeRequestIsToldApartFromARequestNeverSent)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    std::unique_ptr<THxSession> session;
    ASSERT_TRUE(LogOn(&session)->Succeeded());
    m_core.SetReplyLostOnce(2, TFakeFault::CloseWithoutReply);
    THxCommandStatus status;
    status.Execute(session.get(), true);
    EXPECT_EQ(status.GetErrorCode(), 2000002);
    EXPECT_TRUE(status.AnswerLost());
    status.Execute(session.get(), true);
    EXPECT_TRUE(status.Succeeded());
    EXPECT_FALSE(status.AnswerLost());

    UseUrl(QStringLiteral("http://127.0.0.1:") + QString::number(FreeLocalPort()));
    auto refused = LogOn();
    EXPECT_EQ(refused->GetErrorCode(), 2000002);
    EXPECT_FALSE(refused->AnswerLost());
}

TEST_F(HttpTransportTest, CancelEndsAWaitingRequest)
{
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    std::unique_ptr<THxSession> session;
    ASSERT_TRUE(LogOn(&session)->Succeeded());
    m_core.SetFault(2, TFakeFault::NeverReply);
    const int before = m_core.RequestCount();
    std::thread canceller([&] {
        while (m_core.RequestCount() == before)
            QThread::msleep(5);
        session->Cancel();
    });
    THxCommandStatus status;
    status.Execute(session.get(), true);
    canceller.join();
    EXPECT_EQ(status.GetErrorCode(), 2000002);
    EXPECT_TRUE(status.GetResponseText().contains(QStringLiteral("cancelled")));
}

TEST_F(HttpTransportTest, HttpsVerifiesTheServerAgainstTheTrustedCA)
{
    std::unique_ptr<TFakeCertificates> certificates;
    try {
        certificates = TFakeCertificates::Create();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "cannot make test certificates: " << e.what();
    }
    const TFakeTlsConfig valid = certificates->Valid();
    m_http.Start(&valid);
    UseUrl(m_http.BaseUrl());
    ASSERT_TRUE(m_http.BaseUrl().startsWith(QStringLiteral("https://")));

    // Each refusal has the code whose message says what to mend.
    THxTlsSettings::SetTrustedCAFile(QString());
    auto refused = LogOn();
    EXPECT_EQ(refused->GetErrorCode(), hxeTlsVerify);
    EXPECT_TRUE(m_http.Requests().empty());
    THxTlsSettings::SetTrustedCAFile(QStringLiteral("/nonexistent/ca.pem"));
    EXPECT_EQ(LogOn()->GetErrorCode(), hxeTlsCAFileUnreadable);
    EXPECT_TRUE(m_http.Requests().empty());

    THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
    auto accepted = LogOn();
    EXPECT_TRUE(accepted->Succeeded()) << accepted->GetResponseText().toStdString();
    EXPECT_TRUE(accepted->TlsLog.contains(QStringLiteral("TLS"))) << accepted->TlsLog.toStdString();

    m_http.Stop();
    const TFakeTlsConfig untrusted = certificates->Untrusted();
    m_http.Start(&untrusted);
    UseUrl(m_http.BaseUrl());
    EXPECT_EQ(LogOn()->GetErrorCode(), hxeTlsVerify);

    m_http.Stop();
    const TFakeTlsConfig wrongHost = certificates->WrongHost();
    m_http.Start(&wrongHost);
    UseUrl(m_http.BaseUrl());
    auto otherName = LogOn();
    EXPECT_EQ(otherName->GetErrorCode(), hxeTlsCommonName) << otherName->GetResponseText().toStdString();

    m_http.Stop();
    TFakeTlsConfig old = certificates->Valid();
    old.Tls10Only = true;
    m_http.Start(&old);
    UseUrl(m_http.BaseUrl());
    const size_t served = m_http.Requests().size();
    EXPECT_EQ(LogOn()->GetErrorCode(), hxeTlsVersionRefused);
    EXPECT_EQ(m_http.Requests().size(), served);
}

TEST_F(HttpTransportTest, ThroughTinyproxyFromTheEnvironment)
{
    TTinyProxy proxy;
    if (!proxy.Start())
        GTEST_SKIP() << proxy.Reason().toStdString();
    m_http.Start();
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    UseUrl(m_http.BaseUrl());
    auto logon = LogOn();
    ASSERT_TRUE(logon->Succeeded()) << logon->GetResponseText().toStdString() << proxy.LogTail().toStdString();
    const QStringList headers = m_http.Requests().back().Headers;
    EXPECT_TRUE(headers.filter(QStringLiteral("tinyproxy"), Qt::CaseInsensitive).size() > 0)
        << headers.join(u'|').toStdString();
}

// The automatic proxy follows the system's configuration script: the address
// it sends through the proxy goes through it, the one it answers DIRECT for
// goes straight to the server.
TEST_F(HttpTransportTest, AConfigurationScriptSendsOneAliasThroughTheProxyAndAnotherStraight)
{
    TTinyProxy proxy;
    if (!proxy.Start())
        GTEST_SKIP() << proxy.Reason().toStdString();
    TPacServer script;
    ASSERT_TRUE(script.Start("function FindProxyForURL(url, host) {\n"
                             "  if (shExpMatch(url, \"*alias=viaproxy*\")) return \"PROXY 127.0.0.1:"
                             + QByteArray::number(proxy.Port())
                             + "\";\n"
                               "  return \"DIRECT\";\n"
                               "}\n"));
    m_http.AddAlias(QStringLiteral("viaproxy"));
    m_http.Start();
    ::setenv("http_proxy", script.ProxyVariable().constData(), 1);
    const auto viaProxy = [this] {
        return m_http.Requests().back().Headers.filter(QStringLiteral("tinyproxy"), Qt::CaseInsensitive).size() > 0;
    };

    // Alice logs on through each alias in turn, the second time in place of the first.
    const auto logOnAt = [this](const QString& alias) {
        UseUrl(m_http.BaseUrl(), alias);
        auto logon = std::make_unique<THxCommandLogon>();
        logon->InstanceParams = &m_params;
        logon->Sources = Sources();
        logon->Login = QStringLiteral("alice");
        logon->Password = QStringLiteral("pw");
        logon->Force = 1;
        TDateTime expiry = 0;
        bool mustChange = false;
        logon->Logon(expiry, mustChange);
        return logon;
    };
    auto proxied = logOnAt(QStringLiteral("viaproxy"));
    ASSERT_TRUE(proxied->Succeeded()) << proxied->GetResponseText().toStdString() << proxy.LogTail().toStdString();
    EXPECT_TRUE(viaProxy()) << m_http.Requests().back().Headers.join(u'|').toStdString();

    auto straight = logOnAt(QStringLiteral("prod"));
    ASSERT_TRUE(straight->Succeeded()) << straight->GetResponseText().toStdString();
    EXPECT_FALSE(viaProxy()) << m_http.Requests().back().Headers.join(u'|').toStdString();
    EXPECT_GE(script.Requests(), 1);
}

TEST_F(HttpTransportTest, ProxyAuthenticationIsAskedAndA407Refusal)
{
    TTinyProxy proxy;
    if (!proxy.Start(QStringLiteral("puser"), QStringLiteral("ppass")))
        GTEST_SKIP() << proxy.Reason().toStdString();
    m_http.Start();
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    UseUrl(m_http.BaseUrl());

    m_prompt->Answers = {{false, QString(), QString()}};
    auto refused = LogOn();
    EXPECT_EQ(refused->GetErrorCode(), 2000002);
    EXPECT_TRUE(refused->GetResponseText().contains(QStringLiteral("407"))) << refused->GetResponseText().toStdString();
    ASSERT_EQ(m_prompt->Questions.size(), 1u);
    EXPECT_TRUE(m_prompt->Questions[0].FromProxy);

    m_prompt->Answers = {{true, QStringLiteral("puser"), QStringLiteral("ppass")}};
    auto accepted = LogOn();
    EXPECT_TRUE(accepted->Succeeded()) << accepted->GetResponseText().toStdString();
}

TEST_F(HttpTransportTest, HttpsTunnelThroughAnAuthenticatingProxy)
{
    std::unique_ptr<TFakeCertificates> certificates;
    try {
        certificates = TFakeCertificates::Create();
    } catch (const std::exception& e) {
        GTEST_SKIP() << "cannot make test certificates: " << e.what();
    }
    TTinyProxy proxy;
    if (!proxy.Start(QStringLiteral("puser"), QStringLiteral("ppass")))
        GTEST_SKIP() << proxy.Reason().toStdString();
    const TFakeTlsConfig valid = certificates->Valid();
    m_http.Start(&valid);
    THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
    // With its scheme: the system's configuration (libproxy) does not read an
    // address that starts with a digit without one.
    ::setenv("https_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    UseUrl(m_http.BaseUrl());

    m_prompt->Answers = {{false, QString(), QString()}};
    auto refused = LogOn();
    EXPECT_EQ(refused->GetErrorCode(), 2000002);
    EXPECT_TRUE(refused->GetResponseText().contains(QStringLiteral("407"))) << refused->GetResponseText().toStdString();

    m_prompt->Answers = {{true, QStringLiteral("puser"), QStringLiteral("ppass")}};
    auto accepted = LogOn();
    EXPECT_TRUE(accepted->Succeeded()) << accepted->GetResponseText().toStdString() << proxy.LogTail().toStdString();
    ASSERT_EQ(m_prompt->Questions.size(), 2u);
    EXPECT_EQ(m_prompt->Questions[1].Realm, QStringLiteral("Tinyproxy"));
    EXPECT_EQ(m_prompt->Questions[1].Url, QStringLiteral("http://127.0.0.1:") + QString::number(proxy.Port()));
}

// The proxy chosen in the program's settings, and the user's "Internet
// Settings" when nothing is detected.
TEST_F(HttpTransportTest, ProxyFromTheProgramSettings)
{
    TTinyProxy proxy;
    if (!proxy.Start())
        GTEST_SKIP() << proxy.Reason().toStdString();
    m_http.Start();
    UseUrl(m_http.BaseUrl());
    QTemporaryDir root;
    TPlatformFolders folders;
    folders.ConfigHome = root.filePath(QStringLiteral("config"));
    folders.DataHome = root.filePath(QStringLiteral("data"));
    folders.MachineConfigDir = root.filePath(QStringLiteral("etc"));
    folders.CommonDataDir = root.filePath(QStringLiteral("var"));
    folders.RuntimeDir = root.filePath(QStringLiteral("run"));
    folders.TempDir = root.filePath(QStringLiteral("tmp"));
    QDir().mkpath(folders.RuntimeDir);
    auto store = std::make_shared<TMemorySettingsStore>();
    TOmbModuleHXClient* module = CreateProgramModule(folders, store);
    struct TModuleScope {
        ~TModuleScope() { FreeProgramModule(); }
    } moduleScope;

    module->SetKeyValue(QStringLiteral("ProxyMode"), 2);
    module->SetKeyValue(QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1"));
    module->SetKeyValue(QStringLiteral("ProxyPort"), QString::number(proxy.Port()));
    auto manual = LogOn();
    ASSERT_TRUE(manual->Succeeded()) << manual->GetResponseText().toStdString();
    EXPECT_GT(m_http.Requests().back().Headers.filter(QStringLiteral("tinyproxy"), Qt::CaseInsensitive).size(), 0);

    // The system's configuration gives no answer in time (its script never
    // comes): the user's "Internet Settings" are used.
    TPacServer silent;
    ASSERT_TRUE(silent.Start(QByteArray(), false));
    ::setenv("http_proxy", silent.ProxyVariable().constData(), 1);
    TOmbConnectTimeouts timeouts = module->LiveTimeouts()->Get();
    timeouts.HTTPConnect = 500;
    module->SetTimeouts(timeouts);
    module->SetKeyValue(QStringLiteral("ProxyMode"), 1);
    const QString key = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
    store->WriteInteger(key, QStringLiteral("ProxyEnable"), 1);
    store->WriteString(
        key, QStringLiteral("ProxyServer"), QStringLiteral("127.0.0.1:") + QString::number(proxy.Port()));
    m_system.AddUser({QStringLiteral("carol"), QStringLiteral("pw"), {}, 0, {}, 0, {}});
    auto logon = std::make_unique<THxCommandLogon>();
    logon->InstanceParams = &m_params;
    logon->Sources = Sources();
    logon->Login = QStringLiteral("carol");
    logon->Password = QStringLiteral("pw");
    TDateTime expiry = 0;
    bool mustChange = false;
    logon->Logon(expiry, mustChange);
    ASSERT_TRUE(logon->Succeeded()) << logon->GetResponseText().toStdString();
    EXPECT_GT(m_http.Requests().back().Headers.filter(QStringLiteral("tinyproxy"), Qt::CaseInsensitive).size(), 0);

    silent.Stop();
    ASSERT_TRUE(WaitUntilTheSystemAnswers());

    // Credentials inside a detected proxy address never reach the log.
    ::setenv("http_proxy", ("http://someone:topsecret@127.0.0.1:" + std::to_string(proxy.Port()) + "/").c_str(), 1);
    logon->Force = 1;
    logon->Logon(expiry, mustChange);
    ASSERT_TRUE(logon->Succeeded()) << logon->GetResponseText().toStdString();

    QFile log(module->GetLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Proxy: 127.0.0.1:") + QString::number(proxy.Port())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ProxyURL: 127.0.0.1:"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("topsecret"))) << text.toStdString();
}

class ApacheTest : public HttpTransportTest {
protected:
    void SetUp() override
    {
        HttpTransportTest::SetUp();
        m_http.Start();
        m_realms = {{QStringLiteral("/basic"), QStringLiteral("Basic"), QStringLiteral("HX Basic"),
                        QStringLiteral("bob"), QStringLiteral("bpass")},
            {QStringLiteral("/digest"), QStringLiteral("Digest"), QStringLiteral("HX Digest"), QStringLiteral("dan"),
                QStringLiteral("dpass")}};
        if (!m_apache.Start(m_http.Port(), m_realms))
            GTEST_SKIP() << m_apache.Reason().toStdString();
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(m_apache.Port()); }

    std::vector<TApacheRealm> m_realms;
    TApache m_apache;
};

TEST_F(ApacheTest, BasicAuthenticationAskedOnceThenReused)
{
    UseUrl(Base() + QStringLiteral("/basic"));
    m_prompt->Answers = {{true, QStringLiteral("bob"), QStringLiteral("bpass")}};
    std::unique_ptr<THxSession> session;
    auto logon = LogOn(&session);
    ASSERT_TRUE(logon->Succeeded()) << logon->GetResponseText().toStdString() << m_apache.LogTail().toStdString();
    ASSERT_EQ(m_prompt->Questions.size(), 1u);
    EXPECT_EQ(m_prompt->Questions[0].Realm, QStringLiteral("HX Basic"));
    EXPECT_EQ(m_prompt->Questions[0].Scheme, hasBasic);
    EXPECT_TRUE(m_prompt->Questions[0].InsecureWarning);

    THxCommandStatus status;
    status.Execute(session.get(), true);
    EXPECT_TRUE(status.Succeeded()) << status.GetResponseText().toStdString();
    EXPECT_EQ(m_prompt->Questions.size(), 1u);
    TAuthCredentials stored;
    EXPECT_TRUE(HTTPWrapper()->FindCredentials(QStringLiteral("HX Basic"), stored));
}

TEST_F(ApacheTest, DigestAuthenticationAndAnotherRealm)
{
    UseUrl(Base() + QStringLiteral("/digest"));
    m_prompt->Answers = {{true, QStringLiteral("dan"), QStringLiteral("dpass")}};
    auto logon = LogOn();
    ASSERT_TRUE(logon->Succeeded()) << logon->GetResponseText().toStdString() << m_apache.LogTail().toStdString();
    ASSERT_EQ(m_prompt->Questions.size(), 1u);
    EXPECT_EQ(m_prompt->Questions[0].Realm, QStringLiteral("HX Digest"));
    EXPECT_FALSE(m_prompt->Questions[0].InsecureWarning);
    EXPECT_TRUE(LogOn()->GetErrorCode() == TFakeHxSystem::AlreadyConnectedCode);
    EXPECT_EQ(m_prompt->Questions.size(), 1u);

    UseUrl(Base() + QStringLiteral("/basic"));
    m_prompt->Answers = {{true, QStringLiteral("bob"), QStringLiteral("bpass")}};
    LogOn();
    ASSERT_EQ(m_prompt->Questions.size(), 2u);
    EXPECT_EQ(m_prompt->Questions[1].Realm, QStringLiteral("HX Basic"));
}

TEST_F(ApacheTest, WrongPasswordIsReportedAndForgotten)
{
    UseUrl(Base() + QStringLiteral("/basic"));
    m_prompt->Answers = {{true, QStringLiteral("bob"), QStringLiteral("wrong")}};
    auto refused = LogOn();
    EXPECT_EQ(refused->GetErrorCode(), 2000002);
    EXPECT_TRUE(refused->GetResponseText().startsWith(QStringLiteral("EHxHttpAuthError\rHTTP/1.1 401")))
        << refused->GetResponseText().toStdString();

    // The wrong entry is not reused: the next request asks again.
    m_prompt->Answers = {{true, QStringLiteral("bob"), QStringLiteral("bpass")}};
    EXPECT_TRUE(LogOn()->Succeeded());
    EXPECT_EQ(m_prompt->Questions.size(), 2u);

    UseUrl(Base() + QStringLiteral("/digest"));
    m_prompt->Answers = {{true, QStringLiteral("dan"), QStringLiteral("no")}};
    auto digest = LogOn();
    EXPECT_EQ(digest->GetErrorCode(), 2000002);
    EXPECT_TRUE(digest->GetResponseText().contains(QStringLiteral("401")));
}

TEST_F(ApacheTest, ServerErrorPageIsAClearError)
{
    UseUrl(Base() + QStringLiteral("/down"));
    auto logon = LogOn();
    EXPECT_EQ(logon->GetErrorCode(), 2000002);
    EXPECT_TRUE(logon->GetResponseText().startsWith(QStringLiteral("EHxHttpProtocolError\rHTTP/1.1 50")))
        << logon->GetResponseText().toStdString();
}

} // namespace
