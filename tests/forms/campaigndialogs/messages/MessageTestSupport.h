#pragma once
// What the message dialog tests share: the system-variable tables the menus
// read, made for each test as the program makes them at start-up, and small
// readers of the panel's menus.

#include "hxclient/objects/HxMessage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>

class TSysVarTablesScope {
public:
    TSysVarTablesScope() { InitSysVarTables(); }
    ~TSysVarTablesScope() { FreeSysVarTables(); }
    TSysVarTablesScope(const TSysVarTablesScope&) = delete;
    TSysVarTablesScope& operator=(const TSysVarTablesScope&) = delete;
};

// Each entry of `menu` as it reads: a titled separator as "--Title--".
inline QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return {QStringLiteral("<no menu>")};
    for (const QAction* action : menu->actions())
        texts << (action->property("title").toBool() ? QStringLiteral("--%1--").arg(action->text())
                                                      : action->text());
    return texts;
}

// The item of `menu` whose placeholder name is `name`; null when none.
inline QAction* MenuItem(const QMenu* menu, const QString& name)
{
    for (QAction* action : menu->actions())
        if (action->data().toString() == name)
            return action;
    return nullptr;
}

// Sends the right click a user makes on `target`; true when a menu of the
// panel opened for it.
inline bool RightClick(QWidget* target)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    bool shown = false;
    for (const QMenu* menu : target->window()->findChildren<QMenu*>())
        shown = shown || menu->isVisible();
    return event.isAccepted() && shown;
}
