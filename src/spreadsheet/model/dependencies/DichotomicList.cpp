#include "spreadsheet/model/dependencies/DichotomicList.h"

#include "common/base/HxException.h"

#include <algorithm>
#include <functional>

namespace {
constexpr int kLinearSearchMax = 16;
} // namespace

void TDichotomicList::Add(TssFormula* formula)
{
    m_items.push_back(formula);
    m_sorted = m_items.size() == 1;
}

TssFormula* TDichotomicList::Item(int index) const
{
    HX_CHECK(index >= 0 && index < Count());
    return m_items[size_t(index)];
}

void TDichotomicList::Sort()
{
    std::sort(m_items.begin(), m_items.end(), std::less<TssFormula*>());
    m_sorted = true;
}

bool TDichotomicList::IndexOf(TssFormula* formula, int& index)
{
    index = -1;
    if (Count() <= kLinearSearchMax) {
        const auto it = std::find(m_items.begin(), m_items.end(), formula);
        if (it == m_items.end())
            return false;
        index = int(it - m_items.begin());
        return true;
    }
    if (!m_sorted)
        Sort();
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), formula, std::less<TssFormula*>());
    if (it == m_items.end() || *it != formula)
        return false;
    index = int(it - m_items.begin());
    return true;
}

void TDichotomicList::Delete(int index)
{
    HX_CHECK(index >= 0 && index < Count());
    m_items.erase(m_items.begin() + index);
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
    m_items.clear();
    m_items.shrink_to_fit();
    m_sorted = false;
}
