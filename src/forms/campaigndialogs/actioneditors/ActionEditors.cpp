/*
 * Finds the editor form for an action by its type number and shows it until its content is saved
 * or the user gives up. CreateActionEditor looks the maker up in a table, and EditAndSave runs the
 * load, show and save steps on the form it returns. InstallActionEditors plugs this and the type
 * chooser into the dialogs record, and the two panel functions set up and release the measures the
 * forms draw with.
 */
#include "forms/campaigndialogs/actioneditors/ActionEditors.h"

#include "common/lang/LanguageManager.h"
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/HxActionIntegration.h"
#include "forms/campaigndialogs/actioneditors/HxActionLancement.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/HxActionSmallEditors.h"
#include "forms/campaigndialogs/actioneditors/HxActionXLOmbSimple.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "hxclient/actions/HxAction.h"
#include "hxclient/protocol/EnumLabels.h"

namespace {

const TLanguageStrings kNoEditor{u"L'éditeur des actions de type \"%s\" n'est pas disponible.",
                                 u"The editor of actions of type \"%s\" is not available."};

using TEditorMaker = std::unique_ptr<THxActionForm> (*)(QWidget* owner, const TCampaignDialogs& dialogs);

// Gives every editor class the same function pointer type, so the table can hold them; an editor
// listed there needs a constructor taking the owner and the dialogs record.
template <typename Editor>
std::unique_ptr<THxActionForm> Make(QWidget* owner, const TCampaignDialogs& dialogs)
{
    return std::make_unique<Editor>(owner, dialogs);
}

// The editor of each action type; the ones without an entry come with their editors.
const TEditorMaker kEditors[7] = {
    Make<TfrmHxActionLancement>, // 0 launch
    Make<TfrmHxActionIntegration>,    // 1 integration
    Make<TfrmHxActionXLOmbSimple>,    // 2 spreadsheet report
    Make<TfrmHxActionRelance>,        // 3 follow-up
    Make<TfrmHxActionCloseCamp>,      // 4 closing
    Make<TfrmHxActionExecSQL>,        // 5 SQL
    Make<TfrmHxActionRestitutionQst>, // 6 questionnaire report
};

} // namespace

std::unique_ptr<THxActionForm> CreateActionEditor(std::uint8_t actionType, QWidget* owner,
                                                  const TCampaignDialogs& dialogs)
{
    // The range test must come first: a type of 7 or more would read past the table's end.
    if (actionType >= std::size(kEditors) || !kEditors[actionType])
        return nullptr;
    return kEditors[actionType](owner, dialogs);
}

int TActionEditorDialog::Edit(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
                              const THxSmallActionList* siblings)
{
    // A save that reports success at once makes the first accepted OK the last round.
    return EditAndSave(owner, session, action, isNew, siblings, [] { return true; });
}

int TActionEditorDialog::EditAndSave(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
                                     const THxSmallActionList* siblings, const std::function<bool()>& save)
{
    // Without an action the caller sees the same result as for a cancelled dialog.
    if (!action)
        return QDialog::Rejected;
    const std::unique_ptr<THxActionForm> editor = CreateActionEditor(action->GetActionType(), owner, m_dialogs);
    if (!editor)
        throw Exception(LangTextFmt(kNoEditor, GetActionTypeText(action->GetActionType())));
    // The three steps share one form, so a failed save shows it again with what was typed. The
    // lambdas hold references to locals, which is fine as they are used only during this call.
    return EditUntilSaved([&] { return editor->LoadAction(session, action, isNew, siblings); },
                          [&] { return editor->exec(); }, save);
}

void InstallActionEditors(TCampaignDialogs& dialogs)
{
    dialogs.NewActionType = std::make_shared<TChooseNewActionTypeDialog>();
    // The entry keeps a reference to the record that holds it, so the record must stay at its
    // address for as long as the entry is used.
    dialogs.ActionEditor = std::make_shared<TActionEditorDialog>(dialogs);
}

void InitActionEditorPanels()
{
    InitPanelMeasures();
    InitCompartmentTreeMeasures();
}

void FreeActionEditorPanels()
{
    // Released in the reverse order of InitActionEditorPanels.
    FreeCompartmentTreeMeasures();
    FreePanelMeasures();
}
