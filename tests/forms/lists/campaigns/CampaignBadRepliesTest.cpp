// What the campaigns tab does with replies it cannot use, with a run form
// that cannot be confirmed, with an adjusted message, and with the answer
// windows, against the stateful fake server.
#include "CampaignsListFixture.h"

#include "fakeserver/FakeHxXml.h"
#include "forms/runforms/RunForms.h"
#include "hxclient/objects/HxMessage.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Used together with kRunningDate to pick the campaign. The tests assert that Select found it,
// because the operations act on the selected row.
const QString kBudget = QStringLiteral("Budget 2027");
const QString kRunningDate = QStringLiteral("2026-12-31");
const QString kInvalidReply = QStringLiteral("Réponse du serveur HX invalide.");

// Confirms whichever run form opens next with a message of the right type.
void ConfirmNextRunForm()
{
    // The handler has to be set before the operation starts: the run form is modal, so
    // CloseSelected or FollowUpSelected does not return until the form is closed.
    OnNextModal([](QDialog& dialog) {
        if (auto* close = dynamic_cast<TfrmHxActionCloseCampExec*>(&dialog)) {
            // findText gives -1 for a missing text, which would leave the box without a selection.
            // The form then refuses OK, so the demo data must hold a message of this name.
            close->cbMessages->setCurrentIndex(close->cbMessages->findText(QStringLiteral("Clôture budget")));
            close->btnOKClick();
        } else if (auto* reminder = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog)) {
            reminder->cbMessages->setCurrentIndex(reminder->cbMessages->findText(QStringLiteral("Relance budget")));
            // The follow-up form has tick boxes that the closing form lacks. The tests here tick
            // one of them before pressing OK.
            reminder->cbNoAnswers->setChecked(true);
            reminder->btnOKClick();
        } else {
            ADD_FAILURE() << "not a run form";
        }
    });
}

struct TBadReplyCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores, and
    // must be unique in the table.
    const char* Name;
    bool Close; // else a follow-up
    // The request whose reply is replaced; the others are answered by the fake server as usual.
    qint32 Code;
    const char* Reply;
    // True when the sequence gets as far as the run form, which here means that only the reply to
    // the execution (1026) is bad.
    bool FormShown;
    std::vector<qint32> Codes;
    const char* Box;
};

class CampaignBadReply : public CampaignsListTest, public ::testing::WithParamInterface<TBadReplyCase> {};

TEST_P(CampaignBadReply, EndsWithAClearErrorAndSendsNothingMore)
{
    const TBadReplyCase& c = GetParam();
    const QString reply = QString::fromUtf8(c.Reply);
    // The reply is captured by value because the handler is stored and called later, when the
    // server receives the request.
    m_core.SetHandler(c.Code, [reply](const TFakeRequest&) { return reply; });
    ASSERT_NE(Select(kBudget, kRunningDate), nullptr);
    const size_t mark = Mark();
    // The form's handler is set only when a form is due, so that none is left waiting for a form
    // that never opens.
    if (c.FormShown)
        ConfirmNextRunForm();
    if (c.Close)
        m_list->CloseSelected();
    else
        m_list->FollowUpSelected();
    EXPECT_EQ(Codes(RequestsFrom(mark)), c.Codes);
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf8(c.Box)});
    // No id reached the wait box, so the program does not poll for a run that it cannot name.
    EXPECT_TRUE(m_wait->ExecIds.empty());
}

