// The campaigns tab's operations against the stateful fake server: what is
// asked of the user, what is sent (the request log), what is refreshed.
#include "CampaignsListFixture.h"

#include "fakeserver/FakeHxXml.h"
#include "forms/runforms/RunForms.h"
#include "forms/validation/SelectValidationValues.h"
#include "forms/workflow/WorkflowPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

namespace {

// Both campaigns used in these tests belong to this one model, so its name alone does not single
// out a row; Select needs the date as well.
const QString kOpsBudget = QStringLiteral("Budget 2027");
// Dates are kept in the form DateText returns, "yyyy-MM-dd", so they compare directly with a list
// row and, as a prefix, with a request field. This one is the campaign already closed; the next
// one is still running.
const QString kClosedDate = QStringLiteral("2026-06-30");
const QString kOpsRunningDate = QStringLiteral("2026-12-31");

// Picks the message named `name` in a run form's combo.
void PickMessage(TfrmHxRunFormBase& form, const QString& name)
{
    // findText gives -1 for an unknown name. The assertion then leaves only this helper, not the
    // calling lambda, so the form goes on with whatever message it had preselected and the failure
    // is reported here.
    const int index = form.cbMessages->findText(name);
    ASSERT_GE(index, 0) << name.toStdString();
    form.cbMessages->setCurrentIndex(index);
}

// The execute document of a 1026 request, as the server reads it.
TFakeXmlNode RunDocument(const TFakeRequest& request)
{
    // The checks are EXPECT, not ASSERT, because a fatal assertion cannot be used in a function
    // that returns a value. When the text does not parse, an empty node is returned, so callers
    // see missing children instead of reading an empty optional.
    QString why;
    std::optional<TFakeXmlNode> node = FakeParseXml(request.Fields.value(3), why);
    EXPECT_TRUE(node.has_value()) << why.toStdString();
    return node.value_or(TFakeXmlNode());
}

TEST_F(CampaignsListTest, DeleteAndReopenAskFirstAndApplyToClosedCampaignsOnly)
{
    // One row per path through the dialogs. Answers feeds the message boxes in order, Codes is the
    // complete list of requests expected, and an empty LastField means that field is not checked.
    // The running-campaign rows supply answers that must stay unused: Questions is 0 because the
    // operation stops before asking.
    const struct {
        const char* Name;
        QString Date;
        void (THxCampaignsGridView::*Operation)();
        std::deque<int> Answers;
        std::vector<qint32> Codes;
        QString LastField; // the last field of the operation's request
        int Questions;
    } cases[] = {
        {"delete, keep the history", kClosedDate, &THxCampaignsGridView::DeleteItem, {IDYES, IDNO}, {1069, 1039},
         QStringLiteral("0"), 2},
        {"delete with the history", kClosedDate, &THxCampaignsGridView::DeleteItem, {IDYES, IDYES}, {1069, 1039},
         QStringLiteral("1"), 2},
        {"delete, cancel the history question", kClosedDate, &THxCampaignsGridView::DeleteItem, {IDYES, IDCANCEL},
         {}, {}, 2},
        {"delete, no to the warning", kClosedDate, &THxCampaignsGridView::DeleteItem, {IDNO}, {}, {}, 1},
        {"delete a running campaign", kOpsRunningDate, &THxCampaignsGridView::DeleteItem, {IDYES, IDYES}, {}, {}, 0},
        {"reopen", kClosedDate, &THxCampaignsGridView::ReopenSelected, {IDYES}, {1071, 1039}, {}, 1},
        {"reopen, answered no", kClosedDate, &THxCampaignsGridView::ReopenSelected, {IDNO}, {}, {}, 1},
        {"reopen a running campaign", kOpsRunningDate, &THxCampaignsGridView::ReopenSelected, {IDYES}, {}, {}, 0},
        {"close a closed campaign", kClosedDate, &THxCampaignsGridView::CloseSelected, {}, {}, {}, 0},
    };
    // Each case starts from the demo's state.
    const TFakeHxState::TSnapshot demo = Snapshot();
    // The delete and reopen cases change the server's data, so without the restore the next case
    // would no longer find the closed campaign it selects.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RestoreAndRefresh(demo);
        ASSERT_NE(Select(kOpsBudget, c.Date), nullptr);
        // Boxes from the previous case would add to the count, and its unused answers would be
        // given to this case's questions.
        m_env.Boxes->Boxes.clear();
        m_env.Boxes->Answers = c.Answers;
        // The mark is taken last, because RestoreAndRefresh reloads the list and that request must
        // not be counted as the operation's.
        const size_t mark = Mark();
        ((*m_list).*c.Operation)();
        const std::vector<TFakeRequest> sent = RequestsFrom(mark);
        // The whole sequence is compared, so an empty expectation also proves that the list was
        // not reloaded. After a successful delete or reopen, 1039 comes last as the reload.
        EXPECT_EQ(Codes(sent), c.Codes);
        EXPECT_EQ(static_cast<int>(m_env.Boxes->Boxes.size()), c.Questions);
        if (!c.Codes.empty()) {
            // Model id and statement date first.
            EXPECT_EQ(sent[0].Fields.value(2), QStringLiteral("101"));
            // Only the start of the field is compared, so a time of day after the date makes no
            // difference.
            EXPECT_TRUE(sent[0].Fields.value(3).startsWith(c.Date)) << sent[0].Fields.value(3).toStdString();
            if (!c.LastField.isEmpty()) {
                // For a deletion this field carries the answer to the second question: IDYES gives
                // "1" and the history goes too, IDNO gives "0" and it is kept. Reopening leaves
                // LastField empty and skips the check.
                EXPECT_EQ(sent[0].Fields.last(), c.LastField);
            }
        }
    }
}

