#pragma once
// A cell position packed in one 32-bit word: column 1..4095 in bits 0 to 11,
// row 1..1048575 in bits 12 to 31; 0 means no cell. Model positions are
// 1-based. A coordinate that does not fit the grid is refused rather than
// wrapped into another cell.

#include "common/base/Rect.h"

#include <cstdint>
#include <functional>

constexpr int ssMaxCol = 4095;
constexpr int ssMaxRow = 1048575;

// Column and row inside the sheet (1-based).
bool IsValidColRow(int col, int row);
// Clamps a column/row pair into [1 - m, 4095 + m] x [1 - m, 1048575 + m];
// only the low 7 bits of the margin count.
void ClampToSheetBounds(int& col, int& row, int margin);
// value when value >= low, else the smaller of low and high.
int EnsureAtLeast(int low, int value, int high);

struct TssPoint {
    uint32_t Value = 0;

    int GetCol() const { return int(Value & 0xFFFu); }
    int GetRow() const { return int(Value >> 12); }
    // Keep the other coordinate; 0..4095 and 0..1048575 are accepted (0 leaves
    // the coordinate unset), anything else raises EArgumentOutOfRangeException.
    void SetCol(int col);
    void SetRow(int row);
    TPoint ToColRow() const { return TPoint{GetCol(), GetRow()}; }
    void Clear() { Value = 0; }
    bool IsNull() const { return Value == 0; }
    bool Equals(const TssPoint& other) const { return Value == other.Value; }
    // Column + row x 83 (the bucket hash of the cell stores).
    uint32_t Hash() const { return uint32_t(GetCol()) + uint32_t(GetRow()) * 83u; }

    bool operator==(const TssPoint&) const = default;
};

// Packs a column and a row (see SetCol/SetRow for what is accepted).
TssPoint ssPoint(int col, int row);
bool IsValidCellPoint(const TssPoint& p);
// Packs when both coordinates fit (0 included); false otherwise. For lookups,
// where a position off the grid simply holds nothing. Inline: every cell read
// goes through it.
inline bool TryPackPoint(int col, int row, TssPoint& p)
{
    if (unsigned(col) > unsigned(ssMaxCol) || unsigned(row) > unsigned(ssMaxRow))
        return false;
    p.Value = uint32_t(col) | (uint32_t(row) << 12);
    return true;
}

// Lets generic containers instantiate their default comparer over points.
template <>
struct std::hash<TssPoint> {
    size_t operator()(const TssPoint& p) const noexcept { return p.Value; }
};
