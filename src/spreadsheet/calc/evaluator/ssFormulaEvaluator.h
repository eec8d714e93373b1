#pragma once
// Runs the word code of a compiled formula on a stack of values. Operators
// go through the workbook's value manager, calls through the function
// repository, cell reads through the sheets' calculated values.
//
// A cell read may find its cell's formula still pending and evaluate it on
// the spot. So that long chains of formulas never nest that deeply, the
// evaluation of a cell's formula first computes its pending precedents with
// an explicit stack, deepest first. Reads the precedents do not announce (a
// lookup's row, a reference made at run time) still nest, and that nesting is
// bounded: a read beyond the bound unwinds to the outermost evaluation, which
// computes the cell read first, on an explicit stack of its own, and then
// runs again what needed it. The depth of the program's stack never grows
// with the length of a chain, whatever its shape.
//
// The evaluator keeps no state of its own between calls: the depth of the
// nesting is counted by the formula's workbook, so workbooks evaluate on
// different threads at once (one workbook stays on one thread at a time).

#include "spreadsheet/model/values/ssValue.h"

#include <cstdint>

class TssFormula;
class TssCell;
class TssWorkbook;
class TssValueManager;
struct TssEvaluationDepth;

// Raised by a read of a pending cell formula (`formula`) that would nest
// evaluations beyond the bound, and caught by the outermost evaluation of the
// same workbook (`depth`), which computes it. Nothing else may keep it:
// whoever turns other failures into results (a worksheet function's #NUM!)
// lets it through.
struct TssDeferredEvaluation {
    const TssEvaluationDepth* depth;
    TssFormula* formula;
};

class TssFormulaEvaluator {
public:
    // A read of a pending cell formula beyond this depth of nested
    // evaluations is left to the outermost evaluation; a formula read there
    // while it is being evaluated (a cycle) gives #CIRCLE! at once.
    static constexpr int MaxNesting = 128;

    // A new value. A formula with an origin is evaluated
    // without a cell, one without origin at the given cell; the offsets move
    // its relative references. With `keepReference` a reference result stays
    // a reference; otherwise it is reduced to the value at the evaluation cell.
    static TssValuePtr Evaluate(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset,
                                int colOffset);
    // The formula's value at its own cell, its pending precedents computed first.
    static TssValuePtr EvaluateAtOrigin(TssFormula& formula);
    // The same two, giving the value into `result`, which must be a fresh
    // (default-constructed) value: a result stored in a cell costs no value
    // object of its own.
    static void EvaluateInto(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset,
                             int colOffset, TssValue& result);
    static void EvaluateAtOriginInto(TssFormula& formula, TssValue& result);
};

// The workbook's value manager.
TssValueManager& WorkbookValueManager(TssWorkbook* workbook);
