#pragma once
// Keeps the server session alive and notices its loss: the status command at
// once, then one every period, on a session copy of its own, quietly. A
// failed status command is reported once, by an event posted to the main
// window, and ends the thread. The thread never touches a widget.

#include "hxclient/commands/HxSession.h"
#include "hxclient/syscommands/HxCommandStatus.h"

#include <QEvent>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// What the main window receives when the connection to the server is lost.
// Names the keep-alive thread that lost the connection: the window drops the
// event of a thread it has already replaced, so that a loss of the previous
// session never ends the next one.
class TConnectionLostEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 0x464);
    explicit TConnectionLostEvent(quint64 threadSerial) : QEvent(kType), ThreadSerial(threadSerial) {}
    const quint64 ThreadSerial;
};

class THXStatusThread : public QThread {
public:
    // `mainWindow` receives TConnectionLostEvent and must outlive the thread;
    // the thread runs on a clone of `session`.
    THXStatusThread(QObject* mainWindow, const THxSession& session);
    // Unique in the process (never reused, unlike an address).
    quint64 Serial() const { return m_serial; }
    // Stops and waits first.
    ~THXStatusThread() override;

    // The pause between two status commands: `steps` waits of `stepMs`
    // milliseconds (1200 x 250 ms: five minutes). Set before start().
    void SetPeriod(int steps, int stepMs);
    // Asks the thread to end, ends at once a status command waiting on the
    // network, and waits for the thread.
    void Stop();

protected:
    void run() override;

private:
    // False when the status command failed in any way.
    bool SendStatus();
    // False when a stop was asked during the wait.
    bool WaitPeriod();

    QObject* m_mainWindow;
    const quint64 m_serial;
    std::unique_ptr<THxCommandStatus> m_status = std::make_unique<THxCommandStatus>();
    std::unique_ptr<THxSession> m_session;
    int m_steps = 1200;
    int m_stepMs = 250;
    // Standard primitives rather than Qt's: their hand-over is visible to the
    // thread checkers the tests run under, Qt's (in its own library) is not.
    std::mutex m_lock;
    std::condition_variable m_stopAsked;
    bool m_stopping = false;
    // Set last by run(), read after wait(): what the thread wrote is then
    // seen by whoever frees the session copy and the command.
    std::atomic<bool> m_finished{false};
};
