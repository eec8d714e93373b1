/*
 * Keeps conditions attached to cells: each has a formula, evaluated for its cell, and a target
 * that is the sheet or one whole column or row. Copies start from the subclass's CreateEmpty, then
 * take the formula and, through CopyTargetFrom, the target. When rows move, ShiftRows adjusts
 * formulas and targets, and RowsShifted brings the remembered cells in line with the lists' new
 * places. Changes to a conditioning bump a process-wide generation number, by which readers can
 * tell that what they derived earlier is out of date.
 */
#include "spreadsheet/model/conditioning/ssConditioning.h"

#include "common/base/HxException.h"
#include "common/containers/Hashing.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/values/ssValue.h"

#include <algorithm>
#include <atomic>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssConditioning");

const TLanguageStrings SheetText{u"Feuille", u"Sheet"};
const TLanguageStrings ColumnText{u"Colonne", u"Column"};
const TLanguageStrings LineText{u"Ligne", u"Line"};

// Starts at 1, so a reader whose saved number begins at 0 sees a change on its first look.
std::atomic<uint64_t> gGeneration{1};

// Relaxed order keeps the count itself exact across threads but publishes no other data; the
// number says that something changed, not that it can be read without locking.
void Touch() { gGeneration.fetch_add(1, std::memory_order_relaxed); }

// C:C passes and C:D does not.
bool IsOneColumn(const TssRect& r) { return r.IsWholeColumns() && r.GetLeft() == r.GetRight() && r.GetLeft() >= 1; }
bool IsOneRow(const TssRect& r) { return r.IsWholeRows() && r.GetTop() == r.GetBottom() && r.GetTop() >= 1; }

} // namespace

uint64_t ConditioningsGeneration() { return gGeneration.load(std::memory_order_relaxed); }

// TssConditioning ------------------------------------------------------------

TssConditioning::TssConditioning(const TssCell& cell) : m_cell(cell) { Touch(); }

// Removal counts as a change too, so pointers gathered under an older generation can be recognised
// as stale.
TssConditioning::~TssConditioning() { Touch(); }

std::unique_ptr<TssConditioning> TssConditioning::Clone(const TssCell& cell) const
{
    std::unique_ptr<TssConditioning> copy = CreateEmpty(cell);
    // The copy may belong to another workbook (a copied sheet).
    if (m_formula)
        copy->m_formula.reset(m_formula->CreateCopy(cell.GetWorkbook(), nullptr));
    // Zero offsets take the target over unmoved.
    copy->CopyTargetFrom(*this, 0, 0);
    return copy;
}

bool TssConditioning::IsValid() const
{
    return m_cell.GetSheet() != nullptr && m_formula != nullptr && m_formula->IsCompiled();
}

bool TssConditioning::Evaluate() const
{
    HX_ASSERT(IsValid(), kModule, __LINE__);
    // The conditioning's own cell is passed in as the place of evaluation; a null result counts as
    // false.
    TssValuePtr result = TssFormulaEvaluator::Evaluate(*m_formula, &m_cell, false, 0, 0);
    return result && ExpressionIsTrue(*result);
}

bool TssConditioning::ReferencesArea(const TssRect& band) const
{
    HX_ASSERT(IsValid(), kModule, __LINE__);
    return m_formula->ReferencesArea(Sheet(), Sheet(), band);
}

void TssConditioning::ShiftReferences(const TssRect& band, int count)
{
    HX_ASSERT(IsValid(), kModule, __LINE__);
    m_formula->ShiftReferences(Sheet(), Sheet(), count, band);
    Touch();
}

void TssConditioning::UpdateForRows(const TssRect& band, int count)
{
    // A conditioning without a usable formula has no references to follow.
    if (IsValid() && ReferencesArea(band))
        ShiftReferences(band, count);
}

std::unique_ptr<TssConditioning> TssConditioning::CreateOffsetCopy(const TssCell& cell, int colOffset,
                                                                   int rowOffset) const
{
    std::unique_ptr<TssConditioning> copy = CreateEmpty(cell);
    if (m_formula) {
        // The copy is made for the destination cell's workbook, and only the copy's references are
        // moved; the source formula stays as it is.
        copy->m_formula.reset(m_formula->CreateCopy(cell.GetWorkbook(), nullptr));
        copy->m_formula->OffsetReferences(Sheet(), colOffset, rowOffset);
    }
    copy->CopyTargetFrom(*this, colOffset, rowOffset);
    return copy;
}