TEST_F(CampaignsListTest, DeleteWarnsThenAsksAboutTheHistoryInTheUsersLanguage)
{
    ASSERT_NE(Select(kOpsBudget, kClosedDate), nullptr);
    // Yes to the warning, then No to the history: the campaign is still deleted, which the loop at
    // the end confirms. Only Cancel at the second question would give up the deletion.
    m_env.Boxes->Answers = {IDYES, IDNO};
    m_list->DeleteItem();
    // Fatal on purpose, since the lines below index both boxes.
    ASSERT_EQ(m_env.Boxes->Boxes.size(), 2u);
    EXPECT_TRUE(m_env.Boxes->Boxes[0].Text.startsWith(QStringLiteral("ATTENTION ! Toutes les données")));
    // The mask leaves only the button set, so the icon and default-button bits in Flags do not
    // disturb the comparison.
    EXPECT_EQ(m_env.Boxes->Boxes[0].Flags & MB_BUTTONMASK, MB_YESNO);
    EXPECT_EQ(m_env.Boxes->Boxes[1].Text, QStringLiteral("Voulez-vous supprimer l'historique lié à cette campagne ?"));
    EXPECT_EQ(m_env.Boxes->Boxes[1].Flags & MB_BUTTONMASK, MB_YESNOCANCEL);
    // Gone from the reloaded list.
    for (int i = 0; i < m_list->Campaigns()->Count(); ++i)
        EXPECT_NE(DateText(m_list->Campaigns()->GetItem(i)->DateArrete), kClosedDate);
}

