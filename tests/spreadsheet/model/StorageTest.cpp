/*
 * Checks the node pool, the point-keyed stores built on a hash map, the cell storage that combines
 * them, and the list of merged ranges. Formats, styles, formulas and links are plain addresses of
 * ints, which works as long as they are only compared and passed on. Ownership is followed through
 * CountedInfo, whose live count must return to zero, and through counting hooks. Map order and
 * extents are compared with simple models kept beside the store. Tests that need a sheet install
 * the global hooks first and reset them at the end.
 */
#include "FakeSheets.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/NodePool.h"
#include "spreadsheet/model/ssCellStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A host cell information that counts how many of its kind are alive.
class CountedInfo : public TssCustomCellInfo {
public:
    // Each construction must pass here. An implicit copy would skip the increment while the
    // destructor still subtracts, so Clone builds its copy from the tag instead.
    explicit CountedInfo(int tag = 0) : tag(tag) { ++alive; }
    ~CountedInfo() override { --alive; }
    TssCustomCellInfo* Clone(bool) const override { return new CountedInfo(tag); }
    TssEditorKind GetEditorKind() const override { return TssEditorKind::Text; }
    TssScrollState GetScrollState() const override { return 0; }
    void SetScrollPressed(int, bool) override {}
    void ResetScrollState() override {}
    TssValue* GetDefaultValue() const override { return nullptr; }
    bool HoldsInput() const override { return true; }
    bool IsLocked() const override { return false; }
    int GetXLSXFormula(const TssCell&, TssXLSXWriter*, QString&) const override { return 0; }
    bool IsExported() const override { return true; }

    int tag;
    static inline int alive = 0;
};

TNumberFormat* FakeFormat(int i)
{
    // Eight distinct addresses, so i must stay within 0 to 7. The ints are never read; tests only
    // compare the pointers.
    static int formats[8];
    return reinterpret_cast<TNumberFormat*>(&formats[i]);
}

