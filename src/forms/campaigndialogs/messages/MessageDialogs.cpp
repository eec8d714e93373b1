/*
 * Adapts the message dialog, the message list and the default messages to the interfaces held in
 * the program's dialogs record. InstallMessageDialogs fills the three entries, and callers reach
 * the forms through them.
 */
#include "forms/campaigndialogs/messages/MessageDialogs.h"

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/messages/ListViewMessages.h"
#include "forms/campaigndialogs/messages/MessageForms.h"

namespace {

class TMessageEditorDialog : public IMessageEditorDialog {
public:
    int Execute(QWidget* owner, const TMessageEditRequest& request, THxMessage& edited) override
    {
        return ExecuteAndSave(owner, request, edited, [] { return true; });
    }
    // One form for every try: shown again, it holds what the user typed.
    int ExecuteAndSave(QWidget* owner, const TMessageEditRequest& request, THxMessage& edited,
                       const std::function<bool()>& save) override
    {
        TfrmHxMessage form(owner);
        // Copies the result out after each accepted showing, before `save` is asked, so that
        // `save` finds the current text in `edited`. A cancelled showing copies nothing.
        const auto taken = [&](int result) {
            if (result == QDialog::Accepted)
                edited.Assign(form.Working());
            return result;
        };
        // The first callback fills the form and shows it. The second only shows it again: Execute
        // would reload request.Message over what the user typed.
        return EditUntilSaved(
            [&] {
                return taken(form.Execute(request.Message, request.Model, request.Names, request.ReadOnly,
                                          request.TypeMask, request.Axes, request.KernelCols));
            },
            [&] { return taken(form.exec()); }, save);
    }
};

class TDefaultMessagesDialog : public IDefaultMessagesDialog {
public:
    int Execute(QWidget* owner, THxSession* session) override
    {
        TfrmHxDefaultMessages form(owner);
        return form.Execute(session);
    }
};

} // namespace

void InstallMessageDialogs(TCampaignDialogs& dialogs)
{
    dialogs.MessageEditor = std::make_shared<TMessageEditorDialog>();
    dialogs.MessageList = std::make_shared<TListViewMessagesFactory>();
    dialogs.DefaultMessages = std::make_shared<TDefaultMessagesDialog>();
}
