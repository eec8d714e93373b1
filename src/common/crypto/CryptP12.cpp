#include "common/crypto/CryptP12.h"

#include "common/system/NamedFiles.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <mutex>

namespace {

// PKCS #12 files are read in a library context of their own, where the
// legacy provider (RC2, 3DES of older files) is loaded beside the default
// one; the process-wide context, used by TLS, stays without legacy ciphers.
OSSL_LIB_CTX* ImportContext()
{
    static OSSL_LIB_CTX* context = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        context = OSSL_LIB_CTX_new();
        if (!context)
            return;
        OSSL_PROVIDER_load(context, "default");
        OSSL_PROVIDER_load(context, "legacy");
        ERR_clear_error();
    });
    return context;
}

// Makes the import context the calling thread's default while alive.
class ImportContextScope {
public:
    explicit ImportContextScope(OSSL_LIB_CTX* context)
        : m_previous(context ? OSSL_LIB_CTX_set0_default(context) : nullptr), m_active(context)
    {
    }
    ~ImportContextScope()
    {
        if (m_active)
            OSSL_LIB_CTX_set0_default(m_previous);
    }

private:
    OSSL_LIB_CTX* m_previous;
    bool m_active;
};

struct Imported {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;

    ~Imported()
    {
        EVP_PKEY_free(key);
        X509_free(cert);
        sk_X509_pop_free(chain, X509_free);
    }
};

// The file's path comes from a profile: read as such files are, never a pipe
// or a device, and with a bounded wait.
bool ReadFile(const QString& fileName, QByteArray& bytes)
{
    TNamedFile file = ReadNamedFile(fileName, TCryptP12::MaxFileSize);
    bytes = std::move(file.Bytes);
    return file.Read() && !bytes.isEmpty();
}

bool Import(const QByteArray& bytes, const QByteArray& password, Imported& out)
{
    ImportContextScope scope(ImportContext());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(bytes.size()));
    if (!p12)
        return false;
    bool ok = PKCS12_parse(p12, password.constData(), &out.key, &out.cert, &out.chain) == 1;
    PKCS12_free(p12);
    return ok && out.key && out.cert;
}

// Objects made in the import context are re-read in the process-wide one, so
// that the TLS code can use them like any other.
X509* ToDefaultContext(X509* cert)
{
    unsigned char* der = nullptr;
    int size = i2d_X509(cert, &der);
    if (size <= 0)
        return nullptr;
    const unsigned char* p = der;
    X509* copy = d2i_X509(nullptr, &p, size);
    OPENSSL_free(der);
    return copy;
}

EVP_PKEY* ToDefaultContext(EVP_PKEY* key)
{
    unsigned char* der = nullptr;
    int size = i2d_PrivateKey(key, &der);
    if (size <= 0)
        return nullptr;
    const unsigned char* p = der;
    EVP_PKEY* copy = d2i_AutoPrivateKey(nullptr, &p, size);
    OPENSSL_clear_free(der, size_t(size));
    return copy;
}

} // namespace

TCryptP12::~TCryptP12()
{
    Close();
}

void TCryptP12::Close()
{
    m_certificate.reset();
    m_chain.clear();
    EVP_PKEY_free(m_privateKey);
    m_privateKey = nullptr;
}

bool TCryptP12::Open(const QString& fileName, const QString& password)
{
    Close();
    QByteArray bytes;
    if (!ReadFile(fileName, bytes))
        return false;
    QByteArray utf8 = password.toUtf8();
    Imported imported;
    bool ok = Import(bytes, utf8, imported);
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    X509* cert = ok ? ToDefaultContext(imported.cert) : nullptr;
    EVP_PKEY* key = cert ? ToDefaultContext(imported.key) : nullptr;
    ERR_clear_error();
    if (!cert || !key) {
        X509_free(cert);
        EVP_PKEY_free(key);
        return false;
    }
    m_certificate = std::make_unique<TCertificateContext>(cert);
    X509_free(cert);
    m_privateKey = key;
    for (int n = 0; n < sk_X509_num(imported.chain); ++n) {
        if (X509* copy = ToDefaultContext(sk_X509_value(imported.chain, n))) {
            m_chain.emplace_back(copy);
            X509_free(copy);
        }
    }
    return true;
}
