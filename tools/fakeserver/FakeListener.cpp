#include "fakeserver/FakeListener.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

std::runtime_error FakeServerFailure(const char* what)
{
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return std::runtime_error(std::string(what) + ": " + text + " / " + std::strerror(errno));
}

void TFakeListener::Listen(quint16 port, const char* what, std::function<void()> run)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0
        || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        const std::runtime_error error = FakeServerFailure(what);
        Stop();
        throw error;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(std::move(run));
}

void TFakeListener::Stop()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
        if (const int fd = m_clientFd.load(); fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        m_thread.join();
    }
    for (int* fd : {&m_listenFd, &m_stopPipe[0], &m_stopPipe[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (m_context)
        SSL_CTX_free(m_context);
    m_context = nullptr;
}

void TFakeListener::WaitForClientToLeave(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}
