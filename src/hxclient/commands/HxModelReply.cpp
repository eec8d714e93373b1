#include "hxclient/commands/HxModelReply.h"

#include "common/base/HxFormat.h"
#include "common/crypto/Base64.h"
#include "common/xml/XmlException.h"
#include "common/xml/XmlLibrary.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>

namespace {

// Base64 decoded in blocks of this many characters (a multiple of 4).
constexpr qsizetype kDecodeBlock = 64 * 1024;
// Lifting the parser's limits lifts its nesting limit too: this one stands
// in for it (the library's own default).
constexpr int kMaxDepth = 256;

// Decodes Base64 as it comes: blanks are allowed before and after the text,
// not inside it; padding only at its very end.
class TBase64Stream {
public:
    explicit TBase64Stream(QByteArray& out) : m_out(out) {}

    bool Add(const char* text, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                m_ended = m_ended || !m_pending.isEmpty() || m_decodedAny;
                continue;
            }
            if (m_ended || m_padded)
                return false;
            m_pending.append(c);
            if (m_pending.size() == kDecodeBlock && !Flush(kDecodeBlock))
                return false;
        }
        return true;
    }

    bool Finish() { return m_pending.size() % 4 == 0 && Flush(m_pending.size()); }

private:
    bool Flush(qsizetype count)
    {
        if (count == 0)
            return true;
        QByteArray bytes;
        if (!Base64Decode(QByteArrayView(m_pending.constData(), count), bytes))
            return false;
        m_padded = m_pending.at(count - 1) == '=';
        m_out.append(bytes);
        m_pending.remove(0, count);
        m_decodedAny = true;
        return true;
    }

    QByteArray& m_out;
    QByteArray m_pending;
    bool m_ended = false;  // blanks came after the text
    bool m_padded = false; // the text so far ends with padding
    bool m_decodedAny = false;
};

struct TModelParse {
    explicit TModelParse(QStringView xml) : Base64(Data), Xml(xml) { Data.reserve(xml.size() / 4 * 3); }

    // The library's own handlers, which build the tree.
    startElementNsSAX2Func BuildElement = nullptr;
    charactersSAXFunc BuildText = nullptr;
    cdataBlockSAXFunc BuildCData = nullptr;
    xmlNode* DataNode = nullptr; // the root's first "Data" child
    bool InData = false;
    QByteArray Data;
    TBase64Stream Base64;
    // The reply text, handed to the parser a piece at a time as UTF-8.
    QStringView Xml;
    qsizetype Position = 0;
    bool Failed = false;
    QString Reason = QStringLiteral("Model: Data is not Base64");
};

// The parse in progress on this thread (the handlers get only the parser).
thread_local TModelParse* tCurrentParse = nullptr;

TModelParse& StateOf(void*)
{
    return *tCurrentParse;
}

class TCurrentParseScope {
public:
    explicit TCurrentParseScope(TModelParse& state) { tCurrentParse = &state; }
    ~TCurrentParseScope() { tCurrentParse = nullptr; }
    TCurrentParseScope(const TCurrentParseScope&) = delete;
    TCurrentParseScope& operator=(const TCurrentParseScope&) = delete;
};

// The parser's read callback: the next piece of the text in UTF-8, never a
// surrogate pair cut in two.
int ReadXml(void* context, char* buffer, int length)
{
    auto& state = *static_cast<TModelParse*>(context);
    qsizetype count = std::min<qsizetype>(length / 3, state.Xml.size() - state.Position);
    if (count <= 0)
        return 0;
    if (count > 1 && state.Xml.at(state.Position + count - 1).isHighSurrogate())
        --count;
    const QByteArray utf8 = state.Xml.mid(state.Position, count).toUtf8();
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(utf8.size()));
    state.Position += count;
    return static_cast<int>(utf8.size());
}

bool IsRootChild(xmlParserCtxt* ctxt, xmlNode* node)
{
    return node && ctxt->myDoc && node->parent && node->parent->type == XML_ELEMENT_NODE
           && node->parent == xmlDocGetRootElement(ctxt->myDoc);
}

void OnStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                    const xmlChar** attributes)
{
    TModelParse& state = StateOf(context);
    state.BuildElement(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                       attributes);
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    if (ctxt->nodeNr > kMaxDepth) {
        state.Failed = true;
        state.Reason = QStringLiteral("Model: the XML is nested too deeply");
        xmlStopParser(ctxt);
        return;
    }
    xmlNode* node = ctxt->node;
    if (!state.DataNode && IsRootChild(ctxt, node) && std::strcmp(reinterpret_cast<const char*>(node->name), "Data") == 0) {
        state.DataNode = node;
        state.InData = true;
    }
}

// The file's Base64 goes to the decoder; every other text into the tree.
void OnText(void* context, const xmlChar* text, int size, bool cdata)
{
    auto* ctxt = static_cast<xmlParserCtxt*>(context);
    TModelParse& state = StateOf(context);
    if (!state.InData || ctxt->node != state.DataNode) {
        if (cdata)
            state.BuildCData(context, text, size);
        else
            state.BuildText(context, text, size);
        return;
    }
    if (!state.Failed && !state.Base64.Add(reinterpret_cast<const char*>(text), size)) {
        state.Failed = true;
        xmlStopParser(ctxt);
    }
}

void OnCharacters(void* context, const xmlChar* text, int size)
{
    OnText(context, text, size, false);
}

void OnCData(void* context, const xmlChar* text, int size)
{
    OnText(context, text, size, true);
}

struct TParserContextDeleter {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

QString ParserMessage(xmlParserCtxt* ctxt)
{
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    if (!error || !error->message)
        return QStringLiteral("XML parse error");
    return Format(QStringLiteral("%s (line %d, column %d)"), QString::fromUtf8(error->message).trimmed(), error->line,
                  error->int2);
}

// Parses the text, the root's first "Data" child decoded on the way; returns
// the document, its Data element left without text.
THxXmlDocumentPtr ParseStreaming(TModelParse& state)
{
    InitXmlLibrary();
    std::unique_ptr<xmlParserCtxt, TParserContextDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt)
        throw EXmlException(QStringLiteral("XML parser unavailable"));
    state.BuildElement = ctxt->sax->startElementNs;
    state.BuildText = ctxt->sax->characters;
    state.BuildCData = ctxt->sax->cdataBlock;
    ctxt->sax->startElementNs = OnStartElement;
    ctxt->sax->characters = OnCharacters;
    ctxt->sax->cdataBlock = OnCData;
    // As every reply is read: no network, no entity substitution, no DTD, the
    // text is UTF-8. A file's Base64 is one text past the parser's usual
    // limit of 10 MB: the limits are lifted (the reply cap bounds the text)
    // and the handlers keep the nesting limit.
    const TCurrentParseScope scope(state);
    xmlDoc* doc = xmlCtxtReadIO(ctxt.get(), ReadXml, nullptr, &state, nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (state.Failed) {
        xmlFreeDoc(doc);
        throw EConvertError(state.Reason);
    }
    if (!doc || !ctxt->wellFormed) {
        xmlFreeDoc(doc);
        throw EXmlException(ParserMessage(ctxt.get()));
    }
    auto document = std::make_shared<THxXmlDocument>(doc);
    if (state.DataNode && !state.Base64.Finish())
        throw EConvertError(state.Reason);
    return document;
}

} // namespace

std::unique_ptr<THxModel> DecodeModelReply(QStringView xml, qint64 id, QString& error)
{
    error.clear();
    try {
        TModelParse state(xml);
        const THxXmlDocumentPtr document = ParseStreaming(state);
        const THxXmlNode root = document->DocumentElement();
        if (root.IsNull())
            throw EConvertError(QStringLiteral("The reply holds no XML element"));
        auto model = std::make_unique<THxModel>(id);
        model->LoadFromXml(root, false);
        if (state.DataNode && !root.ChildElements().empty())
            model->Data = std::move(state.Data);
        return model;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    return nullptr;
}
