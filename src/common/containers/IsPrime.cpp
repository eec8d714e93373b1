/*
 * Tests 32-bit numbers for primality and searches downwards for the next smaller prime. IsPrime
 * settles small or easily divided numbers by trial division and hands the rest to strong
 * probable-prime rounds, which are built on PowMod and MulMod.
 */
#include "common/containers/IsPrime.h"

#include <array>
#include <bit>

namespace {

constexpr std::array<uint32_t, 24> SmallOddPrimes = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41,
                                                     43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// Strong probable-prime test of the odd n (above 9409) to the base a.
bool IsStrongProbablePrime(uint32_t n, uint32_t a)
{
    uint32_t d = n - 1;
    int s = 0;
    while ((d & 1u) == 0) {
        d >>= 1;
        ++s;
    }
    uint32_t x = PowMod(a, d, n);
    if (x == 1 || x == n - 1)
        return true;
    for (int i = 1; i < s; ++i) {
        x = MulMod(x, x, n);
        if (x == n - 1)
            return true;
        // Once a square is 1 without n - 1 before it, every later square is 1 too, so n is
        // composite.
        if (x == 1)
            return false;
    }
    return false;
}

} // namespace

uint32_t MulMod(uint32_t a, uint32_t b, uint32_t m)
{
    return static_cast<uint32_t>((uint64_t(a) * b) % m);
}

uint32_t PowMod(uint32_t a, uint32_t e, uint32_t m)
{
    a %= m;
    if (a == 0)
        return 0;
    if (e == 0)
        return 1;
    uint32_t result = a;
    // Starts below the top bit, which `result = a` already covers: for e = 5 (binary 101) it
    // squares to a^2, squares to a^4 and multiplies to a^5.
    for (int bit = std::bit_width(e) - 2; bit >= 0; --bit) {
        result = MulMod(result, result, m);
        if ((e >> bit) & 1u)
            result = MulMod(result, a, m);
    }
    return result;
}

bool IsPrime(uint32_t n)
{
    if (n < 2)
        return false;
    if (n < 4)
        return true;
    if ((n & 1u) == 0)
        return false;
    for (const uint32_t p : SmallOddPrimes) {
        // No smaller prime divides n here, so a composite n would be at least p * p.
        if (n < p * p)
            return true;
        if (n % p == 0)
            return false;
    }
    for (const uint32_t base : {2u, 7u, 61u}) {
        if (!IsStrongProbablePrime(n, base))
            return false;
    }
    return true;
}

uint32_t PrevPrime(uint32_t n)
{
    if (n <= 2)
        return 0;
    if (n == 3)
        return 2;
    // The nearest odd number below n: 32 starts at 31, 31 starts at 29. The search ends at 3 at
    // the latest.
    uint32_t candidate = (n - 1) & 1u ? n - 1 : n - 2;
    while (!IsPrime(candidate))
        candidate -= 2;
    return candidate;
}
