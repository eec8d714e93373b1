/*
 * Records which formulas read which cells and ranges, and finds the formulas to visit when
 * references change. Formulas filed in bulk go mostly to the array stores m_cells and m_ranges;
 * those filed singly go to the hash m_dictionary, and a single addition or removal first moves the
 * array-held key it must change into the hash. Hashed ranges are also listed by row band, or in
 * m_tallRanges, so that a changed cell can find them. A query turns references into affected keys,
 * then gathers each key's formulas. Order numbers shared by both range stores let their results
 * merge in filing order.
 */
#include "spreadsheet/model/dependencies/ssDependencyManager.h"

#include "common/containers/BulkMemory.h"
#include "common/progress/WorkTurns.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/dependencies/QuadTree.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kInitialLevel = 12;

// The default reference serves as a key of its own. GetAffectedKeys puts it first in its answer,
// so formulas filed under it are dependents of whatever changes.
TReference VolatileMark() { return TReference{}; }

// Bands of 64 rows; a range over more than 16 bands (about a thousand rows,
// whole columns above all) is tested against the changed cells instead. The
// bulk ranges use the same bands.
int BandOf(int row) { return TRangeDependents::BandOf(row); }

// All four bounds are inclusive. The sheet is not compared: the caller must pass a key already
// known to be on the point's sheet, as the entries of a band are.
bool Covers(const TReference& key, const TssPoint& p)
{
    const TssRect r = key.Range();
    return p.GetCol() >= r.GetLeft() && p.GetCol() <= r.GetRight() && p.GetRow() >= r.GetTop() &&
           p.GetRow() <= r.GetBottom();
}

} // namespace

TssDependencyManager::TssDependencyManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_dictionary(workbook, kInitialLevel)
{
}

TssDependencyManager::~TssDependencyManager() = default;

void TssDependencyManager::Clear()
{
    // m_nextOrder is left as it is: ranges indexed later go on from the numbers reached, and only
    // their relative order matters.
    ++m_changes;
    m_dictionary.Clear();
    m_cells.Clear();
    m_ranges.Clear();
    m_bands.clear();
    m_tallRanges.clear();
}

size_t TssDependencyManager::TBandHash::operator()(const TBandKey& k) const
{
    // The multiplication spreads neighbouring band numbers over the whole word before they are
    // mixed with the sheet's address.
    return std::hash<const void*>()(k.sheet) ^ (size_t(k.band) * 0x9E3779B97F4A7C15ull);
}

template <typename F>
void TssDependencyManager::ForEachBand(const TReference& key, F&& visit)
{
    // Both end bands are visited, even when the range only touches them: rows 60 to 130 give bands
    // 0, 1 and 2.
    const TssRect r = key.Range();
    for (int band = BandOf(r.GetTop()); band <= BandOf(r.GetBottom()); ++band)
        visit(TBandKey{key.Sheet, band});
}

void TssDependencyManager::IndexRange(const TReference& key, uint64_t order)
{
    const TRangeEntry entry{key, order};
    if (TRangeDependents::IsTall(key)) {
        m_tallRanges.push_back(entry);
        return;
    }
    // The copies in the different bands carry the same order number, by which FindRanges
    // recognises them as one range.
    ForEachBand(key, [&](const TBandKey& band) { m_bands[band].push_back(entry); });
}

// Mirrors IndexRange: the same tall test and the same bands lead back to the copies it stored.
void TssDependencyManager::UnindexRange(const TReference& key)
{
    auto drop = [&key](TRangeEntries& entries) {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&key](const TRangeEntry& e) { return e.key == key; });
        if (it != entries.end())
            entries.erase(it);
    };
    if (TRangeDependents::IsTall(key)) {
        drop(m_tallRanges);
        return;
    }
    ForEachBand(key, [&](const TBandKey& band) {
        const auto it = m_bands.find(band);
        if (it == m_bands.end())
            return;
        drop(it->second);
        // Dropping emptied bands keeps m_bands.empty() usable as the quick test FindRanges makes.
        if (it->second.empty())
            m_bands.erase(it);
    });
}

