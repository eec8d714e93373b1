/*
 * Tests the sparse stores that hold a sheet's values, formats, styles, formulas, conditions and
 * merged ranges by cell. Most tests change a store and compare it with something simpler: a plain
 * list of the cells held, a chained map written out by hand, or single look-ups. The main themes
 * are the cached extent, who frees an item, the iteration order and the lock held while iterating.
 * Ownership is checked through static counters of living objects, so a test that uses one has to
 * leave it at zero for the next.
 */
#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/storage/ssConditioningList.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "support/containers/ChainOrderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace {

// A host cell information that counts how many of its kind are alive.
class CountedInfo : public PlainCellInfo {
public:
    explicit CountedInfo(int tag = 0) : tag(tag) { ++alive; }
    ~CountedInfo() override { --alive; }
    // The flag is ignored. Copies made by a store's Assign count as alive too, so a copy that is
    // not freed shows up in the counter.
    TssCustomCellInfo* Clone(bool) const override { return new CountedInfo(tag); }

    int tag;
    static inline int alive = 0;
};

// Distinct formats of one workbook, for the stores that only point at them.
TNumberFormat* SomeFormat(int i)
{
    // Static, so the formats outlive every store that points at them; a workbook local to one test
    // would leave the pointers in this list dangling for the next.
    static TestWorkbook book;
    static std::vector<TNumberFormat*> formats;
    // Formats are registered on demand and kept by index. Asking for index 2 first registers
    // "0.0", "0.00" and "0.000", and later calls with the same index return the same pointer.
    while (int(formats.size()) <= i) {
        const QString code = QStringLiteral("0.") + QString(qsizetype(formats.size() + 1), QLatin1Char('0'));
        formats.push_back(book.workbook.NumberFormatter().RegisterFormat(code));
    }
    return formats[size_t(i)];
}

// Gives the packed keys in the order the store visits them. The store is locked between
// BeginIterate and EndIterate, so it has to be released here before the caller can change it
// again.
std::vector<uint32_t> IterationOrder(TssCustomCellInfoStorage& store)
{
    std::vector<uint32_t> order;
    store.BeginIterate();
    TssPoint p;
    TssCustomCellInfo* info;
    while (store.HasNext(p, info))
        order.push_back(p.Value);
    store.EndIterate();
    return order;
}

// The map's documented behaviour, written plainly: chains with head
// insertion, load factor 1, growth that moves runs of one hash to the tail.
class ReferenceMap {
public:
    void Store(uint32_t key)
    {
        // Growth comes before the look-up, so storing a key that is already there still enlarges a
        // full table.
        Grow();
        auto& chain = buckets[Hash(key) % buckets.size()];
        if (std::find(chain.begin(), chain.end(), key) == chain.end()) {
            chain.push_front(key);
            ++count;
        }
    }
    // Buckets are read from the first to the last and each chain from its head, which is the order
    // the real store must show.
    std::vector<uint32_t> Order() const
    {
        std::vector<uint32_t> order;
        for (const auto& chain : buckets)
            order.insert(order.end(), chain.begin(), chain.end());
        return order;
    }
    std::vector<std::list<uint32_t>> buckets = std::vector<std::list<uint32_t>>(127);
    size_t count = 0;

private:
    // The low 12 bits hold the column and the rest the row. Cell (84, 1) gives 84 + 83 = 167 and
    // (1, 2) gives 1 + 166 = 167, so the two collide at every table size.
    static uint32_t Hash(uint32_t key) { return (key & 0xFFF) + (key >> 12) * 83; }
    void Grow()
    {
        static const size_t sizes[] = {127, 251, 509, 1021, 2039, 4093, 8191};
        // With load factor 1, a table of 127 buckets takes 127 entries and grows on the store
        // after that.
        if (count < buckets.size())
            return;
        // Picks the first size above the present one, so 127 is followed by 251. At 8191 buckets
        // there is no next size, so a test must stay below that many entries.
        const size_t next = *std::upper_bound(std::begin(sizes), std::end(sizes), buckets.size());
        std::vector<std::list<uint32_t>> grown(next);
        for (const auto& chain : buckets) {
            for (auto it = chain.begin(); it != chain.end();) {
                const uint32_t h = Hash(*it);
                auto runEnd = it;
                // Neighbours with one hash move as a block and keep their order inside it, while
                // the blocks themselves go to the tail of the new chain. Moving keys one by one to
                // the head would give another order.
                while (runEnd != chain.end() && Hash(*runEnd) == h)
                    ++runEnd;
                grown[h % next].insert(grown[h % next].end(), it, runEnd);
                it = runEnd;
            }
        }
        buckets = std::move(grown);
    }
};

} // namespace

TEST(TssPointStorage, NewStoreNeedsNoScan)
{
    TssNumberFormatStorage store(7);
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_TRUE(store.ExtentValid());
    EXPECT_EQ(store.GetMaxCol(), 0);
    EXPECT_EQ(store.GetMaxRow(), 0);
    EXPECT_EQ(store.GetGrowthLevel(), 7);
    EXPECT_FALSE(store.OwnsItems());
}

TEST(TssPointStorage, CachedExtents)
{
    TssNumberFormatStorage store(7);
    store.SetNumberFormat(5, 10, SomeFormat(0));
    // Removing the only entry empties the highest column and row, so the extent becomes unknown.
    // The next GetMaxRow scans, finds nothing and makes it valid again with zeros.
    store.SetNumberFormat(5, 10, nullptr);
    EXPECT_FALSE(store.ExtentValid());
    EXPECT_EQ(store.GetMaxRow(), 0);
    EXPECT_EQ(store.GetMaxCol(), 0);
    EXPECT_TRUE(store.ExtentValid());

    store.SetNumberFormat(3, 3, SomeFormat(0));
    store.SetNumberFormat(7, 9, SomeFormat(1));
    // Cell (3, 3) lies inside the extent set by (7, 9), so its removal costs no scan.
    store.SetNumberFormat(3, 3, nullptr);
    EXPECT_TRUE(store.ExtentValid());
    EXPECT_EQ(store.GetMaxCol(), 7);
    EXPECT_EQ(store.GetMaxRow(), 9);

    store.SetNumberFormat(2, 30, SomeFormat(0));
    // Column 7 loses its last entry although row 30 stays the highest row. Only one of the two
    // bounds changes, yet both must come out right.
    store.SetNumberFormat(7, 9, nullptr);
    EXPECT_EQ(store.GetMaxCol(), 2);
    EXPECT_EQ(store.GetMaxRow(), 30);
}

