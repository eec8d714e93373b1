#pragma once
// What the positions, values and cell storages need from the layers built on
// them (sheet, workbook style cache, formulas, row and column conditions).
// Those layers install their answers once at start-up; until then a call that
// needs a missing answer raises, so nothing silently guesses.

#include <QString>

class TssSheet;
class TssValue;
class TssFormula;
class TssConditioningList;
struct TssCellStyleRec;

struct TssModelHooks {
    QString (*SheetName)(const TssSheet* sheet) = nullptr;
    int (*LastDataCol)(const TssSheet* sheet) = nullptr;
    int (*LastDataRow)(const TssSheet* sheet) = nullptr;
    // The value of a cell, its pending formula evaluated first; never null
    // (the sheet answers its empty value for an empty cell).
    const TssValue* (*CalculatedValue)(TssSheet* sheet, int col, int row) = nullptr;
    // The default record of the sheet's workbook style cache.
    TssCellStyleRec* (*DefaultStyleRec)(const TssSheet* sheet) = nullptr;
    void (*AddStyleRecRef)(TssCellStyleRec* rec) = nullptr;
    void (*FreeFormula)(TssFormula* formula) = nullptr;
    // A copy of the formula for the destination sheet's workbook, anchored on (col, row).
    TssFormula* (*CopyFormula)(const TssFormula* formula, TssSheet* destSheet, int col, int row) = nullptr;
    void (*FreeConditionings)(TssConditioningList* list) = nullptr;
    TssConditioningList* (*CopyConditionings)(const TssConditioningList* list, TssSheet* destSheet, int col,
                                              int row) = nullptr;
};

const TssModelHooks& ModelHooks();
void SetModelHooks(const TssModelHooks& hooks);

// Raises when a hook is needed but not installed.
[[noreturn]] void MissingModelHook(const char* name);
