// The models tab's own operations: add, edit and delete a model through the
// model editors and the model commands.
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/models/ChooseNewModelType.h"
#include "forms/models/ModelForm.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <utility>

namespace {

const TLanguageStrings kConfirmDelete{u"Etes vous sûr(e) de vouloir supprimer le modèle %s ?",
                                      u"Are you sure you want to delete model %s ?"};

// The editor of a model type; none for a type no editor knows.
std::unique_ptr<TfrmHxModel> EditorFor(int type, QWidget* owner, const TCampaignDialogs& dialogs)
{
    if (type == 0)
        return std::make_unique<TfrmHxModelQST>(owner, dialogs);
    if (type == 1)
        return std::make_unique<TfrmHxModelXLS>(owner, dialogs);
    return nullptr;
}

// What a model holds that its editor gives, its templates aside (the server
// adds its own to a new model), of the type chosen for it.
QString ModelContent(THxModel& model, int type)
{
    // The messages are swapped out into an empty list so that the XML is written without them,
    // then swapped back. This is why the model is not const although it ends up unchanged.
    THxMessageList messages;
    model.Messages.Swap(messages);
    // Both sides of a comparison are written with the same type, so a difference in the Type field
    // alone does not make them unequal.
    const int ownType = std::exchange(model.Type, type);
    const QString text = SaveXmlDocument(*model.SaveToXml());
    model.Type = ownType;
    model.Messages.Swap(messages);
    return text;
}

} // namespace

// Appends to both lists without clearing them. Names are kept with their duplicates, while
// projects are kept once and without blanks: projects "A", "", "A", "B" give "A", "B".
void THxModelsGridView::NamesAndProjects(QStringList& names, QStringList& projects) const
{
    for (int i = 0; i < m_models.Count(); ++i) {
        const THxModel* model = m_models.GetItem(i);
        names << model->Name;
        if (!model->Project.isEmpty() && !projects.contains(model->Project))
            projects << model->Project;
    }
}

// The type is chosen first because it decides which editor is built. The editor's working model is
// then the source of each step: its name, its content for comparison, and the copies that are
// sent.
void THxModelsGridView::AddItem()
{
    QWidget* owner = Grid() ? Grid()->window() : nullptr;
    int type = 0;
    {
        // The inner block destroys the chooser before the editor is created; cancelling it ends
        // the method with nothing sent.
        TfrmHxChooseNewModelType chooser(owner);
        if (chooser.Execute() != QDialog::Accepted)
            return;
        type = chooser.ChosenType();
    }
    std::unique_ptr<TfrmHxModel> editor = EditorFor(type, owner, Dialogs());
    QStringList names;
    QStringList projects;
    NamesAndProjects(names, projects);
    // The command's copy of the model, kept while the command is.
    std::unique_ptr<THxModel> sent;
    TNewObjectSave::TSteps steps = NewObjectListSteps(*this);
    steps.Name = [&] { return editor->WorkingModel()->Name; };
    // The content is turned into text at the call and captured by value, so later changes in the
    // editor do not affect the comparison. The check reads the stored model back, and an
    // unreadable one counts as different.
    steps.Sent = [&]() -> std::function<bool(qint64)> {
        const QString sentContent = ModelContent(*editor->WorkingModel(), type);
        return [this, sentContent, type](qint64 id) {
            THxCommandViewModel view(id);
            view.Execute(Session(), false);
            const std::unique_ptr<THxModel> stored = view.Succeeded() ? view.GetModel() : nullptr;
            if (!stored)
                return false;
            return ModelContent(*stored, type) == sentContent;
        };
    };
    // A clone is sent rather than the working model, and it is held outside the lambda because the
    // command is returned while it still points to it.
    steps.Insert = [&](qint64& newId) {
        sent = editor->WorkingModel()->Clone();
        auto insert = std::make_unique<THxCommandInsertModel>();
        insert->Model = sent.get();
        return InsertOnList(*this, std::move(insert), newId);
    };
    // The id is put on the copy; the editor's working model keeps its own.
    steps.Edit = [&](qint64 id) {
        sent = editor->WorkingModel()->Clone();
        sent->Id = id;
        auto edit = std::make_unique<THxCommandEditModel>(id);
        edit->Model = sent.get();
        edit->Execute(Session(), false);
        return edit;
    };
    // Models of another type may carry the same name, so both are compared. -1 means that no
    // listed model matches.
    steps.Find = [&](const QString& name) -> qint64 {
        for (int i = 0; i < m_models.Count(); ++i) {
            const THxModel& listed = *m_models.GetItem(i);
            if (listed.Type == type && listed.Name == name)
                return listed.Id;
        }
        return qint64(-1);
    };
    // The null model tells the editor that there is no stored model to start from. The second
    // callback shows the same editor again through exec, without passing the session, model or
    // lists anew.
    TNewObjectSave(std::move(steps)).Run([&](const std::function<bool()>& save) {
        return EditUntilSaved([&] { return editor->Execute(Session(), nullptr, &projects, &names); },
                              [&] { return editor->exec(); }, save);
    });
}

void THxModelsGridView::EditItem()
{
    // The cast relies on this grid's rows being THxModel objects.
    const auto* listed = static_cast<const THxModel*>(GetSelectedObject());
    if (!listed || !Session())
        return;
    THxCommandViewModel view(listed->Id);
    view.Execute(Session(), false);
    if (!view.Succeeded()) {
        view.ShowError();
        return;
    }
    const std::unique_ptr<THxModel> model = view.GetModel();
    if (!model) {
        ErrorBox(view.DecodeError);
        return;
    }
    // The type comes from the list row, not from the reply. It has to be set before the editor is
    // chosen and before the save compares the two models.
    model->Type = listed->Type;
    QWidget* owner = Grid() ? Grid()->window() : nullptr;
    std::unique_ptr<TfrmHxModel> editor = EditorFor(model->Type, owner, Dialogs());
    // A type without an editor ends here, with no message.
    if (!editor)
        return;
    QStringList names;
    QStringList projects;
    NamesAndProjects(names, projects);
    // `model` stays what the server holds: the editor checks the name against it.
    const auto save = [&] {
        // An unchanged model counts as saved, with no command sent and no reload.
        if (editor->WorkingModel()->SameAs(*model))
            return true;
        // The clone must live until Execute has returned, as the command has just a pointer to it.
        const std::unique_ptr<THxModel> edited = editor->WorkingModel()->Clone();
        THxCommandEditModel edit(model->Id);
        edit.Model = edited.get();
        edit.Execute(Session(), false);
        // On a refusal false is returned and the list is not reloaded; true follows a success and
        // its reload.
        if (!edit.Succeeded()) {
            edit.ShowError();
            return false;
        }
        ExecuteRefresh();
        return true;
    };
    EditUntilSaved([&] { return editor->Execute(Session(), model.get(), &projects, &names); },
                   [&] { return editor->exec(); }, save);
}

void THxModelsGridView::DeleteItem()
{
    const auto* listed = static_cast<const THxModel*>(GetSelectedObject());
    if (!listed || !Session())
        return;
    // Anything but OK leaves the model alone.
    if (WarningOkCancelLangFmt(kConfirmDelete, listed->Name) != IDOK)
        return;
    THxCommandDeleteModel command(listed->Id);
    command.Execute(Session(), false);
    // The list is reloaded after a success; a refusal leaves the rows as they are and shows the
    // error.
    if (command.Succeeded())
        ExecuteRefresh();
    else
        command.ShowError();
}
