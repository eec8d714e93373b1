#pragma once
// The campaigns list opens the answers windows through its seam; this is
// what the program installs there.

#include "forms/lists/HxMainLists.h"

class TCampaignAnswersWindows : public ICampaignAnswersWindows {
public:
    bool Show(QWidget* owner, std::unique_ptr<THxSession> session, THxCampagne& campaign, bool refused) override;
};

// Installs the windows in the campaigns list's slot.
void InstallCampaignAnswersWindows();
