/*
 * Answers HTTP requests from a test client, in the clear or over TLS, one per connection. Start
 * loads the certificate, then listens with Serve as the callback; Serve reads the request through
 * TConnection, lets Answer choose the response and writes the headers and then the body. Answer
 * logs the request before it looks at faults, path, alias or checksum, so a refused request is in
 * the log too. The aliases, the fault and the log are shared with the callers of AddAlias,
 * SetFault and Requests and guarded by m_lock.
 */
#include "fakeserver/FakeHttpServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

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

constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

// Buffers what one connection sends. It neither closes the socket nor frees the SSL object, which
// Serve does; a null ssl means plain TCP.
class TConnection {
public:
    TConnection(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) { }

    // Reads up to the end of the header block; false on a closed or broken connection.
    bool ReadHeaders(QByteArray& headers)
    {
        for (;;) {
            // Bytes after the blank line stay in the buffer for ReadBody: when one read brings the
            // headers and the first 10 bytes of the body, those 10 are kept.
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                headers = m_buffer.left(end);
                m_buffer.remove(0, end + 4);
                return true;
            }
            if (m_buffer.size() > kMaxHeaderBytes || !Fill())
                return false;
        }
    }
    bool ReadBody(qint64 size, QByteArray& body)
    {
        while (m_buffer.size() < size) {
            if (!Fill())
                return false;
        }
        body = m_buffer.left(size);
        m_buffer.remove(0, size);
        return true;
    }
    bool Write(const QByteArray& bytes)
    {
        // By default SSL_write reports success once the whole buffer is out, but send may take a
        // part of it, so the plain branch loops. MSG_NOSIGNAL turns a closed peer into an error
        // return in place of a SIGPIPE.
        if (m_ssl)
            return SSL_write(m_ssl, bytes.constData(), static_cast<int>(bytes.size())) == bytes.size();
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

private:
    bool Fill()
    {
        char chunk[16384];
        const qint64 n = m_ssl ? SSL_read(m_ssl, chunk, sizeof chunk) : ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
        return true;
    }

    int m_fd;
    SSL* m_ssl;
    QByteArray m_buffer;
};

QByteArray HttpResponse(int status, const char* reason, const QByteArray& contentType, const QByteArray& body,
                        bool withLength = true)
{
    const QByteArray length = withLength ? "\r\nContent-Length: " + QByteArray::number(body.size()) : QByteArray();
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType + length
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Returns the first match, without regard to case, or a null string. A request without
// Content-Length therefore reads as length 0 and has an empty body.
QString HeaderValue(const QStringList& headers, const QString& name)
{
    for (const QString& h : headers) {
        const qsizetype colon = h.indexOf(u':');
        if (colon > 0 && h.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return h.mid(colon + 1).trimmed();
    }
    return QString();
}

const QByteArray kHtmlPage = "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head><title>500 Internal "
                             "Server Error</title></head><body><h1>Internal Server Error</h1></body></html>\n";

} // namespace

// Serve uses this class's members, which are gone by the time the base class is destroyed, so
// listening must end here.
TFakeHttpServer::~TFakeHttpServer()
{
    Stop();
}

void TFakeHttpServer::Start(const TFakeTlsConfig* tls)
{
    Stop();
    if (tls) {
        m_context = SSL_CTX_new(TLS_server_method());
        if (!m_context
            || SSL_CTX_use_certificate_chain_file(m_context, QFile::encodeName(tls->CertificateFile).constData()) != 1
            || SSL_CTX_use_PrivateKey_file(m_context, QFile::encodeName(tls->KeyFile).constData(), SSL_FILETYPE_PEM)
                != 1) {
            const std::runtime_error error = FakeServerFailure("fake web server certificate");
            Stop();
            throw error;
        }
        FakeLimitTlsVersion(m_context, *tls);
    }
    Listen(0, "fake web server listen", [this](TClient& client) { Serve(client); });
}

QString TFakeHttpServer::BaseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_context ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(Port());
}

void TFakeHttpServer::AddAlias(const QString& alias)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_aliases.insert(alias);
}

void TFakeHttpServer::SetFault(TFakeHttpFault fault)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_fault = fault;
}

std::vector<TFakeHttpRequest> TFakeHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_log;
}

