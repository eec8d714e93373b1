/*
 * Reads a whole XML document into a light tree of elements and answers typed attribute queries on
 * it. Parse lets libxml2 build its own tree, refuses unsuitable documents, and has FromNode copy
 * the rest recursively, so the result does not depend on libxml2's memory. Readers then use
 * FindChild and the GetAttr family, which all go through FindAttribute. Numbers are read by the
 * strict XmlTextToInt and XmlTextToFloat, whose conversion errors are raised again with the
 * attribute's name.
 */
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include "common/xml/SAXElement.h"
#include "common/xml/XmlMessages.h"
#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/EngineText.h"
#include "common/progress/WorkTurns.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cmath>
#include <limits>

namespace {

QString FromXmlChars(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

[[noreturn]] void RaiseInvalidInteger(const QString& text)
{
    throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), text));
}

// Checking each character first matters because Qt's own converters accept more, such as a second
// sign. Empty text is no number either, so a lone "-" or "$" is refused.
bool IsDigits(QStringView s, int base)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const bool dec = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!dec && !(base == 16 && hex))
            return false;
    }
    return true;
}

// Frees the document and the context on each way out of Parse, exceptions included. Freeing a
// libxml2 context does not free the document it produced, hence the two separate calls.
struct ParserContext {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    xmlDocPtr doc = nullptr;
    ~ParserContext()
    {
        if (doc)
            xmlFreeDoc(doc);
        if (ctxt)
            xmlFreeParserCtxt(ctxt);
    }
};

const TLanguageStrings kInvalidDocument{u"%s invalide : %s", u"Invalid %s: %s"};
const TLanguageStrings kNoDoctype{u"une déclaration de type de document n'est pas admise",
                                  u"a document type declaration is not allowed"};
const TLanguageStrings kNoRoot{u"le document n'a pas d'élément racine", u"the document has no root element"};

// Why the document was refused, after what it is when named.
QString Refused(const QString& what, const QString& reason)
{
    return what.isEmpty() ? reason : EngineTextFmt(kInvalidDocument, what, reason);
}

// The number an attribute's text reads as; a text that is none refuses the
// document, naming the attribute.
template <typename Read>
auto NamedNumber(const QString& text, const QString& name, Read read) -> decltype(read(text))
{
    // Only conversion errors are reworded; other exceptions pass through unchanged.
    try {
        return read(text);
    } catch (const EConvertError&) {
        throw EConvertError(XmlInvalidAttributeInEngine(text, name));
    }
}

} // namespace

// Accepts surrounding blanks, one sign, then decimal digits or hexadecimal ones after "$" or "0x":
// " -12 " gives -12 and "0x1F" gives 31. Text that does not fit raises EConvertError quoting the
// original, untrimmed text.
int XmlTextToInt(const QString& text)
{
    QStringView s = QStringView(text).trimmed();
    bool negative = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        negative = s.front() == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        s = s.mid(2);
    }
    if (!IsDigits(s, base))
        RaiseInvalidInteger(text);
    bool ok = false;
    if (base == 16) {
        // Up to 32 bits, read as a signed 32-bit value ("$FFFFFFFF" is -1).
        const qulonglong v = s.size() <= 8 ? s.toULongLong(&ok, 16) : 0;
        if (!ok)
            RaiseInvalidInteger(text);
        const auto bits = std::int32_t(std::uint32_t(v));
        // Negated in 64 bits because the negative of -2147483648 does not fit an int.
        return negative ? int(-std::int64_t(bits)) : bits;
    }
    // Eleven digits cannot overflow 64 bits, so the range test below is exact. The sign is applied
    // before that test, which lets "-2147483648" through while "2147483648" is refused. The cap
    // counts leading zeros too.
    const qlonglong v = s.size() <= 11 ? s.toLongLong(&ok, 10) : 0;
    const qlonglong signedValue = negative ? -v : v;
    if (!ok || signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        RaiseInvalidInteger(text);
    return int(signedValue);
}

