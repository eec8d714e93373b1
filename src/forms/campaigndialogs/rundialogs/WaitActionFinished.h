#pragma once
// Following an action run on the server until it ends: a worker thread asks
// the run's state at growing intervals (1 s, then 2, 3, ... 15 s), while a
// small modal box says the action runs and offers to stop waiting. The box
// closes only from the thread's end, so the thread never outlives what it
// uses; a cancel also ends the status request in flight.

#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/protocol/HxResponse.h"

#include <QDialog>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
struct TCampaignDialogs;
class QPushButton;

// Where the thread's pauses go: empty, a wait that a cancel cuts short; a
// caller's own (a test's that records the pauses and goes on at once) is
// called on the worker thread, and false ends the wait as a cancel would.
using TRunPause = std::function<bool(int milliseconds)>;

class THXActionStatusThread : public QThread {
public:
    // Sends its status requests on a copy of `session`: cancelling the copy
    // ends a request under way without closing the caller's session.
    // `extraFinishedState`: 4 for a preview run, else 2.
    THXActionStatusThread(const THxSession& session, qint64 execId, int extraFinishedState, TRunPause pause = {});
    // Cancels and waits first.
    ~THXActionStatusThread() override;

    // Asks the thread to end and ends a request waiting on the network; does
    // not wait.
    void Cancel();
    // Waits until run() has returned; its results may be read afterwards.
    void WaitEnded();
    // Read after WaitEnded().
    const TAcsResult& LastResult() const { return m_last; }
    // The reply of a status request that failed; none otherwise.
    std::unique_ptr<THxResponse> TakeFailure() { return std::move(m_failure); }
    bool HasFailure() const { return m_failure != nullptr; }

protected:
    void run() override;

private:
    // False when a cancel came during the pause.
    bool Pause(int milliseconds);

    std::unique_ptr<THxSession> m_session;
    const qint64 m_execId;
    const int m_extraFinishedState;
    const TRunPause m_pause;
    TAcsResult m_last;
    std::unique_ptr<THxResponse> m_failure;
    // Standard primitives: Qt's wait condition releases its mutex inside the
    // Qt library, out of the thread checker's sight.
    std::mutex m_lock;
    std::condition_variable m_cancelAsked;
    bool m_cancelled = false;
    std::atomic<bool> m_ended{false};
};

class TfrmHxWaitActionFinished : public QDialog {
public:
    explicit TfrmHxWaitActionFinished(QWidget* owner = nullptr, TRunPause pause = {});
    // Cancels a running thread and waits for it.
    ~TfrmHxWaitActionFinished() override;

    // Waits for run `execId` in the modal box, then reports: a run in error
    // with its log, the log of a diagnostic run, and on request the log of a
    // run with warnings. True when the run finished in another state than
    // error; `result` then holds its final status, and stays empty otherwise.
    // The logs go to the log viewer of `dialogs`.
    static bool WaitForAction(QWidget* owner, THxSession* session, qint64 execId, bool waitForPreview,
                              TAcsResult& result, const TCampaignDialogs& dialogs, const TRunPause& pause = {});

    // Starts the thread and runs the box modally; its modal result.
    int StartWaiting(THxSession* session, bool waitForPreview, qint64 execId);
    // "Annuler l'attente": raises the cancel; the box stays until the thread ends.
    void CancelWait();
    const TAcsResult& Result() const { return m_result; }
    QPushButton* CancelButton() const { return btnCancelWait; }
    QLabel* Label() const { return lblEnCours; }
    bool Waiting() const { return m_thread != nullptr; }
    // Escape: as "Annuler l'attente".
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void StatusThreadTerminated();

    QWidget* pnl;
    QLabel* lblEnCours;
    QPushButton* btnCancelWait;
    const TRunPause m_pause;
    std::unique_ptr<THXActionStatusThread> m_thread;
    bool m_cancelled = false;
    TAcsResult m_result;
};
