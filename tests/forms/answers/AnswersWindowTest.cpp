// The answers window against the stateful fake server over the demo data:
// each action's request (asserted from the fake's request log), the reload
// and the change it reports, the documents handed to the viewer and to the
// shell, and the replies it must survive.
#include "AnswersTestSupport.h"
#include "../support/GridCaptions.h"
#include "../support/LanguagesAndResolutions.h"
#include "../support/ReadableTexts.h"
#include "../support/ShownButtons.h"
#include "../support/WindowShots.h"
#include "../../common/crypto/CertificateFixtures.h"

#include "common/crypto/Base64.h"
#include "common/system/TempFiles.h"
#include "fakeserver/FakeHxXml.h"
#include "fakeserver/FakeModuleCampaigns.h"
#include "forms/answers/AnswerWindowSupport.h"
#include "forms/answers/CampaignAnswersWindows.h"
#include "forms/answers/ListReponseGrid.h"
#include "forms/polling/PollerStatus.h"
#include "support/gui/ShownWindows.h"
#include "forms/runforms/RunForms.h"
#include "forms/validation/ValidationComment.h"
#include "hxclient/commands/HxValidationCommands.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

namespace {

using namespace answers;

// Records the runs it is asked to wait for and says they finished.
class TRecordingWait : public IActionWaitDialog {
public:
    bool WaitForAction(QWidget*, THxSession*, TAcsResult&, bool, qint64 execId) override
    {
        ExecIds.push_back(execId);
        return true;
    }
    std::vector<qint64> ExecIds;
};

class AnswersWindowTest : public AnswersTest {
protected:
    void SetUp() override
    {
        AnswersTest::SetUp();
        ProgramModule()->SetPollingPauses({1, 2, 1});
    }
    void TearDown() override
    {
        m_window.reset();
        AnswersTest::TearDown();
    }

    // The window on a copy of the session, its first load done.
    TfrmHxListReponseGrid& Open(bool running = true, int privilege = -1)
    {
        m_campaign = BudgetCampaign(running);
        m_window = std::make_unique<TfrmHxListReponseGrid>(nullptr, m_dialogs);
        std::unique_ptr<THxSession> session = m_session->Clone();
        if (privilege >= 0)
            session->User->Privilege = static_cast<std::uint8_t>(privilege);
        EXPECT_TRUE(m_window->Prepare(std::move(session), &m_campaign)) << m_env.Boxes->Texts().join(u'|').toStdString();
        MarkRequests();
        return *m_window;
    }
    // Focuses the entity whose first axis (ENTITE) is `key`.
    void FocusEntity(const QString& key)
    {
        THxEntitiesGrid& grid = *m_window->EntitiesGrid();
        Focus(grid, RecordShowing(grid, 0, key));
        ASSERT_NE(grid.FocusedEntity(), nullptr);
    }
    // Focuses `key`, then its record with answer `aid` (or, for 0, questionnaire `qid`).
    THxAnswer* SelectRecord(const QString& key, qint64 aid, qint64 qid = 0)
    {
        FocusEntity(key);
        THxAnswersGrid& grid = *m_window->AnswersGrid();
        const std::vector<THxAnswer*>& records = grid.Records();
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i]->AId == aid && (aid != 0 || records[i]->QId == qid)) {
                Focus(grid, static_cast<int>(i));
                m_window->UpdateActions();
                return grid.SelectedAnswer();
            }
        ADD_FAILURE() << "no record " << aid << "/" << qid << " for " << key.toStdString();
        return nullptr;
    }
    THxAnswer* Listed(qint64 aid) const
    {
        for (int i = 0; m_window->Answers() && i < m_window->Answers()->Count(); ++i)
            if (m_window->Answers()->GetItem(i)->AId == aid)
                return m_window->Answers()->GetItem(i);
        return nullptr;
    }
    QStringList Boxes() const { return m_env.Boxes->Texts(); }

    THxCampagne m_campaign;
    std::unique_ptr<TfrmHxListReponseGrid> m_window;
};

TEST_F(AnswersWindowTest, EntitiesAndTheirRecordsShowWithTheirImagesAndLabels)
{
    TfrmHxListReponseGrid& window = Open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Answers to campaign \"Budget\" 12/31/2026"));
    const THxEntitiesGrid& entities = *window.EntitiesGrid();
    ASSERT_EQ(entities.AxisColumnCount(), 4);
    const int axes = entities.AxisColumnCount();
    const int e03 = RecordShowing(entities, 0, QStringLiteral("E03"));
    ASSERT_GE(e03, 0);
    // Two questionnaires sent, none answered (the answer to the closed one was refused).
    EXPECT_EQ(entities.View()->DisplayText(e03, axes + 1), QStringLiteral("No answer"));
    EXPECT_EQ(entities.View()->DisplayText(e03, axes + 2), QStringLiteral("0"));
    EXPECT_EQ(entities.View()->DisplayText(e03, axes), QString());
    EXPECT_EQ(window.EntitiesGrid()->GetRecordImageIndex(e03), 12);
    const int e02 = RecordShowing(entities, 0, QStringLiteral("E02"));
    EXPECT_EQ(entities.View()->DisplayText(e02, axes + 1), QStringLiteral("Validated"));
    EXPECT_EQ(entities.View()->DisplayText(e02, axes + 3), QStringLiteral("Validé après appel"));
    EXPECT_EQ(window.EntitiesGrid()->GetRecordImageIndex(e02), 14);

    // A questionnaire without answer: its fixed columns only, no validation.
    const THxAnswer* open = SelectRecord(QStringLiteral("E03"), 0, 5006);
    ASSERT_NE(open, nullptr);
    const THxAnswersGrid& records = *window.AnswersGrid();
    const int row = records.GetSelectedRecordIndex();
    EXPECT_FALSE(records.View()->DisplayText(row, axes + 3).isEmpty());
    for (int c = axes + 5; c < axes + 9; ++c)
        EXPECT_EQ(records.View()->DisplayText(row, c), QString()) << c;
    EXPECT_EQ(window.AnswersGrid()->GetRecordImageIndex(row), 12);
    EXPECT_FALSE(window.acValidateAns->isEnabled());
    EXPECT_TRUE(window.acCloseQst->isEnabled());
    EXPECT_FALSE(window.acViewAnswerAns->isEnabled());
    EXPECT_TRUE(window.acViewQstAns->isEnabled());
    // The closed one shows the closed picture and cannot be closed again.
    SelectRecord(QStringLiteral("E03"), 0, 5007);
    EXPECT_EQ(window.AnswersGrid()->GetRecordImageIndex(window.AnswersGrid()->GetSelectedRecordIndex()), 16);
    EXPECT_FALSE(window.acCloseQst->isEnabled());
    EXPECT_TRUE(CodesSinceMark().empty());
}

