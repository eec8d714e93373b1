/*
 * Evaluates, prints and shifts formulas written relative to an anchor cell. For a given cell,
 * GetOffset measures the distance from the anchor, and the evaluator or the printer receives it
 * along with the formula. ShiftRows in the base class sets the order of a row change and leaves
 * the formula work to the overrides of ReferencesArea, ShiftReferences and MoveRelativeRows.
 * TssHyperlink supplies these for one owned formula, which must be set before it is renamed,
 * evaluated or printed.
 */
#include "spreadsheet/model/objects/ssBasedObject.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

const QString kBasedObjectModule = QStringLiteral("Spreadsheet/UssBasedObject");

const TssCell& CheckedAnchor(const TssCell& cell)
{
    HX_ASSERT(cell.GetSheet() != nullptr, kBasedObjectModule, __LINE__);
    return cell;
}

} // namespace

TssBasedObject::TssBasedObject(const TssCell& anchor) : m_anchor(CheckedAnchor(anchor)) {}

// The derived class passes its own sizeof, since sizeof taken here would count only the base part.
int64_t TssBasedObject::BaseMemorySize(size_t instanceSize) const
{
    return InstanceMemorySize(instanceSize) + InstanceMemorySize(sizeof(TssCell));
}

// From an anchor at B2, cell D5 gives colOffset 2 and rowOffset 3; a cell above or left of the
// anchor gives negative offsets.
void TssBasedObject::GetOffset(const TssCell& cell, int& colOffset, int& rowOffset) const
{
    colOffset = cell.GetCol() - m_anchor.GetCol();
    rowOffset = cell.GetRow() - m_anchor.GetRow();
}

TssValuePtr TssBasedObject::EvaluateFormula(const TssCell& cell, TssFormula* formula, bool keepReference) const
{
    HX_ASSERT(formula != nullptr, kBasedObjectModule, __LINE__);
    int dc = 0;
    int dr = 0;
    GetOffset(cell, dc, dr);
    // The evaluator takes the row offset before the column offset, the reverse of GetOffset.
    return TssFormulaEvaluator::Evaluate(*formula, &cell, keepReference, dr, dc);
}

QString TssBasedObject::FormulaToText(const TssCell& cell, const TssFormula* formula) const
{
    const TssWorkbook* workbook = Workbook();
    return FormulaToTextWith(cell, formula, workbook->GetFormulaLanguage(), workbook->FormatSettings());
}

QString TssBasedObject::FormulaToTextWith(const TssCell& cell, const TssFormula* formula, TssFnctLanguage language,
                                          const TFormatSettings& settings) const
{
    HX_ASSERT(formula != nullptr, kBasedObjectModule, __LINE__);
    int dc = 0;
    int dr = 0;
    GetOffset(cell, dc, dr);
    return formula->ToText(settings, language, nullptr, cell.GetSheet(), dr, dc, false);
}

void TssBasedObject::ShiftRows(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area)
{
    const int col = m_anchor.GetCol();
    const int row = m_anchor.GetRow();
    // An anchor in deleted rows has no place left. The object is anchored
    // again on the first row below them before anything shifts, so that the
    // cells of its block that survive keep reading what they read; the
    // anchor then lands on the band's top row with them.
    const bool anchorDeleted = rowCount < 0 && m_anchor.GetSheet() == changedSheet && col >= area.GetLeft() &&
                               col <= area.GetRight() && row >= area.GetTop() && row < area.GetTop() - rowCount;
    // With area top 10, rowCount -3 and the anchor on row 11, rows 10 to 12 go and the formula
    // moves by 10 + 3 - 11 = 2, as if anchored on row 13.
    if (anchorDeleted)
        MoveRelativeRows(area.GetTop() - rowCount - row);
    if (ReferencesArea(sheet, changedSheet, area))
        ShiftReferences(sheet, changedSheet, rowCount, area);
    if (anchorDeleted)
        m_anchor = TssCell(changedSheet, col, area.GetTop());
    // A deleted anchor is already placed; going on would use the old row and could put it at 11 -
    // 3 = 8 instead of 10.
    if (anchorDeleted || m_anchor.GetSheet() != changedSheet)
        return;
    const int lastRow = changedSheet->GetLastDataRow();
    // The area's bottom is not looked at. Inserting 2 rows at top 5 takes an anchor from row 7 to
    // 9, while one below the last data row stays.
    if (col >= area.GetLeft() && col <= area.GetRight() && row >= area.GetTop() && row <= lastRow)
        m_anchor = TssCell(changedSheet, col, row + rowCount);
}

// The caller must take ownership of the returned pointer and ask IsCompiled for the outcome.
TssFormula* TssBasedObject::CompileFormula(const QString& text, const TFormatSettings& settings,
                                           TssFnctLanguage language) const
{
    auto* formula = new TssFormula(Workbook());
    formula->Parse(text, settings, language);
    return formula;
}

// Hyperlinks -----------------------------------------------------------------

TssHyperlink::TssHyperlink(const TssCell& anchor) : TssBasedObject(anchor) {}
// Defined here because the header only forward-declares TssFormula, and unique_ptr needs the
// complete type to delete it.
TssHyperlink::~TssHyperlink() = default;

std::unique_ptr<TssHyperlink> TssHyperlink::CreateCopy(const TssHyperlink& source, const TssCell& cell)
{
    auto copy = std::make_unique<TssHyperlink>(cell);
    if (source.m_formula)
        copy->m_formula.reset(source.m_formula->CreateCopy(cell.GetWorkbook(), nullptr));
    return copy;
}

TssFormula& TssHyperlink::RequiredFormula() const
{
    HX_ASSERT(m_formula != nullptr, kBasedObjectModule, __LINE__);
    return *m_formula;
}

bool TssHyperlink::ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const
{
    return RequiredFormula().ReferencesArea(sheet, changedSheet, area);
}

bool TssHyperlink::ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area)
{
    return RequiredFormula().ShiftReferences(sheet, changedSheet, rowCount, area);
}

int64_t TssHyperlink::GetMemorySize() const
{
    return BaseMemorySize(sizeof(*this)) + (m_formula ? m_formula->GetMemorySize() : 0);
}

void TssHyperlink::RenameSheet(const QString& oldName, const QString& newName)
{
    RequiredFormula().RenameSheet(oldName, newName);
}

// Takes ownership and frees the formula held before; null leaves the hyperlink without one.
void TssHyperlink::SetFormula(TssFormula* formula) { m_formula.reset(formula); }

void TssHyperlink::MoveRelativeRows(int rowOffset)
{
    if (m_formula)
        m_formula->OffsetReferences(nullptr, 0, rowOffset);
}

bool TssHyperlink::SetFormulaText(const QString& text, const TFormatSettings& settings, TssFnctLanguage language)
{
    m_formula.reset(CompileFormula(text, settings, language));
    return m_formula->IsCompiled();
}

TssValuePtr TssHyperlink::Evaluate(const TssCell& cell) const { return EvaluateFormula(cell, m_formula.get(), false); }

QString TssHyperlink::ToText(const TssCell& cell) const { return FormulaToText(cell, m_formula.get()); }
