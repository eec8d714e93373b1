// The actions tab's operations: add, edit, delete, copy, a restitution made
// from a launch, and a run (prepare, run dialog, execute, wait, preview).
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionIntCamp.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/actions/HxActionWithKernel.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/commands/HxXmlParameters.h"
#include "hxclient/objects/HxClientMetadata.h"

#include <QDialog>

namespace {

const TLanguageStrings kCannotDeleteGenerated{
    u"Une action de fermeture de campagne ou de relance ne peut pas être supprimée.\r"
    u"Elle a été créée automatiquement à la création du modèle et sera supprimée\r"
    u"automatiquement lors de la suppression de celui-ci.",
    u"Campaigns closing or follow-up sending are actions that cannot be deleted.\r"
    u"Such actions are automatically created when the model is created and they are\r"
    u"automatically deleted when model is deleted."};
const TLanguageStrings kConfirmDelete{u"Etes vous sûr(e) de vouloir supprimer l'action %s ?",
                                      u"Are you sure you want to delete action %s ?"};
const TLanguageStrings kCannotCopy{u"On ne peut pas créer de copie d'une action \"%s\"",
                                   u"You can not create a copy of a \"%s\" action"};
const TLanguageStrings kMadeThoughAnswerLost{
    u"Le serveur n'a pas répondu à temps, mais \"%s\" est bien créée : la liste la montre.",
    u"The server did not answer in time, but \"%s\" is made: the list shows it."};
const TLanguageStrings kNotMadeAnswerLost{
    u"Le serveur n'a pas répondu à temps et la liste ne montre aucune nouvelle action : rien n'a été créé.",
    u"The server did not answer in time and the list shows no new action: nothing was made."};
const TLanguageStrings kCloseFromCampaigns{u"Pour exécuter une fermeture de campagne, allez sur la liste des campagnes.",
                                           u"To close a campaign, go to the campaigns list."};
const TLanguageStrings kFollowUpFromCampaigns{u"Pour exécuter une relance, allez sur la liste des campagnes.",
                                              u"To send a follow-up, go to the campaigns list."};

// What an action holds that its editor gives: its name, description and
// configuration as sent.
QString ActionContent(const QString& name, const QString& description, const THxAction& action)
{
    // Joined into one text so that two actions can be compared with a single ==. For name "A" and
    // description "B" it gives "A", "B" and the XML document, each on its own line start.
    return name + u'\n' + description + u'\n' +
           RootDocument([&](const THxXmlNode& root) { action.WriteXml(root.AddChild(u"Action")); });
}

// Type 3 is the follow-up and type 4 the campaign closing. Delete and copy rely on this test, but
// ExecuteSelected checks the two values itself because each has its own message; a change here has
// to be carried there too.
bool RunFromCampaignsOnly(std::uint8_t type)
{
    return type == 3 || type == 4;
}

// The execution id of ExecuteAction's reply: a signed 64-bit decimal and
// nothing else (no sign but "-", no blank, no overflow).
bool ParseExecId(const QString& payload, std::int64_t& id)
{
    // With "-12" the digits start at index 1. A lone "-" has size 1 and an empty payload size 0,
    // so both fail the size test below, while "+5" or " 5" fails in the loop.
    const qsizetype digitsFrom = payload.startsWith(u'-') ? 1 : 0;
    if (payload.size() <= digitsFrom)
        return false;
    for (qsizetype i = digitsFrom; i < payload.size(); ++i)
        if (payload[i] < u'0' || payload[i] > u'9')
            return false;
    bool ok = false;
    // The loop lets through digits that do not fit: 9223372036854775807 is read,
    // 9223372036854775808 clears ok. The id counts only when the result is true.
    id = payload.toLongLong(&ok);
    return ok;
}

} // namespace

// The cast relies on this grid's objects being actions. Callers test for null before they use the
// result.
THxAction* THxActionsGridView::SelectedAction() const
{
    return static_cast<THxAction*>(GetSelectedObject());
}

