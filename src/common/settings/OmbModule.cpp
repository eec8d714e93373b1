/*
 * Keeps a module's settings as a list of key objects and moves their values to and from a settings
 * store, with the log, lock files and window placements built beside them. The constructor fixes
 * the folders, store and locks but registers no setting, since a derived module's RegisterKeys
 * cannot be reached from there. LoadKeys must therefore run before GetKeyValue, SetKeyValue or the
 * window methods, which raise on a name not yet registered. One recursive mutex guards the key
 * list and the cached new-version answer.
 */
#include "common/settings/OmbModule.h"

#include "common/base/HxException.h"
#include "common/settings/EmbeddedImage.h"
#include "common/settings/FileSettingsStore.h"
#include "common/settings/LogWriter.h"
#include "common/settings/SettingValueCipher.h"
#include "common/settings/VersionInfo.h"

#include <QFile>
#include <QMutexLocker>

#include <cstring>
#include <unistd.h>

namespace {

// Read and written straight through the store; RegisterKeys does not register it, so it is no
// setting of its own.
const QString kVersionValueName = QStringLiteral("HXVersion");

} // namespace

// The pixels of resources/Logo.png, decoded at build time.
extern const TEmbeddedImage kLogoPixels;

// Filled by position in the order Top, Left, Height, Width, Maximized. All five are plain strings,
// so a swapped pair would still compile. Each must match a name in RegisterKeys exactly, or
// restoring and saving raise.
const TOmbModule::TPlacementNames TOmbModule::kMainPlacement{"HXMainTop", "HXMainLeft", "HXMainHeight",
                                                             "HXMainWidth", "HXMainMaximized"};
const TOmbModule::TPlacementNames TOmbModule::kSecondPlacement{
    "HXSecondMainTop", "HXSecondMainLeft", "HXSecondMainHeight", "HXSecondMainWidth", "HXSecondMainMaximized"};

// The steps depend on each other: the log and lock names are built from the temporary folder, so
// that comes first, and the lock files come last.
TOmbModule::TOmbModule(QString moduleName, const TPlatformFolders& folders, std::shared_ptr<ISettingsStore> store)
    : m_moduleName(std::move(moduleName)), m_store(std::move(store))
{
    const QString temp = PrivateTempFolderPath(folders);
    // On failure m_tempFolder stays empty, and the log and lock names derived from it are then
    // empty too.
    if (EnsurePrivateFolder(temp))
        m_tempFolder = temp + u'/';
    m_appDataFolder = folders.DataHome;
    m_localAppDataFolder = folders.DataHome;
    // A store passed in is used as it is. The clean-up belongs to the file store alone, so it is
    // done before the pointer is held as the general interface.
    if (!m_store) {
        auto fileStore = std::make_shared<TFileSettingsStore>(TFileSettingsStore::UserFileIn(folders.ConfigHome),
                                                              TFileSettingsStore::MachineFileIn(folders.MachineConfigDir));
        fileStore->RemoveStagingFiles();
        m_store = std::move(fileStore);
    }
    // Without a temporary folder there is no lock to ask about, so this counts as the only
    // instance, and DeleteLogFile then stops at the empty name.
    if (!AnotherInstanceRuns())
        DeleteLogFile();
    m_versionText = GetVersionText(true);
    CreateLockFiles();
}

// Members go in reverse order of declaration, so the lock file objects are destroyed first, before
// the keys and the store.
TOmbModule::~TOmbModule() = default;

// The log is shared by every instance of the user: one started while another
// runs (a questionnaire opened from the desktop) appends to the running one's
// log instead of wiping it. Asked before this instance takes its own locks.
bool TOmbModule::AnotherInstanceRuns() const
{
    const QStringList locks = LockFileNames();
    // Asking about the first file is enough, because CreateLockFiles makes both for every
    // instance.
    return !locks.isEmpty() && TNamedLockFile::IsLockedByAnyone(locks.front());
}

// Each run starts a new log. unlink also removes a symbolic link put in the
// log's place; a real folder of that name stays, and logging then fails.
void TOmbModule::DeleteLogFile() const
{
    const QString name = GetLogFileName();
    if (!name.isEmpty())
        ::unlink(QFile::encodeName(name).constData());
}

