/*
 * Checks the row and column headers of a sheet, which pack size, flags and outline level of a row
 * or column into one integer. Items are stored from index 0 up to the highest one changed, and
 * indexes beyond that answer with the default, so many tests watch GetCount to see when storage
 * grows. Further tests cover hiding, zoom, extents, offsets, and deleting, inserting or filling
 * blocks. Header indexes count from 0 while the cell blocks passed in count from 1. Extents are
 * compared with a plain item-by-item sum after a series of changes.
 */
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

using namespace ssHeaderItem;

namespace {

// The members build on one another in order: workbook, then sheet, then references to the sheet's
// own headers.
class SheetHeaderTest : public ::testing::Test {
protected:
    TssWorkbook workbook{flEN};
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("S"));
    TssSheetHeader& rows = sheet->RowHeader();
    TssSheetHeader& cols = sheet->ColHeader();

    // Takes row numbers counted from 1, so RowBlock(3, 4) means the header indexes 2 and 3. The
    // column is 1 throughout.
    TssRect RowBlock(int first, int last) { return ssRect(1, first, 1, last); }
};

TEST_F(SheetHeaderTest, NewHeaderAnswersTheDefaultEverywhere)
{
    // The size sits in the low bits and the flag marks it as the default one. Reading never fails:
    // a negative index or one past the sheet gives this same item.
    const uint32_t def = DefaultSize | 20;
    EXPECT_EQ(rows.GetDefaultItem(), def);
    for (int index : {-5, -1, 0, 7, 1048575, 5000000})
        EXPECT_EQ(rows.GetItem(index), def) << index;
    EXPECT_EQ(rows.GetCount(), 0);
    // One past the last index, so the last row is 1048575 and the last column 4095.
    EXPECT_EQ(rows.GetMaxIndex(), 1048576);
    EXPECT_EQ(cols.GetMaxIndex(), 4096);
    EXPECT_EQ(cols.GetSize(3), 85);
    EXPECT_TRUE(rows.IsDefault(12));
}

TEST_F(SheetHeaderTest, SettingOneSizeStoresTheRowsBeforeItAndTheDefaultFollows)
{
    // Storing index 9 also stores 0 to 8, hence a count of 10. Those nine keep the default-size
    // flag, which is why they follow the new default of 25 while index 9 stays at 33.
    rows.SetSize(9, 33);
    EXPECT_EQ(rows.GetCount(), 10);
    EXPECT_EQ(rows.GetItem(9), 33u);   // default-size flag gone
    rows.SetDefaultSize(25);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows.GetSize(i), 25) << i;
    EXPECT_EQ(rows.GetSize(9), 33);
    EXPECT_EQ(rows.GetSize(20), 25);
    rows.SetDefaultSize(0);   // ignored: a default of 0 would hide everything
    EXPECT_EQ(rows.GetDefaultSize(), 25);
}

TEST_F(SheetHeaderTest, HidingFlagsZeroTheSizeButKeepTheStoredSize)
{
    using Setter = std::function<void(TssSheetHeader&, bool)>;
    // The setters are wrapped so that true means "hide" for all three; SetVisible has the opposite
    // sense and is negated.
    const Setter cases[] = {[](TssSheetHeader& h, bool hide) { h.SetVisible(2, !hide); },
                            [](TssSheetHeader& h, bool hide) { h.SetConditionHidden(2, hide); },
                            [](TssSheetHeader& h, bool hide) { h.SetFilteredOut(2, hide); }};
    for (const Setter& set : cases) {
        // Each case ends with the item visible again, so the next setter starts from a clean
        // state.
        rows.SetSize(2, 30);
        set(rows, true);
        EXPECT_EQ(rows.GetSize(2), 0);
        EXPECT_FALSE(rows.IsVisible(2));
        EXPECT_EQ(rows.GetItem(2) & SizeMask, 30u);
        set(rows, false);
        EXPECT_EQ(rows.GetSize(2), 30);
        EXPECT_TRUE(rows.IsVisible(2));
    }
}

TEST_F(SheetHeaderTest, FlagSetterWithTheCurrentValueStoresNothing)
{
    // Setting what is already true must not create 51 items. A real change at index 3 does store
    // items, 0 to 3.
    rows.SetVisible(50, true);
    rows.SetCollapsed(50, false);
    rows.SetAutoSized(50, true);
    EXPECT_EQ(rows.GetCount(), 0);
    rows.SetAutoSized(3, false);
    EXPECT_EQ(rows.GetCount(), 4);
    EXPECT_FALSE(rows.IsAutoSizable(3));
}

