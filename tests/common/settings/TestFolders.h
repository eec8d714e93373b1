#pragma once
// Private roots for one test: configuration, machine configuration, data and
// runtime folders under one temporary folder.

#include "common/system/PlatformFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <csignal>

struct TTestFolders {
    QTemporaryDir Root;
    TPlatformFolders Folders;

    TTestFolders()
    {
        Folders.ConfigHome = Root.path() + "/config";
        Folders.DataHome = Root.path() + "/data";
        Folders.MachineConfigDir = Root.path() + "/etc";
        Folders.CommonDataDir = Root.path() + "/var";
        Folders.RuntimeDir = Root.path() + "/run";
        Folders.TempDir = Root.path() + "/tmp";
        QDir().mkpath(Folders.RuntimeDir);
    }
};

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Makes every file write beyond `bytes` fail (EFBIG) while it lives: a write
// failure that even the super-user meets.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
};
