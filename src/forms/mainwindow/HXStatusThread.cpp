#include "forms/mainwindow/HXStatusThread.h"

#include "hxclient/settings/OmbModuleHXClient.h"

#include <QCoreApplication>

#include <chrono>
#include <exception>

namespace {

quint64 NextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

THXStatusThread::THXStatusThread(QObject* mainWindow, const THxSession& session)
    : m_mainWindow(mainWindow), m_serial(NextSerial()), m_session(session.Clone())
{
}

THXStatusThread::~THXStatusThread()
{
    Stop();
}

void THXStatusThread::SetPeriod(int steps, int stepMs)
{
    m_steps = steps;
    m_stepMs = stepMs;
}

void THXStatusThread::Stop()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_stopping = true;
    }
    m_stopAsked.notify_all();
    requestInterruption();
    // A status command waiting for a reply ends now rather than at the read time-out.
    m_session->Cancel();
    wait();
    m_finished.load(std::memory_order_acquire);
}

bool THXStatusThread::SendStatus()
{
    try {
        m_status->Execute(m_session.get(), true);
        return m_status->Succeeded();
    } catch (const std::exception& e) {
        // A reply that does not decode is as much a lost server as no reply.
        ProgramLog(1, QStringLiteral("Status: ") + QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        return false;
    }
}

bool THXStatusThread::WaitPeriod()
{
    std::unique_lock<std::mutex> locker(m_lock);
    for (int step = 0; step < m_steps && !m_stopping; ++step)
        m_stopAsked.wait_for(locker, std::chrono::milliseconds(m_stepMs));
    return !m_stopping;
}

void THXStatusThread::run()
{
    struct TFinished {
        std::atomic<bool>& Flag;
        ~TFinished() { Flag.store(true, std::memory_order_release); }
    } finished{m_finished};
    while (!isInterruptionRequested()) {
        if (!SendStatus()) {
            // A command cut short by a stop is no lost connection.
            if (!isInterruptionRequested())
                QCoreApplication::postEvent(m_mainWindow, new TConnectionLostEvent(m_serial));
            return;
        }
        if (!WaitPeriod())
            return;
    }
}
