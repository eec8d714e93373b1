#include "spreadsheet/model/recalc/ssRecalcManager.h"

#include "common/containers/BulkMemory.h"
#include "common/progress/WorkTurns.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/conditioning/ssConditioningManager.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/geometry/ssTypes.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

TssRecalcManager::TssRecalcManager(TssWorkbook& workbook)
    : m_workbook(workbook), m_dependencyManager(std::make_shared<TssDependencyManager>(&workbook)),
      m_pending(&workbook, 7)
{
}

void TssRecalcManager::ClearIndex(bool keepPending)
{
    if (!keepPending)
        m_pending.Clear();
    m_dependencyManager->Clear();
}

void TssRecalcManager::RewritePending(const std::function<bool(TReference&)>& keep)
{
    std::vector<TReference> kept;
    m_pending.BeginIterate();
    TReference ref;
    while (m_pending.Next(ref))
        if (keep(ref))
            kept.push_back(ref);
    m_pending.EndIterate();
    m_pending.Clear();
    for (const TReference& r : kept)
        m_pending.Add(r);
}

void TssRecalcManager::DropPendingOn(const TssSheet* sheet)
{
    RewritePending([sheet](TReference& ref) { return ref.Sheet != sheet; });
}

void TssRecalcManager::ShiftPendingRows(const TssSheet* sheet, const TssRect& band, int delta)
{
    RewritePending([&](TReference& ref) {
        const int col = ref.TopLeft.GetCol();
        const int row = ref.TopLeft.GetRow();
        if (!ref.IsCell() || ref.Sheet != sheet || col < band.GetLeft() || col > band.GetRight() ||
            row < band.GetTop())
            return true;
        const int moved = row + delta;
        if ((delta < 0 && row < band.GetTop() - delta) || moved > ssMaxRow)
            return false;
        ref.TopLeft = ref.BottomRight = ssPoint(col, moved);
        return true;
    });
}

void TssRecalcManager::SetDependencyManager(IDependencyManagerPtr manager)
{
    InvalidateFullIndex();
    m_dependencyManager = manager ? std::move(manager) : std::make_shared<TssNullDependencyManager>();
}

void TssRecalcManager::AddPendingCell(TssSheet* sheet, const TssPoint& p)
{
    // A loading host recalculates everything once it has finished.
    if (m_workbook.IsLoading())
        return;
    TReference ref;
    m_pending.AddCell(sheet, p, ref);
}

void TssRecalcManager::Recalculate(TssRecalcMode mode, bool rebuild)
{
    if (m_workbook.IsLocked())
        return;
    if (mode == TssRecalcMode::None)
        return;
    m_workbook.ConditioningManager().Rebuild();
    if (mode == TssRecalcMode::Full)
        RecalculateAll();
    else if (mode == TssRecalcMode::Pending)
        RecalculatePending(rebuild);
}

void TssRecalcManager::RecalculateAll()
{
    if (m_workbook.GetSheetCount() == 0)
        return;
    m_recalculatingAll = true;
    try {
        const bool sameFormulas = !GatherFullOrder();
        // Each formula is made pending by EvaluateList; building the index
        // reads no state, and one pass less over a million formulas counts.
        // The list is held apart while in use: a recalculation started from
        // inside this one finds none and orders its own.
        HxBulkMemory::TBulkVector<TssFormula*> formulas = std::move(m_fullOrder.formulas);
        m_fullOrder.formulas.clear();
        // An index still as built from these very formulas is what building
        // it again would give.
        const bool rebuild = !(sameFormulas && FullIndexCurrent());
        if (rebuild) {
            InvalidateFullIndex();
            m_dependencyManager->Clear();
        }
        if (IssWorkbookEvents* events = m_workbook.Host().Events())
            events->OnProgressStart(m_workbook, int(formulas.size()));
        if (rebuild) {
            m_dependencyManager->AddFormulas(formulas);
            bool readsNames = false;
            for (TssFormula* f : formulas)
                readsNames = readsNames || f->UsesNameReference();
            m_fullOrder.readsNames = readsNames;
            m_fullOrder.indexChanges = m_dependencyManager->ChangeCount();
            m_fullOrder.indexBuilt = true;
        }
        EvaluateList(formulas, true);
        if (m_fullOrder.formulas.empty())
            m_fullOrder.formulas = std::move(formulas);
        m_workbook.ConditioningManager().UpdateSheetVisibility();
        m_workbook.ConditioningManager().Update(nullptr, nullptr);
        if (IssWorkbookEvents* events = m_workbook.Host().Events())
            events->OnRecalculated(m_workbook);
    } catch (...) {
        // The pending cells stay for the next recalculation.
        m_recalculatingAll = false;
        throw;
    }
    m_recalculatingAll = false;
    m_pending.Clear();
}

