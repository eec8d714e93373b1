#include "common/containers/BulkMemory.h"
#include "common/containers/BulkStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kHuge = HxBulkMemory::kHugePageBytes;

bool HugePageAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % kHuge == 0; }

// Blocks of a huge page and more start on a huge-page boundary; smaller ones
// are plain. Every byte is usable and the block is given back whole.
TEST(HxBulkMemory, BlocksFromOneHugePageUpAreAligned)
{
    for (const size_t bytes : {size_t(24), size_t(4096), kHuge - 8, kHuge, kHuge + 24, 3 * kHuge}) {
        SCOPED_TRACE(bytes);
        void* block = HxBulkMemory::AllocateBlock(bytes);
        ASSERT_NE(block, nullptr);
        if (bytes >= kHuge) {
            EXPECT_TRUE(HugePageAligned(block));
        }
        std::memset(block, 0xA5, bytes);
        HxBulkMemory::FreeBlock(block, bytes);
    }
}

// The advice covers only whole huge pages inside the range: a range smaller
// than one, or one holding none on a boundary, is left alone without error.
TEST(HxBulkMemory, AdviceIsHarmlessOnAnyRange)
{
    HxBulkMemory::AdviseHugePages(nullptr, 4 * kHuge);
    std::vector<char> small(1000, 'x');
    HxBulkMemory::AdviseHugePages(small.data(), small.size());
    std::vector<char> big(3 * kHuge, 'y');
    HxBulkMemory::AdviseHugePages(big.data() + 1, big.size() - 1);
    HxBulkMemory::AdviseHugePages(big);
    EXPECT_EQ(small[999], 'x');
    EXPECT_EQ(big[big.size() - 1], 'y');
}

// Arrays start value-initialised; one of nearly a huge page or more is
// rounded up to whole huge pages and starts on a boundary.
TEST(HxBulkMemory, BlockArraysAreZeroedAndLargeOnesFillHugePages)
{
    for (const size_t count : {size_t(0), size_t(1), size_t(1021), kHuge / 8 - 100, kHuge / 8 + 3}) {
        SCOPED_TRACE(count);
        auto items = HxBulkMemory::MakeBlockArray<uint64_t*>(count);
        ASSERT_NE(items.get(), nullptr);
        for (size_t i = 0; i < count; i += 97)
            EXPECT_EQ(items[i], nullptr);
        const size_t bytes = items.get_deleter().bytes;
        EXPECT_GE(bytes, count * sizeof(uint64_t*));
        if (count * sizeof(uint64_t*) >= kHuge - kHuge / 64) {
            EXPECT_EQ(bytes % kHuge, 0u);
            EXPECT_TRUE(HugePageAligned(items.get()));
        }
    }
}

// A bulk list from half a huge page up sits on whole huge pages (an ordinary
// allocation leaves its two ends on small pages, each a fault of its own);
// a smaller one is plain. Growing keeps what it holds, and the sizes given
// back match the sizes taken (the sanitizers check the pairing).
TEST(HxBulkMemory, BulkListsOfHalfAHugePageAndMoreSitOnWholeHugePages)
{
    for (const size_t count : {size_t(1), size_t(1000), HxBulkMemory::kBulkBytes / 8 - 1, HxBulkMemory::kBulkBytes / 8,
                               kHuge / 8 + 1, 3 * kHuge / 8 + 5}) {
        SCOPED_TRACE(count);
        HxBulkMemory::TBulkVector<uint64_t> items;
        items.reserve(count);
        const bool bulk = count * 8 >= HxBulkMemory::kBulkBytes;
        EXPECT_EQ(HugePageAligned(items.data()), bulk);
        EXPECT_EQ(HxBulkMemory::BulkBytes(count * 8) % kHuge == 0, bulk);
        for (size_t i = 0; i < count; ++i)
            items.push_back(i * 7);
        items.push_back(1);   // past the reserve: moved to a larger buffer
        EXPECT_EQ(items[count - 1], (count - 1) * 7);
        EXPECT_EQ(items.back(), 1u);
        HxBulkMemory::TBulkVector<uint64_t>().swap(items);
    }
    const auto scratch = HxBulkMemory::MakeBulkScratch<uint32_t>(kHuge / 4 + 1);
    EXPECT_TRUE(HugePageAligned(scratch.get()));
    EXPECT_EQ(scratch.get_deleter().bytes, 2 * kHuge);
    scratch[kHuge / 4] = 5;
}

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
// The flags line of the mapping holding `p` in /proc/self/smaps, empty when not found.
std::string MappingFlags(const void* p)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto address = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0;
        uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// Where the kernel offers huge pages, a block of one carries the advice.
TEST(HxBulkMemory, LargeBlockIsAdvisedForHugePages)
{
    if (!std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "no transparent huge pages";
    void* block = HxBulkMemory::AllocateBlock(kHuge);
    const std::string flags = MappingFlags(block);
    HxBulkMemory::FreeBlock(block, kHuge);
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}
#endif

struct TItem {
    uint64_t value;
    uint32_t tag;
};

// Items keep their place while the stack grows through its growing blocks
// into the huge-page ones, and come back in order, whatever the size.
TEST(TBulkStack, HoldsItemsAcrossBlocksWithoutMovingThem)
{
    constexpr size_t perLargeBlock = kHuge / sizeof(TItem);
    for (const size_t count : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(33), perLargeBlock - 1,
                               perLargeBlock, 2 * perLargeBlock + 7}) {
        SCOPED_TRACE(count);
        TBulkStack<TItem> stack;
        std::vector<const TItem*> places;
        for (size_t i = 0; i < count; ++i) {
            stack.push_back(TItem{i * 3, uint32_t(i)});
            places.push_back(&stack.back());
        }
        ASSERT_EQ(stack.size(), count);
        EXPECT_EQ(stack.empty(), count == 0);
        size_t seen = 0;
        stack.ForEach([&](const TItem& item) {
            EXPECT_EQ(item.value, seen * 3);
            EXPECT_EQ(&item, places[seen]);
            ++seen;
        });
        EXPECT_EQ(seen, count);
        for (size_t i = 0; i < count; i += 997)
            EXPECT_EQ(stack[i].tag, uint32_t(i));
    }
}

// Shrinking keeps the blocks: growing again reuses the same places, and
// growing by resize adds value-initialised items.
TEST(TBulkStack, ShrinkAndGrowReuseTheSamePlaces)
{
    TBulkStack<uint64_t> stack;
    for (uint64_t i = 0; i < 5000; ++i)
        stack.push_back(i);
    const uint64_t* place = &stack[4000];
    stack.resize(10);
    EXPECT_EQ(stack.size(), 10u);
    EXPECT_EQ(stack.back(), 9u);
    stack.pop_back();
    EXPECT_EQ(stack.back(), 8u);
    stack.resize(4001);
    EXPECT_EQ(&stack[4000], place);
    EXPECT_EQ(stack[4000], 0u);
    EXPECT_EQ(stack[9], 0u);
    EXPECT_EQ(stack[8], 8u);
}

} // namespace
