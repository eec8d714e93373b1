/*
 * Tests helpers for temporary files, memory figures, recognition of executable content, graphic
 * formats and icon indexes. Tests in the TempFiles fixture start with a fresh root and a folder
 * path below it that does not exist until something creates it. Parsers get texts and byte arrays
 * built here, so those results do not depend on the machine. PEImage makes such bytes, and CheckPE
 * hands them to the stream checks while confirming that the read position is put back.
 */
#include "common/base/HxException.h"
#include "common/system/ExecutableFiles.h"
#include "common/system/GraphicClass.h"
#include "common/system/MemoryInfo.h"
#include "common/system/SystemIconIndex.h"
#include "common/system/TempFiles.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so it fails the test for a missing path and would report a link's own mode. The mask
// keeps the set-id and sticky bits next to the nine permission bits.
mode_t ModeOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

// GoogleTest builds a new fixture object for each test, so root is new each time and is deleted
// with it. Folder() only composes a path; creating it is left to the helper or to the test.
class TempFiles : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString Folder() const { return root.path() + "/Ombrel"; }
};

TEST_F(TempFiles, CreatedExclusivelyEmptyAndPrivate)
{
    const QString first = CreateTempFileName(Folder());
    const QString second = CreateTempFileName(Folder());
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        const QFileInfo info(name);
        EXPECT_EQ(info.absolutePath(), Folder());
        EXPECT_TRUE(info.fileName().startsWith('~')) << name.toStdString();
        // QFileInfo reports size 0 for a missing file too; the lstat inside ModeOf is what proves
        // that the file exists.
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(ModeOf(name), 0600u);
    }
    EXPECT_EQ(ModeOf(Folder()), 0700u);
}

// A document handed to the desktop keeps its own name: the file alone in a
// new private folder, its name cut to a plain file name of the extension asked.
TEST_F(TempFiles, ANamedFileKeepsTheDocumentsNameInAFolderOfItsOwn)
{
    // Slashes and backslashes both end a folder part, so "C:\Réponses\E02.xlsx" leaves "E02.xlsx",
    // whose extension is then replaced by qstx. "passwd" has no extension and gains one. When no
    // base name is left, "document" stands in, and a line break inside a name is dropped.
    const struct {
        const char* given;
        const char* kept;
    } names[] = {
        {"budget-2026-12-E01.qstx", "budget-2026-12-E01.qstx"},
        {"Budget 2027 (copie).qst", "Budget 2027 (copie).qstx"},
        {"../../etc/passwd", "passwd.qstx"},
        {"C:\\Réponses\\E02.xlsx", "E02.qstx"},
        {"..", "document.qstx"},
        {".qstx", "document.qstx"},
        {"", "document.qstx"},
        {"line\nbreak.qstx", "linebreak.qstx"},
    };
    for (const auto& n : names)
        EXPECT_EQ(NamedTempFileName(QString::fromUtf8(n.given), QStringLiteral("qstx")), QString::fromUtf8(n.kept))
            << n.given;
    // A long name is cut before the extension is added: 80 characters plus the four of ".pdf" give
    // 84.
    EXPECT_EQ(NamedTempFileName(QString(300, u'x'), QStringLiteral("pdf")).size(), 84);

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // CreateNamedTempFile takes no folder argument, so the runtime folder is pointed at the test's
    // root. The private folder then has the same path as Folder().
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
    const QString first = CreateNamedTempFile(QStringLiteral("budget-2026-12-E01.qstx"), QStringLiteral("qstx"));
    const QString second = CreateNamedTempFile(QStringLiteral("budget-2026-12-E01.qstx"), QStringLiteral("qstx"));
    qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.fileName(), QStringLiteral("budget-2026-12-E01.qstx"));
        // The path has two levels below the root: the private folder, then a "~" folder made for
        // this one file. That is how two documents can carry the same name at once.
        EXPECT_EQ(QFileInfo(info.absolutePath()).absolutePath(), Folder());
        EXPECT_TRUE(QFileInfo(info.absolutePath()).fileName().startsWith(u'~')) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(ModeOf(info.absolutePath()), 0700u);
    }
    // Removal takes the file and the folder made for it, and must leave the second document of the
    // same name alone.
    RemoveNamedTempFile(first);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(TempFiles, FolderThatIsALinkIsRefused)
{
    // The target is an ordinary empty folder of the same user, so only the link can cause the
    // refusal. It is checked again at the end to show that nothing was written through the link.
    ASSERT_TRUE(QDir().mkdir(root.path() + "/elsewhere"));
    ASSERT_TRUE(QFile::link(root.path() + "/elsewhere", Folder()));
    try {
        CreateTempFileName(Folder());
        FAIL() << "a linked folder was used";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("is not a folder")) << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(root.path() + "/elsewhere").isEmpty());
}

