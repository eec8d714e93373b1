#pragma once
// The campaign side of the fake HXServer's stateful mode in one piece: the
// actions with their runs, the campaigns with their answers, and polling
// with the session history, over one shared state.

#include "fakeserver/FakeHxActions.h"
#include "fakeserver/FakeHxCampaigns.h"
#include "fakeserver/FakeHxPolling.h"

class TFakeHxCampaignSide {
public:
    TFakeHxCampaignSide(TFakeHxState& state, TFakeCampaignHooks hooks);

    // Hands every handler of the three modules to `add`.
    void Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add);
    TFakeHxCampaigns& Campaigns() { return m_campaigns; }
    TFakeHxActions& Actions() { return m_actions; }

private:
    TFakeCampaignHooks m_hooks;
    TFakeHxCampaigns m_campaigns;
    TFakeHxActions m_actions;
    TFakeHxPolling m_polling;
};
