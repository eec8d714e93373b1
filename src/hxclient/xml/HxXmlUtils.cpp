/*
 * Creates, parses and prints libxml2 documents and converts their values to typed ones. A reader
 * first gets an optional text from a node or a named child. The readers with a default replace a
 * null or unreadable text by it, while the required ones throw. Integers of both widths go through
 * TryXmlTextToInt64, so they share one syntax. The two functions that make a document initialise
 * the library before their first libxml2 call.
 */
#include "hxclient/xml/HxXmlUtils.h"

#include "common/base/HxFormat.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/LocaleFormats.h"
#include "common/text/XmlDateTime.h"
#include "common/xml/XmlException.h"
#include "common/xml/XmlLibrary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <limits>
#include <memory>

namespace {

// Lets a unique_ptr release the parser context on the paths that throw as well.
struct TParserContextDeleter {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// Network access off; no entity substitution (XML_PARSE_NOENT) and no DTD
// loading (XML_PARSE_DTDLOAD) are asked for; errors are collected, not printed.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

QString ParserMessage(xmlParserCtxt* ctxt)
{
    // The error record belongs to the context, so it must be turned into text before the context
    // is freed.
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    if (!error || !error->message)
        return QStringLiteral("XML parse error");
    // libxml2 ends its messages with a line break, which would split the formatted line; int2
    // holds the column for parser errors.
    const QString message = QString::fromUtf8(error->message).trimmed();
    return Format(QStringLiteral("%s (line %d, column %d)"), message, error->line, error->int2);
}

QString IntegerError(const QString& text)
{
    return Format(QStringLiteral("'%s' is not a valid integer value"), text);
}

} // namespace

THxXmlDocumentPtr NewXmlDocument()
{
    InitXmlLibrary();
    xmlDoc* doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // xmlFreeDoc releases this field, so it needs a copy from libxml2's allocator rather than the
    // literal itself.
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("utf-8"));
    return std::make_shared<THxXmlDocument>(doc);
}

THxXmlDocumentPtr LoadXmlDocument(const QString& text)
{
    InitXmlLibrary();
    const QByteArray utf8 = text.toUtf8();
    // The parser takes the length as an int. The check is made on the UTF-8 bytes, which can
    // outnumber the characters of the text.
    if (utf8.size() > std::numeric_limits<int>::max())
        throw EXmlException(QStringLiteral("XML document too large"));
    std::unique_ptr<xmlParserCtxt, TParserContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXmlException(QStringLiteral("XML parser unavailable"));
    xmlDoc* doc = xmlCtxtReadMemory(ctxt.get(), utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                    kParseOptions);
    // xmlFreeDoc accepts null, so one branch serves both a missing and a malformed document.
    // Freeing the context would not free the document.
    if (!doc || !ctxt->wellFormed) {
        xmlFreeDoc(doc);
        throw EXmlException(ParserMessage(ctxt.get()));
    }
    return std::make_shared<THxXmlDocument>(doc);
}

QString SaveXmlDocument(const THxXmlDocument& document)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    // The last argument asks for indentation. libxml2 adds none inside an element that has text or
    // reference children, so values are not changed by it.
    xmlDocDumpFormatMemoryEnc(document.Handle(), &buffer, &size, "utf-8", 1);
    if (!buffer)
        throw EXmlException(QStringLiteral("SaveXmlDocument: the document could not be written"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(buffer), size);
    // The buffer comes from libxml2's allocator and has to go back through xmlFree.
    xmlFree(buffer);
    return text;
}

QString DateToXmlText(TDateTime date)
{
    return FormatDateTime(QStringLiteral("yyyy-MM-dd"), date) + QStringLiteral("T00:00:00");
}

const TFormatSettings& GXmlDateSettings()
{
    // Built once by the first caller; a later change of the user's regional settings is not picked
    // up.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        GetUserFormatSettings(s);
        s.DateSeparator = QLatin1Char('-');
        s.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
        return s;
    }();
    return settings;
}

// On failure `value` is left untouched. A trailing blank makes the text invalid, though leading
// ones are skipped.
bool TryXmlTextToInt64(const QString& text, std::int64_t& value)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    // Rejects an empty text, blanks alone and a sign without digits.
    if (i >= text.size())
        return false;
    // Accumulate negatively so that the lowest 64-bit value fits.
    std::int64_t acc = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const int digit = text[i].unicode() - u'0';
        if (digit < 0 || digit > 9)
            return false;
        // Tests before multiplying, since signed overflow is undefined. With acc at
        // -922337203685477580, digit 8 gives the limit -922337203685477580 and passes, reaching
        // the lowest value exactly; digit 9 gives the limit -922337203685477579 and is refused.
        if (acc < (kMin + digit) / 10)
            return false;
        acc = acc * 10 - digit;
    }
    // 9223372036854775808 without a minus sign has no positive 64-bit form, and negating acc would
    // overflow.
    if (!negative && acc == kMin)
        return false;
    value = negative ? acc : -acc;
    return true;
}

