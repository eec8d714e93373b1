#include "forms/campaigndialogs/rundialogs/WaitActionFinished.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/MessageBoxes.h"
#include "common/messages/ServerMessageTable.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/protocol/ShownServerText.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

namespace {

const TLanguageStrings kCancelWait{u"Annuler l'attente", u"Cancel wait"};
const TLanguageStrings kPreparing{u"Action en cours de préparation...", u"Action is being prepared..."};
const TLanguageStrings kRunning{u"Action en cours d'exécution...", u"Action is running..."};
const TLanguageStrings kCommunicationError{
    u"Une erreur de communication avec le serveur est survenue. L'attente est annulée.",
    u"A server communication error occurred. Waiting canceled."};
const TLanguageStrings kRunError{u"Une erreur %d s'est produite", u"A %d error has occured"};
const TLanguageStrings kSeeWarnings{
    u"L'exécution a produit des avertissements. Voulez-vous consulter le log correspondant ?",
    u"Warnings occured while running action. Do you want to check the log ?"};
const TLanguageStrings kWarnings{u"Avertissements", u"Warnings"};

// The most characters of the run's own text the body of its error dialog
// shows; the whole text stays in the details.
constexpr qsizetype kShownReasonLength = 200;

// What the error dialog of a failed run says in its body: the program's text
// for the error code, or, for a code the program has no text for, the run's
// own reason (its first line), so that the body is never empty.
QString RunErrorMessage(qint32 code, const QString& runText)
{
    const QString known = GetServerErrorText(code);
    if (!known.isEmpty())
        return known;
    QString reason = runText.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0, QString::SectionSkipEmpty).trimmed();
    if (reason.size() > kShownReasonLength)
        reason = reason.left(kShownReasonLength - 3) + QStringLiteral("...");
    return reason;
}

constexpr int kFirstPauseMs = 1000;
constexpr int kPauseStepMs = 250;
constexpr int kLongestStep = 15;

} // namespace

THXActionStatusThread::THXActionStatusThread(const THxSession& session, qint64 execId, int extraFinishedState,
                                             TRunPause pause)
    : m_session(session.Clone()), m_execId(execId), m_extraFinishedState(extraFinishedState),
      m_pause(std::move(pause))
{
}

THXActionStatusThread::~THXActionStatusThread()
{
    Cancel();
    WaitEnded();
}

void THXActionStatusThread::WaitEnded()
{
    wait();
    // Pairs with the end mark of run(): what the thread wrote is visible
    // here also to the thread checker, which does not see inside Qt's wait.
    static_cast<void>(m_ended.load(std::memory_order_acquire));
}

void THXActionStatusThread::Cancel()
{
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_cancelled = true;
        m_cancelAsked.notify_all();
    }
    requestInterruption();
    m_session->Cancel();
}

bool THXActionStatusThread::Pause(int milliseconds)
{
    int wait = milliseconds;
    if (m_pause) {
        // The caller's pause says how it ends; a real wait only when asked.
        if (!m_pause(milliseconds))
            return false;
        wait = 0;
    }
    std::unique_lock<std::mutex> locker(m_lock);
    if (wait > 0)
        m_cancelAsked.wait_for(locker, std::chrono::milliseconds(wait), [this] { return m_cancelled; });
    return !m_cancelled;
}

void THXActionStatusThread::run()
{
    // Set once everything below is done, however run() returns.
    struct TEndMark {
        std::atomic<bool>& Ended;
        ~TEndMark() { Ended.store(true, std::memory_order_release); }
    } endMark{m_ended};
    m_last = TAcsResult();
    m_last.State = 1;
    if (!Pause(kFirstPauseMs))
        return;
    int step = 2;
    while (!isInterruptionRequested()) {
        THxCommandGetExeActionStatus status(m_execId);
        try {
            // Quietly: the busy cursor belongs to the GUI thread.
            status.Execute(m_session.get(), true);
        } catch (const std::exception& e) {
            m_failure = std::make_unique<THxResponse>(hxrERR, -1, QString::fromUtf8(e.what()));
            return;
        }
        if (!status.Succeeded()) {
            m_failure = status.Response ? status.Response->Clone() : std::make_unique<THxResponse>();
            return;
        }
        // A state that does not read counts as pending: the wait goes on
        // and the user may still stop it.
        TAcsResult read;
        status.GetResult(read);
        m_last = read;
        if (read.State == 3 || read.State == 5 || read.State == m_extraFinishedState)
            return;
        if (!Pause(step * 4 * kPauseStepMs))
            return;
        if (step < kLongestStep)
            ++step;
    }
}

