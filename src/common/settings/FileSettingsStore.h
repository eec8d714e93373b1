#pragma once
// The settings store on disk: the user hive in one file (read and written), the
// machine hive in another (read only). A file changed by another process is
// read again at the next call. The user file is replaced atomically, with mode
// 0600 in a folder of mode 0700, so a failed write leaves the old file whole;
// the staging copies that an interrupted write leaves are removed at the next
// write and at start-up (RemoveStagingFiles), and never read.

#include "common/settings/TreeSettingsStore.h"

#include <QDateTime>

class TFileSettingsStore : public TTreeSettingsStore {
public:
    TFileSettingsStore(QString userFile, QString machineFile);

    // $XDG_CONFIG_HOME/Ombrel/settings.json and /etc/xdg/Ombrel/settings.json
    // under the given roots.
    static QString UserFileIn(const QString& configHome);
    static QString MachineFileIn(const QString& machineConfigDir);

    const QString& UserFile() const { return m_user.Path; }
    const QString& MachineFile() const { return m_machine.Path; }

    // Removes what interrupted writes of the user file left beside it.
    void RemoveStagingFiles() const;

protected:
    void Refresh(TSettingsHive hive) override;
    bool Persist(const TSettingsKey& userHive) override;

private:
    struct TFileState {
        QString Path;
        bool Loaded = false;
        bool Exists = false;
        qint64 Size = -1;
        qint64 ModifiedNs = -1;
        quint64 Inode = 0;
    };
    static TFileState Stat(const QString& path);
    static bool SameFile(const TFileState& a, const TFileState& b);
    static TSettingsKey LoadHive(const QString& path);

    TFileState& State(TSettingsHive hive) { return hive == TSettingsHive::Machine ? m_machine : m_user; }

    TFileState m_machine;
    TFileState m_user;
};
