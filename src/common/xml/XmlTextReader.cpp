#include "common/xml/XmlTextReader.h"

#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlMessages.h"
#include "common/xml/XmlShortValues.h"

#include <QIODevice>

#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Text of the `len` bytes of a libxml2 string: UTF-8 converted to UTF-16;
// bytes that are not strict UTF-8 (an overlong form, a surrogate, anything
// above U+10FFFF, a sequence cut short) give the empty string. Checked and
// converted in one pass: a text is never longer in UTF-16 units than in
// bytes, so the string is made at its largest and cut to what was written.
QString Utf8Text(const unsigned char* utf8, qsizetype len)
{
    // Plain ASCII, by far the common case, needs no decoding. A loop over a
    // known length, which the compiler vectorises.
    unsigned char bits = 0;
    for (qsizetype i = 0; i < len; ++i) bits |= utf8[i];
    if (bits < 0x80) return QString::fromLatin1(reinterpret_cast<const char*>(utf8), len);

    QString out(len, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* d = begin;
    const unsigned char* s = utf8;
    const unsigned char* const end = utf8 + len;
    while (s < end) {
        // Runs of ASCII between the accented letters, eight bytes at a time.
        while (end - s >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s, 8);
            if ((word & 0x8080808080808080ull) != 0) break;
            for (int k = 0; k < 8; ++k) d[k] = s[k];
            d += 8;
            s += 8;
        }
        if (s == end) break;
        const unsigned char c = *s;
        if (c < 0x80) {
            *d++ = c;
            ++s;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return QString();
        }
        if (end - s <= extra) return QString();
        if (s[1] < lo || s[1] > hi) return QString();
        code = (code << 6) | (s[1] & 0x3F);
        for (int k = 2; k <= extra; ++k) {
            if ((s[k] & 0xC0) != 0x80) return QString();
            code = (code << 6) | (s[k] & 0x3F);
        }
        s += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            *d++ = char16_t(0xD800 + (code >> 10));
            *d++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *d++ = char16_t(code);
        }
    }
    out.truncate(d - begin);
    return out;
}

// The same for a whole libxml2 string; a null pointer gives the empty string.
QString Utf8Text(const unsigned char* utf8)
{
    if (utf8 == nullptr) return QString();
    return Utf8Text(utf8, static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(utf8))));
}

// Some failures (encoding and input errors) libxml2 reports only through its
// per-thread generic error function, which prints to stderr by default. The
// program's handler, installed once per thread, gives those messages to the
// reader whose libxml2 call is running on the thread, and passes any other to
// the function it replaced.
thread_local TXmlTextReader* t_activeReader = nullptr;
thread_local bool t_genericInstalled = false;
thread_local xmlGenericErrorFunc t_previousFunc = nullptr;
thread_local void* t_previousContext = nullptr;

// Marks the reader as the one whose libxml2 call runs on this thread.
class TActiveReader {
public:
    explicit TActiveReader(TXmlTextReader* reader) : m_previous(t_activeReader) { t_activeReader = reader; }
    ~TActiveReader() { t_activeReader = m_previous; }
    TActiveReader(const TActiveReader&) = delete;
    TActiveReader& operator=(const TActiveReader&) = delete;

private:
    TXmlTextReader* m_previous;
};

} // namespace

QString XmlUtf8Text(const unsigned char* utf8, qsizetype len) { return Utf8Text(utf8, len); }

// libxml2 hands the reader the same interned name strings over and over
// (element and attribute names live in the parser's dictionary); converting
// each once keeps names cheap. Entries are checked against the bytes, so a
// pointer that libxml2 reused for another string never gives a stale name;
// a string of the reader's dictionary, which stays unchanged at its address
// as long as the reader, is known by its address alone.
struct TXmlTextReader::NameCache {
    struct Entry {
        const unsigned char* key = nullptr;
        QByteArray bytes;
        QString text;
        bool interned = false;
    };
    static constexpr size_t Size = 256;   // indexed by the top 8 bits of the mixed address
    std::vector<Entry> entries = std::vector<Entry>(Size);

    // Names are short: a loop here costs less than a call to strcmp.
    static bool SameText(const char* a, const char* b)
    {
        for (;; ++a, ++b) {
            if (*a != *b) return false;
            if (*a == 0) return true;
        }
    }

    // The entry holding the name that `reader` gave; null for a null name.
    const Entry* Find(const unsigned char* utf8, xmlTextReaderPtr reader)
    {
        if (utf8 == nullptr) return nullptr;
        // Dictionary strings sit a few bytes apart: mix every address bit.
        const std::uint64_t mixed = std::uint64_t(reinterpret_cast<uintptr_t>(utf8)) * 0x9E3779B97F4A7C15ull;
        Entry& e = entries[size_t(mixed >> 56)];
        const char* s = reinterpret_cast<const char*>(utf8);
        if (e.key == utf8 && (e.interned || SameText(e.bytes.constData(), s))) return &e;
        e.key = utf8;
        e.bytes = QByteArray(s);
        e.text = Utf8Text(utf8);
        // The dictionary's own copy of these bytes is at this very address.
        e.interned = xmlTextReaderConstString(reader, utf8) == utf8;
        return &e;
    }

