// Every container walks its entries in the order of a plain chained table
// (see TChainOrderModel): that order reaches files and screens, so a change of
// the table underneath must keep it entry for entry, through growth and removal.

#include "common/containers/ChainedHashTable.h"
#include "common/containers/CustomDictionary.h"
#include "common/containers/CustomHashSet.h"
#include "common/containers/HashIndexPool.h"
#include "common/containers/StringDictionary.h"
#include "common/containers/StringHashSet.h"
#include "support/containers/ChainOrderModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

namespace {

// Adds `count` keys (growing the table several times), removes every fifth
// one, then adds a third of them back; after each phase the container's order
// must be the model's.
template <typename K>
void ExpectModelOrder(const std::function<K(int)>& keyOf, const std::function<uint32_t(const K&)>& hash,
                      const std::function<bool(const K&)>& add, const std::function<bool(const K&)>& remove,
                      const std::function<std::vector<K>()>& iterate, int count = 3000)
{
    // The model hashes with the container's own function, as the order depends on it. Results are
    // compared with the model's instead of a fixed true or false, so the two must also agree on
    // which keys are new or present.
    TChainOrderModel<K> model(hash);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(add(keyOf(i)), model.Add(keyOf(i))) << i;
    // Makes sure growth was really tested: the keys must have pushed the model past 2039 buckets.
    ASSERT_GT(model.BucketCount(), 2039u);
    EXPECT_EQ(iterate(), model.Order());
    for (int i = 0; i < count; i += 5)
        ASSERT_EQ(remove(keyOf(i)), model.Remove(keyOf(i))) << i;
    EXPECT_EQ(iterate(), model.Order());
    // Multiples of 15 are multiples of 5, so these keys were removed just now and go in as new
    // ones.
    for (int i = 0; i < count; i += 15)
        ASSERT_EQ(add(keyOf(i)), model.Add(keyOf(i))) << i;
    for (int i = 1; i < count; i += 97)
        ASSERT_EQ(add(keyOf(i)), model.Add(keyOf(i))) << i;   // present: refused
    EXPECT_EQ(iterate(), model.Order());
}

// i = 1 gives Key63z, as 7919 is 63z in base 36. The distinct numbers keep the keys apart; the
// product fits an int up to an i of about 271,000.
QString TextKey(int i)
{
    // Mixed case and lengths, distinct even without regard to case.
    return (i % 3 ? QStringLiteral("Key") : QStringLiteral("aLPHA-")) + QString::number(i * 7919, 36);
}

// The cast comes before the multiplication, since the product leaves the int range from i = 2148
// on. Keys start at -5000000000, outside the 32-bit range.
int64_t IntKey(int i) { return int64_t(i) * 1000003 - 5000000000; }

template <typename TSet, typename K>
std::vector<K> IterateSet(TSet& set)
{
    std::vector<K> order;
    K element{};
    set.BeginIterate();
    while (set.Next(element))
        order.push_back(element);
    // Needed before the next phase, as a set being iterated refuses changes.
    set.EndIterate();
    return order;
}

template <typename TMap, typename K>
std::vector<K> IterateKeys(TMap& map)
{
    std::vector<K> order;
    K key{};
    // Next hands out the value with the key, so the map's values must be int; they are dropped
    // here.
    int value = 0;
    map.BeginIterate();
    while (map.Next(key, value))
        order.push_back(key);
    map.EndIterate();
    return order;
}

} // namespace

TEST(IterationOrder, StringDictionaryWithEachComparer)
{
    for (const auto& comparer : {DefaultEqualityComparer<QString>(), CaseInsensitiveStringEqualityComparer()}) {
        TStringDictionary<int> d(comparer);
        ExpectModelOrder<QString>(
            TextKey, [&](const QString& k) { return comparer->GetHashCode(k); },
            [&](const QString& k) { return d.ContainsKey(k) ? false : d.Add(k, 1); },
            [&](const QString& k) { return d.Remove(k); }, [&] { return IterateKeys<TStringDictionary<int>, QString>(d); });
    }
}

TEST(IterationOrder, StringHashSetWithEachComparer)
{
    for (const auto& comparer : {DefaultEqualityComparer<QString>(), CaseInsensitiveStringEqualityComparer()}) {
        TStringHashSet set(comparer);
        ExpectModelOrder<QString>(
            TextKey, [&](const QString& k) { return comparer->GetHashCode(k); },
            [&](const QString& k) { return set.Add(k); }, [&](const QString& k) { return set.Remove(k); },
            [&] { return IterateSet<TStringHashSet, QString>(set); });
    }
}

