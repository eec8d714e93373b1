// The fake server's connection handling, which the local demo server runs on:
// clients are served side by side, and a client that sends its request too
// slowly (or not at all) is cut off at the request's deadline. Raw sockets on
// 127.0.0.1 only; every wait is bounded, so a server that serves one client
// at a time fails here instead of hanging.
#include "fakeserver/FakeHttpServer.h"
#include "fakeserver/FakeTcpServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// No wait of these tests' clients lasts longer.
constexpr int kClientWaitSeconds = 5;
const QString kAlias = QStringLiteral("demo");

class TSocket {
public:
    explicit TSocket(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval wait{kClientWaitSeconds, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~TSocket() { ::close(m_fd); }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const QByteArray& bytes) const
    {
        return ::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    // Everything up to the server's end of the connection; what came so far
    // when the wait runs out.
    QByteArray ReadToEnd() const
    {
        QByteArray all;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::recv(m_fd, chunk, sizeof chunk, 0)) > 0)
            all.append(chunk, n);
        return all;
    }
    // True when the server closed the connection (rather than the wait running out).
    bool ClosedByServer() const
    {
        char byte = 0;
        return ::recv(m_fd, &byte, 1, 0) == 0;
    }
    // The same without waiting: the server has closed the connection by now.
    bool ServerLeft() const
    {
        char byte = 0;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

enum class TFrontEnd { Tcp, Http };

// The status command's request and what its reply holds, as each front end carries them.
QByteArray Request(TFrontEnd frontEnd)
{
    const QByteArray body = "2\t" + QByteArray(40, 't');
    if (frontEnd == TFrontEnd::Tcp) {
        const char length[4] = {char(body.size()), 0, 0, 0};
        return QByteArray(length, 4) + body;
    }
    const QByteArray sha = QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex();
    return "POST /hx/index.php?alias=" + kAlias.toUtf8() + "&c=" + sha + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

class FakeServerConnections : public ::testing::TestWithParam<TFrontEnd> {
protected:
    void SetUp() override
    {
        m_core.SetReply(2, QStringLiteral("OK\tpong"));
        if (GetParam() == TFrontEnd::Http)
            m_http.AddAlias(kAlias);
    }
    void TearDown() override
    {
        m_stopDrip = true;
        if (m_drip.joinable())
            m_drip.join();
        m_tcp.Stop();
        m_http.Stop();
    }
    TFakeListener& Listener()
    {
        if (GetParam() == TFrontEnd::Http)
            return m_http;
        return m_tcp;
    }
    quint16 Start()
    {
        if (GetParam() == TFrontEnd::Http) {
            m_http.Start();
            return m_http.Port();
        }
        m_tcp.Start();
        return m_tcp.Port();
    }
    // A client that sends all but the last byte of a request, one byte every
    // `pause` (long before any per-read time-out), until the server cuts it
    // off or the test ends; then m_dripCut says which, m_dripHeld after how long.
    void StartDrip(quint16 port, std::chrono::milliseconds pause)
    {
        m_drip = std::thread([this, port, pause] {
            const TSocket socket(port);
            const QByteArray request = Request(GetParam());
            const Clock::time_point start = Clock::now();
            for (qsizetype i = 0; !m_stopDrip && i + 1 < request.size(); ++i) {
                if (socket.ServerLeft() || !socket.Send(request.mid(i, 1))) {
                    m_dripCut = true;
                    break;
                }
                std::this_thread::sleep_for(pause);
            }
            m_dripHeld = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        });
    }
    // The seconds a whole exchange took, and its reply.
    double TimedExchange(quint16 port, QByteArray& reply)
    {
        const Clock::time_point start = Clock::now();
        const TSocket socket(port);
        EXPECT_TRUE(socket.Connected());
        EXPECT_TRUE(socket.Send(Request(GetParam())));
        reply = socket.ReadToEnd();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    TFakeHttpServer m_http{m_core};
    std::thread m_drip;
    std::atomic<bool> m_stopDrip{false};
    std::atomic<bool> m_dripCut{false};
    std::atomic<std::chrono::milliseconds> m_dripHeld{0ms};
};

TEST_P(FakeServerConnections, IdleAndDrippingClientsDoNotDelayARealRequest)
{
    const quint16 port = Start();
    std::vector<std::unique_ptr<TSocket>> idle;
    for (int i = 0; i < 6; ++i) {
        idle.push_back(std::make_unique<TSocket>(port));
        ASSERT_TRUE(idle.back()->Connected());
    }
    StartDrip(port, 200ms);
    std::this_thread::sleep_for(100ms); // every one of them is in before the real request

    QByteArray reply;
    const double seconds = TimedExchange(port, reply);
    EXPECT_TRUE(reply.contains("OK\tpong")) << reply.toStdString();
    EXPECT_LT(seconds, 2.0);
    // The requests that never came in full reached nothing.
    EXPECT_EQ(m_core.RequestCount(), 1);
}

TEST_P(FakeServerConnections, ARequestThatDoesNotComeInFullInTimeIsCutOff)
{
    Listener().SetRequestDeadline(500ms);
    const quint16 port = Start();
    const TSocket silent(port);
    ASSERT_TRUE(silent.Connected());
    StartDrip(port, 50ms);

    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(silent.ClosedByServer());
    EXPECT_LT(Clock::now() - start, 3s);
    m_drip.join();
    EXPECT_TRUE(m_dripCut);
    EXPECT_GE(m_dripHeld.load(), 400ms);
    EXPECT_LT(m_dripHeld.load(), 3s);

    // A request sent at once is not hurried by the deadline, nor is its reply.
    m_core.SetDrip(2, TFakeDrip{2, 200});
    QByteArray reply;
    TimedExchange(port, reply);
    EXPECT_TRUE(reply.contains("OK\tpong")) << reply.toStdString();
    EXPECT_EQ(m_core.RequestCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, FakeServerConnections, ::testing::Values(TFrontEnd::Tcp, TFrontEnd::Http),
                         [](const auto& info) { return info.param == TFrontEnd::Tcp ? "Tcp" : "Http"; });

} // namespace
