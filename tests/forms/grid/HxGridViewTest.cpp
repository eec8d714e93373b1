/*
 * Exercises a four-column grid end to end: saving and loading its layout in the settings store,
 * sorting, grouping, filtering, selection, and what is painted. Most tests start from the same
 * three rows and address columns by id, the position at which a column was added, which stays the
 * same when the column moves. The layout tests share one settings key: they save or write values
 * there, build a new grid and load. Two store subclasses stand in front of the in-memory store to
 * make a write fail or to count changes. The drawing tests show the owner widget, let pending
 * events run, then read pixels or cell rectangles.
 */
#include "GridTestSupport.h"

#include "common/base/DateTime.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/text/FormatDateTime.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

namespace {

// The tests write layout values straight under this key, so it must equal what the grid computes
// for itself; the first test below checks that.
const QString kKey = QStringLiteral("Software\\Ombrel\\HXClient\\GridLayout\\TFourColumnGrid");

class GridViewTest : public ::testing::Test {
protected:
    // The rows are chosen to tell orders apart: names and counts are unsorted as added, 2 and 10
    // sort differently as numbers and as text, and kind x is shared by records 0 and 2. The grid
    // gets a raw pointer to the owner widget, so tests replace m_owner only once the grid built on
    // it is gone.
    std::unique_ptr<TFourColumnGrid> MakeGrid()
    {
        auto grid = std::make_unique<TFourColumnGrid>(m_owner.get());
        grid->AddRow(QStringLiteral("b"), 2, THxGridView::DateTimeToVariant(EncodeDate(2024, 1, 2)), QStringLiteral("x"));
        grid->AddRow(QStringLiteral("a"), 10, THxGridView::DateTimeToVariant(EncodeDate(2023, 12, 15)), QStringLiteral("y"));
        grid->AddRow(QStringLiteral("c"), 1, THxGridView::DateTimeToVariant(EncodeDate(2023, 3, 20)), QStringLiteral("x"));
        return grid;
    }
    ISettingsStore& Store() { return *m_env.Store; }
    // An empty optional means the value is absent, which differs from a stored 0.
    std::optional<qint32> Stored(const QString& name) { return Store().ReadInteger(TSettingsHive::User, kKey, name); }

