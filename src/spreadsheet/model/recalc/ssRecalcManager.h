#pragma once
// The recalculation of one workbook, which owns it: the cells waiting after
// inputs, the dependency index, the order of a full recalculation kept from
// one to the next while the formulas stay the same, and the evaluation of a
// list of formulas with what follows it (conditionings, stale charts). The
// workbook says when; this says what is computed and in which order.

#include "common/containers/BulkMemory.h"
#include "spreadsheet/model/references/ReferenceHashSet.h"
#include "spreadsheet/model/storage/ssPointStorage.h"
#include "spreadsheet/model/workbook/IDependencyManager.h"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class TssWorkbook;
class TssSheet;
class TssFormula;
struct TssRect;

// Recalculation of TssWorkbook::Unlock and TssWorkbook::Recalculate.
enum class TssRecalcMode : uint8_t { None = 0, Full = 1, Pending = 2 };

class TssRecalcManager {
public:
    explicit TssRecalcManager(TssWorkbook& workbook);
    TssRecalcManager(const TssRecalcManager&) = delete;
    TssRecalcManager& operator=(const TssRecalcManager&) = delete;

    IDependencyManager& DependencyManager() { return *m_dependencyManager; }
    // Null gives the manager that keeps no index.
    void SetDependencyManager(IDependencyManagerPtr manager);

    void AddPendingCell(TssSheet* sheet, const TssPoint& p);
    // Rows of `sheet` moved by `delta` at `band` (its columns only): the
    // waiting cells follow their content; those of deleted rows leave.
    void ShiftPendingRows(const TssSheet* sheet, const TssRect& band, int delta);
    // The waiting cells of a sheet that leaves the workbook.
    void DropPendingOn(const TssSheet* sheet);
    const TReferenceHashSet& PendingRefs() const { return m_pending; }

    // Nothing while the workbook is locked.
    void Recalculate(TssRecalcMode mode, bool rebuild);
    void RecalculatePending(bool rebuild);
    // The transitive dependents of `cells`, added to `formulas` (kept in first-found order).
    void CollectDependents(const std::vector<TReference>& cells, std::vector<TssFormula*>& formulas);
    void RecalcFormulas(const std::vector<TssFormula*>& formulas, const std::vector<TReference>& changedCells);
    bool IsRecalculatingAll() const { return m_recalculatingAll; }
    // True while a recalculation evaluates its list of formulas: the caches
    // were emptied when it began and every range it reads is final, so they
    // hold for the whole list.
    bool IsEvaluatingList() const { return m_listDepth > 0; }
    // Each chart's values may have changed.
    void RefreshCharts();

    // Whatever the precedents of a formula resolve through (sheets and their
    // names, the index itself) changed: the next full recalculation rebuilds.
    void InvalidateFullIndex() { m_fullOrder.indexBuilt = false; }
    // The sheets go (the workbook is cleared or freed): the index is emptied
    // first, as freeing a formula takes it out of the index, which reads its
    // sheet's names; `keepPending` false empties the waiting set too.
    void ClearIndex(bool keepPending);
    // What a full recalculation recorded of the sheets, which are about to go.
    void ForgetFullOrder() { m_fullOrder = TFullOrder{}; }
    // The order of the last full recalculation: row by row, sheet after sheet.
    std::span<TssFormula* const> FullOrder() const { return m_fullOrder.formulas; }

private:
    void RecalculateAll();
    // Keeps the waiting references `keep` answers true for, as it leaves them.
    void RewritePending(const std::function<bool(TReference&)>& keep);
    // Fills m_fullOrder.formulas row by row, sheet after sheet; false when
    // the formulas stored are exactly those met the last time, at the same
    // places (the list is then kept as it was).
    bool GatherFullOrder();
    // Whether the dependency index is still what the last full
    // recalculation built from the formulas it met.
    bool FullIndexCurrent() const;
    void EvaluateList(std::span<TssFormula* const> formulas, bool withProgress);

    TssWorkbook& m_workbook;
    IDependencyManagerPtr m_dependencyManager;
    TReferenceHashSet m_pending;
    int m_listDepth = 0;
    bool m_recalculatingAll = false;
    // What the last full recalculation met and built. A full recalculation
    // of an unchanged workbook then neither orders its formulas again nor
    // rebuilds the index from them.
    struct TFullOrder {
        // Per sheet, the packed row and column of its formulas row by row:
        // those of `formulas`, one sheet after the other. The order is its
        // own record, with no copy of what the storage yielded.
        std::vector<TssSheet*> sheets;
        std::vector<HxBulkMemory::TBulkVector<uint32_t>> places;
        // Per sheet, its storage's stamp when that was recorded.
        std::vector<TssPointStorage::TChangeStamp> stamps;
        HxBulkMemory::TBulkVector<TssFormula*> formulas;
        bool indexBuilt = false;
        // A formula reading a defined name: names change by paths the
        // index does not see, so such a workbook is rebuilt every time.
        bool readsNames = false;
        uint64_t indexChanges = 0;
    } m_fullOrder;
};
