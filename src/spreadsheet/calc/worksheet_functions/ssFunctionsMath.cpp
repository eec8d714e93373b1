/*
 * Implements the math worksheet functions, from rounding and trigonometry to random numbers and
 * conditional sums, and registers them with a repository. The argument helpers return null when a
 * value is usable and a finished result otherwise, so callbacks hand that result straight back.
 * One-argument real functions share one callback that finds them by name in a process-wide table.
 * Ranges are read through TFlatValues, which numbers cells column by column and skips stretches
 * without data; conditional sums turn criteria into bit arrays with the same numbering.
 * RegisterMathFunctions has to run first, as it fills that table and seeds the random sequence.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"

#include "common/base/Clock.h"
#include "common/containers/SharedComparers.h"
#include "common/containers/StringDictionary.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using TRealFunction = double (*)(double x);

// From this magnitude on a double has no fractional part, so the rounding helpers return such
// numbers unchanged. Up to it every whole number is exact, which is why GCD and LCM accept nothing
// larger.
constexpr double TwoPow53 = 9007199254740992.0;
// Equals 2^32 - 5, so every remainder fits the 32-bit state.
constexpr uint64_t RandomModulus = 4294967291ULL;

// One sequence for the process, drawn from by workbooks on any thread.
std::atomic<uint32_t> RandomState{0};

// Built on first use and shared by all repositories. Keys are compared case-sensitively, so names
// must be stored in upper case, the form in which CallRealFunction looks them up.
TStringDictionary<TRealFunction>& RealFunctions()
{
    static TStringDictionary<TRealFunction> functions(CaseSensitiveStringEqualityComparer());
    return functions;
}

// ---- shared helpers ----

bool IsMultiCellReference(const TssValue& value) { return value.IsRangeReference(); }

double Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Euclid's algorithm. A zero on either side yields the other number, which lets GCD start its fold
// at 0; two zeros give 0. For 18 and 12 the pairs run (18, 12), (12, 6), (6, 0), so the result is
// 6.
uint64_t Gcd64(uint64_t a, uint64_t b)
{
    while (b != 0) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// COMBIN on truncated arguments; false for #NUM!. The product overflows long
// before k gets large, which ends the loop.
bool Combination(double n, double k, double& result)
{
    // Truncation comes before the range checks, so 5.9 over 2.9 is computed as 5 over 2, and -0.5
    // counts as 0 rather than as negative.
    n = MathTruncTowardZero(n);
    k = MathTruncTowardZero(k);
    if (n < 0 || k < 0 || n < k) return false;
    if (n == 0 || k == 0 || k == n) {
        result = 1;
        return true;
    }
    if (k == 1) {
        result = n;
        return true;
    }
    // Choosing k items is the same as leaving out n - k, so the smaller of the two is used: 10
    // over 8 becomes 10 over 2. With k at most half of n every factor below exceeds 1, so the
    // product only grows and an overflow on the way is final.
    if (std::trunc(n / 2) < k) k = n - k;
    double r = n;
    // Starts from r = n, the factor for i = 1. For 10 over 2 the single step multiplies 10 by 9 /
    // 2, giving 45.
    for (double i = 2; i <= k; ++i) {
        r *= (n - i + 1) / i;
        if (!std::isfinite(r)) return false;
    }
    result = r;
    return true;
}

// Multiplicative generator: each state is the previous one times a constant, modulo RandomModulus,
// and the result is the state scaled to below 1. A state of 0 would reproduce itself for ever, so
// the sequence has to be seeded before the first draw.
double NextRandom()
{
    uint32_t state = RandomState.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        // The product stays below 2^59, so 64 bits hold it. When another thread has advanced the
        // sequence, the failed exchange reloads `state` and the step is computed again, so two
        // threads do not both take the same step. Relaxed order is enough because no other data
        // depends on this variable.
        next = uint32_t((uint64_t(state) * 130937637ULL) % RandomModulus);
    } while (!RandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return double(next) / double(RandomModulus);
}

// Takes the seed from the fractional part of the clock value, which yields a number below
// 3,600,000. Zero means "not seeded" and cannot be used, so the clock is read up to three times
// before 1 is taken instead.
void SeedRandom()
{
    uint32_t seed = 0;
    for (int attempt = 0; attempt < 3 && seed == 0; ++attempt) {
        const double now = TClock::Now();
        const double fraction = now - std::floor(now);
        seed = uint32_t(uint64_t(std::trunc(fraction * 1000 * 60 * 60)) % RandomModulus);
    }
    if (seed == 0) seed = 1;
    // Seeded once: a sequence already under way goes on.
    uint32_t unseeded = 0;
    // The strong form matters as there is no retry: a weak exchange may fail for no reason and
    // leave the state at 0. If another thread has seeded first, its value stays and this seed is
    // dropped.
    RandomState.compare_exchange_strong(unseeded, seed, std::memory_order_relaxed);
}

// ---- own callbacks ----

TssValuePtr FnAtan2(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    // The worksheet order is x, then y, the reverse of std::atan2.
    double x = 0, y = 0;
    // NumberArg yields a value only when the argument cannot be used as a number, and that value
    // is the result of the whole call. Arguments are read in order, so the first unusable one
    // decides the error.
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, y)) return r;
    // std::atan2 would return 0 for the origin, while the worksheet function reports #DIV/0!.
    if (x == 0 && y == 0) return TssValue::CreateError(errDiv0);
    if (x == 0) return NumberValue(Sign(y) * 1.5707963267948966193);
    return NumberValue(std::atan2(y, x));
}

TssValuePtr FnCeiling(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double n = 0, s = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, n)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, s)) return r;
    // Comes before the divisions below, so a zero step gives 0 instead of dividing by zero.
    if (s == 0) return NumberValue(0);
    if (n > 0 && s < 0) return TssValue::CreateError(errNum);
    // Only a negative number with a positive step gets here, and it is rounded up towards zero:
    // for -7 and 2, -n / s is 3.5, its floor 3, and the result -6.
    if (Sign(n) * Sign(s) < 0) return NumberValue(-s * MathFloor(-n / s));
    // With equal signs the quotient is positive and its ceiling moves the result away from zero: 7
    // and 2 give 8, -7 and -2 give -8.
    return NumberValue(MathCeil(n / s) * s);
}

TssValuePtr FnCombin(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double n = 0, k = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, n)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, k)) return r;
    double result = 0;
    if (!Combination(n, k, result)) return TssValue::CreateError(errNum);
    return NumberValue(result);
}

// Expects a whole number. SpreadsheetMod with divisor 2 leaves 0 or 1 for negative numbers too, so
// -3 yields 1 and is odd.
bool IsEvenInteger(double c) { return std::fabs(SpreadsheetMod(c, 2)) <= 1E-12; }

// Rounds away from zero to a whole number, then one further in the same direction if that is odd:
// 2.1 becomes 3, then 4; -1.5 becomes -2 and stays.
TssValuePtr FnEven(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double x = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    double c = x >= 0 ? MathCeil(x) : MathFloor(x);
    if (!IsEvenInteger(c)) c += x >= 0 ? 1 : -1;
    return NumberValue(c);
}

// The counterpart of FnEven, stepping on when the whole number is even. Zero is even and takes the
// positive branch, so it gives 1.
TssValuePtr FnOdd(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double x = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    double c = x >= 0 ? MathCeil(x) : MathFloor(x);
    if (IsEvenInteger(c)) c += x >= 0 ? 1 : -1;
    return NumberValue(c);
}

TssValuePtr FnFloor(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double n = 0, s = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, n)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, s)) return r;
    // Must precede the zero-step test: 0 with step 0 is 0, while any other number with step 0 is
    // #DIV/0!.
    if (n == 0 && s == 0) return NumberValue(0);
    if (s == 0) return TssValue::CreateError(errDiv0);
    if (n > 0 && s < 0) return TssValue::CreateError(errNum);
    // Equal signs round towards zero when both are negative: -7 and -2 give a quotient of 3.5,
    // floor 3, result -6.
    if (Sign(n) * Sign(s) > 0) return NumberValue(MathFloor(n / s) * s);
    // A negative number with a positive step moves away from zero: for -7 and 2 the ceiling of 3.5
    // is 4 and the result -8.
    return NumberValue(-MathCeil(-n / s) * s);
}

// The flattened values of GCD and LCM as whole numbers; null on success, else the result.
TssValuePtr NextWholeArgument(const TssValue& value, TssValueManager* m, double& x)
{
    if (value.IsError()) return TssValue::Clone(&value);
    if (value.IsBoolean()) return TssValue::CreateError(errValue);
    if (!m->TryValueToNumber(value, x)) return TssValue::CreateError(errValue);
    // Tested before truncation, so -0.5 is #NUM! and not 0. The upper bound also keeps the later
    // conversion to uint64_t within range and exact.
    if (x < 0 || x > TwoPow53) return TssValue::CreateError(errNum);
    x = std::trunc(x);
    return nullptr;
}

// Visits the flattened values of every argument, a run of empty cells once;
// stops at the first visit that returns false.
template <typename FVisit>
void ForEachArgumentValue(const TssValueList& a, FVisit&& visit)
{
    // The return leaves the whole function, not just the current argument, so arguments after a
    // refused visit are not touched.
    for (int i = 0; i < a.Count(); ++i)
        if (!TFlatValues(*a.GetItem(i)).ForEachRun(visit)) return;
}

// Folds the whole numbers of every argument into `running`, from `start`:
// `step` takes the next number and may end the fold with its result. An
// argument error ends it too; arguments that hold no value at all are #VALUE!.
template <typename FStep>
TssValuePtr FoldWholeNumbers(const TssValueList& a, TssValueManager* m, uint64_t start, FStep&& step)
{
    uint64_t running = start;
    bool anyValue = false;
    TssValuePtr result;
    ForEachArgumentValue(a, [&](const TssValue& value) {
        if (!value.IsEmpty()) anyValue = true;
        double x = 0;
        // A null result from NextWholeArgument means that x is usable, and only then does `step`
        // run. Whatever non-null result either of them leaves stops the walk and becomes the
        // function's result.
        if (!(result = NextWholeArgument(value, m, x))) result = step(running, uint64_t(x));
        return !result;
    });
    if (result) return result;
    if (!anyValue) return TssValue::CreateError(errValue);
    return NumberValue(double(running));
}

// 0 divides nothing: the fold starts there. A divisor of 1 cannot fall
// further, so later arguments (errors among them) are not looked at.
TssValuePtr FnGcd(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    // For 12, 18 the divisor goes from 0 to 12 and then to 6. Arguments that are all 0 leave it at
    // 0.
    return FoldWholeNumbers(a, m, 0, [](uint64_t& divisor, uint64_t v) -> TssValuePtr {
        divisor = Gcd64(v, divisor);
        return divisor == 1 ? NumberValue(1) : nullptr;
    });
}

// Divides the running multiple by the common divisor before multiplying: for 4, 6 it goes from 1
// to 4, then to 4 / 2 * 6 = 12. A 0 among the numbers makes the multiple 0 for good, but the fold
// goes on, so a later error is still reported.
TssValuePtr FnLcm(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    return FoldWholeNumbers(a, m, 1, [](uint64_t& multiple, uint64_t v) -> TssValuePtr {
        const uint64_t g = Gcd64(v, multiple);
        // The test also covers a divisor of 0, which arises when both the multiple and the new
        // number are 0.
        if (g > 1) multiple /= g;
        // The size is checked in floating point before the integer product is formed, so the
        // uint64_t multiplication cannot wrap around.
        if (double(multiple) * double(v) > TwoPow53) return TssValue::CreateError(errNum);
        multiple *= v;
        return nullptr;
    });
}

TssValuePtr FnLog(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double n = 0, base = 10;
    if (TssValuePtr r = NumberArg(a, 0, m, e, n)) return r;
    if (a.Count() > 1) {
        if (TssValuePtr r = NumberArg(a, 1, m, e, base)) return r;
    }
    // Keeps the logarithms away from zero and negative input, where they have no finite value.
    if (base <= 0 || n <= 0) return TssValue::CreateError(errNum);
    return NumberValue(std::log(n) / std::log(base));
}

TssValuePtr FnMod(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double n = 0, d = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, n)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, d)) return r;
    // SpreadsheetMod throws for a zero divisor, so the case is answered here with its own error.
    if (d == 0) return TssValue::CreateError(errDiv0);
    return NumberValue(SpreadsheetMod(n, d));
}

// Stricter than a plain conversion: booleans are refused with #VALUE! before TryValueToNumber is
// asked. Returns null when x has been set.
TssValuePtr MroundArg(const TssValueList& a, int index, TssValueManager* m, const TssFunctionExtra& e, double& x)
{
    const TssValue* value = ResolveArgument(a, index, e, false);
    if (value->IsError()) return TssValue::Clone(value);
    if (value->IsBoolean()) return TssValue::CreateError(errValue);
    if (!m->TryValueToNumber(*value, x)) return TssValue::CreateError(errValue);
    return nullptr;
}

TssValuePtr FnMround(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    if (IsMultiCellReference(*a.GetItem(0)) || IsMultiCellReference(*a.GetItem(1)))
        return TssValue::CreateError(errValue);
    double n = 0, d = 0;
    if (TssValuePtr r = MroundArg(a, 0, m, e, n)) return r;
    if (TssValuePtr r = MroundArg(a, 1, m, e, d)) return r;
    // Precedes the sign test, so a zero next to a negative number gives 0 and not #NUM!.
    if (n == 0 || d == 0) return NumberValue(0);
    if (Sign(n) != Sign(d)) return TssValue::CreateError(errNum);
    // Both numbers have the same sign here, so multiplying by it makes both positive, and one
    // rounding rule serves both cases until the sign is put back.
    const double sign = n < 0 ? -1 : 1;
    n *= sign;
    d *= sign;
    const double rest = SpreadsheetMod(n, d);
    double result = n - rest;
    // An exact half goes up in magnitude: 5 to a multiple of 2 leaves rest 1, which is not below
    // 1, so 4 becomes 6, and -5 with -2 gives -6.
    if (rest >= d * 0.5) result += d;
    return NumberValue(result * sign);
}

// First collects all numbers, skipping empty cells and stopping at the first value that is an
// error, a boolean or not convertible. Only then does it compute, so an unusable value anywhere
// takes precedence over an overflow.
TssValuePtr FnMultinomial(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    std::vector<double> numbers;
    TssValuePtr failed;
    ForEachArgumentValue(a, [&](const TssValue& value) {
        if (value.IsEmpty()) return true;
        if (value.IsError()) failed = TssValue::Clone(&value);
        else if (value.IsBoolean()) failed = TssValue::CreateError(errValue);
        double x = 0;
        if (!failed && !m->TryValueToNumber(value, x)) failed = TssValue::CreateError(errValue);
        if (failed) return false;
        numbers.push_back(x);
        return true;
    });
    if (failed) return failed;
    if (numbers.empty()) return TssValue::CreateError(errValue);
    double result = 1;
    double sum = numbers[0];
    // Builds the multinomial as a product of binomials, each choosing the next number out of the
    // sum so far, which avoids the large factorials. For 2, 3, 4 it is 5 over 3 times 9 over 4, or
    // 10 * 126 = 1260.
    for (size_t i = 1; i < numbers.size(); ++i) {
        sum += numbers[i];
        double c = 0;
        if (!Combination(sum, numbers[i], c)) return TssValue::CreateError(errNum);
        result *= c;
        if (!std::isfinite(result)) return TssValue::CreateError(errNum);
    }
    return NumberValue(result);
}

TssValuePtr FnPi(const TssValueList&, TssValueManager*, TssFunctionExtra&) { return NumberValue(3.141592653589793); }

TssValuePtr FnPower(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    TssValue result;
    m->Power(*ResolveArgument(a, 0, e), *ResolveArgument(a, 1, e), result);
    if (result.IsNumber()) return NumberValue(result.AsNumber());
    return TssValue::Clone(&result);
}

// Step of a walk whose accumulator starts without a number: the first number is taken over as it
// is and later ones are multiplied in. Text, booleans and empty cells leave it unchanged. An error
// replaces the accumulator, but a later number would replace the error, so the step counts on the
// walk to stop there.
void StepProduct(TssValueManager&, TssValue& acc, TssValue*, const TssValue& v)
{
    if (v.IsError()) {
        acc.Assign(&v);
        return;
    }
    if (!v.IsNumber()) return;
    acc.SetNumber(acc.IsNumber() ? acc.AsNumber() * v.AsNumber() : v.AsNumber());
}

TssValuePtr ProductResult(TssValuePtr result)
{
    if (result->IsNumber()) return NumberValue(result->AsNumber());
    return result;
}

TssValuePtr FnProduct(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    return ProductResult(m->WalkArguments(a, nullptr, nullptr, StepProduct));
}

TssValuePtr FnQuotient(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    if (IsMultiCellReference(*a.GetItem(0)) || IsMultiCellReference(*a.GetItem(1)))
        return TssValue::CreateError(errValue);
    TssValue result;
    m->Divide(*ResolveArgument(a, 0, e, false), *ResolveArgument(a, 1, e, false), result);
    // Truncates towards zero, so -7 by 2 gives -3, where a floor would give -4. An outcome that is
    // not a number is passed on as a copy, since `result` is local.
    if (result.IsNumber()) return NumberValue(MathTruncTowardZero(result.AsNumber()));
    return TssValue::Clone(&result);
}

TssValuePtr FnRand(const TssValueList&, TssValueManager*, TssFunctionExtra&) { return NumberValue(NextRandom()); }

TssValuePtr FnRandBetween(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double bottom = 0, top = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, bottom)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, top)) return r;
    if (top < bottom) return TssValue::CreateError(errNum);
    // The draw lies below 1, so the scaled value stays between the two bounds before rounding.
    // With 1 and 6 a draw of 0.5 gives 3.5, which becomes 4 under the default rounding mode, where
    // ties go to the even number.
    return NumberValue(std::nearbyint(bottom + (top - bottom) * NextRandom()));
}

using TRounding = double (*)(double x);

// A scale beyond the double range must not turn a plain number into #NUM!:
// a magnitude too large to have digits at that position is already rounded,
// and one that vanishes against the rounding unit rounds to 0.
double RoundMagnitudeAtDigits(double magnitude, double d, TRounding f)
{
    // Expects a magnitude, not a signed number. The digit count loses its fraction, so 1.9 means
    // 1. With 12.25 and 1 digit, 122.5 rounds half up to 123 and gives 12.3.
    if (d >= 0) {
        const double p = std::pow(10.0, MathFloor(d));
        const double scaled = magnitude * p;
        if (!std::isfinite(scaled)) return magnitude;
        return f(scaled) / p;
    }
    // Negative digits round to the left of the decimal point: for 1250 and -2 the unit is 100,
    // 12.5 becomes 13 and the result 1300. The count is cut towards zero here as well, so -2.9
    // means -2.
    const double p = std::pow(10.0, -MathCeil(d));
    const double q = f(magnitude / p);
    // When the unit has overflowed to infinity the quotient is 0, and 0 times infinity would be
    // NaN; the test returns a plain 0 instead.
    return q == 0 ? 0 : q * p;
}

// Rounds the magnitude and then restores the sign, so `f` never sees a negative number. This makes
// MathFloor round towards zero and MathCeil away from it: ROUNDUP of -2.1 to 0 digits is -3,
// ROUNDDOWN is -2.
TssValuePtr RoundAtDigits(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e, TRounding f)
{
    double x = 0, d = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    if (TssValuePtr r = NumberArg(a, 1, m, e, d)) return r;
    const double result = RoundMagnitudeAtDigits(std::fabs(x), d, f);
    return NumberValue(x < 0 ? -result : result);
}

TssValuePtr FnRound(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return RoundAtDigits(a, m, e, RoundHalfUp);
}

TssValuePtr FnRoundDown(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return RoundAtDigits(a, m, e, MathFloor);
}

TssValuePtr FnRoundUp(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return RoundAtDigits(a, m, e, MathCeil);
}

// ---- SUBTOTAL ----

// The sum of squared deviations from the mean held in `extra`.
void StepDeviation(TssValueManager&, TssValue& acc, TssValue* extra, const TssValue& v)
{
    // Passes over everything that is not a number. The accumulator must already hold a number,
    // which is why SubtotalVariance starts its walk from 0.
    if (!v.IsNumber()) return;
    const double d = v.AsNumber() - extra->AsNumber();
    acc.SetNumber(acc.AsNumber() + d * d);
}

// Average of the skipping walk: sum and count; null on success, else the result.
TssValuePtr SubtotalMean(const TssValueList& rest, TssValueManager* m, double& mean, double& count)
{
    TssValuePtr sum = m->SubtotalSum(rest);
    if (sum->IsError()) return sum;
    TssValuePtr n = m->SubtotalCount(rest);
    if (n->IsError()) return n;
    count = n->AsNumber();
    if (count == 0) return TssValue::CreateError(errDiv0);
    mean = sum->AsNumber() / count;
    return nullptr;
}

// Walks the data twice, once for the mean and once for the squared deviations from it. For 2, 4, 6
// the mean is 4 and the deviations add up to 8; a sample divides by 2 and gives 4, a population
// divides by 3.
TssValuePtr SubtotalVariance(const TssValueList& rest, TssValueManager* m, bool sample)
{
    double mean = 0, count = 0;
    if (TssValuePtr r = SubtotalMean(rest, m, mean, count)) return r;
    // A sample divides by count - 1, which would be 0 for a single number.
    if (sample && count < 2) return TssValue::CreateError(errDiv0);
    // The walk gets only a raw pointer to the mean, so this object has to outlive the call.
    auto extra = std::make_unique<TssValue>();
    extra->SetNumber(mean);
    TssValuePtr total = m->WalkArgumentsSkippingSubtotals(rest, TssValue::CreateNumber(0), extra.get(), StepDeviation);
    if (total->IsError()) return total;
    return NumberValue(total->AsNumber() / (sample ? count - 1 : count));
}

// Turns a variance into a standard deviation; an error coming from the variance passes through
// untouched.
TssValuePtr SquareRootOf(TssValuePtr v)
{
    if (!v->IsNumber()) return v;
    if (v->AsNumber() < 0) return TssValue::CreateError(errNum);
    return NumberValue(std::sqrt(v->AsNumber()));
}

// `rest` holds only the data arguments, without the function code. Codes 7 and 10 treat the data
// as a sample, 8 and 11 as a whole population.
TssValuePtr SubtotalAggregate(int f, const TssValueList& rest, TssValueManager* m)
{
    switch (f) {
    case 1: {
        double mean = 0, count = 0;
        if (TssValuePtr r = SubtotalMean(rest, m, mean, count)) return r;
        return NumberValue(mean);
    }
    case 2: return m->SubtotalCount(rest);
    case 3: return m->SubtotalCountNonEmpty(rest);
    case 4: return m->SubtotalMax(rest);
    case 5: return m->SubtotalMin(rest);
    case 6: return ProductResult(m->WalkArgumentsSkippingSubtotals(rest, nullptr, nullptr, StepProduct));
    case 7: return SquareRootOf(SubtotalVariance(rest, m, true));
    case 8: return SquareRootOf(SubtotalVariance(rest, m, false));
    case 9: return m->SubtotalSum(rest);
    case 10: return SubtotalVariance(rest, m, true);
    case 11: return SubtotalVariance(rest, m, false);
    default: return TssValue::CreateError(errValue);
    }
}

TssValuePtr FnSubtotal(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double x = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    // A fractional code is rounded down, so 9.7 selects the sum and 0.5 falls below the valid
    // range. The range tests run on the double, which keeps the later cast to int within 1 to 11.
    const double f = MathFloor(x);
    if (f >= 101 && f <= 111) return TssValue::CreateError(errParam);
    if (f < 1 || f > 11) return TssValue::CreateError(errValue);
    TssValueList rest;
    for (int i = 1; i < a.Count(); ++i) rest.Add(TssValue::Clone(a.GetItem(i)));
    return SubtotalAggregate(int(f), rest, m);
}

// ---- sums ----

void FnSumInto(const TssValueList& a, TssValueManager* m, TssFunctionExtra&, TssValue& result)
{
    m->SumValuesInto(a, result);
}

TssValuePtr FnSumSq(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->SumSquares(a); }

TssValuePtr FnSumIf(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return SumIfCore(a, m, e, false);
}

TssValuePtr FnSumIfs(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return SumIfsCore(a, m, e, false);
}

// A plain value, and a reference without a sheet, count as one cell, which matches how TFlatValues
// presents them.
void ShapeOf(const TssValue& value, int& cols, int& rows)
{
    cols = rows = 1;
    const TReference* ref = value.GetReference();
    if (!ref || !ref->Sheet) return;
    const TssRect r = WalkedRect(*ref);
    cols = r.ColCount();
    rows = r.RowCount();
}

// The first position from `index` on where every argument's cell may hold
// something; Count() when none. Past any argument's data the factor is an
// empty cell, which counts as 0, so only these positions add.
size_t NextCommonData(const std::vector<TFlatValues>& factors, size_t index)
{
    // Each round passes the position through every factor, and any of them may push it further. A
    // round that changes nothing means that all agree. With ten rows, two data columns in each
    // factor and data in three and five rows, position 3 moves to 10, and the second round
    // confirms it. The list must not be empty.
    const size_t count = factors.front().Count();
    for (size_t next = index;; index = next) {
        for (const TFlatValues& factor : factors)
            next = factor.NextData(next);
        if (next == index || next >= count) return std::min(next, count);
    }
}

TssValuePtr FnSumProduct(const TssValueList& a, TssValueManager* m, TssFunctionExtra&)
{
    std::vector<TFlatValues> factors;
    factors.reserve(size_t(a.Count()));
    for (int i = 0; i < a.Count(); ++i) {
        const TFlatValues& factor = factors.emplace_back(*a.GetItem(i));
        // An error given as one value (or one cell) is the result at once.
        if (factor.Count() == 1 && factor.At(0)->IsError()) return TssValue::Clone(factor.At(0));
    }
    // Then the shapes, before any cell of a range is read: two cells against
    // a whole sheet are refused without walking the sheet.
    int cols = 0, rows = 0;
    ShapeOf(*a.GetItem(0), cols, rows);
    for (int i = 1; i < a.Count(); ++i) {
        int c = 0, r = 0;
        ShapeOf(*a.GetItem(i), c, r);
        if (c != cols || r != rows) return TssValue::CreateError(errValue);
    }
    // Errors need a pass of their own because the summing loop would miss some: it leaves out
    // positions where another argument has no data and stops multiplying at a zero. An error
    // beside an empty cell therefore still decides the result.
    for (const TFlatValues& factor : factors) {
        for (size_t k = factor.NextData(0); k < factor.Count(); k = factor.NextData(k + 1)) {
            if (factor.At(k)->IsError()) return TssValue::Clone(factor.At(k));
        }
    }
    double sum = 0;
    const size_t count = factors.front().Count();
    for (size_t k = NextCommonData(factors, 0); k < count; k = NextCommonData(factors, k + 1)) {
        double product = 1;
        for (const TFlatValues& factor : factors) {
            const TssValue* value = factor.At(k);
            double x = 0;
            // Text counts as 0 even if it looks like a number, and so does a value that cannot be
            // converted.
            if (!value->IsString() && !m->TryValueToNumber(*value, x)) x = 0;
            product *= x;
            if (product == 0) break;
        }
        sum += product;
    }
    return NumberValue(sum);
}

using TPairTerm = double (*)(double x, double y);

// Pairs values by position and adds `term` for each pair of numbers. Only x is scanned for data; y
// is looked up where x holds a number, so an error in y next to text or an empty cell in x is not
// reported.
TssValuePtr SumOfPairs(const TssValueList& a, TPairTerm term)
{
    const TssValue& first = *a.GetItem(0);
    const TssValue& second = *a.GetItem(1);
    if (first.IsError()) return TssValue::Clone(&first);
    if (second.IsError()) return TssValue::Clone(&second);
    // The sizes first: a range of a million cells against two is refused at once.
    const TFlatValues xs(first);
    const TFlatValues ys(second);
    // Compares counts, not shapes: a column of six cells pairs with a block of two by three, which
    // is read column by column.
    if (xs.Count() != ys.Count()) return TssValue::CreateError(errNA);
    double sum = 0;
    // Only a number x adds: the cells past x's data are passed over whole.
    for (size_t i = xs.NextData(0); i < xs.Count(); i = xs.NextData(i + 1)) {
        const TssValue* x = xs.At(i);
        if (x->IsError()) return TssValue::Clone(x);
        if (!x->IsNumber()) continue;
        const TssValue* y = ys.At(i);
        if (y->IsError()) return TssValue::Clone(y);
        if (y->IsNumber()) sum += term(x->AsNumber(), y->AsNumber());
    }
    // Catches an overflow in the terms or the sum, including the NaN left by infinity minus
    // infinity.
    if (!std::isfinite(sum)) return TssValue::CreateError(errValue);
    return NumberValue(sum);
}

TssValuePtr FnSumX2MY2(const TssValueList& a, TssValueManager*, TssFunctionExtra&)
{
    return SumOfPairs(a, [](double x, double y) { return x * x - y * y; });
}

TssValuePtr FnSumX2PY2(const TssValueList& a, TssValueManager*, TssFunctionExtra&)
{
    return SumOfPairs(a, [](double x, double y) { return x * x + y * y; });
}

TssValuePtr FnSumXMY2(const TssValueList& a, TssValueManager*, TssFunctionExtra&)
{
    return SumOfPairs(a, [](double x, double y) { return (x - y) * (x - y); });
}

TssValuePtr FnTrunc(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    double q = 0, d = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, q)) return r;
    if (a.Count() > 1) {
        if (TssValuePtr r = NumberArg(a, 1, m, e, d)) return r;
    }
    d = MathTruncTowardZero(d);
    if (d == 0) return NumberValue(MathTruncTowardZero(q));
    // As in rounding: a scale beyond the double range leaves q whole or makes it 0.
    const double scaled = q * std::pow(10.0, d);
    if (!std::isfinite(scaled)) return NumberValue(q);
    // For 123.456 and 1 digit, 1234.56 is cut to 1234 and scaled back to 123.4. Negative numbers
    // are cut towards zero as well.
    const double whole = MathTruncTowardZero(scaled);
    // With a very negative digit count the scale back is infinite, and multiplying 0 by it would
    // give NaN.
    if (whole == 0) return NumberValue(0);
    return NumberValue(whole * std::pow(10.0, -d));
}

// ---- real functions ----

double RealFact(double x)
{
    // 170! is the largest factorial a double can hold. The signature has no room for an error
    // value, so input outside the range is reported by an exception. A fraction is ignored because
    // the loop stops at the last whole k: 5.9 gives 120.
    if (x < 0 || x >= 171) throw ENumberException();
    double product = 1;
    for (double k = 2; k <= x; ++k) product *= k;
    return product;
}

double RealFactDouble(double x)
{
    if (x < 0) throw ENumberException();
    double product = 1;
    // Starts at 1 or 2 according to the parity of the whole part and goes up by two: 7 gives 1 * 3
    // * 5 * 7 = 105, 6 gives 2 * 4 * 6 = 48, and 0 leaves the empty product 1. The overflow test
    // inside also ends the loop early for huge arguments.
    for (double k = std::fmod(std::trunc(x), 2.0) != 0 ? 1 : 2; k <= x; k += 2) {
        product *= k;
        if (!std::isfinite(product)) throw ENumberException();
    }
    return product;
}

double RealTanh(double x)
{
    if (std::fabs(x) <= 1E-12) return 0;
    const double t = std::sinh(x) / std::cosh(x);
    // For large arguments sinh and cosh both overflow and their quotient is NaN; the limit 1 or -1
    // is returned instead.
    if (std::isfinite(t)) return t;
    return x >= 0 ? 1 : -1;
}

double RealSign(double x) { return Sign(x); }

// The product with pi overflows for the largest arguments while the root does not.
double RealSqrtPi(double x)
{
    constexpr double Pi = 3.1415926535897932385;
    const double product = x * Pi;
    // A negative product is left to the line below, where the square root yields NaN.
    if (std::isinf(product) && x > 0) return std::sqrt(x) * std::sqrt(Pi);
    return std::sqrt(product);
}

// One callback serves every function in the real-function table, so it learns which one was called
// from the English name in `e`. The name is put into upper case to match the table's
// case-sensitive keys.
TssValuePtr CallRealFunction(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    if (!e.Function) return TssValue::CreateError(errValue);
    const QString name = e.Function->GetName(flEN).toUpper();
    TRealFunction function = nullptr;
    if (!RealFunctions().TryGetValue(name, function)) return TssValue::CreateError(errValue);
    // These two refuse a range outright; for the others NumberArg decides what a range argument
    // means.
    const bool singleCellOnly = name == QStringLiteral("SQRTPI") || name == QStringLiteral("FACTDOUBLE");
    if (singleCellOnly && IsMultiCellReference(*a.GetItem(0)))
        return TssValue::CreateError(errValue);
    double x = 0;
    if (TssValuePtr r = NumberArg(a, 0, m, e, x)) return r;
    return NumberValue(function(x));
}

void RegisterRealFunction(TssFunctionRepository& repository, const char* name, TRealFunction function)
{
    RegisterFamilyFunction(repository, ssCategoryMath, name, CallRealFunction, 1, 1);
    QString key = QString::fromLatin1(name);
    TRealFunction existing = nullptr;
    // The table outlives a single repository, so registering a second one finds the names already
    // there, and Add is skipped.
    if (!RealFunctions().TryGetValue(key, existing)) RealFunctions().Add(key, function);
}

// ---- conditional sums ----

// Only the cells with a set bit are read: the match array skips the others a
// word at a time, which keeps a selective criterion over a long range cheap.
TssValuePtr SumMatching(const TReference& sumRange, const TCacheBooleanArray& matches, bool average)
{
    const TssRect r = sumRange.GetClippedRect();
    const int lastRow = sumRange.Sheet->GetLastDataRow();
    const int rows = r.RowCount();
    // The count is kept in 64 bits because columns times rows of a large range can exceed an int.
    // The minimum with the match array's length then fits an int again.
    const int64_t cells = r.ColCount() > 0 && rows > 0 ? r.CellCount() : 0;
    const int limit = int(std::min<int64_t>(cells, matches.Count()));
    double total = 0;
    int count = 0;
    for (int index = matches.NextSetBit(0); index < limit; index = matches.NextSetBit(index + 1)) {
        // Bits are numbered down each column in turn: with 3 rows, bit 4 is the second cell of the
        // second column.
        const int row = r.GetTop() + index % rows;
        // Skips rather than ends the loop, since a later bit may belong to the top of the next
        // column.
        if (row > lastRow) continue;
        const TssValue* value = sumRange.Sheet->GetCalculatedValue(r.GetLeft() + index / rows, row);
        // Only matched cells are read, so an error in a cell that fails the criteria does not
        // affect the result.
        if (value->IsError()) return TssValue::Clone(value);
        if (!value->IsNumber()) continue;
        total += value->AsNumber();
        ++count;
    }
    if (!average) return NumberValue(total);
    // `count` covers only numbers, so matches that are all text or empty cells give #DIV/0! for an
    // average, while a sum gives 0.
    if (count == 0) return TssValue::CreateError(errDiv0);
    return NumberValue(total / count);
}

int64_t ClippedCellCount(const TReference& ref)
{
    return ref.GetClippedRect().CellCountOrZero();
}

} // namespace

// The negated comparison also lets NaN and infinities through unchanged. Truncation goes towards
// zero, so a negative remainder means one step down: -2.5 truncates to -2, leaves -0.5 and becomes
// -3.
double MathFloor(double x)
{
    if (!(std::fabs(x) < TwoPow53)) return x;
    const double t = std::trunc(x);
    return x - t < 0 ? t - 1 : t;
}

double MathCeil(double x)
{
    if (!(std::fabs(x) < TwoPow53)) return x;
    const double t = std::trunc(x);
    return x - t > 0 ? t + 1 : t;
}

double MathTruncTowardZero(double x) { return x >= 0 ? MathFloor(x) : MathCeil(x); }

// Meant for magnitudes. A negative number leaves a remainder of 0 or less and would simply be
// truncated, -2.7 to -2, which is why RoundAtDigits strips the sign first.
double RoundHalfUp(double x)
{
    if (!(std::fabs(x) < TwoPow53)) return x;
    const double t = std::trunc(x);
    return x - t >= 0.5 ? t + 1 : t;
}

// The result takes the sign of the divisor, unlike fmod, whose result follows the dividend: -7 and
// 3 give -1, corrected to 2; 7 and -3 give 1, corrected to -2. A zero divisor or an infinite
// dividend makes fmod return NaN, which is thrown as ENumberException.
double SpreadsheetMod(double n, double m)
{
    double r = std::fmod(n, m);
    if (!std::isfinite(r)) throw ENumberException();
    // fmod keeps |r| below |m|, so each correction runs at most a few times.
    for (int i = 0; i < 4 && m > 0 && n < 0 && r < 0; ++i) r += m;
    if (m >= 0) return r;
    for (int i = 0; i < 4 && r < m; ++i) r -= m;
    for (int i = 0; i < 4 && r > 0; ++i) r += m;
    return r;
}

// One constant that lives as long as the program, so TFlatValues can hand out its address without
// anyone owning or freeing it.
const TssValue* RefErrorValue()
{
    static const TssValue refError = [] {
        TssValue v;
        v.SetError(errRef);
        return v;
    }();
    return &refError;
}

// Adds one pointer per position, empty cells included, so a whole column costs an entry for each
// row. The pointers refer to `value` itself or to values obtained from the sheet, not to copies,
// and the list owns nothing.
void FlattenValue(std::vector<const TssValue*>& list, const TssValue& value)
{
    const TFlatValues values(value);
    list.reserve(list.size() + values.Count());
    for (size_t i = 0; i < values.Count(); ++i)
        list.push_back(values.At(i));
}

// Either points at one value or describes a rectangle on a sheet. A plain value is only borrowed
// and must outlive this object; a reference without a sheet acts as a single #REF! value.
TFlatValues::TFlatValues(const TssValue& value)
{
    const TReference* ref = value.GetReference();
    if (!ref) {
        m_single = &value;
        return;
    }
    if (!ref->Sheet) {
        m_single = RefErrorValue();
        return;
    }
    const TssRect r = WalkedRect(*ref);
    m_sheet = ref->Sheet;
    m_left = r.GetLeft();
    m_top = r.GetTop();
    m_rows = size_t(std::max(0, r.RowCount()));
    // Multiplied as size_t, because the cell count of a large range does not fit an int.
    m_count = r.CellCountOrZero() == 0 ? 0 : size_t(r.ColCount()) * m_rows;
    if (m_count == 0)
        return;
    // Past every formula and value the cells are empty: no look-up for them.
    const TssCellStorage& cells = m_sheet->Cells();
    const int bottom = std::min(r.GetBottom(), cells.DataRowBound(r.GetLeft(), r.GetRight()));
    m_dataCols = size_t(std::max(0, std::min(r.GetRight(), cells.DataColumnBound()) - m_left + 1));
    m_dataRows = size_t(std::max(0, bottom - m_top + 1));
    // Without data rows no column has data either. With a zero column count NextData goes straight
    // to the end instead of stopping at the top of each column.
    if (m_dataRows == 0)
        m_dataCols = 0;
}

// The index must be below Count(): an empty rectangle may have no rows, and the division would
// fail. Positions run down each column, so with 10 rows index 23 is the third column, fourth row.
// Beyond the data bounds a shared empty value is returned without a look-up.
const TssValue* TFlatValues::At(size_t index) const
{
    if (m_single)
        return m_single;
    const size_t col = index / m_rows;
    const size_t row = index % m_rows;
    if (col >= m_dataCols || row >= m_dataRows)
        return TssValue::SharedEmptyValue();
    return m_sheet->GetCalculatedValue(m_left + int(col), m_top + int(row));
}

// Returns the first position from `index` on that may hold data, or Count() if there is none. The
// returned cell can still be empty, since only the outer bounds of the data are known. The first
// test also protects the division for an empty rectangle.
size_t TFlatValues::NextData(size_t index) const
{
    if (index >= m_count)
        return m_count;
    if (m_single)
        return index;
    const size_t col = index / m_rows;
    if (col >= m_dataCols)
        return m_count;
    if (index % m_rows < m_dataRows)
        return index;
    // Below the data rows of a column the next candidate is the top of the following one: with 10
    // rows, 3 data rows and 2 data columns, index 5 leads to 10, and 15 leads to the end.
    return col + 1 < m_dataCols ? (col + 1) * m_rows : m_count;
}

// `average` selects the mean of the matched numbers instead of their sum. Without a third argument
// the criteria range itself is added up.
TssValuePtr SumIfCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, bool average)
{
    const TReference* criteriaRange = arguments.GetItem(0)->GetReference();
    if (!criteriaRange || !criteriaRange->Sheet) return TssValue::CreateError(errRef);
    // An erroneous criteria (a missed intersection included) is passed on, as
    // for any other argument, rather than matched against error cells.
    const TssValue* criteriaValue = ResolveArgument(arguments, 1, extra);
    if (criteriaValue->IsError()) return TssValue::Clone(criteriaValue);
    const TReference* sumRange = arguments.Count() > 2 ? arguments.GetItem(2)->GetReference() : criteriaRange;
    if (!sumRange || !sumRange->Sheet) return TssValue::CreateError(errRef);
    // Every bit of the criteria range needs a cell in the sum range, so a larger criteria range is
    // refused with #N/A. A larger sum range is accepted, and its extra cells are not read.
    if (ClippedCellCount(*criteriaRange) > ClippedCellCount(*sumRange)) return TssValue::CreateError(errNA);
    // When this attempt yields no match array, the criteria object from the manager does the
    // matching below.
    if (const auto matches = TCriteria::MatchOneValue(*manager, *criteriaValue, *criteriaRange, CallerOf(extra)))
        return SumMatching(*sumRange, *matches, average);
    TCriteria* criteria = manager->GetCriteria(*criteriaValue, 0);
    const TCacheBooleanArray* matches = criteria->MatchReference(*criteriaRange, CallerOf(extra));
    return SumMatching(*sumRange, *matches, average);
}

// Handles the range and criteria pairs from `first` on and returns null on success, with one match
// array per pair. All ranges are checked before any is matched, so a wrong shape costs no scan and
// takes precedence over an erroneous criteria. The caller must ensure that the pairs are complete,
// since the element after each range is read unchecked.
TssValuePtr CriteriaPairMatches(const TssValueList& arguments, int first, const TssRect& shape,
                                TssValueManager* manager, TssFunctionExtra& extra,
                                std::vector<const TCacheBooleanArray*>& arrays)
{
    for (int i = first; i < arguments.Count(); i += 2) {
        const TReference* range = arguments.GetItem(i)->GetReference();
        if (!range || !range->Sheet) return TssValue::CreateError(errRef);
        const TssRect r = range->GetClippedRect();
        if (r.ColCount() != shape.ColCount() || r.RowCount() != shape.RowCount())
            return TssValue::CreateError(errValue);
    }
    arrays.clear();
    for (int i = first; i < arguments.Count(); i += 2) {
        const TssValue* criteriaValue = ResolveArgument(arguments, i + 1, extra);
        if (criteriaValue->IsError()) return TssValue::Clone(criteriaValue);
        TCriteria* criteria = manager->GetCriteria(*criteriaValue, 0);
        arrays.push_back(criteria->MatchReference(*arguments.GetItem(i)->GetReference(), CallerOf(extra)));
    }
    return nullptr;
}

TssValuePtr SumIfsCore(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, bool average)
{
    // One sum range plus complete pairs is always an odd count; an even one means that a criteria
    // is missing.
    if (arguments.Count() % 2 == 0) return TssValue::CreateError(errParam);
    const TReference* sumRange = arguments.GetItem(0)->GetReference();
    if (!sumRange || !sumRange->Sheet) return TssValue::CreateError(errRef);
    std::vector<const TCacheBooleanArray*> arrays;
    if (TssValuePtr r = CriteriaPairMatches(arguments, 1, sumRange->GetClippedRect(), manager, extra, arrays)) return r;
    // A single pair needs no combining; with several, a cell counts only if its bit is set in
    // every array.
    if (arrays.size() == 1) return SumMatching(*sumRange, *arrays[0], average);
    return SumMatching(*sumRange, *TCacheBooleanArray::AndArrays(arrays), average);
}

// May run once per repository: the random sequence is seeded only while its state is still 0, and
// names already in the real-function table are kept.
void RegisterMathFunctions(TssFunctionRepository& repository)
{
    if (RandomState.load(std::memory_order_relaxed) == 0) SeedRandom();
    const struct {
        const char* name;
        TssFunctionCallback callback;
        int minArgs;
        int maxArgs;
        TssFunctionResultCallback resultCallback = nullptr;
    } functions[] = {
        {"ATAN2", FnAtan2, 2, 2},
        {"CEILING", FnCeiling, 2, 2},
        {"COMBIN", FnCombin, 2, 2},
        {"EVEN", FnEven, 1, 1},
        {"FLOOR", FnFloor, 2, 2},
        {"GCD", FnGcd, 1, ssUnboundedArgs},
        {"LCM", FnLcm, 1, ssUnboundedArgs},
        {"LOG", FnLog, 1, 2},
        {"MOD", FnMod, 2, 2},
        {"MROUND", FnMround, 2, 2},
        {"MULTINOMIAL", FnMultinomial, 1, ssUnboundedArgs},
        {"ODD", FnOdd, 1, 1},
        {"PI", FnPi, 0, 0},
        {"POWER", FnPower, 2, 2},
        {"PRODUCT", FnProduct, 1, ssUnboundedArgs},
        {"QUOTIENT", FnQuotient, 2, 2},
        {"RAND", FnRand, 0, 0},
        {"RANDBETWEEN", FnRandBetween, 2, 2},
        {"ROUND", FnRound, 2, 2},
        {"ROUNDDOWN", FnRoundDown, 2, 2},
        {"ROUNDUP", FnRoundUp, 2, 2},
        {"SUBTOTAL", FnSubtotal, 2, ssUnboundedArgs},
        {"SUM", CallIntoNewValue<FnSumInto>, 1, ssUnboundedArgs, FnSumInto},
        {"SUMIF", FnSumIf, 2, 3},
        {"SUMIFS", FnSumIfs, 3, ssUnboundedArgs},
        {"SUMPRODUCT", FnSumProduct, 1, ssUnboundedArgs},
        {"SUMSQ", FnSumSq, 1, ssUnboundedArgs},
        {"SUMX2MY2", FnSumX2MY2, 2, 2},
        {"SUMX2PY2", FnSumX2PY2, 2, 2},
        {"SUMXMY2", FnSumXMY2, 2, 2},
        {"TRUNC", FnTrunc, 1, 2},
    };
    for (const auto& f : functions) {
        TssFunction* function =
            RegisterFamilyFunction(repository, ssCategoryMath, f.name, f.callback, f.minArgs, f.maxArgs);
        // A volatile function is recalculated even when none of its inputs has changed, which the
        // random functions need in order to draw anew.
        if (f.callback == FnRand || f.callback == FnRandBetween) function->SetVolatile(true);
        // Null for all entries but SUM, whose second callback writes the total into a value
        // supplied by the caller instead of creating a new one.
        function->SetResultCallback(f.resultCallback);
    }
    // The lambdas capture nothing and so convert to plain function pointers. INT is MathFloor and
    // goes down for negative numbers, -2.5 to -3, where TRUNC gives -2.
    const struct {
        const char* name;
        TRealFunction function;
    } reals[] = {
        {"ABS", [](double x) { return std::fabs(x); }},
        {"ACOS", [](double x) { return std::acos(x); }},
        {"ACOSH", [](double x) { return std::acosh(x); }},
        {"ASIN", [](double x) { return std::asin(x); }},
        {"ASINH", [](double x) { return std::asinh(x); }},
        {"ATAN", [](double x) { return std::atan(x); }},
        {"ATANH", [](double x) { return std::atanh(x); }},
        {"COS", [](double x) { return std::cos(x); }},
        {"COSH", [](double x) { return std::cosh(x); }},
        {"DEGREES", [](double x) { return x * 57.295779513082320877; }},
        {"EXP", [](double x) { return std::exp(x); }},
        {"FACT", RealFact},
        {"FACTDOUBLE", RealFactDouble},
        {"INT", MathFloor},
        {"LN", [](double x) { return std::log(x); }},
        {"LOG10", [](double x) { return std::log10(x); }},
        {"RADIANS", [](double x) { return x * 0.017453292519943295769; }},
        {"SIGN", RealSign},
        {"SIN", [](double x) { return std::sin(x); }},
        {"SINH", [](double x) { return std::sinh(x); }},
        {"SQRT", [](double x) { return std::sqrt(x); }},
        {"SQRTPI", RealSqrtPi},
        {"TAN", [](double x) { return std::tan(x); }},
        {"TANH", RealTanh},
    };
    for (const auto& r : reals) RegisterRealFunction(repository, r.name, r.function);
}