TEST_F(AnswersWindowTest, AStatusWithoutALabelShowsAsItsNumberAndTheWindowStillOpens)
{
    // The latest answer of E01 in the running campaign, and so E01 itself,
    // carry a status this program has no label for.
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(FakeKind::Answers, 6005))[QStringLiteral("ValidationStatus")] = 3;
        return 0;
    });
    TfrmHxListReponseGrid& window = Open();
    const THxEntitiesGrid& entities = *window.EntitiesGrid();
    const int axes = entities.AxisColumnCount();
    const int e01 = RecordShowing(entities, 0, QStringLiteral("E01"));
    ASSERT_GE(e01, 0);
    EXPECT_EQ(entities.View()->DisplayText(e01, axes + 1), QStringLiteral("3"));
    EXPECT_EQ(window.EntitiesGrid()->GetRecordImageIndex(e01), -1);
    // The others show as before.
    EXPECT_EQ(entities.View()->DisplayText(RecordShowing(entities, 0, QStringLiteral("E02")), axes + 1),
              QStringLiteral("Validated"));

    const THxAnswer* answer = SelectRecord(QStringLiteral("E01"), 6005);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->ValidationStatus, 3);
    const THxAnswersGrid& records = *window.AnswersGrid();
    EXPECT_EQ(records.View()->DisplayText(records.GetSelectedRecordIndex(), axes + 5), QStringLiteral("3"));
    // Either choice stays open to the validator.
    EXPECT_TRUE(window.acValidateAns->isEnabled());
    EXPECT_TRUE(window.acInvalidateAns->isEnabled());
}

TEST_F(AnswersWindowTest, ValidateAndInvalidateSendTheCommentThenReloadAndReportAChange)
{
    const struct {
        const char* Name;
        bool Validate;
        qint32 Code;
        int Status;
        const char* Comment;
    } cases[] = {
        {"validate", true, 1041, 1, "Vu avec\tle siège\nligne 2\n<b>pas du HTML</b>"},
        {"invalidate", false, 1042, 2, "Montants\r\nà revoir"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmHxListReponseGrid& window = Open();
        ASSERT_NE(SelectRecord(QStringLiteral("E01"), 6005), nullptr);
        QAction* action = c.Validate ? window.acValidateAns : window.acInvalidateAns;
        ASSERT_TRUE(action->isEnabled());
        const QString comment = QString::fromUtf8(c.Comment);
        OnNextModal([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmHxValidationComment*>(&dialog);
            ASSERT_NE(form, nullptr);
            form->memoComment->setPlainText(comment);
            form->btnOK->click();
        });
        action->trigger();
        EXPECT_EQ(CodesSinceMark(), (TCodes{c.Code, 1040}));
        EXPECT_EQ(Fields(c.Code).value(2), QStringLiteral("6005"));
        EXPECT_TRUE(window.Changed());
        // What comes back is what was typed (the memo keeps line feeds only).
        const THxAnswer* fresh = Listed(6005);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ValidationStatus, c.Status);
        QString typed = comment;
        typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(fresh->ValidationComment, typed);
        // The focus stays on the entity and the answer; its comment is plain text.
        ASSERT_NE(window.AnswersGrid()->SelectedAnswer(), nullptr);
        EXPECT_EQ(window.AnswersGrid()->SelectedAnswer()->AId, 6005);
        const int row = window.AnswersGrid()->GetSelectedRecordIndex();
        EXPECT_EQ(window.AnswersGrid()->View()->DisplayText(row, window.AnswersGrid()->AxisColumnCount() + 6), typed);
        m_window.reset();
    }
}

// A change of validation whose answer is lost, its comment typed key by key.
// Kept by the server, the list read again shows it and the user is told: the
// change is not offered again, so its comment is never sent again empty. Not
// kept, the user is told, and the next try's box holds the comment typed,
// which is what the server ends with.
TEST_F(AnswersWindowTest, AValidationWhoseAnswerIsLostNeverLosesTheTypedComment)
{
    const struct {
        bool Validate;
        bool Kept; // the server did it, then its answer was lost
        const char* Comment;
        int Status;
        const char* Box;
    } cases[] = {
        {true, true, "Vu avec le siege", 1,
         "The server did not answer in time, but the answer did change, with your comment: the list shows it."},
        {false, false, "Montants a revoir", 2,
         "The server did not answer in time and the answer did not change with your comment: the list shows it. "
         "Your comment is kept for the next try."},
    };
    for (const auto& c : cases) {
        const QString comment = QString::fromUtf8(c.Comment);
        SCOPED_TRACE(c.Comment);
        TfrmHxListReponseGrid& window = Open();
        m_env.Boxes->Boxes.clear();
        ASSERT_NE(SelectRecord(QStringLiteral("E01"), 6005), nullptr);
        QAction* change = c.Validate ? window.acValidateAns : window.acInvalidateAns;
        const qint32 code = c.Validate ? 1041 : 1042;
        if (c.Kept)
            m_core.SetReplyLostOnce(code, TFakeFault::CloseWithoutReply);
        else
            m_core.SetFaultOnce(code, TFakeFault::CloseWithoutReply);
        OnNextModal([&](QDialog& dialog) {
            auto& form = dynamic_cast<TfrmHxValidationComment&>(dialog);
            QTest::keyClicks(form.memoComment, comment);
            form.btnOK->click();
        });
        change->trigger();
        EXPECT_EQ(Boxes(), QStringList(QString::fromUtf8(c.Box)));
        EXPECT_EQ(CodesSinceMark(), (TCodes{code, 1040}));
        EXPECT_EQ(change->isEnabled(), !c.Kept);
        EXPECT_EQ(window.Changed(), c.Kept);
        if (!c.Kept) {
            ASSERT_NE(SelectRecord(QStringLiteral("E01"), 6005), nullptr);
            OnNextModal([&](QDialog& dialog) {
                auto& form = dynamic_cast<TfrmHxValidationComment&>(dialog);
                EXPECT_EQ(form.memoComment->toPlainText(), comment);
                form.btnOK->click();
            });
            change->trigger();
            EXPECT_TRUE(window.Changed());
        }
        const THxAnswer* fresh = Listed(6005);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->ValidationStatus, c.Status);
        EXPECT_EQ(fresh->ValidationComment, comment);
        m_window.reset();
    }
}

TEST_F(AnswersWindowTest, ACancelledCommentSendsNothing)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    OnNextModal([](QDialog& dialog) { dialog.reject(); });
    window.acValidateAns->trigger();
    EXPECT_TRUE(CodesSinceMark().empty());
    EXPECT_FALSE(window.Changed());
}

