#include "hxclient/objects/HxAnswersReply.h"

#include "common/base/HxException.h"
#include "common/xml/XmlTreeParse.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <libxml/tree.h>

#include <exception>

namespace {

bool Named(const xmlNode* node, const char* name)
{
    return xmlStrEqual(node->name, BAD_CAST name) != 0;
}

bool Inside(const xmlNode* node, const xmlNode* ancestor)
{
    for (; node; node = node->parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// Watches the tree being built. Each child element of the first "Lines" (a
// line) or of the first "Entities" (an entity) under the document element is
// read once the parser adds an element outside it, or at the end of the
// parse, then freed. A line needs the columns read before it: the first
// "Columns" must come before it; an entity needs the whole table: the first
// "Lines" must come before it. Otherwise nothing is read on the way (at most
// the first item was waiting) and the whole tree is read at the end.
class TAnswersReplyHooks final : public IXmlTreeHooks {
public:
    void ElementAdded(xmlNode* element) override
    {
        if (m_off)
            return;
        if (m_pending && !Inside(element, m_pending))
            Complete();
        xmlNode* parent = element->parent;
        if (!m_root) {
            m_root = element;
        } else if (parent == m_root) {
            if (!m_columns && Named(element, "Columns"))
                m_columns = element;
            else if (!m_lines && Named(element, "Lines"))
                m_lines = element;
            else if (!m_entitiesNode && Named(element, "Entities"))
                m_entitiesNode = element;
        } else if (!m_off && parent && (parent == m_lines || parent == m_entitiesNode)) {
            m_pending = element;
        }
    }

    bool TakeText(xmlNode* element, const char*, int, bool) override
    {
        // The text between items is never read; kept, a million line breaks
        // would stay in the tree.
        return !m_off && element && (element == m_lines || element == m_entitiesNode);
    }

    THxAnswersReply Finish(const THxXmlNode& root)
    {
        if (m_pending)
            Complete();
        if (m_failure)
            std::rethrow_exception(m_failure);
        THxAnswersReply reply;
        if (m_read == 0) {
            // Nothing was read on the way: the tree is whole.
            reply.Table = std::make_unique<THxAnswerList>();
            reply.Table->LoadFromXml(root);
            reply.Entities = std::make_unique<THxEntityList>();
            reply.Entities->LoadFromXml(root.FindChild(u"Entities"), *reply.Table);
            return reply;
        }
        // Every line was read (the first item read needs the columns, which
        // stand before the lines); an "Entities" without entities still
        // checks the table's AIds.
        if (m_entitiesNode && !m_entityReader)
            m_entityReader = std::make_unique<THxEntityReader>(*m_table);
        reply.Table = std::move(m_table);
        reply.Entities = std::move(m_entities);
        return reply;
    }

private:
    // Reads the waiting item and frees it; a malformed item stops the
    // reading (its error is raised after a parse that succeeds).
    void Complete()
    {
        xmlNode* item = m_pending;
        m_pending = nullptr;
        try {
            if (!ReadItem(item)) {
                m_off = true;
                return;
            }
        } catch (...) {
            m_failure = std::current_exception();
            m_off = true;
            return;
        }
        ++m_read;
        xmlUnlinkNode(item);
        xmlFreeNode(item);
    }

    // False when the item cannot be read yet (parts out of order).
    bool ReadItem(xmlNode* item)
    {
        if (item->parent == m_lines) {
            if (!m_columnsRead && !ReadColumns())
                return false;
            m_table->AddLineFromXml(THxXmlNode(item));
            return true;
        }
        if (!m_entityReader) {
            if (!m_lines || (!m_columnsRead && !ReadColumns()))
                return false;
            m_entityReader = std::make_unique<THxEntityReader>(*m_table);
        }
        m_entities->Add(m_entityReader->Read(THxXmlNode(item)));
        return true;
    }

    bool ReadColumns()
    {
        if (!m_columns)
            return false;
        m_table->ReadColumns(THxXmlNode(m_columns));
        m_columnsRead = true;
        return true;
    }

    xmlNode* m_root = nullptr;
    xmlNode* m_columns = nullptr;
    xmlNode* m_lines = nullptr;
    xmlNode* m_entitiesNode = nullptr;
    xmlNode* m_pending = nullptr;
    bool m_off = false;
    bool m_columnsRead = false;
    qsizetype m_read = 0;
    std::exception_ptr m_failure;
    std::unique_ptr<THxAnswerList> m_table = std::make_unique<THxAnswerList>();
    std::unique_ptr<THxEntityList> m_entities = std::make_unique<THxEntityList>();
    std::unique_ptr<THxEntityReader> m_entityReader;
};

} // namespace

THxAnswersReply DecodeAnswersReply(QStringView xml)
{
    TAnswersReplyHooks hooks;
    TXmlTreeOptions options;
    options.Hooks = &hooks;
    const THxXmlDocument document(ParseXmlTree(xml, options).release());
    const THxXmlNode root = document.DocumentElement();
    if (root.IsNull())
        throw EConvertError(QStringLiteral("The reply holds no XML element"));
    return hooks.Finish(root);
}
