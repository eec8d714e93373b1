#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/dependencies/QuadTree.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <span>

namespace {

TReference Cell(TssSheet* sheet, int col, int row)
{
    TReference ref;
    ref.InitCell(sheet, ssPoint(col, row));
    return ref;
}

TReference Range(TssSheet* sheet, int l, int t, int r, int b)
{
    TssRect rect;
    rect.TopLeft = ssPoint(l, t);
    rect.BottomRight = ssPoint(r, b);
    TReference ref;
    ref.Init(sheet, rect);
    return ref;
}

class DependencyManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        s1 = wb.AddSheet(QStringLiteral("S1"));
        s2 = wb.AddSheet(QStringLiteral("S2"));
    }
    // Formula `i`; one that reads nothing until Define gives it precedents.
    TssFormula* Fm(int i)
    {
        std::unique_ptr<TssFormula>& slot = formulas[size_t(i)];
        if (!slot)
            slot = std::make_unique<TssFormula>(&wb, s1, ssPoint(1, 1));
        return slot.get();
    }
    // Formula `i` made anew, its code reading exactly `precedents` (the
    // volatile mark as the formula's volatile flag), and registered.
    TssFormula* Define(int i, const std::vector<TReference>& precedents)
    {
        formulas[size_t(i)] = Make(precedents);
        mgr.AddFormula(Fm(i));
        return Fm(i);
    }
    // A formula whose code reads exactly `precedents`, not registered.
    std::unique_ptr<TssFormula> Make(const std::vector<TReference>& precedents)
    {
        auto formula = std::make_unique<TssFormula>(&wb, s1, ssPoint(1, 1));
        for (const TReference& ref : precedents) {
            if (ref.IsVolatile()) {
                formula->SetFlags(formula->Flags() | ffVolatile);
                continue;
            }
            TSheetDependency dep;
            dep.SheetName = ref.Sheet->Name();
            dep.Range = ref.Range();
            formula->Emit(ref.IsCell() ? ocCellRef : ocRangeRef, formula->AddSheetRef(dep));
        }
        formula->SetCompiled(true);
        return formula;
    }
    std::vector<TssFormula*> Dependents(std::vector<TReference> refs)
    {
        std::vector<TssFormula*> out;
        mgr.GetDependents(refs, out, true);
        std::sort(out.begin(), out.end());
        return out;
    }

    TssWorkbook wb{flEN};
    TssDependencyManager mgr{&wb};
    TssSheet* s1 = nullptr;
    TssSheet* s2 = nullptr;
    std::array<std::unique_ptr<TssFormula>, 64> formulas;
};

TEST_F(DependencyManagerTest, CellsRangesAndSheetsAreToldApart)
{
    TssFormula* f = Define(0, {Cell(s1, 1, 1), Range(s1, 2, 1, 2, 10)});
    using V = std::vector<TssFormula*>;
    EXPECT_EQ(Dependents({Cell(s1, 1, 1)}), V{f});
    EXPECT_EQ(Dependents({Cell(s1, 2, 5)}), V{f});
    EXPECT_EQ(Dependents({Cell(s1, 3, 5)}), V{});
    EXPECT_EQ(Dependents({Cell(s2, 2, 5)}), V{});
    EXPECT_EQ(mgr.GetEntryCount(), 2);
    EXPECT_EQ(mgr.GetRangeKeyCount(), 1);
}

TEST_F(DependencyManagerTest, VolatileFormulasAreAlwaysDependents)
{
    TssFormula* v = Define(0, {Cell(s1, 5, 5), TReference{}});
    Define(1, {Cell(s1, 1, 1)});
    EXPECT_EQ(Dependents({}), std::vector<TssFormula*>{v});
    EXPECT_EQ(Dependents({Cell(s2, 9, 9)}), std::vector<TssFormula*>{v});
}