bool TssRecalcManager::FullIndexCurrent() const
{
    // A manager that counts no changes cannot tell; an empty index would not
    // hear of a formula freed and another made at its address and place, as
    // a freed formula leaves an empty index alone.
    const IDependencyManager& index = *m_dependencyManager;
    return m_fullOrder.indexBuilt && !m_fullOrder.readsNames && index.CountsChanges() &&
           index.ChangeCount() == m_fullOrder.indexChanges && index.GetEntryCount() > 0;
}

namespace {

// A packed point keeps its row above its column, so it orders cells row by row.
uint32_t RowMajorKey(const TssPoint& p) { return p.Value; }

using TPlacedFormula = std::pair<uint32_t, TssFormula*>;
using TPlaces = HxBulkMemory::TBulkVector<uint32_t>;
using TFormulaList = HxBulkMemory::TBulkVector<TssFormula*>;
using TPlacedFormulas = HxBulkMemory::TBulkVector<TPlacedFormula>;

// Appends the formulas of `cells` to `out`, and their keys to `keys`, by key
// (keys are distinct: one per cell): as they come when already in order,
// else in two passes of 16 bits, the second writing straight into `out`.
void AppendByRowMajorKey(const TPlacedFormulas& cells, TPlaces& keys, TFormulaList& out)
{
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    const auto append = [&](const TPlacedFormulas& sorted) {
        for (const auto& cell : sorted) {
            keys.push_back(cell.first);
            out.push_back(cell.second);
        }
    };
    if (std::is_sorted(cells.begin(), cells.end(), byKey)) {
        append(cells);
        return;
    }
    TPlacedFormulas scratch;
    if (cells.size() < 256) {
        scratch.assign(cells.begin(), cells.end());
        std::sort(scratch.begin(), scratch.end(), byKey);
        append(scratch);
        return;
    }
    scratch.resize(cells.size());
    std::vector<uint32_t> counts(1u << 16);
    const auto offsets = [&counts](const auto& from, int shift) {
        std::fill(counts.begin(), counts.end(), 0u);
        for (const auto& cell : from)
            ++counts[(cell.first >> shift) & 0xFFFFu];
        uint32_t start = 0;
        for (uint32_t& count : counts)
            start += std::exchange(count, start);
    };
    offsets(cells, 0);
    for (const auto& cell : cells)
        scratch[counts[cell.first & 0xFFFFu]++] = cell;
    offsets(scratch, 16);
    const size_t base = out.size();
    const size_t keyBase = keys.size();
    out.resize(base + cells.size());
    keys.resize(keyBase + cells.size());
    for (const auto& cell : scratch) {
        const size_t at = counts[cell.first >> 16]++;
        keys[keyBase + at] = cell.first;
        out[base + at] = cell.second;
    }
}

// The rows AppendOnePerRow places a store's formulas at, or 0 when they lie
// too far apart for it.
size_t PlacingRows(TssFormulaStorage& store)
{
    const size_t count = size_t(store.GetCount());
    const size_t rows = size_t(store.GetMaxRow()) + 1;
    return count == 0 || rows > 2 * count ? 0 : rows;
}

// Appends the formulas of a store row by row to `out`, their keys to `keys`
// (the sheet's own, empty on entry), when no row holds more than one and
// most rows down to the last hold one (a column of formulas, however long):
// each is placed at its row in `out` and `keys` themselves, which are then
// closed up, with no list of what the store yielded and no sort. False, and
// nothing appended, for any other store.
bool AppendOnePerRow(TssFormulaStorage& store, TPlaces& keys, TFormulaList& out)
{
    const size_t rows = PlacingRows(store);
    if (rows == 0)
        return false;
    const size_t base = out.size();
    out.resize(base + rows, nullptr);
    keys.resize(rows);
    bool onePerRow = true;
    store.BeginIterate();
    try {
        TssPoint p;
        TssFormula* f = nullptr;
        size_t seen = 0;
        while (store.HasNext(p, f)) {
            // A long list lets the progress window of its calculation answer.
            if ((++seen & 4095) == 0)
                GiveWorkTurn();
            const size_t row = size_t(p.GetRow());
            if (row >= rows || out[base + row]) {
                onePerRow = false;
                break;
            }
            out[base + row] = f;
            keys[row] = RowMajorKey(p);
        }
    } catch (...) {
        store.EndIterate();
        out.resize(base);
        keys.clear();
        throw;
    }
    store.EndIterate();
    if (!onePerRow) {
        out.resize(base);
        keys.clear();
        return false;
    }
    size_t kept = 0;
    for (size_t row = 0; row < rows; ++row) {
        if (TssFormula* f = out[base + row]) {
            out[base + kept] = f;
            keys[kept++] = keys[row];
        }
    }
    out.resize(base + kept);
    keys.resize(kept);
    return true;
}

// The same for any store: what it yields, then sorted.
void AppendSorted(TssFormulaStorage& store, TPlaces& keys, TFormulaList& out)
{
    TPlacedFormulas cells;
    cells.reserve(size_t(store.GetCount()));
    store.BeginIterate();
    try {
        TssPoint p;
        TssFormula* f = nullptr;
        while (store.HasNext(p, f)) {
            if ((cells.size() & 4095) == 4095)
                GiveWorkTurn();
            cells.emplace_back(RowMajorKey(p), f);
        }
    } catch (...) {
        store.EndIterate();
        throw;
    }
    store.EndIterate();
    keys.reserve(cells.size());
    AppendByRowMajorKey(cells, keys, out);
}

} // namespace

