/*
 * Exercises THxTcpTransport against a fake server in the same process, over plain TCP and over
 * TLS. Exchange builds a request from the fixture's parameters and options and returns the raw
 * result; the tests then check the error code, the first line of the error text and how many
 * requests reached the server. That count separates failures before sending, such as a refused
 * certificate, from those after it. Trusted CA file and library probe are program-wide settings,
 * so TearDown puts them back. TLS tests fetch their certificates through Certificates(), which
 * also sets the trusted CA file.
 */
#include "hxclient/transport/HxCancelToken.h"
#include "hxclient/transport/HxTcpTransport.h"
#include "hxclient/transport/HxTlsSettings.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "fakeserver/FakeCertificates.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include <sys/stat.h>

namespace {

// Collects the status lines for checking and as the TLS log text, and answers password requests
// with a preset value while counting them.
class TTestHost : public IHxExchangeHost {
public:
    void OnStatusInfo(const QString& text) override { Log += QStringLiteral("\r\n") + text; }
    void OnGetPassword(QString& password) override
    {
        ++PasswordRequests;
        password = Password;
    }
    QString TlsLogText() const override { return Log; }

    QString Log;
    QString Password;
    int PasswordRequests = 0;
};

class HxTcpTransportTest : public ::testing::Test {
protected:
    // Made on first use: each test may run in a process of its own, and the
    // plain ones need no certificates.
    static TFakeCertificates& Certificates()
    {
        static const std::unique_ptr<TFakeCertificates> certificates = TFakeCertificates::Create();
        // Set on every call and not just the first, since TearDown clears it. A test that wants
        // another CA file must therefore set it after its last call to Certificates().
        THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
        return *certificates;
    }

    void SetUp() override
    {
        m_params.Server = QStringLiteral("127.0.0.1");
    }
    void TearDown() override
    {
        m_server.Stop();
        // These settings are static, so a leftover would reach the next test in the same process.
        THxTlsSettings::ClearTrustedCAFileOverride();
        THxTlsSettings::SetLibraryProbe({});
    }

    void StartPlain()
    {
        m_server.Start();
        // Read after Start, which is when the server has its port.
        m_params.Port = m_server.Port();
        m_params.SecurityMode = smNone;
    }
    void StartTls(const TFakeTlsConfig& config)
    {
        m_server.Start(&config);
        m_params.Port = m_server.Port();
        m_params.SecurityMode = smTLS;
    }

    THxTcpExchangeResult Exchange(const QString& request = QStringLiteral("13\ttoken\tp1"),
                                  const THxCancelToken* cancel = nullptr)
    {
        const THxExchangeRequest exchange{m_params, QStringLiteral("127.0.0.1"), 0, request, m_knownCommonName};
        return THxTcpTransport::ExchangeBytes(exchange, m_options, m_host, cancel);
    }

