/*
 * Works out folder paths from the environment and, separately, makes a folder private to the
 * current user. The paths are only text: nothing is created until EnsurePrivateFolder() is called.
 * That function creates first and checks afterwards, so a folder that already existed passes the
 * same tests as a new one.
 */
#include "common/system/PlatformFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// XDG asks to ignore a variable that is empty or not an absolute path.
QString AbsoluteEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    // An unusable value comes back empty, which lets the callers treat it like an unset variable
    // and choose their fallback.
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return QString();
    return QDir::cleanPath(value);
}

QString HomeFolder()
{
    const QString home = AbsoluteEnv("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

QString Fallback(const QString& value, const QString& otherwise)
{
    return value.isEmpty() ? otherwise : value;
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

TPlatformFolders TPlatformFolders::FromEnvironment()
{
    TPlatformFolders f;
    f.ConfigHome = Fallback(AbsoluteEnv("XDG_CONFIG_HOME"), HomeFolder() + QStringLiteral("/.config"));
    f.DataHome = Fallback(AbsoluteEnv("XDG_DATA_HOME"), HomeFolder() + QStringLiteral("/.local/share"));
    f.MachineConfigDir = QStringLiteral("/etc/xdg");
    f.CommonDataDir = QStringLiteral("/var/lib");
    f.RuntimeDir = AbsoluteEnv("XDG_RUNTIME_DIR");
    f.TempDir = Fallback(AbsoluteEnv("TMPDIR"), QStringLiteral("/tmp"));
    return f;
}

QString PrivateTempFolderPath(const TPlatformFolders& folders)
{
    if (!folders.RuntimeDir.isEmpty())
        return folders.RuntimeDir + QStringLiteral("/Ombrel");
    if (folders.TempDir.isEmpty())
        return QString();
    // The temporary folder may be shared between users, so the user id keeps their folders apart:
    // user 1000 gets /tmp/Ombrel-1000 when TempDir is /tmp.
    return folders.TempDir + QStringLiteral("/Ombrel-") + QString::number(geteuid());
}

bool EnsurePrivateFolder(const QString& path, QString* error, bool followLink)
{
    if (path.isEmpty()) {
        SetError(error, QStringLiteral("no folder"));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        SetError(error, QStringLiteral("cannot create ") + parent);
        return false;
    }
    // Mode 0700 is given at creation, so the folder is not open to others even for a moment.
    // EEXIST is no failure yet: what exists may be a usable folder, and the checks below decide.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        SetError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st {};
    // lstat describes a link itself, so the type test below refuses it; stat describes the link's
    // target, which must then pass the same tests.
    const int statResult = followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (statResult != 0) {
        SetError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        SetError(error, path + QStringLiteral(" is not a folder"));
        return false;
    }
    // Tested before the mode is changed, since a process running as root could otherwise alter
    // another user's folder.
    if (st.st_uid != geteuid()) {
        SetError(error, path + QStringLiteral(" belongs to another user"));
        return false;
    }
    // The mask includes the setuid, setgid and sticky bits, so 01700 is corrected just as 0755 is.
    if ((st.st_mode & 07777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        SetError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}
