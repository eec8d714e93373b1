// The polling wait against the stateful fake server's polling runs (pauses
// shortened, the order of the requests asserted), and the polling history
// window: line count, log, deletions and the privilege gates.
#include "../lists/ListOpsFixture.h"
#include "../support/LanguagesAndResolutions.h"
#include "../support/ShownButtons.h"
#include "support/gui/ReadableWidgets.h"
#include "support/gui/ShownWindows.h"
#include "../support/WindowShots.h"

#include "forms/polling/ListPolling.h"
#include "forms/polling/PollerStatus.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/syscommands/HxCommandDoPolling.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

using namespace listops;
using TCodes = std::vector<qint32>;

// Ids of two runs the history must already list. SelectRun looks them up and fails the test when
// no row carries the id.
constexpr qint64 kRunOk = 700001;
constexpr qint64 kRunWarnings = 700002;

// Adds three things to the list fixture: a log viewer double, helpers that put runs and mails into
// the fake server, and a reader for the fields of recorded requests. A test marks the request log,
// acts, and then compares the codes sent since the mark.
class PollingTest : public ListOpsTest {
protected:
    // m_log has a default initializer, so it exists before this body runs. The dialogs and the
    // fixture share one double, which lets a test read what a window showed after that window is
    // gone.
    PollingTest() { m_dialogs->LogViewer = m_log; }
    void SetUp() override
    {
        ListOpsTest::SetUp();
        ProgramModule()->SetPollingPauses({1, 2, 1});
    }
    // Starts a run as the callers do; its id.
    qint64 StartPolling()
    {
        THxCommandDoPolling polling;
        polling.Execute(m_session.get(), true);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. After a
        // failure the id is still returned and the test goes on.
        EXPECT_TRUE(polling.Succeeded()) << polling.GetErrorText().toStdString();
        return polling.GetPollingId();
    }
    // A run already in `status`, with `log`.
    qint64 AddPolling(int status, const QString& log, int pollsLeft = 0)
    {
        // The run is written straight into the server's state, so no request is recorded for it.
        // The lambda returns the id that Insert gave, and WithState hands it on to the caller.
        // Both time stamps are filled whatever the status is, even for a run still in progress.
        return m_oracle.WithState([&](TFakeHxState& s) {
            QJsonObject p;
            p[QStringLiteral("StartTimeStamp")] = QStringLiteral("2026-12-01T10:00:00");
            p[QStringLiteral("EndTimeStamp")] = QStringLiteral("2026-12-01T10:01:00");
            p[QStringLiteral("Status")] = status;
            p[QStringLiteral("PollsLeft")] = pollsLeft;
            p[QStringLiteral("Log")] = log;
            return s.Insert(QStringLiteral("pollings"), p);
        });
    }
    void AddMail(qint64 questionnaire)
    {
        m_oracle.WithState([&](TFakeHxState& s) {
            QJsonObject mail;
            mail[QStringLiteral("QId")] = questionnaire;
            mail[QStringLiteral("EMail")] = QStringLiteral("nobody@demo.localhost");
            // The inbox is emptied first, so the run finds this mail and no other, and its log can
            // only speak of this questionnaire.
            s.Table(QStringLiteral("inbox")).clear();
            return s.Insert(QStringLiteral("inbox"), mail);
        });
    }
    // Counts from m_mark, so a caller sees only what was sent after its last MarkRequests, in the
    // order of sending. The result is empty when no such request went out; callers check the codes
    // before they take front().
    std::vector<QStringList> FieldsOf(qint32 code) const
    {
        std::vector<QStringList> found;
        const std::vector<TFakeRequest> requests = m_core.Requests();
        for (std::size_t i = m_mark; i < requests.size(); ++i)
            if (requests[i].Code == code)
                found.push_back(requests[i].Fields);
        return found;
    }

    std::shared_ptr<TLogViewerDouble> m_log = std::make_shared<TLogViewerDouble>();
};

// ---- the wait

