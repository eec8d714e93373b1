#pragma once
// The program's entry once the application object exists: module
// initializations, splash window, main window, message loop, and shutdown in
// the reverse order.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "hxclient/commands/HxSession.h"
#include "program/StartupModules.h"

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;
class QMainWindow;
class QWidget;
class THxMainGridView;

struct TProgramOptions {
    TStartupEnvironment Environment;
    // Called once the message loop has shown the main window.
    std::function<void(QMainWindow&)> OnMainWindowShown;
    // A questionnaire file to show alone in the viewer (the desktop's "open"
    // of a ".qstx" file names it on the command line): no main window, no
    // logon, and the run ends when the viewer closes. Empty for a normal start.
    QString Document;
    // In such a run, called once the message loop has shown the viewer.
    std::function<void(QMainWindow&)> OnViewerShown;
    // The command line (QCoreApplication::arguments()): files it names that
    // were not opened are told once the main window shows.
    QStringList CommandLine;
};

// A write beyond the file-size limit (RLIMIT_FSIZE) then fails like any other
// failed write, which keeps the old file, instead of killing the program in the
// middle of a save. Called first thing, before any file is written.
void SurviveFileSizeLimit();

// Calls SurviveFileSizeLimit first.
int RunProgram(QApplication& app, const TProgramOptions& options);

// The options of a normal start. Only for measuring the start-up: with
// HX_QUIT_AFTER_FIRST_SHOW=1 in the environment, the main window's first showing
// writes "first-show-ns <monotonic clock in ns>" to stderr and closes the window,
// which ends the program the way a user's close does.
TProgramOptions ProgramOptionsFromEnvironment();

// The file the desktop asks the program to open: the one argument left after
// Qt's own (`arguments` as QCoreApplication::arguments() gives them, the
// program first), a path or a "file:" address; empty without one. Anything
// else (an option, several arguments) is no document, and the program starts
// as usual.
QString DocumentArgument(const QStringList& arguments);

// Why the files the command line names were not opened, in the session's
// language (a file of another machine; more than one file, as one document
// opens at a time); empty when it names none or opens the one it names.
QString DocumentArgumentRefusal(const QStringList& arguments);

// The list of a main-window tab page, filling its sheet, with the window's
// dialogs; null for no page.
THxMainGridView* MakeMainList(int page, QWidget* sheet, const TCampaignDialogsPtr& dialogs);

// The one record of dialogs the program hands to its windows.
TCampaignDialogsPtr ProgramDialogs();
// What the main window's sessions are made from: the program's module (made
// by the start-up table) and the HTTP transport.
THxSessionSources ProgramSessionSources();
