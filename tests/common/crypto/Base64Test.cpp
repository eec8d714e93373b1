#include "common/crypto/Base64.h"

#include "OpenSslTool.h"

#include <QBuffer>
#include <QRandomGenerator>

namespace {

TEST(Base64, KnownTexts)
{
    struct Case {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF", "++8="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(QByteArray(c.plain)), QByteArray(c.encoded)) << c.encoded;
        QByteArray decoded("left over");
        EXPECT_TRUE(Base64Decode(QByteArray(c.encoded), decoded)) << c.encoded;
        EXPECT_EQ(decoded, QByteArray(c.plain)) << c.encoded;
    }
}

TEST(Base64, InvalidTextFailsAndLeavesOutputAlone)
{
    const char* invalid[] = {
        "YWJ",      // length not a multiple of 4
        "YW*j",     // outside the alphabet
        "YW,j",     // between "+" and "z" but not a digit
        "YWJj\n",   // no line breaks
        "Y===",     // padding in second place
        "=WJj",     // padding in first place
        "YW=j",     // padding in third place followed by a digit
        "YQ==YWJj", // padding before the last group
    };
    for (const char* text : invalid) {
        QByteArray out("kept");
        EXPECT_FALSE(Base64Decode(QByteArray(text), out)) << text;
        EXPECT_EQ(out, "kept") << text;
    }
}

TEST(Base64, StreamsStartAtPositionAndAppend)
{
    QByteArray source("xxabc");
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    in.seek(2);
    EXPECT_EQ(Base64EncodeStream(in), "YWJj");
    EXPECT_EQ(Base64EncodeStream(in), ""); // at its end now

    QByteArray target("12");
    QBuffer out(&target);
    out.open(QIODevice::ReadWrite);
    out.seek(2);
    EXPECT_TRUE(Base64DecodeToStream("YWJj", out));
    EXPECT_TRUE(Base64DecodeToStream("", out));
    EXPECT_EQ(target, "12abc");
}

TEST(Base64, FailedStreamDecodeWritesNothing)
{
    // The bad character lies beyond the first decoding chunk: nothing of the
    // valid part may reach the stream.
    QByteArray text = Base64Encode(QByteArray(60000, 'a'));
    text.append("YW*j");
    QByteArray target;
    QBuffer out(&target);
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(Base64DecodeToStream(text, out));
    EXPECT_TRUE(target.isEmpty());
}

TEST(Base64, MatchesOpenSslBothWaysAcrossChunks)
{
    // Longer than two encoder chunks and not a multiple of 3.
    QByteArray data(52488 * 2 + 1001, Qt::Uninitialized);
    QRandomGenerator rng(42);
    for (char& c : data)
        c = char(rng.bounded(256));

    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    QByteArray ours = Base64EncodeStream(in);

    OpenSslResult enc = RunOpenSsl({"base64", "-A"}, data);
    ASSERT_OPENSSL_OK(enc);
    EXPECT_EQ(ours, enc.out.trimmed());

    OpenSslResult dec = RunOpenSsl({"base64", "-d", "-A"}, ours);
    ASSERT_OPENSSL_OK(dec);
    EXPECT_EQ(dec.out, data);

    QByteArray back;
    QBuffer out(&back);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Base64DecodeToStream(enc.out.trimmed(), out));
    EXPECT_EQ(back, data);
}

} // namespace
