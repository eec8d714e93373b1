#include "common/xml/XmlMarkupScanner.h"

#include "common/lang/LanguageManager.h"
#include "common/xml/XmlException.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace {

const TLanguageStrings kTooManyAttributes = {u"Le document XML contient un élément de plus de %d attributs.",
                                             u"The XML document holds an element with more than %d attributes."};
const TLanguageStrings kTooMuchAttributeWork = {
    u"Le document XML contient trop d'éléments à nombreux attributs.",
    u"The XML document holds too many elements with many attributes."};
const TLanguageStrings kDocumentTypeRefused = {
    u"Le document XML contient une déclaration de type de document (DTD), refusée ici.",
    u"The XML document holds a document type declaration (DTD), which is refused here."};
const TLanguageStrings kDtdDeclarationRefused = {
    u"La DTD du document XML déclare des valeurs d'attribut par défaut ou des entités paramètres, refusées.",
    u"The XML document's DTD declares attribute defaults or parameter entities, which are refused."};
const TLanguageStrings kUnsupportedEncoding = {u"Le codage du document XML n'est pas pris en charge : %s.",
                                               u"The XML document's encoding is not supported: %s."};

// The longest XML declaration read for its encoding; a longer one is refused
// rather than read in part.
constexpr std::size_t kMaxDeclaration = 4096;
constexpr int kMaxCharRef = 12;

[[noreturn]] void Refuse(const TLanguageStrings& text)
{
    throw EXmlException(LangText(text));
}

[[noreturn]] void RefuseEncoding(const QString& name)
{
    throw EXmlException(LangTextFmt(kUnsupportedEncoding, name));
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool IsLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The value of "&#...;" (the text without "&" and ";"); -1 when it is none.
long CharRefValue(std::u16string_view text)
{
    if (text.size() < 2 || text[0] != u'#')
        return -1;
    const bool hex = text[1] == u'x';
    const std::size_t start = hex ? 2 : 1;
    if (start >= text.size())
        return -1;
    long value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            return -1;
    }
    return value;
}

// The encoding named by an XML declaration ("<?" and "?>" left out); empty
// when it names none.
QString DeclaredEncoding(std::u16string_view pi)
{
    if (pi.size() < 4 || pi.substr(0, 3) != u"xml" || !IsSpace(pi[3]))
        return QString();
    const std::size_t at = pi.find(u"encoding");
    if (at == std::u16string_view::npos)
        return QString();
    std::size_t i = at + 8;
    while (i < pi.size() && IsSpace(pi[i]))
        ++i;
    if (i >= pi.size() || pi[i] != u'=')
        return QString();
    ++i;
    while (i < pi.size() && IsSpace(pi[i]))
        ++i;
    if (i >= pi.size() || (pi[i] != u'"' && pi[i] != u'\''))
        return QString();
    const char16_t quote = pi[i++];
    const std::size_t end = pi.find(quote, i);
    if (end == std::u16string_view::npos)
        return QString();
    return QString::fromUtf16(pi.data() + i, qsizetype(end - i));
}

bool StartsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Whether, in a stream of `width`-byte units, the declared encoding keeps the
// characters of markup where the scan sees them: byte encodings whose bytes
// below 0x80 always stand for themselves, and UTF-16 in the order detected.
bool KeepsMarkupBytes(const QString& declared, int width, bool bigEndian)
{
    const QString name = declared.toUpper();
    if (name == QLatin1String("UTF-16") || name == QLatin1String("UTF16"))
        return true;
    if (width == 2) {
        return name == QLatin1String(bigEndian ? "UTF-16BE" : "UTF-16LE") ||
               name == QLatin1String(bigEndian ? "UTF16BE" : "UTF16LE");
    }
    return name == QLatin1String("ASCII") ||
           StartsWithAny(name, {"UTF-8", "UTF8", "US-ASCII", "ISO-8859-", "ISO8859-", "ISO_8859-", "ISO-LATIN-",
                                "LATIN", "WINDOWS-125", "CP125", "SHIFT_JIS", "SHIFT-JIS", "SJIS", "WINDOWS-31J",
                                "CP932", "EUC", "GB2312", "GBK", "GB18030", "CP936", "BIG5", "BIG-5", "CP950", "KOI8",
                                "TIS-620", "MACINTOSH"});
}