// Copies name, type and id, so the result stays usable if the listed actions are replaced. When an
// existing action is edited, it is itself among the siblings, recognisable by its id.
THxSmallActionList THxActionsGridView::SiblingActions(std::int64_t modelId) const
{
    THxSmallActionList siblings;
    for (int i = 0; i < m_actions.Count(); ++i) {
        const THxAction& action = *m_actions.GetItem(i);
        if (action.MId == modelId)
            siblings.push_back(std::make_unique<THxSmallAction>(action.Name, action.GetActionType(), action.Id));
    }
    return siblings;
}

int THxActionsGridView::AddRow(const THxAction& action)
{
    const int record = View()->AppendRecord();
    FillRow(record, action);
    return record;
}

// Builds an unsaved action, with id 0, around the model's metadata fetched from the server. On
// true `action` is set; on false it is empty and, once the request has been tried, the user has
// been told why. A missing class or session returns false without a message.
bool THxActionsGridView::NewActionFromModel(THxActionClass actionClass, std::int64_t modelId,
                                            std::unique_ptr<THxAction>& action)
{
    action.reset();
    if (!actionClass || !Session())
        return false;
    THxCommandGetDbModelAndMetadata command(modelId);
    try {
        command.Execute(Session(), false);
        if (!command.Succeeded()) {
            command.ShowError(this);
            return false;
        }
        std::unique_ptr<THxClientMetadata> metadata;
        if (!command.GetResult(metadata) || !metadata) {
            ErrorBoxLang(kInvalidServerResponse);
            return false;
        }
        // Read before the metadata is moved into the action below, after which the local pointer
        // is empty.
        const QString modelName = metadata->Model ? metadata->Model->Name : QString();
        const bool hasModel = metadata->Model != nullptr;
        std::unique_ptr<THxAction> made = actionClass->Create(0);
        made->SetMetadata(std::move(metadata));
        made->MId = modelId;
        if (hasModel)
            made->ModelName = modelName;
        // Handed over only when complete, so an exception in the steps above never leaves a
        // half-built action with the caller.
        action = std::move(made);
        return true;
    } catch (...) {
        // Add would otherwise end without a word: the user is told why.
        action.reset();
        HandleGuiException(std::current_exception(), Grid());
        return false;
    }
}

// Asks for a type and a model, builds the action, then lets the editor change it and save it
// through TNewObjectSave. The steps given to that object tell it how to insert, edit, find and
// verify an action; the action itself stays owned here throughout.
void THxActionsGridView::AddItem()
{
    if (!Session())
        return;
    std::uint8_t type = 0;
    qint64 modelId = 0;
    if (Dialogs().NewActionType.Require().Execute(Grid(), Session(), false, type, modelId) != QDialog::Accepted)
        return;
    std::unique_ptr<THxAction> action;
    const THxActionClass actionClass = m_actionClasses.FindClass(type);
    if (!NewActionFromModel(actionClass, modelId, action))
        return;
    const THxSmallActionList siblings = SiblingActions(modelId);
    TNewObjectSave::TSteps steps = NewObjectListSteps(*this);
    steps.Name = [&] { return action->Name; };
    // Freezes the content as text when called and returns a check against that text. The check
    // captures by value because it outlives this lambda's local; later changes to the action do
    // not alter what it compares with.
    steps.Sent = [&]() -> std::function<bool(qint64)> {
        const QString sent = ActionContent(action->Name, action->Description, *action);
        return [this, sent, actionClass](qint64 id) {
            const THxAction* listed = nullptr;
            for (int i = 0; i < m_actions.Count() && !listed; ++i)
                if (m_actions.GetItem(i)->Id == id)
                    listed = m_actions.GetItem(i);
            // The check does not reload the list: an id missing from the rows as they stand counts
            // as no match.
            if (!listed)
                return false;
            THxCommandViewAction view(id);
            view.Execute(Session(), false);
            // Read into a fresh object, so that checking does not write into the listed action.
            const std::unique_ptr<THxAction> stored = actionClass->Create(id);
            if (!view.Succeeded() || !view.GetAction(*stored))
                return false;
            // Name and description are taken from the list and the configuration from the reply;
            // all three must equal what was sent.
            return ActionContent(listed->Name, listed->Description, *stored) == sent;
        };
    };
    steps.Insert = [&](qint64& newId) {
        auto insert = std::make_unique<THxCommandInsertAction>();
        insert->Action = action.get();
        return InsertOnList(*this, std::move(insert), newId);
    };
    steps.Edit = [&](qint64 id) {
        // From now on the action is the one the server holds.
        action->Id = id;
        auto edit = std::make_unique<THxCommandEditAction>(id);
        edit->Action = action.get();
        edit->Execute(Session(), false);
        return edit;
    };
    const std::uint8_t actionType = action->GetActionType();
    // A name alone does not identify an action: the model and the type must match too. The first
    // match wins, and -1 stands for none.
    steps.Find = [&](const QString& name) -> qint64 {
        for (int i = 0; i < m_actions.Count(); ++i) {
            const THxAction& listed = *m_actions.GetItem(i);
            if (listed.MId == modelId && listed.GetActionType() == actionType && listed.Name == name)
                return listed.Id;
        }
        return qint64(-1);
    };
    IActionEditorDialog& editor = Dialogs().ActionEditor.Require();
    // The steps hold references to locals such as the action, the model id and its type, so they
    // must not be kept or called after this function returns.
    TNewObjectSave(std::move(steps)).Run([&](const std::function<bool()>& save) {
        return editor.EditAndSave(Grid(), Session(), action.get(), true, &siblings, save);
    });
}