TEST(IterationOrder, CustomHashSetAndDictionary)
{
    const auto hash = [](const int64_t& k) { return TDefaultEqualityComparer<int64_t>::HashValue(k); };
    TCustomHashSet<int64_t> set(nullptr);
    ExpectModelOrder<int64_t>(
        IntKey, hash,
        [&](const int64_t& k) {
            // AddOrGet returns the element either way, so the count has to tell whether it was
            // new.
            const int before = set.Count();
            set.AddOrGet(k);
            return set.Count() > before;
        },
        [&](const int64_t& k) { return set.Remove(k); }, [&] { return IterateSet<TCustomHashSet<int64_t>, int64_t>(set); });

    TCustomDictionary<int64_t, int> d;
    ExpectModelOrder<int64_t>(
        IntKey, hash, [&](const int64_t& k) { return d.AddOrSetValue(k, 1); },
        [&](const int64_t& k) { return d.Remove(k); }, [&] { return IterateKeys<TCustomDictionary<int64_t, int>, int64_t>(d); });
}

namespace {

// A set straight on the table, its nodes linked by index or by address.
template <bool ByIndex>
class TLinkedSet {
public:
    bool Add(uint32_t key)
    {
        // Must come before LinkOf: growing spreads the nodes over other buckets, so a link found
        // earlier could no longer be relied on.
        m_table.Grow();
        if (*LinkOf(key) != Table::Nil)
            return false;
        m_table.LinkAtHead(Create(key));
        return true;
    }
    bool Remove(uint32_t key)
    {
        auto* link = LinkOf(key);
        // Copied first, because Unlink changes what the link holds. The node is destroyed last,
        // since its next is needed to close the chain.
        const auto node = *link;
        if (node == Table::Nil)
            return false;
        m_table.Unlink(link);
        m_table.Pool().Destroy(node);
        return true;
    }
    // Through the cursor and through the visitor, which must agree.
    std::vector<uint32_t> Order()
    {
        std::vector<uint32_t> order;
        m_table.BeginIterate();
        while (const Node* n = m_table.NextNode())
            order.push_back(n->key);
        m_table.EndIterate();
        std::vector<uint32_t> visited;
        m_table.ForEachNode([&](const Node* n) { visited.push_back(n->key); });
        EXPECT_EQ(visited, order);
        return order;
    }
    // Runs of four keys share a hash.
    static uint32_t Hash(uint32_t key) { return key / 4 * 2654435761u; }

private:
    struct Node {
        std::conditional_t<ByIndex, uint32_t, Node*> next;
        uint32_t key;
    };
    struct THash {
        static uint32_t Of(const Node& n) { return Hash(n.key); }
    };
    using Pool = std::conditional_t<ByIndex, THashIndexPool<Node>, TAddressedNodePool<Node>>;
    using Table = TChainedHashTable<Node, THash, Pool>;

    // Finds the place that links to the key's node, not the node itself: it holds Nil when the key
    // is absent, and Unlink takes it as it is. The hash alone would not do, as four keys share
    // one.
    auto* LinkOf(uint32_t key) const
    {
        return m_table.FindLink(Hash(key), [key](const Node& n) { return n.key == key; });
    }
    // The pools return different types, an index or an address, so the branch not taken must be
    // discarded for auto to have a single return type.
    auto Create(uint32_t key)
    {
        if constexpr (ByIndex)
            return m_table.Pool().Create(Table::Nil, key);
        else
            return m_table.Pool().template Create<Node>(Table::Nil, key);
    }

    Table m_table{HashMinLevel};
};

} // namespace

TEST(IterationOrder, TableLinkedByIndexOrByAddress)
{
    TLinkedSet<true> byIndex;
    TLinkedSet<false> byAddress;
    // 4099 is prime, so the 3000 values of i give distinct keys. Keys with the same hash arrive
    // far apart: 0 comes at i = 0 and 3 at i = 586, as 4102 % 4099 is 3.
    const auto key = [](int i) { return uint32_t(i) * 7u % 4099u; };
    ExpectModelOrder<uint32_t>(
        key, TLinkedSet<true>::Hash, [&](const uint32_t& k) { return byIndex.Add(k); },
        [&](const uint32_t& k) { return byIndex.Remove(k); }, [&] { return byIndex.Order(); });
    ExpectModelOrder<uint32_t>(
        key, TLinkedSet<false>::Hash, [&](const uint32_t& k) { return byAddress.Add(k); },
        [&](const uint32_t& k) { return byAddress.Remove(k); }, [&] { return byAddress.Order(); });
    EXPECT_EQ(byIndex.Order(), byAddress.Order());
}