bool TryXmlTextToInt(const QString& text, std::int32_t& value)
{
    std::int64_t v = 0;
    if (!TryXmlTextToInt64(text, v))
        return false;
    // "2147483648" is a good 64-bit number but is refused here instead of being cut to 32 bits.
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

QString VariantText(const THxXmlValue& value)
{
    return value ? *value : QString();
}

QString NodeText(const THxXmlNode& node)
{
    return VariantText(node.Value());
}

bool NodeBool(const THxXmlNode& node)
{
    // Only the exact text "1" is true; "01" and "true" are false. ChildBool is wider: there any
    // non-zero number counts as true.
    return NodeText(node) == QLatin1String("1");
}

std::int32_t VariantInt(const THxXmlValue& value, std::int32_t defaultValue)
{
    std::int32_t v = 0;
    // A malformed or out-of-range text gives the default just as a null value does.
    return value && TryXmlTextToInt(*value, v) ? v : defaultValue;
}

std::int32_t NodeInt(const THxXmlNode& node)
{
    return VariantInt(node.Value(), 0);
}

std::int64_t VariantInt64(const THxXmlValue& value, std::int64_t defaultValue)
{
    std::int64_t v = 0;
    return value && TryXmlTextToInt64(*value, v) ? v : defaultValue;
}

std::int64_t NodeInt64(const THxXmlNode& node)
{
    return VariantInt64(node.Value(), 0);
}

TDateTime NodeDateTime(const THxXmlNode& node)
{
    const QString text = NodeText(node);
    // A null node, an empty element and a missing child passed on by ChildDateTime all arrive as
    // an empty text and give 0.
    return text.isEmpty() ? 0 : XMLDateTimeToDateTime(text);
}

QString ChildText(const THxXmlNode& node, QStringView name, const QString& defaultValue)
{
    const THxXmlValue value = node.ChildValue(name);
    return value ? *value : defaultValue;
}

std::int32_t ChildInt(const THxXmlNode& node, QStringView name, std::int32_t defaultValue)
{
    return VariantInt(node.ChildValue(name), defaultValue);
}

std::int64_t ChildInt64(const THxXmlNode& node, QStringView name, std::int64_t defaultValue)
{
    return VariantInt64(node.ChildValue(name), defaultValue);
}

bool ChildBool(const THxXmlNode& node, QStringView name, bool defaultValue)
{
    // The default travels as 1 or 0. "2" and "-1" read as true, while "true" is not a number and
    // gives the default.
    return ChildInt64(node, name, defaultValue ? 1 : 0) != 0;
}

TDateTime ChildDateTime(const THxXmlNode& node, QStringView name)
{
    return NodeDateTime(node.FindChild(name));
}

TDateTime ChildDate(const THxXmlNode& node, QStringView name)
{
    const QString text = ChildText(node, name);
    TDateTime date = 0;
    // A malformed date gives 0 here, whereas ChildDateTime lets the conversion error through.
    if (text.isEmpty() || !TryStrToDate(text, date, GXmlDateSettings()))
        return 0;
    return date;
}

QString RequiredText(const THxXmlValue& value, QStringView what)
{
    // Only null counts as missing. An attribute that is present but empty passes and returns an
    // empty text.
    if (!value)
        throw EVariantTypeCastError(Format(QStringLiteral("Missing required value \"%s\""), what.toString()));
    return *value;
}

std::int64_t RequiredInt64(const THxXmlValue& value, QStringView what)
{
    const QString text = RequiredText(value, what);
    std::int64_t v = 0;
    // An empty attribute gets past RequiredText and fails here, so it raises EConvertError and not
    // the missing-value error.
    if (!TryXmlTextToInt64(text, v))
        throw EConvertError(IntegerError(text));
    return v;
}

std::int32_t RequiredInt(const THxXmlValue& value, QStringView what)
{
    const QString text = RequiredText(value, what);
    std::int32_t v = 0;
    // A number outside 32 bits, such as "3000000000", raises the same error as a text that is no
    // number.
    if (!TryXmlTextToInt(text, v))
        throw EConvertError(IntegerError(text));
    return v;
}