// The extent is only lost when the highest column or row loses its last
// entry; what does not remove an entry, or leaves one behind on that line,
// keeps it without a scan.
TEST(TssPointStorage, ExtentIsKeptUntilTheOutermostLineEmpties)
{
    // One store or removal, with what the store should know right after it. Validity is checked at
    // each step because asking for the maximum would itself trigger the scan.
    struct Step {
        int col;
        int row;
        bool store;        // false: remove
        bool valid;        // extent still known afterwards, without a scan
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int maxCol;
        int maxRow;
    };
    // In the case that replaces an entry, (3, 3) is stored twice and removed once. Column 3 must
    // then count as empty: counted twice, it would seem to hold an entry still, and the maximum
    // column would stay 3 instead of falling to 1. In the last case (2, 2) must not make a lost
    // extent valid, since the store can't yet know whether something lies further out.
    const Case cases[] = {
        {"removing an absent entry on the highest row", {{2, 5, true, true}, {3, 5, false, true}}, 2, 5},
        {"removing an absent entry beyond the extent", {{2, 5, true, true}, {9, 9, false, true}}, 2, 5},
        {"removing from an empty store", {{4, 4, false, true}}, 0, 0},
        {"one of two entries on the highest row", {{1, 7, true, true}, {4, 7, true, true}, {1, 7, false, true}}, 4, 7},
        {"both entries of the highest row", {{1, 7, true, true}, {4, 7, true, true}, {2, 3, true, true},
                                              {1, 7, false, true}, {4, 7, false, false}}, 2, 3},
        {"the only entry of the highest column", {{6, 1, true, true}, {2, 8, true, true}, {6, 1, false, false}}, 2, 8},
        {"replacing an entry counts it once", {{3, 3, true, true}, {3, 3, true, true}, {1, 3, true, true},
                                                {3, 3, false, false}}, 1, 3},
        {"a lost extent is not raised by storing", {{5, 5, true, true}, {5, 5, false, false},
                                                     {2, 2, true, false}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssNumberFormatStorage store(7);
        int i = 0;
        for (const Step& step : c.steps) {
            // Formats rotate through eight, so a replacement normally brings a different pointer;
            // null means removal.
            store.SetNumberFormat(step.col, step.row, step.store ? SomeFormat(i++ % 8) : nullptr);
            EXPECT_EQ(store.ExtentValid(), step.valid) << "after (" << step.col << ", " << step.row << ")";
        }
        // These calls may scan, which is why they come after the steps and why the extent must be
        // valid afterwards in every case.
        EXPECT_EQ(store.GetMaxCol(), c.maxCol);
        EXPECT_EQ(store.GetMaxRow(), c.maxRow);
        EXPECT_TRUE(store.ExtentValid());
    }
}

// A long run of stores and removals, the extent compared after each with
// the one of the entries actually held; the counts of the highest lines
// survive rescans, moves and clears.
TEST(TssPointStorage, IncrementalExtentMatchesTheEntries)
{
    TssCustomCellInfoStorage store(7);
    // The cells that should be occupied, each listed once. The expected bounds are computed from
    // this list alone, independently of the store's own counts.
    std::vector<std::pair<int, int>> held;
    auto expected = [&](bool cols) {
        int max = 0;
        for (const auto& [col, row] : held)
            max = std::max(max, cols ? col : row);
        return max;
    };
    // A fixed seed makes each run identical, so a reported step number can be reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        // Unsigned arithmetic wraps by design. The upper half is used because the low bits of such
        // a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int i = 0; i < 3000; ++i) {
        // Six columns by nine rows make only 54 cells, so replacements, moves onto taken cells and
        // emptied outer lines all come up often.
        const int col = 1 + next(6);
        const int row = 1 + next(9);
        const auto cell = std::make_pair(col, row);
        auto forget = [&held](std::pair<int, int> p) { held.erase(std::remove(held.begin(), held.end(), p), held.end()); };
        auto keep = [&held, &forget](std::pair<int, int> p) {
            forget(p);
            held.push_back(p);
        };
        const int action = next(10);
        // Half of the steps store, four in ten remove and one in ten moves. Removals often hit
        // empty cells, which must change nothing.
        if (action < 5) {
            store.SetCellInfo(col, row, new CountedInfo());
            keep(cell);
        } else if (action < 9) {
            store.SetCellInfo(col, row, nullptr);
            forget(cell);
        } else if (!held.empty()) {
            const auto from = held[size_t(next(int(held.size())))];
            // A move onto itself is left out here; MoveKeepsTheItem covers it.
            if (from != cell) {
                store.Move(ssPoint(from.first, from.second), ssPoint(col, row));
                forget(from);
                keep(cell);
            }
        }
        // The bounds never fall short of an entry (a range walk skips what
        // lies beyond them), and a scan makes them tight again.
        ASSERT_GE(store.ColumnBound(), expected(true)) << "step " << i;
        ASSERT_GE(store.RowBound(), expected(false)) << "step " << i;
        // Columns 0 and 7 never hold an entry, so they check the answer on both sides of the used
        // columns. The largest row held is sought, with -1 for an empty column.
        for (int c = 0; c <= 7; ++c) {
            int lowest = -1;
            for (const auto& [col, row] : held)
                if (col == c)
                    lowest = std::max(lowest, row);
            ASSERT_GE(store.RowBoundInColumns(c, c), lowest) << "step " << i << " column " << c;
        }
        if (i % 7 == 0) {   // not every time: a rescan would hide a wrong count
            ASSERT_EQ(store.GetMaxCol(), expected(true)) << "step " << i;
            ASSERT_EQ(store.GetMaxRow(), expected(false)) << "step " << i;
            ASSERT_EQ(store.ColumnBound(), expected(true)) << "step " << i;
            ASSERT_EQ(store.RowBound(), expected(false)) << "step " << i;
        }
        // Clearing halfway checks that the counts restart from nothing; anything left over would
        // distort the 1499 steps that follow.
        if (i == 1500) {
            store.Clear();
            held.clear();
        }
    }
    ASSERT_EQ(store.GetCount(), int(held.size()));
    store.Clear();
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, ChangesRefusedDuringIteration)
{
    TssCustomCellInfoStorage store(7);
    store.SetCellInfo(1, 1, new CountedInfo());
    // The test keeps ownership: a refused store must not take or free the object, or the release
    // further down would free it a second time.
    auto refused = std::make_unique<CountedInfo>();
    store.BeginIterate();
    // The message is checked as well as the type, hence try and catch instead of EXPECT_THROW.
    // FAIL ends the test if nothing is thrown.
    try {
        store.SetCellInfo(2, 2, refused.get());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "THashPointMap.SetItem: Storage locked for iteration");
    }
    try {
        store.Clear();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssCustomCellInfoStorage.Clear: Storage locked from iteration");
    }
    try {
        store.BeginIterate();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "THashPointMap.BeginIterate: already locked");
    }
    // Removing an existing entry and moving one are refused as well, since both would alter the
    // chains being walked.
    EXPECT_THROW(store.SetCellInfo(1, 1, nullptr), Exception);
    EXPECT_THROW(store.Move(ssPoint(1, 1), ssPoint(3, 3)), Exception);
    store.EndIterate();
    // After the lock is lifted the entry is still there and alone, so none of the refused calls
    // left a partial change.
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_NE(store.GetCellInfo(1, 1), nullptr);
    TssPoint p;
    TssCustomCellInfo* info;
    try {
        store.HasNext(p, info);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "THashPointMap.HasNext: not locked");
    }
    // A stale extent is rescanned by iterating, which a running visit refuses.
    store.SetCellInfo(1, 1, nullptr);
    store.BeginIterate();
    EXPECT_THROW(store.GetMaxRow(), Exception);
    store.EndIterate();
    EXPECT_EQ(store.GetMaxRow(), 0);
    // The store is empty by now, so this is the last living object.
    refused.reset();
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, OwningAndSharingStores)
{
    {
        TssCustomCellInfoStorage store(7);
        EXPECT_TRUE(store.OwnsItems());
        auto* first = new CountedInfo(1);
        // From here on the store frees the object, and the test must not delete it.
        store.SetCellInfo(2, 2, first);
        store.SetCellInfo(2, 2, first);   // the same object: nothing freed
        EXPECT_EQ(CountedInfo::alive, 1);
        store.SetCellInfo(2, 2, new CountedInfo(2));   // the old one is freed
        EXPECT_EQ(CountedInfo::alive, 1);
        EXPECT_EQ(static_cast<CountedInfo*>(store.GetCellInfo(2, 2))->tag, 2);
        store.SetCellInfo(3, 3, new CountedInfo(3));
        store.SetCellInfo(3, 3, nullptr);
        EXPECT_EQ(CountedInfo::alive, 1);
        store.SetCellInfo(4, 4, new CountedInfo(4));
    }
    EXPECT_EQ(CountedInfo::alive, 0);   // destruction frees what is left

    // Number formats belong to the workbook, so this store holds bare pointers: replacing one
    // frees nothing, and the old format remains usable.
    TssNumberFormatStorage shared(7);
    shared.SetNumberFormat(1, 1, SomeFormat(0));
    shared.SetNumberFormat(1, 1, SomeFormat(1));
    EXPECT_EQ(shared.GetNumberFormat(1, 1), SomeFormat(1));
    EXPECT_EQ(shared.GetNumberFormat(2, 1), nullptr);
    // Off the grid: nothing is there, and nothing can be put there.
    EXPECT_EQ(shared.GetNumberFormat(4096, 1), nullptr);
    EXPECT_EQ(shared.GetNumberFormat(-1, 1), nullptr);
    // Reading off the grid answers null, but storing there throws, so an entry can't vanish
    // unnoticed. The count stays at 1.
    EXPECT_THROW(shared.SetNumberFormat(1, 1048576, SomeFormat(0)), EArgumentOutOfRangeException);
    EXPECT_EQ(shared.GetCount(), 1);
}

