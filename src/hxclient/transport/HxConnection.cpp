/*
 * Moves bytes over one non-blocking TCP socket, in the clear or through OpenSSL, and reports
 * failures as EHxTransportError with a kind that tells them apart. Connect comes first, then
 * StartTls if wanted, because it ties the open socket to the TLS object; from then on m_ssl
 * decides which way WriteAll and ReadSome go. Each wait on the socket passes through WaitFor,
 * which weighs the call's time-out, the exchange deadline and the cancel token. RunTls repeats a
 * TLS call around those waits, and m_moved counts the bytes moved since SetDeadline for the
 * deadline's own reckoning.
 */
#include "hxclient/transport/HxConnection.h"

#include "common/crypto/CertificateContext.h"
#include "hxclient/transport/HxCancelToken.h"
#include "hxclient/transport/HxTransportError.h"

#include <QFile>
#include <QStringList>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kSocketError = QStringLiteral("EHxSocketError");
const QString kClosed = QStringLiteral("EHxConnectionClosed");
const QString kTlsError = QStringLiteral("EHxTlsError");
const QString kVerifyError = QStringLiteral("EHxCertificateVerifyError");
const QString kNameError = QStringLiteral("EHxCertificateNameError");
const QString kVersionError = QStringLiteral("EHxTlsVersionError");

