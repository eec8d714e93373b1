/*
 * Files pairs of range and formula into sorted parallel arrays and answers lookups by bisection.
 * Pairs that come in key order are written straight to the arrays; the first one out of order
 * moves them to a pending list, which EndFiling sorts and pushes back through the same path. The
 * calls go BeginFiling, File for each pair, EndFiling, and lookups find nothing before the last.
 * Afterwards the arrays stay as they are: taking a range out sets a bit, so indexes held by the
 * bands remain valid, and taking the last one frees everything.
 */
#include "spreadsheet/model/dependencies/RangeDependents.h"

#include "common/containers/BulkMemory.h"

#include <algorithm>

void TRangeDependents::ResetArrays()
{
    // Swapping with an empty temporary gives the storage back, where clear() could keep the
    // capacity.
    decltype(m_keys)().swap(m_keys);
    decltype(m_runStarts)().swap(m_runStarts);
    decltype(m_formulas)().swap(m_formulas);
    decltype(m_taken)().swap(m_taken);
    decltype(m_sheetBands)().swap(m_sheetBands);
    decltype(m_bandStarts)().swap(m_bandStarts);
    decltype(m_bandReach)().swap(m_bandReach);
    decltype(m_tall)().swap(m_tall);
    m_count = 0;
}

void TRangeDependents::Clear()
{
    m_sheets.Clear();
    ResetArrays();
    decltype(m_pending)().swap(m_pending);
    m_inPlace = false;
    // OrdersFiled falls back to 0 here, so it must be read before the index is emptied, also by a
    // Take of the last range.
    m_filed = 0;
}

void TRangeDependents::BeginFiling(size_t expected, uint64_t firstOrder)
{
    // Also drops the sheets' numbers, so keys of an earlier filing mean nothing in this one.
    Clear();
    m_firstOrder = firstOrder;
    m_inPlace = true;
    m_keys.reserve(expected);
    m_formulas.reserve(expected);
}

void TRangeDependents::Push(const TRangeKey& key, TssFormula* formula)
{
    // Equal ranges must come one after the other, which the key order ensures; a repeated one adds
    // just its formula, and the key keeps the place of its first pair.
    if (m_formulas.empty() || !key.SameRange(m_keys.back())) {
        m_keys.push_back(key);
        if (!m_runStarts.empty())
            m_runStarts.push_back(uint32_t(m_formulas.size()));
    } else if (m_runStarts.empty()) {
        // The first range read twice: every range so far had a run of one.
        m_runStarts.reserve(m_formulas.capacity() + 1);
        // Run starts appear only now. Filing A, B, B gives starts 0, 1; a following C adds 3, and
        // EndFiling closes the last run with 4.
        for (uint32_t i = 0; i < uint32_t(m_keys.size()); ++i)
            m_runStarts.push_back(i);
    }
    m_formulas.push_back(formula);
}

void TRangeDependents::File(const TReference& range, TssFormula* formula)
{
    // The sheet's number fills the high 32 bits, so ranges sort by sheet, then by top-left and
    // bottom-right corner. Each pair uses up one place, repeats too: after A, A, a range B has
    // place 2, and with a first order of 100 its order is 102.
    const TRangeKey key{(uint64_t(m_sheets.Number(range.Sheet)) << 32) | range.TopLeft.Value, range.BottomRight.Value,
                        uint32_t(m_filed++)};
    if (m_inPlace && (m_keys.empty() || !(key < m_keys.back()))) {
        Push(key, formula);
        return;
    }
    if (m_inPlace) {
        // The pairs so far become pairs to sort with the rest.
        m_inPlace = false;
        m_pending.reserve(m_formulas.capacity());
        // Range i's run ends where the next one's starts; the last one's with the formulas.
        for (size_t i = 0; i < m_keys.size(); ++i) {
            // RunEnd cannot serve here, as the bound that closes the last run is not added until
            // EndFiling.
            const size_t end = i + 1 < m_keys.size() ? RunBegin(i + 1) : m_formulas.size();
            for (size_t f = RunBegin(i); f < end; ++f)
                m_pending.push_back({m_keys[i], m_formulas[f]});
        }
        decltype(m_keys)().swap(m_keys);
        decltype(m_runStarts)().swap(m_runStarts);
        decltype(m_formulas)().swap(m_formulas);
    }
    // Pairs moved from the arrays stand before later ones, which the stable sort relies on.
    m_pending.push_back({key, formula});
}

void TRangeDependents::EndFiling()
{
    if (!m_inPlace) {
        // Stable, so that each range's formulas keep their order and its
        // first pair (its place) comes first.
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const TPending& a, const TPending& b) { return a.key < b.key; });
        m_keys.reserve(m_pending.size());
        m_formulas.reserve(m_pending.size());
        for (const TPending& pair : m_pending)
            Push(pair.key, pair.formula);
        decltype(m_pending)().swap(m_pending);
    }
    m_inPlace = false;
    // The closing bound lets RunEnd read index + 1 for the last range too. Without run starts none
    // is needed.
    if (!m_runStarts.empty())
        m_runStarts.push_back(uint32_t(m_formulas.size()));
    // The count is 0 until here, which keeps Find and Take from searching unfinished arrays.
    m_count = int32_t(m_keys.size());
    if (m_count == 0) {
        Clear();
        return;
    }
    IndexBands();
}

