/*
 * Checks TReference, the cell, range or volatile reference that formulas depend on, and the hash
 * set that collects such references, then several small model types beside them. The set is held
 * against two models, a std::set for its contents and a chain model for its visiting order. The
 * later tests cover point sorting, rectangle lists with cached bounds, the performance counter,
 * and text comparison, whose mode is set per thread by nested scopes.
 */
#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "common/containers/Hashing.h"
#include "spreadsheet/model/comparison/ModelComparers.h"
#include "spreadsheet/model/workbook/PerfCounter.h"
#include "spreadsheet/model/references/ReferenceHashSet.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/geometry/ssBoundedRectList.h"
#include "spreadsheet/model/geometry/ssPointList.h"
#include "spreadsheet/model/geometry/ssTypes.h"
#include "support/containers/ChainOrderModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// A book with one sheet of 3 columns and 20 rows, sizes the clipping test relies on. The book is
// declared first because the sheet's initialiser uses it.
class ReferenceTest : public ::testing::Test {
protected:
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("My Sheet"), 3, 20);
};

} // namespace

TEST_F(ReferenceTest, KindsAndHashes)
{
    // A default-constructed reference is the volatile one, with hash 0 and no sheet or range to
    // set.
    TReference volatileRef;
    EXPECT_TRUE(volatileRef.IsVolatile());
    EXPECT_EQ(volatileRef.Hash(), 0u);
    EXPECT_EQ(volatileRef.ToString(), "VolatileRef");

    TReference cell;
    cell.InitCell(sheet, ssPoint(2, 3));
    EXPECT_TRUE(cell.IsCell());
    EXPECT_FALSE(cell.IsRange());
    // The sheet enters the hash through its address without the three low bits, so the expected
    // hashes are computed here and cannot be fixed numbers.
    const uint32_t sheetHash = HashInt32(uint32_t(reinterpret_cast<uintptr_t>(sheet) >> 3));
    // Column 2 and row 3 give 2 + 3 * 83 = 251 before the sheet's part is added; the unsigned
    // arithmetic wraps by design of the type.
    EXPECT_EQ(cell.Hash(), (2u + 3u * 83u + sheetHash) * 17u + 3u);
    EXPECT_EQ(cell.ToString(), "'My Sheet'!B3");

    TReference range;
    range.Init(sheet, ssRect(1, 1, 2, 2));
    EXPECT_TRUE(range.IsRange());
    EXPECT_EQ(range.Hash(), (ssRect(1, 1, 2, 2).Hash() + sheetHash) * 17u + 3u);
    EXPECT_EQ(range.ToString(), "'My Sheet'!A1:B2");
    EXPECT_FALSE(range.Equals(cell));
}

// Values holding references free them and make new ones all the time, and a
// freed one's memory is handed out again: every reference alive keeps its own
// range, on the thread that made it and on one that frees what another made.
TEST_F(ReferenceTest, ReferencesMadeAndFreedInTurnKeepTheirOwnRanges)
{
    // The value at index i holds the range A(i+1):C(i+4).
    const auto make = [this](size_t i) {
        return TssValue::CreateRangeReference(sheet, ssRect(1, int(i) + 1, 3, int(i) + 4));
    };
    std::vector<TssValuePtr> alive;
    // Gives the index of the first value that is missing or holds the wrong range, or -1 when they
    // are right, so a failure names the slot.
    const auto check = [&alive] {
        for (size_t i = 0; i < alive.size(); ++i) {
            const TReference* ref = alive[i] ? alive[i]->GetReference() : nullptr;
            if (!ref || ref->Range() != ssRect(1, int(i) + 1, 3, int(i) + 4))
                return int(i);
        }
        return -1;
    };
    // Each round fills up to 200 values, frees every third one from a different start, fills the
    // holes and checks that the neighbours kept their ranges. Round 0 frees 0, 3, 6 and so on.
    // Cutting back to 150 leaves memory for the next round to reuse.
    for (int round = 0; round < 3; ++round) {
        while (alive.size() < 200)
            alive.push_back(make(alive.size()));
        for (size_t i = size_t(round); i < alive.size(); i += 3)
            alive[i].reset();
        for (size_t i = 0; i < alive.size(); ++i)
            if (!alive[i])
                alive[i] = make(i);
        ASSERT_EQ(check(), -1) << "round " << round;
        alive.resize(150);
    }
    // Freed on another thread, which ends while keeping their memory.
    std::vector<TssValuePtr> handed(std::make_move_iterator(alive.begin() + 100), std::make_move_iterator(alive.end()));
    alive.resize(100);
    // The thread frees 50 references made by the main thread, then makes and frees 50 of its own.
    // Joining before the next step means that the thread's exit has finished when the main thread
    // allocates again.
    std::thread([&handed, this] {
        handed.clear();
        for (int i = 0; i < 50; ++i)
            handed.push_back(TssValue::CreateRangeReference(sheet, ssRect(2, 1, 2, 2)));
        handed.clear();
    }).join();
    while (alive.size() < 300)
        alive.push_back(make(alive.size()));
    EXPECT_EQ(check(), -1);
}

