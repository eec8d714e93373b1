/*
 * Sends the campaign's parameters, then the history choice as 1 or 0.
 */
#include "hxclient/commands/HxDeleteCommands.h"

void THxCommandDeleteCampaign::PrepareParams()
{
    THxCommandCampaign::PrepareParams();
    Parameters.Add(DeleteHistory ? QStringLiteral("1") : QStringLiteral("0"));
}
