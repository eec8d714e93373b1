#pragma once
// The single cells read by the formulas of a bulk filing, with the formulas
// reading each: the cells sorted by sheet and place, their formulas in runs
// of one array, so that a million cells cost a few arrays rather than a node,
// a slot and a list each. A cell read by one formula only (a chain's usual
// case) needs no run bounds at all. It is written in bulk; a single change
// takes a cell out (whoever files one by one then holds it), so that each
// cell lives in one place only.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/model/dependencies/SheetNumbers.h"
#include "spreadsheet/model/references/Reference.h"

#include <cstdint>
#include <span>
#include <vector>

class TssFormula;

class TCellDependents {
public:
    // A formula reading a cell, as the bulk addition takes them: `key` from KeyOf.
    struct TCellFormula {
        uint64_t key;
        TssFormula* formula;
    };

    // The key of a cell reference; numbers its sheet on first sight.
    uint64_t KeyOf(const TReference& cell);
    // Files the pairs, each cell's formulas after those it holds already, in
    // the order of `pairs` (which it reorders).
    void Add(std::span<TCellFormula> pairs);
    // The same for pairs given one at a time between BeginFiling (with about
    // how many will come) and EndFiling. Into an empty index, pairs that come
    // in the order of their cells (a chain's do) are written in place, with
    // no list of pairs to sort.
    void BeginFiling(size_t expected);
    void File(uint64_t key, TssFormula* formula)
    {
        if (m_inPlace && (m_formulas.empty() || key >= m_lastKey))
            Push(key, formula);
        else
            FileOutOfOrder(key, formula);
    }
    void EndFiling();
    // The formulas of a cell; empty when it is not held.
    std::span<TssFormula* const> Find(const TReference& cell) const;
    bool Contains(const TReference& cell) const { return !Find(cell).empty(); }
    // Takes the cell out, its formulas appended to `formulas` in their order;
    // false when it is not held.
    bool Take(const TReference& cell, std::vector<TssFormula*>& formulas);
    void Clear();

    int32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // The bytes held, `formulaBytes` the part of the formula runs.
    int64_t MemoryBytes(int64_t& formulaBytes) const;

private:
    // The place of the cell among the points, -1 when absent or taken.
    int64_t IndexOf(const TReference& cell) const;
    bool IsTaken(size_t index) const
    {
        return !m_taken.empty() && (m_taken[index >> 6] >> (index & 63)) & 1u;
    }
    size_t RunBegin(size_t index) const { return m_runStarts.empty() ? index : m_runStarts[index]; }
    size_t RunEnd(size_t index) const { return m_runStarts.empty() ? index + 1 : m_runStarts[index + 1]; }
    // Fills the arrays from `pairs` sorted by key (the arrays empty).
    void Fill(std::span<const TCellFormula> pairs);
    // The pairs of the cells held, in key order.
    void AppendHeld(HxBulkMemory::TBulkVector<TCellFormula>& out) const;
    // Empties the arrays, keeping the sheets' numbers.
    void ResetArrays();
    // Appends a pair to the arrays, its key at least the last one's; Seal
    // then completes the arrays.
    void Push(uint64_t key, TssFormula* formula);
    void Seal();
    void FileOutOfOrder(uint64_t key, TssFormula* formula);

    TSheetNumbers m_sheets;
    // The points held, sorted within each sheet; sheet n's are
    // [m_sheetStarts[n], m_sheetStarts[n + 1]).
    HxBulkMemory::TBulkVector<uint32_t> m_points;
    HxBulkMemory::TBulkVector<uint32_t> m_sheetStarts;
    // Point i's formulas are [m_runStarts[i], m_runStarts[i + 1]) of
    // m_formulas; with no run starts, point i's only formula is m_formulas[i].
    HxBulkMemory::TBulkVector<uint32_t> m_runStarts;
    HxBulkMemory::TBulkVector<TssFormula*> m_formulas;
    // One bit per point taken out since the filing; empty until the first.
    HxBulkMemory::TBulkVector<uint64_t> m_taken;
    int32_t m_count = 0;
    // While filing: the key of the last pair pushed, whether the pairs still
    // go to the arrays directly, and else the pairs to add at the end.
    uint64_t m_lastKey = 0;
    bool m_inPlace = false;
    HxBulkMemory::TBulkVector<TCellFormula> m_pending;
};