TEST(TssPointStorage, MoveKeepsTheItem)
{
    TssCustomCellInfoStorage store(7);
    auto* info = new CountedInfo(7);
    store.SetCellInfo(1, 1, info);
    store.SetCellInfo(1, 5, new CountedInfo(8));
    store.Move(ssPoint(1, 1), ssPoint(1, 5));   // the item at the target is freed
    // The very same object has to arrive, not a clone of it, so the pointers are compared.
    EXPECT_EQ(store.GetCellInfo(1, 5), info);
    EXPECT_EQ(store.GetCellInfo(1, 1), nullptr);
    EXPECT_EQ(CountedInfo::alive, 1);
    EXPECT_FALSE(store.Moving());
    // Freeing the item at the target before the move would destroy the item itself here, since
    // source and target are one cell.
    store.Move(ssPoint(1, 5), ssPoint(1, 5));
    EXPECT_EQ(store.GetCellInfo(1, 5), info);
    store.Move(ssPoint(2, 2), ssPoint(1, 5));   // nothing at the source empties the target
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, GrowthAndIterationOrder)
{
    TssCustomCellInfoStorage store(7);
    ReferenceMap model;
    // Same-hash keys ((84, 1) and (1, 2) both hash to 167) and keys 127 apart
    // share chains, so runs and chain order both matter.
    std::vector<TssPoint> points = {ssPoint(84, 1), ssPoint(1, 2), ssPoint(1, 1), ssPoint(128, 1)};
    // Fills up to exactly 127 entries with 123 cells in rows 3, 10, 17 and 24, none of which
    // repeats the four above.
    for (int i = 0; points.size() < 127; ++i)
        points.push_back(ssPoint(1 + i % 40, 3 + i / 40 * 7));
    for (const TssPoint& p : points) {
        store.SetItemAt(p, new CountedInfo());
        model.Store(p.Value);
    }
    EXPECT_EQ(store.GetCount(), 127);
    // The table is full but has not grown yet: 127 entries in 127 buckets is still within the load
    // factor.
    EXPECT_EQ(store.GetMap().Capacity(), 127u);
    EXPECT_EQ(IterationOrder(store), model.Order());

    store.SetItemAt(ssPoint(1, 1), new CountedInfo());   // an existing key also grows
    model.Store(ssPoint(1, 1).Value);
    EXPECT_EQ(store.GetMap().Capacity(), 251u);
    EXPECT_EQ(store.GetGrowthLevel(), 8);
    EXPECT_EQ(IterationOrder(store), model.Order());

    // The column repeats after 300 steps and the row after 700, so the pair repeats only after
    // 2100 and these 900 cells all differ. That drives the table through further sizes.
    for (int i = 0; i < 900; ++i) {
        const TssPoint p = ssPoint(1 + (i * 37) % 300, 1 + (i * 53) % 700);
        store.SetItemAt(p, new CountedInfo());
        model.Store(p.Value);
    }
    EXPECT_EQ(IterationOrder(store), model.Order());
    EXPECT_EQ(store.GetMap().Capacity(), model.buckets.size());

    TssCustomCellInfoStorage copy(7);
    // The copy takes over the source's growth level, even though it was created at level 7.
    copy.Assign(store);
    EXPECT_EQ(copy.GetCount(), store.GetCount());
    EXPECT_EQ(copy.GetGrowthLevel(), store.GetGrowthLevel());
    // Clear without an argument keeps the size reached, while Clear(7) goes back to the level
    // given.
    store.Clear();
    EXPECT_EQ(store.GetGrowthLevel(), copy.GetGrowthLevel());
    copy.Clear(7);
    EXPECT_EQ(copy.GetGrowthLevel(), 7);
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, NoGrowthPastLevel18)
{
    TssNumberFormatStorage store(18);
    EXPECT_EQ(store.GetMap().Capacity(), 262139u);
    // The table gets 500 entries more than it has buckets, in columns 1 to 4095 and rows 1 to 65.
    // From this level on chains may exceed the load factor, and the capacity stays as it is.
    for (int i = 0; i < 262139 + 500; ++i)
        store.SetNumberFormat(1 + i % 4095, 1 + i / 4095, SomeFormat(0));
    EXPECT_EQ(store.GetGrowthLevel(), 18);
    EXPECT_EQ(store.GetCount(), 262139 + 500);
    EXPECT_EQ(store.GetNumberFormat(1, 1), SomeFormat(0));
}

