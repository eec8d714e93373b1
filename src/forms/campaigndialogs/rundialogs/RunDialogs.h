#pragma once
// The dialogs of an action run, put in the program's dialogs record: run
// parameters of an action with a kernel, statement date of an integration,
// the wait box and the preview.

#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/rundialogs/WaitActionFinished.h"

// The dialogs reach the record's other entries (the message editor, the log
// viewer, the questionnaire viewer, the wait box) through `dialogs`, which
// must outlive them: it owns them. The wait box pauses through `pause`
// (empty: real waits).
void InstallRunDialogs(TCampaignDialogs& dialogs, TRunPause pause = {});
