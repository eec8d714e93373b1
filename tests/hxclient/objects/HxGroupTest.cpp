/*
 * Checks how groups, their model filters and a user's model-by-group rights are read, searched,
 * compared, copied, validated and written. The tests get their objects from data files, from small
 * replies put together by GroupXml and LoadGroups, or from Filter, and often change one thing to
 * see its effect. Loading a group list sorts it by name, so the positions used with GetItem are
 * sorted ones, while the groups inside a mapping stay in the reply's order. Saving is checked
 * against the whole text, so spacing and element order count too.
 */
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxGroup.h"

#include "ServerXmlTestSupport.h"

#include <gtest/gtest.h>

using namespace hxtest;

namespace {

QStringList Names(const THxGroupList& list)
{
    QStringList names;
    for (const auto& g : list.Items())
        names << g->Name;
    return names;
}

// The id fills the first place and the name the second, the reverse of the parameters. Neither is
// escaped, so a name with an ampersand or an angle bracket would break the reply.
QString GroupXml(const QString& name, const QString& id = QStringLiteral("1"))
{
    return QStringLiteral("<Group GId=\"%1\" Rights=\"0\"><Name>%2</Name></Group>").arg(id, name);
}

// Puts the groups under one root and loads them. The temporary document lives until the end of the
// statement, so its root stays valid for the whole load. The list is sorted afterwards, so its
// order may differ from the argument's.
void LoadGroups(THxGroupList& list, const QStringList& groups)
{
    list.LoadFromXml(LoadXmlDocument(QStringLiteral("<G>") + groups.join(QString()) + QStringLiteral("</G>"))
                         ->DocumentElement());
}

// The axes go through SetAxesText, so "A;b;c" gives three columns and an empty text gives none.
// The identifier column "Name" has to exist in the Clients table of the test database, or the
// valid rows of the Validate test would fail.
std::unique_ptr<THxModelFilter> Filter(std::int64_t model, const QString& axes, const QString& table = "Clients")
{
    auto f = std::make_unique<THxModelFilter>();
    f->ModelId = model;
    f->ModelType = 0;
    f->Name = QStringLiteral("M");
    f->TableName = table;
    f->AxeFilterIdentifiant = QStringLiteral("Name");
    f->SetAxesText(axes);
    return f;
}

class Groups : public EnglishTexts {};

TEST_F(Groups, LoadSortsByNameAndReadsRightsAndFilters)
{
    THxGroupList list;
    list.LoadFromXml(LoadData("groups.xml")->DocumentElement());
    EXPECT_EQ(Names(list), QStringList({"A", "b", "c"}));
    const THxGroup* a = list.GetItem(0);
    EXPECT_EQ(a->Id, 7);
    EXPECT_FALSE(a->Deleted);
    ASSERT_EQ(a->Filters.Count(), 2);
    const THxModelFilter* f = a->Filters.GetItem(0);
    EXPECT_EQ(f->ModelId, 30);
    EXPECT_EQ(f->ModelType, 0);
    EXPECT_EQ(f->Name, "Survey");
    EXPECT_EQ(f->TableName, "Clients");
    EXPECT_EQ(f->AxeFilterIdentifiant, "ClientId");
    EXPECT_EQ(f->AxesFiltrants, QStringList({"x", "y", ""}));
    EXPECT_EQ(a->Filters.GetItem(1)->ModelType, 1);
    EXPECT_TRUE(a->Filters.GetItem(1)->AxesFiltrants.isEmpty());
    EXPECT_EQ(a->Filters.FindByModel(4), a->Filters.GetItem(1));
    EXPECT_EQ(a->Filters.FindByModel(5), nullptr);

    const THxGroup* b = list.GetItem(1);
    EXPECT_EQ(b->Id, 12);
    // Bit 0 is the rightmost character of the rights text. This group's rights are saved as 125
    // zeros and "101", which sets bits 0 and 2 and leaves bit 1 clear.
    EXPECT_TRUE(b->Rights.GetBit(0));
    EXPECT_FALSE(b->Rights.GetBit(1));
    EXPECT_TRUE(b->Rights.GetBit(2));
    EXPECT_EQ(b->Filters.Count(), 0);
    EXPECT_TRUE(list.GetItem(2)->Rights.GetBit(0)); // a short rights text is padded on the left

    // A second load into the same list replaces what was there; adding to it would leave three
    // groups.
    list.LoadFromXml(Parse("<G/>")->DocumentElement());
    EXPECT_EQ(list.Count(), 0);
}

// Names that match when case is ignored must keep their reply order, which takes a stable sort.
// "_" lies between "Z" and "a" in character order, so "_x" comes last only because upper-case
// forms are compared; in lower case it would come first. The last row does the same with é and É,
// which fold together and follow "z".
TEST_F(Groups, SortIsOrdinalIgnoringCaseAndKeepsEqualNamesInReplyOrder)
{
    struct Row {
        QStringList reply;
        QStringList loaded;
    } const rows[] = {
        {{"b", "A", "c"}, {"A", "b", "c"}},
        {{"b", "B", "a"}, {"a", "b", "B"}},
        {{"B", "b", "a"}, {"a", "B", "b"}},
        {{"_x", "ax", "Zz"}, {"ax", "Zz", "_x"}},    // upper-case forms compared: 'A' < 'Z' < '_'
        {{"ab", "A", "AB", "a"}, {"A", "a", "ab", "AB"}},
        {{QString::fromUtf8("\xC3\xA9"), "z", QString::fromUtf8("\xC3\x89")},
         {"z", QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("\xC3\x89")}},
    };
    for (const Row& r : rows) {
        QStringList xml;
        for (const QString& name : r.reply)
            xml << GroupXml(name);
        THxGroupList list;
        LoadGroups(list, xml);
        EXPECT_EQ(Names(list), r.loaded) << qPrintable(r.reply.join(','));
    }
}

TEST_F(Groups, FindByNameSkipsDeletedGroupsFindByIdDoesNot)
{
    THxGroupList list;
    LoadGroups(list, {GroupXml("Dev", "1"), GroupXml("dev", "2"), GroupXml(QString::fromUtf8("\xC3\x89quipe"), "3")});
    list.GetItem(0)->Deleted = true;
    // "Dev" and "dev" tie in the sort and keep their reply order, so the group just marked should
    // be number 1. The checks below mean nothing if it isn't, hence ASSERT.
    ASSERT_EQ(list.GetItem(0)->Id, 1);
    // "DEV" fits groups 1 and 2, and the search must go on past the deleted first match instead of
    // stopping with nothing.
    EXPECT_EQ(list.FindByName("DEV"), list.GetItem(1));
    EXPECT_EQ(list.FindByName(QString::fromUtf8("\xC3\xA9QUIPE")), list.GetItem(2));
    EXPECT_EQ(list.FindByName("De"), nullptr);
    EXPECT_EQ(list.FindById(1), list.GetItem(0));
    list.GetItem(1)->Deleted = true;
    EXPECT_EQ(list.FindByName("dev"), nullptr);
    EXPECT_EQ(list.FindById(4), nullptr);
}

TEST_F(Groups, AxesTextSplitsOnSemicolonsAndTrims)
{
    // An empty text gives no columns, yet a single space gives one empty column, so emptiness is
    // judged before trimming. Both join to the empty text, which means that a lone empty column
    // doesn't survive a round trip.
    struct Row {
        const char* text;
        QStringList columns;
        const char* joined;
    } const rows[] = {
        {" x ;y; ", {"x", "y", ""}, "x;y;"},
        {"", {}, ""},
        {" ", {""}, ""},
        {"a", {"a"}, "a"},
        {";", {"", ""}, ";"},
        {"a b ; c\t", {"a b", "c"}, "a b;c"},
    };
    for (const Row& r : rows) {
        THxModelFilter f;
        // Filled beforehand to show that SetAxesText replaces the columns, also when the text is
        // empty.
        f.AxesFiltrants = QStringList{"stale"};
        f.SetAxesText(QString::fromUtf8(r.text));
        EXPECT_EQ(f.AxesFiltrants, r.columns) << r.text;
        EXPECT_EQ(f.GetAxesText(), QString::fromUtf8(r.joined)) << r.text;
    }
}

TEST_F(Groups, FilterSameAsComparesColumnsInAnyOrderButExactly)
{
    struct Row {
        const char* what;
        std::function<void(THxModelFilter&)> change;
        bool same;
    };
    const Row rows[] = {
        {"a copy", [](THxModelFilter&) {}, true},
        {"columns in another order", [](THxModelFilter& f) { f.SetAxesText("c;A;b"); }, true},
        {"a column in another case", [](THxModelFilter& f) { f.SetAxesText("a;B;c"); }, false},
        {"one column fewer", [](THxModelFilter& f) { f.SetAxesText("A;b"); }, false},
        {"one column more", [](THxModelFilter& f) { f.SetAxesText("A;b;c;d"); }, false},
        {"another model", [](THxModelFilter& f) { f.ModelId = 2; }, false},
        {"another type", [](THxModelFilter& f) { f.ModelType = 1; }, false},
        {"name in another case", [](THxModelFilter& f) { f.Name = "m"; }, false},
        {"table in another case", [](THxModelFilter& f) { f.TableName = "clients"; }, false},
        {"another identifier column", [](THxModelFilter& f) { f.AxeFilterIdentifiant = "Id"; }, false},
    };
    const auto base = Filter(1, "A;b;c");
    for (const Row& r : rows) {
        // Each row changes a fresh clone, so the rows don't build on one another. The comparison
        // is then asked from both sides, because it must be symmetric.
        const auto other = base->Clone();
        r.change(*other);
        EXPECT_EQ(base->SameAs(*other), r.same) << r.what;
        EXPECT_EQ(other->SameAs(*base), r.same) << r.what;
    }
    // Names that differ only by case sort in their original order on both sides.
    EXPECT_FALSE(Filter(1, "a;A")->SameAs(*Filter(1, "A;a")));
    // Sorting without regard to case gives a, A, x on both sides, because "a" stands before "A" in
    // each; where "x" was makes no difference.
    EXPECT_TRUE(Filter(1, "x;a;A")->SameAs(*Filter(1, "a;x;A")));
}

TEST_F(Groups, FilterListSameAsSortsBothListsByModel)
{
    THxModelFilterList a;
    a.Add(Filter(3, "x"));
    a.Add(Filter(1, "y"));
    THxModelFilterList b;
    b.Add(Filter(1, "y"));
    b.Add(Filter(3, "x"));
    EXPECT_TRUE(a.SameAs(b));
    // SameAs sorts the lists it compares, not copies of them: this one was built as 3, 1 and is
    // now 1, 3. Code that holds a position in a list must not rely on it after the call.
    EXPECT_EQ(a.GetItem(0)->ModelId, 1);
    EXPECT_EQ(a.GetItem(1)->ModelId, 3);
    b.GetItem(1)->SetAxesText("z");
    EXPECT_FALSE(a.SameAs(b));
    b.Add(Filter(4, ""));
    EXPECT_FALSE(a.SameAs(b));
    EXPECT_FALSE(b.SameAs(a));
}

// Sorting by model leaves a as x, y, p and b as y, x, p. The two filters of model 1 are then
// compared in place, x with y, and differ.
TEST_F(Groups, FilterListSameAsKeepsFiltersOfOneModelInTheirOrder)
{
    THxModelFilterList a;
    a.Add(Filter(2, "p"));
    a.Add(Filter(1, "x"));
    a.Add(Filter(1, "y"));
    THxModelFilterList b;
    b.Add(Filter(1, "y"));
    b.Add(Filter(2, "p"));
    b.Add(Filter(1, "x"));
    // The second round compares lists that are already sorted; a sort that isn't stable could swap
    // the two filters of model 1 and change the answer.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(a.SameAs(b));
        EXPECT_EQ(a.GetItem(0)->GetAxesText() + a.GetItem(1)->GetAxesText() + a.GetItem(2)->GetAxesText(), "xyp");
        EXPECT_EQ(b.GetItem(0)->GetAxesText() + b.GetItem(1)->GetAxesText() + b.GetItem(2)->GetAxesText(), "yxp");
    }
}

