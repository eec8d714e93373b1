/*
 * Watches one polling run on the server behind a small modal box, then shows its log when the run
 * did not end in state 0. A worker thread asks for the status on a session clone until the state
 * leaves 4, a request fails or the wait is cancelled. Its queued finished signal brings control
 * back to the GUI thread, where ThreadTerminated takes the state, frees the thread and closes the
 * box. Cancelling only asks the thread to stop, so the box stays until it has.
 */
#include "forms/polling/PollerStatus.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/syscommands/HxCommandPollerStatusEx.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const TLanguageStrings kCancelWait{u"Annuler l'attente", u"Cancel wait"};
const TLanguageStrings kRunning{u"Polling en cours...", u"Running polling..."};

} // namespace

THXPollerStatusThread::THXPollerStatusThread(const THxSession& session, qint64 pollingId)
    : m_session(session.Clone()), m_pollingId(pollingId)
{
}

// A QThread must not be destroyed while it runs; calling Cancel first keeps the wait short.
THXPollerStatusThread::~THXPollerStatusThread()
{
    Cancel();
    wait();
}

// Call before start, since run reads these values without the lock. Requests are steps times
// stepMs apart: 10 steps of 500 ms make 5 seconds.
void THXPollerStatusThread::SetPeriod(int firstMs, int steps, int stepMs)
{
    m_firstMs = firstMs;
    m_steps = steps;
    m_stepMs = stepMs;
}

void THXPollerStatusThread::Cancel()
{
    {
        // The flag is set under the lock so that Pause cannot miss the wake-up between its test
        // and its wait.
        QMutexLocker locker(&m_lock);
        m_cancelled = true;
        m_cancelAsked.wakeAll();
    }
    requestInterruption();
    m_session->Cancel();
}

bool THXPollerStatusThread::Pause(int steps, int stepMs)
{
    QMutexLocker locker(&m_lock);
    for (int step = 0; step < steps && !m_cancelled; ++step)
        m_cancelAsked.wait(&m_lock, static_cast<unsigned long>(stepMs));
    return !m_cancelled;
}

void THXPollerStatusThread::run()
{
    // 4 means still running and stays when a request fails, so WaitForPolling then shows the log
    // as for any nonzero state.
    m_state = 4;
    if (!Pause(1, m_firstMs))
        return;
    while (!isInterruptionRequested()) {
        THxCommandPollerStatusEx status(m_pollingId);
        try {
            // Quietly: the busy cursor belongs to the GUI thread.
            status.Execute(m_session.get(), true);
        } catch (const std::exception&) {
            // An exception leaving run would terminate the program.
            return;
        }
        if (!status.Succeeded())
            return;
        m_state = status.GetStatus();
        if (m_state != 4)
            return;
        if (!Pause(m_steps, m_stepMs))
            return;
    }
}

TfrmHxPollerStatus::TfrmHxPollerStatus(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    setFixedSize(ScaleToScreenPPI(389), ScaleToScreenPPI(75));
    auto* layout = new QVBoxLayout(this);
    lblInfo = PlainLabel(this);
    lblInfo->setAlignment(Qt::AlignCenter);
    btnCancelWait = new QPushButton(this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancelWait);
    row->addStretch();
    layout->addWidget(lblInfo);
    layout->addLayout(row);
    btnCancelWait->setText(LangText(kCancelWait));
    lblInfo->setText(LangText(kRunning));
    GuardedConnect(btnCancelWait, &QPushButton::clicked, this, [this] { CancelWait(); });
}

TfrmHxPollerStatus::~TfrmHxPollerStatus()
{
    if (m_thread) {
        m_cancelled = true;
        m_thread->Cancel();
        m_thread->wait();
    }
}

int TfrmHxPollerStatus::Run(THxSession* session, qint64 pollingId)
{
    m_finalState = 0;
    m_cancelled = false;
    setCursor(Qt::BusyCursor);
    m_thread = std::make_unique<THXPollerStatusThread>(*session, pollingId);
    const TOmbPollingPauses pauses = ProgramModule() ? ProgramModule()->PollingPauses() : TOmbPollingPauses{};
    m_thread->SetPeriod(pauses.FirstMs, pauses.Steps, pauses.StepMs);
    // Queued to this box: the handler runs in the GUI thread, and never once
    // the box is gone.
    GuardedConnect(m_thread.get(), &QThread::finished, this, [this] { ThreadTerminated(); }, Qt::QueuedConnection);
    m_thread->start();
    // If the thread ends before this loop starts, its queued signal waits and is handled here.
    return exec();
}

void TfrmHxPollerStatus::ThreadTerminated()
{
    if (!m_thread)
        return;
    // The finished signal is emitted while the thread is still ending, so it is joined before
    // being freed.
    m_thread->wait();
    if (!m_cancelled)
        m_finalState = m_thread->State();
    // Cleared before done so that a close event is no longer taken for a cancel.
    m_thread.reset();
    done(m_cancelled ? 2 : 1);
}

void TfrmHxPollerStatus::CancelWait()
{
    if (!m_thread)
        return;
    // Decides the result even when the run ends at the same moment: ThreadTerminated then returns
    // 2 and the final state stays 0.
    m_cancelled = true;
    m_thread->Cancel();
}

// Escape and a close request act as "Annuler l'attente": only the thread's
// end closes the box.
void TfrmHxPollerStatus::reject()
{
    CancelWait();
}

void TfrmHxPollerStatus::closeEvent(QCloseEvent* e)
{
    if (m_thread) {
        CancelWait();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// With the owner centred at (800, 500), a box of 389 by 75 has its own centre at (194, 37) and
// moves to (606, 463).
void TfrmHxPollerStatus::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
}

bool TfrmHxPollerStatus::WaitForPolling(QWidget* owner, THxSession* session, qint64 pollingId,
                                        const TCampaignDialogs& dialogs)
{
    if (!session)
        return false;
    int result = 0;
    std::uint8_t state = 0;
    {
        // The block destroys the box before the log viewer opens.
        TfrmHxPollerStatus box(owner);
        result = box.Run(session, pollingId);
        state = box.FinalState();
    }
    if (result != 1)
        return false;
    if (state != 0)
        ShowPollingLog(owner, session, pollingId, dialogs);
    return true;
}

void ShowPollingLog(QWidget* owner, THxSession* session, qint64 pollingId, const TCampaignDialogs& dialogs,
                    const QString& caption)
{
    if (pollingId < 0 || !session)
        return;
    THxCommandViewPolling view(pollingId);
    view.Execute(session, false);
    if (!view.Succeeded()) {
        view.ShowError(owner);
        return;
    }
    const QString log = view.GetText();
    // A log that does not decode is an error, never an empty log.
    if (!view.DecodeError.isEmpty()) {
        ErrorBox(view.DecodeError);
        return;
    }
    dialogs.LogViewer.Require().ShowLog(owner, log, caption, false);
}