TEST_F(DependencyManagerTest, FarApartChangesStillFindRanges)
{
    TssFormula* f = Define(0, {Range(s1, 4095, 1048570, 4095, 1048575)});
    TssFormula* g = Define(1, {Range(s1, 1, 1, 2, 2)});
    TssFormula* h = Define(2, {Range(s1, 100, 100, 200, 200)});
    const auto found = Dependents({Cell(s1, 1, 1), Cell(s1, 4095, 1048575)});
    EXPECT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::count(found.begin(), found.end(), f));
    EXPECT_TRUE(std::count(found.begin(), found.end(), g));
    EXPECT_FALSE(std::count(found.begin(), found.end(), h));
}

TEST_F(DependencyManagerTest, ManyChangedCellsSplitTheTree)
{
    std::vector<TReference> changes;
    for (int i = 1; i <= 40; ++i)
        changes.push_back(Cell(s1, i, i * 3));
    TssFormula* f = Define(0, {Range(s1, 30, 1, 30, 200)});
    TssFormula* g = Define(1, {Range(s1, 41, 1, 50, 200)});
    EXPECT_EQ(Dependents(changes), std::vector<TssFormula*>{f});
    (void)g;
}

TEST_F(DependencyManagerTest, RemovingFormulasDropsEmptyKeys)
{
    const TReference range = Range(s1, 1, 1, 1, 10);
    for (int i = 0; i < 9; ++i)
        Define(i, {range});
    EXPECT_TRUE(mgr.HasSeveralDependents(range));
    mgr.RemoveFormula(Fm(3));
    EXPECT_EQ(Dependents({Cell(s1, 1, 5)}).size(), 8u);
    for (int i = 0; i < 9; ++i)
        mgr.RemoveFormula(Fm(i));
    EXPECT_EQ(mgr.GetEntryCount(), 0);
    EXPECT_EQ(mgr.GetRangeKeyCount(), 0);
    EXPECT_FALSE(mgr.HasSeveralDependents(range));
    mgr.RemoveFormula(nullptr);
    mgr.AddFormula(nullptr);
}

// Range keys are filed by the rows they cover; what a change finds must stay
// what testing every range key in its order of addition finds: short and
// tall ranges, two sheets, shared and removed keys, changes far apart.
TEST_F(DependencyManagerTest, RangeKeysAreFoundInTheirOrderOfAddition)
{
    uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    auto randomRange = [&]() {
        TssSheet* sheet = next(4) == 0 ? s2 : s1;
        const int left = 1 + next(8);
        const int top = 1 + next(3000);
        const int height = next(5) == 0 ? 1 + next(4000) : 1 + next(80);   // some over many bands
        return Range(sheet, left, top, left + next(3), top + height - 1);
    };
    std::vector<TReference> shared;
    for (int i = 0; i < 60; ++i) {
        std::vector<TReference> precedents{randomRange(), Cell(s1, 1 + next(8), 1 + next(3000))};
        if (i % 5 == 0 && !shared.empty())
            precedents.push_back(shared[size_t(next(int(shared.size())))]);
        shared.push_back(precedents.front());
        Define(i, precedents);
    }
    for (int i = 0; i < 60; i += 3)
        mgr.RemoveFormula(Fm(i));
    Define(0, {Range(s1, 1, 1, 8, 6000)});   // added last, found last

    for (int round = 0; round < 300; ++round) {
        std::vector<TReference> refs;
        for (int n = 1 + next(4); n > 0; --n)
            refs.push_back(Cell(next(4) == 0 ? s2 : s1, 1 + next(10), 1 + next(7000)));
        std::vector<TReference> expected{TReference{}};
        for (const TReference& ref : refs)
            if (mgr.Dictionary().Find(ref))
                expected.push_back(ref);
        for (const TReference& key : mgr.RangeKeys()) {
            const TssRect r = key.Range();
            const bool hit = std::any_of(refs.begin(), refs.end(), [&](const TReference& ref) {
                const int col = ref.TopLeft.GetCol();
                const int row = ref.TopLeft.GetRow();
                return ref.Sheet == key.Sheet && col >= r.GetLeft() && col <= r.GetRight() && row >= r.GetTop() &&
                       row <= r.GetBottom();
            });
            if (hit)
                expected.push_back(key);
        }
        std::vector<TReference> keys;
        mgr.GetAffectedKeys(refs, keys);
        ASSERT_EQ(keys, expected) << "round " << round;
    }
    mgr.Clear();
    std::vector<TReference> keys;
    mgr.GetAffectedKeys({Cell(s1, 1, 1)}, keys);
    EXPECT_EQ(keys, std::vector<TReference>{TReference{}});
}

