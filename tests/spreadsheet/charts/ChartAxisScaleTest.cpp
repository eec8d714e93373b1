/*
 * Checks the arithmetic behind a chart axis without a workbook or any drawing. AutoScale turns
 * data limits, optional bounds and an optional unit into a range; the range then feeds
 * AxisStepCount, which counts its intervals, and TssAxisPixelMap, which turns values into pixels
 * and back. Category ranges and the value at which one axis crosses another are tested on their
 * own. Besides exact results, the tests feed in NaN, infinities, denormals and numbers near the
 * limit of a double, since one non-finite result would spread through the later steps.
 */
#include "spreadsheet/charts/ssChartAxisScale.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TScaleCase {
    const char* Name;
    TssAutoScaleInput Input;
    double Minimum;
    double Maximum;
    double Unit;
};

// Bounds and unit keep their defaults, which AutoScale treats as not set. The flag can change the
// result for equal data: 95 to 100 starts at 92 with it and at 94 without.
TssAutoScaleInput Data(double low, double high, bool categoryValues = false)
{
    TssAutoScaleInput input;
    input.DataMinimum = low;
    input.DataMaximum = high;
    input.CategoryValues = categoryValues;
    return input;
}

// Takes and returns the input by value, so the helpers can be nested. A bound counts only when its
// flag is true; the number passed with a false flag is ignored.
TssAutoScaleInput WithBounds(TssAutoScaleInput input, bool minSet, double min, bool maxSet, double max)
{
    input.MinimumSet = minSet;
    input.Minimum = min;
    input.MaximumSet = maxSet;
    input.Maximum = max;
    return input;
}

// The unit has no flag of its own. Zero, negative and non-finite units count as not set, and
// AutoScale then picks one.
TssAutoScaleInput WithUnit(TssAutoScaleInput input, double unit)
{
    input.MajorUnit = unit;
    return input;
}

void ExpectNear(double actual, double expected, const char* what, const char* name)
{
    // The tolerance is relative, with a fixed floor for an expected value of 0, where a relative
    // one would shrink to nothing. For 120 it is 1.2e-10, for 0 it is 1e-12.
    EXPECT_NEAR(actual, expected, std::max(std::fabs(expected) * 1e-12, 1e-12)) << name << ": " << what;
}

TEST(ChartAxisScaleTest, AutomaticScalesFollowTheWorkedNumbers)
{
    // The maximum keeps clear of the data, so with a unit of 3 the value 8.7 leads to 12 and not
    // 9, and 100 leads to 120. Missing data gives the same scale as data that is all 0. Set bounds
    // stay as they are, even when they cut off part of the data.
    const std::vector<TScaleCase> cases = {
        {"0..8.7 gets headroom", Data(0, 8.7), 0, 10, 1},
        {"13..19 starts at 0", Data(13, 19, true), 0, 20, 2},
        {"95..100 on a line", Data(95, 100, true), 92, 101, 1},
        {"95..100 on a scatter", Data(95, 100), 94, 101, 1},
        {"negative data mirrored", Data(-5, -1, true), -6, 0, 1},
        {"all values 3", Data(3, 3, true), 0, 3.5, 0.5},
        {"all values 0", Data(0, 0, true), 0, 2, 0.2},
        {"no data at all", TssAutoScaleInput(), 0, 2, 0.2},
        {"percent sums up to 100", Data(0, 100, true), 0, 120, 20},
        {"explicit unit kept", WithUnit(Data(0, 8.7), 3), 0, 12, 3},
        {"set bounds kept", WithBounds(Data(0, 8.7), true, 1, true, 7), 1, 7, 1},
    };
    for (const auto& c : cases) {
        const TssAxisRange range = AutoScale(c.Input);
        ExpectNear(range.Minimum, c.Minimum, "minimum", c.Name);
        ExpectNear(range.Maximum, c.Maximum, "maximum", c.Name);
        ExpectNear(range.Unit, c.Unit, "unit", c.Name);
    }
}

