#include "spreadsheet/drawingml/Units.h"

#include <gtest/gtest.h>

namespace {

// Restores the process-wide resolution whatever a case sets.
class Units : public ::testing::Test {
protected:
    void TearDown() override { SetScreenPixelsPerInch(m_saved); }

private:
    int m_saved = ScreenPixelsPerInch();
};

TEST_F(Units, PointsAndPixels)
{
    SetScreenPixelsPerInch(96);
    EXPECT_DOUBLE_EQ(PointsToPixels(72), 96);
    EXPECT_DOUBLE_EQ(PixelsToPoints(96), 72);
    SetScreenPixelsPerInch(144);
    EXPECT_DOUBLE_EQ(PointsToPixels(10), 20);
    SetScreenPixelsPerInch(0);   // refused: a resolution is positive
    EXPECT_EQ(ScreenPixelsPerInch(), 144);
}

// Font heights: whole points to whole pixels, halves away from zero, the way
// the style cache and the small-font rule have always rounded them.
TEST_F(Units, PointsToScreenPixelsRoundsHalvesAway)
{
    struct Case {
        int ppi, points, pixels;
    };
    const Case cases[] = {
        {96, 10, 13},   // 13.33
        {96, 7, 9},     // 9.33
        {96, 9, 12},    // exactly 12
        {96, 15, 20},   // exactly 20
        {120, 7, 12},   // 11.67
        {108, 1, 2},    // 1.5: away from zero
        {108, 3, 5},    // 4.5
        {144, 11, 22},  // exactly 22
        {72, 0, 0},
        {96, -3, -4},   // -4.0
        {108, -1, -2},  // -1.5: away from zero
    };
    for (const Case& c : cases) {
        SetScreenPixelsPerInch(c.ppi);
        EXPECT_EQ(PointsToScreenPixels(c.points), c.pixels) << c.points << " pt at " << c.ppi << " ppi";
    }
}

TEST(UnitsEmu, PointsAndPixelsAtAResolution)
{
    EXPECT_EQ(EmuPerInch, 72 * EmuPerPoint);
    EXPECT_EQ(EmuPerInch, PointsPerInch * EmuPerPoint);
    EXPECT_DOUBLE_EQ(EmuToPoints(12700), 1);
    EXPECT_DOUBLE_EQ(EmuToPoints(9525), 0.75);   // one pixel at 96 dpi
    EXPECT_EQ(PointsToEmu(0.75), 9525);
    EXPECT_EQ(PointsToEmu(-2), -25400);

    struct Case {
        std::int64_t pixels;
        int ppi;
        std::int64_t emu;
    };
    const Case toEmu[] = {
        {96, 96, 914400}, {1, 120, 7620}, {1, 96, 9525}, {7, 0, 0}, {7, -96, 0}, {1, 7, 130628}, // truncated
    };
    for (const Case& c : toEmu)
        EXPECT_EQ(PixelsToEmu(c.pixels, c.ppi), c.emu) << c.pixels << " px at " << c.ppi;
    const Case toPixels[] = {
        {96, 96, 914400}, {0, 96, 9524}, {1, 96, 9525}, {2, 144, 12701}, {-1, 96, -9525},
    };
    for (const Case& c : toPixels)
        EXPECT_EQ(EmuToPixels(c.emu, c.ppi), c.pixels) << c.emu << " EMU at " << c.ppi;
}

TEST(UnitsZoom, CombineAndClamp)
{
    EXPECT_EQ(CombineZoom(100, 37), 37);
    EXPECT_EQ(CombineZoom(37, 100), 37);
    EXPECT_EQ(CombineZoom(50, 50), 25);
    EXPECT_EQ(CombineZoom(50, 25), 12);   // 12.5: halves to even
    EXPECT_EQ(CombineZoom(50, 75), 38);   // 37.5: halves to even
    EXPECT_EQ(CombineZoom(150, 150), 225);
    EXPECT_EQ(ClampZoom(10), 25);
    EXPECT_EQ(ClampZoom(500), 400);
}

} // namespace
