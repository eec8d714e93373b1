#pragma once
// The save of a new object from its editor when the answer to its insert may
// be lost on the way back (a read time-out, a connection closed after the
// request went out whole): the server may have stored it all the same. Right
// after such a loss, and before any later OK sends the insert again, the list
// is read again and searched for what the lost try sent. Found, it is the
// object the server holds: the user is told it was saved and the list shows
// it; a later OK edits it. So the object is never stored twice, nor refused
// as a name already used by its own earlier save.
//
// Others save at the same time: an object of that name is taken for the lost
// try's only when it was not listed before the first lost try and holds what
// that try sent. Another user's object of the same name is never reported as
// saved nor edited; the user is told the save did not happen, and the editor
// keeps what was typed.

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class THxCommand;

class TNewObjectSave {
public:
    struct TSteps {
        // The name of what the editor's OK gave: what a lost try is found by.
        std::function<QString()> Name;
        // What the OK about to be sent carries, kept as a test of a stored
        // object: true when the object `id` the server holds is what this
        // try would have stored (read from the server where the list does
        // not show it all).
        std::function<std::function<bool(qint64 id)>()> Sent;
        // The ids the list shows now.
        std::function<QSet<qint64>()> Listed;
        // Sends what the editor's OK gave as a new object; the executed
        // command, with `newId` set after a success where the list focuses it.
        std::function<std::unique_ptr<THxCommand>(qint64& newId)> Insert;
        // Sends what the editor's OK gave as an edit of the stored object `id`.
        std::function<std::unique_ptr<THxCommand>(qint64 id)> Edit;
        // Reads the list again.
        std::function<void()> Reload;
        // The id of the listed object named `name`, where the editor's names
        // are unique (an action or a message in its model); -1 when none.
        std::function<qint64(const QString& name)> Find;
        // Reads the list again with the object `id` shown (-1: none known).
        std::function<void(qint64 id)> Show;
        // Shows a command's failure.
        std::function<void(const THxCommand&)> ShowError;
    };

    explicit TNewObjectSave(TSteps steps) : m_steps(std::move(steps)) {}

    // The save run after each OK of the editor (EditUntilSaved): true once
    // what the OK gave is stored; false, its failure shown, otherwise.
    bool Save();
    // The editor was given up: when a try's answer was lost, the list is read
    // again, and a try the server stored after all is told and shown.
    void GiveUp();
    // `save` of an editor shown by `edit` (which runs it after each OK), with
    // GiveUp when the editor ends otherwise than saved; the editor's result.
    int Run(const std::function<int(const std::function<bool()>& save)>& edit);

private:
    // The list read again; the id of what a lost try stored, or -1.
    qint64 Look();
    bool SaveAsEdit();
    void Saved(const QString& name);

    struct TLostTry {
        QString Name;
        std::function<bool(qint64 id)> Holds;
    };

    TSteps m_steps;
    // The tries whose answers were lost.
    std::vector<TLostTry> m_lost;
    // The ids listed before the first of them.
    QSet<qint64> m_listedBefore;
    // What one of them stored, once found; -1 before.
    qint64 m_storedId = -1;
    QString m_storedName;
};
