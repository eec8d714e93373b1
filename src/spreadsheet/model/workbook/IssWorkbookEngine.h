#pragma once
// What a workbook asks of the formula engine that runs its cells: typed input
// turned into a value or a formula, and a cell formula's result. The workbook
// owns its engine; sheets reach it through their workbook. The real engine
// (TssFormulaEngine) compiles and evaluates; tests give their own to watch or
// break these two steps.

#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <memory>

class TssFormula;
class TssSheet;

// A typed text as a cell takes it: a new value or a new formula (not yet
// stored nor registered), either may be null.
struct TssCellInput {
    TssValuePtr Value;
    TssFormula* Formula = nullptr;
};

class IssWorkbookEngine {
public:
    virtual ~IssWorkbookEngine() = default;

    // The formula's result at its own cell; errors (a circular reference
    // too) are error values, never exceptions.
    virtual TssValuePtr EvaluateFormula(TssFormula& formula) = 0;
    // The same result moved into `result` (a fresh value), so that storing it
    // costs no allocation of its own; false when there is no result (the
    // cell's value is removed).
    virtual bool EvaluateFormulaInto(TssFormula& formula, TssValue& result)
    {
        TssValuePtr value = EvaluateFormula(formula);
        if (!value)
            return false;
        result = std::move(*value);
        return true;
    }
    // A typed text as the cell (col, row) of `sheet` would take it; the
    // formula, if any, belongs to the sheet's workbook and to the caller.
    virtual TssCellInput ParseCellInput(TssSheet& sheet, int col, int row, const QString& text) = 0;
};

using IssWorkbookEnginePtr = std::unique_ptr<IssWorkbookEngine>;
