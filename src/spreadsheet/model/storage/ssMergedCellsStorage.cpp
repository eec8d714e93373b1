/*
 * Keeps merged areas as an ordered list with a hash set of the same ranges beside it, and finds
 * the area covering a cell through an index derived from the list. Changes update list and set
 * together and mark the index stale; the next look-up by cell rebuilds it, even though look-ups
 * are const. Expansion and the search for areas inside a range walk the list directly. Stored
 * ranges are 1-based and inclusive, so the view functions convert on the way in and out.
 */
#include "spreadsheet/model/storage/ssMergedCellsStorage.h"

#include "common/base/HxException.h"

#include <algorithm>

namespace {

const IEqualityComparerPtr<TssRect>& RectComparer()
{
    static const IEqualityComparerPtr<TssRect> comparer = MakeEqualityComparer<TssRect>(
        [](const TssRect& a, const TssRect& b) { return a == b; }, [](const TssRect& r) { return r.Hash(); });
    return comparer;
}

// The expansion works on 0-based rectangles with exclusive right and bottom
// edges, so that two of them meet exactly when they share a cell.
TRect OpenViewRect(const TssRect& range)
{
    // Only left and top are lowered: a 1-based inclusive right edge equals the 0-based exclusive
    // one. Columns 2 to 4 become Left 1, Right 4.
    return TRect{range.GetLeft() - 1, range.GetTop() - 1, range.GetRight(), range.GetBottom()};
}

bool OpenRectsMeet(const TRect& a, const TRect& b)
{
    // The strict comparisons keep neighbours apart: a right edge of 4 does not meet a left edge of
    // 4.
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

quint64 CellKey(int col, int row)
{
    // Column in the high half, row in the low half; the row passes through quint32 so that a
    // negative one cannot spill into the column's bits.
    return quint64(quint32(col)) << 32 | quint32(row);
}

} // namespace

TssMergedCellsStorage::TssMergedCellsStorage(TssCellStorage* owner) : m_owner(owner), m_set(RectComparer()) {}

bool TssMergedCellsStorage::ContainsPoint1(const TssRect& range, int col, int row)
{
    return range.Contains(col, row);
}

void TssMergedCellsStorage::Add(const TssRect& range)
{
    // A range added twice would stand twice in the list but once in the set, and deleting one
    // would make Contains deny the other.
    if (m_set.Contains(range))
        return;
    m_set.AddOrGet(range);
    m_list.append(range);
    m_indexed = false;
}

void TssMergedCellsStorage::Delete(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_set.Remove(m_list[index]);
    m_list.removeAt(index);
    // Removal lowers the position of each later area by one, so positions held in the index no
    // longer fit.
    m_indexed = false;
}

TssRect TssMergedCellsStorage::GetRect(int index) const
{
    if (index < 0 || index >= GetCount())
        throw Exception(QStringLiteral("TssMergedCellsStorage.GetRect: Index of of bounds"));
    return m_list[index];
}

TRect TssMergedCellsStorage::GetViewRect(int index) const
{
    const TssRect r = GetRect(index);
    return TRect{r.GetLeft() - 1, r.GetTop() - 1, r.GetRight() - 1, r.GetBottom() - 1};
}

bool TssMergedCellsStorage::Contains(const TssRect& range) const { return m_set.Contains(range); }

void TssMergedCellsStorage::BuildIndex() const
{
    m_cellIndex.clear();
    m_largeAreas.clear();
    m_origins.clear();
    m_origins.reserve(m_list.size());
    // Origins are taken before the split by size, so large areas are included.
    for (const TssRect& r : m_list)
        m_origins.insert(CellKey(r.GetLeft(), r.GetTop()));
    int64_t indexed = 0;
    // The product is taken in 64 bits, as a very large area can have more cells than an int holds.
    // This pass only sizes the hash.
    for (const TssRect& r : m_list)
        if (const int64_t cells = int64_t(r.GetRight() - r.GetLeft() + 1) * (r.GetBottom() - r.GetTop() + 1);
            cells <= IndexedAreaCells)
            indexed += cells;
    m_cellIndex.reserve(qsizetype(indexed));
    // Last to first: where areas overlap, the first in list order stays.
    for (int i = int(m_list.size()) - 1; i >= 0; --i) {
        const TssRect& r = m_list[i];
        if (int64_t(r.GetRight() - r.GetLeft() + 1) * (r.GetBottom() - r.GetTop() + 1) > IndexedAreaCells) {
            m_largeAreas.push_back(i);
            continue;
        }
        for (int row = r.GetTop(); row <= r.GetBottom(); ++row)
            for (int col = r.GetLeft(); col <= r.GetRight(); ++col)
                m_cellIndex.insert(CellKey(col, row), i);
    }
    // Collected in descending order; FirstAreaAt needs them ascending to stop early.
    std::reverse(m_largeAreas.begin(), m_largeAreas.end());
    m_indexed = true;
}

int TssMergedCellsStorage::FirstAreaAt(int col, int row) const
{
    if (m_list.isEmpty())
        return -1;
    if (!m_indexed)
        BuildIndex();
    const auto found = m_cellIndex.constFind(CellKey(col, row));
    const int small = found == m_cellIndex.constEnd() ? -1 : *found;
    for (const int i : m_largeAreas) {
        // With a small area at 3 and large ones at 1 and 5, area 1 is tested first; reaching 5
        // ends the loop and 3 wins.
        if (small >= 0 && i > small)
            break;
        if (ContainsPoint1(m_list[i], col, row))
            return i;
    }
    return small;
}

bool TssMergedCellsStorage::IsMergeOrigin(const TssPoint& p) const
{
    if (m_list.isEmpty())
        return false;
    if (!m_indexed)
        BuildIndex();
    return m_origins.contains(CellKey(p.GetCol(), p.GetRow()));
}

bool TssMergedCellsStorage::FindRectContaining(const TssPoint& p, TssRect& range) const
{
    const int i = FirstAreaAt(p.GetCol(), p.GetRow());
    if (i < 0)
        return false;
    range = m_list[i];
    return true;
}

bool TssMergedCellsStorage::FindMergeAt(const TPoint& p, TRect& rect) const
{
    const int i = FirstAreaAt(p.X + 1, p.Y + 1);
    if (i >= 0) {
        const TssRect& r = m_list[i];
        rect = TRect{r.GetLeft() - 1, r.GetTop() - 1, r.GetRight(), r.GetBottom()};
        return true;
    }
    rect = TRect{p.X, p.Y, p.X, p.Y};
    return false;
}

TRect TssMergedCellsStorage::ExpandToMerges(const TRect& r) const
{
    TRect open{r.Left, r.Top, r.Right + 1, r.Bottom + 1};
    bool changed = true;
    while (changed) {
        changed = false;
        for (const TssRect& merged : m_list) {
            const TRect m = OpenViewRect(merged);
            // Areas already inside are passed over, so each restart follows a real growth and the
            // loop ends.
            if (!OpenRectsMeet(m, open) || RectContainsRect(open, m))
                continue;
            open = TRect{std::min(open.Left, m.Left), std::min(open.Top, m.Top), std::max(open.Right, m.Right),
                         std::max(open.Bottom, m.Bottom)};
            changed = true;
            // The grown rectangle may now cut an area passed earlier, so the list is walked again.
            // With Right 2, an area starting at column 2 is not met until another one widens Right
            // to 3.
            break;
        }
    }
    return TRect{open.Left, open.Top, open.Right - 1, open.Bottom - 1};
}

TssRect TssMergedCellsStorage::ExpandRange(const TssRect& range) const
{
    const TRect view{range.GetLeft() - 1, range.GetTop() - 1, range.GetRight() - 1, range.GetBottom() - 1};
    const TRect expanded = ExpandToMerges(view);
    return ssRect(expanded.Left + 1, expanded.Top + 1, expanded.Right + 1, expanded.Bottom + 1);
}

int TssMergedCellsStorage::GetMergesInside(const TssRect& range, QList<TssRect>& inside) const
{
    inside.clear();
    for (const TssRect& r : m_list) {
        if (range.ContainsRect(r))
            inside.append(r);
    }
    return int(inside.size());
}

void TssMergedCellsStorage::ShiftRows(const TssRect& band, int n)
{
    if (n == 0)
        return;
    QList<TssRect> shifted;
    shifted.reserve(m_list.size());
    for (const TssRect& r : m_list) {
        // An area goes with its anchor, whose cell moves with the band.
        const bool moves = r.GetTop() >= band.GetTop() && r.GetLeft() >= band.GetLeft() &&
                           r.GetLeft() <= band.GetRight();
        // An area starting above the band stays whole, even if its lower rows reach into it.
        if (!moves) {
            shifted.append(r);
            continue;
        }
        const int top = r.GetTop() + n;
        // A three-row area ending at ssMaxRow and moved down by 2 keeps one row, ssMaxRow itself.
        const int bottom = std::min(r.GetBottom() + n, ssMaxRow);
        if (top < 1 || top > ssMaxRow)
            continue;
        shifted.append(ssRect(r.GetLeft(), top, r.GetRight(), bottom));
    }
    m_list = shifted;
    RebuildSet();
}

void TssMergedCellsStorage::Assign(const TssMergedCellsStorage& other)
{
    if (&other == this)
        return;
    m_list = other.m_list;
    RebuildSet();
}

void TssMergedCellsStorage::Clear()
{
    m_list.clear();
    m_set.Clear();
    // The old index contents may remain, since look-ups return early on an empty list and rebuild
    // after the next Add.
    m_indexed = false;
}

void TssMergedCellsStorage::RebuildSet()
{
    m_indexed = false;
    m_set.Clear();
    for (const TssRect& r : m_list)
        m_set.AddOrGet(r);
}