// The objects are kept in m_lockFiles so that they live as long as the module.
void TOmbModule::CreateLockFiles()
{
    for (const QString& path : LockFileNames())
        m_lockFiles.push_back(std::make_unique<TNamedLockFile>(path));
}

// For a folder "/tmp/x/" and the module name "HXClient" this gives "/tmp/x/OmbrelHXClient.lock"
// and "/tmp/x/Global-OmbrelHXClient.lock". The order matters, as AnotherInstanceRuns asks about
// the first. The names use m_moduleName, so overriding GetModuleName does not change them.
QStringList TOmbModule::LockFileNames() const
{
    if (m_tempFolder.isEmpty())
        return {};
    return {m_tempFolder + QStringLiteral("Ombrel") + m_moduleName + QStringLiteral(".lock"),
            m_tempFolder + QStringLiteral("Global-Ombrel") + m_moduleName + QStringLiteral(".lock")};
}

QString TOmbModule::GetLogFileName() const
{
    if (m_tempFolder.isEmpty())
        return QString();
    return m_tempFolder + GetModuleName() + QStringLiteral(".log");
}

QString TOmbModule::GetRegistryPath() const
{
    return QStringLiteral("Software\\Ombrel\\") + GetModuleName();
}

// LoadKeys calls this with an empty list. A height or width of -1 means that no size has been
// saved yet, and RestoreWindow then leaves the bounds alone.
void TOmbModule::RegisterKeys()
{
    RegisterKey(QStringLiteral("HXMainTop"), okInteger, 50);
    RegisterKey(QStringLiteral("HXMainLeft"), okInteger, 50);
    RegisterKey(QStringLiteral("HXMainHeight"), okInteger, -1);
    RegisterKey(QStringLiteral("HXMainWidth"), okInteger, -1);
    RegisterKey(QStringLiteral("HXMainMaximized"), okInteger, 1);
    RegisterKey(QStringLiteral("HXSecondMainTop"), okInteger, 50);
    RegisterKey(QStringLiteral("HXSecondMainLeft"), okInteger, 50);
    RegisterKey(QStringLiteral("HXSecondMainHeight"), okInteger, -1);
    RegisterKey(QStringLiteral("HXSecondMainWidth"), okInteger, -1);
    RegisterKey(QStringLiteral("HXSecondMainMaximized"), okInteger, 1);
    // From here on the built-in default gives way to a value in the machine hive.
    RegisterMachineDefaultKey(QStringLiteral("IHMLanguage"), okInteger, 0);
    RegisterMachineDefaultKey(QStringLiteral("ProxyMode"), okInteger, 1);
    RegisterMachineDefaultKey(QStringLiteral("ProxyServer"), okString, QString());
    RegisterMachineDefaultKey(QStringLiteral("ProxyPort"), okString, QString());
}

// Every key gets the user scope; the machine hive serves only to supply defaults. Duplicates are
// not refused, but FindKey returns the first match, so a derived module cannot replace a base
// setting by registering its name again.
void TOmbModule::RegisterKey(const QString& name, unsigned char kind, const QVariant& defaultValue, bool enciphered)
{
    QMutexLocker locker(&m_lock);
    m_keys.push_back(std::make_unique<TOmbKey>(this, name, osUser, kind, defaultValue, enciphered));
}

// Looks for a replacement default in the machine hive, then registers an ordinary user setting
// with it. With ProxyMode stored there as 0, the default becomes 0 instead of 1, and a value in
// the user's hive still wins when the key is loaded. A float kind is not looked up and keeps the
// default passed in.
void TOmbModule::RegisterMachineDefaultKey(const QString& name, unsigned char kind, const QVariant& defaultValue,
                                           bool enciphered)
{
    QVariant value = defaultValue;
    if (kind == okInteger) {
        qint32 v = 0;
        if (ReadInteger(osMachine, name, v))
            value = v;
    } else if (kind == okString) {
        QString v;
        // ReadString also succeeds with an empty text when the key exists but the value does not,
        // so an empty result must not displace the default. An enciphered text is deciphered here
        // because the key takes its default in plain form.
        if (ReadString(osMachine, name, v) && !v.isEmpty())
            value = enciphered ? DecipherSettingText(v) : v;
    }
    RegisterKey(name, kind, value, enciphered);
}

