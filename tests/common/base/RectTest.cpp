/*
 * Pins the integer rectangle helpers, whose fields run left, top, right, bottom, on inverted,
 * empty and touching rectangles.
 */
#include "common/base/Rect.h"

#include <gtest/gtest.h>

namespace {

TEST(Rect, SizesAndContainment)
{
    // An inverted side counts as 0, not as -2.
    EXPECT_EQ(RectWidth(TRect{5, 0, 3, 0}), 0);
    EXPECT_EQ(RectHeight(TRect{0, 2, 0, 10}), 8);
    // The right and bottom edges belong to the rectangle.
    EXPECT_TRUE(RectContainsPoint(TRect{0, 0, 2, 2}, TPoint{2, 2}));
    EXPECT_FALSE(RectContainsPoint(TRect{0, 0, 2, 2}, TPoint{3, 2}));
    EXPECT_TRUE(RectContainsRect(TRect{0, 0, 2, 2}, TRect{0, 0, 2, 2}));
    EXPECT_FALSE(RectContainsRect(TRect{0, 0, 2, 2}, TRect{0, 0, 3, 2}));
    EXPECT_EQ(MakeRect(1, 2, 3, 4), (TRect{1, 2, 3, 4}));
}

TEST(Rect, Offsets)
{
    TRect r{1, 1, 3, 3};
    OffsetRectBy(r, 2, 1);
    EXPECT_EQ(r, (TRect{3, 2, 5, 4}));
    // Only left and top move, so the size changes.
    OffsetRectOrigin(r, -1);
    EXPECT_EQ(r, (TRect{2, 1, 5, 4}));
    OffsetRectTopLeft(r, 1, 2);
    EXPECT_EQ(r, (TRect{3, 3, 5, 4}));
}

TEST(Rect, NormalizeAndZero)
{
    // Each axis is swapped on its own.
    EXPECT_EQ(NormalizeRect(MakeRect(10, 20, 5, 2)), MakeRect(5, 2, 10, 20));
    EXPECT_EQ(NormalizeRect(MakeRect(1, 2, 3, 4)), MakeRect(1, 2, 3, 4));
    EXPECT_TRUE(IsZeroRect(TRect{}));
    EXPECT_FALSE(IsZeroRect(MakeRect(0, 0, 0, 1)));
}

} // namespace