// The range keys holding the top-left cell of a changed reference, each once,
// in the order they were added.
void TssDependencyManager::FindRanges(const std::vector<TReference>& refs, int left, int top, int width, int height,
                                      TRangeEntries& found) const
{
    const auto take = [&found](const TReference& key, uint64_t order) { found.push_back(TRangeEntry{key, order}); };
    for (const TReference& ref : refs) {
        m_ranges.ForEachCovering(ref.Sheet, ref.TopLeft, take);
        // One band is enough, since a range covering the cell was entered under every band it
        // touches, the cell's own included.
        const auto it = m_bands.empty() ? m_bands.end() : m_bands.find(TBandKey{ref.Sheet, BandOf(ref.TopLeft.GetRow())});
        if (it == m_bands.end())
            continue;
        for (const TRangeEntry& entry : it->second)
            if (Covers(entry.key, ref.TopLeft))
                found.push_back(entry);
    }
    // Tall ranges are searched the other way round: the changed cells go into one tree, built only
    // if there is such a range, and each tall range asks whether its rectangle holds one of them.
    if (!m_tallRanges.empty() || m_ranges.HasTall()) {
        TQuadTree tree(left, top, width, height);
        for (const TReference& ref : refs)
            tree.InsertReference(ref);
        std::vector<TReference> inside;
        const auto test = [&](const TReference& key, uint64_t order) {
            const TssRect r = key.Range();
            tree.Query(r.GetLeft(), r.GetTop(), r.ColCount(), r.RowCount(), key.Sheet, inside);
            if (!inside.empty())
                found.push_back(TRangeEntry{key, order});
        };
        for (const TRangeEntry& entry : m_tallRanges)
            test(entry.key, entry.order);
        m_ranges.ForEachTall(test);
    }
    // Several changed cells may find the same range. Sorting brings equal numbers together for
    // unique to drop: orders 5, 2, 5 become 2, 5.
    std::sort(found.begin(), found.end(), [](const TRangeEntry& a, const TRangeEntry& b) { return a.order < b.order; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const TRangeEntry& a, const TRangeEntry& b) { return a.order == b.order; }),
                found.end());
}

// Must run before the hash gets a list for this cell. FindKey looks in the hash first, so formulas
// left in the arrays would be hidden behind that list.
void TssDependencyManager::MoveToHash(const TReference& key)
{
    if (m_cells.Empty())
        return;
    m_moved.clear();
    if (!m_cells.Take(key, m_moved))
        return;
    TDichotomicList& list = m_dictionary.FindOrAdd(key);
    for (TssFormula* formula : m_moved)
        list.Add(formula);
}

void TssDependencyManager::MoveRangeToHash(const TReference& key)
{
    if (m_ranges.Empty())
        return;
    m_moved.clear();
    uint64_t order = 0;
    if (!m_ranges.Take(key, m_moved, order))
        return;
    TDichotomicList& list = m_dictionary.FindOrAdd(key);
    for (TssFormula* formula : m_moved)
        list.Add(formula);
    // The range keeps the number it had in the arrays, so moving it does not change its place in
    // FindRanges or RangeKeys.
    IndexRange(key, order);
}

void TssDependencyManager::AddFormula(TssFormula* formula)
{
    if (!formula)
        return;
    ++m_changes;
    formula->GetPrecedents(nullptr, m_precedents);
    for (const TReference& key : m_precedents) {
        if (key.IsCell())
            MoveToHash(key);
        else if (key.IsRange())
            MoveRangeToHash(key);
        bool added = false;
        TDichotomicList& list = m_dictionary.FindOrAdd(key, added);
        // A range just moved from the arrays is already in the hash, so `added` is false and it is
        // not indexed a second time.
        if (added && key.IsRange())
            IndexRange(key);
        list.Add(formula);
    }
}

