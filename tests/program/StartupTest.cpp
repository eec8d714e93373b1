#include "common/gui/QtTranslations.h"
#include "common/gui/SplashWindow.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "common/settings/VersionInfo.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "forms/mainwindow/FrmMain.h"
#include "forms/qstviewer/HxQstViewer.h"
#include "program/ProgramRun.h"
#include "program/StartupModules.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/print/dxPSPdf.h"
#include "spreadsheet/charts/ssChartPlotArea.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <dlfcn.h>
#include <sys/resource.h>

namespace {

const QString kKey = "Software\\Ombrel\\HXClient";

class Startup : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Folders.ConfigHome = root.path() + "/config";
        environment.Folders.DataHome = root.path() + "/data";
        environment.Folders.MachineConfigDir = root.path() + "/etc";
        environment.Folders.RuntimeDir = root.path();
        environment.Store = store;
        SetProgramVersionInfo(TVersionInfo{3, 97, 0, 1, "Hexwell HXClient"});
    }
    void TearDown() override { SetProgramVersionInfo(std::nullopt); }

    QTemporaryDir root;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
    TStartupEnvironment environment;
};

TEST_F(Startup, TableHoldsEveryRowInItsFixedOrder)
{
    const TModuleTable table = BuildStartupTable(environment);
    ASSERT_EQ(table.Rows().size(), 20u);
    for (size_t i = 0; i < table.Rows().size(); ++i)
        EXPECT_EQ(table.Rows()[i].Number, static_cast<int>(i) + 1);
    EXPECT_EQ(table.Rows()[0].Name, "format settings and GUI services");
    EXPECT_EQ(table.Rows()[1].Name, "language manager and printing texts");
    EXPECT_EQ(table.Rows()[4].Name, "certificate dialog as the certificate view");
    EXPECT_EQ(table.Rows()[18].Name, "program settings");
    EXPECT_EQ(table.Rows()[19].Name, "file icons the lists share");
}

// What is made at first use has no row: a row that does nothing at start-up
// only makes the table longer to read.
TEST_F(Startup, EveryRowDoesWorkAtStartUp)
{
    const TModuleTable table = BuildStartupTable(environment);
    for (const TModuleRow& row : table.Rows()) {
        SCOPED_TRACE(row.Number);
        EXPECT_FALSE(row.Name.isEmpty());
        EXPECT_TRUE(row.Initialize) << row.Name.toStdString();
    }
}

TEST_F(Startup, SingletonsLiveFromTheirRowToItsFinalization)
{
    TModuleTable table = BuildStartupTable(environment);
    // The settings are read last; the language manager exists long before.
    table.Add(TModuleRow{21, "probe",
                         [] {
                             ASSERT_NE(Languages(), nullptr);
                             ASSERT_NE(ProgramModule(), nullptr);
                             ASSERT_NE(SysVarsByMessageType, nullptr);
                             ASSERT_NE(ChartGraphics(), nullptr);
                         },
                         [] {
                             EXPECT_NE(Languages(), nullptr);
                             EXPECT_NE(ProgramModule(), nullptr);
                         }});
    EXPECT_EQ(ProgramModule(), nullptr);
    table.Initialize();
    EXPECT_EQ(ProgramModule()->GetKeyValue("ConnectTimeout"), 10000);
    table.Finalize();
    EXPECT_EQ(ProgramModule(), nullptr);
    EXPECT_EQ(Languages(), nullptr);
    EXPECT_EQ(SysVarsByMessageType, nullptr);
    EXPECT_EQ(ChartGraphics(), nullptr);
}

TEST_F(Startup, RunShowsTheMainWindowFreesTheSplashAndStoresTheStateAtClose)
{
    store->WriteInteger(kKey, "HXMainLeft", 60);
    store->WriteInteger(kKey, "HXMainTop", 70);
    store->WriteInteger(kKey, "HXMainWidth", 640);
    store->WriteInteger(kKey, "HXMainHeight", 480);
    store->WriteInteger(kKey, "HXMainMaximized", 0);
    store->WriteInteger(kKey, "ActiveTabIndex", 3);
    store->WriteInteger(kKey, "IHMLanguage", 1);
    bool shown = false;
    TProgramOptions options;
    options.Environment = environment;
    options.OnMainWindowShown = [&](QMainWindow& window) {
        shown = true;
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_EQ(dynamic_cast<TSplashWindow*>(top), nullptr);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Hexwell HXClient");
        // No display name of the program's own: Qt would add it to every
        // window's caption, and this caption names the product already.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        EXPECT_EQ(window.geometry(), QRect(60, 70, 640, 480));
        EXPECT_EQ(static_cast<TfrmMain&>(window).Pages()->currentIndex(), 3);
        ASSERT_NE(ProgramModule(), nullptr);
        EXPECT_EQ(Languages()->Language(), lgEnglish);
        window.setGeometry(10, 20, 700, 500);
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ProgramModule(), nullptr);
    EXPECT_EQ(Languages(), nullptr);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), 3);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainLeft"), 10);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainTop"), 20);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainWidth"), 700);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainHeight"), 500);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainMaximized"), 0);
    EXPECT_TRUE(QFile::exists(root.path() + "/Ombrel/OmbrelHXClient.lock"));
}

