/*
 * Runs a small HTTP server on one thread, which hands its script to each client or keeps the
 * client waiting in silence. Start opens the socket and launches Serve, which takes clients one
 * after another; Stop ends that loop, joins the thread and then closes the descriptors still open.
 * The wait function at the end is independent of the server and polls DetectIEProxy.
 */
#include "PacServer.h"

#include "hxclient/http/HttpProxy.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

bool TPacServer::Start(const QByteArray& script, bool answer)
{
    m_script = script;
    m_answer = answer;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    // The zeroed port makes bind pick a free one, which getsockname then reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

void TPacServer::Serve()
{
    for (;;) {
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return; // Stop shut the listening socket
        QByteArray request;
        char buffer[1024];
        // The blank line ends the headers; a client that closes earlier is still counted.
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<qsizetype>(n));
        }
        ++m_requests;
        if (!m_answer) {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_held.push_back(client);
            continue;
        }
        const QByteArray reply = "HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: "
            + QByteArray::number(m_script.size()) + "\r\nConnection: close\r\n\r\n" + m_script;
        for (qsizetype sent = 0; sent < reply.size();) {
            // MSG_NOSIGNAL turns a write to a departed client into an error instead of a SIGPIPE
            // that would end the test process.
            const ssize_t n = ::send(client, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(client);
    }
}

void TPacServer::Stop()
{
    if (m_listen < 0)
        return;
    ::shutdown(m_listen, SHUT_RDWR);
    // The shutdown has woken accept4. Closing only after the join keeps Serve from using a
    // descriptor number that may have been reused.
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
    m_listen = -1;
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const int client : m_held) {
        ::shutdown(client, SHUT_RDWR);
        ::close(client);
    }
    m_held.clear();
}

QByteArray TPacServer::ProxyVariable() const
{
    return "pac+http://127.0.0.1:" + QByteArray::number(m_port) + "/proxy.pac";
}

bool WaitUntilTheSystemAnswers(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    TProxyInfo info;
    // The limit is checked between calls, so the last call can overrun it.
    while (DetectIEProxy(QStringLiteral("http://127.0.0.1:1/"), info, 1000) != 0) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}
