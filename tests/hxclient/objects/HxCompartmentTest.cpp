/*
 * Exercises compartments, which are entries keyed by MO, PB and TR that hold axes and a list of
 * tables, from reading XML through editing to writing it back. Loading a list merges elements with
 * the same key and then ranks the named tables, while writing gives text that can be compared or
 * loaded again. A table holds its import methods as members and ImportMethod points at the
 * selected one, which matters whenever a table is copied. The last tests hand a client database to
 * the load, which then removes names the database lacks and reports them as warnings.
 */
#include "hxclient/objects/HxCompartment.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

class Compartments : public EnglishTexts {};

// Returns the list it was given, not a new one. A null db turns the database check off, and the
// parsed document lives only inside this function, so the list must not depend on it afterwards.
THxCompartmentList& LoadList(THxCompartmentList& list, const char* fixture, const THxClientDatabase* db = nullptr,
                             bool integration = false, QStringList* warnings = nullptr)
{
    const THxXmlDocumentPtr doc = LoadData(fixture);
    list.LoadFromXml(doc->DocumentElement(), db, integration, warnings);
    return list;
}

// Turns a whole list into text, so two lists can be compared with a plain string comparison.
QString WrittenCompartment(const THxCompartmentList& list)
{
    return WriteDocument([&](const THxXmlNode& root) { list.SaveToXml(root); }, "Compartments");
}

// A new compartment already holds one unnamed table with index -1. That is why callers write to
// Tables[0] at once, and why adding a table gives a count of two.
std::unique_ptr<THxCompartment> Key(const char* mo, const char* pb, const char* tr)
{
    auto c = std::make_unique<THxCompartment>();
    c->MO = QString::fromUtf8(mo);
    c->PB = QString::fromUtf8(pb);
    c->TR = QString::fromUtf8(tr);
    return c;
}

TEST_F(Compartments, RepeatedKeysMergeInElementOrderAndRenumberByIdx)
{
    THxCompartmentList list;
    LoadList(list, "compartments_same_key_idx_4_2_7.xml");
    ASSERT_EQ(list.Count(), 2);
    const THxCompartment& merged = *list[0];
    // Ranking changes the Index values but not the positions: T4 stays first although its rank is
    // 2.
    EXPECT_EQ(merged.Tables.GetTableNames(QLatin1Char('|')), QStringLiteral("T4|T2|T7"));
    // idx 4, 2, 7 ranked among all named tables.
    EXPECT_EQ(merged.Tables[0]->Index, 2);
    EXPECT_EQ(merged.Tables[1]->Index, 1);
    EXPECT_EQ(merged.Tables[2]->Index, 3);
    // The axes and flag of a repeated key are those of its first element.
    EXPECT_EQ(merged.Axes, QStringList{QStringLiteral("q1")});
    EXPECT_FALSE(merged.CannotHaveTable);
    // A table without a name keeps its idx.
    EXPECT_EQ(list[1]->Tables[0]->Index, 9);

    // Unnamed tables are not renumbered: the merge itself gives each its idx.
    const THxXmlDocumentPtr unnamed = Parse("<C><Compartment idx=\"4\"><TR>T</TR></Compartment>"
                                            "<Compartment idx=\"2\"><TR>T</TR></Compartment>"
                                            "<Compartment idx=\"7\"><TR>T</TR></Compartment></C>");
    // Loading into a list that is already filled replaces its two compartments; the single one
    // found afterwards comes from this document alone.
    list.LoadFromXml(unnamed->DocumentElement());
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(list[0]->Tables.Count(), 3);
    EXPECT_EQ(list[0]->Tables[0]->Index, 4);
    EXPECT_EQ(list[0]->Tables[1]->Index, 2);
    EXPECT_EQ(list[0]->Tables[2]->Index, 7);
}