// Reads the stored configuration into the listed action and lets the editor work on that same
// object. Whatever ends without a save therefore has to put the name and description back, while a
// save ends in a refresh.
void THxActionsGridView::EditItem()
{
    THxAction* action = SelectedAction();
    if (!action || !Session())
        return;
    const QString oldName = action->Name;
    THxCommandViewAction view(action->Id);
    view.Execute(Session(), false);
    if (!view.Succeeded()) {
        view.ShowError(this);
        return;
    }
    if (!view.GetAction(*action)) {
        ErrorBoxLang(kInvalidServerResponse);
        return;
    }
    if (!action->Warnings.isEmpty())
        WarningBox(action->Warnings.join(u'\n'));
    // Taken after the read, so a cancelled edit keeps the description that is there once the
    // server's reply is loaded.
    const QString oldDescription = action->Description;
    // The editor writes into the listed action: unless saved, the list keeps
    // what the server holds.
    const auto restore = [&] {
        action->Name = oldName;
        action->Description = oldDescription;
    };
    // Called by the editor for a save; false means the error was shown. If "A" was renamed "B" and
    // the server refuses, the action is "A" again before the error appears.
    const auto save = [&] {
        THxCommandEditAction edit(action->Id);
        edit.Action = action;
        try {
            edit.Execute(Session(), false);
        } catch (...) {
            // Refused before sending (a field the request cannot carry).
            restore();
            throw;
        }
        if (edit.Succeeded())
            return true;
        // Shown again, the editor checks the name against the saved one.
        restore();
        edit.ShowError(this);
        return false;
    };
    // Built before the editor opens, so it holds the names as they were before any typing.
    const THxSmallActionList siblings = SiblingActions(action->MId);
    if (Dialogs().ActionEditor.Require().EditAndSave(Grid(), Session(), action, false, &siblings, save) !=
        QDialog::Accepted) {
        restore();
        return;
    }
    ExecuteRefresh();
}

void THxActionsGridView::DeleteItem()
{
    THxAction* action = SelectedAction();
    if (!action || !Session())
        return;
    // Tested before the confirmation, so the user is not asked about a deletion that would be
    // refused.
    if (RunFromCampaignsOnly(action->GetActionType())) {
        ErrorBoxLang(kCannotDeleteGenerated);
        return;
    }
    if (WarningOkCancelLangFmt(kConfirmDelete, action->Name) != IDOK)
        return;
    THxCommandDeleteAction command(action->Id);
    SendAndRefresh(*this, command);
}

