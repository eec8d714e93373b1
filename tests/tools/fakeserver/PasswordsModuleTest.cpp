// The password policy and the password change of the logged user.
#include "OracleFixture.h"

#include "common/crypto/PasswordEncryption.h"

namespace fakeoracle {
namespace {

// Builds on the logons of OracleTest: m_plain is the session whose password the tests change.
class PasswordsModule : public OracleTest {
protected:
    // The four fields of a change: old cipher text and vector, new ones.
    static QStringList Change(const QString& oldPassword, const QString& newPassword)
    {
        // EncryptPasswordAES fills the vector before the cipher text, while the command wants the
        // cipher text first, hence the swapped order in the returned list.
        QString oldIv, oldCipher, newIv, newCipher;
        EXPECT_TRUE(EncryptPasswordAES(oldPassword, oldIv, oldCipher));
        EXPECT_TRUE(EncryptPasswordAES(newPassword, newIv, newCipher));
        return {oldCipher, oldIv, newCipher, newIv};
    }
};

// Asked with the unprivileged token, since a user without rights needs the policy too. The base
// data sets PwdLenMin to 6 but neither PwdLenMax nor PwdSymbols, so 16 and the symbols below are
// defaults filled in on loading or replying.
TEST_F(PasswordsModule, PolicyCarriesBothRuleSetsWithTheirDefaults)
{
    THxXmlDocumentPtr doc = Document(Call(1105, m_plain));
    const THxXmlNode policy = doc->DocumentElement();
    EXPECT_EQ(NodeText(policy.FindChild(u"PwdUsed")), QStringLiteral("1"));
    EXPECT_EQ(NodeText(policy.FindChild(u"PreviousPasswordsChecksCount")), QStringLiteral("2"));
    EXPECT_EQ(NodeText(policy.FindChild(u"PwdChecker").FindChild(u"PwdLenMin")), QStringLiteral("6"));
    EXPECT_EQ(NodeText(policy.FindChild(u"PwdCheckerAdmin").FindChild(u"PwdLenMax")), QStringLiteral("16"));
    EXPECT_EQ(NodeText(policy.FindChild(u"PwdChecker").FindChild(u"PwdSymbols")), QStringLiteral("!;#@-+,'=_()[]\"&"));
}

// The request names no user: the token alone decides whose password changes.
TEST_F(PasswordsModule, ChangedPasswordIsTheOneThatLogsOn)
{
    EXPECT_EQ(Call(1101, m_plain, Change(QStringLiteral("Plain#1"), QStringLiteral("Nouveau#2"))), QStringLiteral("OK\t"));
    EXPECT_TRUE(Logon(QStringLiteral("plain"), QStringLiteral("Plain#1")).isEmpty());
    EXPECT_FALSE(Logon(QStringLiteral("plain"), QStringLiteral("Nouveau#2")).isEmpty());
}

// Old and New are clear text, encrypted by Change when the request is made.
struct TBadChange {
    const char* Name;
    const char* Old;
    const char* New;
    int ErrorCode;
    const char* Reason;
};

class PasswordChangeRefused : public PasswordsModule, public ::testing::WithParamInterface<TBadChange> {};

// Each row starts from a fresh oracle, so the two preparing changes run again every time and
// Third#3 is the current password when the bad change arrives.
TEST_P(PasswordChangeRefused, AndTheOldPasswordStillLogsOn)
{
    const TBadChange& bad = GetParam();
    // Two changes first, so that the previous passwords are Plain#1 and Second#2.
    ASSERT_EQ(Call(1101, m_plain, Change(QStringLiteral("Plain#1"), QStringLiteral("Second#2"))), QStringLiteral("OK\t"));
    ASSERT_EQ(Call(1101, m_plain, Change(QStringLiteral("Second#2"), QStringLiteral("Third#3"))), QStringLiteral("OK\t"));
    const QString reply = Call(1101, m_plain, Change(QString::fromUtf8(bad.Old), QString::fromUtf8(bad.New)));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("ERR\t%1\t").arg(bad.ErrorCode))) << reply.toStdString();
    EXPECT_TRUE(LastComplaint().contains(QString::fromUtf8(bad.Reason))) << LastComplaint().toStdString();
    // A refused change must not have replaced the password halfway.
    EXPECT_FALSE(Logon(QStringLiteral("plain"), QStringLiteral("Third#3")).isEmpty());
}

// Every row but the first gives the right old password, so the new one is to blame. Ab#4 has 4
// characters against the minimum of 6 from the base data. The history check covers the current
// password as well as the one before it.
const TBadChange kChanges[] = {
    {"WrongOldPassword", "Plain#1", "Fourth#4", 3001, "wrong old password"},
    {"TooShort", "Third#3", "Ab#4", 10005, "length 4 outside 6..16"},
    {"NoSymbol", "Third#3", "Fourth44", 10005, "fewer than 1 of PwdSymbolCount"},
    {"NoUpperCase", "Third#3", "fourth#4", 10005, "fewer than 1 of PwdMajusCount"},
    {"TheCurrentOne", "Third#3", "Third#3", 10005, "one of the last 2"},
    {"ThePreviousOne", "Third#3", "Second#2", 10005, "one of the last 2"},
};
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordChangeRefused, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.Name); });

// QUJD is well-formed Base64 and @@ is not, so ChangeNotBase64 stops at the field check while
// ChangeDoesNotDecipher gets past it and fails on the deciphering.
const TBadRequest kPasswordRequests[] = {
    {"PolicyNoToken", "1105", 10003, "no valid session token"},
    {"ChangeMissingVector", "1101\t{P}\tQUJD\tQUJD\tQUJD", 10005, "3 parameters where 4 belong"},
    {"ChangeNotBase64", "1101\t{P}\tQUJD\t@@\tQUJD\tQUJD", 10005, "field 2 (old vector)"},
    {"ChangeDoesNotDecipher", "1101\t{P}\tQUJD\tQUJD\tQUJD\tQUJD", 10005, "the old password does not decipher"},
};
INSTANTIATE_TEST_SUITE_P(Passwords, RefusedRequest, ::testing::ValuesIn(kPasswordRequests), BadName);

} // namespace
} // namespace fakeoracle
