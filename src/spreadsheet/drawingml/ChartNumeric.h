#pragma once
// Integer arithmetic of the chart layout on values that come from files:
// rounding, truncation, division and remainder that raise EChartNumberError
// for a non-finite value, a result outside the 32-bit range or a zero
// divisor, so that a broken document reaches the chart's error frame instead
// of undefined behaviour.

#include "common/base/HxException.h"

#include <cstdint>

class EChartNumberError : public Exception {
public:
    using Exception::Exception;
};

// Nearest integer, halves to even.
std::int32_t ChartRound(double x);
// Toward zero.
std::int32_t ChartTrunc(double x);
// The integer part of a double already known to be whole (or truncated).
std::int32_t ChartFloatToInt(double x);
// Integer division toward zero and its remainder (sign of the dividend).
std::int32_t ChartDiv(std::int64_t a, std::int64_t b);
std::int32_t ChartMod(std::int64_t a, std::int64_t b);
// A double that must be finite, answered unchanged.
double ChartFinite(double x);
