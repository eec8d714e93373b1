/*
 * Answers one length-prefixed request per connection, in plain TCP or TLS, and can spoil the
 * answer on purpose. Start builds the TLS context if a configuration is given, then hands Listen a
 * callback that runs Serve for a client. Serve reads a four-byte length and the body through
 * ReadExact, passes the body to the core, and lets the fault in the core's reply choose what goes
 * back. ReadExact and WriteAll take a null SSL pointer to mean the bare socket, so the same path
 * serves both kinds of connection.
 */
#include "fakeserver/FakeTcpServer.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The caller owns the returned context. The certificate is loaded before the key because OpenSSL
// checks a key against the certificate already in the context, so a mismatched pair fails here
// too.
SSL_CTX* MakeServerContext(const TFakeTlsConfig& tls)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        throw FakeServerFailure("SSL_CTX_new");
    if (SSL_CTX_use_certificate_chain_file(ctx, QFile::encodeName(tls.CertificateFile).constData()) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, QFile::encodeName(tls.KeyFile).constData(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        throw FakeServerFailure("fake server certificate");
    }
    if (!tls.ClientCAFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(tls.ClientCAFile);
        SSL_CTX_load_verify_locations(ctx, ca.constData(), nullptr);
        SSL_CTX_set_client_CA_list(ctx, SSL_load_client_CA_file(ca.constData()));
        // SSL_VERIFY_PEER alone asks for a certificate but lets a client without one finish the
        // handshake; PeerSubject then yields an empty string.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    }
    FakeLimitTlsVersion(ctx, tls);
    return ctx;
}

QString PeerSubject(SSL* ssl)
{
    // A borrowed pointer (get0), so it must not be freed here. The one-line name is cut to fit the
    // buffer, at most 511 characters.
    X509* peer = SSL_get0_peer_certificate(ssl);
    if (!peer)
        return QString();
    char line[512];
    X509_NAME_oneline(X509_get_subject_name(peer), line, sizeof line);
    return QString::fromUtf8(line);
}

QByteArray Length(qint32 length)
{
    // Lowest byte first, whatever the host's byte order: 300 (0x12C) becomes 2C 01 00 00. Going
    // through unsigned keeps the shifts well defined for negative lengths, so -1 becomes four FF
    // bytes.
    const quint32 v = static_cast<quint32>(length);
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    return QByteArray(b, 4);
}

} // namespace

void FakeLimitTlsVersion(SSL_CTX* ctx, const TFakeTlsConfig& tls)
{
    if (!tls.Tls10Only && !tls.Tls11Only)
        return;
    // Tls10Only wins if both flags are set. Equal minimum and maximum leave exactly one version to
    // negotiate.
    const int version = tls.Tls10Only ? TLS1_VERSION : TLS1_1_VERSION;
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_cipher_list(ctx, "DEFAULT:@SECLEVEL=0");
    SSL_CTX_set_min_proto_version(ctx, version);
    SSL_CTX_set_max_proto_version(ctx, version);
}

bool FakeDripWrite(int fd, int stopFd, const QByteArray& bytes, const TFakeDrip& drip,
                   const std::function<bool(const QByteArray&)>& write)
{
    if (drip.ChunkBytes <= 0)
        return write(bytes);
    // With 10 bytes and ChunkBytes 4 the pieces are 4, 4 and 2 bytes, as mid() stops at the end of
    // the data.
    for (qsizetype done = 0; done < bytes.size(); done += drip.ChunkBytes) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {fd, POLLIN | POLLRDHUP, 0}};
        int n = 0;
        // The poll timeout is the pause itself: 0 means the delay passed with neither descriptor
        // ready, and any other result ends the writing. A signal restarts the wait with the full
        // delay.
        while ((n = ::poll(fds, 2, drip.DelayMs)) < 0 && errno == EINTR) {
        }
        if (n != 0 || !write(bytes.mid(done, drip.ChunkBytes)))
            return false;
    }
    return true;
}

