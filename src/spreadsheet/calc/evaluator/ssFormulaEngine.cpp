#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"

#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/model/cells/ssCell.h"

#include <typeinfo>

TssValuePtr TssFormulaEngine::EvaluateFormula(TssFormula& formula)
{
    return TssFormulaEvaluator::EvaluateAtOrigin(formula);
}

bool TssFormulaEngine::EvaluateFormulaInto(TssFormula& formula, TssValue& result)
{
    // The subclass's own word first: comparing the types of two different
    // classes compares their names' text.
    if (!UsesLibraryEvaluation() && typeid(*this) != typeid(TssFormulaEngine))
        return IssWorkbookEngine::EvaluateFormulaInto(formula, result);
    TssFormulaEvaluator::EvaluateAtOriginInto(formula, result);
    return true;
}

TssCellInput TssFormulaEngine::ParseCellInput(TssSheet& sheet, int col, int row, const QString& text)
{
    return TssCell(&sheet, col, row).ParseInput(text);
}
