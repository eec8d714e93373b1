/*
 * Checks the settings stores: typed values under backslash-separated keys, in a user hive that can
 * be written and a machine hive that the write calls leave alone. The first group runs the same
 * cases on the memory store and the file store through their common interface, so both must behave
 * alike. The second group covers what concerns files only: access modes, changes from outside,
 * broken content, failed writes and linked folders. Several cases open more than one store on the
 * same file, since the file and not the object holds the truth.
 */
#include "common/settings/FileSettingsStore.h"
#include "common/settings/MemorySettingsStore.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString kKey = "Software\\Ombrel\\HXClient";

// Returns the permission bits together with the set-id and sticky bits, so that a stray one of
// those also fails a comparison. The buffer starts zeroed, so a path that is not found gives 0,
// which none of the cases expects.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Every case runs against the memory store and the file store.
class SettingsStore : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // True selects the file store. For the memory store the two file names stay empty, so
        // cases may use them only after asking GetParam().
        if (GetParam()) {
            userFile = TFileSettingsStore::UserFileIn(folders.Folders.ConfigHome);
            machineFile = TFileSettingsStore::MachineFileIn(folders.Folders.MachineConfigDir);
            store = std::make_unique<TFileSettingsStore>(userFile, machineFile);
        } else {
            store = std::make_unique<TMemorySettingsStore>();
        }
    }
    TTestFolders folders;
    QString userFile;
    QString machineFile;
    std::unique_ptr<ISettingsStore> store;
};

TEST_P(SettingsStore, TypedValuesRoundTripAndWrongTypesReadAsAbsent)
{
    ASSERT_TRUE(store->WriteInteger(kKey, "ActiveTabIndex", -7));
    ASSERT_TRUE(store->WriteString(kKey, "ProxyServer", QString::fromUtf8("proxy.exemple.fr é")));
    // The length is given because the zero byte in front would otherwise end the text at once.
    ASSERT_TRUE(store->WriteBinary(kKey, "TS0", QByteArray("\x00\x01\xFF", 3)));
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), -7);
    EXPECT_EQ(store->ReadString(TSettingsHive::User, kKey, "ProxyServer"), QString::fromUtf8("proxy.exemple.fr é"));
    EXPECT_EQ(store->ReadBinary(TSettingsHive::User, kKey, "TS0"), QByteArray("\x00\x01\xFF", 3));
    // A value asked for as another type is reported as absent, not converted.
    EXPECT_EQ(store->ReadString(TSettingsHive::User, kKey, "ActiveTabIndex"), std::nullopt);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ProxyServer"), std::nullopt);
    EXPECT_EQ(store->ReadBinary(TSettingsHive::User, kKey, "ActiveTabIndex"), std::nullopt);
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "Missing"), std::nullopt);
    // Names compare without regard to case and keep their first spelling.
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, "software\\OMBREL\\hxclient", "activetabindex"), -7);
    ASSERT_TRUE(store->WriteInteger(kKey, "ACTIVETABINDEX", 3));
    // The write under "ACTIVETABINDEX" changed the existing value: there are still three names,
    // and the first spelling is kept.
    EXPECT_EQ(store->ValueNames(TSettingsHive::User, kKey), QStringList({"ActiveTabIndex", "ProxyServer", "TS0"}));
    // A value changes type when written with another.
    ASSERT_TRUE(store->WriteString(kKey, "ActiveTabIndex", "x"));
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, "ActiveTabIndex"), std::nullopt);
    // Nothing reaches the machine hive.
    EXPECT_FALSE(store->KeyExists(TSettingsHive::Machine, kKey));
}

TEST_P(SettingsStore, SubKeysAndDeletion)
{
    const QString grid = kKey + "\\GridLayout\\THxModelsGridView";
    // Creates the keys in between as well; GridLayout exists below although no value was ever
    // written to it.
    ASSERT_TRUE(store->WriteInteger(grid, "Column0", 2));
    ASSERT_TRUE(store->WriteInteger(kKey + "\\RedirAddrList", "Count", 0));
    EXPECT_TRUE(store->KeyExists(TSettingsHive::User, kKey + "\\GridLayout"));
    // Only the direct children are listed, so THxModelsGridView does not appear.
    EXPECT_EQ(store->SubKeyNames(TSettingsHive::User, kKey), QStringList({"GridLayout", "RedirAddrList"}));
    EXPECT_TRUE(store->DeleteValue(grid, "column0"));
    // The value is already gone, and deleting nothing is reported as false.
    EXPECT_FALSE(store->DeleteValue(grid, "Column0"));
    // A key outlives its last value.
    EXPECT_TRUE(store->KeyExists(TSettingsHive::User, grid));
    // Deleting a key takes the keys below it along, as the next check on the grid shows.
    EXPECT_TRUE(store->DeleteKey(kKey + "\\GridLayout"));
    EXPECT_FALSE(store->KeyExists(TSettingsHive::User, grid));
    EXPECT_FALSE(store->DeleteKey(kKey + "\\GridLayout"));
    EXPECT_TRUE(store->CreateKey(kKey + "\\Empty"));
    EXPECT_TRUE(store->KeyExists(TSettingsHive::User, kKey + "\\Empty"));
    // An empty path or a lone backslash names no key, so there is nothing to write to or delete.
    EXPECT_FALSE(store->WriteInteger("", "X", 1));
    EXPECT_FALSE(store->DeleteKey("\\"));
}