TEST_F(TempFiles, FolderOfAnotherUserIsRefused)
{
    QString foreign;
    // Root can give a folder to another owner and does so here. Other users cannot, so they try a
    // folder that is already root's.
    if (geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(Folder()));
        ASSERT_EQ(::chown(QFile::encodeName(Folder()).constData(), 65534, 65534), 0);
        foreign = Folder();
    } else {
        foreign = "/";   // owned by root
    }
    try {
        CreateTempFileName(foreign);
        FAIL() << "a folder of another user was used";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("belongs to another user")) << e.Message().toStdString();
    }
}

TEST_F(TempFiles, ResourceWrittenToANewFile)
{
    const QString name = ExtractResourceToTempFile(":/test/resource.bin", Folder());
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The length is passed because the text contains a zero byte, which would otherwise end it: 8
    // + 1 + 6 = 15 bytes.
    EXPECT_EQ(file.readAll(), QByteArray("embedded\0bytes\n", 15));
    EXPECT_THROW(ExtractResourceToTempFile(":/test/missing.bin", Folder()), Exception);
    // Still one file: the failed extraction above must not leave an empty one behind.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 1);
}

TEST(MemoryInfo, FiguresFromProcTexts)
{
    qint64 total = -1;
    double rss = -1;
    double peak = -1;
    EXPECT_TRUE(MemoryInfoFrom("MemTotal:       16315580 kB\nMemFree: 1 kB\n", "Name:\tx\nVmHWM:\t  20480 kB\nVmRSS:\t 10752 kB\n",
                               total, rss, peak));
    // The kB figures are divided by 1024. The total is a whole number, 16315580 / 1024 = 15933.2
    // giving 15933, while the process figures keep their fraction: 10752 / 1024 = 10.5.
    EXPECT_EQ(total, 15933);
    EXPECT_DOUBLE_EQ(rss, 10.5);
    EXPECT_DOUBLE_EQ(peak, 20.0);
    // VmHWM is missing, so the result is false and both process figures become 0, even though
    // VmRSS was there. The total is still filled in, 2048 / 1024 = 2.
    EXPECT_FALSE(MemoryInfoFrom("MemTotal: 2048 kB\n", "VmRSS: 10 kB\n", total, rss, peak));
    EXPECT_EQ(total, 2);
    EXPECT_EQ(rss, 0);
    EXPECT_EQ(peak, 0);
    EXPECT_TRUE(GetMemoryInfo(total, rss, peak));
    EXPECT_GT(total, 0);
    EXPECT_GT(rss, 0);
    EXPECT_GE(peak, rss);
}

// Writes the offset at byte 60 with the lowest byte first, and the signature at that offset if its
// four bytes fit. The size must be at least 64, as bytes 60 to 63 are written unchecked.
QByteArray PEImage(quint32 offset, qsizetype size)
{
    QByteArray bytes(size, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i)
        bytes[60 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
    // The sum is taken in 64 bits: in 32 bits 0xFFFFFFFF + 4 would wrap to 3, pass the test and
    // place the signature at a wild offset.
    if (quint64(offset) + 4 <= quint64(size))
        bytes.replace(offset, 4, QByteArray("PE\0\0", 4));
    return bytes;
}

// Starts the check at position 5, or at the end of shorter data, so the checks must look at the
// beginning by themselves and then return to where they were. The array is taken by value because
// QBuffer works on a caller's array that it can modify.
bool CheckPE(QByteArray bytes, bool executable = false)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 start = qMin<qint64>(5, bytes.size());
    buffer.seek(start);
    const bool result = executable ? IsExecutableStream(buffer) : IsPEImageStream(buffer);
    EXPECT_EQ(buffer.pos(), start);
    return result;
}

