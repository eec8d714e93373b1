// Replies that come slowly, over both transports: a server that sends a byte
// now and then must not hold an exchange much longer than the read time-out,
// while an honest reply on a slow link still arrives whole.

#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/syscommands/HxCommandStatus.h"

#include "ProxyEnvironmentScope.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeTcpServer.h"

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

namespace {

struct TCarrier {
    const char* Name;
    bool Http;
    bool ContentLength; // HTTP only: whether the reply announces its length
    qint32 ErrorCode;
    // Whether a drip gives the very text of a silent server's time-out. Over
    // HTTP both are the library's time-out failure, but the library words
    // its read time-out itself.
    bool SameTimeOutMessage;
};

void PrintTo(const TCarrier& carrier, std::ostream* out)
{
    *out << carrier.Name;
}

const TCarrier kCarriers[] = {
    {"Tcp", false, true, hxeTcpRead, true},
    {"Http", true, true, hxeHttp, false},
    {"HttpWithoutContentLength", true, false, hxeHttp, false},
};

class SlowReplyTest : public ::testing::TestWithParam<TCarrier> {
protected:
    static constexpr qint32 kStatus = 2;

    void SetUp() override
    {
        CreateHttpSupport();
        // Short time-outs keep the tests fast: a drip is cut after a few
        // seconds at most.
        SetTimeouts(500, 1000);
        m_session.Token = QStringLiteral("tok");
        m_session.User = std::make_unique<THxUser>(1);
        if (GetParam().Http) {
            m_http.AddAlias(QStringLiteral("prod"));
            if (!GetParam().ContentLength)
                m_http.SetFault(TFakeHttpFault::NoContentLength);
            m_http.Start();
            m_session.Params.UseHTTP = true;
            m_session.HttpTransport = std::make_shared<THxHttpTransport>();
            m_session.Params.Name = QStringLiteral("prod");
            m_session.Params.URL = m_http.BaseUrl();
        } else {
            m_tcp.Start();
            m_session.Params.Server = QStringLiteral("127.0.0.1");
            m_session.Params.Port = m_tcp.Port();
            m_session.ServerAddress = QStringLiteral("127.0.0.1");
        }
    }
    void TearDown() override
    {
        m_tcp.Stop();
        m_http.Stop();
        FreeHttpSupport();
    }

    void SetTimeouts(qint32 connect, qint32 read) { SetTimeouts(connect, read, connect, read); }
    void SetTimeouts(qint32 connect, qint32 read, qint32 httpConnect, qint32 httpRead)
    {
        m_session.Options.ConnectTimeout = connect;
        m_session.Options.ReadTimeout = read;
        m_session.Options.HTTPConnectTimeout = httpConnect;
        m_session.Options.HTTPReadTimeout = httpRead;
    }

    // A status command run on the session; it holds the reply or the error.
    std::unique_ptr<THxCommandStatus> Run()
    {
        auto status = std::make_unique<THxCommandStatus>();
        status->Execute(&m_session, true);
        return status;
    }

    TProxyEnvironmentScope m_environment;
    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    TFakeHttpServer m_http{m_core};
    THxSession m_session;
};

QString FirstField(const QString& errorText)
{
    return errorText.section(u'\r', 0, 0);
}

TEST_P(SlowReplyTest, ADripEndsWithTheTimeOutOfASilentServer)
{
    // 1 byte every 200 ms: some 13 s for the whole reply, while each read
    // waits far less than the 1 s read time-out.
    m_core.SetReply(kStatus, QStringLiteral("OK\t") + QString(60, u'x'));
    m_core.SetFault(kStatus, TFakeFault::NeverReply);
    const auto silent = Run();
    ASSERT_EQ(silent->GetErrorCode(), GetParam().ErrorCode) << silent->GetResponseText().toStdString();

    m_core.SetFault(kStatus, TFakeFault::None);
    m_core.SetDrip(kStatus, {1, 200});
    const auto dripped = Run();
    ASSERT_FALSE(dripped->Succeeded()) << "the drip was read to its end";
    EXPECT_EQ(dripped->GetErrorCode(), GetParam().ErrorCode);
    EXPECT_EQ(FirstField(dripped->GetResponseText()), FirstField(silent->GetResponseText()));
    if (GetParam().SameTimeOutMessage) {
        EXPECT_EQ(dripped->GetResponseText(), silent->GetResponseText());
    }
    EXPECT_FALSE(dripped->GetResponseText().contains(QStringLiteral("cancelled")))
        << dripped->GetResponseText().toStdString();
}

TEST_P(SlowReplyTest, AnHonestReplyArrivesWholeWhetherFastOrSlow)
{
    struct TCase {
        const char* Name;
        int Size;
        TFakeDrip Drip;
    } const cases[] = {
        {"at once", 100, {}},
        // 3 MiB in 64 KiB pieces every 60 ms: about 3 s, longer than the
        // read time-outs alone would allow, yet far faster than a drip.
        {"slow link", 3 * 1024 * 1024, {64 * 1024, 60}},
    };
    for (const TCase& c : cases) {
        const QString payload(c.Size, u'y');
        m_core.SetReply(kStatus, QStringLiteral("OK\t") + payload);
        m_core.SetDrip(kStatus, c.Drip);
        const auto status = Run();
        ASSERT_TRUE(status->Succeeded()) << c.Name << ": " << status->GetResponseText().left(300).toStdString();
        EXPECT_EQ(status->GetResponseText(), payload) << c.Name;
    }
}

TEST_P(SlowReplyTest, CancellingEndsADripAtOnce)
{
    // Time-outs far beyond the test's length: only the cancel can end it.
    SetTimeouts(60000, 60000);
    m_core.SetReply(kStatus, QStringLiteral("OK\t") + QString(200, u'x'));
    m_core.SetDrip(kStatus, {1, 200});
    std::thread canceller([&] {
        for (int i = 0; i < 2000 && m_core.RequestCount() == 0; ++i)
            QThread::msleep(5);
        QThread::msleep(300); // a byte or two has come
        m_session.Cancel();
    });
    const auto status = Run();
    canceller.join();
    EXPECT_EQ(status->GetErrorCode(), GetParam().ErrorCode);
    EXPECT_TRUE(status->GetResponseText().contains(QStringLiteral("cancelled"))) << status->GetResponseText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothTransports, SlowReplyTest, ::testing::ValuesIn(kCarriers),
                         [](const ::testing::TestParamInfo<TCarrier>& info) { return std::string(info.param.Name); });

} // namespace