double XmlTextToFloat(const QString& text)
{
    // Checked here rather than left to the locale-aware converters so that
    // only the plain form is accepted: sign, digits, ".", exponent.
    const QString s = text.trimmed();
    int i = 0;
    const int n = int(s.size());
    auto digits = [&] {
        int start = i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    int mantissaDigits = digits();
    if (i < n && s[i] == u'.') {
        ++i;
        mantissaDigits += digits();
    }
    // Digits on either side of the point are enough, so ".5" and "5." pass this test and "." does
    // not.
    bool ok = mantissaDigits > 0;
    if (ok && i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        ok = digits() > 0;
    }
    double v = 0;
    // The scan must have reached the end: "1,5" stops at the comma and is refused, as is "12pt".
    if (ok && i == n)
        v = s.toDouble(&ok);
    else
        ok = false;
    if (!ok || !std::isfinite(v))
        throw EConvertError(Format(QStringLiteral("'%s' is not a valid floating point value"), text));
    return v;
}

TssColorXmlElement::TssColorXmlElement(QString localName) : m_localName(std::move(localName)) {}

std::unique_ptr<TssColorXmlElement> TssColorXmlElement::Parse(const QByteArray& xml, const QString& what)
{
    ParserContext p;
    if (!p.ctxt)
        throw Exception(QStringLiteral("libxml2: error creating the parser context"));
    // No entity substitution, no DTD loading, no network: the defaults plus NONET.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    p.doc = xmlCtxtReadMemory(p.ctxt, xml.constData(), int(xml.size()), nullptr, nullptr, options);
    // A namespace error can still leave a document behind, so nsWellFormed is tested as well as
    // the pointer and wellFormed.
    if (!p.doc || !p.ctxt->wellFormed || !p.ctxt->nsWellFormed)
        throw Exception(Refused(what, XmlParseFailureMessage(xmlCtxtGetLastError(p.ctxt))));
    // Without a document type declaration a document cannot define entities of its own.
    if (p.doc->intSubset || p.doc->extSubset)
        throw Exception(Refused(what, EngineText(kNoDoctype)));
    const xmlNode* root = xmlDocGetRootElement(p.doc);
    if (!root)
        throw Exception(Refused(what, EngineText(kNoRoot)));
    return FromNode(root);
}

// Copies one element and, recursively, its subtree. Names are taken without their prefix, so
// "a:off" and "c:off" look alike to the readers. Comments and processing instructions are dropped.
std::unique_ptr<TssColorXmlElement> TssColorXmlElement::FromNode(const _xmlNode* node)
{
    if (!node)
        throw EArgumentNullException(QStringLiteral("node"));
    // A part of a hundred thousand elements takes long to copy: its load's
    // Cancel is heard meanwhile.
    GiveWorkTurn();
    auto element = std::make_unique<TssColorXmlElement>(FromXmlChars(node->name));
    for (const xmlAttr* a = node->properties; a; a = a->next) {
        // libxml2 allocates this string and hands it over, so it must be released with xmlFree
        // once FromXmlChars has copied it.
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        element->AddAttribute(FromXmlChars(a->name), FromXmlChars(value));
        xmlFree(value);
    }
    // The parser bounds the nesting depth, so the recursion is bounded too.
    for (const xmlNode* c = node->children; c; c = c->next) {
        // Text pieces are joined across child elements: the content "x", a child, then "y" leaves
        // the text "xy".
        if (c->type == XML_ELEMENT_NODE)
            element->AddChild(FromNode(c));
        else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            element->m_text += FromXmlChars(c->content);
    }
    return element;
}

// Takes ownership; child must not be null, since it is dereferenced for the result. The reference
// refers to the element itself and stays good when more children are added.
TssColorXmlElement& TssColorXmlElement::AddChild(std::unique_ptr<TssColorXmlElement> child)
{
    m_children.push_back(std::move(child));
    return *m_children.back();
}

// Duplicates are not looked for. If two attributes differ only in prefix, both are kept and
// FindAttribute returns the first.
void TssColorXmlElement::AddAttribute(const QString& localName, const QString& value)
{
    m_attributes.append({localName, value});
}

// Every name a reader asks for is noted while a TSAXNamesAsked lives, as the
// event reader's elements note theirs: what a document must hold to go through
// every path of the chart readers is so read from the readers themselves.
const QString* TssColorXmlElement::FindAttribute(const QString& localName) const
{
    if (TSAXNamesAsked::Active()) [[unlikely]]
        TSAXNamesAsked::Note(m_localName, localName, TSAXNamesAsked::Attribute);
    // The result points into this element's own list, so use it before adding attributes and while
    // the element lives.
    for (const auto& a : m_attributes) {
        if (a.first == localName)
            return &a.second;
    }
    return nullptr;
}

// Looks at direct children only and returns the first match; the element stays owned by its
// parent.
const TssColorXmlElement* TssColorXmlElement::FindChild(const QString& localName) const
{
    if (TSAXNamesAsked::Active()) [[unlikely]]
        TSAXNamesAsked::Note(m_localName, localName, TSAXNamesAsked::Child);
    for (const auto& child : m_children) {
        if (child->LocalName() == localName)
            return child.get();
    }
    return nullptr;
}

bool TssColorXmlElement::HasAttribute(const QString& localName) const
{
    return FindAttribute(localName) != nullptr;
}

// The default stands in for a missing attribute only; one present but empty gives the empty text.
QString TssColorXmlElement::GetAttr(const QString& localName, const QString& defaultValue) const
{
    const QString* v = FindAttribute(localName);
    return v ? *v : defaultValue;
}

bool TssColorXmlElement::GetAttrBool(const QString& localName, bool defaultValue) const
{
    const QString* v = FindAttribute(localName);
    if (!v)
        return defaultValue;
    // A present attribute with other text, "TRUE" or "on" for instance, is false even when the
    // default is true.
    return *v == u"1" || *v == u"true";
}

// A missing attribute gives the default, but an empty or malformed one raises.
int TssColorXmlElement::GetAttrInt(const QString& localName, int defaultValue) const
{
    const QString* v = FindAttribute(localName);
    return v ? NamedNumber(*v, localName, XmlTextToInt) : defaultValue;
}

double TssColorXmlElement::GetAttrFloat(const QString& localName, double defaultValue) const
{
    const QString* v = FindAttribute(localName);
    return v ? NamedNumber(*v, localName, XmlTextToFloat) : defaultValue;
}

// Returns thousandths of a percent from either notation. A missing or empty attribute gives 0,
// whereas a lone "%" raises, as does a fraction such as "50.5%".
int TssColorXmlElement::GetAttrPercentage(const QString& localName) const
{
    const QString* v = FindAttribute(localName);
    if (!v || v->isEmpty())
        return 0;
    QString text = *v;
    if (text.endsWith(u'%'))
        text.chop(1);
    const int n = NamedNumber(text, localName, XmlTextToInt);
    // The size of the number, not the "%" sign, decides the unit: "50%" and "50" both give 50000,
    // while "50000" is returned as it stands. The limits are exclusive, so 999 becomes 999000 and
    // 1000 stays 1000.
    if (n > -1000 && n < 1000)
        return n * 1000;
    return n;
}