TEST_F(Compartments, SingleElementKeepsItsIdxBeforeRenumbering)
{
    const THxXmlDocumentPtr doc = LoadData("compartments_same_key_idx_4_2_7.xml");
    const std::vector<THxXmlNode> elements = doc->DocumentElement().ChildElements();
    THxCompartment c;
    // Loaded on its own, the element is neither merged nor ranked. It therefore keeps its idx of 2
    // as well as the flag and axes that the merge in the test above discards.
    c.LoadFromXml(elements[1], 2);
    EXPECT_EQ(c.Tables.Count(), 1);
    EXPECT_EQ(c.Tables[0]->Index, 2);
    EXPECT_TRUE(c.CannotHaveTable);
    EXPECT_EQ(c.Axes, QStringList{QStringLiteral("ignored")});
}

TEST_F(Compartments, RenumberingKeepsListOrderForEqualIndices)
{
    THxCompartmentList list;
    for (const char* mo : {"X", "Y", "Z"}) {
        auto c = Key(mo, "", "");
        c->Tables[0]->TableName = QString::fromLatin1(mo);
        // With the same index everywhere only the list order can decide, so X, Y and Z have to
        // become 1, 2 and 3.
        c->Tables[0]->Index = 5;
        list.Add(std::move(c));
    }
    list[1]->Tables.Add(std::make_unique<THxCompartmentTable>()); // unnamed, index -1
    // The result is the number of tables that were given a number: three named ones, with the
    // unnamed fourth left out and still at -1.
    EXPECT_EQ(list.RenumberTables(), 3);
    EXPECT_EQ(list[0]->Tables[0]->Index, 1);
    EXPECT_EQ(list[1]->Tables[0]->Index, 2);
    EXPECT_EQ(list[2]->Tables[0]->Index, 3);
    EXPECT_EQ(list[1]->Tables[1]->Index, -1);
}

