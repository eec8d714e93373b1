/*
 * Holds a settings key as a tree: each key owns its sub-keys and a list of named values, and the
 * whole converts to JSON and back by recursion. Paths are cut at backslashes and walked one level
 * at a time through Child, and every name comparison ignores case. Lookups are linear and hand out
 * pointers into the tree, which stay good only until the key or value concerned is removed or its
 * list changes. Nothing here locks, so threads sharing a tree must take turns.
 */
#include "common/settings/SettingsKey.h"

#include <QJsonArray>
#include <QJsonValue>

#include <limits>

namespace {

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// These words are the file format: with one changed, values or keys already saved would no longer
// be recognised.
const QString kValues = QStringLiteral("values");
const QString kKeys = QStringLiteral("keys");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");
const QString kString = QStringLiteral("string");
const QString kInteger = QStringLiteral("integer");
const QString kBinary = QStringLiteral("binary");

// The type word and the JSON kind of the data must agree: type "integer" with data "5" written as
// a string gives nothing, not 5.
std::optional<TSettingValue> ValueFromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QString type = o.value(kType).toString();
    const QJsonValue data = o.value(kData);
    if (type == kString && data.isString())
        return TSettingValue::FromString(data.toString());
    if (type == kInteger && data.isDouble()) {
        const double d = data.toDouble();
        if (d != static_cast<double>(static_cast<qint64>(d)) || d < std::numeric_limits<qint32>::min()
            || d > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return TSettingValue::FromInteger(static_cast<qint32>(d));
    }
    if (type == kBinary && data.isString()) {
        // Without the abort option Qt skips invalid characters and would return damaged bytes as
        // if they were good.
        const auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return TSettingValue::FromBinary(*decoded);
    }
    return std::nullopt;
}

// The inverse of ValueFromJson. JSON has no type for bytes, so binary data is written as Base64
// text.
QJsonObject ValueToJson(const TSettingValue& v)
{
    QJsonObject o;
    switch (v.Type) {
    case TSettingType::String:
        o.insert(kType, kString);
        o.insert(kData, v.Text);
        break;
    case TSettingType::Integer:
        o.insert(kType, kInteger);
        o.insert(kData, v.Integer);
        break;
    case TSettingType::Binary:
        o.insert(kType, kBinary);
        o.insert(kData, QString::fromLatin1(v.Binary.toBase64()));
        break;
    }
    return o;
}

} // namespace

// Sub-keys are held by unique pointers, so each is copied in turn, and the new tree shares no key
// with the old one.
TSettingsKey::TSettingsKey(const TSettingsKey& other) : m_name(other.m_name), m_values(other.m_values)
{
    for (const auto& k : other.m_subKeys)
        m_subKeys.push_back(std::make_unique<TSettingsKey>(*k));
}

TSettingsKey& TSettingsKey::operator=(const TSettingsKey& other)
{
    if (this == &other)
        return *this;
    // The full copy is made before anything is replaced, because the source may be a sub-key of
    // this very key and would be destroyed with m_subKeys.
    TSettingsKey copy(other);
    m_name = std::move(copy.m_name);
    m_values = std::move(copy.m_values);
    m_subKeys = std::move(copy.m_subKeys);
    return *this;
}

// Dropping empty levels makes "\Software\\Ombrel\" the same path as "Software\Ombrel", and an
// empty path gives no level at all.
QStringList TSettingsKey::SplitPath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// Returns a changeable key from a const method, which FindOrCreate relies on to descend and add
// levels.
TSettingsKey* TSettingsKey::Child(const QString& name) const
{
    for (const auto& k : m_subKeys) {
        if (SameName(k->m_name, name))
            return k.get();
    }
    return nullptr;
}

const TSettingsKey* TSettingsKey::Find(const QString& path) const
{
    const TSettingsKey* key = this;
    for (const QString& level : SplitPath(path)) {
        key = key->Child(level);
        if (!key)
            return nullptr;
    }
    return key;
}

TSettingsKey* TSettingsKey::Find(const QString& path)
{
    // The cast only takes back the const added for the call, as this object is not const here.
    return const_cast<TSettingsKey*>(static_cast<const TSettingsKey*>(this)->Find(path));
}

