/*
 * Pins the numeric edge cases of the chart geometry helpers: arc membership, tolerant rounding,
 * the unset marker, angles, squared distances and rectangle conversion. The tests share nothing
 * but the value of pi, so each can be run alone. Exact comparison is used where a result must come
 * out as one precise value, and a tolerance where rounding may enter.
 */
#include "spreadsheet/drawingml/ChartGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(ChartGeometry, AngleInArcEnds)
{
    struct Case {
        double angle, start, sweep;
        bool expected;
    };
    // An arc wraps once start plus sweep reaches a full turn. From 3 pi/2 with sweep pi the end is
    // 5 pi/2, or pi/2 after normalising, so 0.25 lies inside.
    const Case cases[] = {
        {kPi / 2, 0, kPi / 2, true},               // end of a non-wrapping arc included
        {0, 0, kPi / 2, true},                     // start included
        {kPi, 0, kPi / 2, false},
        {0, 3 * kPi / 2, kPi / 2, false},          // end of a wrapping arc excluded
        {3 * kPi / 2, 3 * kPi / 2, kPi, false},    // start of a wrapping arc excluded
        {3 * kPi / 2, 3 * kPi / 2, kPi / 4, true}, // not wrapping: start included
        {0.25, 3 * kPi / 2, kPi, true},
        {-kPi / 4, 3 * kPi / 2, kPi, true},        // angles are normalised first
        {5, 1, 2 * kPi, true},                     // a full turn holds every angle
        {-100, 1, 2 * kPi, true},
        {1, 1, 0, true},
        {1.5, 1, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AngleInArc(c.angle, c.start, c.sweep), c.expected)
            << c.angle << " " << c.start << " " << c.sweep;
}

TEST(ChartGeometry, TolerantCeilingAndFraction)
{
    // This is the next double above 2; a plain ceiling would give 3.
    EXPECT_EQ(CeilTolerant(2.0000000000000004), 2);
    EXPECT_EQ(CeilTolerant(2.1), 3);
    EXPECT_EQ(CeilTolerant(-2.5), -2);
    EXPECT_EQ(CeilTolerant(5), 5);
    EXPECT_EQ(CeilTolerant(1.9999999999999998), 2);
    EXPECT_EQ(CeilTolerant(1e300), INT_MAX);   // document values never overflow the conversion
    // The fraction is taken 1e-15 towards zero.
    EXPECT_NEAR(FracTolerant(2.25), 0.25, 2e-15);
    EXPECT_NEAR(FracTolerant(-2.25), -0.25, 2e-15);
    EXPECT_EQ(FracTolerant(3.0), 0.0);
    // Just below 3 the fraction reads as 0, not as almost 1.
    EXPECT_EQ(FracTolerant(2.9999999999999996), 0.0);
}

TEST(ChartGeometry, UnsetSentinel)
{
    EXPECT_TRUE(IsUnsetValue(1e300));
    EXPECT_TRUE(IsUnsetValue(-1e300));
    EXPECT_FALSE(IsUnsetValue(1e299));
    EXPECT_FALSE(IsUnsetValue(0));
}

TEST(ChartGeometry, ArcTangentAndAngles)
{
    EXPECT_EQ(ChartArcTan2(0, 1), 0.0);
    EXPECT_EQ(ChartArcTan2(0, -1), kPi);
    EXPECT_EQ(ChartArcTan2(1e-17, -1), kPi);
    EXPECT_EQ(ChartArcTan2(2, 0), kPi / 2);
    EXPECT_EQ(ChartArcTan2(-2, 0), -kPi / 2);
    EXPECT_DOUBLE_EQ(ChartArcTan2(1, -1), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(ChartArcTan2(-1, -1), -3 * kPi / 4);
    EXPECT_DOUBLE_EQ(ChartArcTan2(-1, 1), -kPi / 4);
    // Results lie from 0 up to but not including a full turn: -pi/2 gains 2 pi, 5 pi loses 4 pi,
    // and 2 pi itself becomes 0.
    EXPECT_DOUBLE_EQ(NormalizeAngle(-kPi / 2), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(NormalizeAngle(5 * kPi), kPi);
    EXPECT_EQ(NormalizeAngle(2 * kPi), 0.0);
    EXPECT_DOUBLE_EQ(ChartDegToRad(180), kPi);
    EXPECT_DOUBLE_EQ(ChartRadToDeg(kPi / 2), 90);
}

TEST(ChartGeometry, DistanceToSegment)
{
    const QPointF s(0, 0), e(10, 0);
    // The distances are squared: the foot of the perpendicular is (5, 0), and 3 * 3 = 9.
    EXPECT_DOUBLE_EQ(PointSegmentDistance2(s, e, QPointF(5, 3)), 9);
    EXPECT_DOUBLE_EQ(PointSegmentDistance2(s, e, QPointF(13, 4)), 25);   // beyond the end
    EXPECT_DOUBLE_EQ(PointSegmentDistance2(s, e, QPointF(-3, 4)), 25);   // before the start
    EXPECT_DOUBLE_EQ(PointSegmentDistance2(s, s, QPointF(3, 4)), 25);    // empty segment
    EXPECT_DOUBLE_EQ(PointDistance2(1, 2, 4, 6), 25);
}

TEST(ChartGeometry, Rectangles)
{
    EXPECT_EQ(GPRectToRect(QRect(10, 20, 30, 40)), MakeRect(10, 20, 40, 60));
    // Halves go to the even neighbour.
    EXPECT_EQ(RectFToRect(QRectF(0.5, 1.5, 2.0, 1.0)), MakeRect(0, 2, 2, 2));
    // The edges are rounded, not the size: the right edge 2.5 + 1.0 = 3.5 goes to 4 and the bottom
    // -0.5 + 0.2 = -0.3 to 0, so a width of 1 becomes 2.
    EXPECT_EQ(RectFToRect(QRectF(2.5, -0.5, 1.0, 0.2)), MakeRect(2, 0, 4, 0));
    EXPECT_EQ(RectCenter(MakeRect(0, 0, 5, 10)), QPointF(2.5, 5));
}
