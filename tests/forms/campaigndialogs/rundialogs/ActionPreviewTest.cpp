// The preview of a prepared run against the fake server: its rows, opening
// an item through the questionnaire viewer's entry or the desktop, files
// that must not be opened, and Send, Abort and closing with their questions.
#include "RunDialogsFixture.h"

#include "../../answers/AnswersTestSupport.h"

#include "../../support/KeyPresses.h"
#include "../../support/WindowShots.h"

#include "common/crypto/Base64.h"
#include "common/gui/QtMessageBoxPresenter.h"
#include "forms/campaigndialogs/rundialogs/ActionPreview.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>

namespace {

using namespace rundialogs;

// Drives the preview dialog of a prepared run without a user: a run is prepared against the fake
// server, its reply is loaded into the action, and a form is built on that action and worked
// through its actions. The fixture puts doubles in place of the questionnaire viewer, the wait
// after sending and the desktop, so tests read from them what the form handed over. Tests that
// watch the server mark the request log after Prepare and compare the codes sent since then.
// Message boxes are answered from a list that must be filled before the action is triggered,
// because the question is asked inside the trigger.
class ActionPreviewTest : public RunDialogsTest {
protected:
    // The doubles are made by their member initializers, which run before this body, so the
    // pointers stored here are already set.
    ActionPreviewTest()
    {
        m_dialogs->QstViewer = m_viewer;
        m_dialogs->ActionWait = m_wait;
    }
    void SetUp() override
    {
        // The base comes first here and last in TearDown, so the desktop double is in place only
        // while the base fixture is set up.
        RunDialogsTest::SetUp();
        SetShellOpenService(m_shell);
    }
    void TearDown() override
    {
        // Takes the double out of the program-wide setting, so that it does not stay in use after
        // this test.
        SetShellOpenService(nullptr);
        RunDialogsTest::TearDown();
    }
    // A prepared run of the budget launch for E01 and E02 and its preview items.
    std::unique_ptr<THxAction> PreparedRun(const QString& blob = QStringLiteral("Budget.qstx"), int final = 4)
    {
        // A final status of 4 makes the run pending, one that can still be sent or aborted. The
        // diagnostic test passes 5, which gives Pending false.
        QJsonObject extra;
        extra[QStringLiteral("Pending")] = final == 4;
        extra[QStringLiteral("Entities")] = QJsonArray{QStringLiteral("E01"), QStringLiteral("E02")};
        // Each entity's item is named after this file with the entity put before the extension:
        // Budget.qstx gives Budget_E01.qstx and Budget_E02.qstx.
        extra[QStringLiteral("BlobName")] = blob;
        auto action = std::make_unique<THxActionLctCamp>(kLaunchAction);
        action->Name = QStringLiteral("Lancement budget");
        action->ExecId = AddTimeline({final}, extra);
        THxCommandPreviewAction preview;
        // The command gets a plain pointer while this function keeps ownership, so the action must
        // outlive the command; it does, being returned to the caller.
        preview.Action = action.get();
        preview.Execute(m_session.get(), true);
        // EXPECT rather than ASSERT, since a googletest ASSERT returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(preview.Succeeded()) << preview.GetErrorText().toStdString();
        // Turns the reply into the action's preview items, which Prepare later shows as rows.
        // Without this step the form would have no items from the server.
        action->LoadPreviewReply(preview.GetResponseText());
        return action;
    }
    std::unique_ptr<TfrmHxActionPreview> Form() { return std::make_unique<TfrmHxActionPreview>(&m_owner, m_dialogs); }
    // Takes a record number, not a grid row: the view translates it to the index at which the grid
    // shows that record.
    void SelectRow(TfrmHxActionPreview& form, int record)
    {
        THxActionPreviewGrid& grid = form.PreviewGrid();
        const QModelIndex row = grid.View()->IndexOfRecord(record);
        // The current index moves first without touching the selection; the next call then
        // replaces the selection with the whole row, so one row is selected however often this is
        // called.
        grid.Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        grid.Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Chooses the route acViewExecute takes for a questionnaire: 1 for the viewer's entry, 0 for
    // the desktop.
    void UseInternalViewer(bool on) { ProgramModule()->SetKeyValue(QStringLiteral("UseInternalQstViewer"), on ? 1 : 0); }

    // Shared pointers, because the dialogs and the shell setting hold the same doubles while the
    // tests go on reading what they recorded.
    std::shared_ptr<answers::TViewerDouble> m_viewer = std::make_shared<answers::TViewerDouble>();
    std::shared_ptr<answers::TShellDouble> m_shell = std::make_shared<answers::TShellDouble>();
    std::shared_ptr<TWaitDouble> m_wait = std::make_shared<TWaitDouble>();
};

TEST_F(ActionPreviewTest, OneRowPerItemUnderTheActionsName)
{
    auto action = PreparedRun();
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        // A new form is made after each change of language, so its captions are checked as built
        // in that language. The same prepared action serves both rounds.
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Lancement budget"));
        EXPECT_EQ(form->PreviewGrid().View()->RecordCount(), 2);
        EXPECT_EQ(form->PreviewGrid().View()->Value(0, 0).toString(), QStringLiteral("Budget_E01.qstx"));
        EXPECT_EQ(form->PreviewGrid().ImageIndex, 1);
        const bool fr = language == lgFrench;
        EXPECT_EQ(form->CommitAction()->text(), fr ? QStringLiteral("Envoyer") : QStringLiteral("Send"));
        EXPECT_EQ(form->RollbackAction()->text(), fr ? QStringLiteral("Abandonner") : QStringLiteral("Abort"));
        EXPECT_EQ(form->CloseAction()->text(), fr ? QStringLiteral("Fermer") : QStringLiteral("Close"));
        EXPECT_EQ(form->ViewAction()->text(),
                  fr ? QStringLiteral("Visualiser le questionnaire") : QStringLiteral("View questionnaire"));
        EXPECT_EQ(form->PreviewGrid().View()->Column(0)->Caption,
                  fr ? QStringLiteral("Nom du fichier") : QStringLiteral("Filename"));
        // Prepare leaves no row selected, so there is nothing to view until SelectRow picks one.
        EXPECT_FALSE(form->ViewAction()->isEnabled());
        SelectRow(*form, 1);
        EXPECT_TRUE(form->ViewAction()->isEnabled());
    }
    // The language is set for the whole program, so it goes back to English, which the texts
    // expected by other tests rely on.
    Languages()->SetLanguage(lgEnglish);
    // No item: nothing to show.
    action->PreviewData = std::make_unique<THxActionPreviewData>();
    // Execute must come back by itself with Rejected here: no step of this test would close a
    // dialog that opened.
    EXPECT_EQ(Form()->Execute(action.get(), m_session.get(), false, true), QDialog::Rejected);
}

// Items with more or fewer axis values than the first fill the columns they have.
TEST_F(ActionPreviewTest, ItemsOfOtherLengthsThanTheFirstFillTheColumnsTheyHave)
{
    auto action = std::make_unique<THxActionXLOmbSimple>(kLaunchAction);
    action->PreviewData = std::make_unique<THxActionPreviewData>();
    // Builds an item by hand and appends it. Its number is the count so far plus one, so the three
    // items get 1, 2 and 3.
    const auto item = [&](const char* name, std::initializer_list<const char*> texts, const char* forwarding) {
        auto made = std::make_unique<THxActionPreviewDataItem>(action->PreviewData->Count() + 1);
        made->Name = QString::fromUtf8(name);
        int i = 0;
        for (const char* text : texts) {
            auto value = std::make_unique<TAxisValue>();
            value->Code = QStringLiteral("A%1").arg(i);
            // Only the second value is flagged as an e-mail address, so an item with a single
            // value, such as short.xlsx, has none.
            value->Flags = i == 1 ? avfEMail : 0;
            value->DisplayText = QString::fromUtf8(text);
            made->Values->Add(std::move(value));
            ++i;
        }
        // The forwarding address belongs to the value list as a whole and is not one of its
        // values, hence its own column after them.
        made->Values->EMail = QString::fromUtf8(forwarding);
        action->PreviewData->Add(std::move(made));
    };
    item("first.pdf", {"E01", "a@demo.localhost"}, "");
    item("short.xlsx", {"E02"}, "fwd@demo.localhost");
    item("long.pdf", {"E03", "c@demo.localhost", "extra", "more"}, "");
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
    // The first item sets the columns: one for the file name, two for its axis values and one for
    // forwarding, so 4, although long.pdf has four values.
    TcxOmbrelGridTableView* view = form->PreviewGrid().View();
    // File name, A0, A1 (e-mail), forwarding.
    ASSERT_EQ(view->ColumnCount(), 4);
    EXPECT_EQ(form->PreviewGrid().ForwardingColumn(), 3);
    // One picture index serves the whole grid. It is 5, as for a lone PDF file, even though the
    // second item is an .xlsx.
    EXPECT_EQ(form->PreviewGrid().ImageIndex, 5);
    const auto row = [view](int r) {
        QStringList texts;
        for (int c = 0; c < view->ColumnCount(); ++c)
            texts << view->Value(r, c).toString();
        return texts;
    };
    EXPECT_EQ(row(0), (QStringList{"first.pdf", "E01", "a@demo.localhost", ""}));
    // The missing second value leaves column 2 empty; the forwarding address stays in column 3 and
    // does not slide left.
    EXPECT_EQ(row(1), (QStringList{"short.xlsx", "E02", "", "fwd@demo.localhost"}));
    // The values "extra" and "more" have no column and are dropped, so they do not spill into the
    // forwarding column.
    EXPECT_EQ(row(2), (QStringList{"long.pdf", "E03", "c@demo.localhost", ""}));
}

// Every row shows the picture of its kind: a questionnaire, a file, a PDF file.
TEST_F(ActionPreviewTest, EveryRowShowsThePictureOfItsKind)
{
    // Makes a report with a single item, so the file name alone decides which picture the grid
    // picks.
    const auto reportWith = [](const char* file) {
        auto report = std::make_unique<THxActionXLOmbSimple>(kLaunchAction);
        report->PreviewData = std::make_unique<THxActionPreviewData>();
        auto item = std::make_unique<THxActionPreviewDataItem>(1);
        item->Name = QString::fromUtf8(file);
        report->PreviewData->Add(std::move(item));
        return report;
    };
    auto launch = PreparedRun();
    auto xlsx = reportWith("Synthese_E01.xlsx");
    auto pdf = reportWith("Synthese_E01.pdf");
    // The cases hold plain pointers; the three owners above live until the end of the test.
    struct {
        const char* Name;
        THxAction* Action;
        int Image;
    } cases[] = {{"questionnaire", launch.get(), 1}, {"file", xlsx.get(), 4}, {"pdf", pdf.get(), 5}};
    std::vector<QImage> shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = Form();
        ASSERT_TRUE(form->Prepare(c.Action, m_session.get(), false, true));
        const THxActionPreviewGrid& grid = form->PreviewGrid();
        EXPECT_EQ(grid.ImageIndex, c.Image);
        // ASSERT, because the list is dereferenced on the next line.
        ASSERT_NE(grid.Images(), nullptr);
        const QImage image = grid.Images()->value(grid.ImageIndex);
        EXPECT_FALSE(image.isNull());
        // The first column makes room for it beside its widest text.
        EXPECT_EQ(grid.Grid()->columnWidth(0), grid.View()->Column(0)->BestFitWidth() + image.width() + 2);
        // Compares with the pictures of the earlier cases, none, then one, then two, so all three
        // pairs are covered. QImage compares by content, so equal pictures under different indexes
        // would fail.
        for (const QImage& other : shown)
            EXPECT_NE(image, other);
        shown.push_back(image);
    }
}

