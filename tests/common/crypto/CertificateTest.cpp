/*
 * Tests opening PKCS #12 files, decoding single certificates, the fields read from them, and the
 * dialog that passes a certificate to a view service. Input comes from the shared fixtures, plus
 * two files written here that the tool does not make directly. Expected fields are either the
 * values the fixtures were built with or what openssl prints for the same certificate. The view
 * service is registered through a free function and outlasts a single dialog, so the test that
 * sets it clears it again.
 */
#include "common/crypto/CertificateContext.h"
#include "common/crypto/CertificateViewService.h"
#include "common/crypto/CryptP12.h"
#include "common/crypto/UIDlgCertInfo.h"

#include "common/crypto/CertificateFixtures.h"

#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace {

class Certificates : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = CertificateFixtures::Get();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use f without
        // checking it.
        ASSERT_NE(f, nullptr);
    }

    // Borrowed: the fixtures belong to the static pointer in Get and are shared by the tests.
    CertificateFixtures* f = nullptr;
};

// A PKCS #12 file whose first certificate is the CA and whose second is the
// one matching the key: the tool always puts the key's certificate first.
QByteArray CaFirstPkcs12(CertificateFixtures* f, const char* password)
{
    // The BIO reads the array in place, so pem must outlive it. The returned certificate belongs
    // to the caller and is freed at the end.
    auto readCert = [&](const char* name) {
        QByteArray pem = f->Read(name);
        BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        return x;
    };
    QByteArray keyPem = f->Read("client.key");
    BIO* bio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    X509* ca = readCert("ca.pem");
    X509* client = readCert("client.pem");

    // Put on both the client certificate and the key, this identifier ties them together; the CA
    // certificate gets none. The value is arbitrary but must be the same in both places.
    unsigned char keyId[] = {1, 2, 3, 4};
    // The stacks start as null, and the first add call creates them.
    STACK_OF(PKCS12_SAFEBAG)* certBags = nullptr;
    PKCS12_add_cert(&certBags, ca);
    PKCS12_add_localkeyid(PKCS12_add_cert(&certBags, client), keyId, sizeof keyId);
    STACK_OF(PKCS12_SAFEBAG)* keyBags = nullptr;
    PKCS12_add_localkeyid(PKCS12_add_key(&keyBags, key, 0, PKCS12_DEFAULT_ITER,
                                         NID_aes_256_cbc, password),
                          keyId, sizeof keyId);
    STACK_OF(PKCS7)* safes = nullptr;
    PKCS12_add_safe(&safes, certBags, NID_aes_256_cbc, PKCS12_DEFAULT_ITER, password);
    // -1 leaves this safe unencrypted, because the key bag inside is already enciphered with the
    // password.
    PKCS12_add_safe(&safes, keyBags, -1, 0, nullptr);
    PKCS12* p12 = PKCS12_add_safes(safes, 0);
    // Has to follow the assembly of the safes, since the MAC is computed over their content.
    PKCS12_set_mac(p12, password, -1, nullptr, 0, PKCS12_DEFAULT_ITER, EVP_sha256());
    unsigned char* der = nullptr;
    // With a null pointer i2d_PKCS12 allocates the buffer itself, so it is released with
    // OPENSSL_free once the bytes are copied.
    int size = i2d_PKCS12(p12, &der);
    QByteArray bytes(reinterpret_cast<const char*>(der), size);
    OPENSSL_free(der);
    PKCS12_free(p12);
    // Frees the elements along with the stacks. The finished structure holds encoded copies, so
    // these still belong to this function.
    sk_PKCS7_pop_free(safes, PKCS7_free);
    sk_PKCS12_SAFEBAG_pop_free(certBags, PKCS12_SAFEBAG_free);
    sk_PKCS12_SAFEBAG_pop_free(keyBags, PKCS12_SAFEBAG_free);
    X509_free(ca);
    X509_free(client);
    EVP_PKEY_free(key);
    return bytes;
}