    // Declared before m_owner, so the environment is built first and destroyed last, after the
    // widgets.
    TGridTestEnvironment m_env;
    std::unique_ptr<QWidget> m_owner = std::make_unique<QWidget>();
};

TEST_F(GridViewTest, LayoutKeyIsTheModuleKeyTheClassAndTheSuffix)
{
    EXPECT_EQ(GridLayoutRegistryKey(QStringLiteral("TFourColumnGrid"), {}), kKey);
    // A suffix becomes a sub-key of the class's key, so one grid class can keep several layouts.
    EXPECT_EQ(GridLayoutRegistryKey(QStringLiteral("TFourColumnGrid"), QStringLiteral("Dlg")), kKey + QStringLiteral("\\Dlg"));
}

TEST_F(GridViewTest, LayoutSurvivesRecreatingTheView)
{
    {
        auto grid = MakeGrid();
        // The order of ids becomes 3, 0, 1, 2, which is why Column3 is stored as 0 and the
        // captions start with Kind.
        grid->MoveColumn(3, 0);
        grid->SetSortOrder(1, soDescending);
        grid->GroupByColumn(2);
        grid->SaveLayout();
    }
    // The saved grid has already gone at the end of the block, so what the new one shows can only
    // come from the store.
    m_owner = std::make_unique<QWidget>();
    auto grid = MakeGrid();
    grid->LoadLayout();
    // DefaultLayouts counts the loads that fell back to the default layout; 0 means the stored one
    // was taken.
    EXPECT_EQ(grid->DefaultLayouts, 0);
    // Date stays in the list of captions although grouping has hidden its column.
    EXPECT_EQ(grid->HeaderCaptions(), (QStringList{"Kind", "Name", "Count", "Date"}));
    EXPECT_EQ(grid->ColumnById(1)->SortOrder, soDescending);
    EXPECT_EQ(grid->ColumnById(2)->GroupIndex, 0);
    EXPECT_FALSE(grid->ColumnById(2)->Visible());
    EXPECT_EQ(Stored(QStringLiteral("GroupColumn")), 2);
    EXPECT_EQ(Stored(QStringLiteral("Column3")), 0);
    EXPECT_EQ(Stored(QStringLiteral("Sort1")), soDescending);
}

TEST_F(GridViewTest, StoredGroupColumnOutsideTheColumnsIsIgnoredWhilePositionsApply)
{
    // Four columns have ids 0 to 3, so 4 and -1 lie just outside the range at either end, while 0
    // and 3 are its first and last valid ids.
    const struct {
        int Stored;
        int GroupedId; // -1: none
    } cases[] = {{4, -1}, {-1, -1}, {100, -1}, {3, 3}, {0, 0}};
    for (const auto& c : cases) {
        Store().DeleteKey(kKey);
        // Only one position and one sort are stored. The values missing for the other columns do
        // not count as a bad layout, as DefaultLayouts stays 0 below.
        Store().WriteInteger(kKey, QStringLiteral("Column0"), 2);
        Store().WriteInteger(kKey, QStringLiteral("Sort0"), soAscending);
        Store().WriteInteger(kKey, QStringLiteral("GroupColumn"), c.Stored);
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeGrid();
        grid->LoadLayout();
        const auto grouped = grid->View()->GroupedColumns();
        if (c.GroupedId < 0) {
            EXPECT_TRUE(grouped.empty()) << c.Stored;
        } else {
            ASSERT_EQ(grouped.size(), 1u) << c.Stored;
            EXPECT_EQ(grouped[0]->Tag, c.GroupedId);
        }
        // The position holds even when column 0 is itself the grouped, hidden column, as in the
        // last case.
        EXPECT_EQ(grid->ColumnIndexOf(0), 2) << c.Stored;
        EXPECT_EQ(grid->ColumnById(0)->SortOrder, soAscending) << c.Stored;
        EXPECT_EQ(grid->DefaultLayouts, 0) << c.Stored;
    }
}

TEST_F(GridViewTest, BadStoredValuesMissingKeyAndNewVersionGiveTheDefaultLayout)
{
    // Unlike a bad group column, one position or sort out of range rejects the whole layout.
    // Positions end at 3, so Column1 at 4 is the first one too high.
    const struct {
        const char* Name;
        int Value;
    } cases[] = {{"Column1", 4}, {"Column1", -1}, {"Sort2", 3}, {"Sort2", -1}};
    for (const auto& c : cases) {
        Store().DeleteKey(kKey);
        Store().WriteInteger(kKey, QString::fromLatin1(c.Name), c.Value);
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeGrid();
        grid->LoadLayout();
        EXPECT_EQ(grid->DefaultLayouts, 1) << c.Name << " " << c.Value;
    }
    // With the key gone there is nothing to load, which counts as a default layout too.
    Store().DeleteKey(kKey);
    auto grid = MakeGrid();
    grid->LoadLayout();
    EXPECT_EQ(grid->DefaultLayouts, 1);

    // In the first run of a new version no stored layout is read.
    Store().WriteInteger(kKey, QStringLiteral("Column3"), 0);
    // A stored version other than the running one marks a first run. The module is created again
    // after this write so that the next load takes place under the changed version.
    Store().WriteString(QStringLiteral("Software\\Ombrel\\HXClient"), QStringLiteral("HXVersion"), QStringLiteral("0.0"));
    CreateProgramModule(m_env.Folders.Folders, m_env.Store);
    grid->LoadLayout();
    // The same grid loads twice, so its counter goes from 1 to 2. Column 3 staying at position 3
    // shows that the stored 0 was not applied.
    EXPECT_EQ(grid->DefaultLayouts, 2);
    EXPECT_EQ(grid->ColumnIndexOf(3), 3);
}

// GroupColumn holds a single id and cannot describe two levels, so the value is left out while the
// rest of the layout is still written.
TEST_F(GridViewTest, SavingTwoGroupedColumnsWritesNoGroupColumn)
{
    auto grid = MakeGrid();
    grid->GroupByColumn(3);
    grid->GroupByColumn(0);
    ASSERT_EQ(grid->View()->GroupedColumns().size(), 2u);
    grid->SaveLayout();
    EXPECT_FALSE(Stored(QStringLiteral("GroupColumn")));
    EXPECT_EQ(Stored(QStringLiteral("Column3")), 3);
}

// Fails the write of one value, as a full disk would.
class TFailingStore : public TMemorySettingsStore {
public:
    // Matches the value's name alone, whatever key it is under. Other names go on to the real
    // in-memory store, so a save can get part of the way before it fails.
    bool WriteValue(const QString& keyPath, const QString& name, const TSettingValue& value) override
    {
        if (name == FailOn)
            return false;
        return TMemorySettingsStore::WriteValue(keyPath, name, value);
    }
    QString FailOn;
};

// A failed write takes the whole key with it, the older layout included, so a later load finds
// either a complete layout or none.
TEST_F(GridViewTest, FailedSaveLeavesNoPartialLayout)
{
    auto store = std::make_shared<TFailingStore>();
    store->WriteInteger(kKey, QStringLiteral("Column0"), 1); // an older layout
    const QString moduleKey = QStringLiteral("Software\\Ombrel\\HXClient");
    const QString version = QStringLiteral("HXVersion");
    // Copies the version the fixture's module runs with, so that creating a module over this store
    // is not a first run of a new version. The dereference needs the fixture's store to hold that
    // value.
    store->WriteString(moduleKey, version, *Store().ReadString(TSettingsHive::User, moduleKey, version));
    // From here on grids save into the failing store instead of the fixture's.
    CreateProgramModule(m_env.Folders.Folders, store);
    store->FailOn = QStringLiteral("Sort2");
    auto grid = MakeGrid();
    grid->SaveLayout();
    EXPECT_FALSE(store->KeyExists(TSettingsHive::User, kKey));
    store->FailOn.clear();
    grid->SaveLayout();
    // Sort3 is 0 for an unsorted column. Its presence shows that the second save ran through after
    // the first one had removed the key.
    EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, QStringLiteral("Sort3")), 0);
}