TEST_F(Compartments, TableWithoutMethodWritesNoMethodFields)
{
    THxCompartment c;
    THxCompartmentTable& t = *c.Tables[0];
    t.TableName = QStringLiteral("Clients");
    t.Index = 4;
    // All of these fields are filled in to show that the writer leaves them out because no import
    // method is selected, not because they are empty.
    t.ExcelErrorFormat = 3;
    t.ExcelErrorString = QStringLiteral("err");
    t.PurgeData = true;
    t.IntermediateTableName = QStringLiteral("I");
    t.IntermediateViewName = QStringLiteral("V");
    t.KeyTableName = QStringLiteral("K");
    const QString text =
        WriteDocument([&](const THxXmlNode& root) { c.SaveTableToXml(root.AddChild(u"Compartment"), 0); });
    // The key parts and the sorting are missing for another reason: this compartment has empty key
    // parts and no sort keys, and neither leaves an element behind.
    for (const char* absent : {"eef", "PurgeData", "IntermediateTableName", "IntermediateViewName", "KeyTableName",
                               "Integration", "Sorting", "<MO", "<PB", "<TR"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent << "\n" << qPrintable(text);
    EXPECT_TRUE(text.contains(QLatin1String("idx=\"4\"")));
    EXPECT_TRUE(text.contains(QLatin1String("<TableName>Clients</TableName>")));

    // Selecting a method is enough to make the stored values appear, since nothing else is set
    // again. The pivot method is written as type 0.
    t.SetImportMethodType(hximPivot);
    const QString withMethod =
        WriteDocument([&](const THxXmlNode& root) { c.SaveTableToXml(root.AddChild(u"Compartment"), 0); });
    for (const char* present : {"eef=\"3\"", "<eefString>err</eefString>", "<PurgeData>1</PurgeData>",
                                "<KeyTableName>K</KeyTableName>", "<Integration type=\"0\">"})
        EXPECT_TRUE(withMethod.contains(QLatin1String(present))) << present;
    EXPECT_TRUE(XmllintAccepts(withMethod));
}

TEST_F(Compartments, PivotReadDefaultsDifferFromConstruction)
{
    // A pivot built in code starts with the flag on, but one read with explicit axes must end with
    // it off. The reader therefore has to set the flag itself and cannot rely on the constructed
    // value.
    EXPECT_TRUE(THxImportPivot().UseLastResponseAxes);
    THxCompartmentList list;
    LoadList(list, "compartment_pivot_defaults.xml");
    ASSERT_EQ(list.Count(), 2);
    const THxCompartmentTable& explicitAxes = *list[0]->Tables[0];
    // The selection is a pointer to a member of the same table, so it is checked by address.
    ASSERT_EQ(explicitAxes.ImportMethod, &explicitAxes.Pivot);
    EXPECT_FALSE(explicitAxes.Pivot.UseLastResponseAxes);
    EXPECT_FALSE(explicitAxes.Pivot.NewRecordsOnly);
    EXPECT_EQ(explicitAxes.Pivot.Axes, (QStringList{QStringLiteral("q1"), QStringLiteral("q2")}));

    const THxCompartmentTable& lastResponse = *list[1]->Tables[0];
    ASSERT_EQ(lastResponse.ImportMethod, &lastResponse.Pivot);
    EXPECT_TRUE(lastResponse.Pivot.UseLastResponseAxes);
    EXPECT_TRUE(lastResponse.Pivot.Axes.isEmpty());
    // WrittenCompartment back without Axes.
    const QString text = WrittenCompartment(list);
    // Two tables are written but one <Axes> element is expected, because the table that uses the
    // last response writes none.
    EXPECT_EQ(text.count(QLatin1String("<Axes>")), 1) << qPrintable(text);
}

// Goes from list to text, back to a list and to text again. Comparing keys and tables shows which
// entry differs, and the final text comparison also covers anything written that SameAs might not
// look at.
TEST_F(Compartments, EveryWriterOutputIsWellFormedAndReadsBackEqual)
{
    THxCompartmentList list;
    LoadList(list, "compartments_full.xml");
    const QString text = WrittenCompartment(list);
    EXPECT_TRUE(XmllintAccepts(text)) << qPrintable(text);

    THxCompartmentList back;
    back.LoadFromXml(LoadXmlDocument(text)->DocumentElement());
    ASSERT_EQ(back.Count(), list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_TRUE(back[i]->SameKey(*list[i])) << i;
        // Fatal because the inner loop indexes both lists with the same j.
        ASSERT_EQ(back[i]->Tables.Count(), list[i]->Tables.Count()) << i;
        for (int j = 0; j < list[i]->Tables.Count(); ++j)
            EXPECT_TRUE(back[i]->Tables[j]->SameAs(*list[i]->Tables[j])) << i << "/" << j;
    }
    const THxCompartmentTable& orders = *list[1]->Tables[0];
    // The ampersand, quotes and angle brackets have to come out of the file unescaped here and be
    // escaped again on writing, or the text above would not be well formed.
    EXPECT_EQ(orders.ExcelErrorString, QStringLiteral("#ERR & \"x\" <y>"));
    EXPECT_EQ(orders.KeyFields.UpdateAxes, (QStringList{QStringLiteral("qty"), QStringLiteral("price")}));
    EXPECT_TRUE(list[0]->Tables[0]->HasSorting());
    EXPECT_FALSE(list[0]->Tables[0]->Sorting[1]->Direction);
    EXPECT_EQ(WrittenCompartment(back), text);
}

TEST_F(Compartments, SortingWritesDirectionsAndReadsAnyOtherValueAsAscending)
{
    // Only "0" gives false; "yes" and a missing attribute both give true. The element name does
    // not matter either: <Key> is read as a sort key and comes back as <Sort>.
    const THxXmlDocumentPtr doc =
        Parse("<Sorting><Sort Direction=\"0\">a</Sort><Key Direction=\"yes\">b</Key><Sort>c</Sort></Sorting>");
    THxSortingInfoList sorting;
    sorting.LoadFromXml(doc->DocumentElement());
    ASSERT_EQ(sorting.Count(), 3);
    EXPECT_FALSE(sorting[0]->Direction);
    EXPECT_TRUE(sorting[1]->Direction);
    EXPECT_TRUE(sorting[2]->Direction);
    const QString text = WriteDocument([&](const THxXmlNode& root) { sorting.SaveToXml(root); }, "Sorting");
    EXPECT_TRUE(text.contains(QLatin1String("<Sort Direction=\"0\">a</Sort>")));
    EXPECT_TRUE(text.contains(QLatin1String("<Sort Direction=\"1\">b</Sort>")));
    EXPECT_TRUE(XmllintAccepts(text));
    THxSortingInfoList back;
    back.LoadFromXml(LoadXmlDocument(text)->DocumentElement());
    EXPECT_TRUE(back.SameAs(sorting));
}

TEST_F(Compartments, AssignFollowsTheSourceSelectionOnlyWhenItHasOne)
{
    THxCompartmentTable source;
    source.TableName = QStringLiteral("S");
    THxCompartmentTable target;
    target.SetImportMethodType(hximKeyFields);
    // The source has no method selected, so the target keeps its key fields while the other
    // values, such as the table name, are still copied.
    target.Assign(source);
    EXPECT_EQ(target.ImportMethod, &target.KeyFields);
    EXPECT_EQ(target.TableName, QStringLiteral("S"));
    source.SetImportMethodType(hximPivot);
    target.Assign(source);
    // The target has to point at its own Pivot. Copying the pointer as it is would leave it aimed
    // at a member of source, and dangling once source is gone.
    EXPECT_EQ(target.ImportMethod, &target.Pivot);
    const auto clone = target.Clone();
    // The same rule holds for a clone, which must not refer back to the table it was made from.
    EXPECT_EQ(clone->ImportMethod, &clone->Pivot);
    EXPECT_TRUE(clone->SameAs(target));
}

TEST_F(Compartments, ImportMethodTypesAndLabels)
{
    THxCompartmentTable t;
    // Types 0 and 1 are the accepted values, pivot and key fields, so the numbers tried below lie
    // on both sides of that range.
    t.SetImportMethodType(1);
    EXPECT_EQ(t.ImportMethod->GetLabel(), QStringLiteral("Key fields"));
    for (int bad : {-1, 2, 255}) {
        try {
            t.SetImportMethodType(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid THxImportMethodType: %1").arg(bad));
        }
        // A rejected type leaves the earlier selection in place instead of clearing it.
        EXPECT_EQ(t.ImportMethod, &t.KeyFields);
    }
    Languages()->SetLanguage(lgFrench);
    // The label is looked up at each call, so the same object answers in the new language without
    // being rebuilt.
    EXPECT_EQ(t.ImportMethod->GetLabel(), QStringLiteral("Champs clés"));
}

TEST_F(Compartments, TableNamesJoinWithTheSeparator)
{
    THxCompartment c;
    c.Tables[0]->TableName = QStringLiteral("A");
    // A single name comes out without a separator before or after it.
    EXPECT_EQ(c.Tables.GetTableNames(QLatin1Char('|')), QStringLiteral("A"));
    for (const char* name : {"B", "C"}) {
        auto t = std::make_unique<THxCompartmentTable>();
        t->TableName = QString::fromLatin1(name);
        c.Tables.Add(std::move(t));
    }
    EXPECT_EQ(c.Tables.GetTableNames(QLatin1Char('|')), QStringLiteral("A|B|C"));
}

TEST_F(Compartments, TakeFromMovesEveryTableInOrder)
{
    THxCompartment target;
    THxCompartment source;
    for (const char* name : {"B", "C"}) {
        auto t = std::make_unique<THxCompartmentTable>();
        t->TableName = QString::fromLatin1(name);
        source.Tables.Add(std::move(t));
    }
    // Names the table the source was constructed with, which stands before B and C.
    source.Tables[0]->TableName = QStringLiteral("A");
    target.Tables.TakeFrom(source.Tables);
    // The leading comma comes from the target's own unnamed table: it stays first and adds an
    // empty name, and the moved tables follow it.
    EXPECT_EQ(target.Tables.GetTableNames(QLatin1Char(',')), QStringLiteral(",A,B,C"));
    // The source is left with no table at all, not even the one it was constructed with, so
    // Tables[0] is no longer valid there.
    EXPECT_EQ(source.Tables.Count(), 0);
}

TEST_F(Compartments, DisplayNames)
{
    struct Row {
        const char* mo;
        const char* pb;
        const char* tr;
        const char* shortName;
        const char* fullName;
    };
    const Row rows[] = {
        {"", "", "", "Root", "Root"},
        {"MO1", "", "TR3", "TR3", "MO1 | \u00D8 | TR3"},
        {"MO1", "PB2", "", "PB2", "MO1 | PB2 | \u00D8"},
        {"MO1", "", "", "MO1", "MO1 | \u00D8 | \u00D8"},
        {"", "PB2", "", "PB2", "\u00D8 | PB2 | \u00D8"},
    };
    for (const Row& r : rows) {
        const auto c = Key(r.mo, r.pb, r.tr);
        EXPECT_EQ(c->GetDisplayName(false), QString::fromUtf8(r.shortName)) << r.mo << r.pb << r.tr;
        EXPECT_EQ(c->GetDisplayName(true), QString::fromUtf8(r.fullName)) << r.mo << r.pb << r.tr;
    }
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(Key("", "", "")->GetDisplayName(true), QStringLiteral("Racine"));
}

TEST_F(Compartments, SortGroupsPartsThatDifferOnlyInCaseAndIsStable)
{
    THxCompartmentList list;
    // Ignoring case alone, a/P would fall between A/B and A/Q and split A.
    const char* keys[][3] = {{"A", "Q", ""}, {"a", "B", ""}, {"A", "B", ""}, {"b", "", ""}, {"", "", ""},
                             {"A", "Q", ""}, {"a", "P", ""}};
    for (const auto& k : keys)
        list.Add(Key(k[0], k[1], k[2]));
    // The two entries with the key A/Q are remembered by address, since after sorting their text
    // could not tell them apart.
    THxCompartment* firstAQ = list[0];
    THxCompartment* secondAQ = list[5];
    list.Sort();
    QStringList order;
    for (int i = 0; i < list.Count(); ++i)
        order << list[i]->MO + QLatin1Char('/') + list[i]->PB;
    // Empty parts come first. Parts that differ only in case stay in separate groups with the
    // capital first, so everything under A precedes a/B, and b follows both.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("/ A/B A/Q A/Q a/B a/P b/"));
    EXPECT_EQ(list[2], firstAQ);
    EXPECT_EQ(list[3], secondAQ);
}

TEST_F(Compartments, AllAxesSortedIgnoringCaseWithExactDuplicatesOnce)
{
    THxCompartmentList list;
    list.Add(Key("", "", ""));
    list.Add(Key("M", "", ""));
    list[0]->Axes = QStringList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")};
    list[1]->Axes = QStringList{QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("c")};
    // "a" occurs in both compartments and is listed once, while "A" and "a" count as different and
    // both stay. Among names equal except for case, the capital comes first.
    EXPECT_EQ(list.GetAllAxes().join(QLatin1Char(',')), QStringLiteral("A,a,B,b,c"));
}

TEST_F(Compartments, LookupsByKeyAreExact)
{
    THxCompartmentList list;
    list.Add(Key("M", "", "T"));
    list[0]->CannotHaveTable = true;
    list[0]->Axes = QStringList{QStringLiteral("x")};
    EXPECT_EQ(list.Find(QStringLiteral("M"), QString(), QStringLiteral("T")), list[0]);
    EXPECT_EQ(list.Find(QStringLiteral("m"), QString(), QStringLiteral("T")), nullptr);
    EXPECT_TRUE(list.GetCannotHaveTable(QStringLiteral("M"), QString(), QStringLiteral("T")));
    // An unknown key answers false here, the same as a known key without the flag; only GetAxesOf
    // below tells the two apart by throwing.
    EXPECT_FALSE(list.GetCannotHaveTable(QStringLiteral("M"), QString(), QStringLiteral("t")));
    EXPECT_EQ(list.GetAxesOf(QStringLiteral("M"), QString(), QStringLiteral("T")), list[0]->Axes);
    try {
        list.GetAxesOf(QStringLiteral("M"), QStringLiteral("P"), QString());
        ADD_FAILURE();
    } catch (const EHxCompartmentNotFound& e) {
        // The message joins the three parts with bars, so an empty TR leaves a bar at the end.
        EXPECT_EQ(e.Message(), QStringLiteral("Axes for \"M|P|\" not found"));
    }
}

TEST_F(Compartments, AssignCanKeepTheAxesAndCloneCopiesTables)
{
    THxCompartment source;
    source.MO = QStringLiteral("M");
    source.Axes = QStringList{QStringLiteral("s")};
    source.Tables[0]->TableName = QStringLiteral("T");
    THxCompartment target;
    target.Axes = QStringList{QStringLiteral("t")};
    // The second argument keeps the target's axes; the tables are taken over regardless.
    target.Assign(source, true);
    EXPECT_EQ(target.Axes, QStringList{QStringLiteral("t")});
    EXPECT_EQ(target.Tables[0]->TableName, QStringLiteral("T"));
    // The tables are copied, not shared, so changing one compartment later leaves the other alone.
    EXPECT_NE(target.Tables[0], source.Tables[0]);
    const auto clone = source.Clone();
    EXPECT_EQ(clone->Axes, source.Axes);
    EXPECT_TRUE(clone->SameKey(source));
}

// ---- The check against the client database ----

class DatabaseCheck : public EnglishTexts {
protected:
    void SetUp() override
    {
        EnglishTexts::SetUp();
        db.LoadFromXml(LoadData("client_database.xml")->DocumentElement());
    }
    THxClientDatabase db;
};

TEST_F(DatabaseCheck, MissingClientTableIsReplacedByAnEmptyOneWithOneWarning)
{
    const THxXmlDocumentPtr doc =
        Parse("<C><Compartment idx=\"1\"><MO>M</MO><TableName>Gone</TableName></Compartment></C>");
    THxCompartmentList list;
    QStringList warnings;
    // The table is swapped for an empty one instead of being removed, so code that uses Tables[0]
    // still finds a table. The idx of 1 is lost with the name and falls back to -1.
    list.LoadFromXml(doc->DocumentElement(), &db, false, &warnings);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("No table \"Gone\" in client database")});
    ASSERT_EQ(list[0]->Tables.Count(), 1);
    EXPECT_TRUE(list[0]->Tables[0]->TableName.isEmpty());
    EXPECT_EQ(list[0]->Tables[0]->Index, -1);
}

// The integration flag selects what is checked besides the table itself: sort keys when it is off,
// and intermediate names, the key table and the method's axes when it is on.
TEST_F(DatabaseCheck, LaunchAndIntegrationConfigurations)
{
    struct Row {
        const char* what;
        bool integration;
        const char* table; // the table part of one compartment element
        QStringList warnings;
        const char* written; // a fragment of the checked table's XML
    };
    // Sort keys are checked from the end, so removing y at position 2 does not shift x at position
    // 0. Each method axis that fails is removed as well: with the table Keys, "id" goes and "a"
    // stays. In the view row, "qty" exists in Orders but not in StageView and is removed. Clients
    // has neither "qty" nor "id", yet gives no warning, because the intermediate table is skipped
    // when there is a view.
    const Row rows[] = {
        {"sort keys whose column is missing go, last first", false,
         "<TableName>Clients</TableName><Sorting><Sort>x</Sort><Sort>Name</Sort><Sort>y</Sort></Sorting>",
         {"No column \"y\" in table \"Clients\"", "No column \"x\" in table \"Clients\""},
         "<Sort Direction=\"1\">Name</Sort>"},
        {"sort keys of an unnamed table are not checked", false, "<Sorting><Sort>x</Sort></Sorting>", {},
         "<Sort Direction=\"1\">x</Sort>"},
        {"integration does not check sort keys but checks the key-field axes", true,
         "<TableName>Orders</TableName><Sorting><Sort>x</Sort></Sorting>"
         "<Integration type=\"1\"><KeyAxes><Axis>id</Axis><Axis>k</Axis></KeyAxes>"
         "<UpdateAxes><Axis>u</Axis><Axis>qty</Axis></UpdateAxes></Integration>",
         {"No column \"k\" in table \"Orders\"", "No column \"u\" in table \"Orders\""},
         "<KeyAxes>\n        <Axis>id</Axis>\n      </KeyAxes>"},
        {"missing intermediate names are cleared, view first", true,
         "<TableName>Orders</TableName><IntermediateTableName>NoT</IntermediateTableName>"
         "<IntermediateViewName>NoV</IntermediateViewName><Integration type=\"0\"/>",
         {"No table \"NoV\" in client database", "No table \"NoT\" in client database"},
         "<IntermediateTableName/>"},
        {"a missing key table is cleared and ends the check", true,
         "<TableName>Orders</TableName><KeyTableName>NoK</KeyTableName>"
         "<Integration type=\"0\"><Axes><Axis>zz</Axis></Axes></Integration>",
         {"No table \"NoK\" in client database"}, "<Axis>zz</Axis>"},
        {"an existing key table is the only one the axes are checked against", true,
         "<TableName>Orders</TableName><KeyTableName>Keys</KeyTableName>"
         "<Integration type=\"0\"><Axes><Axis>id</Axis><Axis>a</Axis></Axes></Integration>",
         {"No column \"id\" in table \"Keys\""}, "<Axis>a</Axis>"},
        {"the view is checked after the table, the intermediate table only without a view", true,
         "<TableName>Orders</TableName><IntermediateViewName>StageView</IntermediateViewName>"
         "<IntermediateTableName>Clients</IntermediateTableName>"
         "<Integration type=\"0\"><Axes><Axis>qty</Axis><Axis>id</Axis></Axes></Integration>",
         {"No column \"qty\" in table \"StageView\""}, "<Axis>id</Axis>"},
        {"axes of the last response are not checked", true,
         "<TableName>Orders</TableName><Integration><UseLastResponseAxes>1</UseLastResponseAxes></Integration>", {},
         "<UseLastResponseAxes>1</UseLastResponseAxes>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each fragment is wrapped in one element without key parts, so every row works on a root
        // compartment.
        const QString xml = QStringLiteral("<C><Compartment idx=\"1\">") + QString::fromUtf8(r.table) +
                            QStringLiteral("</Compartment></C>");
        THxCompartmentList list;
        QStringList warnings;
        list.LoadFromXml(LoadXmlDocument(xml)->DocumentElement(), &db, r.integration, &warnings);
        // The comparison includes the order of the warnings, which is how the rows pin down the
        // order of the checks.
        EXPECT_EQ(warnings, r.warnings);
        const QString text = WrittenCompartment(list);
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.written))) << qPrintable(text);
        // Without a database nothing is checked.
        THxCompartmentList unchecked;
        // The list passed in still holds the warnings of the first load, so equality below shows
        // that nothing was added to it.
        unchecked.LoadFromXml(LoadXmlDocument(xml)->DocumentElement(), nullptr, r.integration, &warnings);
        EXPECT_EQ(warnings, r.warnings);
    }
}

} // namespace
