/*
 * Tests the way from a pass phrase to a derived key, through the block cipher to Base64 text and
 * back. Expected results come from fixed hexadecimal values, from the openssl tool and from a
 * second cipher written here. Each test calls SetKey before using a cipher; where another
 * implementation has to agree, KeyBytes reads the derived key back and passes it on. The later
 * tests cover the string format: the count byte in the last block, equal blocks giving equal
 * output, and the errors that damaged text raises.
 */
#include "common/crypto/Base64.h"
#include "common/crypto/Blowfish.h"
#include "common/crypto/BlowfishTables.h"
#include "common/crypto/PassPhraseKey.h"

#include "OpenSslTool.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// Returns a copy of the derived key, not the pass phrase, so the other implementations start from
// the same bytes.
QByteArray KeyBytes(const TBlowfish& cipher)
{
    return QByteArray(reinterpret_cast<const char*>(cipher.Key().data()), TBlowfish::KeySize);
}

QByteArray OpenSslBlowfish(const QByteArray& key, const QByteArray& blocks, bool decrypt)
{
    // Blowfish lives in OpenSSL's legacy provider, and naming one provider stops the default from
    // loading by itself, so both are named. Without padding the output is as long as the input and
    // can be compared block by block.
    QStringList args{"enc", "-bf-ecb", "-nopad", "-K", Hex(key), "-provider", "legacy",
                     "-provider", "default"};
    if (decrypt)
        args << "-d";
    OpenSslResult r = RunOpenSsl(args, blocks);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failure
    // the test goes on with whatever the tool wrote.
    EXPECT_TRUE(r.Ok()) << r.err.constData();
    return r.out;
}

// A second, plain Blowfish written for these tests. In its standard form
// (halves exchanged at the end, as published) it must agree with the
// reference tool; in the settings' form (halves written back in place, also
// while the key schedule is built) it must agree with TBlowfish. Together
// they check the tables, the rounds and the key schedule.
class ReferenceBlowfish {
public:
    // The key must not be empty, since its bytes are picked modulo its size. They are repeated
    // over the 18 words of p: with 16 bytes, word 4 starts again at key[0]. These words are
    // big-endian in both forms; only Load and Store depend on the form.
    ReferenceBlowfish(const QByteArray& key, bool standard) : m_standard(standard)
    {
        std::copy(std::begin(blowfish_init::P), std::end(blowfish_init::P), p);
        for (int b = 0; b < 4; ++b)
            std::copy(std::begin(blowfish_init::S[b]), std::end(blowfish_init::S[b]), s[b]);
        for (int k = 0; k < 18; ++k) {
            uint32_t w = 0;
            for (int n = 0; n < 4; ++n)
                w = (w << 8) | uint8_t(key[(4 * k + n) % key.size()]);
            p[k] ^= w;
        }
        // The block is never reset: each result is the next input, and it replaces table words
        // that the next call already uses. The order, first p and then the four boxes, is
        // therefore part of the result. It takes 9 + 4 * 128 = 521 calls.
        uint32_t block[2] = {0, 0};
        for (int k = 0; k < 18; k += 2) {
            Encrypt(block);
            p[k] = block[0];
            p[k + 1] = block[1];
        }
        for (auto& box : s) {
            for (int n = 0; n < 256; n += 2) {
                Encrypt(block);
                box[n] = block[0];
                box[n + 1] = block[1];
            }
        }
    }

    void Encrypt(uint32_t* block) const
    {
        uint32_t l = block[0], r = block[1];
        for (int i = 0; i < 16; ++i) {
            l ^= p[i];
            r ^= F(l);
            std::swap(l, r);
        }
        // Undoes the exchange made by the last round, so that p[16] and p[17] meet the right
        // halves.
        std::swap(l, r);
        r ^= p[16];
        l ^= p[17];
        // The published cipher ends with (l, r); the settings' form with
        // the same words the other way round.
        block[0] = m_standard ? l : r;
        block[1] = m_standard ? r : l;
    }

    // Big-endian halves for the standard form, little-endian for the other.
    QByteArray EncryptBytes(const QByteArray& bytes) const
    {
        QByteArray out = bytes;
        // The size must be a multiple of 8, because each pass reads and writes a whole block.
        for (qsizetype n = 0; n < out.size(); n += 8) {
            uint32_t block[2] = {Load(out.constData() + n), Load(out.constData() + n + 4)};
            Encrypt(block);
            Store(out.data() + n, block[0]);
            Store(out.data() + n + 4, block[1]);
        }
        return out;
    }

private:
    uint32_t F(uint32_t x) const
    {
        // The sums wrap at 32 bits, and the order of adding and XOR matters. For x = 0x01020304
        // the entries are s[0][1], s[1][2], s[2][3] and s[3][4].
        return ((s[0][x >> 24] + s[1][(x >> 16) & 255]) ^ s[2][(x >> 8) & 255]) + s[3][x & 255];
    }

