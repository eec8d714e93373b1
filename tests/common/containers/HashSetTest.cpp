/*
 * Checks two hash sets, one for elements of a chosen type and one for texts, each given a comparer
 * that decides equality and hash. The custom set passes a new element to OnAdd and stores what
 * that returns, and passes a stored element to OnRemove when it leaves. In both sets a walk runs
 * from BeginIterate through Next to EndIterate, and adding to the set in between throws.
 */
#include "common/containers/CustomHashSet.h"
#include "common/containers/StringHashSet.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>
#include <set>

namespace {

struct TStyle {
    int font;
    int colour;
};

// Styles are interned by content: the set stores pointers to its own copies.
IEqualityComparerPtr<const TStyle*> StyleComparer()
{
    // Equality and hash read the same two fields, so equal styles get equal hashes. {1, 2} hashes
    // 33; {0, 33} would too, and only the equality function tells them apart.
    return MakeEqualityComparer<const TStyle*>(
        [](const TStyle* const& a, const TStyle* const& b) { return a->font == b->font && a->colour == b->colour; },
        [](const TStyle* const& s) { return HashInt32(uint32_t(s->font * 31 + s->colour)); });
}

TEST(CustomHashSetTest, AddOrGetInternsValues)
{
    // Declared outside the inner block because OnRemove still counts into freed while the set is
    // being destroyed.
    int copies = 0, freed = 0;
    {
        TCustomHashSet<const TStyle*> set(7, StyleComparer());
        set.OnAdd = [&](const TStyle* const& s) -> const TStyle* {
            ++copies;
            return new TStyle(*s);
        };
        // Gets the stored copy, not the caller's argument: Remove(&b) must delete what OnAdd
        // allocated, as b itself lives on the stack.
        set.OnRemove = [&](const TStyle* const& s) {
            ++freed;
            delete s;
        };
        const TStyle a{1, 2}, sameAsA{1, 2}, b{3, 4};
        const TStyle* storedA = set.AddOrGet(&a);
        EXPECT_NE(storedA, &a); // what OnAdd returned
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(set.AddOrGet(&sameAsA), storedA);
        EXPECT_EQ(copies, 1); // not called for a present element
        const TStyle* storedB = set.AddOrGet(&b);
        EXPECT_NE(storedB, storedA);
        EXPECT_EQ(set.Count(), 2);

        const TStyle* found = nullptr;
        EXPECT_TRUE(set.TryGetValue(&sameAsA, found));
        EXPECT_EQ(found, storedA);
        const TStyle absent{9, 9};
        // Preset to a known pointer to show that a failed lookup leaves the output alone.
        found = &absent;
        EXPECT_FALSE(set.TryGetValue(&absent, found));
        EXPECT_EQ(found, &absent);

        EXPECT_TRUE(set.Remove(&b));
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(set.Contains(&b));
        EXPECT_FALSE(set.Remove(&b));
    }
    EXPECT_EQ(freed, 2); // the destructor freed the other copy
}

TEST(CustomHashSetTest, WithoutOnAddStoresTheElement)
{
    TCustomHashSet<int> set(nullptr);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(set.AddOrGet(i % 300), i % 300);
    EXPECT_EQ(set.Count(), 300);
    EXPECT_EQ(set.BucketCount(), 509u);
    std::set<int> seen;
    int element;
    set.BeginIterate();
    EXPECT_THROW(set.AddOrGet(1), EAssertionFailed);
    while (set.Next(element))
        EXPECT_TRUE(seen.insert(element).second);
    set.EndIterate();
    EXPECT_EQ(seen.size(), 300u);
    int removed = 0;
    // Clear empties the set before removed, declared later than the set, goes out of scope;
    // elements left over would reach OnRemove from the destructor after that.
    set.OnRemove = [&](const int&) { ++removed; };
    set.Clear();
    EXPECT_EQ(removed, 300);
    EXPECT_EQ(set.Count(), 0);
    EXPECT_EQ(set.BucketCount(), 509u);
}

TEST(CustomHashSetTest, PointerIdentitySet)
{
    // Equal values, so a comparer that looked through the pointers would report b as present.
    int a = 0, b = 0;
    TCustomHashSet<void*> set(PointerEqualityComparer());
    EXPECT_EQ(set.AddOrGet(&a), &a);
    EXPECT_TRUE(set.Contains(&a));
    EXPECT_FALSE(set.Contains(&b));
}

TEST(StringHashSetTest, AddContainsRemove)
{
    TStringHashSet set(CaseSensitiveStringEqualityComparer());
    EXPECT_TRUE(set.Add(QStringLiteral("ABC")));
    EXPECT_FALSE(set.Add(QStringLiteral("ABC")));
    EXPECT_TRUE(set.Add(QStringLiteral("Abc")));
    EXPECT_TRUE(set.Contains(QStringLiteral("Abc")));
    EXPECT_FALSE(set.Remove(QStringLiteral("abc")));
    EXPECT_TRUE(set.Remove(QStringLiteral("Abc")));
    EXPECT_EQ(set.Count(), 1);
}

TEST(StringHashSetTest, CaseInsensitive)
{
    TStringHashSet set(7, CaseInsensitiveStringEqualityComparer());
    EXPECT_TRUE(set.Add(QStringLiteral("ABC")));
    EXPECT_FALSE(set.Add(QStringLiteral("Abc")));
    EXPECT_TRUE(set.Contains(QStringLiteral("abc")));
    // The comparer that treats ABC and Abc as one keeps these two accented letters apart, hence
    // three elements.
    EXPECT_TRUE(set.Add(QStringLiteral("\u00e9")));
    EXPECT_TRUE(set.Add(QStringLiteral("\u00c9")));
    EXPECT_EQ(set.Count(), 3);
}

TEST(StringHashSetTest, IterationReturnsEachTextOnce)
{
    TStringHashSet set(nullptr);
    for (int i = 0; i < 2000; ++i)
        set.Add(QString::number(i % 700));
    EXPECT_EQ(set.Count(), 700);
    QSet<QString> seen;
    // Not empty beforehand, so the check after the loop proves that the last Next cleared it.
    QString text = QStringLiteral("x");
    set.BeginIterate();
    while (set.Next(text)) {
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
    }
    EXPECT_TRUE(text.isEmpty());
    set.EndIterate();
    EXPECT_EQ(seen.size(), 700);
    set.BeginIterate();
    EXPECT_THROW(set.Add(QStringLiteral("new")), EAssertionFailed);
    EXPECT_THROW(set.Remove(QStringLiteral("1")), EAssertionFailed);
    set.EndIterate();
    set.Clear();
    EXPECT_FALSE(set.Contains(QStringLiteral("1")));
}

} // namespace
