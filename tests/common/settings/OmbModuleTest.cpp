/*
 * Checks a module's settings, window placement, version, log and folders. Most cases make a module
 * on a shared memory store, act through the module and then look into the store, or change the
 * store and ask the module again. Since the store outlives a module, making another one stands for
 * a later start or a second running instance. The version is process-wide, so the fixture sets and
 * clears it. The file store is used where a second writer or a failing write is needed.
 */
#include "common/base/HxException.h"
#include "common/settings/FileSettingsStore.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/OmbModule.h"
#include "common/crypto/SettingScrambler.h"
#include "common/settings/SettingValueCipher.h"
#include "common/settings/VersionInfo.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The key under which a module named "Test" keeps its values. The cases use it to reach the store
// without going through the module.
const QString kModuleKey = "Software\\Ombrel\\Test";

// Adds a float and an enciphered string to the settings of the base class, so that both kinds can
// be checked.
class TTestModule : public TOmbModule {
public:
    TTestModule(const TPlatformFolders& f, std::shared_ptr<ISettingsStore> s) : TOmbModule("Test", f, std::move(s)) {}
    void RegisterKeys() override
    {
        // The base registers first, so its names come before Ratio and Secret in KeyNames().
        TOmbModule::RegisterKeys();
        RegisterKey("Ratio", okFloat, 0.5);
        // The last argument marks the setting as enciphered in the store.
        RegisterKey("Secret", okString, QString("none"), true);
    }
};

// A window that only takes notes: each placing call is added to Calls as text, so a case can check
// which calls were made, with what numbers and in what order. Normal and Maximized are set by hand
// and are not changed by the calls.
class TFakeWindow : public IWindowPlacementTarget {
public:
    QRect NormalGeometry() const override { return Normal; }
    bool IsMaximized() const override { return Maximized; }
    void MoveTo(int left, int top) override { Calls << QString("move %1,%2").arg(left).arg(top); }
    void SetBounds(int l, int t, int w, int h) override { Calls << QString("bounds %1,%2,%3,%4").arg(l).arg(t).arg(w).arg(h); }
    void ShowMaximized() override { Calls << "maximize"; }
    QRect Normal;
    bool Maximized = false;
    QStringList Calls;
};

class OmbModule : public ::testing::Test {
protected:
    void SetUp() override { SetProgramVersionInfo(TVersionInfo{3, 97, 0, 6478, "Hexwell HXClient"}); }
    void TearDown() override
    {
        SetProgramVersionInfo(std::nullopt);
    }
    // Makes a module on the fixture's store and loads its settings. LoadKeys has to follow the
    // construction: during the base constructor a virtual call would not yet reach the
    // RegisterKeys of TTestModule.
    std::unique_ptr<TTestModule> Make()
    {
        auto m = std::make_unique<TTestModule>(folders.Folders, store);
        m->LoadKeys();
        return m;
    }
    TTestFolders folders;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
};

TEST_F(OmbModule, BaseSettingsInOrderWithTheirDefaults)
{
    auto m = Make();
    EXPECT_EQ(m->KeyNames(),
              QStringList({"HXMainTop", "HXMainLeft", "HXMainHeight", "HXMainWidth", "HXMainMaximized",
                           "HXSecondMainTop", "HXSecondMainLeft", "HXSecondMainHeight", "HXSecondMainWidth",
                           "HXSecondMainMaximized", "IHMLanguage", "ProxyMode", "ProxyServer", "ProxyPort",
                           "Ratio", "Secret"}));
    EXPECT_EQ(m->GetKeyValue("HXMainTop"), 50);
    EXPECT_EQ(m->GetKeyValue("HXMainWidth"), -1);
    EXPECT_EQ(m->GetKeyValue("HXSecondMainMaximized"), 1);
    EXPECT_EQ(m->GetKeyValue("IHMLanguage"), 0);
    EXPECT_EQ(m->GetKeyValue("ProxyMode"), 1);
    EXPECT_EQ(m->GetKeyValue("ProxyServer"), QString());
    EXPECT_EQ(m->GetKeyValue("Ratio"), 0.5);
    EXPECT_EQ(m->GetRegistryPath(), kModuleKey);
    EXPECT_EQ(m->GetClientCode(), -1);
    // Loading again registers afresh rather than twice.
    m->LoadKeys();
    // The base has 14 settings and TTestModule adds 2. A second registration on top of the first
    // would give 32.
    EXPECT_EQ(m->KeyNames().size(), 16);
}

