// Expected hash values come from hash_reference.py in this folder, an
// independent Python implementation checked against the published MurmurHash3
// x86_32 vectors before it printed the ones for the program's seed.

#include "common/base/HxException.h"
#include "common/containers/Hashing.h"
#include "common/containers/IsPrime.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <vector>

namespace {

uint32_t HashOfUtf16(const QString& text)
{
    // The length goes in as bytes, two per UTF-16 unit: Sheet1 is 6 units and 12 bytes.
    return MurmurHash3(text.constData(), int32_t(text.size() * 2));
}

TEST(MurmurHash3Test, MatchesReferenceOverUtf16CodeUnits)
{
    struct Case {
        QString text;
        uint32_t expected;
    };
    const Case cases[] = {
        {QString(), 0xB9DE3793u},
        {QStringLiteral("a"), 0x365D5577u},
        {QStringLiteral("ab"), 0xD8A81466u},
        {QStringLiteral("abc"), 0xABD53E2Eu},
        {QStringLiteral("abcd"), 0x91C5D846u},
        {QStringLiteral("Sheet1"), 0x65BDA391u},
        {QStringLiteral("SHEET1"), 0xDA4F5B11u},
        {QString(QChar(0xE9)), 0xDA296820u},
        {QString(QChar(0xC9)), 0x15DEC476u},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"), 0x8125AF2Eu},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), 0x1CB72C64u}, // a surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(HashOfUtf16(c.text), c.expected);
        // Takes its length in code units, not bytes, and must give the same hash.
        EXPECT_EQ(MurmurHash3Utf16(reinterpret_cast<const char16_t*>(c.text.constData()), c.text.size()),
                  c.expected);
    }
}

TEST(MurmurHash3Test, MixesTailsOfOneToThreeBytes)
{
    // UTF-16 texts have an even number of bytes, so tails of one or three bytes need raw bytes.
    // Length 5 is one four-byte block and a tail of one.
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(MurmurHash3(bytes, 1), 0x753313C7u);
    EXPECT_EQ(MurmurHash3(bytes, 2), 0x21BE6053u);
    EXPECT_EQ(MurmurHash3(bytes, 3), 0x770B7CA4u);
    EXPECT_EQ(MurmurHash3(bytes, 5), 0x8B9399A7u);
}

TEST(MurmurHash3Test, EmptyBufferReadsNothingAndNegativeLengthIsRefused)
{
    // The same value as for the empty text above: with length 0 the pointer is not read, so null
    // is allowed.
    EXPECT_EQ(MurmurHash3(nullptr, 0), 0xB9DE3793u);
    EXPECT_THROW(MurmurHash3("abcd", -1), EArgumentOutOfRangeException);
}

TEST(IntegerHashTest, MatchesReference)
{
    EXPECT_EQ(HashInt32(0), 0xC0A9496Au);
    EXPECT_EQ(HashInt32(1), 0x27922C9Du);
    EXPECT_EQ(HashInt32(2), 0xC6793575u);
    EXPECT_EQ(HashInt32(0x80000000u), 0xAD16AA14u);
    EXPECT_EQ(HashInt32(0xFFFFFFFFu), 0x70F499D3u);
    EXPECT_EQ(HashInt32(123456789u), 0xB14E17D1u);

    // Not the 32-bit hash widened: 0 and 1 give other results here than above, so the width of a
    // key decides its hash.
    EXPECT_EQ(HashInt64(0), 0x9C352659u);
    EXPECT_EQ(HashInt64(1), 0xB09BC659u);
    EXPECT_EQ(HashInt64(0xFFFFFFFFFFFFFFFFull), 0x32582C16u);
    EXPECT_EQ(HashInt64(0x8000000000000000ull), 0xD714812Cu);
    EXPECT_EQ(HashInt64(1234567890123456789ull), 0x4EDA03BBu);
}

TEST(BucketSizingTest, ClampHashLevelKeepsContainerRange)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {INT32_MIN, 7}, {-1, 7}, {0, 7}, {6, 7}, {7, 7}, {12, 12}, {18, 18}, {19, 18}, {100, 18}, {INT32_MAX, 18},
    };
    for (auto [level, expected] : cases) {
        // ClampHashLevel changes its argument in place; the copy keeps level for the failure
        // message.
        int32_t l = level;
        ClampHashLevel(l);
        EXPECT_EQ(l, expected) << level;
    }
}

