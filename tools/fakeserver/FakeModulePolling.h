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
// Out, IP, HName, ALO, ClientCode). FakeInstallPolling declares the commands.

#include "fakeserver/FakeModuleCampaigns.h"

// Status requests that still see a new polling in progress.
constexpr int FakePollsInProgress = 2;
// The server's error when a polling is asked for while one runs.
constexpr qint32 FakeErrPollingRefused = 10012;
