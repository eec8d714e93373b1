/*
 * Pins TCustomDictionary, a chained hash table whose bucket count climbs through a fixed list of
 * primes. Beyond lookups, the tests fix what callers may rely on: the order of iteration, also
 * after growth, when OnRemove is called, and what a failure leaves behind. Iteration is a state of
 * the dictionary itself: between BeginIterate and EndIterate, changes are refused by an assertion.
 * Where order matters, TIdentityComparer makes a key's bucket predictable.
 */
#include "common/containers/CustomDictionary.h"

#include "TestComparers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using TIntDictionary = TCustomDictionary<int, int>;

// Passes only when the callable raises EAssertionFailed under the module name given here; another
// exception type goes through to the test. ADD_FAILURE, unlike FAIL, lets the test go on.
template <typename TFn>
void ExpectAssertion(TFn&& fn)
{
    try {
        fn();
        ADD_FAILURE() << "no assertion failure";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Module(), QStringLiteral("Common\\UDictionary"));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Echec de l'assertion (Common\\UDictionary, ligne ")))
            << e.Message().toStdString();
    }
}

// Collects the entries in iteration order. EndIterate is needed even after Next has returned
// false, since the dictionary otherwise still refuses changes.
std::vector<std::pair<uint32_t, int>> Iterate(TCustomDictionary<uint32_t, int>& d)
{
    std::vector<std::pair<uint32_t, int>> entries;
    uint32_t key = 0;
    int value = 0;
    d.BeginIterate();
    while (d.Next(key, value))
        entries.emplace_back(key, value);
    d.EndIterate();
    return entries;
}

TEST(CustomDictionaryTest, NewContainerIsEmptyAtLevelSeven)
{
    TIntDictionary d;
    EXPECT_EQ(d.Count(), 0);
    EXPECT_EQ(d.BucketCount(), 127u);
    EXPECT_EQ(d.Level(), 7);
    int key = 1, value = 2;
    d.BeginIterate();
    EXPECT_FALSE(d.Next(key, value));
    // Asking again past the end is allowed, and the key variable keeps its old value.
    EXPECT_FALSE(d.Next(key, value));
    d.EndIterate();
    EXPECT_EQ(key, 1);

    // The level picks the prime just below that power of two: 12 gives 4093, under 4096. Levels
    // above 18 are brought down to 18.
    TIntDictionary explicitLevel(12, nullptr);
    EXPECT_EQ(explicitLevel.BucketCount(), 4093u);
    TIntDictionary tooHigh(40, nullptr);
    EXPECT_EQ(tooHigh.BucketCount(), 262139u);
}

TEST(CustomDictionaryTest, GrowsThroughThePrimesUpToLevelEighteen)
{
    // Bucket counts of levels 7 to 18. The table grows when an entry would exceed one per bucket:
    // the 128th (i = 127) moves it from 127 to 251. At level 18 growth stops, so the last 1,000
    // entries only lengthen the chains.
    const uint32_t expected[] = {127,  251,   509,   1021,  2039,   4093,
                                 8191, 16381, 32749, 65521, 131071, 262139};
    TIntDictionary d;
    int level = 7;
    for (int i = 0; i < 262139 + 1000; ++i) {
        d.Add(i, -i);
        // The call that adds entry number (bucket count + 1) grows the table first.
        if (level < 18 && i + 1 == int(expected[level - 7]) + 1)
            ++level;
        ASSERT_EQ(d.Level(), level) << i;
        ASSERT_EQ(d.BucketCount(), expected[level - 7]) << i;
    }
    EXPECT_EQ(d.Count(), 262139 + 1000);
    for (int i = 0; i < d.Count(); ++i)
        ASSERT_EQ(d.GetValue(i), -i);
}

TEST(CustomDictionaryTest, KeysRemainFoundAcrossGrowth)
{
    TIntDictionary d;
    for (int i = 0; i < 127; ++i)
        d.Add(i * 7919, i);
    EXPECT_EQ(d.BucketCount(), 127u);
    d.Add(-1, -1); // the 128th
    EXPECT_EQ(d.BucketCount(), 251u);
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(d.GetValue(i * 7919), i);
    // Adds 123 entries to the 128 present, which fills the 251 buckets exactly without growing.
    for (int i = 128; i < 251; ++i)
        d.Add(100000 + i, i);
    EXPECT_EQ(d.BucketCount(), 251u);
    d.Add(-2, -2); // the 252nd
    EXPECT_EQ(d.BucketCount(), 509u);
}