// A start opens no connection and no logon by itself: the main window waits,
// not connected, and the File menu's first entry is the one that connects.
TEST_F(Startup, AStartOpensNoLogonTheFileMenuConnects)
{
    TProgramOptions options;
    options.Environment = environment;
    QStringList shownAtStart;
    bool offered = false;
    bool firstOfFileMenu = false;
    QString openedByTheMenu;
    options.OnMainWindowShown = [&](QMainWindow& window) {
        auto& main = static_cast<TfrmMain&>(window);
        // Long after whatever the start queued has run.
        QTimer::singleShot(500, &main, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != &main && top->isVisible()) {
                    shownAtStart << QString::fromLatin1(top->metaObject()->className());
                    top->close();
                }
            }
            offered = main.ConnectAction()->isVisible() && main.ConnectAction()->isEnabled();
            const QList<QAction*> bar = main.menuBar()->actions();
            firstOfFileMenu = !bar.isEmpty() && bar.first()->menu() && !bar.first()->menu()->actions().isEmpty() &&
                              bar.first()->menu()->actions().first() == main.ConnectAction();
            QTimer::singleShot(0, &main, [&] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    openedByTheMenu = QString::fromLatin1(dialog->metaObject()->className());
                    dialog->reject();
                }
            });
            main.ConnectAction()->trigger();
            main.close();
        });
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_EQ(shownAtStart, QStringList());
    EXPECT_TRUE(offered);
    EXPECT_TRUE(firstOfFileMenu);
    // Without a server profile, the box that says so; the flows of tests/e2e
    // log on from the same entry.
    EXPECT_EQ(openedByTheMenu, "QMessageBox");
}

// Qt's own texts (standard buttons, file dialogs) speak the stored interface
// language for as long as the program runs.
TEST_F(Startup, QtsOwnTextsSpeakTheStoredLanguage)
{
    if (!QFile::exists(TQtTranslations::CatalogueFile(lgFrench)))
        GTEST_SKIP() << "Qt's French catalogue is not installed";
    const auto cancelText = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        return box.button(QDialogButtonBox::Cancel)->text();
    };
    for (const int stored : {0, 1}) {
        store->WriteInteger(kKey, "IHMLanguage", stored);
        TProgramOptions options;
        options.Environment = environment;
        QString shown;
        options.OnMainWindowShown = [&](QMainWindow& window) {
            shown = cancelText();
            window.close();
        };
        EXPECT_EQ(RunProgram(*qApp, options), 0);
        EXPECT_EQ(shown, stored == 0 ? "Annuler" : "Cancel") << stored;
        EXPECT_EQ(cancelText(), "Cancel");
    }
}

// The libraries of rarer work (certificates, TLS, XML, HTTP) are loaded by
// their first use, never by the start-up.
TEST_F(Startup, FirstWindowShowsWithoutTheLibrariesLoadedOnDemand)
{
    TProgramOptions options;
    options.Environment = environment;
    QStringList loaded;
    options.OnMainWindowShown = [&](QMainWindow& window) {
        for (const char* library : {"libcrypto.so.3", "libssl.so.3", "libxml2.so.2", "libcurl.so.4"}) {
            if (void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD)) {
                loaded << library;
                dlclose(handle);
            }
        }
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_EQ(loaded, QStringList());
}