TEST_F(Certificates, Pkcs12FilesOpenOrFailAsTheyShould)
{
    ASSERT_TRUE(f->Write("cafirst.p12", CaFirstPkcs12(f, CertificateFixtures::Password)));
    // Cut in half, so the outer length no longer fits the data.
    QByteArray damaged = f->Read("client.p12");
    damaged.truncate(damaged.size() / 2);
    ASSERT_TRUE(f->Write("damaged.p12", damaged));

    struct Case {
        const char* file;
        const char* password;
        bool opens;
        // Number of certificates besides the one that belongs to the key.
        int chain;
    };
    const Case cases[] = {
        {"client.p12", CertificateFixtures::Password, true, 0},
        {"chain.p12", CertificateFixtures::Password, true, 1},
        {"legacy.p12", CertificateFixtures::Password, true, 1}, // RC2 and 3DES
        {"cafirst.p12", CertificateFixtures::Password, true, 1},
        {"nopass.p12", "", true, 0},
        {"client.p12", "wrong", false, 0},
        {"client.p12", "", false, 0},
        {"certsonly.p12", CertificateFixtures::Password, false, 0}, // no private key
        {"damaged.p12", CertificateFixtures::Password, false, 0},
        {"client.pem", CertificateFixtures::Password, false, 0}, // not PKCS #12
        {"missing.p12", CertificateFixtures::Password, false, 0},
        {"", CertificateFixtures::Password, false, 0},
    };
    // One object goes through all the cases, so a refused file that follows an opened one must
    // also have cleared the earlier certificate and key.
    TCryptP12 p12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Keeps the empty name an empty path; Path would turn it into the folder itself.
        QString path = *c.file ? f->Path(c.file) : QString();
        ASSERT_EQ(p12.Open(path, QString::fromUtf8(c.password)), c.opens);
        EXPECT_EQ(p12.IsOpen(), c.opens);
        if (!c.opens) {
            EXPECT_EQ(p12.Certificate(), nullptr);
            EXPECT_EQ(p12.PrivateKey(), nullptr);
            continue;
        }
        EXPECT_EQ(p12.Certificate()->SubjectDisplayName(), QString::fromUtf8("Client Ünïcode"));
        // For cafirst.p12 this shows that the certificate was chosen by its key and not by its
        // position.
        EXPECT_EQ(X509_check_private_key(p12.Certificate()->Handle(), p12.PrivateKey()), 1);
        ASSERT_EQ(int(p12.Chain().size()), c.chain);
        if (c.chain) {
            EXPECT_EQ(p12.Chain()[0].SubjectDisplayName(), "Test CA");
        }
    }
    p12.Close();
    EXPECT_FALSE(p12.IsOpen());
}

TEST_F(Certificates, OpeningAgainClosesFirst)
{
    TCryptP12 p12;
    // chain.p12 is opened first because it fills the chain, which the failed second Open must then
    // empty.
    ASSERT_TRUE(p12.Open(f->Path("chain.p12"), CertificateFixtures::Password));
    EXPECT_FALSE(p12.Open(f->Path("client.p12"), "wrong"));
    EXPECT_TRUE(p12.Chain().empty());
    EXPECT_EQ(p12.Certificate(), nullptr);
}

TEST_F(Certificates, ContextsFromEncodedBytes)
{
    // The same certificate in DER, PEM and PKCS #7 packaging must lead to these exact bytes.
    QByteArray der = f->Read("client.der");
    for (const char* name : {"client.der", "client.pem", "client.p7b"}) {
        auto context = TCertificateContext::FromEncoded(f->Read(name));
        ASSERT_NE(context, nullptr) << name;
        EXPECT_EQ(context->Der(), der) << name;
    }
    EXPECT_EQ(TCertificateContext::FromEncoded(QByteArray()), nullptr);
    EXPECT_EQ(TCertificateContext::FromEncoded("not a certificate"), nullptr);
    EXPECT_EQ(TCertificateContext::FromEncoded(der.left(der.size() - 10)), nullptr);
}