std::vector<uint32_t> IterationOrder(TssCustomCellInfoStorage& store)
{
    std::vector<uint32_t> order;
    // The store is locked between BeginIterate and EndIterate, and HasNext both tests for an entry
    // and fetches it. The packed point values collected here can be compared directly with the
    // keys of ReferenceMap.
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
        // Growth is checked before the key is looked up, so storing a key that is already present
        // can enlarge the table too.
        Grow();
        auto& chain = buckets[Hash(key) % buckets.size()];
        if (std::find(chain.begin(), chain.end(), key) == chain.end()) {
            // A new key goes to the front of its chain, while an existing one keeps its place and
            // is not counted again.
            chain.push_front(key);
            ++count;
        }
    }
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
    // The low 12 bits of a key are the column and the rest is the row. For (84, 1) this gives 84 +
    // 83 = 167, and for (1, 2) it gives 1 + 166 = 167.
    static uint32_t Hash(uint32_t key) { return (key & 0xFFF) + (key >> 12) * 83; }
    void Grow()
    {
        static const size_t sizes[] = {127, 251, 509, 1021, 2039, 4093, 8191};
        if (count < buckets.size())
            return;
        // Picks the first size above the current one, such as 251 after 127. The list must reach
        // past what the tests store: at most 1027 keys here, which never need more than 2039
        // buckets.
        const size_t next = *std::upper_bound(std::begin(sizes), std::end(sizes), buckets.size());
        std::vector<std::list<uint32_t>> grown(next);
        for (const auto& chain : buckets) {
            for (auto it = chain.begin(); it != chain.end();) {
                const uint32_t h = Hash(*it);
                auto runEnd = it;
                // Neighbours with the same hash move as one block and keep their order among
                // themselves. Moving entries singly to the front would reverse them and give
                // another iteration order.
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

// Nodes come back in the reverse order of their release and never move; a
// released node is poisoned under AddressSanitizer until it is handed out again.
TEST(TssNodePool, ReleasedNodesAreReusedAndPoisoned)
{
    // Two 8-byte members let the test look at the second half of a released node separately from
    // its start.
    TssNodePool<std::pair<int64_t, int64_t>> pool;
    std::vector<std::pair<int64_t, int64_t>*> nodes;
    for (int i = 0; i < 100; ++i)   // past the first chunk
        nodes.push_back(pool.Create(i, -i));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(*nodes[size_t(i)], std::make_pair(int64_t(i), int64_t(-i)));
    auto* a = nodes[10];
    auto* b = nodes[70];
    // Released in the order a, b, so the next two creations must return b and then a.
    pool.Destroy(a);
    pool.Destroy(b);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(&b->second));
    EXPECT_FALSE(__asan_address_is_poisoned(nodes[11]));
#endif
    EXPECT_EQ(pool.Create(1, 2), b);
    auto* again = pool.Create(3, 4);
    EXPECT_EQ(again, a);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_address_is_poisoned(&again->second));
#endif
    EXPECT_EQ(*again, std::make_pair(int64_t(3), int64_t(4)));
    // A node that was not released keeps its contents through the releases and reuses of others.
    EXPECT_EQ(*nodes[99], std::make_pair(int64_t(99), int64_t(-99)));
}

// A pool of a million nodes fills whole huge pages: nodes far past the first
// chunks are reused and poisoned like the first ones, and none moves.
TEST(TssNodePool, LargePoolReusesAndPoisonsNodesInItsBigChunks)
{
    TssNodePool<std::pair<int64_t, int64_t>> pool;
    std::vector<std::pair<int64_t, int64_t>*> nodes;
    const int count = 1000000;
    nodes.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        nodes.push_back(pool.Create(i, -i));
    // A node takes 16 bytes, so 131072 of them fill 2 MiB. Indexes 131071 and 131072 lie on either
    // side of that count, where a change of chunk would show.
    for (const int i : {0, 40000, 131071, 131072, 999999})
        ASSERT_EQ(*nodes[size_t(i)], std::make_pair(int64_t(i), int64_t(-i)));
    auto* late = nodes[999000];
#if !defined(__SANITIZE_ADDRESS__)
    // Dividing an address by the page size gives the number of its page. The two nodes are 999
    // places apart, about 16 KB, and must share one huge page. This is compared only without
    // AddressSanitizer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes[count - 1]) / HxBulkMemory::kHugePageBytes,
              reinterpret_cast<uintptr_t>(late) / HxBulkMemory::kHugePageBytes);
#endif
    pool.Destroy(late);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(&late->second));
    EXPECT_FALSE(__asan_address_is_poisoned(nodes[999001]));
#endif
    EXPECT_EQ(pool.Create(7, 8), late);
    EXPECT_EQ(*late, std::make_pair(int64_t(7), int64_t(8)));
}

TEST(TssPointStorage, NewStoreNeedsNoScan)
{
    // The constructor argument is the growth level, not a number of entries. An empty store
    // already knows its extent is 0 by 0.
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
    store.SetNumberFormat(5, 10, FakeFormat(0));
    // Storing null removes the entry. It was the only one, so the highest column and row are both
    // unknown until a getter scans.
    store.SetNumberFormat(5, 10, nullptr);
    EXPECT_FALSE(store.ExtentValid());
    EXPECT_EQ(store.GetMaxRow(), 0);
    EXPECT_EQ(store.GetMaxCol(), 0);
    EXPECT_TRUE(store.ExtentValid());

    store.SetNumberFormat(3, 3, FakeFormat(0));
    store.SetNumberFormat(7, 9, FakeFormat(1));
    // The entry at (7, 9) still holds both maxima, so removing (3, 3) needs no scan.
    store.SetNumberFormat(3, 3, nullptr);
    EXPECT_TRUE(store.ExtentValid());
    EXPECT_EQ(store.GetMaxCol(), 7);
    EXPECT_EQ(store.GetMaxRow(), 9);

    store.SetNumberFormat(2, 30, FakeFormat(0));
    // Column 7 loses its last entry while row 30 stays occupied, so the column must fall back to 2
    // and the row must not change.
    store.SetNumberFormat(7, 9, nullptr);
    EXPECT_EQ(store.GetMaxCol(), 2);
    EXPECT_EQ(store.GetMaxRow(), 30);
}

