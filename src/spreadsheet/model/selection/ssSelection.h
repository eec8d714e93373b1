#pragma once
// The selected ranges of a sheet in the order they were made: 0-based
// inclusive rectangles, already widened to whole merged areas by the view.
// The kind is kept up to date after every change.

#include "common/base/Rect.h"

#include <QString>

#include <cstdint>
#include <vector>

class TssSheet;
class TssCellList;

enum TssSelectionKind : uint8_t {
    skNone = 0,
    skSingleCell = 1,
    skCells = 2,      // one range of several cells, or several ranges
    skMergedArea = 3, // one range that is exactly one merged area
};

class TssSelection {
public:
    explicit TssSelection(TssSheet* sheet) : m_sheet(sheet) {}

    TssSheet* GetSheet() const { return m_sheet; }
    uint8_t GetKind() const { return m_kind; }

    // List operations.
    int GetCount() const { return int(m_ranges.size()); }
    const TRect& GetItem(int index) const;
    void SetItem(int index, const TRect& rect);
    void Add(const TRect& rect);
    void Delete(int index);
    void Clear();
    const std::vector<TRect>& Ranges() const { return m_ranges; }

    void UpdateKind();
    bool ContainsCell(int col, int row) const;
    // One range holds the whole rectangle.
    bool ContainsRect(const TRect& rect) const;
    bool ContainsCol(int col) const;
    bool ContainsRow(int row) const;
    // Exactly these ranges, in this order.
    bool EqualsRects(const std::vector<TRect>& rects) const;
    // One range that is one cell or exactly one merged area.
    bool IsSingleCell() const;
    // The top-left cell of the first range; (-1, -1) when nothing is selected.
    TPoint GetActiveCell() const;
    // Empties the list and appends a handle (1-based) on each selected cell,
    // range by range, column by column, leaving out the covered cells of
    // merged areas; col and row receive the 0-based position of the first
    // cell (col -1 when none). Answers the count.
    int GetCells(TssCellList& cells, int& col, int& row) const;
    // "B2", or "B2:C3" for a rectangle of several cells; no "$".
    static QString RangeToText(const TRect& rect);
    // The ranges joined by ",".
    QString ToString() const;

private:
    bool IsExactlyMergedArea(const TRect& rect) const;

    std::vector<TRect> m_ranges;
    TssSheet* m_sheet;
    uint8_t m_kind = skNone;
};