void TssDependencyManager::AddFormulas(std::span<TssFormula* const> formulas)
{
    ++m_changes;
    // The cells go to the arrays, unless the hash holds them already (filed
    // one by one, or moved there by a change); the rest to the hash.
    HxBulkMemory::TBulkVector<TReferenceListDictionary::TKeyedFormula> pairs;
    pairs.reserve(formulas.size());   // pages never written cost nothing
    m_cells.BeginFiling(formulas.size());
    // Into an index of no range, the ranges go to arrays as well.
    const bool rangesApart = m_ranges.Empty() && m_dictionary.RangeKeys().empty();
    if (rangesApart)
        m_ranges.BeginFiling(formulas.size(), m_nextOrder);
    // Counts the keys that are not cells, so that a larger total reveals cells. With 8 ranges and
    // the mark, 9 keys mean no cell, and the loop below is spared a look-up per cell.
    const int32_t otherKeys = int32_t(m_dictionary.RangeKeys().size()) + (m_dictionary.Find(VolatileMark()) ? 1 : 0);
    const bool hashHoldsCells = m_dictionary.Count() > otherKeys;
    // The index of a long list lets the progress window of its calculation
    // answer, counted in the precedents filed: one formula may read 8,000.
    size_t filed = 0, nextTurn = 4096;
    for (TssFormula* formula : formulas) {
        // The turn comes between formulas, never inside one. If the first reads 8,000 precedents,
        // `filed` is 8,001; the second makes it 8,002, gives a turn and sets the next at 12,098.
        if (++filed >= nextTurn) {
            GiveWorkTurn();
            nextTurn = filed + 4096;
        }
        if (!formula)
            continue;
        formula->GetPrecedents(nullptr, m_precedents);
        filed += m_precedents.size();
        for (const TReference& key : m_precedents) {
            if (key.IsCell() && !(hashHoldsCells && m_dictionary.Find(key)))
                m_cells.File(m_cells.KeyOf(key), formula);
            else if (rangesApart && key.IsRange())
                m_ranges.File(key, formula);
            else
                pairs.push_back({key, formula});
        }
    }
    m_cells.EndFiling();
    if (rangesApart) {
        m_ranges.EndFiling();
        // Steps past the numbers the arrays handed out, so that ranges indexed later sort after
        // them.
        m_nextOrder += m_ranges.OrdersFiled();
    }
    std::vector<TReference> addedRanges;
    m_dictionary.AddAll(pairs, addedRanges);
    // Only keys new to the hash come back here; ranges it held before are indexed already.
    for (const TReference& key : addedRanges)
        IndexRange(key);
}

void TssDependencyManager::RemoveFormula(TssFormula* formula)
{
    if (!formula)
        return;
    ++m_changes;
    // The formula must still report the precedents it was filed under: a key it no longer names
    // would keep it as a reader.
    formula->GetPrecedents(nullptr, m_precedents);
    for (const TReference& key : m_precedents) {
        if (key.IsCell() && !m_cells.Empty()) {
            // A cell read by this formula alone leaves, as its emptied list would.
            // Searching a list past 16 formulas puts it in address order:
            // such a cell moves to the hash, which does just that.
            const std::span<TssFormula* const> held = m_cells.Find(key);
            const bool reads = std::find(held.begin(), held.end(), formula) != held.end();
            if (!reads && !held.empty() && held.size() <= size_t(TDichotomicList::kLinearSearchMax))
                continue;   // not among its readers: nothing changes
            if (reads && held.size() == 1) {
                m_moved.clear();
                m_cells.Take(key, m_moved);
                continue;
            }
            // Reached with several readers, with a list too long to leave unsorted, or with none
            // held here. In the last case nothing moves and the hash is searched as usual.
            MoveToHash(key);
        } else if (key.IsRange() && !m_ranges.Empty()) {
            // The same for a range.
            const std::span<TssFormula* const> held = m_ranges.Find(key);
            const bool reads = std::find(held.begin(), held.end(), formula) != held.end();
            if (!reads && !held.empty() && held.size() <= size_t(TDichotomicList::kLinearSearchMax))
                continue;
            if (reads && held.size() == 1) {
                m_moved.clear();
                uint64_t order = 0;
                // The order number goes with the range; if it is read again later, it is filed as
                // a new one.
                m_ranges.Take(key, m_moved, order);
                continue;
            }
            MoveRangeToHash(key);
        }
        TDichotomicList* list = m_dictionary.Find(key);
        if (!list)
            continue;
        list->Remove(formula);
        if (list->Count() == 0) {
            // This destroys the node that holds `list`, so the pointer must not be used
            // afterwards.
            m_dictionary.Remove(key);
            if (key.IsRange())
                UnindexRange(key);
        }
    }
}

void TssDependencyManager::Rebuild()
{
    // With both stores emptied first, AddFormulas can file all cells and ranges into the arrays.
    Clear();
    std::vector<TssFormula*> formulas;
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i) {
        TssFormulaStorage& store = m_workbook->GetSheet(i)->Cells().Formulas();
        store.BeginIterate();
        TssPoint p;
        TssFormula* f = nullptr;
        while (store.HasNext(p, f))
            formulas.push_back(f);
        store.EndIterate();
    }
    AddFormulas(formulas);
}