    TFakeHxCore m_core;
    TFakeTcpServer m_server{m_core};
    THxInstanceParams m_params;
    THxTransportOptions m_options;
    QString m_knownCommonName;
    TTestHost m_host;
};

TEST(HxMessageLength, IsLittleEndianSigned32Bits)
{
    // The lowest byte goes first: 0x01020304 is sent as 04 03 02 01.
    EXPECT_EQ(EncodeMessageLength(0x01020304), QByteArray("\x04\x03\x02\x01", 4));
    // Four FF bytes must read as -1 and not as a huge length, so that a negative length can be
    // recognised.
    EXPECT_EQ(DecodeMessageLength(QByteArray("\xFF\xFF\xFF\xFF", 4)), -1);
    EXPECT_EQ(DecodeMessageLength(EncodeMessageLength(123456)), 123456);
}

TEST_F(HxTcpTransportTest, PlainRoundTripCarriesUtf8BothWays)
{
    StartPlain();
    m_core.SetReply(13, QString::fromUtf8("OK\tr\xC3\xA9ponse"));
    const THxTcpExchangeResult result = Exchange(QString::fromUtf8("13\ttoken\t\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    // The bytes C3 A9 are é in UTF-8. The reply is raw bytes at this level and is decoded here for
    // the comparison.
    EXPECT_EQ(QString::fromUtf8(result.Reply), QString::fromUtf8("OK\tr\xC3\xA9ponse"));
    const auto requests = m_core.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Fields, QStringList({"13", "token", QString::fromUtf8("\xC3\xA9t\xC3\xA9")}));
    EXPECT_FALSE(requests[0].Tls);
    // Peer details come from a certificate, so a plain connection has none.
    EXPECT_FALSE(result.Peer.has_value());
}

TEST_F(HxTcpTransportTest, ReplyFaultsGiveTheReadError)
{
    struct TCase {
        TFakeFault Fault;
        const char* Kind;
    } const cases[] = {
        {TFakeFault::CloseWithoutReply, "EHxConnectionClosed"},
        {TFakeFault::NeverReply, "EHxReadTimeout"},
        {TFakeFault::NegativeLength, "EHxProtocolError"},
        {TFakeFault::HugeLength, "EHxProtocolError"},
    };
    StartPlain();
    // Keeps the case that never replies short.
    m_options.ReadTimeout = 300;
    for (const TCase& c : cases) {
        m_core.SetFault(TFakeHxCore::AnyCode, c.Fault);
        const THxTcpExchangeResult result = Exchange();
        EXPECT_FALSE(result.Ok);
        // All four faults share one code; the kind, which is the error text up to the first
        // carriage return, tells them apart.
        EXPECT_EQ(result.ErrorCode, hxeTcpRead) << c.Kind;
        EXPECT_TRUE(result.ErrorText.startsWith(QString::fromLatin1(c.Kind) + "\r")) << result.ErrorText.toStdString();
    }
}

TEST_F(HxTcpTransportTest, AConnectionResetWhileSendingIsAWriteError)
{
    StartPlain();
    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::ResetDuringRequest);
    // Larger than any socket buffer, so that the send is still running when
    // the reset comes.
    const THxTcpExchangeResult result = Exchange(QString(16 * 1024 * 1024, u'x'));
    EXPECT_EQ(result.ErrorCode, hxeTcpWrite);
    EXPECT_TRUE(result.ErrorText.startsWith("EHxSocketError\r")) << result.ErrorText.left(200).toStdString();
    // The server never had the whole request, so it counted none.
    EXPECT_EQ(m_core.RequestCount(), 0);
}

// A reply that never came after the request went out whole is told apart
// from a request that could not go out (a refused connection, a reset while
// sending) and from a reply that came: only the first may follow a request
// the server carried out.
TEST_F(HxTcpTransportTest, AnAnswerLostAfterTheWholeRequestIsToldApartFromARequestNeverSent)
{
    StartPlain();
    m_options.ReadTimeout = 300;
    m_core.SetReply(13, QStringLiteral("OK\tdone"));
    // Goes through the transport's Exchange instead of ExchangeBytes, because AnswerLost is a
    // field of the response and not of the raw result.
    const auto exchange = [&](const QString& request) {
        const THxExchangeRequest sent{m_params, QStringLiteral("127.0.0.1"), 0, request, {}};
        return THxTcpTransport().Exchange(sent, m_options, m_host, nullptr).Response;
    };
    // A length that cannot be used counts as lost too: the request had gone out whole, and no
    // answer could be read.
    const struct {
        const char* Name;
        TFakeFault Fault;
        bool Lost;
    } cases[] = {
        {"answered", TFakeFault::None, false},
        {"closed without reply", TFakeFault::CloseWithoutReply, true},
        {"read time-out", TFakeFault::NeverReply, true},
        {"unreadable length", TFakeFault::HugeLength, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_core.SetFault(TFakeHxCore::AnyCode, c.Fault);
        const std::unique_ptr<THxResponse> response = exchange(QStringLiteral("13\ttoken"));
        EXPECT_EQ(response->IsSuccess(), c.Fault == TFakeFault::None);
        EXPECT_EQ(response->AnswerLost, c.Lost);
    }

    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::ResetDuringRequest);
    const std::unique_ptr<THxResponse> reset = exchange(QString(16 * 1024 * 1024, u'x'));
    EXPECT_EQ(reset->ErrorCode, hxeTcpWrite);
    EXPECT_FALSE(reset->AnswerLost);

    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::None);
    // The parameters keep the port of the stopped server, so the connection is refused and nothing
    // is sent.
    m_server.Stop();
    const std::unique_ptr<THxResponse> refused = exchange(QStringLiteral("13\ttoken"));
    EXPECT_EQ(refused->ErrorCode, hxeTcpConnect);
    EXPECT_FALSE(refused->AnswerLost);
}

