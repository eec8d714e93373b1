#pragma once
// The formulas registered under one dependency key. Appending is cheap and
// leaves the list unsorted; the first search past 16 items sorts it by
// address so that removals from long lists are bisections.

#include <cstdint>
#include <vector>

class TssFormula;

class TDichotomicList {
public:
    void Add(TssFormula* formula);
    // Whether the formula is listed, and where.
    bool IndexOf(TssFormula* formula, int& index);
    // The removed position, -1 when absent.
    int Remove(TssFormula* formula);
    void Delete(int index);
    void Clear();
    int Count() const { return int(m_items.size()); }
    bool Sorted() const { return m_sorted; }
    TssFormula* Item(int index) const;
    const std::vector<TssFormula*>& Items() const { return m_items; }

private:
    void Sort();

    std::vector<TssFormula*> m_items;
    bool m_sorted = false;
};
