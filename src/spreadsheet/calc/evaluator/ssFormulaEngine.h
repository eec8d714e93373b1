#pragma once
// The engine of every workbook that is not given another: cell input goes
// through the cell's parser (a formula is compiled), a formula's result
// through the evaluator.

#include "spreadsheet/model/workbook/IssWorkbookEngine.h"

class TssFormulaEngine : public IssWorkbookEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula& formula) override;
    TssCellInput ParseCellInput(TssSheet& sheet, int col, int row, const QString& text) override;
};