TEST_F(Groups, AssignCopiesAllButDeletedAndSameAsSeesEachField)
{
    THxGroupList list;
    list.LoadFromXml(LoadData("groups.xml")->DocumentElement());
    THxGroup* a = list.GetItem(0);
    a->Deleted = true;
    const auto copy = a->Clone();
    EXPECT_FALSE(copy->Deleted);
    EXPECT_EQ(copy->Id, 7);
    EXPECT_EQ(copy->Name, "A");
    // The original is marked deleted and the copy isn't, so SameAs leaves that flag out.
    EXPECT_TRUE(copy->SameAs(*a));
    EXPECT_NE(copy->Filters.GetItem(0), a->Filters.GetItem(0)); // a deep copy

    copy->Rights.SetBit(127, true);
    EXPECT_FALSE(copy->SameAs(*a));
    // Makes the copy equal again before the next change, so that each check below rests on a
    // single difference.
    copy->Assign(*a);
    copy->Name = "a";
    EXPECT_FALSE(copy->SameAs(*a));
    copy->Assign(*a);
    copy->Filters.GetItem(1)->TableName = "Other";
    EXPECT_FALSE(copy->SameAs(*a));

    const auto listCopy = list.Clone();
    // Deleted groups are copied too: the first one is still marked, and the count stays three.
    ASSERT_EQ(listCopy->Count(), 3);
    EXPECT_EQ(Names(*listCopy), Names(list));
    EXPECT_TRUE(listCopy->GetItem(1)->SameAs(*list.GetItem(1)));
}

