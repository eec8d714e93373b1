// The program's dictionaries against std::unordered_map on the same keys:
// insertion of every key into a new container, look-ups of present keys in
// random order, and look-ups of absent keys. 200,000 keys stay below the
// bucket cap of 262139; 1,000,000 keys go past it, where chains lengthen.

#include "common/containers/CustomDictionary.h"
#include "common/containers/StringDictionary.h"

#include <benchmark/benchmark.h>

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The texts are the integer keys passed through TextOf, position by position, so integer and text
// benchmarks insert, find and miss the same keys in the same order.
struct TKeySet {
    std::vector<int64_t> keys;       // insertion order
    std::vector<int64_t> hitOrder;   // the same keys, shuffled
    std::vector<int64_t> misses;     // keys never inserted
    std::vector<QString> texts, textHitOrder, textMisses;
};

// The cast to unsigned keeps a minus sign out: -1 gives "Kffffffffffffffff". Distinct keys give
// distinct texts, so a key that is absent as an integer is absent as a text too.
QString TextOf(int64_t key)
{
    return QStringLiteral("K") + QString::number(quint64(key), 16);
}

// Builds the set for a count on first request and returns the same one afterwards, so every
// container is measured on identical keys. The unique_ptr keeps a returned reference valid when
// another count is added to the cache.
const TKeySet& KeysFor(size_t count)
{
    static std::unordered_map<size_t, std::unique_ptr<TKeySet>> cache;
    auto& slot = cache[count];
    if (slot)
        return *slot;
    slot = std::make_unique<TKeySet>();
    // Seeded with the count, so each run of the program draws the same keys.
    std::mt19937_64 random(count);
    // Shared by both loops below: it drops repeated draws, which keeps the inserted keys unique
    // and the misses disjoint from them.
    std::unordered_set<int64_t> used;
    while (slot->keys.size() < count) {
        const auto k = int64_t(random());
        if (used.insert(k).second)
            slot->keys.push_back(k);
    }
    while (slot->misses.size() < count) {
        const auto k = int64_t(random());
        if (used.insert(k).second)
            slot->misses.push_back(k);
    }
    slot->hitOrder = slot->keys;
    std::shuffle(slot->hitOrder.begin(), slot->hitOrder.end(), random);
    for (int64_t k : slot->keys)
        slot->texts.push_back(TextOf(k));
    // Makes new strings instead of copying those in texts, so a probe does not share its character
    // buffer with the key stored in the map.
    for (int64_t k : slot->hitOrder)
        slot->textHitOrder.push_back(TextOf(k));
    for (int64_t k : slot->misses)
        slot->textMisses.push_back(TextOf(k));
    return *slot;
}

using TStdInt64Map = std::unordered_map<int64_t, int64_t>;
using TStdStringMap = std::unordered_map<QString, int64_t>;

// Qt's std::hash<QString> is noexcept, so libstdc++ keeps no hash in its nodes
// and rehashes the next key at every step of a chain. This second baseline makes
// it keep the hash, as our nodes do.
struct TCachingQStringHash {
    // Adding noexcept here would make libstdc++ stop storing the hash, and this baseline would
    // measure the same thing as TStdStringMap.
    size_t operator()(const QString& s) const { return qHash(s); }
};
using TStdStringMapCached = std::unordered_map<QString, int64_t, TCachingQStringHash>;
using THxInt64Map = TCustomDictionary<int64_t, int64_t>;
using THxStringMap = TStringDictionary<int64_t>;

// Adapters so that one benchmark body drives both kinds of container.
void Put(TStdInt64Map& m, int64_t k, int64_t v) { m.emplace(k, v); }
void Put(THxInt64Map& m, int64_t k, int64_t v) { m.Add(k, v); }
void Put(TStdStringMap& m, const QString& k, int64_t v) { m.emplace(k, v); }
void Put(TStdStringMapCached& m, const QString& k, int64_t v) { m.emplace(k, v); }
void Put(THxStringMap& m, const QString& k, int64_t v) { m.Add(k, v); }

