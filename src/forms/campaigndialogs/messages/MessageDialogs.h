#pragma once
// Puts the message editor, the message list of the model editors and the
// default messages into the program's dialogs record.

struct TCampaignDialogs;

void InstallMessageDialogs(TCampaignDialogs& dialogs);
