/*
 * Checks conversion between byte strings in a given code page and QString, in both directions. The
 * two directions differ in strictness: encoding replaces what the target cannot hold, while
 * decoding malformed UTF-8 gives up the whole text and returns an empty one. An unknown code page
 * also gives an empty result.
 */
#include "common/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, Cp1252RoundTripsEveryByte)
{
    QByteArray all;
    // Zero is left out, so byte b stands at index b - 1 in the decoded text.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const QString text = AnsiToStringCP(all, CP_1252);
    ASSERT_EQ(text.size(), 255);
    EXPECT_EQ(text[0x80 - 1], QChar(0x20AC));  // euro
    EXPECT_EQ(text[0x9C - 1], QChar(0x0153));  // oe ligature
    EXPECT_EQ(text[0x81 - 1], QChar(0x0081));  // undefined byte kept as its C1 control
    EXPECT_EQ(text[0xE9 - 1], QChar(0x00E9));
    EXPECT_EQ(StringToAnsiCP(text, CP_1252), all);
    EXPECT_EQ(AnsiToStringCP(all, CP_ANSI), text);
}

TEST(CodePage, Cp1252ReplacesWhatItCannotHold)
{
    // Byte 0x80 means the euro sign here, so U+0080 has no byte of its own and becomes "?". The
    // emoji is a surrogate pair in the QString, yet it yields one "?" and not two.
    const QString text = QStringLiteral("a\u0100b\u0080") + QString::fromUtf16(u"\U0001F600");
    EXPECT_EQ(StringToAnsiCP(text, CP_1252), QByteArray("a?b??"));
}

TEST(CodePage, CountsLimitTheInput)
{
    // The count is in units of the input, and -1 takes all of it.
    EXPECT_EQ(AnsiToWideStringCP("abcdef", CP_1252, 3), QStringLiteral("abc"));
    EXPECT_EQ(AnsiToWideStringCP("abc", CP_1252, -1), QStringLiteral("abc"));
    EXPECT_EQ(WideToAnsiStringCP(QStringLiteral("abcdef"), CP_UTF8, 2), QByteArray("ab"));
    EXPECT_TRUE(AnsiToWideStringCP(QByteArray(), CP_UTF8).isEmpty());
    EXPECT_TRUE(WideToAnsiStringCP(QString(), CP_1252).isEmpty());
}

TEST(CodePage, Utf8)
{
    const QString text = QStringLiteral("\u00e9t\u00e9 \u20ac");
    const QByteArray utf8 = EncodeUtf8Text(text);
    EXPECT_EQ(utf8, QByteArray("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_FALSE(utf8.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(DecodeUtf8Text(utf8), text);
    EXPECT_EQ(AnsiToStringCP(utf8, CP_UTF8), text);
    EXPECT_EQ(StringToAnsiCP(text, CP_UTF8), utf8);
}

TEST(CodePage, InvalidUtf8GivesEmptyText)
{
    // In turn: a byte that UTF-8 never uses, a lead byte without its continuation, an overlong
    // form of "/" and an encoded surrogate. The valid "ab" before the bad byte is dropped too.
    for (const QByteArray& bad : {QByteArray("ab\xFF"), QByteArray("\xC3"), QByteArray("\xC0\xAF"),
                                  QByteArray("\xED\xA0\x80")}) {
        EXPECT_TRUE(DecodeUtf8Text(bad).isEmpty()) << bad.toHex().constData();
        EXPECT_TRUE(AnsiToWideStringCP(bad, CP_UTF8).isEmpty());
    }
}

TEST(CodePage, LoneSurrogateIsWrittenAsReplacementCharacter)
{
    QString text = QStringLiteral("a");
    text += QChar(0xD800);
    text += u'b';
    // EF BF BD is U+FFFD. The literal is split because "b" is a hex digit and would extend the
    // escape.
    EXPECT_EQ(EncodeUtf8Text(text), QByteArray("a\xEF\xBF\xBD" "b"));
}

TEST(CodePage, OtherCodePages)
{
    // Windows-1250: 0x8A is S with caron, as in 1252, but 0xA5 is A with ogonek.
    EXPECT_EQ(AnsiToStringCP("\xA5", 1250), QString(QChar(0x0104)));
    EXPECT_EQ(StringToAnsiCP(QString(QChar(0x0104)), 1250), QByteArray("\xA5"));
    // An unknown code page converts nothing.
    EXPECT_TRUE(AnsiToStringCP("abc", 12345).isEmpty());
    // The result looks the same as that of converting an empty text, so a caller cannot tell the
    // two apart by it.
    EXPECT_TRUE(StringToAnsiCP(QStringLiteral("abc"), 12345).isEmpty());
}

} // namespace
