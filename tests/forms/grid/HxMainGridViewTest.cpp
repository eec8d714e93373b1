/*
 * Tests the main lists, which load objects through a session and show them grouped, with a small
 * list whose rows the test controls. A test edits Source, then Refresh runs LoadData, which builds
 * new objects from it and fills the grid's records. The checks then look at what must outlive such
 * a reload: selection, open and closed groups, filter, grouping and captions. Others cover failed
 * loads, the edit action and a layout taken over by a second list.
 */
#include "GridTestSupport.h"

#include "common/base/HxException.h"
#include "forms/grid/HxMainGridView.h"
#include "hxclient/objects/HxObjectList.h"

#include <QAction>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

namespace {

struct TRowObject : THxObject {
    TRowObject(std::int64_t id, QString name, QString group) : THxObject(id), Name(std::move(name)), Group(std::move(group)) {}
    QString Name;
    QString Group;
};

// French comes first, then English, indexed by column id. GetColumnCaption does not check the
// range, so this needs one entry for each of the columns in GetColumnCount.
const TLanguageStrings kCaptions[] = {{u"Nom", u"Name"}, {u"Groupe", u"Group"}, {u"Identifiant", u"Id"}};

// A main list over rows kept by the test: name, group (the default grouping), id.
class TTestList : public THxMainGridView {
public:
    explicit TTestList(QWidget* owner) : THxMainGridView(owner) {}

    int GetColumnCount() const override { return 3; }
    TLanguageStrings GetColumnCaption(int id) const override { return kCaptions[id]; }
    QString GetColumnValueType(int id) const override
    {
        // Declaring the ids as Integer goes with the numeric filter set on this column in the last
        // test.
        return id == 2 ? QStringLiteral("Integer") : QStringLiteral("String");
    }
    int GetDefaultGroupColumn() const override { return 1; }
    // Each instance gives the same name, so a second list picks up the layout saved by the first.
    QString GridClassName() const override { return QStringLiteral("TTestList"); }
    void EditItem() override { ++Edits; }

    bool LoadData(QString& errorText) override
    {
        // The first callback fetches the list and may throw, which ends as a failed load with the
        // exception's text; the second writes one object into the cells of its record.
        return LoadObjects(
            errorText, m_objects,
            [this](THxSession&, QString&) -> std::unique_ptr<THxObjectList> {
                if (BrokenReply)
                    throw Exception(QStringLiteral("Invalid response: XYZ"));
                auto list = std::make_unique<THxObjectList>();
                // Builds fresh objects on each load, so a change to Source shows after the next
                // Refresh and not before.
                for (const auto& [id, name, group] : Source)
                    list->Add(std::make_unique<TRowObject>(id, name, group));
                return list;
            },
            [this](int record, const THxObject& object) {
                // The cast holds because the callback above puts nothing but TRowObject in the
                // list.
                const auto& row = static_cast<const TRowObject&>(object);
                View()->SetValue(record, 0, row.Name);
                View()->SetValue(record, 1, row.Group);
                View()->SetValue(record, 2, static_cast<qlonglong>(row.Id));
            });
    }

    // Finds the group by its value, as its row number can change with a reload. Tests call this
    // again after each Refresh instead of keeping an index. Gives an invalid index when no group
    // has the value.
    QModelIndex GroupRow(const QString& group) const
    {
        for (const QModelIndex& row : View()->GroupRows())
            if (View()->GroupValue(row).toString() == group)
                return row;
        return {};
    }
    void Select(const QModelIndex& row)
    {
        // Sets both the current row and the selection, as a click would; setting the selection
        // alone leaves the current row where it was.
        Grid()->setCurrentIndex(row);
        Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Records are numbered from 0 in this order, so record 2 is the object with id 3. Group A
    // holds ids 1 and 3, group B holds 2.
    std::vector<std::tuple<std::int64_t, QString, QString>> Source{
        {1, QStringLiteral("one"), QStringLiteral("A")},
        {2, QStringLiteral("two"), QStringLiteral("B")},
        {3, QStringLiteral("three"), QStringLiteral("A")}};
    bool BrokenReply = false;
    int Edits = 0;

private:
    THxObjectList m_objects;
};

class MainGridViewTest : public ::testing::Test {
protected:
    // The list is initialized before it gets a session, and the session has its token and user
    // before it is handed over. Each test therefore starts with rows loaded.
    void SetUp() override
    {
        m_session.Token = QStringLiteral("tok");
        m_session.User = std::make_unique<THxUser>(1);
        m_list = std::make_unique<TTestList>(&m_owner);
        m_list->Initialize();
        m_list->SetSession(&m_session);
        m_list->Refresh();
    }