// Whether libxml2 would decode the text with `name`; the name of one it does
// not know is left to its own message.
bool ParserDecodes(const QString& name)
{
    xmlCharEncodingHandler* handler = xmlFindCharEncodingHandler(name.toLatin1().constData());
    if (!handler)
        return false;
    xmlCharEncCloseFunc(handler);
    return true;
}

// An element past its free attributes: bounded in count, and each further
// attribute is compared with all before it. Rare, so out of the scan's way.
[[gnu::cold, gnu::noinline]] void CountManyAttributes(int attributes, std::int64_t& pairs)
{
    if (attributes > XmlBounds::MaxAttributes)
        throw EXmlException(LangTextFmt(kTooManyAttributes, XmlBounds::MaxAttributes));
    pairs += attributes - 1;
    if (pairs > XmlBounds::MaxAttributePairs)
        Refuse(kTooMuchAttributeWork);
}

} // namespace

void TXmlMarkupScanner::TContentScan::Step(char16_t c, std::int64_t& pairs)
{
    switch (State) {
    case Text:
    case Skip:
        if (c == u'<')
            State = AfterLt;
        return;
    case AfterLt:
        if (c == u'!' || c == u'?' || c == u'/') {
            State = Skip;
            return;
        }
        if (c == u'<')
            return;
        State = Tag;
        Attributes = 0;
        break;
    case Quoted:
        if (c == Quote)
            State = Tag;
        else if (c == u'<')
            State = AfterLt;
        return;
    case Tag:
        break;
    }
    switch (c) {
    case u'=':
        if (++Attributes > XmlBounds::FreeAttributes)
            CountManyAttributes(Attributes, pairs);
        return;
    case u'"':
    case u'\'':
        Quote = c;
        State = Quoted;
        return;
    case u'>':
        State = Text;
        return;
    case u'<':
        State = AfterLt;
        return;
    default:
        return;
    }
}

TXmlMarkupScanner::TXmlMarkupScanner(bool refuseDocumentType) : m_refuseDocumentType(refuseDocumentType) {}

void TXmlMarkupScanner::ScanText(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Most of a document is element content, where only "<" matters.
        if (m_mode == Content && m_content.OnlyWaitsForLt()) {
            const qsizetype lt = QStringView(units + i, size - i).indexOf(u'<');
            if (lt < 0)
                return;
            i += lt;
        }
        Step(units[i++]);
    }
}

void TXmlMarkupScanner::ScanBytes(const char* data, qsizetype size)
{
    m_bytes = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (m_width == 0) {
        // The encoding is told by the first four bytes, as the parser tells it.
        const qsizetype take = std::min<qsizetype>(size, qsizetype(4 - m_firstBytes.size()));
        m_firstBytes.append(data, std::size_t(take));
        bytes += take;
        size -= take;
        if (m_firstBytes.size() < 4)
            return;
        DetectEncoding(reinterpret_cast<const unsigned char*>(m_firstBytes.data()), 4);
    }
    ScanUnits(bytes, size);
}

void TXmlMarkupScanner::DetectEncoding(const unsigned char* b, qsizetype size)
{
    Q_ASSERT(size == 4);
    const auto is = [b](std::initializer_list<int> pattern) {
        int i = 0;
        for (const int v : pattern) {
            if (b[i++] != v)
                return false;
        }
        return true;
    };
    if (is({0, 0, 0, 0x3C}) || is({0x3C, 0, 0, 0}) || is({0, 0, 0x3C, 0}) || is({0, 0x3C, 0, 0}))
        RefuseEncoding(QStringLiteral("UCS-4"));
    if (is({0x4C, 0x6F, 0xA7, 0x94}))
        RefuseEncoding(QStringLiteral("EBCDIC"));
    int skip = 0;
    m_width = 1;
    if (is({0x3C, 0, 0x3F, 0}) || is({0, 0x3C, 0, 0x3F})) {
        m_width = 2;
        m_bigEndian = b[0] == 0;
    } else if (is({0xEF, 0xBB, 0xBF})) {
        skip = 3;
    } else if (is({0xFE, 0xFF}) || is({0xFF, 0xFE})) {
        m_width = 2;
        m_bigEndian = b[0] == 0xFE;
        skip = 2;
    }
    ScanUnits(b + skip, size - skip);
}