TEST_F(ReferenceTest, ClippedRectCutsWholeColumnsAndRows)
{
    TReference cols;
    cols.Init(sheet, ssRect(2, 1, 4, ssMaxRow));
    // Just the direction that spans the whole grid is cut to the sheet. The rows end at 20, while
    // column 4 stays although the sheet has 3 columns; a plain range beyond the sheet is not cut
    // at all.
    EXPECT_EQ(cols.GetClippedRect(), ssRect(2, 1, 4, 20));
    TReference rows;
    rows.Init(sheet, ssRect(1, 5, ssMaxCol, 6));
    EXPECT_EQ(rows.GetClippedRect(), ssRect(1, 5, 3, 6));
    TReference plain;
    plain.Init(sheet, ssRect(1, 1, 9, 9));
    EXPECT_EQ(plain.GetClippedRect(), ssRect(1, 1, 9, 9));
}

TEST(ReferenceHashSet, RefusesDuplicatesAndVisitsEachOnce)
{
    TestWorkbook book;
    TssSheet* a = book.AddSheet();
    TssSheet* b = book.AddSheet();
    // Asking for level 3 gives level 7, whose 127 buckets are 2 to the power of 7, minus 1.
    TReferenceHashSet set(nullptr, 3);
    EXPECT_EQ(set.Level(), 7);
    EXPECT_EQ(set.Capacity(), 127u);
    std::set<std::pair<uint32_t, const void*>> added;
    for (int i = 1; i <= 600; ++i) {
        TReference ref;
        // The row is i itself, so the 600 cells differ. AddCell also fills ref, which the second
        // add uses to try the same reference again.
        EXPECT_TRUE(set.AddCell(i % 2 ? a : b, ssPoint(i % 50 + 1, i), ref));
        added.insert({ref.TopLeft.Value, ref.Sheet});
        EXPECT_FALSE(set.Add(ref));
    }
    TReference range;
    range.Init(a, ssRect(1, 1, 5, 5));
    EXPECT_TRUE(set.Add(range));
    EXPECT_FALSE(set.Add(range));
    EXPECT_TRUE(set.Add(TReference()));   // the volatile reference
    // 600 cells, one range and the volatile reference; the refused duplicates do not count.
    EXPECT_EQ(set.Count(), 602);
    EXPECT_EQ(set.Capacity(), 1021u);   // 127 -> 251 -> 509 -> 1021

    int visited = 0;
    set.BeginIterate();
    TReference ref;
    std::set<std::pair<uint32_t, const void*>> seen;
    while (set.Next(ref)) {
        ++visited;
        // Range and volatile reference are counted in visited but not recorded here, because the
        // comparison set holds cells alone.
        if (ref.IsCell())
            seen.insert({ref.TopLeft.Value, ref.Sheet});
    }
    EXPECT_FALSE(set.Next(ref));
    set.EndIterate();
    EXPECT_EQ(visited, 602);
    EXPECT_EQ(seen, added);
}