TEST_F(CampaignsListTest, CloseRunsTheClosingActionForTheCampaignThenWaitsAndRefreshes)
{
    ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
    const size_t mark = Mark();
    // The expectations inside the lambda count only if it runs. If no form opened they would be
    // skipped silently, so the flag is checked after the call.
    bool formSeen = false;
    // The handler has to be in place before CloseSelected, which returns only once the modal form
    // has been dealt with.
    OnNextModal([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxActionCloseCampExec*>(&dialog);
        ASSERT_NE(form, nullptr);
        formSeen = true;
        // The demo's closing action: send the message, attach the history.
        EXPECT_TRUE(form->cbDoSendMessage->isChecked());
        EXPECT_TRUE(form->cbAttachHisto->isChecked());
        EXPECT_FALSE(form->cbAttachQst->isChecked());
        PickMessage(*form, QStringLiteral("Clôture budget"));
        form->cbAttachPDF->setChecked(true);
        form->btnOKClick();
    });
    m_list->CloseSelected();
    EXPECT_TRUE(formSeen);
    const std::vector<TFakeRequest> sent = RequestsFrom(mark);
    // 1026 starts the run and 1039 reloads the list after the wait. The assertion is fatal because
    // the checks below address the requests by position.
    ASSERT_EQ(Codes(sent), (std::vector<qint32>{1051, 1034, 1026, 1039}));
    // mid(2) skips the two leading fields and compares all the rest at once: the model's id, then
    // "4" for a closing, where the follow-up test expects "3".
    EXPECT_EQ(sent[0].Fields.mid(2), (QStringList{QStringLiteral("101"), QStringLiteral("4")}));
    EXPECT_TRUE(sent[1].Fields.value(3).contains(QStringLiteral("<DateArrete>2026-12-31"))) << sent[1].Text.toStdString();
    const TFakeXmlNode run = RunDocument(sent[2]);
    EXPECT_TRUE(run.ChildText(QStringLiteral("DateArrete")).startsWith(kOpsRunningDate));
    ASSERT_NE(run.Child(QStringLiteral("Message")), nullptr);
    EXPECT_EQ(run.Child(QStringLiteral("Message"))->Attribute(QStringLiteral("Name")).value_or(QString()),
              QStringLiteral("Clôture budget"));
    const TFakeXmlNode* params = run.Child(QStringLiteral("Params"));
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->ChildText(QStringLiteral("DoSendMessage")), QStringLiteral("1"));
    EXPECT_EQ(params->ChildText(QStringLiteral("AttachPDF")), QStringLiteral("1"));
    EXPECT_EQ(params->ChildText(QStringLiteral("AttachHisto")), QStringLiteral("1"));
    // The wait was handed the run the server started.
    ASSERT_EQ(m_wait->ExecIds.size(), 1u);
    // The last entry of the Runs table is the run just started, and its key is the run's id. The
    // lambda returns that id, so nothing refers to the fake's state after the call.
    const qint64 lastRun = m_oracle.WithState([](TFakeHxState& state) {
        return state.Table(FakeKind::Runs).rbegin()->first;
    });
    EXPECT_EQ(m_wait->ExecIds[0], lastRun);
    EXPECT_FALSE(m_wait->Previews[0]);
    // The reloaded list shows it closed, still focused.
    THxCampagne* campaign = m_list->GetSelectedCampaign();
    // The campaign is looked up again because the list has been reloaded since Select returned its
    // pointer.
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(DateText(campaign->DateArrete), kOpsRunningDate);
    // Status 1 is a closed campaign; a running one has 0.
    EXPECT_EQ(campaign->Status, 1);
}

// Both run forms as they open on the demo: the message they preselect is one
// the run may mail, and the server starts the run as the form leaves it, a
// closing without its message as well.
TEST_F(CampaignsListTest, TheRunFormsPreselectAMessageTheServerTakes)
{
    // Fill completes the opened form and presses OK. Action is the id of the action the stored run
    // must belong to, while Message and Type are compared with the attributes of the document's
    // message element.
    const struct {
        const char* Name;
        void (THxCampaignsGridView::*Operation)();
        std::function<void(QDialog&)> Fill;
        qint64 Action;
        QString Message;
        QString Type;
        QString Flag; // a child of the run's "Params" or "root" and its value
        QString FlagValue;
    } cases[] = {
        {"closing without its message", &THxCampaignsGridView::CloseSelected,
         [](QDialog& dialog) {
             auto* form = dynamic_cast<TfrmHxActionCloseCampExec*>(&dialog);
             ASSERT_NE(form, nullptr);
             ASSERT_TRUE(form->cbDoSendMessage->isChecked());
             // click() also emits clicked, as a user's press does, while setChecked would only
             // emit toggled. The message stays chosen in the combo, so the document still names it
             // although DoSendMessage is "0".
             form->cbDoSendMessage->click();
             form->btnOKClick();
         },
         307, QStringLiteral("Clôture budget"), QStringLiteral("4"), QStringLiteral("DoSendMessage"),
         QStringLiteral("0")},
        {"follow-up", &THxCampaignsGridView::FollowUpSelected,
         [](QDialog& dialog) {
             auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
             ASSERT_NE(form, nullptr);
             form->cbNoAnswers->setChecked(true);
             form->btnOKClick();
         },
         306, QStringLiteral("Relance budget"), QStringLiteral("5"), QStringLiteral("AutoSelectNoAnswers"),
         QStringLiteral("1")},
    };
    const TFakeHxState::TSnapshot demo = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RestoreAndRefresh(demo);
        ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
        // Errors collected in the previous case would otherwise fail this one.
        m_env.Services->Errors.clear();
        const size_t mark = Mark();
        QString preselected;
        OnNextModal([&](QDialog& dialog) {
            auto* form = dynamic_cast<TfrmHxRunFormBase*>(&dialog);
            ASSERT_NE(form, nullptr);
            // Read before Fill runs, because Fill ends by pressing OK and may change the form
            // first.
            preselected = form->cbMessages->currentText();
            c.Fill(dialog);
        });
        ((*m_list).*c.Operation)();
        EXPECT_EQ(preselected, c.Message);
        const std::vector<TFakeRequest> sent = RequestsFrom(mark);
        const TFakeRequest* run = Find(sent, 1026);
        ASSERT_NE(run, nullptr);
        const TFakeXmlNode document = RunDocument(*run);
        const TFakeXmlNode* message = document.Child(QStringLiteral("Message"));
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->Attribute(QStringLiteral("Name")).value_or(QString()), c.Message);
        EXPECT_EQ(message->Attribute(QStringLiteral("Type")).value_or(QString()), c.Type);
        const TFakeXmlNode* params = document.Child(QStringLiteral("Params"));
        ASSERT_NE(params, nullptr);
        // The two flags sit at different depths: DoSendMessage is a child of the parameters,
        // AutoSelectNoAnswers a child of the document itself. The parameters are searched first,
        // and the document is used when they have no such child.
        EXPECT_EQ((params->Child(c.Flag) ? *params : document).ChildText(c.Flag), c.FlagValue);
        // The server took it: no refusal, the run is the action's, and the wait was handed it.
        EXPECT_EQ(m_oracle.Complaints().join(u'\n').toStdString(), "");
        EXPECT_TRUE(m_env.Services->Errors.empty());
        const QJsonObject last = m_oracle.WithState([](TFakeHxState& state) {
            return state.Table(FakeKind::Runs).rbegin()->second;
        });
        EXPECT_EQ(FakeJsonInt(last, QStringLiteral("ActionId")), c.Action);
        // The recorder is shared by both cases and is not cleared, so it holds two ids after the
        // second one; back() is the current run.
        ASSERT_FALSE(m_wait->ExecIds.empty());
        EXPECT_EQ(m_wait->ExecIds.back(), FakeJsonInt(last, QStringLiteral("Id")));
    }
}