namespace {

// The listed action `action` with its configuration as the server holds it;
// what it holds, or none when it cannot be read.
QString StoredContent(THxActionsGridView& list, THxAction& action)
{
    THxCommandViewAction view(action.Id);
    view.Execute(list.Session(), false);
    if (!view.Succeeded() || !view.GetAction(action))
        return {};
    // The name is left out, so two actions that differ only by name give the same text.
    return ActionContent(QString(), action.Description, action);
}

THxAction* ListedAction(const THxActionsGridView& list, std::int64_t id)
{
    for (int i = 0; i < list.Actions().Count(); ++i)
        if (list.Actions().GetItem(i)->Id == id)
            return list.Actions().GetItem(i);
    return nullptr;
}

// A new action made by the server from the selected one (`Command` with its
// id), focused once listed; an action whose type `allowed` refuses is not
// sent. When the answer is lost, the list read again is searched for an
// action new since the command that `madeFrom` the source recognises: the
// user is told it was made, so that nothing is made twice, or that nothing was.
template <typename Command>
void MakeFromSelected(THxActionsGridView& list, THxAction* action, bool (*allowed)(std::uint8_t type),
                      bool (*madeFrom)(THxActionsGridView& list, THxAction& source, THxAction& made))
{
    if (!action || !list.Session())
        return;
    if (!allowed(action->GetActionType())) {
        ErrorBoxLangFmt(kCannotCopy, action->GetTypeText());
        return;
    }
    // The id is kept because the refresh below may replace the listed objects; the source is
    // looked up again by it rather than through the old pointer.
    const std::int64_t sourceId = action->Id;
    // Must be taken before the command is sent. If 10 and 11 were listed and the list then shows
    // 10, 11 and 12, only 12 can be the new action.
    const QSet<qint64> before = list.ListedIds();
    Command command(sourceId);
    command.Execute(list.Session(), false);
    if (command.Succeeded())
        return ShowObject(list, command.GetNewId());
    // Only a lost answer leaves the outcome open; any other failure is shown as it is and the list
    // is not searched.
    if (!command.AnswerLost())
        return command.ShowError(&list);
    list.Refresh();
    THxAction* source = ListedAction(list, sourceId);
    for (int i = 0; source && i < list.Actions().Count(); ++i) {
        THxAction& listed = *list.Actions().GetItem(i);
        if (before.contains(listed.Id) || !madeFrom(list, *source, listed))
            continue;
        // Copied first, so the message does not depend on the listed object once ShowObject has
        // run.
        const QString name = listed.Name;
        ShowObject(list, listed.Id);
        return InfoBox(LangTextFmt(kMadeThoughAnswerLost, name));
    }
    ErrorBoxLang(kNotMadeAnswerLost);
}

} // namespace

void THxActionsGridView::CopySelected()
{
    MakeFromSelected<THxCommandCopyAction>(
        *this, SelectedAction(), [](std::uint8_t type) { return !RunFromCampaignsOnly(type); },
        [](THxActionsGridView& list, THxAction& source, THxAction& made) {
            // The model and type are compared first, so the server is asked for configurations
            // only when a new action could be the copy. A copy may bear another name, which
            // StoredContent ignores.
            return made.MId == source.MId && made.GetActionType() == source.GetActionType() &&
                   StoredContent(list, made) == StoredContent(list, source);
        });
}

// The menu offers it for launch actions only.
void THxActionsGridView::CreateRestitutionFromLaunch()
{
    MakeFromSelected<THxCommandQstRestitActionFromLancement>(
        *this, SelectedAction(), [](std::uint8_t type) { return type == 0; },
        [](THxActionsGridView&, THxAction& source, THxAction& made) {
            // The new action has another type than its source, so contents are not compared: a new
            // restitution on the same model is taken as the one made.
            return made.MId == source.MId && made.GetActionType() == THxActionRestitutionQst::kActionType;
        });
}

