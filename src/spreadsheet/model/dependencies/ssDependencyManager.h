#pragma once
// The workbook's dependency manager: an index from every cell, range and the
// volatile mark that some formula reads to the formulas that read them.
// Exact keys are found by hashing; range keys through the bands of rows they
// cover, or, for ranges over many bands, by testing each against a quad tree
// of the changed cells. The single cells and the ranges of a bulk filing (a
// full recalculation's, a million of them in a large book) are kept apart in
// sorted arrays, built far faster than a node each; a single change moves
// the key it touches into the hash. It evaluates nothing.

#include "spreadsheet/model/dependencies/CellDependents.h"
#include "spreadsheet/model/dependencies/RangeDependents.h"
#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"
#include "spreadsheet/model/workbook/IDependencyManager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class TssWorkbook;
class TssCell;
class TssSheet;

class TssDependencyManager : public IDependencyManager {
public:
    explicit TssDependencyManager(TssWorkbook* workbook);
    ~TssDependencyManager() override;

    void Clear() override;
    void GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                       bool clearOutput) override;
    void GetCellDependents(const TssCell& cell, std::vector<TssFormula*>& dependents, bool clearOutput);
    void GetCellDependents(TssSheet* sheet, const TssPoint& p, std::vector<TssFormula*>& dependents,
                           bool clearOutput);
    bool HasSeveralDependents(const TReference& ref) override;
    void RemoveFormula(TssFormula* formula) override;
    void AddFormula(TssFormula* formula) override;
    // Leaves the index AddFormula for each in turn leaves, built in one pass.
    void AddFormulas(std::span<TssFormula* const> formulas) override;
    void Rebuild() override;
    int32_t GetEntryCount() const override { return m_dictionary.Count() + m_cells.Count() + m_ranges.Count(); }
    bool CountsChanges() const override { return true; }
    uint64_t ChangeCount() const override { return m_changes; }
    int32_t GetRangeKeyCount() const { return int32_t(m_dictionary.RangeKeys().size()) + m_ranges.Count(); }
    // Every range key, in the order in which they were added (the order in which queries answer them).
    std::vector<TReference> RangeKeys() const;
    // The estimate in bytes; `listBytes` receives the formula lists' part.
    int32_t GetMemorySize(int64_t& listBytes) const;

    // The hashed keys only: the cells and ranges of a bulk filing are in BulkCells and BulkRanges.
    const TReferenceListDictionary& Dictionary() const { return m_dictionary; }
    const TCellDependents& BulkCells() const { return m_cells; }
    const TRangeDependents& BulkRanges() const { return m_ranges; }
    // The formulas filed under `key`, in their order; false when it is absent.
    bool FindKey(const TReference& key, std::span<TssFormula* const>& formulas) const;
    // The keys a change of `refs` touches, volatile mark first.
    void GetAffectedKeys(const std::vector<TReference>& refs, std::vector<TReference>& keys) const;

private:
    // A range key with its place in the order in which range keys were added,
    // the order in which a query answers them.
    struct TRangeEntry {
        TReference key;
        uint64_t order;
    };
    struct TBandKey {
        const TssSheet* sheet;
        int band;
        bool operator==(const TBandKey&) const = default;
    };
    struct TBandHash {
        size_t operator()(const TBandKey& k) const;
    };
    using TRangeEntries = std::vector<TRangeEntry>;

    void IndexRange(const TReference& key) { IndexRange(key, m_nextOrder++); }
    void IndexRange(const TReference& key, uint64_t order);
    void UnindexRange(const TReference& key);
    // `left`, `top`, `width`, `height`: the box of the changed cells' top-left corners.
    void FindRanges(const std::vector<TReference>& refs, int left, int top, int width, int height,
                    TRangeEntries& found) const;
    // A cell of the bulk filing that a single change touches moves into the
    // hash, its formulas in their order, as filing one by one leaves it.
    void MoveToHash(const TReference& key);
    // The same for a range of the bulk filing, which keeps its order.
    void MoveRangeToHash(const TReference& key);
    template <typename F>
    static void ForEachBand(const TReference& key, F&& visit);

    TssWorkbook* m_workbook;
    TReferenceListDictionary m_dictionary;
    // Never a key the dictionary holds.
    TCellDependents m_cells;
    TRangeDependents m_ranges;
    // Each range key filed under every band of rows it covers on its sheet,
    // so that typing into a cell looks at the ranges near it rather than at
    // every range of the workbook; ranges over too many bands are kept apart.
    std::unordered_map<TBandKey, TRangeEntries, TBandHash> m_bands;
    TRangeEntries m_tallRanges;
    uint64_t m_nextOrder = 0;
    uint64_t m_changes = 0;
    // The precedents of the formula being added or removed, reused from one to the next.
    std::vector<TReference> m_precedents;
    // A recalculation asks for the dependents of one cell after another: the
    // keys and ranges of each query reuse these rather than allocate.
    std::vector<TReference> m_keys;
    mutable TRangeEntries m_found;
    std::vector<TssFormula*> m_moved;
};
