// The client database: an action's metadata as the client reads it, a
// compartment's SQL and a table's rows.
#include "OracleFixture.h"

#include "hxclient/objects/HxClientMetadata.h"

namespace fakeoracle {
namespace {

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class MetadataModule : public OracleTest {};

TEST_F(MetadataModule, AnActionsMetadataHoldsItsModelAndTheDatabase)
{
    // The action is put straight into the server's state, and Insert returns the id that the
    // request then asks for.
    const qint64 action = m_oracle.WithState([](TFakeHxState& s) {
        return s.Insert(QStringLiteral("actions"), QJsonObject{{QStringLiteral("ModelId"), QStringLiteral("10")}});
    });
    THxClientMetadata metadata;
    metadata.LoadFromXml(Document(Root(1032, {QString::number(action)}))->DocumentElement());
    EXPECT_TRUE(metadata.HasPublishURL);
    EXPECT_FALSE(metadata.HasXLStoPDF);
    ASSERT_NE(metadata.Database.FindTable(QStringLiteral("T_BUDGET")), nullptr);
    EXPECT_EQ(metadata.Database.FindTable(QStringLiteral("T_BUDGET"))->Type, hxctTable);
    // Model is tested before it is dereferenced, so a reply without one ends the test here instead
    // of crashing it.
    ASSERT_TRUE(metadata.Model);
    EXPECT_EQ(metadata.Model->Name, QStringLiteral("Budget"));
    EXPECT_EQ(metadata.Model->Compartments.Count(), 2);
    EXPECT_TRUE(metadata.Tree);
}

// Request 1032 takes a model's id as well as an action's. No action is inserted here, so 11 can
// only be found as a model.
TEST_F(MetadataModule, AModelsIdGivesTheMetadataOfThatModel)
{
    THxClientMetadata metadata;
    metadata.LoadFromXml(Document(Root(1032, {QStringLiteral("11")}))->DocumentElement());
    ASSERT_TRUE(metadata.Model);
    EXPECT_EQ(metadata.Model->Name, QStringLiteral("Effectifs"));
}

TEST_F(MetadataModule, CompartmentSqlNamesItsTable)
{
    const QString reply = Root(1048, {QString::fromUtf8(kXmlDecl) + QStringLiteral("<root><MId>10</MId><MO>M1</MO><PB/><TR/></root>")});
    // The SQL comes as Base64 of its UTF-8 bytes in the root element's text. Base64 is pure ASCII,
    // so toLatin1 loses nothing.
    const QString sql = QString::fromUtf8(QByteArray::fromBase64(NodeText(Document(reply)->DocumentElement()).toLatin1()));
    EXPECT_TRUE(sql.contains(QStringLiteral("INSERT INTO T_BUDGET (ENTITE, MONTANT)"))) << sql.toStdString();
}

// Asks for at most 2 rows of a table that has 3: the leading field still says 3, while Lines holds
// 2.
TEST_F(MetadataModule, TableDataSendsTheTotalAndAtMostMaxRows)
{
    const QString reply = Root(1049, {QStringLiteral("2"), QStringLiteral("T_BUDGET")});
    ASSERT_TRUE(reply.startsWith(QStringLiteral("OK\t3\t"))) << reply.toStdString();
    // Section 2 runs from the third field to the end of the reply, past OK and the total.
    THxXmlDocumentPtr doc = LoadXmlDocument(reply.section(u'\t', 2));
    const auto columns = doc->DocumentElement().FindChild(u"Table").ChildElements();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(VariantText(columns.at(1).Attribute(u"Type")), QStringLiteral("System.Decimal"));
    const auto lines = doc->DocumentElement().FindChild(u"Lines").ChildElements();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(NodeText(lines.at(0).ChildElements().at(1)), QStringLiteral("10,5"));
    EXPECT_EQ(VariantText(lines.at(1).ChildElements().at(1).Attribute(u"N")), QStringLiteral("1"));
}

// Malformed input gives 10005 and a well-formed name or id that is not found gives 3001: model 0
// is the first kind, model 404 the second. PB and TR may be empty but must be present. "M2||" is
// the compartment's three parts joined by bars, the last two empty. DataMissingTable and
// DataEmptyTable differ by one trailing TAB, which makes the second field exist but empty. Table
// names are matched with their case.
const TBadRequest kMetadataRequests[] = {
    {"MetadataUnknownAction", "1032\t{T}\t404", 3001, "no actions with id 404"},
    {"MetadataNoToken", "1032\t404", 10003, "no valid session token"},
    {"SqlMissingTr", "1048\t{T}\t<root><MId>10</MId><MO>M1</MO><PB/></root>", 10005, "<TR> missing"},
    {"SqlModelZero", "1048\t{T}\t<root><MId>0</MId><MO/><PB/><TR/></root>", 10005, "<MId> \"0\""},
    {"SqlUnknownModel", "1048\t{T}\t<root><MId>404</MId><MO/><PB/><TR/></root>", 3001, "no models with id 404"},
    {"SqlUnknownCompartment", "1048\t{T}\t<root><MId>10</MId><MO>M2</MO><PB/><TR/></root>", 3001,
     "model 10 has no compartment M2||"},
    {"SqlTabInXml", "1048\t{T}\t<root><MId>10</MId><MO>M\t1</MO><PB/><TR/></root>", 10005, "2 parameters where 1 belong"},
    {"DataUnknownTable", "1049\t{T}\t10\tT_NONE", 3001, "no client table T_NONE"},
    {"DataTableNameCase", "1049\t{T}\t10\tt_budget", 3001, "no client table t_budget"},
    {"DataMaxRowsNegative", "1049\t{T}\t-1\tT_BUDGET", 10005, "max rows -1"},
    {"DataMaxRowsNotANumber", "1049\t{T}\tten\tT_BUDGET", 10005, "field 1 (max rows)"},
    {"DataMissingTable", "1049\t{T}\t10", 10005, "1 parameters where 2 belong"},
    {"DataEmptyTable", "1049\t{T}\t10\t", 10005, "field 2 (table name)"},
};
// The prefix keeps these cases apart from the other tables that run through RefusedRequest.
INSTANTIATE_TEST_SUITE_P(Metadata, RefusedRequest, ::testing::ValuesIn(kMetadataRequests), BadName);

} // namespace
} // namespace fakeoracle
