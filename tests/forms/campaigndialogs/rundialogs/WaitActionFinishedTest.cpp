// The wait box of an action run against the stateful fake server's run
// timelines: the requests it sends and the pauses it asks between them (in
// order, never timed), how it ends (by the run, by a cancel, by a failed
// request) and what it reports afterwards.
#include "RunDialogsFixture.h"

#include "../../support/WindowShots.h"

#include "common/gui/ErrorWithLogDetails.h"
#include "common/gui/ErrorWithLogDetailsPresenter.h"
#include "common/messages/ErrorDialogPresenter.h"
#include "common/messages/ServerMessageTable.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/protocol/ShownServerText.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using namespace rundialogs;

class RecordingErrorDialogs : public IErrorDialogPresenter {
public:
    void ShowError(const QString& message, const QString& details, const QString& caption, QObject*) override
    {
        Shown.push_back({message, details, caption});
    }
    std::vector<QStringList> Shown;
};

class WaitActionFinishedTest : public RunDialogsTest {
protected:
    WaitActionFinishedTest()
    {
        // Runs the worker's requests on the GUI thread, also inside the box's
        // modal loop.
        QObject::connect(&m_poll, &QTimer::timeout, [this] { RunHandedOver(); });
        m_poll.start(1);
    }
    // The box shown for the current wait (set on the GUI thread).
    void KeepBox()
    {
        OnWaitBoxShown([this](TfrmHxWaitActionFinished& box) { m_box = &box; });
    }
    // Runs `act` on the shown box from the GUI thread while the worker
    // thread waits for it. The hand-over uses a standard mutex and condition
    // that the thread checker sees, not a blocking queued call, whose own
    // synchronisation lies inside the Qt library where it does not look.
    void OnBox(const std::function<void(TfrmHxWaitActionFinished&)>& act)
    {
        std::unique_lock<std::mutex> lock(m_handOverLock);
        m_handedOver = act;
        m_handedOverDone.wait(lock, [this] { return !m_handedOver; });
    }
    void RunHandedOver()
    {
        std::function<void(TfrmHxWaitActionFinished&)> act;
        {
            std::lock_guard<std::mutex> lock(m_handOverLock);
            act = m_handedOver;
        }
        if (!act)
            return;
        if (m_box)
            act(*m_box);
        {
            std::lock_guard<std::mutex> lock(m_handOverLock);
            m_handedOver = nullptr;
        }
        m_handedOverDone.notify_all();
    }

    std::mutex m_handOverLock;
    std::condition_variable m_handedOverDone;
    std::function<void(TfrmHxWaitActionFinished&)> m_handedOver;
    QPointer<TfrmHxWaitActionFinished> m_box;
    // Last, so that it stops first.
    QTimer m_poll;
};

