#pragma once
// The workbook's conditioning manager: after each recalculation it evaluates
// the header conditionings that read what changed (or all of them) and sets
// the hidden-by-condition flags of columns, rows and sheets. Its key table and
// its dependency index are derived from the sheets' conditioning stores and
// made again at the start of each recalculation, or whenever a conditioning
// changed since.

#include "common/containers/CustomDictionary.h"
#include "common/containers/CustomHashSet.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"
#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TssWorkbook;
class TssFormula;
class TssConditioningManager;

// The one comparer of header conditioning keys.
IEqualityComparerPtr<TssHeaderConditioningKey> HeaderConditioningKeyComparer();

using TssHeaderConditioningKeySet = TCustomHashSet<TssHeaderConditioningKey>;
using TssHeaderConditioningRefs = std::vector<TssHeaderConditioning*>;

// Which header conditionings read a cell or range.
class TssHeaderCondDependencyManager {
public:
    explicit TssHeaderCondDependencyManager(TssConditioningManager* manager);
    virtual ~TssHeaderCondDependencyManager();
    TssHeaderCondDependencyManager(const TssHeaderCondDependencyManager&) = delete;
    TssHeaderCondDependencyManager& operator=(const TssHeaderCondDependencyManager&) = delete;

    void Clear();
    // Every conditioning of the manager's key table.
    virtual void Rebuild();
    // A valid conditioning, under every cell and range its formula reads.
    void Add(TssHeaderConditioning* conditioning);
    // Appended to `output` (not emptied; a conditioning may come more than
    // once): those reading the volatile mark, one of the references, or a
    // range holding the top-left cell of one.
    void GetDependents(const std::vector<TReference>& refs, TssHeaderConditioningRefs& output) const;
    int32_t KeyCount() const { return m_dictionary.Count(); }

private:
    TssConditioningManager* m_manager;
    TReferenceListDictionary m_dictionary;
    // The index lists formulas: each leads back to the conditioning holding it.
    std::unordered_map<const TssFormula*, TssHeaderConditioning*> m_owners;
};

class TssConditioningManager {
public:
    explicit TssConditioningManager(TssWorkbook* workbook);
    ~TssConditioningManager();
    TssConditioningManager(const TssConditioningManager&) = delete;
    TssConditioningManager& operator=(const TssConditioningManager&) = delete;

    TssWorkbook* Workbook() const { return m_workbook; }
    TssHeaderCondDependencyManager& Index() { return m_index; }
    void Clear();
    // Key table and index from the stores; a header conditioning that is not
    // valid is left out and logged.
    void Rebuild();
    // Incremental with the recalculated formulas or changed cells (either may
    // be null), full with neither. Only while the workbook's conditionings are active.
    void Update(const std::vector<TssFormula*>* formulas, const std::vector<TReference>* changed);
    void UpdateSheetVisibility();
    bool IsSheetConditioned(TssSheet* sheet) const;
    void GetSheetConditionings(TssSheet* sheet, std::vector<TssSheetConditioning*>& list) const;
    // For every sheet: those holding a sheet conditioning, and the keys of the header conditionings.
    void CollectConditionedTargets(std::unordered_set<TssSheet*>& sheets, TssHeaderConditioningKeySet& columns,
                                   TssHeaderConditioningKeySet& rows) const;

    // The key table, read by the index.
    template <typename F>
    void ForEachKey(F&& visit)
    {
        for (const auto& entry : KeyEntries())
            visit(entry.first, *entry.second);
    }
    // The list of a key, null when absent.
    TssHeaderConditioningRefs* FindKey(const TssHeaderConditioningKey& key) const;

private:
    using TKeyList = std::shared_ptr<TssHeaderConditioningRefs>;
    std::vector<std::pair<TssHeaderConditioningKey, TKeyList>> KeyEntries();
    bool IsActive() const;
    // Rebuilt first when the stores changed since the last rebuild.
    void EnsureCurrent();
    void FullUpdate();
    void IncrementalUpdate(const std::vector<TssFormula*>* formulas, const std::vector<TReference>* changed);
    void SetHeaderFlag(const TssHeaderConditioningKey& key, bool hidden);
    void AfterUpdate();

    TssWorkbook* m_workbook;
    TssHeaderCondDependencyManager m_index;
    TCustomDictionary<TssHeaderConditioningKey, TKeyList> m_keys;
    uint64_t m_builtGeneration = 0;
    bool m_builtActive = false;
};
