/*
 * Marks a running program by a shared flock that lives as long as its open descriptor, and detects
 * such marks by trying for an exclusive lock, which any shared holder blocks.
 */
#include "common/system/NamedLockFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int OpenLockFile(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

} // namespace

TNamedLockFile::TNamedLockFile(const QString& path) : m_path(path)
{
    if (path.isEmpty())
        return;
    m_fd = OpenLockFile(path);
    if (m_fd < 0)
        return;
    // Shared locks coexist, so several instances can hold the file; LOCK_NB makes a conflict fail
    // at once instead of waiting.
    if (::flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

TNamedLockFile::~TNamedLockFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TNamedLockFile::IsLockedByAnyone(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}
