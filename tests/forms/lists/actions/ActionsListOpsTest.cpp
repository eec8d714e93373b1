// The actions tab's operations against the stateful fake server with the
// demo data: what each sends, in order, what it shows and what the list
// focuses afterwards.
#include "../ListOpsFixture.h"

#include "common/base/HxException.h"
#include "fakeserver/FakeModuleShared.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/settings/OmbModuleHXClient.h"

namespace {

using namespace listops;
using TCodes = std::vector<qint32>;

// The constructor puts one double into each dialog slot that these tests use and the fixture keeps
// its own pointer to it. A test sets the double's answer before an operation and afterwards reads
// from the same object what the dialog was given and how often it was opened.
class ActionsListOpsTest : public ListOpsTest {
protected:
    ActionsListOpsTest()
    {
        // The member initialisers below have already run when this body starts, so the doubles
        // exist. The slots share ownership with the fixture, so a test can empty a slot without
        // destroying the double.
        m_dialogs->NewActionType = m_chooser;
        m_dialogs->ActionEditor = m_editor;
        m_dialogs->KernelValues = m_kernel;
        m_dialogs->StatementDate = m_date;
        m_dialogs->ActionWait = m_wait;
        m_dialogs->ActionPreview = m_preview;
    }
    void SetUp() override
    {
        // The base set-up runs first and the settings follow it. Both are in place before the test
        // body loads its first list.
        ListOpsTest::SetUp();
        // Reminders and closings are listed, so that their refusals can be tried.
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionRelance"), 0);
        ProgramModule()->SetKeyValue(QStringLiteral("HideActionCloseCamp"), 0);
    }

    // The tests count on the load's own requests staying out of CodesSinceMark: straight after
    // this call they expect only the codes of the operation they run.
    THxActionsGridView& LoadActions() { return Load<THxActionsGridView>(); }
    // Selects the action by its name.
    void Select(THxActionsGridView& list, const QString& name) { SelectRecord(list, RecordOf(list, 1, name)); }
    // Gives a null string when nothing is selected, so a lost focus shows up as a failed
    // comparison with a name and not as a crash. The cast relies on the list holding only
    // THxAction objects.
    QString SelectedName(const THxActionsGridView& list) const
    {
        const THxObject* selected = list.GetSelectedObject();
        return selected ? static_cast<const THxAction*>(selected)->Name : QString();
    }
    // Counts the records of the view, which is what the user sees, and not the entries of the
    // list's own Actions().
    int Rows() const { return m_list->View()->RecordCount(); }

