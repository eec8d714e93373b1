/*
 * Copies a module's time-outs and client code into a plain value that the session's exchanges then
 * use.
 */
#include "hxclient/transport/HxTransportOptions.h"

THxTransportOptions THxTransportOptions::FromModule(const TOmbModuleHXClient* module)
{
    THxTransportOptions options;
    // Without a module the member initializers stand, client code 100 included.
    if (!module)
        return options;
    options.SetTimeouts(module->Timeouts());
    options.ClientCode = module->GetClientCode();
    return options;
}

void THxTransportOptions::SetTimeouts(const TOmbConnectTimeouts& timeouts)
{
    ConnectTimeout = timeouts.Connect;
    ReadTimeout = timeouts.Read;
    HTTPConnectTimeout = timeouts.HTTPConnect;
    HTTPReadTimeout = timeouts.HTTPRead;
}
