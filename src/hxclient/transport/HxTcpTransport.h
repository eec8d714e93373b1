#pragma once
// The TCP exchange of a command: connect, optionally negotiate TLS (client
// certificate, verified chain and name, common-name check of the profile),
// send one length-prefixed request, read one length-prefixed reply,
// disconnect. Every failure becomes a client-side error code; nothing raises.

#include "hxclient/profiles/HxInstanceParams.h"

#include <QByteArray>
#include <QString>

class THxCancelToken;

// The client-side error codes of the transports.
enum : qint32 {
    hxeTcpConnect = 1000001,
    hxeTcpWrite = 1000002,
    hxeTcpRead = 1000003,
    hxeTlsLibraryMissing = 1000004,
    hxeTlsVerify = 1000005,
    hxeTlsCommonName = 1000006,
    hxeHttp = 2000002,
};

// What the exchange needs from the command that runs it.
class IHxTcpExchangeHost {
public:
    virtual ~IHxTcpExchangeHost() = default;
    // One status line of the TLS library.
    virtual void OnStatusInfo(const QString& text) = 0;
    // The client certificate's password; left unchanged when there is none.
    virtual void OnGetPassword(QString& password) = 0;
    // The status lines collected so far, each preceded by CR LF.
    virtual QString TlsLogText() const = 0;
};

struct THxTcpExchangeResult {
    bool Ok = false;
    QByteArray Reply;  // the reply's UTF-8 bytes when Ok
    qint32 ErrorCode = 0;
    QString ErrorText; // the error reply's payload otherwise
};

class THxTcpTransport {
public:
    // Longer replies are refused before they are read.
    static constexpr qint32 MaxReplyLength = 256 * 1024 * 1024;

    // `params` gets the negotiated cipher and the server's common name.
    static THxTcpExchangeResult Exchange(const QString& serverAddress, unsigned char ipVersion,
                                         THxInstanceParams& params, const QString& request,
                                         IHxTcpExchangeHost& host, const THxCancelToken* cancel = nullptr);
};

// The length prefix of the wire format: 32-bit signed, little-endian.
QByteArray EncodeMessageLength(qint32 length);
qint32 DecodeMessageLength(const QByteArray& four);
