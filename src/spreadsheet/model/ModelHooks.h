#pragma once
// What the positions, values, cell storages, sheets and the workbook need
// from the layers built on them (formulas, cell handles, the style cache, row
// and column conditions). Each layer installs its own answers through
// EditModelHooks(), leaving the others' in place; until then a call that
// needs a missing answer raises, so nothing silently guesses. The sheet's
// answers are installed by every workbook (InstallSheetModelHooks).

#include "spreadsheet/model/ssValue.h"

#include <QString>

#include <cstdint>

class TssSheet;
class TssFormula;
class TssConditioningList;
struct TssCellStyleRec;
struct TssPoint;

struct TssModelHooks {
    // The sheet.
    QString (*SheetName)(const TssSheet* sheet) = nullptr;
    int (*LastDataCol)(const TssSheet* sheet) = nullptr;
    int (*LastDataRow)(const TssSheet* sheet) = nullptr;
    // The value of a cell, its pending formula evaluated first; never null
    // (the sheet answers its empty value for an empty cell).
    const TssValue* (*CalculatedValue)(TssSheet* sheet, int col, int row) = nullptr;

    // The style cache.
    // The default record of the sheet's workbook style cache.
    TssCellStyleRec* (*DefaultStyleRec)(const TssSheet* sheet) = nullptr;
    void (*AddStyleRecRef)(TssCellStyleRec* rec) = nullptr;

    // Formulas.
    void (*FreeFormula)(TssFormula* formula) = nullptr;
    // A copy of the formula for the destination sheet's workbook, anchored on (col, row).
    TssFormula* (*CopyFormula)(const TssFormula* formula, TssSheet* destSheet, int col, int row) = nullptr;
    // The byte of the evaluator's re-entry guard: 0 up to date, 1 being evaluated, 2 pending.
    uint8_t (*FormulaCalcState)(const TssFormula* formula) = nullptr;
    void (*SetFormulaCalcState)(TssFormula* formula, uint8_t state) = nullptr;
    // The formula's result at its own cell, a new value; errors (a circular
    // reference too) are error values, never exceptions.
    TssValuePtr (*EvaluateFormula)(TssFormula* formula) = nullptr;
    // The sheet and cell the formula belongs to.
    void (*FormulaCell)(const TssFormula* formula, TssSheet*& sheet, TssPoint& p) = nullptr;
    // The formula's text in its workbook's language and settings.
    QString (*FormulaEditText)(const TssFormula* formula) = nullptr;
    // Makes the formula's references to the sheet named `oldName` name `newName`.
    void (*RenameFormulaSheet)(TssFormula* formula, const QString& oldName, const QString& newName) = nullptr;

    // Cell handles: a typed text as the cell would take it, either a new
    // value or a new formula (both owned by the caller; both may be null).
    void (*ParseCellInput)(TssSheet* sheet, int col, int row, const QString& text, TssValue*& value,
                           TssFormula*& formula) = nullptr;

    // Row and column conditions.
    void (*FreeConditionings)(TssConditioningList* list) = nullptr;
    TssConditioningList* (*CopyConditionings)(const TssConditioningList* list, TssSheet* destSheet, int col,
                                              int row) = nullptr;
};

const TssModelHooks& ModelHooks();
// Replaces the whole table (tests that stand in for every layer).
void SetModelHooks(const TssModelHooks& hooks);
// The table for a layer to fill in its own answers.
TssModelHooks& EditModelHooks();

// Raises when a hook is needed but not installed.
[[noreturn]] void MissingModelHook(const char* name);