TEST_F(ActionPreviewTest, AnItemOpensInTheViewerOrThroughTheDesktopAndItsFileGoesWithThePreview)
{
    auto action = PreparedRun();
    UseInternalViewer(true);
    {
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        SelectRow(*form, 1);
        // Marked after Prepare, so the single 1059 below is the request that fetches the item's
        // content when it is opened.
        MarkRequests();
        form->acViewExecute();
        EXPECT_EQ(CodesSinceMark(), (TCodes{1059}));
        ASSERT_EQ(m_viewer->Calls, 1);
        EXPECT_EQ(m_viewer->Caption, QStringLiteral("Budget_E02.qstx"));
        EXPECT_EQ(m_viewer->AnswerId, -1);
        EXPECT_FALSE(m_viewer->Bytes.isEmpty());
        EXPECT_EQ(form->ViewerCount(), 1);
        // The double belongs to the fixture and outlives this form, so the viewer it holds is
        // released while the form still exists.
        m_viewer->Viewer.reset();
    }
    UseInternalViewer(false);
    // Declared outside the block, because the path is checked again after the form is destroyed.
    QString opened;
    {
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        SelectRow(*form, 0);
        form->acViewExecute();
        // ASSERT, because the first entry is read on the next line.
        ASSERT_EQ(m_shell->Urls.size(), 1);
        opened = m_shell->Urls[0].toLocalFile();
        // The document's own name, which the program the shell starts shows.
        EXPECT_EQ(QFileInfo(opened).fileName(), QStringLiteral("Budget_E01.qstx"));
        // Both routes hand over the same bytes. The viewer got E02 and the desktop E01, so this
        // also relies on the fake server sending the same content for both.
        EXPECT_EQ(m_shell->Bytes, m_viewer->Bytes);
        EXPECT_TRUE(QFileInfo::exists(opened));
        // Still 1 from the first block: the desktop route did not call the viewer as well.
        EXPECT_EQ(m_viewer->Calls, 1);
    }
    // Destroying the form removes the file and the folder around it, so a path from a closed
    // preview must not be used again.
    EXPECT_FALSE(QFileInfo::exists(opened));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(opened).absolutePath())) << "its folder goes with it";
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

