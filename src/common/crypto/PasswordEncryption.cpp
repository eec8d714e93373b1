/*
 * Enciphers a password for sending and returns the vector and the cipher text as Base64.
 * EncryptPasswordAES fetches the key, draws the vector, turns the text into bytes and passes all
 * three to Encrypt. Key and plain text sit in Wiped holders, so each early return clears them too.
 */
#include "common/crypto/PasswordEncryption.h"

#include "common/crypto/Base64.h"
#include "common/crypto/CipherKeys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr int kBlockSize = 16;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Wipes key and plain-text copies when they go out of scope.
struct Wiped {
    QByteArray bytes;
    ~Wiped()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

// Reserving the full size first keeps the appends from reallocating, which would leave a part of
// the password behind in freed memory.
QByteArray Utf16LeBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

bool Encrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plain, QByteArray& out)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v) != 1)
        return false;
    // Padding adds 1 to 16 bytes, so one extra block is the most needed. A password of 8
    // characters is 16 bytes and gives 32 bytes of cipher text; one of 5 characters is 10 bytes
    // and gives 16.
    out.resize(plain.size() + kBlockSize);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(ctx.get(), o, &written,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1)
        return false;
    if (EVP_EncryptFinal_ex(ctx.get(), o + written, &last) != 1)
        return false;
    out.resize(written + last);
    return true;
}

} // namespace

bool EncryptPasswordAES(const QString& password, QString& ivText, QString& cipherText)
{
    ivText.clear();
    cipherText.clear();
    Wiped key;
    try {
        key.bytes = TCipherKeys::LogonAESKey();
    } catch (const Exception&) {
        return false;
    }
    // The limit of 2^24 characters keeps the byte count, at most 33554432, well within the int
    // that EVP_EncryptUpdate takes.
    if (key.bytes.size() != TCipherKeys::LogonAESKeySize || password.size() > (1 << 24))
        return false;
    QByteArray iv(kBlockSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kBlockSize) != 1)
        return false;
    Wiped plain{Utf16LeBytes(password)};
    QByteArray cipher;
    if (!Encrypt(key.bytes, iv, plain.bytes, cipher))
        return false;
    // The outputs are set only after the last step that can fail, so a failure leaves both empty.
    ivText = QString::fromLatin1(Base64Encode(iv));
    cipherText = QString::fromLatin1(Base64Encode(cipher));
    return true;
}
