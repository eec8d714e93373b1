/*
 * Keeps a list of formula pointers in one inline slot and, once a second is added, in a heap array
 * that doubles when full. Adding appends and drops the sorted mark; searching a long list sorts it
 * in place before bisecting, so a position holds only until the next search or change. Deleting
 * closes the gap without reordering, which keeps a sorted list sorted. The formulas themselves are
 * not freed here.
 */
#include "spreadsheet/model/dependencies/DichotomicList.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <functional>

TDichotomicList::TDichotomicList(TDichotomicList&& other) noexcept { *this = std::move(other); }

TDichotomicList& TDichotomicList::operator=(TDichotomicList&& other) noexcept
{
    if (this == &other)
        return *this;
    FreeHeap();
    m_heap = other.m_heap;   // the inline item travels the same way
    m_count = other.m_count;
    m_capacity = other.m_capacity;
    m_sorted = other.m_sorted;
    // The source must forget the array, or both destructors would delete it; it is left as an
    // empty inline list.
    other.m_single = nullptr;
    other.m_count = 0;
    other.m_capacity = 1;
    other.m_sorted = false;
    return *this;
}

void TDichotomicList::FreeHeap()
{
    if (!Inline())
        delete[] m_heap;
    m_single = nullptr;
    m_capacity = 1;
}

void TDichotomicList::Add(TssFormula* formula)
{
    if (m_count == m_capacity) {
        const uint32_t capacity = m_capacity * 2;
        auto* items = new TssFormula*[capacity];
        // Copied before FreeHeap, which nulls the inline slot or deletes the old array. Capacities
        // run 1, 2, 4, 8.
        std::copy(Data(), Data() + m_count, items);
        FreeHeap();
        m_heap = items;
        m_capacity = capacity;
    }
    Data()[m_count++] = formula;
    // A single item is sorted by itself; a longer list loses the mark even when the new address
    // happens to fit at the end.
    m_sorted = m_count == 1;
}

TssFormula* TDichotomicList::Item(int index) const
{
    HX_CHECK(index >= 0 && index < Count());
    return Data()[index];
}

void TDichotomicList::Sort()
{
    std::sort(Data(), Data() + m_count, std::less<TssFormula*>());
    m_sorted = true;
}

bool TDichotomicList::IndexOf(TssFormula* formula, int& index)
{
    index = -1;
    TssFormula** first = Data();
    TssFormula** last = first + m_count;
    if (Count() <= kLinearSearchMax) {
        TssFormula** it = std::find(first, last, formula);
        if (it == last)
            return false;
        index = int(it - first);
        return true;
    }
    // From 17 items on. The sort works in place, so `first` and `last` stay valid.
    if (!m_sorted)
        Sort();
    TssFormula** it = std::lower_bound(first, last, formula, std::less<TssFormula*>());
    if (it == last || *it != formula)
        return false;
    index = int(it - first);
    return true;
}

void TDichotomicList::Delete(int index)
{
    HX_CHECK(index >= 0 && index < Count());
    TssFormula** first = Data();
    std::copy(first + index + 1, first + m_count, first + index);
    --m_count;
}

int TDichotomicList::Remove(TssFormula* formula)
{
    int index = -1;
    if (!IndexOf(formula, index))
        return -1;
    Delete(index);
    return index;
}

void TDichotomicList::Clear()
{
    FreeHeap();
    m_count = 0;
    m_sorted = false;
}
