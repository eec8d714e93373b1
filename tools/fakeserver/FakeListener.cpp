/*
 * Accepts loopback connections and serves each client on a thread of its own. Listen binds the
 * socket and starts Run, which alternates between Tidy, a poll and Accept until a byte arrives in
 * the stop pipe. Client threads mark their slots finished, and Run's thread joins and removes
 * them. m_clientsLock guards the slots' shared fields and is never held during a join, because a
 * client thread needs it to finish. Stop wakes Run, waits for it, and then releases the
 * descriptors and the TLS context.
 */
#include "fakeserver/FakeListener.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sending a reply must not stall on a client that does not read for longer.
constexpr int kSendTimeoutSeconds = 10;
// How soon the server looks again for a client that ended when it serves as
// many as it may.
constexpr int kFullPollMs = 20;

} // namespace

std::runtime_error FakeServerFailure(const char* what)
{
    char text[256] = "";
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    ERR_clear_error();
    return std::runtime_error(std::string(what) + ": " + text + " / " + std::strerror(errno));
}

// Lifts the deadline: Tidy cuts only clients whose Reading is still set.
void TFakeListener::TClient::RequestRead()
{
    const std::lock_guard<std::mutex> lock(m_listener.m_clientsLock);
    m_slot.Reading = false;
}

void TFakeListener::Listen(quint16 port, const char* what, std::function<void(TClient&)> serve)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // A failed socket() shows up here, as bind refuses the descriptor -1. With port 0 the system
    // picks a free port, and getsockname tells which.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 16) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0
        || ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        // Built before Stop, whose calls could change errno.
        const std::runtime_error error = FakeServerFailure(what);
        Stop();
        throw error;
    }
    m_port = ntohs(address.sin_port);
    m_serve = std::move(serve);
    m_thread = std::thread([this] { Run(); });
}

void TFakeListener::Run()
{
    // A client that leaves early must not kill the process with SIGPIPE; the
    // clients' threads start with this thread's mask.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        int timeout = Tidy();
        bool room = false;
        {
            const std::lock_guard<std::mutex> lock(m_clientsLock);
            room = m_clients.size() < static_cast<size_t>(MaxClients);
        }
        // When full, the listening socket is left out of the poll, since a waiting connection
        // would wake it at once over and over. A timeout of -1 or 500 becomes 20 ms, while 5 stays
        // 5.
        if (!room && (timeout < 0 || timeout > kFullPollMs))
            timeout = kFullPollMs;
        pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        if (::poll(fds, room ? 2 : 1, timeout) < 0 && errno == EINTR)
            continue;
        if (fds[0].revents)
            break;
        if (room && (fds[1].revents & POLLIN))
            Accept();
    }
    // Shutting the sockets down ends blocked reads, so the joins below need not wait for clients
    // to send or leave.
    CutEveryClient();
    for (TClientSlot& slot : m_clients)
        if (slot.Thread.joinable())
            slot.Thread.join();
    m_clients.clear();
}

void TFakeListener::Accept()
{
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    const timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    TClientSlot* slot = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_clientsLock);
        // A list keeps its elements in place, so the pointer given to the thread stays good while
        // other slots come and go.
        slot = &m_clients.emplace_back();
        slot->Fd = fd;
        slot->Deadline = std::chrono::steady_clock::now() + m_requestDeadline.load();
    }
    // Only this thread touches the slots' threads, so the slot outlives its
    // thread: it is joined before it is removed.
    slot->Thread = std::thread([this, slot, fd] {
        TClient client(*this, *slot, fd);
        m_serve(client);
        const std::lock_guard<std::mutex> lock(m_clientsLock);
        // Closed under the lock: a deadline never shuts a number reused since.
        ::close(fd);
        slot->Fd = -1;
        slot->Finished = true;
    });
}

int TFakeListener::Tidy()
{
    std::list<TClientSlot> ended;
    int timeout = -1;
    {
        const std::lock_guard<std::mutex> lock(m_clientsLock);
        const auto now = std::chrono::steady_clock::now();
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (it->Finished) {
                const auto next = std::next(it);
                // Splicing moves the node without copying the slot. The threads are joined further
                // down, after the lock is released.
                ended.splice(ended.end(), m_clients, it);
                it = next;
                continue;
            }
            if (it->Reading && it->Fd >= 0) {
                if (it->Deadline <= now) {
                    // The blocked read (or TLS handshake) returns at once.
                    ::shutdown(it->Fd, SHUT_RDWR);
                    it->Reading = false;
                } else {
                    // Rounded up, so that poll does not wake just before the deadline: 0.4 ms left
                    // gives 1, where 0 would make Run spin.
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(it->Deadline - now).count();
                    if (timeout < 0 || left < timeout)
                        timeout = static_cast<int>(left);
                }
            }
            ++it;
        }
    }
    for (TClientSlot& slot : ended)
        slot.Thread.join();
    return timeout;
}

void TFakeListener::CutEveryClient()
{
    const std::lock_guard<std::mutex> lock(m_clientsLock);
    for (const TClientSlot& slot : m_clients)
        if (slot.Fd >= 0)
            ::shutdown(slot.Fd, SHUT_RDWR);
}

// Does nothing on a second call, since each resource is marked as gone once released.
void TFakeListener::Stop()
{
    if (m_thread.joinable()) {
        const char byte = 0;
        // The byte is polled for but not read, so it stays in the pipe and wakes Run as well as
        // every WaitForClientToLeave.
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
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

// Returns when `fd` has data or is closed by the peer, or when Stop writes its byte; a signal only
// restarts the wait.
void TFakeListener::WaitForClientToLeave(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
    }
}
