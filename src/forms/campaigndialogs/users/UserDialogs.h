#pragma once
// Puts the administration forms of users and groups in the program's record
// of campaign dialogs.

struct TCampaignDialogs;

void InstallUserDialogs(TCampaignDialogs& dialogs);
