/*
 * Adds the statement date, as XML text, after the inherited parameters.
 */
#include "hxclient/commands/HxValidationCommands.h"

#include "hxclient/xml/HxXmlUtils.h"

void THxCommandDeleteValidationsForCamp::PrepareParams()
{
    THxCommandWithId::PrepareParams();
    Parameters.Add(DateToXmlText(DateArrete));
}
