// The history tab's operations against the stateful fake server with the
// demo data (and runs added to it in the states the demo lacks): deletions
// with their refusals, the view by state, the log, the preview and the error
// window.
#include "../ListOpsFixture.h"

#include "forms/history/ViewErrorForm.h"

#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace listops;
using TCodes = std::vector<qint32>;

// The demo's runs used below.
constexpr qint64 kCompletedLaunch = 900001;
constexpr qint64 kCompletedReminder = 900002;
constexpr qint64 kDiagnosticIntegration = 900004;
// The error window and log tests rely on this run's error 5002 and its text.
constexpr qint64 kSqlInError = 900005;

class HistoryListOpsTest : public ListOpsTest {
protected:
    // The doubles have their own initialisers and so exist before this body runs. Putting them in
    // the shared dialog slots lets the tests read what a preview or log window would have been
    // given.
    HistoryListOpsTest()
    {
        m_dialogs->ActionPreview = m_preview;
        m_dialogs->LogViewer = m_log;
    }
    // Call it after AddRun, so that the added runs are among the loaded rows. Tests may check
    // CodesSinceMark straight afterwards: the requests of the load itself are not counted.
    THxHistoriqueGridView& LoadHistory() { return Load<THxHistoriqueGridView>(); }

    int RecordOfRun(const THxHistoriqueGridView& list, qint64 id) const
    {
        // Gives -1 for a run that is not listed, which the deletion test uses to see that a run is
        // gone.
        for (int record = 0; record < list.ExecItems().Count(); ++record)
            if (list.ExecItems().GetItem(record)->Id == id)
                return record;
        return -1;
    }
    void SelectRuns(THxHistoriqueGridView& list, const std::vector<qint64>& ids)
    {
        // The first id replaces the selection and the later ones extend it: for three ids the last
        // argument is false, true, true.
        for (std::size_t i = 0; i < ids.size(); ++i)
            SelectRecord(list, RecordOfRun(list, ids[i]), i > 0);
    }
    // The ids of the "Item" elements of a deletion request's document.
    static QStringList ItemIds(const QString& xml)
    {
        QStringList ids;
        // With two items, 7 and 8, the split gives three parts. The first is the text before any
        // item and is dropped; the others are cut at the closing tag, leaving "7" and "8".
        for (const QString& part : xml.split(QStringLiteral("<Item>")).mid(1))
            ids << part.section(QStringLiteral("</Item>"), 0, 0);
        return ids;
    }
    // A run of the demo's launch with the documents of its three entities.
    qint64 AddLaunchRun(int state, const QJsonObject& more = {})
    {
        // Works on a copy of the caller's extras; the entities and the document name set here
        // replace entries of the same name.
        QJsonObject extra = more;
        extra[QStringLiteral("Entities")] = QJsonArray{QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E03")};
        extra[QStringLiteral("BlobName")] = QStringLiteral("budget.qstx");
        // Only a prepared run is marked as pending; a diagnostic one has the same documents
        // without the mark.
        if (state == aesPrepared)
            extra[QStringLiteral("Pending")] = true;
        return AddRun(301, state, extra);
    }

    std::shared_ptr<TPreviewDouble> m_preview = std::make_shared<TPreviewDouble>();
    std::shared_ptr<TLogViewerDouble> m_log = std::make_shared<TLogViewerDouble>();
};

// ---- deletion

TEST_F(HistoryListOpsTest, ASelectionHoldingAPendingOrRunningRunDeletesNothing)
{
    const qint64 pending = AddRun(304, aesPending);
    const qint64 running = AddRun(304, aesInProgress);
    for (qint64 busy : {pending, running}) {
        SCOPED_TRACE(busy);
        THxHistoriqueGridView& list = LoadHistory();
        m_env.Boxes->Boxes.clear();
        // Two runs that could be deleted on their own are selected with the busy one, to show that
        // a single busy row blocks the whole selection and not just itself.
        SelectRuns(list, {kCompletedLaunch, kCompletedReminder, busy});
        list.DeleteItem();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        EXPECT_EQ(m_env.Boxes->Texts(),
                  QStringList{QStringLiteral("Unable to delete the selected rows: \rThe selection contains rows whose "
                                             "actions are \"Pending\" or \"In progress\".")});
        // The demo's seven runs plus the two added above: nothing was deleted.
        EXPECT_EQ(list.ExecItems().Count(), 9);
    }
}

TEST_F(HistoryListOpsTest, BothDeletionsSendTheSelectedRunsAfterTheQuestion)
{
    const QString question = QStringLiteral("Are you sure you want to delete those log records ?");
    // The cases run one after the other on the same server data without a restore, so each names
    // runs the other does not delete. XmlField is the position of the document in the request, one
    // lower for the forced deletion because it has no token before it.
    const struct {
        const char* Name;
        void (THxHistoriqueGridView::*Operation)();
        qint32 Code;
        int XmlField; // the forced deletion sends no token
        qint64 First;
        qint64 Second;
        bool WithPending;
    } cases[] = {
        {"delete", &THxHistoriqueGridView::DeleteItem, 1075, 2, kCompletedReminder, kCompletedLaunch, false},
        // The debug menu's deletion takes pending runs as well.
        {"forced", &THxHistoriqueGridView::ForceDeleteSelected, 11, 1, 900006, 900003, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The forced case adds a pending run, which the ordinary deletion would refuse; the other
        // case takes the demo's run in error.
        const qint64 third = c.WithPending ? AddRun(304, aesPending) : kSqlInError;
        THxHistoriqueGridView& list = LoadHistory();
        const int before = list.ExecItems().Count();
        const std::vector<qint64> selected = {c.First, c.Second, third};
        SelectRuns(list, selected);

        m_env.Boxes->Boxes.clear();
        // Answering No first shows that nothing is sent. The rows stay selected, so the second
        // call below works on the same three runs.
        m_env.Boxes->Answers = {IDNO};
        (list.*c.Operation)();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{question});

        m_env.Boxes->Answers = {IDYES};
        (list.*c.Operation)();
        // The deletion, then 1029, the reload of the history. The refused attempt sent nothing, so
        // no new mark is needed between the two calls.
        EXPECT_EQ(CodesSinceMark(), (TCodes{c.Code, 1029}));
        // The document must name exactly the selected runs, in the order 900002, 900001, 900005
        // for the first case.
        EXPECT_EQ(ItemIds(RequestSinceMark(c.Code).Fields.value(c.XmlField)),
                  (QStringList{QString::number(selected[0]), QString::number(selected[1]), QString::number(selected[2])}));
        EXPECT_EQ(list.ExecItems().Count(), before - 3);
        EXPECT_LT(RecordOfRun(list, c.Second), 0);
    }
}

// ---- views by state

TEST_F(HistoryListOpsTest, ADoubleClickOpensTheErrorThePreviewOrTheLogByTheRunsState)
{
    // Added because the demo has no prepared run; it has to exist before the list is loaded below.
    const qint64 prepared = AddLaunchRun(aesPrepared);
    // Codes shows where each view gets its content: the error window needs no request, the preview
    // asks with 1058 and the log with 1052. The 1029 after a preview is the reload that follows an
    // accepted one.
    const struct {
        const char* Name;
        qint64 Run;
        TCodes Codes;
        int ErrorViews;
        int Previews;
        int Logs;
    } cases[] = {
        {"error", kSqlInError, {}, 1, 0, 0},
        {"prepared", prepared, {1058, 1029}, 0, 1, 0},
        {"diagnostic", kDiagnosticIntegration, {1052}, 0, 0, 1},
        {"completed", kCompletedLaunch, {1052}, 0, 0, 1},
    };
    THxHistoriqueGridView& list = LoadHistory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MarkRequests();
        // The doubles are shared by all cases, so their counters start again from zero for each.
        m_preview->Calls = m_log->Calls = 0;
        int errorViews = 0;
        if (c.ErrorViews > 0)
            OnNextModal([&](QDialog& dialog) { errorViews += dynamic_cast<TfrmHxViewError*>(&dialog) != nullptr; });
        // The row is looked up by run id each time, so a reload made by the previous case does not
        // matter.
        SelectRuns(list, {c.Run});
        list.DblClick();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        EXPECT_EQ(errorViews, c.ErrorViews);
        EXPECT_EQ(m_preview->Calls, c.Previews);
        EXPECT_EQ(m_log->Calls, c.Logs);
    }
}

