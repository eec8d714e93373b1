#pragma once
// The time-outs and the client code a session's exchanges run with.

#include "hxclient/settings/OmbModuleHXClient.h"

struct THxTransportOptions {
    qint32 ConnectTimeout = kDefaultConnectTimeout; // milliseconds, like the others
    qint32 ReadTimeout = kDefaultReadTimeout;
    qint32 HTTPConnectTimeout = kDefaultHTTPConnectTimeout;
    qint32 HTTPReadTimeout = kDefaultHTTPReadTimeout;
    qint32 ClientCode = 100; // the program module's, also without one

    // What the program's module holds in force; the built-in values without one.
    static THxTransportOptions FromModule(const TOmbModuleHXClient* module);
    // The four time-outs replaced by `timeouts`.
    void SetTimeouts(const TOmbConnectTimeouts& timeouts);
};