TEST(TssValueStorage, ValuesLiveInTheStore)
{
    TssValueStorage store(7);
    store.SetValue(2, 3, TssValue::CreateNumber(4.5));
    TssValue* stored = store.GetValue(2, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(store.GetValue(2 + 4096, 2), nullptr);   // would wrap onto (2, 3) if packed blindly
    EXPECT_EQ(stored->AsNumber(), 4.5);
    // The argument refers to the value already in the cell. Emptying the cell before taking over
    // the argument would lose the number, so the address must stay the same too.
    store.SetValue(2, 3, std::move(*stored));   // the stored value itself: nothing happens
    EXPECT_EQ(store.GetValue(2, 3), stored);
    store.SetValue(2, 3, TssValue::CreateString("text"));
    EXPECT_EQ(store.GetValue(2, 3)->GetText(), "text");
    TssValue moved;
    moved.SetError(errNA);
    store.SetValue(4, 4, std::move(moved));
    EXPECT_TRUE(store.GetValue(4, 4)->IsNA());
    // The store takes over the contents and leaves the source empty.
    EXPECT_TRUE(moved.IsEmpty());

    TssValueStorage copy(9);
    copy.Assign(store);
    // Changing the source after Assign shows that the copy holds text of its own. Its growth level
    // drops from 9 to the source's 7.
    store.GetValue(2, 3)->SetString("changed");
    EXPECT_EQ(copy.GetValue(2, 3)->GetText(), "text");
    EXPECT_EQ(copy.GetGrowthLevel(), 7);

    copy.Move(ssPoint(2, 3), ssPoint(9, 9));
    EXPECT_EQ(copy.GetValue(9, 9)->GetText(), "text");
    EXPECT_EQ(copy.GetValue(2, 3), nullptr);
    copy.SetValue(9, 9, nullptr);
    // Of the two values copied, only the error at (4, 4) is left.
    EXPECT_EQ(copy.GetCount(), 1);

    store.BeginIterate();
    EXPECT_THROW(store.SetValue(1, 1, TssValue::CreateNumber(1)), Exception);
    store.EndIterate();
    EXPECT_EQ(store.GetValue(1, 1), nullptr);
}

namespace {

class CellStorageTest : public ::testing::Test {
protected:
    // Must be declared before the sheet, whose initializer uses it. Each test gets a new fixture,
    // and so its own workbook and style cache.
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("S"));
};

} // namespace

