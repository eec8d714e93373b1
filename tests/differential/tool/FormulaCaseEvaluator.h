#pragma once
// Evaluates cases through the formula engine as the program runs it: the data
// block is put into a workbook and every case formula is typed in its own cell
// of column J, which computes it; the results are read once all are typed. Formulas that call a function no family
// registers yet are reported as not supported, so that the next evaluator may
// take them.

#include "CaseEvaluator.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

class TssDependencyManager;
class TssSheet;
class TssWorkbook;

class TFormulaCaseEvaluator : public ICaseEvaluator {
public:
    TFormulaCaseEvaluator();
    ~TFormulaCaseEvaluator() override;
    TCaseResult Evaluate(const TCase& c, const TCaseFile& file) override;
    // The data block and the case formulas, with the sentinel formula at
    // `sentinel` (column, row), written as an XLSX package by the program's
    // own writer; false and `error` when it could not be written.
    bool WriteXlsx(const TCaseFile& file, const QString& path, int sentinelCol, int sentinelRow,
                   const QString& sentinelFormula, QString& error);

private:
    void Load(const TCaseFile& file);
    std::optional<TCaseResult> Type(const TCase& c);
    TCaseResult Read(const TCase& c);

    const TCaseFile* m_loaded = nullptr;
    std::unique_ptr<TssWorkbook> m_workbook;
    std::shared_ptr<TssDependencyManager> m_dependencies;
    TssSheet* m_sheet = nullptr;
    std::map<int, TCaseResult> m_results; // by case line
};
