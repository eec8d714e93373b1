#pragma once
// Exact primality test for unsigned 32-bit numbers (trial division by the small
// odd primes, then a deterministic Miller-Rabin with the bases 2, 7 and 61).

#include <cstdint>

// (a * b) mod m through a 64-bit product; a and b are below m.
uint32_t MulMod(uint32_t a, uint32_t b, uint32_t m);

// a^e mod m.
uint32_t PowMod(uint32_t a, uint32_t e, uint32_t m);

bool IsPrime(uint32_t n);

// The largest prime strictly below n, or 0 when there is none (n <= 2).
uint32_t PrevPrime(uint32_t n);
