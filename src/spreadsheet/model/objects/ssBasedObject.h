#pragma once
// Things attached to a cell whose content comes from a formula written
// relative to an anchor cell (a hyperlink's target, a data source's list, a
// validation rule): one object defined for a block of cells is evaluated and
// printed, for each cell of the block, as if its formula had been typed there.
// The sheet owns these objects in its lists; the per-cell stores only point.

#include "common/base/FormatSettings.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QString>

#include <cstdint>
#include <memory>

class TssFormula;
class TssSheet;
class TssWorkbook;

class TssBasedObject {
public:
    explicit TssBasedObject(const TssCell& anchor);
    virtual ~TssBasedObject() = default;
    TssBasedObject(const TssBasedObject&) = delete;
    TssBasedObject& operator=(const TssBasedObject&) = delete;

    virtual QString ClassName() const = 0;
    // Whether the object's formulas read the rows at or below `area` on `changedSheet`.
    virtual bool ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const = 0;
    // Moves the object's references after `rowCount` rows were inserted at `area`.
    virtual bool ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area) = 0;
    // The object's own block and its anchor handle; derived classes add their formulas.
    virtual int64_t GetMemorySize() const = 0;
    virtual void RenameSheet(const QString& oldName, const QString& newName) = 0;

    const TssCell& Anchor() const { return m_anchor; }
    TssSheet* Sheet() const { return m_anchor.GetSheet(); }
    TssWorkbook* Workbook() const { return m_anchor.GetWorkbook(); }
    void GetOffset(const TssCell& cell, int& colOffset, int& rowOffset) const;

    // The formula (required) at `cell`, its relative references moved by the
    // anchor-to-cell offsets; with `keepReference` a reference stays one.
    TssValuePtr EvaluateFormula(const TssCell& cell, TssFormula* formula, bool keepReference) const;
    QString FormulaToText(const TssCell& cell, const TssFormula* formula) const;
    QString FormulaToTextWith(const TssCell& cell, const TssFormula* formula, TssFnctLanguage language,
                              const TFormatSettings& settings) const;

    // Called for every object when rows are inserted: the references first,
    // then the anchor when it lies inside the area stretched to the last data row.
    void ShiftRows(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area);

protected:
    // The anchor moves `rowOffset` rows: what is written relative to it moves
    // with it, so that every cell of the block reads what it read before.
    virtual void MoveRelativeRows(int rowOffset) = 0;
    int64_t BaseMemorySize(size_t instanceSize) const;
    // A new formula of the anchor's workbook without origin, compiled from
    // `text` (kept even when it does not compile).
    TssFormula* CompileFormula(const QString& text, const TFormatSettings& settings, TssFnctLanguage language) const;

private:
    TssCell m_anchor;
};

class TssHyperlink : public TssBasedObject {
public:
    explicit TssHyperlink(const TssCell& anchor);
    ~TssHyperlink() override;
    // Anchored at `cell`, with a copy of the source's formula for the cell's workbook.
    static std::unique_ptr<TssHyperlink> CreateCopy(const TssHyperlink& source, const TssCell& cell);

    QString ClassName() const override { return QStringLiteral("TssHyperlink"); }
    bool ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const override;
    bool ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area) override;
    int64_t GetMemorySize() const override;
    void RenameSheet(const QString& oldName, const QString& newName) override;

    TssFormula* Formula() const { return m_formula.get(); }
    void SetFormula(TssFormula* formula);
    // Kept even when it does not compile; false then.
    bool SetFormulaText(const QString& text, const TFormatSettings& settings, TssFnctLanguage language);
    TssValuePtr Evaluate(const TssCell& cell) const;
    QString ToText(const TssCell& cell) const;

private:
    TssFormula& RequiredFormula() const;
    void MoveRelativeRows(int rowOffset) override;

    std::unique_ptr<TssFormula> m_formula;
};
