// The refused-answers window against the stateful fake server: its rows and
// pictures, the views a record allows, accepting an answer, and the
// campaigns list that opens it through its seam and reloads after a change.
#include "AnswersTestSupport.h"
#include "../support/LanguagesAndResolutions.h"
#include "../support/ShownButtons.h"
#include "../support/WindowShots.h"

#include "forms/answers/AnswerWindowSupport.h"
#include "forms/answers/CampaignAnswersWindows.h"
#include "forms/answers/ListReponseRefusedGrid.h"

namespace {

using namespace answers;

// Runs the refused-answers window against the fake server and checks both what it shows and which
// requests it sends. Open builds the window on a cloned session and then sets the request mark, so
// CodesSinceMark reports just what a later user action caused. Select moves the focus to a row by
// answer id and recalculates the actions, which a test needs before it reads their enabled state
// or triggers them. The campaign and the window are shared through the fixture, while the
// campaigns list test gets its window as a modal dialog instead.
class RefusedAnswersTest : public AnswersTest {
protected:
    void TearDown() override
    {
        // The window was built on m_dialogs, so it is destroyed before the base fixture tears
        // down. Left to the fixture's destructor, it would outlive that teardown.
        m_window.reset();
        AnswersTest::TearDown();
    }
    // Overwrites m_campaign and then replaces m_window, so a test that opens a second window
    // resets the first one beforehand. Otherwise the old window would still exist while the
    // campaign it was prepared with changes under it.
    TfrmHxListReponseRefusedGrid& Open(bool running = true)
    {
        m_campaign = BudgetCampaign(running);
        m_window = std::make_unique<TfrmHxListReponseRefusedGrid>(nullptr, m_dialogs);
        // An ASSERT needs a function returning void, so a failed Prepare is recorded here without
        // stopping the test. The message lists the texts of the boxes raised so far.
        EXPECT_TRUE(m_window->Prepare(m_session->Clone(), &m_campaign)) << m_env.Boxes->Texts().join(u'|').toStdString();
        // The mark comes after Prepare, which keeps the requests of the first load out of the
        // codes the tests compare.
        MarkRequests();
        return *m_window;
    }
    // Selects the row of answer `aid`.
    THxAnswer* Select(qint64 aid)
    {
        // A null list ends the loop at once and leads to the failure below, as an unknown id does.
        const THxAnswerList* answers = m_window->Answers();
        for (int i = 0; answers && i < answers->Count(); ++i)
            if (answers->GetItem(i)->AId == aid) {
                // The position in the answer list serves as the grid's record index.
                Focus(*m_window->Grid(), i);
                m_window->UpdateActions();
                return m_window->Grid()->SelectedAnswer();
            }
        // ADD_FAILURE does not leave the function, so null is returned and callers that go on to
        // use the answer assert on it first.
        ADD_FAILURE() << "no refused answer " << aid;
        return nullptr;
    }

    // Declared before m_window, so it is destroyed after the window whose Prepare received its
    // address.
    THxCampagne m_campaign;
    std::unique_ptr<TfrmHxListReponseRefusedGrid> m_window;
};

TEST_F(RefusedAnswersTest, RowsShowTheReasonAndTheirPicture)
{
    // The campaign's state decides which answer is listed: 6007 while it runs, 6004 once it is
    // closed.
    const struct {
        bool Running;
        qint64 AId;
        const char* Reason;
    } cases[] = {
        {true, 6007, "Closed questionnaire"},
        {false, 6004, "Closed campaign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.AId);
        TfrmHxListReponseRefusedGrid& window = Open(c.Running);
        ASSERT_EQ(window.Grid()->View()->RecordCount(), 1);
        const int axes = window.Grid()->AxisColumnCount();
        EXPECT_EQ(axes, 4);
        // The reason column is counted from the end of the axis columns: with the 4 expected
        // above, it is column 4 + 4 = 8.
        EXPECT_EQ(window.Grid()->View()->DisplayText(0, axes + 4), QString::fromUtf8(c.Reason));
        EXPECT_EQ(window.Grid()->GetRecordImageIndex(0), 6);
        EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Refused answers to campaign \"Budget\"")));
        // Closes this round's window before the next Open overwrites m_campaign.
        m_window.reset();
    }
}

TEST_F(RefusedAnswersTest, ARefusalReasonWithoutALabelShowsAsItsNumber)
{
    // The status is changed in the server's state before Open, so the first load already brings
    // the value 9.
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(FakeKind::Answers, 6007))[QStringLiteral("RefusStatus")] = 9;
        return 0;
    });
    TfrmHxListReponseRefusedGrid& window = Open();
    ASSERT_EQ(window.Grid()->View()->RecordCount(), 1);
    EXPECT_EQ(window.Grid()->View()->DisplayText(0, window.Grid()->AxisColumnCount() + 4), QStringLiteral("9"));
    ASSERT_NE(Select(6007), nullptr);
    // The fallback concerns the displayed text alone: the record still holds the numeric status.
    EXPECT_EQ(window.Grid()->SelectedAnswer()->RefusStatus, 9);
}

