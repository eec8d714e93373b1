#include "hxclient/transport/HxTransportOptions.h"

THxTransportOptions THxTransportOptions::FromModule(const TOmbModuleHXClient* module)
{
    THxTransportOptions options;
    if (!module)
        return options;
    const TOmbConnectTimeouts timeouts = module->Timeouts();
    options.ConnectTimeout = timeouts.Connect;
    options.ReadTimeout = timeouts.Read;
    options.HTTPConnectTimeout = timeouts.HTTPConnect;
    options.HTTPReadTimeout = timeouts.HTTPRead;
    options.ClientCode = module->GetClientCode();
    return options;
}