// The extent is only lost when the highest column or row loses its last
// entry; what does not remove an entry, or leaves one behind on that line,
// keeps it without a scan.
TEST(TssPointStorage, ExtentIsKeptUntilTheOutermostLineEmpties)
{
    // One store or removal, with the state of the cached extent expected right after it.
    // ExtentValid is asked before any getter, since a getter would scan and make the extent valid
    // again.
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
    // In the replacement case, (3, 3) is stored twice and (1, 3) once. Removing (3, 3) must empty
    // column 3; had the replacement been counted as a second entry, the column would still seem
    // occupied and the maximum would stay at 3 instead of 1. In the last case, storing (2, 2) into
    // a store with an unknown extent must leave it unknown, because other entries could lie
    // further out.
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
            // The counter moves on only for stores, so a replacement brings a different pointer.
            // The modulo keeps the index within the eight fake formats.
            store.SetNumberFormat(step.col, step.row, step.store ? FakeFormat(i++ % 8) : nullptr);
            EXPECT_EQ(store.ExtentValid(), step.valid) << "after (" << step.col << ", " << step.row << ")";
        }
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
    // A store that owns its items is used here, so the same run also shows whether replacing,
    // moving and clearing free each object once.
    TssCustomCellInfoStorage store(7);
    // The model: the cells that should be occupied, each listed once. Its maxima are recomputed
    // from scratch at each comparison.
    std::vector<std::pair<int, int>> held;
    auto expected = [&](bool cols) {
        int max = 0;
        for (const auto& [col, row] : held)
            max = std::max(max, cols ? col : row);
        return max;
    };
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        // A fixed seed and a linear congruential step make each run identical, so a failing step
        // number can be reproduced. The upper bits are used because the low bits of such a
        // generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    for (int i = 0; i < 3000; ++i) {
        // Only 54 cells are possible, 6 columns by 9 rows, so replacements, removals of absent
        // entries and emptied outer lines occur often.
        const int col = 1 + next(6);
        const int row = 1 + next(9);
        const auto cell = std::make_pair(col, row);
        auto forget = [&held](std::pair<int, int> p) { held.erase(std::remove(held.begin(), held.end(), p), held.end()); };
        auto keep = [&held, &forget](std::pair<int, int> p) {
            forget(p);
            held.push_back(p);
        };
        // Of ten values, 0 to 4 store, 5 to 8 remove and 9 moves a held entry, if there is one.
        const int action = next(10);
        if (action < 5) {
            store.SetCellInfo(col, row, new CountedInfo());
            keep(cell);
        } else if (action < 9) {
            store.SetCellInfo(col, row, nullptr);
            forget(cell);
        } else if (!held.empty()) {
            const auto from = held[size_t(next(int(held.size())))];
            if (from != cell) {
                store.Move(ssPoint(from.first, from.second), ssPoint(col, row));
                // The source is forgotten before the target is kept. An entry already at the
                // target is replaced, so the model must still list that cell once.
                forget(from);
                keep(cell);
            }
        }
        if (i % 7 == 0) {   // not every time: a rescan would hide a wrong count
            ASSERT_EQ(store.GetMaxCol(), expected(true)) << "step " << i;
            ASSERT_EQ(store.GetMaxRow(), expected(false)) << "step " << i;
        }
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
    // The store refuses this object and so does not take it over. The unique_ptr keeps ownership,
    // and the reset near the end lets the live count reach zero.
    auto refused = std::make_unique<CountedInfo>();
    store.BeginIterate();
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
    // Removing and moving are refused like storing, even though neither adds an entry.
    EXPECT_THROW(store.SetCellInfo(1, 1, nullptr), Exception);
    EXPECT_THROW(store.Move(ssPoint(1, 1), ssPoint(3, 3)), Exception);
    store.EndIterate();
    // The refused calls must have left the store as it was, with its one entry in place.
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
    // The only entry was just removed, so the extent is unknown. GetMaxRow would have to begin a
    // second iteration and throws; once the visit has ended, the same call scans and gives 0.
    store.BeginIterate();
    EXPECT_THROW(store.GetMaxRow(), Exception);
    store.EndIterate();
    EXPECT_EQ(store.GetMaxRow(), 0);
    refused.reset();
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, OwningAndSharingStores)
{
    {
        TssCustomCellInfoStorage store(7);
        EXPECT_TRUE(store.OwnsItems());
        auto* first = new CountedInfo(1);
        store.SetCellInfo(2, 2, first);
        store.SetCellInfo(2, 2, first);   // the same object: nothing freed
        EXPECT_EQ(CountedInfo::alive, 1);
        // The live count stays at 1 because one object is created and the replaced one is
        // destroyed. The tag shows which of them remains.
        store.SetCellInfo(2, 2, new CountedInfo(2));   // the old one is freed
        EXPECT_EQ(CountedInfo::alive, 1);
        EXPECT_EQ(static_cast<CountedInfo*>(store.GetCellInfo(2, 2))->tag, 2);
        store.SetCellInfo(3, 3, new CountedInfo(3));
        store.SetCellInfo(3, 3, nullptr);
        EXPECT_EQ(CountedInfo::alive, 1);
        store.SetCellInfo(4, 4, new CountedInfo(4));
    }
    EXPECT_EQ(CountedInfo::alive, 0);   // destruction frees what is left

    // This store does not own its formats, so replacing one changes the pointer and frees nothing.
    TssNumberFormatStorage shared(7);
    shared.SetNumberFormat(1, 1, FakeFormat(0));
    shared.SetNumberFormat(1, 1, FakeFormat(1));
    EXPECT_EQ(shared.GetNumberFormat(1, 1), FakeFormat(1));
    EXPECT_EQ(shared.GetNumberFormat(2, 1), nullptr);
    // Off the grid: nothing is there, and nothing can be put there.
    EXPECT_EQ(shared.GetNumberFormat(4096, 1), nullptr);
    // Reading outside the grid gives null, whereas storing there throws. Column 4096 no longer
    // fits the 12 bits of the key, nor row 1048576 the remaining 20.
    EXPECT_EQ(shared.GetNumberFormat(-1, 1), nullptr);
    EXPECT_THROW(shared.SetNumberFormat(1, 1048576, FakeFormat(0)), EArgumentOutOfRangeException);
    EXPECT_EQ(shared.GetCount(), 1);
}

