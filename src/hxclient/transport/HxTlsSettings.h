#pragma once
// The TLS context shared by every TCP exchange: at least TLS 1.2, the
// server's chain verified against the system's trusted certificates plus an
// optional extra trusted CA file named by the "TrustedCAFile" setting (empty
// by default; tests point it at their own CA).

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

    // Whether the TLS library can be used. OpenSSL is linked into the program,
    // so this is always true; tests replace it to reach the "libraries
    // missing" reply. An empty function restores the default.
    static void SetLibraryProbe(std::function<bool()> probe);
    static bool LibrariesPresent();
};
