/*
 * Checks the rights set, the user record and the user list by reading small XML texts, writing
 * them back and comparing the results field by field. Rights are tested first on their own, as a
 * text of 128 positions, and then as part of a user. The password test deciphers what the writer
 * produced with a local OpenSSL helper, so the writer is checked against an independent reading.
 * Expected labels are the French ones used when no language manager is installed. One test
 * replaces the process-wide source of cipher keys and has to put it back for the tests that
 * follow.
 */
#include "hxclient/objects/HxRights.h"
#include "hxclient/objects/HxUser.h"
#include "hxclient/objects/HxUserList.h"

#include "common/crypto/Base64.h"
#include "common/crypto/CipherKeys.h"
#include "common/lang/LanguageManager.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace {

// A document passed as a temporary lives until the end of the full expression, so callers use the
// returned node within that same statement.
THxXmlNode RootOf(const THxXmlDocumentPtr& doc)
{
    return doc->DocumentElement();
}

TEST(Rights, FromStringPadsOnTheLeftAndToStringReadsBack)
{
    THxRights r;
    // The last character is right 0, so "101" sets rights 0 and 2. Written back, the text has the
    // full 128 positions: 125 zeros, then "101".
    r.FromString(QStringLiteral("101"));
    for (int i = 0; i < THxRights::Count; ++i)
        EXPECT_EQ(r.GetBit(i), i == 0 || i == 2) << i;
    EXPECT_EQ(r.ToString(), QString(125, QLatin1Char('0')) + QStringLiteral("101"));
}

TEST(Rights, RoundTripsAndCharactersOtherThanZeroSetARight)
{
    THxRights r;
    // Covers both ends of the set and the neighbours 63 and 64, where storage in 64-bit words
    // would pass from one word to the next.
    for (int n : {0, 1, 7, 63, 64, 100, 127})
        r.SetBit(n, true);
    THxRights back;
    // The blanks and line end make the text 132 characters long. It is accepted because the length
    // is checked after trimming, which leaves 128.
    back.FromString(QStringLiteral("  ") + r.ToString() + QStringLiteral("\r\n"));
    EXPECT_TRUE(back.SameAs(r));
    // The first character stands for the highest right, 127, which was set above.
    EXPECT_EQ(back.ToString()[0], QLatin1Char('1'));

    // Trimmed to "x0": the "x" sits at position 1 and counts as set, the "0" at position 0 does
    // not. The rights left from the previous read are gone.
    back.FromString(QStringLiteral("x0 "));
    EXPECT_TRUE(back.GetBit(1));
    EXPECT_FALSE(back.GetBit(0));
    // An empty text is no error; it clears the whole set.
    back.FromString(QString());
    EXPECT_TRUE(back.SameAs(THxRights()));
}

TEST(Rights, TooLongTextRaisesWithTheTrimmedLengthAndKeepsTheRights)
{
    THxRights r;
    r.SetBit(5, true);
    try {
        // One character over the limit. The error has to come before anything is stored, so right
        // 5, set above, is still there afterwards.
        r.FromString(QString(129, QLatin1Char('1')));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid rights bit string length: 129"));
    }
    EXPECT_TRUE(r.GetBit(5));
    // 130 characters with the blanks, 128 without them: the longest text that is accepted.
    EXPECT_NO_THROW(r.FromString(QStringLiteral(" ") + QString(128, QLatin1Char('1')) + QStringLiteral(" ")));
    EXPECT_TRUE(r.GetBit(127));
}

TEST(Rights, NumbersOutsideTheSetRaise)
{
    THxRights r;
    try {
        // Valid numbers run from 0 to 127, so 128 is the first one past the end. Reading and
        // writing each name their own method in the message.
        r.GetBit(128);
        ADD_FAILURE();
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("THxRights.GetBit: index 128 of out bounds"));
    }
    try {
        r.SetBit(-1, true);
        ADD_FAILURE();
    } catch (const EArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("THxRights.SetBit: index -1 of out bounds"));
    }
}

