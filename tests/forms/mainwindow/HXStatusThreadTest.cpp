/*
 * Runs the keep-alive thread against a fake server, with a plain object in the window's place to
 * count the losses it reports. The thread repeats a status request (code 2) until one fails, when
 * it posts a single event and ends, or until Stop is called, when it ends without a report. Posted
 * events arrive only while the test processes events, so each check of the count comes after that.
 */
#include "forms/mainwindow/HXStatusThread.h"

#include "FakeServerSession.h"
#include "fakeserver/FakeTcpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class TEventCounter : public QObject {
public:
    // Runs in the thread that owns the object, here the test's own, so Lost needs no lock although
    // another thread posts the event.
    bool event(QEvent* e) override
    {
        if (e->type() == TConnectionLostEvent::kType) {
            ++Lost;
            return true;
        }
        return QObject::event(e);
    }
    int Lost = 0;
};

// Processes events until `done` or `ms` passed; true when done.
bool WaitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // Asks once more, so a condition that came true during the last sleep still counts.
    return done();
}

class StatusThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_tcp.Start();
        m_session = FakeServerSession(m_tcp.Port());
        // Two minutes, far above the five seconds allowed for a stop, so a stop that waited for
        // the time-out would be noticed.
        m_session->Options.ReadTimeout = 120000;
    }
    void TearDown() override { m_tcp.Stop(); }
    int StatusRequests() const
    {
        int count = 0;
        for (const TFakeRequest& r : m_core.Requests())
            count += r.Code == 2 ? 1 : 0;
        return count;
    }

    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    std::unique_ptr<THxSession> m_session;
    TEventCounter m_window;
};

TEST_F(StatusThreadTest, FailedOrUndecodableStatusPostsTheEventOnceAndEndsTheThread)
{
    // An error reply, an unknown status word and an empty reply all count as a loss.
    const char* replies[] = {"ERR\t9999\tInvalid token", "XYZ\tgarbage", ""};
    for (const char* reply : replies) {
        m_window.Lost = 0;
        m_core.SetReply(2, QString::fromLatin1(reply));
        THXStatusThread thread(&m_window, *m_session);
        thread.SetPeriod(1, 10);
        thread.start();
        EXPECT_TRUE(WaitFor([&] { return m_window.Lost > 0; })) << reply;
        EXPECT_TRUE(thread.wait(10000)) << reply;
        // With the thread ended, a second event could only be waiting in the queue; this brings it
        // out before the count is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(m_window.Lost, 1) << reply;
    }
}

TEST_F(StatusThreadTest, SucceedingStatusRepeatsEachPeriodQuietlyWithTheSessionToken)
{
    m_core.SetReply(2, QStringLiteral("OK\t"));
    THXStatusThread thread(&m_window, *m_session);
    thread.SetPeriod(2, 10);
    thread.start();
    EXPECT_TRUE(WaitFor([&] { return StatusRequests() >= 3; }));
    thread.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window.Lost, 0);
    EXPECT_EQ(m_core.Requests().front().Text, QStringLiteral("2\ttok"));
}

TEST_F(StatusThreadTest, StopEndsTheWaitAndAHangingStatusAtOnceWithoutReportingALoss)
{
    // A long period: the stop must not wait it out.
    m_core.SetReply(2, QStringLiteral("OK\t"));
    {
        THXStatusThread thread(&m_window, *m_session);
        thread.start();
        ASSERT_TRUE(WaitFor([&] { return StatusRequests() >= 1; }));
        QElapsedTimer clock;
        clock.start();
        thread.Stop();
        EXPECT_LT(clock.elapsed(), 5000);
    }
    // A status that never gets its reply (read time-out two minutes).
    m_core.SetFault(2, TFakeFault::NeverReply);
    THXStatusThread thread(&m_window, *m_session);
    thread.start();
    // Requests add up over the whole test: the first thread's one is already counted, so the
    // second makes it two.
    ASSERT_TRUE(WaitFor([&] { return StatusRequests() >= 2; }));
    QElapsedTimer clock;
    clock.start();
    thread.Stop();
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(thread.isFinished());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window.Lost, 0);
}

} // namespace
