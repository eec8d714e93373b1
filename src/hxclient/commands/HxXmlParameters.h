#pragma once
// The XML parameters the commands build: a new document, filled, sent whole
// with its declaration.

#include "hxclient/xml/HxXmlUtils.h"

#include <QString>

class THxAction;
class THxUser;

// A document whose element "root" `fill` fills, as text.
template <typename Fill>
QString RootDocument(Fill fill)
{
    const THxXmlDocumentPtr document = NewXmlDocument();
    fill(document->CreateDocumentElement(u"root"));
    return SaveXmlDocument(*document);
}

// A document whose element "User" the user writes (with its enciphered new
// password when one is set).
QString UserDocument(const THxUser& user);

// The action's "Action" element, then "Messages" with the templates of its
// metadata's model when its configuration changed them.
void AddActionXml(const THxXmlNode& root, const THxAction& action);
