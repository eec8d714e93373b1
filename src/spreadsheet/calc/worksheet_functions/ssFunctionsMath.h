#pragma once
// The worksheet functions of the category "Math", and the operations other
// modules share with them: floor and ceiling of a double, the flattening of an
// argument into cell values and the conditional-sum cores.

#include "spreadsheet/model/values/ssValue.h"

#include <vector>

class TssFunctionRepository;
class TssValueManager;
struct TssFunctionExtra;

void RegisterMathFunctions(TssFunctionRepository& repository);

double MathFloor(double x);
double MathCeil(double x);
double MathTruncTowardZero(double x);
// For non-negative values: halves go up.
double RoundHalfUp(double x);
// The remainder with the sign of the divisor; raises ENumberException when not finite.
double SpreadsheetMod(double n, double m);

// A reference adds the values of its clipped rectangle, column by column, each
// from the top; any other value adds itself. The list does not own the values.
void FlattenValue(std::vector<const TssValue*>& list, const TssValue& value);
std::vector<const TssValue*> FlattenToList(const TssValue& value);

class TCacheBooleanArray;
// The pairs (criteria range, criteria) from argument `first` on: every range a
// reference (else #REF!) of the shape of `shape` (else #VALUE!), examined in
// order; then each criteria, read at the calling cell (an error is the
// result), gives its match array over its range. Null on success.
TssValuePtr CriteriaPairMatches(const TssValueList& arguments, int first, const TssRect& shape,
                                TssValueManager* manager, TssFunctionExtra& extra,
                                std::vector<const TCacheBooleanArray*>& arrays);

// SUMIF and SUMIFS; with `average` the total is divided by the count of added numbers.
TssValuePtr SumIfCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, bool average);
TssValuePtr SumIfsCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra,
                       bool average);