void TssConditioning::SetFormula(std::unique_ptr<TssFormula> formula)
{
    // A formula that has an origin is replaced by a copy made without one, as Evaluate supplies
    // the cell itself. The copy is finished before reset frees the original.
    if (formula && formula->HasOrigin())
        formula.reset(formula->CreateCopy(nullptr, nullptr));
    m_formula = std::move(formula);
    Touch();
}

void TssConditioning::MoveToCell(const TssCell& cell)
{
    // A move stays within one sheet; reaching another sheet takes Clone or CreateOffsetCopy.
    HX_ASSERT(cell.GetSheet() == m_cell.GetSheet(), kModule, __LINE__);
    m_cell = cell;
    Touch();
}

// TssSheetConditioning -------------------------------------------------------

QString TssSheetConditioning::GetDescription() const { return LangText(SheetText); }

QString TssSheetConditioning::GetTargetText() const { return Sheet() ? Sheet()->Name() : QString(); }

std::unique_ptr<TssConditioning> TssSheetConditioning::CreateEmpty(const TssCell& cell) const
{
    return std::make_unique<TssSheetConditioning>(cell);
}

// TssHeaderConditioning ------------------------------------------------------

uint32_t TssHeaderConditioningKey::Hash() const
{
    // The shift drops low pointer bits, which alignment leaves at zero. Index and direction are
    // then added: column 5 adds 20 + 0 + 1 = 21 and row 5 adds 20 + 1 + 1 = 22, so the two differ
    // on the same sheet.
    return HashInt32(uint32_t(reinterpret_cast<uintptr_t>(Sheet) >> 3)) + uint32_t(Index) * 4u + (Row ? 1u : 0u) +
           1u;
}

TssHeaderConditioning::TssHeaderConditioning(const TssCell& cell) : TssConditioning(cell) {}

TssHeaderConditioning::~TssHeaderConditioning() = default;

QString TssHeaderConditioning::GetDescription() const
{
    return LangText(TargetsColumn() ? ColumnText : LineText);
}

QString TssHeaderConditioning::GetTargetText() const { return RangeRefToStr(m_target, m_flags); }

bool TssHeaderConditioning::IsValid() const
{
    // A usable formula is not enough: the target must also be exactly one whole column or one
    // whole row.
    return TssConditioning::IsValid() && (IsOneColumn(m_target) || IsOneRow(m_target));
}

void TssHeaderConditioning::SetTarget(const TssRect& target, const TssRefFlags& flags)
{
    m_target = target;
    m_flags = flags;
    Touch();
}

TssHeaderConditioningKey TssHeaderConditioning::Key() const
{
    // A target that is not a column is read as a row: row 7 gives index 7 with Row true.
    const bool column = TargetsColumn();
    return TssHeaderConditioningKey{Sheet(), column ? m_target.GetLeft() : m_target.GetTop(), !column};
}

void TssHeaderConditioning::UpdateForRows(const TssRect& band, int count)
{
    // The formula's references follow first; the target is then moved even when there is no usable
    // formula. Column targets are unaffected by row moves.
    TssConditioning::UpdateForRows(band, count);
    if (!IsOneRow(m_target) || count == 0)
        return;
    const int row = m_target.GetTop();
    if (row < band.GetTop())
        return;
    // Two rows inserted at row 5 take a target on row 7 to row 9.
    int moved = row + count;
    if (count < 0) {
        // A target among the removed rows lands on the first row after them,
        // which took the removed rows' place.
        const int removedBottom = band.GetTop() - count - 1;
        // With three rows removed from row 5, removedBottom is 5 + 3 - 1 = 7: a target on row 6
        // lands on 5, while one on row 9 moves to 6.
        if (row <= removedBottom)
            moved = band.GetTop();
    }
    // A target pushed past the last row stays on the last row and is not lost.
    moved = std::clamp(moved, 1, ssMaxRow);
    m_target.SetTop(moved);
    m_target.SetBottom(moved);
    Touch();
}

std::unique_ptr<TssConditioning> TssHeaderConditioning::CreateEmpty(const TssCell& cell) const
{
    return std::make_unique<TssHeaderConditioning>(cell);
}