// Counts the changes that reach the store.
class TCountingStore : public TMemorySettingsStore {
public:
    // Counts the call before the base class answers, so a write that fails is counted as well.
    bool WriteValue(const QString& keyPath, const QString& name, const TSettingValue& value) override
    {
        ++Changes;
        return TMemorySettingsStore::WriteValue(keyPath, name, value);
    }
    // Deleting the key counts as a change too, so a save that clears the key before writing cannot
    // pass for one that did nothing.
    bool DeleteKey(const QString& keyPath) override
    {
        ++Changes;
        return TMemorySettingsStore::DeleteKey(keyPath);
    }
    int Changes = 0;
};

// Saving a layout that has not changed since it was stored changes nothing;
// any difference (a moved column, a sort, a value added or removed by hand)
// saves the whole layout again.
TEST_F(GridViewTest, UnchangedLayoutIsNotWrittenAgain)
{
    auto store = std::make_shared<TCountingStore>();
    const QString moduleKey = QStringLiteral("Software\\Ombrel\\HXClient");
    const QString version = QStringLiteral("HXVersion");
    store->WriteString(moduleKey, version, *Store().ReadString(TSettingsHive::User, moduleKey, version));
    CreateProgramModule(m_env.Folders.Folders, store);
    auto grid = MakeGrid();
    // This first save is the baseline that the cases below are compared with.
    grid->SaveLayout();
    const QStringList names = store->ValueNames(TSettingsHive::User, kKey);
    // Four positions and four sorts make eight values; without a grouped column there is no
    // GroupColumn.
    ASSERT_EQ(names.size(), 8);
    // The cases run in order on one grid and one store, each starting from what the one before it
    // saved. After the move the ids stand as 3, 0, 1, 2, so column 0 is at position 1: the text
    // "1" written later spells the right number, and only its type differs from the stored layout.
    const struct {
        const char* What;
        std::function<void(THxGridView&, ISettingsStore&)> Change;
        bool Written;
    } cases[] = {
        {"nothing", [](THxGridView&, ISettingsStore&) {}, false},
        {"a column moved", [](THxGridView& g, ISettingsStore&) { g.MoveColumn(3, 0); }, true},
        {"a sort", [](THxGridView& g, ISettingsStore&) { g.SetSortOrder(1, soDescending); }, true},
        {"nothing again", [](THxGridView&, ISettingsStore&) {}, false},
        {"a value removed", [](THxGridView&, ISettingsStore& s) { s.DeleteValue(kKey, QStringLiteral("Sort0")); }, true},
        {"a value added", [](THxGridView&, ISettingsStore& s) { s.WriteInteger(kKey, QStringLiteral("Extra"), 1); }, true},
        {"a value of another type",
         [](THxGridView&, ISettingsStore& s) { s.WriteString(kKey, QStringLiteral("Column0"), QStringLiteral("1")); }, true},
        {"a sub-key", [](THxGridView&, ISettingsStore& s) { s.CreateKey(kKey + QStringLiteral("\\Dlg")); }, true},
    };
    for (const auto& c : cases) {
        c.Change(*grid, *store);
        // Read after the change and before the save, because some changes write through the store
        // themselves and would otherwise be counted as part of the save.
        const int before = store->Changes;
        grid->SaveLayout();
        EXPECT_EQ(store->Changes != before, c.Written) << c.What;
        // Back to eight after each case: a removed value is restored and the extra one is gone.
        EXPECT_EQ(store->ValueNames(TSettingsHive::User, kKey).size(), 8) << c.What;
        EXPECT_TRUE(store->SubKeyNames(TSettingsHive::User, kKey).isEmpty()) << c.What;
        EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, QStringLiteral("Column3")), grid->ColumnIndexOf(3))
            << c.What;
        EXPECT_EQ(store->ReadInteger(TSettingsHive::User, kKey, QStringLiteral("Sort1")),
                  grid->ColumnById(1)->SortOrder)
            << c.What;
    }
}

