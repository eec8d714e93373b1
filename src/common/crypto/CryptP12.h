#pragma once
// A PKCS #12 file (".p12", ".pfx") opened with its password: the certificate
// that carries the private key, the key, and the other certificates of the
// file (its chain). The instance form checks and shows the client certificate
// with it.

#include "common/crypto/CertificateContext.h"

#include <QString>

#include <openssl/types.h>

#include <memory>
#include <vector>

class TCryptP12 {
public:
    // Larger files are not client certificates and are refused unread.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    TCryptP12() = default;
    TCryptP12(const TCryptP12&) = delete;
    TCryptP12& operator=(const TCryptP12&) = delete;
    ~TCryptP12();

    // True when the file exists, is PKCS #12, opens with the password and
    // holds a certificate matching a private key, whatever its position;
    // false for any failure (nothing raises). Closes first. Files made with
    // the older algorithms (RC2, 3DES) are read too.
    bool Open(const QString& fileName, const QString& password);
    void Close();

    bool IsOpen() const { return m_certificate != nullptr; }
    const TCertificateContext* Certificate() const { return m_certificate.get(); }
    EVP_PKEY* PrivateKey() const { return m_privateKey; }
    const std::vector<TCertificateContext>& Chain() const { return m_chain; }

private:
    std::unique_ptr<TCertificateContext> m_certificate;
    EVP_PKEY* m_privateKey = nullptr;
    std::vector<TCertificateContext> m_chain;
};
