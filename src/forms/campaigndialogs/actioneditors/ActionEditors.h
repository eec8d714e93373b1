#pragma once
// The action editors behind the record's entries: the type chooser of a new
// action and the editor of an action's type, made per use from the table of
// editors by type.

#include "forms/campaigndialogs/CampaignDialogs.h"

#include <cstdint>
#include <functional>
#include <memory>

class THxActionForm;

// Makes the editor of an action type (with `owner` as owner), or none when
// that type has no editor here.
std::unique_ptr<THxActionForm> CreateActionEditor(std::uint8_t actionType, QWidget* owner,
                                                  const TCampaignDialogs& dialogs);

class TActionEditorDialog : public IActionEditorDialog {
public:
    // `dialogs` is the record this entry belongs to (its message list).
    explicit TActionEditorDialog(const TCampaignDialogs& dialogs) : m_dialogs(dialogs) {}
    // Raises, naming the type, when the action's type has no editor yet.
    int Edit(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
             const THxSmallActionList* siblings) override;
    // One editor for every try: shown again, it holds what the user typed.
    int EditAndSave(QWidget* owner, THxSession* session, THxAction* action, bool isNew,
                    const THxSmallActionList* siblings, const std::function<bool()>& save) override;

private:
    const TCampaignDialogs& m_dialogs;
};

// Fills the record's type-chooser and action-editor entries.
void InstallActionEditors(TCampaignDialogs& dialogs);

// The measures of the distribution, statement-date and compartment panels,
// scaled to the screen (at start-up).
void InitActionEditorPanels();
void FreeActionEditorPanels();
