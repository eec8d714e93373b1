#pragma once
// The workbook's dependency manager: an index from every cell, range and the
// volatile mark that some formula reads to the formulas that read them.
// Exact keys are found by hashing; range keys by testing each against a quad
// tree of the changed cells. It evaluates nothing.

#include "spreadsheet/model/dependencies/ReferenceListDictionary.h"
#include "spreadsheet/model/workbook/IDependencyManager.h"

#include <cstdint>
#include <memory>
#include <vector>

class TssWorkbook;
class TssCell;
class TssSheet;

class TssDependencyManager : public IDependencyManager {
public:
    // The precedents of a formula: distinct references, the volatile mark last when volatile.
    using TPrecedents = std::vector<TReference> (*)(TssFormula* formula);

    explicit TssDependencyManager(TssWorkbook* workbook);
    ~TssDependencyManager() override;

    // Stand-ins for the formula layer in tests; null restores TssFormula::GetPrecedents.
    static void SetPrecedentsSource(TPrecedents source);

    void Clear() override;
    void GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                       bool clearOutput) override;
    void GetCellDependents(const TssCell& cell, std::vector<TssFormula*>& dependents, bool clearOutput);
    void GetCellDependents(TssSheet* sheet, const TssPoint& p, std::vector<TssFormula*>& dependents,
                           bool clearOutput);
    bool HasSeveralDependents(const TReference& ref) override;
    void RemoveFormula(TssFormula* formula) override;
    void AddFormula(TssFormula* formula) override;
    void Rebuild() override;
    int32_t GetEntryCount() const override { return m_dictionary.Count(); }
    int32_t GetRangeKeyCount() const { return int32_t(m_dictionary.RangeKeys().size()); }
    // The estimate in bytes; `listBytes` receives the formula lists' part.
    int32_t GetMemorySize(int64_t& listBytes) const;

    const TReferenceListDictionary& Dictionary() const { return m_dictionary; }
    // The keys a change of `refs` touches, volatile mark first.
    void GetAffectedKeys(const std::vector<TReference>& refs, std::vector<TReference>& keys) const;

private:
    TssWorkbook* m_workbook;
    TReferenceListDictionary m_dictionary;
};
