#pragma once
// What the client knows before an action on the client database is edited:
// the database description, the action's model with the tree of its
// compartments, and two server capabilities.
//
// XML: flag children HasPublishURL and HasXLStoPDF, the ClientDatabase element
// (absent: an empty database) and the Model element, read without its file.

#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxCompartmentTree.h"
#include "hxclient/objects/HxModel.h"

#include <memory>

class THxClientMetadata : public THxObject {
public:
    THxClientMetadata();
    ~THxClientMetadata() override;

    THxClientDatabase Database;
    // A new model (identifier 0) per load; none before the first load.
    std::unique_ptr<THxModel> Model;
    // Over Model->Compartments; none before the first load.
    std::unique_ptr<THxCompartmentTree> Tree;
    bool HasPublishURL = false;
    bool HasXLStoPDF = false;

    // Reads the reply aside and takes it only when all of it read and the
    // tree was built: a failed load leaves the metadata as it was.
    void LoadFromXml(const THxXmlNode& node);
};