    // Bytes 01 02 03 04 load as 0x01020304 in the standard form and as 0x04030201 in the other.
    // The cast to uint8_t keeps bytes above 127 from being sign-extended.
    uint32_t Load(const char* b) const
    {
        uint32_t w = 0;
        for (int n = 0; n < 4; ++n)
            w |= uint32_t(uint8_t(b[n])) << (m_standard ? 24 - 8 * n : 8 * n);
        return w;
    }

    // Reverses Load with the same shifts; the cast to char keeps the low eight bits.
    void Store(char* b, uint32_t w) const
    {
        for (int n = 0; n < 4; ++n)
            b[n] = char(w >> (m_standard ? 24 - 8 * n : 8 * n));
    }

    // Set before the constructor body runs, because the key schedule there already calls Encrypt,
    // which reads it.
    bool m_standard;
    uint32_t p[18];
    uint32_t s[4][256];
};

QByteArray HexBytes(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(PassPhraseKey, MatchesValuesWorkedOutFromTheAlgorithm)
{
    // Worked out independently, step by step from the algorithm's description,
    // with the program's fixed starting values.
    struct Case {
        const char* phrase;
        const char* first16;
        const char* last16;
    };
    // The phrases are 0, 6, 8 and 17 bytes long. Checking both ends of the 256 bytes also catches
    // an error that only shows late in the output.
    const Case cases[] = {
        {"", "f5180f72fe82680e631dd51da4350d0b", "9b8f62a7ef733d23e89be962cfec164d"},
        {"Zephyr", "cd6f8f13dcc71d4b8668d2e199689691", "241b6db6559d1cf5eb8f2624914d0e0b"},
        {"abcdefgh", "864d0ca6921962c82c71329604acffde", "8a12d55242d2c2bdd60b24c46cc9dbd0"},
        {"pass phrase of 17", "721de9b18db56fbdb7d48e996b43b7cf", "f8fd7ccb5655a4c75cbc9e4fa154a3ba"},
    };
    for (const Case& c : cases) {
        uint8_t out[256];
        PassPhraseToKey(out, 256, QByteArray(c.phrase));
        QByteArray all(reinterpret_cast<const char*>(out), 256);
        EXPECT_EQ(Hex(all.left(16)), c.first16) << c.phrase;
        EXPECT_EQ(Hex(all.right(16)), c.last16) << c.phrase;

        // The cipher's own key must equal the first 16 of the 256 bytes.
        TBlowfish cipher;
        cipher.SetKey(QByteArray(c.phrase));
        EXPECT_EQ(Hex(KeyBytes(cipher)), c.first16) << c.phrase;
    }
}

TEST(PassPhraseKey, CopiesOnlyTheAskedSize)
{
    uint8_t out[20];
    // A known filler, so that a write past the four bytes asked for shows up in out[4].
    std::fill(std::begin(out), std::end(out), 0xAA);
    PassPhraseToKey(out, 4, QByteArray("x"));
    EXPECT_EQ(out[4], 0xAA);
    PassPhraseToKey(out, -1, QByteArray("x")); // nothing copied, no crash
}

TEST(Blowfish, ReferenceCipherMatchesOpenSsl)
{
    QRandomGenerator rng(7);
    QByteArray blocks(8 * 9, Qt::Uninitialized);
    for (char& c : blocks)
        c = char(rng.bounded(256));
    // The first of the nine blocks is all zeros, the other eight are random.
    blocks.replace(0, 8, QByteArray(8, '\0'));

    // The published vector: a key of zeros enciphers zeros to 4EF997456198DD78.
    QByteArray zeros(16, '\0');
    EXPECT_EQ(Hex(ReferenceBlowfish(zeros, true).EncryptBytes(QByteArray(8, '\0'))),
              "4ef997456198dd78");
    for (const char* phrase : {"", "Zephyr", "another pass phrase"}) {
        TBlowfish cipher;
        cipher.SetKey(QByteArray(phrase));
        QByteArray key = KeyBytes(cipher);
        QByteArray expected = OpenSslBlowfish(key, blocks, false);
        EXPECT_EQ(Hex(ReferenceBlowfish(key, true).EncryptBytes(blocks)), Hex(expected)) << phrase;
        // Runs the tool backwards on its own output, which confirms that the helper passed key and
        // blocks correctly.
        EXPECT_EQ(OpenSslBlowfish(key, expected, true), blocks) << phrase;
    }
}

TEST(Blowfish, BlocksMatchTheReferenceCipher)
{
    QRandomGenerator rng(11);
    QByteArray blocks(8 * 9, Qt::Uninitialized);
    for (char& c : blocks)
        c = char(rng.bounded(256));

    for (const char* phrase : {"", "Zephyr", "another pass phrase"}) {
        TBlowfish cipher;
        cipher.SetKey(QByteArray(phrase));
        QByteArray ours = cipher.EncryptBlocks(blocks);
        EXPECT_EQ(Hex(ours), Hex(ReferenceBlowfish(KeyBytes(cipher), false).EncryptBytes(blocks)))
            << phrase;
        // Coming back to the input is not enough by itself: wrong tables would pass too if both
        // directions shared them. Hence the comparison above.
        EXPECT_EQ(cipher.DecryptBlocks(ours), blocks) << phrase;
    }
}

TEST(Blowfish, StringsCarryTheCountBlock)
{
    TBlowfish cipher;
    cipher.SetKey("Zephyr");
    QByteArray plain("eleven byte");
    // Eleven bytes fill one block and three bytes of the next: 79 74 65 is "yte", then come four
    // zeros and the count 03.
    QByteArray padded = plain.left(8) + HexBytes("79746500000000" "03");
    QByteArray expected = ReferenceBlowfish(KeyBytes(cipher), false).EncryptBytes(padded);
    EXPECT_EQ(cipher.EncryptString(plain), QString::fromLatin1(Base64Encode(expected)));
}

TEST(Blowfish, PaddingAndLengths)
{
    TBlowfish cipher;
    cipher.SetKey("Zephyr");

    QString empty = cipher.EncryptString({});
    // Empty text still gives one block: 8 bytes make 12 Base64 characters, the last one "=".
    EXPECT_EQ(empty.size(), 12);
    EXPECT_TRUE(empty.endsWith(u'='));
    QByteArray raw;
    ASSERT_TRUE(Base64Decode(empty.toLatin1(), raw));
    EXPECT_EQ(Hex(cipher.DecryptBlocks(raw)), "0000000000000000");

    QByteArray eight("12345678");
    ASSERT_TRUE(Base64Decode(cipher.EncryptString(eight).toLatin1(), raw));
    ASSERT_EQ(raw.size(), 16);
    // Text that fills its block gets another one with count 0. It can be deciphered alone because
    // blocks do not depend on each other.
    EXPECT_EQ(Hex(cipher.DecryptBlocks(raw.right(8))), "0000000000000000");

    // Lengths 0 to 20 cross the block borders at 8 and 16. The byte values go above 127, for
    // example 149 at n = 4.
    for (int length = 0; length <= 20; ++length) {
        QByteArray plain(length, Qt::Uninitialized);
        for (int n = 0; n < length; ++n)
            plain[n] = char(n * 37 + 1);
        QString text = cipher.EncryptString(plain);
        ASSERT_TRUE(Base64Decode(text.toLatin1(), raw));
        EXPECT_EQ(raw.size(), cipher.PaddedSize(length)) << length;
        EXPECT_EQ(cipher.DecryptString(text), plain) << length;
    }
    // The count byte needs room, so the size is the next multiple of 8 above the length: 7 gives
    // 8, but 8 gives 16.
    EXPECT_EQ(cipher.PaddedSize(0), 8);
    EXPECT_EQ(cipher.PaddedSize(7), 8);
    EXPECT_EQ(cipher.PaddedSize(8), 16);
}

TEST(Blowfish, NoInitialisationVector)
{
    TBlowfish cipher;
    cipher.SetKey("Zephyr");
    QByteArray plain = QByteArray("ABCDEFGH") + QByteArray("ABCDEFGH") + "x";
    EXPECT_EQ(cipher.EncryptString(plain), cipher.EncryptString(plain));
    QByteArray raw;
    ASSERT_TRUE(Base64Decode(cipher.EncryptString(plain).toLatin1(), raw));
    EXPECT_EQ(raw.mid(0, 8), raw.mid(8, 8));

    TBlowfish other;
    other.SetKey("Zephyrs");
    EXPECT_NE(other.EncryptString(plain), cipher.EncryptString(plain));
}

TEST(Blowfish, BrokenCipherTexts)
{
    TBlowfish cipher;
    cipher.SetKey("Zephyr");

    // The prefix makes the exception type part of the compared text: bad Base64 must not arrive as
    // ECipherException, a bad block structure must.
    auto messageOf = [&](const QString& text) -> QString {
        try {
            cipher.DecryptString(text);
        } catch (const ECipherException& e) {
            return "cipher: " + e.Message();
        } catch (const Exception& e) {
            return e.Message();
        }
        return "no error";
    };
    EXPECT_EQ(messageOf("not base64!"), "Invalid Base64 Character");
    EXPECT_EQ(messageOf("YWJ"), "Invalid Base64 Character");
    EXPECT_EQ(messageOf(QString::fromUtf8("YWJé")), "Invalid Base64 Character");
    EXPECT_EQ(messageOf("YW;j"), "Invalid Base64 Character");
    EXPECT_EQ(messageOf("AAAAAA=="), "cipher: SInvalidFileFormat"); // 4 bytes
    EXPECT_EQ(messageOf(""), "cipher: SInvalidFileFormat");

    // A last block whose count byte is 9.
    QByteArray bad = cipher.EncryptBlocks(HexBytes("0102030405060709"));
    EXPECT_EQ(messageOf(QString::fromLatin1(Base64Encode(bad))), "cipher: SInvalidFileFormat");

    // Bytes beyond the last whole block are ignored.
    QByteArray good;
    ASSERT_TRUE(Base64Decode(cipher.EncryptString("abc").toLatin1(), good));
    good.append("xyz");
    EXPECT_EQ(cipher.DecryptString(QString::fromLatin1(Base64Encode(good))), "abc");
}

} // namespace