TEST_F(ActionPreviewTest, TheExtensionOfAFileToOpenIsCutToLettersAndDigitsAndMustBeADocuments)
{
    // The part after the last dot is lowered and stripped, then looked up: "p-d f" becomes "pdf"
    // and passes, while "qstx;rm" becomes "qstxrm", which is no document's extension, and gives an
    // empty result. "a.pdf." has nothing after its last dot.
    const struct {
        const char* Name;
        const char* Extension;
    } cases[] = {{"Budget_E01.qstx", "qstx"}, {"Report.PDF", "pdf"}, {"a.p-d f", "pdf"},   {"x.desktop", ""},
                 {"run.sh", ""},              {"noextension", ""},  {"a.qstx;rm", ""},     {"<b>x</b>.xlsx", "xlsx"},
                 {"a.exe", ""},               {"a.pdf.", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmHxActionPreview::SafeExtension(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Extension)) << c.Name;
}

// Replies and files that must not be opened give a clear error and nothing
// reaches the desktop.
TEST_F(ActionPreviewTest, BadRepliesAndFilesThatCouldRunAreRefused)
{
    const QString invalid = QStringLiteral("Invalid response from HXServer.");
    // Wraps the bytes in a well-formed reply, so these cases get past the XML and Base64 checks
    // and are refused for the file itself.
    const auto blob = [](const QByteArray& data) {
        return QStringLiteral("OK\t<root><BlobName>x</BlobName><Data>%1</Data></root>").arg(QString::fromLatin1(data.toBase64()));
    };
    // The program case keeps a harmless .qstx name, so its content alone must cause the refusal.
    // Its literal is split after \x7f because the E that follows is a hex digit and would be read
    // as part of the escape.
    const struct {
        const char* Name;
        QString Reply;
        const char* Blob;
        QString Error;
    } cases[] = {
        {"not XML", QStringLiteral("OK\tnot xml at all"), "Budget.qstx", invalid},
        {"a DOCTYPE", QStringLiteral("OK\t<!DOCTYPE root [<!ENTITY e \"x\">]><root><Data>&e;</Data></root>"), "Budget.qstx",
         invalid},
        {"not Base64", QStringLiteral("OK\t<root><Data>***</Data></root>"), "Budget.qstx", invalid},
        {"empty", QStringLiteral("OK\t<root><Data></Data></root>"), "Budget.qstx", invalid},
        {"a program", blob(QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(200, '\0')), "Budget.qstx",
         QStringLiteral("The file \"Budget_E01.qstx\" is not opened: its content or its extension could start a program.")},
        {"a desktop entry", blob("[Desktop Entry]\nExec=xterm\n"), "run.desktop",
         QStringLiteral("The file \"run_E01.desktop\" is not opened: its content or its extension could start a program.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto action = PreparedRun(QString::fromUtf8(c.Blob));
        Script(1059, c.Reply);
        // Cleared in each round, since the whole list of texts is compared with this case's one
        // error.
        m_env.Boxes->Boxes.clear();
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        SelectRow(*form, 0);
        form->acViewExecute();
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{c.Error});
        // A refused item leaves no temporary file behind.
        EXPECT_TRUE(form->TempFiles().isEmpty());
    }
    // The double is not cleared between cases, so this one check covers them all.
    EXPECT_TRUE(m_shell->Urls.isEmpty());
    Languages()->SetLanguage(lgFrench);
    m_env.Boxes->Boxes.clear();
    auto action = PreparedRun(QStringLiteral("run.desktop"));
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
    SelectRow(*form, 0);
    form->acViewExecute();
    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList{QStringLiteral("Le fichier \"run_E01.desktop\" n'est pas ouvert : son contenu ou son extension "
                                         "pourrait lancer un programme.")});
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(ActionPreviewTest, SendCommitsAndWaitsAbortRollsBackAfterTheQuestion)
{
    {
        SCOPED_TRACE("send");
        auto action = PreparedRun();
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        MarkRequests();
        form->CommitAction()->trigger();
        // The commit, 1056, goes out before 1053. The order matters to the comparison.
        EXPECT_EQ(CodesSinceMark(), (TCodes{1056, 1053}));
        EXPECT_EQ(m_wait->ExecId, action->ExecId);
        // The wait after sending is for the run itself, on the same ExecId, not for a preview.
        EXPECT_FALSE(m_wait->WaitedForPreview);
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    // No and Cancel must act alike; only Yes sends the rollback, 1057.
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        auto action = PreparedRun();
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        MarkRequests();
        m_env.Boxes->Boxes.clear();
        m_env.Boxes->Answers = {answer};
        form->RollbackAction()->trigger();
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Are you sure you want to cancel this action ?")});
        EXPECT_EQ(CodesSinceMark(), answer == IDYES ? TCodes{1057} : TCodes{});
        // A dialog that has not finished reports Rejected, its starting result, so for No and
        // Cancel this shows that the form was not accepted.
        EXPECT_EQ(form->result(), answer == IDYES ? QDialog::Accepted : QDialog::Rejected);
    }
}

TEST_F(ActionPreviewTest, TheQuestionAndTheInvalidReplyInFrench)
{
    Languages()->SetLanguage(lgFrench);
    auto action = PreparedRun();
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
    Script(1059, QStringLiteral("OK\tnot xml"));
    SelectRow(*form, 0);
    form->acViewExecute();
    // Set after the item was opened, so the answer is there for the question and not for the error
    // box that came before it.
    m_env.Boxes->Answers = {IDNO};
    form->RollbackAction()->trigger();
    EXPECT_EQ(m_env.Boxes->Texts(), (QStringList{QStringLiteral("Réponse du serveur HX invalide."),
                                                 QStringLiteral("Etes vous sûr(e) de vouloir abandonner cette action ?")}));
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(ActionPreviewTest, ClosingAFreshPreviewAsksAndYesRollsBack)
{
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        auto action = PreparedRun();
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        // Shown without a modal loop, so the test goes on and isVisible can tell whether closing
        // went through.
        form->show();
        MarkRequests();
        m_env.Boxes->Boxes.clear();
        m_env.Boxes->Answers = {answer};
        form->CloseAction()->trigger();
        // One box only: closing must not ask a second time on its way out.
        EXPECT_EQ(m_env.Boxes->Boxes.size(), 1u);
        EXPECT_EQ(form->isVisible(), answer != IDYES);
        EXPECT_EQ(CodesSinceMark(), answer == IDYES ? TCodes{1057} : TCodes{});
    }
}

// The closing question has No for its default: Enter, as the user presses
// it on the real box, keeps the prepared run and sends nothing.
TEST_F(ActionPreviewTest, EnterOnTheClosingQuestionKeepsThePreparedRun)
{
    auto action = PreparedRun();
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
    form->show();
    MarkRequests();
    // Swaps the recording double for real message boxes, since only a real box has a default
    // button for Enter to press.
    SetMessageBoxPresenter(std::make_shared<TQtMessageBoxPresenter>());
    QString question;
    // Registered before the trigger, which does not return until the box is closed. The captured
    // string outlives the callback for the same reason.
    OnNextModal([&question](QDialog& box) {
        question = static_cast<QMessageBox&>(box).text();
        SaveWindowShot(box, "HX_RUN_DIALOG_SHOTS", QStringLiteral("preview-close-question.png"));
        PressEnter(&box);
    });
    form->CloseAction()->trigger();
    // The double returns before the checks, so later boxes are recorded again; its empty list
    // below shows that the question went to the real box alone.
    SetMessageBoxPresenter(m_env.Boxes);
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to cancel this action ?"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_EQ(m_env.Boxes->Boxes.size(), 0u);
}

TEST_F(ActionPreviewTest, ADiagnosticPreviewCannotSendAndClosesWithoutAQuestion)
{
    // The status 5 makes the run not pending, and the third argument of Prepare, false in the
    // other tests, marks the preview as a diagnostic one.
    auto action = PreparedRun(QStringLiteral("Budget.qstx"), 5);
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), true, true));
    EXPECT_FALSE(form->CommitAction()->isEnabled());
    form->show();
    MarkRequests();
    form->CloseAction()->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
    // Closing sends no rollback either.
    EXPECT_EQ(CodesSinceMark(), TCodes{});
}