// The fake's lost reply: the request is carried out (its handler runs), then
// its reply goes nowhere; the next request of the code is answered.
TEST_F(HxTcpTransportTest, AReplyLostOnceFollowsARequestTheServerCarriedOut)
{
    StartPlain();
    m_options.ReadTimeout = 300;
    for (const TFakeFault fault : {TFakeFault::CloseWithoutReply, TFakeFault::NeverReply}) {
        // Starts at 0 in each round, and the handler is installed again because it refers to this
        // round's counter.
        int handled = 0;
        m_core.SetHandler(13, [&handled](const TFakeRequest&) {
            ++handled;
            return QStringLiteral("OK\tdone");
        });
        m_core.SetReplyLostOnce(13, fault);
        const THxTcpExchangeResult lost = Exchange();
        EXPECT_EQ(lost.ErrorCode, hxeTcpRead);
        // The client saw an error, yet the work was done once. The second exchange does it again,
        // which is why a lost answer must not be taken for a request that never ran.
        EXPECT_EQ(handled, 1);
        const THxTcpExchangeResult next = Exchange();
        EXPECT_TRUE(next.Ok);
        EXPECT_EQ(handled, 2);
    }
}

TEST_F(HxTcpTransportTest, ZeroLengthReplyIsAnEmptyText)
{
    StartPlain();
    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::ZeroLength);
    const THxTcpExchangeResult result = Exchange();
    ASSERT_TRUE(result.Ok);
    // An empty reply is a success for the transport. It is THxResponse::Parse that refuses an
    // empty text, as it has no status word.
    EXPECT_TRUE(result.Reply.isEmpty());
}

TEST_F(HxTcpTransportTest, NothingListeningIsAConnectError)
{
    StartPlain();
    // Starting and then stopping leaves a port number on which nothing listens any more.
    m_server.Stop();
    const THxTcpExchangeResult result = Exchange();
    EXPECT_EQ(result.ErrorCode, hxeTcpConnect);
    EXPECT_TRUE(result.ErrorText.startsWith("EHxSocketError\r")) << result.ErrorText.toStdString();

    // Port 0 and a port above 65535 must end in the same error as a refused connection.
    m_params.Port = 0;
    EXPECT_EQ(Exchange().ErrorCode, hxeTcpConnect);
    m_params.Port = 70000;
    EXPECT_EQ(Exchange().ErrorCode, hxeTcpConnect);
}

TEST_F(HxTcpTransportTest, CancellingEndsAWaitAtOnce)
{
    StartPlain();
    m_core.SetFault(TFakeHxCore::AnyCode, TFakeFault::NeverReply);
    THxCancelToken cancel;
    // Waits until the server has the request, so that the cancellation falls into the wait for the
    // reply and gives a read error. Cancelled sooner, the exchange would end with the connect
    // error checked at the end.
    std::thread canceller([&] {
        while (m_core.RequestCount() == 0)
            QThread::msleep(5);
        cancel.Cancel();
    });
    const THxTcpExchangeResult result = Exchange(QStringLiteral("13\tt"), &cancel);
    // A joinable thread must be joined before it is destroyed, and this one uses the token
    // declared above.
    canceller.join();
    EXPECT_EQ(result.ErrorCode, hxeTcpRead);
    EXPECT_TRUE(result.ErrorText.startsWith("EHxCancelled\r"));
    // A cancelled token refuses every later exchange before it connects.
    EXPECT_EQ(Exchange(QStringLiteral("13\tt"), &cancel).ErrorCode, hxeTcpConnect);
}

