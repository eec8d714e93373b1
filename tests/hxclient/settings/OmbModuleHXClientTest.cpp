/*
 * Creates the client's settings module over an in-memory store and temporary folders, then reads
 * back its defaults, its time-outs and its log. CreateProgramModule registers the one module that
 * ProgramModule returns, and FreeProgramModule takes it away again. Values placed in the store
 * before creation are what the module loads, so the time-out test writes first and creates
 * afterwards.
 */
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "common/settings/TestFolders.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

const QString kKey = "Software\\Ombrel\\HXClient";

class OmbModuleHXClient : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The module is program-wide, so it must not outlive a test that stopped early. The first
        // test has already freed it, which makes this a second call there.
        FreeProgramModule();
    }
    TTestFolders folders;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
};

TEST_F(OmbModuleHXClient, ProgramSettingsAndDefaults)
{
    EXPECT_EQ(ProgramModule(), nullptr);
    TOmbModuleHXClient* m = CreateProgramModule(folders.Folders, store);
    ASSERT_EQ(ProgramModule(), m);
    EXPECT_EQ(m->GetModuleName(), "HXClient");
    EXPECT_EQ(m->GetRegistryPath(), kKey);
    EXPECT_EQ(m->GetClientCode(), 100);
    const QStringList names = m->KeyNames();
    // Drops the keys listed before ActiveTabIndex; the comparison then fixes the order of the rest
    // as well as their names.
    const QStringList own = names.mid(names.indexOf("ActiveTabIndex"));
    EXPECT_EQ(own, QStringList({"ActiveTabIndex", "ConnectTimeout", "ReadTimeout", "HTTPConnectTimeout",
                                "HTTPReadTimeout", "HideActionRelance", "HideActionCloseCamp", "DebugMode",
                                "UseInternalQstViewer", "TrustedCAFile"}));
    // Paired by position with the first nine names. TrustedCAFile, the tenth, holds text and is
    // checked on its own.
    const int defaults[] = {0, 10000, 120000, 10000, 180000, 1, 1, 0, 0};
    for (int i = 0; i < int(std::size(defaults)); ++i)
        EXPECT_EQ(m->GetKeyValue(own.at(i)).toInt(), defaults[i]) << own.at(i).toStdString();
    EXPECT_EQ(m->GetKeyValue("TrustedCAFile").toString(), QString());
    EXPECT_EQ(m->Timeouts().Connect, 10000);
    EXPECT_EQ(m->Timeouts().Read, 120000);
    EXPECT_EQ(m->Timeouts().HTTPConnect, 10000);
    EXPECT_EQ(m->Timeouts().HTTPRead, 180000);
    FreeProgramModule();
    EXPECT_EQ(ProgramModule(), nullptr);
}

TEST_F(OmbModuleHXClient, TimeoutsInForceHaveTheBuiltInFloor)
{
    // 30000 lies below the floor of 120000, so 120000 is in force while the key still reads 30000.
    // The 600000 for HTTP lies above its floor and is used as stored.
    store->WriteInteger(kKey, "ReadTimeout", 30000);
    store->WriteInteger(kKey, "HTTPReadTimeout", 600000);
    store->WriteInteger(kKey, "ConnectTimeout", 20000);
    TOmbModuleHXClient* m = CreateProgramModule(folders.Folders, store);
    EXPECT_EQ(m->Timeouts().Read, 120000);
    EXPECT_EQ(m->GetKeyValue("ReadTimeout"), 30000);
    EXPECT_EQ(m->Timeouts().HTTPRead, 600000);
    EXPECT_EQ(m->Timeouts().Connect, 20000);
    EXPECT_EQ(m->Timeouts().HTTPConnect, 10000);
    // The preferences set the value in force directly, without the floor.
    m->SetKeyValue("ReadTimeout", 30000);
    // Changes one field of a copy, so the other three time-outs go back as they were.
    TOmbConnectTimeouts timeouts = m->Timeouts();
    timeouts.Read = 30000;
    m->SetTimeouts(timeouts);
    EXPECT_EQ(m->Timeouts().Read, 30000);
}

TEST_F(OmbModuleHXClient, LogsOnlyWhileTheModuleExists)
{
    // There is no module yet and so no log file to write to; the call must simply return.
    ProgramLog(0, "dropped");
    TOmbModuleHXClient* m = CreateProgramModule(folders.Folders, store);
    ProgramLog(0, "kept");
    EXPECT_TRUE(ReadAll(m->GetLogFileName()).contains("kept"));
    QImage logo;
    m->LoadLogo(logo);
    EXPECT_EQ(logo.size(), QSize(160, 160));
    EXPECT_TRUE(logo.hasAlphaChannel());
}

} // namespace
