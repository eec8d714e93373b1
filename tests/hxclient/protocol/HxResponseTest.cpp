/*
 * Feeds literal replies to THxResponse::Parse and compares the status, error code and text it
 * gives back, then tests ShownServerText, which bounds and escapes text that came from a server.
 * The two halves meet in the test on oversized replies: there the parser's exception and its ERR
 * text must come out already shortened, while an OK payload must not. The last tests build on
 * parsed or hand-made responses to check IsSuccess and Clone. No state is shared between tests, so
 * they can run in any order.
 */
#include "hxclient/protocol/HxResponse.h"
#include "hxclient/protocol/ShownServerText.h"

#include <gtest/gtest.h>

namespace {

// Code is 0 wherever the reply gives no usable number. Payload is the expected Text: what follows
// the status word and, for ERR, what follows the code.
struct ReplyCase {
    const char* Reply;
    std::uint8_t Status;
    std::int32_t Code;
    const char* Payload;
};

class ResponseParse : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ResponseParse, SplitsStatusCodeAndPayload)
{
    const ReplyCase& c = GetParam();
    const auto r = THxResponse::Parse(QString::fromUtf8(c.Reply));
    // Ends the test on an empty result, because the lines below dereference it.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, c.Status);
    EXPECT_EQ(r->ErrorCode, c.Code);
    EXPECT_EQ(r->Text, QString::fromUtf8(c.Payload));
}

// Just the first tab ends the status word, so "OK\t\tx" keeps "\tx" as its text. ERR alone takes a
// number from the next field: "ERR\t3001" has no second tab and yields 3001 as both code and text,
// whereas "ERR\t3001\t" yields an empty text. A field that is no number, or one like 99999999999
// that exceeds 32 bits, gives code 0 and keeps the message. "nPr\t12\tx" keeps its 12 in the text.
INSTANTIATE_TEST_SUITE_P(
    Replies, ResponseParse,
    ::testing::Values(
        ReplyCase{"OK", hxrOK, 0, ""},
        ReplyCase{"OK\t", hxrOK, 0, ""},
        ReplyCase{"ok\tvalue", hxrOK, 0, "value"},
        ReplyCase{"Ok\tvalue", hxrOK, 0, "value"},
        ReplyCase{"OK\t\tx", hxrOK, 0, "\tx"},
        ReplyCase{"OK\ta\tb\tc", hxrOK, 0, "a\tb\tc"},
        ReplyCase{"OK\t<?xml version=\"1.0\"?>\r\n<Users/>", hxrOK, 0, "<?xml version=\"1.0\"?>\r\n<Users/>"},
        ReplyCase{"ERR\t3001\tUnknown user", hxrERR, 3001, "Unknown user"},
        ReplyCase{"err\t3001\tmsg\twith tab", hxrERR, 3001, "msg\twith tab"},
        ReplyCase{"ERR\t3001", hxrERR, 3001, "3001"},
        ReplyCase{"ERR\t3001\t", hxrERR, 3001, ""},
        ReplyCase{"ERR", hxrERR, 0, ""},
        ReplyCase{"ERR\t-5\tnegative", hxrERR, -5, "negative"},
        ReplyCase{"ERR\tabc\tnot a number", hxrERR, 0, "not a number"},
        ReplyCase{"ERR\t99999999999\ttoo big", hxrERR, 0, "too big"},
        ReplyCase{"ACK\tdone", hxrACK, 0, "done"},
        ReplyCase{"ack", hxrACK, 0, ""},
        ReplyCase{"NPR\tnot processed", hxrNPR, 0, "not processed"},
        ReplyCase{"nPr\t12\tx", hxrNPR, 0, "12\tx"},
        ReplyCase{"OK\tÉté ünïcode", hxrOK, 0, "Été ünïcode"}));

TEST(ResponseParseErrors, UnknownStatusWordRaisesWithTheWord)
{
    // The quoted word is everything before the first tab, or the whole reply when there is none.
    // It must match exactly apart from case: "OK " with a trailing blank is refused and quoted
    // with that blank.
    const struct {
        const char* Reply;
        const char* Message;
    } cases[] = {
        {"", "Invalid response: "},
        {"\tpayload", "Invalid response: "},
        {"OKAY\tx", "Invalid response: OKAY"},
        {"oké", "Invalid response: oké"},
        {"OK \tx", "Invalid response: OK "},
        {"<html>error page</html>", "Invalid response: <html>error page</html>"},
        {"ERROR\t1\tx", "Invalid response: ERROR"},
    };
    for (const auto& c : cases) {
        try {
            (void)THxResponse::Parse(QString::fromUtf8(c.Reply));
            // Records the failure without leaving the loop, so the remaining replies are still
            // tried.
            ADD_FAILURE() << "no exception for " << c.Reply;
        } catch (const EHxInvalidResponse& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Reply;
        }
    }
}