TFakeTcpServer::~TFakeTcpServer()
{
    // The callback given to Listen captures this object and uses m_core, so serving is stopped
    // while this part of the object still exists.
    Stop();
}

void TFakeTcpServer::Start(const TFakeTlsConfig* tls, quint16 port)
{
    // A second Start ends the earlier run before m_context is replaced. The context has to be in
    // place before Listen, since Serve looks at it to decide whether to shake hands.
    Stop();
    if (tls)
        m_context = MakeServerContext(*tls);
    Listen(port, "fake server listen", [this](TClient& client) { Serve(client); });
}

bool TFakeTcpServer::ReadExact(int fd, SSL* ssl, char* data, qint64 size)
{
    // A size of 0 succeeds without touching the socket, so an empty request still reaches the
    // core. Reads are capped at 1 MiB, which keeps the cast to int in range; an orderly end before
    // the last byte counts as failure.
    qint64 done = 0;
    while (done < size) {
        const int chunk = static_cast<int>(std::min<qint64>(size - done, 1 << 20));
        const qint64 n = ssl ? SSL_read(ssl, data + done, chunk) : ::recv(fd, data + done, chunk, 0);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool TFakeTcpServer::WriteAll(int fd, SSL* ssl, const QByteArray& bytes)
{
    if (ssl)
        return SSL_write(ssl, bytes.constData(), static_cast<int>(bytes.size())) == bytes.size();
    qint64 done = 0;
    while (done < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // departed client into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void TFakeTcpServer::Serve(TClient& client)
{
    const int fd = client.Fd();
    // Checked before any TLS handshake, so the four bytes are taken raw from the socket. Waiting
    // for them makes the reset arrive once the client has begun sending.
    if (m_core.ResetsDuringRequest()) {
        char length[4];
        ::recv(fd, length, sizeof length, MSG_WAITALL);
        const linger reset{1, 0}; // close with a reset, not an orderly end
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return;
    }
    SSL* ssl = nullptr;
    if (m_context) {
        ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    char prefix[4];
    qint32 length = -1;
    if (ReadExact(fd, ssl, prefix, 4)) {
        // The lowest byte comes first, so the loop starts from the last one: 10 27 00 00 gives
        // 0x27, then 0x2710, which is 10000. A top bit set turns negative and fails the range
        // check below, as does the -1 left by a short read.
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(prefix[i]);
        length = static_cast<qint32>(v);
    }
    if (length >= 0 && length <= MaxRequestLength) {
        QByteArray request(length, Qt::Uninitialized);
        if (ReadExact(fd, ssl, request.data(), length)) {
            client.RequestRead();
            const TFakeReply reply = m_core.Handle(request, ssl != nullptr, ssl ? PeerSubject(ssl) : QString());
            switch (reply.Fault) {
            case TFakeFault::CloseWithoutReply:
                break;
            case TFakeFault::NeverReply:
                WaitForClientToLeave(fd);
                break;
            case TFakeFault::ZeroLength:
                WriteAll(fd, ssl, Length(0));
                break;
            case TFakeFault::NegativeLength:
                WriteAll(fd, ssl, Length(-1));
                break;
            case TFakeFault::HugeLength:
                // Announces 2147483647 bytes but sends three, then the connection ends.
                WriteAll(fd, ssl, Length(0x7FFFFFFF) + QByteArray("OK\t"));
                break;
            default:
                // Prefix and body are dripped as one block, so a ChunkBytes below 4 splits the
                // length itself across pieces.
                FakeDripWrite(fd, m_stopPipe[0], Length(static_cast<qint32>(reply.Body.size())) + reply.Body,
                              reply.Drip, [&](const QByteArray& piece) { return WriteAll(fd, ssl, piece); });
                break;
            }
        }
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    // OpenSSL keeps its error queue per thread; entries left behind could be mistaken for the
    // result of a later call.
    ERR_clear_error();
}
