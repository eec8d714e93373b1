/*
 * Splits qualified names into prefix and local name and turns an attribute's text into integers
 * and booleans. Construction and Assign both go through SplitQualifiedName, which reuses shared
 * string data where it can. Conversions run on demand from the stored text, so a malformed number
 * raises its error when it is read, not when the attribute is made.
 */
#include "common/xml/SAXAttribute.h"

#include "common/base/HxException.h"
#include "common/text/NumberText.h"
#include "common/xml/XmlMessages.h"

#include <algorithm>

void SplitQualifiedName(const QString& qualifiedName, QString& prefix, QString& localName)
{
    const QChar* begin = qualifiedName.constData();
    const QChar* end = begin + qualifiedName.size();
    const QChar* found = std::find(begin, end, QChar(u':'));
    // The first colon decides: "a:b:c" gives prefix "a" and local name "b:c".
    const qsizetype colon = found != end ? found - begin : -1;
    if (colon < 0) {
        if (!prefix.isNull())
            prefix.clear();
        AssignShared(localName, qualifiedName);
        return;
    }
    prefix = qualifiedName.left(colon);
    localName = qualifiedName.mid(colon + 1);
}

TSAXAttribute::TSAXAttribute(const QString& qualifiedName, const QString& value) : m_value(value)
{
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
}

void TSAXAttribute::Assign(const QString& qualifiedName, const QString& value)
{
    AssignShared(m_value, value);
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
}

int TSAXAttribute::AsInteger() const
{
    // Most values are short decimal numbers: read here, with the same result
    // as the general conversion, which takes every other form.
    const qsizetype n = m_value.size();
    const QChar* text = m_value.constData();
    const qsizetype first = n > 0 && text[0] == u'-' ? 1 : 0;
    // Nine digits at most keep v within 999999999, so the int cannot overflow. "-42" has first =
    // 1, builds 4 then 42 and returns -42; a lone "-" or "+5" goes to TryStrToInt.
    if (n > first && n - first <= 9) {
        int v = 0;
        qsizetype i = first;
        for (; i < n; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9') break;
            v = v * 10 + int(c - u'0');
        }
        if (i == n) return first ? -v : v;
    }
    int value = 0;
    if (!TryStrToInt(m_value, value))
        throw EConvertError(XmlInvalidAttribute(m_value, m_localName));
    return value;
}

int TSAXAttribute::AsHexInteger() const
{
    int value = 0;
    // The "$" put in front selects hexadecimal, so "FF" is converted as "$FF" and gives 255.
    if (!TryStrToInt(QLatin1Char('$') + m_value, value))
        throw EConvertError(XmlInvalidAttribute(m_value, m_localName));
    return value;
}

bool TSAXAttribute::AsBoolean() const
{
    return m_value == QLatin1String("1") || m_value == QLatin1String("true");
}
