/*
 * Lookups read the hive the caller names, while changes go to the user hive alone, through
 * ChangeUserHive. Both paths take m_lock and call Refresh first, so an answer or a change starts
 * from the hive as Refresh left it. A change is made on a copy, handed to Persist, and only then
 * moved into m_user.
 */
#include "common/settings/TreeSettingsStore.h"

#include <QMutexLocker>

// Takes no lock itself: the caller must hold m_lock, and keep it while using the pointer, since a
// later refresh or change may replace the hive behind it.
const TSettingsKey* TTreeSettingsStore::FindKey(TSettingsHive hive, const QString& keyPath)
{
    Refresh(hive);
    return Hive(hive).Find(keyPath);
}

bool TTreeSettingsStore::KeyExists(TSettingsHive hive, const QString& keyPath)
{
    QMutexLocker locker(&m_lock);
    return FindKey(hive, keyPath) != nullptr;
}

std::optional<TSettingValue> TTreeSettingsStore::ReadValue(TSettingsHive hive, const QString& keyPath,
                                                           const QString& name)
{
    QMutexLocker locker(&m_lock);
    const TSettingsKey* key = FindKey(hive, keyPath);
    if (!key)
        return std::nullopt;
    const TSettingValue* value = key->Value(name);
    if (!value)
        return std::nullopt;
    // Copied into the result before the locker lets go, so the caller keeps no pointer into the
    // hive.
    return *value;
}

QStringList TTreeSettingsStore::ValueNames(TSettingsHive hive, const QString& keyPath)
{
    QMutexLocker locker(&m_lock);
    const TSettingsKey* key = FindKey(hive, keyPath);
    return key ? key->ValueNames() : QStringList();
}

QStringList TTreeSettingsStore::SubKeyNames(TSettingsHive hive, const QString& keyPath)
{
    QMutexLocker locker(&m_lock);
    const TSettingsKey* key = FindKey(hive, keyPath);
    return key ? key->SubKeyNames() : QStringList();
}

bool TTreeSettingsStore::ChangeUserHive(const std::function<bool(TSettingsKey&)>& change)
{
    QMutexLocker locker(&m_lock);
    // The whole hive is persisted, so a copy of an outdated one would write old values back over
    // newer ones.
    Refresh(TSettingsHive::User);
    TSettingsKey changed(m_user);
    if (!change(changed))
        return false;
    if (!Persist(changed))
        return false;
    m_user = std::move(changed);
    return true;
}

bool TTreeSettingsStore::CreateKey(const QString& keyPath)
{
    if (TSettingsKey::SplitPath(keyPath).isEmpty())
        return false;
    return ChangeUserHive([&](TSettingsKey& hive) { return hive.FindOrCreate(keyPath) != nullptr; });
}

bool TTreeSettingsStore::WriteValue(const QString& keyPath, const QString& name, const TSettingValue& value)
{
    if (TSettingsKey::SplitPath(keyPath).isEmpty())
        return false;
    {
        // A value written again as it stands (the window's place, a list's
        // layout, saved at every close) would replace the file for nothing.
        QMutexLocker locker(&m_lock);
        Refresh(TSettingsHive::User);
        if (const TSettingsKey* key = m_user.Find(keyPath)) {
            const TSettingValue* stored = key->Value(name);
            if (stored && *stored == value)
                return true;
        }
    }
    // The block above has released m_lock by now: ChangeUserHive locks it again, and a QMutex
    // locked twice by one thread deadlocks.
    return ChangeUserHive([&](TSettingsKey& hive) {
        hive.FindOrCreate(keyPath)->SetValue(name, value);
        return true;
    });
}

bool TTreeSettingsStore::DeleteValue(const QString& keyPath, const QString& name)
{
    return ChangeUserHive([&](TSettingsKey& hive) {
        // Find rather than FindOrCreate: a missing key gives false, and nothing is created or
        // persisted.
        TSettingsKey* key = hive.Find(keyPath);
        return key && key->RemoveValue(name);
    });
}

bool TTreeSettingsStore::DeleteKey(const QString& keyPath)
{
    return ChangeUserHive([&](TSettingsKey& hive) { return hive.RemoveSubKey(keyPath); });
}