// The rows follow the order of a run: the first action (1051), the preparation (1034), the
// execution (1026). Each bad reply ends the sequence at its own step, except that a closing then
// reads the campaigns again (1039) and a follow-up does not. "12ab" and "12.5" must not be cut
// down to 12.
const TBadReplyCase kBadReplies[] = {
    {"first_action_xml_broken", true, 1051, "OK\t307\t<Action CommandTimeout=", false, {1051}, "Réponse du serveur HX invalide."},
    {"first_action_without_id", false, 1051, "OK\t<Action/>", false, {1051}, "Réponse du serveur HX invalide."},
    {"first_action_id_not_a_number", false, 1051, "OK\tabc\t<Action/>", false, {1051}, "Réponse du serveur HX invalide."},
    {"prepare_reply_not_xml", true, 1034, "OK\t1\t<root><Messages>", false, {1051, 1034}, "Réponse du serveur HX invalide."},
    {"execute_reply_not_an_id_close", true, 1026, "OK\t12ab", true, {1051, 1034, 1026, 1039}, "Invalid response: 12ab"},
    {"execute_reply_empty_follow_up", false, 1026, "OK\t", true, {1051, 1034, 1026}, "Invalid response: "},
    {"execute_reply_decimal_follow_up", false, 1026, "OK\t12.5", true, {1051, 1034, 1026}, "Invalid response: 12.5"},
};
INSTANTIATE_TEST_SUITE_P(Campaigns, CampaignBadReply, ::testing::ValuesIn(kBadReplies),
                         [](const ::testing::TestParamInfo<TBadReplyCase>& info) { return info.param.Name; });

// A status number that the program has no label for must not make the load fail: the column shows
// the number itself.
TEST_F(CampaignsListTest, ACampaignStatusWithoutALabelIsListedWithItsNumber)
{
    m_oracle.WithState([](TFakeHxState& state) {
        (*state.Find(FakeKind::Campaigns, 403))[QStringLiteral("Status")] = 5;
        return 0;
    });
    m_list->Refresh();
    ASSERT_FALSE(m_list->LoadFailed()) << m_list->LastErrorText().toStdString();
    const THxCampagneList& campaigns = *m_list->Campaigns();
    ASSERT_EQ(campaigns.Count(), 4);
    QStringList statuses;
    for (int record = 0; record < campaigns.Count(); ++record)
        statuses << m_list->View()->Value(record, 5).toString();
    // Sorting makes the comparison independent of the order of the rows. The digit sorts before
    // the letters, so "5" comes first.
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("5"), QStringLiteral("En cours"), QStringLiteral("En cours"),
                                     QStringLiteral("Fermée")}));
    // Neither running nor closed: neither closing nor the closed campaign's operations apply.
    const THxCampagne* odd = nullptr;
    // Looks in the decoded campaigns and not in the view, to show that the number itself is kept
    // and not replaced by a known status.
    for (int record = 0; record < campaigns.Count(); ++record)
        if (campaigns.GetItem(record)->Status == 5)
            odd = campaigns.GetItem(record);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->ClosedTime, 0);
}

TEST_F(CampaignsListTest, ARefusedCommandShowsTheServersErrorAndEndsThere)
{
    // The handler stays in place for both operations. Each must stop at 1051, with the error code
    // 3001 taken from the second field of the reply.
    m_core.SetHandler(1051, [](const TFakeRequest&) { return QStringLiteral("ERR\t3001\tUnknown object"); });
    ASSERT_NE(Select(kBudget, kRunningDate), nullptr);
    for (void (THxCampaignsGridView::*operation)() :
         {&THxCampaignsGridView::CloseSelected, &THxCampaignsGridView::FollowUpSelected}) {
        m_env.Services->Errors.clear();
        const size_t mark = Mark();
        ((*m_list).*operation)();
        EXPECT_EQ(Codes(RequestsFrom(mark)), std::vector<qint32>{1051});
        ASSERT_EQ(m_env.Services->Errors.size(), 1);
        EXPECT_TRUE(m_env.Services->Errors[0].startsWith(QStringLiteral("server error 3001")));
        // A server error goes to Services and not to a message box, so the user is not told twice.
        EXPECT_TRUE(m_env.Boxes->Boxes.empty());
    }
    EXPECT_TRUE(m_wait->ExecIds.empty());
}

