/*
 * Checks, clamps and packs cell coordinates. The setters and ssPoint refuse a coordinate that
 * would spill into the other one's bits but let 0 through as unset, while IsValidColRow accepts
 * only a real cell of the grid.
 */
#include "spreadsheet/model/geometry/ssPoint.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>

namespace {

void CheckCol(int col)
{
    if (col < 0 || col > ssMaxCol)
        throw EArgumentOutOfRangeException(Format("TssPoint: column %d outside the sheet", col));
}

void CheckRow(int row)
{
    if (row < 0 || row > ssMaxRow)
        throw EArgumentOutOfRangeException(Format("TssPoint: row %d outside the sheet", row));
}

} // namespace

bool IsValidColRow(int col, int row) { return col >= 1 && col <= ssMaxCol && row >= 1 && row <= ssMaxRow; }

void ClampToSheetBounds(int& col, int& row, int margin)
{
    // A margin of 130 counts as 2.
    const int m = margin & 0x7F;
    col = std::clamp(col, 1 - m, ssMaxCol + m);
    row = std::clamp(row, 1 - m, ssMaxRow + m);
}

int EnsureAtLeast(int low, int value, int high)
{
    // A value above high is not capped: (5, 3, 4) gives 4, but (1, 9, 4) gives 9.
    if (value >= low)
        return value;
    return std::min(low, high);
}

void TssPoint::SetCol(int col)
{
    CheckCol(col);
    Value = (Value & ~0xFFFu) | uint32_t(col);
}

void TssPoint::SetRow(int row)
{
    CheckRow(row);
    Value = (Value & 0xFFFu) | (uint32_t(row) << 12);
}

TssPoint ssPoint(int col, int row)
{
    CheckCol(col);
    CheckRow(row);
    // Column 3, row 2 packs to 3 + 2 x 4096 = 8195.
    return TssPoint{uint32_t(col) | (uint32_t(row) << 12)};
}

bool IsValidCellPoint(const TssPoint& p) { return IsValidColRow(p.GetCol(), p.GetRow()); }