TEST_F(DependencyManagerTest, HasSeveralDependentsNeedsTwo)
{
    Define(0, {Cell(s1, 1, 1)});
    EXPECT_FALSE(mgr.HasSeveralDependents(Cell(s1, 1, 1)));
    EXPECT_FALSE(mgr.HasSeveralDependents(Cell(s1, 2, 2)));
    Define(1, {Cell(s1, 1, 1)});
    EXPECT_TRUE(mgr.HasSeveralDependents(Cell(s1, 1, 1)));
}

TEST_F(DependencyManagerTest, LongListsAreSearchedAfterFurtherAdditions)
{
    for (int i = 0; i < 40; ++i)
        Define(i, {Cell(s1, 1, 1)});
    mgr.RemoveFormula(Fm(20));   // sorts the list
    for (int i = 40; i < 45; ++i)
        Define(i, {Cell(s1, 1, 1)});
    mgr.RemoveFormula(Fm(44));
    mgr.RemoveFormula(Fm(0));
    const auto found = Dependents({Cell(s1, 1, 1)});
    EXPECT_EQ(found.size(), 42u);
    EXPECT_FALSE(std::count(found.begin(), found.end(), Fm(44)));
    EXPECT_FALSE(std::count(found.begin(), found.end(), Fm(20)));
    EXPECT_TRUE(std::count(found.begin(), found.end(), Fm(43)));
}

// A list keeps its first formula inline and moves to the heap from the second;
// each case adds `added` formulas, removes those listed, and expects the rest in order.
TEST_F(DependencyManagerTest, ListsKeepTheirFormulasAcrossTheInlineBoundary)
{
    struct Case {
        int added;
        std::vector<int> removed;
    };
    const Case cases[] = {
        {1, {}}, {1, {0}}, {2, {0}}, {2, {1, 0}}, {3, {1}}, {17, {16, 0}}, {40, {39, 5, 0}},
    };
    for (const Case& c : cases) {
        TDichotomicList list;
        std::vector<TssFormula*> expected;
        for (int i = 0; i < c.added; ++i) {
            list.Add(Fm(i));
            expected.push_back(Fm(i));
        }
        for (int i : c.removed) {
            EXPECT_GE(list.Remove(Fm(i)), 0) << c.added << " " << i;
            expected.erase(std::find(expected.begin(), expected.end(), Fm(i)));
        }
        EXPECT_EQ(list.Remove(Fm(c.added)), -1);
        std::vector<TssFormula*> items(list.Items().begin(), list.Items().end());
        if (list.Sorted())
            std::sort(expected.begin(), expected.end());
        EXPECT_EQ(items, expected) << c.added;
        // Moving hands the formulas over and leaves an empty list.
        TDichotomicList moved(std::move(list));
        EXPECT_EQ(moved.Count(), int(expected.size()));
        EXPECT_EQ(list.Count(), 0);
        list.Add(Fm(0));
        EXPECT_EQ(list.Item(0), Fm(0));
        moved = std::move(list);
        EXPECT_EQ(moved.Count(), 1);
        EXPECT_EQ(moved.Item(0), Fm(0));
    }
}

