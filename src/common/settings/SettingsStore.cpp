/*
 * Builds tagged setting values and puts typed reads and writes on top of the two virtual calls
 * ReadValue and WriteValue, so a store implements only the untyped pair. The Type of a value tells
 * which of its data fields counts; the From functions set both together, and the typed reads check
 * the tag before they hand out the field.
 */
#include "common/settings/SettingsStore.h"

TSettingValue TSettingValue::FromString(const QString& text)
{
    TSettingValue v;
    v.Type = TSettingType::String;
    v.Text = text;
    return v;
}

TSettingValue TSettingValue::FromInteger(qint32 value)
{
    TSettingValue v;
    v.Type = TSettingType::Integer;
    v.Integer = value;
    return v;
}

TSettingValue TSettingValue::FromBinary(const QByteArray& bytes)
{
    TSettingValue v;
    v.Type = TSettingType::Binary;
    v.Binary = bytes;
    return v;
}

// Compares just the field that Type selects, so leftover content in the other fields makes no
// difference.
bool TSettingValue::operator==(const TSettingValue& other) const
{
    if (Type != other.Type)
        return false;
    switch (Type) {
    case TSettingType::String:
        return Text == other.Text;
    case TSettingType::Integer:
        return Integer == other.Integer;
    case TSettingType::Binary:
        return Binary == other.Binary;
    }
    // Reached only if Type holds none of the three named values.
    return false;
}

// Nothing is converted: an integer 5 read as a string is absent, not "5".
std::optional<QString> ISettingsStore::ReadString(TSettingsHive hive, const QString& keyPath, const QString& name)
{
    const auto v = ReadValue(hive, keyPath, name);
    if (!v || v->Type != TSettingType::String)
        return std::nullopt;
    return v->Text;
}

std::optional<qint32> ISettingsStore::ReadInteger(TSettingsHive hive, const QString& keyPath, const QString& name)
{
    const auto v = ReadValue(hive, keyPath, name);
    if (!v || v->Type != TSettingType::Integer)
        return std::nullopt;
    return v->Integer;
}

std::optional<QByteArray> ISettingsStore::ReadBinary(TSettingsHive hive, const QString& keyPath,
                                                     const QString& name)
{
    const auto v = ReadValue(hive, keyPath, name);
    if (!v || v->Type != TSettingType::Binary)
        return std::nullopt;
    return v->Binary;
}

// Like the two writes below, wraps the data in a value of the matching type and passes on the
// result of WriteValue.
bool ISettingsStore::WriteString(const QString& keyPath, const QString& name, const QString& text)
{
    return WriteValue(keyPath, name, TSettingValue::FromString(text));
}

bool ISettingsStore::WriteInteger(const QString& keyPath, const QString& name, qint32 value)
{
    return WriteValue(keyPath, name, TSettingValue::FromInteger(value));
}

bool ISettingsStore::WriteBinary(const QString& keyPath, const QString& name, const QByteArray& bytes)
{
    return WriteValue(keyPath, name, TSettingValue::FromBinary(bytes));
}