bool TssRecalcManager::GatherFullOrder()
{
    TFullOrder& order = m_fullOrder;
    const size_t sheetCount = size_t(m_workbook.GetSheetCount());
    // A workbook whose stores are as recorded yields the same again.
    size_t recorded = 0;
    for (const TPlaces& places : order.places)
        recorded += places.size();
    // Not while a recalculation holds the list (it is then empty).
    const bool listAtHand = order.formulas.size() == recorded;
    bool unchanged = order.sheets.size() == sheetCount && listAtHand;
    size_t room = 0;
    for (size_t i = 0; i < sheetCount; ++i) {
        TssSheet* sheet = m_workbook.GetSheet(int(i));
        TssFormulaStorage& store = sheet->Cells().Formulas();
        unchanged = unchanged && order.sheets[i] == sheet && order.stamps[i] == store.ChangeStamp();
        room += std::max(size_t(store.GetCount()), PlacingRows(store));
    }
    if (unchanged)
        return false;
    // Row by row, so that a chain of formulas down a column finds its
    // precedents already computed instead of evaluating them nested.
    std::vector<TPlaces> places(sheetCount);
    TFormulaList formulas;
    formulas.reserve(room);
    std::vector<TssPointStorage::TChangeStamp> stamps(sheetCount);
    std::vector<TssSheet*> sheets(sheetCount);
    size_t kept = 0;   // the first sheets, as recorded
    for (size_t i = 0; i < sheetCount; ++i) {
        TssSheet* sheet = m_workbook.GetSheet(int(i));
        TssFormulaStorage& store = sheet->Cells().Formulas();
        sheets[i] = sheet;
        stamps[i] = store.ChangeStamp();
        if (listAtHand && kept == i && i < order.sheets.size() && order.sheets[i] == sheet &&
            order.stamps[i] == stamps[i]) {
            // Its part of the list is where the sheets before it, all kept, end.
            const size_t from = formulas.size();
            places[i] = order.places[i];
            formulas.insert(formulas.end(), order.formulas.begin() + std::ptrdiff_t(from),
                            order.formulas.begin() + std::ptrdiff_t(from + places[i].size()));
            ++kept;
            continue;
        }
        if (!AppendOnePerRow(store, places[i], formulas))
            AppendSorted(store, places[i], formulas);
    }
    const bool same = sheets == order.sheets && places == order.places && formulas == order.formulas;
    order.sheets = std::move(sheets);
    order.places = std::move(places);
    order.stamps = std::move(stamps);
    if (same)
        return false;
    order.formulas = std::move(formulas);
    return true;
}

