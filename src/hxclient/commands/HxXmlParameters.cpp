/*
 * Builds XML parameters by letting the user and action objects write themselves into elements
 * created here.
 */
#include "hxclient/commands/HxXmlParameters.h"

#include "hxclient/actions/HxAction.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxUser.h"

QString UserDocument(const THxUser& user)
{
    const THxXmlDocumentPtr document = NewXmlDocument();
    user.SaveToXml(document->CreateDocumentElement(u"User"));
    return SaveXmlDocument(*document);
}

void AddActionXml(const THxXmlNode& root, const THxAction& action)
{
    action.WriteXml(root.AddChild(u"Action"));
    const THxActionConfig* config = action.Config.get();
    // Config, metadata and model may each be absent, so they are tested in order before the
    // messages are reached; unchanged templates are not sent.
    if (config && config->ModelMessagesChanged && config->Metadata && config->Metadata->Model)
        config->Metadata->Model->Messages.SaveToXml(root.AddChild(u"Messages"));
}
