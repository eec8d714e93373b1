/*
 * Adds the login and then the e-mail, in request order, after the base class's preparation.
 */
#include "hxclient/syscommands/HxCommandForgotPassword.h"

void THxCommandForgotPassword::PrepareParams()
{
    THxCommand::PrepareParams();
    Parameters.Add(Login);
    Parameters.Add(EMail);
}
