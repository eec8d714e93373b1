#include "common/xml/XmlEventParse.h"

#include "common/base/HxException.h"
#include "common/progress/WorkTurns.h"
#include "common/xml/SAXAttribute.h"
#include "common/xml/XmlException.h"
#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlMarkupScanner.h"
#include "common/xml/XmlMessages.h"
#include "common/xml/XmlShortValues.h"
#include "common/xml/XmlTextReader.h"

#include <QIODevice>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// libxml2's own limit, which its pull reader applies: an element may start
// inside at most this many open ones.
constexpr int kMaxDepth = 256;

// Element and attribute names come from the parser's dictionary, one address
// per distinct name for the parse: each qualified name is made once, and
// checked against its bytes on a hit all the same.
class TNameCache {
public:
    const QString& Find(const xmlChar* prefix, const xmlChar* local)
    {
        const std::uint64_t mixed =
            (std::uint64_t(reinterpret_cast<uintptr_t>(prefix)) * 0x9E3779B97F4A7C15ull) ^
            (std::uint64_t(reinterpret_cast<uintptr_t>(local)) * 0xC2B2AE3D27D4EB4Full);
        Entry& e = m_entries[size_t(mixed >> 56)];
        if (e.Made && e.Prefix == prefix && e.Local == local && Same(e.PrefixBytes, prefix) && Same(e.LocalBytes, local))
            return e.Text;
        e.Made = true;
        e.Prefix = prefix;
        e.Local = local;
        e.PrefixBytes = prefix ? reinterpret_cast<const char*>(prefix) : "";
        e.LocalBytes = local ? reinterpret_cast<const char*>(local) : "";
        std::string qualified = prefix ? e.PrefixBytes + ':' + e.LocalBytes : e.LocalBytes;
        e.Text = XmlUtf8Text(reinterpret_cast<const unsigned char*>(qualified.data()), qsizetype(qualified.size()));
        return e.Text;
    }

private:
    struct Entry {
        bool Made = false;
        const xmlChar* Prefix = nullptr;
        const xmlChar* Local = nullptr;
        std::string PrefixBytes;
        std::string LocalBytes;
        QString Text;
    };
    static bool Same(const std::string& kept, const xmlChar* given)
    {
        return given ? kept == reinterpret_cast<const char*>(given) : kept.empty();
    }
    std::vector<Entry> m_entries = std::vector<Entry>(256);
};

struct TEventParse {
    xmlParserCtxtPtr Ctxt = nullptr;
    IXmlEventSink* Sink = nullptr;
    std::exception_ptr Failure;
    bool Stopped = false;
    // The character data of the run in progress, in UTF-8.
    std::string Run;
    // What a long run decoded so far: its bytes go a chunk at a time, so
    // that a text of many megabytes is never held whole twice over.
    QString LongRun;
    TNameCache Names;
    TXmlShortValues Shorts;
    // The attributes of the element being started, kept between elements.
    std::vector<TXmlEventAttribute> Attributes;
    std::vector<QString> Values;
    QString RunText;
    // Elements open, for the pull reader's bound on nesting, which libxml2's
    // event interface does not apply.
    int Depth = 0;

    // The caches' entries may be taken by a later name or value of the same
    // element: each attribute's strings are held in its own slot (sharing
    // the cached text, which costs no copy of it).
    std::vector<QString> NameSlots;
    QString ElementName;

    const QString& Value(const xmlChar* begin, const xmlChar* end, qsizetype slot)
    {
        const qsizetype len = end - begin;
        QString& value = Values[size_t(slot)];
        if (const QString* shared = Shorts.Find(begin, len))
            AssignShared(value, *shared);
        else
            value = XmlUtf8Text(begin, len);
        return value;
    }
    const QString& Name(const xmlChar* prefix, const xmlChar* local, qsizetype slot)
    {
        QString& name = NameSlots[size_t(slot)];
        AssignShared(name, Names.Find(prefix, local));
        return name;
    }
};

// Which parse an event belongs to: libxml2 checks an entity's content with a
// parser of its own that reports to the same handlers; the pull reader never
// shows that content, so its events are dropped.
TEventParse* Own(void* context)
{
    auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
    auto* state = static_cast<TEventParse*>(ctxt->_private);
    return state && state->Ctxt == ctxt && !state->Failure && !state->Stopped ? state : nullptr;
}

// No C++ exception may cross the library: it waits in the state, and the
// parser stops at once. So does a sink that asks for no more.
template <typename Work>
void Guarded(TEventParse& state, Work work)
{
    try {
        work();
        if (state.Sink->Stopped()) {
            state.Stopped = true;
            xmlStopParser(state.Ctxt);
        }
    } catch (...) {
        state.Failure = std::current_exception();
        xmlStopParser(state.Ctxt);
    }
}