TEST_F(CampaignsListTest, CancellingTheClosingFormSendsNoRunAndDoesNotRefresh)
{
    ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
    const size_t mark = Mark();
    OnNextModal([](QDialog& dialog) { dialog.reject(); });
    m_list->CloseSelected();
    // The two requests that prepare the form are sent even when it is cancelled. What must be
    // absent is 1026, the run, and 1039, the reload.
    EXPECT_EQ(Codes(RequestsFrom(mark)), (std::vector<qint32>{1051, 1034}));
    EXPECT_TRUE(m_wait->ExecIds.empty());
}

// Without the wait box neither a closing nor a follow-up starts: the server
// is asked nothing, no run form opens, and the user is told which dialog is
// missing.
TEST_F(CampaignsListTest, WithoutTheWaitBoxNoClosingOrFollowUpStarts)
{
    const struct {
        const char* Name;
        void (THxCampaignsGridView::*Run)();
    } cases[] = {
        {"closing", &THxCampaignsGridView::CloseSelected},
        {"follow-up", &THxCampaignsGridView::FollowUpSelected},
    };
    // The list was built with this same shared object, so emptying the slot after SetUp still
    // reaches it.
    m_dialogs->ActionWait = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
        const size_t mark = Mark();
        // A run form that opens all the same is turned down and counted.
        const TModalRefuser forms;
        try {
            ((*m_list).*c.Run)();
            // Reached only when the operation returns normally. Any exception other than
            // EDialogUnavailable passes the handler below and fails the test.
            ADD_FAILURE() << "no dialog was found missing";
        } catch (const EDialogUnavailable& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Fenêtre non disponible : Attente de l'exécution"));
        }
        EXPECT_EQ(forms.Refused(), 0);
        // Normally the first request is 1051, so an empty list shows that the dialog is checked
        // before anything is asked of the server.
        EXPECT_EQ(Codes(RequestsFrom(mark)), std::vector<qint32>{});
        EXPECT_TRUE(m_wait->ExecIds.empty());
    }
}

