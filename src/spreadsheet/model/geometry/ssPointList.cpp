#include "spreadsheet/model/geometry/ssPointList.h"

#include <algorithm>

int TssPointList::CompareColRow(const TssPoint& a, const TssPoint& b)
{
    if (a.GetCol() != b.GetCol())
        return a.GetCol() < b.GetCol() ? -1 : 1;
    if (a.GetRow() != b.GetRow())
        return a.GetRow() < b.GetRow() ? -1 : 1;
    return 0;
}

void TssPointList::SortColRow()
{
    // The order of CompareColRow, through one key per point (a column fits
    // in 12 bits, a row in 20): lists of answered lines hold hundreds of
    // thousands of points.
    const auto colRowKey = [](const TssPoint& p) { return (uint32_t(p.GetCol()) << 20) | uint32_t(p.GetRow()); };
    std::sort(begin(), end(), [&](const TssPoint& a, const TssPoint& b) { return colRowKey(a) < colRowKey(b); });
}
