#pragma once
// The HTTP front end of the fake HXServer: listens on 127.0.0.1 (plain or
// TLS), takes one POST per connection to ".../index.php?alias=A&c=H", checks
// that the alias is one it serves (else "ERR" 2000004, as the real web entry
// point answers an alias without configuration) and that H is the lower-case
// hexadecimal SHA-1 of the body (else "ERR" 2000005), then hands the body to
// a TFakeHxCore. It can also answer like a broken web server, and it honours
// the core's CloseWithoutReply and NeverReply faults and its drips (the
// headers go at once, the body trickles).

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeTcpServer.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

enum class TFakeHttpFault {
    None,
    HtmlErrorPage, // 500 with an HTML page, as a web server shows a failed script
    HtmlOkPage, // 200 with an HTML page in place of a reply
    NoContentLength, // the reply's body ends where the connection closes
};

struct TFakeHttpRequest {
    QString Method;
    QString Target; // path and query as received
    QString Version; // "HTTP/1.1"
    QString Alias; // percent-decoded
    QString Checksum;
    QStringList Headers; // "Name: value" lines as received
    QByteArray Body;
};

class TFakeHttpServer : public TFakeListener {
public:
    static constexpr qint32 UnknownAliasCode = 2000004;
    static constexpr qint32 BadChecksumCode = 2000005;

    explicit TFakeHttpServer(TFakeHxCore& core) : m_core(core) { }
    ~TFakeHttpServer();

    // Raises std::runtime_error when it cannot listen or load the TLS files.
    void Start(const TFakeTlsConfig* tls = nullptr);
    // "http://127.0.0.1:<port>" (or https).
    QString BaseUrl() const;

    void AddAlias(const QString& alias);
    void SetFault(TFakeHttpFault fault);
    std::vector<TFakeHttpRequest> Requests() const;

private:
    void Serve(TClient& client);
    // The response bytes; `core` gets the core's fault, which says when none
    // are to be sent (CloseWithoutReply) or the connection held open
    // (NeverReply), and its drip.
    QByteArray Answer(const TFakeHttpRequest& request, bool tls, TFakeReply& core);

    TFakeHxCore& m_core;
    mutable std::mutex m_lock;
    std::set<QString> m_aliases;
    TFakeHttpFault m_fault = TFakeHttpFault::None;
    std::vector<TFakeHttpRequest> m_log;
};