template <typename TMap, typename TKey>
bool Get(const TMap& m, const TKey& k, int64_t& v)
{
    // The choice has to be made at compile time, since the standard maps have no TryGetValue.
    // Another of the program's dictionary types would have to be named in this condition.
    if constexpr (!std::is_same_v<TMap, THxInt64Map> && !std::is_same_v<TMap, THxStringMap>) {
        const auto it = m.find(k);
        if (it == m.end())
            return false;
        v = it->second;
        return true;
    } else {
        return m.TryGetValue(k, v);
    }
}

// The two branches return vectors of different types, which works only because if constexpr
// discards one of them before the return type is deduced.
template <typename TMap, bool Text>
const auto& InsertKeys(const TKeySet& set)
{
    if constexpr (Text)
        return set.texts;
    else
        return set.keys;
}

template <typename TMap, bool Text>
void BM_Insert(benchmark::State& state)
{
    const TKeySet& set = KeysFor(size_t(state.range(0)));
    const auto& keys = InsertKeys<TMap, Text>(set);
    for (auto _ : state) {
        // Each pass starts from an empty map with nothing reserved, so the time includes growing
        // and rehashing.
        auto map = std::make_unique<TMap>();
        for (size_t i = 0; i < keys.size(); ++i)
            Put(*map, keys[i], int64_t(i));
        benchmark::DoNotOptimize(map.get());
        // Frees the map with the clock stopped; left to the end of the loop body, the destruction
        // would count as insertion time.
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

template <typename TMap, bool Text, bool Hit>
void BM_Find(benchmark::State& state)
{
    const TKeySet& set = KeysFor(size_t(state.range(0)));
    const auto& keys = InsertKeys<TMap, Text>(set);
    TMap map;
    for (size_t i = 0; i < keys.size(); ++i)
        Put(map, keys[i], int64_t(i));
    // The explicit reference return type avoids copying the whole vector of probes.
    const auto& probes = [&]() -> const auto& {
        if constexpr (Text)
            return Hit ? set.textHitOrder : set.textMisses;
        else
            return Hit ? set.hitOrder : set.misses;
    }();
    for (auto _ : state) {
        int64_t sum = 0, found = 0;
        for (const auto& k : probes) {
            int64_t v = 0;
            if (Get(map, k, v)) {
                // Uses the value found, so that a hit has to read it. For 200,000 keys the sum is
                // 19,999,900,000, beyond 32 bits.
                sum += v;
                ++found;
            }
        }
        benchmark::DoNotOptimize(sum);
        // A hit run must find every probe and a miss run none.
        if (found != (Hit ? int64_t(probes.size()) : 0))
            state.SkipWithError("wrong look-up result");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The argument reaches the benchmarks as state.range(0) and selects the key set.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Insert<TStdInt64Map, false>)->Apply(Sizes);
BENCHMARK(BM_Insert<THxInt64Map, false>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdInt64Map, false, true>)->Apply(Sizes);
BENCHMARK(BM_Find<THxInt64Map, false, true>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdInt64Map, false, false>)->Apply(Sizes);
BENCHMARK(BM_Find<THxInt64Map, false, false>)->Apply(Sizes);

BENCHMARK(BM_Insert<TStdStringMap, true>)->Apply(Sizes);
BENCHMARK(BM_Insert<TStdStringMapCached, true>)->Apply(Sizes);
BENCHMARK(BM_Insert<THxStringMap, true>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdStringMap, true, true>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdStringMapCached, true, true>)->Apply(Sizes);
BENCHMARK(BM_Find<THxStringMap, true, true>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdStringMap, true, false>)->Apply(Sizes);
BENCHMARK(BM_Find<TStdStringMapCached, true, false>)->Apply(Sizes);
BENCHMARK(BM_Find<THxStringMap, true, false>)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