TEST_F(DependencyManagerTest, DictionaryGrowsUpToLevel18)
{
    TReferenceListDictionary dict(&wb, 12);
    EXPECT_EQ(dict.BucketCount(), 4093u);
    for (int i = 0; i < 4094; ++i) {
        auto list = std::make_unique<TDichotomicList>();
        list->Add(Fm(0));
        // The held list is the dictionary's own, holding the given formulas.
        const TDichotomicList* held = dict.Add(Cell(s1, 1 + i % 4000, 1 + i / 4000), std::move(list));
        ASSERT_EQ(held, dict.Find(Cell(s1, 1 + i % 4000, 1 + i / 4000)));
        ASSERT_EQ(held->Count(), 1);
        ASSERT_EQ(held->Item(0), Fm(0));
    }
    EXPECT_EQ(dict.BucketCount(), 8191u);
    for (int i = 0; i < 4094; ++i)
        ASSERT_NE(dict.Find(Cell(s1, 1 + i % 4000, 1 + i / 4000)), nullptr) << i;
    // A key already present keeps its list: the late one is dropped and the held one comes back.
    TDichotomicList* held = dict.Find(Cell(s1, 1, 1));
    EXPECT_EQ(dict.Add(Cell(s1, 1, 1), std::make_unique<TDichotomicList>()), held);
    EXPECT_EQ(held->Count(), 1);
    EXPECT_EQ(dict.Count(), 4094);
    TReferenceListDictionary big(&wb, 30);
    EXPECT_EQ(big.Level(), 18);
    EXPECT_EQ(big.BucketCount(), 262139u);
}

// Keys removed in a scattered order, some added again, across several growths:
// every key present stays found with its own list, every key removed is gone.
TEST_F(DependencyManagerTest, DictionaryKeepsFindingKeysAcrossRemovalsAndGrowth)
{
    TReferenceListDictionary dict(&wb, 7);
    const int count = 3000;
    auto key = [this](int i) { return i % 5 == 4 ? Range(s2, 1, i, 2, i + 3) : Cell(i % 2 ? s1 : s2, 1 + i % 7, 1 + i); };
    std::vector<bool> present(size_t(count), false);
    auto check = [&]() {
        int expected = 0;
        for (int i = 0; i < count; ++i) {
            const TDichotomicList* list = dict.Find(key(i));
            if (!present[size_t(i)]) {
                ASSERT_EQ(list, nullptr) << i;
                continue;
            }
            ++expected;
            ASSERT_NE(list, nullptr) << i;
            ASSERT_EQ(list->Count(), 1) << i;
            ASSERT_EQ(list->Item(0), Fm(i % 4)) << i;
        }
        ASSERT_EQ(dict.Count(), expected);
    };
    for (int i = 0; i < count; ++i) {
        dict.FindOrAdd(key(i)).Add(Fm(i % 4));
        present[size_t(i)] = true;
    }
    check();
    // A stride prime to the count visits every key once, far from insertion order.
    for (int k = 0, i = 0; k < count; ++k, i = (i + 1237) % count) {
        if (k % 3 == 0)
            continue;
        dict.Remove(key(i));
        present[size_t(i)] = false;
        if (k % 7 == 1) {
            dict.FindOrAdd(key(i)).Add(Fm(i % 4));
            present[size_t(i)] = true;
        }
    }
    check();
    dict.Remove(key(count + 5));   // absent: nothing happens
    check();
    dict.Clear();
    std::fill(present.begin(), present.end(), false);
    check();
    for (int i = count - 1; i >= 0; i -= 2) {
        dict.FindOrAdd(key(i)).Add(Fm(i % 4));
        present[size_t(i)] = true;
    }
    check();
}

