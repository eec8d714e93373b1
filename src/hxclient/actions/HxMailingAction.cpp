/*
 * Gives mailing actions two helpers: one adds an XML document holding the statement date to the
 * request, the other lists a reply's kernel column names.
 */
#include "hxclient/actions/HxMailingAction.h"

#include "hxclient/xml/HxXmlUtils.h"

void AddStatementDateParams(THxParameters& params, TDateTime dateArrete)
{
    const THxXmlDocumentPtr doc = NewXmlDocument();
    doc->CreateDocumentElement(u"root").AddChildText(u"DateArrete", DateToXmlText(dateArrete));
    params.AddXml(SaveXmlDocument(*doc));
}

QStringList ReadKernelCols(const THxXmlNode& root)
{
    QStringList cols;
    // Order, repeats and empty names are kept.
    for (const THxXmlNode& child : root.FindChild(u"KernelCols").ChildElements())
        cols.append(NodeText(child));
    return cols;
}