// The cells that draw a row's image in front of their text measure both, in
// the column the images go to, shown or not: the best fit leaves the text
// whole. Rows without an image and other columns measure their text alone.
TEST_F(GridViewTest, ImagesGetRoomInTheirColumnOnlyWithAnImageList)
{
    // SetImages gets a pointer to this list, so the list is declared outside the loops and
    // outlives the grids that use it.
    const QList<QImage> images{QImage(16, 16, QImage::Format_ARGB32)};
    for (const bool shown : {true, false}) {
        for (const int imageColumn : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "shown " << shown << " image column " << imageColumn);
            m_owner = std::make_unique<QWidget>();
            auto grid = MakeGrid();
            // Long texts on the rows with an image: theirs are the widest cells.
            grid->View()->SetValue(0, 0, QStringLiteral("Ressources humaines"));
            grid->View()->SetValue(0, 1, 123456789);
            grid->ImageColumn = imageColumn;
            if (shown) {
                m_owner->resize(500, 200);
                m_owner->show();
            }
            // Widths are measured with ImageColumn already set but no image list yet, so the later
            // difference comes from the images alone.
            const THxGridControl* control = grid->Grid();
            std::array<int, 4> plain{};
            for (int id = 0; id < 4; ++id)
                plain[static_cast<size_t>(id)] = control->ContentWidth(id);
            grid->SetImages(&images);
            for (int id = 0; id < 4; ++id) {
                // The image column grows by 17, the 16 pixels of the image and one more: a content
                // width of 100 becomes 117, while the other columns keep theirs.
                EXPECT_EQ(control->ContentWidth(id), plain[static_cast<size_t>(id)] + (id == imageColumn ? 17 : 0))
                    << "column " << id;
                // The best fit also covers the header, so a caption wider than the cells decides
                // the width.
                EXPECT_EQ(grid->ColumnById(id)->BestFitWidth(),
                          std::max(control->ContentWidth(id), control->header()->sectionSizeHint(id)))
                    << "column " << id;
            }
        }
    }
}

