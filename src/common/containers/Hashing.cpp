/*
 * Hashes byte buffers and UTF-16 texts to 32 bits and turns a growth level into a prime bucket
 * count. Both hash functions take the same path: full four-byte blocks go through MixBody, a
 * shorter remainder is only xored in through MixBlock, and Finalize adds the length and spreads
 * the bits. The two must stay in step, or a text would no longer hash like its UTF-16LE bytes.
 */
#include "common/containers/Hashing.h"

#include "common/base/HxException.h"
#include "common/containers/IsPrime.h"

namespace {

constexpr uint32_t MurmurSeed = 0x0F1240AEu;
constexpr uint32_t MurmurC1 = 0xCC9E2D51u;
constexpr uint32_t MurmurC2 = 0x1B873593u;

constexpr uint32_t MinBucketCount = 32u;
constexpr uint32_t MaxBucketCount = 1u << 30;

inline uint32_t RotateLeft(uint32_t x, int r)
{
    return (x << r) | (x >> (32 - r));
}

inline uint32_t MixBlock(uint32_t k)
{
    k *= MurmurC1;
    k = RotateLeft(k, 15);
    return k * MurmurC2;
}

inline uint32_t MixBody(uint32_t h, uint32_t k)
{
    h ^= MixBlock(k);
    h = RotateLeft(h, 13);
    return h * 5u + 0xE6546B64u;
}

inline uint32_t Finalize(uint32_t h, uint32_t length)
{
    h ^= length;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

} // namespace

uint32_t MurmurHash3(const void* buffer, int32_t length)
{
    if (length < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("MurmurHash3: negative length"));
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const int32_t blockCount = length / 4;
    uint32_t h = MurmurSeed;
    for (int32_t i = 0; i < blockCount; ++i) {
        const uint8_t* b = bytes + 4 * i;
        // Assembling the block byte by byte gives the same value on either byte order and needs no
        // aligned buffer.
        const uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16)
                           | (uint32_t(b[3]) << 24);
        h = MixBody(h, k);
    }
    const uint8_t* tail = bytes + 4 * blockCount;
    uint32_t k = 0;
    switch (length & 3) {
    case 3:
        k ^= uint32_t(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        h ^= MixBlock(k);
        break;
    default:
        break;
    }
    return Finalize(h, static_cast<uint32_t>(length));
}

uint32_t MurmurHash3Utf16(const char16_t* units, int64_t count)
{
    uint32_t h = MurmurSeed;
    const int64_t pairs = count / 2;
    for (int64_t i = 0; i < pairs; ++i)
        h = MixBody(h, uint32_t(units[2 * i]) | (uint32_t(units[2 * i + 1]) << 16));
    // An odd count leaves one unit, which matches the two-byte tail of the byte version: 3 units
    // are one pair plus units[2].
    if (count & 1)
        h ^= MixBlock(units[count - 1]);
    // The byte length wraps like the original's 32-bit length would.
    return Finalize(h, static_cast<uint32_t>(count * 2));
}

void ClampHashLevel(int32_t& level)
{
    if (level < HashMinLevel)
        level = HashMinLevel;
    else if (level > HashMaxLevel)
        level = HashMaxLevel;
}

uint32_t HashCapacityForLevel(uint8_t level)
{
    // The modulo keeps the shift below the width of the type. Level 7 gives 128 and then the prime
    // 127; level 3 gives 8, which is raised to 32 and ends as 31.
    uint32_t x = 1u << (level % 32);
    if (x < MinBucketCount)
        x = MinBucketCount;
    else if (x > MaxBucketCount)
        x = MaxBucketCount;
    return IsPrime(x) ? x : PrevPrime(x);
}
