// The atomic writing of files: the user's documents (an export, a saved
// attachment, a model's document) and the program's secrets, their
// permissions, and what a write killed at the worst moment leaves.
#include "common/system/AtomicFile.h"

#include "support/system/KilledAtRename.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>

namespace {

class AtomicFileTest : public ::testing::Test {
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
    bool KilledWriting(const QString& name, const QByteArray& bytes) const
    {
        const QString path = Path(name);
        return KilledAtRename([&] { return WriteDocumentAtomically(path, bytes); });
    }
    int Mode(const QString& name) const
    {
        struct stat st {};
        return ::stat(QFile::encodeName(Path(name)).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    QTemporaryDir m_folder;
};

// The umask of a test, put back when it ends.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) { }
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST_F(AtomicFileTest, AWriteKilledBeforeItsRenameLeavesNoCopyAfterTheNextWrite)
{
    ASSERT_TRUE(m_folder.isValid());
    Write(QStringLiteral("export.xml"), "old export");
    // The user's own files beside it, with names like a temporary copy's.
    Write(QStringLiteral("export.xml.backup"), "mine");
    Write(QStringLiteral(".export.xml.Ab12Cd"), "mine too");
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("export.xml"))).constData(), 0640), 0);

    ASSERT_TRUE(KilledWriting(QStringLiteral("export.xml"), "killed export"));
    EXPECT_EQ(Read(QStringLiteral("export.xml")), "old export");
    ASSERT_NE(Listing(), ".export.xml.Ab12Cd export.xml export.xml.backup") << "the kill left no copy";

    QString reason;
    ASSERT_TRUE(WriteDocumentAtomically(Path(QStringLiteral("export.xml")), "new export", &reason))
        << reason.toStdString();
    EXPECT_EQ(Read(QStringLiteral("export.xml")), "new export");
    EXPECT_EQ(Mode(QStringLiteral("export.xml")), 0640);
    EXPECT_EQ(Listing(), ".export.xml.Ab12Cd export.xml export.xml.backup");
    EXPECT_EQ(Read(QStringLiteral("export.xml.backup")), "mine");
}

// A name takes up to 255 bytes, and the copy's name adds some: a file whose
// name takes nearly all of them (125 accented letters and ".txt", 254 bytes)
// is replaced all the same, and the copy a killed write of it leaves goes
// with the next write.
TEST_F(AtomicFileTest, AFileWhoseNameTakesNearlyAllANameMayTakeIsReplaced)
{
    ASSERT_TRUE(m_folder.isValid());
    const QString name = QString(125, QChar(0xE9)) + QStringLiteral(".txt");
    ASSERT_EQ(QFile::encodeName(name).size(), 254);
    Write(name, "old");
    QString reason;
    ASSERT_TRUE(WriteDocumentAtomically(Path(name), "new", &reason)) << reason.toStdString();
    EXPECT_EQ(Read(name), "new");
    EXPECT_EQ(Listing(), name.toStdString());

    ASSERT_TRUE(KilledWriting(name, "killed"));
    EXPECT_EQ(Read(name), "new");
    ASSERT_NE(Listing(), name.toStdString()) << "the kill left no copy";
    ASSERT_TRUE(WriteDocumentAtomically(Path(name), "newer", &reason)) << reason.toStdString();
    EXPECT_EQ(Read(name), "newer");
    EXPECT_EQ(Listing(), name.toStdString());
}

TEST_F(AtomicFileTest, ANewFileIsNamedAtOnceAndALinkKeepsPointingAtIt)
{
    ASSERT_TRUE(m_folder.isValid());
    // A file that does not exist yet needs no rename: the kill point is never reached.
    EXPECT_FALSE(KilledWriting(QStringLiteral("new.xml"), "first"));
    EXPECT_EQ(Read(QStringLiteral("new.xml")), "first");
    QString reason;

    ASSERT_TRUE(QFile::link(Path(QStringLiteral("new.xml")), Path(QStringLiteral("link.xml"))));
    ASSERT_TRUE(WriteDocumentAtomically(Path(QStringLiteral("link.xml")), "second", &reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.xml"))).isSymLink());
    EXPECT_EQ(Read(QStringLiteral("new.xml")), "second");
    EXPECT_EQ(Listing(), "link.xml new.xml");
}

// A document is the user's like any file they make: the umask decides; a
// secret is the user's alone, also where an older copy was readable.
TEST_F(AtomicFileTest, DocumentsFollowTheUmaskAndSecretsStayPrivate)
{
    ASSERT_TRUE(m_folder.isValid());
    const Umask mask(022);
    const struct {
        const char* Name;
        int OldMode; // -1: no file yet
        bool Secret;
        int Mode;
    } cases[] = {
        {"new.pdf", -1, false, 0644},
        {"replaced.xlsx", 0664, false, 0664},
        {"settings.json", -1, true, 0600},
        {"profile.conf", 0644, true, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Name);
        if (c.OldMode >= 0) {
            Write(name, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(Path(name)).constData(), mode_t(c.OldMode)), 0);
        }
        const bool written = c.Secret ? WritePrivateFileAtomically(Path(name), "new")
                                      : WriteDocumentAtomically(Path(name), "new");
        ASSERT_TRUE(written);
        EXPECT_EQ(Read(name), "new");
        EXPECT_EQ(Mode(name), c.Mode);
    }
}

} // namespace

#include "common/lang/LanguageManager.h"
#include "common/system/SystemErrorText.h"

#include <cerrno>

namespace {

// The reason a write failed is the system's, in the session's language: a
// full disk once read as a file that is read-only.
TEST(SystemErrorTextTest, ReasonsAreSaidInTheSessionsLanguage)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    struct Case {
        int error;
        const char* french;
        const char* english;
    };
    const Case cases[] = {
        {ENOSPC, "disque plein", "disk full"},
        {EDQUOT, "quota disque dépassé", "disk quota exceeded"},
        {EACCES, "accès refusé", "access denied"},
        {EROFS, "support en lecture seule", "read-only medium"},
        {EFBIG, "fichier trop grand", "file too large"},
        {ENOENT, "le dossier n'existe pas", "the folder does not exist"},
        {EISDIR, "c'est un dossier", "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        Languages()->SetLanguage(lgFrench);
        EXPECT_EQ(SystemErrorText(c.error).toStdString(), std::string(c.french));
        Languages()->SetLanguage(lgEnglish);
        EXPECT_EQ(SystemErrorText(c.error).toStdString(), std::string(c.english));
    }
    Languages()->SetLanguage(lgFrench);
}

// A document written into a folder that is not there says so.
TEST(SystemErrorTextTest, AFailedDocumentWriteGivesItsReason)
{
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    QTemporaryDir dir;
    QString reason;
    EXPECT_FALSE(WriteDocumentAtomically(dir.filePath(QStringLiteral("none/doc.xlsx")), "x", &reason));
    EXPECT_EQ(reason.toStdString(), "the folder does not exist");
    Languages()->SetLanguage(lgFrench);
}

} // namespace
