#pragma once
// What the run dialogs' tests share: the lists' fixture (the stateful fake
// over the demo data, a logged-on session, request log) with runs added to
// the fake's history on a timeline of their own, and the status thread's
// pauses recorded instead of waited.

#include "../../lists/ListOpsFixture.h"

#include "forms/campaigndialogs/rundialogs/WaitActionFinished.h"
#include "support/gui/ShownWindows.h"

#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>

namespace rundialogs {

using namespace listops;
using TCodes = std::vector<qint32>;

constexpr qint64 kLaunchAction = 301;

class RunDialogsTest : public ListOpsTest {
protected:
    RunDialogsTest() { m_dialogs->LogViewer = m_log; }
    void TearDown() override
    {
        m_waitBoxShown.reset();
        ListOpsTest::TearDown();
    }

    // Calls `seen` with each wait box as it shows, until the test ends or the
    // next call.
    void OnWaitBoxShown(std::function<void(TfrmHxWaitActionFinished&)> seen)
    {
        m_waitBoxShown = std::make_unique<TShownWindowWatch<TfrmHxWaitActionFinished>>(std::move(seen));
    }

    // The status thread's pauses, recorded instead of waited; m_onPause says
    // how each ends.
    TRunPause RecordedPause()
    {
        return [this](int ms) {
            QMutexLocker locker(&m_pauseLock);
            m_pauses.push_back(ms);
            return m_onPause ? m_onPause(ms) : true;
        };
    }

    // A run of the launch action whose status requests see `timeline` one
    // state after the other, then its last state.
    qint64 AddTimeline(const QJsonArray& timeline, const QJsonObject& extra = {})
    {
        return m_oracle.WithState([&](TFakeHxState& s) {
            QJsonObject run = extra;
            run[QStringLiteral("ActionId")] = QString::number(kLaunchAction);
            run[QStringLiteral("Name")] = QStringLiteral("Lancement budget");
            run[QStringLiteral("Type")] = 0;
            run[QStringLiteral("ModelId")] = QStringLiteral("101");
            run[QStringLiteral("Login")] = QStringLiteral("admin");
            run[QStringLiteral("QueuedTimeStamp")] = QStringLiteral("2026-11-20T09:00:00");
            run[QStringLiteral("Timeline")] = timeline;
            run[QStringLiteral("Step")] = 0;
            if (!run.contains(QStringLiteral("Log")))
                run[QStringLiteral("Log")] = QStringLiteral("[2026-11-20 09:00:00]\t[INFO]\tstarted");
            return s.Insert(QStringLiteral("runs"), run);
        });
    }
    std::vector<int> Pauses()
    {
        QMutexLocker locker(&m_pauseLock);
        return m_pauses;
    }
    int Count(qint32 code) const
    {
        const TCodes codes = CodesSinceMark();
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }
    bool Wait(qint64 execId, bool preview, TAcsResult& result)
    {
        MarkRequests();
        {
            QMutexLocker locker(&m_pauseLock);
            m_pauses.clear();
        }
        return TfrmHxWaitActionFinished::WaitForAction(&m_owner, m_session.get(), execId, preview, result,
                                                       *m_dialogs, RecordedPause());
    }

    std::shared_ptr<TLogViewerDouble> m_log = std::make_shared<TLogViewerDouble>();
    QMutex m_pauseLock;
    std::vector<int> m_pauses;
    // Run on the worker thread at each pause; false ends the wait.
    std::function<bool(int)> m_onPause;
    std::unique_ptr<TShownWindowWatch<TfrmHxWaitActionFinished>> m_waitBoxShown;
};

} // namespace rundialogs
