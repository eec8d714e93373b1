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

class TssSheet;

// A reference adds the values of its clipped rectangle, column by column, each
// from the top; any other value adds itself. The list does not own the values.
void FlattenValue(std::vector<const TssValue*>& list, const TssValue& value);

// The values FlattenValue would list, reached where they stand instead of
// gathered: a range of a million empty cells costs what its sheet's data
// costs. Past the data of its sheet every cell of a range is empty.
class TFlatValues {
public:
    explicit TFlatValues(const TssValue& value);
    size_t Count() const { return m_count; }
    // The value at `index`, below Count().
    const TssValue* At(size_t index) const;
    // The first index from `index` on whose cell may hold something; Count() when none.
    size_t NextData(size_t index) const;
    // Visits the values in order, each run of cells past the data once as one
    // empty value; stops at the first visit that returns false, and says so.
    template <typename FVisit>
    bool ForEachRun(FVisit&& visit) const
    {
        for (size_t i = 0; i < m_count;) {
            const size_t next = NextData(i);
            if (next > i) {
                if (!visit(*TssValue::SharedEmptyValue())) return false;
                i = next;
                continue;
            }
            if (!visit(*At(i))) return false;
            ++i;
        }
        return true;
    }

private:
    const TssValue* m_single = nullptr;
    TssSheet* m_sheet = nullptr;
    int m_left = 0;
    int m_top = 0;
    size_t m_rows = 1;
    size_t m_dataCols = 0;
    size_t m_dataRows = 0;
    size_t m_count = 1;
};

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
