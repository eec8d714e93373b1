/*
 * Reads, writes and resets the attachment settings, one child element per field. An empty root
 * folder resets all the flags on loading, while saving drops only the purge.
 */
#include "hxclient/actions/HxPjParams.h"

#include "hxclient/actions/HxAction.h"
#include "hxclient/xml/HxXmlUtils.h"

void THxPjParams::Clear()
{
    RootPath.clear();
    PurgePath = false;
    AddDateArreteToPath = false;
    AddActionNameToPath = false;
}

void THxPjParams::LoadFromXml(const THxXmlNode& node)
{
    RootPath = ChildText(node, u"RootPath");
    PurgePath = ChildBool(node, u"PurgePath", false);
    AddDateArreteToPath = ChildBool(node, u"AddDateArreteToPath", false);
    AddActionNameToPath = ChildBool(node, u"AddActionNameToPath", false);
    if (RootPath.isEmpty())
        Clear();
}

void THxPjParams::SaveToXml(const THxXmlNode& node)
{
    // This changes the object as well as the XML: a purge asked for without a root folder stays
    // off after the save.
    if (RootPath.isEmpty())
        PurgePath = false;
    node.AddChildText(u"RootPath", RootPath);
    node.AddChildText(u"PurgePath", FlagText(PurgePath));
    node.AddChildText(u"AddDateArreteToPath", FlagText(AddDateArreteToPath));
    node.AddChildText(u"AddActionNameToPath", FlagText(AddActionNameToPath));
}