    std::shared_ptr<TChooseTypeDouble> m_chooser = std::make_shared<TChooseTypeDouble>();
    std::shared_ptr<TEditorDouble> m_editor = std::make_shared<TEditorDouble>();
    std::shared_ptr<TKernelValuesDouble> m_kernel = std::make_shared<TKernelValuesDouble>();
    std::shared_ptr<TDateArreteDouble> m_date = std::make_shared<TDateArreteDouble>();
    std::shared_ptr<TWaitDouble> m_wait = std::make_shared<TWaitDouble>();
    std::shared_ptr<TPreviewDouble> m_preview = std::make_shared<TPreviewDouble>();
};

// ---- add and edit

TEST_F(ActionsListOpsTest, AnAddedActionIsInsertedAndFocusedThoughAnotherRowWasSelected)
{
    THxActionsGridView& list = LoadActions();
    // The selection starts on a row that is not the new one, so the focus checked at the end can
    // only come from the add itself.
    Select(list, QStringLiteral("Intégration budget"));
    const int before = Rows();
    // The type chosen here decides the class of the action built: 5 gives the THxActionExecSQL
    // that the cast in Write depends on. Change one and the other must follow.
    m_chooser->Type = 5;
    m_chooser->ModelId = 101;
    // The editor double applies Write to the action it is given, in place of a user's typing.
    m_editor->Write = [](THxAction& action) {
        action.Name = QStringLiteral("Purge des brouillons");
        action.Description = QStringLiteral("Efface les brouillons");
        static_cast<THxActionExecSQL&>(action).SQLConfig().SQL = QStringLiteral("delete from BROUILLONS");
    };
    list.AddItem();

    // 1032 fetches the metadata before the editor opens, 1033 carries the new action and 1024
    // reads the list again. The new row is therefore the server's, not one put in locally.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1032, 1033, 1024}));
    EXPECT_FALSE(m_chooser->Restricted);
    EXPECT_TRUE(m_editor->IsNew);
    // The model's actions, for the editor's name check.
    EXPECT_TRUE(m_editor->Siblings.contains(QStringLiteral("Lancement budget")));
    // This action exists in the demo data but not under model 101, so its absence shows that the
    // names are limited to the chosen model.
    EXPECT_FALSE(m_editor->Siblings.contains(QStringLiteral("Lancement effectifs")));
    EXPECT_EQ(RequestSinceMark(1033).Fields.value(5), QStringLiteral("101"));
    EXPECT_EQ(Rows(), before + 1);
    EXPECT_EQ(SelectedName(list), QStringLiteral("Purge des brouillons"));
    EXPECT_EQ(m_env.Services->Errors, QStringList());
}

// An action that cannot be built from its model is not added, and the user
// is told why instead of Add doing nothing.
TEST_F(ActionsListOpsTest, AnAddWhoseActionCannotBeBuiltShowsWhy)
{
    // The factory is given the address of this object, so it must live as long as the factory.
    // Being static also lets the lambda that builds the factory name it without a capture.
    static const THxActionClassInfo failing{
        "THxActionUnbuildable", 9, [](std::int64_t) -> std::unique_ptr<THxAction> {
            throw Exception(QStringLiteral("The configuration of this action cannot be built."));
        }};
    // Outlives the list, which the fixture frees after the test.
    static const THxActionFactory classes = [] {
        THxActionFactory made;
        made.RegisterClass(&failing);
        return made;
    }();
    THxActionsGridView& list = Load<THxActionsGridView>(nullptr, classes);
    const int before = Rows();
    m_chooser->Type = 9;
    m_chooser->ModelId = 101;
    list.AddItem();
    // The metadata request has gone out by the time the creator throws. The exception then stops
    // the add before the editor is opened and before 1033 is sent.
    EXPECT_EQ(CodesSinceMark(), TCodes{1032});
    EXPECT_EQ(m_editor->Calls, 0);
    EXPECT_EQ(Rows(), before);
    // An assertion and not an expectation, because the next check reads element 0 and must not run
    // on an empty list.
    ASSERT_EQ(m_env.ErrorDialogs->Errors.size(), 1);
    // Only the start is compared: the text after the separator is left open, and is printed in
    // full when the check fails.
    EXPECT_TRUE(m_env.ErrorDialogs->Errors[0].startsWith(QStringLiteral("The configuration of this action cannot be built. | ")))
        << m_env.ErrorDialogs->Errors[0].toStdString();
}

TEST_F(ActionsListOpsTest, AnAddEndsWithoutSendingWhenADialogIsCancelled)
{
    // The codes show where each dialog stands in the sequence. Cancelling the chooser leaves
    // nothing sent, while cancelling the editor comes after the metadata request, so 1032 is
    // already out but 1033 never follows.
    const struct {
        const char* Name;
        int ChooserResult;
        int EditorResult;
        TCodes Codes;
    } cases[] = {
        {"type chooser", QDialog::Rejected, QDialog::Accepted, {}},
        {"editor", QDialog::Accepted, QDialog::Rejected, {1032}},
    };
    THxActionsGridView& list = LoadActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both cases share one loaded list, so each moves the mark itself to keep the requests of
        // the case before it out of its count.
        MarkRequests();
        m_chooser->Result = c.ChooserResult;
        m_chooser->Type = 5;
        m_chooser->ModelId = 101;
        m_editor->Result = c.EditorResult;
        list.AddItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
    }
}