void TssDependencyManager::GetAffectedKeys(const std::vector<TReference>& refs, std::vector<TReference>& keys) const
{
    keys.clear();
    // Added before the test for empty `refs`, so even a query without changes returns the volatile
    // formulas.
    keys.push_back(VolatileMark());
    if (refs.empty())
        return;
    int minCol = INT_MAX;
    int maxCol = -1;
    int minRow = INT_MAX;
    int maxRow = -1;
    for (const TReference& ref : refs) {
        // A reference counts here only if it is itself a key; ranges that merely contain it are
        // found further down.
        if (m_dictionary.Find(ref) || m_cells.Contains(ref) || m_ranges.Contains(ref))
            keys.push_back(ref);
        minCol = std::min(minCol, ref.TopLeft.GetCol());
        maxCol = std::max(maxCol, ref.TopLeft.GetCol());
        minRow = std::min(minRow, ref.TopLeft.GetRow());
        maxRow = std::max(maxRow, ref.TopLeft.GetRow());
    }
    if (m_dictionary.RangeKeys().empty() && m_ranges.Empty())
        return;
    m_found.clear();
    // The box encloses the top-left cells, both ends counted: columns 3 to 7 give a width of 5.
    FindRanges(refs, minCol, minRow, maxCol - minCol + 1, maxRow - minRow + 1, m_found);
    for (const TRangeEntry& entry : m_found)
        keys.push_back(entry.key);
}

void TssDependencyManager::GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                                         bool clearOutput)
{
    if (clearOutput)
        dependents.clear();
    GetAffectedKeys(refs, m_keys);
    std::span<TssFormula* const> formulas;
    // Formulas are not made unique: one that reads both A1 and A1:A5 is appended twice when A1
    // changes.
    for (const TReference& key : m_keys)
        if (FindKey(key, formulas))
            dependents.insert(dependents.end(), formulas.begin(), formulas.end());
}

bool TssDependencyManager::FindKey(const TReference& key, std::span<TssFormula* const>& formulas) const
{
    if (const TDichotomicList* list = m_dictionary.Find(key)) {
        // The span looks into the list's own storage, so it must be used before the next change to
        // the index.
        formulas = list->Items();
        return true;
    }
    formulas = key.IsRange() ? m_ranges.Find(key) : m_cells.Find(key);
    return !formulas.empty();
}

std::vector<TReference> TssDependencyManager::RangeKeys() const
{
    std::vector<std::pair<uint64_t, TReference>> ordered;
    m_ranges.AppendRanges(ordered);
    // A hashed range's order is in its entry under its first band, or among the tall ones.
    for (const TReference& key : m_dictionary.RangeKeys()) {
        const TRangeEntries* entries = &m_tallRanges;
        if (!TRangeDependents::IsTall(key)) {
            // A range lies in several bands; reading just its first one lists it once.
            const auto it = m_bands.find(TBandKey{key.Sheet, BandOf(key.TopLeft.GetRow())});
            if (it == m_bands.end())
                continue;
            entries = &it->second;
        }
        for (const TRangeEntry& entry : *entries)
            if (entry.key == key)
                ordered.emplace_back(entry.order, key);
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TReference> keys;
    keys.reserve(ordered.size());
    for (const auto& entry : ordered)
        keys.push_back(entry.second);
    return keys;
}

void TssDependencyManager::GetCellDependents(TssSheet* sheet, const TssPoint& p, std::vector<TssFormula*>& dependents,
                                             bool clearOutput)
{
    TReference ref;
    ref.InitCell(sheet, p);
    GetDependents({ref}, dependents, clearOutput);
}

void TssDependencyManager::GetCellDependents(const TssCell& cell, std::vector<TssFormula*>& dependents,
                                             bool clearOutput)
{
    GetCellDependents(cell.GetSheet(), cell.GetPoint(), dependents, clearOutput);
}

bool TssDependencyManager::HasSeveralDependents(const TReference& ref)
{
    std::span<TssFormula* const> formulas;
    // Only readers of this exact key count, not those that reach the cell through a range.
    return FindKey(ref, formulas) && formulas.size() > 1;
}

int32_t TssDependencyManager::GetMemorySize(int64_t& listBytes) const
{
    const int64_t own = (int64_t(sizeof(*this)) + 4 + 7) / 8 * 8;
    int64_t cellListBytes = 0;
    int64_t rangeListBytes = 0;
    // Each array store reports into a variable of its own, because the dictionary sets `listBytes`
    // afresh; the parts are added afterwards.
    const int64_t total = own + m_dictionary.GetMemorySize(listBytes) + m_cells.MemoryBytes(cellListBytes) +
                          m_ranges.MemoryBytes(rangeListBytes);
    listBytes += cellListBytes + rangeListBytes;
    // Capped rather than wrapped, so a huge index never shows a negative size.
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}