TEST_P(SettingsStore, ReadsAndWritesFromSeveralThreads)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has a value of its own, so what it reads back must be exactly what it
            // just wrote. "Shared" is the one value they all write.
            const QString name = QString("Value%1").arg(t);
            for (int i = 0; i < kRounds; ++i) {
                store->WriteInteger(kKey, name, i);
                const auto back = store->ReadInteger(TSettingsHive::User, kKey, name);
                EXPECT_EQ(back, i);
                // The result does not matter; the read is there to run against the other threads'
                // writes.
                store->ReadString(TSettingsHive::User, kKey, "Shared");
                store->WriteString(kKey, "Shared", name);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The last round writes 39, one less than kRounds.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, QString("Value%1").arg(t)), kRounds - 1);
    if (GetParam()) {
        // A new store object sees only what reached the file. It must find 8 values plus "Shared",
        // 9 in all; a write that overwrote another thread's change could leave one missing.
        TFileSettingsStore reread(userFile, machineFile);
        EXPECT_EQ(reread.ValueNames(TSettingsHive::User, kKey).size(), kThreads + 1);
    }
}

// Bool() yields false and true, so each TEST_P case runs once on the memory store and once on the
// file store.
INSTANTIATE_TEST_SUITE_P(MemoryAndFile, SettingsStore, ::testing::Bool());

class FileSettingsStore : public ::testing::Test {
protected:
    TTestFolders folders;
    QString userFile = TFileSettingsStore::UserFileIn(folders.Folders.ConfigHome);
    QString machineFile = TFileSettingsStore::MachineFileIn(folders.Folders.MachineConfigDir);
};

TEST_F(FileSettingsStore, PrivateModesAndMachineHiveReadOnly)
{
    // Three of the five entries do not fit their type: 4294967296 is 2 to the power of 32 and too
    // large for 32 bits, 1.5 is not whole, and "!!" cannot be decoded as binary data.
    ASSERT_TRUE(WriteFile(machineFile, R"({"keys":{"Software":{"keys":{"Ombrel":{"keys":{"HXClient":{"values":{
        "IHMLanguage":{"type":"integer","data":1},
        "Big":{"type":"integer","data":4294967296},
        "Half":{"type":"integer","data":1.5},
        "Bad":{"type":"binary","data":"!!"},
        "ProxyServer":{"type":"string","data":"cache"}}}}}}}}})"));
    TFileSettingsStore store(userFile, machineFile);
    EXPECT_EQ(store.ReadInteger(TSettingsHive::Machine, kKey, "IHMLanguage"), 1);
    EXPECT_EQ(store.ReadString(TSettingsHive::Machine, kKey, "ProxyServer"), "cache");
    // Values that do not fit their type are skipped.
    EXPECT_EQ(store.ValueNames(TSettingsHive::Machine, kKey), QStringList({"IHMLanguage", "ProxyServer"}));
    EXPECT_FALSE(store.KeyExists(TSettingsHive::User, kKey));

    // The same name exists in the machine hive with 1. The write goes to the user's file, and the
    // machine value is unchanged at the end.
    ASSERT_TRUE(store.WriteInteger(kKey, "IHMLanguage", 0));
    // The file is for its owner alone, and so is the folder that holds it.
    EXPECT_EQ(ModeOf(userFile), 0600u);
    EXPECT_EQ(ModeOf(QFileInfo(userFile).absolutePath()), 0700u);
    EXPECT_EQ(store.ReadInteger(TSettingsHive::Machine, kKey, "IHMLanguage"), 1);
}

TEST_F(FileSettingsStore, ChangesMadeOutsideAreSeenAtTheNextCall)
{
    TFileSettingsStore first(userFile, machineFile);
    TFileSettingsStore second(userFile, machineFile);
    ASSERT_TRUE(first.WriteInteger(kKey, "DebugMode", 1));
    // The second store was made before this write, so it has to look at the file again at each
    // call.
    EXPECT_EQ(second.ReadInteger(TSettingsHive::User, kKey, "DebugMode"), 1);
    ASSERT_TRUE(second.WriteInteger(kKey, "DebugMode", 2));
    EXPECT_EQ(first.ReadInteger(TSettingsHive::User, kKey, "DebugMode"), 2);
    QFile::remove(userFile);
    // A file that has been removed reads as an empty hive, not as the values last seen.
    EXPECT_EQ(first.ReadInteger(TSettingsHive::User, kKey, "DebugMode"), std::nullopt);
}

