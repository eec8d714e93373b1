#pragma once
// A stack that can grow to millions of small items without ever copying what
// it holds: items live in blocks that double from half a kilobyte up to one
// huge page, then stay at that size (see BulkMemory.h). A short stack costs
// one small block; a deep one touches whole huge pages. Blocks emptied by
// popping are kept until the stack goes, so a stack that breathes up and down
// allocates nothing more.

#include "common/containers/BulkMemory.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

template <typename T>
class TBulkStack {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "items are copied as words and never destroyed");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks are plainly aligned");

public:
    TBulkStack() = default;
    TBulkStack(const TBulkStack&) = delete;
    TBulkStack& operator=(const TBulkStack&) = delete;
    ~TBulkStack()
    {
        for (size_t k = 0; k < m_blocks.size(); ++k)
            HxBulkMemory::FreeBlock(m_blocks[k], BlockBytes(k));
    }

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }

    T& operator[](size_t index) { return *Locate(index); }
    const T& operator[](size_t index) const { return *Locate(index); }
    T& back() { return *Locate(m_size - 1); }

    void push_back(const T& item)
    {
        if (m_size == Capacity())
            AddBlock();
        *Locate(m_size) = item;
        ++m_size;
    }
    void pop_back() { --m_size; }
    // Shrinks to `count` items, or grows with value-initialised ones.
    void resize(size_t count)
    {
        while (m_size < count)
            push_back(T{});
        m_size = count;
    }

    template <typename F>
    void ForEach(F&& visit) const
    {
        for (size_t i = 0; i < m_size; ++i)
            visit(*Locate(i));
    }

private:
    // Blocks 0 .. kGrowing-1 double from kFirst items; the rest hold kLarge.
    static constexpr size_t kFirst = std::max<size_t>(1, 512 / sizeof(T));
    static constexpr size_t kLarge = std::max<size_t>(1, HxBulkMemory::kHugePageBytes / sizeof(T));
    static constexpr size_t GrowingBlocks()
    {
        size_t k = 0;
        while ((kFirst << k) * 2 <= kLarge)
            ++k;
        return k;
    }
    static constexpr size_t kGrowing = GrowingBlocks();
    static constexpr size_t kGrowingItems = kFirst * ((size_t(1) << kGrowing) - 1);

    static size_t BlockItems(size_t k) { return k < kGrowing ? kFirst << k : kLarge; }
    static size_t BlockBytes(size_t k)
    {
        return k < kGrowing ? BlockItems(k) * sizeof(T) : std::max(HxBulkMemory::kHugePageBytes, sizeof(T));
    }

    size_t Capacity() const
    {
        const size_t blocks = m_blocks.size();
        if (blocks <= kGrowing)
            return kFirst * ((size_t(1) << blocks) - 1);
        return kGrowingItems + (blocks - kGrowing) * kLarge;
    }

    void AddBlock()
    {
        const size_t k = m_blocks.size();
        m_blocks.reserve(k + 1);
        m_blocks.push_back(static_cast<T*>(HxBulkMemory::AllocateBlock(BlockBytes(k))));
    }

    T* Locate(size_t index) const
    {
        if (index < kGrowingItems) {
            const size_t k = size_t(std::bit_width(index / kFirst + 1)) - 1;
            return m_blocks[k] + (index - kFirst * ((size_t(1) << k) - 1));
        }
        const size_t past = index - kGrowingItems;
        return m_blocks[kGrowing + past / kLarge] + past % kLarge;
    }

    std::vector<T*> m_blocks;
    size_t m_size = 0;
};