TEST_F(AnswersWindowTest, TheCommentIsEditedWithTheRightAndOnlyShownWithoutIt)
{
    TfrmHxListReponseGrid& window = Open();
    ASSERT_NE(SelectRecord(QStringLiteral("E02"), 6006), nullptr);
    ASSERT_TRUE(window.acEditCommentAns->isEnabled());
    bool readOnly = true;
    OnNextModal([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxValidationComment*>(&dialog);
        ASSERT_NE(form, nullptr);
        readOnly = form->memoComment->isReadOnly();
        EXPECT_EQ(form->memoComment->toPlainText(), QStringLiteral("Validé après appel"));
        form->memoComment->setPlainText(QStringLiteral("Validé après appel\tet courriel"));
        form->btnOK->click();
    });
    window.acEditCommentAns->trigger();
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(CodesSinceMark(), (TCodes{1072, 1040}));
    ASSERT_NE(Listed(6006), nullptr);
    EXPECT_EQ(Listed(6006)->ValidationComment, QStringLiteral("Validé après appel\tet courriel"));
    EXPECT_EQ(Listed(6006)->ValidationStatus, 1);
    // A comment is no change of the answers.
    EXPECT_FALSE(window.Changed());

    // Without the right: shown read-only, nothing sent even after OK.
    THxAnswer* answer = SelectRecord(QStringLiteral("E02"), 6006);
    ASSERT_NE(answer, nullptr);
    answer->HasValidationRight = false;
    window.UpdateActions();
    EXPECT_FALSE(window.acEditCommentAns->isEnabled());
    MarkRequests();
    OnNextModal([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxValidationComment*>(&dialog);
        ASSERT_NE(form, nullptr);
        readOnly = form->memoComment->isReadOnly();
        form->btnOK->click();
    });
    window.EditComment();
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(CodesSinceMark().empty());
}

TEST_F(AnswersWindowTest, OnlyAnAdministratorDeletesAnAnswerAndOnlyAfterYes)
{
    {
        TfrmHxListReponseGrid& window = Open(true, 1);
        EXPECT_TRUE(window.acDeleteAnswerAns->isVisible());
        SelectRecord(QStringLiteral("E01"), 6005);
        ASSERT_TRUE(window.acDeleteAnswerAns->isEnabled());
        m_env.Boxes->Answers = {IDNO};
        window.acDeleteAnswerAns->trigger();
        EXPECT_TRUE(CodesSinceMark().empty());
        m_env.Boxes->Answers = {IDYES};
        window.acDeleteAnswerAns->trigger();
        EXPECT_EQ(CodesSinceMark(), (TCodes{1076, 1040}));
        EXPECT_EQ(Fields(1076).value(2), QStringLiteral("6005"));
        EXPECT_EQ(Listed(6005), nullptr);
        EXPECT_TRUE(window.Changed());
        m_window.reset();
    }
    for (const int privilege : {0, 2}) {
        SCOPED_TRACE(privilege);
        TfrmHxListReponseGrid& window = Open(true, privilege);
        EXPECT_FALSE(window.acDeleteAnswerAns->isVisible());
        SelectRecord(QStringLiteral("E02"), 6006);
        EXPECT_FALSE(window.acDeleteAnswerAns->isEnabled());
        m_env.Boxes->Answers = {IDYES};
        window.DeleteAnswer();
        EXPECT_TRUE(CodesSinceMark().empty());
        m_env.Boxes->Answers.clear();
        m_window.reset();
    }
}

TEST_F(AnswersWindowTest, QuestionnairesCloseOnARunningCampaignOnly)
{
    {
        TfrmHxListReponseGrid& window = Open(false);
        EXPECT_FALSE(window.acCloseQst->isVisible());
        EXPECT_FALSE(window.acCloseQstPastAndFuture->isVisible());
        m_window.reset();
    }
    TfrmHxListReponseGrid& window = Open(true);
    EXPECT_TRUE(window.acCloseQst->isVisible());
    SelectRecord(QStringLiteral("E03"), 0, 5006);
    m_env.Boxes->Answers = {IDYES};
    window.acCloseQst->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1082, 1040}));
    EXPECT_EQ(Fields(1082).mid(2, 2), (QStringList{QStringLiteral("5006"), QStringLiteral("0")}));
    EXPECT_TRUE(window.Changed());
    SelectRecord(QStringLiteral("E03"), 0, 5006);
    EXPECT_EQ(window.AnswersGrid()->GetRecordImageIndex(window.AnswersGrid()->GetSelectedRecordIndex()), 16);
    EXPECT_FALSE(window.acCloseQst->isEnabled());

    // A new questionnaire of E01, closed with its past and future answers.
    const qint64 qid = m_oracle.WithState([](TFakeHxState& s) {
        return s.Insert(FakeKind::Questionnaires, QJsonObject{{"ModelId", "101"}, {"DateArrete", "2026-12-31"},
                                                              {"Entity", "E01"},
                                                              {"SentTimeStamp", "2026-12-10T07:30:00"}});
    });
    window.acRefresh->trigger();
    SelectRecord(QStringLiteral("E01"), 0, qid);
    MarkRequests();
    m_env.Boxes->Answers = {IDYES};
    window.acCloseQstPastAndFuture->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1082, 1040}));
    EXPECT_EQ(Fields(1082).mid(2, 2), (QStringList{QString::number(qid), QStringLiteral("1")}));
}

TEST_F(AnswersWindowTest, DeletingValidationsAsksFirstAndReloads)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E02"), 6006);
    m_env.Boxes->Answers = {IDNO, IDYES};
    window.acDeleteValidationsForAns->trigger();
    EXPECT_TRUE(CodesSinceMark().empty());
    window.acDeleteValidationsForAns->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1055, 1040}));
    ASSERT_NE(Listed(6006), nullptr);
    EXPECT_EQ(Listed(6006)->ValidationStatus, 0);
    MarkRequests();
    m_env.Boxes->Answers = {IDYES};
    window.acDeleteValidationsForCamp->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1054, 1040}));
    EXPECT_EQ(Fields(1054).value(2), QStringLiteral("101"));
    EXPECT_TRUE(window.Changed());
}

