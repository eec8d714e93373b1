#include "common/system/AtomicFile.h"

#include "common/system/FileNames.h"
#include "common/system/StagingFiles.h"
#include "common/system/SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (disk full, file size limit) shows in
    // write()'s result instead of being lost in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {

// A write names its file at most for the moment between its link and its
// rename; a write cut short there leaves a complete copy under this name
// beside the file, hidden and unlike any name of the user's own, which the
// next write of the same file removes.
const QString kStagingSuffix = QStringLiteral(".hxsave");

// The part of the staging name that stands for the file: its name, cut
// between characters to leave room for what the staging name adds, so that
// the copy of a file whose name takes nearly all a name may take can be made.
// Two names alike in their first 240 bytes share it: a leftover of either is
// removed by a write of the other, a copy of a write that never ended.
QString StagingStem(const QString& folder, const QString& baseName)
{
    const qsizetype added = EncodedFileNameSize(QStringLiteral("..AbCdEf") + kStagingSuffix);
    return EncodedFileNameStart(baseName, std::max<qsizetype>(FileNameBytesIn(folder) - added, 1));
}

QString StagingName(const QString& folder, const QString& baseName)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString unique;
    for (int i = 0; i < 6; ++i)
        unique += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return folder + QStringLiteral("/.") + StagingStem(folder, baseName) + u'.' + unique + kStagingSuffix;
}

QRegularExpression StagingNamesOf(const QString& folder, const QString& baseName)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(
        QStringLiteral("\\.") + QRegularExpression::escape(StagingStem(folder, baseName)) + QStringLiteral("\\.")
        + TStagingFolder::UniquePart() + QRegularExpression::escape(kStagingSuffix)));
}

// Where a write of `fileName` lands: a link is followed to the file it names,
// so that the link stays.
QString WrittenPath(const QString& fileName)
{
    QFileInfo info(fileName);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? fileName : info.absoluteFilePath();
}

bool WriteWhole(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}

// An open file without a name in `folder` (-1 when the file system has
// none): a write cut short before it is named leaves nothing behind.
int OpenUnnamed(const QByteArray& folder)
{
    return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool UnnamedUnsupported(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The file's bytes in an unnamed file given the name `target` when there is
// no file there yet, else a staging name renamed over it; `named` says
// whether the file `fd` has the staging name `staging` already (the file
// system has no unnamed files).
bool PutInPlace(int fd, bool named, const QString& staging, const QString& target)
{
    const QByteArray stagingPath = QFile::encodeName(staging);
    const QByteArray targetPath = QFile::encodeName(target);
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, targetPath.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST
            || ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, stagingPath.constData(), AT_SYMLINK_FOLLOW) != 0)
            return false;
    }
    if (std::rename(stagingPath.constData(), targetPath.constData()) == 0)
        return true;
    const int error = errno;
    ::unlink(stagingPath.constData());
    errno = error;
    return false;
}

} // namespace

bool WriteDocumentAtomically(const QString& path, const QByteArray& bytes, QString* reason)
{
    return WriteDocumentAtomically(path, [&bytes](int fd) { return WriteWhole(fd, bytes); }, reason);
}

bool WriteDocumentAtomically(const QString& path, const std::function<bool(int fd)>& write, QString* reason)
{
    const QString target = WrittenPath(path);
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    // Held until the file is in place: another write's clean-up must not take
    // this write's staging copy for a leftover.
    const TStagingFolder staging(folder, true);
    staging.RemoveLeftovers(StagingNamesOf(folder, info.fileName()));

    const QByteArray folderPath = QFile::encodeName(folder);
    const QString stagingName = StagingName(folder, info.fileName());
    struct stat old {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    bool named = false;
    int fd = OpenUnnamed(folderPath);
    if (fd < 0 && UnnamedUnsupported(errno)) {
        named = true;
        fd = ::open(QFile::encodeName(stagingName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    bool ok = fd >= 0;
    // A replaced file keeps its permissions.
    ok = ok && (!replacing || ::fchmod(fd, old.st_mode & 0777) == 0);
    int error = errno;
    bool written = false;
    if (ok) {
        errno = 0;
        // A writer that throws (a cancelled export) leaves nothing either.
        try {
            written = write(fd);
        } catch (...) {
            ::close(fd);
            if (named)
                ::unlink(QFile::encodeName(stagingName).constData());
            throw;
        }
        error = errno;
        ok = written;
        if (ok && ::fsync(fd) != 0) {
            ok = false;
            error = errno;
        }
    }
    if (ok && !PutInPlace(fd, named, stagingName, target)) {
        ok = false;
        error = errno;
    }
    if (fd >= 0)
        ::close(fd);
    if (!ok) {
        if (named)
            ::unlink(QFile::encodeName(stagingName).constData());
        if (reason && error != 0)
            *reason = SystemErrorText(error);
    }
    return ok;
}

