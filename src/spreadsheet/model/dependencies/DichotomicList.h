#pragma once
// The formulas registered under one dependency key. Appending is cheap and
// leaves the list unsorted; the first search past 16 items sorts it by
// address so that removals from long lists are bisections. Most keys are read
// by one formula only, so the first one is kept inline and a list of one
// allocates nothing.

#include <cstdint>
#include <span>

class TssFormula;

class TDichotomicList {
public:
    // Searches of lists up to this long go item by item and leave the order alone.
    static constexpr int kLinearSearchMax = 16;

    TDichotomicList() = default;
    TDichotomicList(TDichotomicList&& other) noexcept;
    TDichotomicList& operator=(TDichotomicList&& other) noexcept;
    TDichotomicList(const TDichotomicList&) = delete;
    TDichotomicList& operator=(const TDichotomicList&) = delete;
    ~TDichotomicList() { FreeHeap(); }

    void Add(TssFormula* formula);
    // Whether the formula is listed, and where.
    bool IndexOf(TssFormula* formula, int& index);
    // The removed position, -1 when absent.
    int Remove(TssFormula* formula);
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_count); }
    bool Sorted() const { return m_sorted; }
    TssFormula* Item(int index) const;
    std::span<TssFormula* const> Items() const { return {Data(), m_count}; }

private:
    bool Inline() const { return m_capacity <= 1; }
    TssFormula** Data() { return Inline() ? &m_single : m_heap; }
    TssFormula* const* Data() const { return Inline() ? &m_single : m_heap; }
    void FreeHeap();
    void Sort();

    union {
        TssFormula* m_single = nullptr;   // while the capacity is 1
        TssFormula** m_heap;
    };
    uint32_t m_count = 0;
    uint32_t m_capacity = 1;
    bool m_sorted = false;
};