TEST(TssPointStorage, MoveKeepsTheItem)
{
    TssCustomCellInfoStorage store(7);
    auto* info = new CountedInfo(7);
    store.SetCellInfo(1, 1, info);
    store.SetCellInfo(1, 5, new CountedInfo(8));
    store.Move(ssPoint(1, 1), ssPoint(1, 5));   // the item at the target is freed
    // The same object must arrive, not a clone; comparing addresses proves it, and the live count
    // shows that the former target is gone.
    EXPECT_EQ(store.GetCellInfo(1, 5), info);
    EXPECT_EQ(store.GetCellInfo(1, 1), nullptr);
    EXPECT_EQ(CountedInfo::alive, 1);
    EXPECT_FALSE(store.Moving());
    // Moving an entry onto itself must not free it as the replaced target.
    store.Move(ssPoint(1, 5), ssPoint(1, 5));
    EXPECT_EQ(store.GetCellInfo(1, 5), info);
    store.Move(ssPoint(2, 2), ssPoint(1, 5));   // nothing at the source empties the target
    EXPECT_EQ(store.GetCount(), 0);
    EXPECT_EQ(CountedInfo::alive, 0);
}

TEST(TssPointStorage, GrowthAndIterationOrder)
{
    // Level 7 starts with 127 buckets. Each insertion is repeated in the model, and the two orders
    // must agree before and after growth.
    TssCustomCellInfoStorage store(7);
    ReferenceMap model;
    // Same-hash keys ((84, 1) and (1, 2) both hash to 167) and keys 127 apart
    // share chains, so runs and chain order both matter.
    std::vector<TssPoint> points = {ssPoint(84, 1), ssPoint(1, 2), ssPoint(1, 1), ssPoint(128, 1)};
    // Adds 123 more cells in rows 3, 10, 17 and 24, making 127 distinct keys. The last is stored
    // when the count is 126, so the table is full but has not grown yet.
    for (int i = 0; points.size() < 127; ++i)
        points.push_back(ssPoint(1 + i % 40, 3 + i / 40 * 7));
    for (const TssPoint& p : points) {
        store.SetItemAt(p, new CountedInfo());
        model.Store(p.Value);
    }
    EXPECT_EQ(store.GetCount(), 127);
    EXPECT_EQ(store.GetMap().Capacity(), 127u);
    EXPECT_EQ(IterationOrder(store), model.Order());

    store.SetItemAt(ssPoint(1, 1), new CountedInfo());   // an existing key also grows
    model.Store(ssPoint(1, 1).Value);
    // The count had reached 127, so this store enlarges the table to 251 buckets although (1, 1)
    // was already present.
    EXPECT_EQ(store.GetMap().Capacity(), 251u);
    EXPECT_EQ(store.GetGrowthLevel(), 8);
    EXPECT_EQ(IterationOrder(store), model.Order());

    for (int i = 0; i < 900; ++i) {
        // The column pattern repeats after 300 steps and the row pattern after 700, so a pair
        // repeats only after 2100. These 900 points are therefore all different and force further
        // growth.
        const TssPoint p = ssPoint(1 + (i * 37) % 300, 1 + (i * 53) % 700);
        store.SetItemAt(p, new CountedInfo());
        model.Store(p.Value);
    }
    EXPECT_EQ(IterationOrder(store), model.Order());
    EXPECT_EQ(store.GetMap().Capacity(), model.buckets.size());

    TssCustomCellInfoStorage copy(7);
    copy.Assign(store);
    EXPECT_EQ(copy.GetCount(), store.GetCount());
    EXPECT_EQ(copy.GetGrowthLevel(), store.GetGrowthLevel());
    // Clear without an argument empties the store but keeps its level, while Clear(7) also returns
    // to that level. The live count ends at zero only if each store frees objects of its own.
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
    // Fills columns 1 to 4095 row by row, reaching row 65. There are 500 more entries than
    // buckets, so chains must lengthen while the level stays at 18.
    for (int i = 0; i < 262139 + 500; ++i)
        store.SetNumberFormat(1 + i % 4095, 1 + i / 4095, FakeFormat(0));
    EXPECT_EQ(store.GetGrowthLevel(), 18);
    EXPECT_EQ(store.GetCount(), 262139 + 500);
    EXPECT_EQ(store.GetNumberFormat(1, 1), FakeFormat(0));
}