TEST_F(Groups, SaveWritesFullGroupsOrIdentifiersOnly)
{
    THxGroupList list;
    list.LoadFromXml(LoadData("groups.xml")->DocumentElement());
    // The filter's name is read from a reply but not written, so this text must not turn up in the
    // output below.
    list.GetItem(0)->Filters.GetItem(0)->Name = "not & written";
    const QString r0(128, u'0');
    const QString r5 = QString(125, u'0') + "101";
    // The rights of "c" came in as a shorter text and are written back at the full 128 characters.
    const QString r1 = QString(127, u'0') + "1";
    const auto doc = NewXmlDocument();
    list.SaveToXml(doc->CreateDocumentElement(u"Groups"), false);
    QString text;
    WrittenAndReadBack(*doc, &text);
    SCOPED_TRACE(qPrintable(text));
    // A filter without columns still gets an empty AxesFiltrants element, which matters because
    // the reader refuses an ItemFilter that lacks it. Groups without filters likewise get an empty
    // Filters element.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Groups>\n"
                    "  <Group GId=\"7\" Rights=\"" + r0 + "\">\n    <Name>A</Name>\n    <Filters>\n"
                    "      <Model MId=\"30\">\n        <ItemFilter>\n          <TableName>Clients</TableName>\n"
                    "          <AxeFilterIdentifiant>ClientId</AxeFilterIdentifiant>\n"
                    "          <AxesFiltrants>x;y;</AxesFiltrants>\n        </ItemFilter>\n      </Model>\n"
                    "      <Model MId=\"4\">\n        <ItemFilter>\n          <TableName>Regions</TableName>\n"
                    "          <AxeFilterIdentifiant>Code</AxeFilterIdentifiant>\n"
                    "          <AxesFiltrants/>\n        </ItemFilter>\n      </Model>\n"
                    "    </Filters>\n  </Group>\n"
                    "  <Group GId=\"12\" Rights=\"" + r5 + "\">\n    <Name>b</Name>\n    <Filters/>\n  </Group>\n"
                    "  <Group GId=\"3\" Rights=\"" + r1 + "\">\n    <Name>c</Name>\n    <Filters/>\n  </Group>\n"
                    "</Groups>\n");
    EXPECT_EQ(WriteDocument([&](const THxXmlNode& root) { list.SaveToXml(root, true); }),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n  <Group GId=\"7\"/>\n  <Group GId=\"12\"/>\n"
              "  <Group GId=\"3\"/>\n</Root>\n");
}