TEST(CustomDictionaryTest, DuplicateAddRaisesAndKeepsOldValue)
{
    TIntDictionary d;
    d.Add(1, 10);
    try {
        d.Add(1, 20);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCustomDictionary<int,int>.Duplicate value"));
    }
    EXPECT_EQ(d.GetValue(1), 10);
    EXPECT_EQ(d.Count(), 1);
}

TEST(CustomDictionaryTest, AddOrSetValueReplacesWithoutRemovalHandler)
{
    // The counter outlives the dictionary: its destructor still reports the
    // entry it clears.
    int removals = 0;
    TIntDictionary d;
    d.OnRemove = [&](const int&, const int&) { ++removals; };
    // The result tells whether the key was new, not whether the call succeeded.
    EXPECT_TRUE(d.AddOrSetValue(1, 10));
    EXPECT_FALSE(d.AddOrSetValue(1, 11));
    EXPECT_EQ(d.GetValue(1), 11);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(removals, 0);
}

TEST(CustomDictionaryTest, LookupsOfAbsentKeys)
{
    TIntDictionary d;
    d.Add(1, 10);
    int value = 77;
    EXPECT_FALSE(d.TryGetValue(2, value));
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(d.TryGetValue(1, value));
    EXPECT_EQ(value, 10);
    EXPECT_EQ(d.GetValueDef(2, -5), -5);
    EXPECT_EQ(d.GetValueDef(1, -5), 10);
    EXPECT_FALSE(d.ContainsKey(2));
    EXPECT_TRUE(d.ContainsKey(1));
    EXPECT_FALSE(d.Remove(2));
    try {
        d.GetValue(2);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TCustomDictionary<int,int>.GetValue: key not found"));
    }
}

TEST(CustomDictionaryTest, RemovalHandlerSeesEveryLeavingEntry)
{
    std::map<int, int> removed;
    {
        TIntDictionary d;
        d.OnRemove = [&](const int& k, const int& v) { removed[k] = v; };
        // The 300 entries make the table grow twice, at the 128th and the 252nd. The check after
        // Remove shows that growth moves entries without reporting them to OnRemove.
        for (int i = 0; i < 300; ++i)
            d.Add(i, i * 2);
        EXPECT_TRUE(d.Remove(5));
        EXPECT_EQ(removed, (std::map<int, int>{{5, 10}}));
        EXPECT_FALSE(d.ContainsKey(5));
        EXPECT_EQ(d.Count(), 299);

        removed.clear();
        const uint32_t buckets = d.BucketCount();
        // Clear reports each entry but keeps the buckets, so refilling to the same size needs no
        // growth.
        d.Clear();
        EXPECT_EQ(removed.size(), 299u);
        EXPECT_EQ(d.Count(), 0);
        EXPECT_EQ(d.BucketCount(), buckets);
        EXPECT_FALSE(d.ContainsKey(7));

        // The container stays usable after a clear.
        removed.clear();
        d.Add(1, 1);
        d.Add(2, 4);
    }
    // Destroying a non-empty container empties it through the handler.
    EXPECT_EQ(removed, (std::map<int, int>{{1, 1}, {2, 4}}));
}

TEST(CustomDictionaryTest, HandlerFailureLeavesTheEntry)
{
    TIntDictionary d;
    d.Add(1, 1);
    d.Add(2, 2);
    // The handler runs before the entry is unlinked, so an exception from it cancels the removal.
    // Clear stops in the same way, with the refused entry still inside.
    d.OnRemove = [](const int& k, const int&) {
        if (k == 1)
            throw std::runtime_error("handler");
    };
    EXPECT_THROW(d.Remove(1), std::runtime_error);
    EXPECT_TRUE(d.ContainsKey(1));
    EXPECT_EQ(d.Count(), 2);
    EXPECT_TRUE(d.Remove(2));
    EXPECT_THROW(d.Clear(), std::runtime_error);
    EXPECT_EQ(d.Count(), 1);
    // The destructor lets go of the entry anyway (no leak, no abort).
}