TEST(TssValueStorage, ValuesLiveInTheStore)
{
    TssValueStorage store(7);
    store.SetValue(2, 3, TssValue::CreateNumber(4.5));
    TssValue* stored = store.GetValue(2, 3);
    ASSERT_NE(stored, nullptr);
    // Column 4098 in row 2 would pack to 2 * 4096 + 4098 = 12290, which equals 3 * 4096 + 2, the
    // key of (2, 3).
    EXPECT_EQ(store.GetValue(2 + 4096, 2), nullptr);   // would wrap onto (2, 3) if packed blindly
    EXPECT_EQ(stored->AsNumber(), 4.5);
    store.SetValue(2, 3, stored);   // the stored value itself: nothing happens
    EXPECT_EQ(store.GetValue(2, 3), stored);
    store.SetValue(2, 3, TssValue::CreateString("text"));
    EXPECT_EQ(store.GetValue(2, 3)->GetText(), "text");
    TssValue moved;
    moved.SetError(errNA);
    // The value is moved into the store, and the source is left empty.
    store.SetValue(4, 4, std::move(moved));
    EXPECT_TRUE(store.GetValue(4, 4)->IsNA());
    EXPECT_TRUE(moved.IsEmpty());

    TssValueStorage copy(9);
    copy.Assign(store);
    // Changing the original's text must not reach the copy, so Assign has to copy the values
    // themselves. The copy also gives up its level 9 for the source's 7.
    store.GetValue(2, 3)->SetString("changed");
    EXPECT_EQ(copy.GetValue(2, 3)->GetText(), "text");
    EXPECT_EQ(copy.GetGrowthLevel(), 7);

    copy.Move(ssPoint(2, 3), ssPoint(9, 9));
    EXPECT_EQ(copy.GetValue(9, 9)->GetText(), "text");
    EXPECT_EQ(copy.GetValue(2, 3), nullptr);
    // Null removes the entry, which leaves only the error value copied from (4, 4).
    copy.SetValue(9, 9, nullptr);
    EXPECT_EQ(copy.GetCount(), 1);

    store.BeginIterate();
    EXPECT_THROW(store.SetValue(1, 1, TssValue::CreateNumber(1)), Exception);
    store.EndIterate();
    EXPECT_EQ(store.GetValue(1, 1), nullptr);
}

