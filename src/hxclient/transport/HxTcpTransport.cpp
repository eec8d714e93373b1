/*
 * Carries one command over its own connection: turns the request into UTF-8, sends it behind a
 * four-byte length and reads a reply framed the same way. ExchangeBytes runs connect, write and
 * read in three separate try blocks, so the phase that fails picks the error code and the helpers
 * above it build the text. Exchange wraps that result into a response, parsing the reply or
 * packing the error. One deadline, started before the connect, covers all three phases, and the
 * connection lives only as long as the call.
 */
#include "hxclient/transport/HxTcpTransport.h"

#include "common/crypto/CryptP12.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/transport/HxConnection.h"
#include "hxclient/transport/HxTlsSettings.h"
#include "hxclient/transport/HxTransportError.h"

#include <openssl/x509.h>

#include <limits>
#include <optional>
#include <vector>

namespace {

const TLanguageStrings kTlsLibrariesMissing = {u"Les DLL de support SSL/TLS ne sont pas installées.",
                                               u"Required DLL for SSL/TLS support are not installed."};

THxTcpExchangeResult Failure(qint32 code, QString text)
{
    THxTcpExchangeResult result;
    result.ErrorCode = code;
    result.ErrorText = std::move(text);
    return result;
}

THxTcpExchangeResult WithPeer(THxTcpExchangeResult result, const std::optional<THxPeerInfo>& peer)
{
    result.Peer = peer;
    return result;
}

// The text is the kind, the message and the TLS log, separated by carriage returns; `finalBreak`
// adds one more after the log, which only a connect failure can ask for.
THxTcpExchangeResult Failure(qint32 code, const EHxTransportError& error, const IHxExchangeHost& host,
                             bool finalBreak)
{
    QString text = error.Kind() + u'\r' + error.Message() + u'\r' + host.TlsLogText();
    if (finalBreak)
        text += u'\r';
    return Failure(code, text);
}

// `found` is one name or several joined by a comma and a space, so a whole entry has to equal
// `expected`, in any letter case, to get the first text.
THxTcpExchangeResult NameMismatch(const QString& expected, const QString& found)
{
    const QString start = QStringLiteral("Erreur de validation du certificat pour ") + expected + QStringLiteral(" : \r");
    // A certificate may carry the very name asked for where it does not count
    // (an address only as its common name): naming it again would read as a match.
    if (found.split(QStringLiteral(", ")).contains(expected, Qt::CaseInsensitive))
        return Failure(hxeTlsCommonName,
                       start + QStringLiteral("le certificat ne porte ") + expected
                           + QStringLiteral(" que dans son nom commun ; une adresse doit figurer parmi ses noms "
                                            "alternatifs (subjectAltName)"));
    return Failure(hxeTlsCommonName, start + QStringLiteral("Nom de serveur différent (") + found + u')');
}

// Connect-phase failures, each with the code whose message tells the user
// what to mend: the chain not trusted, a certificate for another host (read
// as the program's own name check), a server whose TLS is too old, the
// trusted CA file that cannot be read; anything else is a connection failure.
THxTcpExchangeResult ConnectFailure(const EHxTransportError& error, const THxInstanceParams& params,
                                    const IHxExchangeHost& host)
{
    // Tested first because here the exception's message holds the names found, and the reply gets
    // its own text without the TLS log.
    if (error.IsNameMismatch())
        return NameMismatch(params.Server, error.Message());
    qint32 code = hxeTcpConnect;
    if (error.IsVerificationError())
        code = hxeTlsVerify;
    else if (error.IsVersionRefused())
        code = hxeTlsVersionRefused;
    else if (const qint32 refusal = THxTlsSettings::TrustedCAFileRefusalCode(error.Kind()))
        code = refusal;
    return Failure(code, error, host, error.IsTlsLibraryError());
}

void StartTls(THxConnection& connection, const THxInstanceParams& params, IHxExchangeHost& host, qint32 readTimeout)
{
    // Holding a share keeps this context alive through the handshake even if another thread makes
    // ClientContext build a new one meanwhile.
    const std::shared_ptr<SSL_CTX> context = THxTlsSettings::ClientContext();
    // The certificate, key and chain pointers below are taken from `p12` and not freed here, so it
    // is kept in scope until the handshake call returns.
    TCryptP12 p12;
    X509* certificate = nullptr;
    EVP_PKEY* key = nullptr;
    std::vector<X509*> chain;
    if (params.UseClientCertificate) {
        QString password;
        host.OnGetPassword(password);
        if (!p12.Open(params.CertificateFilePath, password))
            throw EHxTransportError(QStringLiteral("EHxTlsError"),
                                    QStringLiteral("Cannot open the client certificate \"%1\"").arg(params.CertificateFilePath));
        certificate = p12.Certificate()->Handle();
        key = p12.PrivateKey();
        for (const TCertificateContext& c : p12.Chain())
            chain.push_back(c.Handle());
    }
    // The callback keeps a reference to `host`, which must outlive the connection; ExchangeBytes
    // ensures this, as its connection is a local.
    connection.StartTls(context.get(), params.Server, params.CheckCN, certificate, key, chain,
                        [&host](const QString& line) { host.OnStatusInfo(line); }, readTimeout);
}

} // namespace