// One reply and the two role flags it must lead to.
struct RoleCase {
    const char* Xml;
    bool Manager;
    bool Validator;
};

TEST(UserXml, ManagerAndValidatorFlags)
{
    // A missing IsGest makes a manager, and so does the unreadable "no"; only a clear 0 takes the
    // role away. A user who is not a manager is a validator unless RightsCount is 0, and a missing
    // RightsCount does not count as 0. A manager is not also a validator.
    const RoleCase cases[] = {
        {"<User/>", true, false},
        {"<User><IsGest>1</IsGest><RightsCount>0</RightsCount></User>", true, false},
        {"<User><IsGest>0</IsGest><RightsCount>3</RightsCount></User>", false, true},
        {"<User><IsGest>0</IsGest></User>", false, true},
        {"<User><IsGest>0</IsGest><RightsCount>0</RightsCount></User>", false, false},
        {"<User><IsGest>no</IsGest></User>", true, false},
    };
    for (const RoleCase& c : cases) {
        THxUser u(5);
        u.LoadFromXml(RootOf(LoadXmlDocument(QString::fromUtf8(c.Xml))));
        EXPECT_EQ(u.IsManager, c.Manager) << c.Xml;
        EXPECT_EQ(u.IsValidator, c.Validator) << c.Xml;
    }
}

TEST(UserXml, DefaultsOfAnEmptyElement)
{
    THxUser u(5);
    // These values are set first to show that loading resets what the element leaves out,
    // including the id 5 given to the constructor.
    u.Login = QStringLiteral("old");
    u.Rights.SetBit(3, true);
    u.LoadFromXml(RootOf(LoadXmlDocument(QStringLiteral("<User/>"))));
    EXPECT_EQ(u.Id, 0);
    EXPECT_TRUE(u.Login.isEmpty());
    EXPECT_EQ(u.Privilege, hxpNone);
    EXPECT_FALSE(u.Locked);
    EXPECT_FALSE(u.MustChangePwd);
    EXPECT_TRUE(u.Rights.SameAs(THxRights()));
}

// The id is 2^53 + 1, which a double cannot hold, so a detour through floating point would show as
// a wrong number. The "&amp;" checks that escaping is undone on reading and redone on writing.
const char* kFullUser = "<Item><UId>9007199254740993</UId><Login>jdupont</Login><Identifier>Jean Dupont &amp; fils</Identifier>"
                        "<EMail>jd@example.org</EMail><Privilege>2</Privilege><IsGest>0</IsGest><RightsCount>4</RightsCount>"
                        "<Locked>1</Locked><MustChangePwd>1</MustChangePwd></Item>";

TEST(UserXml, ReadThenWrittenGivesExactlyTheWrittenFieldsAndReadsBackEqual)
{
    THxUser u;
    u.LoadFromXml(RootOf(LoadXmlDocument(QString::fromUtf8(kFullUser))));
    EXPECT_EQ(u.Id, 9007199254740993LL);
    EXPECT_EQ(u.Identifier, QStringLiteral("Jean Dupont & fils"));
    EXPECT_EQ(u.Privilege, hxpDeveloper);
    EXPECT_TRUE(u.Locked);
    EXPECT_TRUE(u.MustChangePwd);

    const THxXmlDocumentPtr out = NewXmlDocument();
    u.SaveToXml(out->CreateDocumentElement(u"User"));
    const auto children = out->DocumentElement().ChildElements();
    QStringList names;
    for (const THxXmlNode& c : children)
        names << c.Name();
    // Names and order are both fixed. IsGest, RightsCount and Locked are read but not written, and
    // without a new password no password element appears.
    EXPECT_EQ(names, QStringList({"UId", "Login", "Identifier", "Privilege", "EMail", "MustChangePwd"}));
    EXPECT_EQ(ChildText(out->DocumentElement(), u"UId"), QStringLiteral("9007199254740993"));
    EXPECT_EQ(ChildText(out->DocumentElement(), u"MustChangePwd"), QStringLiteral("1"));

    THxUser back;
    // Locked is left out of the comparison below because the written document does not carry it.
    back.LoadFromXml(RootOf(LoadXmlDocument(SaveXmlDocument(*out))));
    EXPECT_EQ(back.Id, u.Id);
    EXPECT_EQ(back.Login, u.Login);
    EXPECT_EQ(back.Identifier, u.Identifier);
    EXPECT_EQ(back.EMail, u.EMail);
    EXPECT_EQ(back.Privilege, u.Privilege);
    EXPECT_EQ(back.MustChangePwd, u.MustChangePwd);
}