// The certificate's common name in UTF-8 text; nothing when it has none.
std::optional<QString> CommonNameOf(X509* certificate)
{
    X509_NAME* subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
    if (index < 0)
        return std::nullopt;
    unsigned char* utf8 = nullptr;
    // Allocates the UTF-8 copy, which is freed below once QString has its own; a negative length
    // means the conversion failed and leaves the name unset.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    std::optional<QString> name;
    if (length >= 0)
        name = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

// The names a certificate is valid for, as the library checks them: its host
// name and address alternative names, else its common name. A refused
// handshake keeps no peer certificate, only the chain the server sent (its own
// certificate first).
QString PresentedNames(SSL* ssl)
{
    // The chain and its certificates still belong to the TLS object, so nothing is freed here.
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
    X509* leaf = chain && sk_X509_num(chain) > 0 ? sk_X509_value(chain, 0) : nullptr;
    if (!leaf)
        return QString();
    QStringList names;
    const QString altNames = QString::fromLatin1(OBJ_nid2ln(NID_subject_alt_name));
    for (const auto& [name, value] : TCertificateContext(leaf).Extensions()) {
        if (name != altNames)
            continue;
        // Printed as "DNS:host, IP Address:1.2.3.4, ...".
        for (const QString& entry : value.split(QStringLiteral(", "))) {
            // "DNS:example.org" becomes "example.org". The limits of 16 names and 255 characters
            // each bound what a server's certificate can put into the error text.
            for (const QLatin1String kind : {QLatin1String("DNS:"), QLatin1String("IP Address:")})
                if (entry.startsWith(kind) && names.size() < 16)
                    names << entry.mid(kind.size()).left(255);
        }
    }
    if (names.isEmpty())
        return CommonNameOf(leaf).value_or(QString());
    return names.join(QStringLiteral(", "));
}

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void RaiseSocketError(int error)
{
    throw EHxTransportError(kSocketError, QStringLiteral("Socket Error # %1\r%2").arg(error).arg(ErrnoText(error)));
}

// Empties this thread's OpenSSL error queue, oldest entry first, into lines parted by a carriage
// return. Reading removes the entries, so a second call would find nothing.
QString TlsErrorQueueText(bool* versionRefused = nullptr)
{
    QString text;
    while (const unsigned long code = ERR_get_error()) {
        // The two sides share no TLS version: the server's alert, or a
        // version below the client's least.
        if (versionRefused && ERR_GET_LIB(code) == ERR_LIB_SSL
            && (ERR_GET_REASON(code) == SSL_R_TLSV1_ALERT_PROTOCOL_VERSION
                || ERR_GET_REASON(code) == SSL_R_UNSUPPORTED_PROTOCOL))
            *versionRefused = true;
        char line[256];
        ERR_error_string_n(code, line, sizeof line);
        if (!text.isEmpty())
            text += QStringLiteral("\r");
        text += QString::fromLatin1(line);
    }
    return text;
}

// Socket I/O for the TLS library through send/recv, so that writing to a
// connection the peer closed never raises SIGPIPE in the program.
int BioWrite(BIO* bio, const char* data, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::send(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data,
                             static_cast<size_t>(size), MSG_NOSIGNAL);
    // The retry flag makes SSL_get_error answer "want write" instead of a fatal system error, and
    // RunTls then waits and tries again. BioRead does the same for reading.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int BioRead(BIO* bio, char* data, int size)
{
    BIO_clear_retry_flags(bio);
    const ssize_t n = ::recv(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data,
                             static_cast<size_t>(size), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long BioCtrl(BIO*, int command, long, void*)
{
    // The library flushes its BIO during the handshake and takes 0 for a failure, so the flush
    // must report success although nothing is buffered here.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int BioCreate(BIO* bio)
{
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* SocketBioMethod()
{
    // Built once, at the first TLS connection, and kept for the life of the process; the language
    // makes this initialisation thread-safe.
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "hx socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioCtrl);
        BIO_meth_set_create(m, BioCreate);
        return m;
    }();
    return method;
}

void TlsInfoCallback(const SSL* ssl, int where, int value)
{
    // Points at the connection's m_status member, set by StartTls, so the connection must stay at
    // its address while the TLS object lives.
    auto* status = static_cast<std::function<void(const QString&)>*>(SSL_get_app_data(ssl));
    if (!status || !*status)
        return;
    if (where & SSL_CB_ALERT) {
        (*status)(QStringLiteral("SSL alert: %1: %2")
                      .arg(QString::fromLatin1(SSL_alert_type_string_long(value)),
                           QString::fromLatin1(SSL_alert_desc_string_long(value))));
        return;
    }
    if (where & (SSL_CB_LOOP | SSL_CB_HANDSHAKE_DONE))
        (*status)(QStringLiteral("SSL status: \"%1\"").arg(QString::fromLatin1(SSL_state_string_long(ssl))));
}

// Numeric addresses (what a session holds) skip the resolver altogether.
void ResolveAddress(const QString& address, unsigned char ipVersion, quint16 port, sockaddr_storage& target,
                    socklen_t& size)
{
    const QByteArray text = address.toUtf8();
    // An ipVersion of 1 means IPv6 and every other value IPv4. An address written in the other
    // family fails inet_pton and goes on to the resolver, which is held to the chosen family.
    const int family = ipVersion == 1 ? AF_INET6 : AF_INET;
    if (family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&target);
        if (inet_pton(AF_INET, text.constData(), &v4->sin_addr) == 1) {
            v4->sin_family = AF_INET;
            v4->sin_port = htons(port);
            size = sizeof(sockaddr_in);
            return;
        }
    } else {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&target);
        if (inet_pton(AF_INET6, text.constData(), &v6->sin6_addr) == 1) {
            v6->sin6_family = AF_INET6;
            v6->sin6_port = htons(port);
            size = sizeof(sockaddr_in6);
            return;
        }
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(text.constData(), QByteArray::number(port).constData(), &hints, &found);
    if (rc != 0 || !found)
        throw EHxTransportError(kSocketError, QString::fromLocal8Bit(gai_strerror(rc)));
    // Only the first address found is used; the others are not tried if connecting to it fails.
    std::memcpy(&target, found->ai_addr, found->ai_addrlen);
    size = found->ai_addrlen;
    freeaddrinfo(found);
}

bool IsIpLiteral(const QByteArray& name)
{
    // Sized for an IPv6 address, the larger of the two forms written here.
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, name.constData(), buffer) == 1 || inet_pton(AF_INET6, name.constData(), buffer) == 1;
}

} // namespace

THxConnection::~THxConnection()
{
    Close();
}

void THxConnection::RaiseIfCancelled() const
{
    if (m_cancel && m_cancel->IsCancelled())
        throw EHxTransportError(QStringLiteral("EHxCancelled"), QStringLiteral("The exchange was cancelled."));
}

// Restarts the byte count too, so that progress made in an earlier exchange does not count towards
// this one.
void THxConnection::SetDeadline(const THxExchangeDeadline& deadline)
{
    m_deadline = deadline;
    m_moved = 0;
}

// Returns the socket's poll events, or throws on cancellation, time-out or a poll error. A
// timeoutMs of 0 or less sets no limit of its own, which leaves the deadline and the cancel token
// to end the wait.
short THxConnection::WaitFor(TWait what, int timeoutMs, const char* timeoutKind, const char* timeoutText)
{
    // poll skips an entry whose descriptor is negative, so a connection without a cancel token
    // needs no separate case.
    pollfd fds[2] = {{m_fd, static_cast<short>(what == TWait::Read ? POLLIN : POLLOUT), 0},
                     {m_cancel ? m_cancel->WaitHandle() : -1, POLLIN, 0}};
    for (;;) {
        RaiseIfCancelled();
        qint64 wait = timeoutMs > 0 ? timeoutMs : -1;
        // A negative remainder means no deadline applies. With timeoutMs 10000 and 3000 left the
        // wait is 3000; with timeoutMs 0 and no deadline it stays -1, which poll takes as endless.
        if (const qint64 left = m_deadline ? m_deadline->RemainingMs(m_moved) : -1; left >= 0)
            wait = wait < 0 ? left : std::min(wait, left);
        // A spent deadline counts as a time-out at once, without asking poll.
        const int n = wait == 0 ? 0 : ::poll(fds, 2, static_cast<int>(std::min<qint64>(wait, INT_MAX)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            RaiseSocketError(errno);
        // Checked again before the result is read, so a cancellation wins over a time-out or a
        // ready socket.
        RaiseIfCancelled();
        if (n == 0)
            throw EHxTransportError(QString::fromLatin1(timeoutKind), QString::fromLatin1(timeoutText));
        return fds[0].revents; // ready, or an error the next call reports
    }
}

// A socket opened before a throw stays in m_fd, where Close or the destructor finds it.
void THxConnection::Connect(const QString& address, unsigned char ipVersion, quint16 port, int timeoutMs)
{
    RaiseIfCancelled();
    sockaddr_storage target{};
    socklen_t targetSize = 0;
    ResolveAddress(address, ipVersion, port, target, targetSize);
    // Non-blocking, so that connect, send and recv return at once and the waiting is left to
    // WaitFor, where it can be timed and cancelled.
    m_fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        RaiseSocketError(errno);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&target), targetSize) == 0)
        return;
    if (errno != EINPROGRESS)
        RaiseSocketError(errno);
    // POLLOUT alone means the connection stands. With an error or hang-up bit beside it the
    // comparison fails, and SO_ERROR below gives the reason.
    if (WaitFor(TWait::Write, timeoutMs, "EHxConnectTimeout", "Connect timed out.") == POLLOUT)
        return;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        RaiseSocketError(errno);
    if (error != 0)
        RaiseSocketError(error);
}

// Repeats the call until it succeeds or fails for good. A TLS read may need to write and a write
// may need to read, so the direction to wait for comes from the library and not from the caller.
int THxConnection::RunTls(const std::function<int()>& call, int timeoutMs, const char* kind)
{
    for (;;) {
        RaiseIfCancelled();
        // SSL_get_error looks at the thread's error queue as well as the result, so an entry left
        // by earlier work would be taken for this call's failure. errno is zeroed for the same
        // reason: below, 0 stands for an end of stream.
        ERR_clear_error();
        errno = 0;
        const int result = call();
        if (result > 0)
            return result;
        const int error = SSL_get_error(m_ssl, result);
        if (error == SSL_ERROR_WANT_READ) {
            WaitFor(TWait::Read, timeoutMs, "EHxReadTimeout", "Read timed out.");
            continue;
        }
        if (error == SSL_ERROR_WANT_WRITE) {
            WaitFor(TWait::Write, timeoutMs, "EHxWriteTimeout", "Write timed out.");
            continue;
        }
        if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0))
            throw EHxTransportError(kClosed, QStringLiteral("Connection closed gracefully."));
        if (error == SSL_ERROR_SYSCALL)
            RaiseSocketError(errno);
        // The tests run from the particular to the general. A name mismatch is also a verify
        // failure, and both can leave entries in the queue, so testing in another order would
        // report the wrong kind.
        const long verify = SSL_get_verify_result(m_ssl);
        bool versionRefused = false;
        const QString queue = TlsErrorQueueText(&versionRefused);
        if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
            throw EHxTransportError(kNameError, PresentedNames(m_ssl), true);
        if (verify != X509_V_OK)
            throw EHxTransportError(kVerifyError,
                                    QStringLiteral("Certificate verify failed: %1\r%2")
                                        .arg(QString::fromLatin1(X509_verify_cert_error_string(verify)), queue),
                                    true);
        if (versionRefused)
            throw EHxTransportError(kVersionError, QStringLiteral("%1 failed\r%2").arg(QString::fromLatin1(kind), queue),
                                    true);
        throw EHxTransportError(kTlsError, QStringLiteral("%1 failed\r%2").arg(QString::fromLatin1(kind), queue), true);
    }
}

