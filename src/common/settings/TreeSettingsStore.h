#pragma once
// The store's logic over two in-memory hives; subclasses decide where the hives
// come from and where a changed user hive goes.

#include "common/settings/SettingsKey.h"
#include "common/settings/SettingsStore.h"

#include <QMutex>

#include <functional>

class TTreeSettingsStore : public ISettingsStore {
public:
    bool KeyExists(TSettingsHive hive, const QString& keyPath) override;
    std::optional<TSettingValue> ReadValue(TSettingsHive hive, const QString& keyPath, const QString& name) override;
    QStringList ValueNames(TSettingsHive hive, const QString& keyPath) override;
    QStringList SubKeyNames(TSettingsHive hive, const QString& keyPath) override;
    bool CreateKey(const QString& keyPath) override;
    bool WriteValue(const QString& keyPath, const QString& name, const TSettingValue& value) override;
    bool DeleteValue(const QString& keyPath, const QString& name) override;
    bool DeleteKey(const QString& keyPath) override;

protected:
    // Called under the store's lock before the hive is read or changed.
    virtual void Refresh(TSettingsHive hive) = 0;
    // Called under the lock with the changed user hive; false keeps the old one.
    virtual bool Persist(const TSettingsKey& userHive) = 0;

    TSettingsKey& Hive(TSettingsHive hive) { return hive == TSettingsHive::Machine ? m_machine : m_user; }
    QMutex& Lock() { return m_lock; }

private:
    // Applies `change` to a copy of the user hive and keeps the copy only when
    // the change applied and was persisted.
    bool ChangeUserHive(const std::function<bool(TSettingsKey&)>& change);
    const TSettingsKey* FindKey(TSettingsHive hive, const QString& keyPath);

    QMutex m_lock;
    TSettingsKey m_machine;
    TSettingsKey m_user;
};
