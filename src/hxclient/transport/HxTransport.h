#pragma once
// One exchange of a command with the server, whatever carries it: the
// session picks TCP or HTTP, the command core sees only this interface.
// An exchange never raises: a failure is an ERR response with a client-side
// code above 999999.

#include "hxclient/profiles/HxInstanceParams.h"
#include "hxclient/protocol/HxResponse.h"
#include "hxclient/transport/HxTransportOptions.h"

#include <QString>

#include <memory>
#include <optional>

class THxCancelToken;

// The client-side error codes of the transports.
enum : qint32 {
    hxeTcpConnect = 1000001,
    hxeTcpWrite = 1000002,
    hxeTcpRead = 1000003,
    hxeTlsLibraryMissing = 1000004,
    hxeTlsVerify = 1000005,
    hxeTlsCommonName = 1000006,
    hxeTlsVersionRefused = 1000007,
    hxeTlsCAFileUnreadable = 1000008,
    hxeTlsCAFileNotAFile = 1000009,
    hxeTlsCAFileTooLarge = 1000010,
    hxeTlsCAFileNoAnswer = 1000011,
    hxeHttp = 2000002,
};

// What an exchange needs from the command that runs it.
class IHxExchangeHost {
public:
    virtual ~IHxExchangeHost() = default;
    // One status line of the TLS library.
    virtual void OnStatusInfo(const QString& text) = 0;
    // The client certificate's password; left unchanged when there is none.
    virtual void OnGetPassword(QString& password) = 0;
    // The status lines collected so far, each preceded by CR LF.
    virtual QString TlsLogText() const = 0;
};

// What the last TLS handshake negotiated; never stored in the profile.
struct THxPeerInfo {
    QString CipherName;
    qint32 CipherBits = 0;
    QString CommonName;
};

struct THxExchangeRequest {
    const THxInstanceParams& Params;
    // What the TCP transport connects to: the server name or its resolved address.
    QString ServerAddress;
    unsigned char IPVersion = 0; // 0 IPv4, 1 IPv6
    QString Text;
    // What the session learned before: a certificate without common name
    // leaves the known one in force, for the profile's name check too.
    QString KnownCommonName;
};

struct THxExchangeResult {
    std::unique_ptr<THxResponse> Response;
    // Set once a TLS handshake of the exchange has finished; what the session
    // knew before stays in force otherwise.
    std::optional<THxPeerInfo> Peer;
};

class IHxTransport {
public:
    virtual ~IHxTransport() = default;
    virtual THxExchangeResult Exchange(const THxExchangeRequest& request, const THxTransportOptions& options,
                                       IHxExchangeHost& host, const THxCancelToken* cancel) = 0;
};
