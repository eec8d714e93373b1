/*
 * Checks the system helpers against a real file system and environment: the text that describes
 * the operating system, the per-user folders and their permissions, a shared lock file and a table
 * of modules with paired start and stop actions. Folder and lock tests work below a temporary root
 * that goes away with the test, and ModeOf gives both the permission bits to compare. The module
 * tests let the callbacks append to a list, so one comparison covers which callbacks ran, how
 * often and in what order.
 */
#include "common/system/ModuleTable.h"
#include "common/system/NamedLockFile.h"
#include "common/system/OSDescription.h"
#include "common/system/PlatformFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat so that a symbolic link reports its own mode and not that of its target. The mask
// drops the file type but keeps the set-id and sticky bits, so a comparison with 0700 also fails
// if one of those is set.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

TEST(OSDescription, DistributionAndKernel)
{
    // Covers a double-quoted value, a single-quoted one and a comment line between them. NAME is
    // present too, so the result shows that PRETTY_NAME wins over it.
    const QByteArray osRelease = "NAME=\"Debian GNU/Linux\"\n"
                                 "# a comment\n"
                                 "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                 "VERSION='12 (bookworm)'\n";
    const TKernelInfo kernel{"Linux", "6.1.0-18-amd64", "x86_64"};
    EXPECT_EQ(OSDescriptionFrom(osRelease, kernel), "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)");
    EXPECT_EQ(OSReleaseValue(osRelease, "VERSION"), "12 (bookworm)");
    // The C++ literal holds a single backslash, which escapes the blank and must disappear even
    // though the value has no quotes.
    EXPECT_EQ(OSReleaseValue("NAME=Arch\\ Linux\n", "NAME"), "Arch Linux");
    // Without PRETTY_NAME the name and version are used; with no file at all, the kernel.
    EXPECT_EQ(OSDescriptionFrom("NAME=Foo\nVERSION=\"2\"\n", kernel), "Foo 2 (Linux 6.1.0-18-amd64 x86_64)");
    // With no distribution text the kernel's own name takes its place, which is why "Linux"
    // appears twice.
    EXPECT_EQ(OSDescriptionFrom(QByteArray(), kernel), "Linux (Linux 6.1.0-18-amd64 x86_64)");
    EXPECT_FALSE(GetOSDescription().isEmpty());
}

TEST(PlatformFolders, PrivateTempFolderPath)
{
    TPlatformFolders f;
    f.TempDir = "/tmp";
    // RuntimeDir is still empty here, so the path falls back to TempDir. The user id in the name
    // keeps users of one shared folder apart; the runtime folder below takes precedence and needs
    // no id.
    EXPECT_EQ(PrivateTempFolderPath(f), QString("/tmp/Ombrel-%1").arg(geteuid()));
    f.RuntimeDir = "/run/user/1000";
    EXPECT_EQ(PrivateTempFolderPath(f), "/run/user/1000/Ombrel");
}

