// The atomic writing of the user's files (an export, a model's document saved
// under a new name) when the program is killed at the worst moment: after the
// new copy got a name beside the file and before it was renamed over it.
#include "forms/models/ClientFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Set in a forked child only: its next rename kills it before renaming.
std::atomic<bool> gKilledAtRename{false};

} // namespace

// Every rename of this test program goes through here; the writes under test
// reach it through the C library, whichever part of the program calls it.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (gKilledAtRename)
        ::raise(SIGKILL);
    using TRename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace {

class ClientFilesTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_folder.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The folder's files, hidden ones included, by name.
    std::string Listing() const
    {
        const QDir folder(m_folder.path());
        return folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name).join(u' ').toStdString();
    }
    // Runs the write in a child process, which dies if it renames: true when
    // it died there, false when it wrote without a rename.
    bool KilledAtRename(const QString& name, const QByteArray& bytes) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            gKilledAtRename = true;
            QString reason;
            ::_exit(WriteFileAtomically(Path(name), bytes, reason) ? 0 : 1);
        }
        int status = 0;
        EXPECT_GT(child, 0);
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status))
            return WTERMSIG(status) == SIGKILL;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write failed";
        return false;
    }
    int Mode(const QString& name) const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(Path(name)).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    QTemporaryDir m_folder;
};

TEST_F(ClientFilesTest, AWriteKilledBeforeItsRenameLeavesNoCopyAfterTheNextWrite)
{
    ASSERT_TRUE(m_folder.isValid());
    Write(QStringLiteral("export.xml"), "old export");
    // The user's own files beside it, with names like a temporary copy's.
    Write(QStringLiteral("export.xml.backup"), "mine");
    Write(QStringLiteral(".export.xml.Ab12Cd"), "mine too");
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("export.xml"))).constData(), 0640), 0);

    ASSERT_TRUE(KilledAtRename(QStringLiteral("export.xml"), "killed export"));
    EXPECT_EQ(Read(QStringLiteral("export.xml")), "old export");
    ASSERT_NE(Listing(), ".export.xml.Ab12Cd export.xml export.xml.backup") << "the kill left no copy";

    QString reason;
    ASSERT_TRUE(WriteFileAtomically(Path(QStringLiteral("export.xml")), "new export", reason)) << reason.toStdString();
    EXPECT_EQ(Read(QStringLiteral("export.xml")), "new export");
    EXPECT_EQ(Mode(QStringLiteral("export.xml")), 0640);
    EXPECT_EQ(Listing(), ".export.xml.Ab12Cd export.xml export.xml.backup");
    EXPECT_EQ(Read(QStringLiteral("export.xml.backup")), "mine");
}

TEST_F(ClientFilesTest, ANewFileIsNamedAtOnceAndALinkKeepsPointingAtIt)
{
    ASSERT_TRUE(m_folder.isValid());
    // A file that does not exist yet needs no rename: the kill point is never reached.
    EXPECT_FALSE(KilledAtRename(QStringLiteral("new.xml"), "first"));
    EXPECT_EQ(Read(QStringLiteral("new.xml")), "first");
    QString reason;

    ASSERT_TRUE(QFile::link(Path(QStringLiteral("new.xml")), Path(QStringLiteral("link.xml"))));
    ASSERT_TRUE(WriteFileAtomically(Path(QStringLiteral("link.xml")), "second", reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.xml"))).isSymLink());
    EXPECT_EQ(Read(QStringLiteral("new.xml")), "second");
    EXPECT_EQ(Listing(), "link.xml new.xml");
}

} // namespace
