#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"

#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/model/cells/ssCell.h"

TssValuePtr TssFormulaEngine::EvaluateFormula(TssFormula& formula)
{
    return TssFormulaEvaluator::EvaluateAtOrigin(formula);
}

TssCellInput TssFormulaEngine::ParseCellInput(TssSheet& sheet, int col, int row, const QString& text)
{
    return TssCell(&sheet, col, row).ParseInput(text);
}
