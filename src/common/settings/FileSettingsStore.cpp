/*
 * Keeps settings hives in step with their JSON files. Refresh compares a file's present state with
 * the one recorded at the last load and parses it again only when they differ. Persist replaces
 * the user file and records the state that results, so its own write does not cause a reload.
 */
#include "common/settings/FileSettingsStore.h"

#include "common/system/AtomicFile.h"
#include "common/system/PlatformFolders.h"
#include "common/system/StagingFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// A hive file is small; anything far larger is not ours and is not read.
constexpr qint64 kMaxHiveFileSize = 16 * 1024 * 1024;

} // namespace

TFileSettingsStore::TFileSettingsStore(QString userFile, QString machineFile)
{
    m_user.Path = std::move(userFile);
    m_machine.Path = std::move(machineFile);
}

QString TFileSettingsStore::UserFileIn(const QString& configHome)
{
    return configHome + QStringLiteral("/Ombrel/settings.json");
}

QString TFileSettingsStore::MachineFileIn(const QString& machineConfigDir)
{
    return machineConfigDir + QStringLiteral("/Ombrel/settings.json");
}

TFileSettingsStore::TFileState TFileSettingsStore::Stat(const QString& path)
{
    TFileState s;
    s.Path = path;
    struct stat st {};
    // An empty path, a failed stat and anything but a regular file all give the same absent state,
    // with only Path filled in.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.Exists = true;
    s.Size = st.st_size;
    s.ModifiedNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.Inode = st.st_ino;
    return s;
}

bool TFileSettingsStore::SameFile(const TFileState& a, const TFileState& b)
{
    // Size and time can agree after a quick replacement; the inode can still show that another
    // file has taken the path.
    return a.Exists == b.Exists && a.Size == b.Size && a.ModifiedNs == b.ModifiedNs && a.Inode == b.Inode;
}

// A file that cannot be opened, is too large or does not hold a JSON object gives an empty hive.
// The size is tested before the bytes are read into memory.
TSettingsKey TFileSettingsStore::LoadHive(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxHiveFileSize)
        return TSettingsKey();
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return TSettingsKey();
    return TSettingsKey::FromJson(doc.object());
}

void TFileSettingsStore::Refresh(TSettingsHive hive)
{
    TFileState& state = State(hive);
    // Taken before the file is read: if the file changes in between, the older state is recorded
    // and the next call sees a difference and loads again.
    TFileState now = Stat(state.Path);
    if (state.Loaded && SameFile(state, now))
        return;
    // A file that has gone empties the hive, so its former values do not linger in memory.
    Hive(hive) = now.Exists ? LoadHive(state.Path) : TSettingsKey();
    now.Loaded = true;
    state = now;
}

void TFileSettingsStore::RemoveStagingFiles() const
{
    if (m_user.Path.isEmpty())
        return;
    const QFileInfo user(m_user.Path);
    TStagingFolder(user.absolutePath(), true).RemoveLeftovers(TStagingFolder::ReplacementsOf(user.fileName()));
}

bool TFileSettingsStore::Persist(const TSettingsKey& userHive)
{
    if (m_user.Path.isEmpty())
        return false;
    const QFileInfo user(m_user.Path);
    if (!EnsurePrivateFolder(user.absolutePath(), nullptr, true))
        return false;
    // Held until the new file is in place: another process's clean-up must
    // not take this write's staging copy for a leftover.
    const TStagingFolder folder(user.absolutePath(), true);
    // Must come before the write, while this call has no staging copy of its own that could be
    // removed.
    folder.RemoveLeftovers(TStagingFolder::ReplacementsOf(user.fileName()));
    const QByteArray bytes = QJsonDocument(userHive.ToJson()).toJson(QJsonDocument::Indented);
    if (!WritePrivateFileAtomically(m_user.Path, bytes))
        return false;
    TFileState now = Stat(m_user.Path);
    now.Loaded = true;
    m_user = now;
    return true;
}
