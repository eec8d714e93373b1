#pragma once
// Asks the server to send a new password by e-mail: code TAB login TAB e-mail,
// no token. Execute still wants a session with a token and a user, so the
// caller gives it one made for the instance with a token that never leaves
// the client.

#include "hxclient/commands/HxCommand.h"

class THxCommandForgotPassword : public THxCommand {
public:
    qint32 GetCode() const override { return 17; }
    void PrepareParams() override;
    QString BuildRequest(const THxSession&) override { return BuildRequestWithoutToken(); }

    const THxInstanceParams* InstanceParams = nullptr; // not owned
    QString Login;
    QString EMail;
};