TEST_F(ActionsListOpsTest, AnEditIsSavedAndARefusedSaveRestoresTheName)
{
    // Both cases fetch the action (1037) and send it (1036). Only the accepted save goes on to
    // read the list again (1024). The refused one keeps the list as loaded, so the object that the
    // editor changed must get its old name back.
    const struct {
        const char* Action;
        const char* NewName;
        TCodes Codes;
        const char* ListedName; // the listed action's name afterwards
        int Errors;
    } cases[] = {
        {"Purge des investissements vides", "Purge renommée", {1037, 1036, 1024}, "Purge renommée", 0},
        // Another action of the model holds that name: the server refuses.
        {"Restitution budget", "Lancement budget", {1037, 1036}, "Restitution budget", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        THxActionsGridView& list = LoadActions();
        m_env.Services->Errors.clear();
        Select(list, QString::fromUtf8(c.Action));
        THxAction* action = static_cast<THxAction*>(list.GetSelectedObject());
        ASSERT_NE(action, nullptr);
        // The id is kept because neither the name nor the pointer identifies the action
        // afterwards: an accepted save changes the name, and the reload that follows it may
        // replace the object.
        const qint64 id = action->Id;
        // Capturing by reference is sound here because EditItem runs the function within this pass
        // of the loop, and the next pass replaces it before its own edit.
        m_editor->Write = [&](THxAction& edited) { edited.Name = QString::fromUtf8(c.NewName); };
        list.EditItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        EXPECT_FALSE(m_editor->IsNew);
        EXPECT_EQ(m_env.Services->Errors.size(), c.Errors);
        // Looks the action up again by id in the list as it now stands, and stays null if the
        // action has gone.
        const THxAction* listed = nullptr;
        for (int i = 0; i < list.Actions().Count(); ++i)
            if (list.Actions().GetItem(i)->Id == id)
                listed = list.Actions().GetItem(i);
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(listed->Name, QString::fromUtf8(c.ListedName));
    }
}

// An authentication mode or a report format that this program has no choice
// for: the action opens, goes back to the server as it came, and runs.
TEST_F(ActionsListOpsTest, AModeOrFormatWithoutAChoiceIsSavedAsItCameAndTheActionRuns)
{
    // The server's state is changed before the first load, so the list and the later 1037 replies
    // are both built from the altered documents.
    m_oracle.WithState([](TFakeHxState& s) {
        // With the server's PDF conversion: without it every format reads as a workbook.
        s.Section(QStringLiteral("clientDatabase"))[QStringLiteral("HasXLStoPDF")] = true;
        for (const auto& [id, from, to] : {std::tuple{301, "<AuthentMode>0</AuthentMode>", "<AuthentMode>7</AuthentMode>"},
                                           std::tuple{303, "<Format>1</Format>", "<Format>3</Format>"}}) {
            // A reference into the server's state: the assignment below changes the stored action
            // itself, not a copy.
            QJsonObject& action = *s.Find(FakeKind::Actions, id);
            const QString xml = action.value(QStringLiteral("Xml")).toString();
            // Checks that the text to replace is there. Without this, a change in the demo data
            // would make the replacement do nothing, and the test would no longer exercise an
            // unknown value.
            EXPECT_TRUE(xml.contains(QLatin1String(from)));
            action[QStringLiteral("Xml")] = QString(xml).replace(QLatin1String(from), QLatin1String(to));
        }
        // WithState hands on what its callable returns, as the lost-copy test uses. The value has
        // no meaning here.
        return 0;
    });
    const struct {
        const char* Action;
        const char* Kept;
        THxMessageType Message; // the type of the message the run sends
    } cases[] = {
        {"Lancement budget", "<AuthentMode>7</AuthentMode>", mtQstSend},
        {"Synthèse par entité", "<Format>3</Format>", mtXLSSend},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        THxActionsGridView& list = LoadActions();
        m_env.Services->Errors.clear();
        Select(list, QString::fromUtf8(c.Action));
        // Changes only the description, so the save is a real edit while the mode or format is
        // left as the server gave it.
        m_editor->Write = [](THxAction& edited) { edited.Description += QStringLiteral(" (revue)"); };
        list.EditItem();
        EXPECT_EQ(CodesSinceMark(), (TCodes{1037, 1036, 1024}));
        // Looks in the raw text of the save request, since what counts is that the unknown value
        // leaves the program unchanged: 7 must not become 0, nor 3 become 1.
        EXPECT_TRUE(RequestSinceMark(1036).Text.contains(QLatin1String(c.Kept))) << RequestSinceMark(1036).Text.toStdString();
        EXPECT_EQ(m_env.Services->Errors, QStringList());

        // Separates the codes of the run from those of the save just checked.
        MarkRequests();
        // The save ended with a reload, so the action is selected again before it is run.
        Select(list, QString::fromUtf8(c.Action));
        m_kernel->Preview = false;
        m_kernel->MessageType = c.Message;
        list.ExecuteSelected();
        // With the preview unticked the sequence ends after the three state requests, without the
        // 1058 that a previewed run adds.
        EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053}));
        EXPECT_EQ(m_env.Services->Errors, QStringList());
        EXPECT_TRUE(m_env.Boxes->Texts().isEmpty()) << m_env.Boxes->Texts().join(u'|').toStdString();
    }
}

