#include "common/xml/SAXAttribute.h"

#include "common/text/NumberText.h"

void SplitQualifiedName(const QString& qualifiedName, QString& prefix, QString& localName)
{
    const qsizetype colon = qualifiedName.indexOf(u':');
    if (colon < 0) {
        prefix.clear();
        localName = qualifiedName;
        return;
    }
    prefix = qualifiedName.left(colon);
    localName = qualifiedName.mid(colon + 1);
}

TSAXAttribute::TSAXAttribute(const QString& qualifiedName, const QString& value) : m_value(value)
{
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
}

int TSAXAttribute::AsInteger() const
{
    return StrToInt(m_value);
}

int TSAXAttribute::AsHexInteger() const
{
    return StrToInt(QLatin1Char('$') + m_value);
}

bool TSAXAttribute::AsBoolean() const
{
    return m_value == QLatin1String("1") || m_value == QLatin1String("true");
}
