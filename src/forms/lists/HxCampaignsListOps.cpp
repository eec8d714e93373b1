// The operations of the campaigns tab: open the answers, delete, reopen,
// close and follow up a campaign, and the workflow panel fed from the focus.
// Every command runs on the list's session copy, not quietly; a refusal is
// shown with the command's error and ends the operation.
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/runforms/RunForms.h"
#include "forms/workflow/WorkflowPanel.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionRelance.h"
#include "hxclient/commands/HxAcsResult.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxValidationCommands.h"

#include <QItemSelectionModel>

namespace {

const TLanguageStrings kDeleteWarning{
    u"ATTENTION ! Toutes les données de cette campagne seront supprimées.\rEtes vous sûr(e) de vouloir continuer ?",
    u"WARNING ! All data for this campaign will be deleted.\rAre you sure you want to continue ?"};
const TLanguageStrings kDeleteHistory{u"Voulez-vous supprimer l'historique lié à cette campagne ?",
                                      u"Are you sure you want to delete all logs for this campaign ?"};
const TLanguageStrings kReopen{u"Etes vous sûr(e) de vouloir réouvrir cette campagne ?",
                               u"Are you sure you want to reopen this campaign ?"};
const TLanguageStrings kInvalidReply{u"Réponse du serveur HX invalide.", u"Invalid HX server response."};
const TLanguageStrings kAnswersUnavailable{u"La fenêtre des réponses n'est pas disponible dans cette version.",
                                           u"The answers window is not available in this version."};

constexpr std::uint8_t kRunning = 0;
constexpr std::uint8_t kClosed = 1;

// A signed 64-bit decimal and nothing else.
bool ReadExecId(const QString& payload, qint64& id)
{
    if (payload.isEmpty())
        return false;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        const QChar c = payload.at(i);
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && c == u'-' && payload.size() > 1))
            return false;
    }
    bool ok = false;
    id = payload.toLongLong(&ok);
    return ok;
}

// Runs `command` on `session`; false, with the error shown, when it failed.
bool Run(THxCommand& command, THxSession* session, QObject* owner)
{
    command.Execute(session, false);
    if (command.Succeeded())
        return true;
    command.ShowError(owner);
    return false;
}

// The model's first action of class T, or none with the reason shown: the
// command's error, or an invalid reply when none decodes from it.
template <typename T>
std::unique_ptr<T> FirstAction(THxSession* session, const THxCampagne& campaign, QObject* owner)
{
    THxCommandGetFirstAction command(campaign.ModelId);
    command.ActionClass = HxActionClassOf<T>();
    if (!Run(command, session, owner))
        return nullptr;
    std::unique_ptr<THxAction> action;
    try {
        action = command.GetAction();
    } catch (const Exception&) {
        action.reset();
    }
    auto* typed = dynamic_cast<T*>(action.get());
    if (!typed) {
        ErrorBoxLang(kInvalidReply);
        return nullptr;
    }
    action.release();
    return std::unique_ptr<T>(typed);
}

// PrepareAction for the campaign's statement date; false with the reason
// shown when refused or when its reply does not read.
bool Prepare(THxAction& action, THxSession* session, const THxCampagne& campaign, QObject* owner)
{
    action.DateArrete = campaign.DateArrete;
    THxCommandPrepareAction command;
    command.Action = &action;
    if (!Run(command, session, owner))
        return false;
    try {
        action.LoadPrepareReply(command.GetResponseText());
    } catch (const Exception&) {
        ErrorBoxLang(kInvalidReply);
        return false;
    }
    return true;
}

} // namespace

void THxCampaignsGridView::SetWorkflowPanel(TWorkflowPanel* panel)
{
    m_panel = panel;
    if (!m_focusHooked) {
        m_focusHooked = true;
        // A reload resets the rows without a selection signal: the focus
        // restored after it selects again.
        GuardedConnect(Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                       [this] { CampaignFocusChanged(); });
        GuardedConnect(Grid()->selectionModel(), &QItemSelectionModel::currentChanged, this,
                       [this] { CampaignFocusChanged(); });
        GuardedConnect(View(), &QAbstractItemModel::modelReset, this, [this] { CampaignFocusChanged(); });
    }
    CampaignFocusChanged();
}

void THxCampaignsGridView::CampaignFocusChanged()
{
    if (m_panel)
        m_panel->SetCampaign(GetSelectedCampaign());
}

void THxCampaignsGridView::OpenAnswers()
{
    ShowAnswers(false);
}

void THxCampaignsGridView::OpenRefusedAnswers()
{
    ShowAnswers(true);
}