TEST_F(HistoryListOpsTest, ThePreviewOfARunIsDiagnosticForState5AndRefreshesAfterOk)
{
    const qint64 prepared = AddLaunchRun(aesPrepared);
    const qint64 diagnostic = AddLaunchRun(aesDiagnostic);
    // Result is what the preview double answers. Only Accepted is followed by 1029, so a cancelled
    // preview leaves the list as it was.
    const struct {
        const char* Name;
        qint64 Run;
        int Result;
        TCodes Codes;
        bool Diagnostic;
    } cases[] = {
        {"prepared, cancelled", prepared, QDialog::Rejected, {1058}, false},
        {"prepared, ok", prepared, QDialog::Accepted, {1058, 1029}, false},
        {"diagnostic", diagnostic, QDialog::Rejected, {1058}, true},
    };
    THxHistoriqueGridView& list = LoadHistory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MarkRequests();
        m_preview->Calls = 0;
        m_preview->Result = c.Result;
        SelectRuns(list, {c.Run});
        list.ViewPreview();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // Fatal, because the fields read below describe the last call and would be left over from
        // an earlier case if none had been made.
        ASSERT_EQ(m_preview->Calls, 1);
        EXPECT_EQ(m_preview->Diagnostic, c.Diagnostic);
        EXPECT_FALSE(m_preview->JustRun);
        EXPECT_EQ(m_preview->ExecId, c.Run);
        EXPECT_EQ(m_preview->ActionType, 0);
        EXPECT_TRUE(m_preview->HasData);
    }
    // Runs that are neither prepared nor diagnostic have no preview.
    MarkRequests();
    // The refusal depends on the run's state and comes before any request, unlike the integration
    // run in the next test, for which the server is asked.
    SelectRuns(list, {kCompletedLaunch});
    list.ViewPreview();
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