class AnswersFollowUpTest : public AnswersWindowTest {
protected:
    AnswersFollowUpTest() { m_dialogs->ActionWait = m_wait; }
    // Runs the entity's follow-up, accepting the run form; the id lists of
    // the run's document as "Q:id" and "A:id".
    QStringList FollowUp(const QString& key, bool expectRun = true)
    {
        FocusEntity(key);
        m_window->UpdateActions();
        MarkRequests();
        if (expectRun)
            OnNextModal([](QDialog& dialog) {
                auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
                ASSERT_NE(form, nullptr);
                const int message = form->cbMessages->findText(QStringLiteral("Relance budget"));
                ASSERT_GE(message, 0);
                form->cbMessages->setCurrentIndex(message);
                form->btnOKClick();
            });
        // Called as the action's handler is: the action may be disabled for
        // the very records the test took the right from.
        m_window->FollowUpEntity();
        QStringList ids;
        if (!expectRun)
            return ids;
        EXPECT_EQ(CodesSinceMark(), (TCodes{1051, 1034, 1026}));
        QString why;
        const std::optional<TFakeXmlNode> run = FakeParseXml(RequestSinceMark(1026).Fields.value(3), why);
        EXPECT_TRUE(run.has_value()) << why.toStdString();
        if (!run)
            return ids;
        EXPECT_EQ(run->ChildText(QStringLiteral("AutoSelect")), QStringLiteral("0"));
        if (const TFakeXmlNode* list = run->Child(QStringLiteral("IdList")))
            for (const TFakeXmlNode& id : list->Children)
                ids << id.Name.left(1) + QLatin1Char(':') + id.Text;
        return ids;
    }

    std::shared_ptr<TRecordingWait> m_wait = std::make_shared<TRecordingWait>();
};

TEST_F(AnswersFollowUpTest, AnEntityIsFollowedUpThroughItsFirstAnswerElseItsSentQuestionnaires)
{
    // E01 gets a second questionnaire it has not answered.
    m_oracle.WithState([](TFakeHxState& s) {
        return s.Insert(FakeKind::Questionnaires, QJsonObject{{"ModelId", "101"}, {"DateArrete", "2026-12-31"},
                                                              {"Entity", "E01"},
                                                              {"SentTimeStamp", "2026-12-10T07:30:00"}});
    });
    TfrmHxListReponseGrid& window = Open();
    EXPECT_EQ(FollowUp(QStringLiteral("E01")), (QStringList{QStringLiteral("A:6005")}));
    QStringList both = FollowUp(QStringLiteral("E03"));
    both.sort();
    EXPECT_EQ(both, (QStringList{QStringLiteral("Q:5006"), QStringLiteral("Q:5007")}));
    EXPECT_EQ(m_wait->ExecIds.size(), 2u);
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'|').toStdString();
    // Following up changes no answer.
    EXPECT_FALSE(window.Changed());
}

// Without the wait box an entity's follow-up is not started: the server is
// asked nothing and no run form opens.
TEST_F(AnswersFollowUpTest, WithoutTheWaitBoxNoFollowUpStarts)
{
    TfrmHxListReponseGrid& window = Open();
    m_dialogs->ActionWait = nullptr;
    FocusEntity(QStringLiteral("E01"));
    window.UpdateActions();
    MarkRequests();
    // A run form that opens all the same is turned down and counted.
    const TModalRefuser forms;
    EXPECT_THROW(window.FollowUpEntity(), EDialogUnavailable);
    EXPECT_EQ(forms.Refused(), 0);
    EXPECT_EQ(CodesSinceMark(), TCodes{});
    EXPECT_TRUE(m_wait->ExecIds.empty());
    EXPECT_FALSE(window.Changed());
}

TEST_F(AnswersFollowUpTest, RecordsWithoutTheRightLeaveTheSelectionWithAWarning)
{
    TfrmHxListReponseGrid& window = Open();
    FocusEntity(QStringLiteral("E03"));
    THxEntity* entity = window.EntitiesGrid()->FocusedEntity();
    ASSERT_EQ(entity->Answers.size(), 2u);
    entity->Answers[0]->HasRelanceRight = false;
    const qint64 kept = entity->Answers[1]->QId;
    EXPECT_EQ(FollowUp(QStringLiteral("E03")), (QStringList{QStringLiteral("Q:%1").arg(kept)}));
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_EQ(Boxes()[0], QStringLiteral("1 answers have been deleted from selection.\rYou cannot send follow-ups on them."));

    // None left: the information alone, nothing asked of the server.
    entity->Answers[1]->HasRelanceRight = false;
    m_env.Boxes->Boxes.clear();
    MarkRequests();
    window.FollowUpEntity();
    EXPECT_TRUE(CodesSinceMark().empty());
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("2 answers have been deleted from selection.\rYou cannot send "
                                                   "follow-ups on them."),
                                    QStringLiteral("No answer selected")}));
}

TEST_F(AnswersWindowTest, OpenWithWritesAPrivateQstxThatTheShellGetsAndTheWindowRemoves)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    ASSERT_TRUE(window.acOpenWithQuillonAns->isEnabled());
    window.acOpenWithQuillonAns->trigger();
    FocusEntity(QStringLiteral("E03"));
    window.UpdateActions();
    window.acOpenWithQuillonEnt->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1102, 1103}));
    EXPECT_EQ(Fields(1102).value(2), QStringLiteral("6005"));
    ASSERT_EQ(m_shell->Urls.size(), 2);
    ASSERT_EQ(window.TemporaryFiles().size(), 2);
    const QStringList files = window.TemporaryFiles();
    for (int i = 0; i < 2; ++i) {
        const QString path = m_shell->Urls[i].toLocalFile();
        EXPECT_EQ(path, files[i]);
        EXPECT_TRUE(path.endsWith(QStringLiteral(".qstx"))) << path.toStdString();
        // The document's own name, which the program the shell starts shows,
        // alone in a new folder of the private one.
        EXPECT_FALSE(QFileInfo(path).fileName().startsWith(u'~')) << path.toStdString();
        EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(),
                  QFileInfo(PrivateTempFolder()).absoluteFilePath());
        EXPECT_TRUE(QFile::exists(path));
    }
    // The last file opened is the last questionnaire sent to E03, byte for byte.
    const THxAnswer* lastSent = window.EntitiesGrid()->FocusedEntity()->GetLastSent();
    EXPECT_EQ(m_shell->Bytes, StoredDocument(FakeKind::Questionnaires, lastSent->QId));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(m_shell->Permissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(m_shell->Permissions.testFlag(QFileDevice::ReadOwner));

    m_window.reset();
    for (const QString& path : files) {
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath())) << path.toStdString();
    }
}

TEST_F(AnswersWindowTest, TheAnswerOpenedWithItsApplicationIsTheServersDocument)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    window.acViewAnswerForModifAns->trigger();
    ASSERT_EQ(m_shell->Urls.size(), 1);
    EXPECT_EQ(m_shell->Bytes, StoredDocument(FakeKind::Answers, 6005));
    // A shell that cannot open the file says so, with its code and its reason.
    m_shell->Result = TShellOpenResult{kShellNoAssociation, QStringLiteral("No program opens .qstx files.")};
    window.acViewAnswerForModifAns->trigger();
    ASSERT_EQ(Boxes().size(), 1);
    EXPECT_EQ(Boxes()[0], QStringLiteral("An error 31 occured.\rCheck that Quillon is installed.\r"
                                         "No program opens .qstx files."));
}

