#pragma once
// A proxy configuration script served on 127.0.0.1 on a free port by a thread
// of the test: every request gets the script, or, for a server that never
// answers, an open connection and nothing until Stop.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class TPacServer {
public:
    TPacServer() = default;
    ~TPacServer() { Stop(); }
    TPacServer(const TPacServer&) = delete;
    TPacServer& operator=(const TPacServer&) = delete;

    bool Start(const QByteArray& script, bool answer = true);
    // Closes the held connections too: whoever waits on them sees the end.
    void Stop();
    // The value of a proxy variable that points the system's configuration here.
    QByteArray ProxyVariable() const;
    int Requests() const { return m_requests.load(); }

private:
    void Serve();

    QByteArray m_script;
    bool m_answer = true;
    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<int> m_held;
    std::atomic<int> m_requests{0};
};

// Waits until the system's proxy configuration answers again (a question
// left waiting on a silent script has come back); false after `timeoutMs`.
bool WaitUntilTheSystemAnswers(int timeoutMs = 5000);