// The set's order decides in which order pending cells are recalculated.
TEST(ReferenceHashSet, IteratesInChainOrderThroughGrowthAndClear)
{
    TestWorkbook book;
    TssSheet* a = book.AddSheet();
    TssSheet* b = book.AddSheet();
    std::vector<TReference> refs;
    // Mixes ranges with cells on two sheets, so both forms of the hash take part in the order.
    for (int i = 0; i < 3000; ++i) {
        TReference ref;
        if (i % 11 == 0)
            ref.Init(a, ssRect(i % 40 + 1, i / 7 + 1, i % 40 + 3, i / 7 + 9));
        else
            ref.InitCell(i % 2 ? a : b, ssPoint(i % 60 + 1, i / 3 + 1));
        refs.push_back(ref);
    }
    refs.push_back(TReference());   // the volatile reference
    const auto iterate = [](TReferenceHashSet& set) {
        std::vector<TReference> order;
        TReference ref;
        set.BeginIterate();
        while (set.Next(ref))
            order.push_back(ref);
        set.EndIterate();
        return order;
    };
    TReferenceHashSet set(nullptr, 7);
    // The first round adds the references from the start; the second begins at index 1 and takes
    // every other one, so the cleared set is refilled with a different selection.
    for (size_t round = 0; round < 2; ++round) {
        // A new model starts at the level the set has at that moment, so both grow from the same
        // number of buckets in the round after Clear as well.
        TChainOrderModel<TReference> model([](const TReference& r) { return r.Hash(); }, set.Level());
        for (size_t i = round; i < refs.size(); i += round + 1)
            ASSERT_EQ(set.Add(refs[i]), model.Add(refs[i])) << i;
        // The visiting order depends on the number of buckets, so a difference in growth shows up
        // here first.
        EXPECT_EQ(set.Capacity(), model.BucketCount());
        EXPECT_EQ(iterate(set), model.Order());
        set.Clear();
    }
}

TEST(ReferenceHashSet, IterationInvariants)
{
    TestWorkbook book;
    TssSheet* a = book.AddSheet();
    TReferenceHashSet set(nullptr, 7);
    TReference ref;
    set.AddCell(a, ssPoint(1, 1), ref);
    // Next needs a BeginIterate before it. Until EndIterate, a second iteration, adding and
    // clearing are refused, since they would disturb the chains being walked.
    EXPECT_THROW(set.Next(ref), EAssertionFailed);
    set.BeginIterate();
    EXPECT_THROW(set.BeginIterate(), EAssertionFailed);
    EXPECT_THROW(set.AddCell(a, ssPoint(2, 2), ref), EAssertionFailed);
    EXPECT_THROW(set.Clear(), EAssertionFailed);
    set.EndIterate();
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    // The cell added at the start is accepted again, which shows that Clear really forgot it.
    EXPECT_TRUE(set.AddCell(a, ssPoint(1, 1), ref));
}

TEST(TssPointList, SortsByColumnThenRow)
{
    TssPointList list{ssPoint(2, 1), ssPoint(1, 9), ssPoint(1, 2), ssPoint(2, 0)};
    list.SortColRow();
    EXPECT_EQ(list, (TssPointList{ssPoint(1, 2), ssPoint(1, 9), ssPoint(2, 0), ssPoint(2, 1)}));
}

// Long lists are sorted digit by digit: the same order as comparing whole
// points, on both sides of the length where that starts, with the grid's
// extremes, repeated points and digits that all points share.
TEST(TssPointList, LongListsSortAsComparingPointsDoes)
{
    // `drawn` random points, then the last cell of the grid.
    struct Case {
        const char* name;
        int drawn;
        int maxCol;
        int maxRow;
    };
    // With the last cell appended, 254 drawn points make 255 and 255 make 256, so the first two
    // rows lie on either side of the length where digit sorting starts.
    const Case cases[] = {
        {"short", 254, 4095, 1048575},  {"first digit-sorted", 255, 4095, 1048575},
        {"whole grid", 5000, 4095, 1048575}, {"one column", 3000, 1, 1048575},
        {"few rows", 3000, 4095, 3},    {"repeats", 4000, 2, 2},
    };
    // The fixed seed draws the same points on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssPointList list;
        for (int i = 0; i < c.drawn; ++i) {
            TssPoint p;
            // The remainder runs from 0 to the maximum, so column and row 0 are drawn too.
            p.SetCol(int(random() % uint32_t(c.maxCol + 1)));
            p.SetRow(int(random() % uint32_t(c.maxRow + 1)));
            list.append(p);
        }
        list.append(ssPoint(4095, 1048575));
        // Points that compare equal are identical, so an unstable sort still gives one possible
        // result to compare with.
        TssPointList expected = list;
        std::sort(expected.begin(), expected.end(),
                  [](const TssPoint& a, const TssPoint& b) { return TssPointList::CompareColRow(a, b) < 0; });
        list.SortColRow();
        EXPECT_EQ(list, expected);
    }
}

