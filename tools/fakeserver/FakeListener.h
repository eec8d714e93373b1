#pragma once
// The listening socket, stop pipe and threads shared by the fake HXServer's
// TCP and HTTP front ends: 127.0.0.1 only. Each client is served on a thread
// of its own, side by side with the others, and has a deadline for its whole
// request (the TLS handshake included): a client that stays silent or drips
// its request a byte at a time neither delays the others nor holds its
// thread for long.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <openssl/types.h>

// `what` with the last OpenSSL error and errno, for a front end that cannot start.
std::runtime_error FakeServerFailure(const char* what);

class TFakeListener {
public:
    TFakeListener(const TFakeListener&) = delete;
    TFakeListener& operator=(const TFakeListener&) = delete;

    // Clients served at once; more wait in the listening queue.
    static constexpr int MaxClients = 32;
    // The time a client has for its whole request, unless SetRequestDeadline says otherwise.
    static constexpr std::chrono::milliseconds DefaultRequestDeadline{10000};

    // Ends the server thread and every client's (clients being served are
    // cut off), closes the sockets and frees the TLS context. Safe to call
    // when not started.
    void Stop();
    quint16 Port() const { return m_port; }
    // For the connections accepted from now on.
    void SetRequestDeadline(std::chrono::milliseconds deadline) { m_requestDeadline = deadline; }

private:
    struct TClientSlot {
        int Fd = -1; // -1 once the client's thread closed it
        std::chrono::steady_clock::time_point Deadline;
        bool Reading = true;
        bool Finished = false;
        std::thread Thread;
    };

protected:
    TFakeListener() = default;
    // A front end stops in its own destructor: its threads run the front end's code.
    ~TFakeListener() { Stop(); }

    // One client's connection as its front end serves it.
    class TClient {
    public:
        int Fd() const { return m_fd; }
        // The request is in: from here on the deadline no longer cuts the
        // connection (a reply may drip, a fault may hold the client).
        void RequestRead();

    private:
        friend class TFakeListener;
        TClient(TFakeListener& listener, TClientSlot& slot, int fd) : m_listener(listener), m_slot(slot), m_fd(fd) {}
        TFakeListener& m_listener;
        TClientSlot& m_slot;
        int m_fd;
    };

    // Listens on 127.0.0.1 (`port` 0: a free one) and calls `serve` for each
    // client on a thread of its own; the connection is closed when it
    // returns. Raises std::runtime_error naming `what` and stops.
    void Listen(quint16 port, const char* what, std::function<void(TClient&)> serve);
    // Returns once the client closes `fd` or the server stops.
    void WaitForClientToLeave(int fd) const;

    SSL_CTX* m_context = nullptr;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};

private:
    void Run();
    void Accept();
    // Joins the clients' threads that ended and shuts the connections whose
    // request is late; the milliseconds until the next deadline (-1: none).
    int Tidy();
    void CutEveryClient();

    quint16 m_port = 0;
    std::thread m_thread;
    std::function<void(TClient&)> m_serve;
    std::atomic<std::chrono::milliseconds> m_requestDeadline{DefaultRequestDeadline};
    std::mutex m_clientsLock;
    std::list<TClientSlot> m_clients;
};
