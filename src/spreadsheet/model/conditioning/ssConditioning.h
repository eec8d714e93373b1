#pragma once
// Conditionings: a formula held by a cell that, while it is true, hides the
// sheet holding it (sheet conditioning) or one whole column or row (header
// conditioning). The cell's conditioning store owns them, one list per cell;
// the workbook's conditioning manager evaluates them after recalculations.
// The formulas have no origin: they are evaluated at their cell, so moving a
// conditioning to another cell only changes the held handle.

#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/references/RefFlags.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssConditioningList.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TssFormula;

class TssConditioning {
public:
    explicit TssConditioning(const TssCell& cell);
    virtual ~TssConditioning();
    TssConditioning(const TssConditioning&) = delete;
    TssConditioning& operator=(const TssConditioning&) = delete;

    virtual char GetKindCode() const = 0;
    // Same class, for `cell`, with a copy of the formula (and of the target).
    std::unique_ptr<TssConditioning> Clone(const TssCell& cell) const;
    virtual QString GetDescription() const = 0;
    virtual QString GetTargetText() const = 0;
    // A cell and a compiled formula.
    virtual bool IsValid() const;
    // The formula at the conditioning's cell: booleans as themselves, texts
    // false, anything else true when comparable with 0 and different from it.
    bool Evaluate() const;
    bool ReferencesArea(const TssRect& band) const;
    void ShiftReferences(const TssRect& band, int count);
    // Rows inserted (count > 0) or removed (count < 0) at the band's top row.
    virtual void UpdateForRows(const TssRect& band, int count);
    // Same class for `cell`, relative references moved by the offsets.
    virtual std::unique_ptr<TssConditioning> CreateOffsetCopy(const TssCell& cell, int colOffset,
                                                               int rowOffset) const;

    // Takes the formula; one anchored on a cell is replaced by a copy without anchor.
    void SetFormula(std::unique_ptr<TssFormula> formula);
    TssFormula* Formula() const { return m_formula.get(); }
    const TssCell& Cell() const { return m_cell; }
    TssSheet* Sheet() const { return m_cell.GetSheet(); }
    // Another cell of the same sheet.
    void MoveToCell(const TssCell& cell);

protected:
    virtual std::unique_ptr<TssConditioning> CreateEmpty(const TssCell& cell) const = 0;
    virtual void CopyTargetFrom(const TssConditioning& /*source*/, int /*colOffset*/, int /*rowOffset*/) {}

private:
    TssCell m_cell;
    std::unique_ptr<TssFormula> m_formula;
};

class TssSheetConditioning : public TssConditioning {
public:
    using TssConditioning::TssConditioning;
    char GetKindCode() const override { return 's'; }
    QString GetDescription() const override;
    QString GetTargetText() const override;

protected:
    std::unique_ptr<TssConditioning> CreateEmpty(const TssCell& cell) const override;
};

// Which header item a header conditioning hides: the sheet of its cell, the
// 1-based column or row, and whether it is a row.
struct TssHeaderConditioningKey {
    TssSheet* Sheet = nullptr;
    int Index = 0;
    bool Row = false;
    bool operator==(const TssHeaderConditioningKey&) const = default;
    uint32_t Hash() const;
};

namespace std {
template <>
struct hash<TssHeaderConditioningKey> {
    size_t operator()(const TssHeaderConditioningKey& key) const noexcept { return key.Hash(); }
};
} // namespace std

// Header conditioning states.
enum : uint8_t { ssCondNotEvaluated = 0, ssCondTrue = 1, ssCondFalse = 2 };

class TssHeaderConditioning : public TssConditioning {
public:
    explicit TssHeaderConditioning(const TssCell& cell);
    ~TssHeaderConditioning() override;
    char GetKindCode() const override { return 'h'; }
    QString GetDescription() const override;
    QString GetTargetText() const override;
    // Exactly one whole column or exactly one whole row besides the base.
    bool IsValid() const override;
    void UpdateForRows(const TssRect& band, int count) override;

    const TssRect& Target() const { return m_target; }
    const TssRefFlags& TargetFlags() const { return m_flags; }
    void SetTarget(const TssRect& target, const TssRefFlags& flags = AbsoluteRefFlags);
    bool TargetsColumn() const { return m_target.IsWholeColumns(); }
    TssHeaderConditioningKey Key() const;
    uint8_t State = ssCondNotEvaluated;

protected:
    std::unique_ptr<TssConditioning> CreateEmpty(const TssCell& cell) const override;
    void CopyTargetFrom(const TssConditioning& source, int colOffset, int rowOffset) override;

private:
    TssRect m_target{};
    TssRefFlags m_flags = AbsoluteRefFlags;
};

// Moves with every change of any conditioning's formula, target or existence
// (in every workbook), so that an index built from the stores knows it is out of date.
uint64_t ConditioningsGeneration();

// The owning list a cell's conditioning store keeps.
class TssConditioningCellList : public TssConditioningList {
public:
    TssConditioningList* CopyFor(TssSheet* destSheet, int col, int row) const override;
    TssConditioningList* OffsetCopyFor(TssSheet* destSheet, int col, int row, int colOffset,
                                       int rowOffset) const override;
    std::vector<std::unique_ptr<TssConditioning>> Items;
};

// The conditionings of a cell's list (none for another kind of list).
const std::vector<std::unique_ptr<TssConditioning>>* ConditioningsOf(const TssConditioningList* list);
// Appends to the cell's list, creating it when absent; returns the added conditioning.
TssConditioning* AddConditioning(const TssCell& cell, std::unique_ptr<TssConditioning> conditioning);
// Calls `visit` (cell point, conditioning) for every conditioning stored on the sheet, in store order.
template <typename F>
void ForEachConditioning(TssSheet& sheet, F&& visit)
{
    std::vector<std::pair<TssPoint, TssConditioning*>> found;
    TssConditioningStorage& store = sheet.Cells().Conditionings();
    store.BeginIterate();
    TssPoint p;
    TssConditioningList* list = nullptr;
    while (store.HasNext(p, list))
        if (const auto* items = ConditioningsOf(list))
            for (const auto& c : *items)
                found.emplace_back(p, c.get());
    store.EndIterate();
    for (const auto& entry : found)
        visit(entry.first, entry.second);
}

// Keeps the conditionings of a sheet with their rows when rows are inserted,
// deleted or repeated. Holds no state; each sheet keeps one.
class TssConditioningRowShift : public IssRowShiftTarget {
public:
    void ShiftRows(TssSheet& changedSheet, const TssRect& band, int delta) override;
    void RowsShifted(TssSheet& changedSheet) override;
};
