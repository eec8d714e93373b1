#pragma once
// Campaign summaries of the campaigns list. A campaign has no server
// identifier of its own: it is one launch of a model for a statement date.
//
// XML: one element per campaign with the children ModelName and Status
// (required), Project, ModelId, DateArrete ("yyyy-MM-dd"), DateExecution,
// ClosedTime (read only for a closed campaign) and the counters.

#include "common/base/DateTime.h"
#include "hxclient/objects/HxOwnedList.h"
#include "hxclient/xml/HxXmlNode.h"

#include <QString>
#include <cstdint>
#include <memory>

class THxCampagne {
public:
    QString ModelName;
    QString Project;
    std::int64_t ModelId = 0;
    // Statement date; 0 when missing or not a "yyyy-MM-dd" date.
    TDateTime DateArrete = 0;
    // Local time of the launch.
    TDateTime DateExecution = 0;
    // 0 running, 1 closed (labels: GetCampaignStatusText); any other integer
    // the server sends is kept as it stands.
    std::int32_t Status = 0;
    // Local time of the closing; 0 unless the campaign is closed.
    TDateTime ClosedTime = 0;
    std::int32_t NbQstSent = 0;
    std::int32_t NbQstReponse = 0;
    std::int32_t NbReponse = 0;
    std::int32_t NbReponseRefuse = 0;
    std::int32_t NbValid = 0;
    std::int32_t NbInvalid = 0;
    std::int32_t NbEnAttente = 0;
    std::int32_t NbLaunch = 0;

    // A malformed element raises, naming the element, the item and the value,
    // and leaves the campaign unchanged.
    void LoadFromXml(const THxXmlNode& node);
    std::unique_ptr<THxCampagne> Clone() const { return std::make_unique<THxCampagne>(*this); }
};

class THxCampagneList {
public:
    int Count() const { return m_items.Count(); }
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    THxCampagne* GetItem(int index) const { return m_items.GetItem(index); }
    int Add(std::unique_ptr<THxCampagne> campaign) { return m_items.Add(std::move(campaign)); }
    void Clear() { m_items.Clear(); }

    // Replaces the list by one campaign per child element. A malformed child
    // raises and leaves the list as it was.
    void LoadFromXml(const THxXmlNode& node);

private:
    THxOwnedList<THxCampagne> m_items{"THxCampagneList"};
};