TEST_F(Startup, StoredTabOutOfRangeOpensTheFirstTab)
{
    for (const int stored : {-1, 5}) {
        store->WriteInteger(kKey, "ActiveTabIndex", stored);
        TProgramOptions options;
        options.Environment = environment;
        options.OnMainWindowShown = [](QMainWindow& window) {
            EXPECT_EQ(static_cast<TfrmMain&>(window).Pages()->currentIndex(), 0);
            window.close();
        };
        EXPECT_EQ(RunProgram(*qApp, options), 0);
        EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), 0);
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void PlantFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lowers the file-size limit and nothing else: what happens beyond it is the
// program's own doing.
class TLowFileSizeLimit {
public:
    explicit TLowFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TLowFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

TEST_F(Startup, StartUpRemovesWhatInterruptedSavesLeft)
{
    environment.Store = nullptr;
    const QString settingsLeftover = environment.Folders.ConfigHome + "/Ombrel/settings.json.AbCdEf";
    const QString profileLeftover = environment.Folders.DataHome + "/Ombrel/Instances/.profile-AbCdEf.tmp";
    const QString profile = environment.Folders.DataHome + "/Ombrel/Instances/{P}.conf";
    PlantFile(settingsLeftover, "{}");
    PlantFile(profileLeftover, "Name=ghost\nServer=h\nPort=1\n");
    PlantFile(profile, "Name=kept\nServer=h\nPort=1\n");
    TModuleTable table = BuildStartupTable(environment);
    table.Initialize();
    EXPECT_FALSE(QFileInfo::exists(settingsLeftover));
    EXPECT_FALSE(QFileInfo::exists(profileLeftover));
    EXPECT_TRUE(QFileInfo::exists(profile));
    table.Finalize();
}

TEST_F(Startup, WritesBeyondTheFileSizeLimitFailInsteadOfKillingTheProgram)
{
    environment.Store = nullptr;
    bool shown = false;
    TProgramOptions options;
    options.Environment = environment;
    options.OnMainWindowShown = [&](QMainWindow& window) {
        shown = true;
        // Closed first, so that a failed assertion below cannot keep the loop running.
        window.close();
        struct sigaction action {};
        ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &action), 0);
        EXPECT_NE(action.sa_handler, SIG_DFL);

        TOmbModuleHXClient* module = ProgramModule();
        ASSERT_NE(module, nullptr);
        module->SetKeyValue("ProxyServer", "before");
        const QString settingsFile = environment.Folders.ConfigHome + "/Ombrel/settings.json";
        const QByteArray settingsBefore = ReadFile(settingsFile);
        ASSERT_TRUE(settingsBefore.contains("before"));

        THxInstanceList profiles;
        auto instance = std::make_unique<THxInstance>();
        instance->Params.Name = "prod";
        instance->Params.Server = "hx.example";
        instance->Params.Port = 4443;
        THxInstance* added = profiles.AddNew(std::move(instance));
        ASSERT_TRUE(profiles.SaveAll());
        const QByteArray profileBefore = ReadFile(added->FileName);
        added->Params.CertificateFilePath = QString(4096, u'p');
        {
            TLowFileSizeLimit limit(static_cast<rlim_t>(std::max(settingsBefore.size(), profileBefore.size()) + 16));
            module->SetKeyValue("ProxyServer", QString(4096, u'x'));
            EXPECT_FALSE(profiles.SaveAll());
        }
        EXPECT_EQ(ReadFile(settingsFile), settingsBefore);
        EXPECT_EQ(ReadFile(added->FileName), profileBefore);
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_TRUE(shown);
}

// The measuring hook of the start-up benchmark stays off unless asked for
// exactly, and when on it ends the run the way a user's close does.
TEST_F(Startup, QuitAfterFirstShowHookOnlyWhenTheEnvironmentAsksForIt)
{
    const QByteArray saved = qgetenv("HX_QUIT_AFTER_FIRST_SHOW");
    const bool wasSet = qEnvironmentVariableIsSet("HX_QUIT_AFTER_FIRST_SHOW");
    qunsetenv("HX_QUIT_AFTER_FIRST_SHOW");
    EXPECT_FALSE(ProgramOptionsFromEnvironment().OnMainWindowShown);
    for (const char* value : {"", "0", "yes", "11"}) {
        qputenv("HX_QUIT_AFTER_FIRST_SHOW", value);
        EXPECT_FALSE(ProgramOptionsFromEnvironment().OnMainWindowShown) << value;
    }
    qputenv("HX_QUIT_AFTER_FIRST_SHOW", "1");
    TProgramOptions options = ProgramOptionsFromEnvironment();
    ASSERT_TRUE(options.OnMainWindowShown);
    options.Environment = environment;
    ASSERT_FALSE(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"));
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_EQ(ProgramModule(), nullptr);
    // Stored by the main window's close.
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), 0);
    if (wasSet)
        qputenv("HX_QUIT_AFTER_FIRST_SHOW", saved);
    else
        qunsetenv("HX_QUIT_AFTER_FIRST_SHOW");
}