TEST_F(OmbModule, UnknownNamesRaiseTheExactMessages)
{
    auto m = Make();
    try {
        // The module tells upper from lower case in names, although the stores do not: IHMLanguage
        // exists, ihmlanguage does not.
        m->GetKeyValue("ihmlanguage");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("TOmbModule.GetKeyValue: Key \"ihmlanguage\" non trouvée"));
    }
    try {
        m->SetKeyValue("Nothing", 1);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("TOmbModule.SetKeyValue: Clé \"Nothing\" non trouvée"));
    }
}

TEST_F(OmbModule, EveryKindIsWrittenAndReadBackTyped)
{
    auto m = Make();
    m->SetKeyValue("HXMainTop", 120);
    m->SetKeyValue("ProxyServer", "proxy:3128");
    m->SetKeyValue("Ratio", 2.25);
    // The values are looked up in the store itself, which shows that SetKeyValue writes them
    // through at once.
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kModuleKey, "HXMainTop"), 120);
    EXPECT_EQ(store->ReadString(TSettingsHive::User, kModuleKey, "ProxyServer"), "proxy:3128");
    const auto ratio = store->ReadBinary(TSettingsHive::User, kModuleKey, "Ratio");
    ASSERT_TRUE(ratio);
    // A float is stored as the eight bytes of a double. The next case relies on this when it
    // stores four bytes as a value that does not fit.
    EXPECT_EQ(ratio->size(), 8);
    // A second module has no values of its own yet, so what it returns must come from the store.
    auto again = Make();
    EXPECT_EQ(again->GetKeyValue("HXMainTop"), 120);
    EXPECT_EQ(again->GetKeyValue("ProxyServer"), "proxy:3128");
    EXPECT_EQ(again->GetKeyValue("Ratio"), 2.25);
    // An integer setting given text it cannot hold raises.
    EXPECT_THROW(m->SetKeyValue("HXMainTop", "abc"), EConvertError);
    // Text that does hold a number is converted to the kind of the setting, so an integer comes
    // back.
    m->SetKeyValue("HXMainTop", "42");
    EXPECT_EQ(m->GetKeyValue("HXMainTop"), 42);
}

