#include "hxclient/objects/HxClientMetadata.h"

#include "hxclient/xml/HxXmlUtils.h"

THxClientMetadata::THxClientMetadata() = default;

THxClientMetadata::~THxClientMetadata()
{
    // The tree refers to the list: it goes first.
    Tree.reset();
}

void THxClientMetadata::LoadFromXml(const THxXmlNode& node)
{
    THxClientMetadata read;
    read.HasPublishURL = ChildBool(node, u"HasPublishURL", false);
    read.HasXLStoPDF = ChildBool(node, u"HasXLStoPDF", false);
    read.Database.LoadFromXml(node.FindChild(u"ClientDatabase"));
    read.ModelCompartments = std::make_unique<THxCompartmentList>();
    read.ModelCompartments->LoadFromXml(node.FindChild(u"Model").FindChild(u"Compartments"));
    read.Tree = std::make_unique<THxCompartmentTree>(read.ModelCompartments.get());

    Tree.swap(read.Tree);
    ModelCompartments.swap(read.ModelCompartments);
    Database.Swap(read.Database);
    HasPublishURL = read.HasPublishURL;
    HasXLStoPDF = read.HasXLStoPDF;
}
