/*
 * Checks how a client database description and a metadata reply are read from XML. The first
 * fixture loads one sample database before each test, so its tests differ only in what they look
 * up, reload or translate. The metadata tests load over an object that is already filled and
 * compare pointers taken before with those found after, which tells a replaced result from one
 * left alone by an exception. Message texts depend on the current language, a setting shared
 * through Languages().
 */
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxClientMetadata.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

class ClientDatabase : public EnglishTexts {
protected:
    void SetUp() override
    {
        // This override hides the base SetUp, so the base part has to be called by name.
        EnglishTexts::SetUp();
        // The parsed document is a temporary that ends with this statement, so db has to hold its
        // own copy of whatever the tests read later.
        db.LoadFromXml(LoadData("client_database.xml")->DocumentElement());
    }
    THxClientDatabase db;
};

TEST_F(ClientDatabase, TablesColumnsAndKinds)
{
    // Fatal on purpose: the lines below dereference tables by position.
    ASSERT_EQ(db.Count(), 4);
    const THxClientTable& clients = *db.GetTable(0);
    EXPECT_EQ(clients.Name, QStringLiteral("Clients"));
    EXPECT_EQ(clients.Type, hxctTable);
    EXPECT_EQ(clients.GetColumnNames(), (QStringList{QStringLiteral("Name"), QStringLiteral("City")}));
    EXPECT_EQ(clients.GetColumn(1)->Type, QStringLiteral("varchar"));
    EXPECT_EQ(db.GetTable(1)->Type, hxctView);
    // A table whose kind comes out as hxctNone still loads and keeps its position in the list.
    EXPECT_EQ(db.GetTable(2)->Type, hxctNone);
}

TEST_F(ClientDatabase, LookupsAreExact)
{
    EXPECT_EQ(db.IndexOfTable(QStringLiteral("Orders")), 1);
    // IndexOfTable reports a miss as -1 and FindTable as null; in both, a difference in case alone
    // is a miss.
    EXPECT_EQ(db.IndexOfTable(QStringLiteral("orders")), -1);
    EXPECT_EQ(db.FindTable(QStringLiteral("ORDERS")), nullptr);
    // FindTable hands out the list's own object, so the pointer equals the one at position 3.
    EXPECT_EQ(db.FindTable(QStringLiteral("Keys")), db.GetTable(3));
    const THxClientTable& clients = *db.GetTable(0);
    EXPECT_EQ(clients.IndexOfColumn(QStringLiteral("City")), 1);
    EXPECT_EQ(clients.IndexOfColumn(QStringLiteral("city")), -1);
    EXPECT_EQ(clients.FindColumn(QStringLiteral("name")), nullptr);
}

TEST_F(ClientDatabase, CheckColumnMessages)
{
    struct Row {
        const char* table;
        const char* column;
        bool ok;
        const char* english;
        const char* french;
    };
    // The table is looked up before the column: "clients" fails on its own name although "Clients"
    // does have a City column.
    const Row rows[] = {
        {"Clients", "City", true, "kept", "kept"},
        {"Clients", "Zip", false, "No column \"Zip\" in table \"Clients\"",
         "Pas de colonne \"Zip\" dans la table \"Clients\""},
        {"Nowhere", "City", false, "No table \"Nowhere\" in client database",
         "Pas de table \"Nowhere\" dans la base client."},
        {"clients", "City", false, "No table \"clients\" in client database",
         "Pas de table \"clients\" dans la base client."},
    };
    for (unsigned char language : {lgEnglish, lgFrench}) {
        // The language is set before the call because CheckColumn puts finished text into message;
        // switching afterwards would not translate it.
        Languages()->SetLanguage(language);
        for (const Row& r : rows) {
            // A marker that must survive a successful check and be overwritten by a failed one.
            QString message = QStringLiteral("kept");
            EXPECT_EQ(db.CheckColumn(QString::fromUtf8(r.table), QString::fromUtf8(r.column), message), r.ok);
            EXPECT_EQ(message, QString::fromUtf8(language == lgEnglish ? r.english : r.french));
        }
    }
}

TEST_F(ClientDatabase, ReloadingReplacesTablesAndResetsTheKind)
{
    THxClientTable& table = *db.GetTable(0);
    // Table 0 starts as hxctTable with the columns Name and City. The fragment gives no kind and
    // one column, so stale values would show as a wrong Type or a count of 3.
    table.LoadFromXml(Parse("<T><Name>N</Name><Column Name=\"c\" Type=\"t\"/></T>")->DocumentElement());
    EXPECT_EQ(table.Type, hxctNone);
    EXPECT_EQ(table.Count(), 1);
    // The reference taken above is not used past this load, which empties the list it came from.
    db.LoadFromXml(Parse("<ClientDatabase/>")->DocumentElement());
    EXPECT_EQ(db.Count(), 0);
}

// ---- Metadata ----