void TssHeaderConditioning::CopyTargetFrom(const TssConditioning& source, int colOffset, int rowOffset)
{
    // A source of another kind has no header target to take, so this one's target stays unchanged.
    const auto* header = dynamic_cast<const TssHeaderConditioning*>(&source);
    if (!header)
        return;
    TssRect target = header->m_target;
    const TssRefFlags& flags = header->m_flags;
    // A set Col1 flag pins the column. Otherwise column 3 with offset 2 becomes 5, while offset -3
    // gives 0, which is off the sheet and clears the target instead of clamping it. Rows follow
    // the same rule with Row1.
    if (IsOneColumn(target) && !flags.Col1 && colOffset != 0) {
        const int col = target.GetLeft() + colOffset;
        if (col >= 1 && col <= ssMaxCol) {
            target.SetLeft(col);
            target.SetRight(col);
        } else {
            target.Clear();
        }
    } else if (IsOneRow(target) && !flags.Row1 && rowOffset != 0) {
        const int row = target.GetTop() + rowOffset;
        if (row >= 1 && row <= ssMaxRow) {
            target.SetTop(row);
            target.SetBottom(row);
        } else {
            target.Clear();
        }
    }
    // Goes through SetTarget so that the generation moves along with the target.
    SetTarget(target, flags);
}

// Cell lists -----------------------------------------------------------------

TssConditioningList* TssConditioningCellList::CopyFor(TssSheet* destSheet, int col, int row) const
{
    // Held by unique_ptr while it is filled, so a failing Clone frees the partial list; release
    // then hands ownership to the caller.
    auto copy = std::make_unique<TssConditioningCellList>();
    const TssCell cell(destSheet, col, row);
    copy->Items.reserve(Items.size());
    for (const auto& c : Items)
        copy->Items.push_back(c->Clone(cell));
    return copy.release();
}

TssConditioningList* TssConditioningCellList::OffsetCopyFor(TssSheet* destSheet, int col, int row, int colOffset,
                                                            int rowOffset) const
{
    auto copy = std::make_unique<TssConditioningCellList>();
    const TssCell cell(destSheet, col, row);
    copy->Items.reserve(Items.size());
    for (const auto& c : Items)
        copy->Items.push_back(c->CreateOffsetCopy(cell, colOffset, rowOffset));
    return copy.release();
}

const std::vector<std::unique_ptr<TssConditioning>>* ConditioningsOf(const TssConditioningList* list)
{
    // A null list and a list of another kind both answer null.
    const auto* own = dynamic_cast<const TssConditioningCellList*>(list);
    return own ? &own->Items : nullptr;
}

TssConditioning* AddConditioning(const TssCell& cell, std::unique_ptr<TssConditioning> conditioning)
{
    // The conditioning must already belong to the cell's sheet, since MoveToCell does not cross
    // sheets.
    HX_ASSERT(conditioning && conditioning->Sheet() == cell.GetSheet(), kModule, __LINE__);
    auto* list = dynamic_cast<TssConditioningCellList*>(cell.GetConditionings());
    if (!list) {
        // Another kind of list is replaced: the store keeps one list per cell.
        list = new TssConditioningCellList;
        cell.GetSheet()->Cells().Conditionings().SetItemAt(cell.GetPoint(), list);
    }
    conditioning->MoveToCell(cell);
    list->Items.push_back(std::move(conditioning));
    // The list keeps ownership. The pointer stays good when Items grows, because the vector moves
    // the owners and not the conditionings.
    return list->Items.back().get();
}

// Row moves ------------------------------------------------------------------

void TssConditioningRowShift::ShiftRows(TssSheet& changedSheet, const TssRect& band, int delta)
{
    // Only conditionings held on the changed sheet are visited.
    ForEachConditioning(changedSheet, [&](const TssPoint&, TssConditioning* c) { c->UpdateForRows(band, delta); });
}

void TssConditioningRowShift::RowsShifted(TssSheet& changedSheet)
{
    // The lists moved with their cells; each conditioning learns where it is now.
    ForEachConditioning(changedSheet, [&](const TssPoint& p, TssConditioning* c) {
        // Comparing first keeps conditionings that did not move from bumping the generation.
        if (c->Cell().GetPoint() != p)
            c->MoveToCell(TssCell(&changedSheet, p.GetCol(), p.GetRow()));
    });
}
