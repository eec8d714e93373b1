#pragma once
// What a workbook asks of the formula engine that runs its cells: typed input
// turned into a value or a formula, and a cell formula's result. The workbook
// owns its engine; sheets reach it through their workbook. The real engine
// (TssFormulaEngine) compiles and evaluates; tests give their own to watch or
// break these two steps.

#include <QString>

#include <memory>

class TssFormula;
class TssSheet;
class TssValue;

class IssWorkbookEngine {
public:
    virtual ~IssWorkbookEngine() = default;

    // The formula's result at its own cell: a new value that the caller owns;
    // errors (a circular reference too) are error values, never exceptions.
    virtual TssValue* EvaluateFormula(TssFormula& formula) = 0;
    // A typed text as the cell (col, row) of `sheet` would take it: either a
    // new value or a new formula of the sheet's workbook, both owned by the
    // caller, both may be null.
    virtual void ParseCellInput(TssSheet& sheet, int col, int row, const QString& text, TssValue*& value,
                                TssFormula*& formula) = 0;
};

using IssWorkbookEnginePtr = std::unique_ptr<IssWorkbookEngine>;