namespace {

// Installs the fake sheet hooks for each test and puts empty hooks back, since they are global and
// would otherwise stay in force for later tests.
class CellStorageTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFakeSheetHooks(); }
    void TearDown() override { SetModelHooks(TssModelHooks()); }
    FakeSheet sheet{"S", 0, 0};
};

TssCellStyleRec* Rec(int& storage) { return reinterpret_cast<TssCellStyleRec*>(&storage); }

} // namespace

TEST_F(CellStorageTest, RefusesAMissingSheet)
{
    try {
        TssCellStorage cells(nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssCellStorage.Create: ASheet <> TssSheet");
    }
}

TEST_F(CellStorageTest, DefaultStyleIsNeverStored)
{
    TssCellStorage cells(sheet.AsSheet());
    TssCellStyleRec* defaultRec = Rec(FakeStyleRecs::defaultRec);
    int otherStorage = 0;
    TssCellStyleRec* other = Rec(otherStorage);
    EXPECT_EQ(cells.GetStyleRec(4, 4), defaultRec);
    cells.SetStyleRec(4, 4, other);
    EXPECT_EQ(cells.GetStyleRec(4, 4), other);
    // Setting the default style removes the entry instead of storing it. The getter then finds
    // nothing and asks the hook for the default, so the caller sees the same record.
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

    // The reference count is static and keeps its value between tests, so only the difference
    // counts: copying one stored style adds one reference.
    const int before = FakeStyleRecs::addRefs;
    TssStylePtrStorage copy(7);
    copy.Assign(cells.Styles());
    EXPECT_EQ(FakeStyleRecs::addRefs, before + 1);
}

TEST_F(CellStorageTest, ExtentLeavesOutHyperlinksAndMerges)
{
    TssCellStorage cells(sheet.AsSheet());
    int link = 0;
    cells.Hyperlinks().SetHyperlink(200, 5000, reinterpret_cast<TssHyperlink*>(&link));
    cells.MergedCells().Add(ssRect(300, 300, 301, 301));
    EXPECT_EQ(cells.GetMaxCol(), 0);
    EXPECT_EQ(cells.GetMaxRow(), 0);
    // The extent is the maximum over several stores: column 12 comes from the number format and
    // row 41 from the cell information. The hyperlink at (200, 5000) and the merge at column 300
    // must not raise it.
    cells.Values().SetValue(3, 40, TssValue::CreateNumber(1));
    cells.NumberFormats().SetNumberFormat(12, 2, FakeFormat(0));
    cells.CellInfos().SetCellInfo(5, 41, new CountedInfo());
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
    static int freed = 0;
    static int copied = 0;
    // Starts from the hooks already installed by the fixture, so the sheet callbacks stay and only
    // the formula ones are replaced. The counters are static because the callbacks capture
    // nothing.
    TssModelHooks hooks = ModelHooks();
    hooks.FreeFormula = [](TssFormula*) { ++freed; };
    hooks.CopyFormula = [](const TssFormula* f, TssSheet*, int, int) {
        ++copied;
        // Returns the same address instead of a new object. Both stores then hold b and each
        // releases it, which does no harm because the free hook only counts.
        return const_cast<TssFormula*>(f);
    };
    SetModelHooks(hooks);
    int a = 0, b = 0;
    {
        TssFormulaStorage store(7);
        store.SetFormula(1, 1, reinterpret_cast<TssFormula*>(&a));
        store.SetFormula(1, 1, reinterpret_cast<TssFormula*>(&b));
        EXPECT_EQ(freed, 1);
        TssFormulaStorage copy(7);
        copy.Assign(store, sheet.AsSheet());
        EXPECT_EQ(copied, 1);
        EXPECT_EQ(copy.GetFormula(1, 1), reinterpret_cast<TssFormula*>(&b));
    }
    // One release for a when it was replaced, and one for b from each of the two stores as they
    // are destroyed.
    EXPECT_EQ(freed, 3);
}

TEST(TssMergedCellsStorage, ListAndSet)
{
    TssMergedCellsStorage merged(nullptr);
    merged.Add(ssRect(2, 2, 3, 3));
    merged.Add(ssRect(5, 5, 6, 8));
    merged.Add(ssRect(2, 2, 3, 3));
    // Adding a range that is already listed is ignored, so the count is 2 and not 3.
    EXPECT_EQ(merged.GetCount(), 2);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 2, 3, 3));
    EXPECT_TRUE(merged.Contains(ssRect(5, 5, 6, 8)));
    // Contains looks for exactly this range; one lying inside a merge does not match.
    EXPECT_FALSE(merged.Contains(ssRect(5, 5, 6, 7)));
    EXPECT_TRUE(merged.IsMergeOrigin(ssPoint(5, 5)));
    EXPECT_FALSE(merged.IsMergeOrigin(ssPoint(6, 5)));
    // View coordinates count from zero, so columns 5 to 6 and rows 5 to 8 become 4 to 5 and 4 to
    // 7, with the last cell included.
    EXPECT_EQ(merged.GetViewRect(1), (TRect{4, 4, 5, 7}));
    try {
        merged.GetRect(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssMergedCellsStorage.GetRect: Index of of bounds");
    }
    // Unlike GetRect, Delete ignores an index outside the list.
    merged.Delete(7);
    merged.Delete(-1);
    EXPECT_EQ(merged.GetCount(), 2);
    merged.Delete(0);
    EXPECT_FALSE(merged.Contains(ssRect(2, 2, 3, 3)));
    // Adding the range again works only if Delete also took it out of the lookup set; otherwise it
    // would pass for a duplicate. It goes to the end, at index 1.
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
    // The same range in one-based sheet coordinates, where the answer is again B2:D5.
    EXPECT_EQ(merged.ExpandRange(ssRect(2, 3, 3, 4)), ssRect(2, 2, 4, 5));
    EXPECT_EQ(merged.ExpandToMerges(TRect{1, 1, 1, 1}), (TRect{1, 1, 2, 2}));
    // A range touching no merge comes back unchanged.
    EXPECT_EQ(merged.ExpandToMerges(TRect{6, 6, 7, 7}), (TRect{6, 6, 7, 7}));

    TRect rect;
    EXPECT_TRUE(merged.FindMergeAt(TPoint{2, 2}, rect));
    EXPECT_EQ(rect, (TRect{1, 1, 3, 3}));   // right and bottom one past
    EXPECT_FALSE(merged.FindMergeAt(TPoint{9, 9}, rect));
    // On a miss the rectangle is still written: an empty one at the point asked for.
    EXPECT_EQ(rect, (TRect{9, 9, 9, 9}));

    TssRect found;
    EXPECT_TRUE(merged.FindRectContaining(ssPoint(4, 5), found));
    EXPECT_EQ(found, ssRect(3, 4, 4, 5));

    // Starts with an unrelated range to show that the list is replaced, not appended to. C4:D5 is
    // left out because its rows 4 and 5 lie below the area.
    QList<TssRect> inside{ssRect(1, 1, 1, 1)};
    EXPECT_EQ(merged.GetMergesInside(ssRect(1, 1, 3, 3), inside), 1);
    EXPECT_EQ(inside, (QList<TssRect>{ssRect(2, 2, 3, 3)}));
}

