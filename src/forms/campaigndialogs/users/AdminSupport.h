#pragma once
// What the administration windows share: the load of a list with the errors
// said one way, a command whose failure shows the server's error, and the
// registration with the language manager.

#include "common/base/HxException.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/lang/LocalizedComponent.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "forms/support/FormWidgets.h"
#include "forms/grid/HxGridView.h"
#include "hxclient/commands/HxCommand.h"

#include <QAction>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <initializer_list>

#include <memory>
#include <span>

class QObject;
class THxSession;

// Runs `command` and decodes its list with `decode` (a nil list, a failed
// command and an exception each said as the lists say them); none on failure.
template <typename L, typename FDecode>
std::unique_ptr<L> LoadAdminList(QObject* owner, THxSession* session, THxCommand& command, FDecode&& decode)
{
    const TBusyCursorScope busy;
    try {
        command.Execute(session, true);
        if (!command.Succeeded()) {
            command.ShowError(owner);
            return nullptr;
        }
        std::unique_ptr<L> list = decode();
        if (!list)
            ErrorBox(QStringLiteral("Error: FList = nil"));
        return list;
    } catch (const Exception& e) {
        ErrorBox(QStringLiteral("Error: ") + e.Message());
        return nullptr;
    }
}

// Runs `command`; false, with the server's error shown, when it failed.
inline bool SendAdminCommand(QObject* owner, THxSession* session, THxCommand& command)
{
    command.Execute(session, false);
    if (command.Succeeded())
        return true;
    command.ShowError(owner);
    return false;
}

inline void RegisterLanguage(ILocalizedComponent* component)
{
    if (const auto languages = Languages())
        languages->RegisterComponent(component);
}

inline void UnregisterLanguage(ILocalizedComponent* component)
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(component);
}

// The grid's columns captioned in the interface language, in order, ids from
// 0; the columns of `dateColumns` hold date-times.
inline void CreateCaptionedColumns(THxGridView& grid, std::span<const TLanguageStrings> captions,
                                   std::initializer_list<int> dateColumns = {})
{
    grid.ClearColumns();
    for (int id = 0; id < static_cast<int>(captions.size()); ++id)
        grid.AddColumn(LangText(captions[static_cast<size_t>(id)]),
                       std::find(dateColumns.begin(), dateColumns.end(), id) != dateColumns.end()
                           ? QStringLiteral("DateTime")
                           : QString());
}

// The captions again, after a change of language, and the rows' texts
// rewritten by `fillTexts` in one update.
template <typename FFill>
void RefreshColumnCaptions(THxGridView& grid, std::span<const TLanguageStrings> captions, FFill&& fillTexts)
{
    for (int id = 0; id < static_cast<int>(captions.size()); ++id)
        if (TcxOmbrelGridColumn* column = grid.ColumnById(id))
            column->Caption = LangText(captions[static_cast<size_t>(id)]);
    grid.View()->BeginUpdate();
    fillTexts();
    grid.View()->Changed();
    grid.View()->EndUpdate();
}
