/*
 * Defines what copying one per-cell store into another means for each kind of item. Every Assign
 * returns early on itself, then gives AssignFrom a function that yields the item to store for a
 * point. Formulas and conditionings are copied through model hooks, custom infos are cloned, style
 * records are shared with a reference added, and the remaining kinds share the bare pointer.
 */
#include "spreadsheet/model/ssCellStores.h"

#include "spreadsheet/model/ModelHooks.h"

namespace {

// Formulas and conditions exist only once their modules are running, and
// those install the hooks; a store can only hold such items afterwards.
void FreeFormula(TssFormula*& formula)
{
    // With no hook installed nothing is freed and the slot is only set to null.
    if (ModelHooks().FreeFormula)
        ModelHooks().FreeFormula(formula);
    formula = nullptr;
}

void FreeConditionings(TssConditioningList*& list)
{
    if (ModelHooks().FreeConditionings)
        ModelHooks().FreeConditionings(list);
    list = nullptr;
}

// Source and destination then point at the same object, and no reference is counted for the second
// holder.
template <typename T>
T* SamePointer(const TssPoint&, T* item)
{
    return item;
}

} // namespace

TssFormulaStorage::TssFormulaStorage(int growthLevel) : TssItemStorage(growthLevel, &FreeFormula) {}

void TssFormulaStorage::Assign(TssFormulaStorage& source, TssSheet* destSheet)
{
    if (&source == this)
        return;
    const auto copy = ModelHooks().CopyFormula;
    // A missing hook matters only when there is something to copy, so an empty source can be
    // assigned before any hook is installed.
    if (!copy && source.GetCount() > 0)
        MissingModelHook("CopyFormula");
    // The copy is made for the destination sheet at the same column and row as in the source.
    AssignFrom(source, [&](const TssPoint& p, TssFormula* formula) {
        return copy(formula, destSheet, p.GetCol(), p.GetRow());
    });
}

void TssStylePtrStorage::Assign(TssStylePtrStorage& source)
{
    if (&source == this)
        return;
    const auto addRef = ModelHooks().AddStyleRecRef;
    if (!addRef && source.GetCount() > 0)
        MissingModelHook("AddStyleRecRef");
    // One reference is added per copied cell, so a record used by five cells gains five.
    AssignFrom(source, [&](const TssPoint&, TssCellStyleRec* rec) {
        addRef(rec);
        return rec;
    });
}

void TssNumberFormatStorage::Assign(TssNumberFormatStorage& source)
{
    if (&source != this)
        AssignFrom(source, SamePointer<TNumberFormat>);
}

void TssConditionalLockStorage::Assign(TssConditionalLockStorage& source)
{
    if (&source != this)
        AssignFrom(source, SamePointer<TssConditionalLock>);
}

void TssCommentStorage::Assign(TssCommentStorage& source)
{
    if (&source != this)
        AssignFrom(source, SamePointer<TssComment>);
}

void TssCustomCellInfoStorage::Assign(TssCustomCellInfoStorage& source)
{
    if (&source == this)
        return;
    // Each entry gets its own clone, so the two stores do not share info objects.
    AssignFrom(source, [](const TssPoint&, TssCustomCellInfo* info) { return info->Clone(true); });
}

TssConditioningStorage::TssConditioningStorage(int growthLevel) : TssItemStorage(growthLevel, &FreeConditionings) {}

void TssConditioningStorage::Assign(TssConditioningStorage& source, TssSheet* destSheet)
{
    if (&source == this)
        return;
    const auto copy = ModelHooks().CopyConditionings;
    if (!copy && source.GetCount() > 0)
        MissingModelHook("CopyConditionings");
    AssignFrom(source, [&](const TssPoint& p, TssConditioningList* list) {
        return copy(list, destSheet, p.GetCol(), p.GetRow());
    });
}