// Whatever a file or a cell holds, the scale is finite, ordered, has at most a
// bounded number of intervals when automatic, and maps to finite pixels.
TEST(ChartAxisScaleTest, AnyNumberGivesAFiniteOrderedScale)
{
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::vector<TssAutoScaleInput> inputs = {
        Data(5, 5),
        Data(-1e300, 1e300),
        Data(-1e308, 1e308),
        Data(-9e299, 9e299),
        Data(1e299, 9e299, true),
        Data(-9e299, -1e299, true),
        Data(denormal, 3 * denormal),
        Data(-denormal, denormal),
        Data(1e-300, 2e-300),
        Data(kNaN, kNaN),
        Data(-kInf, kInf),
        Data(kNaN, 4),
        WithBounds(Data(0, 10), true, kNaN, true, kInf),
        WithBounds(Data(0, 10), true, -kInf, true, 1e308),
        WithBounds(Data(0, 10), true, 8, true, 2),
        WithBounds(Data(0, 10), true, 20, false, 0),
        WithBounds(Data(0, 10), false, 0, true, -20),
        WithBounds(Data(0, 10), true, -9e299, true, 9e299),
        WithUnit(Data(0, 10), 1e-300),
        WithUnit(Data(0, 9e299), 1e-300),
        WithUnit(Data(0, 10), 0),
        WithUnit(Data(0, 10), -1),
        WithUnit(Data(0, 10), kNaN),
        WithUnit(Data(0, 10), kInf),
        WithUnit(Data(0, 10), 1e300),
    };
    int index = 0;
    for (const auto& input : inputs) {
        const TssAxisRange range = AutoScale(input);
        // The inputs have no names, so a failure is traced by its position in the list, counted
        // from 0.
        SCOPED_TRACE(index++);
        ASSERT_TRUE(std::isfinite(range.Minimum));
        ASSERT_TRUE(std::isfinite(range.Maximum));
        ASSERT_TRUE(std::isfinite(range.Unit));
        EXPECT_GT(range.Unit, 0);
        // Strictly less, even for equal data such as 5 and 5, because the pixel map divides by
        // this span.
        EXPECT_LT(range.Minimum, range.Maximum);
        // Written as a negated comparison so that NaN, which is not greater than 0, also counts as
        // automatic. A usable stated unit is exempt from the limit of 10 intervals, because 1e-300
        // is kept although it gives far more.
        const bool automaticUnit = !(input.MajorUnit > 0) || !std::isfinite(input.MajorUnit);
        if (automaticUnit)
            EXPECT_LE(AxisStepCount(range.Minimum, range.Maximum, range.Unit, 1000), 10);
        for (bool maxMin : {false, true}) {
            TssAxisPixelMap map;
            map.SetPixelRange(QRectF(10, 20, 300, 200), false, maxMin, range.Minimum, range.Maximum);
            for (double v : {range.Minimum, range.Maximum, 0.0, kNaN, kInf, -1e308}) {
                EXPECT_TRUE(std::isfinite(map.ToPixel(v)));
                EXPECT_TRUE(std::isfinite(map.LengthToPixels(v)));
                EXPECT_TRUE(std::isfinite(map.PixelsToLength(v)));
            }
            // A vertical axis grows upwards while pixels grow downwards: the minimum is at the
            // bottom, 20 + 200 = 220, and the maximum at the top, 20. Reversing the axis swaps the
            // two.
            EXPECT_NEAR(map.ToPixel(range.Minimum), maxMin ? 20 : 220, 1e-6);
            EXPECT_NEAR(map.ToPixel(range.Maximum), maxMin ? 220 : 20, 1e-6);
        }
    }
}

TEST(ChartAxisScaleTest, StatedRangesForBoundsOnTheWrongSide)
{
    // Two set bounds in the wrong order are taken in order.
    TssAxisRange range = AutoScale(WithBounds(Data(0, 10), true, 8, true, 2));
    EXPECT_DOUBLE_EQ(range.Minimum, 2);
    EXPECT_DOUBLE_EQ(range.Maximum, 8);
    // A minimum above all the data doubles up as the maximum.
    range = AutoScale(WithBounds(Data(0, 10), true, 20, false, 0));
    EXPECT_DOUBLE_EQ(range.Minimum, 20);
    // The maximum is twice the stated minimum, 2 * 20 = 40, which keeps the range from being empty
    // or turned round.
    EXPECT_DOUBLE_EQ(range.Maximum, 40);
}

TEST(ChartAxisScaleTest, CategoryRangesCountFromZero)
{
    TssAxisRange counted;
    counted.Include(4);
    struct TCase {
        bool Radar;
        bool MidCat;
        double Maximum;
    };
    // Four categories take four slots, 0 to 4. With the axis crossing at mid category they are
    // points at 0, 1, 2 and 3, so one span less is needed. A radar closes its circle and keeps all
    // four.
    for (const TCase& c : {TCase{false, true, 3}, TCase{false, false, 4}, TCase{true, true, 4}}) {
        const TssAxisRange range = CategoryAxisRange(counted, c.Radar, c.MidCat);
        EXPECT_EQ(range.Minimum, 0);
        EXPECT_EQ(range.Maximum, c.Maximum);
        EXPECT_EQ(range.Unit, 1);
    }
    // One category between a "midCat" axis keeps its span of one.
    TssAxisRange one;
    one.Include(1);
    // One less than the count would be 0 here, an empty range.
    EXPECT_EQ(CategoryAxisRange(one, false, true).Maximum, 1);
    // No series at all: 0..2.
    const TssAxisRange none = CategoryAxisRange(TssAxisRange(), false, false);
    EXPECT_EQ(none.Minimum, 0);
    EXPECT_EQ(none.Maximum, 2);
    // Unset values do not reach a range.
    TssAxisRange odd;
    // 1e300 and -1e308 are finite but lie in the zone reserved for unset values, so they are
    // skipped just like NaN and the infinities.
    for (double v : {kNaN, kInf, -kInf, 1e300, -1e308})
        odd.Include(v);
    EXPECT_TRUE(ChartValueUnset(odd.Minimum));
    EXPECT_TRUE(ChartValueUnset(odd.Maximum));
}

