#pragma once
// Where the server stores the attachments of the answers an integration
// takes. Without a root folder nothing is stored, so no flag holds either.

#include "hxclient/xml/HxXmlNode.h"

#include <QString>

class THxPjParams {
public:
    // Empty: attachments are not stored.
    QString RootPath;
    // Empty the folder before the integration.
    bool PurgePath = false;
    bool AddDateArreteToPath = false;
    bool AddActionNameToPath = false;

    void Clear();
    void LoadFromXml(const THxXmlNode& node);
    // A root-less record never asks for a purge.
    void SaveToXml(const THxXmlNode& node);

    bool operator==(const THxPjParams& other) const = default;
};
