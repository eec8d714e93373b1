#include "hxclient/transport/HxExchangeDeadline.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(HxExchangeDeadline, GraceOfTheTimeOutsThenTimeForEachByteMoved)
{
    // Connect 500 ms, read 1000 ms: a grace of 2500 ms, then 1000 ms for
    // every 64 KiB that has gone either way.
    struct TCase {
        qint64 Moved;
        std::chrono::milliseconds Elapsed;
        qint64 RemainingMs;
    } const cases[] = {
        {0, 0ms, 2501}, // the first byte's share is rounded up
        {0, 2500ms, 1},
        {0, 2501ms, 0},
        {0, 60000ms, 0},
        {65535, 0ms, 3500},
        {65535, 3000ms, 500},
        {10 * 65536 - 1, 5000ms, 7500},
    };
    const auto start = THxExchangeDeadline::TClock::now();
    const THxExchangeDeadline deadline(500, 1000, start);
    for (const TCase& c : cases) {
        EXPECT_EQ(deadline.RemainingMs(c.Moved, start + c.Elapsed), c.RemainingMs) << c.Moved << " " << c.Elapsed.count();
        EXPECT_EQ(deadline.Expired(c.Moved, start + c.Elapsed), c.RemainingMs == 0);
    }
}

TEST(HxExchangeDeadline, ReadsThatNeverTimeOutLeaveTheExchangeUnbounded)
{
    const auto start = THxExchangeDeadline::TClock::now();
    for (const qint32 readTimeout : {0, -1}) {
        const THxExchangeDeadline deadline(500, readTimeout, start);
        EXPECT_EQ(deadline.RemainingMs(0, start + 24h), -1);
        EXPECT_FALSE(deadline.Expired(0, start + 24h));
    }
}

} // namespace
