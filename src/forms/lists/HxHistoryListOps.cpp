// The history tab's operations: the error, the log and the preview of a run,
// and the deletion of finished runs.
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/history/ViewErrorForm.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/syscommands/HxCommandDeleteHisto.h"
#include "hxclient/syscommands/HxCommandForceDeleteHisto.h"

namespace {

const TLanguageStrings kErrorCaption{u"Erreur %d", u"Error %d"};
const TLanguageStrings kNoLogWhileRunning{
    u"On ne peut pas visualiser le log d'une action \"En attente\" ou \"En cours\"",
    u"You can not visualize the log of a \"Pending\" or \"In progress\" action"};
const TLanguageStrings kCannotDeleteRunning{
    u"Impossible de supprimer les lignes sélectionnées: \rLa sélection contient des lignes dont les actions sont "
    u"\"En attente\" ou \"En cours\".",
    u"Unable to delete the selected rows: \rThe selection contains rows whose actions are \"Pending\" or "
    u"\"In progress\"."};
const TLanguageStrings kConfirmDelete{u"Etes vous sûr(e) de vouloir supprimer ces lignes d'historique ?",
                                      u"Are you sure you want to delete those log records ?"};

// Shared by ViewLog and DeleteItem. A prepared run does not count as running, so it can be deleted
// like a finished one.
bool StillRunning(const THxActionExecItem& item)
{
    return item.Status == aesPending || item.Status == aesInProgress;
}

// Asks, then sends the deletion of `ids` with `command`; the list reloads
// after a success.
template <typename Command>
void DeleteRuns(THxHistoriqueGridView& list, const std::vector<qint64>& ids)
{
    // The empty test comes first, so nobody is asked to confirm the deletion of nothing.
    if (ids.empty() || WarningYesNoLang(kConfirmDelete) != IDYES)
        return;
    Command command;
    // The command is given the address of the caller's vector, which must therefore live until
    // SendAndRefresh is done. Both callers hold it for the whole call.
    command.RunIds = &ids;
    SendAndRefresh(list, command);
}

} // namespace

// A pending or running run also ends in ViewLog, which turns it down with a message. A diagnostic
// run opens its log here, although ViewPreview accepts that status as well.
void THxHistoriqueGridView::DblClick()
{
    const THxActionExecItem* item = GetSelectedExecItem();
    if (!item)
        return;
    if (item->Status == aesError)
        ViewError();
    else if (item->Status == aesPrepared)
        ViewPreview();
    else
        ViewLog();
}

void THxHistoriqueGridView::ViewError()
{
    const THxActionExecItem* item = GetSelectedExecItem();
    if (!item)
        return;
    // The text and code came with the list, so nothing is asked of the server. The status is not
    // tested: called directly on a run without error, this shows whatever the item holds.
    TfrmHxViewError::ShowText(item->ErrorText, LangTextFmt(kErrorCaption, item->ErrorCode));
}

void THxHistoriqueGridView::ViewLog()
{
    const THxActionExecItem* item = GetSelectedExecItem();
    if (!item || !Session())
        return;
    // The status dates from the last load of the list, so a run that has ended since is refused
    // until the list is reloaded.
    if (StillRunning(*item)) {
        ErrorBoxLang(kNoLogWhileRunning);
        return;
    }
    THxCommandViewActionLog command(item->Id);
    command.Execute(Session(), false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return;
    }
    const QString log = command.GetText();
    // A log that does not decode is an error, never an empty log.
    if (!command.DecodeError.isEmpty()) {
        ErrorBox(command.DecodeError);
        return;
    }
    Dialogs().LogViewer.Require().ShowLog(Grid(), log, item->Name, false);
}

void THxHistoriqueGridView::ViewPreview()
{
    const THxActionExecItem* item = GetSelectedExecItem();
    // Any other status returns without a message.
    if (!item || !Session() || (item->Status != aesPrepared && item->Status != aesDiagnostic))
        return;
    // The server is asked for the preview of any run; only an action with a
    // kernel has documents to show (THxActionsGridView::ShowPreview).
    std::unique_ptr<THxAction> action = StandardActionFactory().CreateAction(item->Type, item->AId);
    // ShowPreview finds the run through ExecId, so this new action must carry the id of the
    // selected run, not just that of its action.
    action->ExecId = item->Id;
    action->Name = item->Name;
    // The reload comes last because it replaces the items, and `item` points to one of them.
    if (THxActionsGridView::ShowPreview(action.get(), Session(), item->Status == aesDiagnostic, false, Dialogs()))
        ExecuteRefresh();
}

std::vector<qint64> THxHistoriqueGridView::SelectedRunIds() const
{
    std::vector<qint64> ids;
    std::vector<int> records;
    GetSelectedRecordIndexes(records);
    // Indexes without an item are skipped, so the result can be shorter than the selection.
    for (int record : records)
        if (record >= 0 && record < m_items.Count())
            ids.push_back(m_items.GetItem(record)->Id);
    return ids;
}

// Does not use SelectedRunIds because it needs the status of each run as well as its id.
void THxHistoriqueGridView::DeleteItem()
{
    if (!Session())
        return;
    std::vector<int> records;
    GetSelectedRecordIndexes(records);
    std::vector<qint64> ids;
    for (int record : records) {
        if (record < 0 || record >= m_items.Count())
            continue;
        const THxActionExecItem& item = *m_items.GetItem(record);
        // One running run cancels the whole deletion. With three rows selected and the second in
        // progress, the first id is already collected, but the method returns before anything is
        // sent.
        if (StillRunning(item)) {
            ErrorBoxLang(kCannotDeleteRunning);
            return;
        }
        ids.push_back(item.Id);
    }
    DeleteRuns<THxCommandDeleteHisto>(*this, ids);
}

void THxHistoriqueGridView::ForceDeleteSelected()
{
    // StillRunning is not consulted here, so pending and running runs are sent too.
    if (Session())
        DeleteRuns<THxCommandForceDeleteHisto>(*this, SelectedRunIds());
}
