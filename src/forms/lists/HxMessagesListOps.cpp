// The messages tab's operations: edit a message, add one to the model of the
// selected row, delete one that is not the last of its type in its model.
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxUser.h"

#include <QDialog>

namespace {

// The %s receives the type's own text, taken from the selected row.
const TLanguageStrings kOnlyMessageOfType{u"Impossible de supprimer l'unique message de type \"%s\"",
                                          u"Unable to delete the only message of type \"%s\""};
const TLanguageStrings kConfirmDelete{u"Etes vous sûr(e) de vouloir supprimer le message %s ?",
                                      u"Are you sure you want to delete message %s ?"};

// The right that lets a user without privilege change messages.
constexpr int kRightEditMessages = 100;

// The message types offered for a new message of a model type; 0 for a
// model type that has no messages.
unsigned NewMessageTypeMask(std::int32_t modelType)
{
    // Bit n of the mask stands for message type n: 0xBF has bits 0 to 5 and 7 set and bit 6 clear.
    switch (modelType) {
    case 0: return 0xBF; // every type but the spreadsheet's own
    case 1: return 1u << mtXLSSend;
    default: return 0;
    }
}

bool ReadOnlyFor(const THxSession& session)
{
    // No user at all counts as read-only. The rights bit matters for hxpNone alone; a user with
    // another privilege may edit whatever the rights hold.
    const THxUser* user = session.User.get();
    return !user || (user->Privilege == hxpNone && !user->Rights.GetBit(kRightEditMessages));
}

} // namespace

// Scans the rows loaded in this list and asks the server nothing. When a message is being edited,
// its own name is among the results if its row is loaded.
QStringList THxMessagesGridView::MessageNamesOfModel(std::int64_t modelId) const
{
    QStringList names;
    for (int i = 0; i < m_messages.Count(); ++i)
        if (m_messages.GetItem(i)->ModelId == modelId)
            names << m_messages.GetItem(i)->Name;
    return names;
}

// The selected row tells which message to open; the message itself is read again from the server.
// The editor works on a copy, so that the save can compare it with what was read.
void THxMessagesGridView::EditItem()
{
    const THxMessageWithModel* row = GetSelectedMessage();
    if (!row || !Session())
        return;
    THxCommandViewMessage view(row->Id);
    view.Execute(Session(), false);
    if (!view.Succeeded()) {
        view.ShowError(this);
        return;
    }
    // Filled by GetMessage beside the message. It may stay null, and the row's model id then
    // serves to gather the names.
    std::unique_ptr<THxModel> model;
    const std::unique_ptr<THxMessage> message = view.GetMessage(model);
    if (!message) {
        ErrorBoxLang(kInvalidServerResponse);
        return;
    }
    const bool readOnly = ReadOnlyFor(*Session());
    const QStringList names = MessageNamesOfModel(model ? model->Id : row->ModelId);
    TMessageEditRequest request;
    request.Message = message.get();
    request.Model = model.get();
    request.Names = &names;
    request.ReadOnly = readOnly;
    THxMessage edited;
    edited.Assign(*message);
    const auto save = [&] {
        // Unchanged: nothing to send.
        if (message->SameAs(edited))
            return true;
        // The command holds a pointer to the edited copy, which therefore has to outlive the
        // sending. A refusal is shown and gives false, without a reload.
        THxCommandEditMessage edit(row->Id);
        edit.Message = &edited;
        return SendAndRefresh(*this, edit);
    };
    Dialogs().MessageEditor.Require().ExecuteAndSave(Grid(), request, edited, save);
}

