#include "common/gui/SplashWindow.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/OmbModuleHXClient.h"
#include "common/settings/VersionInfo.h"
#include "program/PlainMainWindow.h"
#include "program/ProgramRun.h"
#include "program/StartupModules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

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
    ASSERT_EQ(table.Rows().size(), 40u);
    for (size_t i = 0; i < table.Rows().size(); ++i)
        EXPECT_EQ(table.Rows()[i].Number, static_cast<int>(i) + 1);
    EXPECT_EQ(table.Rows()[0].Name, "system utilities");
    EXPECT_EQ(table.Rows()[1].Name, "language module");
    EXPECT_EQ(table.Rows()[37].Name, "program settings");
    EXPECT_EQ(table.Rows()[39].Name, "main window");
}

TEST_F(Startup, SingletonsLiveFromTheirRowToItsFinalization)
{
    TModuleTable table = BuildStartupTable(environment);
    // Row 38 reads the settings last; the language manager exists long before.
    table.Add(TModuleRow{41, "probe",
                         [] {
                             ASSERT_NE(TLanguageManager::Instance(), nullptr);
                             ASSERT_NE(ProgramModule(), nullptr);
                         },
                         [] {
                             EXPECT_NE(TLanguageManager::Instance(), nullptr);
                             EXPECT_NE(ProgramModule(), nullptr);
                         }});
    EXPECT_EQ(ProgramModule(), nullptr);
    table.Initialize();
    EXPECT_EQ(ProgramModule()->GetKeyValue("ConnectTimeout"), 10000);
    table.Finalize();
    EXPECT_EQ(ProgramModule(), nullptr);
    EXPECT_EQ(TLanguageManager::Instance(), nullptr);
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
        EXPECT_EQ(TSplashWindow::Instance(), nullptr);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), "Hexwell HXClient");
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Hexwell HXClient");
        EXPECT_EQ(window.geometry(), QRect(60, 70, 640, 480));
        EXPECT_EQ(static_cast<TPlainMainWindow&>(window).ActiveTabIndex(), 3);
        ASSERT_NE(ProgramModule(), nullptr);
        EXPECT_EQ(TLanguageManager::Instance()->Language(), lgEnglish);
        window.setGeometry(10, 20, 700, 500);
        window.close();
    };
    EXPECT_EQ(RunProgram(*qApp, options), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(ProgramModule(), nullptr);
    EXPECT_EQ(TLanguageManager::Instance(), nullptr);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), 3);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainLeft"), 10);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainTop"), 20);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainWidth"), 700);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainHeight"), 500);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "HXMainMaximized"), 0);
    EXPECT_TRUE(QFile::exists(root.path() + "/Ombrel/OmbrelHXClient.lock"));
}

TEST_F(Startup, StoredTabOutOfRangeOpensTheFirstTab)
{
    for (const int stored : {-1, 5}) {
        store->WriteInteger(kKey, "ActiveTabIndex", stored);
        TProgramOptions options;
        options.Environment = environment;
        options.OnMainWindowShown = [](QMainWindow& window) {
            EXPECT_EQ(static_cast<TPlainMainWindow&>(window).ActiveTabIndex(), 0);
            window.close();
        };
        EXPECT_EQ(RunProgram(*qApp, options), 0);
        EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), 0);
    }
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

} // namespace
