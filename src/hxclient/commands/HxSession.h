#pragma once
// A logged-on connection to one server instance: the session token, the
// logged user and a private copy of the instance's connection parameters.
// There is no connection of its own: every command opens and closes one,
// through the transport the parameters ask for.

#include "hxclient/objects/HxUser.h"
#include "hxclient/profiles/HxInstanceParams.h"
#include "hxclient/transport/HxCancelToken.h"
#include "hxclient/transport/HxTransport.h"

#include <QString>

#include <memory>

// What a new session is made from, as the program that starts it hands it
// in: the program's module, whose client code the session takes and whose
// time-outs in force each of its exchanges (and its copies') reads as it
// starts, so that a change in the preferences holds for the next command
// (the built-in values without a module), and the HTTP
// transport for the profiles that ask for HTTP (none: their exchanges fail
// with error 2000002). The TCP transport is built in.
struct THxSessionSources {
    const TOmbModuleHXClient* Module = nullptr;
    std::shared_ptr<IHxTransport> Http;
};

class THxSession {
public:
    THxSession() = default;
    THxSession(const THxSession&) = delete;
    THxSession& operator=(const THxSession&) = delete;

    // The longest token a logon accepts: every request carries it.
    static constexpr qsizetype MaxTokenLength = 1024;

    QString Token;
    std::unique_ptr<THxUser> User;
    THxInstanceParams Params;
    // What the TCP transport connects to: the server name or its resolved address.
    QString ServerAddress;
    unsigned char IPVersion = 0; // 0 IPv4, 1 IPv6
    // The time-outs and client code of the program's module when the session began.
    THxTransportOptions Options;
    // The module's time-outs in force, which replace those of Options at each
    // exchange; none: Options as they are.
    std::shared_ptr<const TOmbLiveTimeouts> LiveTimeouts;
    // What the last TLS handshake negotiated.
    THxPeerInfo Peer;
    // The transport of HTTP profiles; none fails their exchanges.
    std::shared_ptr<IHxTransport> HttpTransport;

    // What the next exchange runs with: Options with the time-outs in force.
    THxTransportOptions CurrentOptions() const;

    // Same token, address, parameters, options, peer and HTTP transport, a
    // copy of the user; a cancel token of its own.
    std::unique_ptr<THxSession> Clone() const;
    // A session without token for the logon, made from `sources`: only the
    // logon command runs on it. Raises "Cannot resolve host: " with the
    // resolver's message.
    static std::unique_ptr<THxSession> CreateForInstance(const THxInstanceParams& params, const QString& login,
                                                         const THxSessionSources& sources);
    bool IsValid() const { return !Token.isEmpty() && User != nullptr; }

    // Sends `request` through TCP or HTTP, as the parameters ask, and keeps
    // what the handshake negotiated. Never raises: a failure is an ERR response.
    std::unique_ptr<THxResponse> Exchange(const QString& request, IHxExchangeHost& host);
    // The transport the parameters ask for; a stand-in that fails every
    // exchange with error 2000002 for HTTP in a session given none.
    std::shared_ptr<IHxTransport> Transport() const;

    // Ends at once any exchange running on this session (from any thread),
    // and every later one: the session is being closed.
    void Cancel() { m_cancel->Cancel(); }
    const THxCancelToken* CancelToken() const { return m_cancel.get(); }

private:
    std::unique_ptr<THxCancelToken> m_cancel = std::make_unique<THxCancelToken>();
};
