/*
 * Makes a throw-away set of certificates by running the openssl command in the object's temporary
 * folder. Create writes the configuration file first, then the two CAs, then the leaf certificates
 * they sign, and last the PKCS #12 file built from the client's files, so that each step finds its
 * inputs on disk. A step that fails raises std::runtime_error, and the caller gets no object.
 */
#include "fakeserver/FakeCertificates.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

// A configuration of our own, so that the system's openssl.cnf changes nothing.
const char* const kConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
[v3_ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
)";

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// The folder is the working directory, so callers can pass bare names such as ca.pem. A command
// that cannot start, runs longer than 60 seconds, crashes or returns a code other than 0 raises an
// error with what openssl wrote to its error output.
void TFakeCertificates::Run(const QStringList& arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("openssl " + arguments.join(u' ').toStdString() + ": "
                                 + process.readAllStandardError().toStdString());
}

void TFakeCertificates::MakeCA(const QString& base, const QString& commonName) const
{
    Run({"req", "-x509", "-config", "openssl.cnf", "-extensions", "v3_ca", "-newkey", "ec", "-pkeyopt",
         "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", base + ".key", "-out", base + ".pem", "-subj",
         "/CN=" + commonName, "-days", "30"});
}

// Signs in two commands: a request with a new key, then the certificate from the CA's files, which
// MakeCA must have written before. The extensions come from the .ext file at signing; with
// altNames empty the subjectAltName line is left out.
void TFakeCertificates::MakeLeaf(const QString& base, const QString& subject, const QString& altNames,
                                 const QString& ca, const QString& usage) const
{
    WriteText(m_dir.filePath(base + ".ext"),
              QStringLiteral("basicConstraints = CA:FALSE\nkeyUsage = digitalSignature\nextendedKeyUsage = %1\n%2")
                  .arg(usage, altNames.isEmpty() ? QString() : "subjectAltName = " + altNames + "\n")
                  .toUtf8());
    Run({"req", "-new", "-config", "openssl.cnf", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", base + ".key", "-out", base + ".csr", "-subj", subject});
    Run({"x509", "-req", "-in", base + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial", "-out",
         base + ".pem", "-days", "30", "-extfile", base + ".ext"});
}

std::unique_ptr<TFakeCertificates> TFakeCertificates::Create()
{
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<TFakeCertificates> c(new TFakeCertificates);
    if (!c->m_dir.isValid())
        throw std::runtime_error("no temporary folder for the test certificates");
    WriteText(c->m_dir.filePath("openssl.cnf"), kConfig);
    WriteText(c->NotACertificateFile(), "not a certificate\n");
    c->MakeCA("ca", "HX Test CA");
    c->MakeCA("rogue", "HX Rogue CA");
    const QString local = QStringLiteral("IP:127.0.0.1,DNS:localhost");
    c->MakeLeaf("server", "/CN=127.0.0.1/O=HX Tests", local, "ca", "serverAuth");
    c->MakeLeaf("mismatch", QStringLiteral("/CN=%1").arg(MismatchCommonName), local, "ca", "serverAuth");
    c->MakeLeaf("wronghost", "/CN=wrong.example", "DNS:wrong.example", "ca", "serverAuth");
    c->MakeLeaf("nocn", "/O=HX Tests without name", local, "ca", "serverAuth");
    c->MakeLeaf("untrusted", "/CN=127.0.0.1", local, "rogue", "serverAuth");
    c->MakeLeaf("cnaddress", "/CN=127.0.0.1", QString(), "ca", "serverAuth");
    c->MakeLeaf("client", QStringLiteral("/CN=%1").arg(ClientCommonName), QString(), "ca", "clientAuth");
    c->Run({"pkcs12", "-export", "-in", "client.pem", "-inkey", "client.key", "-certfile", "ca.pem", "-out",
            "client.p12", "-passout", QStringLiteral("pass:%1").arg(ClientPassword)});
    return c;
}

// For "server" this gives server.pem and server.key in the temporary folder. The folder goes away
// with this object, which must therefore outlive the loading of the files.
TFakeTlsConfig TFakeCertificates::Config(const char* base) const
{
    TFakeTlsConfig config;
    config.CertificateFile = Path(base) + QStringLiteral(".pem");
    config.KeyFile = Path(base) + QStringLiteral(".key");
    return config;
}