TEST_F(AnswersWindowTest, TheViewerGetsTheDocumentAndKeepsTheWindowOpenUntilItCloses)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    window.acViewAnswerAns->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1027}));
    ASSERT_EQ(m_viewer->Calls, 1);
    EXPECT_EQ(m_viewer->AnswerId, 6005);
    EXPECT_EQ(m_viewer->Bytes, StoredDocument(FakeKind::Answers, 6005));
    EXPECT_FALSE(m_viewer->Caption.isEmpty());
    ASSERT_TRUE(static_cast<bool>(m_viewer->Refresh));
    EXPECT_FALSE(window.Changed());

    // The viewer validated the answer itself: the call-back reloads and hands back the fresh record,
    // and the campaigns list is told of the change when the window closes.
    THxCommandValidate validate(6005);
    validate.Comment = QStringLiteral("depuis la visionneuse");
    validate.Execute(m_session.get(), true);
    ASSERT_TRUE(validate.Succeeded());
    MarkRequests();
    const THxAnswer* fresh = m_viewer->Refresh(6005);
    EXPECT_EQ(CodesSinceMark(), (TCodes{1040}));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ValidationStatus, 1);
    EXPECT_EQ(fresh->ValidationComment, QStringLiteral("depuis la visionneuse"));
    EXPECT_EQ(m_viewer->Refresh(999999), nullptr);
    EXPECT_TRUE(window.Changed());

    // Close, Escape and the close button are refused while the viewer is open.
    window.show();
    for (const auto& close : std::vector<std::function<void()>>{[&] { window.acClose->trigger(); },
                                                                [&] { window.reject(); },
                                                                [&] { window.close(); }}) {
        m_env.Boxes->Boxes.clear();
        close();
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(Boxes().size(), 1);
        EXPECT_EQ(Boxes()[0], QStringLiteral("Unable to close window as there are remaining questionnaires being "
                                             "visualized."));
    }
    m_viewer->Viewer.reset();
    window.acClose->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), 1);

    // A sent questionnaire opens without the call-back.
    SelectRecord(QStringLiteral("E03"), 0, 5006);
    MarkRequests();
    window.acViewQstAns->trigger();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1044}));
    EXPECT_FALSE(static_cast<bool>(m_viewer->Refresh));
}

TEST_F(AnswersWindowTest, AViewReplyWithoutDocumentIsAnInvalidReply)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    Script(1027, QStringLiteral("OK\t<Document><BlobName>a.qstx</BlobName></Document>"));
    Script(1102, QStringLiteral("OK\t<Document><BlobName>a.qstx</BlobName></Document>"));
    window.acViewAnswerAns->trigger();
    window.acViewAnswerForModifAns->trigger();
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("Invalid response from HXServer."),
                                    QStringLiteral("Invalid response from HXServer.")}));
    EXPECT_EQ(m_viewer->Calls, 0);
    EXPECT_TRUE(m_shell->Urls.isEmpty());
    EXPECT_TRUE(window.TemporaryFiles().isEmpty());
}

TEST_F(AnswersWindowTest, TheAnswererCertificateShowsOrABrokenOneSaysSo)
{
    CertificateFixtures* certificates = CertificateFixtures::Get();
    ASSERT_NE(certificates, nullptr);
    const std::unique_ptr<TCertificateContext> client = TCertificateContext::FromEncoded(certificates->Read("client.pem"));
    ASSERT_NE(client, nullptr);
    const struct {
        const char* Name;
        QString Text;
        bool Shown;
    } cases[] = {
        {"not Base64", QStringLiteral("%%not base64%%"), false},
        {"Base64 of no certificate", QStringLiteral("AAECAwQF"), false},
        {"a certificate", QString::fromLatin1(Base64Encode(client->Der())), true},
    };
    TfrmHxListReponseGrid& window = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_env.Boxes->Boxes.clear();
        m_certificates->Subjects.clear();
        THxAnswer* answer = SelectRecord(QStringLiteral("E01"), 6005);
        ASSERT_NE(answer, nullptr);
        answer->Rep_Certif.clear();
        window.UpdateActions();
        EXPECT_FALSE(window.acViewCertif->isVisible());
        answer->Rep_Certif = c.Text;
        window.UpdateActions();
        EXPECT_TRUE(window.acViewCertif->isVisible());
        window.acViewCertif->trigger();
        if (c.Shown) {
            EXPECT_EQ(m_certificates->Subjects, QStringList{client->SubjectName()});
            EXPECT_TRUE(Boxes().isEmpty());
        } else {
            EXPECT_TRUE(m_certificates->Subjects.isEmpty());
            EXPECT_EQ(Boxes(), QStringList{QStringLiteral("The answerer certificate cannot be read.")});
        }
    }
}

// A small answer table: three system columns, an entity axis A, a second
// entity axis B and a display column C.
QString Table(const QString& lines, const QString& entities)
{
    return QStringLiteral("OK\t1\t1\t<Answers><Columns>"
                          "<Column Name=\"AId\" Idx=\"0\"/><Column Name=\"QId\" Idx=\"1\"/>"
                          "<Column Name=\"Comment\" Idx=\"2\"/><Column Name=\"HasAViewRight\" Idx=\"3\"/>"
                          "<Column Name=\"A\" Idx=\"4\" Ombrel=\"1\" U=\"6\" T=\"System.String\"/>"
                          "<Column Name=\"B\" Idx=\"5\" Ombrel=\"1\" U=\"0\" T=\"System.String\"/>"
                          "<Column Name=\"C\" Idx=\"6\" Ombrel=\"1\" U=\"8\" T=\"System.String\"/>"
                          "</Columns><Lines>%1</Lines>%2</Answers>")
        .arg(lines, entities);
}