TEST_F(RefusedAnswersTest, ARecordWithoutAnswerIdShowsOnlyItsQuestionnaire)
{
    TfrmHxListReponseRefusedGrid& window = Open();
    THxAnswer* answer = Select(6007);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(window.acViewAnswer->isEnabled());
    EXPECT_TRUE(window.acAcceptRefused->isEnabled());
    // Select returns the record the grid itself reads, so clearing the id here changes the row's
    // picture without a reload. The actions follow only after UpdateActions.
    answer->AId = 0;
    window.UpdateActions();
    EXPECT_EQ(window.Grid()->GetRecordImageIndex(0), 7);
    EXPECT_FALSE(window.acViewAnswer->isEnabled());
    EXPECT_FALSE(window.acAcceptRefused->isEnabled());
    EXPECT_TRUE(window.acViewQstSent->isEnabled());
    // The handlers test what the actions do: nothing is asked of the server.
    window.ViewAnswer();
    window.AcceptRefused();
    EXPECT_TRUE(CodesSinceMark().empty());
    // With no answer to view, a double click falls back to the questionnaire: one 1044 request
    // carrying 5007, whose stored bytes reach the viewer.
    window.Grid()->DblClick();
    EXPECT_EQ(CodesSinceMark(), (TCodes{1044}));
    EXPECT_EQ(RequestSinceMark(1044).Fields.value(2), QStringLiteral("5007"));
    ASSERT_EQ(m_viewer->Calls, 1);
    EXPECT_EQ(m_viewer->Bytes, StoredDocument(FakeKind::Questionnaires, 5007));
    // Viewers of refused answers are never refreshed by their window.
    EXPECT_FALSE(static_cast<bool>(m_viewer->Refresh));
}

TEST_F(RefusedAnswersTest, AcceptingSendsTheAnswerAndItLeavesTheList)
{
    TfrmHxListReponseRefusedGrid& window = Open();
    ASSERT_NE(Select(6007), nullptr);
    window.acAcceptRefused->trigger();
    // The accept goes out first as 1070, then 1040 reloads the list. That reload is what empties
    // the grid, and with no row left the accept action is disabled.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1070, 1040}));
    EXPECT_EQ(RequestSinceMark(1070).Fields.value(2), QStringLiteral("6007"));
    EXPECT_EQ(window.Grid()->View()->RecordCount(), 0);
    EXPECT_TRUE(window.Changed());
    EXPECT_FALSE(window.acAcceptRefused->isEnabled());
    // A refused accept changes nothing.
    m_window.reset();
    // The closed campaign lists 6004, which the accept of 6007 above did not touch, so there is
    // again one row to work on.
    TfrmHxListReponseRefusedGrid& again = Open(false);
    Script(1070, QStringLiteral("ERR\t3001\tUnknown object"));
    ASSERT_NE(Select(6004), nullptr);
    again.acAcceptRefused->trigger();
    // No 1040 follows the refused 1070, so the row stays and Changed remains false.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1070}));
    EXPECT_EQ(again.Grid()->View()->RecordCount(), 1);
    EXPECT_FALSE(again.Changed());
    // The count covers the whole test, so it also shows that the successful accept reported no
    // error.
    EXPECT_EQ(m_env.Services->Errors.size(), 1);
}

