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

// SUMIF and SUMIFS; with `average` the total is divided by the count of added numbers.
TssValuePtr SumIfCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, bool average);
TssValuePtr SumIfsCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra,
                       bool average);