TEST_F(OmbModule, ValuesOfTheWrongTypeOrEmptyReadAsTheDefault)
{
    auto m = Make();
    // Three misfits, written past the module: text for an integer, a number for a string, and four
    // bytes for a float.
    store->WriteString(kModuleKey, "ProxyMode", "2");
    store->WriteInteger(kModuleKey, "ProxyServer", 5);
    store->WriteBinary(kModuleKey, "Ratio", QByteArray(4, '\0'));
    EXPECT_EQ(m->GetKeyValue("ProxyMode"), 1);
    EXPECT_EQ(m->GetKeyValue("ProxyServer"), QString());
    EXPECT_EQ(m->GetKeyValue("Ratio"), 0.5);
    store->WriteString(kModuleKey, "Secret", "");
    // An empty stored text counts as no value, so the default "none" is returned.
    EXPECT_EQ(m->GetKeyValue("Secret"), "none");
    // The raw string read: a missing value reads empty only when the key exists.
    QString text = "x";
    // The user's key exists because of the writes above. Nothing was put in the machine hive, so
    // there the key itself is missing and the read fails.
    EXPECT_TRUE(m->ReadString(osUser, "Absent", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(m->ReadString(osMachine, "Absent", text));
}

TEST_F(OmbModule, MachineWideDefaults)
{
    store->SetMachineValue(kModuleKey, "IHMLanguage", TSettingValue::FromInteger(1));
    store->SetMachineValue(kModuleKey, "ProxyServer", TSettingValue::FromString("machine-proxy"));
    store->SetMachineValue(kModuleKey, "ProxyPort", TSettingValue::FromString(""));
    store->SetMachineValue(kModuleKey, "ProxyMode", TSettingValue::FromString("2"));
    auto m = Make();
    EXPECT_EQ(m->GetKeyValue("IHMLanguage"), 1);
    EXPECT_EQ(m->GetKeyValue("ProxyServer"), "machine-proxy");
    EXPECT_EQ(m->GetKeyValue("ProxyPort"), QString());
    // The machine-wide "2" is text where an integer is due, so it is passed over and the built-in
    // default 1 stands.
    EXPECT_EQ(m->GetKeyValue("ProxyMode"), 1);
    // The user's own value wins over the machine-wide default.
    m->SetKeyValue("IHMLanguage", 0);
    EXPECT_EQ(m->GetKeyValue("IHMLanguage"), 0);
    // SetKeyValue writes to the user's hive; the machine-wide value is still the 1 set above.
    EXPECT_EQ(store->ReadInteger(TSettingsHive::Machine, kModuleKey, "IHMLanguage"), 1);
}

TEST_F(OmbModule, MachineWideTextsForBuiltInKeys)
{
    auto m = Make();
    EXPECT_EQ(m->MachineWideText("SettingsPassPhrase"), std::nullopt);
    // A user value never replaces a machine-wide key; an empty machine value neither.
    store->WriteString(kModuleKey, "SettingsPassPhrase", "userxx");
    store->SetMachineValue(kModuleKey, "LogonAESKey", TSettingValue::FromString(""));
    EXPECT_EQ(m->MachineWideText("SettingsPassPhrase"), std::nullopt);
    EXPECT_EQ(m->MachineWideText("LogonAESKey"), std::nullopt);
    store->SetMachineValue(kModuleKey, "SettingsPassPhrase", TSettingValue::FromString("Abcdef"));
    // The value was set after LoadKeys, so the text is looked up at the call and not kept from
    // loading.
    EXPECT_EQ(m->MachineWideText("SettingsPassPhrase"), "Abcdef");
}

TEST_F(OmbModule, EncipheredSettingsAreStoredScrambled)
{
    auto m = Make();
    m->SetKeyValue("Secret", "p@ss");
    // A missing value becomes an empty text here, so the comparison below fails plainly instead of
    // reading an empty optional.
    const QString stored = store->ReadString(TSettingsHive::User, kModuleKey, "Secret").value_or(QString());
    EXPECT_NE(stored, "p@ss");
    EXPECT_EQ(stored, ScrambleSettingValue("p@ss"));
    EXPECT_EQ(m->GetKeyValue("Secret"), "p@ss");
    // A stored text the cipher refuses gives the empty text, never an exception.
    store->WriteString(kModuleKey, "Secret", "garbage!");
    // The result is the empty text and not the default "none", which is kept for a value that is
    // missing or empty.
    EXPECT_EQ(m->GetKeyValue("Secret"), QString());
    // Only string settings are enciphered.
    m->SetKeyValue("ProxyServer", "plain");
    EXPECT_EQ(store->ReadString(TSettingsHive::User, kModuleKey, "ProxyServer"), "plain");
}

TEST_F(OmbModule, EveryReadSeesTheStoreAgainAndAFailedWriteKeepsTheNewValue)
{
    // A file is needed here: a second store object can change it from outside, and a size limit
    // can make a write fail.
    const QString userFile = TFileSettingsStore::UserFileIn(folders.Folders.ConfigHome);
    auto fileStore = std::make_shared<TFileSettingsStore>(
        userFile, TFileSettingsStore::MachineFileIn(folders.Folders.MachineConfigDir));
    TTestModule m(folders.Folders, fileStore);
    m.LoadKeys();
    m.SetKeyValue("HXMainLeft", 10);
    TFileSettingsStore other(userFile, "");
    other.WriteInteger(kModuleKey, "HXMainLeft", 99);
    // The module wrote 10 itself, yet returns the 99 that the other store wrote later.
    EXPECT_EQ(m.GetKeyValue("HXMainLeft"), 99);
    const QByteArray before = ReadAll(userFile);
    {
        // The cap equals the present size, so no longer file can be written. SetKeyValue must come
        // back without raising.
        TFileSizeLimit limit(static_cast<rlim_t>(before.size()));
        m.SetKeyValue("ProxyServer", QString(2048, u'p'));
    }
    EXPECT_EQ(ReadAll(userFile), before);
}

TEST_F(OmbModule, SettingsFromSeveralThreadsAtOnce)
{
    auto m = Make();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&m, t] {
            for (int i = 0; i < 50; ++i) {
                // Odd threads write HXMainTop and read HXMainLeft, even ones the reverse, so reads
                // meet the writes of other threads.
                m->SetKeyValue(t % 2 ? "HXMainTop" : "HXMainLeft", i);
                const int v = m->GetKeyValue(t % 2 ? "HXMainLeft" : "HXMainTop").toInt();
                // 50 is the default, seen until the first write; after that a value must be one of
                // the written 0 to 49.
                EXPECT_TRUE(v == 50 || (v >= 0 && v < 50));
                EXPECT_EQ(m->GetKeyValue("ProxyMode"), 1);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // Three threads write this setting, each from 0 up to 49. Whichever write comes last is the
    // last one of its thread, so the end value is 49 in any order.
    EXPECT_EQ(m->GetKeyValue("HXMainTop"), 49);
}

TEST_F(OmbModule, WindowPlacementRoundTrip)
{
    auto m = Make();
    TFakeWindow never;
    m->RestoreMainWindow(never, true);
    // Never stored: width -1 keeps the designed place and size; maximised by default.
    EXPECT_EQ(never.Calls, QStringList({"maximize"}));

    TFakeWindow w;
    w.Normal = QRect(30, 40, 800, 600);
    // True saves the size along with the place.
    m->SaveMainWindow(w, true);
    EXPECT_EQ(m->GetKeyValue("HXMainMaximized"), 0);
    TFakeWindow restored;
    m->RestoreMainWindow(restored, true);
    // The stored state is not maximised, so a single call sets place and size and no "maximize"
    // follows.
    EXPECT_EQ(restored.Calls, QStringList({"bounds 30,40,800,600"}));

    w.Maximized = true;
    w.Normal = QRect(5, 6, 300, 200);
    // With false the size is left out: the stored width stays at -1, as the next line checks.
    m->SaveSecondWindow(w, false);
    EXPECT_EQ(m->GetKeyValue("HXSecondMainWidth"), -1);
    TFakeWindow second;
    m->RestoreSecondWindow(second, false);
    // False restores the place alone, so the width of -1 does not stop the move here, as it does
    // for the main window below. The move comes before the maximising.
    EXPECT_EQ(second.Calls, QStringList({"move 5,6", "maximize"}));
    // A stored width of -1 restores only the maximised state.
    m->SetKeyValue("HXMainWidth", -1);
    m->SetKeyValue("HXMainMaximized", 1);
    TFakeWindow onlyMax;
    m->RestoreMainWindow(onlyMax, true);
    EXPECT_EQ(onlyMax.Calls, QStringList({"maximize"}));
}

TEST_F(OmbModule, NewVersionIsDecidedOncePerRun)
{
    {
        auto m = Make();
        EXPECT_TRUE(m->IsNewVersion());
        // Asking for the first time also stores the running version, which the next run compares
        // with its own.
        EXPECT_EQ(store->ReadString(TSettingsHive::User, kModuleKey, "HXVersion"), "Version 3.97.0b6478");
        // The store now holds the same version, yet the answer stays true: it was decided at the
        // first call and is kept by the module.
        EXPECT_TRUE(m->IsNewVersion());
    }
    // A new module stands for the next run and finds its own version already stored.
    EXPECT_FALSE(Make()->IsNewVersion());
    SetProgramVersionInfo(TVersionInfo{3, 97, 1, 6500, "x"});
    EXPECT_TRUE(Make()->IsNewVersion());
}

TEST_F(OmbModule, FoldersVersionLockFilesAndLogo)
{
    auto m = Make();
    const QString temp = folders.Folders.RuntimeDir + "/Ombrel/";
    EXPECT_EQ(m->TempFolder(), temp);
    EXPECT_EQ(m->GetLogFileName(), temp + "Test.log");
    EXPECT_EQ(m->LocalAppDataFolder(), folders.Folders.DataHome);
    EXPECT_EQ(m->VersionText(), "Version 3.97.0b6478");
    EXPECT_EQ(m->LockFileNames(), QStringList({temp + "OmbrelTest.lock", temp + "Global-OmbrelTest.lock"}));
    // Both locks are held for as long as the module lives.
    for (const QString& lock : m->LockFileNames())
        EXPECT_TRUE(TNamedLockFile::IsLockedByAnyone(lock));
    // The image starts with a real size, so the null check below shows that LoadLogo cleared it.
    QImage logo(10, 10, QImage::Format_ARGB32);
    m->LoadLogo(logo);
    EXPECT_TRUE(logo.isNull());   // this module uses no logo
}

TEST_F(OmbModule, ASecondInstanceKeepsTheRunningOnesLog)
{
    auto first = Make();
    first->Log(0, "first run");
    {
        auto second = Make();
        second->Log(0, "second run");
    }
    QFile log(first->GetLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("first run"));
    EXPECT_TRUE(text.contains("second run"));
    log.close();
    // The second instance ended with its block, so this ends the last one. It must happen before
    // the next is made, or that one would keep the log.
    first.reset();
    auto next = Make();   // no instance runs any more: a new log
    // The old log is gone, and no new file appears until something is logged.
    EXPECT_FALSE(QFile::exists(next->GetLogFileName()));
}

TEST_F(OmbModule, UnsafeTemporaryFolderIsNotUsed)
{
    const QString elsewhere = folders.Root.path() + "/elsewhere";
    QDir().mkpath(elsewhere);
    // The link has to be in place before the module is made, since it takes the name of the folder
    // the module would use.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(folders.Folders.RuntimeDir + "/Ombrel").constData()),
              0);
    auto m = Make();
    // An empty name stands for no folder, and the log name is then empty as well.
    EXPECT_EQ(m->TempFolder(), QString());
    EXPECT_EQ(m->GetLogFileName(), QString());
    m->Log(0, "lost");
    // Nothing was written through the link into the folder behind it.
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
}

TEST(VersionText, KnownAndUnknown)
{
    SetProgramVersionInfo(std::nullopt);
    EXPECT_EQ(GetVersionText(true), "Version inconnue");
    bool modified = false;
    EXPECT_EQ(GetVersionLabel(modified), "Version inconnue");
    SetProgramVersionInfo(TVersionInfo{3, 97, 0, 6478, "Hexwell HXClient"});
    // False leaves out the word "Version" that VersionText() puts in front.
    EXPECT_EQ(GetVersionText(false), "3.97.0b6478");
    // The label names the product's year and the build, whatever the version's numbers.
    EXPECT_EQ(GetVersionLabel(modified), "Version 2018 (build 6478)");
    EXPECT_FALSE(modified);
    // The numbers are the same as before; the different text alone makes the label say "modifiée"
    // and sets the flag.
    SetProgramVersionInfo(TVersionInfo{3, 97, 0, 6478, "Modified build"});
    EXPECT_EQ(GetVersionLabel(modified), QString::fromUtf8("Version 2018 (build 6478) modifiée"));
    EXPECT_TRUE(modified);
    // This case has no fixture, so it clears the process-wide version itself.
    SetProgramVersionInfo(std::nullopt);
}

} // namespace