// The English column message names the column first and the table second, the French one the
// reverse, so the two values can't simply be filled in by order. Columns are checked in turn and
// the first one missing is reported: "City;Zip;Nope" stops at "Zip".
TEST_F(Groups, ValidateNamesTableAndColumnWhereEachLanguagePutsThem)
{
    THxClientDatabase db;
    db.LoadFromXml(LoadData("client_database.xml")->DocumentElement());
    struct Row {
        const char* what;
        const char* table;
        const char* axes;
        const char* english; // empty: valid
        const char* french;
    } const rows[] = {
        {"valid", "Clients", "City;Name", "", ""},
        {"valid without columns", "Clients", "", "", ""},
        {"no such table", "Client", "City", "Table \"Client\" not found in client database",
         "La base client ne contient pas de table \"Client\"."},
        {"table in another case", "clients", "", "Table \"clients\" not found in client database",
         "La base client ne contient pas de table \"clients\"."},
        {"second column missing", "Clients", "City;Zip;Nope", "Column \"Zip\" not found in table \"Clients\"",
         "La table \"Clients\" ne contient pas de colonne \"Zip\"."},
        {"column in another case", "Clients", "city", "Column \"city\" not found in table \"Clients\"",
         "La table \"Clients\" ne contient pas de colonne \"city\"."},
        {"an empty third column", "Clients", " City ;Name; ", "Column \"\" not found in table \"Clients\"",
         "La table \"Clients\" ne contient pas de colonne \"\"."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        auto f = Filter(1, QString::fromUtf8(r.axes), QString::fromUtf8(r.table));
        for (const auto& [language, expected] : {std::pair{lgEnglish, r.english}, std::pair{lgFrench, r.french}}) {
            Languages()->SetLanguage(language);
            // A valid filter must leave the caller's message as it was, which a preset text can
            // show and an empty one couldn't.
            QString message = QStringLiteral("untouched");
            EXPECT_EQ(f->Validate(&db, message), QLatin1String(expected).isEmpty());
            EXPECT_EQ(message, QLatin1String(expected).isEmpty() ? QStringLiteral("untouched")
                                                                 : QString::fromUtf8(expected));
        }
    }
    auto f = Filter(1, "City");
    // The column City is fine, so the error comes from the identifier column. The text is French
    // because the loop above left that language selected.
    f->AxeFilterIdentifiant = "Id";
    QString message;
    EXPECT_FALSE(f->Validate(&db, message));
    EXPECT_EQ(message, QString::fromUtf8("La table \"Clients\" ne contient pas de colonne \"Id\"."));
    EXPECT_THROW(f->Validate(nullptr, message), EAssertionFailed);
}

// --- a user's groups per model -----------------------------------------------

TEST_F(Groups, MappingReadsModelsGroupsAndMatrix)
{
    THxUserModelsGroupsMapping m;
    m.LoadFromXml(LoadData("user_rights.xml")->DocumentElement());
    ASSERT_EQ(m.Models.Count(), 3);
    EXPECT_EQ(m.Models[1]->Id, 11);
    EXPECT_EQ(m.Models[1]->Type, 1);
    EXPECT_EQ(m.Models[1]->Project, "P1");
    EXPECT_EQ(m.Models[1]->Name, "Report");
    EXPECT_EQ(m.Models[2]->Project, "");
    ASSERT_EQ(m.Groups.Count(), 2);
    EXPECT_EQ(Names(m.Groups), QStringList({"Sales", "Admins"})); // the reply's order
    EXPECT_TRUE(m.Groups.GetItem(0)->Rights.GetBit(2));
    // Rows are models and columns are groups, both in reply order. The middle model has no right
    // at all, which the saving check below depends on.
    const bool expected[3][2] = {{true, true}, {false, false}, {true, false}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(m.GetRight(i, j), expected[i][j]) << i << "," << j;

    // A model without a group writes no Model element.
    EXPECT_EQ(WriteDocument([&](const THxXmlNode& root) { m.SaveToXml(root); }),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>\n"
              "  <Model MId=\"10\">\n    <Group GId=\"5\"/>\n    <Group GId=\"2\"/>\n  </Model>\n"
              "  <Model MId=\"12\">\n    <Group GId=\"5\"/>\n  </Model>\n</Root>\n");
    // Clears the three rights that were set, so the two remaining Model elements disappear as
    // well.
    m.SetRight(0, 0, false);
    m.SetRight(0, 1, false);
    m.SetRight(2, 0, false);
    EXPECT_EQ(WriteDocument([&](const THxXmlNode& root) { m.SaveToXml(root); }),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root/>\n");
}

TEST_F(Groups, MappingChecksIndicesModelFirst)
{
    THxUserModelsGroupsMapping m;
    m.LoadFromXml(LoadData("user_rights.xml")->DocumentElement());
    // The second row is wrong in both indices, -1 and 9, and must report the model, which pins the
    // order of the checks.
    struct Row {
        int model;
        int group;
        const char* error;
    } const rows[] = {
        {3, 0, "THxUserModelsGroupsMapping.CheckIndices: AMIndex=3 out of bounds"},
        {-1, 9, "THxUserModelsGroupsMapping.CheckIndices: AMIndex=-1 out of bounds"},
        {0, 2, "THxUserModelsGroupsMapping.CheckIndices: AGIndex=2 out of bounds"},
        {2, -1, "THxUserModelsGroupsMapping.CheckIndices: AGIndex=-1 out of bounds"},
    };
    for (const Row& r : rows) {
        // The three calls must fail with the same text, which names CheckIndices even for GetRight
        // and SetRight.
        for (int op = 0; op < 3; ++op) {
            try {
                if (op == 0)
                    m.CheckIndices(r.model, r.group);
                else if (op == 1)
                    m.GetRight(r.model, r.group);
                else
                    m.SetRight(r.model, r.group, true);
                ADD_FAILURE() << r.error;
            } catch (const EArgumentOutOfRangeException& e) {
                EXPECT_EQ(e.Message(), r.error);
            }
        }
    }
    EXPECT_NO_THROW(m.CheckIndices(2, 1));
    // A model added after the matrix was sized has no cell until it is resized.
    m.Models.Add(std::make_unique<THxModel>(99));
    EXPECT_THROW(m.GetRight(3, 0), EArgumentOutOfRangeException);
    // Resizing clears the matrix as well as enlarging it: the right at 0, 0 was set by the load
    // and is gone afterwards. Rights that must survive have to be set again.
    m.ResizeMatrix();
    EXPECT_FALSE(m.GetRight(0, 0));
    EXPECT_FALSE(m.GetRight(3, 1));
}

TEST_F(Groups, MappingAssignCloneAndSameAs)
{
    THxUserModelsGroupsMapping m;
    m.LoadFromXml(LoadData("user_rights.xml")->DocumentElement());
    const auto copy = m.Clone();
    EXPECT_TRUE(copy->SameAs(m));
    EXPECT_EQ(copy->Models[0]->Name, "Survey");
    EXPECT_NE(copy->Groups.GetItem(0), m.Groups.GetItem(0));
    copy->SetRight(1, 1, true);
    EXPECT_FALSE(copy->SameAs(m));
    // Each Assign undoes the change before it, so that the cell, the group's id, the model's id
    // and the number of models are tested one at a time.
    copy->Assign(m);
    EXPECT_TRUE(copy->SameAs(m));
    copy->Groups.GetItem(1)->Id = 77;
    EXPECT_FALSE(copy->SameAs(m));
    copy->Assign(m);
    copy->Models[2]->Id = 77;
    EXPECT_FALSE(copy->SameAs(m));
    copy->Assign(m);
    // With one model fewer, the difference must be noticed from either side, whichever mapping is
    // the longer.
    copy->Models.Delete(2);
    EXPECT_FALSE(copy->SameAs(m));
    EXPECT_FALSE(m.SameAs(*copy));
}

} // namespace
