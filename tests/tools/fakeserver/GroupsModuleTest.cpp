// Groups: the list carries groups, the client database and the models; an
// edit deletes, adds and updates at once and reads back.
#include "OracleFixture.h"

#include "hxclient/objects/HxClientMetadata.h"

namespace fakeoracle {
namespace {

// Fixture for the group tests. Groups() sends a fresh list request on each call, so a test that
// calls it after an edit sees the server's present state and not a copy kept from before.
class GroupsModule : public OracleTest {
protected:
    // GId → (name, rights, filter tables joined with ",")
    std::map<qint64, QStringList> Groups()
    {
        // Keyed by GId, so the tests look groups up by id whatever order the server lists them in;
        // a GId sent twice would leave only its last entry.
        std::map<qint64, QStringList> groups;
        THxXmlDocumentPtr doc = Document(Root(1066, {QStringLiteral("0"), QStringLiteral("0")}));
        for (const THxXmlNode& g : doc->DocumentElement().FindChild(u"Groups").ChildElements()) {
            QStringList tables;
            // One text for each filter, the table and its axes with a colon between. A group
            // without filters still gets a third entry, an empty string, so at(2) stays valid.
            for (const THxXmlNode& f : g.FindChild(u"Filters").ChildElements())
                tables << NodeText(f.FindChild(u"ItemFilter").FindChild(u"TableName")) + u':'
                              + NodeText(f.FindChild(u"ItemFilter").FindChild(u"AxesFiltrants"));
            groups[VariantText(g.Attribute(u"GId")).toLongLong()] = {NodeText(g.FindChild(u"Name")),
                                                                     VariantText(g.Attribute(u"Rights")),
                                                                     tables.join(u',')};
        }
        return groups;
    }
};

// Reads the three parts of a single 1066 reply. The ASSERT lines guard what follows them: the
// table pointer is dereferenced, and models.at(1) needs two entries.
TEST_F(GroupsModule, ListCarriesTheClientDatabaseAndTheModels)
{
    THxXmlDocumentPtr doc = Document(Root(1066, {QStringLiteral("0"), QStringLiteral("0")}));
    THxClientDatabase database;
    database.LoadFromXml(doc->DocumentElement().FindChild(u"MetaData").FindChild(u"ClientDatabase"));
    ASSERT_NE(database.FindTable(QStringLiteral("T_BUDGET")), nullptr);
    EXPECT_EQ(database.FindTable(QStringLiteral("T_BUDGET"))->GetColumnNames(), QStringList({"ENTITE", "MONTANT"}));
    const auto models = doc->DocumentElement().FindChild(u"Models").ChildElements();
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(VariantText(models.at(1).Attribute(u"Project")), QStringLiteral("RH"));
    // The rights text has 128 characters and right n stands at index 127 - n. Here 126 zeros put
    // the 1 at index 126, so group 7 holds right 1 and no other.
    EXPECT_EQ(Groups().at(7).at(1), QString(126, u'0') + QStringLiteral("10"));
}

TEST_F(GroupsModule, OneEditDeletesAddsAndUpdates)
{
    // 27 + 1 + 100 = 128 characters with the 1 at index 27, and 127 - 27 = 100.
    const QString rights = QString(27, u'0') + u'1' + QString(100, u'0'); // right 100
    // GId 0 asks for a new group, while GId 8 names one to update. The single arg() call fills
    // both groups, because QString::arg replaces each occurrence of %1.
    const QString edit = QString::fromUtf8(kXmlDecl) + QStringLiteral(
        "<root><ToDelete><Group GId=\"7\"/></ToDelete><ToAddOrUpdate>"
        "<Group GId=\"0\" Rights=\"%1\"><Name>Lecteurs</Name><Filters><Model MId=\"10\"><ItemFilter>"
        "<TableName>T_BUDGET</TableName><AxeFilterIdentifiant>ENTITE</AxeFilterIdentifiant>"
        "<AxesFiltrants>MONTANT ; ENTITE</AxesFiltrants></ItemFilter></Model></Filters></Group>"
        "<Group GId=\"8\" Rights=\"%1\"><Name>Rédacteurs bis</Name></Group>"
        "</ToAddOrUpdate></root>").arg(rights);
    EXPECT_EQ(Root(1067, {edit}), QStringLiteral("OK\t"));
    const auto groups = Groups();
    // Group 7 is gone, group 8 stays and one was added. The size must be certain here, since the
    // search below dereferences its result without comparing it to end().
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.count(7), 0u);
    EXPECT_EQ(groups.at(8).at(0), QStringLiteral("Rédacteurs bis"));
    EXPECT_EQ(groups.at(8).at(1), rights);
    // The server picks the new group's id, so the test finds it as the one entry that is not 8.
    const auto added = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first != 8; });
    EXPECT_EQ(added->second.at(0), QStringLiteral("Lecteurs"));
    // The axes come back exactly as sent, with the spaces around the semicolon.
    EXPECT_EQ(added->second.at(2), QStringLiteral("T_BUDGET:MONTANT ; ENTITE"));
    // plain belonged to the deleted group only: no rights are left, and none
    // for the models list.
    EXPECT_EQ(m_system.FindUser(QStringLiteral("plain"))->Rights, QString(128, u'0'));
    // The logon comes after the edit and still yields a session: the refusal is 10008 for lacking
    // rights, not 10003 for a bad token.
    EXPECT_TRUE(Call(1028, Logon(QStringLiteral("plain"), QStringLiteral("Plain#1")), {QStringLiteral("0"), QStringLiteral("0")})
                    .startsWith(QStringLiteral("ERR\t10008\t")));
}

