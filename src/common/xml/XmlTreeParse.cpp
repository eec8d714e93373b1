/*
 * Turns a text in memory into a libxml2 tree while the caller's hooks look on. ParseXmlTree scans
 * the text first, then puts its own handlers in front of the library's tree-building ones and lets
 * the parser pull UTF-8 through ReadText. The handlers find their parse through a thread-local
 * pointer that is set only while the parse runs. A C++ exception thrown by a hook or by the depth
 * check is stored in that state and raised again once the library has returned.
 */
#include "common/xml/XmlTreeParse.h"

#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/XmlException.h"
#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlMessages.h"
#include "common/xml/XmlMarkupScanner.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>
#include <exception>

namespace {

const TLanguageStrings kNestedTooDeeply = {u"Le document XML est imbriqué trop profondément.",
                                           u"The XML document is nested too deeply."};

// Lifting the parser's limits lifts its nesting limit too: this one stands
// in for it (the library's own default).
constexpr int kMaxDepth = 256;

struct TTreeParse {
    // A view, not a copy: the caller's text has to stay alive until the parse ends. Position
    // counts UTF-16 units of it, not UTF-8 bytes.
    QStringView Text;
    qsizetype Position = 0;
    xmlParserCtxt* Ctxt = nullptr;
    const TXmlTreeOptions* Options = nullptr;
    // The library's own handlers, which build the tree.
    startElementNsSAX2Func BuildElement = nullptr;
    charactersSAXFunc BuildText = nullptr;
    cdataBlockSAXFunc BuildCData = nullptr;
    std::exception_ptr Failure;
};

// The parse in progress on this thread (the handlers get only the parser).
thread_local TTreeParse* tCurrentParse = nullptr;

// Puts the previous parse back on the way out, also when an exception leaves. A hook may thus
// parse another text on the same thread, and the outer handlers find their own state again
// afterwards.
class TCurrentParseScope {
public:
    explicit TCurrentParseScope(TTreeParse& state) : m_previous(tCurrentParse) { tCurrentParse = &state; }
    ~TCurrentParseScope() { tCurrentParse = m_previous; }
    TCurrentParseScope(const TCurrentParseScope&) = delete;
    TCurrentParseScope& operator=(const TCurrentParseScope&) = delete;

private:
    TTreeParse* m_previous;
};

// No C++ exception may cross the library: it waits in the state, and the
// parser stops at once.
template <typename Work>
void Guarded(TTreeParse& state, Work work)
{
    // The first exception is the one kept: later work is skipped, so nothing can overwrite it.
    if (state.Failure)
        return;
    try {
        work();
    } catch (...) {
        state.Failure = std::current_exception();
        xmlStopParser(state.Ctxt);
    }
}

// The parser's read callback: the next piece of the text in UTF-8, never a
// surrogate pair cut in two. Once the parser has met an error it gets no
// more: what it still holds is all it parses (without building anything).
int ReadText(void* context, char* buffer, int length)
{
    auto& state = *static_cast<TTreeParse*>(context);
    if (!state.Ctxt->wellFormed || state.Failure)
        return 0;
    // One UTF-16 unit takes at most 3 bytes in UTF-8, so a third of the buffer always fits: 4000
    // bytes allow 1333 units, at most 3999 bytes. A surrogate pair takes 4 bytes for its two
    // units, which is less than the 6 reserved.
    qsizetype count = std::min<qsizetype>(length / 3, state.Text.size() - state.Position);
    if (count <= 0)
        return 0;
    // A high surrogate at the end waits for the next call, to be converted with its other half. A
    // single unit is never held back, since returning 0 would tell the parser that the text has
    // ended.
    if (count > 1 && state.Text.at(state.Position + count - 1).isHighSurrogate())
        --count;
    const QByteArray utf8 = state.Text.mid(state.Position, count).toUtf8();
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    state.Position += count;
    return static_cast<int>(utf8.size());
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                    const xmlChar** attributes)
{
    TTreeParse& state = *tCurrentParse;
    // The library's handler goes first because it makes the new element the current node: the
    // depth below then counts it, and the hook receives it already linked into the tree. The 256th
    // nested level passes and the 257th raises, before the hook sees that element.
    state.BuildElement(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                       attributes);
    Guarded(state, [&] {
        if (state.Ctxt->nodeNr > kMaxDepth)
            throw EXmlException(LangText(kNestedTooDeeply));
        if (state.Options->Hooks && state.Ctxt->node)
            state.Options->Hooks->ElementAdded(state.Ctxt->node);
    });
}

void OnText(void* context, const xmlChar* text, int size, bool cdata)
{
    TTreeParse& state = *tCurrentParse;
    bool taken = false;
    if (state.Options->Hooks && state.Ctxt->node) {
        Guarded(state, [&] {
            taken = state.Options->Hooks->TakeText(state.Ctxt->node, reinterpret_cast<const char*>(text), size,
                                                   cdata);
        });
    }
    // A hook that throws leaves `taken` false, so the stored failure is tested too; otherwise the
    // text would still be built into the tree.
    if (taken || state.Failure)
        return;
    if (cdata)
        state.BuildCData(context, text, size);
    else
        state.BuildText(context, text, size);
}

void OnCharacters(void* context, const xmlChar* text, int size)
{
    OnText(context, text, size, false);
}

void OnCData(void* context, const xmlChar* text, int size)
{
    OnText(context, text, size, true);
}

struct TParserContextFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

QString ParserMessage(xmlParserCtxt* ctxt)
{
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    if (!error || !error->message)
        return QStringLiteral("XML parse error");
    return Format(QStringLiteral("%s (line %d, column %d)"), XmlOwnMessage(QString::fromUtf8(error->message)), error->line,
                  error->int2);
}

} // namespace

void TXmlDocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

TXmlDocOwner ParseXmlTree(QStringView text, const TXmlTreeOptions& options)
{
    TXmlMarkupScanner(options.HugeTexts).ScanText(text);
    InitXmlLibrary();
    std::unique_ptr<xmlParserCtxt, TParserContextFree> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXmlException(QStringLiteral("XML parser unavailable"));
    TTreeParse state;
    state.Text = text;
    state.Ctxt = ctxt.get();
    state.Options = &options;
    // The original handlers have to be saved before they are replaced, or OnStartElement and
    // OnText would end up calling themselves.
    state.BuildElement = ctxt->sax->startElementNs;
    state.BuildText = ctxt->sax->characters;
    state.BuildCData = ctxt->sax->cdataBlock;
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->characters = OnCharacters;
    ctxt->sax->cdataBlock = OnCData;
    int parseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (options.HugeTexts)
        parseOptions |= XML_PARSE_HUGE;
    const TCurrentParseScope scope(state);
    TXmlDocOwner doc(xmlCtxtReadIO(ctxt.get(), ReadText, nullptr, &state, nullptr, "UTF-8", parseOptions));
    // The hook's exception is tested before the parser's result: stopping the parser may leave an
    // incomplete tree or an error of the library's own, and neither should hide the real cause.
    // The owner frees such a tree as the exception leaves.
    if (state.Failure)
        std::rethrow_exception(state.Failure);
    if (!doc || !ctxt->wellFormed)
        throw EXmlException(ParserMessage(ctxt.get()));
    return doc;
}
