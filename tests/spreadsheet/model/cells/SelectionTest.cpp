/*
 * Checks print areas and selections built on the sheet that CellFixture supplies. Two coordinate
 * systems meet here: TRect and TPoint count columns and rows from 0 with both ends included, while
 * ssRect and Merge count from 1. B2:C3 is therefore TRect{1, 1, 2, 2} but Merge(2, 2, 3, 3). Both
 * classes take merged areas into account, the print area when it is written as text and the
 * selection when it reports its kind or lists its cells.
 */
#include "CellTestFixture.h"

#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/selection/ssPrintArea.h"
#include "spreadsheet/model/selection/ssSelection.h"

namespace {

using PrintAreaTest = CellFixture;
using SelectionTest = CellFixture;

TEST_F(PrintAreaTest, ReadFromAndWrittenAsText)
{
    TssPrintArea area(sheet);
    EXPECT_TRUE(area.SetFromText(QStringLiteral("Sheet1!B2:D10")));
    EXPECT_EQ(area.GetRect(), (TRect{1, 1, 3, 9}));
    EXPECT_EQ(area.ToString(), QStringLiteral("B2:D10"));
    // Text that cannot be read returns false and must leave the earlier range in place.
    EXPECT_FALSE(area.SetFromText(QStringLiteral("not a range")));
    EXPECT_EQ(area.ToString(), QStringLiteral("B2:D10"));
    // An empty text is valid input and clears the area.
    EXPECT_TRUE(area.SetFromText(QString()));
    EXPECT_TRUE(area.IsEmpty());
    EXPECT_EQ(area.ToString(), QString());
}

TEST_F(PrintAreaTest, WidenedToMergedAreasAsTheyAreWhenRead)
{
    TssPrintArea area(sheet);
    area.SetRect(TRect{1, 1, 2, 2}); // B2:C3
    // C3:D4 shares C3 with the area, so the text grows to D4. The stored range stays B2:C3, which
    // shows once the merge is deleted.
    sheet->Cells().MergedCells().Add(ssRect(3, 3, 4, 4));
    EXPECT_EQ(area.ToString(), QStringLiteral("B2:D4"));
    sheet->Cells().MergedCells().Delete(0);
    EXPECT_EQ(area.ToString(), QStringLiteral("B2:C3"));
}

TEST_F(PrintAreaTest, EmptyAreaStaysEmpty)
{
    TssPrintArea area(sheet);
    // All zeros mean "no area" here, whereas a selection takes the same rectangle as A1.
    area.SetRect(TRect{0, 0, 0, 0});
    EXPECT_TRUE(area.IsEmpty());
    area.Offset(2, 3);
    EXPECT_TRUE(area.IsEmpty());
    area.SetRect(TRect{1, 1, 1, 1});
    // Columns come first: 1+1 gives column index 2 and 1+2 gives row index 3, so C4.
    area.Offset(1, 2);
    EXPECT_EQ(area.GetRect(), (TRect{2, 3, 2, 3}));
    TssPrintArea copy(sheet);
    copy.Assign(area);
    EXPECT_EQ(copy.ToString(), QStringLiteral("C4:C4"));
}

TEST_F(SelectionTest, KindFollowsTheRanges)
{
    Merge(2, 2, 3, 3);
    TssSelection sel(sheet);
    EXPECT_EQ(sel.GetKind(), skNone);
    EXPECT_EQ(sel.GetActiveCell(), (TPoint{-1, -1}));
    EXPECT_FALSE(sel.IsSingleCell());

    sel.Add(TRect{1, 1, 2, 2}); // B2:C3, merged
    EXPECT_EQ(sel.GetKind(), skMergedArea);
    EXPECT_TRUE(sel.IsSingleCell());

    // B2 alone lies inside the merged area but does not match it, so it counts as a single cell.
    sel.SetItem(0, TRect{1, 1, 1, 1});
    EXPECT_EQ(sel.GetKind(), skSingleCell);
    EXPECT_TRUE(sel.IsSingleCell());

    sel.SetItem(0, TRect{4, 4, 5, 5});
    EXPECT_EQ(sel.GetKind(), skCells);
    EXPECT_FALSE(sel.IsSingleCell());

    sel.Add(TRect{0, 0, 0, 0});
    EXPECT_EQ(sel.GetKind(), skCells);
    sel.Delete(1);
    sel.Clear();
    EXPECT_EQ(sel.GetKind(), skNone);
}

TEST_F(SelectionTest, ContainmentQueries)
{
    TssSelection sel(sheet);
    sel.Add(TRect{0, 0, 0, 0});
    sel.Add(TRect{1, 1, 2, 2});
    EXPECT_TRUE(sel.ContainsCell(2, 1));
    EXPECT_FALSE(sel.ContainsCell(3, 3));
    EXPECT_TRUE(sel.ContainsRect(TRect{1, 1, 2, 1}));
    EXPECT_FALSE(sel.ContainsRect(TRect{0, 0, 1, 1})); // no one range holds it
    EXPECT_TRUE(sel.ContainsCol(2));
    EXPECT_FALSE(sel.ContainsRow(4));
    EXPECT_TRUE(sel.EqualsRects({TRect{0, 0, 0, 0}, TRect{1, 1, 2, 2}}));
    // The order of the ranges matters, not just their content.
    EXPECT_FALSE(sel.EqualsRects({TRect{1, 1, 2, 2}, TRect{0, 0, 0, 0}}));
    EXPECT_FALSE(sel.EqualsRects({TRect{0, 0, 0, 0}}));
    EXPECT_EQ(sel.ToString(), QStringLiteral("A1,B2:C3"));
    EXPECT_EQ(sel.GetActiveCell(), (TPoint{0, 0}));
    EXPECT_THROW(sel.GetItem(2), EArgumentOutOfRangeException);
}

TEST_F(SelectionTest, GetCellsSkipsTheCoveredCellsOfMergedAreas)
{
    Merge(2, 2, 3, 3);
    TssSelection sel(sheet);
    sel.Add(TRect{1, 1, 2, 2});
    TssCellList cells;
    int col = 0, row = 0;
    EXPECT_EQ(sel.GetCells(cells, col, row), 1);
    EXPECT_EQ(cells.ToString(), QStringLiteral("Sheet1!B2"));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);

    sel.Clear();
    sel.Add(TRect{4, 0, 5, 1}); // E1:F2, column by column
    sel.Add(TRect{4, 0, 4, 0}); // E1 again
    // Four cells plus the repeated E1 make five: duplicates stay, and B2 from the previous call is
    // gone from the list.
    EXPECT_EQ(sel.GetCells(cells, col, row), 5);
    EXPECT_EQ(cells.ToString(), QStringLiteral("Sheet1!E1 -> Sheet1!E2 -> Sheet1!F1 -> Sheet1!F2 -> Sheet1!E1"));

    sel.Clear();
    EXPECT_EQ(sel.GetCells(cells, col, row), 0);
    EXPECT_EQ(col, -1);
}

} // namespace
