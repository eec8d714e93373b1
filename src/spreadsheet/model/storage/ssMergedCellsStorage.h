#pragma once
// The merged areas of a sheet: 1-based inclusive ranges in the order they
// were added, with a set of the same ranges that tells at once whether
// exactly a given range is merged. Queries of the view take and give 0-based
// rectangles, as their names say.

#include "common/containers/CustomHashSet.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <vector>

class TssCellStorage;

class TssMergedCellsStorage {
public:
    explicit TssMergedCellsStorage(TssCellStorage* owner);
    TssMergedCellsStorage(const TssMergedCellsStorage&) = delete;
    TssMergedCellsStorage& operator=(const TssMergedCellsStorage&) = delete;

    TssCellStorage* Owner() const { return m_owner; }

    // Appends the range unless it is already merged.
    void Add(const TssRect& range);
    // An index outside the list is ignored.
    void Delete(int index);
    // An index outside the list raises.
    TssRect GetRect(int index) const;
    int GetCount() const { return int(m_list.size()); }
    // The range as a 0-based inclusive rectangle.
    TRect GetViewRect(int index) const;
    // Exactly this range is merged.
    bool Contains(const TssRect& range) const;
    // A merged range has its top-left cell at the point.
    bool IsMergeOrigin(const TssPoint& p) const;
    // The first merged range, in list order, that contains the point.
    bool FindRectContaining(const TssPoint& p, TssRect& range) const;
    // 0-based point; on success a 0-based rectangle whose right and bottom are
    // one past the last cell; otherwise false and the point's own one-cell
    // rectangle with right = left and bottom = top.
    bool FindMergeAt(const TPoint& p, TRect& rect) const;
    // The smallest rectangle containing `r` (0-based, inclusive) that no merged
    // range overlaps only partly.
    TRect ExpandToMerges(const TRect& r) const;
    // The same on a 1-based range.
    TssRect ExpandRange(const TssRect& range) const;
    // The merged ranges lying wholly inside `range`, in list order; their number.
    int GetMergesInside(const TssRect& range, QList<TssRect>& inside) const;
    // Moves by n rows every range whose top row is at or below the band's top
    // row and whose anchor (left) column lies within the band's columns: an
    // area goes with the text of its anchor. A range pushed past
    // the last row loses the rows beyond it, and one pushed wholly off the
    // sheet is dropped.
    void ShiftRows(const TssRect& band, int n);
    void Assign(const TssMergedCellsStorage& other);
    void Clear();

    // Areas up to this many cells are found from an index of their cells;
    // larger ones (a whole-sheet merge) are searched in turn.
    static constexpr int64_t IndexedAreaCells = 4096;

private:
    void RebuildSet();
    static bool ContainsPoint1(const TssRect& range, int col, int row);
    // The first area in list order holding the 1-based cell; -1 for none.
    // A sheet's look-ups (each merged cell a view or a print shows) once
    // searched every area in turn: 65,536 areas took seconds a page.
    int FirstAreaAt(int col, int row) const;
    void BuildIndex() const;

    TssCellStorage* m_owner;
    QList<TssRect> m_list;
    TCustomHashSet<TssRect> m_set;
    // Made at the first look-up after a change.
    mutable bool m_indexed = false;
    mutable QHash<quint64, int> m_cellIndex;
    mutable std::vector<int> m_largeAreas;
    mutable QSet<quint64> m_origins;
};
