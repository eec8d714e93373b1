/*
 * Checks the program's RC4, stored-password and AES password code against published vectors and
 * the openssl tool. Each text is laid out as UTF-16LE here, encrypted on one side and compared or
 * decrypted on the other, so an error shared by the program's own encrypt and decrypt pair cannot
 * hide. The tests of configured keys install a process-wide override source through the fixture,
 * which removes it afterwards; the other tests rely on the default keys being in force.
 */
#include "common/crypto/Base64.h"
#include "common/crypto/CipherKeys.h"
#include "common/crypto/PasswordEncryption.h"
#include "common/crypto/PasswordScrambling.h"
#include "common/crypto/Rc4.h"

#include "OpenSslTool.h"

namespace {

// Writes each UTF-16 unit low byte first, whatever the byte order of the host, with no byte order
// mark or terminator. For example "a" gives 61 00 and "€" (U+20AC) gives AC 20. A character beyond
// U+FFFF passes as its two surrogates.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Restores the build's keys whatever a test did.
class KeyOverride : public ::testing::Test {
protected:
    void TearDown() override { SetCipherKeyOverrideSource({}); }

    // Replaces the whole override source, so only the latest name and value count; other names get
    // nullopt. The lambda holds copies because it is called after this method has returned.
    void Override(const QString& name, const QString& value)
    {
        SetCipherKeyOverrideSource([name, value](const QString& asked) -> std::optional<QString> {
            if (asked == name)
                return value;
            return std::nullopt;
        });
    }
};

TEST(Rc4, PublishedVectorAndOpenSsl)
{
    EXPECT_EQ(Hex(Rc4Transform("Key", "Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(Hex(Rc4Transform("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");

    // The tool's -rc4 takes a 128-bit key, hence sixteen bytes here, while the vectors above use
    // keys of three and six.
    QByteArray key = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    QByteArray data(1000, 'z');
    OpenSslResult r = RunOpenSsl({"enc", "-rc4", "-K", Hex(key), "-provider", "legacy",
                                  "-provider", "default"},
                                 data);
    ASSERT_OPENSSL_OK(r);
    EXPECT_EQ(Rc4Transform(key, data), r.out);
    // RC4 XORs the data with a key stream, so the same call with the same key also decrypts.
    EXPECT_EQ(Rc4Transform(key, r.out), data);
    EXPECT_THROW(Rc4Transform(QByteArray(), data), EArgumentOutOfRangeException);
}

TEST(StoredPassword, ScrambledWithTheKeyAsOpenSslDoes)
{
    QString password = QString::fromUtf8("pässwörd€1");
    QByteArray scrambled = ScrambleStoredPassword(password);
    // -a with -A makes the tool print Base64 on one line, the form the scrambled password has;
    // trimmed() drops a line end around it.
    OpenSslResult r = RunOpenSsl({"enc", "-rc4", "-K", Hex(TCipherKeys::CertificatePasswordKey()),
                                  "-provider", "legacy", "-provider", "default", "-a", "-A"},
                                 Utf16Le(password));
    ASSERT_OPENSSL_OK(r);
    EXPECT_EQ(scrambled, r.out.trimmed());
    EXPECT_EQ(ScrambleStoredPassword(password), scrambled); // no vector
    EXPECT_EQ(UnscrambleStoredPassword(scrambled), password);
}

TEST(StoredPassword, EdgeCases)
{
    EXPECT_EQ(ScrambleStoredPassword(""), "");
    EXPECT_EQ(UnscrambleStoredPassword(""), "");
    // Input that cannot be decoded yields an empty text and no exception: first a character
    // outside the Base64 alphabet, then three characters where a group needs four.
    EXPECT_EQ(UnscrambleStoredPassword("not*base64"), "");
    EXPECT_EQ(UnscrambleStoredPassword("YWJ"), "");
    for (QString p : {QString("a"), QString("secret"), QString(200, u'x'), QString::fromUtf8("日本")})
        EXPECT_EQ(UnscrambleStoredPassword(ScrambleStoredPassword(p)), p);

    // The text ends at its first NUL character; an odd last byte is a
    // character of its own.
    QByteArray key = TCipherKeys::CertificatePasswordKey();
    // The bytes are 61 00 62 00, then 00 00, then "cd"; reading stops at the zero pair, so "cd" is
    // dropped.
    QByteArray withNul = Utf16Le("ab") + QByteArray(2, '\0') + Utf16Le("cd");
    EXPECT_EQ(UnscrambleStoredPassword(Base64Encode(Rc4Transform(key, withNul))), "ab");
    // Five bytes: 61 00 62 00 63. The lone 63 is read as if its high byte were zero, which makes
    // it "c".
    QByteArray odd = Utf16Le("ab") + "c";
    EXPECT_EQ(UnscrambleStoredPassword(Base64Encode(Rc4Transform(key, odd))), "abc");
}

TEST_F(KeyOverride, StoredPasswordKeyFromTheMachineSetting)
{
    // Taken before the override is set, so that the later comparison shows the new key really
    // changes the result.
    QByteArray defaultText = ScrambleStoredPassword("secret");
    Override(TCipherKeys::CertificatePasswordKeyName, "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(Hex(TCipherKeys::CertificatePasswordKey()), "00112233445566778899aabbccddeeff");
    QByteArray text = ScrambleStoredPassword("secret");
    EXPECT_NE(text, defaultText);
    EXPECT_EQ(UnscrambleStoredPassword(text), "secret");

    // Two bytes are not a usable key: the call throws and does not fall back to the default. A
    // value of blanks, below, counts as not set and does give the default.
    Override(TCipherKeys::CertificatePasswordKeyName, "0011");
    EXPECT_THROW(ScrambleStoredPassword("secret"), ECipherKeyError);
    Override(TCipherKeys::CertificatePasswordKeyName, "   ");
    EXPECT_EQ(TCipherKeys::CertificatePasswordKey(), TCipherKeys::DefaultCertificatePasswordKey());
}

TEST_F(KeyOverride, ErrorNamesTheSettingButNotItsValue)
{
    // The value is not hexadecimal, so reading the key must fail; the word "secret" in it is the
    // marker searched for in the message.
    Override(TCipherKeys::LogonAESKeyName, "zz-secret-value");
    try {
        TCipherKeys::LogonAESKey();
        FAIL() << "no error";
    } catch (const ECipherKeyError& e) {
        EXPECT_TRUE(e.Message().contains("LogonAESKey"));
        EXPECT_FALSE(e.Message().contains("secret"));
    }
}

// Decodes both Base64 texts and lets the tool decrypt and strip the padding, returning the raw
// UTF-16LE bytes. The checks are EXPECT because ASSERT needs a function returning void.
QByteArray OpenSslAesDecrypt(const QByteArray& key, const QString& ivText, const QString& cipherText)
{
    QByteArray iv, cipher;
    EXPECT_TRUE(Base64Decode(ivText.toLatin1(), iv));
    EXPECT_TRUE(Base64Decode(cipherText.toLatin1(), cipher));
    OpenSslResult r = RunOpenSsl({"enc", "-d", "-aes-256-cbc", "-K", Hex(key), "-iv", Hex(iv)}, cipher);
    EXPECT_TRUE(r.Ok()) << r.err.constData();
    return r.out;
}

TEST(PasswordAES, OpenSslDecryptsWithThePrintedVector)
{
    for (QString password : {QString(), QString("12345678"), QString::fromUtf8("Mot de passe é€ 日本")}) {
        QString iv, cipher;
        ASSERT_TRUE(EncryptPasswordAES(password, iv, cipher));
        // The vector is one AES block: 16 bytes make six Base64 groups of four characters, so 24.
        EXPECT_EQ(iv.size(), 24);
        EXPECT_EQ(OpenSslAesDecrypt(TCipherKeys::LogonAESKey(), iv, cipher), Utf16Le(password))
            << password.toStdString();
    }
}

TEST(PasswordAES, LengthsAndFreshVectors)
{
    QString iv1, c1, iv2, c2;
    ASSERT_TRUE(EncryptPasswordAES("", iv1, c1));
    EXPECT_EQ(c1.size(), 24); // one block of padding
    ASSERT_TRUE(EncryptPasswordAES("12345678", iv1, c1));
    // Eight characters are 16 bytes of UTF-16, already a full block, so padding adds another: 32
    // bytes, eleven groups, 44 characters.
    EXPECT_EQ(c1.size(), 44); // 16 bytes of text and a whole block of padding
    ASSERT_TRUE(EncryptPasswordAES("12345678", iv2, c2));
    // A new vector for each call makes equal passwords encrypt differently.
    EXPECT_NE(iv1, iv2);
    EXPECT_NE(c1, c2);
}

TEST_F(KeyOverride, PasswordAESKeyFromTheMachineSetting)
{
    QByteArray key = QByteArray::fromHex(
        "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    Override(TCipherKeys::LogonAESKeyName, Hex(key));
    QString iv, cipher;
    ASSERT_TRUE(EncryptPasswordAES("pw", iv, cipher));
    EXPECT_EQ(OpenSslAesDecrypt(key, iv, cipher), Utf16Le("pw"));

    // A bad key is reported here by a false result, unlike ScrambleStoredPassword, which throws.
    // The "old" texts prove that both outputs are cleared on failure and not merely left alone.
    Override(TCipherKeys::LogonAESKeyName, "0011");
    iv = "old";
    cipher = "old";
    EXPECT_FALSE(EncryptPasswordAES("pw", iv, cipher));
    EXPECT_TRUE(iv.isEmpty());
    EXPECT_TRUE(cipher.isEmpty());
}

} // namespace