TEST_F(GridViewTest, GroupRowIsNeverASelectedRow)
{
    auto grid = MakeGrid();
    grid->GroupByColumn(3);
    grid->ExpandAllGroups();
    const QModelIndex group = grid->View()->index(0, 0);
    ASSERT_TRUE(grid->View()->IsGroupRow(group));
    grid->Grid()->setCurrentIndex(group);
    // Selects the group row through the selection model directly, to show that the grid's own
    // counts leave it out even then.
    grid->Grid()->selectionModel()->select(group, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->SelectedRowCount(), 0);
    EXPECT_EQ(grid->GetSelectedRecordIndex(), -1);
    // Starts with an entry in it to show that the call empties the list when it finds no data row.
    std::vector<int> records{7};
    EXPECT_FALSE(grid->GetSelectedRecordIndexes(records));
    EXPECT_TRUE(records.empty());

    const QModelIndex data = grid->View()->index(0, 0, group);
    // Select without Clear keeps the group row selected, so two rows are now selected and only one
    // of them is a record.
    grid->Grid()->selectionModel()->select(data, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid->SelectedRowCount(), 1);
    EXPECT_TRUE(grid->GetSelectedRecordIndexes(records));
    EXPECT_EQ(records, std::vector<int>{grid->View()->RecordIndexOf(data)});
    // Two rows selected (one a group row): no single selected record.
    EXPECT_EQ(grid->GetSelectedRecordIndex(), -1);
}

TEST_F(GridViewTest, DatesSortAndGroupAsDatesAndShowInTheUserFormat)
{
    auto grid = MakeGrid();
    const QStringList byDate{DateTimeToStr(EncodeDate(2023, 3, 20)), DateTimeToStr(EncodeDate(2023, 12, 15)),
                             DateTimeToStr(EncodeDate(2024, 1, 2))};
    // In a day-first format text order would put 02/01/2024 before 20/03/2023; dates compared as
    // dates put March 2023 first.
    grid->SetSortOrder(2, soAscending);
    EXPECT_EQ(grid->ColumnTexts(2), byDate);
    grid->SetSortOrder(2, soDescending);
    EXPECT_EQ(grid->ColumnTexts(2), (QStringList{byDate[2], byDate[1], byDate[0]}));

    // Two times of one day make one group.
    grid->AddRow(QStringLiteral("d"), 3, THxGridView::DateTimeToVariant(EncodeDate(2024, 1, 2) + EncodeTime(9, 30, 0, 0)),
                 QStringLiteral("z"));
    grid->GroupByColumn(2);
    // Four rows fall into three days. The column is still sorted in descending order, so the group
    // of 2 January 2024, with its two rows, comes first.
    EXPECT_EQ(grid->View()->rowCount(), 3);
    const QModelIndex first = grid->View()->index(0, 0);
    EXPECT_EQ(grid->View()->rowCount(first), 2);
    // The caption shows the day without a time, as the group can hold several times of that day.
    EXPECT_EQ(grid->View()->data(first, Qt::DisplayRole).toString(),
              QStringLiteral("Date : ") + DateToStr(EncodeDate(2024, 1, 2)));
    EXPECT_TRUE(grid->View()->data(first, Qt::FontRole).value<QFont>().bold());

    // A zero date is an empty cell.
    EXPECT_TRUE(THxGridView::DateTimeToVariant(0).isNull());
}

