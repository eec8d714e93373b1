/*
 * Builds XML text in m_pending and passes it to the stream as UTF-8 in blocks. StartElement leaves
 * its tag open so that attributes can follow; the first content or child closes it, and EndElement
 * writes either "/>" or a full end tag. m_elements holds the open elements, and its last entry
 * decides what may be written next. Finish must be called after the last EndElement, since text
 * below the flush threshold is still in memory until then.
 */
#include "common/xml/SimpleXMLWriter.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/xml/XmlLog.h"

#include <QIODevice>

namespace {

const QString ClassName = QStringLiteral("TSimpleXMLWriter");
// Counted in UTF-16 units of m_pending, not in bytes written.
constexpr qsizetype FlushThreshold = 8192;

// Control characters XML 1.0 cannot carry, and the two non-characters at the
// end of the basic plane, which no reader accepts either.
inline bool IsInvalidXmlChar(char16_t c)
{
    if (c < 32) return c != 9 && c != 10 && c != 13;
    return c == 0xFFFE || c == 0xFFFF;
}

void DropChar(unsigned code)
{
    XmlLogWarning(QStringLiteral("Invalid XML char: #%1").arg(code));
}

// "&#x" + at least `digits` upper-case hexadecimal digits + ";".
void AppendCharRef(QString& out, unsigned code, int digits)
{
    static const char16_t hex[] = u"0123456789ABCDEF";
    char16_t buf[16];
    int n = 0;
    // Digits are collected lowest first and then written in reverse. Code 10 with digits = 2
    // stores "A" then "0" and gives "&#x0A;"; digits is a minimum, so 0x1F600 with 4 still writes
    // all five. It must not exceed the size of buf.
    do {
        buf[n++] = hex[code & 0xF];
        code >>= 4;
    } while (code != 0 || n < digits);
    out += QLatin1String("&#x");
    while (n > 0) out += QChar(buf[--n]);
    out += u';';
}

} // namespace

// Copies untouched stretches whole: run marks where the current one begins. For "a<b" the loop
// appends "a" and "&lt;" at index 1, sets run to 2, and the last append adds "b". out must not be
// the same string as text, because p points into text while out grows.
void TSimpleXMLWriter::AppendEscapedText(QString& out, const QString& text)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // Quick way out for letters and everything above ">", surrogate halves included; these go
        // out as they are and are encoded in Flush.
        if (c > u'>' && c < 0xFFFE) continue;
        const bool special = c == u'&' || c == u'<' || c == u'>';
        if (!special && !IsInvalidXmlChar(c)) continue;
        out.append(QStringView(p + run, i - run));
        run = i + 1;
        if (c == u'&') out += QLatin1String("&amp;");
        else if (c == u'<') out += QLatin1String("&lt;");
        else if (c == u'>') out += QLatin1String("&gt;");
        else DropChar(c);
    }
    out.append(QStringView(p + run, n - run));
}

// Same stretch copying as for text, but both quote marks are escaped too and everything from 128
// up becomes a numeric reference, so the appended value is plain ASCII.
void TSimpleXMLWriter::AppendEscapedAttribute(QString& out, const QString& value)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(value.constData());
    const qsizetype n = value.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 32 && c < 128 && c != u'"' && c != u'&' && c != u'\'' && c != u'<' && c != u'>') continue;
        out.append(QStringView(p + run, i - run));
        run = i + 1;
        switch (c) {
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'\'': out += QLatin1String("&apos;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        default: break;
        }
        // TAB, LF and CR as references: written plainly, a reader would turn
        // them into blanks (attribute-value normalisation).
        if (c == 9 || c == 10 || c == 13) {
            AppendCharRef(out, c, 2);
        } else if (IsInvalidXmlChar(c)) {
            DropChar(c);
        } else if (c < 256) {
            // Codes 128 to 255 take two digits: U+00E9 gives "&#xE9;". The last branch writes
            // four, so U+20AC gives "&#x20AC;".
            AppendCharRef(out, c, 2);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            // One reference to the whole code point: a reference to a
            // surrogate is not a character XML readers accept.
            AppendCharRef(out, QChar::surrogateToUcs4(c, p[i + 1]), 4);
            // Steps over the low half, which the reference already covers; without this it would
            // be met alone in the next round and dropped.
            ++i;
            run = i + 1;
        } else if (QChar::isSurrogate(c)) {
            // Half of a pair without its partner is no character and has no valid reference.
            DropChar(c);
        } else {
            AppendCharRef(out, c, 4);
        }
    }
    out.append(QStringView(p + run, n - run));
}

TSimpleXMLWriter::TSimpleXMLWriter(QIODevice* stream, bool standalone) : m_stream(stream)
{
    if (stream == nullptr) throw EArgumentNullException(QStringLiteral("Stream"));
    // Room for twice the threshold lets one piece run past it before Written flushes, usually
    // without reallocating.
    m_pending.reserve(FlushThreshold * 2);
    m_stream->seek(0);
    static const char bom[] = "\xEF\xBB\xBF";
    // The mark goes straight to the stream as bytes, ahead of the declaration, which waits in
    // m_pending for the first flush.
    if (m_stream->write(bom, 3) != 3)
        throw Exception(ClassName + QStringLiteral(": stream write error: ") + m_stream->errorString());
    m_pending += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"");
    if (standalone) m_pending += QLatin1String(" standalone=\"yes\"");
    m_pending += QLatin1String("?>");
}

// Applied to element names; AddAttribute writes its name as given, so a prefixed attribute must be
// passed with its prefix.
QString TSimpleXMLWriter::WrittenName(const QString& name) const
{
    if (m_prefix.isEmpty()) return name;
    return m_prefix + u':' + name;
}