// Needs the socket that Connect opened, and returns once the handshake is done. The name, the
// client certificate and the callback are all set before SSL_connect, because the handshake uses
// them.
void THxConnection::StartTls(SSL_CTX* context, const QString& serverName, bool checkName, X509* certificate,
                             EVP_PKEY* key, const std::vector<X509*>& chain,
                             std::function<void(const QString&)> status, int timeoutMs)
{
    const QByteArray name = serverName.toUtf8();
    // Refused even when checkName is false.
    if (name.isEmpty())
        throw EHxTransportError(kTlsError, QStringLiteral("No server name to verify the certificate against"));
    m_ssl = SSL_new(context);
    if (!m_ssl)
        throw EHxTransportError(kTlsError, TlsErrorQueueText(), true);
    BIO* bio = BIO_new(SocketBioMethod());
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(m_fd)));
    // One BIO serves both directions, and the TLS object now owns it; SSL_free in Close releases
    // it.
    SSL_set_bio(m_ssl, bio, bio);
    m_status = std::move(status);
    SSL_set_app_data(m_ssl, &m_status);
    SSL_set_info_callback(m_ssl, TlsInfoCallback);

    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is checked against the certificate's address entries and a host name against its
    // DNS names, so each needs its own setter.
    const bool ip = IsIpLiteral(name);
    if (checkName
        && (ip ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) != 1
               : SSL_set1_host(m_ssl, name.constData()) != 1))
        throw EHxTransportError(kTlsError, QStringLiteral("Invalid server name \"%1\"").arg(serverName), true);
    // The server name extension carries host names only, so it is left out for an address.
    if (!ip)
        SSL_set_tlsext_host_name(m_ssl, name.constData());

    // Without both parts the handshake goes on with no client certificate set here.
    if (certificate && key) {
        if (SSL_use_certificate(m_ssl, certificate) != 1 || SSL_use_PrivateKey(m_ssl, key) != 1
            || SSL_check_private_key(m_ssl) != 1)
            throw EHxTransportError(kTlsError, QStringLiteral("Client certificate refused\r%1").arg(TlsErrorQueueText()),
                                    true);
        // The "add1" form takes its own reference, so the caller still owns the chain.
        for (X509* extra : chain)
            SSL_add1_chain_cert(m_ssl, extra);
    }
    RunTls([this] { return SSL_connect(m_ssl); }, timeoutMs, "SSL_connect");
}

