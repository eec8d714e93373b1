/*
 * Reads and writes libxml2 elements through handles that own nothing. Reads walk the child or
 * attribute list directly and join the text pieces, turning numeric character references back into
 * characters. Writes first pass WritableNode, so a handle without an element throws before the
 * tree is touched. SetText splits its text into plain runs and reference nodes, and Value joins
 * them again, so a text reads back the same from the tree in memory.
 */
#include "hxclient/xml/HxXmlNode.h"

#include "common/base/HxException.h"

#include <libxml/tree.h>

namespace {

const xmlChar* X(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString FromX(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

bool IsElement(const xmlNode* node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

// A name of the tree against one the program asks for, without making the
// latter UTF-8 when it is ASCII (every name the program asks for).
bool NameIs(const xmlChar* name, QStringView wanted)
{
    if (!name)
        return false;
    qsizetype i = 0;
    for (; i < wanted.size(); ++i) {
        const char16_t c = wanted[i].unicode();
        // A zero inside the wanted name would match the terminator of the tree's name and let the
        // loop read past its end.
        if (c == 0)
            return false;
        // From here on one UTF-16 unit no longer equals one byte, so the whole name is compared
        // again as UTF-8.
        if (c >= 0x80)
            return xmlStrEqual(name, X(wanted.toUtf8())) != 0;
        if (name[i] != c)
            return false;
    }
    // The tree's name must end here too: wanted "ab" against "abc" stops at 'c' and fails.
    return name[i] == 0;
}

// Character references we wrote ourselves ("#9") are read back as their
// character; named entity references are left out (never substituted).
bool AppendCharRef(const xmlNode* ref, QString& text)
{
    const QString name = FromX(ref->name);
    if (!name.startsWith(QLatin1Char('#')))
        return false;
    bool ok = false;
    // Both notations are read: "#9" gives 9 in base 10 and "#x1F" gives 31 in base 16.
    const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                : name.mid(1).toUInt(&ok, 10);
    // 0x10FFFF is the last Unicode code point. On a refusal the text stays as it was.
    if (!ok || code > 0x10FFFF)
        return false;
    const char32_t c = code;
    text += QString::fromUcs4(&c, 1);
    return true;
}

bool MustBeCharRef(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

void AddTextRun(xmlNode* parent, const QString& run)
{
    // Two special characters in a row have nothing between them; no empty text node is made for
    // that gap.
    if (run.isEmpty())
        return;
    const QByteArray utf8 = run.toUtf8();
    // The length counts UTF-8 bytes, not characters. The content is taken literally, so an
    // ampersand in it starts no entity.
    xmlAddChild(parent, xmlNewDocTextLen(parent->doc, X(utf8), utf8.size()));
}

void AddCharRef(xmlNode* parent, QChar c)
{
    // A tab becomes the reference name "#9", the form AppendCharRef decodes.
    const QByteArray name = "#" + QByteArray::number(c.unicode());
    xmlAddChild(parent, xmlNewCharRef(parent->doc, X(name)));
}

} // namespace

QString THxXmlNode::Name() const
{
    return m_node ? FromX(m_node->name) : QString();
}

// Only direct children count: text inside nested elements is not part of the value.
THxXmlValue THxXmlNode::Value() const
{
    if (!m_node)
        return std::nullopt;
    QString text;
    bool any = false;
    for (const xmlNode* c = m_node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            text += FromX(c->content);
            any = true;
        } else if (c->type == XML_ENTITY_REF_NODE) {
            // The call stands to the left of the "or" so that it runs even when text was already
            // found; the other way round, later references would be dropped.
            any = AppendCharRef(c, text) || any;
        }
    }
    // An empty element and an empty CDATA section both read as null, which lets the callers'
    // defaults apply to them.
    if (!any || text.isEmpty())
        return std::nullopt;
    return text;
}

THxXmlNode THxXmlNode::FindChild(QStringView name) const
{
    if (!m_node)
        return THxXmlNode();
    for (xmlNode* c = m_node->children; c; c = c->next) {
        // The node's own name is compared without looking at its namespace; the first match in
        // document order wins.
        if (IsElement(c) && NameIs(c->name, name))
            return THxXmlNode(c);
    }
    return THxXmlNode();
}

THxXmlValue THxXmlNode::ChildValue(QStringView name) const
{
    // A missing child gives a null node, whose value is null as well, so callers cannot tell
    // missing from empty.
    return FindChild(name).Value();
}

std::vector<THxXmlNode> THxXmlNode::ChildElements() const
{
    std::vector<THxXmlNode> result;
    if (!m_node)
        return result;
    for (xmlNode* c = m_node->children; c; c = c->next) {
        if (IsElement(c))
            result.emplace_back(c);
    }
    return result;
}

THxXmlValue THxXmlNode::Attribute(QStringView name) const
{
    // Only element nodes carry a property list in libxml2; reading it from another node type would
    // be invalid.
    if (!IsElement(m_node))
        return std::nullopt;
    // Only attributes present in the element: DTD defaults are not applied and
    // entity references are not expanded.
    for (const xmlAttr* a = m_node->properties; a; a = a->next) {
        if (!NameIs(a->name, name))
            continue;
        QString text;
        for (const xmlNode* c = a->children; c; c = c->next) {
            if (c->type == XML_TEXT_NODE)
                text += FromX(c->content);
            else if (c->type == XML_ENTITY_REF_NODE)
                AppendCharRef(c, text);
        }
        // Unlike Value, an attribute that is present but empty gives an empty text, not null.
        return text;
    }
    return std::nullopt;
}

xmlNode* THxXmlNode::WritableNode() const
{
    if (!IsElement(m_node))
        throw Exception(QStringLiteral("THxXmlNode: no element to write into"));
    return m_node;
}

THxXmlNode THxXmlNode::AddChild(QStringView name) const
{
    xmlNode* parent = WritableNode();
    const QByteArray utf8 = name.toUtf8();
    // No content argument: xmlNewDocNode would parse entity references in it.
    xmlNode* child = xmlNewDocNode(parent->doc, nullptr, X(utf8), nullptr);
    // xmlAddChild puts the new element last and makes the parent's document its owner.
    return THxXmlNode(xmlAddChild(parent, child));
}

THxXmlNode THxXmlNode::AddChildText(QStringView name, const QString& text) const
{
    const THxXmlNode child = AddChild(name);
    child.SetText(text);
    return child;
}

void THxXmlNode::SetText(const QString& text) const
{
    xmlNode* node = WritableNode();
    // Drops all present content, child elements included, so handles to those become invalid. The
    // text is then added piece by piece, because xmlNodeSetContent would parse entity references
    // in it.
    xmlNodeSetContent(node, nullptr);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!MustBeCharRef(text[i]))
            continue;
        // For "a", tab, "b" the loop stops at index 1, adds the run "a" and the reference "#9",
        // and moves runStart to 2; the last call below adds "b".
        AddTextRun(node, text.mid(runStart, i - runStart));
        AddCharRef(node, text[i]);
        runStart = i + 1;
    }
    AddTextRun(node, text.mid(runStart));
}

void THxXmlNode::SetAttribute(QStringView name, const QString& value) const
{
    // xmlSetProp replaces an attribute of the same name. It copies both strings, so the temporary
    // UTF-8 buffers need to last only for that call.
    xmlNode* node = WritableNode();
    // Attribute values are stored raw; the writer escapes them, tabs and line
    // breaks included.
    xmlSetProp(node, X(name.toUtf8()), X(value.toUtf8()));
}

void THxXmlNode::AddCDataSection(const QString& text) const
{
    // The section is added after the existing content. Tabs and line breaks stay raw, since a
    // CDATA section cannot hold character references.
    xmlNode* node = WritableNode();
    const QByteArray utf8 = text.toUtf8();
    xmlAddChild(node, xmlNewCDataBlock(node->doc, X(utf8), utf8.size()));
}