TEST(CustomDictionaryTest, IterationAssertions)
{
    TIntDictionary d;
    d.Add(1, 1);
    int k = 0, v = 0;
    ExpectAssertion([&] { d.Next(k, v); });
    d.EndIterate(); // harmless without an iteration
    d.BeginIterate();
    ExpectAssertion([&] { d.BeginIterate(); });
    ExpectAssertion([&] { d.Add(2, 2); });
    // Refused even though the key exists and no entry would move.
    ExpectAssertion([&] { d.AddOrSetValue(1, 5); });
    ExpectAssertion([&] { d.Remove(1); });
    ExpectAssertion([&] { d.Clear(); });
    EXPECT_EQ(d.Count(), 1);
    EXPECT_EQ(d.GetValue(1), 1);
    EXPECT_TRUE(d.Next(k, v)); // lookups and the iteration itself go on
    EXPECT_FALSE(d.Next(k, v));
    d.EndIterate();
    // Changes are accepted again once EndIterate has been called.
    d.Add(2, 2);
    d.BeginIterate();
    int seen = 0;
    while (d.Next(k, v))
        ++seen;
    d.EndIterate();
    EXPECT_EQ(seen, 2);
}

TEST(CustomDictionaryTest, IterationFollowsBucketsThenNewestFirst)
{
    auto comparer = std::make_shared<TIdentityComparer>();
    TCustomDictionary<uint32_t, int> d(comparer);
    d.Add(1, 0);
    d.Add(128, 1); // bucket 1 as well
    d.Add(2, 2);
    d.Add(0xFFFFFFFFu, 3); // 4294967295 mod 127 = 3: the modulo is unsigned
    const auto entries = Iterate(d);
    // New entries go to the front of their chain, so 128 comes before 1 in the bucket they share;
    // the buckets themselves are visited in ascending order.
    const std::vector<std::pair<uint32_t, int>> expected = {{128, 1}, {1, 0}, {2, 2}, {0xFFFFFFFFu, 3}};
    EXPECT_EQ(entries, expected);
}

TEST(CustomDictionaryTest, GrowthAppendsMovedChainsInOrder)
{
    auto comparer = std::make_shared<TIdentityComparer>();
    TCustomDictionary<uint32_t, int> d(comparer);
    // Keys that all land in bucket 5 of 251, coming from old buckets 2, 5 and 126
    // of 127. Old bucket 5 holds two of them, newest first.
    d.Add(256, 0);            // old bucket 2
    d.Add(5, 0);              // old bucket 5
    // Adding a multiple of both 127 and 251 keeps the key in bucket 5 before and after the growth:
    // 31882 leaves 5 on division by either.
    d.Add(5 + 127 * 251, 0);  // old bucket 5, in front of 5
    d.Add(507, 0);            // old bucket 126
    for (uint32_t k = 1000; d.Count() < 127; ++k) {
        // Keeps filler keys out of new bucket 5, whose order is checked, and out of new bucket 7,
        // which must be empty when 7 is added.
        if (k % 251 != 5 && k % 251 != 7)
            d.Add(k, -1);
    }
    // Growth must come before the search for a duplicate: old bucket 7 already holds 1023, which
    // the comparer could be asked about, while new bucket 7 is empty. An unchanged count thus
    // shows that moving entries calls no Equals.
    const int callsBefore = comparer->equalsCalls;
    d.Add(7, 9); // the 128th entry: growth to 251 buckets, then an empty chain
    ASSERT_EQ(d.BucketCount(), 251u);
    EXPECT_EQ(comparer->equalsCalls, callsBefore); // the growth calls no comparer
    std::vector<uint32_t> bucketFive;
    for (const auto& entry : Iterate(d)) {
        if (entry.first % 251 == 5)
            bucketFive.push_back(entry.first);
    }
    // Old buckets are emptied in ascending order (2, 5, 126) and each chain is appended as it
    // stood, so 31882 stays ahead of 5. Pushing moved entries to the front would reverse this.
    EXPECT_EQ(bucketFive, (std::vector<uint32_t>{256, 5 + 127 * 251, 5, 507}));
}

