/*
 * Builds the modules over one state and one hooks member, which is declared first because the
 * others are constructed from it.
 */
#include "fakeserver/FakeHxCampaignSide.h"

TFakeHxCampaignSide::TFakeHxCampaignSide(TFakeHxState& state, TFakeCampaignHooks hooks)
    : m_hooks(std::move(hooks)),
      m_campaigns(state, m_hooks),
      m_actions(state, m_campaigns, m_hooks),
      m_polling(state, m_campaigns, m_hooks)
{
}

void TFakeHxCampaignSide::Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add)
{
    m_campaigns.Install(add);
    m_actions.Install(add);
    m_polling.Install(add);
}