// The action is fetched before the editor opens, so 1037 goes out even when the user then cancels.
// What must not follow is the save, 1036.
TEST_F(ActionsListOpsTest, ACancelledEditSendsNothingAfterTheView)
{
    THxActionsGridView& list = LoadActions();
    Select(list, QStringLiteral("Lancement budget"));
    m_editor->Result = QDialog::Rejected;
    list.EditItem();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
    EXPECT_EQ(m_editor->Calls, 1);
}

// ---- delete

TEST_F(ActionsListOpsTest, RemindersAndClosingsAreNeverDeletedAndOthersAfterTheQuestion)
{
    // The lines are joined by a lone carriage return, and the text is compared exactly, so a line
    // feed added here or in the program would fail the test.
    const QString refusal =
        QStringLiteral("Campaigns closing or follow-up sending are actions that cannot be deleted.\r"
                       "Such actions are automatically created when the model is created and they are\r"
                       "automatically deleted when model is deleted.");
    // The refused cases still have IDOK ready as an answer, so a question asked by mistake would
    // be accepted and show up as a sent delete. The same SQL action is used twice, and the order
    // matters: the cancelled delete must leave it there for the confirmed one, which sends 1038
    // and reloads with 1024.
    const struct {
        const char* Action;
        int Answer;
        TCodes Codes;
        QString Box;
        bool Gone;
    } cases[] = {
        {"Relance budget", IDOK, {}, refusal, false},
        {"Clôture budget", IDOK, {}, refusal, false},
        {"Purge des investissements vides", IDCANCEL, {},
         QStringLiteral("Are you sure you want to delete action Purge des investissements vides ?"), false},
        {"Purge des investissements vides", IDOK, {1038, 1024},
         QStringLiteral("Are you sure you want to delete action Purge des investissements vides ?"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Action) + " " + std::to_string(c.Answer));
        THxActionsGridView& list = LoadActions();
        m_env.Boxes->Boxes.clear();
        m_env.Boxes->Answers = {c.Answer};
        Select(list, QString::fromUtf8(c.Action));
        list.DeleteItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        // Comparing the whole list of texts also proves that exactly one box was shown: a refusal
        // is not followed by the question.
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{c.Box});
        // RecordOf gives a negative number when no record has the name in column 1, which is how a
        // deleted action is recognised.
        EXPECT_EQ(RecordOf(list, 1, QString::fromUtf8(c.Action)) < 0, c.Gone);
    }
}

// ---- copy and restitution