TfrmHxWaitActionFinished::TfrmHxWaitActionFinished(QWidget* owner, TRunPause pause)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_pause(std::move(pause))
{
    setModal(true);
    setFixedSize(ScaleToScreenPPI(389), ScaleToScreenPPI(75));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without a border of its own, the box is drawn by its panel's frame.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    pnl = frame;
    pnl->setAutoFillBackground(true);
    outer->addWidget(pnl);
    auto* layout = new QVBoxLayout(pnl);
    lblEnCours = PlainLabel(pnl);
    QFont bold = lblEnCours->font();
    bold.setBold(true);
    lblEnCours->setFont(bold);
    lblEnCours->setAlignment(Qt::AlignCenter);
    btnCancelWait = new QPushButton(pnl);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancelWait);
    row->addStretch();
    layout->addWidget(lblEnCours);
    layout->addLayout(row);
    connect(btnCancelWait, &QPushButton::clicked, this, &TfrmHxWaitActionFinished::CancelWait);
}

// Torn down with its owner while a run is followed: the thread ends first.
TfrmHxWaitActionFinished::~TfrmHxWaitActionFinished()
{
    if (m_thread) {
        m_cancelled = true;
        m_thread->Cancel();
        m_thread->WaitEnded();
    }
}

int TfrmHxWaitActionFinished::StartWaiting(THxSession* session, bool waitForPreview, qint64 execId)
{
    m_cancelled = false;
    m_result = TAcsResult();
    pnl->setCursor(Qt::BusyCursor);
    btnCancelWait->setText(LangText(kCancelWait));
    lblEnCours->setText(LangText(waitForPreview ? kPreparing : kRunning));
    m_thread = std::make_unique<THXActionStatusThread>(*session, execId, waitForPreview ? 4 : 2, m_pause);
    // Queued to this box: the handler runs in the GUI thread, and never once
    // the box is gone.
    connect(m_thread.get(), &QThread::finished, this, &TfrmHxWaitActionFinished::StatusThreadTerminated,
            Qt::QueuedConnection);
    m_thread->start();
    return exec();
}

void TfrmHxWaitActionFinished::StatusThreadTerminated()
{
    if (!m_thread)
        return;
    m_thread->WaitEnded();
    const std::unique_ptr<THXActionStatusThread> thread = std::move(m_thread);
    if (m_cancelled) {
        done(QDialog::Rejected);
        return;
    }
    if (std::unique_ptr<THxResponse> failure = thread->TakeFailure()) {
        THxCommand::ShowResponseError(failure.get(), this);
        ErrorBoxLang(kCommunicationError);
        done(QDialog::Rejected);
        return;
    }
    m_result = thread->LastResult();
    done(QDialog::Accepted);
}

void TfrmHxWaitActionFinished::CancelWait()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    m_thread->Cancel();
}

// Escape and a close request act as "Annuler l'attente": only the thread's
// end closes the box.
void TfrmHxWaitActionFinished::reject()
{
    if (m_thread)
        CancelWait();
    else
        QDialog::reject();
}

void TfrmHxWaitActionFinished::closeEvent(QCloseEvent* e)
{
    if (m_thread) {
        CancelWait();
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmHxWaitActionFinished::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QWidget* owner = parentWidget())
        move(owner->window()->frameGeometry().center() - rect().center());
}

bool TfrmHxWaitActionFinished::WaitForAction(QWidget* owner, THxSession* session, qint64 execId,
                                             bool waitForPreview, TAcsResult& result,
                                             const TCampaignDialogs& dialogs, const TRunPause& pause)
{
    result = TAcsResult();
    if (!session)
        return false;
    int modal = QDialog::Rejected;
    TAcsResult final;
    {
        TfrmHxWaitActionFinished box(owner, pause);
        modal = box.StartWaiting(session, waitForPreview, execId);
        final = box.Result();
    }
    if (modal != QDialog::Accepted)
        return false;
    if (final.IsError()) {
        const QString details = ShownServerText(final.Text);
        ShowErrorWithLogDetails(RunErrorMessage(final.ErrorCode, details), details,
                                LangTextFmt(kRunError, final.ErrorCode));
        return false;
    }
    result = final;
    if (!final.HasWarning && !final.IsDiagnostic())
        return true;
    if (!final.IsDiagnostic() && WarningYesNoLang(kSeeWarnings) != IDYES)
        return true;
    const QString caption = final.IsDiagnostic() ? QStringLiteral("Diagnostic") : LangText(kWarnings);
    THxCommandViewActionLog log(execId);
    log.Execute(session, false);
    if (!log.Succeeded()) {
        log.ShowError(owner);
        return true;
    }
    const QString text = log.GetText();
    // A log that does not decode is an error, never "no warnings".
    if (!log.DecodeError.isEmpty()) {
        ErrorBox(log.DecodeError);
        return true;
    }
    dialogs.LogViewer.Require().ShowLog(owner, text, caption, true);
    return true;
}