// The group refusals have their own fixture because each case must also look at the groups
// afterwards.
class GroupsRefused : public OracleTest, public ::testing::WithParamInterface<TBadRequest> {};

TEST_P(GroupsRefused, WithTheServersCodeAndNothingChanged)
{
    ExpectRefused(GetParam());
    // A refused edit leaves every group as it was, even when a part of it was good.
    const QString reply = Root(1066, {QStringLiteral("0"), QStringLiteral("0")});
    // Matters most for DeleteUnknown, which names group 7 ahead of the unknown 99: deleting as it
    // goes would already have lost group 7 when 99 is refused.
    EXPECT_TRUE(reply.contains(QStringLiteral("GId=\"7\"")));
    EXPECT_TRUE(reply.contains(QStringLiteral("<Name>Lecteurs</Name>")));
}

// A macro and not a constant, so that the compiler can join it to the literals around it. It must
// keep its full length, since a short rights text such as "101" is refused with 10005.
#define R0 "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
#define GROUP(gid, name) "<Group GId=\"" gid "\" Rights=\"" R0 "\"><Name>" name "</Name></Group>"
// A new group F with one filter on model 10. The three arguments must be string literals, and an
// empty axes text is allowed by the macro.
#define FILTER(table, id, axes)                                                                            \
    "<Group GId=\"0\" Rights=\"" R0 "\"><Name>F</Name><Filters><Model MId=\"10\"><ItemFilter><TableName>" table \
    "</TableName><AxeFilterIdentifiant>" id "</AxeFilterIdentifiant><AxesFiltrants>" axes                      \
    "</AxesFiltrants></ItemFilter></Model></Filters></Group>"

// Each row holds a case name, the raw request, the expected code and the expected text. Fields are
// split at TABs before the XML is read, so "A\tB" in a name counts as 2 parameters. Group names
// clash without regard to case (lecteurs), but column names must match exactly (entite is
// unknown). Axes are checked one by one after splitting at the semicolon, so MONTANT;REGION fails
// on REGION alone.
const TBadRequest kGroupRequests[] = {
    {"ListByUnprivileged", "1066\t{P}\t0\t0", 10008, "plain is not privileged"},
    {"EditNoToken", "1067\tnope\t<root><ToDelete/><ToAddOrUpdate/></root>", 10003, "no valid session token"},
    {"EditMissingToDelete", "1067\t{T}\t<root><ToAddOrUpdate/></root>", 10005, "<ToAddOrUpdate> where <ToDelete> belongs"},
    {"EditTabInName", "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" GROUP("0", "A\tB") "</ToAddOrUpdate></root>", 10005,
     "2 parameters where 1 belong"},
    {"DeleteUnknown", "1067\t{T}\t<root><ToDelete><Group GId=\"7\"/><Group GId=\"99\"/></ToDelete><ToAddOrUpdate/></root>",
     3001, "no group with id 99"},
    {"UpdateUnknown", "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" GROUP("99", "X") "</ToAddOrUpdate></root>", 3001,
     "no group with id 99"},
    {"AddTakenName", "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" GROUP("0", "lecteurs") "</ToAddOrUpdate></root>", 3002,
     "group name lecteurs is taken"},
    {"AddTwiceTheSameName",
     "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" GROUP("0", "Neuf") GROUP("0", "NEUF") "</ToAddOrUpdate></root>", 3002,
     "group name Neuf is taken"},
    {"RightsTooShort", "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate><Group GId=\"0\" Rights=\"101\"><Name>S</Name></Group>"
                       "</ToAddOrUpdate></root>",
     10005, "with rights \"101\""},
    {"FilterUnknownTable", "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" FILTER("T_NONE", "ENTITE", "") "</ToAddOrUpdate></root>",
     3001, "no client table T_NONE"},
    {"FilterUnknownColumn",
     "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" FILTER("T_BUDGET", "ENTITE", "MONTANT;REGION") "</ToAddOrUpdate></root>",
     3001, "no column REGION in client table T_BUDGET"},
    {"FilterColumnCase",
     "1067\t{T}\t<root><ToDelete/><ToAddOrUpdate>" FILTER("T_BUDGET", "entite", "") "</ToAddOrUpdate></root>", 3001,
     "no column entite in client table T_BUDGET"},
};
// GoogleTest needs the case names that BadName returns to be unique within the suite and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Groups, GroupsRefused, ::testing::ValuesIn(kGroupRequests), BadName);

} // namespace
} // namespace fakeoracle
