#pragma once
// The iteration order every chained container of the program promises,
// written plainly with lists: a new entry goes to the head of its chain, the
// table grows one level once the count reaches the bucket count (never past
// the highest level), growth appends each old chain in order to the tail of
// its new bucket, and iteration walks the buckets in index order.

#include "common/containers/Hashing.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

template <typename K>
class TChainOrderModel {
public:
    explicit TChainOrderModel(std::function<uint32_t(const K&)> hash, int32_t level = HashMinLevel)
        : m_hash(std::move(hash)), m_level(level), m_buckets(HashCapacityForLevel(uint8_t(level)))
    {
    }

    // False when the key is present (the growth step has run all the same).
    bool Add(const K& key)
    {
        Grow();
        auto& chain = Chain(key);
        if (std::find(chain.begin(), chain.end(), key) != chain.end())
            return false;
        chain.push_front(key);
        ++m_count;
        return true;
    }

    bool Remove(const K& key)
    {
        auto& chain = Chain(key);
        const auto it = std::find(chain.begin(), chain.end(), key);
        if (it == chain.end())
            return false;
        chain.erase(it);
        --m_count;
        return true;
    }

    std::vector<K> Order() const
    {
        std::vector<K> order;
        for (const auto& chain : m_buckets)
            order.insert(order.end(), chain.begin(), chain.end());
        return order;
    }

    size_t BucketCount() const { return m_buckets.size(); }

private:
    std::list<K>& Chain(const K& key) { return m_buckets[m_hash(key) % m_buckets.size()]; }

    void Grow()
    {
        if (m_level >= HashMaxLevel || m_count < m_buckets.size())
            return;
        ++m_level;
        std::vector<std::list<K>> grown(HashCapacityForLevel(uint8_t(m_level)));
        for (auto& chain : m_buckets) {
            for (const K& key : chain)
                grown[m_hash(key) % grown.size()].push_back(key);
        }
        m_buckets = std::move(grown);
    }

    std::function<uint32_t(const K&)> m_hash;
    int32_t m_level;
    std::vector<std::list<K>> m_buckets;
    size_t m_count = 0;
};