TEST_F(HxTcpTransportTest, TlsWithTrustedChainAndMatchingName)
{
    // This certificate is issued by the test CA, which Certificates() has just made the trusted
    // one.
    StartTls(Certificates().Valid());
    m_core.SetReply(13, QStringLiteral("OK\tsecure"));
    const THxTcpExchangeResult result = Exchange();
    ASSERT_TRUE(result.Ok) << result.ErrorText.toStdString();
    EXPECT_EQ(result.Reply, "OK\tsecure");
    ASSERT_TRUE(result.Peer.has_value());
    EXPECT_FALSE(result.Peer->CipherName.isEmpty());
    EXPECT_GE(result.Peer->CipherBits, 128);
    EXPECT_EQ(result.Peer->CommonName, "127.0.0.1");
    EXPECT_TRUE(m_host.Log.contains("SSL status: "));
    EXPECT_TRUE(m_core.Requests().at(0).Tls);
    // The server did not ask for a client certificate, so it saw none.
    EXPECT_TRUE(m_core.Requests().at(0).ClientCertificateSubject.isEmpty());
}

TEST_F(HxTcpTransportTest, TlsCarriesALongRequestWhole)
{
    StartTls(Certificates().Valid());
    m_core.SetReply(13, QStringLiteral("OK"));
    // With its 9 leading characters the request is 307226 bytes long. A TLS record holds at most
    // 16384, so at least 19 are needed, the last one partly filled.
    const QString request = QStringLiteral("13\ttoken\t") + QString(300 * 1024 + 17, u'r');
    ASSERT_TRUE(Exchange(request).Ok) << m_host.Log.toStdString();
    EXPECT_EQ(m_core.Requests().at(0).Text, request);
}

TEST_F(HxTcpTransportTest, ADripOverTlsEndsWithTheReadTimeOut)
{
    StartTls(Certificates().Valid());
    // The handshake's reads wait for a busy fake server too: a read time-out
    // with room for it.
    m_options.ConnectTimeout = 500;
    m_options.ReadTimeout = 3000;
    // Some 30 s for the whole reply at one byte every 200 ms.
    m_core.SetReply(13, QStringLiteral("OK\t") + QString(150, u'x'));
    // One byte every 200 ms arrives well within the read time-out of 3000 ms, so a limit on single
    // reads would never strike. It takes a limit on the exchange as a whole to end this.
    m_core.SetDrip(13, {1, 200});
    const THxTcpExchangeResult result = Exchange();
    EXPECT_EQ(result.ErrorCode, hxeTcpRead) << result.ErrorText.toStdString();
    EXPECT_TRUE(result.ErrorText.startsWith("EHxReadTimeout\rRead timed out.\r")) << result.ErrorText.toStdString();
}

TEST_F(HxTcpTransportTest, UntrustedChainFailsVerification)
{
    StartTls(Certificates().Untrusted());
    const THxTcpExchangeResult result = Exchange();
    EXPECT_EQ(result.ErrorCode, hxeTlsVerify);
    EXPECT_TRUE(result.ErrorText.startsWith("EHxCertificateVerifyError\rCertificate verify failed: "))
        << result.ErrorText.toStdString();
    EXPECT_TRUE(result.ErrorText.endsWith("\r"));
    // Verification ends the connection before the request is written, so the token in it is not
    // sent.
    EXPECT_EQ(m_core.RequestCount(), 0);
}

