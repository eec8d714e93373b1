/*
 * Builds an XML fragment as UTF-8 directly in one oversized byte buffer, of which the first m_size
 * bytes count as written. Calls follow document order: start an element, add its attributes, then
 * its text or children, then end it. A start tag is left without its closing bracket until content
 * follows, and the stack of open elements records whether that has happened, so an element without
 * content can end as "/>". Take hands the bytes over once the stack is empty.
 */
#include "spreadsheet/xlsx/ssXLSXByteXml.h"

#include "common/base/HxException.h"
#include "common/xml/SimpleXMLWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

TssXLSXByteXml::TssXLSXByteXml(qsizetype expectedSize)
{
    m_out.resize(std::max<qsizetype>(expectedSize, 256));
}

// Doubling keeps reallocations few, while the second operand covers one large piece: with a buffer
// of 256 bytes and 250 written, 20 more give 512, but 1000 more give 1250.
void TssXLSXByteXml::Grow(qsizetype length)
{
    m_out.resize(std::max(m_out.size() * 2, m_size + length));
}

void TssXLSXByteXml::CloseStartTag()
{
    if (m_elements.empty() || m_elements.back().closed)
        return;
    Put('>');
    m_elements.back().closed = true;
}

void TssXLSXByteXml::AppendUtf8(const QString& text)
{
    // Most texts are ASCII and go in as they are; the rest through the
    // converter TSimpleXMLWriter uses, so a broken surrogate reads alike.
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && p[i] < 0x80)
        ++i;
    if (i == n) {
        char* o = Room(n);
        for (qsizetype k = 0; k < n; ++k)
            o[k] = char(p[k]);
        m_size += n;
        return;
    }
    Put(QStringView(text).toUtf8());
}

void TssXLSXByteXml::StartElement(const char* name)
{
    CloseStartTag();
    Put('<');
    Put(name);
    // fromRawData only points at the name and copies nothing, which is why the name must outlive
    // the element.
    m_elements.push_back({QByteArray::fromRawData(name, qsizetype(std::strlen(name))), false});
}

void TssXLSXByteXml::StartElement(const QString& name)
{
    CloseStartTag();
    Put('<');
    const QByteArray bytes = name.toUtf8();
    Put(bytes);
    m_elements.push_back({bytes, false});
}

void TssXLSXByteXml::AddPlainAttribute(const char* name, const char* value, qsizetype length)
{
    Put(' ');
    Put(name);
    Put("=\"");
    Put(value, length);
    Put('"');
}

void TssXLSXByteXml::AddIntAttribute(const char* name, int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion fits and its
    // error code need not be looked at.
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    AddPlainAttribute(name, digits, end - digits);
}

void TssXLSXByteXml::AddAttribute(const QString& name, const QString& value)
{
    if (m_elements.empty() || m_elements.back().closed)
        throw Exception(QStringLiteral("TssXLSXByteXml.AddAttribute: no start tag open"));
    Put(' ');
    AppendUtf8(name);
    Put("=\"");
    m_escaped.clear();
    TSimpleXMLWriter::AppendEscapedAttribute(m_escaped, value);
    AppendUtf8(m_escaped);
    Put('"');
}

void TssXLSXByteXml::AddIntAttribute(const QString& name, int value)
{
    AddAttribute(name, QString::number(value));
}

void TssXLSXByteXml::AddText(const QString& text)
{
    if (m_elements.empty())
        throw Exception(QStringLiteral("TssXLSXByteXml.AddText: no element open"));
    // Returning before CloseStartTag keeps the tag open, so an element given only empty text still
    // ends as "/>".
    if (text.isEmpty())
        return;
    CloseStartTag();
    m_escaped.clear();
    TSimpleXMLWriter::AppendEscapedText(m_escaped, text);
    AppendUtf8(m_escaped);
}

// Nothing is pushed on m_elements here, so the element must be finished by CloseTextElement and
// not by EndElement.
void TssXLSXByteXml::OpenTextElement(const char* name)
{
    CloseStartTag();
    Put('<');
    Put(name);
    Put('>');
}

void TssXLSXByteXml::CloseTextElement(const char* name)
{
    Put("</");
    Put(name);
    Put('>');
}

void TssXLSXByteXml::AddTextElement(const char* name, const QString& text)
{
    OpenTextElement(name);
    m_escaped.clear();
    TSimpleXMLWriter::AppendEscapedText(m_escaped, text);
    AppendUtf8(m_escaped);
    CloseTextElement(name);
}

void TssXLSXByteXml::AddPlainTextElement(const char* name, const char* text, qsizetype length)
{
    OpenTextElement(name);
    Put(text, length);
    CloseTextElement(name);
}

void TssXLSXByteXml::EndElement()
{
    if (m_elements.empty())
        throw Exception(QStringLiteral("TssXLSXByteXml.EndElement: no element open"));
    const TElement& top = m_elements.back();
    if (!top.closed) {
        Put("/>");
    } else {
        Put("</");
        Put(top.name);
        Put('>');
    }
    m_elements.pop_back();
}

QByteArray TssXLSXByteXml::Take()
{
    if (!m_elements.empty())
        throw Exception(QStringLiteral("TssXLSXByteXml: an element left open"));
    m_out.truncate(m_size);
    m_size = 0;
    return std::move(m_out);
}
