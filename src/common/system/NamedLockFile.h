#pragma once
// The per-user stand-in for a named mutex: a lock file held open, with a shared
// lock, for as long as the object lives. Other processes of the user can see
// that the program runs; a second instance is not stopped by it.

#include <QString>

class TNamedLockFile {
public:
    // Opens (creating it with mode 0600) `path` and takes a shared lock. A failure
    // is silent: IsHeld() then answers false.
    explicit TNamedLockFile(const QString& path);
    ~TNamedLockFile();
    TNamedLockFile(const TNamedLockFile&) = delete;
    TNamedLockFile& operator=(const TNamedLockFile&) = delete;

    bool IsHeld() const { return m_fd >= 0; }
    const QString& Path() const { return m_path; }

    // True when some process holds a lock on `path` (tries an exclusive lock).
    static bool IsLockedByAnyone(const QString& path);

private:
    QString m_path;
    int m_fd = -1;
};
