#include "hxclient/objects/HxCampagne.h"

#include "common/base/HxFormat.h"
#include "hxclient/objects/HxObjectRead.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <vector>

namespace {

// A time child; 0 when missing or empty. A malformed text names the element.
TDateTime ReadTime(const THxXmlNode& node, QStringView name)
{
    const QString text = NodeText(node.FindChild(name));
    return text.isEmpty() ? 0 : ReadDateTime(text, node.Name(), name);
}

} // namespace

void THxCampagne::LoadFromXml(const THxXmlNode& node)
{
    const QString element = node.Name();
    THxCampagne read;
    read.ModelName = ReadRequiredText(node.ChildValue(u"ModelName"), element, u"ModelName");
    // Any integer is kept: a status this program does not know shows as its number.
    read.Status = ReadRequiredInt(node.ChildValue(u"Status"), element, u"Status");
    read.Project = ChildText(node, u"Project");
    read.ModelId = ReadOptionalInt64(node.ChildValue(u"ModelId"), element, u"ModelId", 0);
    read.DateArrete = ChildDate(node, u"DateArrete");
    read.DateExecution = ReadTime(node, u"DateExecution");
    // A running campaign has no closing time, whatever the reply holds.
    if (read.Status == 1)
        read.ClosedTime = ReadTime(node, u"ClosedTime");
    read.NbQstSent = ChildInt(node, u"NbQstSent", 0);
    read.NbQstReponse = ChildInt(node, u"NbQstReponse", 0);
    read.NbReponse = ChildInt(node, u"NbReponse", 0);
    read.NbReponseRefuse = ChildInt(node, u"NbReponseRefuse", 0);
    read.NbValid = ChildInt(node, u"NbValid", 0);
    read.NbInvalid = ChildInt(node, u"NbInvalid", 0);
    read.NbEnAttente = ChildInt(node, u"NbEnAttente", 0);
    read.NbLaunch = ChildInt(node, u"NbLaunch", 0);
    *this = std::move(read);
}

void THxCampagneList::LoadFromXml(const THxXmlNode& node)
{
    std::vector<std::unique_ptr<THxCampagne>> campaigns;
    for (const THxXmlNode& child : node.ChildElements()) {
        auto campaign = std::make_unique<THxCampagne>();
        campaign->LoadFromXml(child);
        campaigns.push_back(std::move(campaign));
    }
    m_items.Items().swap(campaigns);
}
