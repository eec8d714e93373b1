/*
 * Turns XML text into a tree of plain Qt values, checks the order of a node's children, and writes
 * reply documents. FakeParseXml lets libxml2 parse the text, refuses what it does not accept, and
 * has Convert copy the elements recursively, so nothing of the libxml2 document is needed once it
 * returns. Callers then walk the copy with the lookup methods, whose pointers lead into the tree
 * and last only as long as it does.
 */
#include "fakeserver/FakeHxXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

QString FromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

TFakeXmlNode Convert(const xmlNode* element)
{
    TFakeXmlNode node;
    node.Name = FromXml(element->name);
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        // libxml2 allocates this text for the caller, so it is freed once copied.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        node.Attributes.emplace_back(FromXml(a->name), FromXml(value));
        xmlFree(value);
    }
    for (const xmlNode* c = element->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            node.Children.push_back(Convert(c));
        else if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            node.Text += FromXml(c->content);
    }
    // A leaf keeps its blanks, as they may be content: <a> x </a> gives " x ". Comments and
    // processing instructions add nothing to the text.
    if (!node.Children.empty())
        node.Text = node.Text.trimmed(); // the indentation between children
    return node;
}

} // namespace

const TFakeXmlNode* TFakeXmlNode::Child(const QString& name) const
{
    for (const TFakeXmlNode& c : Children)
        if (c.Name == name)
            return &c;
    return nullptr;
}

// A child that is present but empty gives an empty text, not `fallback`.
QString TFakeXmlNode::ChildText(const QString& name, const QString& fallback) const
{
    const TFakeXmlNode* c = Child(name);
    return c ? c->Text : fallback;
}

std::vector<const TFakeXmlNode*> TFakeXmlNode::ChildrenNamed(const QString& name) const
{
    std::vector<const TFakeXmlNode*> found;
    for (const TFakeXmlNode& c : Children)
        if (c.Name == name)
            found.push_back(&c);
    return found;
}

std::optional<QString> TFakeXmlNode::Attribute(const QString& name) const
{
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return std::nullopt;
}

std::optional<TFakeXmlNode> FakeParseXml(const QString& text, QString& why)
{
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) {
        why = QStringLiteral("out of memory");
        return std::nullopt;
    }
    // No XML_PARSE_NOENT (entities stay unsubstituted), no XML_PARSE_DTDLOAD
    // or DTDATTR (nothing outside the text is read), NONET for good measure.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlCtxtReadMemory(ctxt.get(), bytes.constData(), static_cast<int>(bytes.size()), "request.xml", nullptr, options),
        xmlFreeDoc);
    // The error options keep libxml2 from printing, so the reason is fetched from the context,
    // which must still be alive here.
    if (!doc || !ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt.get());
        why = QStringLiteral("not well-formed XML: %1").arg(e && e->message ? QString::fromUtf8(e->message).trimmed() : QStringLiteral("?"));
        return std::nullopt;
    }
    // A DOCTYPE leaves an internal subset in the document even though no DTD is loaded, which is
    // how it is noticed.
    if (doc->intSubset || doc->extSubset) {
        why = QStringLiteral("a DOCTYPE in a request");
        return std::nullopt;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        why = QStringLiteral("no document element");
        return std::nullopt;
    }
    return Convert(root);
}

// Walks the children and `expected` together, with `at` on the next name allowed. With A, ?B, C*
// the children A, C, C pass: A moves `at` to 1, the first C skips ?B, and both match C*. The
// children A, B, B fail, since the second B runs off the end of the list. The node's own name
// serves only for the messages.
bool FakeCheckChildren(const TFakeXmlNode& node, const QStringList& expected, QString& why)
{
    qsizetype at = 0;
    for (const TFakeXmlNode& c : node.Children) {
        bool matched = false;
        while (at < expected.size()) {
            QString name = expected.at(at);
            const bool repeats = name.endsWith(u'*');
            const bool optional = repeats || name.startsWith(u'?');
            if (repeats)
                name.chop(1);
            if (name.startsWith(u'?'))
                name.remove(0, 1);
            if (name == c.Name) {
                matched = true;
                // A repeating name stays current so that the next child may match it again.
                if (!repeats)
                    ++at;
                break;
            }
            if (!optional) {
                why = QStringLiteral("<%1>: <%2> where <%3> belongs").arg(node.Name, c.Name, name);
                return false;
            }
            ++at;
        }
        if (!matched) {
            why = QStringLiteral("<%1>: unexpected or misplaced <%2>").arg(node.Name, c.Name);
            return false;
        }
    }
    // Names left over must be optional; a repeating name that has already matched is still current
    // here and is passed over too.
    for (; at < expected.size(); ++at) {
        const QString& name = expected.at(at);
        if (!name.startsWith(u'?') && !name.endsWith(u'*')) {
            why = QStringLiteral("<%1>: <%2> missing").arg(node.Name, name);
            return false;
        }
    }
    return true;
}

TFakeXmlReply::TFakeXmlReply() : m_writer(&m_text)
{
    m_writer.setAutoFormatting(true);
    m_writer.writeStartDocument();
}

void TFakeXmlReply::Element(const QString& name, const QString& text)
{
    m_writer.writeTextElement(name, text);
}

void TFakeXmlReply::Element(const QString& name, qint64 value)
{
    m_writer.writeTextElement(name, QString::number(value));
}

QString TFakeXmlReply::Text()
{
    // The references are put in after the writer has done its escaping; passed through it, their
    // ampersand would come out as &amp;.
    m_writer.writeEndDocument();
    // A TAB separates the reply's fields and a CR would not survive the
    // client's parser: both travel as character references. The writer
    // indents with blanks, so every TAB or CR left is content.
    return m_text.replace(u'\t', QStringLiteral("&#9;")).replace(u'\r', QStringLiteral("&#13;"));
}
