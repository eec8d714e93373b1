#pragma once
// What the tab operations of the lists share: the invalid-reply text, a
// reply shown in a box, the sending of a change followed by the reload
// (with a new object focused), and the list's part of a new object's save.

#include "common/lang/LanguageStrings.h"
#include "forms/campaigndialogs/NewObjectSave.h"
#include "forms/grid/HxMainGridView.h"
#include "hxclient/commands/HxCommand.h"
#include "hxclient/protocol/ShownServerText.h"

#include <QString>

#include <cstdint>

inline const TLanguageStrings kInvalidServerResponse{u"Réponse du serveur HX invalide.",
                                                     u"Invalid response from HXServer."};

// A reply's payload as a box shows it: its start only, control characters
// escaped, so that a runaway or hostile reply cannot flood or garble the screen.
inline QString ShownPayload(const QString& payload)
{
    constexpr qsizetype kShown = 300;
    return payload.size() <= kShown ? ShownServerText(payload)
                                    : ShownServerText(QStringView(payload).left(kShown)) + QStringLiteral("...");
}

// Sends `command` on the list's session: a refusal is shown, a success
// reloads the list. True on success.
template <typename Command>
bool SendAndRefresh(THxMainGridView& list, Command& command)
{
    command.Execute(list.Session(), false);
    if (!command.Succeeded()) {
        command.ShowError(&list);
        return false;
    }
    list.ExecuteRefresh();
    return true;
}

// Sends a command that makes a new object: a refusal is shown; after a
// success the list reloads with the new object (the reply's id) focused.
// The list's pending id is back to none afterwards, whatever happened.
// True on success.
template <typename Command>
bool SendAndFocusNew(THxMainGridView& list, Command& command)
{
    struct TReset {
        THxMainGridView& List;
        ~TReset() { List.SetPendingObjectId(-1); }
    } reset{list};
    command.Execute(list.Session(), false);
    if (!command.Succeeded()) {
        command.ShowError(&list);
        return false;
    }
    list.SetPendingObjectId(command.GetNewId());
    list.ExecuteRefresh();
    return true;
}

// The list reloaded with the object `id` focused.
inline void ShowObject(THxMainGridView& list, qint64 id)
{
    list.SetPendingObjectId(id);
    list.ExecuteRefresh();
    list.SetPendingObjectId(-1);
}


// The steps of a new object's save (TNewObjectSave) that are the list's: read
// again, read again with an object focused, a failure shown over the list.
inline TNewObjectSave::TSteps NewObjectListSteps(THxMainGridView& list)
{
    TNewObjectSave::TSteps steps;
    steps.Reload = [&list] { list.Refresh(); };
    steps.Listed = [&list] { return list.ListedIds(); };
    steps.Show = [&list](qint64 id) { ShowObject(list, id); };
    steps.ShowError = [&list](const THxCommand& command) { command.ShowError(&list); };
    return steps;
}

// Executes `command` on the list's session; `newId` is its new object's id
// after a success.
template <typename Command>
std::unique_ptr<THxCommand> InsertOnList(THxMainGridView& list, std::unique_ptr<Command> command, qint64& newId)
{
    command->Execute(list.Session(), false);
    if (command->Succeeded())
        newId = command->GetNewId();
    return command;
}