TEST(ExecutableFiles, WindowsImages)
{
    EXPECT_TRUE(CheckPE(PEImage(64, 128)));
    // The signature fills bytes 64 to 67, so 69 bytes leave one byte behind it, which is the least
    // that is accepted.
    EXPECT_TRUE(CheckPE(PEImage(64, 69)));
    EXPECT_FALSE(CheckPE(PEImage(64, 68)));            // signature ends the stream
    // The offset field starts at byte 60, so none of it is left to read.
    EXPECT_FALSE(CheckPE(PEImage(64, 128).left(60)));   // exactly 60 bytes
    EXPECT_FALSE(CheckPE(PEImage(0xFFFFFFFFu, 128)));  // offset far beyond the end
    // Adding 4 to this offset in 32 bits would give 2, which lies inside the stream, so the bounds
    // test needs wider arithmetic.
    EXPECT_FALSE(CheckPE(PEImage(0xFFFFFFFEu, 128)));
    QByteArray notMZ = PEImage(64, 128);
    notMZ[0] = 'N';
    EXPECT_FALSE(CheckPE(notMZ));
    QByteArray badSignature = PEImage(64, 128);
    // Byte 66 is the third of the signature and must be zero; the letters "PE" alone are not
    // enough.
    badSignature[66] = 'X';
    EXPECT_FALSE(CheckPE(badSignature));
}

TEST(ExecutableFiles, OtherExecutableContent)
{
    EXPECT_TRUE(CheckPE(PEImage(64, 128), true));
    // The literal is split after \x7f because E is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_TRUE(CheckPE(QByteArray("\x7f" "ELF\x02\x01\x01", 7), true));
    EXPECT_TRUE(CheckPE("#!/bin/sh\necho\n", true));
    EXPECT_FALSE(CheckPE("%PDF-1.4\n", true));
    EXPECT_FALSE(CheckPE("", true));
}

TEST(ExecutableFiles, OpenSSLLibrariesNeedBothFiles)
{
    QTemporaryDir dir;
    EXPECT_FALSE(OpenSSLLibrariesPresent(dir.path()));
    // Empty files are enough to change the answer, so the check looks at names and not at content.
    // One library alone still gives false.
    QFile ssl(dir.path() + '/' + SslLibraryFileName());
    ASSERT_TRUE(ssl.open(QIODevice::WriteOnly));
    ssl.close();
    EXPECT_FALSE(OpenSSLLibrariesPresent(dir.path()));
    QFile crypto(dir.path() + '/' + CryptoLibraryFileName());
    ASSERT_TRUE(crypto.open(QIODevice::WriteOnly));
    crypto.close();
    EXPECT_TRUE(OpenSSLLibrariesPresent(dir.path()));
    EXPECT_TRUE(OpenSSLLibrariesPresent());
}

TEST(GraphicClass, ByLowerCaseExtension)
{
    // Case is ignored but the leading dot is required, so "png" gives None. A known image type
    // without a class of its own, such as ".gif", gives None as well.
    const struct {
        const char* Extension;
        TGraphicClass Class;
    } cases[] = {
        {".JPG", TGraphicClass::JPEG},    {".jpeg", TGraphicClass::JPEG},   {".Bmp", TGraphicClass::Bitmap},
        {".ico", TGraphicClass::Icon},    {".EMF", TGraphicClass::Metafile}, {".wmf", TGraphicClass::Metafile},
        {".png", TGraphicClass::PNG},     {".gif", TGraphicClass::None},    {"png", TGraphicClass::None},
        {"", TGraphicClass::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GraphicClassFromExtension(c.Extension), c.Class) << c.Extension;
}

TEST(SystemIconIndex, OneIndexPerFileTypeFromTheNameAlone)
{
    // The file does not exist, so the index can come only from the name. Folder, base name and
    // case of the extension must not matter.
    const int pdf = GetSystemIconIndex("/nowhere/report.pdf");
    EXPECT_EQ(GetSystemIconIndex("other.PDF"), pdf);
    EXPECT_NE(GetSystemIconIndex("notes.txt"), pdf);
    EXPECT_EQ(SystemIconTypeName(pdf), "application/pdf");
    EXPECT_EQ(SystemIconThemeName(pdf), "application-pdf");
    // Index 0 serves names that have no extension. An index outside the table, such as -1 below,
    // gives the general binary type instead of failing.
    EXPECT_EQ(GetSystemIconIndex("no-extension"), 0);
    EXPECT_EQ(SystemIconTypeName(-1), "application/octet-stream");
}

} // namespace
