#include "spreadsheet/model/storage/ssCellStores.h"

#include "common/progress/WorkTurns.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/storage/ssConditioningList.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

namespace {

void FreeFormula(TssFormula*& formula)
{
    DisposeFormula(formula);
    formula = nullptr;
}

template <typename T>
T* SamePointer(const TssPoint&, T* item)
{
    return item;
}

// A store of millions of entries copied (a multi-tab group's item made at
// load) lets the progress window of the load answer as it goes: `copy`,
// with a turn given every 256 entries.
template <typename FCopy>
auto WithTurns(FCopy copy)
{
    return [copy, copied = 0u](const TssPoint& p, auto* item) mutable {
        if ((++copied & 255u) == 0)
            GiveWorkTurn();
        return copy(p, item);
    };
}

} // namespace

TssFormulaStorage::TssFormulaStorage(int growthLevel) : TssItemStorage(growthLevel, &FreeFormula)
{
    // Ranges of plain values, what sums and look-ups mostly read, are then
    // read without looking for a formula in each cell.
    CountEntriesByColumn();
}

void TssFormulaStorage::Assign(TssFormulaStorage& source, TssSheet* destSheet)
{
    if (&source == this)
        return;
    // A sheet of a million formulas copied (a multi-tab group's item made
    // at load) lets the progress window of the load answer as it goes.
    AssignFrom(source, [&](const TssPoint& p, TssFormula* formula) {
        GiveWorkTurn();
        return CopyFormulaToCell(*formula, destSheet, p.GetCol(), p.GetRow());
    });
}

void TssStylePtrStorage::Assign(TssStylePtrStorage& source)
{
    if (&source == this)
        return;
    AssignFrom(source, WithTurns([](const TssPoint&, TssCellStyleRec* rec) {
        AddStyleRecRef(rec);
        return rec;
    }));
}

void TssNumberFormatStorage::Assign(TssNumberFormatStorage& source)
{
    if (&source != this)
        AssignFrom(source, WithTurns(SamePointer<TNumberFormat>));
}

void TssConditionalLockStorage::Assign(TssConditionalLockStorage& source)
{
    if (&source != this)
        AssignFrom(source, WithTurns(SamePointer<TssConditionalLock>));
}

void TssCommentStorage::Assign(TssCommentStorage& source)
{
    if (&source != this)
        AssignFrom(source, WithTurns(SamePointer<TssComment>));
}

void TssCustomCellInfoStorage::Assign(TssCustomCellInfoStorage& source)
{
    if (&source == this)
        return;
    AssignFrom(source, WithTurns([](const TssPoint&, TssCustomCellInfo* info) { return info->Clone(true); }));
}

TssConditioningStorage::TssConditioningStorage(int growthLevel)
    : TssItemStorage(growthLevel, &DeleteStoredItem<TssConditioningList>)
{
}

void TssConditioningStorage::Assign(TssConditioningStorage& source, TssSheet* destSheet)
{
    if (&source == this)
        return;
    AssignFrom(source, [&](const TssPoint& p, TssConditioningList* list) {
        return list->CopyFor(destSheet, p.GetCol(), p.GetRow());
    });
}