// The demo's diagnostic run is an integration's, which makes no document to
// preview: its preview is asked of the server like any other, and nothing
// is shown (no window, no box), nor the list refreshed. A run that has
// documents goes to the preview dialog, whose empty slot says it is missing.
TEST_F(HistoryListOpsTest, ThePreviewOfARunWithoutDocumentsAsksTheServerAndShowsNothing)
{
    const qint64 diagnosticLaunch = AddLaunchRun(aesDiagnostic);
    THxHistoriqueGridView& list = LoadHistory();
    SelectRuns(list, {kDiagnosticIntegration});
    m_env.Boxes->Boxes.clear();
    MarkRequests();
    list.ViewPreview();
    // The state allows a preview, so the server is asked; only its reply shows that there is no
    // document, and the operation then ends quietly.
    EXPECT_EQ(CodesSinceMark(), TCodes{1058});
    EXPECT_EQ(m_preview->Calls, 0);
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    // A new mark, so that the last check counts only the second run's request.
    MarkRequests();

    m_dialogs->ActionPreview = nullptr;
    SelectRuns(list, {diagnosticLaunch});
    // The missing dialog is noticed only after the server's reply, so 1058 has already been sent
    // when the exception is thrown.
    EXPECT_THROW(list.ViewPreview(), EDialogUnavailable);
    EXPECT_EQ(CodesSinceMark(), TCodes{1058});
}