class ClientMetadata : public EnglishTexts {};

TEST_F(ClientMetadata, LoadsFlagsDatabaseCompartmentsAndTree)
{
    THxClientMetadata metadata;
    // Until the first load there is no tree, so callers have to test Tree before using it.
    EXPECT_EQ(metadata.Tree, nullptr);
    metadata.LoadFromXml(LoadData("metadata_seven_compartments.xml")->DocumentElement());
    EXPECT_TRUE(metadata.HasPublishURL);
    EXPECT_FALSE(metadata.HasXLStoPDF);
    ASSERT_EQ(metadata.Database.Count(), 1);
    ASSERT_TRUE(metadata.Model);
    EXPECT_EQ(metadata.Model->Compartments.Count(), 7);
    // The model itself is read too, but never its file.
    EXPECT_EQ(metadata.Model->Id, 41);
    EXPECT_EQ(metadata.Model->Name, QStringLiteral("Survey"));
    EXPECT_EQ(metadata.Model->Type, hxmtCampaign);
    ASSERT_EQ(metadata.Model->Messages.Count(), 1);
    EXPECT_EQ(metadata.Model->Messages[0]->Subject, QStringLiteral("Thanks"));
    EXPECT_FALSE(metadata.Model->Data.has_value());
    ASSERT_TRUE(metadata.Tree && metadata.Tree->Root);
    // The tree points at the list inside Model instead of holding a copy, so the two must be
    // replaced together and the model must live as long as the tree.
    EXPECT_EQ(metadata.Tree->Compartments, &metadata.Model->Compartments);
    EXPECT_EQ(metadata.Tree->Root->ChildCount(), 2);
    EXPECT_EQ(metadata.Tree->Root->Compartment->Axes, QStringList{QStringLiteral("root")});
}

// A load either replaces everything or changes nothing. Each row loads over a filled object, so
// the try part looks for leftovers of the old content and the catch part for traces of the new.
TEST_F(ClientMetadata, EmptyRepliesAndFailedLoads)
{
    struct Row {
        const char* what;
        const char* xml;
        const char* error; // empty: loads, with an empty tree
    };
    // The last row sets HasXLStoPDF ahead of the table that fails, so a flag stored before the
    // whole reply is read would show up as true in the catch part.
    const Row rows[] = {
        {"model without compartments", "<M><Model/></M>", ""},
        {"no model and no database", "<M/>", ""},
        {"compartments without the root", "<M><Model><Compartments><C><MO>A</MO></C></Compartments></Model></M>",
         "Axes for \"||\" not found"},
        {"a missing intermediate compartment",
         "<M><Model><Compartments><C/><C><MO>A</MO><PB>P</PB></C></Compartments></Model></M>",
         "Axes for \"A||\" not found"},
        {"a table without a name", "<M><HasXLStoPDF>1</HasXLStoPDF><ClientDatabase><T/></ClientDatabase></M>",
         "Missing required value \"T/Name\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        THxClientMetadata metadata;
        metadata.LoadFromXml(LoadData("metadata_seven_compartments.xml")->DocumentElement());
        // These are kept for comparing addresses only; after a successful load they must not be
        // dereferenced.
        const THxCompartmentTree* tree = metadata.Tree.get();
        const THxModel* model = metadata.Model.get();
        try {
            metadata.LoadFromXml(Parse(r.xml)->DocumentElement());
            // Reached only if nothing was thrown, so a row that expects an error fails here.
            EXPECT_STREQ(r.error, "");
            EXPECT_EQ(metadata.Database.Count(), 0);
            ASSERT_TRUE(metadata.Tree);
            EXPECT_EQ(metadata.Tree->Root, nullptr);
            // Each load brings a model of its own, even an empty one.
            ASSERT_TRUE(metadata.Model);
            EXPECT_NE(metadata.Model.get(), model);
            EXPECT_EQ(metadata.Model->Id, 0);
            EXPECT_EQ(metadata.Model->Messages.Count(), 0);
            EXPECT_EQ(metadata.Tree->Compartments, &metadata.Model->Compartments);
            // The first load set this flag and the rows that load do not mention it, so a missing
            // element resets it instead of keeping the old value.
            EXPECT_FALSE(metadata.HasPublishURL);
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(r.error));
            EXPECT_EQ(metadata.Tree.get(), tree);
            EXPECT_TRUE(metadata.HasPublishURL);
            EXPECT_FALSE(metadata.HasXLStoPDF);
            EXPECT_EQ(metadata.Database.Count(), 1);
            EXPECT_EQ(metadata.Model.get(), model);
            EXPECT_EQ(metadata.Model->Compartments.Count(), 7);
            EXPECT_EQ(metadata.Model->Name, QStringLiteral("Survey"));
            EXPECT_EQ(metadata.Tree->Root->ChildCount(), 2);
        }
    }
}

} // namespace
