/*
 * Plants real leftovers and look-alikes in the user settings folder under a temporary root, then
 * checks which of them the clean-up deletes. One table drives both halves of the fixture:
 * PlantLeftovers creates its entries and ExpectOnlyLeftoversRemoved compares the folder with it,
 * so the first runs before the code under test and the second after. The clean-up is reached
 * through a settings write, through building a module and through a direct call on the store.
 * Further tests cover folders that cannot be locked, where the entries have to stay.
 */
#include "common/settings/FileSettingsStore.h"
#include "common/settings/OmbModule.h"
#include "common/system/StagingFiles.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStagingKey = "Software\\Ombrel\\HXClient";

enum class TEntry { File, Link, Folder };

// An entry goes only when it is a regular file named settings.json, a dot and exactly six letters
// or digits; each row with Removed false breaks one part of that.
struct TLeftoverCase {
    const char* Name;
    TEntry Kind;
    bool Removed;
};

// What an interrupted write of settings.json leaves, and what merely looks
// like it.
const TLeftoverCase kCases[] = {
    {"settings.json.AbCdEf", TEntry::File, true},
    {"settings.json.q1W2e3", TEntry::File, true},
    {"settings.json.AbCdE", TEntry::File, false},   // five letters
    {"settings.json.AbCdEfG", TEntry::File, false}, // seven
    {"settings.json.bak", TEntry::File, false},
    {"settings.json.Ab-dEf", TEntry::File, false},
    {"Settings.json.AbCdEf", TEntry::File, false},
    {"xsettings.json.AbCdEf", TEntry::File, false},
    {"settingsXjson.AbCdEf", TEntry::File, false}, // the dot is not a wildcard
    {"settings.json.LnKxYz", TEntry::Link, false},
    {"settings.json.DiRxYz", TEntry::Folder, false},
};

class StagingFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        userFile = TFileSettingsStore::UserFileIn(folders.Folders.ConfigHome);
        folder = QFileInfo(userFile).absolutePath();
        outside = folders.Root.path() + "/outside.txt";
        ASSERT_TRUE(WriteFile(outside, "not ours"));
    }

    // Leftovers holding a value that must never be read, and look-alikes.
    void PlantLeftovers()
    {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        // The nesting follows kStagingKey, so a reader that took a leftover for the settings file
        // would return "leftover" for ProxyServer instead of nothing.
        const QByteArray leftover = R"({"keys":{"Software":{"keys":{"Ombrel":{"keys":{"HXClient":{"values":{
            "ProxyServer":{"type":"string","data":"leftover"}}}}}}}}})";
        for (const TLeftoverCase& c : kCases) {
            const QString path = folder + '/' + c.Name;
            switch (c.Kind) {
            case TEntry::File:
                ASSERT_TRUE(WriteFile(path, leftover));
                break;
            case TEntry::Link:
                ASSERT_TRUE(QFile::link(outside, path));
                break;
            case TEntry::Folder:
                ASSERT_TRUE(QDir().mkpath(path + "/inner"));
                break;
            }
        }
    }

    void ExpectOnlyLeftoversRemoved()
    {
        for (const TLeftoverCase& c : kCases) {
            // exists() follows a link, so isSymLink() is asked too: a link whose target is gone
            // still counts as present.
            const bool present = QFileInfo(folder + '/' + c.Name).exists() || QFileInfo(folder + '/' + c.Name).isSymLink();
            EXPECT_EQ(present, !c.Removed) << c.Name;
        }
        // The planted link points at this file, so a clean-up that followed the link would show
        // here.
        EXPECT_EQ(ReadAll(outside), "not ours");
        EXPECT_TRUE(QFileInfo::exists(folder + "/settings.json.DiRxYz/inner"));
    }

    TTestFolders folders;
    QString userFile;
    QString folder;
    QString outside;
};

TEST_F(StagingFiles, NextWriteRemovesOnlyTheLeftoversAndNeverReadsThem)
{
    PlantLeftovers();
    TFileSettingsStore store(userFile, TFileSettingsStore::MachineFileIn(folders.Folders.MachineConfigDir));
    EXPECT_EQ(store.ReadString(TSettingsHive::User, kStagingKey, "ProxyServer"), std::nullopt);
    ASSERT_TRUE(store.WriteInteger(kStagingKey, "DebugMode", 1));
    ExpectOnlyLeftoversRemoved();
    // Asked again because the write must not have carried a leftover's value into the settings.
    EXPECT_EQ(store.ReadString(TSettingsHive::User, kStagingKey, "ProxyServer"), std::nullopt);
}

TEST_F(StagingFiles, StartUpRemovesTheLeftoversOfTheSettingsFile)
{
    class TModule : public TOmbModule {
    public:
        explicit TModule(const TPlatformFolders& f) : TOmbModule("HXClient", f, nullptr) {}
    };
    PlantLeftovers();
    // Building the module is enough to trigger the clean-up, and it must not create a settings
    // file.
    TModule module(folders.Folders);
    ExpectOnlyLeftoversRemoved();
    EXPECT_FALSE(QFileInfo::exists(userFile));
}

TEST_F(StagingFiles, NothingIsRemovedWhileAnotherSaverHoldsTheFolder)
{
    PlantLeftovers();
    // Another process saving: its own lock on the folder.
    const int other = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // An flock belongs to the open file description, so a second open of the folder conflicts with
    // it even inside this one process.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    {
        const TStagingFolder staging(folder, false);
        EXPECT_FALSE(staging.Locked());
        EXPECT_EQ(staging.RemoveLeftovers(TStagingFolder::ReplacementsOf("settings.json")), 0);
    }
    // The save itself does not wait for the clean-up.
    TFileSettingsStore store(userFile, QString());
    EXPECT_TRUE(store.WriteInteger(kStagingKey, "DebugMode", 1));
    EXPECT_TRUE(QFileInfo::exists(folder + "/settings.json.AbCdEf"));
    ::close(other);
    // Closing the only descriptor released the lock, so the same entries can now be removed.
    store.RemoveStagingFiles();
    ExpectOnlyLeftoversRemoved();
}

TEST_F(StagingFiles, FolderThatIsALinkOrAnotherUsersIsLeftAlone)
{
    PlantLeftovers();
    const QString link = folders.Root.path() + "/linked";
    ASSERT_TRUE(QFile::link(folder, link));
    EXPECT_FALSE(TStagingFolder(link, false).Locked());
    EXPECT_EQ(TStagingFolder(link, false).RemoveLeftovers(TStagingFolder::ReplacementsOf("settings.json")), 0);
    EXPECT_TRUE(QFileInfo::exists(folder + "/settings.json.AbCdEf"));
    EXPECT_FALSE(TStagingFolder(folders.Root.path() + "/missing", true).Locked());
    if (::geteuid() != 0)
        return;
    // Only root can give the folder away. Root can still open it afterwards, so the refused lock
    // comes from the owner and not from the permissions.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    EXPECT_FALSE(TStagingFolder(folder, true).Locked());
}

} // namespace