// Runs an action in a fixed order: prepare on the server, let the user set the run's values,
// execute, wait, then preview if asked for. A refusal or a cancelled dialog ends the run at that
// point, and nothing is executed before the dialogs are accepted.
void THxActionsGridView::ExecuteSelected()
{
    THxAction* action = SelectedAction();
    if (!action || !Session())
        return;
    if (action->GetActionType() == 4) {
        ErrorBoxLang(kCloseFromCampaigns);
        return;
    }
    if (action->GetActionType() == 3) {
        ErrorBoxLang(kFollowUpFromCampaigns);
        return;
    }
    // Every dialog the run needs is taken before anything is sent: a run the
    // program cannot follow in its wait box must not start on the server.
    auto* withKernel = dynamic_cast<THxActionWithKernel*>(action);
    // At most one of the two casts is kept, so a run shows the kernel values dialog, the statement
    // date dialog or neither.
    auto* integration = withKernel ? nullptr : dynamic_cast<THxActionIntCamp*>(action);
    ISelectKernelValuesDialog* kernelValues = withKernel ? &Dialogs().KernelValues.Require() : nullptr;
    ISelectDateArreteDialog* statementDate = integration ? &Dialogs().StatementDate.Require() : nullptr;
    IActionWaitDialog& wait = Dialogs().ActionWait.Require();

    THxCommandPrepareAction prepare;
    THxCommandExecuteAction execute;
    prepare.Action = action;
    prepare.Execute(Session(), false);
    if (!prepare.Succeeded()) {
        prepare.ShowError(this);
        return;
    }
    // The reply is loaded before the dialogs open, since they work on this same action.
    action->LoadPrepareReply(prepare.GetResponseText());

    if (kernelValues && kernelValues->Execute(Grid(), withKernel) != QDialog::Accepted)
        return;
    if (statementDate && statementDate->Execute(Grid(), integration) != QDialog::Accepted)
        return;
    // Taken before the run's parameters are built: those never ask a
    // diagnostic run for a preview, but its wait and its preview still do.
    const bool preview = withKernel && action->Preview;
    // Known only once the run dialog chose it; still before the run starts.
    if (preview)
        Dialogs().ActionPreview.Require();

    execute.Action = action;
    execute.Execute(Session(), false);
    if (!execute.Succeeded()) {
        execute.ShowError(this);
        return;
    }
    std::int64_t execId = 0;
    // The command can succeed with a payload that is no id. Without an id the run cannot be
    // followed, so the payload is shown and there is no wait.
    if (!ParseExecId(execute.GetResponseText(), execId)) {
        ErrorBox(QStringLiteral("Invalid response: ") + ShownPayload(execute.GetResponseText()));
        return;
    }
    action->ExecId = execId;
    TAcsResult result;
    // The wait stands first in the condition so that it takes place for every run; without a
    // preview its result changes nothing. The diagnostic flag is read from the result only after
    // the wait.
    if (wait.WaitForAction(Grid(), Session(), result, preview, execId) && preview)
        ShowPreview(action, Session(), result.IsDiagnostic(), true, Dialogs());
}

// Fetches the preview of an action and shows it. True only when the dialog was accepted: a missing
// action or session, a failed command, an action without a kernel and a closed dialog all give
// false.
bool THxActionsGridView::ShowPreview(THxAction* action, THxSession* session, bool diagnostic, bool justRun,
                                     const TCampaignDialogs& dialogs)
{
    if (!action || !session)
        return false;
    THxCommandPreviewAction command;
    command.Action = action;
    command.Execute(session, false);
    if (!command.Succeeded()) {
        command.ShowError();
        return false;
    }
    action->LoadPreviewReply(command.GetResponseText());
    // The reply has been loaded into the action by now, but only actions with a kernel have a
    // dialog to show it.
    if (!dynamic_cast<THxActionWithKernel*>(action))
        return false;
    return dialogs.ActionPreview.Require().Execute(action, session, diagnostic, justRun) == QDialog::Accepted;
}