TEST_F(ActionsListOpsTest, ACopyAndARestitutionFromALaunchFocusTheNewAction)
{
    // Each operation is held as a member pointer, so both go through the same steps. They differ
    // in the request they send, 1089 or 1104, and in the prefix of the new name.
    const struct {
        const char* Name;
        void (THxActionsGridView::*Operation)();
        qint32 Code;
        const char* NewName;
    } cases[] = {
        {"copy", &THxActionsGridView::CopySelected, 1089, "Copie de Lancement budget"},
        {"restitution", &THxActionsGridView::CreateRestitutionFromLaunch, 1104, "Restitution de Lancement budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxActionsGridView& list = LoadActions();
        Select(list, QStringLiteral("Lancement budget"));
        (list.*c.Operation)();
        // One request and one reload, with no editor in between: the new action is made by the
        // server from the selected one.
        EXPECT_EQ(CodesSinceMark(), (TCodes{c.Code, 1024}));
        EXPECT_EQ(SelectedName(list), QString::fromUtf8(c.NewName));
        // The pending focus is spent: a later reload keeps what the user selects.
        Select(list, QStringLiteral("Intégration budget"));
        list.Refresh();
        EXPECT_EQ(SelectedName(list), QStringLiteral("Intégration budget"));
    }
}

// A copy whose answer is lost. Made by the server, the list read again shows
// it focused and the user is told, so that no second copy is asked for; not
// made, the user is told that nothing was.
TEST_F(ActionsListOpsTest, ACopyWhoseAnswerIsLostIsFoundInTheListAndNeverMadeTwice)
{
    // With Made set the reply is dropped after the server has done the work; otherwise the request
    // fails before anything is made. The client sees no answer in either case and can only tell
    // them apart by reading the list again.
    const struct {
        const char* Source;
        bool Made; // the server made it, then its answer was lost
        const char* Box;
        const char* Focused;
    } cases[] = {
        {"Lancement budget", true,
         "The server did not answer in time, but \"Copie de Lancement budget\" is made: the list shows it.",
         "Copie de Lancement budget"},
        {"Intégration budget", false,
         "The server did not answer in time and the list shows no new action: nothing was made.", "Intégration budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Source);
        m_env.Boxes->Boxes.clear();
        THxActionsGridView& list = LoadActions();
        // Taken after this case's load, because the copy made in the first case stays in the
        // server's state and counts for the second.
        const int before = Rows();
        Select(list, QString::fromUtf8(c.Source));
        if (c.Made)
            m_core.SetReplyLostOnce(1089, TFakeFault::CloseWithoutReply);
        else
            m_core.SetFaultOnce(1089, TFakeFault::CloseWithoutReply);
        list.CopySelected();
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList(QString::fromUtf8(c.Box)));
        EXPECT_EQ(SelectedName(list), QString::fromUtf8(c.Focused));
        EXPECT_EQ(Rows(), before + (c.Made ? 1 : 0));
        const TCodes codes = CodesSinceMark();
        // Only the copy requests are counted, since a second one is what would make a duplicate.
        // The other requests of the recovery are left open.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1089), 1);
        // Asks the server's own state, so a copy that the list failed to show would still be
        // found. Matching the start of the name also catches a second copy given some suffix.
        const std::vector<qint64> copies = m_oracle.WithState([&](TFakeHxState& state) {
            return state.Select(QStringLiteral("actions"), [&](const QJsonObject& a) {
                return a.value(QStringLiteral("Name")).toString().startsWith(QStringLiteral("Copie de ") +
                                                                            QString::fromUtf8(c.Source));
            });
        });
        EXPECT_EQ(copies.size(), c.Made ? 1u : 0u);
    }
}

// Each refusal depends on the type of the selected action and is made before any request. The same
// SQL action that may not give a restitution is not a generated one, so the two operations have
// different rules.
TEST_F(ActionsListOpsTest, CopiesOfGeneratedActionsAndRestitutionsOfOtherTypesAreRefused)
{
    const struct {
        const char* Action;
        void (THxActionsGridView::*Operation)();
        const char* Box;
    } cases[] = {
        {"Relance budget", &THxActionsGridView::CopySelected, "You can not create a copy of a \"Follow-up\" action"},
        {"Clôture budget", &THxActionsGridView::CopySelected,
         "You can not create a copy of a \"Campaign closing\" action"},
        {"Purge des investissements vides", &THxActionsGridView::CreateRestitutionFromLaunch,
         "You can not create a copy of a \"SQL\" action"},
    };
    // One load is enough for all the cases, because a refused operation changes neither the server
    // nor the list.
    THxActionsGridView& list = LoadActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        m_env.Boxes->Boxes.clear();
        Select(list, QString::fromUtf8(c.Action));
        (list.*c.Operation)();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Box)});
    }
}

// ---- runs

