/*
 * Checks the packed cell point, the cell rectangle, the sheet-bounds helpers and the memory
 * estimates against literal values. A point keeps its 1-based column and row in one 32-bit word,
 * and a rectangle is given as left, top, right, bottom with both ends included. Coordinates past
 * column 4095 or row 1048575 raise an exception and leave the old value in place. The tests share
 * no state, so their order does not matter.
 */
#include "common/base/HxException.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/geometry/ssPoint.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <gtest/gtest.h>

TEST(TssPoint, PacksColumnLowAndRowHigh)
{
    EXPECT_EQ(sizeof(TssPoint), 4u);
    // The column takes the low 12 bits and the row the 20 bits above, so (1, 1) gives 1 + 1 * 4096
    // = 0x1001, and the largest pair fills the whole word.
    EXPECT_EQ(ssPoint(1, 1).Value, 0x1001u);
    EXPECT_EQ(ssPoint(4095, 1048575).Value, 0xFFFFFFFFu);
    const TssPoint p = ssPoint(4095, 1048575);
    EXPECT_EQ(p.GetCol(), 4095);
    EXPECT_EQ(p.GetRow(), 1048575);
    EXPECT_EQ(ssPoint(3, 7).Hash(), 3u + 7u * 83u);
    EXPECT_TRUE(TssPoint().IsNull());
}

TEST(TssPoint, SettersKeepTheOtherCoordinate)
{
    TssPoint p = ssPoint(5, 9);
    p.SetCol(4095);
    EXPECT_EQ(p.GetRow(), 9);
    p.SetRow(1048575);
    EXPECT_EQ(p.GetCol(), 4095);
    EXPECT_EQ(p.ToColRow(), (TPoint{4095, 1048575}));
}

TEST(TssPoint, CoordinatesOffTheGridAreRefusedNotWrapped)
{
    EXPECT_THROW(ssPoint(4096, 1), EArgumentOutOfRangeException);
    EXPECT_THROW(ssPoint(1, 1048576), EArgumentOutOfRangeException);
    EXPECT_THROW(ssPoint(-1, 1), EArgumentOutOfRangeException);
    TssPoint p = ssPoint(2, 2);
    EXPECT_THROW(p.SetRow(1048576), EArgumentOutOfRangeException);
    EXPECT_THROW(p.SetCol(4096), EArgumentOutOfRangeException);
    // A refused setter must not leave a half-written word behind.
    EXPECT_EQ(p, ssPoint(2, 2));
    EXPECT_TRUE(IsValidColRow(4095, 1048575));
    EXPECT_FALSE(IsValidColRow(0, 1));
    EXPECT_FALSE(IsValidColRow(1, 0));
    EXPECT_FALSE(IsValidCellPoint(TssPoint()));
}

TEST(TssRect, Shape)
{
    const TssRect r = ssRect(2, 3, 4, 7);
    EXPECT_EQ(r.ColCount(), 3);
    EXPECT_EQ(r.RowCount(), 5);
    EXPECT_EQ(r.CellCount(), 15);
    EXPECT_EQ(r.Hash(), (2u + 3u * 83u) + (4u + 7u * 83u));
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(TssRect().IsEmpty());
    EXPECT_TRUE(ssRect(4, 1, 2, 1).IsEmpty());
    EXPECT_TRUE(ssRect(1, 1, 3, 1048575).IsWholeColumns());
    EXPECT_TRUE(ssRect(1, 2, 4095, 5).IsWholeRows());
    EXPECT_EQ(ssRect(1, 1, 4095, 1048575).CellCount(), int64_t(4095) * 1048575);
    EXPECT_EQ(ssNormalizedRect(5, 9, 2, 3), ssRect(2, 3, 5, 9));
}

TEST(TssRect, ContainsIntersectOffset)
{
    const TssRect r = ssRect(2, 2, 5, 5);
    EXPECT_TRUE(r.Contains(ssPoint(2, 5)));
    EXPECT_FALSE(r.Contains(ssPoint(6, 5)));
    EXPECT_TRUE(r.ContainsRect(ssRect(2, 2, 5, 5)));
    EXPECT_FALSE(r.ContainsRect(ssRect(2, 2, 6, 5)));
    TssRect out;
    EXPECT_TRUE(r.Intersect(ssRect(4, 1, 9, 3), out));
    EXPECT_EQ(out, ssRect(4, 2, 5, 3));
    EXPECT_FALSE(r.Intersect(ssRect(6, 6, 7, 7), out));
    // A miss must also reset out, which still holds the hit from above.
    EXPECT_TRUE(out.IsEmpty());
    TssRect moved = r;
    moved.Offset(1, -1);
    EXPECT_EQ(moved, ssRect(3, 1, 6, 4));
    // The top row is already 1, so another step up would reach row 0. The throw must come before
    // any corner is changed.
    EXPECT_THROW(moved.Offset(0, -1), EArgumentOutOfRangeException);
    EXPECT_EQ(moved, ssRect(3, 1, 6, 4));
    TssRect bottom = ssRect(1, 1048575, 1, 1048575);
    EXPECT_THROW(bottom.Offset(0, 1), EArgumentOutOfRangeException);
    TssRect assigned;
    assigned.AssignRect(TRect{1, 2, 3, 4});
    EXPECT_EQ(assigned.ToRect(), (TRect{1, 2, 3, 4}));
}

TEST(SheetBounds, ClampAndEnsure)
{
    int col = -500, row = 2000000;
    ClampToSheetBounds(col, row, 0x85);   // only the low 7 bits: margin 5
    EXPECT_EQ(col, -4);
    EXPECT_EQ(row, 1048580);
    // The floor is applied first and the cap last: 3 with floor 1 and cap 2 comes back as 2.
    EXPECT_EQ(EnsureAtLeast(3, 7, 9), 7);
    EXPECT_EQ(EnsureAtLeast(3, 1, 9), 3);
    EXPECT_EQ(EnsureAtLeast(3, 1, 2), 2);
}

TEST(MemorySize, Estimates)
{
    EXPECT_EQ(StringMemorySize(QString()), 0);
    QString own = QStringLiteral("abc");
    own.detach();
    // Building from pointer and length copies the text, so this temporary owns its buffer alone
    // and counts 20 bytes. The string below shares its buffer and counts 12.
    EXPECT_EQ(StringMemorySize(QString(own.constData(), own.size())), 3 * 2 + 14);
    const QString shared = own;
    EXPECT_EQ(StringMemorySize(shared), 12);
    EXPECT_EQ(InstanceMemorySize(0), 0);
    EXPECT_EQ(InstanceMemorySize(16), 24);
    EXPECT_EQ(InstanceMemorySize(4), 8);
    EXPECT_EQ(BlockMemorySize(12), 16);
}