TEST(TssMergedCellsStorage, CellStorageViewQuery)
{
    InstallFakeSheetHooks();
    FakeSheet sheet;
    TssCellStorage cells(sheet.AsSheet());
    cells.MergedCells().Add(ssRect(2, 2, 3, 3));
    TRect rect;
    EXPECT_TRUE(cells.GetMergedRectAt(TPoint{2, 1}, rect));
    // Here the right and bottom edges are the last cells of the merge, unlike the one-past edges
    // that FindMergeAt gives for the same range.
    EXPECT_EQ(rect, (TRect{1, 1, 2, 2}));
    EXPECT_FALSE(cells.GetMergedRectAt(TPoint{5, 5}, rect));
    EXPECT_EQ(rect, (TRect{5, 5, 5, 5}));
    // A point outside the grid is reported as not merged and does not throw.
    EXPECT_FALSE(cells.GetMergedRectAt(TPoint{-1, 5000000}, rect));
    SetModelHooks(TssModelHooks());
}

TEST(TssMergedCellsStorage, ShiftRows)
{
    TssMergedCellsStorage merged(nullptr);
    merged.Add(ssRect(2, 5, 3, 6));                   // inside the band's columns, below its top
    merged.Add(ssRect(1, 5, 3, 6));                   // reaches left of the band
    merged.Add(ssRect(2, 1, 3, 2));                   // above the band
    merged.Add(ssRect(2, ssMaxRow - 1, 2, ssMaxRow)); // pushed past the last row
    // The band covers columns 2 to 5 from row 4 down. A shift of zero rows must leave the list
    // unchanged.
    merged.ShiftRows(ssRect(2, 4, 5, 4), 0);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 5, 3, 6));
    merged.ShiftRows(ssRect(2, 4, 5, 4), 3);
    // The merge ending at the last row would pass it by three rows and is dropped, so four become
    // three. The first moves from rows 5 to 6 to rows 8 to 9.
    ASSERT_EQ(merged.GetCount(), 3);
    EXPECT_EQ(merged.GetRect(0), ssRect(2, 8, 3, 9));
    EXPECT_EQ(merged.GetRect(1), ssRect(1, 5, 3, 6));
    EXPECT_EQ(merged.GetRect(2), ssRect(2, 1, 3, 2));
    // The lookup set must follow the list: the new position is found and the old one is not.
    EXPECT_TRUE(merged.Contains(ssRect(2, 8, 3, 9)));
    EXPECT_FALSE(merged.Contains(ssRect(2, 5, 3, 6)));
}
