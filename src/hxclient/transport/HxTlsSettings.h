#pragma once
// The TLS context shared by every TCP exchange: at least TLS 1.2, the
// server's chain verified against the system's trusted certificates plus an
// optional extra trusted CA file named by the "TrustedCAFile" setting (empty
// by default; tests point it at their own CA).

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include <openssl/types.h>

// The setting that names the extra trusted CA file (PEM).
extern const char* const kTrustedCAFileSetting;

class THxTlsSettings {
public:
    // Overrides the setting for this process (tests, or the start-up code);
    // an unset override reads the program module's setting when it has one.
    static void SetTrustedCAFile(const QString& path);
    static void ClearTrustedCAFileOverride();
    static QString TrustedCAFile();

    // The client context in force, built on first use and again whenever the
    // trusted CA file changes. Raises EHxTransportError when it cannot be made.
    static std::shared_ptr<SSL_CTX> ClientContext();

    // The bound of the trusted CA file: many times a system's whole store.
    static constexpr qint64 MaxTrustedCAFileSize = 8 * 1024 * 1024;
    // The trusted CA file's bytes, read as a file a setting names is read
    // (common/system/NamedFiles.h). Raises EHxTransportError of the kind that
    // says why it was refused (TrustedCAFileRefusalCode gives its code).
    static QByteArray ReadTrustedCAFile(const QString& caFile);
    // Adds the certificates of `pem` to the context's store; raises when it holds none.
    static void AddTrustedCAs(SSL_CTX* context, const QByteArray& pem, const QString& caFile);
    // The reply code of a refusal of the trusted CA file by its error kind; 0 for another kind.
    static qint32 TrustedCAFileRefusalCode(const QString& kind);

    // Whether the TLS library can be used. OpenSSL is linked into the program,
    // so this is always true; tests replace it to reach the "libraries
    // missing" reply. An empty function restores the default.
    static void SetLibraryProbe(std::function<bool()> probe);
    static bool LibrariesPresent();
};