TEST(CustomDictionaryTest, IterationInBucketOrderAfterGrowth)
{
    auto comparer = std::make_shared<TIdentityComparer>();
    TCustomDictionary<uint32_t, int> d(comparer);
    // A fixed seed makes each run use the same keys.
    std::mt19937 random(42);
    std::unordered_map<uint32_t, int> reference;
    while (reference.size() < 5000) {
        const uint32_t key = random();
        // A key drawn twice is skipped, since Add would raise on it. The value is the number of
        // keys drawn before it.
        if (reference.emplace(key, int(reference.size())).second)
            d.Add(key, reference[key]);
    }
    ASSERT_EQ(d.BucketCount(), 8191u);
    const auto entries = Iterate(d);
    ASSERT_EQ(entries.size(), reference.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(reference.at(entries[i].first), entries[i].second);
        if (i > 0) {
            // Equal remainders are allowed, as neighbours may share a bucket.
            ASSERT_LE(entries[i - 1].first % 8191, entries[i].first % 8191) << i;
        }
    }
}

TEST(CustomDictionaryTest, ComparerExceptionsPassThrough)
{
    auto comparer = std::make_shared<TIdentityComparer>();
    TCustomDictionary<uint32_t, int> d(comparer);
    d.Add(3, 3);
    // 130 mod 127 is 3, so adding it has to compare it with the key 3, where the comparer throws.
    // The entry must not be half added.
    comparer->throwOn = 130; // same bucket as 3
    EXPECT_THROW(d.Add(130, 1), std::runtime_error);
    EXPECT_EQ(d.Count(), 1);
    EXPECT_FALSE(d.ContainsKey(1));
}

// Runs the same random steps on two dictionaries and a standard map, which serves as the
// reference. About a quarter of the steps set a value, a quarter remove one and the rest look one
// up.
TEST(CustomDictionaryTest, RandomOperationsMatchStandardMap)
{
    auto counting = std::make_shared<TIdentityComparer>();
    TCustomDictionary<int64_t, int> fast;                      // the default comparer
    TCustomDictionary<uint32_t, int> custom(7, counting);      // a comparer of its own
    std::unordered_map<int64_t, int> reference;
    std::mt19937 random(7);
    for (int step = 0; step < 60000; ++step) {
        // Keys run from -10000 to 9999. Cast to uint32_t, the negative ones wrap to large values
        // but stay distinct, so both dictionaries must hold equally many entries.
        const int64_t key = int64_t(random() % 20000) - 10000;
        const int value = int(random());
        switch (random() % 4) {
        case 0:
            // The reference is asked before it is updated below; the other way round, every key
            // would already look present.
            EXPECT_EQ(fast.AddOrSetValue(key, value), reference.count(key) == 0);
            custom.AddOrSetValue(uint32_t(key), value);
            reference[key] = value;
            break;
        case 1:
            EXPECT_EQ(fast.Remove(key), reference.erase(key) == 1);
            custom.Remove(uint32_t(key));
            break;
        default: {
            int got = 0;
            const auto it = reference.find(key);
            ASSERT_EQ(fast.TryGetValue(key, got), it != reference.end());
            if (it != reference.end()) {
                ASSERT_EQ(got, it->second);
            }
            ASSERT_EQ(custom.GetValueDef(uint32_t(key), -1), it != reference.end() ? it->second : -1);
            break;
        }
        }
        ASSERT_EQ(fast.Count(), int(reference.size()));
        ASSERT_EQ(custom.Count(), int(reference.size()));
    }
}

// Strings own memory, so growth and removal must move and destroy them properly, not just copy
// their bytes.
TEST(CustomDictionaryTest, OwnsNonTrivialValues)
{
    TCustomDictionary<int, QString> d;
    for (int i = 0; i < 1000; ++i)
        d.Add(i, QString::number(i).repeated(3));
    EXPECT_EQ(d.GetValue(42), QStringLiteral("424242"));
    for (int i = 0; i < 1000; i += 2)
        d.Remove(i);
    EXPECT_EQ(d.GetValueDef(42, QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(d.GetValue(43), QStringLiteral("434343"));
}

TEST(CustomDictionaryTest, PointerKeysWithSharedComparer)
{
    // Only the addresses serve as keys; the integers are never read.
    int objects[3];
    TCustomDictionary<void*, int> d(PointerEqualityComparer());
    for (int i = 0; i < 3; ++i)
        d.Add(&objects[i], i);
    EXPECT_EQ(d.GetValue(&objects[2]), 2);
    // Null is an ordinary key to look up, here simply absent.
    EXPECT_FALSE(d.ContainsKey(nullptr));
}

} // namespace
