/*
 * Enciphers byte strings to Base64 text and back with Blowfish, eight bytes at a time, each block
 * on its own. EncryptString pads, runs EncryptBlocks and encodes; DecryptString decodes, runs
 * DecryptBlocks and uses the count in the last byte to strip the padding. Each call of the two
 * block functions expands the 16-byte key into a fresh Schedule, whose destructor wipes it. The
 * key comes from SetKey or RandomKey, and both directions need the same one.
 */
#include "common/crypto/Blowfish.h"

#include "common/crypto/Base64.h"
#include "common/crypto/BlowfishTables.h"
#include "common/crypto/PassPhraseKey.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>

#include <cstring>
#include <memory>

namespace {

const QString kInvalidBase64 = QStringLiteral("Invalid Base64 Character");
const QString kInvalidFormat = QStringLiteral("SInvalidFileFormat");

uint32_t LoadLE(const char* p)
{
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(u[0]) | (uint32_t(u[1]) << 8) | (uint32_t(u[2]) << 16) | (uint32_t(u[3]) << 24);
}

void StoreLE(char* p, uint32_t v)
{
    p[0] = char(v);
    p[1] = char(v >> 8);
    p[2] = char(v >> 16);
    p[3] = char(v >> 24);
}

// The key schedule, built afresh for every string and wiped afterwards.
class Schedule {
public:
    explicit Schedule(const std::array<uint8_t, TBlowfish::KeySize>& key)
    {
        std::memcpy(m_p, blowfish_init::P, sizeof m_p);
        std::memcpy(m_s, blowfish_init::S, sizeof m_s);
        int k = 0;
        for (uint32_t& p : m_p) {
            uint32_t word = 0;
            // Eighteen words take 72 bytes, so the 16-byte key is repeated four and a half times.
            // Key bytes are joined high byte first, unlike the block halves.
            for (int n = 0; n < 4; ++n, k = (k + 1) % TBlowfish::KeySize)
                word = (word << 8) | key[k];
            p ^= word;
        }
        // The pair l, r is never reset: each result is the next input, and runs on from m_p into
        // the boxes. Every step uses the entries replaced so far, so the order of these loops
        // fixes the schedule.
        uint32_t l = 0, r = 0;
        for (int n = 0; n < 18; n += 2) {
            Encipher(l, r);
            m_p[n] = l;
            m_p[n + 1] = r;
        }
        for (auto& box : m_s) {
            for (int n = 0; n < 256; n += 2) {
                Encipher(l, r);
                box[n] = l;
                box[n + 1] = r;
            }
        }
    }

    ~Schedule() { OPENSSL_cleanse(this, sizeof *this); }

    void Encipher(uint32_t& l, uint32_t& r) const
    {
        l ^= m_p[0];
        for (int i = 1; i <= 15; i += 2) {
            r ^= m_p[i] ^ F(l);
            l ^= m_p[i + 1] ^ F(r);
        }
        r ^= m_p[17];
    }

    // Runs the steps of Encipher backwards with the same m_p entries. Each XOR undoes itself,
    // since the half fed to F has the same value in both directions.
    void Decipher(uint32_t& l, uint32_t& r) const
    {
        r ^= m_p[17];
        for (int i = 16; i >= 2; i -= 2) {
            l ^= m_p[i] ^ F(r);
            r ^= m_p[i - 1] ^ F(l);
        }
        l ^= m_p[0];
    }

    void EncipherBlock(char* block) const
    {
        uint32_t l = LoadLE(block), r = LoadLE(block + 4);
        Encipher(l, r);
        StoreLE(block, l);
        StoreLE(block + 4, r);
    }

    void DecipherBlock(char* block) const
    {
        uint32_t l = LoadLE(block), r = LoadLE(block + 4);
        Decipher(l, r);
        StoreLE(block, l);
        StoreLE(block + 4, r);
    }

private:
    uint32_t F(uint32_t x) const
    {
        return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 255]) ^ m_s[2][(x >> 8) & 255]) + m_s[3][x & 255];
    }

    uint32_t m_p[18];
    uint32_t m_s[4][256];
};