// The index a full recalculation files in one pass is the one filing each
// formula in turn gives: the same keys, each list's formulas in the same
// order, the range keys in their order of first use (the order in which a
// query answers them), also over keys already present, shared by many
// formulas, ranges over many bands and the volatile mark.
TEST_F(DependencyManagerTest, FilingAllAtOnceLeavesTheIndexFiledOneByOne)
{
    std::vector<std::unique_ptr<TssFormula>> made;
    auto make = [&](const std::vector<TReference>& precedents) {
        made.push_back(Make(precedents));
        return made.back().get();
    };
    std::vector<TssFormula*> all;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int i = 0; i < 6000; ++i) {
        std::vector<TReference> precedents;
        const int count = 1 + int(next(3));
        for (int k = 0; k < count; ++k) {
            TssSheet* sheet = next(4) == 0 ? s2 : s1;
            const int col = 1 + int(next(9));
            const int row = 1 + int(next(3000));
            switch (next(8)) {
            case 0: precedents.push_back(Range(s1, 1, 1, 3, 40)); break;      // shared by many
            case 1: precedents.push_back(Range(sheet, col, row, col + 1, row + int(next(2000)))); break;
            case 2: precedents.push_back(Range(sheet, col, row, col, row + int(next(20)) + 1)); break;
            case 3: precedents.push_back(TReference{}); break;
            case 4: precedents.push_back(Cell(s1, 2, 2)); break;               // shared by many
            default: precedents.push_back(Cell(sheet, col, row)); break;
            }
        }
        all.push_back(make(precedents));
    }
    all.insert(all.begin() + 100, nullptr);
    TssDependencyManager oneByOne(&wb);
    for (TssFormula* f : all)
        oneByOne.AddFormula(f);
    // Half filed one by one first: the bulk then meets keys already present.
    TssDependencyManager atOnce(&wb);
    const std::vector<TssFormula*> first(all.begin(), all.begin() + 3000);
    const std::vector<TssFormula*> rest(all.begin() + 3000, all.end());
    for (TssFormula* f : first)
        atOnce.AddFormula(f);
    atOnce.AddFormulas(rest);
    TssDependencyManager fresh(&wb);
    fresh.AddFormulas(all);
    for (const TssDependencyManager* built : {&atOnce, &fresh}) {
        ASSERT_EQ(built->GetEntryCount(), oneByOne.GetEntryCount());
        EXPECT_TRUE(built->RangeKeys() == oneByOne.RangeKeys());
        for (TssFormula* f : all) {
            if (!f)
                continue;
            for (const TReference& key : f->GetPrecedents(nullptr)) {
                std::span<TssFormula* const> list;
                std::span<TssFormula* const> expected;
                ASSERT_TRUE(built->FindKey(key, list));
                ASSERT_TRUE(oneByOne.FindKey(key, expected));
                ASSERT_TRUE(std::equal(list.begin(), list.end(), expected.begin(), expected.end()));
            }
        }
    }
    // Queries answer the same formulas in the same order.
    for (int row = 1; row <= 3000; row += 37) {
        const std::vector<TReference> changed{Cell(s1, 1 + row % 9, row), Cell(s2, 2, row)};
        std::vector<TssFormula*> expected;
        oneByOne.GetDependents(changed, expected, true);
        for (TssDependencyManager* built : {&atOnce, &fresh}) {
            std::vector<TssFormula*> found;
            built->GetDependents(changed, found, true);
            ASSERT_EQ(found, expected) << row;
        }
    }
}

