#pragma once
#include <cstdint>
#include <cstdlib>

// a * b / c computed in 64 bits and rounded to the nearest integer, halves away
// from zero. Returns -1 when c is 0 or the result does not fit 32 bits, as the
// platform call the layout code was written against did.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    std::int64_t num = static_cast<std::int64_t>(a) * b;
    std::int64_t den = c;
    if (den < 0) { num = -num; den = -den; }
    std::int64_t q = (std::llabs(num) + den / 2) / den;
    if (num < 0) q = -q;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}