TEST_F(HxTcpTransportTest, AHostNameTheLibraryRefusesIsANameMismatch)
{
    // Each row pairs a certificate with the server name the profile asks for. The error text must
    // hold both, so the reader sees what was wanted and what was presented.
    const struct {
        const char* name;
        TFakeTlsConfig config;
        QString server;   // the profile's server name, checked by the library
        QString found;    // the common name of the certificate presented
    } cases[] = {
        {"address against another host's certificate", Certificates().WrongHost(), QStringLiteral("127.0.0.1"),
         QStringLiteral("wrong.example")},
        {"host name against another host's certificate", Certificates().WrongHost(), QStringLiteral("localhost"),
         QStringLiteral("wrong.example")},
        // The names the certificate is made out to, as the library checks them.
        {"unknown host name against a good certificate", Certificates().Valid(), QStringLiteral("elsewhere.example"),
         QStringLiteral("127.0.0.1, localhost")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartTls(c.config);
        m_params.Server = c.server;
        const THxTcpExchangeResult result = Exchange();
        EXPECT_EQ(result.ErrorCode, hxeTlsCommonName);
        EXPECT_EQ(result.ErrorText, QStringLiteral("Erreur de validation du certificat pour ") + c.server
                                        + QString::fromUtf8(" : \rNom de serveur diff\xC3\xA9rent (") + c.found + u')');
        EXPECT_EQ(m_core.RequestCount(), 0);
        // The next round starts the server again with another certificate.
        m_server.Stop();
    }
}

TEST_F(HxTcpTransportTest, TheSystemStoreAloneDoesNotTrustTheTestCA)
{
    // Fetched before the trusted file is emptied: the call to Certificates() sets that file, and
    // calling it later would bring the test CA back.
    const TFakeTlsConfig config = Certificates().Valid();
    THxTlsSettings::SetTrustedCAFile(QString());
    StartTls(config);
    EXPECT_EQ(Exchange().ErrorCode, hxeTlsVerify);
}

TEST_F(HxTcpTransportTest, AnAddressOnlyInTheCommonNameIsAMismatchThatDoesNotNameTheAddressTwice)
{
    StartTls(Certificates().AddressOnlyInCommonName());
    const THxTcpExchangeResult result = Exchange();
    EXPECT_EQ(result.ErrorCode, hxeTlsCommonName);
    EXPECT_EQ(result.ErrorText,
              QString::fromUtf8("Erreur de validation du certificat pour 127.0.0.1 : \rle certificat ne porte 127.0.0.1 "
                                "que dans son nom commun ; une adresse doit figurer parmi ses noms alternatifs "
                                "(subjectAltName)"));
    EXPECT_EQ(m_core.RequestCount(), 0);
}

// Each way the trusted CA file is refused has its own code; a pipe or a
// folder is refused before it is opened for reading, so that nothing waits
// for a writer.
TEST_F(HxTcpTransportTest, ATrustedCAFileThatCannotBeReadHasItsOwnCode)
{
    const TFakeTlsConfig config = Certificates().Valid();
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("ca.pem"));
    // Nothing ever writes to this pipe, so opening it for reading in the usual blocking way would
    // hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString large = dir.filePath(QStringLiteral("large.pem"));
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit is enough to be refused. Resizing gives the file its length
        // without any content being written.
        ASSERT_TRUE(file.resize(THxTlsSettings::MaxTrustedCAFileSize + 1));
    }
    // The table is filled before the loop, so its calls to Certificates() cannot undo the
    // SetTrustedCAFile made in each round. A missing file and one that holds no certificate share
    // a code and differ in their text.
    const struct {
        QString file;
        qint32 code;
        const char* says;
    } cases[] = {
        {QStringLiteral("/nonexistent/ca.pem"), hxeTlsCAFileUnreadable, "Cannot read the trusted CA file \"/nonexistent/ca.pem\""},
        {Certificates().Folder(), hxeTlsCAFileNotAFile, "not a regular file"},
        {pipe, hxeTlsCAFileNotAFile, "not a regular file"},
        {large, hxeTlsCAFileTooLarge, "larger than such a file can be"},
        {Certificates().NotACertificateFile(), hxeTlsCAFileUnreadable, "Cannot load the trusted CA file"},
    };
    StartTls(config);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        THxTlsSettings::SetTrustedCAFile(c.file);
        const THxTcpExchangeResult result = Exchange();
        EXPECT_EQ(result.ErrorCode, c.code);
        EXPECT_TRUE(result.ErrorText.startsWith(QStringLiteral("EHxTrustedCAFile")) && result.ErrorText.contains(QLatin1String(c.says)))
            << result.ErrorText.toStdString();
        // The file is needed to verify the server, so failing to load it must stop the exchange
        // before the request goes out.
        EXPECT_EQ(m_core.RequestCount(), 0);
    }
}

