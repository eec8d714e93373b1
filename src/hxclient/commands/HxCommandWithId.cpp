/*
 * Appends the object id after the base command's own parameters.
 */
#include "hxclient/commands/HxCommandWithId.h"

void THxCommandWithId::PrepareParams()
{
    THxCommand::PrepareParams();
    Parameters.Add(QString::number(Id));
}
