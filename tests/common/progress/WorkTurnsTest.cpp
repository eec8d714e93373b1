// The turns a long step gives its progress window: none without a span, the
// innermost span's own, none from inside a turn nor while held, and once the
// turn cancels, a raise at every later call until the span ends.

#include "common/progress/WorkTurns.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kEveryCall{0};

} // namespace

TEST(WorkTurns, OnlyTheInnermostSpanHasTurnsAndNoneFromInsideATurnOrWhileHeld)
{
    // Without a span the work goes on alone.
    EXPECT_NO_THROW(GiveWorkTurn());
    EXPECT_FALSE(WorkCancelled());
    int outer = 0, inner = 0, nested = 0;
    const TWorkTurns outerTurns([&] { return ++outer > 0; }, kEveryCall);
    GiveWorkTurn();
    EXPECT_EQ(outer, 1);
    {
        const TWorkTurns innerTurns(
            [&] {
                ++inner;
                // Work done inside the turn (a repaint that calculates) gives none.
                GiveWorkTurn();
                nested = outer + inner;
                return true;
            },
            kEveryCall);
        GiveWorkTurn();
        GiveWorkTurn();
        {
            const TWorkTurnsHeld held;
            GiveWorkTurn();
        }
    }
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(nested, 3);
    // The outer span has its turns again once the inner one ends.
    GiveWorkTurn();
    EXPECT_EQ(outer, 2);
}

TEST(WorkTurns, ACancelRaisesAtEveryLaterCallUntilTheSpanEnds)
{
    const struct {
        const char* name;
        std::chrono::milliseconds every;
        int calls;      // calls made
        int turns;      // turns given
    } cases[] = {{"a turn at every call", kEveryCall, 5, 1}, {"a turn not due yet", std::chrono::hours(1), 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int turns = 0, raised = 0;
        {
            const TWorkTurns span([&] { return ++turns > 1; }, c.every);
            for (int i = 0; i < c.calls; ++i) {
                try {
                    GiveWorkTurn();
                } catch (const EWorkCancelled&) {
                    // A step that catches the stop and goes on is stopped again.
                    ++raised;
                }
            }
            EXPECT_EQ(span.Cancelled(), c.turns > 0);
            EXPECT_EQ(WorkCancelled(), c.turns > 0);
            // The clean-up after a cancel runs to its end.
            const TWorkTurnsHeld held;
            EXPECT_NO_THROW(GiveWorkTurn());
        }
        EXPECT_EQ(turns, c.turns);
        EXPECT_EQ(raised, c.turns > 0 ? c.calls : 0);
        EXPECT_FALSE(WorkCancelled());
        EXPECT_NO_THROW(GiveWorkTurn());
    }
}
