#include "hxclient/commands/HxXmlParameters.h"

#include "hxclient/objects/HxUser.h"

QString UserDocument(const THxUser& user)
{
    const THxXmlDocumentPtr document = NewXmlDocument();
    user.SaveToXml(document->CreateDocumentElement(u"User"));
    return SaveXmlDocument(*document);
}