TEST_F(CellStorageTest, RefusesAMissingSheet)
{
    try {
        // A missing sheet is refused on construction, so the later tests can rely on the storage
        // having one.
        TssCellStorage cells(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssCellStorage.Create: ASheet <> TssSheet");
    }
}

TEST_F(CellStorageTest, DefaultStyleIsNeverStored)
{
    TssCellStorage cells(sheet);
    TssStyleCache& cache = book.workbook.StyleCache();
    TssCellStyleRec* defaultRec = cache.GetDefaultRec();
    TssCellStyleRec look = *defaultRec;
    // The record is copied from the default one, so its reference count has to be cleared or the
    // new look would start with the default's users.
    look.RefCount = 0;
    look.BackgroundColor = 0x00FF00;
    TssCellStyleRec* other = cache.InternStyle(look, nullptr);
    EXPECT_EQ(cells.GetStyleRec(4, 4), defaultRec);
    cells.SetStyleRec(4, 4, other);
    EXPECT_EQ(cells.GetStyleRec(4, 4), other);
    // Setting the default style removes the entry instead of storing a pointer to it. A missing
    // entry already reads as the default, so the count must be 0.
    cells.SetStyleRec(4, 4, defaultRec);
    EXPECT_EQ(cells.Styles().GetCount(), 0);
    EXPECT_EQ(cells.GetStyleRec(4, 4), defaultRec);

    cells.SetStyleRec(1, 2, other);
    cells.BeginIterateStyles();
    TssPoint p;
    TssCellStyleRec* rec;
    ASSERT_TRUE(cells.NextStyle(p, rec));
    EXPECT_EQ(p, ssPoint(1, 2));
    EXPECT_EQ(rec, other);
    EXPECT_FALSE(cells.NextStyle(p, rec));
    cells.EndIterateStyles();

    // The count is taken after the cell holds its reference, so the rise of exactly one belongs to
    // the copied entry.
    const int before = other->RefCount;
    TssStylePtrStorage copy(7);
    copy.Assign(cells.Styles());
    EXPECT_EQ(other->RefCount, before + 1);
}

TEST_F(CellStorageTest, ExtentLeavesOutHyperlinksAndMerges)
{
    TssCellStorage cells(sheet);
    int link = 0;
    // Only the pointer matters. It is the address of a local variable, so the store must neither
    // read through it nor free it on Clear.
    cells.Hyperlinks().SetHyperlink(200, 5000, reinterpret_cast<TssHyperlink*>(&link));
    cells.MergedCells().Add(ssRect(300, 300, 301, 301));
    // The link at (200, 5000) and the merge at column 300 are both far out, yet the extent stays
    // 0.
    EXPECT_EQ(cells.GetMaxCol(), 0);
    EXPECT_EQ(cells.GetMaxRow(), 0);
    cells.Values().SetValue(3, 40, TssValue::CreateNumber(1));
    cells.NumberFormats().SetNumberFormat(12, 2, SomeFormat(0));
    cells.CellInfos().SetCellInfo(5, 41, new CountedInfo());
    // The extent combines several stores: column 12 comes from the number format and row 41 from
    // the cell information, and no single cell has both.
    EXPECT_EQ(cells.GetMaxCol(), 12);
    EXPECT_EQ(cells.GetMaxRow(), 41);
    cells.Clear();
    EXPECT_EQ(cells.GetMaxCol(), 0);
    EXPECT_EQ(cells.Hyperlinks().GetCount(), 0);
    EXPECT_EQ(cells.MergedCells().GetCount(), 0);
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST_F(CellStorageTest, FormulasAreFreedAndCopiedThroughTheirModule)
{
    // This manager records every formula it is told to drop, which shows which were freed and
    // when.
    auto freed = std::make_shared<FreedFormulas>();
    book.workbook.SetDependencyManager(freed);
    TssFormula* a = CompileCellFormula(sheet, 1, 1, QStringLiteral("=1"));
    TssFormula* b = CompileCellFormula(sheet, 1, 1, QStringLiteral("=2"));
    {
        TssFormulaStorage store(7);
        store.SetFormula(1, 1, a);
        store.SetFormula(1, 1, b);
        // Storing b over a must free a at once and leave b alone.
        EXPECT_EQ(freed->removed, std::vector<TssFormula*>{a});
        TssSheet* other = book.AddSheet(QStringLiteral("Other"));
        TssFormulaStorage copy(7);
        copy.Assign(store, other);
        ASSERT_EQ(copy.GetCount(), 1);
        const TssFormula* copied = copy.GetFormula(1, 1);
        // The copy is a formula of its own that belongs to the destination sheet but reads the
        // same as text.
        EXPECT_NE(copied, b);
        EXPECT_EQ(copied->OriginSheet(), other);
        EXPECT_EQ(copied->ToTextForWorkbook(), QStringLiteral("=2"));
    }
    // The three are a, freed on replacement, then b and its copy, freed when the two stores go out
    // of scope.
    EXPECT_EQ(freed->removed.size(), 3u);
}

// A cell's conditions as the store sees them: freed with the store, copied for
// the destination cell.
class CountedConditions : public TssConditioningList {
public:
    CountedConditions(TssSheet* sheet, int col, int row) : sheet(sheet), col(col), row(row) { ++alive; }
    ~CountedConditions() override { --alive; }
    // Records the destination it is given, not its own cell, so the test can see what the store
    // passed. The caller receives a new object.
    TssConditioningList* CopyFor(TssSheet* destSheet, int destCol, int destRow) const override
    {
        return new CountedConditions(destSheet, destCol, destRow);
    }
    TssSheet* sheet;
    int col;
    int row;
    static inline int alive = 0;
};

TEST_F(CellStorageTest, ConditionsAreFreedAndCopiedForTheirCell)
{
    TssSheet* other = book.AddSheet(QStringLiteral("Other"));
    {
        TssConditioningStorage store(7);
        store.SetConditionings(2, 3, new CountedConditions(sheet, 2, 3));
        store.SetConditionings(2, 3, new CountedConditions(sheet, 2, 3));
        // The first list was freed when the second took its cell.
        EXPECT_EQ(CountedConditions::alive, 1);
        TssConditioningStorage copy(7);
        copy.Assign(store, other);
        auto* copied = static_cast<CountedConditions*>(copy.GetConditionings(2, 3));
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, store.GetConditionings(2, 3));
        EXPECT_EQ(copied->sheet, other);
        EXPECT_EQ(copied->col, 2);
        EXPECT_EQ(copied->row, 3);
        // One list belongs to each store; both must be gone once the scope ends.
        EXPECT_EQ(CountedConditions::alive, 2);
    }
    EXPECT_EQ(CountedConditions::alive, 0);
}

TEST(TssMergedCellsStorage, ListAndSet)
{
    TssMergedCellsStorage merged(nullptr);
    merged.Add(ssRect(2, 2, 3, 3));
    merged.Add(ssRect(5, 5, 6, 8));
    // A range already in the list is not added twice, so the count stays 2.
    merged.Add(ssRect(2, 2, 3, 3));
    EXPECT_EQ(merged.GetCount(), 2);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 2, 3, 3));
    EXPECT_TRUE(merged.Contains(ssRect(5, 5, 6, 8)));
    // Contains asks for an exact range: E5:F7 lies within the merge E5:F8 and is still not found.
    EXPECT_FALSE(merged.Contains(ssRect(5, 5, 6, 7)));
    EXPECT_TRUE(merged.IsMergeOrigin(ssPoint(5, 5)));
    EXPECT_FALSE(merged.IsMergeOrigin(ssPoint(6, 5)));
    // View rectangles count from 0, so columns 5 to 6 and rows 5 to 8 become 4 to 5 and 4 to 7,
    // with both ends included.
    EXPECT_EQ(merged.GetViewRect(1), (TRect{4, 4, 5, 7}));
    try {
        merged.GetRect(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssMergedCellsStorage.GetRect: Index of of bounds");
    }
    // Deleting at an index outside the list does nothing, whereas GetRect throws for one.
    merged.Delete(7);
    merged.Delete(-1);
    EXPECT_EQ(merged.GetCount(), 2);
    merged.Delete(0);
    EXPECT_FALSE(merged.Contains(ssRect(2, 2, 3, 3)));
    // The range can be added again only if Delete also removed it from the look-up set. It then
    // goes to the end, at index 1.
    merged.Add(ssRect(2, 2, 3, 3));
    EXPECT_EQ(merged.GetRect(1), ssRect(2, 2, 3, 3));

    TssMergedCellsStorage copy(nullptr);
    copy.Assign(merged);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_TRUE(copy.Contains(ssRect(2, 2, 3, 3)));
}

TEST(TssMergedCellsStorage, Queries)
{
    TssMergedCellsStorage merged(nullptr);
    merged.Add(ssRect(2, 2, 3, 3));   // B2:C3
    merged.Add(ssRect(3, 4, 4, 5));   // C4:D5
    // B3:C4 takes in B2:C3, then, scanning again, C4:D5.
    EXPECT_EQ(merged.ExpandToMerges(TRect{1, 2, 2, 3}), (TRect{1, 1, 3, 4}));
    // The same expansion in sheet coordinates, which count from 1: B3:C4 grows to B2:C4 through
    // the first merge and to B2:D5 through the second.
    EXPECT_EQ(merged.ExpandRange(ssRect(2, 3, 3, 4)), ssRect(2, 2, 4, 5));
    EXPECT_EQ(merged.ExpandToMerges(TRect{1, 1, 1, 1}), (TRect{1, 1, 2, 2}));
    EXPECT_EQ(merged.ExpandToMerges(TRect{6, 6, 7, 7}), (TRect{6, 6, 7, 7}));

    TRect rect;
    EXPECT_TRUE(merged.FindMergeAt(TPoint{2, 2}, rect));
    EXPECT_EQ(rect, (TRect{1, 1, 3, 3}));   // right and bottom one past
    EXPECT_FALSE(merged.FindMergeAt(TPoint{9, 9}, rect));
    // A miss leaves an empty rectangle at the point asked for, not the previous result.
    EXPECT_EQ(rect, (TRect{9, 9, 9, 9}));

    TssRect found;
    EXPECT_TRUE(merged.FindRectContaining(ssPoint(4, 5), found));
    EXPECT_EQ(found, ssRect(3, 4, 4, 5));

    // The list starts with an unrelated range to show that the query replaces its contents.
    QList<TssRect> inside{ssRect(1, 1, 1, 1)};
    EXPECT_EQ(merged.GetMergesInside(ssRect(1, 1, 3, 3), inside), 1);
    EXPECT_EQ(inside, (QList<TssRect>{ssRect(2, 2, 3, 3)}));
}

