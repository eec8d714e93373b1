/*
 * Checks that the busy cursor always gives way to the one it replaced, and that dialog distances
 * follow the screen's resolution. Both settings are shared by the whole process, so the cursor
 * tests begin from a known cursor and end with crDefault, and the scaling fixture goes back to 96
 * after each test.
 */
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <thread>

namespace {

TEST(ScreenCursor, BusyCursorReturnsAndRestoresThePreviousOne)
{
    RestoreCursor(crHourGlass);
    const TCursor previous = ShowBusyCursor();
    EXPECT_EQ(previous, crHourGlass);
    EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
    {
        // The scope puts back what it found, here crBusy, and not the hourglass from before the
        // outer change.
        const TBusyCursorScope nested;
        EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
    }
    EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
    RestoreCursor(previous);
    EXPECT_EQ(ScreenCursorService()->Cursor(), crHourGlass);
    RestoreCursor(crDefault);
}

TEST(ScreenCursor, BusyCursorScopeChangesTheCursorOnlyOnTheGuiThread)
{
    RestoreCursor(crHourGlass);
    {
        // No application object exists yet, so there is no GUI thread and the scope leaves the
        // cursor alone. The test must therefore create its QCoreApplication after this block.
        const TBusyCursorScope noApplication;
        EXPECT_EQ(ScreenCursorService()->Cursor(), crHourGlass);
    }
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    {
        const TBusyCursorScope outer;
        EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
        {
            const TBusyCursorScope inner;
            const TBusyCursorScope notShown(false);
            // join waits until the worker's scope has begun and ended, so the check that follows
            // sees any effect of either.
            std::thread([] { const TBusyCursorScope worker; }).join();
            EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
        }
        EXPECT_EQ(ScreenCursorService()->Cursor(), crBusy);
    }
    EXPECT_EQ(ScreenCursorService()->Cursor(), crHourGlass);
    RestoreCursor(crDefault);
}

class DialogScaling : public ::testing::Test {
protected:
    void TearDown() override { TScreenMetrics::SetPixelsPerInch(96); }
};

TEST_F(DialogScaling, MarginsAt96And144PixelsPerInch)
{
    // Distances are multiplied by the resolution over 96: at 144 the factor is 1.5, so 75 gives
    // 112.5.
    const struct {
        int PixelsPerInch;
        int Four, Eight, Nine, Value, Scaled;
    } cases[] = {
        {96, 4, 8, 9, 75, 75},
        {144, 6, 12, 14, 75, 113},   // 13.5 and 112.5 round away from zero
        {120, 5, 10, 11, 25, 31},    // 11.25 and 31.25 round down
    };
    for (const auto& c : cases) {
        TScreenMetrics::SetPixelsPerInch(c.PixelsPerInch);
        EXPECT_EQ(ScaledPixels4(), c.Four) << c.PixelsPerInch;
        EXPECT_EQ(ScaledPixels8(), c.Eight) << c.PixelsPerInch;
        EXPECT_EQ(ScaledPixels9(), c.Nine) << c.PixelsPerInch;
        EXPECT_EQ(ScaleToScreenPPI(c.Value), c.Scaled) << c.PixelsPerInch;
    }
    // Zero is ignored, so the 120 from the last table row stays in force; reordering the table
    // would change the expected value.
    TScreenMetrics::SetPixelsPerInch(0);
    EXPECT_EQ(TScreenMetrics::PixelsPerInch(), 120);
}

} // namespace
