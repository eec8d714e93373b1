// Users: what an administrator changes reads back, and logs on.
#include "OracleFixture.h"

#include "fakeserver/FakeModuleShared.h"
#include "hxclient/objects/HxUserList.h"

namespace fakeoracle {
namespace {

// Requests are written and replies read with the client's own THxUser and THxUserList, so the
// tests also hold the fake server to the form the client uses.
class UsersModule : public OracleTest {
protected:
    // The users as the client's list reads them.
    std::unique_ptr<THxUserList> Users()
    {
        auto list = std::make_unique<THxUserList>();
        // The document is a temporary that lives until the end of this statement, long enough for
        // the list to load from it.
        list->LoadFromXml(Document(Root(1060, {QStringLiteral("0"), QStringLiteral("0")}))->DocumentElement());
        return list;
    }
    // The result points into the list, or is null when no login matches, so the list must outlive
    // its use.
    static const THxUser* Find(const THxUserList& list, const QString& login)
    {
        return FindItem(list, [&login](const THxUser& u) { return u.Login == login; });
    }
    static QString UserXml(const THxUser& user)
    {
        return Written("User", [&user](const THxXmlNode& node) { user.SaveToXml(node); });
    }
};

// Covers the whole way of a new user: the insert, the list as the client reads it and a logon with
// the password sent along.
TEST_F(UsersModule, InsertedUserIsListedAndLogsOnWithItsPassword)
{
    // Id 0 marks a new user; an insert with another id is refused, as the InsertWithId row shows.
    THxUser user(0);
    user.Login = QStringLiteral("newbie");
    user.Identifier = QStringLiteral("Nouvel arrivant");
    user.EMail = QStringLiteral("newbie@example.org");
    user.MustChangePwd = true;
    // The blank and the accented letter must come through unchanged, or the logon at the end
    // fails.
    user.NewPassword = QStringLiteral("Newbie#1 é");
    const qint64 id = NewId(Root(1062, {UserXml(user)}));
    // The base data uses the ids 1 to 4, so a greater one proves that no existing user was
    // overwritten.
    ASSERT_GT(id, 4);
    auto list = Users();
    const THxUser* read = Find(*list, QStringLiteral("newbie"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Id, id);
    EXPECT_EQ(read->EMail, user.EMail);
    EXPECT_EQ(read->Identifier, user.Identifier);
    EXPECT_TRUE(read->MustChangePwd);
    EXPECT_FALSE(read->IsManager);
    EXPECT_FALSE(Logon(QStringLiteral("newbie"), QStringLiteral("Newbie#1 é")).isEmpty());
}

// No new password is set on the edited user, so the old one must stay valid: Plain#1 logs on as
// plain2 and no longer as plain.
TEST_F(UsersModule, EditedUserReadsBackAndLogsOnUnderItsNewLogin)
{
    THxUser user(3);
    user.Login = QStringLiteral("plain2");
    user.Identifier = QStringLiteral("Renamed");
    user.EMail = QStringLiteral("p2@example.org");
    user.Privilege = 2;
    // The id travels twice, as the parameter and as <UId> in the XML, and the two must agree (see
    // EditOtherUId).
    EXPECT_EQ(Root(1064, {QStringLiteral("3"), UserXml(user)}), QStringLiteral("OK\t"));
    auto list = Users();
    EXPECT_EQ(Find(*list, QStringLiteral("plain")), nullptr);
    const THxUser* read = Find(*list, QStringLiteral("plain2"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Privilege, 2);
    EXPECT_TRUE(Logon(QStringLiteral("plain"), QStringLiteral("Plain#1")).isEmpty());
    EXPECT_FALSE(Logon(QStringLiteral("plain2"), QStringLiteral("Plain#1")).isEmpty());
}

// After the deletion the id is unknown to a second deletion and to the unlocking alike, and the
// login is worthless although its password was right.
TEST_F(UsersModule, DeletedUserIsGoneAndUnknownAfterwards)
{
    EXPECT_EQ(Root(1063, {QStringLiteral("4")}), QStringLiteral("OK\t"));
    EXPECT_EQ(Find(*Users(), QStringLiteral("writer")), nullptr);
    EXPECT_TRUE(Root(1063, {QStringLiteral("4")}).startsWith(QStringLiteral("ERR\t3001\t")));
    EXPECT_TRUE(Root(1106, {QStringLiteral("4")}).startsWith(QStringLiteral("ERR\t3001\t")));
    EXPECT_TRUE(Logon(QStringLiteral("writer"), QStringLiteral("Writer#1")).isEmpty());
}

// The lock is written straight into the users table, past the commands. FakeSyncUsers has to
// follow the edit, as it works on the state it is given.
TEST_F(UsersModule, UnlockedUserReadsBackUnlockedAndLogsOnAgain)
{
    m_oracle.WithState([](TFakeHxState& s) {
        (*s.Find(QStringLiteral("users"), 4))[QStringLiteral("Locked")] = true;
        FakeSyncUsers(s);
    });
    // The temporary list lives until the end of the statement, so the pointer that Find returns is
    // still good when Locked is read.
    EXPECT_TRUE(Find(*Users(), QStringLiteral("writer"))->Locked);
    EXPECT_TRUE(Logon(QStringLiteral("writer"), QStringLiteral("Writer#1")).isEmpty());
    EXPECT_EQ(Root(1106, {QStringLiteral("4")}), QStringLiteral("OK\t"));
    EXPECT_FALSE(Find(*Users(), QStringLiteral("writer"))->Locked);
    EXPECT_FALSE(Logon(QStringLiteral("writer"), QStringLiteral("Writer#1")).isEmpty());
}

// A new mapping replaces the old one as a whole: the request names only model 11, and model 10
// must be gone from the reply.
TEST_F(UsersModule, RightsByModelReadBackAndMakeTheLogonRights)
{
    // plain moves from "Lecteurs" (right 1) on model 10 to "Rédacteurs" (7 and 100) on model 11.
    const QString mapping = QString::fromUtf8(kXmlDecl)
                            + QStringLiteral("<UserRights><Model MId=\"11\"><Group GId=\"8\"/></Model></UserRights>");
    EXPECT_EQ(Root(1065, {QStringLiteral("3"), mapping}), QStringLiteral("OK\t"));
    THxXmlDocumentPtr doc = Document(Root(1061, {QStringLiteral("3")}));
    const THxXmlNode rights = doc->DocumentElement().FindChild(u"UserRights");
    ASSERT_EQ(rights.ChildElements().size(), 1u);
    EXPECT_EQ(VariantText(rights.ChildElements().front().Attribute(u"MId")), QStringLiteral("11"));
    EXPECT_EQ(VariantText(rights.ChildElements().front().ChildElements().front().Attribute(u"GId")), QStringLiteral("8"));
    // The reply offers both models of the base data, not just the one that the user has a group
    // for.
    EXPECT_EQ(doc->DocumentElement().FindChild(u"Models").ChildElements().size(), 2u);
    // A new logon after the change, so that the rights looked at below come from the new mapping
    // and not from the session opened in SetUp.
    const QString token = Logon(QStringLiteral("plain"), QStringLiteral("Plain#1"));
    const std::optional<TFakeUser> plain = m_system.FindUser(QStringLiteral("plain"));
    ASSERT_TRUE(plain.has_value());
    // Rights are a string of digits with right 0 at the far right. The 101 characters are a 1, 92
    // zeros and "10000000": seven digits follow the last 1, which makes it right 7, and a hundred
    // follow the first, which makes it right 100. The second digit from the right is 0, so right 1
    // is not held.
    EXPECT_EQ(plain->Rights.right(101), QStringLiteral("1") + QString(92, u'0') + QStringLiteral("10000000"));
    // Right 1 is gone: the models list is refused now, the messages list granted.
    EXPECT_TRUE(Call(1028, token, {QStringLiteral("0"), QStringLiteral("0")}).startsWith(QStringLiteral("ERR\t10008\t")));
    EXPECT_TRUE(Call(1092, token, {QStringLiteral("0"), QStringLiteral("0")}).startsWith(QStringLiteral("OK\t")));
}

// Like USER_XML, but with the privilege as a third literal; nothing is escaped here either.
#define USER(uid, login, priv) \
    "<?xml version=\"1.0\"?><User><UId>" uid "</UId><Login>" login "</Login><Identifier/><Privilege>" priv \
    "</Privilege><EMail/><MustChangePwd>0</MustChangePwd></User>"

// Most rows spoil one thing in an otherwise valid request, so that the logged reason can be pinned
// down. EditTakenLogin writes WRITER for the existing writer: logins are compared without regard
// to case. DeleteSelf names id 1, which is root, the owner of the token. A model or group that
// does not exist gives 3001, while an id that is missing or no number gives 10005.
const TBadRequest kUserRequests[] = {
    {"InsertMissingXml", "1062\t{T}", 10005, "0 parameters where 1 belong"},
    {"EditMissingId", "1064\t{T}\t" USER("3", "plain", "0"), 10005, "1 parameters where 2 belong"},
    {"EditTabInXml", "1064\t{T}\t3\t" USER("3", "pl\tain", "0"), 10005, "3 parameters where 2 belong"},
    {"EditUnknownId", "1064\t{T}\t99\t" USER("99", "ghost", "0"), 3001, "no users with id 99"},
    {"EditOtherUId", "1064\t{T}\t3\t" USER("4", "plain", "0"), 10005, "<UId> \"4\" for user 3"},
    {"EditTakenLogin", "1064\t{T}\t3\t" USER("3", "WRITER", "0"), 3002, "login WRITER is taken"},
    {"EditPrivilegeThree", "1064\t{T}\t3\t" USER("3", "plain", "3"), 10005, "<Privilege> \"3\""},
    {"InsertWithId", "1062\t{T}\t" USER("5", "new", "0"), 10005, "a new user's <UId> is not 0"},
    {"InsertEmptyLogin", "1062\t{T}\t" USER("0", " ", "0"), 10005, "empty <Login>"},
    {"InsertNoToken", "1062\t" USER("0", "new", "0"), 10003, "no valid session token"},
    {"InsertCipherOnly",
     "1062\t{T}\t<User><UId>0</UId><Login>n</Login><Identifier/><Privilege>0</Privilege><EMail/>"
     "<MustChangePwd>0</MustChangePwd><CypheredPwd>AAAA</CypheredPwd></User>",
     10005, "<CypheredPwd> without <CypheredInit>"},
    {"InsertBadCipher",
     "1062\t{T}\t<User><UId>0</UId><Login>n</Login><Identifier/><Privilege>0</Privilege><EMail/>"
     "<MustChangePwd>0</MustChangePwd><CypheredPwd>AAAA</CypheredPwd><CypheredInit>AAAA</CypheredInit></User>",
     10005, "does not decipher"},
    {"InsertByUnprivileged", "1062\t{P}\t" USER("0", "new", "0"), 10008, "plain is not privileged"},
    {"DeleteSelf", "1063\t{T}\t1", 3003, "root cannot delete the own account"},
    {"DeleteIdNotDecimal", "1063\t{T}\t4.0", 10005, "field 1 (user id)"},
    {"UnlockUnknown", "1106\t{T}\t77", 3001, "no users with id 77"},
    {"ViewRightsUnknown", "1061\t{T}\t77", 3001, "no users with id 77"},
    {"RightsUnknownGroup", "1065\t{T}\t3\t<UserRights><Model MId=\"10\"><Group GId=\"99\"/></Model></UserRights>", 3001,
     "no groups with id 99"},
    {"RightsUnknownModel", "1065\t{T}\t3\t<UserRights><Model MId=\"99\"/></UserRights>", 3001, "no models with id 99"},
    {"RightsGroupIdNotDecimal", "1065\t{T}\t3\t<UserRights><Model MId=\"10\"><Group GId=\"7a\"/></Model></UserRights>", 10005,
     "<Group GId=\"7a\">"},
    {"RightsModelWithoutId", "1065\t{T}\t3\t<UserRights><Model><Group GId=\"7\"/></Model></UserRights>", 10005,
     "<Model MId=\"\">"},
    {"RightsOtherChild", "1065\t{T}\t3\t<UserRights><Model MId=\"10\"><Grp GId=\"7\"/></Model></UserRights>", 10005,
     "unexpected or misplaced <Grp>"},
    {"RightsWrongRoot", "1065\t{T}\t3\t<Rights/>", 10005, "document element <Rights> where <UserRights> belongs"},
};
// The prefix keeps these rows apart from those that the other modules give to the same
// RefusedRequest suite.
INSTANTIATE_TEST_SUITE_P(Users, RefusedRequest, ::testing::ValuesIn(kUserRequests), BadName);

} // namespace
} // namespace fakeoracle
