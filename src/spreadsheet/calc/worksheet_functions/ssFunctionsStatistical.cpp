/*
 * Computes averages, counts, deviations, variances, covariance, extremes, median and rank, and
 * registers the callbacks in one table. Sums, counts and walks over arguments are left to the
 * value manager, and conditional forms to match arrays or the conditional-sum cores. MEDIAN and
 * RANK need the numbers themselves: they ask for a sorted list shared between formulas and collect
 * the numbers afresh when there is none. Code that reads cells here limits itself to the part of a
 * range that may hold data. Errors travel as values, so a helper's result has to be checked before
 * its number is used.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsStatistical.h"

#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A sum over values that may have run past the double range.
TssValuePtr FiniteOrNum(TssValuePtr value)
{
    // Infinity and NaN become #NUM!; finite numbers, errors and other kinds pass unchanged.
    if (value->IsNumber() && !std::isfinite(value->AsNumber())) return TssValue::CreateError(errNum);
    return value;
}

// The numbers of one reference; false with the error of the first error cell.
bool CollectRangeNumbers(const TReference& ref, TDoubleList& list, TssValue& error)
{
    if (!ref.Sheet) {
        error.SetError(errRef);
        return false;
    }
    const TssRect r = WalkedRect(ref);
    TssCellStorage& cells = ref.Sheet->Cells();
    // Past every formula and value there is no number to collect.
    const int right = std::min(r.GetRight(), cells.DataColumnBound());
    // The row bound is asked for the columns of this range alone. When a bound lies before the
    // start of the range, the loops don't run and the result is an empty list without an error.
    const int bottom = std::min(r.GetBottom(), cells.DataRowBound(r.GetLeft(), r.GetRight()));
    for (int col = r.GetLeft(); col <= right; ++col) {
        // A column without formulas holds its values as they are: one
        // look-up a cell, in the value store alone (no value: no number).
        const bool stored = !cells.Formulas().MayHaveEntriesInColumn(col);
        // Columns are the outer loop, so the first error is the topmost one of the leftmost column
        // that has one.
        for (int row = r.GetTop(); row <= bottom; ++row) {
            const TssValue* value =
                stored ? cells.Values().GetValue(col, row) : ref.Sheet->GetCalculatedValue(col, row);
            // The value store has no entry for a cell without a value.
            if (!value)
                continue;
            // Texts, booleans and empty values in a range are passed over: they are neither
            // numbers nor errors.
            if (value->IsNumber()) {
                list.Add(value->AsNumber());
            } else if (value->IsError()) {
                // The numbers found so far stay in the list, so after false the list is incomplete
                // and only `error` counts.
                error.Assign(value);
                return false;
            }
        }
    }
    return true;
}

// ---- averages and counts ----

TssValuePtr FnAverage(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    return FiniteOrNum(m->AverageValues(a));
}

TssValuePtr FnAverageA(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    TssValuePtr sum = m->SumAllValues(a);
    if (sum->IsError()) return sum;
    TssValuePtr count = m->CountNonEmpty(a);
    // The quotient is written over the dividend: from here on `sum` holds the average or the error
    // that the division gave.
    m->Divide(*sum, *count, *sum);
    return FiniteOrNum(std::move(sum));
}

TssValuePtr FnAverageIf(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return SumIfCore(a, m, e, true);
}

TssValuePtr FnAverageIfs(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return SumIfsCore(a, m, e, true);
}

TssValuePtr FnCount(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->CountNumbers(a); }

TssValuePtr FnCountA(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->CountNonEmpty(a); }

// A formula that returns "" counts as blank, a text of one space does not.
bool IsBlankValue(const TssValue& value) { return value.IsEmpty() || (value.IsString() && value.GetTextView().isEmpty()); }

TssValuePtr FnCountBlank(const TssValueList& a, TssValueManager*, TssFunctionExtra&)
{
    const TReference* ref = a.GetItem(0)->GetReference();
    if (!ref || !ref->Sheet) return TssValue::CreateError(errRef);
    const TssRect r = WalkedRect(*ref);
    // The cells past every formula and value are blank: counted, not read.
    const TssCellStorage& cells = ref->Sheet->Cells();
    const int right = std::min(r.GetRight(), cells.DataColumnBound());
    const int bottom = std::min(r.GetBottom(), cells.DataRowBound(r.GetLeft(), r.GetRight()));
    // Starts with every cell of the range and takes off those that hold something: 100 cells with
    // 3 filled give 97. Errors count as filled. The start must come from the whole rectangle, not
    // the part cut to the data, or the blank cells past the data would be lost.
    double blanks = double(r.CellCountOrZero());
    for (int col = r.GetLeft(); col <= right; ++col) {
        for (int row = r.GetTop(); row <= bottom; ++row) {
            if (!IsBlankValue(*ref->Sheet->GetCalculatedValue(col, row))) --blanks;
        }
    }
    return NumberValue(blanks);
}

TssValuePtr FnCountIf(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    const TReference* range = a.GetItem(0)->GetReference();
    if (!range || !range->Sheet) return TssValue::CreateError(errRef);
    const TssValue* criteriaValue = ResolveArgument(a, 1, e);
    if (criteriaValue->IsError()) return TssValue::Clone(criteriaValue);
    // A shorter way that may decline by returning null; the general criteria object below then
    // does the matching. Both give one bit for each matching cell, so the count of set bits is the
    // result.
    if (const auto matches = TCriteria::MatchOneValue(*m, *criteriaValue, *range, CallerOf(e)))
        return NumberValue(matches->CountSetBits());
    return NumberValue(m->GetCriteria(*criteriaValue, 0)->MatchReference(*range, CallerOf(e))->CountSetBits());
}

TssValuePtr FnCountIfs(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    // Ranges and criteria come in pairs, so an odd count can't be matched up.
    if (a.Count() % 2 != 0) return TssValue::CreateError(errParam);
    const TReference* first = a.GetItem(0)->GetReference();
    if (!first || !first->Sheet) return TssValue::CreateError(errRef);
    std::vector<const TCacheBooleanArray*> arrays;
    // The first range sets the shape that the other ranges must have. Its sheet was checked above,
    // before its rectangle is asked for.
    if (TssValuePtr r = CriteriaPairMatches(a, 0, first->GetClippedRect(), m, e, arrays)) return r;
    if (arrays.size() == 1) return NumberValue(arrays[0]->CountSetBits());
    // A position counts only when its bit is set in every array: 1101 and 1011 give 1001, a count
    // of 2.
    return NumberValue(TCacheBooleanArray::AndArrays(arrays)->CountSetBits());
}

// ---- deviations and variances ----

// Adds f(x - mean) for every number; the mean held in `extra` may be an error,
// which the first number then makes the total.
template <double (*F)(double)>
void StepDeviation(TssValueManager&, TssValue& acc, TssValue* extra, const TssValue& v)
{
    // Values that are not numbers leave the total alone. Without a single number it therefore
    // stays at its start value, even when the mean is an error.
    if (!v.IsNumber()) return;
    if (extra->IsError()) {
        // The mean stays an error for the numbers that follow, so this branch is taken again and
        // the error in `acc` is not read as a number.
        acc.Assign(extra);
        return;
    }
    // For 1, 2 and 6 the mean is 3: the absolute deviations add up to 2 + 1 + 3 = 6, the squared
    // ones to 4 + 1 + 9 = 14.
    acc.SetNumber(acc.AsNumber() + F(v.AsNumber() - extra->AsNumber()));
}

double Absolute(double d) { return std::fabs(d); }
double Squared(double d) { return d * d; }

// The sum of f(x - average) over the numbers of the arguments.
template <double (*F)(double)>
TssValuePtr SumOfDeviations(const TssValueList& a, TssValueManager* m)
{
    // The arguments are walked twice, as the mean must be known before the first deviation. `mean`
    // is owned here and has to outlive the second walk, which gets only a pointer to it.
    TssValuePtr mean = m->AverageValues(a);
    return FiniteOrNum(m->WalkArguments(a, TssValue::CreateNumber(0), mean.get(), StepDeviation<F>));
}

TssValuePtr FnAveDev(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    TssValuePtr total = SumOfDeviations<Absolute>(a, m);
    TssValuePtr count = m->CountNumbers(a);
    // Overwrites the total with the average deviation: for 1, 2 and 6 it is 6 / 3 = 2.
    m->Divide(*total, *count, *total);
    return FiniteOrNum(std::move(total));
}

TssValuePtr DevSq(const TssValueList& a, TssValueManager* m)
{
    TssValuePtr total = SumOfDeviations<Squared>(a, m);
    // A sum of squares is marked as a plain number, whatever number kind the total carried; an
    // error is left as it is.
    if (total->IsNumber()) total->SetNumberKind(TssNumberKind::Number);
    return total;
}

TssValuePtr FnDevSq(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return DevSq(a, m); }

// Divides the sum of squares by k - 1 for a sample and by k for a whole population: 1, 2 and 6
// give 14 / 2 = 7 or 14 / 3 = 4.67.
TssValuePtr Variance(const TssValueList& a, TssValueManager* m, bool sample)
{
    TssValuePtr d = DevSq(a, m);
    if (d->IsError()) return d;
    TssValuePtr c = m->CountNumbers(a);
    if (!c->IsNumber()) return c;
    const double k = std::trunc(c->AsNumber());
    // This test is what catches arguments without numbers, since their sum of squares can be a
    // plain 0. It also keeps a sample of one number from being divided by zero.
    if (k < (sample ? 2 : 1)) return TssValue::CreateError(errDiv0);
    return NumberValue(d->AsNumber() / (sample ? k - 1 : k));
}

// Takes the result of Variance as it comes, number or error, and leaves it to Sqrt what an error
// becomes. The sample variance 7 gives 2.65.
TssValuePtr SquareRoot(const TssValuePtr& v, TssValueManager* m)
{
    TssValuePtr result = TssValue::Create();
    m->Sqrt(*v, *result);
    return result;
}

TssValuePtr FnVar(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return Variance(a, m, true); }
TssValuePtr FnVarP(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return Variance(a, m, false); }

TssValuePtr FnStDev(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    return SquareRoot(Variance(a, m, true), m);
}

TssValuePtr FnStDevP(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    return SquareRoot(Variance(a, m, false), m);
}

TssValuePtr FnCovar(const TssValueList& a, TssValueManager*, TssFunctionExtra&)
{
    const TssValue& first = *a.GetItem(0);
    const TssValue& second = *a.GetItem(1);
    if (first.IsError()) return TssValue::Clone(&first);
    if (second.IsError()) return TssValue::Clone(&second);
    const TFlatValues xs(first);
    const TFlatValues ys(second);
    // Only the number of values is compared, not the shape: 2 by 3 cells can be paired with 6 by
    // 1, in the order in which the values are listed.
    if (xs.Count() != ys.Count()) return TssValue::CreateError(errNA);
    // Where neither cell holds anything the pair adds nothing: such cells are passed over whole.
    const auto next = [&](size_t i) { return std::min(xs.NextData(i), ys.NextData(i)); };
    double sumX = 0, sumY = 0;
    size_t pairs = 0;
    // The loop stops wherever at least one side may hold something, so x or y can still be empty
    // here.
    for (size_t i = next(0); i < xs.Count(); i = next(i + 1)) {
        const TssValue* x = xs.At(i);
        const TssValue* y = ys.At(i);
        if (x->IsError()) return TssValue::Clone(x);
        if (y->IsError()) return TssValue::Clone(y);
        // A pair counts only when both sides are numbers. Dropping just the missing side would
        // take the two means over different sets of positions.
        if (!x->IsNumber() || !y->IsNumber()) continue;
        sumX += x->AsNumber();
        sumY += y->AsNumber();
        ++pairs;
    }
    // Without this test the means would be divided by zero.
    if (pairs == 0) return TssValue::CreateError(errValue);
    const double meanX = sumX / double(pairs);
    const double meanY = sumY / double(pairs);
    double sum = 0;
    // The second pass must pick the same pairs as the first, because it divides by their count. It
    // needs no error test: the first pass has returned at any error.
    for (size_t i = next(0); i < xs.Count(); i = next(i + 1)) {
        const TssValue* x = xs.At(i);
        const TssValue* y = ys.At(i);
        if (x->IsNumber() && y->IsNumber())
            sum += (x->AsNumber() - meanX) * (y->AsNumber() - meanY);
    }
    // Divides by the number of pairs, not by one less. For 1, 2, 3 and 2, 4, 9 the means are 2 and
    // 5, the products 3, 0 and 4, and the result 7 / 3 = 2.33.
    return NumberValue(sum / double(pairs));
}

// ---- extremes, median and rank ----

TssValuePtr FnMax(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->MaxValue(a); }
TssValuePtr FnMin(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->MinValue(a); }

// MAXA and MINA: every value but a non-empty text takes part, empty values and
// empty texts as 0, booleans as 0 or 1.
template <bool Max>
void StepExtremumA(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError()) {
        acc.Assign(&v);
        return;
    }
    double x = 0;
    if (v.IsNumber()) x = v.AsNumber();
    else if (v.IsBoolean()) x = v.GetBoolean() ? 1 : 0;
    else if (v.IsString() && !v.GetTextView().isEmpty()) return;
    else if (v.IsReference()) return;
    // An empty accumulator means that no value has been taken yet, so the first one is taken
    // whatever its sign. A start at 0 would make the maximum of -5 and -3 come out as 0.
    if (acc.IsEmpty() || (Max ? x > acc.AsNumber() : x < acc.AsNumber())) acc.SetNumber(x);
}

template <bool Max>
TssValuePtr ExtremumA(const TssValueList& a, TssValueManager* m)
{
    // The walk starts with an empty value, the mark for "nothing taken yet" that StepExtremumA
    // tests. When no value takes part, the step leaves it empty.
    TssValuePtr result = m->WalkArguments(a, TssValue::Create(), nullptr, StepExtremumA<Max>);
    if (result->IsNumber()) result->SetNumberKind(TssNumberKind::Number);
    return result;
}

TssValuePtr FnMaxA(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return ExtremumA<true>(a, m); }
TssValuePtr FnMinA(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return ExtremumA<false>(a, m); }

// The kept, sorted numbers of a range that several formulas read; null when
// the range is scanned (see TssKeptRanges::Get).
std::shared_ptr<const TssSortedNumbers> KeptNumbers(const TReference& ref, TssValueManager& manager,
                                                    const TssFunctionExtra& extra)
{
    // Null sends the caller on to collect the numbers itself, and there the missing sheet becomes
    // #REF!.
    if (!ref.Sheet) return nullptr;
    const int64_t cells = WalkedRect(ref).CellCountOrZero();
    return manager.KeptRanges().Get<TssSortedNumbers>(manager, ref, cells, CallerOf(extra), [&] {
        TDoubleList list;
        TssValue error;
        // When the range holds an error, the list stops short and is kept together with that
        // error. Users must therefore ask for Error() before they use the count, the median or a
        // rank.
        const bool complete = CollectRangeNumbers(ref, list, error);
        return std::make_shared<const TssSortedNumbers>(std::move(list.Items()), complete ? nullptr : &error);
    });
}

TssValuePtr FnMedian(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    // One range that several formulas read: its kept, sorted numbers.
    if (a.Count() == 1)
        if (const TReference* ref = a.GetItem(0)->GetReference())
            if (const std::shared_ptr<const TssSortedNumbers> kept = KeptNumbers(*ref, *m, e)) {
                if (const TssValue* error = kept->Error()) return TssValue::Clone(error);
                if (kept->Count() == 0) return TssValue::CreateError(errNum);
                return NumberValue(kept->Median());
            }
    // Reached with several arguments, with one that is no reference, or with a range for which no
    // sorted list is kept.
    TDoubleList list;
    TssValue error;
    if (!CollectNumbers(a, list, error)) return TssValue::Clone(&error);
    const int k = list.Count();
    if (k == 0) return TssValue::CreateError(errNum);
    // Only the middle of the sorted order matters: a partial sort finds it in
    // linear time where a full sort would cost n log n per call.
    std::vector<double>& items = list.Items();
    // For an odd count this is the middle itself, for an even count the upper of the two middle
    // numbers.
    const auto middle = items.begin() + k / 2;
    // Puts the number of the sorted order at `middle` and nothing greater before it; the rest
    // stays unsorted. The list is a local one, so its order may be changed.
    std::nth_element(items.begin(), middle, items.end());
    if (k % 2 != 0) return NumberValue(*middle);
    // The lower middle number is the greatest of those before `middle`: 7, 1, 5, 3 has 5 at index
    // 2 with 1 and 3 before it, so the median is (3 + 5) / 2 = 4. An even count is at least 2
    // here, so that part is not empty.
    const double below = *std::max_element(items.begin(), middle);
    return NumberValue((below + *middle) / 2);
}

// The rank in the sorted list is the count of the numbers that lie beyond the
// given one (by the number comparison) plus one, so ties share the best rank;
// no sort is needed to know it. A range that several formulas read is
// sorted once and each rank found in it by value.
TssValuePtr FnRank(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double number = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, number)) return r;
    const TReference* ref = a.GetItem(1)->GetReference();
    if (!ref) return TssValue::CreateError(errRef);
    // Without a third argument the order is 0, which ranks the greatest number first; any other
    // number ranks the smallest first.
    double order = 0;
    if (a.Count() > 2) {
        if (TssValuePtr r = NumberArg(a, 2, m, e, order)) return r;
    }
    if (const std::shared_ptr<const TssSortedNumbers> kept = KeptNumbers(*ref, *m, e)) {
        if (const TssValue* error = kept->Error()) return TssValue::Clone(error);
        const int rank = kept->Rank(number, order != 0);
        // A rank of 0 says that the number is not in the range; real ranks start at 1.
        if (rank == 0) return TssValue::CreateError(errNA);
        return NumberValue(rank);
    }
    TDoubleList list;
    TssValue error;
    if (!CollectRangeNumbers(*ref, list, error)) return TssValue::Clone(&error);
    // The comparison result that marks a number as ranked before the given one: greater for order
    // 0, smaller otherwise. In 9, 7, 7, 3 the number 3 has three greater ones and gets rank 4, or
    // rank 1 in the other order.
    const int wanted = order != 0 ? -1 : 1;
    int beyond = 0;
    bool found = false;
    for (int i = 0; i < list.Count(); ++i) {
        const int c = CompareNumbers(list.Get(i), number);
        if (c == 0) found = true;
        else if (c == wanted) ++beyond;
    }
    // Only a number that occurs in the range has a rank. The count of those beyond it would also
    // exist for a missing number, hence the separate flag.
    if (!found) return TssValue::CreateError(errNA);
    return NumberValue(beyond + 1);
}

} // namespace

bool CollectNumbers(const TssValueList& arguments, TDoubleList& list, TssValue& error)
{
    // Numbers from an earlier use are dropped. CollectRangeNumbers doesn't clear the list, so that
    // several references can add to it in turn.
    list.Clear();
    for (int i = 0; i < arguments.Count(); ++i) {
        const TssValue* argument = arguments.GetItem(i);
        if (const TReference* ref = argument->GetReference()) {
            if (!CollectRangeNumbers(*ref, list, error)) return false;
        } else if (argument->IsError()) {
            error.Assign(argument);
            return false;
        } else if (argument->IsNumber()) {
            // A text or boolean given directly is skipped without an error, just as it is inside a
            // range.
            list.Add(argument->AsNumber());
        }
    }
    return true;
}

// The two numbers of a row are the least and the greatest count of arguments. Callbacks rely on
// the minimum and read those arguments without a check: FnCovar takes items 0 and 1 at once. This
// must run before RegisterOmbrelFunctions, whose aliases of AVERAGE, COUNT, COUNTA, MAX and MIN
// look these entries up.
void RegisterStatisticalFunctions(TssFunctionRepository& repository)
{
    RegisterFamilyTable(repository, ssCategoryStatistical,
                            {
                                {"AVEDEV", FnAveDev, 1, ssUnboundedArgs},
                                {"AVERAGE", FnAverage, 1, ssUnboundedArgs},
                                {"AVERAGEA", FnAverageA, 1, ssUnboundedArgs},
                                {"AVERAGEIF", FnAverageIf, 2, 3},
                                {"AVERAGEIFS", FnAverageIfs, 3, ssUnboundedArgs},
                                {"COUNT", FnCount, 1, ssUnboundedArgs},
                                {"COUNTA", FnCountA, 1, ssUnboundedArgs},
                                {"COUNTBLANK", FnCountBlank, 1, 1},
                                {"COUNTIF", FnCountIf, 2, 2},
                                {"COUNTIFS", FnCountIfs, 2, ssUnboundedArgs},
                                {"COVAR", FnCovar, 2, 2},
                                {"DEVSQ", FnDevSq, 1, ssUnboundedArgs},
                                {"MAX", FnMax, 1, ssUnboundedArgs},
                                {"MAXA", FnMaxA, 1, ssUnboundedArgs},
                                {"MEDIAN", FnMedian, 1, ssUnboundedArgs},
                                {"MIN", FnMin, 1, ssUnboundedArgs},
                                {"MINA", FnMinA, 1, ssUnboundedArgs},
                                {"RANK", FnRank, 2, 3},
                                {"STDEV", FnStDev, 1, ssUnboundedArgs},
                                {"STDEVP", FnStDevP, 1, ssUnboundedArgs},
                                {"VAR", FnVar, 1, ssUnboundedArgs},
                                {"VARP", FnVarP, 1, ssUnboundedArgs},
                            });
}
