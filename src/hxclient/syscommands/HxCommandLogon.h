#pragma once
// Opens a session: the only command that runs on a session without token. The
// password travels enciphered (AES with the program's logon key); the request
// and the password never reach the log.

#include "common/base/DateTime.h"
#include "hxclient/commands/HxCommand.h"

class THxCommandLogon : public THxCommand {
public:
    THxCommandLogon() = default;

    // The client-kind code of the session's options, once the request is built.
    qint32 GetCode() const override { return m_clientCode; }
    // code TAB "10" TAB login TAB cipher text TAB initialisation vector TAB force.
    QString BuildRequest(const THxSession& session) override;

    // Creates the session for the instance and logs on. On a failure reply the
    // session comes back without token and the caller reads the error code.
    // Raises "Invalid server response" for a short reply, and with the reason
    // after a colon for an empty token or one longer than
    // THxSession::MaxTokenLength; "Crypographic error" when the password
    // cannot be enciphered.
    std::unique_ptr<THxSession> Logon(TDateTime& expiry, bool& mustChange);

    const THxInstanceParams* InstanceParams = nullptr; // not owned
    // What the new session is made from.
    THxSessionSources Sources;
    QString Login;
    QString Password;
    unsigned char Force = 0;

protected:
    bool IsLogonCommand() const override { return true; }

private:
    qint32 m_clientCode = THxTransportOptions().ClientCode;
};
