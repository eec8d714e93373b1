#pragma once
// The typed settings store that stands in for the registry: two hives of keys
// addressed by backslash paths ("Software\Ombrel\HXClient"), each key holding
// named values of three types. The machine hive is read only. Key and value
// names compare without regard to case and keep the case they were created
// with. Implementations are safe for use from several threads.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

enum class TSettingsHive : unsigned char { Machine = 0, User = 1 };

enum class TSettingType : unsigned char { String, Integer, Binary };

struct TSettingValue {
    TSettingType Type = TSettingType::String;
    QString Text;
    qint32 Integer = 0;
    QByteArray Binary;

    static TSettingValue FromString(const QString& text);
    static TSettingValue FromInteger(qint32 value);
    static TSettingValue FromBinary(const QByteArray& bytes);
    bool operator==(const TSettingValue& other) const;
};

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    virtual bool KeyExists(TSettingsHive hive, const QString& keyPath) = 0;
    virtual std::optional<TSettingValue> ReadValue(TSettingsHive hive, const QString& keyPath,
                                                   const QString& name) = 0;
    virtual QStringList ValueNames(TSettingsHive hive, const QString& keyPath) = 0;
    virtual QStringList SubKeyNames(TSettingsHive hive, const QString& keyPath) = 0;

    // Writes go to the user hive; each returns false when nothing was changed.
    virtual bool CreateKey(const QString& keyPath) = 0;
    virtual bool WriteValue(const QString& keyPath, const QString& name, const TSettingValue& value) = 0;
    virtual bool DeleteValue(const QString& keyPath, const QString& name) = 0;
    // Removes the key with every key and value below it.
    virtual bool DeleteKey(const QString& keyPath) = 0;

    // Typed reads: a missing value, or one of another type, reads as absent.
    std::optional<QString> ReadString(TSettingsHive hive, const QString& keyPath, const QString& name);
    std::optional<qint32> ReadInteger(TSettingsHive hive, const QString& keyPath, const QString& name);
    std::optional<QByteArray> ReadBinary(TSettingsHive hive, const QString& keyPath, const QString& name);
    bool WriteString(const QString& keyPath, const QString& name, const QString& text);
    bool WriteInteger(const QString& keyPath, const QString& name, qint32 value);
    bool WriteBinary(const QString& keyPath, const QString& name, const QByteArray& bytes);
};
