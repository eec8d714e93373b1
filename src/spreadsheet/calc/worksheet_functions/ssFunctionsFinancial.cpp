/*
 * Computes net present values, NPV over evenly spaced periods and XNPV over actual dates. NPV
 * streams its flows through NpvAccumulate, which keeps the running total, period and base in a
 * TnpvParam. XNPV first copies its amounts and dates into two lists, because it must pair them by
 * position and validate them before summing. Both divide each flow by a power of 1 + rate and
 * share the logarithmic route for factors that a double cannot hold.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsFinancial.h"

#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/values/ssValueManager.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The running state of one NPV evaluation.
struct TnpvParam {
    // The sum so far, or the first error met, which then stays as the answer.
    TssValue Total;
    // The exponent for the next flow; it starts at 1, so the first flow is already discounted
    // once.
    TssValue Period;
    // One plus the rate, fixed for the whole evaluation.
    TssValue Base;
};

// A discount factor beyond the range of a double (a large rate over many
// periods, or a base near 0) still discounts a finite flow to an amount
// that may well be representable: such factors are handled in logarithms
// rather than reported as an overflow or a division by zero.
bool FactorOutOfRange(double base, double exponent)
{
    // A zero base has no logarithm, so it is left to the ordinary division of the callers.
    if (base == 0) return false;
    const double factor = std::fabs(std::pow(base, exponent));
    // Factors below the smallest normal double count as out of range too, as they have lost
    // precision or become 0. A NaN, from a negative base with a fractional exponent, fails both
    // tests and stays on the ordinary path, which keeps such exponents away from DiscountByLogs.
    return std::isinf(factor) || factor < std::numeric_limits<double>::min();
}

// x / base^exponent through logarithms; exponent is whole whenever base < 0.
double DiscountByLogs(double x, double base, double exponent)
{
    // Zero has no finite logarithm, and a zero flow is worth zero under any finite non-zero
    // factor. For other flows, 1e-150 with base 1e-200 and exponent 2 gives about 1e250, although
    // the factor 1e-400 underflows.
    if (x == 0) return 0;
    const double magnitude = std::exp(std::log(std::fabs(x)) - exponent * std::log(std::fabs(base)));
    const bool oddPower = base < 0 && std::fmod(exponent, 2.0) != 0;
    // The logarithms work on magnitudes, so the sign is restored here: negative when exactly one
    // of the flow and the factor is negative.
    return (x < 0) != oddPower ? -magnitude : magnitude;
}

void NpvAccumulate(TssValueManager& manager, TnpvParam& param, const TssValue& value)
{
    if (param.Total.IsError()) return;
    if (value.IsError()) {
        param.Total.Assign(&value);
        return;
    }
    double x = 0;
    // A text that reads as no number takes no period.
    if (!manager.TryValueToNumber(value, x)) return;
    TssValue flow;
    const double base = param.Base.AsNumber();
    const double period = param.Period.AsNumber();
    if (FactorOutOfRange(base, period)) {
        const double discounted = DiscountByLogs(x, base, period);
        if (std::isfinite(discounted)) flow.SetNumber(discounted);
        else flow.SetError(errNum);
    } else {
        // At a rate of 10%, flows of 110 and 121 are divided by 1.1 and 1.21 and add 100 each.
        flow.SetNumber(x);
        TssValue discount;
        manager.Power(param.Base, param.Period, discount);
        manager.Divide(flow, discount, flow);
    }
    manager.Add(param.Total, flow, param.Total);
    // Reached only by values that counted as a flow, so a skipped text leaves the following flows
    // in the earlier period.
    param.Period.SetNumber(period + 1);
}

TssValuePtr FnNpv(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* rate = ResolveArgument(arguments, 0, extra);
    if (rate->IsError()) return TssValue::Clone(rate);
    double x = 0;
    if (!manager->TryValueToNumber(*rate, x)) return TssValue::CreateError(errValue);
    TnpvParam param;
    param.Total.SetNumber(0);
    param.Period.SetNumber(1);
    param.Base.SetNumber(x + 1);
    ForEachArgumentValue(arguments, 1, [&](const TssValue& value) {
        NpvAccumulate(*manager, param, value);
        // Returning false ends the walk at the first error, as nothing later can change the
        // answer.
        return !param.Total.IsError();
    });
    // The sum can overflow even when each flow is finite; that is reported as #NUM!, while an
    // error in the total is passed on by the clone below.
    if (param.Total.IsNumber() && !std::isfinite(param.Total.AsNumber())) return TssValue::CreateError(errNum);
    return TssValue::Clone(&param.Total);
}

// A reference gives the values of its clipped rectangle, column by column;
// any other argument gives itself.
std::vector<TssValuePtr> ArgumentList(const TssValue& argument)
{
    // ForEachArgumentValue walks a list of arguments, so the single one is wrapped in a list. The
    // values are cloned on the way, since the result must own them after the walk.
    TssValueList single;
    single.Add(TssValue::Clone(&argument));
    std::vector<TssValuePtr> list;
    ForEachArgumentValue(single, 0, [&](const TssValue& value) {
        list.emplace_back(TssValue::Clone(&value));
        return true;
    });
    return list;
}

bool SameShape(const TssValue& a, const TssValue& b)
{
    return a.GetRefColCount() == b.GetRefColCount() && a.GetRefRowCount() == b.GetRefRowCount();
}

TssValuePtr FnXnpv(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue* rateArg = arguments.GetItem(0);
    if (rateArg->IsRangeReference()) return TssValue::CreateError(errValue);
    const TssValue* rateValue = ResolveArgument(arguments, 0, extra);
    if (rateValue->IsBoolean()) return TssValue::CreateError(errValue);
    if (rateValue->IsError()) return TssValue::Clone(rateValue);
    double rate = 0;
    if (!manager->TryValueToNumber(*rateValue, rate)) return TssValue::CreateError(errValue);
    if (rate == 0) return TssValue::CreateError(errNum);

    const TssValue& valuesArg = *arguments.GetItem(1);
    const TssValue& datesArg = *arguments.GetItem(2);
    // Equal cell counts are not enough: a column of four against a row of four is refused. The
    // sizes are compared again below, as the lists hold only clipped rectangles and one side may
    // not be a reference.
    if (valuesArg.IsReference() && datesArg.IsReference() && !SameShape(valuesArg, datesArg))
        return TssValue::CreateError(errNum);
    const std::vector<TssValuePtr> values = ArgumentList(valuesArg);
    const std::vector<TssValuePtr> dates = ArgumentList(datesArg);
    if (values.empty() || values.size() != dates.size()) return TssValue::CreateError(errNum);
    for (const TssValuePtr& v : values) {
        // Nothing is converted here: an element that is not already a number fails the whole call,
        // where NPV would skip a text.
        if (!v->IsNumber()) return TssValue::CreateError(errValue);
    }
    for (const TssValuePtr& d : dates) {
        if (!d->IsNumber()) return TssValue::CreateError(errValue);
    }
    // The first date is the origin of the discounting. Later ones may come in any order but not
    // before it, and times of day are cut off.
    const double first = std::trunc(dates[0]->AsNumber());
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double day = std::trunc(dates[i]->AsNumber());
        if (day < first) return TssValue::CreateError(errNum);
        // A flow of 110 dated 365 days after the first has exponent 1 and is worth 100 at a rate
        // of 0.1; the first flow has exponent 0 and counts in full.
        const double exponent = (day - first) / 365.0;
        const double x = values[i]->AsNumber();
        sum += FactorOutOfRange(1 + rate, exponent) ? DiscountByLogs(x, 1 + rate, exponent)
                                                    : x / std::pow(1 + rate, exponent);
    }
    // Catches overflow, the division by zero that a rate of -1 leads to, and the NaN of a rate
    // below -1 with a fractional exponent.
    if (!std::isfinite(sum)) return TssValue::CreateError(errNum);
    return TssValue::CreateNumber(sum);
}

} // namespace

void RegisterFinancialFunctions(TssFunctionRepository& repository)
{
    RegisterFamilyFunction(repository, ssCategoryFinancial, "NPV", FnNpv, 2, ssUnboundedArgs);
    RegisterFamilyFunction(repository, ssCategoryFinancial, "XNPV", FnXnpv, 3, 3);
}