void TXmlMarkupScanner::ScanUnits(const unsigned char* data, qsizetype size)
{
    if (m_width == 1) {
        qsizetype i = 0;
        while (i < size && m_mode != Content)
            Step(data[i++]);
        // Content is never left again.
        if (i < size)
            ScanContentBytes(data + i, size - i);
        return;
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (m_oddByte < 0) {
            m_oddByte = data[i];
            continue;
        }
        const int first = m_oddByte;
        m_oddByte = -1;
        Step(char16_t(m_bigEndian ? (first << 8) | data[i] : (data[i] << 8) | first));
    }
}

// The same steps as TContentScan::Step, in one loop over locals: runs of
// bytes that cannot change the state (text before "<", a quoted value before
// its quote, a tag's names and spaces) are skipped in tight loops, and the
// bytes that do change it are taken inline. Markup is dense in the documents
// the program reads (a tag every few bytes): a call per such byte, or a
// search call for text that ends at once, cost more than the bytes skipped.
// (A table of steps per byte, and a search of 16 bytes at a time for the
// bytes markup reacts to, both cost more on such documents.)
void TXmlMarkupScanner::ScanContentBytes(const unsigned char* p, qsizetype size)
{
    // The bytes a tag's state reacts to (see TContentScan::Step).
    static constexpr auto kTagStops = [] {
        std::array<bool, 256> stops{};
        for (const unsigned char c : {'=', '"', '\'', '>', '<'})
            stops[c] = true;
        return stops;
    }();
    // Text runs longer than this are left to memchr.
    constexpr int kShortText = 16;
    TContentScan& scan = m_content;
    TContentScan::TState state = scan.State;
    auto quote = static_cast<unsigned char>(scan.Quote);
    int attributes = scan.Attributes;
    const unsigned char* const end = p + size;
    // A byte that a tag reacts to, or any byte just after "<" (which opens a tag).
    const auto tagByte = [&](unsigned char c) {
        switch (c) {
        case '=':
            if (++attributes > XmlBounds::FreeAttributes) {
                scan.State = state;
                scan.Attributes = attributes;
                CountManyAttributes(attributes, m_pairs);
            }
            return;
        case '"':
        case '\'':
            quote = c;
            state = TContentScan::Quoted;
            return;
        case '>':
            state = TContentScan::Text;
            return;
        case '<':
            state = TContentScan::AfterLt;
            return;
        default:
            return;
        }
    };
    while (p < end) {
        switch (state) {
        case TContentScan::Text:
        case TContentScan::Skip: {
            const unsigned char* shortEnd = end - p > kShortText ? p + kShortText : end;
            while (p < shortEnd && *p != '<')
                ++p;
            if (p == shortEnd && p < end) {
                p = static_cast<const unsigned char*>(std::memchr(p, '<', std::size_t(end - p)));
                if (!p)
                    p = end;
            }
            if (p == end)
                break;
            state = TContentScan::AfterLt;
            ++p;
            break;
        }
        case TContentScan::AfterLt: {
            const unsigned char c = *p++;
            if (c == '!' || c == '?' || c == '/') {
                state = TContentScan::Skip;
            } else if (c != '<') {
                state = TContentScan::Tag;
                attributes = 0;
                tagByte(c);
            }
            break;
        }
        case TContentScan::Quoted:
            while (p < end && *p != quote && *p != '<')
                ++p;
            if (p == end)
                break;
            state = *p == quote ? TContentScan::Tag : TContentScan::AfterLt;
            ++p;
            break;
        case TContentScan::Tag:
            while (p < end && !kTagStops[*p])
                ++p;
            if (p == end)
                break;
            tagByte(*p++);
            break;
        }
    }
    scan.State = state;
    scan.Quote = quote;
    scan.Attributes = attributes;
}