TEST_F(AnswersWindowTest, BrokenAnswerTablesGiveAClearErrorAndNoWindow)
{
    const QString line = QStringLiteral("<Line><Cell Idx=\"0\">7</Cell><Cell Idx=\"1\">70</Cell>"
                                        "<Cell Idx=\"2\">&lt;b&gt;gras&lt;/b&gt;</Cell><Cell Idx=\"6\">affiché</Cell></Line>");
    const struct {
        const char* Name;
        QString Reply;
        bool Opens;
        const char* Error;
        int Entities;
    } cases[] = {
        {"not XML", QStringLiteral("OK\t1\t1\t<Answers><Lines>"), false, "Error: FAnswers = nil", 0},
        {"refused", QStringLiteral("ERR\t3001\tUnknown object"), false, "", 0},
        {"no entities", Table(line, {}), true, nullptr, 0},
        {"fewer values than columns",
         Table(line, QStringLiteral("<Entities><Entity HasAnswers=\"1\" ValidationStatus=\"0\"><Axes><V>x</V></Axes>"
                                    "<List><AId>7</AId></List></Entity></Entities>")),
         true, nullptr, 1},
        {"more values than columns",
         Table(line, QStringLiteral("<Entities><Entity HasAnswers=\"1\" ValidationStatus=\"0\"><Axes><V>1</V><V>2</V>"
                                    "<V>3</V><V>4</V></Axes><List><AId>7</AId></List></Entity></Entities>")),
         false, "Error: FAnswers = nil", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        Script(1040, c.Reply);
        m_campaign = BudgetCampaign(true);
        m_window = std::make_unique<TfrmHxListReponseGrid>(nullptr, m_dialogs);
        EXPECT_EQ(m_window->Prepare(m_session->Clone(), &m_campaign), c.Opens);
        if (!c.Opens) {
            // Said once, in a box or as the command's error.
            EXPECT_EQ(Boxes().size() + m_env.Services->Errors.size(), 1)
                << Boxes().join(u'|').toStdString() << m_env.Services->Errors.join(u'|').toStdString();
            if (c.Error && *c.Error)
                EXPECT_TRUE(Boxes().value(0).startsWith(QString::fromUtf8(c.Error))) << Boxes().value(0).toStdString();
            continue;
        }
        EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(u'|').toStdString();
        THxEntitiesGrid& grid = *m_window->EntitiesGrid();
        ASSERT_EQ(grid.View()->RecordCount(), c.Entities);
        if (c.Entities == 0)
            continue;
        // What the entity has, where it belongs; the rest empty; texts as they are.
        EXPECT_EQ(grid.View()->DisplayText(0, 0), QStringLiteral("x"));
        EXPECT_EQ(grid.View()->DisplayText(0, 1), QString());
        EXPECT_EQ(grid.View()->DisplayText(0, 2), QStringLiteral("affiché"));
        EXPECT_EQ(grid.View()->DisplayText(0, 3), QStringLiteral("<b>gras</b>"));
        Focus(grid, 0);
        THxAnswersGrid& records = *m_window->AnswersGrid();
        ASSERT_EQ(records.View()->RecordCount(), 1);
        EXPECT_EQ(records.View()->DisplayText(0, 0), QString());
        EXPECT_EQ(records.View()->DisplayText(0, 2), QStringLiteral("affiché"));
        EXPECT_EQ(records.View()->DisplayText(0, 3 + 2), QStringLiteral("<b>gras</b>"));
    }
}

TEST_F(AnswersWindowTest, AFailedRefreshEmptiesBothGridsWithoutCrash)
{
    TfrmHxListReponseGrid& window = Open();
    SelectRecord(QStringLiteral("E01"), 6005);
    Script(1040, QStringLiteral("OK\t1\t1\tnot xml"));
    window.acRefresh->trigger();
    EXPECT_EQ(window.EntitiesGrid()->View()->RecordCount(), 0);
    EXPECT_EQ(window.AnswersGrid()->View()->RecordCount(), 0);
    EXPECT_EQ(Boxes(), QStringList{QStringLiteral("Error: FAnswers = nil")});
    window.UpdateActions();
    EXPECT_FALSE(window.acValidateAns->isEnabled());
    window.ValidateAnswer(true);
    window.FollowUpEntity();
}

TEST_F(AnswersWindowTest, ThePollingButtonReloadsOnlyWhenTheRunEndedByItself)
{
    {
        TfrmHxListReponseGrid& window = Open();
        window.acDoPolling->trigger();
        const TCodes codes = CodesSinceMark();
        ASSERT_GE(codes.size(), 3u);
        EXPECT_EQ(codes.front(), 1046);
        EXPECT_EQ(codes.back(), 1040);
        EXPECT_TRUE(window.Changed());
        m_window.reset();
    }
    TfrmHxListReponseGrid& window = Open();
    ProgramModule()->SetPollingPauses({1000, 8, 1000});
    const TShownWindowWatch<TfrmHxPollerStatus> shown([](TfrmHxPollerStatus& box) { box.CancelWait(); });
    window.acDoPolling->trigger();
    for (const qint32 code : CodesSinceMark())
        EXPECT_NE(code, 1040);
    EXPECT_FALSE(window.Changed());
}

// In both languages at 96 and 144 pixels per inch, maximised as the window
// opens and at its least width, the close button stays on its bar whatever
// the bar's overflow menu holds.
TEST_F(AnswersWindowTest, TheCloseButtonStaysOnTheBarHoweverNarrowTheWindow)
{
    ForEachLanguageAndResolution([this](unsigned char, int, const QString& suffix) {
        TfrmHxListReponseGrid& window = Open();
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShowsOnItsBar(window, window.acClose)) << "maximised";
        SaveWindowShot(window, "HX_ANSWERS_SHOTS", QStringLiteral("answers-maximised-%1.png").arg(suffix));
        window.setWindowState(Qt::WindowNoState);
        window.resize(window.minimumSize());
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShowsOnItsBar(window, window.acClose)) << "least width " << window.width();
        m_window.reset();
    });
}

// At the size the window opens with, in both languages, both bars show every
// button and the lists every text; narrowed until the bars fold and enlarged
// again, no overflow button stays.
TEST_F(AnswersWindowTest, TheOpeningSizeShowsEveryButtonAndEveryText)
{
    ForEachLanguageAndResolution([this](unsigned char, int, const QString& suffix) {
        TfrmHxListReponseGrid& window = Open();
        EXPECT_EQ(UnreadableTexts(window), "");
        SaveWindowShot(window, "HX_ANSWERS_SHOTS", QStringLiteral("answers-opening-%1.png").arg(suffix));
        const QSize opening = window.size();
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(CaptionsUnderFilterButtons(window).join(u'\n').toStdString(), "");
        window.resize(window.minimumSize());
        QCoreApplication::processEvents();
        window.resize(opening);
        QCoreApplication::processEvents();
        EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "") << "enlarged again";
        m_window.reset();
    });
}

