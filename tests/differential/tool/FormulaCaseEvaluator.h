#pragma once
// Evaluates cases through the formula engine as the program runs it: the data
// block is typed into a workbook, every case formula is entered in its own
// cell of column J, and the workbook is recalculated once. Formulas that call
// a function no family registers yet are reported as not supported, so that
// the next evaluator may take them.

#include "CaseEvaluator.h"

#include <map>
#include <memory>

class TssDependencyManager;
class TssSheet;
class TssWorkbook;

class TFormulaCaseEvaluator : public ICaseEvaluator {
public:
    TFormulaCaseEvaluator();
    ~TFormulaCaseEvaluator() override;
    TCaseResult Evaluate(const TCase& c, const TCaseFile& file) override;

    // The names of the functions a formula calls, upper-cased, outside its
    // quoted texts.
    static QStringList CalledFunctions(const QString& formula);

private:
    void Load(const TCaseFile& file);
    TCaseResult Compute(const TCase& c);

    const TCaseFile* m_loaded = nullptr;
    std::unique_ptr<TssWorkbook> m_workbook;
    std::shared_ptr<TssDependencyManager> m_dependencies;
    TssSheet* m_sheet = nullptr;
    std::map<int, TCaseResult> m_results; // by case line
};