TEST(PlatformFolders, EnvironmentRootsIgnoreRelativePaths)
{
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/path");
    // A relative value counts as not set, so the default ending in /.config is returned.
    EXPECT_TRUE(TPlatformFolders::FromEnvironment().ConfigHome.endsWith("/.config"));
    qputenv("XDG_CONFIG_HOME", "/x/y");
    EXPECT_EQ(TPlatformFolders::FromEnvironment().ConfigHome, "/x/y");
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(PrivateFolder, CreatedWithMode0700AndTightened)
{
    QTemporaryDir root;
    // Neither a nor b exists yet, so the missing parents have to be created as well.
    const QString path = root.path() + "/a/b/Ombrel";
    ASSERT_TRUE(EnsurePrivateFolder(path));
    EXPECT_EQ(ModeOf(path), 0700u);
    ::chmod(QFile::encodeName(path).constData(), 0755);
    // A folder that already exists with the wider mode 0755 is accepted and narrowed, not refused.
    ASSERT_TRUE(EnsurePrivateFolder(path));
    EXPECT_EQ(ModeOf(path), 0700u);
}

TEST(PrivateFolder, LinkFileAndForeignFolderRefused)
{
    QTemporaryDir root;
    const QString target = root.path() + "/target";
    ASSERT_TRUE(QDir().mkdir(target));
    const QString link = root.path() + "/link";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    QString error;
    // The target is a folder of the same user, so the link alone causes the refusal. Passing true
    // as the third argument accepts the same link.
    EXPECT_FALSE(EnsurePrivateFolder(link, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(EnsurePrivateFolder(link, &error, true));

    const QString file = root.path() + "/file";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(EnsurePrivateFolder(file));

    // Giving a folder to another owner needs root, so this case runs only with effective user id
    // 0.
    if (geteuid() == 0) {
        const QString foreign = root.path() + "/foreign";
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(EnsurePrivateFolder(foreign, &error));
        EXPECT_TRUE(error.contains("another user"));
    }
    EXPECT_FALSE(EnsurePrivateFolder(QString()));
}

TEST(NamedLockFile, HeldForItsLifetimeAndShared)
{
    QTemporaryDir root;
    const QString path = root.path() + "/OmbrelHXClient.lock";
    EXPECT_FALSE(TNamedLockFile::IsLockedByAnyone(path));
    {
        // Both objects hold the lock at the same time, so one holder does not shut out the next.
        // Leaving the block destroys both, and only then must the path report no lock.
        TNamedLockFile first(path);
        EXPECT_TRUE(first.IsHeld());
        EXPECT_EQ(ModeOf(path), 0600u);
        // A second instance of the program starts normally.
        TNamedLockFile second(path);
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(TNamedLockFile::IsLockedByAnyone(path));
    }
    EXPECT_FALSE(TNamedLockFile::IsLockedByAnyone(path));
    // The parent folder is missing, so the file cannot be created. The constructor does not throw;
    // the failure shows in IsHeld alone.
    TNamedLockFile nowhere(root.path() + "/missing/x.lock");
    EXPECT_FALSE(nowhere.IsHeld());
}

TEST(ModuleTable, InitializesInOrderAndFinalizesInReverse)
{
    QStringList events;
    TModuleTable table;
    for (int i = 1; i <= 3; ++i) {
        // The callbacks capture i by value because they run after the loop, when the loop variable
        // is gone.
        table.Add(TModuleRow{i, QString::number(i), [&events, i] { events << QString("init %1").arg(i); },
                             [&events, i] { events << QString("final %1").arg(i); }});
    }
    // A row without callbacks is legal: it counts as initialized, giving 4, and adds no event.
    table.Add(TModuleRow{4, "nothing yet", {}, {}});
    table.Initialize();
    EXPECT_EQ(table.InitializedCount(), 4);
    table.Finalize();
    // The repeated call must do nothing; otherwise the final events would appear twice in the
    // list.
    table.Finalize();
    EXPECT_EQ(events, QStringList({"init 1", "init 2", "init 3", "final 3", "final 2", "final 1"}));
}

TEST(ModuleTable, FailedInitializationFinalizesOnlyTheRowsBeforeIt)
{
    QStringList events;
    TModuleTable table;
    table.Add(TModuleRow{1, "a", [&] { events << "init a"; }, [&] { events << "final a"; }});
    // A row whose initialization throws counts as not initialized, so "final b" must not appear,
    // and row c is never reached.
    table.Add(TModuleRow{2, "b", [] { throw std::runtime_error("b failed"); }, [&] { events << "final b"; }});
    table.Add(TModuleRow{3, "c", [&] { events << "init c"; }, [&] { events << "final c"; }});
    {
        // The guard's scope ends before the events are compared, so anything its destructor runs
        // is part of the result.
        TModuleTableGuard guard(table);
        EXPECT_THROW(table.Initialize(), std::runtime_error);
    }
    EXPECT_EQ(events, QStringList({"init a", "final a"}));
}

} // namespace
