#pragma once
// The workbook's access to its dependency manager: the index from the cells,
// ranges and volatile mark that formulas read to the formulas that read them.
// The manager evaluates nothing; the workbook recalculates what it answers.

#include "spreadsheet/model/references/Reference.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TssFormula;

class IDependencyManager {
public:
    virtual ~IDependencyManager() = default;

    virtual void Clear() = 0;
    // The formulas that read any of `refs`, appended to `dependents` (emptied first when asked).
    virtual void GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                               bool clearOutput) = 0;
    virtual bool HasSeveralDependents(const TReference& ref) = 0;
    // Both accept null.
    virtual void RemoveFormula(TssFormula* formula) = 0;
    virtual void AddFormula(TssFormula* formula) = 0;
    // The same for each of `formulas` in turn (a manager may file them all at once).
    virtual void AddFormulas(std::span<TssFormula* const> formulas)
    {
        for (TssFormula* formula : formulas)
            AddFormula(formula);
    }
    virtual void Rebuild() = 0;
    virtual int32_t GetEntryCount() const = 0;
    // A count that moves with every change made to the index (clearing, adding,
    // removing), so that whoever built it can tell it is still as built. A
    // manager that keeps none answers false, and is rebuilt every time.
    virtual bool CountsChanges() const { return false; }
    virtual uint64_t ChangeCount() const { return 0; }
};

using IDependencyManagerPtr = std::shared_ptr<IDependencyManager>;

// Stands in until the workbook is given its manager: knows no dependents.
class TssNullDependencyManager : public IDependencyManager {
public:
    void Clear() override {}
    void GetDependents(const std::vector<TReference>&, std::vector<TssFormula*>& dependents, bool clearOutput) override
    {
        if (clearOutput)
            dependents.clear();
    }
    bool HasSeveralDependents(const TReference&) override { return false; }
    void RemoveFormula(TssFormula*) override {}
    void AddFormula(TssFormula*) override {}
    void Rebuild() override {}
    int32_t GetEntryCount() const override { return 0; }
};