TEST_F(WaitActionFinishedTest, TheRunIsPolledAfterOneSecondThenAtGrowingIntervalsUntilItsEnd)
{
    QJsonArray longRun;
    for (int i = 0; i < 17; ++i)
        longRun.append(1);
    longRun.append(2);
    std::vector<int> growing{1000};
    for (int s = 2; s <= 15; ++s)
        growing.push_back(s * 1000);
    growing.insert(growing.end(), {15000, 15000, 15000});

    const struct {
        const char* Name;
        QJsonArray Timeline;
        bool Preview;
        int Requests;
        std::vector<int> Pauses;
        int Final;
    } cases[] = {
        {"done at the first poll", {2}, false, 1, {1000}, 2},
        {"a preview run stops when prepared", {1, 4, 2}, true, 2, {1000, 2000}, 4},
        {"without the flag it goes on to its end", {1, 4, 2}, false, 3, {1000, 2000, 3000}, 2},
        {"a diagnostic run ends in 5 either way", {0, 1, 5}, false, 3, {1000, 2000, 3000}, 5},
        {"2, 3, ... 15 s, then every 15 s", longRun, false, 18, growing, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const qint64 run = AddTimeline(c.Timeline);
        TAcsResult result;
        EXPECT_TRUE(Wait(run, c.Preview, result));
        EXPECT_EQ(result.State, c.Final);
        TCodes expected(static_cast<std::size_t>(c.Requests), 1053);
        if (c.Final == 5)
            expected.push_back(1052);
        EXPECT_EQ(CodesSinceMark(), expected);
        EXPECT_EQ(Pauses(), c.Pauses);
        EXPECT_EQ(RequestSinceMark(1053).Fields.value(2), QString::number(run));
    }
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

TEST_F(WaitActionFinishedTest, TheBoxSaysWhatItWaitsForInTheInterfaceLanguage)
{
    const struct {
        unsigned char Language;
        bool Preview;
        const char* Label;
        const char* Button;
    } cases[] = {
        {lgFrench, false, "Action en cours d'exécution...", "Annuler l'attente"},
        {lgFrench, true, "Action en cours de préparation...", "Annuler l'attente"},
        {lgEnglish, false, "Action is running...", "Cancel wait"},
        {lgEnglish, true, "Action is being prepared...", "Cancel wait"},
    };
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        QString label, button;
        bool frameless = false;
        OnWaitBoxShown([&](TfrmHxWaitActionFinished& box) {
            label = box.Label()->text();
            button = box.CancelButton()->text();
            frameless = box.windowFlags().testFlag(Qt::FramelessWindowHint);
        });
        TAcsResult result;
        Wait(AddTimeline({c.Preview ? 4 : 2}), c.Preview, result);
        EXPECT_EQ(label, QString::fromUtf8(c.Label));
        EXPECT_EQ(button, QString::fromUtf8(c.Button));
        EXPECT_TRUE(frameless);
    }
    Languages()->SetLanguage(lgEnglish);
}

// Cancel, Escape and a close request all stop the wait during a pause: the
// thread ends there, without another request, and the result stays empty.
TEST_F(WaitActionFinishedTest, CancelEscapeOrACloseRequestDuringAPauseEndTheWait)
{
    const struct {
        const char* Name;
        std::function<void(TfrmHxWaitActionFinished&)> Act;
    } ways[] = {
        {"Cancel wait", [](TfrmHxWaitActionFinished& box) { box.CancelButton()->click(); }},
        {"Escape",
         [](TfrmHxWaitActionFinished& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&box, &escape);
         }},
        {"close request", [](TfrmHxWaitActionFinished& box) { box.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        KeepBox();
        // Seen while the thread is held in its pause: the box stays until
        // the thread has ended.
        bool stayed = false;
        m_onPause = [this, &way, &stayed](int ms) {
            if (ms == 3000)
                OnBox([&way, &stayed](TfrmHxWaitActionFinished& box) {
                    way.Act(box);
                    stayed = box.isVisible() && box.Waiting();
                });
            return true;
        };
        TAcsResult result;
        result.State = 99;
        EXPECT_FALSE(Wait(AddTimeline({1, 1, 1, 2}), false, result));
        EXPECT_EQ(result.State, 0);
        EXPECT_EQ(CodesSinceMark(), (TCodes{1053, 1053}));
        EXPECT_EQ(Pauses(), (std::vector<int>{1000, 2000, 3000}));
        EXPECT_TRUE(stayed);
        m_onPause = {};
    }
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

// A status request the server does not answer is ended by the cancel; the
// caller's session is not cancelled with it.
TEST_F(WaitActionFinishedTest, ACancelEndsAStatusRequestUnderWayAndTheSessionGoesOn)
{
    std::atomic<bool> arrived{false};
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<QSemaphore>();
    m_core.SetHandler(1053, [&arrived, release, answered](const TFakeRequest&) {
        arrived = true;
        release->tryAcquire(1, 8000);
        *answered = true;
        return QStringLiteral("OK\t2\t0\t0\t");
    });
    OnWaitBoxShown([&arrived](TfrmHxWaitActionFinished& box) {
        auto* poll = new QTimer(&box);
        QObject::connect(poll, &QTimer::timeout, &box, [poll, &box, &arrived] {
            if (arrived) {
                poll->stop();
                box.CancelButton()->click();
            }
        });
        poll->start(5);
    });
    const qint64 run = AddTimeline({2});
    TAcsResult result;
    EXPECT_FALSE(Wait(run, false, result));
    // The wait ended while the server still held the request.
    EXPECT_FALSE(*answered);
    release->release();
    EXPECT_TRUE(arrived);
    EXPECT_EQ(Pauses(), (std::vector<int>{1000}));
    // Neither the failed request nor the communication error is shown.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    EXPECT_EQ(m_env.Services->Errors, QStringList());

    THxCommandViewActionLog log(run);
    log.Execute(m_session.get(), true);
    EXPECT_TRUE(log.Succeeded()) << log.GetErrorText().toStdString();
}

// A box torn down with its owner while it waits ends its thread first.
TEST_F(WaitActionFinishedTest, ABoxDestroyedWhileWaitingEndsItsThreadFirst)
{
    auto owner = std::make_unique<QWidget>();
    auto* box = new TfrmHxWaitActionFinished(owner.get());
    m_onPause = [](int) { return true; };
    QTimer::singleShot(0, box, [&owner] { owner.reset(); });
    const qint64 run = AddTimeline({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2});
    MarkRequests();
    QPointer<TfrmHxWaitActionFinished> watched(box);
    box->StartWaiting(m_session.get(), false, run);
    EXPECT_TRUE(watched.isNull());
    EXPECT_FALSE(owner);
}

// Status payloads that do not read are a pending run: the box waits on and
// the user may stop it.
TEST_F(WaitActionFinishedTest, AStatusThatDoesNotReadCountsAsPendingUntilTheUserStops)
{
    const QString payloads[] = {QString(), QStringLiteral("2"), QString(5000, u'x'), QStringLiteral("2\tx\t0\t")};
    for (const QString& payload : payloads) {
        SCOPED_TRACE(payload.left(10).toStdString());
        Script(1053, QStringLiteral("OK\t") + payload);
        KeepBox();
        m_onPause = [this](int ms) {
            if (ms == 3000)
                OnBox([](TfrmHxWaitActionFinished& box) { box.CancelButton()->click(); });
            return true;
        };
        TAcsResult result;
        EXPECT_FALSE(Wait(AddTimeline({2}), false, result));
        EXPECT_EQ(CodesSinceMark(), (TCodes{1053, 1053}));
        m_onPause = {};
    }
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

TEST_F(WaitActionFinishedTest, AFailedStatusRequestIsShownAndTheWaitCountsAsCancelled)
{
    const struct {
        unsigned char Language;
        const char* Text;
    } cases[] = {
        {lgFrench, "Une erreur de communication avec le serveur est survenue. L'attente est annulée."},
        {lgEnglish, "A server communication error occurred. Waiting canceled."},
    };
    Script(1053, QStringLiteral("ERR\t3001\tno such run"));
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        TAcsResult result;
        EXPECT_FALSE(Wait(AddTimeline({2}), false, result));
        EXPECT_EQ(m_env.Services->Errors.size(), 1);
        EXPECT_TRUE(m_env.Services->Errors.value(0).contains(QStringLiteral("no such run")));
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Text)});
        EXPECT_EQ(Count(1052), 0);
    }
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(WaitActionFinishedTest, ARunInErrorShowsItsCodeAndLogAndNeverAsksAboutWarnings)
{
    auto dialogs = std::make_shared<RecordingErrorDialogs>();
    SetErrorDialogPresenter(dialogs);
    const struct {
        unsigned char Language;
        const char* Caption;
    } cases[] = {{lgFrench, "Une erreur 42 s'est produite"}, {lgEnglish, "A 42 error has occured"}};
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        dialogs->Shown.clear();
        QJsonObject failed;
        failed[QStringLiteral("ErrorCode")] = 42;
        failed[QStringLiteral("ErrorText")] = QStringLiteral("<b>table locked</b>\x1b[2J") + QString(10000, u'x');
        failed[QStringLiteral("HasWarning")] = true;
        TAcsResult result;
        EXPECT_FALSE(Wait(AddTimeline({1, 3}, failed), false, result));
        EXPECT_EQ(result.State, 0);
        ASSERT_EQ(dialogs->Shown.size(), 1u);
        // The run's text as every outside text is shown: escaped and cut.
        // The program has no text of its own for the code: the body says the
        // run's reason, short, and the details hold it whole.
        ASSERT_EQ(GetServerErrorText(42), QString());
        EXPECT_TRUE(dialogs->Shown[0].value(0).startsWith(QStringLiteral("<b>table locked</b>\\x1B[2Jxxx")))
            << dialogs->Shown[0].value(0).left(40).toStdString();
        EXPECT_EQ(dialogs->Shown[0].value(0).size(), 200);
        EXPECT_TRUE(dialogs->Shown[0].value(0).endsWith(QStringLiteral("x...")));
        EXPECT_TRUE(dialogs->Shown[0].value(1).startsWith(QStringLiteral("<b>table locked</b>\\x1B[2J")))
            << dialogs->Shown[0].value(1).left(40).toStdString();
        EXPECT_LE(dialogs->Shown[0].value(1).size(), MaxShownServerText);
        EXPECT_EQ(dialogs->Shown[0].value(2), QString::fromUtf8(c.Caption));
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
        EXPECT_EQ(Count(1052), 0);
    }
    SetErrorDialogPresenter(m_env.ErrorDialogs);
    Languages()->SetLanguage(lgEnglish);
}

