#pragma once
// The engine of every workbook that is not given another: cell input goes
// through the cell's parser (a formula is compiled), a formula's result
// through the evaluator.

#include "spreadsheet/model/workbook/IssWorkbookEngine.h"

#include <cstdint>

class TssFormulaEngine : public IssWorkbookEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula& formula) override;
    // Straight from the evaluator into `result`, unless a subclass may have
    // its own EvaluateFormula: then through it, as every result goes.
    bool EvaluateFormulaInto(TssFormula& formula, TssValue& result) override;
    TssCellInput ParseCellInput(TssSheet& sheet, int col, int row, const QString& text) override;

protected:
    // True when EvaluateFormula is the library's own, so that results are
    // computed in place: the library's engine says so, and a subclass that
    // leaves EvaluateFormula as it is may say so too. A subclass that does
    // not answer has its results go through its EvaluateFormula.
    virtual bool UsesLibraryEvaluation() const { return false; }

private:
    // Whether results are computed in place, asked once: the answer holds
    // for the engine's life, and every formula result asks it.
    bool EvaluatesInPlace() const
    {
        if (m_inPlace < 0)
            m_inPlace = UsesLibraryEvaluation() ? 1 : 0;
        return m_inPlace != 0;
    }

    mutable int8_t m_inPlace = -1;
};

// The engine a workbook gets when it is given none: nothing of the library's
// is replaced, so every result is computed in place.
class TssLibraryFormulaEngine final : public TssFormulaEngine {
protected:
    bool UsesLibraryEvaluation() const override { return true; }
};
