/*
 * Checks that a password change sends the old and the new password enciphered and that the server
 * can recover both. The fixture builds a session by hand, with a token and a user, and points it
 * at a fake server that accepts code 1101. Each case executes a new command, then deciphers the
 * fields of the last request received and compares them with the input.
 */
#include "hxclient/commands/HxCommandUserPasswordChange.h"

#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"

#include <gtest/gtest.h>

namespace {

class UserPasswordChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.Start();
        m_session.Token = QStringLiteral("tok-7");
        m_session.User = std::make_unique<THxUser>(3);
        m_session.Params.Server = QStringLiteral("127.0.0.1");
        m_session.Params.Port = m_server.Port();
        m_session.ServerAddress = QStringLiteral("127.0.0.1");
        m_core.SetReply(1101, QStringLiteral("OK\t"));
    }
    void TearDown() override { m_server.Stop(); }

    TFakeHxCore m_core;
    TFakeTcpServer m_server{m_core};
    THxSession m_session;
};

TEST_F(UserPasswordChangeTest, BothPasswordsTravelEncipheredAfterTheToken)
{
    const struct {
        QString oldPassword;
        QString newPassword;
    } cases[] = {
        {QStringLiteral("old"), QStringLiteral("New-1")},
        // Enciphered, a TAB or a line break cannot break the request apart.
        {QStringLiteral("a\tb"), QStringLiteral("line\nbreak é")},
        {QString(), QStringLiteral("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPassword.toStdString());
        THxCommandUserPasswordChange change;
        change.OldPassword = c.oldPassword;
        change.NewPassword = c.newPassword;
        change.Execute(&m_session, true);
        ASSERT_TRUE(change.Succeeded());
        const TFakeRequest r = m_core.Requests().back();
        // Code and token, then two fields for each password. A raw tab from "a\tb" would have made
        // a seventh.
        ASSERT_EQ(r.Fields.size(), 6);
        EXPECT_EQ(r.Fields.at(0), QStringLiteral("1101"));
        EXPECT_EQ(r.Fields.at(1), QStringLiteral("tok-7"));
        QString oldPassword;
        QString newPassword;
        ASSERT_TRUE(FakeDecipherPassword(r.Fields.at(2), r.Fields.at(3), oldPassword));
        ASSERT_TRUE(FakeDecipherPassword(r.Fields.at(4), r.Fields.at(5), newPassword));
        // For the null old password this compares equal to an empty string, as Qt treats the two
        // alike.
        EXPECT_EQ(oldPassword, c.oldPassword);
        EXPECT_EQ(newPassword, c.newPassword);
        EXPECT_NE(r.Fields.at(3), r.Fields.at(5)); // a fresh vector for each
    }
}

} // namespace
