#pragma once
// A list of cell points that can be put in column-then-row order.

#include "spreadsheet/model/geometry/ssPoint.h"

#include <QList>

class TssPointList : public QList<TssPoint> {
public:
    using QList<TssPoint>::QList;

    // By column first, then by row.
    static int CompareColRow(const TssPoint& a, const TssPoint& b);
    void SortColRow();
};
