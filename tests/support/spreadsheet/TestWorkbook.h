#pragma once
// Headless workbooks for the model's tests, on the real formula engine:
// sheets with a name and plain values (which give them their used area), and
// compiled cell formulas.

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCustomCellInfo.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <memory>
#include <vector>

// The engine's start-up tables; the operator table again when a test of the
// tokenizer released it.
inline void UseFormulaEngine()
{
    InstallCalculationEngine();
    TOperatorCharTable::Initialize();
}

// A host's cell information that asks for nothing: a plain text editor,
// holding input, unlocked, exported; tests derive it for what they watch.
class PlainCellInfo : public TssCustomCellInfo {
public:
    TssEditorKind GetEditorKind() const override { return TssEditorKind::Text; }
    TssScrollState GetScrollState() const override { return 0; }
    void SetScrollPressed(int, bool) override {}
    void ResetScrollState() override {}
    TssValuePtr GetDefaultValue() const override { return nullptr; }
    bool HoldsInput() const override { return true; }
    bool IsLocked() const override { return false; }
    int GetXLSXFormula(const TssCell&, const IssCellExportContext&, QString&) const override { return 0; }
    bool IsExported() const override { return true; }
};

inline void SetNumber(TssSheet* sheet, int col, int row, double x)
{
    sheet->Cells().Values().SetValue(col, row, TssValue::CreateNumber(x));
}

class TestWorkbook {
public:
    TestWorkbook() { UseFormulaEngine(); }

    // A new sheet (named "Sheet<n>" without a name); a value at (lastCol,
    // lastRow) gives it that used area.
    TssSheet* AddSheet(QString name = QString(), int lastCol = 0, int lastRow = 0)
    {
        if (name.isEmpty())
            name = QStringLiteral("Sheet%1").arg(workbook.GetSheetCount() + 1);
        TssSheet* sheet = workbook.AddSheet(name);
        if (lastCol > 0 && lastRow > 0)
            SetNumber(sheet, lastCol, lastRow, 0);
        return sheet;
    }

    TssWorkbook workbook{flEN};
};

// The compiled formula of `text` for the cell, neither stored nor registered.
inline TssFormula* CompileCellFormula(TssSheet* sheet, int col, int row, const QString& text)
{
    UseFormulaEngine();
    TssFormula* formula = TssCell(sheet, col, row).ParseInput(text).Formula;
    if (!formula)
        throw Exception(QStringLiteral("not a formula: ") + text);
    return formula;
}

// Records the cell formulas freed while it has entries: freeing a cell's
// formula takes it out of its workbook's index first.
class FreedFormulas : public TssNullDependencyManager {
public:
    void RemoveFormula(TssFormula* formula) override { removed.push_back(formula); }
    int32_t GetEntryCount() const override { return 1; }
    std::vector<TssFormula*> removed;
};