// A run started from the program, which nobody watched in a wait box, shows
// in the history where it ended, beside its end time.
TEST_F(HistoryListOpsTest, ARunStartedFromTheProgramShowsItsEnd)
{
    // A wait box closed at once: it asks the server nothing.
    class TUnwatchedWait : public IActionWaitDialog {
    public:
        // Records the run, leaves the result untouched and returns false, as if the user had
        // stopped watching.
        bool WaitForAction(QWidget*, THxSession*, TAcsResult&, bool, qint64 execId) override
        {
            ExecIds.push_back(execId);
            return false;
        }
        std::vector<qint64> ExecIds;
    };
    const auto unwatched = std::make_shared<TUnwatchedWait>();
    m_dialogs->ActionWait = unwatched;
    THxActionsGridView& actions = Load<THxActionsGridView>();
    SelectRecord(actions, RecordOf(actions, 1, QStringLiteral("Purge des investissements vides")));
    actions.ExecuteSelected();
    // The run is started although its wait is not followed, and the actions list is not reloaded.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026}));
    EXPECT_EQ(unwatched->ExecIds, std::vector<qint64>{LastIdOf(QStringLiteral("runs"))});
    const qint64 run = LastIdOf(QStringLiteral("runs"));
    // The history is loaded only now, so that it contains the run just started.
    THxHistoriqueGridView& list = LoadHistory();
    const int record = RecordOfRun(list, run);
    ASSERT_GE(record, 0);
    const THxActionExecItem& item = *list.ExecItems().GetItem(record);
    // An end time of 0 would mean that none was recorded.
    EXPECT_NE(item.EndTimeStamp, 0);
    EXPECT_EQ(item.Status, aesCompleted);
    EXPECT_EQ(list.View()->Value(record, 3).toString(), QStringLiteral("Completed"));
}

TEST_F(HistoryListOpsTest, ARunInAStateWithoutALabelIsListedWithItsNumber)
{
    // State 9 stands for any number without a label. The item keeps the raw value, and the column
    // shows it as text instead of leaving the cell empty or dropping the row.
    const qint64 odd = AddRun(304, 9);
    THxHistoriqueGridView& list = LoadHistory();
    const int record = RecordOfRun(list, odd);
    ASSERT_GE(record, 0);
    EXPECT_EQ(list.ExecItems().GetItem(record)->Status, 9);
    EXPECT_EQ(list.View()->Value(record, 3).toString(), QStringLiteral("9"));
    // A run in a known state is checked beside it, to show that labels are still used where they
    // exist.
    const int known = RecordOfRun(list, kCompletedLaunch);
    ASSERT_GE(known, 0);
    EXPECT_EQ(list.View()->Value(known, 3).toString(), QStringLiteral("Completed"));
}

TEST_F(HistoryListOpsTest, TheLogIsFetchedForEndedRunsOnlyAndCaptionedWithTheActionsName)
{
    const qint64 pending = AddRun(304, aesPending);
    const qint64 running = AddRun(304, aesInProgress);
    THxHistoriqueGridView& list = LoadHistory();
    const QString refusal =
        QStringLiteral("You can not visualize the log of a \"Pending\" or \"In progress\" action");
    // Both busy states are refused with the same message, before anything is asked of the server.
    for (qint64 busy : {pending, running}) {
        m_env.Boxes->Boxes.clear();
        SelectRuns(list, {busy});
        list.ViewLog();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{refusal});
    }
    SelectRuns(list, {kSqlInError});
    list.ViewLog();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1052}));
    // The request names the run by its id.
    EXPECT_EQ(RequestSinceMark(1052).Fields.value(2), QString::number(kSqlInError));
    ASSERT_EQ(m_log->Calls, 1);
    // The caption is the action's own name from the data, so it stays French while the program's
    // texts here are English.
    EXPECT_EQ(m_log->Caption, QStringLiteral("Remise à zéro (erreur de syntaxe)"));
    EXPECT_TRUE(m_log->Text.startsWith(QStringLiteral("[2026-09-02 10:00:01]\t[ERR]\tError 5002"))) << m_log->Text.toStdString();
    EXPECT_FALSE(m_log->WarningsOnly);
}