TEST(DocumentArgument, OnlyALoneFileIsADocument)
{
    const struct {
        QStringList Arguments;
        QString Document;
    } cases[] = {
        {{"hxclient"}, ""},
        {{"hxclient", "/tmp/a b/~x1.qstx"}, "/tmp/a b/~x1.qstx"},
        {{"hxclient", "budget.qstx"}, "budget.qstx"},
        {{"hxclient", "file:///tmp/a%20b/q.qstx"}, "/tmp/a b/q.qstx"},
        // Not a local file: a path the viewer then finds missing.
        {{"hxclient", "http://example.invalid/q.qstx"}, "http://example.invalid/q.qstx"},
        {{"hxclient", "file://example.invalid/q.qstx"}, ""},
        {{"hxclient", "--help"}, ""},
        {{"hxclient", ""}, ""},
        {{"hxclient", "a.qstx", "b.qstx"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        EXPECT_EQ(DocumentArgument(c.Arguments), c.Document);
    }
}

// Files of the command line that are not opened are not passed over in
// silence: the user is told why, in the session's language.
TEST(DocumentArgument, FilesNotOpenedAreToldWhy)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    const struct {
        QStringList Arguments;
        const char* French;
        const char* English;
    } cases[] = {
        {{"hxclient"}, "", ""},
        {{"hxclient", "budget.qstx"}, "", ""},
        {{"hxclient", "file:///tmp/q.qstx"}, "", ""},
        {{"hxclient", "--help"}, "", ""},
        {{"hxclient", "file://otherhost/tmp/q.qstx"},
         "Le document \"file://otherhost/tmp/q.qstx\" n'est pas un fichier de cet ordinateur : il n'a pas été ouvert.",
         "The document \"file://otherhost/tmp/q.qstx\" is not a file of this computer: it was not opened."},
        {{"hxclient", "a.qstx", "b.qstx"},
         "Le programme ouvre un document à la fois : les 2 fichiers donnés n'ont pas été ouverts.",
         "The program opens one document at a time: the 2 files given were not opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        Languages()->SetLanguage(lgFrench);
        EXPECT_EQ(DocumentArgumentRefusal(c.Arguments).toStdString(), std::string(c.French));
        Languages()->SetLanguage(lgEnglish);
        EXPECT_EQ(DocumentArgumentRefusal(c.Arguments).toStdString(), std::string(c.English));
    }
    Languages()->SetLanguage(lgFrench);
}

// A run given a questionnaire file (the desktop's "open" of a ".qstx") shows
// it alone in the viewer, with no main window and no logon, and ends when the
// viewer closes; a file that is no questionnaire is refused with a box.
TEST_F(Startup, ARunGivenAQuestionnaireShowsItAloneInTheViewer)
{
    // The run's boxes (the program's own presenter shows them), answered at
    // once and noted.
    QStringList boxes;
    QTimer answering;
    answering.setInterval(50);
    QObject::connect(&answering, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    answering.start();
    TProgramOptions options;
    options.Environment = environment;
    options.Document = QStringLiteral(HX_DEMO_QSTX_DIR "/models/budget-2027.qstx");
    bool shown = false;
    options.OnViewerShown = [&](QMainWindow& window) {
        shown = true;
        auto* viewer = dynamic_cast<TfrmHxQstViewer*>(&window);
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("budget-2027.qstx"));
        EXPECT_NE(viewer->Shown(), nullptr);
        EXPECT_EQ(viewer->Session(), nullptr);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_TRUE(top == viewer || !top->isVisible()) << top->metaObject()->className();
        viewer->close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ProgramModule(), nullptr);
    EXPECT_EQ(boxes, QStringList());

    const QString notQuestionnaire = root.filePath(QStringLiteral("notes.qstx"));
    QFile file(notQuestionnaire);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a questionnaire");
    file.close();
    for (const QString& document : {notQuestionnaire, root.filePath(QStringLiteral("missing.qstx")), root.path()}) {
        SCOPED_TRACE(document.toStdString());
        boxes.clear();
        options.Document = document;
        shown = false;
        EXPECT_EQ(RunProgram(*qApp, options), 1);
        EXPECT_FALSE(shown);
        EXPECT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    }
}

// The threads of this process named `name`, by their ids.
QList<pid_t> ThreadsNamed(const QByteArray& name)
{
    QList<pid_t> threads;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            threads << pid_t(task.toInt());
    }
    return threads;
}

// True while the thread `waiting` waits to join the thread `joined`: the
// kernel shows it in futex() on the word that holds the joined thread's id
// (the word it clears as that thread ends), that id the value waited on.
bool WaitsToJoin(pid_t waiting, pid_t joined)
{
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(waiting));
    if (!call.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = call.readAll().trimmed().split(' ');
    bool number = false, value = false;
    return fields.size() > 3 && fields[0].toLong(&number) == SYS_futex && number
           && fields[3].toLongLong(&value, 16) == joined && value;
}

// A PDF finishing pass stopped just before the program ends (its document not
// read yet: a pipe no one writes to) is joined as the run ends: no finishing
// thread is left to unwind inside the library. The pipe's writer comes only
// once the run waits for the finishing thread, so that a run that did not
// wait would end with the pass still inside the library, however fast it ends.
TEST_F(Startup, ARunEndsWithTheFinishingPassItStoppedJoined)
{
    const QByteArray pipe = QFile::encodeName(root.filePath(QStringLiteral("pages.pipe")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const pid_t runner = ::gettid();
    std::thread writer;
    std::atomic<bool> returned{false}, waited{false};
    TProgramOptions options;
    options.Environment = environment;
    options.Document = QStringLiteral(HX_DEMO_QSTX_DIR "/models/budget-2027.qstx");
    QList<pid_t> runningAtClose;
    options.OnViewerShown = [&](QMainWindow& window) {
        int turns = 0;
        EXPECT_THROW(dxPSFinishPDFFile(QFile::decodeName(pipe), root.filePath(QStringLiteral("out.pdf")),
                                       TdxPSPDFExportOptions(),
                                       [&] {
                                           if (++turns == 2)
                                               throw EPrintCancelled();
                                       }),
                     EPrintCancelled);
        runningAtClose = ThreadsNamed("hx-pdf-finish");
        // The pass reads its document once the run waits for it (or has
        // returned without waiting).
        writer = std::thread([&, finishing = runningAtClose.value(0)] {
            const QDeadlineTimer deadline(60000);
            while (!returned && !deadline.hasExpired()) {
                if (WaitsToJoin(runner, finishing)) {
                    waited = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_EQ(ThreadsNamed("hx-pdf-finish"), QList<pid_t>());
    returned = true;
    writer.join();
    EXPECT_EQ(runningAtClose.size(), 1);
    EXPECT_TRUE(waited);
    // A run that did not wait leaves the thread: it goes before the next test.
    dxPSJoinStoppedFinishingPasses();
}

// The program's dialogs record holds the message dialogs, so that the messages
// tab, the model editors and "Messages par défaut" open them.
TEST_F(Startup, TheProgramsDialogsHoldTheMessageDialogs)
{
    const TCampaignDialogsPtr dialogs = ProgramDialogs();
    EXPECT_TRUE(dialogs->MessageEditor);
    EXPECT_TRUE(dialogs->MessageList);
    EXPECT_TRUE(dialogs->DefaultMessages);
}

// Between its row and that row's finalization, a questionnaire the program
// makes reads archives, and older block files in design mode; outside it, no
// reader is there. Last: reading loads the archive library, which a start
// must not have loaded.
TEST_F(Startup, QuestionnairesReadArchivesWhileTheProgramRuns)
{
    const auto load = [](const QByteArray& bytes, TQuestionnaire::TMode mode = TQuestionnaire::Design) {
        TQuestionnaire q(mode);
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        QString message;
        EXPECT_FALSE(q.LoadFromStream(stream, false, message));
        return message;
    };
    // The signature of a block file, then a table of no block.
    const QByteArray blockFile = QByteArray::fromHex("00000000FFFFFF0F") + QByteArray(8, '\0');
    const QString none = QStringLiteral("No reader for questionnaire archives");
    const QString noBlockReader = QStringLiteral("No reader for questionnaire block files");
    EXPECT_EQ(load("not an archive"), none);
    EXPECT_EQ(load(blockFile), noBlockReader);
    TModuleTable table = BuildStartupTable(environment);
    table.Initialize();
    EXPECT_EQ(load(blockFile), QStringLiteral("Exception:\rfichier endommagé"));
    EXPECT_EQ(load(blockFile, TQuestionnaire::Answer), LangText(QstText::QstRefused));
    const QString read = load("not an archive");
    EXPECT_EQ(read, QStringLiteral("Ce fichier n'est pas une archive de questionnaire lisible : ce n'est pas une archive ZIP"));
    table.Finalize();
    EXPECT_EQ(load("not an archive"), none);
    EXPECT_EQ(load(blockFile), noBlockReader);
}

} // namespace
