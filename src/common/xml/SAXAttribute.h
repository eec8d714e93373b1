#pragma once
// One attribute of an element read by the event-style reader.

#include <QString>

class TSAXAttribute {
public:
    TSAXAttribute(const QString& qualifiedName, const QString& value);

    // Makes the attribute that one, keeping the strings it already shares
    // with the new ones (a reused element meets the same names and short
    // values again and again).
    void Assign(const QString& qualifiedName, const QString& value);

    const QString& Prefix() const { return m_prefix; }
    const QString& LocalName() const { return m_localName; }
    const QString& Value() const { return m_value; }

    // The run-time's integer conversion (decimal with an optional sign, or
    // hexadecimal after "$" or "0x"); any other text raises EConvertError.
    int AsInteger() const;
    // The value read as hexadecimal digits.
    int AsHexInteger() const;
    // True only for exactly "1" or "true".
    bool AsBoolean() const;

private:
    QString m_prefix;
    QString m_localName;
    QString m_value;
};

// Splits "p:name" at the first colon; no colon gives an empty prefix.
void SplitQualifiedName(const QString& qualifiedName, QString& prefix, QString& localName);

// `to = from`, skipped when `to` already shares `from`'s text: the copy and
// the release it saves are each an atomic operation.
inline void AssignShared(QString& to, const QString& from)
{
    if (to.constData() != from.constData() || to.size() != from.size())
        to = from;
}