THxTlsPeerInfo THxConnection::PeerInfo() const
{
    // Before StartTls this comes back with its default values. HasCommonName tells an empty common
    // name from a missing one.
    THxTlsPeerInfo info;
    if (!m_ssl)
        return info;
    if (const SSL_CIPHER* cipher = SSL_get_current_cipher(m_ssl)) {
        info.CipherName = QString::fromLatin1(SSL_CIPHER_get_name(cipher));
        info.CipherBits = SSL_CIPHER_get_bits(cipher, nullptr);
    }
    if (const std::optional<QString> name = CommonNameOf(SSL_get0_peer_certificate(m_ssl))) {
        info.HasCommonName = true;
        info.CommonName = *name;
    }
    return info;
}

// Returns once the socket or the TLS library has taken all the bytes, which does not mean that the
// peer has read them. The time-out applies to each wait, not to the whole write.
void THxConnection::WriteAll(const QByteArray& bytes, int timeoutMs)
{
    if (m_ssl) {
        for (qint64 done = 0; done < bytes.size();) {
            const int piece = static_cast<int>(std::min<qint64>(bytes.size() - done, kTlsWritePiece));
            // OpenSSL wants a repeated SSL_write to pass the same data and length; done and piece
            // change only after success, so RunTls repeats it exactly.
            const int n = RunTls([&] { return SSL_write(m_ssl, bytes.constData() + done, piece); }, timeoutMs,
                                 "SSL_write");
            done += n;
            m_moved += n;
        }
        return;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        // A socket that keeps accepting data never reaches WaitFor, so cancellation is checked on
        // each turn as well.
        RaiseIfCancelled();
        const ssize_t n = ::send(m_fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            m_moved += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSocketError(errno);
        WaitFor(TWait::Write, timeoutMs, "EHxWriteTimeout", "Write timed out.");
    }
}

// Returns at least one byte for a positive size, often fewer than asked, and throws when the peer
// has closed.
qint64 THxConnection::ReadSome(char* data, qint64 size, int timeoutMs)
{
    // Both TLS and recv lengths are held to a step of 1 MiB or the read-ahead, and the cap makes
    // the cast to int fit.
    const int chunk = static_cast<int>(std::min<qint64>(size, 1 << 20));
    if (m_ssl) {
        const int n = RunTls([&] { return SSL_read(m_ssl, data, chunk); }, timeoutMs, "SSL_read");
        m_moved += n;
        return n;
    }
    // Bytes left from an earlier recv go out first, without a wait. They were added to m_moved on
    // arrival and are not counted again.
    if (m_pendingBegin < m_pending.size()) {
        const qint64 n = std::min<qint64>(size, m_pending.size() - m_pendingBegin);
        std::memcpy(data, m_pending.constData() + m_pendingBegin, static_cast<size_t>(n));
        m_pendingBegin += n;
        return n;
    }
    // The reply usually comes in one piece: wait first, then take the length
    // and what follows in one call.
    for (;;) {
        WaitFor(TWait::Read, timeoutMs, "EHxReadTimeout", "Read timed out.");
        // Asks for at least kReadAhead bytes even when the caller wants a few, so a short length
        // field and the data behind it can share one system call.
        m_pending.resize(std::max<qint64>(chunk, kReadAhead));
        const ssize_t n = ::recv(m_fd, m_pending.data(), static_cast<size_t>(m_pending.size()), 0);
        if (n == 0)
            throw EHxTransportError(kClosed, QStringLiteral("Connection closed gracefully."));
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n < 0)
            RaiseSocketError(errno);
        m_moved += n;
        m_pending.resize(n);
        m_pendingBegin = 0;
        // Goes one level deep only: m_pending now holds at least one byte, so the call is served
        // from it.
        return ReadSome(data, size, timeoutMs);
    }
}

QByteArray THxConnection::ReadExact(qint64 size, int timeoutMs)
{
    QByteArray bytes;
    // Grows with what arrives, so a length the peer lies about costs nothing
    // up front.
    constexpr qint64 kStep = 1 << 20;
    qint64 done = 0;
    while (done < size) {
        // Grows only when the buffer is full. For a size of 2500000 it becomes 1048576, then
        // 2097152, then 2500000 bytes. A size of 0 skips the loop and gives an empty array.
        if (bytes.size() == done)
            bytes.resize(std::min(size, done + kStep));
        done += ReadSome(bytes.data() + done, bytes.size() - done, timeoutMs);
    }
    return bytes;
}

// Can be called again without effect, since both members are reset. TLS ends before the socket
// closes because SSL_shutdown still sends its notice through m_fd.
void THxConnection::Close()
{
    if (m_ssl) {
        ERR_clear_error();
        SSL_shutdown(m_ssl); // best effort: the peer's answer is not awaited
        SSL_free(m_ssl);
        m_ssl = nullptr;
        // Leaves no entries behind for the next TLS call on this thread.
        ERR_clear_error();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}