TEST_F(ActionsListOpsTest, ALaunchWithThePreviewTickedWaitsForTheRunAndOpensItsPreview)
{
    // A diagnostic run sends the same six requests as a normal one. The choice shows in what the
    // preview dialog is told.
    const struct {
        const char* Name;
        bool Diagnostic;
    } cases[] = {{"preview run", false}, {"diagnostic run", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxActionsGridView& list = LoadActions();
        Select(list, QStringLiteral("Lancement budget"));
        m_kernel->Diagnostic = c.Diagnostic;
        m_kernel->Preview = true;
        // The doubles live for the whole test and their counters add up, so they are cleared for
        // each case.
        m_wait->Calls = m_preview->Calls = 0;
        list.ExecuteSelected();

        // Prepare, execute, three states of the run (pending, running, its end), preview.
        EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053, 1058}));
        ASSERT_EQ(m_wait->Calls, 1);
        // The id passes through the whole run: the server creates it for the execution, the wait
        // box polls it, the preview request carries it in field 2 and the preview dialog receives
        // it.
        EXPECT_EQ(m_wait->ExecId, LastIdOf(QStringLiteral("runs")));
        EXPECT_TRUE(m_wait->WaitedForPreview);
        EXPECT_EQ(RequestSinceMark(1058).Fields.value(2), QString::number(m_wait->ExecId));
        ASSERT_EQ(m_preview->Calls, 1);
        EXPECT_EQ(m_preview->Diagnostic, c.Diagnostic);
        EXPECT_TRUE(m_preview->JustRun);
        EXPECT_EQ(m_preview->ExecId, m_wait->ExecId);
        EXPECT_TRUE(m_preview->HasData);
        EXPECT_EQ(m_env.Services->Errors, QStringList());
    }
}

TEST_F(ActionsListOpsTest, RunsWithoutAPreviewOrWithoutADialogStopAfterTheWait)
{
    // One list serves three runs and the counters of the doubles are not cleared between them, so
    // each count below is the total so far. The kernel dialog, for example, stands at 0 after the
    // SQL run and at 1 after the launch.
    THxActionsGridView& list = LoadActions();
    // An SQL action has no run dialog and no preview.
    Select(list, QStringLiteral("Purge des investissements vides"));
    list.ExecuteSelected();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053}));
    // Neither count can be negative, so a sum of 0 proves that both dialogs stayed closed.
    EXPECT_EQ(m_kernel->Calls + m_date->Calls, 0);
    EXPECT_EQ(m_wait->Calls, 1);
    EXPECT_FALSE(m_wait->WaitedForPreview);
    EXPECT_EQ(m_preview->Calls, 0);

    // A launch without the preview box.
    MarkRequests();
    m_kernel->Preview = false;
    Select(list, QStringLiteral("Lancement budget"));
    list.ExecuteSelected();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034, 1026, 1053, 1053, 1053}));
    EXPECT_EQ(m_kernel->Calls, 1);
    EXPECT_EQ(m_preview->Calls, 0);

    // An integration whose statement-date dialog is cancelled.
    MarkRequests();
    Select(list, QStringLiteral("Intégration budget"));
    // The date double is left as the fixture made it, and its result counts as a cancel. The
    // dialog comes after the preparation, so 1034 has gone out but the run request has not.
    list.ExecuteSelected();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1034}));
    EXPECT_EQ(m_date->Calls, 1);
}

