/*
 * Keeps date-times in a vector, in insertion order until sorted; Get and Delete check the index
 * before touching it.
 */
#include "hxclient/actions/DateTimeList.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>
#include <cmath>

namespace {

void CheckIndex(int index, int count, const char* operation)
{
    if (index < 0 || index >= count)
        throw EArgumentOutOfRangeException(
            Format(QStringLiteral("TDateTimeList.%s: index %d out of bounds"), operation, index));
}

} // namespace

// Returns the new item's index, which holds only until a Delete or a sort moves items.
int TDateTimeList::Add(TDateTime value)
{
    m_items.push_back(value);
    return Count() - 1;
}

TDateTime TDateTimeList::Get(int index) const
{
    CheckIndex(index, Count(), "Get");
    return m_items[static_cast<std::size_t>(index)];
}

void TDateTimeList::Delete(int index)
{
    CheckIndex(index, Count(), "Delete");
    m_items.erase(m_items.begin() + index);
}

void TDateTimeList::SortNewestFirst()
{
    // A value that is not a number goes last instead of breaking the order.
    std::stable_sort(m_items.begin(), m_items.end(), [](TDateTime a, TDateTime b) {
        // Comparisons with NaN are false, hence the second test: 3, NaN, 5 becomes 5, 3, NaN.
        return a > b || (!std::isnan(a) && std::isnan(b));
    });
}
