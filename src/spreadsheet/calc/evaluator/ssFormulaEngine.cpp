/*
 * Links a workbook to the formula evaluator and the cell parser, writing a result straight into
 * the caller's value when the engine allows it.
 */
#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"

#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/model/cells/ssCell.h"

TssValuePtr TssFormulaEngine::EvaluateFormula(TssFormula& formula)
{
    return TssFormulaEvaluator::EvaluateAtOrigin(formula);
}

namespace {

// Out of the way of the common case, which then keeps no registers of its own.
[[gnu::noinline]] bool EvaluateThroughEvaluateFormula(IssWorkbookEngine& engine, TssFormula& formula,
                                                      TssValue& result)
{
    // The qualified name bypasses virtual dispatch; a plain call would come back to the override
    // below and recurse without end.
    return engine.IssWorkbookEngine::EvaluateFormulaInto(formula, result);
}

} // namespace

bool TssFormulaEngine::EvaluateFormulaInto(TssFormula& formula, TssValue& result)
{
    if (!EvaluatesInPlace())
        return EvaluateThroughEvaluateFormula(*this, formula, result);
    TssFormulaEvaluator::EvaluateAtOriginInto(formula, result);
    return true;
}

TssCellInput TssFormulaEngine::ParseCellInput(TssSheet& sheet, int col, int row, const QString& text)
{
    return TssCell(&sheet, col, row).ParseInput(text);
}
