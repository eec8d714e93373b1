#pragma once
// A key typed on a widget as the keyboard types it: press and release sent
// through the application, so that a key the widget leaves goes on to its
// parents (a dialog's default button takes Enter that way).

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

inline void PressKey(QWidget* target, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

inline void PressEnter(QWidget* target)
{
    PressKey(target, Qt::Key_Return, QStringLiteral("\r"));
}