TEST_F(SheetHeaderTest, IsDefaultLooksAtFlagsAndLevelOnly)
{
    // The size 99 differs from the default 20, yet the item counts as default because the size
    // bits are not compared. An outline level of 1 ends that, and the size stays 99.
    rows.SetItem(4, DefaultSize | 99);
    EXPECT_TRUE(rows.IsDefault(4));
    rows.SetOutlineLevel(4, 1);
    EXPECT_FALSE(rows.IsDefault(4));
    EXPECT_EQ(rows.GetOutlineLevel(4), 1);
    EXPECT_EQ(rows.GetSize(4), 99);
    EXPECT_TRUE(TssSheetHeader::ItemsEqual(rows.GetItem(4), rows.GetItem(4)));
    EXPECT_FALSE(TssSheetHeader::ItemsEqual(rows.GetItem(4), rows.GetItem(3)));
}

TEST_F(SheetHeaderTest, IndexesOutsideTheSheetAreRefused)
{
    // Writing is strict where reading is lenient: -1 and 4096, one past the last column, throw and
    // leave nothing stored.
    EXPECT_THROW(rows.SetSize(-1, 5), EArgumentOutOfRangeException);
    EXPECT_THROW(cols.SetSize(4096, 5), EArgumentOutOfRangeException);
    EXPECT_EQ(cols.GetCount(), 0);
}

TEST_F(SheetHeaderTest, ScaledSizesFollowTheSheetZoom)
{
    sheet->SetZoom(200);
    // 85 at 200% is 170. Setting works backwards: 51 / 2 = 25.5 is stored as 26. At 150% a row of
    // 20 shows as 30, and three of them make 90.
    EXPECT_EQ(cols.GetScaledSize(0), 170);
    cols.SetScaledSize(1, 51);   // 25.5 rounds away from zero
    EXPECT_EQ(cols.GetSize(1), 26);
    sheet->SetZoom(150);
    EXPECT_EQ(rows.GetScaledSize(0), 30);
    EXPECT_EQ(rows.GetScaledExtentBetween(0, 3), 90);
}

TEST_F(SheetHeaderTest, ExtentBetweenIsSignedAndSkipsHiddenItems)
{
    rows.SetSize(1, 40);
    rows.SetVisible(2, false);
    // The end index is not included: rows 0 to 3 give 80. Swapping the ends only changes the sign.
    EXPECT_EQ(rows.GetExtentBetween(0, 4), 20 + 40 + 0 + 20);
    EXPECT_EQ(rows.GetExtentBetween(4, 0), -80);
    EXPECT_EQ(rows.GetExtentBetween(3, 3), 0);
}

// The sizes one by one from `from` to `to`, as a reader would add them.
int64_t SizesOneByOne(const TssSheetHeader& header, int from, int to, bool scaled)
{
    // Scales item by item and then adds, so the rounding of single rows counts. At 137% a row of
    // 33 is 45.21, shown as 45; ten rows give 450, whereas scaling their sum would give 452.
    int64_t sum = 0;
    for (int i = std::min(from, to); i < std::max(from, to); ++i)
        sum += scaled ? header.GetScaledSize(i) : header.GetSize(i);
    return from <= to ? sum : -sum;
}