// The cipher text as bytes: every character must be a Base64 character.
QByteArray DecodeCipherText(const QString& text)
{
    QByteArray ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        // Checked before narrowing to char, which would otherwise turn U+0141 into 'A'. Characters
        // inside this range but outside the alphabet are left for Base64Decode to reject.
        if (c < u'+' || c > u'z')
            throw Exception(kInvalidBase64);
        ascii.append(char(c.unicode()));
    }
    QByteArray bytes;
    if (!Base64Decode(ascii, bytes))
        throw Exception(kInvalidBase64);
    return bytes;
}

void CheckWholeBlocks(const QByteArray& blocks)
{
    if (blocks.size() % TBlowfish::BlockSize != 0)
        throw EArgumentOutOfRangeException(QStringLiteral("TBlowfish: partial block"));
}

} // namespace

TBlowfish::~TBlowfish()
{
    OPENSSL_cleanse(m_key.data(), m_key.size());
}

void TBlowfish::SetKey(const QByteArray& passPhrase)
{
    PassPhraseToKey(m_key.data(), KeySize, passPhrase);
}

void TBlowfish::RandomKey()
{
    for (uint8_t& b : m_key)
        b = uint8_t(QRandomGenerator::system()->bounded(256));
}

int TBlowfish::PaddedSize(int length) const
{
    // A full block is added even when the length is a multiple of 8: 8 gives 16, 13 gives 16, 0
    // gives 8.
    return length / BlockSize * BlockSize + BlockSize;
}

QByteArray TBlowfish::EncryptBlocks(const QByteArray& blocks) const
{
    CheckWholeBlocks(blocks);
    auto schedule = std::make_unique<Schedule>(m_key);
    QByteArray out = blocks;
    for (qsizetype n = 0; n < out.size(); n += BlockSize)
        schedule->EncipherBlock(out.data() + n);
    return out;
}

QByteArray TBlowfish::DecryptBlocks(const QByteArray& blocks) const
{
    CheckWholeBlocks(blocks);
    auto schedule = std::make_unique<Schedule>(m_key);
    QByteArray out = blocks;
    for (qsizetype n = 0; n < out.size(); n += BlockSize)
        schedule->DecipherBlock(out.data() + n);
    return out;
}

QString TBlowfish::EncryptString(const QByteArray& plain)
{
    // Thirteen bytes give whole = 8 and rest = 5; the last block then holds five bytes, two zeros
    // and the count 5.
    qsizetype whole = plain.size() / BlockSize * BlockSize;
    int rest = int(plain.size() - whole);
    QByteArray padded = plain.left(whole);
    QByteArray last(BlockSize, '\0');
    std::memcpy(last.data(), plain.constData() + whole, size_t(rest));
    last[BlockSize - 1] = char(rest);
    padded.append(last);
    QByteArray cipher = EncryptBlocks(padded);
    OPENSSL_cleanse(padded.data(), size_t(padded.size()));
    OPENSSL_cleanse(last.data(), size_t(last.size()));
    return QString::fromLatin1(Base64Encode(cipher));
}

QByteArray TBlowfish::DecryptString(const QString& cipherText)
{
    QByteArray bytes = DecodeCipherText(cipherText);
    if (bytes.size() < BlockSize)
        throw ECipherException(kInvalidFormat);
    // Drops bytes after the last whole block, which CheckWholeBlocks would otherwise refuse.
    bytes.truncate(bytes.size() / BlockSize * BlockSize);
    QByteArray plain = DecryptBlocks(bytes);
    int rest = uint8_t(plain[plain.size() - 1]);
    // EncryptString writes counts of 0 to 7 only, so a larger one shows damaged text or a
    // different key; the bytes are wiped before the throw.
    if (rest >= BlockSize) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        throw ECipherException(kInvalidFormat);
    }
    // Two blocks with a count of 5 leave 16 - 8 + 5 = 13 bytes.
    plain.truncate(plain.size() - BlockSize + rest);
    return plain;
}