// A row must be selected because the new message goes into that row's model. The method reads the
// model, completes the steps of a new object's save and runs the editor inside that save.
void THxMessagesGridView::AddItem()
{
    const THxMessageWithModel* row = GetSelectedMessage();
    if (!row || !Session())
        return;
    const unsigned mask = NewMessageTypeMask(row->ModelType);
    if (mask == 0)
        return;
    // Copied out of the row: the steps below can reload the list, and this value stays good
    // whatever that does to the row.
    const std::int64_t modelId = row->ModelId;
    THxCommandViewModelNoRights view(modelId);
    view.WithData = 0;
    view.Execute(Session(), false);
    if (!view.Succeeded()) {
        view.ShowError(this);
        return;
    }
    const std::unique_ptr<THxModel> model = view.GetModel();
    if (!model) {
        ErrorBoxLang(kInvalidServerResponse);
        return;
    }
    const QStringList names = MessageNamesOfModel(modelId);
    TMessageEditRequest request;
    request.Model = model.get();
    request.Names = &names;
    request.TypeMask = mask;
    THxMessage added;
    TNewObjectSave::TSteps steps = NewObjectListSteps(*this);
    steps.Name = [&] { return added.Name; };
    // Clones the message as it stands at the call, so later typing does not alter what is
    // compared. The returned check reads the given id from the server and compares; a failed read
    // gives false. The clone sits in a shared_ptr because a std::function must be copyable.
    steps.Sent = [&]() -> std::function<bool(qint64)> {
        std::shared_ptr<const THxMessage> sent = added.Clone();
        return [this, sent](qint64 id) {
            THxCommandViewMessage view(id);
            view.Execute(Session(), false);
            std::unique_ptr<THxModel> model;
            const std::unique_ptr<THxMessage> stored = view.Succeeded() ? view.GetMessage(model) : nullptr;
            if (!stored)
                return false;
            // The view gives the message without its id.
            stored->Id = sent->Id;
            return stored->SameAs(*sent);
        };
    };
    steps.Insert = [&](qint64& newId) {
        auto insert = std::make_unique<THxCommandInsertMessage>();
        insert->ModelId = modelId;
        insert->Message = &added;
        return InsertOnList(*this, std::move(insert), newId);
    };
    // The id is written into the message itself and stays there. A refusal is not shown here: the
    // executed command is returned and carries its outcome.
    steps.Edit = [&](qint64 id) {
        added.Id = id;
        auto edit = std::make_unique<THxCommandEditMessage>(id);
        edit->Message = &added;
        edit->Execute(Session(), false);
        return edit;
    };
    // The model is compared as well as the name, since messages of other models are in the same
    // list. The first match wins; -1 means none.
    steps.Find = [&](const QString& name) -> qint64 {
        for (int i = 0; i < m_messages.Count(); ++i) {
            const THxMessageWithModel& listed = *m_messages.GetItem(i);
            if (listed.ModelId == modelId && listed.Name == name)
                return listed.Id;
        }
        return qint64(-1);
    };
    IMessageEditorDialog& editor = Dialogs().MessageEditor.Require();
    // The steps and this callback refer to locals of this method, so none of them may be used
    // after it returns.
    TNewObjectSave(std::move(steps)).Run([&](const std::function<bool()>& save) {
        return editor.ExecuteAndSave(Grid(), request, added, save);
    });
}

void THxMessagesGridView::DeleteItem()
{
    const THxMessageWithModel* row = GetSelectedMessage();
    if (!row || !Session())
        return;
    // The selected message is counted too. With two messages of type 2 in the model the count is 2
    // and the deletion goes on; with one it is 1 and is refused before any question.
    int sameType = 0;
    for (int i = 0; i < m_messages.Count(); ++i)
        sameType += m_messages.GetItem(i)->ModelId == row->ModelId && m_messages.GetItem(i)->Type == row->Type;
    if (sameType == 1) {
        ErrorBoxLangFmt(kOnlyMessageOfType, row->GetTypeText());
        return;
    }
    if (WarningOkCancelLangFmt(kConfirmDelete, row->Name) != IDOK)
        return;
    THxCommandDeleteMessage command(row->Id);
    SendAndRefresh(*this, command);
}