void TXmlMarkupScanner::Step(char16_t c)
{
    switch (m_mode) {
    case Content:
        m_content.Step(c, m_pairs);
        return;
    case Comment:
        if (c == u'-') {
            ++m_dashes;
        } else {
            if (c == u'>' && m_dashes >= 2)
                m_mode = m_return;
            m_dashes = 0;
        }
        return;
    case Pi:
        if (m_inDeclaration) {
            if (m_declaration.size() >= kMaxDeclaration)
                RefuseEncoding(QStringLiteral("?"));
            m_declaration += c;
        }
        if (c == u'>' && m_question)
            EndPi();
        m_question = c == u'?';
        return;
    case Literal:
        if (c == m_quote)
            m_mode = m_afterLiteral;
        return;
    case Subset:
    case SubsetLt:
    case SubsetBang:
    case SubsetBangDash:
    case Declaration:
        StepSubset(c);
        return;
    case EntityStart:
    case EntityName:
    case EntityDefinition:
    case EntityValue:
    case EntityCharRef:
        StepEntity(c);
        return;
    default:
        StepProlog(c);
        return;
    }
}

void TXmlMarkupScanner::StepProlog(char16_t c)
{
    static constexpr char16_t kDoctype[] = u"DOCTYPE";
    const bool atStart = m_atStart;
    m_atStart = false;
    switch (m_mode) {
    case Prolog:
        if (c == u'<') {
            m_mode = PrologLt;
            // Only a declaration that opens the document is one.
            m_inDeclaration = atStart && m_bytes;
        }
        return;
    case PrologLt:
        if (c == u'?') {
            m_mode = Pi;
            m_return = Prolog;
            m_question = false;
            return;
        }
        m_inDeclaration = false;
        if (c == u'!') {
            m_mode = PrologBang;
            return;
        }
        // The first start tag: the rest is element content.
        m_mode = Content;
        m_content.State = TContentScan::AfterLt;
        m_content.Step(c, m_pairs);
        return;
    case PrologBang:
        // Anything but a comment or a DTD is an error the parser stops at.
        m_mode = c == u'-' ? PrologBangDash : c == u'D' ? DoctypeKeyword : Prolog;
        m_match = 1;
        return;
    case PrologBangDash:
        AfterBangDash(c, Prolog, Prolog);
        return;
    case DoctypeKeyword:
        if (c != kDoctype[m_match]) {
            m_mode = Prolog;
            return;
        }
        if (++m_match < 7)
            return;
        if (m_refuseDocumentType)
            Refuse(kDocumentTypeRefused);
        m_mode = Doctype;
        return;
    case Doctype:
        if (OpensLiteral(c))
            return;
        if (c == u'[')
            m_mode = Subset;
        else if (c == u'>')
            m_mode = Prolog;
        return;
    case DoctypeEnd:
        if (c == u'>')
            m_mode = Prolog;
        return;
    default:
        return;
    }
}

void TXmlMarkupScanner::AfterBangDash(char16_t c, TMode home, TMode otherwise)
{
    m_mode = c == u'-' ? Comment : otherwise;
    m_return = home;
    m_dashes = 0;
}

bool TXmlMarkupScanner::OpensLiteral(char16_t c)
{
    if (c != u'"' && c != u'\'')
        return false;
    m_quote = c;
    m_afterLiteral = m_mode;
    m_mode = Literal;
    return true;
}

