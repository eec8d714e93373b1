/*
 * Checks that setting values are scrambled with Blowfish over their single-byte ANSI form and come
 * back unchanged when the pass phrase is the same. Failures on either side are reported as an
 * empty text, while a scrambled empty text is itself not empty. Tests that change the pass phrase
 * do it through the fixture, whose TearDown restores the built-in one.
 */
#include "common/crypto/Blowfish.h"
#include "common/crypto/CipherKeys.h"
#include "common/crypto/SettingScrambler.h"

#include <gtest/gtest.h>

namespace {

class SettingScrambler : public ::testing::Test {
protected:
    void TearDown() override { SetCipherKeyOverrideSource({}); }

    // Answers only for the pass phrase's name; lookups of other keys get nullopt.
    void OverridePassPhrase(const QString& value)
    {
        SetCipherKeyOverrideSource([value](const QString& name) -> std::optional<QString> {
            if (name == TCipherKeys::SettingsPassPhraseName)
                return value;
            return std::nullopt;
        });
    }
};

TEST_F(SettingScrambler, RoundTripsAnsiTexts)
{
    for (QString text : {QString(), QString("proxy-password"), QString::fromUtf8("Été à 10 € – «ok»")}) {
        QString scrambled = ScrambleSettingValue(text);
        EXPECT_FALSE(scrambled.isEmpty());
        EXPECT_NE(scrambled, text);
        EXPECT_EQ(UnscrambleSettingValue(scrambled), text);
    }
    // Characters outside the code page cannot come back.
    EXPECT_EQ(UnscrambleSettingValue(ScrambleSettingValue(QString::fromUtf8("a日b"))), "a?b");
}

TEST_F(SettingScrambler, IsBlowfishWithThePassPhraseOverAnsiBytes)
{
    TBlowfish cipher;
    cipher.SetKey(TCipherKeys::DefaultSettingsPassPhrase());
    QString text = QString::fromUtf8("mot €");
    // The euro sign is the single byte 80 in the Windows-1252 code page, so the cipher must see
    // five bytes, not UTF-8's seven.
    EXPECT_EQ(ScrambleSettingValue(text), cipher.EncryptString(QByteArray("mot \x80")));
    EXPECT_EQ(TCipherKeys::DefaultSettingsPassPhrase().size(), 6);
}

TEST_F(SettingScrambler, FailuresGiveTheEmptyText)
{
    EXPECT_EQ(UnscrambleSettingValue("not base64"), "");
    // Valid Base64, but it decodes to four bytes, less than one eight-byte Blowfish block.
    EXPECT_EQ(UnscrambleSettingValue("AAAAAA=="), "");
    EXPECT_EQ(UnscrambleSettingValue(""), "");
}

TEST_F(SettingScrambler, PassPhraseFromTheMachineSetting)
{
    QString builtIn = ScrambleSettingValue("value");
    OverridePassPhrase(QString::fromUtf8("Étoile"));
    QString other = ScrambleSettingValue("value");
    EXPECT_NE(other, builtIn);
    EXPECT_EQ(UnscrambleSettingValue(other), "value");
    // A value scrambled under one pass phrase does not come back under another, so changing the
    // setting makes values stored earlier unreadable.
    EXPECT_NE(UnscrambleSettingValue(builtIn), "value");

    // These characters have no place in the code page. In a value they would become "?", but a
    // pass phrase is refused: the getter throws, and scrambling turns that into an empty text.
    OverridePassPhrase(QString::fromUtf8("日本語"));
    EXPECT_EQ(ScrambleSettingValue("value"), "");
    EXPECT_THROW(TCipherKeys::SettingsPassPhrase(), ECipherKeyError);
}

} // namespace
