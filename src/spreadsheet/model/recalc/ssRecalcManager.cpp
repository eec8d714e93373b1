#include "spreadsheet/model/recalc/ssRecalcManager.h"

#include "common/containers/BulkMemory.h"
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
        std::vector<TssFormula*> formulas = std::move(m_fullOrder.formulas);
        m_fullOrder.formulas.clear();
        // An index still as built from these very formulas is what building
        // it again would give.
        const bool rebuild = !(sameFormulas && FullIndexCurrent());
        if (rebuild) {
            InvalidateFullIndex();
            m_dependencyManager->Clear();
        }
        m_workbook.Host().OnProgressStart(m_workbook, int(formulas.size()));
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
        m_workbook.Host().OnRecalculated(m_workbook);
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

// Appends the formulas of `cells` to `out` by key (keys are distinct: one
// per cell): as they come when already in order, else in two passes of 16
// bits, the second writing straight into `out`.
void AppendByRowMajorKey(const std::vector<std::pair<uint32_t, TssFormula*>>& cells,
                         std::vector<std::pair<uint32_t, TssFormula*>>& scratch, std::vector<TssFormula*>& out)
{
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(cells.begin(), cells.end(), byKey)) {
        for (const auto& cell : cells)
            out.push_back(cell.second);
        return;
    }
    if (cells.size() < 256) {
        scratch.assign(cells.begin(), cells.end());
        std::sort(scratch.begin(), scratch.end(), byKey);
        for (const auto& cell : scratch)
            out.push_back(cell.second);
        return;
    }
    scratch.reserve(cells.size());
    HxBulkMemory::AdviseHugePages(scratch);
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
    out.resize(base + cells.size());
    for (const auto& cell : scratch)
        out[base + counts[cell.first >> 16]++] = cell.second;
}

} // namespace

bool TssRecalcManager::GatherFullOrder()
{
    TFullOrder& order = m_fullOrder;
    const size_t sheetCount = size_t(m_workbook.GetSheetCount());
    bool changed = order.sheets.size() != sheetCount;
    order.sheets.resize(sheetCount);
    order.stored.resize(sheetCount);
    order.stamps.resize(sheetCount);
    size_t total = 0;
    for (size_t i = 0; i < sheetCount; ++i) {
        TssSheet* sheet = m_workbook.GetSheet(int(i));
        TssFormulaStorage& store = sheet->Cells().Formulas();
        std::vector<std::pair<uint32_t, TssFormula*>>& seen = order.stored[i];
        // A storage not changed since it was recorded yields the same again.
        if (order.sheets[i] == sheet && order.stamps[i] == store.ChangeStamp()) {
            total += seen.size();
            continue;
        }
        // Compared as the storage yields them; from the first difference on, recorded anew.
        bool same = order.sheets[i] == sheet && seen.size() == size_t(store.GetCount());
        if (!same) {
            seen.clear();
            seen.reserve(size_t(store.GetCount()));
            HxBulkMemory::AdviseHugePages(seen);
        }
        order.sheets[i] = sheet;
        size_t k = 0;
        store.BeginIterate();
        try {
            TssPoint p;
            TssFormula* f = nullptr;
            while (store.HasNext(p, f)) {
                const uint32_t key = RowMajorKey(p);
                if (same) {
                    if (k < seen.size() && seen[k].first == key && seen[k].second == f) {
                        ++k;
                        continue;
                    }
                    same = false;
                    seen.resize(k);
                }
                seen.emplace_back(key, f);
            }
        } catch (...) {
            store.EndIterate();
            order.sheets.clear();
            order.stored.clear();
            order.stamps.clear();
            throw;
        }
        store.EndIterate();
        if (same && k != seen.size()) {
            same = false;
            seen.resize(k);
        }
        order.stamps[i] = store.ChangeStamp();
        changed = changed || !same;
        total += seen.size();
    }
    if (!changed && order.formulas.size() == total)
        return false;
    // Row by row, so that a chain of formulas down a column finds its
    // precedents already computed instead of evaluating them nested.
    order.formulas.clear();
    order.formulas.reserve(total);
    HxBulkMemory::AdviseHugePages(order.formulas);
    std::vector<std::pair<uint32_t, TssFormula*>> scratch;
    for (const auto& seen : order.stored)
        AppendByRowMajorKey(seen, scratch, order.formulas);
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

void TssRecalcManager::EvaluateList(const std::vector<TssFormula*>& formulas, bool withProgress)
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
            m_workbook.Host().OnProgressStep(m_workbook);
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

