#pragma once
// Allocation of hash-table nodes from a few large blocks instead of one heap
// call per node: nodes of a table sit close together and are made and freed in
// constant time. Freed nodes go to a free list of their size class and are
// reused by the next node of that size.

#include <cstddef>
#include <vector>

class THashNodePool {
public:
    THashNodePool() = default;
    ~THashNodePool();
    THashNodePool(const THashNodePool&) = delete;
    THashNodePool& operator=(const THashNodePool&) = delete;

    void* Allocate(size_t size);
    void Release(void* node, size_t size) noexcept;

    // Gives every block back; only when no node of the pool is alive any more.
    void ReleaseAll() noexcept;

private:
    static constexpr size_t Grain = 16;
    static constexpr size_t ClassCount = 32; // nodes up to 512 bytes are pooled
    static constexpr size_t FirstBlockSize = 1024;
    static constexpr size_t LargestBlockSize = 1024 * 1024;

    struct FreeNode {
        FreeNode* next;
    };

    static size_t ClassOf(size_t size) { return (size + Grain - 1) / Grain - 1; }
    void* Carve(size_t bytes);

    FreeNode* m_free[ClassCount] = {};
    struct Block {
        void* memory;
        size_t size;
    };
    std::vector<Block> m_blocks;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    size_t m_nextBlockSize = FirstBlockSize;
};