void TFakeHttpServer::Serve(TClient& client)
{
    const int fd = client.Fd();
    SSL* ssl = nullptr;
    if (m_context) {
        ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        // A failed handshake leaves no log entry. The error queue is cleared so that a later SSL
        // call on this thread does not see it.
        if (SSL_accept(ssl) != 1) {
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
    }
    TConnection connection(fd, ssl);
    QByteArray head;
    if (connection.ReadHeaders(head)) {
        const QStringList lines = QString::fromLatin1(head).split(QStringLiteral("\r\n"));
        const QStringList requestLine = lines.value(0).split(u' ');
        TFakeHttpRequest request;
        request.Method = requestLine.value(0);
        request.Target = requestLine.value(1);
        request.Version = requestLine.value(2);
        request.Headers = lines.mid(1);
        const QUrlQuery query(QUrl(request.Target).query(QUrl::FullyEncoded));
        request.Alias = query.queryItemValue(QStringLiteral("alias"), QUrl::FullyDecoded);
        request.Checksum = query.queryItemValue(QStringLiteral("c"));
        const qint64 length = HeaderValue(request.Headers, QStringLiteral("Content-Length")).toLongLong();
        // A client that sends this header may hold its body back until the interim answer, so the
        // answer must go out before ReadBody waits for the body.
        if (HeaderValue(request.Headers, QStringLiteral("Expect"))
                .compare(QLatin1String("100-continue"), Qt::CaseInsensitive)
            == 0)
            connection.Write("HTTP/1.1 100 Continue\r\n\r\n");
        // A negative length, or one above 64 MiB, ends the connection without a reply or a log
        // entry.
        if (length >= 0 && length <= kMaxBodyBytes && connection.ReadBody(length, request.Body)) {
            client.RequestRead();
            TFakeReply core;
            const QByteArray response = Answer(request, ssl != nullptr, core);
            // The first blank line ends the headers, and the 4 skips its CR LF CR LF. The split
            // sends the headers whole and leaves the body to the drip.
            const qsizetype bodyStart = response.indexOf("\r\n\r\n") + 4;
            if (core.Fault == TFakeFault::NeverReply)
                WaitForClientToLeave(fd);
            else if (core.Fault != TFakeFault::CloseWithoutReply && connection.Write(response.left(bodyStart)))
                FakeDripWrite(fd, m_stopPipe[0], response.mid(bodyStart), core.Drip,
                              [&](const QByteArray& piece) { return connection.Write(piece); });
        }
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ERR_clear_error();
}

QByteArray TFakeHttpServer::Answer(const TFakeHttpRequest& request, bool tls, TFakeReply& core)
{
    TFakeHttpFault httpFault;
    bool known = false;
    {
        // The lock covers the log entry and the copies of fault and alias, not the core's work
        // below.
        std::lock_guard<std::mutex> lock(m_lock);
        m_log.push_back(request);
        httpFault = m_fault;
        known = m_aliases.count(request.Alias) != 0;
    }
    if (httpFault == TFakeHttpFault::HtmlErrorPage)
        return HttpResponse(500, "Internal Server Error", "text/html; charset=iso-8859-1", kHtmlPage);
    if (httpFault == TFakeHttpFault::HtmlOkPage)
        return HttpResponse(200, "OK", "text/html", kHtmlPage);
    if (request.Method != QLatin1String("POST") || !QUrl(request.Target).path().endsWith(QLatin1String("/index.php")))
        return HttpResponse(404, "Not Found", "text/html", "<html><body>Not Found</body></html>");
    QByteArray text;
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(request.Body, QCryptographicHash::Sha1).toHex());
    // Both refusals go out with status 200, as the error is in the text. The alias is tested
    // first, so an unknown alias with a wrong checksum gets 2000004.
    if (!known)
        text = QStringLiteral("ERR\t%1\tNo configuration for alias").arg(UnknownAliasCode).toUtf8();
    else if (request.Checksum != sha)
        text = QStringLiteral("ERR\t%1\tChecksum mismatch").arg(BadChecksumCode).toUtf8();
    else {
        core = m_core.Handle(request.Body, tls, QString());
        text = core.Body;
    }
    return HttpResponse(200, "OK", "text/plain; charset=utf-8", text, httpFault != TFakeHttpFault::NoContentLength);
}
