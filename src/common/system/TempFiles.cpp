/*
 * Creates temporary files in folders that EnsurePrivateFolder has accepted, and throws Exception
 * when a step fails. Callers get a path rather than an open file: it is created, closed and later
 * reopened by name. A file has either a random name directly in the folder, or a readable name
 * inside a random subfolder of its own. Resource extraction builds on the first kind.
 */
#include "common/system/TempFiles.h"

#include "common/base/HxException.h"
#include "common/system/PlatformFolders.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

QString PlainSystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void RequirePrivateFolder(const QString& folder)
{
    QString error;
    if (!EnsurePrivateFolder(folder, &error))
        throw Exception(error);
}

} // namespace

QString PrivateTempFolder()
{
    const QString folder = PrivateTempFolderPath(TPlatformFolders::FromEnvironment());
    RequirePrivateFolder(folder);
    return folder;
}

QString CreateTempFileName(const QString& folder)
{
    RequirePrivateFolder(folder);
    // mkstemps replaces the six X in this buffer; its 4 is the length of ".tmp", which must stay
    // at the end.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/~XXXXXX.tmp"));
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600: an existing name is
    // never reused, whoever made it.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        throw Exception(PlainSystemErrorText(errno));
    ::close(fd);
    return QFile::decodeName(pattern);
}

QString CreateTempFileName()
{
    return CreateTempFileName(PrivateTempFolder());
}

QString NamedTempFileName(const QString& name, const QString& extension)
{
    // Both separators count, so "docs/a.pdf" and "C:\docs\a.pdf" each leave "a.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString kept;
    for (const QChar c : name.mid(cut + 1))
        if (c.unicode() >= 32 && c.unicode() != 0x7F)
            kept += c;
    kept = kept.trimmed();
    // Only the last extension goes: "report.v2.docx" with "pdf" becomes "report.v2.pdf".
    const qsizetype dot = kept.lastIndexOf(u'.');
    if (dot >= 0)
        kept.truncate(dot);
    // No hidden file, no "." or "..".
    while (kept.startsWith(u'.'))
        kept.remove(0, 1);
    // Well within the 255 bytes of a file name, in UTF-8.
    kept = kept.left(80).trimmed();
    // ".profile" and "docs/" both end up empty here.
    if (kept.isEmpty())
        kept = QStringLiteral("document");
    return kept + u'.' + extension;
}

QString CreateNamedTempFile(const QString& name, const QString& extension)
{
    QByteArray pattern = QFile::encodeName(PrivateTempFolder() + QStringLiteral("/~XXXXXX"));
    // mkdtemp makes the folder with mode 0700 under a name nobody had.
    if (!::mkdtemp(pattern.data()))
        throw Exception(PlainSystemErrorText(errno));
    // The fresh subfolder lets two files with the same readable name exist side by side.
    const QByteArray path = pattern + '/' + QFile::encodeName(NamedTempFileName(name, extension));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Saved first, because rmdir may change errno.
        const int error = errno;
        ::rmdir(pattern.constData());
        throw Exception(PlainSystemErrorText(error));
    }
    ::close(fd);
    return QFile::decodeName(path);
}

// Meant for paths from CreateNamedTempFile, since the parent folder goes too; rmdir leaves it when
// it still holds anything.
void RemoveNamedTempFile(const QString& path)
{
    QFile::remove(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    ::rmdir(folder.constData());
}

QString ExtractResourceToTempFile(const QString& resourcePath, const QString& folder)
{
    QFile resource(resourcePath);
    if (!resource.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Resource not found: ") + resourcePath);
    // Read before the temporary file is made, so a missing resource leaves nothing behind.
    const QByteArray bytes = resource.readAll();
    const QString name = CreateTempFileName(folder);
    QFile file(name);
    // The flush pushes out buffered bytes, so a full disk shows here instead of at close.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush()) {
        file.close();
        return name;
    }
    // Copied before close, which resets the error string.
    const QString error = file.errorString();
    file.close();
    QFile::remove(name);
    throw Exception(error);
}

QString ExtractResourceToTempFile(const QString& resourcePath)
{
    return ExtractResourceToTempFile(resourcePath, PrivateTempFolder());
}