// The reply is well formed but lists no message, so the form does open, unlike with a reply that
// is not XML. The refusal then has to come from the form's own check.
TEST_F(CampaignsListTest, APrepareReplyWithoutMessagesKeepsEitherRunFormOpenWithTheMessageError)
{
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "closing" : "follow-up");
        m_core.SetHandler(1034, [](const TFakeRequest&) { return QStringLiteral("OK\t1\t<root><Messages/></root>"); });
        ASSERT_NE(Select(kBudget, kRunningDate), nullptr);
        m_env.Boxes->Boxes.clear();
        const size_t mark = Mark();
        // Set inside the handler, while the form still exists. It starts as false, so the test
        // also fails if no form ever opens.
        bool stayed = false;
        OnNextModal([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmHxRunFormBase*>(&dialog);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->cbMessages->count(), 0);
            // Ticked so that the missing message is the only reason left for the follow-up form to
            // refuse OK.
            if (auto* reminder = dynamic_cast<TfrmHxActionRelanceExec*>(form))
                reminder->cbNoAnswers->setChecked(true);
            if (auto* closing = dynamic_cast<TfrmHxActionCloseCampExec*>(form))
                closing->btnOKClick();
            else
                static_cast<TfrmHxActionRelanceExec*>(form)->btnOKClick();
            stayed = form->isVisible();
            // Closes the form that OK left open. Without it the modal call would not return and
            // the test would hang.
            form->reject();
        });
        if (close)
            m_list->CloseSelected();
        else
            m_list->FollowUpSelected();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Il faut sélectionner un message.")});
        EXPECT_EQ(Codes(RequestsFrom(mark)), (std::vector<qint32>{1051, 1034}));
    }
}

// Adjusts the message as a user typing in the message editor would.
class TAdjustingEditor : public IMessageEditorDialog {
public:
    // The request holds pointers to the names on offer, so the lists are copied while the call
    // lasts. Afterwards the stored request is good only for its plain values and for comparing its
    // pointers with null.
    int Execute(QWidget*, const TMessageEditRequest& request, THxMessage& edited) override
    {
        Requests.push_back(request);
        Axes = request.Axes ? *request.Axes : QStringList();
        KernelCols = request.KernelCols ? *request.KernelCols : QStringList();
        edited.BodyText = Body;
        return QDialog::Accepted;
    }
    QString Body;
    std::vector<TMessageEditRequest> Requests;
    QStringList Axes;
    QStringList KernelCols;
};

TEST_F(CampaignsListTest, AnAdjustedMessageTravelsIntactInTheRunDocument)
{
    auto editor = std::make_shared<TAdjustingEditor>();
    // Holds what could break the request or its document: a TAB, both kinds of line break, a tag,
    // an ampersand and quotes.
    editor->Body = QStringLiteral("Bonjour,\tcolonne\r\nligne 2\n<b>[[MODEL_NAME]]</b> & \"fin\"");
    m_dialogs->MessageEditor = editor;
    ASSERT_NE(Select(kBudget, kRunningDate), nullptr);
    const size_t mark = Mark();
    OnNextModal([](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
        ASSERT_NE(form, nullptr);
        form->cbMessages->setCurrentIndex(form->cbMessages->findText(QStringLiteral("Relance budget")));
        // Opens the adjusting editor, which accepts the new body at once. The message is chosen
        // first because it is the one that gets edited.
        form->sbtnViewMessageClick();
        form->cbPending->setChecked(true);
        form->btnOKClick();
    });
    m_list->FollowUpSelected();
    ASSERT_EQ(editor->Requests.size(), 1u);
    const TMessageEditRequest& request = editor->Requests[0];
    EXPECT_NE(request.Message, nullptr);
    EXPECT_EQ(request.Model, nullptr);
    EXPECT_EQ(request.Names, nullptr);
    EXPECT_FALSE(request.ReadOnly);
    EXPECT_EQ(request.TypeMask, 0u);
    // The campaign's root axes and kernel columns are offered as variables.
    EXPECT_FALSE(editor->Axes.isEmpty());
    EXPECT_FALSE(editor->KernelCols.isEmpty());

    const std::vector<TFakeRequest> sent = RequestsFrom(mark);
    ASSERT_EQ(Codes(sent), (std::vector<qint32>{1051, 1034, 1026}));
    // The TAB and the line breaks did not split or end the request.
    ASSERT_EQ(sent[2].Fields.size(), 4);
    QString why;
    // The document is parsed again and its text compared after decoding, so the test does not
    // depend on how the characters are escaped. Both the CR LF pair and the single LF must come
    // back unchanged.
    const std::optional<TFakeXmlNode> run = FakeParseXml(sent[2].Fields[3], why);
    ASSERT_TRUE(run.has_value()) << why.toStdString();
    ASSERT_NE(run->Child(QStringLiteral("Message")), nullptr);
    EXPECT_EQ(run->Child(QStringLiteral("Message"))->ChildText(QStringLiteral("BodyText")), editor->Body);
    EXPECT_EQ(m_wait->ExecIds.size(), 1u);
}