// On a 1,366-pixel screen, in both languages, the window keeps within the
// screen and both bars show every command, on more rows where they must.
TEST_F(AnswersWindowTest, EveryCommandShowsOnALaptopScreen)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SCOPED_TRACE(language == lgFrench ? "fr" : "en");
        Languages()->SetLanguage(language);
        TfrmHxListReponseGrid& window = Open();
        const QSize opening = window.size();
        const QSize screen = window.screen()->availableGeometry().size();
        EXPECT_LE(opening.width(), screen.width());
        EXPECT_LE(opening.height(), screen.height());
        window.show();
        window.resize(1366, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "");
        for (QAction* action : {window.acDoPolling, window.acRefresh, window.acClose, window.acValidateAns,
                                window.acDeleteValidationsForAns, window.acDeleteValidationsForCamp})
            EXPECT_TRUE(ShowsOnItsBar(window, action)) << action->text().toStdString();
        SaveWindowShot(window, "HX_ANSWERS_SHOTS",
                       QStringLiteral("answers-1366-%1.png").arg(language == lgFrench ? "fr" : "en"));
        m_window.reset();
    }
    Languages()->SetLanguage(lgFrench);
}

TEST_F(AnswersWindowTest, SwitchingTheLanguageRenamesEverythingAndKeepsTheFocus)
{
    TfrmHxListReponseGrid& window = Open();
    window.resize(1500, 640);
    SelectRecord(QStringLiteral("E02"), 6006);
    const int e02 = RecordShowing(*window.EntitiesGrid(), 0, QStringLiteral("E02"));
    const int axes = window.EntitiesGrid()->AxisColumnCount();
    const struct {
        unsigned char Language;
        const char* Validate;
        const char* Title;
        const char* Status;
        const char* Column;
    } cases[] = {
        {lgFrench, "Valider la réponse", "Réponses à la campagne", "Validée", "Commentaire de validation"},
        {lgEnglish, "Validate answer", "Answers to campaign", "Validated", "Validation comment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Validate);
        Languages()->SetLanguage(c.Language);
        EXPECT_EQ(window.acValidateAns->text(), QString::fromUtf8(c.Validate));
        EXPECT_TRUE(window.windowTitle().startsWith(QString::fromUtf8(c.Title)));
        EXPECT_EQ(window.EntitiesGrid()->View()->DisplayText(e02, axes + 1), QString::fromUtf8(c.Status));
        EXPECT_EQ(window.EntitiesGrid()->View()->Column(axes + 3)->Caption, QString::fromUtf8(c.Column));
        const int row = window.AnswersGrid()->GetSelectedRecordIndex();
        ASSERT_GE(row, 0);
        EXPECT_EQ(window.AnswersGrid()->SelectedAnswer()->AId, 6006);
        EXPECT_EQ(window.AnswersGrid()->View()->DisplayText(row, axes + 5), QString::fromUtf8(c.Status));
        SaveWindowShot(window, "HX_ANSWERS_SHOTS",
                       QStringLiteral("answers-%1.png").arg(c.Language == lgFrench ? "fr" : "en"));
    }
}

} // namespace

namespace {

// Where each column of a list stands ("G" when grouped): "ENTITE:0 NOM:1 REGION:G ...".
QString ColumnPlaces(const THxGridView& grid)
{
    QStringList places;
    for (int tag = 0; tag < grid.View()->ColumnCount(); ++tag) {
        const TcxOmbrelGridColumn* column = grid.View()->Column(tag);
        places << column->Caption + u':' +
                      (column->GroupIndex >= 0 ? QStringLiteral("G") : QString::number(grid.ColumnIndexOf(tag)));
    }
    return places.join(u' ');
}

} // namespace

// Each list of the window keeps the layout the user left: columns moved
// and the grouping, when the window is closed and opened again and at the
// next start of the program. The window is the program's, opened from the
// campaigns list's entry and closed with Escape.
TEST_F(AnswersWindowTest, EachListKeepsItsLayoutFromOneOpeningToTheNext)
{
    // The first run of this version: every list starts from its default once.
    m_env.Store->DeleteValue(ProgramModule()->GetRegistryPath(), QStringLiteral("HXVersion"));
    CreateProgramModule(m_env.Folders.Folders, m_env.Store);
    ProgramModule()->SetPollingPauses({1, 2, 1});
    m_campaign = BudgetCampaign(true);
    TCampaignAnswersWindows windows(m_dialogs);
    QString entities, answers;
    // Opens the window, lets `act` work on it once it shows, and closes it with Escape.
    const auto openAndClose = [&](const std::function<void(TfrmHxListReponseGrid&)>& act) {
        const TShownWindowWatch<TfrmHxListReponseGrid> shown([&](TfrmHxListReponseGrid& window) {
            QTimer::singleShot(0, &window, [&window, &act, &entities, &answers] {
                act(window);
                entities = ColumnPlaces(*window.EntitiesGrid());
                answers = ColumnPlaces(*window.AnswersGrid());
                QTest::keyClick(&window, Qt::Key_Escape);
            });
        });
        windows.Show(nullptr, m_session->Clone(), m_campaign, false);
    };
    const auto id = [](const THxGridView& grid, const QString& caption) {
        for (int tag = 0; tag < grid.View()->ColumnCount(); ++tag)
            if (grid.View()->Column(tag)->Caption == caption)
                return tag;
        ADD_FAILURE() << "no column " << caption.toStdString();
        return 0;
    };
    openAndClose([&](TfrmHxListReponseGrid& window) {
        THxEntitiesGrid& top = *window.EntitiesGrid();
        THxAnswersGrid& bottom = *window.AnswersGrid();
        // As a user dragging the headers: REGION into the group box, the
        // count of answers to the front; below, the respondent first.
        top.GroupByDrag(id(top, QStringLiteral("REGION")));
        top.MoveColumn(id(top, QStringLiteral("# Answers")), 0);
        bottom.MoveColumn(id(bottom, QStringLiteral("Respondent")), 0);
    });
    const QString leftEntities = entities, leftAnswers = answers;
    EXPECT_TRUE(leftEntities.contains(QStringLiteral("REGION:G"))) << leftEntities.toStdString();
    EXPECT_TRUE(leftEntities.contains(QStringLiteral("# Answers:0"))) << leftEntities.toStdString();
    EXPECT_TRUE(leftAnswers.contains(QStringLiteral("Respondent:0"))) << leftAnswers.toStdString();
    // Opened again: as it was left.
    QStringList groupRows;
    openAndClose([&groupRows](TfrmHxListReponseGrid& window) {
        window.resize(1200, 700);
        SaveWindowShot(window, "HX_ANSWERS_SHOTS", QStringLiteral("answers-layout-opened-again.png"));
        // The group rows keep their arrows and captions in the column now first.
        const THxEntitiesGrid& top = *window.EntitiesGrid();
        for (const QModelIndex& group : top.View()->GroupRows())
            groupRows << QStringLiteral("%1 %2 %3")
                             .arg(top.View()->Column(top.Grid()->treePosition())->Caption,
                                  group.sibling(group.row(), top.View()->GroupCaptionColumn()).data().toString())
                             .arg(top.Grid()->isFirstColumnSpanned(group.row(), group.parent()));
    });
    EXPECT_EQ(groupRows, (QStringList{QStringLiteral("# Answers REGION : Auvergne-Rhône-Alpes 0"),
                                      QStringLiteral("# Answers REGION : Hauts-de-France 0"),
                                      QStringLiteral("# Answers REGION : Île-de-France 0")}));
    EXPECT_EQ(entities, leftEntities);
    EXPECT_EQ(answers, leftAnswers);
    // At the next start of the program (a module over the same settings).
    CreateProgramModule(m_env.Folders.Folders, m_env.Store);
    ProgramModule()->SetPollingPauses({1, 2, 1});
    openAndClose([](TfrmHxListReponseGrid&) {});
    EXPECT_EQ(entities, leftEntities);
    EXPECT_EQ(answers, leftAnswers);
}

