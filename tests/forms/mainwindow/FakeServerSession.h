#pragma once
// A logged-on session of user 1 ("alice", token "tok", an administrator, who
// sees every tab) on the fake server's TCP port at 127.0.0.1.

#include "hxclient/commands/HxSession.h"

#include <memory>

inline std::unique_ptr<THxSession> FakeServerSession(quint16 port)
{
    auto session = std::make_unique<THxSession>();
    session->Token = QStringLiteral("tok");
    session->User = std::make_unique<THxUser>(1);
    session->User->Login = QStringLiteral("alice");
    session->User->Privilege = hxpAdministrator;
    session->Params.Server = QStringLiteral("127.0.0.1");
    session->Params.Port = port;
    session->ServerAddress = session->Params.Server;
    return session;
}
