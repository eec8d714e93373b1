#include "program/ProgramRun.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/gui/QtTranslations.h"
#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "forms/answers/CampaignAnswersWindows.h"
#include "forms/campaigndialogs/messages/MessageDialogs.h"
#include "forms/campaigndialogs/users/UserDialogs.h"
#include "forms/campaigndialogs/actioneditors/ActionEditors.h"
#include "forms/campaigndialogs/rundialogs/RunDialogs.h"
#include "forms/lists/HxMainLists.h"
#include "forms/logviewer/ViewLog.h"
#include "forms/mainwindow/FrmMain.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "hxclient/http/HxHttpTransport.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "program/QstPrintingHost.h"
#include "program/QstProgramDesktop.h"
#include "qst/gui/TfrmQstClipboardAskPastePattern.h"

#include <QApplication>
#include <QMainWindow>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

#include <csignal>

namespace {

void IgnoreSignal(int) { }

// The interface language stored in "IHMLanguage"; French when it cannot be read.
void ApplyStoredLanguage()
{
    TLanguageManager* languages = TLanguageManager::Instance();
    if (!languages)
        return;
    unsigned char language = lgFrench;
    // A language that cannot be read is not worth a dialog before the window
    // even shows: French stays, and the log says why.
    try {
        if (TOmbModuleHXClient* module = ProgramModule()) {
            bool ok = false;
            const int stored = module->GetKeyValue(QStringLiteral("IHMLanguage")).toInt(&ok);
            if (ok && stored >= 0 && stored <= 255)
                language = static_cast<unsigned char>(stored);
        }
    } catch (...) {
        LogGuiException(std::current_exception());
    }
    languages->SetLanguage(language);
}

} // namespace

THxMainGridView* MakeMainList(int page, QWidget* sheet, const TCampaignDialogsPtr& dialogs)
{
    THxMainGridView* list = nullptr;
    switch (page) {
    case TfrmMain::pgModels: list = new THxModelsGridView(sheet, dialogs); break;
    case TfrmMain::pgActions: list = new THxActionsGridView(sheet, dialogs); break;
    case TfrmMain::pgCampaigns: {
        auto* campaigns = new THxCampaignsGridView(sheet, dialogs);
        // The campaigns list opens the answers windows through its seam.
        campaigns->SetAnswersWindows(std::make_shared<TCampaignAnswersWindows>(dialogs));
        list = campaigns;
        break;
    }
    case TfrmMain::pgHisto: list = new THxHistoriqueGridView(sheet, dialogs); break;
    case TfrmMain::pgMessages: list = new THxMessagesGridView(sheet, dialogs); break;
    default: return nullptr;
    }
    list->Initialize();
    return list;
}

namespace {

// The placement and active tab the window had when it last closed.
void RestoreWindowState(TfrmMain& window)
{
    if (TOmbModuleHXClient* module = ProgramModule()) {
        TWidgetPlacement placement(window);
        module->RestoreMainWindow(placement, true);
    }
    window.RestoreActiveTab();
}

} // namespace

TCampaignDialogsPtr ProgramDialogs()
{
    // Each kind of campaign dialog puts its dialogs in the record; an entry
    // left empty makes the window that needs it say so.
    auto dialogs = std::make_shared<TCampaignDialogs>();
    InstallMessageDialogs(*dialogs);
    InstallUserDialogs(*dialogs);
    InstallActionEditors(*dialogs);
    InstallRunDialogs(*dialogs);
    InstallLogViewer(*dialogs);
    InstallQstViewer(*dialogs);
    return dialogs;
}

THxSessionSources ProgramSessionSources()
{
    return THxSessionSources{ProgramModule(), std::make_shared<THxHttpTransport>()};
}

void SurviveFileSizeLimit()
{
    // A handler that does nothing rather than SIG_IGN: programs started from
    // here (the browser, a mail client) get the default action back at exec.
    struct sigaction action {};
    action.sa_handler = IgnoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

TProgramOptions ProgramOptionsFromEnvironment()
{
    TProgramOptions options;
    if (qEnvironmentVariable("HX_QUIT_AFTER_FIRST_SHOW") == QLatin1String("1")) {
        options.OnMainWindowShown = [](QMainWindow& window) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "first-show-ns %lld\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            window.close();
        };
    }
    return options;
}

int RunProgram(QApplication& app, const TProgramOptions& options)
{
    SurviveFileSizeLimit();
    TModuleTable modules = BuildStartupTable(options.Environment);
    TModuleTableGuard finalizeModules(modules);
    modules.Initialize();

    auto* splash = new TSplashWindow(ProgramModule());
    TSplashWindow::SetInstance(splash);
    splash->ShowSplash();
    QCoreApplication::processEvents();

    // No application display name: Qt would add it to every window's caption,
    // and the main window's caption names the product already.

    // The forms go before any module's finalization.
    int result = 0;
    {
        // Qt's own texts follow the interface language from the first window on.
        TQtTranslations qtTexts;
        ApplyStoredLanguage();
        // The dialogs of this run, handed to the main window and on to every
        // window that opens one.
        const TCampaignDialogsPtr dialogs = ProgramDialogs();
        InstallQstPrintingHost();
        auto mainWindow = std::make_unique<TfrmMain>(dialogs, ProgramSessionSources(), MakeMainList);
        // What questionnaires ask of the desktop goes through the main window's services.
        SetQstDesktop(std::make_shared<TQstProgramDesktop>(mainWindow.get()));
        const auto desktopGone = qScopeGuard([] { SetQstDesktop(nullptr); });
        // The paste-pattern question of the questionnaire clipboard: its form
        // made once with the main window, and a fresh one for each question.
        new TfrmQstClipboardAskPastePattern(mainWindow.get());
        SetQstPastePatternQuestion(std::make_shared<TQstPastePatternQuestion>(mainWindow.get()));
        const auto questionGone = qScopeGuard([] { SetQstPastePatternQuestion(nullptr); });
        QTimer::singleShot(0, mainWindow.get(), [&options, window = mainWindow.get()] {
            window->show();
            RunGuarded(window, [window] { RestoreWindowState(*window); });
            TSplashWindow::FreeInstance();
            if (options.OnMainWindowShown)
                options.OnMainWindowShown(*window);
            // The user logs on first thing, unless the window is gone already.
            if (window->isVisible())
                QTimer::singleShot(0, window, [window] { RunGuarded(window, [window] { window->Connect(); }); });
        });
        result = app.exec();
    }
    // A splash still up (the main window never showed) goes with the forms.
    TSplashWindow::FreeInstance();
    return result;
}
