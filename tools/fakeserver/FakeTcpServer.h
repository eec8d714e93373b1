#pragma once
// The TCP front end of the fake HXServer: listens on 127.0.0.1 (a free port
// chosen by the system unless one is asked for), optionally over TLS, and
// serves one length-prefixed request per connection through a TFakeHxCore,
// each connection on a thread of its own (TFakeListener).

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeListener.h"

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

#include <openssl/types.h>

struct TFakeTlsConfig {
    QString CertificateFile; // PEM, the server's certificate first, then its chain
    QString KeyFile;         // PEM, unencrypted
    // When set, the server asks for a client certificate issued by this CA.
    QString ClientCAFile;
    // Offers TLS 1.0 and nothing else.
    bool Tls10Only = false;
    // Offers TLS 1.1 and nothing else.
    bool Tls11Only = false;
};

// Restricts a server context to the one old version the configuration asks
// for (security level 0, so that the library speaks it at all); nothing
// otherwise. Shared by the TCP and web front ends.
void FakeLimitTlsVersion(SSL_CTX* ctx, const TFakeTlsConfig& tls);

// Writes `bytes` through `write` in the drip's pieces, pausing before each.
// Gives up (false) as soon as a write fails, `stopFd` becomes readable (the
// server is stopping) or the client's socket `fd` does (the client left: it
// sends nothing once its request is out).
bool FakeDripWrite(int fd, int stopFd, const QByteArray& bytes, const TFakeDrip& drip,
                   const std::function<bool(const QByteArray&)>& write);

class TFakeTcpServer : public TFakeListener {
public:
    explicit TFakeTcpServer(TFakeHxCore& core) : m_core(core) {}
    ~TFakeTcpServer();

    // Raises std::runtime_error when it cannot listen or load the TLS files.
    void Start(const TFakeTlsConfig* tls = nullptr, quint16 port = 0);

    // Longer requests are refused (the connection is closed).
    static constexpr qint32 MaxRequestLength = 64 * 1024 * 1024;

private:
    void Serve(TClient& client);
    bool ReadExact(int fd, SSL* ssl, char* data, qint64 size);
    bool WriteAll(int fd, SSL* ssl, const QByteArray& bytes);

    TFakeHxCore& m_core;
};