TEST(TssBoundedRectList, KeepsBounds)
{
    TssBoundedRectList list;
    EXPECT_TRUE(list.Bounds().IsEmpty());
    list.Add(ssRect(3, 3, 4, 4));
    list.Add(ssRect(1, 5, 2, 9));
    EXPECT_EQ(list.Bounds(), ssRect(1, 3, 4, 9));
    list.Insert(0, ssRect(10, 1, 10, 1));
    EXPECT_EQ(list.Bounds(), ssRect(1, 1, 10, 9));
    // Removing the rectangle that stretched the bounds shrinks them again, so they have to be
    // recomputed and not merely extended.
    list.Delete(0);
    EXPECT_EQ(list.Bounds(), ssRect(1, 3, 4, 9));
    list.SetItem(1, ssRect(4, 4, 4, 4));
    EXPECT_EQ(list.Bounds(), ssRect(3, 3, 4, 4));
    // During an update the bounds keep their old value; EndUpdate brings in the rectangle added
    // meanwhile. Updates do not nest, and clearing the list inside one is refused.
    list.BeginUpdate();
    list.Add(ssRect(7, 7, 8, 8));
    EXPECT_EQ(list.Bounds(), ssRect(3, 3, 4, 4));
    EXPECT_THROW(list.BeginUpdate(), EAssertionFailed);
    EXPECT_THROW(list.Clear(), EAssertionFailed);
    list.EndUpdate();
    EXPECT_EQ(list.Bounds(), ssRect(3, 3, 8, 8));
    EXPECT_THROW(list.EndUpdate(), EAssertionFailed);
    EXPECT_THROW(list.GetItem(5), EArgumentOutOfRangeException);
    list.Clear();
    EXPECT_TRUE(list.Bounds().IsEmpty());
}

namespace {

// A source without a counter: the frequency query fails, which the timer has to notice before it
// uses any reading.
class NoCounter : public IPerfCounterSource {
public:
    bool QueryFrequency(int64_t&) const override { return false; }
    int64_t QueryCounter() const override { return 42; }
};

// Advances 250 ticks with each reading at 1000 ticks a second, so neighbouring samples lie 250 ms
// apart.
class StepCounter : public IPerfCounterSource {
public:
    bool QueryFrequency(int64_t& f) const override
    {
        f = 1000;
        return true;
    }
    int64_t QueryCounter() const override { return next += 250; }
    // Mutable because QueryCounter is const in the interface but has to step the value.
    mutable int64_t next = 0;
};

} // namespace

TEST(TPerfCounter, ElapsedTime)
{
    NoCounter none;
    TPerfCounter off(&none);
    off.Sample();
    EXPECT_FALSE(off.Available());
    // Without a counter the frequency falls back to 1000000, and the elapsed time stays 0.
    EXPECT_EQ(off.Frequency(), 1000000);
    EXPECT_EQ(off.ElapsedMs(), 0.0);

    StepCounter steps;
    TPerfCounter counter(&steps);   // first sample 250
    counter.Sample();               // second sample 500
    EXPECT_DOUBLE_EQ(counter.ElapsedMs(), 250.0);
    // The two sample slots take turns, so 750 replaces 250 and is measured against 500. The result
    // is again 250 ms, not the 500 ms since the first sample.
    counter.Sample();   // slot 0 again: 750
    EXPECT_DOUBLE_EQ(counter.ElapsedMs(), 250.0);

    TPerfCounter real;
    real.Sample();
    EXPECT_TRUE(real.Available());
    EXPECT_GE(real.ElapsedMs(), 0.0);
}

