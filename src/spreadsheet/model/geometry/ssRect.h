#pragma once
// An inclusive range of cells between two packed points (1-based).

#include "common/base/Rect.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <cstdint>
#include <functional>

struct TssRect {
    TssPoint TopLeft;
    TssPoint BottomRight;

    int GetLeft() const { return TopLeft.GetCol(); }
    int GetTop() const { return TopLeft.GetRow(); }
    int GetRight() const { return BottomRight.GetCol(); }
    int GetBottom() const { return BottomRight.GetRow(); }
    void SetLeft(int col) { TopLeft.SetCol(col); }
    void SetTop(int row) { TopLeft.SetRow(row); }
    void SetRight(int col) { BottomRight.SetCol(col); }
    void SetBottom(int row) { BottomRight.SetRow(row); }

    // A corner is 0, or there is no column or no row.
    bool IsEmpty() const
    {
        return TopLeft.IsNull() || BottomRight.IsNull() || GetRight() < GetLeft() || GetBottom() < GetTop();
    }
    // Rows exactly 1..1048575 / columns exactly 1..4095.
    bool IsWholeColumns() const { return GetTop() == 1 && GetBottom() == ssMaxRow; }
    bool IsWholeRows() const { return GetLeft() == 1 && GetRight() == ssMaxCol; }
    int ColCount() const { return GetRight() - GetLeft() + 1; }
    int RowCount() const { return GetBottom() - GetTop() + 1; }
    int64_t CellCount() const { return int64_t(ColCount()) * RowCount(); }
    // The same, 0 when the right or bottom corner lies before the other.
    int64_t CellCountOrZero() const { return ColCount() > 0 && RowCount() > 0 ? CellCount() : 0; }
    // Sum over both corners of column + row x 83.
    uint32_t Hash() const { return TopLeft.Hash() + BottomRight.Hash(); }
    void Clear();
    // To and from a TRect holding the same numbers (no +-1).
    void AssignRect(const TRect& r);
    TRect ToRect() const;
    bool Contains(const TssPoint& p) const;
    bool Contains(int col, int row) const;
    bool ContainsRect(const TssRect& inner) const;
    // False and a cleared result when the two ranges do not meet.
    bool Intersect(const TssRect& other, TssRect& result) const;
    // Moves the range; a range that would leave the sheet is refused
    // (EArgumentOutOfRangeException) and left as it was.
    void Offset(int dCol, int dRow);
    bool IsSingleCell() const { return TopLeft == BottomRight; }
    bool Equals(const TssRect& other) const { return *this == other; }

    bool operator==(const TssRect&) const = default;
};

TssRect ssRect(int left, int top, int right, int bottom);
// Each coordinate ordered minimum first.
TssRect ssNormalizedRect(int col1, int row1, int col2, int row2);

// Lets generic containers instantiate their default comparer over ranges.
template <>
struct std::hash<TssRect> {
    size_t operator()(const TssRect& r) const noexcept { return r.Hash(); }
};
