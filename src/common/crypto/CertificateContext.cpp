/*
 * Wraps one OpenSSL X.509 certificate and turns its fields into Qt strings, dates and byte arrays.
 * FromEncoded tries the bytes as a certificate, then as a PKCS #7 message, and builds the object
 * from whichever parse succeeds. Each object owns one reference on its X509, taken on construction
 * or copy and released in the destructor. The accessors read through that handle, and text that
 * OpenSSL prints goes by way of a memory BIO into a QString. The name, date and digest helpers
 * report failure by an empty or invalid value, not an exception.
 */
#include "common/crypto/CertificateContext.h"


#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Certificates are small; anything larger is not one.
constexpr qsizetype kMaxEncodedSize = 1 << 20;

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

struct Pkcs7Free {
    void operator()(PKCS7* p) const { PKCS7_free(p); }
};

// BIO_get_mem_data hands out a pointer into the BIO's own buffer, so the text is copied here,
// before the caller frees the BIO.
QString BioText(BIO* bio)
{
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QString::fromUtf8(data, size) : QString();
}

QString NameText(const X509_NAME* name)
{
    if (!name)
        return {};
    BioPtr bio(BIO_new(BIO_s_mem()));
    // The RFC 2253 flags print the attributes in reverse of their encoded order. Clearing
    // ASN1_STRFLGS_ESC_MSB keeps non-ASCII letters as UTF-8, which BioText expects, instead of
    // backslash escapes.
    unsigned long flags = (XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_COMMA_PLUS;
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, flags) < 0)
        return {};
    return BioText(bio.get());
}

// Returns the first entry of that type; -1 starts the search before entry 0. The name must not be
// null, which DisplayName checks.
QString EntryText(const X509_NAME* name, int nid)
{
    int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index));
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

QString DisplayName(const X509_NAME* name)
{
    if (!name)
        return {};
    QString text = EntryText(name, NID_commonName);
    if (text.isEmpty())
        text = EntryText(name, NID_organizationName);
    return text.isEmpty() ? NameText(name) : text;
}

QDateTime TimeOf(const ASN1_TIME* time)
{
    struct tm t {};
    // The null test matters: ASN1_TIME_to_tm fills in the current time for a null pointer.
    if (!time || ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    // struct tm counts years from 1900 and months from 0, so tm_year 125 with tm_mon 0 is January
    // 2025.
    return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                     QTime(t.tm_hour, t.tm_min, t.tm_sec), Qt::UTC);
}

QByteArray Digest(X509* x509, const EVP_MD* md)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (X509_digest(x509, md, out, &size) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(out), int(size));
}

// The result is borrowed from `p7` and dies with it unless the caller takes a reference. The type
// is tested first because d.sign is valid only for signed data.
X509* FirstOfPkcs7(PKCS7* p7)
{
    if (!p7 || !PKCS7_type_is_signed(p7) || !p7->d.sign)
        return nullptr;
    STACK_OF(X509)* certs = p7->d.sign->cert;
    if (!certs || sk_X509_num(certs) == 0)
        return nullptr;
    return sk_X509_value(certs, 0);
}

X509* ParseCertificate(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (X509* x = d2i_X509(nullptr, &p, long(bytes.size())))
        return x;
    BioPtr bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    return bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr;
}

PKCS7* ParsePkcs7(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (PKCS7* p7 = d2i_PKCS7(nullptr, &p, long(bytes.size())))
        return p7;
    BioPtr bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    return bio ? PEM_read_bio_PKCS7(bio.get(), nullptr, nullptr, nullptr) : nullptr;
}

} // namespace

TCertificateContext::TCertificateContext(X509* certificate) : m_x509(certificate)
{
    X509_up_ref(m_x509);
}

TCertificateContext::TCertificateContext(const TCertificateContext& other) : m_x509(other.m_x509)
{
    X509_up_ref(m_x509);
}

TCertificateContext& TCertificateContext::operator=(const TCertificateContext& other)
{
    if (this != &other) {
        // The new reference is taken before the old one is released, so the certificate survives
        // when both objects share it.
        X509_up_ref(other.m_x509);
        X509_free(m_x509);
        m_x509 = other.m_x509;
    }
    return *this;
}

TCertificateContext::~TCertificateContext()
{
    X509_free(m_x509);
}

std::unique_ptr<TCertificateContext> TCertificateContext::FromEncoded(const QByteArray& bytes)
{
    // The limit of 1048576 bytes also keeps the casts to int and long in the parsers in range.
    if (bytes.isEmpty() || bytes.size() > kMaxEncodedSize)
        return nullptr;
    std::unique_ptr<TCertificateContext> result;
    if (X509* x = ParseCertificate(bytes)) {
        result = std::make_unique<TCertificateContext>(x);
        // The parse gave one reference and the constructor took a second; releasing the first
        // leaves the object as sole owner.
        X509_free(x);
    } else {
        std::unique_ptr<PKCS7, Pkcs7Free> p7(ParsePkcs7(bytes));
        // The constructor takes its own reference before `p7` frees the message and the
        // certificates in it.
        if (X509* first = FirstOfPkcs7(p7.get()))
            result = std::make_unique<TCertificateContext>(first);
    }
    // Failed attempts leave errors queued; they must not surface in the
    // next TLS exchange of this thread.
    ERR_clear_error();
    return result;
}

