#pragma once
// A real logon at the fake HXServer listening on 127.0.0.1: what the login
// form does, without the form.

#include "hxclient/commands/HxSession.h"
#include "hxclient/profiles/HxInstanceParams.h"
#include "hxclient/syscommands/HxCommandLogon.h"

#include <QString>

#include <memory>

// The logged-on session of `login` on the instance "demo" at `port`, or null
// with the server's error code in `errorCode` (when given).
inline std::unique_ptr<THxSession> LogonAtFakeServer(quint16 port, const QString& login, const QString& password,
                                                     int* errorCode = nullptr)
{
    THxInstanceParams params;
    params.Name = QStringLiteral("demo");
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = port;
    THxCommandLogon logon;
    logon.InstanceParams = &params;
    // As the login form makes its sessions: from the program's module.
    logon.Sources.Module = ProgramModule();
    logon.Login = login;
    logon.Password = password;
    TDateTime expiry = -1;
    bool mustChange = false;
    std::unique_ptr<THxSession> session = logon.Logon(expiry, mustChange);
    if (errorCode)
        *errorCode = logon.GetErrorCode();
    return session && session->IsValid() ? std::move(session) : nullptr;
}
