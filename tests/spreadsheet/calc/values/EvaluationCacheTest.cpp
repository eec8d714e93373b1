#include "spreadsheet/calc/values/EvaluationCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct TCounted {
    explicit TCounted(int& alive) : alive(alive) { ++alive; }
    ~TCounted() { --alive; }
    int& alive;
};

using TCache = TEvaluationCache<int, TCounted, std::hash<int>>;

// What a nested evaluation stored first is what every later store of the same
// key gets back; the late entry goes, and stored entries never move.
TEST(EvaluationCacheTest, AStoredKeyKeepsItsEntryAndItsAddress)
{
    int alive = 0;
    TCache cache;
    TCounted* first = cache.Keep(7, std::make_unique<TCounted>(alive));
    EXPECT_EQ(cache.Keep(7, std::make_unique<TCounted>(alive)), first);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(cache.Find(7), first);
    EXPECT_EQ(cache.Find(8), nullptr);
    std::vector<TCounted*> held;
    for (int key = 100; key < 1100; ++key)
        held.push_back(cache.Keep(key, std::make_unique<TCounted>(alive)));
    EXPECT_EQ(cache.Find(7), first);
    for (int key = 100; key < 1100; ++key)
        ASSERT_EQ(cache.Find(key), held[size_t(key - 100)]);
    EXPECT_EQ(cache.Count(), 1001);
    cache.Clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(cache.Count(), 0);
}

} // namespace
