#pragma once
// The HTTP exchange of a command: the request text POSTed with HTTP 1.1 to
// "<URL>/index.php?alias=<instance>&c=<SHA-1 of the body>", through the proxy
// of the settings, answering authentication challenges through the
// process-wide THTTPWrapper, https verified like the TCP transport (system
// store, extra trusted CA file, host name). Every failure becomes an error
// reply 2000002: failure kind, CR, message, CR, TLS log.

#include "hxclient/transport/HxTransport.h"

class THxHttpTransport : public IHxTransport {
public:
    // Longer reply bodies are refused.
    static constexpr qint64 MaxReplyLength = 256 * 1024 * 1024;
    // Authentication rounds of one request before it gives up.
    static constexpr int MaxAuthRounds = 4;

    // Never reports peer information: the HTTP library checks the server alone.
    THxExchangeResult Exchange(const THxExchangeRequest& request, const THxTransportOptions& options,
                               IHxExchangeHost& host, const THxCancelToken* cancel) override;
    // "%s/index.php?alias=%s&c=%s" with the alias percent-encoded.
    static QString Address(const THxInstanceParams& params, const QByteArray& body);
};

// Makes the process-wide wrapper; the HTTP library waits for the first POST.
// The transport itself is handed to the sessions by whoever starts them
// (THxSessionSources).
void CreateHttpSupport();
// Frees the wrapper.
void FreeHttpSupport();
