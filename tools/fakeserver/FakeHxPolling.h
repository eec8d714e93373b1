#pragma once
// Polling of the answer mailbox and the session history of the fake
// HXServer's stateful mode. A polling run stays in progress (state 4) for a
// few status requests, then takes the mails waiting in the inbox: each
// becomes an answer, refused when its campaign or questionnaire was closed;
// the run ends OK (0), with warnings (3) when some were refused, or in error
// (2) when a mail names no sent questionnaire, and keeps a log of it all.
//
// Tables of TFakeHxState used here: "pollings" (StartTimeStamp,
// EndTimeStamp, Status, PollsLeft, Log), "inbox" (the mails of the next
// polling: QId, EMail, Comment, Data) and "sessions" (Login, Privilege, On,
// Out, IP, HName, ALO, ClientCode).

#include "fakeserver/FakeHxCampaignKit.h"
#include "fakeserver/FakeHxCampaigns.h"
#include "fakeserver/FakeHxState.h"

class TFakeHxPolling {
public:
    // Status requests that still see a new polling in progress.
    static constexpr int PollsInProgress = 2;
    static constexpr int PollingRefused = 10012;

    TFakeHxPolling(TFakeHxState& state, TFakeHxCampaigns& campaigns, const TFakeCampaignHooks& hooks);

    void Install(const std::function<void(qint32, TFakeHxCore::THandler)>& add);

private:
    QString DoPolling(const TFakeRequest& r);
    QString PollerStatus(const TFakeRequest& r);
    QString List(const TFakeRequest& r);
    QString Delete(const TFakeRequest& r);
    QString View(const TFakeRequest& r);
    QString Sessions(const TFakeRequest& r);
    QString PurgeSessions(const TFakeRequest& r);
    // Takes the inbox's mails and gives the run its end.
    void Finish(QJsonObject& polling);

    TFakeHxState& m_state;
    TFakeHxCampaigns& m_campaigns;
    const TFakeCampaignHooks& m_hooks;
};