QByteArray TCertificateContext::Der() const
{
    unsigned char* out = nullptr;
    // With a null `out`, i2d_X509 allocates the buffer itself, to be released with OPENSSL_free.
    int size = i2d_X509(m_x509, &out);
    if (size <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char*>(out), size);
    OPENSSL_free(out);
    return der;
}

QByteArray TCertificateContext::Pem() const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), m_x509) != 1)
        return {};
    return BioText(bio.get()).toLatin1();
}

int TCertificateContext::Version() const
{
    // The encoded version counts from 0: a v3 certificate stores 2.
    return int(X509_get_version(m_x509)) + 1;
}

QString TCertificateContext::SerialNumber() const
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(m_x509);
    if (!serial)
        return {};
    QByteArray bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                     ASN1_STRING_length(serial));
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString TCertificateContext::SubjectName() const
{
    return NameText(X509_get_subject_name(m_x509));
}

QString TCertificateContext::IssuerName() const
{
    return NameText(X509_get_issuer_name(m_x509));
}

QString TCertificateContext::SubjectDisplayName() const
{
    return DisplayName(X509_get_subject_name(m_x509));
}

QString TCertificateContext::IssuerDisplayName() const
{
    return DisplayName(X509_get_issuer_name(m_x509));
}

QDateTime TCertificateContext::NotBefore() const
{
    return TimeOf(X509_get0_notBefore(m_x509));
}

QDateTime TCertificateContext::NotAfter() const
{
    return TimeOf(X509_get0_notAfter(m_x509));
}

QString TCertificateContext::SignatureAlgorithm() const
{
    int nid = X509_get_signature_nid(m_x509);
    const char* name = nid == NID_undef ? nullptr : OBJ_nid2ln(nid);
    return name ? QString::fromLatin1(name) : QString();
}

QString TCertificateContext::PublicKeyDescription() const
{
    // Borrowed from the certificate, so it is not freed here.
    EVP_PKEY* key = X509_get0_pubkey(m_x509);
    if (!key)
        return {};
    const char* type = EVP_PKEY_get0_type_name(key);
    QString name = type ? QString::fromLatin1(type) : QStringLiteral("?");
    return QStringLiteral("%1 (%2 Bits)").arg(name).arg(EVP_PKEY_get_bits(key));
}

QByteArray TCertificateContext::Sha1Thumbprint() const
{
    return Digest(m_x509, EVP_sha1());
}

QByteArray TCertificateContext::Sha256Thumbprint() const
{
    return Digest(m_x509, EVP_sha256());
}

bool TCertificateContext::IsSelfIssued() const
{
    // Compares names only; the signature is not verified, so a match does not prove that the
    // certificate signed itself.
    return X509_NAME_cmp(X509_get_subject_name(m_x509), X509_get_issuer_name(m_x509)) == 0;
}

QList<QPair<QString, QString>> TCertificateContext::Extensions() const
{
    QList<QPair<QString, QString>> result;
    int count = X509_get_ext_count(m_x509);
    for (int n = 0; n < count; ++n) {
        X509_EXTENSION* ext = X509_get_ext(m_x509, n);
        ASN1_OBJECT* object = X509_EXTENSION_get_object(ext);
        char oid[128];
        // Types OpenSSL does not know are named by their dotted number, which the last argument 1
        // of OBJ_obj2txt asks for.
        int nid = OBJ_obj2nid(object);
        QString name = nid != NID_undef ? QString::fromLatin1(OBJ_nid2ln(nid))
                                        : (OBJ_obj2txt(oid, sizeof oid, object, 1) > 0
                                               ? QString::fromLatin1(oid) : QString());
        BioPtr bio(BIO_new(BIO_s_mem()));
        QString value;
        // With flag 0, X509V3_EXT_print fails for extensions it cannot decode or does not know;
        // their raw bytes are then listed as hexadecimal.
        if (bio && X509V3_EXT_print(bio.get(), ext, 0, 0) == 1)
            value = BioText(bio.get());
        else
            value = QString::fromLatin1(QByteArray(
                reinterpret_cast<const char*>(ASN1_STRING_get0_data(X509_EXTENSION_get_data(ext))),
                ASN1_STRING_length(X509_EXTENSION_get_data(ext))).toHex(' '));
        result.append({name, value.trimmed()});
    }
    ERR_clear_error();
    return result;
}
