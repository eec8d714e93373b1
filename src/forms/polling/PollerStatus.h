#pragma once
// Following a polling run (one pass of the server over the answer mailbox)
// until the server reports its end: a worker thread that asks the run's state
// on a session copy of its own, and the small modal box shown meanwhile. The
// box closes only when the thread has ended, so the thread never outlives what
// it uses; a cancel ends the request in flight at once.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "hxclient/commands/HxSession.h"

#include <QDialog>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class QLabel;
class QPushButton;

class THXPollerStatusThread : public QThread {
public:
    // Runs on a clone of `session`: cancelling the clone ends the thread's
    // request without closing the caller's session.
    THXPollerStatusThread(const THxSession& session, qint64 pollingId);
    // Cancels and waits first.
    ~THXPollerStatusThread() override;

    // The pauses: `firstMs` before the first request, then `steps` waits of
    // `stepMs` between two requests (500 ms, 8 x 500 ms). Set before start().
    void SetPeriod(int firstMs, int steps, int stepMs);
    // Asks the thread to end and ends a request waiting on the network; does
    // not wait.
    void Cancel();
    // The last state read; 4 until a request told otherwise. Read it once the
    // thread has finished.
    std::uint8_t State() const { return m_state.load(); }
    qint64 PollingId() const { return m_pollingId; }

protected:
    void run() override;

private:
    // False when a cancel came during the pause.
    bool Pause(int steps, int stepMs);

    std::unique_ptr<THxSession> m_session;
    const qint64 m_pollingId;
    std::atomic<std::uint8_t> m_state{4};
    int m_firstMs = 500;
    int m_steps = 8;
    int m_stepMs = 500;
    QMutex m_lock;
    QWaitCondition m_cancelAsked;
    bool m_cancelled = false;
};

class TfrmHxPollerStatus : public QDialog {
public:
    explicit TfrmHxPollerStatus(QWidget* owner = nullptr);
    // Cancels a running thread and waits for it.
    ~TfrmHxPollerStatus() override;

    // Waits for run `pollingId` in the modal box; when it ended by itself in
    // a state other than OK, shows the run's log. True when the run ended by
    // itself (whatever its state), false when the user cancelled the wait.
    static bool WaitForPolling(QWidget* owner, THxSession* session, qint64 pollingId, const TCampaignDialogs& dialogs);

    // Starts the thread (its pauses the program module's, the built-in ones
    // without a module) and runs the box modally; its modal result.
    int Run(THxSession* session, qint64 pollingId);
    // "Annuler l'attente": raises the cancel; the box stays until the thread ends.
    void CancelWait();
    bool Cancelled() const { return m_cancelled; }
    std::uint8_t FinalState() const { return m_finalState; }
    QPushButton* CancelButton() const { return btnCancelWait; }
    QLabel* Label() const { return lblInfo; }
    // Escape: as "Annuler l'attente".
    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ThreadTerminated();

    QLabel* lblInfo;
    QPushButton* btnCancelWait;
    std::unique_ptr<THXPollerStatusThread> m_thread;
    bool m_cancelled = false;
    std::uint8_t m_finalState = 0;
};

// The log of run `pollingId` (ViewPolling) in the log viewer, every entry;
// nothing for a negative id; the command's error when it failed. `caption`
// is the viewer's title (none by default).
void ShowPollingLog(QWidget* owner, THxSession* session, qint64 pollingId, const TCampaignDialogs& dialogs,
                    const QString& caption = {});
