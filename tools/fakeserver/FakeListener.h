#pragma once
// The listening socket, stop pipe and server thread shared by the fake
// HXServer's TCP and HTTP front ends: 127.0.0.1 only, one client at a time.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>

#include <openssl/types.h>

// `what` with the last OpenSSL error and errno, for a front end that cannot start.
std::runtime_error FakeServerFailure(const char* what);

class TFakeListener {
public:
    TFakeListener(const TFakeListener&) = delete;
    TFakeListener& operator=(const TFakeListener&) = delete;

    // Ends the server thread (a client being served is cut off), closes the
    // sockets and frees the TLS context. Safe to call when not started.
    void Stop();
    quint16 Port() const { return m_port; }

protected:
    TFakeListener() = default;
    // A front end stops in its own destructor: its thread runs the front end's code.
    ~TFakeListener() { Stop(); }

    // Listens on 127.0.0.1 (`port` 0: a free one) and runs `run` on the
    // server thread. Raises std::runtime_error naming `what` and stops.
    void Listen(quint16 port, const char* what, std::function<void()> run);
    // Returns once the client closes `fd` or the server stops.
    void WaitForClientToLeave(int fd) const;

    SSL_CTX* m_context = nullptr;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::atomic<int> m_clientFd{-1};

private:
    quint16 m_port = 0;
    std::thread m_thread;
};