TEST_F(FileSettingsStore, BrokenFileReadsAsEmpty)
{
    ASSERT_TRUE(WriteFile(userFile, "{ not json"));
    TFileSettingsStore store(userFile, machineFile);
    EXPECT_FALSE(store.KeyExists(TSettingsHive::User, "Software"));
    // This is valid JSON of the wrong shape: a list and a text where objects are due.
    ASSERT_TRUE(WriteFile(userFile, R"({"keys":{"Software":[1,2]},"values":"x"})"));
    EXPECT_FALSE(store.KeyExists(TSettingsHive::User, "Software"));
}

// The file is replaced (by a new inode, made while the old one still exists)
// by every write that changes something, and left as it is by one that
// writes a value as it stands.
TEST_F(FileSettingsStore, RewritingAStoredValueLeavesTheFileAlone)
{
    auto inode = [this] {
        struct stat st {};
        ::stat(QFile::encodeName(userFile).constData(), &st);
        return st.st_ino;
    };
    TFileSettingsStore store(userFile, machineFile);
    ASSERT_TRUE(store.WriteInteger(kKey, "HXMainLeft", 10));
    ASSERT_TRUE(store.WriteString(kKey, "ProxyServer", "cache"));
    // The cases run in order on one store, so each starts from what the last one left. The text
    // "10" differs from the integer 10 by its type alone and is written. HXMainTop is missing at
    // first, and writing 0 must still store it, since a missing value is not the same as zero.
    const struct {
        const char* Name;
        TSettingValue Value;
        bool Replaced;
    } cases[] = {
        {"HXMainLeft", TSettingValue::FromInteger(10), false},
        {"hxmainleft", TSettingValue::FromInteger(10), false},
        {"ProxyServer", TSettingValue::FromString("cache"), false},
        {"HXMainLeft", TSettingValue::FromString("10"), true},
        {"HXMainLeft", TSettingValue::FromInteger(11), true},
        {"HXMainTop", TSettingValue::FromInteger(0), true},
    };
    for (const auto& c : cases) {
        const auto before = inode();
        // A write that finds the value already there still reports success.
        EXPECT_TRUE(store.WriteValue(kKey, c.Name, c.Value)) << c.Name;
        EXPECT_EQ(inode() != before, c.Replaced) << c.Name;
        EXPECT_EQ(store.ReadValue(TSettingsHive::User, kKey, c.Name), c.Value) << c.Name;
    }
    // A value removed by hand is written again.
    ASSERT_TRUE(WriteFile(userFile, "{}"));
    // The store wrote this same 0 a moment ago. It must compare with the file as it is now;
    // against a remembered value it would skip the write.
    EXPECT_TRUE(store.WriteInteger(kKey, "HXMainTop", 0));
    EXPECT_EQ(TFileSettingsStore(userFile, machineFile).ReadInteger(TSettingsHive::User, kKey, "HXMainTop"), 0);
}

TEST_F(FileSettingsStore, FailedWriteLeavesThePreviousFileWhole)
{
    TFileSettingsStore store(userFile, machineFile);
    ASSERT_TRUE(store.WriteString(kKey, "ProxyServer", "before"));
    const QByteArray before = ReadAll(userFile);
    ASSERT_FALSE(before.isEmpty());
    {
        // Sixteen bytes above the old size leave no room for 4096 letters, so the write fails. The
        // limit ends with the block, before the file is read again.
        TFileSizeLimit limit(static_cast<rlim_t>(before.size() + 16));
        EXPECT_FALSE(store.WriteString(kKey, "ProxyServer", QString(4096, u'x')));
    }
    EXPECT_EQ(ReadAll(userFile), before);
    // The store object must not go on with the value it failed to write.
    EXPECT_EQ(store.ReadString(TSettingsHive::User, kKey, "ProxyServer"), "before");
    const QStringList leftovers = QDir(QFileInfo(userFile).absolutePath()).entryList(QDir::Files);
    // Only the settings file remains, so a failed write also clears away any other file it made.
    EXPECT_EQ(leftovers, QStringList({"settings.json"}));
}

TEST_F(FileSettingsStore, LinkedFolderOfTheUserIsFollowedAnotherUsersIsRefused)
{
    const QString elsewhere = folders.Root.path() + "/dotfiles";
    QDir().mkpath(elsewhere);
    QDir().mkpath(folders.Folders.ConfigHome);
    const QString ombrel = folders.Folders.ConfigHome + "/Ombrel";
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(ombrel).constData()), 0);
    TFileSettingsStore store(userFile, machineFile);
    EXPECT_TRUE(store.WriteInteger(kKey, "DebugMode", 1));
    EXPECT_TRUE(QFile::exists(elsewhere + "/settings.json"));
    // The private mode is found on the folder the link leads to.
    EXPECT_EQ(ModeOf(elsewhere), 0700u);
    // Giving a folder to another user needs root, so for other users the case ends here with the
    // first half checked.
    if (geteuid() != 0)
        return;
    ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), 65534, 65534), 0);
    // The same link was followed a moment ago; only the owner of the folder has changed.
    EXPECT_FALSE(store.WriteInteger(kKey, "DebugMode", 2));
    // The refused write changed nothing, and the earlier value can still be read.
    EXPECT_EQ(store.ReadInteger(TSettingsHive::User, kKey, "DebugMode"), 1);
}

} // namespace
