#pragma once
// A session as a logon on the fake HXServer would leave it: its token, its
// user and the fake's address on 127.0.0.1, so that a test can run commands
// without going through the logon first.

#include "hxclient/commands/HxSession.h"
#include "hxclient/objects/HxUser.h"

#include <QString>

#include <memory>

inline void PointSessionAtFakeServer(THxSession& session, quint16 port, const QString& token, qint64 userId)
{
    session.Token = token;
    session.User = std::make_unique<THxUser>(userId);
    session.Params.Server = QStringLiteral("127.0.0.1");
    session.Params.Port = port;
    session.ServerAddress = session.Params.Server;
}
