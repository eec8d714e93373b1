/*
 * Checks how a numeric error code becomes a text for the user. GetServerErrorText looks in a table
 * filled by FillServerMessageTable, and some codes missing from it get a general text chosen by
 * their range; the others give an empty string. The language is applied at lookup, so switching it
 * needs no refill. The table is global, which is why the fixture fills it before each test and
 * frees it afterwards.
 */
#include "common/messages/ServerMessageTable.h"
#include "common/messages/ServerMessageTexts.h"

#include "MessagesFixture.h"

#include <set>

namespace {

class ServerMessageTable : public LanguageFixture {
protected:
    void SetUp() override
    {
        LanguageFixture::SetUp();
        FillServerMessageTable();
    }
    void TearDown() override
    {
        FreeServerMessageTable();
        LanguageFixture::TearDown();
    }
};

// Reads the source rows directly, not through the lookup. insert().second is false for a code
// already seen, so a duplicate is reported with its number.
TEST_F(ServerMessageTable, EveryRowHasTwoTextsAndNoCodeTwice)
{
    std::size_t count = 0;
    const TServerMessageRow* rows = ServerMessageRows(count);
    // The 132 of the server and the client, the four TLS refusals of the
    // client and the three ways its trusted CA file is refused unread.
    EXPECT_EQ(count, 139u);
    std::set<qint32> codes;
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_TRUE(codes.insert(rows[i].Code).second) << rows[i].Code;
        EXPECT_NE(QString::fromUtf16(rows[i].Text->French), "") << rows[i].Code;
        // Only the two web-server configuration errors have no English text.
        if (rows[i].Code != 2000004 && rows[i].Code != 2000005) {
            EXPECT_NE(QString::fromUtf16(rows[i].Text->English), "") << rows[i].Code;
        }
    }
}

// Several codes may share one text: 10003 with 10004, and 3004 with the general error of -1. Code
// 3015 reads the same general text in English.
TEST_F(ServerMessageTable, ServerCodesInBothLanguages)
{
    EXPECT_EQ(GetServerErrorText(3013), "Le fichier d'import (.hxexport) n'est pas valide.");
    EXPECT_EQ(GetServerErrorText(10003), GetServerErrorText(10004));
    EXPECT_EQ(GetServerErrorText(3004), GetServerErrorText(-1));
    EXPECT_EQ(GetServerErrorText(-1), "Erreur HXServer. Consultez les détails pour plus de précisions");
    UseLanguage(lgEnglish);
    EXPECT_EQ(GetServerErrorText(3013), "The import file (.hxexport) is not valid.");
    EXPECT_EQ(GetServerErrorText(10008),
              "The rights granted to you on the instance are insufficient to accomplish this operation.");
    EXPECT_EQ(GetServerErrorText(3015), "HXServer error. Consult the details for more information.");
}

// The added line follows a single carriage return, with no line feed, and is translated along with
// the message.
TEST_F(ServerMessageTable, ListedTranspositionCodesGetASecondLine)
{
    EXPECT_EQ(GetServerErrorText(22080), "Erreur de transposition : un composant peut correspondre à plusieurs "
                                         "définitions de transposition.\rConsultez les détails pour plus de précisions.");
    UseLanguage(lgEnglish);
    EXPECT_TRUE(GetServerErrorText(22104).endsWith("\rConsult the details for more information."));
}

// Blocks of a thousand decide: 21000 and 21999, the two ends of one block, give the same text.
// 22082 gets the general transposition text although its neighbour 22080 has its own. An empty
// result means neither a row nor a range matched.
TEST_F(ServerMessageTable, UnlistedCodesFallBackOnTheirRange)
{
    const struct {
        qint32 Code;
        const char* French;
    } cases[] = {
        {22999, "Erreur interne lors de la transposition."},
        {22082, "Erreur interne lors de la transposition."},
        {21999, "Erreur HXServer de lancement de Farrowkit. Consultez les détails pour plus de précisions."},
        {21000, "Erreur HXServer de lancement de Farrowkit. Consultez les détails pour plus de précisions."},
        {24500, "Erreur de réception de mail. Consultez les détails pour plus de précisions."},
        {23001, ""},
        {20005, ""},
        {29999, ""},
        {30000, ""},
        {5000, ""},
        {0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetServerErrorText(c.Code), QString::fromUtf8(c.French)) << c.Code;
}

TEST_F(ServerMessageTable, ClientSideCodes)
{
    EXPECT_EQ(GetServerErrorText(1000001), GetServerErrorText(2000001));
    EXPECT_EQ(GetServerErrorText(1000002), GetServerErrorText(2000003));
    EXPECT_TRUE(GetServerErrorText(1000001).startsWith("Erreur lors de la connexion à l'instance.\r\r- "));
    EXPECT_EQ(GetServerErrorText(2000006), "");
    EXPECT_EQ(GetServerErrorText(1000012), "");
    // Each TLS refusal has its own text, none of them the connection's.
    QStringList tls;
    // The four TLS refusals and the three CA file errors. These checks look for French words, so
    // they must come before the switch to English.
    for (const qint32 code : {1000005, 1000006, 1000007, 1000008, 1000009, 1000010, 1000011}) {
        const QString text = GetServerErrorText(code);
        EXPECT_FALSE(text.isEmpty()) << code;
        EXPECT_FALSE(text.contains(QStringLiteral("démarrée"))) << code;
        tls << text;
    }
    // Seven texts left after removing duplicates means that no two codes share one.
    tls.removeDuplicates();
    EXPECT_EQ(tls.size(), 7);
    for (const qint32 code : {1000005, 1000008, 1000009, 1000010, 1000011})
        EXPECT_TRUE(GetServerErrorText(code).contains(QStringLiteral("TrustedCAFile"))) << code;
    UseLanguage(lgEnglish);
    EXPECT_TRUE(GetServerErrorText(1000004).startsWith("The OpenSSL DLL for the communications encryption"));
    EXPECT_TRUE(GetServerErrorText(1000007).startsWith("The server offers only an old version of the TLS protocol"));
    // No English text: the French one shows.
    EXPECT_EQ(GetServerErrorText(2000004), "Il n'y a pas de fichier de configuration pour cet alias sur le serveur Web.");
}

// Runs without a language manager, so the texts come out in French. Range texts do not depend on
// the table: 22999 is answered while 3013 is still empty. Fills are not counted, and one free
// undoes two of them.
TEST(ServerMessageTableLifecycle, EmptyBeforeFillingAndAfterFreeing)
{
    EXPECT_EQ(GetServerErrorText(3013), "");
    EXPECT_EQ(GetServerErrorText(22999), "Erreur interne lors de la transposition.");
    FillServerMessageTable();
    FillServerMessageTable();   // refilling replaces the table
    EXPECT_NE(GetServerErrorText(3013), "");
    FreeServerMessageTable();
    EXPECT_EQ(GetServerErrorText(3013), "");
}

} // namespace