// Undoes the password encryption for the test. Returns an empty array when either text is not
// valid Base64 or when deciphering fails, so the caller's comparison with the password then fails.
QByteArray DecryptWithLogonKey(const QString& ivText, const QString& cipherText)
{
    QByteArray iv;
    QByteArray cipher;
    if (!Base64Decode(ivText.toLatin1(), iv) || !Base64Decode(cipherText.toLatin1(), cipher))
        return {};
    // AES-256 in CBC mode takes a key of 32 bytes and an initial vector of 16. OpenSSL gets bare
    // pointers here and cannot check either length.
    const QByteArray key = TCipherKeys::DefaultLogonAESKey();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // One spare block of 16 bytes, because OpenSSL may write up to a block more than the input
    // length.
    QByteArray plain(cipher.size() + 16, '\0');
    int n1 = 0;
    int n2 = 0;
    // The chain stops at the first step that fails. The final step writes behind the n1 bytes
    // already produced and fails when the padding is wrong, which is the usual sign of a wrong
    // key.
    const bool ok =
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &n1,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // Cuts the buffer to the bytes really produced, dropping the padding and the spare block.
    return ok ? plain.left(n1 + n2) : QByteArray();
}

TEST(UserXml, NewPasswordIsWrittenEnciphered)
{
    THxUser u(3);
    // The tab and the accented letter show that the password is carried as a whole and in an
    // encoding that can hold more than ASCII.
    u.NewPassword = QStringLiteral("s3cr\tét");
    const THxXmlDocumentPtr out = NewXmlDocument();
    u.SaveToXml(out->CreateDocumentElement(u"User"));
    const THxXmlNode user = out->DocumentElement();
    const auto children = user.ChildElements();
    // Six ordinary elements plus the two for the password. The test stops here on another size,
    // since elements 6 and 7 are read next.
    ASSERT_EQ(children.size(), 8u);
    EXPECT_EQ(children[6].Name(), QStringLiteral("CypheredPwd"));
    EXPECT_EQ(children[7].Name(), QStringLiteral("CypheredInit"));
    EXPECT_FALSE(SaveXmlDocument(*out).contains(QStringLiteral("s3cr")));
    // The initial vector goes first, although its element is written after the enciphered
    // password.
    const QByteArray plain = DecryptWithLogonKey(ChildText(user, u"CypheredInit"), ChildText(user, u"CypheredPwd"));
    // The deciphered bytes are UTF-16 code units, two bytes each: the seven characters of this
    // password take 14 bytes, hence the division by two.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(plain.constData()), plain.size() / 2),
              u.NewPassword);
}

