#include "common/containers/HashIndexPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The size of a cell store's node: a link, a key and a 12-byte value.
struct TSmallNode {
    uint32_t next;
    uint32_t key;
    uint32_t a, b, c;
};

struct TCountedNode {
    uint32_t next;
    uint32_t key;
    int* alive;
    TCountedNode(uint32_t n, uint32_t k, int* counter) : next(n), key(k), alive(counter) { ++*alive; }
    ~TCountedNode() { --*alive; }
};

} // namespace

// Every node keeps its own memory and address across the chunk boundaries:
// the doubling chunks (32, 64, ... 32,768 places, the very first place
// standing for no node) and the huge-page chunks after them.
TEST(HashIndexPool, IndicesMapToDistinctStableNodes)
{
    constexpr uint32_t pageNodes = uint32_t(HxBulkMemory::kHugePageBytes / sizeof(TSmallNode));
    std::vector<uint32_t> chunkEnds;   // nodes created when each chunk is full
    uint32_t created = 31;
    chunkEnds.push_back(created);
    for (uint32_t nodes = 64; nodes <= 32768; nodes *= 2)
        chunkEnds.push_back(created += nodes);
    const uint32_t doublingNodes = created;
    chunkEnds.push_back(created += pageNodes);
    chunkEnds.push_back(created += pageNodes);
    const uint32_t total = created + 3;

    THashIndexPool<TSmallNode> pool;
    std::vector<uint32_t> links;
    std::vector<const TSmallNode*> addresses;
    for (uint32_t i = 0; i < total; ++i) {
        links.push_back(pool.Create(0u, i, i * 3, i * 5, i * 7));
        ASSERT_NE(links.back(), 0u);
        addresses.push_back(&pool.At(links.back()));
    }
    for (uint32_t i = 0; i < total; ++i) {
        const TSmallNode& node = pool.At(links[i]);
        ASSERT_EQ(&node, addresses[i]) << i;
        ASSERT_EQ(node.key, i);
        ASSERT_EQ(node.c, i * 7) << i;
    }
    // Nodes of one chunk are neighbours; a new chunk starts somewhere else,
    // and the huge-page ones on a huge page.
    size_t chunk = 0;
    for (uint32_t i = 1; i < total; ++i) {
        const bool newChunk = chunk < chunkEnds.size() && i == chunkEnds[chunk];
        ASSERT_EQ(addresses[i] == addresses[i - 1] + 1, !newChunk) << i;
        if (newChunk && i >= doublingNodes)
            EXPECT_EQ(reinterpret_cast<uintptr_t>(addresses[i]) % HxBulkMemory::kHugePageBytes, 0u) << i;
        chunk += newChunk;
    }
    EXPECT_EQ(chunk, chunkEnds.size());
    EXPECT_EQ(pool.HeldBytes(), (doublingNodes + 1) * sizeof(TSmallNode) + 3 * HxBulkMemory::kHugePageBytes);
}

// Freed nodes come back last freed first, poisoned while free; destructors
// run on Destroy, and after ReleaseAll the indices start again at 1.
TEST(HashIndexPool, FreedNodesAreReusedAndPoisoned)
{
    int alive = 0;
    THashIndexPool<TCountedNode> pool;
    std::vector<uint32_t> links;
    for (uint32_t i = 0; i < 100; ++i)   // past the first chunks
        links.push_back(pool.Create(0u, i, &alive));
    EXPECT_EQ(alive, 100);
    const uint32_t a = links[10];
    const uint32_t b = links[70];
    const TCountedNode* addressOfA = &pool.At(a);
    pool.Destroy(a);
    pool.Destroy(b);
    EXPECT_EQ(alive, 98);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(addressOfA));
    EXPECT_TRUE(__asan_address_is_poisoned(&pool.At(b).alive));
    EXPECT_FALSE(__asan_address_is_poisoned(&pool.At(links[11]).alive));
#endif
    EXPECT_EQ(pool.Create(0u, 1000u, &alive), b);
    const uint32_t again = pool.Create(0u, 1001u, &alive);
    EXPECT_EQ(again, a);
    EXPECT_EQ(&pool.At(again), addressOfA);
    EXPECT_EQ(pool.At(again).key, 1001u);
    const uint32_t fresh = pool.Create(0u, 1002u, &alive);   // the free list is empty
    EXPECT_EQ(std::count(links.begin(), links.end(), fresh), 0);
    EXPECT_EQ(pool.At(links[99]).key, 99u);
    for (const uint32_t link : links)
        pool.Destroy(link);
    pool.Destroy(fresh);
    EXPECT_EQ(alive, 0);
    pool.ReleaseAll();
    EXPECT_EQ(pool.HeldBytes(), 0u);
    EXPECT_EQ(pool.Create(0u, 7u, &alive), 1u);
    pool.Destroy(1u);
}