TEST(ChartAxisScaleTest, CrossValues)
{
    TssAxisRange positive{2, 8, 1};
    TssAxisRange negative{-8, -2, 1};
    TssAxisRange spanning{-3, 4, 1};
    TssAxisRange categories{0, 4, 1};
    // Automatic crossing takes the value of the range nearest to zero: 2 for 2 to 8, -2 for -8 to
    // -2, and 0 itself where the range includes it.
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::AutoZero, 0, false, &positive), 2);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::AutoZero, 0, false, &negative), -2);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::AutoZero, 0, false, &spanning), 0);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::Max, 0, false, &spanning), 4);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::Min, 0, false, &spanning), -3);
    // Categories count from 1 while the range starts at 0. With the flag set, crossing at category
    // 2 means the edge before its slot, which is 1; without it the number is used as it stands.
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, 2, true, &categories), 1);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, 2, false, &categories), 2);
    // A crossing outside the range is moved to the nearer end, so 50 becomes 4. With no crossing
    // axis at all the result is 0, whatever value was stated.
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, 50, false, &categories), 4);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, -1e308, false, &categories), 0);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, kNaN, false, &categories), 0);
    EXPECT_EQ(AxisCrossValue(TssAxisCrosses::At, 2, false, nullptr), 0);
}

TEST(ChartAxisScaleTest, PixelMapsBothWaysAndRoundHalfToEven)
{
    TssAxisPixelMap map;
    map.SetPixelRange(QRectF(10, 20, 100, 50), true, false, 0, 10);
    EXPECT_DOUBLE_EQ(map.ToPixel(0), 10);
    EXPECT_DOUBLE_EQ(map.ToPixel(10), 110);
    EXPECT_DOUBLE_EQ(map.ToPixel(2.5), 35);
    // Lengths lose their sign: 2 units at 10 pixels each are 20, whichever way they point.
    EXPECT_DOUBLE_EQ(map.LengthToPixels(-2), 20);
    EXPECT_DOUBLE_EQ(map.PixelsToLength(30), 3);
    map.SetPixelRange(QRectF(10, 20, 100, 50), true, true, 0, 10);
    EXPECT_DOUBLE_EQ(map.ToPixel(0), 110);
    EXPECT_DOUBLE_EQ(map.ToPixel(10), 10);
    // Eight units on 4 pixels make half a pixel per unit, so odd values fall exactly between two
    // pixels. The value 3 lies at 2.5, which rounding half up would turn into 3.
    map.SetPixelRange(QRectF(0, 0, 100, 4), false, false, 0, 8);
    EXPECT_DOUBLE_EQ(map.ToPixel(0), 4);
    EXPECT_DOUBLE_EQ(map.ToPixel(8), 0);
    EXPECT_EQ(map.ToPixelRounded(1), 4);  // 3.5 rounds to 4
    EXPECT_EQ(map.ToPixelRounded(3), 2);  // 2.5 rounds to 2
    EXPECT_EQ(map.ToPixelRounded(5), 2);  // 1.5 rounds to 2
    // An empty span maps everything onto one line instead of infinities.
    map.SetPixelRange(QRectF(0, 0, 100, 100), true, false, 3, 3);
    EXPECT_TRUE(std::isfinite(map.ToPixel(3)));
    // With no span there is no number of units per pixel, so any length in pixels counts as 0
    // instead of leading to a division by zero.
    EXPECT_EQ(map.PixelsToLength(5), 0);
}

TEST(ChartAxisScaleTest, StepCountsAreBounded)
{
    EXPECT_EQ(AxisStepCount(0, 10, 2, 1000), 5);
    // 0.1 has no exact binary form, and ten of them added up stay just below 1. Counting by
    // repeated adding could therefore give 11.
    EXPECT_EQ(AxisStepCount(0, 1, 0.1, 1000), 10);
    // The true count of 1e301 fits no integer, so the limit is returned instead. Units that are
    // zero or negative and bounds that are NaN give no steps at all.
    EXPECT_EQ(AxisStepCount(0, 10, 1e-300, 1000), 1000);
    EXPECT_EQ(AxisStepCount(0, 10, 0, 1000), 0);
    EXPECT_EQ(AxisStepCount(0, 10, -1, 1000), 0);
    EXPECT_EQ(AxisStepCount(kNaN, 10, 1, 1000), 0);
    // The difference of these bounds, 2e308, is beyond the largest double and becomes infinite,
    // and the count must still come out as the limit.
    EXPECT_EQ(AxisStepCount(-1e308, 1e308, 1, 1000), 1000);
}

}  // namespace