    QString Lookup(const unsigned char* utf8, xmlTextReaderPtr reader)
    {
        const Entry* e = Find(utf8, reader);
        return e != nullptr ? e->text : QString();
    }
};

// The C entry points libxml2 calls back. No C++ exception may cross them.
struct XmlReaderCallbacks {
    static int Read(void* context, char* buffer, int len)
    {
        return static_cast<TXmlTextReader*>(context)->ReadStream(buffer, len);
    }

    static void Error(void* arg, const char* msg, xmlParserSeverities /*severity*/,
                      xmlTextReaderLocatorPtr /*locator*/)
    {
        static_cast<TXmlTextReader*>(arg)->StoreError(msg);
    }

    static void Generic(void* /*ctx*/, const char* msg, ...)
    {
        char text[1024];
        va_list args;
        va_start(args, msg);
        vsnprintf(text, sizeof text, msg, args);
        va_end(args);
        if (t_activeReader != nullptr) {
            t_activeReader->StoreGenericError(text);
        } else if (t_previousFunc != nullptr) {
            t_previousFunc(t_previousContext, "%s", text);
        }
    }

    static void InstallGeneric()
    {
        if (t_genericInstalled) return;
        t_previousFunc = xmlGenericError;
        t_previousContext = xmlGenericErrorContext;
        xmlSetGenericErrorFunc(nullptr, Generic);
        t_genericInstalled = true;
    }
};

TXmlTextReader::TXmlTextReader(QIODevice* stream) : m_stream(stream)
{
    if (stream == nullptr) throw EArgumentNullException(QStringLiteral("Stream"));
    InitXmlLibrary();
    XmlReaderCallbacks::InstallGeneric();
    TActiveReader active(this);
    m_names = std::make_unique<NameCache>();
    // Encoding "none": libxml2 detects it from the byte-order mark or the
    // declaration. No close callback: the stream stays the caller's.
    m_input = xmlParserInputBufferCreateIO(XmlReaderCallbacks::Read, nullptr, this,
                                           XML_CHAR_ENCODING_NONE);
    if (m_input == nullptr) throw Exception(QStringLiteral("libxml2: error creating xmlParserInputBuffer"));
    // Empty base address: no file name and no network address to resolve against.
    m_reader = xmlNewTextReader(m_input, "");
    if (m_reader == nullptr) {
        xmlFreeParserInputBuffer(m_input);
        m_input = nullptr;
        RethrowPending();
        throw Exception(QStringLiteral("libxml2: error creating xmlTextReader"));
    }
    // The settings libxml2's own reader constructors (xmlReaderFor*) give:
    // without them short texts become separate allocations or dictionary
    // entries instead of living inside their node. No option beyond that;
    // set before the error handler, as those constructors do.
    if (xmlTextReaderSetup(m_reader, nullptr, "", nullptr, 0) != 0) {
        xmlFreeTextReader(m_reader);
        xmlFreeParserInputBuffer(m_input);
        RethrowPending();
        throw Exception(QStringLiteral("libxml2: error creating xmlTextReader"));
    }
    xmlTextReaderSetErrorHandler(m_reader, XmlReaderCallbacks::Error, this);
    // The first bytes were already pulled to detect the encoding.
    try {
        RethrowPending();
    } catch (...) {
        xmlFreeTextReader(m_reader);
        xmlFreeParserInputBuffer(m_input);
        throw;
    }
}

TXmlTextReader::~TXmlTextReader()
{
    if (m_reader != nullptr) xmlFreeTextReader(m_reader);
    if (m_input != nullptr) xmlFreeParserInputBuffer(m_input);
}

int TXmlTextReader::ReadStream(char* buffer, int len)
{
    if (m_pending) return -1;
    try {
        const qint64 n = m_stream->read(buffer, len);
        if (n < 0) {
            throw Exception(QStringLiteral("Stream read error: %1").arg(m_stream->errorString()));
        }
        // Before libxml2 sees the bytes: their work is bounded first.
        m_scanner.ScanBytes(buffer, n);
        return int(n);
    } catch (...) {
        m_pending = std::current_exception();
        return -1;
    }
}

void TXmlTextReader::StoreError(const char* msg)
{
    try {
        m_lastError = msg != nullptr ? XmlOwnMessage(QString::fromUtf8(msg)) : QString();
    } catch (...) {
        // Out of memory while keeping the text: the failure still surfaces
        // through the negative answer that follows.
    }
}

// The generic function receives a message in pieces; a line break ends it.
void TXmlTextReader::StoreGenericError(const char* piece)
{
    try {
        m_genericPiece += QString::fromUtf8(piece);
        if (!m_genericPiece.endsWith(u'\n')) return;
        m_lastError = XmlOwnMessage(m_genericPiece);
        m_genericPiece.clear();
    } catch (...) {
    }
}

void TXmlTextReader::RethrowPending()
{
    if (!m_pending) return;
    std::exception_ptr e = m_pending;
    m_pending = nullptr;
    std::rethrow_exception(e);
}

