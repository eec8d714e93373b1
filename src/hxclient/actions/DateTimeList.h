#pragma once
// A list of date-times (the statement dates a prepare reply offers).

#include "common/base/DateTime.h"

#include <vector>

class TDateTimeList {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    int Add(TDateTime value);
    // Raises EArgumentOutOfRangeException outside 0..Count-1.
    TDateTime Get(int index) const;
    void Delete(int index);
    void Clear() { m_items.clear(); }
    // Latest first.
    void SortNewestFirst();

private:
    std::vector<TDateTime> m_items;
};
