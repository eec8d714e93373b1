#pragma once
// Hash functions shared by the equality comparers of every module, and the rule
// that turns a hash table's growth level into its bucket count.

#include <cstdint>

// Integer mixing of a 32-bit value (every bit of the input affects the result).
// Inline: the containers call it on every look-up.
inline uint32_t HashInt32(uint32_t x)
{
    x = (x ^ 61u) ^ (x >> 16);
    x = x + (x << 3);
    x = x ^ (x >> 4);
    x = x * 0x27D4EB2Du;
    x = x ^ (x >> 15);
    return x;
}

// Integer mixing of a 64-bit value folded to 32 bits.
inline uint32_t HashInt64(uint64_t k)
{
    k = k + ~(k << 32);
    k = k ^ (k >> 22);
    k = k + ~(k << 13);
    k = k ^ (k >> 8);
    k = k + (k << 3);
    k = k ^ (k >> 15);
    k = k + ~(k << 27);
    k = k ^ (k >> 31);
    return static_cast<uint32_t>(k);
}

// MurmurHash3, x86 32-bit form, with the program's seed. `length` is in bytes;
// a length of 0 reads nothing. A negative length is a caller's error and raises
// EArgumentOutOfRangeException.
uint32_t MurmurHash3(const void* buffer, int32_t length);

// Same hash over UTF-16 code units taken as little-endian byte pairs, whatever
// the machine's byte order: MurmurHash3 of the text's UTF-16LE bytes.
uint32_t MurmurHash3Utf16(const char16_t* units, int64_t count);

// Keeps a growth level within the containers' range, 7 to 18.
void ClampHashLevel(int32_t& level);

// The largest prime below 2^(level mod 32), the power being kept within 32..2^30.
uint32_t HashCapacityForLevel(uint8_t level);

inline constexpr int32_t HashMinLevel = 7;
inline constexpr int32_t HashMaxLevel = 18;