// A run whose wait box, run dialog or preview is missing is not started: the
// server never gets the run request (ExecuteAction, 1026), and nothing at all
// when the missing dialog is known before the preparation.
TEST_F(ActionsListOpsTest, ARunMissingOneOfItsDialogsIsNeverStarted)
{
    // Empty takes one dialog out of an otherwise full set. In the first four cases the gap is
    // found before any request. In the last, the kernel dialog must first answer that a preview is
    // wanted, so the preparation (1034) has already been sent when the run stops.
    const struct {
        const char* Name;
        const char* Action;
        bool PreviewTicked;
        void (*Empty)(TCampaignDialogs&);
        const char* Message;
        TCodes Codes;
    } cases[] = {
        {"SQL without wait", "Purge des investissements vides", false,
         [](TCampaignDialogs& d) { d.ActionWait = nullptr; }, "Dialog not available: Waiting for the run", {}},
        {"launch without wait", "Lancement budget", false, [](TCampaignDialogs& d) { d.ActionWait = nullptr; },
         "Dialog not available: Waiting for the run", {}},
        {"launch without kernel values", "Lancement budget", false,
         [](TCampaignDialogs& d) { d.KernelValues = nullptr; }, "Dialog not available: Select diffusion values", {}},
        {"integration without statement date", "Intégration budget", false,
         [](TCampaignDialogs& d) { d.StatementDate = nullptr; }, "Dialog not available: Select a statement date", {}},
        // Whether the run wants its preview is known after the run dialog only.
        {"previewed launch without preview", "Lancement budget", true,
         [](TCampaignDialogs& d) { d.ActionPreview = nullptr; }, "Dialog not available: Preview", {1034}},
    };
    // A copy of the full set, written back at the start of each case so that only one dialog is
    // missing at a time. The restore assigns into the object that m_dialogs points to, so the list
    // already loaded sees the change.
    const TCampaignDialogs full = *m_dialogs;
    THxActionsGridView& list = LoadActions();
    // The server's last run id before any case. If it is unchanged after each one, no run was
    // created, whatever the list of requests says.
    const qint64 lastRun = LastIdOf(QStringLiteral("runs"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        *m_dialogs = full;
        c.Empty(*m_dialogs);
        m_kernel->Preview = c.PreviewTicked;
        m_wait->Calls = 0;
        MarkRequests();
        Select(list, QString::fromUtf8(c.Action));
        // The missing dialog is reported by an exception that leaves ExecuteSelected. A normal
        // return means that the run was started or silently dropped, so it is recorded as a
        // failure.
        try {
            list.ExecuteSelected();
            ADD_FAILURE() << "the run went on";
        } catch (const EDialogUnavailable& e) {
            EXPECT_EQ(e.Message().toStdString(), c.Message);
        }
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        EXPECT_EQ(m_wait->Calls, 0);
        EXPECT_EQ(LastIdOf(QStringLiteral("runs")), lastRun);
    }
}

// The refusal comes before the preparation, so no request is sent, and the box tells the user
// which list to go to instead.
TEST_F(ActionsListOpsTest, ClosingsAndRemindersAreRunFromTheCampaignsList)
{
    const struct {
        const char* Action;
        const char* Box;
    } cases[] = {
        {"Clôture budget", "To close a campaign, go to the campaigns list."},
        {"Relance budget", "To send a follow-up, go to the campaigns list."},
    };
    THxActionsGridView& list = LoadActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        m_env.Boxes->Boxes.clear();
        Select(list, QString::fromUtf8(c.Action));
        list.ExecuteSelected();
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Box)});
    }
    EXPECT_EQ(m_wait->Calls, 0);
}

// ---- replies and input that are not what they should be

TEST_F(ActionsListOpsTest, AnExecutionIdThatIsNotAWholeNumberIsShownAndNotWaitedFor)
{
    // 603 characters in all. The box is expected to hold the first 300, which are the tag and 297
    // times x, followed by three dots. The tag also shows that markup in a reply is passed on as
    // plain characters.
    const QString longPayload = QStringLiteral("<b>") + QString(600, u'x');
    // The id must consist of digits only and fit its type. The twenty nines are more than a signed
    // 64-bit number can hold, and the forms with a leading space or plus sign are refused even
    // though a lenient conversion would read them as 12.
    const struct {
        QString Payload;
        QString Box;
    } cases[] = {
        {QStringLiteral("12a"), QStringLiteral("Invalid response: 12a")},
        {QString(), QStringLiteral("Invalid response: ")},
        {QStringLiteral("99999999999999999999"), QStringLiteral("Invalid response: 99999999999999999999")},
        {QStringLiteral(" 12"), QStringLiteral("Invalid response:  12")},
        {QStringLiteral("+12"), QStringLiteral("Invalid response: +12")},
        {longPayload, QStringLiteral("Invalid response: ") + longPayload.left(300) + QStringLiteral("...")},
    };
    THxActionsGridView& list = LoadActions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Payload.left(30).toStdString());
        // The reply keeps its OK status and only the payload is wrong, so it is the reading of the
        // id that is tested and not the handling of a server error.
        Script(1026, QStringLiteral("OK\t") + c.Payload);
        m_env.Boxes->Boxes.clear();
        Select(list, QStringLiteral("Purge des investissements vides"));
        list.ExecuteSelected();
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{c.Box});
    }
    // Checked once after the loop: the counter is never cleared, so 0 holds for all the cases.
    EXPECT_EQ(m_wait->Calls, 0);
}