TEST(BucketSizingTest, CapacityIsLargestPrimeBelowPowerOfTwo)
{
    const uint32_t containerLevels[] = {127,  251,   509,   1021,  2039,   4093,
                                        8191, 16381, 32749, 65521, 131071, 262139};
    // Index 0 stands for level 7. Level 8 gives 251, because 253 is 11 * 23 and 255 is divisible
    // by 5.
    for (int level = 7; level <= 18; ++level)
        EXPECT_EQ(HashCapacityForLevel(uint8_t(level)), containerLevels[level - 7]) << level;
    // These levels share the capacity of level 5, the largest prime below 32.
    for (int level = 0; level <= 5; ++level)
        EXPECT_EQ(HashCapacityForLevel(uint8_t(level)), 31u) << level;
    EXPECT_EQ(HashCapacityForLevel(6), 61u);
    EXPECT_EQ(HashCapacityForLevel(19), 524287u);
    EXPECT_EQ(HashCapacityForLevel(30), 1073741789u);
    EXPECT_EQ(HashCapacityForLevel(31), 1073741789u);
    EXPECT_EQ(HashCapacityForLevel(32 + 7), 127u); // the level counts modulo 32
}

bool IsPrimeByTrialDivision(uint32_t n)
{
    if (n < 2)
        return false;
    // Stopping at the root is enough, since a composite has a divisor no larger than it. The
    // 64-bit d keeps d * d from wrapping: near the top of the 32-bit range d reaches 65536, whose
    // square no longer fits 32 bits, and the loop would run on past the root.
    for (uint64_t d = 2; d * d <= n; ++d) {
        if (n % d == 0)
            return false;
    }
    return true;
}

TEST(IsPrimeTest, KnownValues)
{
    // 9409 is 97 * 97, so a divisor search that ends just short of the root would take it for a
    // prime.
    for (uint32_t n : {0u, 1u, 4u, 9u, 25u, 9409u, 4294967295u})
        EXPECT_FALSE(IsPrime(n)) << n;
    for (uint32_t n : {2u, 3u, 97u, 127u, 9973u, 4294967291u, 2147483647u})
        EXPECT_TRUE(IsPrime(n)) << n;
}

TEST(IsPrimeTest, RejectsPseudoprimesOfSingleBases)
{
    // Carmichael numbers and strong pseudoprimes to base 2 (small factors are
    // caught by trial division; 3215031751 = 151*751*28351 passes bases 2 and 7).
    for (uint32_t n : {561u, 1105u, 1729u, 2047u, 3277u, 4033u, 4681u, 8321u, 15841u, 29341u, 42799u,
                       49141u, 52633u, 65281u, 74665u, 80581u, 85489u, 88357u, 90751u,
                       3215031751u})
        EXPECT_EQ(IsPrime(n), IsPrimeByTrialDivision(n)) << n;
}

TEST(IsPrimeTest, AgreesWithTrialDivision)
{
    for (uint32_t n = 0; n < 100000; ++n)
        ASSERT_EQ(IsPrime(n), IsPrimeByTrialDivision(n)) << n;
    // Covers the last 3001 values; ++n wraps from 4294967295 to 0, which ends the loop, whereas a
    // test against the maximum would always hold.
    for (uint32_t n = 4294967295u - 3000; n != 0; ++n)
        ASSERT_EQ(IsPrime(n), IsPrimeByTrialDivision(n)) << n;
}

TEST(IsPrimeTest, PrevPrime)
{
    // 0 means that there is no smaller prime.
    EXPECT_EQ(PrevPrime(0), 0u);
    EXPECT_EQ(PrevPrime(2), 0u);
    EXPECT_EQ(PrevPrime(3), 2u);
    EXPECT_EQ(PrevPrime(4), 3u);
    EXPECT_EQ(PrevPrime(32), 31u);
    EXPECT_EQ(PrevPrime(127), 113u); // strictly below
    EXPECT_EQ(PrevPrime(4294967295u), 4294967291u);
}

TEST(IsPrimeTest, PowModAndMulMod)
{
    EXPECT_EQ(PowMod(2, 10, 1000), 24u);
    EXPECT_EQ(PowMod(0, 5, 7), 0u);
    EXPECT_EQ(PowMod(7, 0, 13), 1u);
    EXPECT_EQ(PowMod(14, 3, 7), 0u);
    EXPECT_EQ(PowMod(3, 4294967290u, 4294967291u), 1u); // Fermat
    // 4294967290 is -1 modulo 4294967291, so its square is 1; the product itself needs 64 bits.
    EXPECT_EQ(MulMod(4294967290u, 4294967290u, 4294967291u), 1u);
}

} // namespace
