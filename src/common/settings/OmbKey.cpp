/*
 * Holds one named setting as a typed value with a default, and moves it between memory and its
 * module. SetValue changes memory only; Load and Store go through m_owner, which must be valid
 * when they run. Load passes the key's scope to the module, while Store passes none.
 */
#include "common/settings/OmbKey.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/settings/OmbModule.h"
#include "common/settings/SettingValueCipher.h"

namespace {

QVariant Converted(const QString& name, unsigned char kind, const QVariant& value)
{
    bool ok = true;
    QVariant out;
    switch (kind) {
    case okInteger:
        out = value.toInt(&ok);
        break;
    case okFloat:
        out = value.toDouble(&ok);
        break;
    default:
        out = value.toString();
        break;
    }
    if (!ok)
        throw EConvertError(Format("TOmbKey.SetValue: \"%s\": cannot convert \"%s\"", name, value.toString()));
    return out;
}

} // namespace

// The default is copied into m_value and then moved into m_default, so the class must declare
// m_value first. Enciphering applies to string keys only, whatever the caller asks.
TOmbKey::TOmbKey(TOmbModule* owner, QString name, unsigned char scope, unsigned char kind, QVariant defaultValue,
                 bool enciphered)
    : m_owner(owner),
      m_name(std::move(name)),
      m_scope(scope),
      m_kind(kind),
      m_value(defaultValue),
      m_default(std::move(defaultValue)),
      m_enciphered(enciphered && kind == okString)
{
}

void TOmbKey::SetValue(const QVariant& value)
{
    // Converted raises before the assignment, so a bad input such as "12x" for an integer key
    // leaves the old value in place.
    m_value = Converted(m_name, m_kind, value);
}

void TOmbKey::Load()
{
    switch (m_kind) {
    case okInteger: {
        qint32 v = 0;
        m_value = m_owner->ReadInteger(m_scope, m_name, v) ? QVariant(v) : m_default;
        return;
    }
    case okFloat: {
        double v = 0;
        m_value = m_owner->ReadFloat(m_scope, m_name, v) ? QVariant(v) : m_default;
        return;
    }
    default: {
        QString v;
        // An empty stored text counts as missing: it yields the default and is never deciphered.
        if (!m_owner->ReadString(m_scope, m_name, v) || v.isEmpty())
            m_value = m_default;
        else
            m_value = m_enciphered ? DecipherSettingText(v) : v;
        return;
    }
    }
}

void TOmbKey::Store()
{
    switch (m_kind) {
    case okInteger:
        m_owner->WriteInteger(m_name, m_value.toInt());
        return;
    case okFloat:
        m_owner->WriteFloat(m_name, m_value.toDouble());
        return;
    default: {
        const QString text = m_value.toString();
        // Must mirror Load, which deciphers under the same flag.
        m_owner->WriteString(m_name, m_enciphered ? EncipherSettingText(text) : text);
        return;
    }
    }
}
