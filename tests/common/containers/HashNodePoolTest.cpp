#include "common/containers/HashNodePool.h"

#include "common/containers/BulkMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

// Nodes come back in the reverse order of their release and never move; a
// released node is poisoned under AddressSanitizer until it is handed out again.
TEST(HashNodePool, ReleasedNodesAreReusedAndPoisoned)
{
    using TPair = std::pair<int64_t, int64_t>;
    THashNodePool pool;
    std::vector<TPair*> nodes;
    for (int i = 0; i < 100; ++i)   // past the first block
        nodes.push_back(pool.Create<TPair>(i, -i));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(*nodes[size_t(i)], std::make_pair(int64_t(i), int64_t(-i)));
    auto* a = nodes[10];
    auto* b = nodes[70];
    pool.Destroy(a);
    pool.Destroy(b);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(&b->second));
    EXPECT_FALSE(__asan_address_is_poisoned(nodes[11]));
#endif
    EXPECT_EQ(pool.Create<TPair>(1, 2), b);
    auto* again = pool.Create<TPair>(3, 4);
    EXPECT_EQ(again, a);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(__asan_address_is_poisoned(&again->second));
#endif
    EXPECT_EQ(*again, std::make_pair(int64_t(3), int64_t(4)));
    EXPECT_EQ(*nodes[99], std::make_pair(int64_t(99), int64_t(-99)));
}

// Each size class has its own free list; nodes of different sizes sharing a
// block never overlap, and the part of a block not yet handed out is poisoned.
TEST(HashNodePool, SizeClassesKeepApart)
{
    THashNodePool pool;
    char* small = static_cast<char*>(pool.Allocate(24));
    char* large = static_cast<char*>(pool.Allocate(40));
    char* huge = static_cast<char*>(pool.Allocate(4000));   // beyond the pooled sizes
    EXPECT_GE(large, small + 24);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(large + 40));
    EXPECT_FALSE(__asan_address_is_poisoned(huge + 3999));
#endif
    pool.Release(small, 24);
    EXPECT_NE(pool.Allocate(40), small);
    EXPECT_EQ(pool.Allocate(17), small);   // 17 rounds up to the class of 24
    pool.Release(huge, 4000);
    pool.Release(large, 40);
    pool.ReleaseAll();
    EXPECT_NE(pool.Allocate(24), nullptr);
}

// A pool of a million nodes grows its blocks to whole huge pages: a block of
// that size starts on a huge-page boundary and holds its nodes side by side,
// and nodes far past the first blocks are reused and poisoned like the first.
TEST(HashNodePool, LargePoolFillsHugePageBlocks)
{
    using TPair = std::pair<int64_t, int64_t>;
    constexpr size_t kHuge = HxBulkMemory::kHugePageBytes;
    constexpr size_t perBlock = kHuge / sizeof(TPair);
    THashNodePool pool;
    std::vector<TPair*> nodes;
    const size_t count = 1000000;
    nodes.reserve(count);
    for (size_t i = 0; i < count; ++i)
        nodes.push_back(pool.Create<TPair>(int64_t(i), -int64_t(i)));
    for (const size_t i : {size_t(0), size_t(40000), size_t(131071), size_t(131072), count - 1})
        ASSERT_EQ(*nodes[i], std::make_pair(int64_t(i), -int64_t(i)));

    // The growing blocks before the first huge one hold less than a huge page.
    size_t first = perBlock;
    while (first < count && reinterpret_cast<uintptr_t>(nodes[first]) % kHuge != 0)
        ++first;
    ASSERT_LT(first + perBlock, count) << "no node starts a huge page";
    for (const size_t k : {size_t(1), perBlock / 2, perBlock - 1})
        EXPECT_EQ(nodes[first + k], nodes[first] + k);

    auto* late = nodes[999000];
    pool.Destroy(late);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(&late->second));
    EXPECT_FALSE(__asan_address_is_poisoned(nodes[999001]));
#endif
    EXPECT_EQ(pool.Create<TPair>(7, 8), late);
    EXPECT_EQ(*late, std::make_pair(int64_t(7), int64_t(8)));
}
