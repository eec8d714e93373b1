/*
 * Pins the equality comparers that dictionaries use: which keys count as equal, what they hash to,
 * and that each request returns one shared object. Equal keys must hash alike, while unequal keys
 * may share a hash. Several hashes are fixed as constants because a table's bucket order follows
 * from them, so a changed hash would change the order of iteration.
 */
#include "common/containers/SharedComparers.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TEST(SharedComparersTest, SameObjectOnEveryRequest)
{
    EXPECT_EQ(CaseSensitiveStringEqualityComparer().get(), CaseSensitiveStringEqualityComparer().get());
    EXPECT_EQ(CaseInsensitiveStringEqualityComparer().get(), CaseInsensitiveStringEqualityComparer().get());
    EXPECT_EQ(PointerEqualityComparer().get(), PointerEqualityComparer().get());
    EXPECT_NE(static_cast<const void*>(CaseSensitiveStringEqualityComparer().get()),
              static_cast<const void*>(CaseInsensitiveStringEqualityComparer().get()));
}

TEST(SharedComparersTest, CaseSensitive)
{
    const auto c = CaseSensitiveStringEqualityComparer();
    EXPECT_FALSE(c->Equals(QStringLiteral("Sheet1"), QStringLiteral("SHEET1")));
    EXPECT_TRUE(c->Equals(QStringLiteral("Sheet1"), QStringLiteral("Sheet1")));
    // A null QString and an empty one are the same key.
    EXPECT_TRUE(c->Equals(QString(), QStringLiteral("")));
    EXPECT_FALSE(c->Equals(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_EQ(c->GetHashCode(QStringLiteral("abc")), 0xABD53E2Eu);
    EXPECT_EQ(c->GetHashCode(QString()), 0xB9DE3793u);
}

TEST(SharedComparersTest, CaseInsensitiveFoldsOnlyAToZ)
{
    const auto c = CaseInsensitiveStringEqualityComparer();
    EXPECT_TRUE(c->Equals(QStringLiteral("Sheet1"), QStringLiteral("SHEET1")));
    EXPECT_EQ(c->GetHashCode(QStringLiteral("Sheet1")), c->GetHashCode(QStringLiteral("SHEET1")));
    // The hash is MurmurHash3 of the upper-cased text.
    EXPECT_EQ(c->GetHashCode(QStringLiteral("Sheet1")), 0xDA4F5B11u);

    const QString eAcute(QChar(0xE9)), eAcuteUpper(QChar(0xC9));
    // Equals folds less than the hash does. That is sound, since such keys merely meet in one
    // bucket and are still told apart there; the reverse would lose entries.
    EXPECT_FALSE(c->Equals(eAcute, eAcuteUpper));
    // ... yet they hash alike, since the hash upper-cases accented letters too.
    EXPECT_EQ(c->GetHashCode(eAcute), c->GetHashCode(eAcuteUpper));
    EXPECT_EQ(c->GetHashCode(eAcute), 0x15DEC476u);
    EXPECT_EQ(c->GetHashCode(QStringLiteral("caf\u00e9")), c->GetHashCode(QStringLiteral("CAF\u00c9")));

    // Only the letters: '@' (0x40) and '`' (0x60), '[' and '{' stay apart.
    EXPECT_FALSE(c->Equals(QStringLiteral("@"), QStringLiteral("`")));
    // These two differ only by 0x20 (0x5B and 0x7B), just as a letter differs from its other case,
    // so clearing that bit without checking for a letter would make them equal.
    EXPECT_FALSE(c->Equals(QStringLiteral("["), QStringLiteral("{")));
    EXPECT_TRUE(c->Equals(QStringLiteral("az"), QStringLiteral("AZ")));
    EXPECT_FALSE(c->Equals(QStringLiteral("abc"), QStringLiteral("ABCD")));
}

TEST(SharedComparersTest, CaseInsensitiveHashOfLongAndMixedTexts)
{
    const auto c = CaseInsensitiveStringEqualityComparer();
    const QString longText = QString(300, QChar(u'x')) + QStringLiteral("Tail");
    EXPECT_EQ(c->GetHashCode(longText), c->GetHashCode(longText.toUpper()));
    EXPECT_TRUE(c->Equals(longText, longText.toUpper()));
    // Both texts hold the sharp s itself, so nothing is said here of a match with a spelling in
    // two letters.
    const QString mixed = QStringLiteral("stra\u00dfe"); // sharp s upper-cases to two letters
    EXPECT_EQ(c->GetHashCode(mixed), c->GetHashCode(QStringLiteral("STRA\u00dfE")));
}

TEST(SharedComparersTest, PointerComparerUsesIdentity)
{
    const auto c = PointerEqualityComparer();
    int a = 0, b = 0;
    EXPECT_TRUE(c->Equals(&a, &a));
    EXPECT_FALSE(c->Equals(&a, &b));
    // The low three address bits are dropped before hashing, so addresses 0x1000 and 0x1004 both
    // hash 0x200. Equals compares the whole address and keeps them apart.
    EXPECT_EQ(c->GetHashCode(&a), HashInt32(uint32_t(reinterpret_cast<uintptr_t>(&a) >> 3)));
    EXPECT_EQ(c->GetHashCode(nullptr), HashInt32(0));
}

TEST(DefaultComparerTest, EqualValuesHashAlike)
{
    const auto& ints = DefaultEqualityComparer<int>();
    EXPECT_TRUE(ints->Equals(5, 5));
    EXPECT_FALSE(ints->Equals(5, 6));
    // The hash depends on the value and not on the integer's width.
    EXPECT_EQ(ints->GetHashCode(7), DefaultEqualityComparer<int64_t>()->GetHashCode(7));
    EXPECT_NE(ints->GetHashCode(1), ints->GetHashCode(2));
    // Addresses hash as the shared pointer comparer hashes them.
    int object = 0;
    EXPECT_EQ(DefaultEqualityComparer<void*>()->GetHashCode(&object), PointerEqualityComparer()->GetHashCode(&object));
    // The two zeros compare equal although their bits differ, so hashing the raw bits would break
    // the rule that equal keys hash alike.
    EXPECT_EQ(DefaultEqualityComparer<double>()->GetHashCode(0.0), DefaultEqualityComparer<double>()->GetHashCode(-0.0));
    EXPECT_EQ(DefaultEqualityComparer<QString>()->GetHashCode(QStringLiteral("abc")), 0xABD53E2Eu);
    EXPECT_EQ(DefaultEqualityComparer<int>().get(), DefaultEqualityComparer<int>().get());
}

TEST(DefaultComparerTest, MadeFromTwoFunctions)
{
    // Both functions must use the same notion of equality: 13 and 23 agree in the last digit, and
    // each hashes to 3.
    const auto c = MakeEqualityComparer<int>([](const int& a, const int& b) { return a % 10 == b % 10; },
                                             [](const int& v) { return uint32_t(v % 10); });
    EXPECT_TRUE(c->Equals(13, 23));
    EXPECT_EQ(c->GetHashCode(13), 3u);
}

} // namespace