TEST_F(ActionsListOpsTest, AnActionOrMetadataThatDoesNotDecodeIsReportedAndNothingFollows)
{
    // A reply to 1037 needs a field before its document, as in the first case, where that field is
    // right and the document is not. The second case has a well-formed document but lacks the
    // field, and the third is cut off before its tags are closed.
    const struct {
        const char* Name;
        qint32 Code;
        const char* Reply;
        TCodes Codes;
    } cases[] = {
        {"view not xml", 1037, "OK\t303\tnot xml", {1037}},
        {"view without leading field", 1037, "OK\t<root/>", {1037}},
        {"metadata not xml", 1032, "OK\t<root><MetaData>", {1032}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THxActionsGridView& list = LoadActions();
        Script(c.Code, QString::fromUtf8(c.Reply));
        m_env.Boxes->Boxes.clear();
        m_editor->Calls = 0;
        Select(list, QStringLiteral("Synthèse par entité"));
        // Needed by the add only, which passes through the type chooser before it asks for the
        // metadata. The edit ignores these values.
        m_chooser->Type = 5;
        m_chooser->ModelId = 101;
        if (c.Code == 1037)
            list.EditItem();
        else
            list.AddItem();
        EXPECT_EQ(CodesSinceMark(), c.Codes);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Invalid response from HXServer.")});
        // The reply is decoded before the editor opens, so the user never gets to edit a half-read
        // action.
        EXPECT_EQ(m_editor->Calls, 0);
    }
}

// TAB separates the fields of a request, so a description holding one would shift the fields after
// it. Both operations must stop after fetching what they need (1032 or 1037), without sending 1033
// or 1036.
TEST_F(ActionsListOpsTest, ADescriptionHoldingATabIsRefusedBeforeSendingAndTheListKeepsItsAction)
{
    THxActionsGridView& list = LoadActions();
    QAction add;
    QAction edit;
    list.SetAddAction(&add);
    list.SetEditAction(&edit);
    const int before = Rows();
    m_chooser->Type = 5;
    m_chooser->ModelId = 101;
    // Stays in place for the edit further down, which therefore tries to change the name as well
    // as the description.
    m_editor->Write = [](THxAction& action) {
        action.Name = QStringLiteral("Avec tabulation");
        action.Description = QStringLiteral("avant\taprès");
    };
    add.trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1032}));
    // The error dialogs are not cleared between the two operations, so the count goes from 1 after
    // the add to 2 after the edit.
    EXPECT_EQ(m_env.ErrorDialogs->Errors.size(), 1);
    EXPECT_EQ(Rows(), before);

    MarkRequests();
    Select(list, QStringLiteral("Purge des investissements vides"));
    const THxAction* action = static_cast<const THxAction*>(list.GetSelectedObject());
    // A copy of the text, taken before the edit changes the object. The pointer can still be used
    // afterwards because the refused edit does not reload the list.
    const QString description = action->Description;
    edit.trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1037}));
    EXPECT_EQ(m_env.ErrorDialogs->Errors.size(), 2);
    EXPECT_EQ(action->Name, QStringLiteral("Purge des investissements vides"));
    EXPECT_EQ(action->Description, description);
}

TEST_F(ActionsListOpsTest, AListHoldingAnUnknownActionTypeFailsAsAWhole)
{
    // A scripted list reply with two well-formed actions of types 0 and 9. One action that cannot
    // be built makes the whole load fail, so that the user is not shown a list with rows silently
    // left out.
    Script(1024, QStringLiteral("OK\t1\t<Actions><Action><AId>1</AId><Type>0</Type><Name>a</Name></Action>"
                                         "<Action><AId>2</AId><Type>9</Type><Name>b</Name></Action></Actions>"));
    // The list is built by hand here, in the order initialise, session, refresh, so the test
    // itself makes the failing load and can read its outcome.
    auto list = std::make_unique<THxActionsGridView>(&m_owner, m_dialogs);
    list->Initialize();
    list->SetSession(m_session.get());
    list->Refresh();
    EXPECT_TRUE(list->LoadFailed());
    EXPECT_EQ(list->LastErrorText().toStdString(), "Error: FHxActions = nil");
    EXPECT_EQ(list->View()->RecordCount(), 0);
}

} // namespace
