#pragma once
// The ranges read by the formulas of a bulk filing, with the formulas reading
// each: the ranges sorted by sheet and corners, their formulas in runs of one
// array, and for the search by changed cell where the ranges of each band of
// 64 rows (by their top row) start. A million sliding windows thus cost a
// few arrays rather than a hash node, a slot and band lists each. Like the
// single cells beside it, it is written in bulk, into an empty index only; a
// single change takes a range out (whoever files one by one then holds it,
// with its place in the order of the ranges).
//
// Each range carries its place in the order in which range keys were added
// (`order`): the filing's first order plus the place of its first pair.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/model/dependencies/SheetNumbers.h"
#include "spreadsheet/model/references/Reference.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

class TssFormula;

class TRangeDependents {
public:
    // Bands of 64 rows; a range over more than 16 of them is "tall": it is
    // tested against the changed cells instead.
    static constexpr int kBandShift = 6;
    static constexpr int kMaxBands = 16;
    static int BandOf(int row) { return row >> kBandShift; }
    static bool IsTall(const TReference& range)
    {
        return BandOf(range.BottomRight.GetRow()) - BandOf(range.TopLeft.GetRow()) >= kMaxBands;
    }

    // Starts a filing into the empty index; `firstOrder` is the order of its first pair.
    void BeginFiling(size_t expected, uint64_t firstOrder);
    void File(const TReference& range, TssFormula* formula);
    void EndFiling();
    // The orders a filing used: the next free one is its first plus this.
    uint64_t OrdersFiled() const { return m_filed; }

    // The formulas of a range; empty when it is not held.
    std::span<TssFormula* const> Find(const TReference& range) const;
    bool Contains(const TReference& range) const { return !Find(range).empty(); }
    // Takes the range out, its formulas appended to `formulas` in their order
    // and its order in `order`; false when it is not held.
    bool Take(const TReference& range, std::vector<TssFormula*>& formulas, uint64_t& order);
    void Clear();

    // Calls visit(range, order) for each short range held that covers the cell.
    template <typename F>
    void ForEachCovering(const TssSheet* sheet, const TssPoint& p, F&& visit) const;
    // Calls visit(range, order) for each tall range held.
    template <typename F>
    void ForEachTall(F&& visit) const;
    bool HasTall() const { return !m_tall.empty(); }
    // Every range held with its order.
    void AppendRanges(std::vector<std::pair<uint64_t, TReference>>& out) const;

    int32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // The bytes held, `formulaBytes` the part of the formula runs.
    int64_t MemoryBytes(int64_t& formulaBytes) const;

private:
    // A range as sorted: its sheet's number and top-left corner, then its
    // bottom-right corner; `place` the first pair's place in the filing.
    struct TRangeKey {
        uint64_t top;
        uint32_t bottom;
        uint32_t place;
        bool operator<(const TRangeKey& o) const { return top != o.top ? top < o.top : bottom < o.bottom; }
        bool SameRange(const TRangeKey& o) const { return top == o.top && bottom == o.bottom; }
    };
    struct TPending {
        TRangeKey key;
        TssFormula* formula;
    };

    int64_t IndexOf(const TReference& range) const;
    TReference RangeAt(size_t index) const;
    bool IsTaken(size_t index) const
    {
        return !m_taken.empty() && (m_taken[index >> 6] >> (index & 63)) & 1u;
    }
    size_t RunBegin(size_t index) const { return m_runStarts.empty() ? index : m_runStarts[index]; }
    size_t RunEnd(size_t index) const { return m_runStarts.empty() ? index + 1 : m_runStarts[index + 1]; }
    void Push(const TRangeKey& key, TssFormula* formula);
    void ResetArrays();
    // Lists the ranges under their bands once the arrays are complete.
    void IndexBands();

    TSheetNumbers m_sheets;
    // The ranges, sorted; range i's formulas are [m_runStarts[i],
    // m_runStarts[i + 1]) of m_formulas, or m_formulas[i] alone with no run starts.
    HxBulkMemory::TBulkVector<TRangeKey> m_keys;
    HxBulkMemory::TBulkVector<uint32_t> m_runStarts;
    HxBulkMemory::TBulkVector<TssFormula*> m_formulas;
    HxBulkMemory::TBulkVector<uint64_t> m_taken;
    // The ranges are sorted by their top row: sheet n's band b (of the rows
    // of their top) holds the ranges m_bandStarts[m_sheetBands[n] + b] ..
    // m_bandStarts[m_sheetBands[n] + b + 1] - 1, and m_bandReach the lowest
    // band its short ranges reach (-1 for none). A cell is covered only by
    // short ranges starting at most kMaxBands - 1 bands above its own.
    HxBulkMemory::TBulkVector<uint32_t> m_sheetBands;
    HxBulkMemory::TBulkVector<uint32_t> m_bandStarts;
    HxBulkMemory::TBulkVector<int32_t> m_bandReach;
    HxBulkMemory::TBulkVector<uint32_t> m_tall;
    int32_t m_count = 0;
    uint64_t m_firstOrder = 0;
    uint64_t m_filed = 0;
    // While filing: whether the pairs still come in order, else the pairs to sort at the end.
    bool m_inPlace = false;
    HxBulkMemory::TBulkVector<TPending> m_pending;
};

template <typename F>
void TRangeDependents::ForEachCovering(const TssSheet* sheet, const TssPoint& p, F&& visit) const
{
    if (m_count == 0)
        return;
    const int64_t number = m_sheets.Find(sheet);
    if (number < 0)
        return;
    const int col = p.GetCol();
    const int row = p.GetRow();
    const int band = BandOf(row);
    const size_t first = m_sheetBands[size_t(number)];
    const int bands = int(m_sheetBands[size_t(number) + 1] - first);
    for (int from = std::min(band, bands - 1); from >= 0 && from > band - kMaxBands; --from) {
        const size_t slot = first + size_t(from);
        if (m_bandReach[slot] < band)
            continue;
        for (uint32_t index = m_bandStarts[slot]; index < m_bandStarts[slot + 1]; ++index) {
            const TssPoint topLeft{uint32_t(m_keys[index].top)};
            const TssPoint bottomRight{m_keys[index].bottom};
            if (row < topLeft.GetRow() || row > bottomRight.GetRow() || col < topLeft.GetCol() || col > bottomRight.GetCol() ||
                BandOf(bottomRight.GetRow()) - from >= kMaxBands || IsTaken(index))
                continue;
            visit(RangeAt(index), m_firstOrder + m_keys[index].place);
        }
    }
}

template <typename F>
void TRangeDependents::ForEachTall(F&& visit) const
{
    for (const uint32_t index : m_tall)
        if (!IsTaken(index))
            visit(RangeAt(index), m_firstOrder + m_keys[index].place);
}
