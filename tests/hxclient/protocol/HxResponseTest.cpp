#include "hxclient/protocol/HxResponse.h"

#include <gtest/gtest.h>

namespace {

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
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, c.Status);
    EXPECT_EQ(r->ErrorCode, c.Code);
    EXPECT_EQ(r->Text, QString::fromUtf8(c.Payload));
}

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
            ADD_FAILURE() << "no exception for " << c.Reply;
        } catch (const EHxInvalidResponse& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message)) << c.Reply;
        }
    }
}

TEST(ResponseSuccess, OkAndAckSucceedErrAndNprFail)
{
    EXPECT_TRUE(THxResponse::Parse("OK")->IsSuccess());
    EXPECT_TRUE(THxResponse::Parse("ACK")->IsSuccess());
    EXPECT_FALSE(THxResponse::Parse("ERR\t1\tx")->IsSuccess());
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
