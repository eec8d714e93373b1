#pragma once
// The application module: the program's named settings and the services every
// part of the program shares (working folders, version texts, window
// placements, the lock files standing in for named mutexes, the logo, the log).
// Its settings may be read and written from several threads.

#include "common/base/HxFormat.h"
#include "common/settings/OmbKey.h"
#include "common/settings/SettingsStore.h"
#include "common/settings/WindowPlacement.h"
#include "common/system/NamedLockFile.h"
#include "common/system/PlatformFolders.h"

#include <QImage>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class TOmbModule {
public:
    // `moduleName` names the settings key, the log file and the lock files.
    // Without a store the settings live in the user and machine files under
    // `folders`' configuration roots.
    TOmbModule(QString moduleName, const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store = {});
    virtual ~TOmbModule();
    TOmbModule(const TOmbModule&) = delete;
    TOmbModule& operator=(const TOmbModule&) = delete;

    // Registers the base settings; a derived module calls it first, then adds its own.
    virtual void RegisterKeys();
    virtual QString GetModuleName() const { return m_moduleName; }
    // The client-kind code sent at logon.
    virtual int GetClientCode() const { return -1; }
    virtual bool UseLogo() const { return false; }
    virtual void Log(unsigned char level, const QString& text);
    template <typename... Args>
    void LogFmt(unsigned char level, const QString& format, const Args&... args)
    {
        Log(level, Format(format, args...));
    }

    // Registered settings, by exact (case-sensitive) name. Reading reloads the
    // stored value every time; writing stores it at once. An unknown name raises.
    QVariant GetKeyValue(const QString& name);
    void SetKeyValue(const QString& name, const QVariant& value);
    // Registers the settings afresh and loads each one.
    void LoadKeys();
    // The registered names, in registration order.
    QStringList KeyNames() const;

    // "Software\Ombrel\" and the module name.
    QString GetRegistryPath() const;
    ISettingsStore& Store() { return *m_store; }

    // Primitives at the module's key. Reads at scope 0 use the machine hive,
    // at scope 1 the user's; writes always go to the user's hive. A missing
    // string value reads as the empty text when the key exists.
    bool ReadString(unsigned char scope, const QString& name, QString& value);
    bool ReadInteger(unsigned char scope, const QString& name, qint32& value);
    bool ReadFloat(unsigned char scope, const QString& name, double& value);
    bool WriteString(const QString& name, const QString& value);
    bool WriteInteger(const QString& name, qint32 value);
    bool WriteFloat(const QString& name, double value);

    // The private temporary folder with a trailing "/", empty when none could be
    // made safely; the application-data folders (no trailing "/").
    const QString& TempFolder() const { return m_tempFolder; }
    const QString& AppDataFolder() const { return m_appDataFolder; }
    const QString& LocalAppDataFolder() const { return m_localAppDataFolder; }
    const QString& VersionText() const { return m_versionText; }
    // The module name with ".log" in the temporary folder; empty without one.
    QString GetLogFileName() const;
    // The two lock files ("Ombrel" and "Global-Ombrel" followed by the module name).
    QStringList LockFileNames() const;

    // True in the first run of a new version (the answer of the first call holds
    // for the whole run).
    bool IsNewVersion();

    void RestoreMainWindow(IWindowPlacementTarget& window, bool withSize);
    void SaveMainWindow(const IWindowPlacementTarget& window, bool withSize);
    void RestoreSecondWindow(IWindowPlacementTarget& window, bool withSize);
    void SaveSecondWindow(const IWindowPlacementTarget& window, bool withSize);

    // The 160 x 160 logo when the module uses one; a null image otherwise.
    void LoadLogo(QImage& image) const;

    // A non-empty text value of the module's key in the machine hive: where the
    // built-in keys and pass phrases may be replaced machine-wide.
    std::optional<QString> MachineWideText(const QString& name);

protected:
    void RegisterKey(const QString& name, unsigned char kind, const QVariant& defaultValue, bool enciphered = false);
    // The default is the machine hive's value when there is one.
    void RegisterMachineDefaultKey(const QString& name, unsigned char kind, const QVariant& defaultValue,
                                   bool enciphered = false);

private:
    struct TPlacementNames {
        const char* Top;
        const char* Left;
        const char* Height;
        const char* Width;
        const char* Maximized;
    };
    static const TPlacementNames kMainPlacement;
    static const TPlacementNames kSecondPlacement;

    TOmbKey* FindKey(const QString& name);
    TSettingsHive HiveOf(unsigned char scope) const;
    void RestoreWindow(IWindowPlacementTarget& window, bool withSize, const TPlacementNames& names);
    void SaveWindow(const IWindowPlacementTarget& window, bool withSize, const TPlacementNames& names);
    bool AnotherInstanceRuns() const;
    void DeleteLogFile() const;
    void CreateLockFiles();

    QString m_moduleName;
    std::shared_ptr<ISettingsStore> m_store;
    mutable QRecursiveMutex m_lock;
    std::vector<std::unique_ptr<TOmbKey>> m_keys;
    QString m_tempFolder;
    QString m_appDataFolder;
    QString m_localAppDataFolder;
    QString m_versionText;
    std::optional<bool> m_isNewVersion;
    std::vector<std::unique_ptr<TNamedLockFile>> m_lockFiles;
};