void TssRecalcManager::RecalculatePending(bool rebuild)
{
    if (rebuild)
        m_dependencyManager->Rebuild();
    std::vector<TReference> cells;
    m_pending.BeginIterate();
    TReference ref;
    while (m_pending.Next(ref))
        cells.push_back(ref);
    m_pending.EndIterate();
    if (cells.empty())
        return;
    // Emptied first, so that cells recorded while evaluating are kept; on
    // failure the taken cells go back.
    m_pending.Clear();
    try {
        std::vector<TssFormula*> formulas;
        std::vector<TReference> changed;
        // Each cell holds its own formula; only a range waiting on the cell
        // of its corner could name one twice, so a set is for many cells only.
        std::unordered_set<TssFormula*> taken;
        const bool manyCells = cells.size() > 32;
        for (const TReference& cell : cells) {
            if (TssFormula* f = cell.Sheet->Cells().Formulas().GetItemAt(cell.TopLeft)) {
                const bool fresh = manyCells ? taken.insert(f).second
                                             : std::find(formulas.begin(), formulas.end(), f) == formulas.end();
                if (fresh)
                    formulas.push_back(f);
            } else {
                changed.push_back(cell);
            }
        }
        CollectDependents(cells, formulas);
        RecalcFormulas(formulas, changed);
    } catch (...) {
        for (const TReference& cell : cells)
            m_pending.Add(cell);
        throw;
    }
}

namespace {

struct TReferenceHash {
    size_t operator()(const TReference& ref) const { return ref.Hash(); }
};

} // namespace

void TssRecalcManager::CollectDependents(const std::vector<TReference>& cells, std::vector<TssFormula*>& formulas)
{
    // A set that starts empty and grows with what it meets: every typed input
    // passes here, and a hash set of full size per input (a kilobyte of buckets
    // to clear) cost a typed formula more than compiling it.
    std::unordered_set<TReference, TReferenceHash> visited;
    std::unordered_set<TssFormula*> known(formulas.begin(), formulas.end());
    std::vector<TReference> round;
    for (const TReference& cell : cells)
        if (visited.insert(cell).second)
            round.push_back(cell);
    std::vector<TssFormula*> found;
    while (!round.empty()) {
        m_dependencyManager->GetDependents(round, found, true);
        round.clear();
        for (TssFormula* f : found) {
            if (known.insert(f).second)
                formulas.push_back(f);
            TReference own;
            own.InitCell(f->OriginSheet(), f->OriginPoint());
            if (visited.insert(own).second)
                round.push_back(own);
        }
    }
}

void TssRecalcManager::RecalcFormulas(const std::vector<TssFormula*>& formulas, const std::vector<TReference>& changedCells)
{
    EvaluateList(formulas, false);
    m_workbook.ConditioningManager().UpdateSheetVisibility();
    m_workbook.ConditioningManager().Update(&formulas, &changedCells);
}

void TssRecalcManager::EvaluateList(std::span<TssFormula* const> formulas, bool withProgress)
{
    m_workbook.ClearCaches();
    for (TssFormula* f : formulas)
        f->SetCalcState(ssCalcPending);
    struct TListGuard {
        int& depth;
        explicit TListGuard(int& d) : depth(d) { ++depth; }
        ~TListGuard() { --depth; }
    } guard(m_listDepth);
    // A formula read earlier as a precedent of another is already done. The
    // list holds the very formulas stored at their origins, so each goes to
    // its sheet's evaluation as it is, not looked up again with its result.
    for (TssFormula* f : formulas) {
        if (withProgress)
            if (IssWorkbookEvents* events = m_workbook.Host().Events())
                events->OnProgressStep(m_workbook);
        if (f->CalcState() != ssCalcPending)
            continue;
        const TssPoint& p = f->OriginPoint();
        f->OriginSheet()->EvaluateInto(f, p);
    }
    RefreshCharts();
}

void TssRecalcManager::RefreshCharts()
{
    for (int i = 0; i < m_workbook.GetSheetCount(); ++i)
        for (const ISheetChartPtr& chart : m_workbook.GetSheet(i)->Charts())
            chart->Invalidate();
}