// Records the answer windows asked for and says whether they changed anything.
class TRecordingAnswers : public ICampaignAnswersWindows {
public:
    // Takes ownership of the session, which is destroyed when the call returns. The token is
    // therefore copied, and only the address of the session is kept.
    bool Show(QWidget*, std::unique_ptr<THxSession> session, THxCampagne& campaign, bool refused) override
    {
        Tokens << (session ? session->Token : QString());
        Sessions.push_back(session.get());
        Campaigns << campaign.ModelName;
        Refused.push_back(refused);
        return Changed;
    }
    bool Changed = false;
    QStringList Tokens;
    // Addresses for comparison only: the sessions behind them are gone by the time a test reads
    // them.
    std::vector<const void*> Sessions;
    QStringList Campaigns;
    std::vector<bool> Refused;
};

TEST_F(CampaignsListTest, AnswerWindowsGetASessionOfTheirOwnAndAChangeReloads)
{
    ASSERT_NE(Select(kBudget, kRunningDate), nullptr);
    // The list was given no windows: said so, nothing sent.
    size_t mark = Mark();
    m_list->OpenAnswers();
    EXPECT_EQ(m_env.Boxes->Texts(),
              QStringList{QStringLiteral("La fenêtre des réponses n'est pas disponible dans cette version.")});
    EXPECT_TRUE(RequestsFrom(mark).empty());

    auto windows = std::make_shared<TRecordingAnswers>();
    m_list->SetAnswersWindows(windows);
    // Only a window that reports a change makes the list read the campaigns again (1039). A double
    // click opens the same answers as OpenAnswers, not the refused ones.
    const struct {
        void (THxCampaignsGridView::*Open)();
        bool Changed;
        bool Refused;
        std::vector<qint32> Codes;
    } cases[] = {
        {&THxCampaignsGridView::OpenAnswers, false, false, {}},
        {&THxCampaignsGridView::OpenRefusedAnswers, true, true, {1039}},
        {&THxCampaignsGridView::DblClick, true, false, {1039}},
    };
    for (const auto& c : cases) {
        windows->Changed = c.Changed;
        mark = Mark();
        ((*m_list).*c.Open)();
        EXPECT_EQ(Codes(RequestsFrom(mark)), c.Codes);
        ASSERT_FALSE(windows->Refused.empty());
        EXPECT_EQ(windows->Refused.back(), c.Refused);
        EXPECT_EQ(windows->Campaigns.last(), kBudget);
        EXPECT_EQ(windows->Tokens.last(), m_list->Session()->Token);
        // The same token in a different object: the window may destroy its session without ending
        // the list's. The list's session is alive throughout, so the two addresses cannot match
        // through reuse of memory.
        EXPECT_NE(windows->Sessions.back(), static_cast<const void*>(m_list->Session()));
    }
}

} // namespace