TEST(TssMergedCellsStorage, CellStorageViewQuery)
{
    TestWorkbook book;
    TssCellStorage cells(book.AddSheet());
    cells.MergedCells().Add(ssRect(2, 2, 3, 3));
    TRect rect;
    EXPECT_TRUE(cells.GetMergedRectAt(TPoint{2, 1}, rect));
    // Here the right and bottom edges are included, unlike in FindMergeAt, where the same merge
    // ends at 3 and 3.
    EXPECT_EQ(rect, (TRect{1, 1, 2, 2}));
    EXPECT_FALSE(cells.GetMergedRectAt(TPoint{5, 5}, rect));
    EXPECT_EQ(rect, (TRect{5, 5, 5, 5}));
    // A point off the grid must count as a miss, not wrap onto some other cell.
    EXPECT_FALSE(cells.GetMergedRectAt(TPoint{-1, 5000000}, rect));
}

TEST(TssMergedCellsStorage, ShiftRows)
{
    TssMergedCellsStorage merged(nullptr);
    merged.Add(ssRect(2, 5, 3, 6));                   // inside the band's columns, below its top
    merged.Add(ssRect(1, 5, 3, 6));                   // reaches left of the band
    merged.Add(ssRect(2, 1, 3, 2));                   // above the band
    merged.Add(ssRect(2, ssMaxRow - 1, 2, ssMaxRow)); // pushed past the last row
    merged.Add(ssRect(5, 7, 7, 7));                   // anchored in the band, reaches right of it
    // A shift by 0 rows leaves everything in place.
    merged.ShiftRows(ssRect(2, 4, 5, 4), 0);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 5, 3, 6));
    merged.ShiftRows(ssRect(2, 4, 5, 4), 3);
    // The merge at the foot of the sheet would end beyond the last row, so it is dropped and the
    // one after it moves up to index 3.
    ASSERT_EQ(merged.GetCount(), 4);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 8, 3, 9));
    EXPECT_EQ(merged.GetRect(1), ssRect(1, 5, 3, 6));
    EXPECT_EQ(merged.GetRect(2), ssRect(2, 1, 3, 2));
    // It goes with its anchor's text.
    EXPECT_EQ(merged.GetRect(3), ssRect(5, 10, 7, 10));
    // The look-up set has to follow the list: the new position is found and the old one is not.
    EXPECT_TRUE(merged.Contains(ssRect(2, 8, 3, 9)));
    EXPECT_FALSE(merged.Contains(ssRect(2, 5, 3, 6)));
}

namespace {

// A value store next to the plain chained model of its order. Every change
// goes to both; the store's order, read by iteration and by a copy, must be
// the model's.
class ModelledValueStore {
public:
    // The model uses the map's own bucket hash, so a difference in order comes from the chains and
    // not from the hashing.
    explicit ModelledValueStore(int level)
        : store(level), model([](const uint32_t& key) { return THashPointMap<TssValue>::BucketHash(key); }, level)
    {
    }

    void Set(const TssPoint& p, double x)
    {
        TssValue v;
        v.SetNumber(x);
        store.SetValueAt(p, std::move(v));
        model.Add(p.Value);
    }
    void Remove(const TssPoint& p)
    {
        store.SetValueAt(p, nullptr);
        model.Remove(p.Value);
    }
    void Move(const TssPoint& from, const TssPoint& to)
    {
        // Has to be asked before the move, because afterwards the source is empty either way.
        const bool present = store.GetValueAt(from) != nullptr;
        store.Move(from, to);
        if (from == to)
            return;
        // A move from an empty cell clears the target, so the model removes it there instead of
        // adding it.
        if (present)
            model.Add(to.Value);
        else
            model.Remove(to.Value);
        model.Remove(from.Value);
    }

    // Static, so that it also reads stores that have no model beside them, such as the copy.
    static std::vector<uint32_t> Order(TssValueStorage& s)
    {
        std::vector<uint32_t> order;
        TssPoint p;
        TssValue* v = nullptr;
        s.BeginIterate();
        while (s.HasNext(p, v))
            order.push_back(p.Value);
        s.EndIterate();
        return order;
    }

    TssValueStorage store;
    TChainOrderModel<uint32_t> model;
};

// Scatters indexes over 300 columns and 2000 rows. The pair repeats only after 6000 steps, so
// indexes below that give different cells: 0 gives (1, 1) and 1 gives (38, 54).
TssPoint Spread(int i) { return ssPoint(1 + (i * 37) % 300, 1 + (i * 53) % 2000); }

} // namespace