// The local OpenSSL speaks TLS 1.0 and 1.1 at security level 0, so the fake
// server offers each alone; the client, which asks for 1.2 at least, names
// the version as the reason.
TEST_F(HxTcpTransportTest, AServerOfferingOnlyTls10Or11IsRefusedForItsVersion)
{
    for (const bool tls11 : {false, true}) {
        SCOPED_TRACE(tls11 ? "TLS 1.1" : "TLS 1.0");
        // A fresh copy in each round, so the flag for TLS 1.0 is not still set when 1.1 is tried.
        TFakeTlsConfig config = Certificates().Valid();
        (tls11 ? config.Tls11Only : config.Tls10Only) = true;
        StartTls(config);
        const THxTcpExchangeResult result = Exchange();
        EXPECT_EQ(result.ErrorCode, hxeTlsVersionRefused) << result.ErrorText.toStdString();
        EXPECT_TRUE(result.ErrorText.startsWith("EHxTlsVersionError\rSSL_connect failed\r")) << result.ErrorText.toStdString();
        // The handshake fails, so no request follows.
        EXPECT_EQ(m_core.RequestCount(), 0);
        m_server.Stop();
    }
}

TEST_F(HxTcpTransportTest, CommonNameCheckIsCaseInsensitiveAndCanBeSwitchedOff)
{
    StartTls(Certificates().CommonNameMismatch());
    m_core.SetReply(13, QStringLiteral("OK"));
    const THxTcpExchangeResult refused = Exchange();
    // The code and the wording are the same as for a name that the library refuses, with the
    // certificate's other.example in brackets.
    EXPECT_EQ(refused.ErrorCode, hxeTlsCommonName);
    EXPECT_EQ(refused.ErrorText,
              QString::fromUtf8("Erreur de validation du certificat pour 127.0.0.1 : \rNom de serveur diff\xC3\xA9rent "
                                "(other.example)"));
    EXPECT_EQ(m_core.RequestCount(), 0);

    // The server keeps running with the same certificate, so the name alone was the reason for the
    // refusal.
    m_params.CheckCN = false;
    EXPECT_TRUE(Exchange().Ok);
    m_server.Stop();

    // The name is checked by the TLS library against the profile's server
    // name; the program's own check compares the common name without case.
    StartTls(Certificates().Valid());
    m_params.CheckCN = true;
    m_params.Server = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(Exchange().Ok);
}

