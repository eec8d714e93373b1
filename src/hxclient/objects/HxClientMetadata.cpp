/*
 * Loads the metadata into a local object and swaps it in as a whole, keeping the compartment tree
 * paired with the model it was built on.
 */
#include "hxclient/objects/HxClientMetadata.h"

#include "hxclient/xml/HxXmlUtils.h"

THxClientMetadata::THxClientMetadata() = default;

THxClientMetadata::~THxClientMetadata()
{
    // The tree refers to the model's compartments: it goes first.
    Tree.reset();
}

void THxClientMetadata::LoadFromXml(const THxXmlNode& node)
{
    THxClientMetadata read;
    read.HasPublishURL = ChildBool(node, u"HasPublishURL", false);
    read.HasXLStoPDF = ChildBool(node, u"HasXLStoPDF", false);
    read.Database.LoadFromXml(node.FindChild(u"ClientDatabase"));
    read.Model = std::make_unique<THxModel>(0);
    read.Model->LoadFromXml(node.FindChild(u"Model"), false);
    read.Tree = std::make_unique<THxCompartmentTree>(&read.Model->Compartments);

    // Only the owners change: the model object stays at its address, so the tree's pointer to its
    // Compartments remains valid after both swaps.
    Tree.swap(read.Tree);
    Model.swap(read.Model);
    Database.Swap(read.Database);
    HasPublishURL = read.HasPublishURL;
    HasXLStoPDF = read.HasXLStoPDF;
}