// A run longer than this is decoded as it comes.
constexpr size_t kRunChunk = size_t(1) << 20;

// The run's bytes up to the last whole character go to the long run, once
// the sink has seen what the run would then hold at most (a UTF-8 byte is
// at most one UTF-16 unit).
void DecodeRunChunk(TEventParse& state)
{
    state.Sink->TextGrows(state.LongRun.size() + qsizetype(state.Run.size()));
    const std::string& run = state.Run;
    // libxml2 hands over well-formed UTF-8: a character cut at the end of
    // the bytes starts at its lead byte, at most three bytes back.
    size_t cut = run.size();
    for (size_t back = 1; back <= 3 && back <= run.size(); ++back) {
        const auto byte = static_cast<unsigned char>(run[run.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            cut = run.size() - back;
        break;
    }
    state.LongRun += XmlUtf8Text(reinterpret_cast<const unsigned char*>(run.data()), qsizetype(cut));
    state.Run.erase(0, cut);
}

// Any markup ends the run of text before it.
void Flush(TEventParse& state)
{
    if (!state.LongRun.isEmpty()) {
        Guarded(state, [&] {
            DecodeRunChunk(state);
            state.LongRun.squeeze();
            state.Sink->Text(state.LongRun);
        });
        // The sink holds its own reference to the text.
        state.LongRun = QString();
        state.Run.clear();
        return;
    }
    if (state.Run.empty())
        return;
    Guarded(state, [&] {
        const auto* bytes = reinterpret_cast<const unsigned char*>(state.Run.data());
        const qsizetype len = qsizetype(state.Run.size());
        if (const QString* shared = state.Shorts.Find(bytes, len)) {
            state.Sink->Text(*shared);
        } else {
            state.RunText = XmlUtf8Text(bytes, len);
            state.Sink->Text(state.RunText);
        }
    });
    state.Run.clear();
}

// The parse an element's start or end goes to, once the text before it has
// gone; null when it goes nowhere.
TEventParse* ElementEvent(void* context)
{
    TEventParse* state = Own(context);
    if (!state)
        return nullptr;
    Flush(*state);
    return state->Failure || state->Stopped ? nullptr : state;
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* /*uri*/,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int /*defaulted*/,
                    const xmlChar** attributes)
{
    TEventParse* state = ElementEvent(context);
    if (!state)
        return;
    Guarded(*state, [&] {
        if (++state->Depth > kMaxDepth + 1)
            throw EXmlException(XmlOwnMessage(
                QStringLiteral("Excessive depth in document: %1 use XML_PARSE_HUGE option").arg(kMaxDepth)));
        static const xmlChar kXmlns[] = "xmlns";
        const int count = namespaceCount + attributeCount;
        if (int(state->Values.size()) < count) {
            state->Values.resize(size_t(count));
            state->NameSlots.resize(size_t(count));
        }
        state->Attributes.clear();
        // Namespace declarations first, as the pull reader lists them.
        for (int i = 0; i < namespaceCount; ++i) {
            const xmlChar* declared = namespaces[2 * i];
            const xmlChar* uri = namespaces[2 * i + 1];
            const QString& name = declared ? state->Name(kXmlns, declared, i) : state->Name(nullptr, kXmlns, i);
            const xmlChar* end = uri ? uri + std::strlen(reinterpret_cast<const char*>(uri)) : uri;
            state->Attributes.push_back({&name, &state->Value(uri, end, i)});
        }
        for (int i = 0; i < attributeCount; ++i) {
            const xmlChar* const* a = attributes + 5 * i;
            const QString& name = state->Name(a[1], a[0], namespaceCount + i);
            const xmlChar* begin = a[3];
            const xmlChar* end = a[4];
            // A reference left in the value (the parser keeps "&" as "&#38;"
            // and an entity by name when it substitutes none) is decoded as
            // the tree builder decodes it.
            if (std::memchr(begin, '&', size_t(end - begin))) {
                xmlChar* decoded =
                    xmlStringLenDecodeEntities(state->Ctxt, begin, int(end - begin), XML_SUBSTITUTE_REF, 0, 0, 0);
                QString& value = state->Values[size_t(namespaceCount + i)];
                value = decoded ? XmlUtf8Text(decoded, qsizetype(std::strlen(reinterpret_cast<const char*>(decoded))))
                                : QString();
                if (decoded)
                    xmlFree(decoded);
                state->Attributes.push_back({&name, &value});
                continue;
            }
            state->Attributes.push_back({&name, &state->Value(begin, end, namespaceCount + i)});
        }
        AssignShared(state->ElementName, state->Names.Find(prefix, localName));
        state->Sink->StartElement(state->ElementName, state->Attributes.data(),
                                  int(state->Attributes.size()));
    });
}

void OnEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    TEventParse* state = ElementEvent(context);
    if (!state)
        return;
    --state->Depth;
    Guarded(*state, [&] { state->Sink->EndElement(); });
}

void OnCharacters(void* context, const xmlChar* text, int size)
{
    TEventParse* state = Own(context);
    if (!state)
        return;
    state->Run.append(reinterpret_cast<const char*>(text), size_t(size));
    if (state->Run.size() >= kRunChunk)
        Guarded(*state, [&] { DecodeRunChunk(*state); });
}

// A CDATA section, a comment, a processing instruction or an entity
// reference: not text, but the end of the text before it.
void OnOtherMarkup(void* context)
{
    if (TEventParse* state = Own(context))
        Flush(*state);
}

void OnCData(void* context, const xmlChar*, int) { OnOtherMarkup(context); }
void OnComment(void* context, const xmlChar*) { OnOtherMarkup(context); }
void OnInstruction(void* context, const xmlChar*, const xmlChar*) { OnOtherMarkup(context); }
void OnReference(void* context, const xmlChar*) { OnOtherMarkup(context); }

struct TParserFree {
    void operator()(xmlParserCtxtPtr ctxt) const
    {
        // The document the default start handler made holds the DTD, if any.
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
        xmlFreeParserCtxt(ctxt);
    }
};

[[noreturn]] void RaiseParseFailure(xmlParserCtxtPtr ctxt)
{
    throw EXmlException(XmlParseFailureMessage(xmlCtxtGetLastError(ctxt), ctxt->nameNr > 0));
}

} // namespace

