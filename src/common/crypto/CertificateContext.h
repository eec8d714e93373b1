#pragma once
// One X.509 certificate held by the program: the client certificate of a
// PKCS #12 file, a certificate of its chain, or the certificate that came with
// an answer. Copies share the certificate (OpenSSL reference counting).

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <openssl/types.h>

#include <memory>

class TCertificateContext {
public:
    // Takes a reference of its own on `certificate` (not null).
    explicit TCertificateContext(X509* certificate);
    TCertificateContext(const TCertificateContext& other);
    TCertificateContext& operator=(const TCertificateContext& other);
    ~TCertificateContext();

    // A certificate from DER or PEM bytes of an X.509 certificate or of a
    // PKCS #7 message (its first certificate). None for anything else.
    static std::unique_ptr<TCertificateContext> FromEncoded(const QByteArray& bytes);

    X509* Handle() const { return m_x509; }
    QByteArray Der() const;
    QByteArray Pem() const;

    int Version() const; // 1 to 3
    QString SerialNumber() const; // upper-case hexadecimal, bytes separated by spaces
    // Distinguished names on one line, most significant attribute last
    // ("CN=Alice, O=Example, C=FR").
    QString SubjectName() const;
    QString IssuerName() const;
    // The common name, else the organisation, else the whole name: what a
    // certificate view calls "issued to" and "issued by".
    QString SubjectDisplayName() const;
    QString IssuerDisplayName() const;
    QDateTime NotBefore() const; // UTC; invalid when unreadable
    QDateTime NotAfter() const;
    QString SignatureAlgorithm() const;
    QString PublicKeyDescription() const; // "RSA (2048 Bits)"
    QByteArray Sha1Thumbprint() const;
    QByteArray Sha256Thumbprint() const;
    bool IsSelfIssued() const;
    // Each extension's name (or object identifier) and its printed value.
    QList<QPair<QString, QString>> Extensions() const;

private:
    X509* m_x509;
};