TEST_F(GridViewTest, NumbersSortAsNumbersAndTextsWithoutCase)
{
    auto grid = MakeGrid();
    // The capital B and the count of 100 are there for the two orders checked below; this row has
    // no date.
    grid->AddRow(QStringLiteral("B2"), 100, QVariant(), QStringLiteral("x"));
    grid->SetSortOrder(1, soAscending);
    // As text the order would be 1, 10, 100, 2.
    EXPECT_EQ(grid->ColumnTexts(1), (QStringList{"1", "2", "10", "100"}));
    // Takes the sort off the counts first, so that the names alone decide the next order.
    grid->SetSortOrder(1, soNone);
    grid->SetSortOrder(0, soAscending);
    // Compared by character code, B2 would come before a.
    EXPECT_EQ(grid->ColumnTexts(0), (QStringList{"a", "b", "B2", "c"}));
    EXPECT_EQ(grid->View()->data(grid->View()->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignCenter);
}

TEST_F(GridViewTest, SecondGroupedColumnReplacesTheFirstOnlyInSingleGroupLists)
{
    for (const bool single : {true, false}) {
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeGrid();
        // Must be set before grouping, as it decides what the second GroupByColumn does with the
        // first grouped column.
        grid->SingleGroup = single;
        grid->GroupByColumn(3);
        grid->GroupByColumn(0);
        const auto grouped = grid->View()->GroupedColumns();
        if (single) {
            ASSERT_EQ(grouped.size(), 1u);
            EXPECT_EQ(grouped[0]->Tag, 0);
            // The replaced column comes back into view and its GroupIndex returns to -1, the value
            // for a column that is not grouped.
            EXPECT_TRUE(grid->ColumnById(3)->Visible());
            EXPECT_EQ(grid->ColumnById(3)->GroupIndex, -1);
        } else {
            ASSERT_EQ(grouped.size(), 2u);
            EXPECT_FALSE(grid->ColumnById(3)->Visible());
            // Nested: kind x holds names b and c.
            const QModelIndex kindX = grid->View()->index(0, 0);
            // Column 3 was grouped first and forms the outer level, so the two children counted
            // here are name groups and not data rows.
            EXPECT_EQ(grid->View()->rowCount(kindX), 2);
        }
        // Grouping opens every group.
        for (const QModelIndex& group : grid->View()->GroupRows())
            EXPECT_TRUE(grid->Grid()->isExpanded(group)) << single;
    }
}

TEST_F(GridViewTest, FilterKeepsMatchingRowsUntilCleared)
{
    auto grid = MakeGrid();
    // Filter values are texts as displayed, and filters on different columns must both match: kind
    // x leaves b and c, and the date then leaves c alone.
    grid->ColumnById(3)->FilterValues = QSet<QString>{QStringLiteral("x")};
    grid->ColumnById(2)->FilterValues = QSet<QString>{DateToStr(EncodeDate(2023, 3, 20))};
    // Setting FilterValues directly does not rebuild the rows; the view has to be told.
    grid->View()->Changed();
    EXPECT_EQ(grid->ColumnTexts(0), QStringList{"c"});
    // Record 0 is b, which the date filter hides. A hidden record keeps its number but has no row,
    // hence the invalid index.
    EXPECT_FALSE(grid->View()->IndexOfRecord(0).isValid());
    grid->ClearFilter();
    EXPECT_EQ(grid->ColumnTexts(0).size(), 3);
}

TEST_F(GridViewTest, ColumnIdsArePositionsAtAddingAndUnknownIdsRaise)
{
    auto grid = MakeGrid();
    // The ids now stand in the order 1, 2, 3, 0, so id 0 is at position 3 and id 1 at position 0.
    grid->MoveColumn(0, 3);
    EXPECT_EQ(grid->ColumnIndexOf(0), 3);
    EXPECT_EQ(grid->ColumnIndexOf(1), 0);
    EXPECT_EQ(grid->ColumnById(2)->Tag, 2);
    EXPECT_THROW(grid->ColumnIndexOf(4), Exception);
    // Clearing restarts the numbering, so the next column added gets id 0 again.
    grid->ClearColumns();
    EXPECT_EQ(grid->AddColumn(QStringLiteral("x"))->Tag, 0);
    EXPECT_EQ(grid->ColumnIndexOf(0), 0);
}

} // namespace

