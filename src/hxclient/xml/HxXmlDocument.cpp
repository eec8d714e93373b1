/*
 * Wraps one libxml2 tree whose root can be read or replaced through node handles; the wrapper
 * frees the whole tree.
 */
#include "hxclient/xml/HxXmlDocument.h"

#include "common/base/HxException.h"

#include <libxml/tree.h>

THxXmlDocument::THxXmlDocument(xmlDoc* doc) : m_doc(doc)
{
    if (!m_doc)
        throw Exception(QStringLiteral("THxXmlDocument.Create: no document"));
}

THxXmlDocument::~THxXmlDocument()
{
    xmlFreeDoc(m_doc);
}

THxXmlNode THxXmlDocument::DocumentElement() const
{
    return THxXmlNode(xmlDocGetRootElement(m_doc));
}

THxXmlNode THxXmlDocument::CreateDocumentElement(QStringView name)
{
    const QByteArray utf8 = name.toUtf8();
    xmlNode* root = xmlNewDocNode(m_doc, nullptr, reinterpret_cast<const xmlChar*>(utf8.constData()), nullptr);
    xmlNode* old = xmlDocSetRootElement(m_doc, root);
    if (old) {
        // xmlDocSetRootElement hands back the detached old root, which the document no longer
        // frees. Handles into that subtree are invalid afterwards.
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    return THxXmlNode(root);
}