TEST_F(RefusedAnswersTest, ABrokenRefreshSaysSoAndKeepsTheRows)
{
    TfrmHxListReponseRefusedGrid& window = Open();
    // The two failures are reported by different routes: an OK reply whose XML cannot be read
    // raises a box, while an ERR reply goes to the services' error list and raises none.
    const struct {
        const char* Name;
        QString Reply;
        QStringList Boxes;
        int Errors;
    } cases[] = {
        {"not XML", QStringLiteral("OK\t1\t1\t<Answers"), {QStringLiteral("Error: FList = nil")}, 0},
        {"refused", QStringLiteral("ERR\t3001\tUnknown object"), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both recorders accumulate, so they are emptied before each case to compare that case's
        // reports alone.
        m_env.Boxes->Boxes.clear();
        m_env.Services->Errors.clear();
        Script(1040, c.Reply);
        window.acRefresh->trigger();
        EXPECT_EQ(m_env.Boxes->Texts(), c.Boxes);
        EXPECT_EQ(m_env.Services->Errors.size(), c.Errors);
        ASSERT_EQ(window.Grid()->View()->RecordCount(), 1);
        ASSERT_NE(window.Answers(), nullptr);
        EXPECT_EQ(window.Answers()->GetItem(0)->AId, 6007);
    }
    // And a window whose first load fails does not open.
    TfrmHxListReponseRefusedGrid other(nullptr, m_dialogs);
    // Relies on the ERR reply scripted for 1040 by the last case still being in force. The line
    // after it covers a missing session.
    EXPECT_FALSE(other.Prepare(m_session->Clone(), &m_campaign));
    EXPECT_FALSE(other.Prepare(nullptr, &m_campaign));
}

TEST_F(RefusedAnswersTest, TheCampaignsListOpensTheWindowAndReloadsAfterAnAccept)
{
    auto& list = Load<THxCampaignsGridView>();
    list.SetAnswersWindows(std::make_shared<TCampaignAnswersWindows>(m_dialogs));
    const THxCampagneList& campaigns = *list.Campaigns();
    int index = -1;
    // Picks the campaign by model and date rather than by position. If none matches, index stays
    // -1 and the assertion on the selected campaign is there to catch it.
    for (int i = 0; i < campaigns.Count(); ++i)
        if (campaigns.GetItem(i)->ModelId == 101 && campaigns.GetItem(i)->DateArrete == EncodeDate(2026, 12, 31))
            index = i;
    listops::SelectRecord(list, index);
    ASSERT_NE(list.GetSelectedCampaign(), nullptr);
    bool sawWindow = false;
    // Registered before the window is opened, because OpenRefusedAnswers returns only once the
    // modal dialog has closed. An ASSERT in the lambda leaves just the lambda, so sawWindow tells
    // the test that it got past the type check.
    OnNextModal([&](QDialog& dialog) {
        auto* window = dynamic_cast<TfrmHxListReponseRefusedGrid*>(&dialog);
        ASSERT_NE(window, nullptr);
        sawWindow = true;
        Focus(*window->Grid(), 0);
        window->UpdateActions();
        window->acAcceptRefused->trigger();
        window->acClose->trigger();
    });
    MarkRequests();
    list.OpenRefusedAnswers();
    EXPECT_TRUE(sawWindow);
    // Only the first and last codes and the presence of 1070 are fixed: the window loads with
    // 1040, the accept is sent, and the list reloads with 1039 after the window closes.
    const TCodes codes = CodesSinceMark();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 1040);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 1070), codes.end());
    EXPECT_EQ(codes.back(), 1039);

    // Nothing changed: no reload.
    OnNextModal([](QDialog& dialog) { dialog.reject(); });
    MarkRequests();
    list.OpenAnswers();
    // The single 1040 is the answers window's own load. A 1039 here would mean that the list
    // reloads without a change.
    EXPECT_EQ(CodesSinceMark(), (TCodes{1040}));
}

// In both languages at 96 and 144 pixels per inch, at the size it opens with
// and narrowed, the close button stays on its bar whatever the bar's
// overflow menu holds.
TEST_F(RefusedAnswersTest, TheCloseButtonStaysOnTheBarHoweverNarrowTheWindow)
{
    ForEachLanguageAndResolution([this](unsigned char, int, const QString& suffix) {
        TfrmHxListReponseRefusedGrid& window = Open();
        window.show();
        // Pending layout and resize events must run before the bar is examined, both here and
        // after the narrowing below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShowsOnItsBar(window, window.acClose)) << "first size";
        SaveWindowShot(window, "HX_ANSWERS_SHOTS", QStringLiteral("refused-first-%1.png").arg(suffix));
        window.resize(ScaleToScreenPPI(400), window.height());
        QCoreApplication::processEvents();
        EXPECT_TRUE(ShowsOnItsBar(window, window.acClose)) << "narrowed to " << window.width();
        // The window must be gone before the next round switches language and resolution and calls
        // Open again.
        m_window.reset();
    });
}

TEST_F(RefusedAnswersTest, SwitchingTheLanguageRenamesTheReasonsAndKeepsTheSelection)
{
    TfrmHxListReponseRefusedGrid& window = Open(false);
    window.resize(1000, 300);
    Select(6004);
    // The window opens with English texts, as the other tests show, so French followed by English
    // makes both steps real changes.
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        // Nothing is reopened or refreshed by hand after this call: the window has to update its
        // own captions and cells and keep the selected row.
        Languages()->SetLanguage(language);
        EXPECT_EQ(window.acAcceptRefused->text(), language == lgFrench ? QStringLiteral("Accepter cette réponse")
                                                                       : QStringLiteral("Accept this answer"));
        EXPECT_EQ(window.Grid()->View()->DisplayText(0, window.Grid()->AxisColumnCount() + 4),
                  language == lgFrench ? QStringLiteral("Campagne fermée") : QStringLiteral("Closed campaign"));
        ASSERT_NE(window.Grid()->SelectedAnswer(), nullptr);
        EXPECT_EQ(window.Grid()->SelectedAnswer()->AId, 6004);
        SaveWindowShot(window, "HX_ANSWERS_SHOTS",
                       QStringLiteral("refused-%1.png").arg(language == lgFrench ? "fr" : "en"));
    }
}

} // namespace

namespace {

TEST_F(RefusedAnswersTest, GroupRowsStandTwentyThreePixelsHighOnABand)
{
    TfrmHxListReponseRefusedGrid& window = Open(false);
    window.resize(1000, 500);
    window.show();
    // The rows are examined on a shown window whose pending layout events have been handled.
    QCoreApplication::processEvents();
    ExpectStandardGroupRows(*window.Grid(), 0);
}

} // namespace
