#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"

#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/model/cells/ssCell.h"

TssValue* TssFormulaEngine::EvaluateFormula(TssFormula& formula)
{
    return TssFormulaEvaluator::EvaluateAtOrigin(formula);
}

void TssFormulaEngine::ParseCellInput(TssSheet& sheet, int col, int row, const QString& text, TssValue*& value,
                                      TssFormula*& formula)
{
    value = nullptr;
    formula = TssCell(&sheet, col, row).ParseInput(text, value);
}