TEST_F(PollingTest, TheWaitFollowsTheRunUntilItEndsAndShowsTheLogOfAnyEndButOk)
{
    // Prepare is a function because it must run when its case comes up, not when the table is
    // built: a scripted reply set too early would reach the cases before it. Code 16 is the status
    // request and 1079 the request for the log, so {16, 16, 16, 1079} means two replies in
    // progress, a third that ends the run, then the log.
    const struct {
        const char* Name;
        std::function<qint64()> Prepare;
        TCodes Codes;
        int Logs;
        const char* LogPart;
    } cases[] = {
        {"over at once", [this] { return AddPolling(0, QStringLiteral("done")); }, {16}, 0, ""},
        {"in progress twice, then in error",
         [this] {
             // The mail is put in place before the run starts; the log expected below names its
             // questionnaire, 4999.
             AddMail(4999);
             return StartPolling();
         },
         {16, 16, 16, 1079}, 1, "names no sent questionnaire (4999)"},
        // Scripted replies last: they stay for the cases after them.
        {"status that fails",
         [this] {
             // Only the status is scripted. The log request is still answered from the state, so a
             // wait that treats the failed status as a bad end finds "kept log" there.
             Script(16, QStringLiteral("ERR\t3001\tUnknown object"));
             return AddPolling(3, QStringLiteral("kept log"));
         },
         {16, 1079}, 1, "kept log"},
        // A status that is not a number reads as OK: the wait ends, no log.
        {"status x",
         [this] {
             // The stored run is in progress with 99 polls left and has a log. One status request
             // and no log therefore show that the wait followed the reply and not the stored run.
             Script(16, QStringLiteral("OK\tx"));
             return AddPolling(4, QStringLiteral("never shown"), 99);
         },
         {16}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_log->Calls = 0;
        // Prepare comes before the mark, because StartPolling sends a request of its own that must
        // not count among those of the wait.
        const qint64 id = c.Prepare();
        MarkRequests();
        // True also for the run in error and for the status that fails: the result tells that the
        // wait was not cancelled, not that the run went well.
        EXPECT_TRUE(TfrmHxPollerStatus::WaitForPolling(&m_owner, m_session.get(), id, *m_dialogs));
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // The status request carries the run's id and no session token.
        for (const QStringList& fields : FieldsOf(16))
            EXPECT_EQ(fields.value(1), QString::number(id));
        EXPECT_EQ(m_log->Calls, c.Logs);
        // The text is looked at only when a log was expected, since m_log keeps the text of the
        // case before. The wait passes no caption, unlike the history window, whose caption starts
        // with "Polling of ".
        if (c.Logs) {
            EXPECT_TRUE(m_log->Text.contains(QLatin1String(c.LogPart))) << m_log->Text.toStdString();
            EXPECT_TRUE(m_log->Caption.isEmpty());
            EXPECT_FALSE(m_log->WarningsOnly);
        }
    }
}

TEST_F(PollingTest, EveryWayOfCancellingEndsTheWaitFalseAndLeavesTheSessionUsable)
{
    const struct {
        const char* Name;
        std::function<void(TfrmHxPollerStatus&)> Cancel;
    } cases[] = {
        {"button", [](TfrmHxPollerStatus& box) { box.CancelButton()->click(); }},
        {"escape", [](TfrmHxPollerStatus& box) { box.reject(); }},
        {"close request", [](TfrmHxPollerStatus& box) { box.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_log->Calls = 0;
        // Status 4 is a run in progress. With a million polls left it cannot end by itself during
        // the test, so a wait that returns was ended by the cancel.
        const qint64 id = AddPolling(4, QStringLiteral("long run"), 1000000);
        bool stillShownAfterCancel = false;
        // The watch has to exist before the wait starts, because WaitForPolling does not return
        // until the box is gone. The callback cancels from inside that wait and reads the
        // visibility straight afterwards, before the wait can react.
        const TShownWindowWatch<TfrmHxPollerStatus> shown([&](TfrmHxPollerStatus& box) {
            c.Cancel(box);
            stillShownAfterCancel = box.isVisible();
        });
        MarkRequests();
        EXPECT_FALSE(TfrmHxPollerStatus::WaitForPolling(&m_owner, m_session.get(), id, *m_dialogs));
        // Only the thread's end closes the box.
        EXPECT_TRUE(stillShownAfterCancel);
        EXPECT_EQ(m_log->Calls, 0);
        // The number of status requests depends on when the cancel arrives, so any number passes,
        // even none. What must not appear is another code, above all 1079 for the log.
        for (const qint32 code : CodesSinceMark())
            EXPECT_EQ(code, 16);
        // The wait cancelled its own copy, never the caller's session.
        THxCommandListPolling list;
        // One line is enough here: the request only has to succeed on the session the caller
        // passed to the wait.
        list.Count = 1;
        list.Execute(m_session.get(), true);
        EXPECT_TRUE(list.Succeeded()) << list.GetErrorText().toStdString();
    }
}

TEST_F(PollingTest, TheBoxAsksTheUserToWaitAndTakesNoMarkup)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // The language is set before the box is built, so the texts checked are those it is
        // created with.
        Languages()->SetLanguage(language);
        TfrmHxPollerStatus box(&m_owner);
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Plain text makes the label show characters such as < and > as they are, where the
        // automatic format of Qt could take them for tags.
        EXPECT_EQ(box.Label()->textFormat(), Qt::PlainText);
        const bool french = language == lgFrench;
        EXPECT_EQ(box.CancelButton()->text(), french ? QStringLiteral("Annuler l'attente") : QStringLiteral("Cancel wait"));
        EXPECT_EQ(box.Label()->text(), french ? QStringLiteral("Polling en cours...") : QStringLiteral("Running polling..."));
        if (!french)
            SaveWindowShot(box, "HX_SHOTS", QStringLiteral("polling-wait.png"));
    }
}

TEST_F(PollingTest, ALogOfANegativeRunIsNeverAskedAndAFailedOneShowsTheError)
{
    MarkRequests();
    // A negative id ends the call before anything is sent, without an error and without opening
    // the viewer.
    ShowPollingLog(&m_owner, m_session.get(), -1, *m_dialogs);
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    ShowPollingLog(&m_owner, m_session.get(), 123456, *m_dialogs);
    // The mark was not renewed, so this list covers both calls. The single 1079 belongs to the
    // second one, for an id the server has no run for.
    EXPECT_EQ(CodesSinceMark(), TCodes{1079});
    EXPECT_EQ(m_log->Calls, 0);
    // The one error comes from the refused request. The viewer stays closed, so the user does not
    // get an empty log on top of it.
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
}

// ---- the history

TEST_F(PollingTest, TheHistoryListsTheRunsWithTheirStateAndCountInTheTitle)
{
    TfrmHxListPolling history(&m_owner, m_dialogs);
    // Prepare loads the list without showing the window; the title already holds the count
    // afterwards.
    ASSERT_TRUE(history.Prepare(m_session.get()));
    EXPECT_EQ(history.List()->Count(), 3);
    EXPECT_EQ(history.windowTitle(), QStringLiteral("Polling log: 3 line(s)"));
    const THxGridView& grid = *history.Grid();
    EXPECT_EQ(grid.View()->Value(0, 0).toString(), QStringLiteral("Error"));
    // The image index follows the state of the run, so three runs with different images show that
    // it is worked out for each record.
    EXPECT_EQ(history.Grid()->GetRecordImageIndex(0), 4);
    EXPECT_EQ(history.Grid()->GetRecordImageIndex(1), 6);
    EXPECT_EQ(history.Grid()->GetRecordImageIndex(2), 7);
    // The window stays open and is not prepared again. Title, cell texts, column captions and
    // action texts must all follow the language change by themselves.
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(history.windowTitle(), QStringLiteral("Historique du polling: 3 ligne(s)"));
    EXPECT_EQ(grid.View()->Value(0, 0).toString(), QStringLiteral("Erreur"));
    EXPECT_EQ(grid.View()->Column(1)->Caption, QStringLiteral("Début"));
    EXPECT_EQ(history.acPurgePolling->text(), QStringLiteral("Purger"));
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(history.acPurgePolling->text(), QStringLiteral("Empty"));
    SaveWindowShot(history, "HX_SHOTS", QStringLiteral("polling-history.png"));
}

// The window as it first shows, in both languages at 96 and 144 pixels per
// inch: its close button sits on the tool bar, not in the bar's overflow
// menu, and every column is as wide as its caption and texts need.
TEST_F(PollingTest, TheHistoryShowsItsCloseButtonAndWholeColumns)
{
    ForEachLanguageAndResolution([this](unsigned char, int, const QString& suffix) {
        TfrmHxListPolling history(&m_owner, m_dialogs);
        ASSERT_TRUE(history.Prepare(m_session.get()));
        history.show();
        // Lets the pending show and layout events run first. Before that the tool bar has not
        // decided which buttons fit, and the widths read below would not be the final ones.
        QCoreApplication::processEvents();
        // The available geometry leaves out task bars and panels, so a window no larger than this
        // can be shown whole.
        const QSize screen = history.screen()->availableGeometry().size();
        EXPECT_LE(history.width(), screen.width());
        EXPECT_LE(history.height(), screen.height());
        EXPECT_TRUE(ShowsOnItsBar(history, history.acClose));
        const THxGridView& grid = *history.Grid();
        for (int column = 0; column < grid.View()->ColumnCount(); ++column)
            EXPECT_GE(grid.Grid()->columnWidth(column), grid.View()->Column(column)->BestFitWidth()) << column;
        // The states whole beside their images.
        EXPECT_EQ(CutCells(history).join(u'\n').toStdString(), "");
        SaveWindowShot(history, "HX_SHOTS", QStringLiteral("polling-history-%1.png").arg(suffix));
    });
}

TEST_F(PollingTest, TheLineCountIsCappedAndATextThatIsNoNumberLoadsNothing)
{
    TfrmHxListPolling history(&m_owner, m_dialogs);
    ASSERT_TRUE(history.Prepare(m_session.get()));
    // Taken once, before the cases. It still holds after the case 20000, because that load brings
    // back the same runs and so the same count.
    const QString title = history.windowTitle();
    const struct {
        const char* Typed;
        TCodes Codes;
        const char* Sent;
        const char* Left;
        int Warnings;
    } cases[] = {
        {"20000", {1077}, "10000", "10000", 1},
        {"abc", {}, "", "abc", 0},
        {"", {}, "", "", 0},
        {"200", {1077}, "200", "200", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        m_env.Boxes->Boxes.clear();
        history.CountCombo()->setEditText(QString::fromLatin1(c.Typed));
        MarkRequests();
        history.LoadList();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // front() may be used only when a request was sent. Otherwise the vector is empty, and the
        // unchanged title shows instead that nothing was reloaded.
        if (!c.Codes.empty())
            EXPECT_EQ(FieldsOf(1077).front().last(), QLatin1String(c.Sent));
        else
            EXPECT_EQ(history.windowTitle(), title);
        EXPECT_EQ(history.CountCombo()->currentText(), QLatin1String(c.Left));
        EXPECT_EQ(m_env.Boxes->Boxes.size(), static_cast<std::size_t>(c.Warnings));
        if (c.Warnings)
            EXPECT_EQ(m_env.Boxes->Texts().front(),
                      QStringLiteral("The result is truncated because the number of lines requested is too large (> 10000)."));
    }
}

// Selects the row of run `id`.
void SelectRun(TfrmHxListPolling& history, qint64 id)
{
    // The run is searched by its id, so the tests do not depend on the order of the list or on
    // rows that went away after a deletion.
    for (int record = 0; record < history.List()->Count(); ++record) {
        if (history.List()->GetItem(record)->Id != id)
            continue;
        // The view is asked for the index of the record, since a record number is a position in
        // the list and not a model index.
        const QModelIndex row = history.Grid()->View()->IndexOfRecord(record);
        // Sets the current row and the selection in one step, as a click would. The actions of the
        // window are enabled from it.
        history.Grid()->Grid()->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    // Marks the test as failed but does not stop it; the caller goes on with the selection it had.
    ADD_FAILURE() << "no run " << id;
}

TEST_F(PollingTest, ViewLogDeleteAndPurgeSendTheRightRuns)
{
    TfrmHxListPolling history(&m_owner, m_dialogs);
    ASSERT_TRUE(history.Prepare(m_session.get()));
    // Without a selected row there is no run whose log could be asked for.
    EXPECT_FALSE(history.acViewLog->isEnabled());
    SelectRun(history, kRunWarnings);
    EXPECT_TRUE(history.acViewLog->isEnabled());
    EXPECT_TRUE(history.acDeletePolling->isEnabled());

    MarkRequests();
    history.acViewLog->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{1079});
    EXPECT_EQ(FieldsOf(1079).front().value(2), QString::number(kRunWarnings));
    // The viewer gets the log whole, the INFO line as well as the WARN line, and is not told to
    // show warnings only.
    EXPECT_EQ(m_log->Text, QStringLiteral("[2026-09-02 11:05:20]\t[WARN]\tWarning: answer 6004 refused (closed campaign)\n"
                                         "[2026-09-02 11:05:20]\t[INFO]\t1 mails read"));
    EXPECT_TRUE(m_log->Caption.startsWith(QStringLiteral("Polling of "))) << m_log->Caption.toStdString();
    EXPECT_FALSE(m_log->WarningsOnly);

    MarkRequests();
    history.acDeletePolling->trigger();
    // The deletion is followed by a reload of the list. The count of 2 below is thus what the
    // server still holds, not a row removed locally.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1078, 1077}));
    EXPECT_EQ(FieldsOf(1078).front().value(2), QString::number(kRunWarnings));
    EXPECT_EQ(history.List()->Count(), 2);
    // Deleting a single run asks no question, whereas the purge below does.
    EXPECT_TRUE(m_env.Boxes->Boxes.empty());

    const QString question = QStringLiteral("Are you sure you want to delete all polling log ?");
    // The boxes double answers No to the next question. The purge must then send nothing at all,
    // not even a reload.
    m_env.Boxes->Answers = {IDNO};
    MarkRequests();
    history.acPurgePolling->trigger();
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{question});

    m_env.Boxes->Answers = {IDYES};
    history.acPurgePolling->trigger();
    // The mark from before the refused purge still serves, as that one sent nothing. The one 1078
    // found is the confirmed purge, and its -1 in place of a run id stands for all runs.
    const std::vector<QStringList> purges = FieldsOf(1078);
    ASSERT_EQ(purges.size(), 1u);
    EXPECT_EQ(purges.front().value(2), QStringLiteral("-1"));
}

TEST_F(PollingTest, AUserWithoutPrivilegeSeesNeitherDeletionNorPurge)
{
    std::unique_ptr<THxSession> plain = Logon(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    ASSERT_TRUE(plain && plain->IsValid());
    // The same steps run for both users, so the only difference between the two passes is the
    // privilege of the session.
    for (THxSession* session : {m_session.get(), plain.get()}) {
        const bool privileged = session == m_session.get();
        SCOPED_TRACE(privileged);
        TfrmHxListPolling history(&m_owner, m_dialogs);
        ASSERT_TRUE(history.Prepare(session));
        // Both users see all three runs: the privilege gates the deletions and not the list.
        ASSERT_EQ(history.List()->Count(), 3) << m_env.Services->Errors.join(u'|').toStdString();
        // A run is selected first. A disabled delete action can then only come from the missing
        // privilege, not from an empty selection.
        SelectRun(history, kRunOk);
        EXPECT_EQ(history.acDeletePolling->isVisible(), privileged);
        EXPECT_EQ(history.acPurgePolling->isVisible(), privileged);
        EXPECT_EQ(history.acDeletePolling->isEnabled(), privileged);
        EXPECT_EQ(history.acPurgePolling->isEnabled(), privileged);
        if (privileged)
            continue;
        // Reached anyway (a shortcut), they send nothing.
        MarkRequests();
        history.DeletePolling();
        history.PurgePolling();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
    }
}

TEST_F(PollingTest, ARunWithAnEmptyTimeIsListedWithoutThatTimeAndTheOthersStay)
{
    // An empty time comes in two spellings, a self-closed element and a pair with nothing between.
    // The third run has both times and must not suffer from the other two.
    Script(1077, QStringLiteral("OK\t1\t<Pollings>"
                                "<Polling><Id>3</Id><StartTimeStamp>2026-12-01T10:00:00</StartTimeStamp>"
                                "<EndTimeStamp/><Status>4</Status></Polling>"
                                "<Polling><Id>2</Id><StartTimeStamp></StartTimeStamp>"
                                "<EndTimeStamp>2026-11-30T09:00:00</EndTimeStamp><Status>2</Status></Polling>"
                                "<Polling><Id>1</Id><StartTimeStamp>2026-11-29T08:00:00</StartTimeStamp>"
                                "<EndTimeStamp>2026-11-29T08:01:00</EndTimeStamp><Status>0</Status></Polling>"
                                "</Pollings>"));
    TfrmHxListPolling history(&m_owner, m_dialogs);
    ASSERT_TRUE(history.Prepare(m_session.get())) << m_env.Boxes->Texts().join(u'|').toStdString();
    EXPECT_EQ(history.windowTitle(), QStringLiteral("Polling log: 3 line(s)"));
    const THxGridView& grid = *history.Grid();
    ASSERT_EQ(grid.View()->RecordCount(), 3);
    // Column 0 is the state, column 1 the start and column 2 the end, by record number.
    const auto shown = [&grid](int record, int column) { return grid.View()->DisplayText(record, column); };
    EXPECT_EQ(shown(0, 0), QStringLiteral("In progress"));
    EXPECT_FALSE(shown(0, 1).isEmpty());
    EXPECT_EQ(shown(0, 2), QString());
    EXPECT_EQ(shown(1, 1), QString());
    EXPECT_FALSE(shown(1, 2).isEmpty());
    EXPECT_FALSE(shown(2, 1).isEmpty() || shown(2, 2).isEmpty());
    // An empty time is not an error: the user gets neither a box nor a message.
    EXPECT_TRUE(m_env.Boxes->Texts().isEmpty() && m_env.Services->Errors.isEmpty());
}

TEST_F(PollingTest, ARunInAStateWithoutALabelIsListedWithItsNumberAndNoImage)
{
    Script(1077, QStringLiteral("OK\t1\t<Pollings>"
                                "<Polling><Id>2</Id><StartTimeStamp>2026-11-30T09:00:00</StartTimeStamp>"
                                "<EndTimeStamp>2026-11-30T09:01:00</EndTimeStamp><Status>7</Status></Polling>"
                                "<Polling><Id>1</Id><StartTimeStamp>2026-11-29T08:00:00</StartTimeStamp>"
                                "<EndTimeStamp>2026-11-29T08:01:00</EndTimeStamp><Status>0</Status></Polling>"
                                "</Pollings>"));
    TfrmHxListPolling history(&m_owner, m_dialogs);
    ASSERT_TRUE(history.Prepare(m_session.get())) << m_env.Boxes->Texts().join(u'|').toStdString();
    auto& grid = *history.Grid();
    ASSERT_EQ(grid.View()->RecordCount(), 2);
    // State 7 has no label, so its number is shown instead, with -1 as the image index for none.
    // The run after it still gets its normal label.
    EXPECT_EQ(grid.View()->DisplayText(0, 0), QStringLiteral("7"));
    EXPECT_EQ(grid.GetRecordImageIndex(0), -1);
    EXPECT_EQ(grid.View()->DisplayText(1, 0), QStringLiteral("OK"));
    EXPECT_TRUE(m_env.Boxes->Texts().isEmpty() && m_env.Services->Errors.isEmpty());
}

TEST_F(PollingTest, WithoutSessionOrWhenTheListFailsTheWindowDoesNotOpen)
{
    TfrmHxListPolling history(&m_owner, m_dialogs);
    // Without a session the call returns 2 at once, the same result as for a list that fails to
    // load.
    EXPECT_EQ(history.Execute(nullptr), 2);
    const struct {
        const char* Reply;
        const char* Error;
    } cases[] = {
        {"ERR\t4242\tlist store down", nullptr},
        {"OK\t1\tnot xml at all", "Error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        Script(1077, QString::fromLatin1(c.Reply));
        TfrmHxListPolling failing(&m_owner, m_dialogs);
        EXPECT_EQ(failing.Execute(m_session.get()), 2);
        EXPECT_EQ(failing.Grid()->View()->RecordCount(), 0);
        EXPECT_EQ(failing.windowTitle(), QStringLiteral("Polling log: 0 line(s)"));
        // A failure can show up as a box or as a reported error. The two lists are added together,
        // so exactly one message is allowed, whichever way it took.
        const QStringList shown = m_env.Boxes->Texts() + m_env.Services->Errors;
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        if (c.Error)
            EXPECT_TRUE(shown.front().startsWith(QLatin1String(c.Error))) << shown.front().toStdString();
    }
}

} // namespace