// The answers are read once or more per node: the common outcome stays
// inline and the rest goes out of line.
inline bool TXmlTextReader::Answer(int result)
{
    if (result < 0 || m_pending) [[unlikely]]
        return CheckedSlow(result) == 1;
    return result == 1;
}

inline int TXmlTextReader::Checked(int result)
{
    if (result < 0 || m_pending) [[unlikely]]
        return CheckedSlow(result);
    return result;
}

int TXmlTextReader::CheckedSlow(int result)
{
    RethrowPending();
    if (result >= 0) return result;
    if (!m_lastError.isEmpty()) throw EXmlException(m_lastError);
    return 0;
}

bool TXmlTextReader::Read()
{
    if (m_finished) return false;
    int result;
    {
        TActiveReader active(this);
        result = xmlTextReaderRead(m_reader);
    }
    if (result < 0 || m_pending) [[unlikely]]
        RaiseReadFailure();
    const bool more = result == 1;
    m_finished = !more;
    return more;
}

// Out of the way of the read that runs once per node.
void TXmlTextReader::RaiseReadFailure()
{
    RethrowPending();
    // A failed read is never a normal end, even when libxml2 left no message
    // (a stream cut short must not look like a complete document).
    throw EXmlException(m_lastError.isEmpty() ? QStringLiteral("libxml2: error reading the XML document")
                                              : m_lastError);
}

TXmlReaderNodeType TXmlTextReader::GetNodeType()
{
    const int type = Checked(xmlTextReaderNodeType(m_reader));
    if (type < 1 || type > 17) return xntNone;
    return static_cast<TXmlReaderNodeType>(type);
}

QString TXmlTextReader::GetName()
{
    return m_names->Lookup(xmlTextReaderConstName(m_reader), m_reader);
}

namespace {

const QString& NoText()
{
    static const QString none;
    return none;
}

} // namespace

const QString& TXmlTextReader::GetNameText(const char*& lasting, QByteArray& utf8)
{
    lasting = nullptr;
    const NameCache::Entry* e = m_names->Find(xmlTextReaderConstName(m_reader), m_reader);
    if (e == nullptr) {
        utf8.clear();
        return NoText();
    }
    if (e->interned)
        lasting = reinterpret_cast<const char*>(e->key);
    else
        utf8 = e->bytes;
    return e->text;
}

// The shared string of a short ASCII value (null for any other).
const QString* TXmlTextReader::FindShortValue(const unsigned char* utf8, qsizetype len)
{
    if (len <= 0 || len > TXmlShortValues::MaxLength) return nullptr;
    // Made on the first short value: most small documents never need it.
    if (!m_shortValues) m_shortValues = std::make_unique<TXmlShortValues>();
    return m_shortValues->Find(utf8, len);
}

QString TXmlTextReader::GetValue()
{
    const unsigned char* utf8 = xmlTextReaderConstValue(m_reader);
    if (utf8 == nullptr) return QString();
    const qsizetype len = static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(utf8)));
    if (const QString* shared = FindShortValue(utf8, len)) return *shared;
    return Utf8Text(utf8, len);
}

const QString& TXmlTextReader::GetValueText()
{
    const unsigned char* utf8 = xmlTextReaderConstValue(m_reader);
    if (utf8 == nullptr) {
        m_longValue.clear();
        return m_longValue;
    }
    const qsizetype len = static_cast<qsizetype>(std::strlen(reinterpret_cast<const char*>(utf8)));
    if (const QString* shared = FindShortValue(utf8, len)) return *shared;
    m_longValue = Utf8Text(utf8, len);
    return m_longValue;
}

const QString& TXmlTextReader::GetNameText()
{
    const NameCache::Entry* e = m_names->Find(xmlTextReaderConstName(m_reader), m_reader);
    return e != nullptr ? e->text : NoText();
}

namespace {

QUtf8StringView Utf8View(const unsigned char* utf8)
{
    if (utf8 == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(utf8);
    return QUtf8StringView(text, qsizetype(std::strlen(text)));
}

} // namespace

QUtf8StringView TXmlTextReader::GetNameView()
{
    return Utf8View(xmlTextReaderConstName(m_reader));
}

QUtf8StringView TXmlTextReader::GetValueView()
{
    return Utf8View(xmlTextReaderConstValue(m_reader));
}

int TXmlTextReader::GetAttributeCount()
{
    return Checked(xmlTextReaderAttributeCount(m_reader));
}

bool TXmlTextReader::GetHasAttributes()
{
    return Answer(xmlTextReaderHasAttributes(m_reader));
}

bool TXmlTextReader::GetIsEmptyElement()
{
    return Answer(xmlTextReaderIsEmptyElement(m_reader));
}

bool TXmlTextReader::MoveToAttribute(int index)
{
    const int result = xmlTextReaderMoveToAttributeNo(m_reader, index);
    if (result == 0) throw EArgumentOutOfRangeException();
    return Answer(result);
}

bool TXmlTextReader::MoveToElement()
{
    return Answer(xmlTextReaderMoveToElement(m_reader));
}