// A long run's log is past the parser's usual bound on one text (10 MB): it
// still reaches the viewer whole, never as an empty log.
TEST_F(HistoryListOpsTest, ALogOfMoreThanTenMegabytesReachesTheViewerWhole)
{
    QString log;
    for (int line = 0; log.size() < 12 * 1024 * 1024; ++line)
        log += QStringLiteral("[18/02/2026 10:%1:00] [INFO] Entité E%2 traitée\r\n").arg(line % 60, 2, 10, QLatin1Char('0')).arg(line);
    const qint64 run = AddRun(304, aesCompleted, QJsonObject{{QStringLiteral("Log"), log}});
    THxHistoriqueGridView& list = LoadHistory();
    SelectRuns(list, {run});
    list.ViewLog();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1052}));
    EXPECT_EQ(m_env.ErrorDialogs->Errors, QStringList{});
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{});
    ASSERT_EQ(m_log->Calls, 1);
    // The sizes are compared first because they make a short failure message. The texts are then
    // compared inside EXPECT_TRUE, so that a difference does not print millions of characters.
    EXPECT_EQ(m_log->Text.size(), log.size());
    EXPECT_TRUE(m_log->Text == log);
}

TEST_F(HistoryListOpsTest, TheViewsDoNothingWithoutASingleSelectedRow)
{
    THxHistoriqueGridView& list = LoadHistory();
    // Two rows are selected, so there is no single run to show. All three views and the double
    // click must then return without a request or a window.
    SelectRuns(list, {kCompletedLaunch, kCompletedReminder});
    for (void (THxHistoriqueGridView::*view)() :
         {&THxHistoriqueGridView::ViewLog, &THxHistoriqueGridView::ViewPreview, &THxHistoriqueGridView::ViewError})
        (list.*view)();
    list.DblClick();
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_EQ(m_log->Calls + m_preview->Calls, 0);
    // With several rows there is no single selected item and the result is null, while
    // SelectedRunIds still returns all of them.
    EXPECT_EQ(list.GetSelectedExecItem(), nullptr);
    EXPECT_EQ(list.SelectedRunIds(), (std::vector<qint64>{kCompletedLaunch, kCompletedReminder}));
}

// ---- the error window