namespace {

// Every row of `grid` shows column `tag`'s text whole: the cell's room, less
// the text margins and the row's image when the column draws it, holds it.
void ExpectWholeTexts(THxGridView& grid, int tag, const char* when)
{
    THxGridControl& control = *grid.Grid();
    const QFontMetrics metrics(control.font());
    const int margin = control.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &control) + 1;
    const TcxOmbrelGridColumn* column = grid.View()->Column(tag);
    ASSERT_GT(grid.View()->RecordCount(), 0);
    for (int record = 0; record < grid.View()->RecordCount(); ++record) {
        const QModelIndex row = grid.View()->IndexOfRecord(record);
        const QString text = grid.View()->DisplayText(record, tag);
        int room = control.visualRect(row.sibling(row.row(), tag)).width() - 2 * margin;
        const int image = grid.GetRecordImageIndex(record);
        if (column->VisibleIndex() == grid.ImageColumn && image >= 0)
            room -= (*grid.Images())[image].width() + 1;
        EXPECT_GE(room, metrics.horizontalAdvance(text)) << when << ": " << text.toStdString();
    }
}

} // namespace

// Grouped, the first shown column takes the groups' indent in front of its
// row images and texts: its width makes room for all three, when the user
// groups (REGION into the group box: the ENTITE codes stay), when another
// column comes first, and when the window opens on a grouped layout.
TEST_F(AnswersWindowTest, TheFirstColumnsTextsStayWholeUnderTheGroupsIndent)
{
    const auto open = [&] {
        TfrmHxListReponseGrid& window = Open();
        window.resize(1200, 700);
        window.show();
        QCoreApplication::processEvents();
        return window.EntitiesGrid();
    };
    THxEntitiesGrid* grid = open();
    const int entity = 0, region = 2, count = 6;
    ASSERT_EQ(grid->View()->Column(region)->Caption, QStringLiteral("REGION"));
    ExpectWholeTexts(*grid, entity, "ungrouped");
    grid->GroupByDrag(region);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->View()->Column(entity)->VisibleIndex(), 0);
    ExpectWholeTexts(*grid, entity, "grouped by REGION");
    SaveWindowShot(*m_window, "HX_ANSWERS_SHOTS", QStringLiteral("answers-grouped-by-region.png"));
    grid->MoveColumn(count, 0);
    QCoreApplication::processEvents();
    ExpectWholeTexts(*grid, count, "the count first");
    grid->MoveColumn(count, 6);
    // Stored as the window stores it when it closes, then opened again.
    grid->SaveLayout();
    grid = open();
    ASSERT_GE(grid->View()->Column(region)->GroupIndex, 0);
    ExpectWholeTexts(*grid, entity, "opened grouped");
    SaveWindowShot(*m_window, "HX_ANSWERS_SHOTS", QStringLiteral("answers-opened-grouped.png"));
}

namespace {

// Both grids group their rows in the standard style: 23 pixels on a band.
TEST_F(AnswersWindowTest, GroupRowsStandTwentyThreePixelsHighOnABand)
{
    TfrmHxListReponseGrid& window = Open();
    window.resize(1200, 700);
    window.show();
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("entities");
        ExpectStandardGroupRows(*window.EntitiesGrid(), 2);
    }
    FocusEntity(QStringLiteral("E01"));
    {
        SCOPED_TRACE("answers");
        ExpectStandardGroupRows(*window.AnswersGrid(), 0);
    }
}

} // namespace

// A campaign launched with nothing sent yet opens with both lists empty: at
// the size the window opens with, in both languages, the lower list shows
// every caption whole, grouped as the user left it or not.
TEST_F(AnswersWindowTest, AnEmptyCampaignShowsTheRecordsCaptionsWholeGroupedOrNot)
{
    const QDate launched(2027, 3, 31);
    m_oracle.WithState([&](TFakeHxState& state) {
        QString why;
        ASSERT_TRUE(TFakeHxCampaigns(state).Launch(101, launched, {}, QStringLiteral("budget.qstx"), why))
            << why.toStdString();
    });
    const auto openEmpty = [&] {
        m_campaign = BudgetCampaign(true);
        m_campaign.DateArrete = EncodeDate(launched.year(), launched.month(), launched.day());
        m_window = std::make_unique<TfrmHxListReponseGrid>(nullptr, m_dialogs);
        EXPECT_TRUE(m_window->Prepare(m_session->Clone(), &m_campaign)) << Boxes().join(u'|').toStdString();
        return m_window->AnswersGrid();
    };
    ForEachLanguageAndResolution([&](unsigned char, int, const QString& suffix) {
        for (const bool grouped : {false, true}) {
            SCOPED_TRACE(grouped ? "grouped" : "not grouped");
            if (grouped) {
                // Grouped by ENTITE as a user dragging its header, stored as
                // the window stores it when it closes.
                TfrmHxListReponseGrid& window = Open();
                window.show();
                QCoreApplication::processEvents();
                window.AnswersGrid()->GroupByDrag(0);
                window.AnswersGrid()->SaveLayout();
                m_window.reset();
            }
            THxAnswersGrid* grid = openEmpty();
            ASSERT_EQ(grid->View()->RecordCount(), 0);
            EXPECT_EQ(grid->View()->Column(0)->GroupIndex >= 0, grouped);
            EXPECT_EQ(UnreadableTexts(*m_window), "");
            m_window->show();
            QCoreApplication::processEvents();
            EXPECT_EQ(CaptionsUnderFilterButtons(*m_window).join(u'\n').toStdString(), "");
            SaveWindowShot(*m_window, "HX_ANSWERS_SHOTS",
                           QStringLiteral("answers-empty-%1-%2.png").arg(grouped ? "grouped" : "plain", suffix));
            grid->DeleteLayout();
            m_window.reset();
        }
    });
}