// With "Software" present, "software\Ombrel" adds just the second level. An existing key keeps its
// spelling, a new one takes that of the path.
TSettingsKey* TSettingsKey::FindOrCreate(const QString& path)
{
    TSettingsKey* key = this;
    for (const QString& level : SplitPath(path)) {
        TSettingsKey* child = key->Child(level);
        if (!child) {
            key->m_subKeys.push_back(std::make_unique<TSettingsKey>(level));
            child = key->m_subKeys.back().get();
        }
        key = child;
    }
    return key;
}

// Looks up the parent and erases the last level there: for "A\B\C" the parent is "A\B", and for
// "A" the joined path is empty, which finds this key itself. An empty path is refused, since a key
// cannot remove itself. The whole subtree is destroyed, so pointers into it become invalid.
bool TSettingsKey::RemoveSubKey(const QString& path)
{
    QStringList levels = SplitPath(path);
    if (levels.isEmpty())
        return false;
    const QString last = levels.takeLast();
    TSettingsKey* parent = Find(levels.join(u'\\'));
    if (!parent)
        return false;
    for (auto it = parent->m_subKeys.begin(); it != parent->m_subKeys.end(); ++it) {
        if (SameName((*it)->m_name, last)) {
            parent->m_subKeys.erase(it);
            return true;
        }
    }
    return false;
}

// The pointer leads into m_values, so adding or removing a value can invalidate it.
const TSettingValue* TSettingsKey::Value(const QString& name) const
{
    for (const TNamedValue& v : m_values) {
        if (SameName(v.Name, name))
            return &v.Value;
    }
    return nullptr;
}

// Replacing a value keeps its place and the spelling of its first name.
void TSettingsKey::SetValue(const QString& name, const TSettingValue& value)
{
    for (TNamedValue& v : m_values) {
        if (SameName(v.Name, name)) {
            v.Value = value;
            return;
        }
    }
    m_values.push_back(TNamedValue{name, value});
}

bool TSettingsKey::RemoveValue(const QString& name)
{
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (SameName(it->Name, name)) {
            m_values.erase(it);
            return true;
        }
    }
    return false;
}

QStringList TSettingsKey::ValueNames() const
{
    QStringList names;
    for (const TNamedValue& v : m_values)
        names << v.Name;
    return names;
}

QStringList TSettingsKey::SubKeyNames() const
{
    QStringList names;
    for (const auto& k : m_subKeys)
        names << k->m_name;
    return names;
}

TSettingsKey TSettingsKey::FromJson(const QJsonObject& object)
{
    TSettingsKey key;
    const QJsonObject values = object.value(kValues).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Only accepted entries count as first: if "Port" is broken and skipped, a valid "port"
        // after it is still taken.
        if (key.Value(it.key()))
            continue;   // the file may hold names differing in case only: first wins
        if (const auto v = ValueFromJson(it.value()))
            key.SetValue(it.key(), *v);
    }
    const QJsonObject keys = object.value(kKeys).toObject();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        // A name that is empty or holds a backslash could never be reached through SplitPath.
        if (it.key().isEmpty() || it.key().contains(u'\\') || key.Child(it.key()) || !it.value().isObject())
            continue;
        auto child = std::make_unique<TSettingsKey>(FromJson(it.value().toObject()));
        // A JSON object does not contain its own name, so the parent sets it here; the topmost key
        // stays unnamed.
        child->m_name = it.key();
        key.m_subKeys.push_back(std::move(child));
    }
    return key;
}

// Empty parts are left out, so a key with no content becomes {} under its parent and still exists
// when read back. QJsonObject sorts by name, so the order of creation is lost.
QJsonObject TSettingsKey::ToJson() const
{
    QJsonObject o;
    QJsonObject values;
    for (const TNamedValue& v : m_values)
        values.insert(v.Name, ValueToJson(v.Value));
    QJsonObject keys;
    for (const auto& k : m_subKeys)
        keys.insert(k->m_name, k->ToJson());
    if (!values.isEmpty())
        o.insert(kValues, values);
    if (!keys.isEmpty())
        o.insert(kKeys, keys);
    return o;
}
