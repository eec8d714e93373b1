/*
 * Pins dates held as a day number: the whole part counts days from 30 December 1899 and the
 * fraction is the time of day. It also covers the clock that tests can freeze, and the refusal of
 * values no calendar date can stand for.
 */
#include "common/base/Clock.h"
#include "common/base/DateTime.h"
#include "common/base/HxException.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DateTime, EpochAndReferenceDay)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2009, 7, 6), 40000.0);
    int y, m, d;
    DecodeDate(40000.5, y, m, d);
    EXPECT_EQ(y, 2009);
    EXPECT_EQ(m, 7);
    EXPECT_EQ(d, 6);
    EXPECT_EQ(DayOfWeek(40000), 2); // a Monday
    // Sunday counts as 1 and Saturday as 7; 30 December 1899 was a Saturday.
    EXPECT_EQ(DayOfWeek(0), 7);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
}

TEST(DateTime, TimeOfDayAndNegativeDates)
{
    TDateTime t = EncodeTime(14, 30, 15, 250);
    int h, mi, s, ms;
    DecodeTime(40000 + t, h, mi, s, ms);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(mi, 30);
    EXPECT_EQ(s, 15);
    EXPECT_EQ(ms, 250);
    // Before the epoch the fraction is still the time of day: -1.25 is
    // 29 December 1899 06:00.
    DecodeTime(-1.25, h, mi, s, ms);
    EXPECT_EQ(h, 6);
    int y, m, d;
    // The whole part is cut toward zero, to -1, and not floored to -2, which would give the 28th.
    DecodeDate(-1.25, y, m, d);
    EXPECT_EQ(d, 29);
    QDateTime q = DateTimeToQDateTime(-1.25);
    EXPECT_EQ(q.date(), QDate(1899, 12, 29));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), -1.25);
}

TEST(Clock, CanBeFixed)
{
    QDateTime fixed(QDate(2026, 1, 2), QTime(3, 4, 5));
    TClock::SetFixed(fixed);
    EXPECT_EQ(TClock::NowDateTime(), fixed);
    EXPECT_DOUBLE_EQ(TClock::Now(), QDateTimeToDateTime(fixed));
    // Puts the real clock back, or later tests in this process would still read the fixed time.
    TClock::SetFixed(std::nullopt);
    EXPECT_NE(TClock::NowDateTime(), fixed);
}

} // namespace

namespace {
TEST(DateTime, NonFiniteValuesAreRefused)
{
    int y, m, d;
    EXPECT_THROW(DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d), EConvertError);
    // Finite, but far beyond what a day count can hold.
    EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
    EXPECT_THROW(DateTimeToQDateTime(-std::numeric_limits<double>::infinity()), EConvertError);
}
} // namespace