QByteArray EncodeMessageLength(qint32 length)
{
    // Going through unsigned keeps the shifts well defined for any value: 300 is 0x12C and gives
    // the bytes 2C 01 00 00.
    const quint32 v = static_cast<quint32>(length);
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    return QByteArray(bytes, 4);
}

qint32 DecodeMessageLength(const QByteArray& four)
{
    // Starts at the highest byte. The cast to unsigned char stops a byte such as 0xFF from
    // spreading its sign over the others; `four` must hold at least four bytes, and four of 0xFF
    // decode to -1.
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(four.at(i));
    return static_cast<qint32>(v);
}

THxTcpExchangeResult THxTcpTransport::ExchangeBytes(const THxExchangeRequest& request,
                                                    const THxTransportOptions& options, IHxExchangeHost& host,
                                                    const THxCancelToken* cancel)
{
    const THxInstanceParams& params = request.Params;
    const QByteArray body = request.Text.toUtf8();
    const bool tls = params.SecurityMode != smNone;
    if (tls && !THxTlsSettings::LibrariesPresent())
        return Failure(hxeTlsLibraryMissing, LangText(kTlsLibrariesMissing));

    THxConnection connection(cancel);
    connection.SetDeadline(THxExchangeDeadline(options.ConnectTimeout, options.ReadTimeout));
    try {
        // Checked before the cast to quint16, which would turn 65537 into port 1.
        if (params.Port < 1 || params.Port > 65535)
            throw EHxTransportError(QStringLiteral("EHxSocketError"), QStringLiteral("Invalid port %1").arg(params.Port));
        connection.Connect(request.ServerAddress, request.IPVersion, static_cast<quint16>(params.Port),
                           options.ConnectTimeout);
        if (tls)
            StartTls(connection, params, host, options.ReadTimeout);
    } catch (const EHxTransportError& error) {
        return ConnectFailure(error, params, host);
    }

    std::optional<THxPeerInfo> peer;
    if (tls) {
        const THxTlsPeerInfo negotiated = connection.PeerInfo();
        peer.emplace();
        peer->CipherName = negotiated.CipherName;
        peer->CipherBits = negotiated.CipherBits;
        // A certificate without a common name takes the one the request already knows, and the
        // check below then compares that name.
        peer->CommonName = negotiated.HasCommonName ? negotiated.CommonName : request.KnownCommonName;
        if (params.CheckCN && peer->CommonName.toUpper() != params.Server.toUpper())
            return WithPeer(NameMismatch(params.Server, peer->CommonName), peer);
    }

    THxTcpExchangeResult result;
    result.Peer = peer;
    try {
        // Leaves room for the prefix, so prefix and body together still count within a signed
        // 32-bit length.
        if (body.size() > std::numeric_limits<qint32>::max() - 4)
            throw EHxTransportError(QStringLiteral("EHxProtocolError"), QStringLiteral("Request too long"));
        connection.WriteAll(EncodeMessageLength(static_cast<qint32>(body.size())) + body, options.ReadTimeout);
    } catch (const EHxTransportError& error) {
        return WithPeer(Failure(hxeTcpWrite, error, host, false), peer);
    }

    try {
        const qint32 length = DecodeMessageLength(connection.ReadExact(4, options.ReadTimeout));
        // Tested before the second read, so a refused length never sets its size. A prefix with
        // the top bit set decodes as negative; zero passes and asks for an empty reply.
        if (length < 0 || length > MaxReplyLength)
            throw EHxTransportError(QStringLiteral("EHxProtocolError"),
                                    QStringLiteral("Reply length out of range: %1").arg(length));
        result.Reply = connection.ReadExact(length, options.ReadTimeout);
    } catch (const EHxTransportError& error) {
        return WithPeer(Failure(hxeTcpRead, error, host, false), peer);
    }
    result.Ok = true;
    return result;
}

THxExchangeResult THxTcpTransport::Exchange(const THxExchangeRequest& request, const THxTransportOptions& options,
                                            IHxExchangeHost& host, const THxCancelToken* cancel)
{
    const THxTcpExchangeResult bytes = ExchangeBytes(request, options, host, cancel);
    THxExchangeResult result;
    result.Peer = bytes.Peer;
    if (bytes.Ok) {
        result.Response = THxResponse::Parse(QString::fromUtf8(bytes.Reply));
        return result;
    }
    // A refused reply length also carries hxeTcpRead, so it too sets AnswerLost; a connect or
    // write failure leaves it false.
    result.Response = std::make_unique<THxResponse>(hxrERR, bytes.ErrorCode, bytes.ErrorText);
    // The request was written whole before any reading began.
    result.Response->AnswerLost = bytes.ErrorCode == hxeTcpRead;
    return result;
}