void TOmbModule::LoadKeys()
{
    QMutexLocker locker(&m_lock);
    // Destroys the old key objects, so no pointer from FindKey may outlive the lock. The defaults
    // from the machine hive are read again as well.
    m_keys.clear();
    // RegisterKey takes m_lock again on this same thread, which is why the mutex has to be
    // recursive.
    RegisterKeys();
    for (const auto& key : m_keys)
        key->Load();
}

QStringList TOmbModule::KeyNames() const
{
    QMutexLocker locker(&m_lock);
    QStringList names;
    for (const auto& key : m_keys)
        names << key->Name();
    return names;
}

// Takes no lock itself: the caller must hold m_lock for the search and for as long as it uses the
// pointer.
TOmbKey* TOmbModule::FindKey(const QString& name)
{
    for (const auto& key : m_keys) {
        if (key->Name() == name)
            return key.get();
    }
    return nullptr;
}

QVariant TOmbModule::GetKeyValue(const QString& name)
{
    QMutexLocker locker(&m_lock);
    TOmbKey* key = FindKey(name);
    if (!key)
        throw Exception(Format("TOmbModule.GetKeyValue: Key \"%s\" non trouvée", name));
    // Because of this reload, a value that SetKeyValue could not store does not linger: the next
    // read gives what the store holds, or the default.
    key->Load();
    return key->Value();
}

void TOmbModule::SetKeyValue(const QString& name, const QVariant& value)
{
    QMutexLocker locker(&m_lock);
    TOmbKey* key = FindKey(name);
    if (!key)
        throw Exception(Format("TOmbModule.SetKeyValue: Clé \"%s\" non trouvée", name));
    // Conversion comes first, so a value that cannot be converted raises before anything is
    // stored.
    key->SetValue(value);
    key->Store();
}

