#pragma once
// The TCP exchange of a command: connect, optionally negotiate TLS (client
// certificate, verified chain and name, common-name check of the profile),
// send one length-prefixed request, read one length-prefixed reply,
// disconnect. Every failure becomes a client-side error code; nothing raises.

#include "hxclient/transport/HxTransport.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct THxTcpExchangeResult {
    bool Ok = false;
    QByteArray Reply;  // the reply's UTF-8 bytes when Ok
    qint32 ErrorCode = 0;
    QString ErrorText; // the error reply's payload otherwise
    // What the handshake negotiated, once it has.
    std::optional<THxPeerInfo> Peer;
};

class THxTcpTransport : public IHxTransport {
public:
    // Longer replies are refused before they are read.
    static constexpr qint32 MaxReplyLength = 256 * 1024 * 1024;

    THxExchangeResult Exchange(const THxExchangeRequest& request, const THxTransportOptions& options,
                               IHxExchangeHost& host, const THxCancelToken* cancel) override;
    // The exchange with the reply's bytes, before they are read as a response.
    static THxTcpExchangeResult ExchangeBytes(const THxExchangeRequest& request, const THxTransportOptions& options,
                                              IHxExchangeHost& host, const THxCancelToken* cancel = nullptr);
};

// The length prefix of the wire format: 32-bit signed, little-endian.
QByteArray EncodeMessageLength(qint32 length);
qint32 DecodeMessageLength(const QByteArray& four);