    TGridTestEnvironment m_env;
    // The list keeps a pointer to the session and to the owner, so both are declared before it and
    // destroyed after it.
    THxSession m_session;
    QWidget m_owner;
    std::unique_ptr<TTestList> m_list;
};

TEST_F(MainGridViewTest, FirstLoadGroupsByTheDefaultColumnAndOpensEveryGroup)
{
    ASSERT_EQ(m_list->View()->GroupedColumns().size(), 1u);
    EXPECT_EQ(m_list->View()->GroupedColumns()[0]->Tag, 1);
    EXPECT_FALSE(m_list->ColumnById(1)->Visible());
    for (const QModelIndex& group : m_list->View()->GroupRows())
        EXPECT_TRUE(m_list->Grid()->isExpanded(group));
    EXPECT_GT(m_list->LastLoadTime(), 0);
    EXPECT_FALSE(m_list->LoadFailed());
}

TEST_F(MainGridViewTest, ReloadKeepsCollapsedGroupsAndOpensNewOnes)
{
    m_list->Grid()->collapse(m_list->GroupRow(QStringLiteral("A")));
    m_list->Source.emplace_back(4, QStringLiteral("four"), QStringLiteral("C"));
    m_list->Refresh();
    // A was closed before the reload and stays closed, B was open and stays open, and C, which had
    // no earlier state, opens.
    EXPECT_FALSE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("A"))));
    EXPECT_TRUE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("B"))));
    EXPECT_TRUE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("C"))));
}

TEST_F(MainGridViewTest, ReloadFocusesTheSelectedObjectOrAPendingNewOne)
{
    m_list->Select(m_list->View()->IndexOfRecord(2));
    ASSERT_EQ(m_list->GetSelectedId(), 3);
    // The selected object moves to another record.
    m_list->Source.insert(m_list->Source.begin(), {5, QStringLiteral("five"), QStringLiteral("B")});
    // The inserted row pushes id 3 from record 2 to record 3, so a selection kept by record number
    // would now land on id 2.
    m_list->Refresh();
    EXPECT_EQ(m_list->GetSelectedId(), 3);

    m_list->Source.emplace_back(9, QStringLiteral("nine"), QStringLiteral("B"));
    // A pending id takes precedence over the selected object, which is still 3 at this point.
    m_list->SetPendingObjectId(9);
    m_list->Refresh();
    EXPECT_EQ(m_list->GetSelectedId(), 9);
    ASSERT_NE(m_list->GetSelectedObject(), nullptr);
    EXPECT_EQ(m_list->GetSelectedObject()->Id, 9);
}

TEST_F(MainGridViewTest, GroupRowFocusedSelectsNoObject)
{
    m_list->Select(m_list->GroupRow(QStringLiteral("A")));
    EXPECT_EQ(m_list->GetSelectedId(), -1);
    EXPECT_EQ(m_list->GetSelectedObject(), nullptr);
}

TEST_F(MainGridViewTest, LanguageSwitchAfterMovingColumnsKeepsEachCaptionWithItsData)
{
    m_list->MoveColumn(2, 0);
    Languages()->SetLanguage(lgEnglish);
    // The default grouping is on, so the first data row is a child of the first group row.
    const QModelIndex firstRow = m_list->View()->index(0, 0, m_list->View()->index(0, 0));
    // The header data is asked by column id, which moving does not change.
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(m_list->View()->headerData(id, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QString::fromUtf16(kCaptions[id].English));
    }
    EXPECT_EQ(m_list->ColumnIndexOf(2), 0);
    bool isNumber = false;
    // Reads the cell under the leftmost header. Only the id column holds texts that parse as
    // numbers, so this shows that the data moved along with its caption.
    m_list->View()->data(firstRow.siblingAtColumn(m_list->Grid()->header()->logicalIndex(0)), Qt::DisplayRole)
        .toString()
        .toInt(&isNumber);
    EXPECT_TRUE(isNumber);
    Languages()->SetLanguage(lgFrench);
    EXPECT_EQ(m_list->View()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Identifiant"));
}

TEST_F(MainGridViewTest, FailedLoadsLeaveNoRowsAndSayWhy)
{
    const struct {
        bool Connected;
        bool Broken;
        const char* Error;
    } cases[] = {{true, true, "Invalid response: XYZ"}, {false, false, "Non connecté"}};
    for (const auto& c : cases) {
        // Each round begins with a good load, so that the record count of 0 afterwards shows the
        // old rows were removed.
        m_list->SetSession(&m_session);
        m_list->Refresh();
        ASSERT_GT(m_list->View()->RecordCount(), 0);
        m_list->BrokenReply = c.Broken;
        if (c.Connected)
            m_list->Refresh();
        else
            m_list->SetSession(nullptr);
        // Without a session no Refresh is needed: dropping it already leaves the list empty with
        // this error.
        EXPECT_EQ(m_list->LastErrorText(), QString::fromUtf8(c.Error));
        EXPECT_TRUE(m_list->LoadFailed());
        EXPECT_EQ(m_list->View()->RecordCount(), 0);
        EXPECT_EQ(m_list->GetSelectedId(), -1);
        EXPECT_GT(m_list->LastLoadTime(), 0);
        m_list->BrokenReply = false;
    }
}

TEST_F(MainGridViewTest, DoubleClickEditsOnlyThroughAVisibleEditAction)
{
    QAction edit;
    m_list->SetEditAction(&edit);
    for (const bool visible : {false, true}) {
        edit.setVisible(visible);
        // Reset in each round, so the count belongs to a single double click.
        m_list->Edits = 0;
        m_list->DblClick();
        EXPECT_EQ(m_list->Edits, visible ? 1 : 0);
    }
}

TEST_F(MainGridViewTest, LayoutSavedByOneListGroupsTheNextAndItsFirstLoadStillOpensAll)
{
    m_list->GroupByColumn(0);
    EXPECT_EQ(m_list->View()->GroupedColumns().size(), 2u) << "the test list is not a single-group list";
    // Takes the default column out by hand so that a single grouped column is left; with two, the
    // layout would store no group column.
    m_list->ColumnById(1)->GroupIndex = -1;
    m_list->View()->Changed();
    m_list->SaveLayout();

    QWidget owner;
    TTestList next(&owner);
    next.Initialize();
    // The stored grouping is in place after Initialize, before any session or data, and wins over
    // the default column 1.
    ASSERT_EQ(next.View()->GroupedColumns().size(), 1u);
    EXPECT_EQ(next.View()->GroupedColumns()[0]->Tag, 0);
    next.SetSession(&m_session);
    next.Refresh();
    ASSERT_FALSE(next.View()->GroupRows().empty());
    for (const QModelIndex& group : next.View()->GroupRows())
        EXPECT_TRUE(next.Grid()->isExpanded(group));
}

} // namespace