void THxCampaignsGridView::ShowAnswers(bool refused)
{
    THxCampagne* campaign = GetSelectedCampaign();
    if (!campaign || !Session())
        return;
    if (!m_answersWindows) {
        ErrorBoxLang(kAnswersUnavailable);
        return;
    }
    if (m_answersWindows->Show(Grid(), Session()->Clone(), *campaign, refused))
        ExecuteRefresh();
}

void THxCampaignsGridView::DeleteItem()
{
    const THxCampagne* campaign = GetSelectedCampaign();
    if (!campaign || campaign->Status != kClosed)
        return;
    if (WarningYesNoLang(kDeleteWarning) != IDYES)
        return;
    const int history = WarningYesNoCancelLang(kDeleteHistory);
    if (history != IDYES && history != IDNO)
        return;
    THxCommandDeleteCampaign command;
    command.Campaign = campaign;
    command.DeleteHistory = history == IDYES;
    if (Run(command, Session(), this))
        ExecuteRefresh();
}

void THxCampaignsGridView::ReopenSelected()
{
    const THxCampagne* campaign = GetSelectedCampaign();
    if (!campaign || campaign->Status != kClosed)
        return;
    if (WarningYesNoLang(kReopen) != IDYES)
        return;
    THxCommandReopenCampaign command;
    command.Campaign = campaign;
    if (Run(command, Session(), this))
        ExecuteRefresh();
}

void THxCampaignsGridView::ExecuteAndWait(THxAction& action, IActionWaitDialog& wait)
{
    ExecuteAndWait(action, Session(), Grid(), wait);
}

void THxCampaignsGridView::ExecuteAndWait(THxAction& action, THxSession* session, QWidget* owner,
                                          IActionWaitDialog& wait)
{
    THxCommandExecuteAction command;
    command.Action = &action;
    if (!Run(command, session, owner))
        return;
    qint64 execId = 0;
    if (!ReadExecId(command.GetResponseText(), execId)) {
        ErrorBox(QStringLiteral("Invalid response: ") + ShownPayload(command.GetResponseText()));
        return;
    }
    action.ExecId = execId;
    TAcsResult result;
    wait.WaitForAction(owner, session, result, false, execId);
}

void THxCampaignsGridView::CloseSelected()
{
    const THxCampagne* selected = GetSelectedCampaign();
    if (!selected || selected->Status != kRunning)
        return;
    // A closing nobody can follow in the wait box is not started.
    IActionWaitDialog& wait = Dialogs().ActionWait.Require();
    // The list may reload under the dialogs: work on a copy.
    const std::unique_ptr<THxCampagne> campaign = selected->Clone();
    std::unique_ptr<THxActionCloseCamp> action = FirstAction<THxActionCloseCamp>(Session(), *campaign, this);
    if (!action || !Prepare(*action, Session(), *campaign, this))
        return;
    {
        TfrmHxActionCloseCampExec form(Grid(), SharedDialogs());
        if (form.Execute(action.get()) != QDialog::Accepted)
            return;
    }
    action->DateArrete = campaign->DateArrete;
    // Once the run was asked for, the campaign's status and counters change
    // on the server whatever came back.
    try {
        ExecuteAndWait(*action, wait);
    } catch (...) {
        ExecuteRefresh();
        throw;
    }
    ExecuteRefresh();
}

void THxCampaignsGridView::FollowUpSelected()
{
    const THxCampagne* selected = GetSelectedCampaign();
    if (!selected)
        return;
    // A follow-up nobody can follow in the wait box is not started.
    IActionWaitDialog& wait = Dialogs().ActionWait.Require();
    const std::unique_ptr<THxCampagne> campaign = selected->Clone();
    std::unique_ptr<THxActionRelance> action = PrepareReminder(Session(), *campaign, false, SharedDialogs());
    if (action)
        ExecuteAndWait(*action, wait);
}

std::unique_ptr<THxActionRelance> THxCampaignsGridView::PrepareReminder(THxSession* session,
                                                                         const THxCampagne& campaign, bool fromAnswers,
                                                                         const TCampaignDialogsPtr& dialogs)
{
    std::unique_ptr<THxActionRelance> action = FirstAction<THxActionRelance>(session, campaign, nullptr);
    if (!action || !Prepare(*action, session, campaign, nullptr))
        return nullptr;
    TfrmHxActionRelanceExec form(nullptr, dialogs);
    if (form.Execute(action.get(), fromAnswers) != QDialog::Accepted)
        return nullptr;
    return action;
}