namespace {

// Saves the picture when HX_GRID_SHOTS names a folder (for looking at it).
void KeepShot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("HX_GRID_SHOTS");
    // The result of the save is not checked, so a folder that cannot be written to does not fail
    // the test.
    if (!folder.isEmpty())
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

TEST_F(GridViewTest, RowImagesAreDrawnInTheImageColumnOfRowsThatHaveOne)
{
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QList<QImage> images{red};
    for (const int imageColumn : {0, 1}) {
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeGrid();
        grid->SetImages(&images);
        grid->ImageColumn = imageColumn;
        grid->SetSortOrder(0, soAscending);
        m_owner->resize(520, 160);
        m_owner->show();
        // Widens the image column to its contents, so that the sampled point falls inside the
        // cell.
        grid->ApplyBestFit();
        QApplication::processEvents();
        const QImage shot = grid->Grid()->viewport()->grab().toImage();
        KeepShot(grid->Grid()->grab().toImage(), QStringLiteral("grid-images-column%1").arg(imageColumn));
        // Cells are addressed by the model's column, while the header knows which one stands at a
        // position; the two agree only until a column is moved.
        const int logical = grid->Grid()->header()->logicalIndex(imageColumn);
        for (int row = 0; row < grid->View()->rowCount(); ++row) {
            const QModelIndex cell = grid->View()->index(row, logical);
            const QRect rect = grid->Grid()->visualRect(cell);
            // The rows are sorted, so the row number has to be turned back into a record index
            // before asking for its image.
            const bool hasImage = grid->GetRecordImageIndex(grid->View()->RecordIndexOf(cell)) >= 0;
            // Eight pixels in from the cell's corner is about the middle of a 16-pixel image. The
            // comparison below works both ways: red where there is an image, and no red where
            // there is none.
            const QColor pixel = shot.pixelColor(rect.left() + 8, rect.top() + 8);
            EXPECT_EQ(pixel == QColor(Qt::red), hasImage) << "column " << imageColumn << " row " << row;
        }
    }
}

// Grouping leaves the groups open, which the second height depends on: a row inside a closed group
// has no rectangle to measure. The widget must also be shown and its events processed first.
TEST_F(GridViewTest, GroupRowsAreTallerThanDataRows)
{
    auto grid = MakeGrid();
    grid->GroupByColumn(3);
    m_owner->resize(520, 200);
    m_owner->show();
    grid->ApplyBestFit();
    QApplication::processEvents();
    KeepShot(grid->Grid()->grab().toImage(), QStringLiteral("grid-grouped"));
    const QModelIndex group = grid->View()->index(0, 0);
    EXPECT_EQ(grid->Grid()->visualRect(group).height(), 32);
    EXPECT_EQ(grid->Grid()->visualRect(grid->View()->index(0, 0, group)).height(), 19);
}

} // namespace

// The view spans only the first column's cell over a group row: grouped by the
// first column, which hides it, the caption moves to the first column shown.
TEST_F(GridViewTest, GroupRowsShowTheirCaptionWhateverColumnIsGrouped)
{
    for (int groupedId : {0, 3}) {
        SCOPED_TRACE(groupedId);
        auto grid = MakeGrid();
        grid->GroupByColumn(groupedId);
        const QModelIndex group = grid->View()->index(0, 0);
        ASSERT_TRUE(grid->View()->IsGroupRow(group));
        const int captionColumn = grid->View()->GroupCaptionColumn();
        EXPECT_FALSE(grid->Grid()->isColumnHidden(captionColumn));
        // Grouping by column 0 hides it and leaves 1 as the first shown; grouping by 3 leaves 0 in
        // place.
        EXPECT_EQ(captionColumn, groupedId == 0 ? 1 : 0);
        EXPECT_EQ(grid->Grid()->isFirstColumnSpanned(group.row(), group.parent()), groupedId != 0);
        const QString caption = grid->View()->index(0, captionColumn).data().toString();
        EXPECT_TRUE(caption.contains(QStringLiteral(" : "))) << caption.toStdString();
        // The other cells of the group row must hold no text, or they would draw over or beside
        // the caption.
        for (int column = 0; column < grid->View()->columnCount(); ++column)
            if (column != captionColumn)
                EXPECT_FALSE(grid->View()->index(0, column).data().isValid()) << column;
    }
}

