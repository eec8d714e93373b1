/*
 * Get builds everything on its first call and returns the same object from then on. Build is one
 * chain of steps in which later ones read files written by earlier ones, so the order matters; the
 * first failure ends it and Make returns null. Names are relative to one temporary folder, where
 * tests may also write files of their own.
 */
#pragma once
// Certificates and PKCS #12 files made at test time with the `openssl` tool,
// in a temporary folder: a test CA, a client certificate it signed, and the
// PKCS #12 packagings the import must accept or refuse.

#include "OpenSslTool.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class CertificateFixtures {
public:
    // Protects each PKCS #12 file made below except nopass.p12, whose password is empty.
    static constexpr const char* Password = "s3cret pass";

    // Made once per test program; null (with a failure reported) when the
    // tool failed.
    static CertificateFixtures* Get()
    {
        // A failed build is remembered too: later calls return null without trying again. The
        // static pointer keeps ownership, so callers must not delete the result.
        static std::unique_ptr<CertificateFixtures> fixtures = Make();
        return fixtures.get();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray Read(const QString& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Works inside the temporary folder, so arguments can use bare file names. A failure is
    // reported here, with the tool's own error text.
    bool Run(const QStringList& args, const QByteArray& input = {}) const
    {
        OpenSslResult r = RunOpenSsl(args, input, m_dir.path());
        if (!r.Ok())
            ADD_FAILURE() << "openssl " << args.join(' ').toStdString() << ": " << r.err.constData();
        return r.Ok();
    }

    bool Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private:
    static std::unique_ptr<CertificateFixtures> Make()
    {
        auto f = std::make_unique<CertificateFixtures>();
        return f->m_dir.isValid() && f->Build() ? std::move(f) : nullptr;
    }

    bool Build() const
    {
        const QString pass = QStringLiteral("pass:") + Password;
        // With -nodes the keys are stored unencrypted, so later steps can read them without a
        // password.
        const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The certificate tests compare the names, mail address, serial number, 30 days and key
        // type set here with fixed texts, so a change here needs one there.
        return Write("client.ext",
                     "keyUsage=critical,digitalSignature\n"
                     "extendedKeyUsage=clientAuth\n"
                     "subjectAltName=email:client@example.org\n")
            && Run(QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem",
                   "-days", "30", "-subj", "/O=Ombrel Tests/CN=Test CA"})
            && Run(QStringList{"req", "-new", "-utf8"} + ec + QStringList{"-keyout", "client.key",
                   "-out", "client.csr", "-subj", QString::fromUtf8("/C=FR/O=Ombrel/CN=Client Ünïcode")})
            && Run({"x509", "-req", "-in", "client.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                    "-set_serial", "0x1234ABCD", "-days", "30", "-extfile", "client.ext",
                    "-out", "client.pem"})
            && Run({"x509", "-in", "client.pem", "-outform", "DER", "-out", "client.der"})
            && Run({"crl2pkcs7", "-nocrl", "-certfile", "client.pem", "-outform", "DER",
                    "-out", "client.p7b"})
            && Run({"pkcs12", "-export", "-inkey", "client.key", "-in", "client.pem",
                    "-passout", pass, "-out", "client.p12"})
            && Run({"pkcs12", "-export", "-inkey", "client.key", "-in", "client.pem",
                    "-certfile", "ca.pem", "-passout", pass, "-out", "chain.p12"})
            && Run({"pkcs12", "-export", "-legacy", "-inkey", "client.key", "-in", "client.pem",
                    "-certfile", "ca.pem", "-passout", pass, "-out", "legacy.p12"})
            && Run({"pkcs12", "-export", "-inkey", "client.key", "-in", "client.pem",
                    "-passout", "pass:", "-out", "nopass.p12"})
            && Run({"pkcs12", "-export", "-nokeys", "-in", "client.pem", "-certfile", "ca.pem",
                    "-passout", pass, "-out", "certsonly.p12"});
    }

    // Its destructor deletes the folder, so the files last as long as this object.
    QTemporaryDir m_dir;
};