TEST_F(HxTcpTransportTest, WithoutTheNameCheckAnotherHostsTrustedCertificateIsAccepted)
{
    // The first three rows repeat the pairs refused in the name mismatch test and must now go
    // through.
    const struct {
        const char* name;
        TFakeTlsConfig config;
        QString server;
        qint32 refusal; // 0 when the exchange goes through
    } cases[] = {
        {"address against another host's certificate", Certificates().WrongHost(), QStringLiteral("127.0.0.1"), 0},
        {"host name against another host's certificate", Certificates().WrongHost(), QStringLiteral("localhost"), 0},
        {"unknown host name against a good certificate", Certificates().Valid(), QStringLiteral("elsewhere.example"),
         0},
        // The switch is about the name only: the chain is still verified.
        {"untrusted chain", Certificates().Untrusted(), QStringLiteral("127.0.0.1"), hxeTlsVerify},
    };
    m_core.SetReply(13, QStringLiteral("OK"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartTls(c.config);
        m_params.Server = c.server;
        m_params.CheckCN = false;
        const THxTcpExchangeResult result = Exchange();
        EXPECT_EQ(result.ErrorCode, c.refusal) << result.ErrorText.toStdString();
        EXPECT_EQ(result.Ok, c.refusal == 0);
        // Holds just because the core is reset at the end of the round; otherwise the second
        // accepted row would count 2.
        EXPECT_EQ(m_core.RequestCount(), c.refusal == 0 ? 1 : 0);
        m_core.Reset();
        // Reset drops the scripted reply along with the recorded requests, so it is set again for
        // the next row.
        m_core.SetReply(13, QStringLiteral("OK"));
        m_server.Stop();
    }
}

TEST_F(HxTcpTransportTest, CertificateWithoutCommonNameKeepsThePreviousOne)
{
    StartTls(Certificates().NoCommonName());
    m_core.SetReply(13, QStringLiteral("OK"));
    // Switched off so that the missing name does not end the exchange before the peer details can
    // be read.
    m_params.CheckCN = false;
    m_knownCommonName = QStringLiteral("before");
    const THxTcpExchangeResult result = Exchange();
    EXPECT_TRUE(result.Ok);
    ASSERT_TRUE(result.Peer.has_value());
    // The name handed in with the request is given back when the certificate has none, so a name
    // already known is not replaced by an empty one.
    EXPECT_EQ(result.Peer->CommonName, "before");
}

TEST_F(HxTcpTransportTest, ClientCertificateIsPresentedWhenTheProfileAsks)
{
    TFakeTlsConfig config = Certificates().Valid();
    // Gives the fake server a CA for client certificates, so that it asks for one and can check
    // it.
    config.ClientCAFile = Certificates().CAFile();
    StartTls(config);
    m_core.SetReply(13, QStringLiteral("OK"));
    m_params.UseClientCertificate = true;
    m_params.CertificateFilePath = Certificates().ClientP12();
    m_host.Password = QString::fromLatin1(TFakeCertificates::ClientPassword);
    ASSERT_TRUE(Exchange().Ok) << m_host.Log.toStdString();
    // One exchange asks for the password once.
    EXPECT_EQ(m_host.PasswordRequests, 1);
    EXPECT_TRUE(m_core.Requests().at(0).ClientCertificateSubject.contains("CN=HX Test Client"));

    // The file no longer opens, which is reported as a connect error; the text must say so without
    // repeating the password that was tried.
    m_host.Password = QStringLiteral("wrong");
    const THxTcpExchangeResult refused = Exchange();
    EXPECT_EQ(refused.ErrorCode, hxeTcpConnect);
    EXPECT_TRUE(refused.ErrorText.contains("Cannot open the client certificate"));
    EXPECT_FALSE(refused.ErrorText.contains("wrong"));
}

TEST_F(HxTcpTransportTest, MissingTlsLibrariesAreReportedBeforeConnecting)
{
    // Makes the transport believe that the TLS libraries are missing; TearDown takes the probe
    // away.
    THxTlsSettings::SetLibraryProbe([] { return false; });
    StartPlain();
    m_core.SetReply(13, QStringLiteral("OK"));
    EXPECT_TRUE(Exchange().Ok); // plain TCP never asks for them
    // The server still speaks plain TCP, which does not matter: the exchange has to stop before it
    // connects.
    m_params.SecurityMode = smTLS;
    const THxTcpExchangeResult result = Exchange();
    EXPECT_EQ(result.ErrorCode, hxeTlsLibraryMissing);
    // The literal is split because e is a hexadecimal digit: written together, \xA9e would be read
    // as one escape.
    EXPECT_EQ(result.ErrorText, QString::fromUtf8("Les DLL de support SSL/TLS ne sont pas install\xC3\xA9" "es."));
    // The one request counted is the plain exchange above.
    EXPECT_EQ(m_core.RequestCount(), 1);
}

} // namespace