// Asks the tool for one field and returns what follows the first "=": "serial=1234ABCD" gives
// "1234ABCD". Without a "=", indexOf returns -1 and the whole line is kept.
QString ToolField(CertificateFixtures* f, const char* option)
{
    OpenSslResult r = RunOpenSsl({"x509", "-in", f->Path("client.pem"), "-noout", option});
    EXPECT_TRUE(r.Ok()) << r.err.constData();
    QString line = QString::fromUtf8(r.out).trimmed();
    return line.mid(line.indexOf(u'=') + 1);
}

TEST_F(Certificates, FieldsAgreeWithOpenSsl)
{
    auto context = TCertificateContext::FromEncoded(f->Read("client.pem"));
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->Version(), 3);
    EXPECT_EQ(context->SerialNumber(), "12 34 AB CD");
    EXPECT_EQ(QString(context->SerialNumber()).remove(u' '), ToolField(f, "-serial"));
    EXPECT_EQ(context->Sha1Thumbprint().toHex(':').toUpper(), ToolField(f, "-fingerprint").toLatin1());
    // The fixtures give the subject as C, O, CN; the name is expected in reverse order, CN first.
    EXPECT_EQ(context->SubjectName(), QString::fromUtf8("CN=Client Ünïcode,O=Ombrel,C=FR"));
    EXPECT_EQ(context->IssuerName(), "CN=Test CA,O=Ombrel Tests");
    EXPECT_EQ(context->IssuerDisplayName(), "Test CA");
    EXPECT_FALSE(context->IsSelfIssued());
    EXPECT_EQ(context->PublicKeyDescription(), "EC (256 Bits)");
    EXPECT_EQ(context->SignatureAlgorithm(), "ecdsa-with-SHA256");
    // The tool pads a one-digit day with a second blank and ends with GMT; both are removed before
    // comparing.
    EXPECT_EQ(context->NotAfter().toString("MMM d HH:mm:ss yyyy"),
              ToolField(f, "-enddate").remove(" GMT").simplified());
    EXPECT_EQ(context->NotBefore().daysTo(context->NotAfter()), 30);

    QStringList names;
    for (const auto& [name, value] : context->Extensions()) {
        names << name;
        if (name == "X509v3 Subject Alternative Name") {
            EXPECT_EQ(value, "email:client@example.org");
        }
    }
    EXPECT_TRUE(names.contains("X509v3 Key Usage"));
    EXPECT_TRUE(names.contains("X509v3 Extended Key Usage"));

    // Covers copy construction and then assignment to an object that already holds a certificate.
    TCertificateContext copy = *context;
    copy = *context;
    EXPECT_EQ(copy.Der(), context->Der());
    EXPECT_TRUE(copy.Pem().startsWith("-----BEGIN CERTIFICATE-----"));
}

class RecordingViewService : public ICertificateViewService {
public:
    void ShowCertificate(QWidget* parent, const TCertificateContext& certificate) override
    {
        parents.append(parent);
        // Stores the name rather than the certificate's address, so the record does not depend on
        // how long the certificate lives.
        subjects.append(certificate.SubjectDisplayName());
    }
    QList<QWidget*> parents;
    QStringList subjects;
};

TEST_F(Certificates, DialogsGoThroughTheViewService)
{
    auto context = TCertificateContext::FromEncoded(f->Read("client.pem"));
    ASSERT_NE(context, nullptr);

    SetCertificateViewService(nullptr);
    TUIDlgCertInfo(nullptr, context.get()).Execute(); // no service: nothing happens

    // The test keeps its own shared pointer, so the records can still be read after the service is
    // unregistered.
    auto service = std::make_shared<RecordingViewService>();
    SetCertificateViewService(service);
    TUIDlgCertInfo(nullptr, context.get()).Execute();
    TUIDlgCertInfo(nullptr, context.get()).Execute();
    TUIDlgCertInfo(nullptr, nullptr).Execute();
    SetCertificateViewService(nullptr);
    // Three dialogs ran with the service set but only two names are expected: the one without a
    // certificate must not reach it.
    EXPECT_EQ(service->subjects,
              QStringList({QString::fromUtf8("Client Ünïcode"), QString::fromUtf8("Client Ünïcode")}));
}

} // namespace
