/*
 * Turns the caller's list of run ids into the command's single XML parameter.
 */
#include "hxclient/syscommands/HxCommandDeleteHisto.h"

#include "hxclient/xml/HxXmlUtils.h"

void THxCommandDeleteHisto::PrepareParams()
{
    THxCommand::PrepareParams();
    // Only a null pointer is refused; an empty list still sends a root without children.
    HX_ASSERT(RunIds != nullptr, QStringLiteral("HXClient\\UHxCommands"), 1075);
    const THxXmlDocumentPtr document = NewXmlDocument();
    const THxXmlNode root = document->CreateDocumentElement(u"root");
    for (const qint64 id : *RunIds)
        root.AddChildText(u"Item", QString::number(id));
    Parameters.AddXml(SaveXmlDocument(*document));
}