// A group row the view does not span still shows its caption whole, over
// the row's empty cells, rather than cut at its first shown column's edge.
TEST_F(GridViewTest, AnUnspannedGroupRowsCaptionRunsOverItsRow)
{
    auto grid = MakeGrid();
    grid->GroupByColumn(0);
    m_owner->resize(520, 200);
    m_owner->show();
    // Forty pixels is narrower than the caption, so text drawn inside its own cell alone would be
    // cut.
    grid->Grid()->setColumnWidth(1, 40);
    QApplication::processEvents();
    const QModelIndex group = grid->View()->index(0, 0);
    ASSERT_FALSE(grid->Grid()->isFirstColumnSpanned(group.row(), group.parent()));
    const QRect cell = grid->Grid()->visualRect(grid->View()->index(0, 1));
    const QImage shot = grid->Grid()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    KeepShot(shot, QStringLiteral("grid-grouped-by-first"));
    const QString caption = grid->View()->index(0, 1).data().toString();
    // Measured in the bold font, since group rows are drawn bold; the normal font could give a
    // smaller width.
    const int captionWidth = QFontMetrics(grid->BoldFont()).horizontalAdvance(caption);
    ASSERT_GT(captionWidth, cell.width()) << "the caption must not fit its cell for the test to tell";
    // Ink of the caption's text past the cell's right edge.
    int rightmostInk = -1;
    // Looks only to the right of the cell and takes dark pixels as ink, so the light background
    // does not count. If there are none the result stays -1 and the first check below fails.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.right() + 1; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100)
                rightmostInk = std::max(rightmostInk, x);
    EXPECT_GT(rightmostInk, cell.right() + 8);
    // The upper limit allows for a small margin around the text. With a cell from 0 to 39 and a
    // caption 100 wide, the last ink must lie beyond 47 and before 112.
    EXPECT_LT(rightmostInk, cell.left() + captionWidth + 12);
}

namespace {

// The tree view draws the expand arrows in one column: the first one by
// position unless told otherwise. A list grouped by a column that sits first
// (the history list, grouped by its first column) hides that column, and its
// groups could then neither be seen to open nor be opened by a click.
TEST_F(GridViewTest, ExpandArrowsSitInTheFirstColumnShown)
{
    // In the last case the order becomes 2, 0, 1, 3; grouping hides 2, so the arrows belong in
    // column 0.
    const struct {
        const char* Name;
        int GroupedId;
        int MovedId; // moved to the front before grouping; -1 none
        int ArrowsColumn;
    } cases[] = {
        {"grouped by the first column", 0, -1, 1},
        {"grouped by another column", 3, -1, 0},
        {"grouped by a column moved to the front", 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto grid = MakeGrid();
        if (c.MovedId >= 0)
            grid->MoveColumn(c.MovedId, 0);
        grid->GroupByColumn(c.GroupedId);
        const QHeaderView* header = grid->Grid()->header();
        const int position = grid->Grid()->treePosition();
        // A negative tree position makes Qt follow the section at the first position, so the
        // actual column is looked up in the header; otherwise the position is already a column
        // index.
        const int arrows = position < 0 ? header->logicalIndex(0) : position;
        EXPECT_FALSE(header->isSectionHidden(arrows));
        EXPECT_EQ(arrows, c.ArrowsColumn);
    }
}

} // namespace

namespace {

// Columns narrower than their texts widen to them, at once on a grid on
// screen, and on a hidden one when it first shows; a column the user made
// wider keeps its width.
TEST_F(GridViewTest, WideningToTheTextsWaitsForAHiddenGridToShow)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        m_owner = std::make_unique<QWidget>();
        auto grid = MakeGrid();
        m_owner->resize(520, 160);
        if (shown)
            m_owner->show();
        const int narrow = grid->Grid()->header()->minimumSectionSize();
        // The test needs a text wider than the minimum width, or there would be nothing to widen.
        ASSERT_GT(grid->View()->Column(0)->BestFitWidth(), narrow);
        // Forty pixels over the best fit stands for a width chosen by the user, which widening
        // must not reduce.
        const int wide = grid->View()->Column(1)->BestFitWidth() + 40;
        grid->Grid()->setColumnWidth(0, narrow);
        grid->Grid()->setColumnWidth(1, wide);
        grid->WidenToBestFit();
        // At this point only the grid on screen has been widened; the hidden one still has its
        // narrow column.
        EXPECT_EQ(grid->Grid()->columnWidth(0) > narrow, shown);
        m_owner->show();
        QApplication::processEvents();
        EXPECT_EQ(grid->Grid()->columnWidth(0), grid->View()->Column(0)->BestFitWidth());
        EXPECT_EQ(grid->Grid()->columnWidth(1), wide);
        // Once: a later show leaves a width the user narrowed.
        grid->Grid()->setColumnWidth(0, narrow);
        // Hiding and showing again gives the grid a second show, on which the pending widening
        // must not run again.
        m_owner->hide();
        m_owner->show();
        QApplication::processEvents();
        EXPECT_EQ(grid->Grid()->columnWidth(0), narrow);
    }
}

} // namespace
