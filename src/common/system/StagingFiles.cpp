#include "common/system/StagingFiles.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A save holds the lock for milliseconds; a holder that keeps it longer is
// stuck, and the caller goes on without the lock.
constexpr int kLockAttempts = 100;
constexpr std::chrono::milliseconds kLockPause{10};

bool TakeLock(int fd)
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        std::this_thread::sleep_for(kLockPause);
    }
    return false;
}

} // namespace

TStagingFolder::TStagingFolder(const QString& folder, bool followLink)
{
    if (folder.isEmpty())
        return;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    m_fd = ::open(QFile::encodeName(folder).constData(), flags);
    if (m_fd < 0)
        return;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || st.st_uid != ::geteuid())
        return;
    m_locked = TakeLock(m_fd);
}

TStagingFolder::~TStagingFolder()
{
    // Closing the folder releases its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

int TStagingFolder::RemoveLeftovers(const QRegularExpression& pattern) const
{
    if (!m_locked)
        return 0;
    // The listing gets its own descriptor: closedir closes the one it is given.
    const int listingFd = ::dup(m_fd);
    if (listingFd < 0)
        return 0;
    DIR* dir = ::fdopendir(listingFd);
    if (!dir) {
        ::close(listingFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!pattern.match(name).hasMatch())
            continue;
        // Relative to the open folder and without following a link, so that
        // only this folder's own entries are ever looked at or removed.
        struct stat st {};
        if (::fstatat(m_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        if (::unlinkat(m_fd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

QString TStagingFolder::UniquePart()
{
    return QStringLiteral("[A-Za-z0-9]{6}");
}

QRegularExpression TStagingFolder::ReplacementsOf(const QString& fileName)
{
    return QRegularExpression(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(fileName) + QStringLiteral("\\.") + UniquePart()));
}