// The cells of a bulk filing, kept in sorted arrays: each cell's formulas in
// the order filed, whether the pairs come in order (a chain), shuffled (the
// sort), few or many, in one batch or merged into cells held already, and
// after cells were taken out.
TEST_F(DependencyManagerTest, BulkCellsKeepEachCellsFormulasInFilingOrder)
{
    struct TCase {
        const char* name;
        int pairs;
        int cells;   // distinct cells drawn from; 0: pair i reads row i (in order)
        int batches;
    };
    const TCase cases[] = {
        {"chain", 9000, 0, 1},  {"chain in two batches", 9000, 0, 2}, {"few shuffled", 300, 90, 1},
        {"many shuffled", 20000, 6000, 1}, {"many shuffled merged", 20000, 6000, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t seed = 99;
        auto next = [&seed](uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        TCellDependents cells;
        std::map<std::pair<TssSheet*, uint32_t>, std::vector<TssFormula*>> expected;
        auto check = [&]() {
            ASSERT_EQ(cells.Count(), int32_t(expected.size()));
            for (const auto& [key, formulas] : expected) {
                TReference ref;
                ref.InitCell(key.first, TssPoint{key.second});
                const std::span<TssFormula* const> found = cells.Find(ref);
                ASSERT_TRUE(std::equal(found.begin(), found.end(), formulas.begin(), formulas.end()))
                    << key.second;
            }
            EXPECT_TRUE(cells.Find(Cell(s1, 200, 1)).empty());
            EXPECT_TRUE(cells.Find(Range(s1, 1, 1, 1, 2)).empty());
        };
        int filed = 0;
        for (int batch = 0; batch < c.batches; ++batch) {
            std::vector<TCellDependents::TCellFormula> pairs;
            const int end = c.pairs * (batch + 1) / c.batches;
            for (; filed < end; ++filed) {
                TssSheet* sheet = c.cells == 0 || next(3) != 0 ? s1 : s2;
                const TReference ref =
                    c.cells == 0 ? Cell(sheet, 2, 1 + filed) : Cell(sheet, 1 + int(next(5)), 1 + int(next(uint32_t(c.cells))));
                auto* formula = reinterpret_cast<TssFormula*>(uintptr_t(0x1000 + 16 * filed));
                pairs.push_back({cells.KeyOf(ref), formula});
                expected[{ref.Sheet, ref.TopLeft.Value}].push_back(formula);
            }
            cells.Add(pairs);
            check();
            // Some cells taken out: their formulas come back in their order.
            int n = 0;
            for (auto it = expected.begin(); it != expected.end();) {
                if (++n % 7 != 0) {
                    ++it;
                    continue;
                }
                TReference ref;
                ref.InitCell(it->first.first, TssPoint{it->first.second});
                std::vector<TssFormula*> taken;
                ASSERT_TRUE(cells.Take(ref, taken));
                EXPECT_EQ(taken, it->second);
                EXPECT_FALSE(cells.Take(ref, taken));
                it = expected.erase(it);
            }
            check();
        }
        cells.Clear();
        expected.clear();
        check();
    }
}

// A bulk filing followed by the changes a workbook makes one formula at a
// time (formulas edited, cleared, typed, moved by inserted or deleted rows,
// bulk filings over a filled index, a rebuild) answers every key and query
// as the index filed one by one throughout does.
TEST_F(DependencyManagerTest, ChangesAfterABulkFilingLeaveTheIndexFiledOneByOne)
{
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    auto randomPrecedents = [&]() {
        std::vector<TReference> precedents;
        for (int k = 1 + int(next(3)); k > 0; --k) {
            TssSheet* sheet = next(5) == 0 ? s2 : s1;
            const int col = 1 + int(next(4));
            const int row = 1 + int(next(400));
            switch (next(10)) {
            case 0: precedents.push_back(Range(sheet, col, row, col + 1, row + int(next(30)) + 1)); break;
            case 1: precedents.push_back(TReference{}); break;
            case 2: precedents.push_back(Cell(s1, 1, 1)); break;   // read by many
            default: precedents.push_back(Cell(sheet, col, row)); break;
            }
        }
        return precedents;
    };
    std::vector<std::unique_ptr<TssFormula>> made;
    std::vector<TssFormula*> live;
    std::vector<TReference> keys;
    auto make = [&]() {
        made.push_back(Make(randomPrecedents()));
        for (const TReference& key : made.back()->GetPrecedents(nullptr))
            keys.push_back(key);
        return made.back().get();
    };
    for (int i = 0; i < 1500; ++i)
        live.push_back(make());
    TssDependencyManager oneByOne(&wb);
    TssDependencyManager bulk(&wb);
    for (TssFormula* f : live)
        oneByOne.AddFormula(f);
    bulk.AddFormulas(live);

    auto compare = [&](int step) {
        ASSERT_EQ(bulk.GetEntryCount(), oneByOne.GetEntryCount()) << step;
        ASSERT_TRUE(bulk.RangeKeys() == oneByOne.RangeKeys()) << step;
        for (const TReference& key : keys) {
            std::span<TssFormula* const> found;
            std::span<TssFormula* const> expected;
            ASSERT_EQ(bulk.FindKey(key, found), oneByOne.FindKey(key, expected)) << step;
            ASSERT_TRUE(std::equal(found.begin(), found.end(), expected.begin(), expected.end()))
                << step << " " << key.ToString().toStdString() << " " << found.size() << " " << expected.size()
                << " hashed " << (bulk.Dictionary().Find(key) != nullptr);
            ASSERT_EQ(bulk.HasSeveralDependents(key), oneByOne.HasSeveralDependents(key)) << step;
        }
        for (int row = 1 + step % 5; row <= 420; row += 23) {
            const std::vector<TReference> changed{Cell(s1, 1 + row % 4, row), Cell(s2, 2, row), Cell(s1, 1, 1)};
            std::vector<TssFormula*> found;
            std::vector<TssFormula*> expected;
            bulk.GetDependents(changed, found, true);
            oneByOne.GetDependents(changed, expected, true);
            ASSERT_EQ(found, expected) << step << " row " << row;
        }
    };
    compare(0);
    auto both = [&](auto&& change) {
        change(oneByOne);
        change(bulk);
    };
    for (int step = 1; step <= 120; ++step) {
        const size_t at = next(uint32_t(live.size()));
        switch (step % 6) {
        case 0: {   // a formula edited: out with its old precedents, in with new ones
            TssFormula* old = live[at];
            both([&](TssDependencyManager& m) { m.RemoveFormula(old); });
            live[at] = make();
            both([&](TssDependencyManager& m) { m.AddFormula(live[at]); });
            break;
        }
        case 1: {   // a formula that was never filed taken out: only searches the lists
            std::vector<TReference> precedents = randomPrecedents();
            precedents.push_back(Cell(s1, 1, 1));   // a list long enough to be bisected
            made.push_back(Make(precedents));
            TssFormula* absent = made.back().get();
            both([&](TssDependencyManager& m) { m.RemoveFormula(absent); });
            break;
        }
        case 2: {   // a formula typed: its cells gain a dependent
            live.push_back(make());
            both([&](TssDependencyManager& m) { m.AddFormula(live.back()); });
            break;
        }
        case 3: {   // rows inserted or deleted: a run of formulas leaves and comes back moved
            const size_t end = std::min(live.size(), at + 40);
            for (size_t i = at; i < end; ++i) {
                TssFormula* old = live[i];
                both([&](TssDependencyManager& m) { m.RemoveFormula(old); });
                live[i] = make();
            }
            for (size_t i = at; i < end; ++i)
                both([&](TssDependencyManager& m) { m.AddFormula(live[i]); });
            break;
        }
        case 4: {   // formulas loaded in bulk into the filled index
            std::vector<TssFormula*> batch;
            for (int i = 0; i < 30; ++i)
                batch.push_back(make());
            for (TssFormula* f : batch)
                oneByOne.AddFormula(f);
            bulk.AddFormulas(batch);
            live.insert(live.end(), batch.begin(), batch.end());
            break;
        }
        default:   // a formula cleared: its cells lose a dependent
            both([&](TssDependencyManager& m) { m.RemoveFormula(live[at]); });
            live.erase(live.begin() + std::ptrdiff_t(at));
            break;
        }
        compare(step);
        if (step == 60) {   // rebuilt in bulk from the formulas live
            oneByOne.Clear();
            for (TssFormula* f : live)
                oneByOne.AddFormula(f);
            bulk.Clear();
            bulk.AddFormulas(live);
            compare(step);
        }
    }
}

TEST(QuadTreeTest, ASingleColumnLeafKeepsGrowing)
{
    TssWorkbook wb{flEN};
    TssSheet* sheet = wb.AddSheet(QStringLiteral("S"));
    TQuadTree tree(3, 1, 1, 9);
    for (int row = 1; row <= 9; ++row)
        tree.InsertReference(Cell(sheet, 3, row));
    const auto* leaf = dynamic_cast<const TQuadLeaf*>(tree.Root());
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Count(), 9);
    std::vector<TReference> out;
    tree.Query(1, 4, 5, 3, sheet, out);
    EXPECT_EQ(out.size(), 3u);
}

TEST(QuadTreeTest, ABranchRefusesOutsideReferences)
{
    TssWorkbook wb{flEN};
    TssSheet* sheet = wb.AddSheet(QStringLiteral("S"));
    TQuadBranch branch(1, 1, 10, 10);
    try {
        branch.InsertReference(Cell(sheet, 20, 20));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TQuadBranch.InsertReference: ARef not in Rect"));
    }
}

} // namespace
