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
    std::sort(begin(), end(), [](const TssPoint& a, const TssPoint& b) { return CompareColRow(a, b) < 0; });
}
