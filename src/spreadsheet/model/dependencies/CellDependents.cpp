#include "spreadsheet/model/dependencies/CellDependents.h"

#include "common/progress/WorkTurns.h"
#include "common/containers/BulkMemory.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace {

using TCellFormula = TCellDependents::TCellFormula;

bool ByKey(const TCellFormula& a, const TCellFormula& b) { return a.key < b.key; }

// Stable, by key. Formulas given row by row mostly read cells in that order
// already (a chain always does), so the check comes first; otherwise passes
// of 16 bits, skipping those in which every key has the same digit (the
// sheet's, with one sheet).
void SortByKey(std::span<TCellFormula> items)
{
    if (std::is_sorted(items.begin(), items.end(), ByKey))
        return;
    const size_t n = items.size();
    if (n < 4096) {
        std::stable_sort(items.begin(), items.end(), ByKey);
        return;
    }
    // Not value-initialised: every element is written by the first pass made.
    const HxBulkMemory::TBlockArray<TCellFormula> scratch = HxBulkMemory::MakeBulkScratch<TCellFormula>(n);
    TCellFormula* from = items.data();
    TCellFormula* to = scratch.get();
    std::vector<uint32_t> counts(size_t(1) << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        // Millions of precedents (formulas of thousands of terms) take a
        // pass some tens of milliseconds: the progress window answers
        // between them, when both arrays hold every pair.
        GiveWorkTurn();
        std::fill(counts.begin(), counts.end(), 0u);
        for (size_t i = 0; i < n; ++i)
            ++counts[(from[i].key >> shift) & 0xFFFFu];
        if (counts[(from[0].key >> shift) & 0xFFFFu] == n)
            continue;
        uint32_t start = 0;
        for (uint32_t& count : counts)
            start += std::exchange(count, start);
        for (size_t i = 0; i < n; ++i)
            to[counts[(from[i].key >> shift) & 0xFFFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::memcpy(items.data(), from, n * sizeof(TCellFormula));
}

} // namespace

uint64_t TCellDependents::KeyOf(const TReference& cell)
{
    return (uint64_t(m_sheets.Number(cell.Sheet)) << 32) | cell.TopLeft.Value;
}

void TCellDependents::Add(std::span<TCellFormula> pairs)
{
    if (pairs.empty())
        return;
    SortByKey(pairs);
    GiveWorkTurn();
    if (m_count == 0) {
        Fill(pairs);
        return;
    }
    // Merged with the cells held, whose formulas were filed first.
    HxBulkMemory::TBulkVector<TCellFormula> held;
    held.reserve(m_formulas.size());
    AppendHeld(held);
    HxBulkMemory::TBulkVector<TCellFormula> merged;
    merged.reserve(held.size() + pairs.size());
    std::merge(held.begin(), held.end(), pairs.begin(), pairs.end(), std::back_inserter(merged), ByKey);
    decltype(held)().swap(held);
    Fill(merged);
}

void TCellDependents::AppendHeld(HxBulkMemory::TBulkVector<TCellFormula>& out) const
{
    for (size_t sheet = 0; sheet + 1 < m_sheetStarts.size(); ++sheet) {
        for (size_t i = m_sheetStarts[sheet]; i < m_sheetStarts[sheet + 1]; ++i) {
            if (IsTaken(i))
                continue;
            const uint64_t key = (uint64_t(sheet) << 32) | m_points[i];
            for (size_t f = RunBegin(i); f < RunEnd(i); ++f)
                out.push_back({key, m_formulas[f]});
        }
    }
}

void TCellDependents::ResetArrays()
{
    decltype(m_points)().swap(m_points);
    decltype(m_sheetStarts)().swap(m_sheetStarts);
    decltype(m_runStarts)().swap(m_runStarts);
    decltype(m_formulas)().swap(m_formulas);
    decltype(m_taken)().swap(m_taken);
    m_count = 0;
}

void TCellDependents::Fill(std::span<const TCellFormula> pairs)
{
    ResetArrays();
    m_points.reserve(pairs.size());
    m_formulas.reserve(pairs.size());
    // A cancel midway leaves no cell held (the count is set by Seal), as a
    // filing cut short does.
    size_t pushed = 0;
    for (const TCellFormula& pair : pairs) {
        if ((++pushed & 0xFFFFFu) == 0)
            GiveWorkTurn();
        Push(pair.key, pair.formula);
    }
    Seal();
}

// m_sheetStarts counts the points of each sheet (at its number + 1) until Seal.
void TCellDependents::Push(uint64_t key, TssFormula* formula)
{
    const bool fresh = m_formulas.empty() || key != m_lastKey;
    if (fresh) {
        const size_t sheet = size_t(key >> 32);
        if (m_sheetStarts.size() < sheet + 2)
            m_sheetStarts.resize(sheet + 2, 0);
        ++m_sheetStarts[sheet + 1];
        m_points.push_back(uint32_t(key));
        if (!m_runStarts.empty())
            m_runStarts.push_back(uint32_t(m_formulas.size()));
    } else if (m_runStarts.empty()) {
        // The first cell read twice: every cell so far had a run of one.
        m_runStarts.reserve(m_formulas.capacity() + 1);
        for (uint32_t i = 0; i < uint32_t(m_points.size()); ++i)
            m_runStarts.push_back(i);
    }
    m_formulas.push_back(formula);
    m_lastKey = key;
}

void TCellDependents::Seal()
{
    if (!m_runStarts.empty())
        m_runStarts.push_back(uint32_t(m_formulas.size()));
    m_sheetStarts.resize(m_sheets.Count() + 1, 0);
    for (size_t sheet = 1; sheet < m_sheetStarts.size(); ++sheet)
        m_sheetStarts[sheet] += m_sheetStarts[sheet - 1];
    m_count = int32_t(m_points.size());
}

void TCellDependents::BeginFiling(size_t expected)
{
    m_pending.clear();
    // None held (or what a filing cut short by an error left unfinished).
    m_inPlace = m_count == 0;
    if (!m_inPlace)
        return;
    ResetArrays();
    m_points.reserve(expected);
    m_formulas.reserve(expected);
}

void TCellDependents::FileOutOfOrder(uint64_t key, TssFormula* formula)
{
    if (m_inPlace) {
        // The pairs written so far become pairs to sort with the rest.
        m_inPlace = false;
        m_pending.reserve(m_formulas.capacity());
        Seal();
        AppendHeld(m_pending);
        ResetArrays();
    }
    m_pending.push_back({key, formula});
}

void TCellDependents::EndFiling()
{
    if (m_inPlace) {
        m_inPlace = false;
        if (!m_formulas.empty())
            Seal();
        return;
    }
    Add(m_pending);
    decltype(m_pending)().swap(m_pending);
}

int64_t TCellDependents::IndexOf(const TReference& cell) const
{
    if (!cell.IsCell() || m_count == 0)
        return -1;
    const int64_t sheet = m_sheets.Find(cell.Sheet);
    if (sheet < 0 || size_t(sheet) + 1 >= m_sheetStarts.size())
        return -1;
    const auto first = m_points.begin() + m_sheetStarts[size_t(sheet)];
    const auto last = m_points.begin() + m_sheetStarts[size_t(sheet) + 1];
    const auto found = std::lower_bound(first, last, cell.TopLeft.Value);
    if (found == last || *found != cell.TopLeft.Value)
        return -1;
    const size_t index = size_t(found - m_points.begin());
    return IsTaken(index) ? -1 : int64_t(index);
}

std::span<TssFormula* const> TCellDependents::Find(const TReference& cell) const
{
    const int64_t index = IndexOf(cell);
    if (index < 0)
        return {};
    const size_t begin = RunBegin(size_t(index));
    return {m_formulas.data() + begin, RunEnd(size_t(index)) - begin};
}

bool TCellDependents::Take(const TReference& cell, std::vector<TssFormula*>& formulas)
{
    const int64_t index = IndexOf(cell);
    if (index < 0)
        return false;
    const size_t i = size_t(index);
    formulas.insert(formulas.end(), m_formulas.begin() + std::ptrdiff_t(RunBegin(i)),
                    m_formulas.begin() + std::ptrdiff_t(RunEnd(i)));
    if (--m_count == 0) {
        Clear();
        return true;
    }
    if (m_taken.empty())
        m_taken.assign((m_points.size() + 63) / 64, 0);
    m_taken[i >> 6] |= uint64_t(1) << (i & 63);
    return true;
}

void TCellDependents::Clear()
{
    m_sheets.Clear();
    ResetArrays();
}

int64_t TCellDependents::MemoryBytes(int64_t& formulaBytes) const
{
    formulaBytes = int64_t(m_formulas.capacity() * sizeof(TssFormula*) + m_runStarts.capacity() * sizeof(uint32_t));
    return formulaBytes + int64_t(m_points.capacity() * sizeof(uint32_t) + m_sheetStarts.capacity() * sizeof(uint32_t) +
                                  m_taken.capacity() * sizeof(uint64_t)) + m_sheets.MemoryBytes();
}