void TXmlMarkupScanner::EndPi()
{
    m_mode = m_return;
    if (!m_inDeclaration)
        return;
    m_inDeclaration = false;
    // The text without its closing "?>" ("?" was kept before ">").
    std::u16string_view pi(m_declaration);
    pi.remove_suffix(std::min<std::size_t>(pi.size(), 2));
    const QString encoding = DeclaredEncoding(pi);
    if (!encoding.isEmpty() && !KeepsMarkupBytes(encoding, m_width, m_bigEndian) && ParserDecodes(encoding))
        RefuseEncoding(encoding.left(40));
    m_declaration.clear();
}

void TXmlMarkupScanner::StepSubset(char16_t c)
{
    switch (m_mode) {
    case Subset:
        if (c == u']')
            m_mode = DoctypeEnd;
        else if (c == u'<')
            m_mode = SubsetLt;
        else if (c == u'%')
            Refuse(kDtdDeclarationRefused);
        return;
    case SubsetLt:
        if (c == u'?') {
            m_mode = Pi;
            m_return = Subset;
            m_question = false;
        } else if (c == u'!') {
            m_mode = SubsetBang;
            m_keyword.clear();
        } else {
            m_mode = Subset;
        }
        return;
    case SubsetBang:
        if (m_keyword.empty() && c == u'-') {
            m_mode = SubsetBangDash;
        } else if (IsLetter(c) && m_keyword.size() < 8) {
            m_keyword += c;
        } else {
            EndSubsetKeyword(c);
        }
        return;
    case SubsetBangDash:
        AfterBangDash(c, Subset, Declaration);
        return;
    case Declaration:
        if (!OpensLiteral(c) && c == u'>')
            m_mode = Subset;
        return;
    default:
        return;
    }
}

void TXmlMarkupScanner::EndSubsetKeyword(char16_t c)
{
    if (m_keyword == u"ATTLIST")
        Refuse(kDtdDeclarationRefused);
    m_mode = m_keyword == u"ENTITY" ? EntityStart : Declaration;
    Step(c);
}

void TXmlMarkupScanner::StepEntity(char16_t c)
{
    switch (m_mode) {
    case EntityStart:
        if (c == u'%')
            Refuse(kDtdDeclarationRefused);
        if (!IsSpace(c))
            m_mode = EntityName;
        return;
    case EntityName:
        if (IsSpace(c))
            m_mode = EntityDefinition;
        else if (c == u'>')
            m_mode = Subset;
        return;
    case EntityDefinition:
        if (IsSpace(c))
            return;
        if (c == u'"' || c == u'\'') {
            // The text is parsed as element content where the entity is used.
            m_quote = c;
            m_mode = EntityValue;
            m_entity = TContentScan();
            return;
        }
        m_mode = Declaration;
        StepSubset(c);
        return;
    case EntityValue:
        if (c == m_quote) {
            m_mode = Declaration;
            return;
        }
        if (c == u'%')
            Refuse(kDtdDeclarationRefused);
        if (c == u'&') {
            m_charRef.clear();
            m_mode = EntityCharRef;
            return;
        }
        m_entity.Step(c, m_pairs);
        return;
    case EntityCharRef:
        EntityText(c);
        return;
    default:
        return;
    }
}

// Inside "&...": a character reference is replaced in the entity's text when
// it is declared, so its character is what the parser will see there; any
// other reference stays as it is.
void TXmlMarkupScanner::EntityText(char16_t c)
{
    if (c == u';') {
        const long value = CharRefValue(m_charRef);
        m_mode = EntityValue;
        if (value < 0) {
            FlushCharRef();
            m_entity.Step(c, m_pairs);
            return;
        }
        m_entity.Step(value <= 0xFFFF ? char16_t(value) : u'\xFFFD', m_pairs);
        return;
    }
    const bool fits = (IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'#') && m_charRef.size() < kMaxCharRef;
    if (fits) {
        m_charRef += c;
        return;
    }
    FlushCharRef();
    m_mode = EntityValue;
    StepEntity(c);
}

void TXmlMarkupScanner::FlushCharRef()
{
    m_entity.Step(u'&', m_pairs);
    for (const char16_t c : m_charRef)
        m_entity.Step(c, m_pairs);
}
