#pragma once
// One client connection of the TCP transport over a POSIX socket, optionally
// wrapped in TLS. Every wait polls the socket together with the cancel token,
// so another thread can end it at once, and ends no later than the
// exchange's deadline when one is set. Failures raise EHxTransportError.

#include "hxclient/transport/HxExchangeDeadline.h"

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class THxCancelToken;

struct THxTlsPeerInfo {
    QString CipherName;
    int CipherBits = 0;
    bool HasCommonName = false;
    QString CommonName;
};

class THxConnection {
public:
    explicit THxConnection(const THxCancelToken* cancel) : m_cancel(cancel) {}
    ~THxConnection();
    THxConnection(const THxConnection&) = delete;
    THxConnection& operator=(const THxConnection&) = delete;

    // Bounds every later wait by `deadline` as well, counting the bytes
    // sent and received from now on. A wait cut by it raises the time-out
    // that its own time-out raises.
    void SetDeadline(const THxExchangeDeadline& deadline);

    // `ipVersion` 0 IPv4, 1 IPv6.
    void Connect(const QString& address, unsigned char ipVersion, quint16 port, int timeoutMs);

    // The handshake of a TLS client whose chain is verified, and its name
    // (`serverName`, the profile's, not the resolved address) too when
    // `checkName` is set; a profile may accept a certificate made out to
    // another name, never one nobody trusts. `certificate` and `key` (may be
    // null) are presented when the server asks; `chain` holds their
    // intermediate certificates. Each status line of the library goes to
    // `status`.
    void StartTls(SSL_CTX* context, const QString& serverName, bool checkName, X509* certificate, EVP_PKEY* key,
                  const std::vector<X509*>& chain, std::function<void(const QString&)> status, int timeoutMs);
    THxTlsPeerInfo PeerInfo() const;

    void WriteAll(const QByteArray& bytes, int timeoutMs);
    // Exactly `size` bytes; each wait for data is bounded by `timeoutMs` (and
    // the deadline).
    QByteArray ReadExact(qint64 size, int timeoutMs);

    void Close();

private:
    enum class TWait { Read, Write };
    // The socket's poll events once it is ready.
    short WaitFor(TWait what, int timeoutMs, const char* timeoutKind, const char* timeoutText);
    // Drives one SSL call through non-blocking waits; returns its positive result.
    int RunTls(const std::function<int()>& call, int timeoutMs, const char* kind);
    qint64 ReadSome(char* data, qint64 size, int timeoutMs);
    void RaiseIfCancelled() const;

    const THxCancelToken* m_cancel;
    int m_fd = -1;
    SSL* m_ssl = nullptr;
    std::function<void(const QString&)> m_status;
    std::optional<THxExchangeDeadline> m_deadline;
    qint64 m_moved = 0; // bytes sent and received under the deadline
    // TLS writes go in pieces of this size, so that the bytes moved keep up
    // with a long request.
    static constexpr int kTlsWritePiece = 64 * 1024;
    // Plain reads take what has arrived in one call and serve it from here.
    static constexpr qint64 kReadAhead = 8 * 1024;
    QByteArray m_pending;
    qint64 m_pendingBegin = 0;
};
