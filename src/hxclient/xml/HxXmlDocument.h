#pragma once
// A server-object XML document (libxml2 tree), shared by reference like the
// document interfaces the objects were written against: it is freed when the
// last THxXmlDocumentPtr goes. Nodes taken from it are valid while it lives.

#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <memory>

struct _xmlDoc;

class THxXmlDocument {
public:
    // Takes ownership of `doc`.
    explicit THxXmlDocument(_xmlDoc* doc);
    ~THxXmlDocument();
    THxXmlDocument(const THxXmlDocument&) = delete;
    THxXmlDocument& operator=(const THxXmlDocument&) = delete;

    _xmlDoc* Handle() const { return m_doc; }
    // The root element, or a null node for an empty document.
    THxXmlNode DocumentElement() const;
    // Makes a new root element of that name (replacing any existing one).
    THxXmlNode CreateDocumentElement(QStringView name);

private:
    _xmlDoc* m_doc;
};

using THxXmlDocumentPtr = std::shared_ptr<THxXmlDocument>;
