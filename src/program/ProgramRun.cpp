#include "program/ProgramRun.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/gui/QtTranslations.h"
#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ShellOpen.h"
#include "forms/answers/CampaignAnswersWindows.h"
#include "forms/answers/QstViewerOwner.h"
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
#include "program/ProgramServices.h"
#include "spreadsheet/print/dxPSPdf.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <ctime>
#include <memory>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void IgnoreSignal(int) { }

// The interface language stored in "IHMLanguage"; French when it cannot be read.
void ApplyStoredLanguage()
{
    const auto languages = Languages();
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

namespace {

// The questionnaire file a run was given, open for reading; none, with the
// reason in the interface language, when it is no regular file that can be
// read. Opened without waiting, so that a pipe or a device put in its place
// is refused instead of blocking the start.
std::unique_ptr<QIODevice> OpenDocumentFile(const QString& path, QString& reason)
{
    const TShellOpenResult checked = CheckDocumentToOpen(path);
    if (!checked.Opened()) {
        reason = checked.Reason;
        return nullptr;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Only when the file changed since it was checked.
        const int error = fd < 0 ? errno : EINVAL;
        if (fd >= 0)
            ::close(fd);
        reason = qt_error_string(error);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        reason = file->errorString();
        return nullptr;
    }
    return file;
}

// A run for one questionnaire file: the viewer alone, on no session (nothing
// to validate), until it closes.
int RunDocumentViewer(QApplication& app, const TProgramOptions& options)
{
    TQtTranslations qtTexts;
    ApplyStoredLanguage();
    int result = 1;
    // The viewer's owner keeps the list of its viewers; it never shows.
    TfrmHxQstViewerOwner owner;
    QPointer<TfrmHxQstViewer> viewer = new TfrmHxQstViewer(&owner);
    {
        TProgramServices services;
        services.InstallFor(viewer.data());
        QString reason;
        std::unique_ptr<QIODevice> document = OpenDocumentFile(options.Document, reason);
        if (!document) {
            ErrorBox(reason);
        } else if (viewer->ShowDocument(nullptr, QFileInfo(options.Document).fileName(), std::move(document))) {
            // The run is the viewer's: it ends with it, whatever other
            // window (a preview, a box) is still about.
            QObject::connect(viewer.data(), &QObject::destroyed, &app, &QCoreApplication::quit);
            if (options.OnViewerShown)
                QTimer::singleShot(0, viewer.data(), [&options, viewer] {
                    if (viewer)
                        options.OnViewerShown(*viewer);
                });
            result = app.exec();
        }
        services.Uninstall();
    }
    // Before its owner, whose list it leaves as it goes.
    delete viewer.data();
    return result;
}

} // namespace

QString DocumentArgument(const QStringList& arguments)
{
    if (arguments.size() != 2)
        return QString();
    const QString& argument = arguments.at(1);
    if (argument.isEmpty() || argument.startsWith(u'-'))
        return QString();
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        // A file of another machine is no file here.
        return url.isLocalFile() && url.host().isEmpty() ? url.toLocalFile() : QString();
    }
    return argument;
}

namespace {

const TLanguageStrings kNotLocalFile{u"Le document \"%s\" n'est pas un fichier de cet ordinateur : il n'a pas été "
                                     u"ouvert.",
                                     u"The document \"%s\" is not a file of this computer: it was not opened."};
const TLanguageStrings kOneDocumentAtATime{
    u"Le programme ouvre un document à la fois : les %d fichiers donnés n'ont pas été ouverts.",
    u"The program opens one document at a time: the %d files given were not opened."};

} // namespace

QString DocumentArgumentRefusal(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments.at(i).isEmpty() && !arguments.at(i).startsWith(u'-'))
            files << arguments.at(i);
    }
    if (files.size() > 1)
        return LangTextFmt(kOneDocumentAtATime, int64_t(files.size()));
    if (arguments.size() == 2 && files.size() == 1 && DocumentArgument(arguments).isEmpty())
        return LangTextFmt(kNotLocalFile, files.front().left(200));
    return QString();
}

int RunProgram(QApplication& app, const TProgramOptions& options)
{
    SurviveFileSizeLimit();
    TModuleTable modules = BuildStartupTable(options.Environment);
    TModuleTableGuard finalizeModules(modules);
    // A PDF export cancelled just before the end may still be finishing its
    // file on a thread of its own: it ends before the modules and the
    // libraries go, on every way out of the run.
    struct TJoinFinishingPasses {
        ~TJoinFinishingPasses() { dxPSJoinStoppedFinishingPasses(); }
    } joinFinishingPasses;
    modules.Initialize();
    if (!options.Document.isEmpty())
        return RunDocumentViewer(app, options);

    // The start-up's splash, kept until the main window first shows.
    QPointer<TSplashWindow> splash = new TSplashWindow(ProgramModule());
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
        // The services of this run: the dialogs and sessions handed to the
        // main window and on to every window that opens one; the
        // questionnaire's desktop answering for the main window.
        TProgramServices services;
        auto mainWindow = std::make_unique<TfrmMain>(services.Dialogs, services.Sessions, services.MakeList);
        services.InstallFor(mainWindow.get());
        QTimer::singleShot(0, mainWindow.get(), [&options, splash, window = mainWindow.get()] {
            window->show();
            RunGuarded(window, [window] { RestoreWindowState(*window); });
            delete splash.data();
            // Said at once, so that the user knows the document is not lost.
            if (const QString refusal = DocumentArgumentRefusal(options.CommandLine); !refusal.isEmpty())
                RunGuarded(window, [&refusal] { WarningBox(refusal); });
            // No logon of its own: the user connects from the File menu when
            // ready, and a start reaches no server by itself.
            if (options.OnMainWindowShown)
                options.OnMainWindowShown(*window);
        });
        result = app.exec();
        services.Uninstall();
    }
    // A splash still up (the main window never showed) goes with the forms.
    delete splash.data();
    return result;
}