// The error dialog itself: the run's reason in its body, above the buttons
// (pictured in both languages with the details open).
TEST_F(WaitActionFinishedTest, TheErrorDialogOfAFailedRunSaysWhyInItsBody)
{
    SetErrorDialogPresenter(std::make_shared<TErrorWithLogDetailsPresenter>());
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        const QString suffix = language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en");
        QJsonObject failed;
        failed[QStringLiteral("ErrorCode")] = 5003;
        failed[QStringLiteral("ErrorText")] = QStringLiteral("No campaign is open for 31/12/2026\rE01 was not sent");
        QString body;
        // The wait box is modal too: only the error dialog is answered.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* error = dynamic_cast<TfrmErrorWithLogDetails*>(QApplication::activeModalWidget());
            if (!error)
                return;
            poll.stop();
            body = error->lblMsg->isVisible() ? error->lblMsg->text() : QString();
            EXPECT_LT(error->lblMsg->geometry().bottom(), error->btnOK->y());
            EXPECT_EQ(error->btnDetails->text(), DetailsButtonText(false));
            error->btnDetailsClick();
            SaveWindowShot(*error, "HX_RUN_DIALOG_SHOTS", QStringLiteral("run-error-%1.png").arg(suffix));
            error->accept();
        });
        poll.start(10);
        TAcsResult result;
        EXPECT_FALSE(Wait(AddTimeline({1, 3}, failed), false, result));
        EXPECT_EQ(body, QStringLiteral("No campaign is open for 31/12/2026"));
    }
    SetErrorDialogPresenter(m_env.ErrorDialogs);
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(WaitActionFinishedTest, WarningsAskBeforeTheLogAndADiagnosticRunShowsItsLogAtOnce)
{
    const QString log = QStringLiteral("[2026-11-20 09:00:00]\t[INFO]\tstarted\n[2026-11-20 09:00:01]\t[WARN]\tno mail");
    QJsonObject warned;
    warned[QStringLiteral("HasWarning")] = true;
    warned[QStringLiteral("Log")] = log;
    const struct {
        const char* Name;
        unsigned char Language;
        int Final;
        int Answer;
        bool Asked;
        bool LogShown;
        const char* Caption;
    } cases[] = {
        {"warnings, No", lgEnglish, 2, IDNO, true, false, ""},
        {"warnings, Yes", lgEnglish, 2, IDYES, true, true, "Warnings"},
        {"avertissements, Oui", lgFrench, 2, IDYES, true, true, "Avertissements"},
        {"diagnostic", lgEnglish, 5, IDNO, false, true, "Diagnostic"},
        {"diagnostic en français", lgFrench, 5, IDNO, false, true, "Diagnostic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Languages()->SetLanguage(c.Language);
        m_env.Boxes->Boxes.clear();
        m_env.Boxes->Answers = {c.Answer};
        m_log->Calls = 0;
        TAcsResult result;
        EXPECT_TRUE(Wait(AddTimeline({c.Final}, warned), false, result));
        EXPECT_EQ(result.State, c.Final);
        EXPECT_TRUE(result.HasWarning);
        const QString question = c.Language == lgFrench
            ? QStringLiteral("L'exécution a produit des avertissements. Voulez-vous consulter le log correspondant ?")
            : QStringLiteral("Warnings occured while running action. Do you want to check the log ?");
        EXPECT_EQ(m_env.Boxes->Texts(), c.Asked ? QStringList{question} : QStringList());
        EXPECT_EQ(Count(1052), c.LogShown ? 1 : 0);
        ASSERT_EQ(m_log->Calls, c.LogShown ? 1 : 0);
        if (c.LogShown) {
            EXPECT_EQ(m_log->Text, log);
            EXPECT_EQ(m_log->Caption, QString::fromUtf8(c.Caption));
            EXPECT_TRUE(m_log->WarningsOnly);
        }
        m_env.Boxes->Answers.clear();
    }
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(WaitActionFinishedTest, AFailedLogRequestIsShownAndTheRunStillSucceeds)
{
    QJsonObject warned;
    warned[QStringLiteral("HasWarning")] = true;
    Script(1052, QStringLiteral("ERR\t10008\tno right"));
    TAcsResult result;
    EXPECT_TRUE(Wait(AddTimeline({5}, warned), false, result));
    EXPECT_EQ(m_log->Calls, 0);
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
}

} // namespace
