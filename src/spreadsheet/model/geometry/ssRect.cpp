/*
 * Does the arithmetic of inclusive cell ranges: containment, intersection, shifting and building
 * from loose coordinates. Ranges built here from numbers go through ssRect, which throws for a
 * coordinate that cannot be packed but leaves the corners in the order given; ssNormalizedRect
 * orders them first.
 */
#include "spreadsheet/model/geometry/ssRect.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"

#include <algorithm>

void TssRect::Clear()
{
    TopLeft.Clear();
    BottomRight.Clear();
}

void TssRect::AssignRect(const TRect& r) { *this = ssRect(r.Left, r.Top, r.Right, r.Bottom); }

TRect TssRect::ToRect() const { return TRect{GetLeft(), GetTop(), GetRight(), GetBottom()}; }

bool TssRect::Contains(int col, int row) const
{
    return col >= GetLeft() && col <= GetRight() && row >= GetTop() && row <= GetBottom();
}

bool TssRect::Contains(const TssPoint& p) const { return Contains(p.GetCol(), p.GetRow()); }

bool TssRect::ContainsRect(const TssRect& inner) const
{
    return inner.GetLeft() >= GetLeft() && inner.GetRight() <= GetRight() && inner.GetTop() >= GetTop() &&
           inner.GetBottom() <= GetBottom();
}

bool TssRect::Intersect(const TssRect& other, TssRect& result) const
{
    // Both ranges are read in full before result is written, so result may be either of them.
    const int left = std::max(GetLeft(), other.GetLeft());
    const int right = std::min(GetRight(), other.GetRight());
    const int top = std::max(GetTop(), other.GetTop());
    const int bottom = std::min(GetBottom(), other.GetBottom());
    // Edges are inclusive: columns 1 to 3 and 3 to 5 still share column 3.
    if (left > right || top > bottom) {
        result.Clear();
        return false;
    }
    result = ssRect(left, top, right, bottom);
    return true;
}

void TssRect::Offset(int dCol, int dRow)
{
    const int left = GetLeft() + dCol;
    const int right = GetRight() + dCol;
    const int top = GetTop() + dRow;
    const int bottom = GetBottom() + dRow;
    // Both corners are tested before anything is stored. A coordinate that ends at 0 is refused
    // here, although ssRect would pack it.
    if (!IsValidColRow(left, top) || !IsValidColRow(right, bottom))
        throw EArgumentOutOfRangeException(
            Format("TssRect.Offset: (%d, %d) moves the range outside the sheet", dCol, dRow));
    *this = ssRect(left, top, right, bottom);
}

TssRect ssRect(int left, int top, int right, int bottom)
{
    return TssRect{ssPoint(left, top), ssPoint(right, bottom)};
}

TssRect ssNormalizedRect(int col1, int row1, int col2, int row2)
{
    return ssRect(std::min(col1, col2), std::min(row1, row2), std::max(col1, col2), std::max(row1, row2));
}