TEST(TextComparison, Modes)
{
    // Modes 0 and 1 ignore case, while mode 2 goes by character code, where capitals sort before
    // small letters.
    for (uint8_t mode : {0, 1}) {
        EXPECT_EQ(CompareTextByMode(u"abc", u"ABC", mode), 0) << int(mode);
        EXPECT_LT(CompareTextByMode(u"abc", u"abd", mode), 0) << int(mode);
        EXPECT_GT(CompareTextByMode(u"b", u"A", mode), 0) << int(mode);
    }
    EXPECT_LT(CompareTextByMode(u"ABC", u"abc", 2), 0);
    EXPECT_LT(CompareTextByMode(u"ab", u"abc", 2), 0);
    EXPECT_EQ(CompareTextByMode(u"abc", u"abc", 2), 0);
    for (uint8_t mode : {0, 1, 2}) {
        EXPECT_EQ(CompareTextByMode(u"", u"", mode), 0);
        // A null string counts as empty and sorts before other text. The results are exactly -1
        // and 1 here, where other comparisons promise just a sign.
        EXPECT_EQ(CompareTextByMode(QString(), u"a", mode), -1);
        EXPECT_EQ(CompareTextByMode(u"a", QString(), mode), 1);
    }
    // Without a mode: the evaluation's on this thread, the start value outside one.
    EXPECT_EQ(GetTextComparisonMode(), ssTextComparisonDefault);
    {
        // Scopes nest: the inner one sets mode 1 for its block, and its end brings back mode 2,
        // not the default.
        const TssTextComparisonScope ordinal(2);
        EXPECT_EQ(GetTextComparisonMode(), 2);
        {
            const TssTextComparisonScope invariant(1);
            EXPECT_EQ(CompareTextByMode(u"abc", u"ABC"), 0);
        }
        EXPECT_LT(CompareTextByMode(u"ABC", u"abc"), 0);
    }
    EXPECT_EQ(GetTextComparisonMode(), ssTextComparisonDefault);

    EXPECT_TRUE(SameNameText(u"Feuil1", u"FEUIL1"));
    EXPECT_FALSE(SameNameText(u"Feuil1", u"Feuil2"));
    QString name = "feuil1";
    // The name matches without regard to case and becomes "Data". The second call finds no match
    // any more and leaves it alone.
    RenameIfSameName("Feuil1", "Data", name);
    EXPECT_EQ(name, "Data");
    RenameIfSameName("Feuil1", "Other", name);
    EXPECT_EQ(name, "Data");
}

TEST(ModelComparers, SharedAndConsistent)
{
    // Repeated calls hand out the same comparer object.
    EXPECT_EQ(ssPointEqualityComparer().get(), ssPointEqualityComparer().get());
    EXPECT_EQ(HXStringEqualityComparer().get(), HXStringEqualityComparer().get());
    const auto points = ssPointEqualityComparer();
    EXPECT_TRUE(points->Equals(ssPoint(2, 3), ssPoint(2, 3)));
    EXPECT_EQ(points->GetHashCode(ssPoint(2, 3)), HashInt32(ssPoint(2, 3).Value));
    const auto texts = HXStringEqualityComparer();
    EXPECT_TRUE(texts->Equals("Total", "TOTAL"));
    // Texts that compare equal must hash alike, or a hash table would look in the wrong bucket.
    EXPECT_EQ(texts->GetHashCode("Total"), texts->GetHashCode("TOTAL"));
    // The comparer obtained earlier follows the mode in force at the time of the call, so a change
    // of mode changes which keys are equal.
    const TssTextComparisonScope ordinal(2);
    EXPECT_FALSE(texts->Equals("Total", "TOTAL"));
}

TEST(ModelTypes, ThemeColoursAndAnchors)
{
    int index = -1;
    // Theme names are matched with exact case: "folHlink" is found, "FolHlink" is not.
    EXPECT_TRUE(ThemeColorIndexFromName(u"folHlink", index));
    EXPECT_EQ(index, 11);
    EXPECT_TRUE(ThemeColorIndexFromName(u"bg2", index));
    EXPECT_EQ(index, 15);
    EXPECT_FALSE(ThemeColorIndexFromName(u"FolHlink", index));
    EXPECT_FALSE(ThemeColorIndexFromName(u"", index));
    EXPECT_EQ(ThemeColorName(4), "accent1");
    EXPECT_EQ(DrawingAnchorKindName(1), "oneCell");
    // A number without an anchor kind gives an empty name.
    EXPECT_TRUE(DrawingAnchorKindName(3).isEmpty());
}
