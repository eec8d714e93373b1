#pragma once
// Runs the word code of a compiled formula on a stack of values. Operators
// go through the workbook's value manager, calls through the function
// repository, cell reads through the sheets' calculated values.
//
// A cell read may find its cell's formula still pending and evaluate it on
// the spot. So that long chains of formulas never nest that deeply, the
// evaluation of a cell's formula first computes its pending precedents with
// an explicit stack, deepest first; only cycles (and reads the precedents do
// not announce) still nest, and that nesting is bounded.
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

class TssFormulaEvaluator {
public:
    // Nested evaluations beyond this depth compute their precedents first
    // again, or give #CIRCLE! for a formula already waiting on its precedents.
    static constexpr int MaxNesting = 256;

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