// Insertions, removals, moves and growth across levels, on stores starting
// small and at the highest level: the store walks its cells in the model's
// order, and a copy walks them in the order the model gives for inserting
// them in the source's order.
TEST(TssValueStorage, IterationOrderFollowsTheChainModel)
{
    const struct {
        const char* name;
        int level;
        std::function<void(ModelledValueStore&)> change;
    } cases[] = {
        {"same-hash keys and shared chains", 7,
         [](ModelledValueStore& m) {
             // (1, 1) and (128, 1) hash to 84 and 211, which share bucket 84 of 127. Storing (1,
             // 1) again at the end replaces a value and must not change the order.
             for (const TssPoint p : {ssPoint(84, 1), ssPoint(1, 2), ssPoint(1, 1), ssPoint(128, 1), ssPoint(1, 1)})
                 m.Set(p, 1);
         }},
        {"growth over five levels", 7,
         [](ModelledValueStore& m) {
             for (int i = 0; i < 5000; ++i)
                 m.Set(Spread(i), i);
         }},
        {"removals, then new entries at the heads of their chains", 7,
         [](ModelledValueStore& m) {
             for (int i = 0; i < 3000; ++i)
                 m.Set(Spread(i), i);
             for (int i = 0; i < 3000; i += 3)
                 m.Remove(Spread(i));
             m.Remove(ssPoint(4000, 9));   // absent
             // Multiples of 21 were removed above and come back as new entries; the other cells
             // only get a new value and keep their place.
             for (int i = 0; i < 3000; i += 7)
                 m.Set(Spread(i), -i);
         }},
        {"moves onto free cells, onto taken cells, from empty cells", 7,
         [](ModelledValueStore& m) {
             for (int i = 0; i < 2000; ++i)
                 m.Set(Spread(i), i);
             // Targets start at column 400 and Spread stops at 300, so these cells are free.
             for (int i = 0; i < 2000; i += 11)
                 m.Move(Spread(i), ssPoint(400 + i % 50, 1 + i));
             for (int i = 1; i < 2000; i += 13)
                 m.Move(Spread(i), Spread(i + 1));
             // An empty source empties a taken target; the line after it moves a cell onto itself,
             // which changes nothing.
             m.Move(ssPoint(4000, 9), Spread(2));
             m.Move(Spread(5), Spread(5));
         }},
        {"a store at the highest level", 18,
         [](ModelledValueStore& m) {
             for (int i = 0; i < 1500; ++i)
                 m.Set(ssPoint(1 + i % 4095, 1 + i * 97), i);
             // Every second cell is removed and half of those come back, so chains are changed in
             // a table that has no larger size to grow into.
             for (int i = 0; i < 1500; i += 2)
                 m.Remove(ssPoint(1 + i % 4095, 1 + i * 97));
             for (int i = 0; i < 1500; i += 4)
                 m.Set(ssPoint(1 + i % 4095, 1 + i * 97), i);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelledValueStore m(c.level);
        c.change(m);
        const std::vector<uint32_t> order = ModelledValueStore::Order(m.store);
        EXPECT_EQ(order, m.model.Order());
        EXPECT_EQ(m.store.GetMap().Capacity(), m.model.BucketCount());
        EXPECT_EQ(m.store.GetCount(), int(order.size()));

        // New entries go to the head of a chain, so cells that share one may come out in another
        // order than in the source. The copy is therefore compared with a model filled in the
        // source's order, at the source's level.
        TssValueStorage copy(7);
        copy.Assign(m.store);
        TChainOrderModel<uint32_t> copyModel([](const uint32_t& key) { return THashPointMap<TssValue>::BucketHash(key); },
                                             m.store.GetGrowthLevel());
        for (const uint32_t key : order)
            copyModel.Add(key);
        EXPECT_EQ(ModelledValueStore::Order(copy), copyModel.Order());
    }
}

// A value's address stays valid until the value is replaced or removed,
// whatever else comes and goes meanwhile; each cell keeps its own value.
TEST(TssValueStorage, ValuesStayInPlaceThroughGrowth)
{
    TssValueStorage store(7);
    store.SetValue(1, 1, TssValue::CreateString(QStringLiteral("first")));
    store.SetValue(2, 1, TssValue::CreateNumber(0.25));
    // Both addresses are kept through everything that follows and must still be the cells' own at
    // the end.
    TssValue* text = store.GetValue(1, 1);
    TssValue* number = store.GetValue(2, 1);
    // Fills columns 3 to 1002 in rows 2 to 151, clear of the two values above.
    for (int i = 0; i < 150000; ++i)   // past the small chunks and several levels
        store.SetValue(3 + i % 1000, 2 + i / 1000, TssValue::CreateNumber(i));
    for (int i = 0; i < 150000; i += 2)
        store.SetValue(3 + i % 1000, 2 + i / 1000, nullptr);
    for (int i = 0; i < 1000; ++i)   // reuses freed nodes
        store.SetValue(2000 + i, 7, TssValue::CreateError(errNA));
    EXPECT_EQ(store.GetValue(1, 1), text);
    EXPECT_EQ(store.GetValue(2, 1), number);
    EXPECT_EQ(text->GetText(), QStringLiteral("first"));
    EXPECT_EQ(number->AsNumber(), 0.25);
    // Survivors must keep their own numbers, which would fail if a reused node were still linked
    // to an old cell.
    for (int i = 1; i < 150000; i += 2)
        ASSERT_EQ(store.GetValue(3 + i % 1000, 2 + i / 1000)->AsNumber(), double(i)) << i;
    for (int i = 0; i < 150000; i += 2)
        ASSERT_EQ(store.GetValue(3 + i % 1000, 2 + i / 1000), nullptr) << i;
    EXPECT_TRUE(store.GetValue(2999, 7)->IsNA());
    // The first two values, the odd half of the 150000 and the 1000 errors.
    EXPECT_EQ(store.GetCount(), 2 + 75000 + 1000);
}

// A million numeric cells cost at most 24 bytes each: node and bucket array.
TEST(TssValueStorage, NumericCellMemory)
{
    // At 20 bytes a node, the limit leaves 4 bytes per cell for the bucket array, so enlarging the
    // node by a single field would already break it.
    EXPECT_EQ(sizeof(THashPointMap<TssValue>::Node), 20u);
    TssValueStorage store(7);
    for (int row = 1; row <= 10000; ++row) {
        for (int col = 1; col <= 100; ++col) {
            TssValue v;
            v.SetNumber(row + col);
            store.SetValue(col, row, std::move(v));
        }
    }
    const size_t held = store.GetMap().NodeBytes() + store.GetMap().BucketBytes();
    EXPECT_LE(held, size_t(24) * 1000000);
}

namespace {

// A store that keeps its entries counted by column, as the formula store does.
class ColumnCountedInfos : public TssCustomCellInfoStorage {
public:
    // Counting is switched on before any entry exists, so the counts start from nothing.
    explicit ColumnCountedInfos(int level) : TssCustomCellInfoStorage(level) { CountEntriesByColumn(); }
};

} // namespace

// Stores, removals, moves and clearing in random order: a column is reported
// free of entries exactly when it has none.
TEST(TssPointStorage, ColumnCountsFollowTheEntries)
{
    ColumnCountedInfos store(7);
    std::vector<std::pair<int, int>> held;
    uint32_t seed = 777;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    auto forget = [&held](std::pair<int, int> p) { held.erase(std::remove(held.begin(), held.end(), p), held.end()); };
    for (int i = 0; i < 4000; ++i) {
        const int col = next(8);   // column 0 included: the grid packs it
        const int row = 1 + next(6);
        const auto cell = std::make_pair(col, row);
        const int action = next(10);
        if (action < 4) {
            store.SetCellInfo(col, row, new CountedInfo());
            forget(cell);
            held.push_back(cell);
        } else if (action < 8) {
            store.SetCellInfo(col, row, nullptr);
            forget(cell);
        } else if (action < 9 && !held.empty()) {
            const auto from = held[size_t(next(int(held.size())))];
            // Unlike in the extent test, a move onto itself is carried out here, and the counts
            // must not change with it.
            store.Move(ssPoint(from.first, from.second), ssPoint(col, row));
            if (from != cell) {
                forget(from);
                forget(cell);
                held.push_back(cell);
            }
        } else if (next(20) == 0) {
            // Reached only now and then, so the store fills up between clearings.
            store.Clear();
            held.clear();
        }
        for (int c = 0; c <= 9; ++c) {
            const bool any = std::any_of(held.begin(), held.end(), [c](const auto& p) { return p.first == c; });
            // The name allows a cautious yes, but a store that counts has to be exact, so both
            // answers are compared.
            ASSERT_EQ(store.MayHaveEntriesInColumn(c), any) << "step " << i << " column " << c;
        }
        // Spans of columns, some reaching off the grid or past every column stored.
        const std::pair<int, int> spans[] = {{-3, 1}, {2, 4}, {0, 9}, {6, 5000}, {5, 5}, {7, 3}};
        // The span from 7 to 3 is reversed and holds no column, so the answer must be no.
        for (const auto& span : spans) {
            const int left = span.first;
            const int right = span.second;
            const bool any = std::any_of(held.begin(), held.end(),
                                         [left, right](const auto& p) { return p.first >= left && p.first <= right; });
            ASSERT_EQ(store.MayHaveEntriesInColumns(left, right), any) << "step " << i << " " << left << ".." << right;
        }
    }
    EXPECT_TRUE(store.MayHaveEntriesInColumn(-1) == false && store.MayHaveEntriesInColumn(5000) == false);
    // A store that does not count cannot tell.
    TssCustomCellInfoStorage plain(7);
    // Without counts the answer is yes even for an empty store: a caller may then look in vain but
    // never skips an entry.
    EXPECT_TRUE(plain.MayHaveEntriesInColumn(3));
    EXPECT_TRUE(plain.MayHaveEntriesInColumns(1, 2));
    store.Clear();
    EXPECT_EQ(CountedInfo::alive, 0);
}

// Walking a column answers what a look-up of each cell answers, in row order,
// across the batches of look-ups, off the grid and when the visit stops early.
TEST(TssValueStorage, ColumnWalkMatchesSingleLookUps)
{
    TssValueStorage store(7);
    // Every third row, starting with 1, stays empty, so values and gaps alternate within each
    // walk.
    for (int row = 0; row < 300; ++row)
        if (row % 3 != 1)
            store.SetValue(2, row, TssValue::CreateNumber(row));
    for (int row = 0; row < 300; row += 7)   // neighbours sharing chains with column 2
        store.SetValue(3, row, TssValue::CreateNumber(-row));
    store.SetValue(2, ssMaxRow, TssValue::CreateNumber(1e6));
    struct Walk {
        int col, top, bottom;
    };
    // The three walks from row 17 cover 17, 16 and 33 rows, either side of multiples of 16. Others
    // start above the grid, run past its last row, go backwards or use a column off the grid.
    const Walk walks[] = {{2, 1, 10},   {2, 0, 299},           {2, 5, 5},    {2, 9, 3},    {3, 0, 40},
                          {2, -3, 4},   {2, ssMaxRow - 20, ssMaxRow + 3}, {4096, 1, 5}, {-1, 1, 3},
                          {2, 17, 17 + 16}, {2, 17, 17 + 15}, {2, 17, 17 + 32}, {9, 1, 40}};
    for (const Walk& w : walks) {
        // Empty cells belong in the expected list as nulls, since the walk has to call the visitor
        // for every row and not just for the stored ones.
        std::vector<const TssValue*> expected;
        for (int row = w.top; row <= w.bottom; ++row)
            expected.push_back(store.GetValue(w.col, row));
        std::vector<const TssValue*> seen;
        store.ForEachInColumn(w.col, w.top, w.bottom, [&seen](const TssValue* v) {
            seen.push_back(v);
            return true;
        });
        EXPECT_EQ(seen, expected) << w.col << " " << w.top << ".." << w.bottom;
    }
    int visited = 0;
    store.ForEachInColumn(2, 0, 299, [&visited](const TssValue* v) {
        ++visited;
        return !(v && v->AsNumber() == 20);
    });
    // Rows 0 to 20 are visited. The visitor returns false at the value 20, and nothing after it
    // may be delivered.
    EXPECT_EQ(visited, 21);
}

// Column walks remember the nodes they found; a window sliding down a column
// also reads the rows below it ahead. Whatever the store went through between
// two walks, a walk still sees exactly what single look-ups see.
TEST(TssValueStorage, SlidingColumnWalksFollowEveryChange)
{
    TssValueStorage store(7);
    const auto fill = [&store] {
        for (int row = 0; row < 200; ++row)
            store.SetValue(2, row, TssValue::CreateNumber(row));
        // A second block ends at the last row, so that reading ahead runs into the end of the
        // grid.
        for (int row = ssMaxRow - 40; row <= ssMaxRow; ++row)
            store.SetValue(2, row, TssValue::CreateNumber(row));
    };
    fill();
    // Addresses are compared, not numbers, so a remembered node that has been freed or reused
    // shows up even if its value happens to match.
    const auto checkWindow = [&store](int top, int bottom) {
        std::vector<const TssValue*> expected;
        for (int row = top; row <= bottom; ++row)
            expected.push_back(store.GetValue(2, row));
        std::vector<const TssValue*> seen;
        store.ForEachInColumn(2, top, bottom, [&seen](const TssValue* v) {
            seen.push_back(v);
            return true;
        });
        return seen == expected;
    };
    // Every window of ten rows from `from` down, as a running sum reads them.
    const auto slide = [&](int from, int windows) {
        // Returns the top row of the first window that differs, or -1 if all agree, so a failure
        // names the place.
        for (int top = from; top < from + windows; ++top)
            if (!checkWindow(top, top + 9))
                return top;
        return -1;
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes apply to one store in turn and build on each other; moving row 150 back to 16,
    // for instance, needs the move before it.
    const Change changes[] = {
        {"a value read and read ahead removed", [&] { store.SetValue(2, 12, nullptr); store.SetValue(2, 21, nullptr); }},
        // The freed node is handed to the next entry made, in another column.
        {"a value removed and its node reused",
         [&] {
             store.SetValue(2, 13, nullptr);
             store.SetValue(3, 500, TssValue::CreateNumber(-1));
         }},
        {"a value removed and put back", [&] {
             store.SetValue(2, 14, nullptr);
             store.SetValue(2, 14, TssValue::CreateNumber(-14));
         }},
        {"a value replaced in place", [&] { store.SetValue(2, 15, TssValue::CreateNumber(-15)); }},
        {"a value moved down the column", [&] { store.Move(ssPoint(2, 16), ssPoint(2, 150)); }},
        {"a value moved into an empty row", [&] { store.Move(ssPoint(2, 150), ssPoint(2, 16)); }},
        {"the store grown", [&] {
             // Three thousand entries in another column enlarge the table while the nodes
             // remembered for column 2 stay in use.
             for (int row = 0; row < 3000; ++row)
                 store.SetValue(5, row, TssValue::CreateNumber(row));
         }},
        {"the store cleared and filled again", [&] {
             store.Clear();
             fill();
         }},
        {"the store cleared", [&] { store.Clear(); }},
    };
    for (const Change& change : changes) {
        // Sliding before the change matters: it fills the walk's memory, which the change must
        // then make out of date.
        EXPECT_EQ(slide(0, 40), -1) << "before: " << change.what;
        // The last windows extend up to eight rows past the grid, where a look-up gives null and
        // the walk has to do the same.
        EXPECT_EQ(slide(ssMaxRow - 30, 30), -1) << "before, at the grid's end: " << change.what;
        change.apply();
        EXPECT_EQ(slide(0, 40), -1) << change.what;
        EXPECT_EQ(slide(ssMaxRow - 30, 30), -1) << "at the grid's end: " << change.what;
    }
}