TEST_F(CampaignsListTest, FollowUpAutomaticSendsTheChosenCriteriaAndDoesNotRefresh)
{
    ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
    const size_t mark = Mark();
    OnNextModal([](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
        ASSERT_NE(form, nullptr);
        // Automatic selection is how the form opens; the test relies on that and ticks only the
        // criteria.
        EXPECT_TRUE(form->rbtnAuto->isChecked());
        PickMessage(*form, QStringLiteral("Relance budget"));
        form->cbNoAnswers->setChecked(true);
        form->cbInvalidated->setChecked(true);
        form->btnOKClick();
    });
    m_list->FollowUpSelected();
    const std::vector<TFakeRequest> sent = RequestsFrom(mark);
    // There is no 1039 at the end, unlike a closing: the list is not reloaded after a follow-up.
    ASSERT_EQ(Codes(sent), (std::vector<qint32>{1051, 1034, 1026}));
    EXPECT_EQ(sent[0].Fields.mid(2), (QStringList{QStringLiteral("101"), QStringLiteral("3")}));
    const TFakeXmlNode run = RunDocument(sent[2]);
    EXPECT_EQ(run.ChildText(QStringLiteral("AutoSelect")), QStringLiteral("1"));
    EXPECT_EQ(run.ChildText(QStringLiteral("AutoSelectNoAnswers")), QStringLiteral("1"));
    // A criterion left unticked is sent as "0", not left out of the document.
    EXPECT_EQ(run.ChildText(QStringLiteral("AutoSelectPending")), QStringLiteral("0"));
    EXPECT_EQ(run.ChildText(QStringLiteral("AutoSelectInvalidated")), QStringLiteral("1"));
    // The list of entities belongs to the manual mode only; here the criteria do the selecting.
    EXPECT_EQ(run.Child(QStringLiteral("List")), nullptr);
    EXPECT_EQ(m_wait->ExecIds.size(), 1u);
}

TEST_F(CampaignsListTest, FollowUpManualCancelKeepsTheFormOpenAndOkSendsTheTickedEntities)
{
    ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
    const size_t mark = Mark();
    bool stayedOpen = false;
    OnNextModal([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
        ASSERT_NE(form, nullptr);
        PickMessage(*form, QStringLiteral("Relance budget"));
        form->rbtnManual->setChecked(true);
        // Switching to manual disables the automatic criteria, so the two ways of selecting cannot
        // be mixed.
        EXPECT_FALSE(form->cbNoAnswers->isEnabled());
        // Cancel in the selection: the follow-up form stays.
        OnNextModal([](QDialog& selection) { selection.reject(); }, form);
        form->btnOKClick();
        // This has to be read between the two OK presses, because the second one closes the form.
        // The result is tested along with visibility, to show that the form was not accepted
        // either.
        stayedOpen = form->isVisible() && form->result() != QDialog::Accepted;
        // OK there with the second entity ticked closes both.
        OnNextModal(
            [](QDialog& selection) {
                auto* select = dynamic_cast<TfrmHxSelectValidationValues*>(&selection);
                ASSERT_NE(select, nullptr);
                // Records count from zero, so ticking record 1, the second entity, needs at least
                // two rows.
                ASSERT_GE(select->Grid()->View()->RecordCount(), 2);
                select->Grid()->SetTicked(1, true);
                select->btnOKClick();
            },
            form);
        form->btnOKClick();
    });
    m_list->FollowUpSelected();
    EXPECT_TRUE(stayedOpen);
    const std::vector<TFakeRequest> sent = RequestsFrom(mark);
    ASSERT_EQ(Codes(sent), (std::vector<qint32>{1051, 1034, 1026}));
    const TFakeXmlNode run = RunDocument(sent[2]);
    EXPECT_EQ(run.ChildText(QStringLiteral("AutoSelect")), QStringLiteral("0"));
    ASSERT_NE(run.Child(QStringLiteral("List")), nullptr);
    const auto sets = run.Child(QStringLiteral("List"))->ChildrenNamed(QStringLiteral("VS"));
    // One ticked entity must give exactly one set. Its children hold several possible values, so
    // the entity's code is searched for among them instead of being expected at a fixed place.
    ASSERT_EQ(sets.size(), 1u);
    QStringList values;
    for (const TFakeXmlNode& v : sets[0]->Children)
        values << v.Text;
    EXPECT_TRUE(values.contains(QStringLiteral("E02"))) << values.join(u',').toStdString();
}

