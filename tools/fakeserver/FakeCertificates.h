#pragma once
// Test certificates for the fake HXServer, made at test time with the
// "openssl" command in a private temporary folder: a test CA, server
// certificates for 127.0.0.1 (a good one, one whose common name differs, one
// for another host, one without common name, one from a CA nobody trusts, one
// that names the address only as its common name) and a client certificate in
// a PKCS #12 file.

#include "fakeserver/FakeTcpServer.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TFakeCertificates {
public:
    static constexpr const char* ClientPassword = "client-secret";
    static constexpr const char* ClientCommonName = "HX Test Client";
    static constexpr const char* MismatchCommonName = "other.example";

    // Raises std::runtime_error when a certificate cannot be made.
    static std::unique_ptr<TFakeCertificates> Create();

    QString Folder() const { return m_dir.path(); }
    QString CAFile() const { return Path("ca.pem"); }
    QString ClientP12() const { return Path("client.p12"); }
    // A readable file that holds no certificate, for a trusted CA file that is not one.
    QString NotACertificateFile() const { return Path("not-a-certificate.txt"); }

    // The server side of each case.
    TFakeTlsConfig Valid() const { return Config("server"); }
    TFakeTlsConfig CommonNameMismatch() const { return Config("mismatch"); }
    TFakeTlsConfig WrongHost() const { return Config("wronghost"); }
    TFakeTlsConfig NoCommonName() const { return Config("nocn"); }
    TFakeTlsConfig Untrusted() const { return Config("untrusted"); }
    // 127.0.0.1 as its common name only, with no alternative names.
    TFakeTlsConfig AddressOnlyInCommonName() const { return Config("cnaddress"); }

private:
    TFakeCertificates() = default;
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    TFakeTlsConfig Config(const char* base) const;
    void Run(const QStringList& arguments) const;
    void MakeCA(const QString& base, const QString& commonName) const;
    void MakeLeaf(const QString& base, const QString& subject, const QString& altNames, const QString& ca,
                  const QString& usage) const;

    QTemporaryDir m_dir;
};