// A hostile server's replies: whatever their size and bytes, what reaches the
// error dialog and the log is bounded and shows its control characters.
TEST(ResponseParseErrors, HostileTextsAreShownBoundedAndEscaped)
{
    // ESC, BEL and NUL in front exercise the escaping; the eight million letters behind them
    // exercise the cut.
    const QString hostile = QStringLiteral("\x1b[2J\a") + QChar(u'\0') + QString(8 * 1024 * 1024, u'A');
    const QString shownStart = QStringLiteral("\\x1B[2J\\x07\\x00AAA");
    const auto expectShown = [&](const QString& text, const char* what) {
        EXPECT_LE(text.size(), MaxShownServerText) << what;
        EXPECT_TRUE(text.startsWith(shownStart)) << what << ": " << text.left(40).toStdString();
        // The cut falls inside the run of letters, and the three dots count towards the bound
        // checked above.
        EXPECT_TRUE(text.endsWith(QStringLiteral("A..."))) << what;
    };

    try {
        (void)THxResponse::Parse(hostile);
        ADD_FAILURE() << "no exception for a reply without TAB";
    } catch (const EHxInvalidResponse& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid response: ") + shownStart));
        // "Invalid response: " is 18 characters long. The bound holds for the quoted word, not for
        // the message with its prefix.
        expectShown(e.Message().mid(18), "invalid word");
    }

    const auto err = THxResponse::Parse(QStringLiteral("ERR\t3001\t") + hostile);
    EXPECT_EQ(err->ErrorCode, 3001);
    expectShown(err->Text, "ERR message");
    // No tab follows, so the same long text is tried as the code, which gives 0, and also becomes
    // the message.
    const auto bare = THxResponse::Parse(QStringLiteral("ERR\t") + hostile);
    EXPECT_EQ(bare->ErrorCode, 0);
    expectShown(bare->Text, "ERR without code");

    // A success's payload is data, kept whole.
    const auto ok = THxResponse::Parse(QStringLiteral("OK\t") + hostile);
    EXPECT_EQ(ok->Text, hostile);
}

TEST(ShownServerText, EscapesControlsAndCutsWithinTheBound)
{
    const qsizetype max = MaxShownServerText;
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // Three units are reserved for the dots once a text is cut, so max + 1 letters leave max - 3.
    // After max - 5 letters an escape of four units would reach max - 1, past that limit, and is
    // dropped whole. After max - 4 letters a surrogate pair would reach max - 2 and goes the same
    // way.
    const struct {
        const char* Name;
        QString In;
        QString Out;
    } cases[] = {
        {"empty", QString(), QString()},
        {"tab and line breaks kept", QStringLiteral("a\tb\r\nc"), QStringLiteral("a\tb\r\nc")},
        {"C0, DEL and C1 escaped", QStringLiteral("\a\x1b\x7f") + QChar(u'\0') + QChar(0x85) + QChar(0x9F),
         QStringLiteral("\\x07\\x1B\\x7F\\x00\\x85\\x9F")},
        {"printable Unicode kept", QStringLiteral("Été ") + pair, QStringLiteral("Été ") + pair},
        {"exactly the bound", QString(max, u'x'), QString(max, u'x')},
        {"one over the bound", QString(max + 1, u'x'), QString(max - 3, u'x') + QStringLiteral("...")},
        {"an escape is never split", QString(max - 5, u'x') + QStringLiteral("\a\a"),
         QString(max - 5, u'x') + QStringLiteral("...")},
        {"escapes count in the bound", QString(max / 4 + 1, QChar(u'\a')),
         QStringLiteral("\\x07").repeated((max - 3) / 4) + QStringLiteral("...")},
        {"a surrogate pair is never split", QString(max - 4, u'x') + pair + QStringLiteral("yzw"),
         QString(max - 4, u'x') + QStringLiteral("...")},
    };
    for (const auto& c : cases) {
        const QString shown = ShownServerText(c.In);
        EXPECT_EQ(shown, c.Out) << c.Name;
        EXPECT_LE(shown.size(), max) << c.Name;
        // Showing a text twice must change nothing: the backslashes of an escape are not escaped
        // again, and a cut text already fits.
        EXPECT_EQ(ShownServerText(shown), shown) << c.Name << ": shown twice";
    }
}

TEST(ResponseSuccess, OkAndAckSucceedErrAndNprFail)
{
    EXPECT_TRUE(THxResponse::Parse("OK")->IsSuccess());
    EXPECT_TRUE(THxResponse::Parse("ACK")->IsSuccess());
    EXPECT_FALSE(THxResponse::Parse("ERR\t1\tx")->IsSuccess());
    // NPR carries error code 0 just as OK does, so success has to come from the status and not
    // from a zero code.
    EXPECT_FALSE(THxResponse::Parse("NPR")->IsSuccess());
}

TEST(ResponseClientSide, ConstructorKeepsFieldsAndCloneCopies)
{
    const THxResponse r(hxrERR, 1000003, QStringLiteral("ESocketError\rread failed\r"));
    const auto copy = r.Clone();
    EXPECT_EQ(copy->Status, hxrERR);
    EXPECT_EQ(copy->ErrorCode, 1000003);
    EXPECT_EQ(copy->Text, r.Text);
}

} // namespace