// A validation status without a label (E01's latest answer carries one) no
// longer empties the follow-up's selection: the row shows its number and no image.
TEST_F(CampaignsListTest, AFollowUpOffersAnEntityWhoseStatusHasNoLabelWithItsNumber)
{
    // The list is not refreshed after this change, so the status can reach the selection only if
    // the follow-up fetches it from the server when it runs.
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(FakeKind::Answers, 6005))[QStringLiteral("ValidationStatus")] = 3;
        return 0;
    });
    ASSERT_NE(Select(kOpsBudget, kOpsRunningDate), nullptr);
    QStringList statuses;
    std::vector<int> images;
    OnNextModal([&](QDialog& dialog) {
        auto* form = dynamic_cast<TfrmHxActionRelanceExec*>(&dialog);
        ASSERT_NE(form, nullptr);
        PickMessage(*form, QStringLiteral("Relance budget"));
        form->rbtnManual->setChecked(true);
        OnNextModal(
            [&](QDialog& selection) {
                auto* select = dynamic_cast<TfrmHxSelectValidationValues*>(&selection);
                ASSERT_NE(select, nullptr);
                THxValidationValuesGrid& grid = *select->Grid();
                // Both containers receive one entry per record, so a position found in statuses is
                // also the position of that record's image.
                for (int record = 0; record < grid.View()->RecordCount(); ++record) {
                    statuses << grid.View()->DisplayText(record, grid.StatusColumn());
                    images.push_back(grid.GetRecordImageIndex(record));
                }
                selection.reject();
            },
            form);
        form->btnOKClick();
        // Cancelling the selection leaves the follow-up form open, so it has to be rejected too
        // before FollowUpSelected can return.
        form->reject();
    });
    m_list->FollowUpSelected();
    // The match is on the whole text, so "3" is found only as a bare number and not inside a
    // label. The result is -1 when no row shows it, which the next line catches before it is used
    // as an index.
    const qsizetype odd = statuses.indexOf(QStringLiteral("3"));
    ASSERT_GE(odd, 0) << statuses.join(u'|').toStdString();
    EXPECT_EQ(images[size_t(odd)], -1);
    // The other entities must still be offered beside the one with the unlabelled status.
    EXPECT_GE(statuses.size(), 2) << statuses.join(u'|').toStdString();
}

TEST_F(CampaignsListTest, FocusFeedsThePanelAndAReloadRefocusesTheSameCampaignWhoseRowMoved)
{
    TWorkflowPanel panel(nullptr);
    panel.resize(600, 300);
    m_list->SetWorkflowPanel(&panel);
    EXPECT_EQ(panel.Campaign(), nullptr);
    THxCampagne* selected = Select(kOpsBudget, kOpsRunningDate);
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(panel.Campaign(), nullptr);
    // The panel is checked by its campaign's values, so the test does not depend on whether it
    // holds the list's own object.
    EXPECT_EQ(panel.Campaign()->NbQstSent, selected->NbQstSent);
    EXPECT_EQ(panel.Campaign()->NbValid, selected->NbValid);
    EXPECT_EQ(panel.Campaign()->DateArrete, selected->DateArrete);
    // The row is found by pointer while the list still holds this object. After the refresh the
    // campaign is fetched afresh and `selected` is not used again.
    int before = -1;
    for (int i = 0; i < m_list->Campaigns()->Count(); ++i)
        if (m_list->Campaigns()->GetItem(i) == selected)
            before = i;
    // The closed campaign listed before it goes away on the server.
    m_oracle.WithState([](TFakeHxState& state) {
        // Removing an earlier row moves the running campaign up. A refocus by row number would
        // then land on another campaign, which is why the position is compared before and after.
        state.Table(FakeKind::Campaigns).erase(401);
        return 0;
    });
    m_list->Refresh();
    THxCampagne* after = m_list->GetSelectedCampaign();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->ModelName, kOpsBudget);
    EXPECT_EQ(DateText(after->DateArrete), kOpsRunningDate);
    int now = -1;
    for (int i = 0; i < m_list->Campaigns()->Count(); ++i)
        if (m_list->Campaigns()->GetItem(i) == after)
            now = i;
    // Without this check the test would prove nothing about moved rows if the order had stayed the
    // same.
    EXPECT_NE(now, before);
    ASSERT_NE(panel.Campaign(), nullptr);
    EXPECT_EQ(DateText(panel.Campaign()->DateArrete), kOpsRunningDate);
    // No focus, no campaign in the panel.
    m_list->Grid()->selectionModel()->clearSelection();
    EXPECT_EQ(panel.Campaign(), nullptr);
}

} // namespace
