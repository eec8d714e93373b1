#pragma once
// One key of a settings hive held in memory, with its values and sub-keys, and
// its text form (JSON) for the hive files.

#include "common/settings/SettingsStore.h"

#include <QJsonObject>
#include <QMap>

#include <memory>
#include <vector>

class TSettingsKey {
public:
    explicit TSettingsKey(QString name = QString()) : m_name(std::move(name)) {}
    TSettingsKey(const TSettingsKey& other);
    TSettingsKey& operator=(const TSettingsKey& other);

    const QString& Name() const { return m_name; }

    // The key at `path` below this one, or null. An empty path is this key.
    const TSettingsKey* Find(const QString& path) const;
    TSettingsKey* Find(const QString& path);
    // Creates every missing level of `path`.
    TSettingsKey* FindOrCreate(const QString& path);
    bool RemoveSubKey(const QString& path);

    const TSettingValue* Value(const QString& name) const;
    void SetValue(const QString& name, const TSettingValue& value);
    bool RemoveValue(const QString& name);
    QStringList ValueNames() const;
    QStringList SubKeyNames() const;
    bool IsEmpty() const { return m_values.empty() && m_subKeys.empty(); }

    // Broken entries (wrong types, out-of-range numbers, bad Base64) are skipped.
    static TSettingsKey FromJson(const QJsonObject& object);
    QJsonObject ToJson() const;

    // The levels of a backslash path, empty levels dropped.
    static QStringList SplitPath(const QString& path);

private:
    struct TNamedValue {
        QString Name;
        TSettingValue Value;
    };
    TSettingsKey* Child(const QString& name) const;

    QString m_name;
    std::vector<TNamedValue> m_values;
    std::vector<std::unique_ptr<TSettingsKey>> m_subKeys;
};