TEST(UserXml, EncryptionFailureRaises)
{
    // Answers every key request with text that is not hexadecimal, so no usable key can be made
    // and the writer has to raise.
    SetCipherKeyOverrideSource([](const QString&) { return std::optional<QString>(QStringLiteral("not hex")); });
    THxUser u;
    u.NewPassword = QStringLiteral("pw");
    const THxXmlDocumentPtr out = NewXmlDocument();
    try {
        u.SaveToXml(out->CreateDocumentElement(u"User"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Crypographic error"));
    }
    // The override is shared by the whole process; left in place, it would break every later
    // encryption.
    SetCipherKeyOverrideSource({});
}

TEST(User, AssignCopiesAllButTheRoleFlagsAndCloneIsDeep)
{
    THxUser u(7);
    u.Login = QStringLiteral("l");
    u.Identifier = QStringLiteral("i");
    u.EMail = QStringLiteral("e");
    u.Privilege = hxpAdministrator;
    u.NewPassword = QStringLiteral("p");
    u.Locked = true;
    u.MustChangePwd = true;
    // Both flags are raised here so that finding them false in the clone proves they are left out
    // of the copy.
    u.IsManager = true;
    u.IsValidator = true;
    u.Rights.SetBit(100, true);
    const std::unique_ptr<THxUser> c = u.Clone();
    EXPECT_EQ(c->Id, 7);
    EXPECT_EQ(c->Login, u.Login);
    EXPECT_EQ(c->Identifier, u.Identifier);
    EXPECT_EQ(c->EMail, u.EMail);
    EXPECT_EQ(c->Privilege, u.Privilege);
    EXPECT_EQ(c->NewPassword, u.NewPassword);
    EXPECT_TRUE(c->Locked);
    EXPECT_TRUE(c->MustChangePwd);
    EXPECT_FALSE(c->IsManager);
    EXPECT_FALSE(c->IsValidator);
    EXPECT_TRUE(c->Rights.SameAs(u.Rights));
    // Changing the original after cloning shows that the clone has rights of its own.
    u.Rights.SetBit(100, false);
    EXPECT_TRUE(c->Rights.GetBit(100));
}

TEST(User, RoleTextAndSha1)
{
    // The roles are added one after another without taking the earlier ones away, so each step
    // shows which one wins: manager over validator, and the administrator privilege over both.
    THxUser u;
    EXPECT_EQ(u.RoleText(), QString());
    u.IsValidator = true;
    EXPECT_EQ(u.RoleText(), QStringLiteral("Valideur"));
    u.IsManager = true;
    EXPECT_EQ(u.RoleText(), QStringLiteral("Gestionnaire"));
    u.Privilege = hxpAdministrator;
    EXPECT_EQ(u.RoleText(), QStringLiteral("Administrateur"));
    // The digest of "abc" is the well-known SHA-1 test value; the result must be 40 lower-case
    // hexadecimal digits.
    EXPECT_EQ(THxUser::Sha1Hex(QStringLiteral("abc")), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(THxUser::Sha1Hex(QStringLiteral("123456789")),
              QStringLiteral("f7c3bc1d808e04732adf679965ccc34ca7ae3441"));
}

TEST(UserList, ReadsItemsInOrderAndRefusesOtherChildren)
{
    THxUserList list;
    // The line breaks and blanks between the items are text nodes and must not be taken for
    // children.
    list.LoadFromXml(RootOf(LoadXmlDocument(QStringLiteral(
        "<Users Count=\"2\">\n <Item><UId>1</UId><Login>a</Login></Item>\n <Item><UId>2</UId><Login>b</Login></Item>\n</Users>"))));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(1)->Login, QStringLiteral("b"));
    EXPECT_THROW(list.GetItem(2), EArgumentOutOfRangeException);

    try {
        // The first item is acceptable and the second is not, so the check has to look at every
        // child, not just the first.
        list.LoadFromXml(RootOf(LoadXmlDocument(QStringLiteral("<Users><Item/><User/></Users>"))));
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        // A bad reply, in the session's language (French without a manager).
        EXPECT_EQ(e.Message(), QStringLiteral("Réponse du serveur invalide : élément <User> dans <Users> au lieu de <Item>."));
    }
    // Loading replaces the contents: after an empty element, nothing of the earlier reads remains.
    list.LoadFromXml(RootOf(LoadXmlDocument(QStringLiteral("<Users/>"))));
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