TEST_F(SheetHeaderTest, ExtentsFarDownAreTheSizesAddedOneByOneThroughEveryChange)
{
    // Stored items of many sizes, some hidden, then the default ones to the last row.
    for (int i = 0; i < 3000; ++i) {
        // Sizes run from 1 to 90 in mixed order, and index 0, 11, 22 and so on are hidden, so a
        // hidden row comes first.
        rows.SetSize(i, uint16_t(1 + (i * 37) % 90));
        if (i % 11 == 0)
            rows.SetVisible(i, false);
    }
    // Chosen to lie before, across and after the end of the stored items, to run backwards and to
    // reach the last row.
    const std::vector<std::pair<int, int>> spans{
        {0, 0},     {0, 10},    {5, 2999},  {0, 3000},    {2990, 3010}, {0, 101915},
        {101915, 0}, {2000, 1048576}, {3000, 1048576}, {400, 2}, {1048575, 1048576}};
    // The changes add up on one header. The stored count goes from 3000 to 2699 after the deletion
    // and to 3029 after repeating 11 rows 30 times, so sums kept from an earlier step would be
    // wrong.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"as stored", [] {}},
        {"a size changed in the middle", [&] { rows.SetSize(1500, 300); }},
        {"items deleted", [&] { rows.DeleteItems(RowBlock(100, 400)); }},
        {"items repeated", [&] { rows.InsertRepeatedItems(RowBlock(10, 20), 30); }},
        {"the default size changed", [&] { rows.SetDefaultSize(33); }},
        {"zoomed", [&] { sheet->SetZoom(137); }},
        {"hidden by conditions, then shown", [&] {
             rows.SetConditionHidden(7, true);
             rows.ClearConditionHidden();
         }}};
    for (const auto& [name, change] : changes) {
        change();
        for (const auto& [from, to] : spans) {
            EXPECT_EQ(rows.GetExtentBetween(from, to), SizesOneByOne(rows, from, to, false))
                << name << ": " << from << ".." << to;
            EXPECT_EQ(rows.GetScaledExtentBetween(from, to), SizesOneByOne(rows, from, to, true))
                << name << ": " << from << ".." << to << " scaled";
        }
        for (int extent : {0, 1, 19, 5000, 100000, 2000000}) {
            int first = 0;
            // Counts how many rows are needed before their sizes reach the extent. 0 needs none;
            // for 1, the hidden row 0 adds nothing and row 1 adds 38, so the answer is 2 with the
            // items as first stored.
            for (int64_t reached = 0; first < rows.GetMaxIndex() && reached < extent; ++first)
                reached += rows.GetSize(first);
            EXPECT_EQ(rows.FirstIndexReaching(extent), first) << name << ": " << extent;
        }
    }
}

TEST_F(SheetHeaderTest, TheExtentOfRowsTooTallToAddStopsAtTheLargestNumber)
{
    // 65535 times 1048576 rows is about 68.7 billion, far beyond an int. The result is capped
    // instead of wrapping, and the reverse direction gives the negated maximum.
    rows.SetDefaultSize(0xFFFF);
    EXPECT_EQ(rows.GetExtentBetween(0, rows.GetMaxIndex()), std::numeric_limits<int>::max());
    EXPECT_EQ(rows.GetExtentBetween(rows.GetMaxIndex(), 0), -std::numeric_limits<int>::max());
}

TEST_F(SheetHeaderTest, IndexFromOffsetSnapsToVisibleItems)
{
    // Five columns of 85 take up 425, so offset 450 falls into index 5. With that column hidden,
    // the same offset belongs to index 6.
    EXPECT_EQ(cols.IndexFromOffset(0, 450, true), 5);   // column F
    EXPECT_EQ(cols.IndexFromOffset(0, 0, true), 0);
    cols.SetVisible(5, false);
    EXPECT_EQ(cols.IndexFromOffset(0, 450, true), 6);
    EXPECT_EQ(cols.IndexFromOffset(10, 100, false), -1);
}

TEST_F(SheetHeaderTest, NextAndSnapToVisibleIndex)
{
    rows.SetVisible(1, false);
    rows.SetVisible(2, false);
    EXPECT_EQ(rows.NextVisibleIndex(0, true), 3);
    EXPECT_EQ(rows.NextVisibleIndex(3, false), 0);
    EXPECT_EQ(rows.SnapToVisibleIndex(1, true), 3);
    EXPECT_EQ(rows.SnapToVisibleIndex(2, false), 0);
    // With no visible row before it, index 3 is its own answer going backwards. Going forwards
    // past the last row gives the maximum index instead, which is not a valid row.
    rows.SetVisible(0, false);
    EXPECT_EQ(rows.NextVisibleIndex(3, false), 3);
    EXPECT_EQ(rows.FirstVisibleIndex(), 3);
    EXPECT_EQ(rows.NextVisibleIndex(1048575, true), 1048576);
}

TEST_F(SheetHeaderTest, NormalizeCollapsedFlagsKeepsOnlyFlagsAfterALevelDrop)
{
    // A flag survives where the level is lower than that of the row before: index 3 (2 to 1) and
    // index 5 (1 to 0). Index 4 has the same level as index 3 and loses it.
    const uint8_t levels[] = {0, 1, 2, 1, 1, 0};
    for (int i = 0; i < 6; ++i) {
        rows.SetOutlineLevel(i, levels[i]);
        rows.SetCollapsed(i, true);
    }
    EXPECT_EQ(rows.NormalizeCollapsedFlags(), 0);
    const bool expected[] = {false, false, false, true, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rows.IsCollapsed(i), expected[i]) << i;
    rows.Clear();
    EXPECT_EQ(rows.NormalizeCollapsedFlags(), -1);
}