namespace {

// The captions of group rows follow the language; the groups the user closed
// stay closed, with or without the reload the switch brings.
TEST_F(MainGridViewTest, LanguageSwitchKeepsOpenAndClosedGroups)
{
    for (const bool reloads : {false, true}) {
        SCOPED_TRACE(reloads);
        QAction refresh;
        if (reloads)
            m_list->SetRefreshAction(&refresh);
        m_list->Grid()->collapse(m_list->GroupRow(QStringLiteral("A")));
        Languages()->SetLanguage(lgEnglish);
        EXPECT_FALSE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("A"))));
        EXPECT_TRUE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("B"))));
        const QModelIndex group = m_list->GroupRow(QStringLiteral("B"));
        const int captionColumn = m_list->View()->GroupCaptionColumn();
        EXPECT_TRUE(m_list->View()->index(group.row(), captionColumn, group.parent())
                        .data()
                        .toString()
                        .startsWith(QStringLiteral("Group")));
        // Restores the language and opens A again, so the second round starts from the same state
        // as the first.
        Languages()->SetLanguage(lgFrench);
        m_list->Grid()->expand(m_list->GroupRow(QStringLiteral("A")));
        // The action lives for one round only, so the list must let go of it before it is
        // destroyed.
        m_list->SetRefreshAction(nullptr);
    }
}

} // namespace

namespace {

// A reload rebuilds the rows under the filter and grouping the user set; the
// groups keep their state and the filter box its text.
TEST_F(MainGridViewTest, FilterAndGroupingSurviveAReload)
{
    // Ids above 1 pass, so record 0 with id 1 is hidden. The result is an optional, checked before
    // it is dereferenced.
    const auto over1 = MakeGridFilterCondition(TGridFilterOperator::Greater, QStringLiteral("1"), TGridValueType::Integer);
    ASSERT_TRUE(over1);
    m_list->SetCustomFilter(2, TGridCustomFilter{*over1, std::nullopt, false});
    m_list->Grid()->collapse(m_list->GroupRow(QStringLiteral("A")));
    const QString filter = m_list->FilterText();
    m_list->Source.emplace_back(4, QStringLiteral("four"), QStringLiteral("A"));
    m_list->Source.emplace_back(5, QStringLiteral("five"), QStringLiteral("C"));
    m_list->Refresh();
    EXPECT_EQ(m_list->FilterText(), filter);
    ASSERT_EQ(m_list->View()->GroupedColumns().size(), 1u);
    EXPECT_EQ(m_list->View()->GroupedColumns()[0]->Tag, 1);
    EXPECT_FALSE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("A"))));
    EXPECT_TRUE(m_list->Grid()->isExpanded(m_list->GroupRow(QStringLiteral("C"))));
    // After the reload group A has ids 1, 3 and 4, and the filter still hides 1, which leaves two
    // rows. Without the filter there would be three.
    EXPECT_EQ(m_list->View()->rowCount(m_list->GroupRow(QStringLiteral("A"))), 2);
    EXPECT_FALSE(m_list->View()->IndexOfRecord(0).isValid());
}

} // namespace
