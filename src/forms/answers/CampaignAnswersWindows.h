#pragma once
// The campaigns list opens the answers windows through its seam; this is
// what the program hands it.

#include "forms/lists/HxMainLists.h"

class TCampaignAnswersWindows : public ICampaignAnswersWindows {
public:
    // The windows open their dialogs from `dialogs`.
    explicit TCampaignAnswersWindows(TCampaignDialogsPtr dialogs);
    bool Show(QWidget* owner, std::unique_ptr<THxSession> session, THxCampagne& campaign, bool refused) override;

private:
    TCampaignDialogsPtr m_dialogs;
};
