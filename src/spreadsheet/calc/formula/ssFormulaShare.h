#pragma once
// Formulas read one by one, as a file lists a sheet's cells: each that is the
// same relative formula as one read shortly before (the cells of a filled
// range are) shares that one's compiled body and keeps only how far it moved,
// as copies of a formula do. A million formula cells of a few relative
// formulas then hold a few bodies instead of a million.

#include "common/base/FormatSettings.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include <memory>
#include <vector>

class TssFormulaShare {
public:
    TssFormulaShare();
    ~TssFormulaShare();
    TssFormulaShare(const TssFormulaShare&) = delete;
    TssFormulaShare& operator=(const TssFormulaShare&) = delete;

    // The formula of the cell `point` of `sheet` (in `sheet`'s workbook),
    // compiled from `text` (with its "="); null when the text does not compile.
    std::unique_ptr<TssFormula> Parse(const QString& text, TssSheet& sheet, const TssPoint& point,
                                      const TFormatSettings& settings, TssFnctLanguage language);
    // Lets go of the bodies kept for the formulas to come (their formulas keep them).
    void Clear();

private:
    struct TSlot {
        TssFormulaBodyPtr Body;
        TssPoint Origin;  // where the body's references stand unmoved
        uint64_t Key = 0;
    };

    std::vector<TSlot> m_slots;
    // Each text is compiled here first, into containers that keep their
    // capacity: a formula that shares a body allocates no program of its own.
    std::unique_ptr<TssFormula> m_scratch;
};
