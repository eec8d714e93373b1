#pragma once
// Pictures of windows for a look by eye: with the environment variable
// `folder` naming a folder, the window is shown, grabbed and saved there.

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

inline void SaveWindowShot(QWidget& window, const char* folderVariable, const QString& name)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        return;
    const bool wasVisible = window.isVisible();
    window.show();
    QCoreApplication::processEvents();
    window.grab().save(QDir(folder).filePath(name));
    if (!wasVisible)
        window.hide();
}
