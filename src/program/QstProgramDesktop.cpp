/*
 * Forwards the questionnaire's desktop requests to the forms' services, on behalf of the main
 * window.
 */
#include "program/QstProgramDesktop.h"

#include "forms/support/DesktopServices.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWidget>

bool TQstProgramDesktop::OpenAddress(const QUrl& url) { return ShellOpen(url, m_mainWindow); }

TShellOpenResult TQstProgramDesktop::OpenDocument(const QString& path) { return ShellOpenDocument(path, m_mainWindow); }

QString TQstProgramDesktop::ChooseFileToOpen(const QString& filter)
{
    // The leading :: is needed: this method's own name hides the free function.
    return ::ChooseFileToOpen(m_mainWindow, QString(), filter);
}

QString TQstProgramDesktop::ChooseFileToSave(const QString& proposed, const QString& filter, const QString& suffix)
{
    return ::ChooseFileToSave(m_mainWindow, QString(), proposed, filter, suffix);
}

void TQstProgramDesktop::NotifyMainWindow(int message, int flag)
{
    // The pointer turns null once the window is destroyed. Qt's queue owns the posted event and
    // deletes it.
    if (m_mainWindow)
        QCoreApplication::postEvent(m_mainWindow, new TQstNotifyEvent(message, flag));
}