void ParseXmlEvents(QIODevice& stream, IXmlEventSink& sink, bool refuseDocumentType)
{
    InitXmlLibrary();
    TXmlMarkupScanner scanner(refuseDocumentType);
    constexpr qint64 kChunk = 65536;
    // Not cleared: only what a read filled is looked at, and a part of a few
    // kilobytes leaves the rest of the chunk untouched.
    const std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(kChunk)]);
    const auto readChunk = [&]() -> int {
        // A long part lets the progress window of its load answer as it is read.
        GiveWorkTurn();
        const qint64 n = stream.read(buffer.get(), kChunk);
        if (n < 0)
            throw Exception(QStringLiteral("Stream read error: %1").arg(stream.errorString()));
        // Before libxml2 sees the bytes: their work is bounded first.
        scanner.ScanBytes(buffer.get(), n);
        return int(n);
    };
    int size = readChunk();

    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // libxml2's own handlers for the document and its DTD (entities are
    // declared, checked and looked up as the tree builder does); the
    // program's for what a reader sees.
    xmlSAXVersion(&handler, 2);
    handler.startElement = nullptr;
    handler.endElement = nullptr;
    handler.startElementNs = OnStartElement;
    handler.endElementNs = OnEndElement;
    handler.characters = OnCharacters;
    handler.ignorableWhitespace = OnCharacters;
    handler.cdataBlock = OnCData;
    handler.comment = OnComment;
    handler.processingInstruction = OnInstruction;
    handler.reference = OnReference;

    TEventParse state;
    state.Sink = &sink;
    // The first bytes name the encoding (a byte-order mark or the declaration).
    const int head = std::min(size, 4);
    std::unique_ptr<xmlParserCtxt, TParserFree> ctxt(xmlCreatePushParserCtxt(&handler, nullptr, buffer.get(), head,
                                                                             nullptr));
    if (!ctxt)
        throw Exception(QStringLiteral("libxml2: error creating the XML parser"));
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    state.Ctxt = ctxt.get();
    ctxt->_private = &state;
    const auto done = [&] {
        if (state.Failure)
            std::rethrow_exception(state.Failure);
        return state.Stopped;
    };
    int offset = head;
    while (size > 0) {
        const int rest = size - offset;
        if (rest > 0 && (xmlParseChunk(ctxt.get(), buffer.get() + offset, rest, 0) != 0 || !ctxt->wellFormed)) {
            if (done())
                return;
            RaiseParseFailure(ctxt.get());
        }
        if (done())
            return;
        size = readChunk();
        offset = 0;
    }
    const int last = xmlParseChunk(ctxt.get(), nullptr, 0, 1);
    if (done())
        return;
    if (last != 0 || !ctxt->wellFormed)
        RaiseParseFailure(ctxt.get());
}