TEST_F(ActionPreviewTest, WithAViewerOpenSendAndAbortAreRefusedAndTheRunStaysPrepared)
{
    const struct {
        unsigned char Language;
        const char* Send;
        const char* Abort;
    } cases[] = {
        {lgFrench, "Impossible d'envoyer car il reste des questionnaires en visualisation.",
         "Impossible d'annuler car il reste des questionnaires en visualisation."},
        {lgEnglish, "Unable to send as there are remaining questionnaires being visualized.",
         "Unable to cancel as there are remaining questionnaires being visualized."},
    };
    for (const auto& c : cases) {
        Languages()->SetLanguage(c.Language);
        auto action = PreparedRun();
        auto form = Form();
        ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
        // Any widget will do as an open viewer, since the form is told of it through AddViewer.
        QWidget viewer;
        form->AddViewer(&viewer);
        MarkRequests();
        m_env.Boxes->Boxes.clear();
        form->CommitAction()->trigger();
        form->RollbackAction()->trigger();
        // Exactly two boxes, one for each action: the refusal comes in place of the abort
        // question, and neither 1056 nor 1057 is sent.
        EXPECT_EQ(m_env.Boxes->Texts(), (QStringList{QString::fromUtf8(c.Send), QString::fromUtf8(c.Abort)}));
        EXPECT_EQ(CodesSinceMark(), TCodes{});
        // The widget is declared after the form and so destroyed before it; it is taken off the
        // form's list while it still exists.
        form->RemoveViewer(&viewer);
    }
    Languages()->SetLanguage(lgEnglish);
}

TEST_F(ActionPreviewTest, ARefusedCommitKeepsThePreviewWhichThenClosesWithoutAsking)
{
    auto action = PreparedRun();
    // Scripted before the trigger, so the commit meets this error reply instead of the fake
    // server's usual one.
    Script(1056, QStringLiteral("ERR\t3003\trun busy"));
    auto form = Form();
    ASSERT_TRUE(form->Prepare(action.get(), m_session.get(), false, true));
    form->show();
    form->CommitAction()->trigger();
    EXPECT_TRUE(form->isVisible());
    // The server's error is reported through the services and not as a message box, so it is
    // counted there.
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
    // Emptied so that the last check sees only what closing brings up.
    m_env.Boxes->Boxes.clear();
    form->CloseAction()->trigger();
    EXPECT_FALSE(form->isVisible());
    // Unlike a fresh preview, one whose commit has been tried closes without the question, even
    // though the commit failed.
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList());
}

} // namespace