// Called before anything that becomes content of the open element. With no element open, or the
// tag already closed, it does nothing, so repeated calls are harmless.
void TSimpleXMLWriter::CloseStartTag()
{
    if (m_elements.empty() || m_elements.back().closed) return;
    m_pending += u'>';
    m_elements.back().closed = true;
}

void TSimpleXMLWriter::Written()
{
    if (m_pending.size() >= FlushThreshold) Flush(false);
}

void TSimpleXMLWriter::Flush(bool all)
{
    qsizetype count = m_pending.size();
    // A surrogate pair must reach the encoder whole.
    if (!all && count > 0 && m_pending.at(count - 1).isHighSurrogate()) --count;
    if (count == 0) return;
    const QByteArray bytes = QStringView(m_pending).left(count).toUtf8();
    // A short write counts as an error just as -1 does; the text is removed from m_pending only
    // after a full write.
    if (m_stream->write(bytes) != bytes.size())
        throw Exception(ClassName + QStringLiteral(": stream write error: ") + m_stream->errorString());
    m_pending.remove(0, count);
}

void TSimpleXMLWriter::StartElement(const QString& name)
{
    // Closes the parent's start tag first, otherwise the child would land inside it.
    CloseStartTag();
    // The written name is stored, so the end tag matches even if the prefix changes before
    // EndElement.
    TSimpleXMLElement element{WrittenName(name), false};
    m_pending += u'<';
    m_pending += element.name;
    m_elements.push_back(std::move(element));
    Written();
}

void TSimpleXMLWriter::AddAttribute(const QString& name, const QString& value)
{
    if (m_elements.empty()) throw Exception(ClassName + QStringLiteral(".AddAttribute: FElementsStack.Count = 0"));
    // Once text or a child has been written the start tag is gone, so attributes must come
    // directly after StartElement.
    if (m_elements.back().closed) throw Exception(ClassName + QStringLiteral(".AddAttribute: Elt.Closed"));
    m_pending += u' ';
    m_pending += name;
    m_pending += QLatin1String("=\"");
    AppendEscapedAttribute(m_pending, value);
    m_pending += u'"';
    Written();
}

void TSimpleXMLWriter::AddIntAttribute(const QString& name, int value)
{
    AddAttribute(name, QString::number(value));
}

void TSimpleXMLWriter::AddBoolAttribute(const QString& name, bool value)
{
    // Written as "1" and "0" to suit TSAXAttribute::AsBoolean, which reads "1" as true and "0" as
    // false.
    AddAttribute(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSimpleXMLWriter::AddFloatAttribute(const QString& name, double value)
{
    // The point is passed explicitly, matching GetAttrFloat, which accepts no other decimal sign.
    AddAttribute(name, FloatToStrGeneral(value, u'.', 15));
}

void TSimpleXMLWriter::AddText(const QString& text)
{
    if (m_elements.empty()) throw Exception(ClassName + QStringLiteral(": FElementsStack.Count = 0"));
    // Returns before CloseStartTag, so an element given only empty text still ends as "<a/>".
    if (text.isEmpty()) return;
    CloseStartTag();
    AppendEscapedText(m_pending, text);
    Written();
}

void TSimpleXMLWriter::EndElement()
{
    if (m_elements.empty()) throw Exception(ClassName + QStringLiteral(": FElementsStack.Count = 0"));
    // A reference into m_elements, so the name must be used before pop_back.
    const TSimpleXMLElement& top = m_elements.back();
    if (!top.closed) {
        m_pending += QLatin1String("/>");
    } else {
        m_pending += QLatin1String("</");
        m_pending += top.name;
        m_pending += u'>';
    }
    m_elements.pop_back();
    Written();
}

void TSimpleXMLWriter::AddEmptyElement(const QString& name)
{
    StartElement(name);
    EndElement();
}

// Writes the element in one go without entering it in m_elements, so no attributes can be added to
// it. Empty text gives "<a></a>" here, not "<a/>".
void TSimpleXMLWriter::AddTextElement(const QString& name, const QString& text)
{
    CloseStartTag();
    const QString written = WrittenName(name);
    m_pending += u'<';
    m_pending += written;
    m_pending += u'>';
    AppendEscapedText(m_pending, text);
    m_pending += QLatin1String("</");
    m_pending += written;
    m_pending += u'>';
    Written();
}

void TSimpleXMLWriter::AddAttributeElement(const QString& name, const QString& attrName, const QString& value)
{
    StartElement(name);
    AddAttribute(attrName, value);
    EndElement();
}

void TSimpleXMLWriter::AddIntAttributeElement(const QString& name, const QString& attrName, int value)
{
    AddAttributeElement(name, attrName, QString::number(value));
}

void TSimpleXMLWriter::AddBoolAttributeElement(const QString& name, const QString& attrName, bool value)
{
    AddAttributeElement(name, attrName, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSimpleXMLWriter::AddFloatAttributeElement(const QString& name, const QString& attrName, double value)
{
    AddAttributeElement(name, attrName, FloatToStrGeneral(value, u'.', 15));
}

void TSimpleXMLWriter::AddCardinalAttributeElement(const QString& name, const QString& attrName,
                                                   std::uint32_t value)
{
    // The unsigned overload keeps values above the int range positive: 4294967295 is written as
    // such.
    AddAttributeElement(name, attrName, QString::number(value));
}

bool TSimpleXMLWriter::Finish()
{
    // A false result leaves the state as it was, so the caller can end the open elements and call
    // again.
    if (!m_elements.empty()) return false;
    Flush(true);
    return true;
}
