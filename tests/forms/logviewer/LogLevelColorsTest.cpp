/*
 * Checks that colours can be looked up by level name between Initialize and Finalize, and that a
 * lookup after Finalize raises EAssertionFailed.
 */
#include "common/base/HxException.h"
#include "forms/logviewer/LogLevelColors.h"

#include <gtest/gtest.h>

namespace {

TEST(LogLevelColorsTest, LevelsAndUnknownNames)
{
    TLogLevelColors::Initialize();
    EXPECT_EQ(TLogLevelColors::Table().Count(), 9);
    EXPECT_EQ(TLogLevelColors::ColorOf("ERR"), RGBToColor(255, 0, 0));
    EXPECT_EQ(TLogLevelColors::ColorOf("WARN"), RGBToColor(255, 204, 51));
    EXPECT_EQ(TLogLevelColors::ColorOf("DIAG"), RGBToColor(171, 88, 204));
    // Names match by case: "ERR" is red, but "err" gives 0, as do unknown and empty names.
    for (const char* black : {"INFO", "CMD", "SQL", "DBG", "TIME", "TCP", "err", "FATAL", ""})
        EXPECT_EQ(TLogLevelColors::ColorOf(QString::fromUtf8(black)), 0) << black;
    TLogLevelColors::Finalize();
    EXPECT_THROW(TLogLevelColors::ColorOf("ERR"), EAssertionFailed);
}

} // namespace