void TRangeDependents::IndexBands()
{
    // The cast drops the sheet's number from the high half, leaving the corner's value.
    const auto topBand = [this](size_t i) { return BandOf(TssPoint{uint32_t(m_keys[i].top)}.GetRow()); };
    const auto bottomBand = [this](size_t i) { return BandOf(TssPoint{m_keys[i].bottom}.GetRow()); };
    // Per sheet, as many bands as its lowest top row needs.
    std::vector<uint32_t> bandCounts(m_sheets.Count(), 0);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        uint32_t& count = bandCounts[size_t(m_keys[i].top >> 32)];
        count = std::max(count, uint32_t(topBand(i) + 1));
    }
    // Running sums of the band counts. With top rows 0 and 130 on sheet 0 (bands 0 and 2) and 70
    // on sheet 1 (band 1), the counts are 3 and 2 and the sums 0, 3, 5.
    m_sheetBands.assign(m_sheets.Count() + 1, 0);
    for (size_t sheet = 0; sheet < m_sheets.Count(); ++sheet)
        m_sheetBands[sheet + 1] = m_sheetBands[sheet] + bandCounts[sheet];
    m_bandStarts.assign(size_t(m_sheetBands.back()) + 1, 0);
    m_bandReach.assign(size_t(m_sheetBands.back()), -1);
    for (size_t i = 0; i < m_keys.size(); ++i) {
        const size_t slot = m_sheetBands[size_t(m_keys[i].top >> 32)] + size_t(topBand(i));
        // Counted one slot ahead, so that the sums below turn counts into starts. Tall ranges
        // count too, as the starts are positions in m_keys.
        ++m_bandStarts[slot + 1];
        // Top band 1 with bottom band 16 is short, with 17 tall. Tall ranges stay out of the
        // reach, or one long range would make searches far below scan this band.
        if (bottomBand(i) - topBand(i) >= kMaxBands)
            m_tall.push_back(uint32_t(i));
        else
            m_bandReach[slot] = std::max(m_bandReach[slot], int32_t(bottomBand(i)));
    }
    // The ranges of a band follow each other, the bands in sheet order as the ranges are sorted.
    for (size_t slot = 1; slot < m_bandStarts.size(); ++slot)
        m_bandStarts[slot] += m_bandStarts[slot - 1];
}

TReference TRangeDependents::RangeAt(size_t index) const
{
    TReference range;
    range.Sheet = const_cast<TssSheet*>(m_sheets.Sheet(size_t(m_keys[index].top >> 32)));
    range.TopLeft.Value = uint32_t(m_keys[index].top);
    range.BottomRight.Value = m_keys[index].bottom;
    return range;
}

int64_t TRangeDependents::IndexOf(const TReference& range) const
{
    if (!range.IsRange() || m_count == 0)
        return -1;
    const int64_t sheet = m_sheets.Find(range.Sheet);
    if (sheet < 0)
        return -1;
    // The place plays no part in the comparison, so 0 will do. Keys are unique after filing, and
    // lower_bound lands on the range itself if it is there.
    const TRangeKey key{(uint64_t(sheet) << 32) | range.TopLeft.Value, range.BottomRight.Value, 0};
    const auto found = std::lower_bound(m_keys.begin(), m_keys.end(), key);
    if (found == m_keys.end() || !found->SameRange(key))
        return -1;
    const size_t index = size_t(found - m_keys.begin());
    return IsTaken(index) ? -1 : int64_t(index);
}

std::span<TssFormula* const> TRangeDependents::Find(const TReference& range) const
{
    const int64_t index = IndexOf(range);
    if (index < 0)
        return {};
    const size_t begin = RunBegin(size_t(index));
    // The span points into m_formulas: it outlives the taking of other ranges, but not a Clear or
    // a new filing.
    return {m_formulas.data() + begin, RunEnd(size_t(index)) - begin};
}

bool TRangeDependents::Take(const TReference& range, std::vector<TssFormula*>& formulas, uint64_t& order)
{
    const int64_t index = IndexOf(range);
    if (index < 0)
        return false;
    const size_t i = size_t(index);
    formulas.insert(formulas.end(), m_formulas.begin() + std::ptrdiff_t(RunBegin(i)),
                    m_formulas.begin() + std::ptrdiff_t(RunEnd(i)));
    order = m_firstOrder + m_keys[i].place;
    // The formulas and the order are copied out by now, so the arrays may go.
    if (--m_count == 0) {
        Clear();
        return true;
    }
    // One bit per range, rounded up to whole words: 70 ranges take 2 words, and range 69 is bit 5
    // of word 1.
    if (m_taken.empty())
        m_taken.assign((m_keys.size() + 63) / 64, 0);
    m_taken[i >> 6] |= uint64_t(1) << (i & 63);
    return true;
}

void TRangeDependents::AppendRanges(std::vector<std::pair<uint64_t, TReference>>& out) const
{
    // They come out in key order, not by their order of filing; a caller that wants the latter
    // sorts by the first member.
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (!IsTaken(i))
            out.emplace_back(m_firstOrder + m_keys[i].place, RangeAt(i));
}

int64_t TRangeDependents::MemoryBytes(int64_t& formulaBytes) const
{
    // Capacities rather than sizes, as reserved room is held too. The pending list is left out,
    // being empty outside a filing.
    formulaBytes = int64_t(m_formulas.capacity() * sizeof(TssFormula*) + m_runStarts.capacity() * sizeof(uint32_t));
    return formulaBytes +
           int64_t(m_keys.capacity() * sizeof(TRangeKey) + m_taken.capacity() * sizeof(uint64_t) +
                   (m_sheetBands.capacity() + m_bandStarts.capacity() + m_bandReach.capacity() + m_tall.capacity()) *
                       sizeof(uint32_t)) +
           m_sheets.MemoryBytes();
}
