/*
 * Turns doubles and 64-bit quotients into 32-bit chart integers, raising EChartNumberError where a
 * plain conversion would be undefined. Rounding, truncation, division and remainder hand a whole
 * double to Checked, which tests the range and casts.
 */
#include "spreadsheet/drawingml/ChartNumeric.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kMin = double(std::numeric_limits<std::int32_t>::min());
constexpr double kMax = double(std::numeric_limits<std::int32_t>::max());

[[noreturn]] void Fail(const char* what, double x)
{
    throw EChartNumberError(QStringLiteral("%1: %2 is not a chart integer").arg(QLatin1String(what)).arg(x));
}

std::int32_t Checked(const char* what, double whole, double x)
{
    // Tested before the cast, on bounds a double holds exactly: 2147483647 passes, 2147483648
    // raises. `x` serves only the message.
    if (!std::isfinite(whole) || whole < kMin || whole > kMax)
        Fail(what, x);
    return std::int32_t(whole);
}

} // namespace

std::int32_t ChartRound(double x)
{
    return Checked("round", std::isfinite(x) ? std::nearbyint(x) : x, x);
}

std::int32_t ChartTrunc(double x)
{
    return Checked("trunc", std::isfinite(x) ? std::trunc(x) : x, x);
}

std::int32_t ChartFloatToInt(double x)
{
    return ChartTrunc(x);
}

std::int32_t ChartDiv(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw EChartNumberError(QStringLiteral("division by zero"));
    // INT64_MIN / -1 overflows; the 32-bit check below refuses it anyway.
    if (b == -1)
        return Checked("div", -double(a), double(a));
    // -7 / 2 gives -3. Quotients too large for an exact double are far outside the 32-bit range
    // and raise anyway.
    return Checked("div", double(a / b), double(a));
}

std::int32_t ChartMod(std::int64_t a, std::int64_t b)
{
    if (b == 0)
        throw EChartNumberError(QStringLiteral("division by zero"));
    // INT64_MIN % -1 is undefined, and the remainder by -1 is 0 for any dividend.
    if (b == -1)
        return 0;
    return Checked("mod", double(a % b), double(a));
}

double ChartFinite(double x)
{
    if (!std::isfinite(x))
        Fail("value", x);
    return x;
}