// An empty text counts as absent, so a caller falls back to its built-in value in both cases.
std::optional<QString> TOmbModule::MachineWideText(const QString& name)
{
    const auto text = m_store->ReadString(TSettingsHive::Machine, GetRegistryPath(), name);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

TSettingsHive TOmbModule::HiveOf(unsigned char scope) const
{
    return scope == osMachine ? TSettingsHive::Machine : TSettingsHive::User;
}

bool TOmbModule::ReadString(unsigned char scope, const QString& name, QString& value)
{
    const TSettingsHive hive = HiveOf(scope);
    const auto stored = m_store->ReadValue(hive, GetRegistryPath(), name);
    // A missing value clears the output and succeeds if the key exists, whereas a value of another
    // type fails below and leaves the output untouched.
    if (!stored) {
        value.clear();
        return m_store->KeyExists(hive, GetRegistryPath());
    }
    if (stored->Type != TSettingType::String)
        return false;
    value = stored->Text;
    return true;
}

// On failure the output keeps what the caller put in it.
bool TOmbModule::ReadInteger(unsigned char scope, const QString& name, qint32& value)
{
    const auto stored = m_store->ReadInteger(HiveOf(scope), GetRegistryPath(), name);
    if (!stored)
        return false;
    value = *stored;
    return true;
}

bool TOmbModule::ReadFloat(unsigned char scope, const QString& name, double& value)
{
    const auto stored = m_store->ReadBinary(HiveOf(scope), GetRegistryPath(), name);
    // The size check keeps the copy below from reading past the end of a value of another length.
    if (!stored || stored->size() != static_cast<qsizetype>(sizeof(double)))
        return false;
    std::memcpy(&value, stored->constData(), sizeof(double));
    return true;
}

bool TOmbModule::WriteString(const QString& name, const QString& value)
{
    return m_store->WriteString(GetRegistryPath(), name, value);
}

bool TOmbModule::WriteInteger(const QString& name, qint32 value)
{
    return m_store->WriteInteger(GetRegistryPath(), name, value);
}

// The store has no float type, so the raw bytes of the double are kept as a binary value in the
// machine's own byte order, and ReadFloat takes them back the same way.
bool TOmbModule::WriteFloat(const QString& name, double value)
{
    QByteArray bytes(sizeof(double), '\0');
    std::memcpy(bytes.data(), &value, sizeof(double));
    return m_store->WriteBinary(GetRegistryPath(), name, bytes);
}

// Any difference counts, an older version or a missing value included. The first call also records
// the current version, so a second comparison would say false; the cached answer prevents that. If
// the write fails, the next run reports a new version again.
bool TOmbModule::IsNewVersion()
{
    QMutexLocker locker(&m_lock);
    if (m_isNewVersion)
        return *m_isNewVersion;
    const QString current = GetVersionText(true);
    const auto stored = m_store->ReadString(TSettingsHive::User, GetRegistryPath(), kVersionValueName);
    m_isNewVersion = !stored || *stored != current;
    if (*m_isNewVersion)
        WriteString(kVersionValueName, current);
    return *m_isNewVersion;
}

// The bounds are set before maximising, so that a window already maximised is not moved. When a
// size is asked for and either dimension is negative, neither size nor position is applied.
void TOmbModule::RestoreWindow(IWindowPlacementTarget& window, bool withSize, const TPlacementNames& names)
{
    const int top = GetKeyValue(QString::fromLatin1(names.Top)).toInt();
    const int left = GetKeyValue(QString::fromLatin1(names.Left)).toInt();
    if (!withSize) {
        window.MoveTo(left, top);
    } else {
        const int width = GetKeyValue(QString::fromLatin1(names.Width)).toInt();
        const int height = GetKeyValue(QString::fromLatin1(names.Height)).toInt();
        if (width >= 0 && height >= 0)
            window.SetBounds(left, top, width, height);
    }
    if (GetKeyValue(QString::fromLatin1(names.Maximized)).toInt() != 0)
        window.ShowMaximized();
}

void TOmbModule::SaveWindow(const IWindowPlacementTarget& window, bool withSize, const TPlacementNames& names)
{
    // The normal geometry is saved even for a maximised window, so the bounds it returns to are
    // kept rather than those of the full screen.
    const QRect normal = window.NormalGeometry();
    SetKeyValue(QString::fromLatin1(names.Maximized), window.IsMaximized() ? 1 : 0);
    SetKeyValue(QString::fromLatin1(names.Top), normal.top());
    SetKeyValue(QString::fromLatin1(names.Left), normal.left());
    // Leaves any size saved earlier as it was.
    if (!withSize)
        return;
    SetKeyValue(QString::fromLatin1(names.Width), normal.width());
    SetKeyValue(QString::fromLatin1(names.Height), normal.height());
}

void TOmbModule::RestoreMainWindow(IWindowPlacementTarget& window, bool withSize)
{
    RestoreWindow(window, withSize, kMainPlacement);
}

void TOmbModule::SaveMainWindow(const IWindowPlacementTarget& window, bool withSize)
{
    SaveWindow(window, withSize, kMainPlacement);
}

void TOmbModule::RestoreSecondWindow(IWindowPlacementTarget& window, bool withSize)
{
    RestoreWindow(window, withSize, kSecondPlacement);
}

void TOmbModule::SaveSecondWindow(const IWindowPlacementTarget& window, bool withSize)
{
    SaveWindow(window, withSize, kSecondPlacement);
}

void TOmbModule::LoadLogo(QImage& image) const
{
    // Reset first, so a caller without a logo gets a null image and not its old content.
    image = QImage();
    if (!UseLogo())
        return;
    // Decoding the PNG cost the splash more than everything else it does.
    image = kLogoPixels.Image();
}

// LogFmt ends here too, so overriding this method redirects both. The title joins name and
// version, as in "HXClient 1.2".
void TOmbModule::Log(unsigned char level, const QString& text)
{
    const QString title = GetModuleName() + u' ' + m_versionText;
    AppendLogLine(level, GetLogFileName(), text, title, true);
}