TEST_F(SheetHeaderTest, DeleteItems)
{
    for (int i = 0; i < 10; ++i)
        rows.SetSize(i, uint16_t(i + 1));
    // Removes indexes 2 and 3; the sizes behind them move up by two.
    rows.DeleteItems(RowBlock(3, 4));
    ASSERT_EQ(rows.GetCount(), 8);
    EXPECT_EQ(rows.GetSize(2), 5);   // former row 5
    EXPECT_EQ(rows.GetSize(7), 10);
    rows.DeleteItems(RowBlock(20, 22));   // beyond the stored part
    EXPECT_EQ(rows.GetCount(), 8);

    TssSheetHeader other(sheet, true, 20);
    for (int i = 0; i < 10; ++i)
        other.SetSize(i, 5);
    // The block covers indexes 7 to 11 but only 7 to 9 are stored, so three items go and seven
    // stay.
    other.DeleteItems(RowBlock(8, 12));
    EXPECT_EQ(other.GetCount(), 7);
}

TEST_F(SheetHeaderTest, InsertRepeatedItemsCopiesTheBlockAfterItAndClearsConditionHiding)
{
    for (int i = 0; i < 5; ++i)
        rows.SetSize(i, uint16_t(10 + i));
    rows.SetConditionHidden(2, true);
    // Two copies of indexes 1 and 2 go in behind the block, so the count is 5 + 2 * 2 = 9. The
    // original index 2 stays hidden with size 0, while its copies show 12.
    rows.InsertRepeatedItems(RowBlock(2, 3), 2);   // rows 2..3 = indexes 1..2
    ASSERT_EQ(rows.GetCount(), 9);
    const int sizes[] = {10, 11, 0, 11, 12, 11, 12, 13, 14};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows.GetSize(i), sizes[i]) << i;

    TssSheetHeader empty(sheet, true, 20);
    empty.InsertRepeatedItems(RowBlock(1, 2), 3);
    EXPECT_EQ(empty.GetCount(), 0);

    cols.SetSize(0, 10);
    // The count is cut off at the 4096 columns of the sheet, so a huge repeat neither overflows
    // nor allocates without bound.
    cols.InsertRepeatedItems(ssRect(1, 1, 1, 1), 2000000000);   // bounded by the sheet
    EXPECT_EQ(cols.GetCount(), cols.GetMaxIndex());
    cols.FillRepeatedItems(ssRect(1, 1, 1, 1), 2000000000);
    EXPECT_EQ(cols.GetCount(), cols.GetMaxIndex());
}

TEST_F(SheetHeaderTest, FillRepeatedItemsOverwritesAfterTheBlock)
{
    rows.SetSize(0, 11);
    rows.SetSize(1, 12);
    rows.SetConditionHidden(1, true);
    // Indexes 2 to 5 repeat 0 and 1. Whole items are compared, so unlike inserting, filling
    // carries the condition hiding along.
    rows.FillRepeatedItems(RowBlock(1, 2), 2);
    ASSERT_EQ(rows.GetCount(), 6);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(rows.GetItem(i), rows.GetItem(i % 2)) << i;   // bit 20 kept
}

TEST_F(SheetHeaderTest, AssignAndCloneCopyItemsDefaultAndMaxLevel)
{
    rows.SetSize(3, 44);
    rows.SetDefaultSize(30);
    rows.SetMaxOutlineLevel(3);
    // Clone returns a plain pointer that the caller has to delete.
    std::unique_ptr<TssSheetHeader> copy(rows.Clone());
    EXPECT_EQ(copy->GetCount(), 4);
    EXPECT_EQ(copy->GetSize(3), 44);
    EXPECT_EQ(copy->GetDefaultSize(), 30);
    EXPECT_EQ(copy->GetMaxOutlineLevel(), 3);
    // Assigning null leaves the items as they were.
    copy->Assign(nullptr);
    EXPECT_EQ(copy->GetCount(), 4);
    rows.Clear();
    EXPECT_EQ(rows.GetCount(), 0);
    EXPECT_EQ(rows.GetMaxOutlineLevel(), 0);
}

} // namespace