TEST_F(HistoryListOpsTest, TheErrorWindowShowsTheServersTextLiterallyUnderTheErrorCode)
{
    // Tags, an entity, a line break and a tab: read as rich text, the tags would vanish and the
    // entity would become a plain ampersand, so equality with the original proves that the text is
    // shown literally.
    const QString text = QStringLiteral("<b>Échec</b> &amp; <a href=\"x\">lien</a>\nligne 2\tcolonne");
    const qint64 run = AddRun(304, aesError, {{QStringLiteral("ErrorCode"), 4711}, {QStringLiteral("ErrorText"), text}});
    THxHistoriqueGridView& list = LoadHistory();
    SelectRuns(list, {run});
    bool seen = false;
    OnNextModal([&](QDialog& dialog) {
        auto* view = dynamic_cast<TfrmHxViewError*>(&dialog);
        ASSERT_NE(view, nullptr);
        seen = true;
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Error 4711"));
        EXPECT_EQ(view->Memo()->toPlainText(), text);
        EXPECT_TRUE(view->Memo()->isReadOnly());
        EXPECT_TRUE(view->CloseButton()->isDefault());
        EXPECT_EQ(view->CloseButton()->text(), QStringLiteral("Close"));
        EXPECT_EQ(view->minimumSize(), QSize(300, 300));
        // Escape closes it.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once, so the next line can already check that the window
        // has closed. The event lives on the stack and stays owned by this lambda.
        QCoreApplication::sendEvent(&dialog, &escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    list.ViewError();
    EXPECT_TRUE(seen);
    // The error's code and text came with the history list, so opening the window asks the server
    // nothing.
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

} // namespace

namespace {

// With HX_LIST_SHOTS naming a folder, the widget's picture goes there.
void SaveShot(QWidget& widget, const QString& name)
{
    // An unset variable gives an empty string and no picture is written, so ordinary runs leave no
    // files behind.
    const QString folder = qEnvironmentVariable("HX_LIST_SHOTS");
    if (!folder.isEmpty())
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

TEST_F(HistoryListOpsTest, TheTabsAndTheErrorWindowFollowTheLanguage)
{
    // The expected texts are UTF-8 literals, hence fromUtf8 below, which "Nom du modèle" needs.
    // The number in the error caption stays the same; only the word before it is translated.
    const struct {
        unsigned char Language;
        const char* Suffix;
        const char* ActionsName;
        const char* HistoryStatus;
        const char* MessagesModel;
        const char* ErrorCaption;
        const char* Close;
    } cases[] = {
        {lgFrench, "fr", "Nom", "Statut", "Nom du modèle", "Erreur 5002", "Fermer"},
        {lgEnglish, "en", "Name", "Status", "Model name", "Error 5002", "Close"},
    };
    ProgramModule()->SetKeyValue(QStringLiteral("HideActionRelance"), 0);
    QWidget actionsTab;
    QWidget messagesTab;
    QAction actionsRefresh;
    QAction messagesRefresh;
    // The lists are declared after the tabs they are built on, so they are destroyed before them.
    THxActionsGridView actions(&actionsTab, m_dialogs);
    THxMessagesGridView messages(&messagesTab, m_dialogs);
    const std::pair<THxMainGridView*, QAction*> others[] = {{&actions, &actionsRefresh}, {&messages, &messagesRefresh}};
    for (const auto& [list, refresh] : others) {
        // Columns first, then the session, then the load: Refresh needs the session to ask the
        // server.
        list->Initialize();
        list->SetRefreshAction(refresh);
        list->SetSession(m_session.get());
        list->Refresh();
    }
    THxHistoriqueGridView& history = LoadHistory();
    // m_owner is the widget the fixture's history list is shown on, so it is sized and shown like
    // the two local tabs.
    for (QWidget* tab : {&actionsTab, &messagesTab, &m_owner}) {
        tab->resize(1100, 420);
        tab->show();
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Suffix);
        Languages()->SetLanguage(c.Language);
        QCoreApplication::processEvents();
        EXPECT_EQ(actions.ColumnById(1)->Caption, QString::fromUtf8(c.ActionsName));
        EXPECT_EQ(history.ColumnById(3)->Caption, QString::fromUtf8(c.HistoryStatus));
        EXPECT_EQ(messages.ColumnById(1)->Caption, QString::fromUtf8(c.MessagesModel));
        // Counted after the switch: changing the language must translate the captions without
        // losing or repeating a row.
        EXPECT_EQ(actions.View()->RecordCount(), 10);
        EXPECT_EQ(history.View()->RecordCount(), 7);
        EXPECT_EQ(messages.View()->RecordCount(), 9);
        const QString suffix = QString::fromLatin1(c.Suffix);
        // The switch folds the groups (the grid rebuilds its rows): open them for the pictures.
        for (THxMainGridView* list : {static_cast<THxMainGridView*>(&actions), static_cast<THxMainGridView*>(&history),
                                      static_cast<THxMainGridView*>(&messages)})
            list->ExpandAllGroups();
        // Lets the grids handle their pending events after the groups open, so that the pictures
        // show the rows.
        QCoreApplication::processEvents();
        SaveShot(actionsTab, QStringLiteral("actions-") + suffix);
        SaveShot(m_owner, QStringLiteral("history-") + suffix);
        SaveShot(messagesTab, QStringLiteral("messages-") + suffix);

        // The run is selected anew in each pass, since the switch has rebuilt the rows and the
        // error view needs exactly one selected.
        SelectRuns(history, {kSqlInError});
        bool seen = false;
        OnNextModal([&](QDialog& dialog) {
            auto* view = dynamic_cast<TfrmHxViewError*>(&dialog);
            ASSERT_NE(view, nullptr);
            seen = true;
            EXPECT_EQ(view->windowTitle(), QString::fromUtf8(c.ErrorCaption));
            EXPECT_EQ(view->CloseButton()->text(), QString::fromUtf8(c.Close));
            // The server's own text is the same in both languages; only the window's caption and
            // button follow the switch.
            EXPECT_EQ(view->Memo()->toPlainText(), QStringLiteral("Incorrect syntax near 'updte'"));
            QCoreApplication::processEvents();
            SaveShot(dialog, QStringLiteral("error-view-") + suffix);
        });
        history.ViewError();
        EXPECT_TRUE(seen);
    }
}

} // namespace
