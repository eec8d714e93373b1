#pragma once
// A failure inside one TCP exchange. It never leaves the transport: the
// exchange turns it into an error reply with a client-side code.

#include "common/base/HxException.h"

class EHxTransportError : public Exception {
public:
    // `kind` is the stable name shown as the failure's class in the reply;
    // `tlsLibrary` marks errors reported by the TLS library.
    EHxTransportError(QString kind, QString message, bool tlsLibrary = false)
        : Exception(std::move(message)), m_kind(std::move(kind)), m_tlsLibrary(tlsLibrary)
    {
    }
    const QString& Kind() const { return m_kind; }
    bool IsTlsLibraryError() const { return m_tlsLibrary; }
    // The server's chain or name did not verify.
    bool IsVerificationError() const { return m_kind == QLatin1String("EHxCertificateVerifyError"); }
    // The chain verified but names another host; the message is the names the
    // certificate gives (its alternative names, else its common name; empty
    // when it has none).
    bool IsNameMismatch() const { return m_kind == QLatin1String("EHxCertificateNameError"); }
    // The server offers only TLS versions older than the client accepts.
    bool IsVersionRefused() const { return m_kind == QLatin1String("EHxTlsVersionError"); }

private:
    QString m_kind;
    bool m_tlsLibrary;
};
