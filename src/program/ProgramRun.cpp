#include "program/ProgramRun.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/gui/SplashWindow.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "program/PlainMainWindow.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

#include <csignal>

const char* const kApplicationTitle = "Hexwell HXClient";

namespace {

void IgnoreSignal(int) { }

} // namespace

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

    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationTitle));

    // The forms go before any module's finalization.
    int result = 0;
    {
        auto mainWindow = std::make_unique<TPlainMainWindow>();
        // The paste-pattern question form of the questionnaire clipboard is made
        // here once the questionnaire engine provides it.
        QTimer::singleShot(0, mainWindow.get(), [&options, window = mainWindow.get()] {
            window->show();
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
