/*
 * Exercises TStringDictionary through its add, look-up, removal and iteration calls. Iteration
 * runs on the dictionary itself: BeginIterate, then Next until it returns false, then EndIterate;
 * in between, adding a key or beginning again throws. The comparer handed to the constructor
 * decides which keys are equal, so the tests try case-sensitive and case-insensitive ones and one
 * defined here. Errors are checked by type and, for duplicate and missing keys, by message text.
 */
#include "common/containers/StringDictionary.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>
#include <random>

namespace {

// A comparer the containers know nothing about: it gets real strings.
class TTrimmedComparer final : public IEqualityComparer<QString> {
public:
    bool Equals(const QString& left, const QString& right) const override
    {
        ++calls;
        return left.trimmed() == right.trimmed();
    }
    // Must ignore the same blanks as Equals: " padded " and "padded" are equal, so they have to
    // hash alike or a look-up would miss the stored key.
    uint32_t GetHashCode(const QString& value) const override
    {
        const QString trimmed = value.trimmed();
        return MurmurHash3Utf16(reinterpret_cast<const char16_t*>(trimmed.constData()), trimmed.size());
    }
    // Mutable because Equals is const; a count above zero proves that the dictionary asked this
    // comparer.
    mutable int calls = 0;
};

TEST(StringDictionaryTest, AddLookUpAndIterate)
{
    TStringDictionary<int> d(CaseSensitiveStringEqualityComparer());
    // A null string is a legal key, and one key goes beyond ASCII. Each value is the key's index,
    // so a mixed-up entry shows as a wrong number.
    const QStringList names = {QStringLiteral("AId"), QStringLiteral("Name"), QString(), QStringLiteral("n\u00e9")};
    for (int i = 0; i < names.size(); ++i)
        EXPECT_TRUE(d.Add(names[i], i));
    EXPECT_EQ(d.Count(), 4);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(d.GetValue(names[i]), i);
    EXPECT_FALSE(d.ContainsKey(QStringLiteral("aid")));

    // Collected in a map, so the check does not depend on the order in which Next returns the
    // entries.
    std::map<QString, int> seen;
    QString key;
    int value = 0;
    d.BeginIterate();
    while (d.Next(key, value))
        seen[key] = value;
    EXPECT_TRUE(key.isEmpty()); // emptied by the final call
    d.EndIterate();
    EXPECT_EQ(seen.size(), 4u);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(seen.at(names[i]), i);
}

TEST(StringDictionaryTest, DuplicateAndMissingKeyMessages)
{
    TStringDictionary<int> d;
    d.Add(QStringLiteral("Sheet1"), 1);
    try {
        d.Add(QStringLiteral("Sheet1"), 2);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TStringDictionary<int>.Duplicate value: Sheet1"));
    }
    // The refused Add must not have replaced the stored value.
    EXPECT_EQ(d.GetValue(QStringLiteral("Sheet1")), 1);
    try {
        d.GetValue(QStringLiteral("Sheet2"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TStringDictionary<int>.GetValue: key not found"));
    }
    // A key with a percent sign is quoted as it is.
    d.Add(QStringLiteral("50%s"), 3);
    try {
        d.Add(QStringLiteral("50%s"), 3);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(": 50%s")));
    }
}

TEST(StringDictionaryTest, CaseInsensitiveKeys)
{
    TStringDictionary<int> d(7, CaseInsensitiveStringEqualityComparer());
    d.Add(QStringLiteral("Sheet1"), 1);
    EXPECT_TRUE(d.ContainsKey(QStringLiteral("SHEET1")));
    EXPECT_THROW(d.Add(QStringLiteral("sheet1"), 2), Exception);
    d.Add(QStringLiteral("\u00e9t\u00e9"), 3);
    EXPECT_FALSE(d.ContainsKey(QStringLiteral("\u00c9T\u00c9"))); // only a..z fold
    // Only the T differs from the stored key, and it folds to t; both accented letters are already
    // identical.
    EXPECT_TRUE(d.ContainsKey(QStringLiteral("\u00e9T\u00e9")));
    int value = -1;
    EXPECT_FALSE(d.TryGetValue(QStringLiteral("Sheet2"), value));
    // A failed look-up leaves the caller's variable as it was.
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(d.Remove(QStringLiteral("SHEET1")));
    EXPECT_EQ(d.Count(), 1);
}

TEST(StringDictionaryTest, OtherComparersReceiveStoredKeysAsStrings)
{
    auto comparer = std::make_shared<TTrimmedComparer>();
    TStringDictionary<int> d(comparer);
    d.Add(QStringLiteral(" padded "), 1);
    EXPECT_TRUE(d.ContainsKey(QStringLiteral("padded")));
    EXPECT_GT(comparer->calls, 0);
    QString key;
    int value;
    d.BeginIterate();
    ASSERT_TRUE(d.Next(key, value));
    // The key comes back as it was added, blanks included, although look-ups ignore them.
    EXPECT_EQ(key, QStringLiteral(" padded "));
    d.EndIterate();
}

TEST(StringDictionaryTest, RemovalHandlerAndIterationAssertions)
{
    // Declared outside the inner block because the handler still appends to it while the
    // dictionary is being destroyed.
    QList<int> removed;
    {
        TStringDictionary<int> d;
        d.OnRemove = [&](const int& v) { removed.append(v); };
        for (int i = 0; i < 500; ++i)
            d.Add(QStringLiteral("key%1").arg(i), i);
        EXPECT_EQ(d.BucketCount(), 509u);
        EXPECT_TRUE(d.Remove(QStringLiteral("key7")));
        EXPECT_FALSE(d.Remove(QStringLiteral("key7")));
        // The second, failed removal must not call the handler.
        EXPECT_EQ(removed, QList<int>{7});

        QString key = QStringLiteral("stale");
        int value = 0;
        EXPECT_THROW(d.Next(key, value), EAssertionFailed);
        // The key is emptied even though the call throws.
        EXPECT_TRUE(key.isEmpty());
        d.BeginIterate();
        EXPECT_THROW(d.Add(QStringLiteral("new"), 1), EAssertionFailed);
        EXPECT_THROW(d.BeginIterate(), EAssertionFailed);
        d.EndIterate();
        removed.clear();
    }
    // 500 keys less key7 leaves 499, each reported on destruction; the refused "new" is not among
    // them.
    EXPECT_EQ(removed.size(), 499);
}

TEST(StringDictionaryTest, LongKeysAndReuseAfterRemoval)
{
    TStringDictionary<QString> d;
    // The fixed seed gives the same key lengths on every run.
    std::mt19937 random(3);
    QList<QString> keys;
    for (int i = 0; i < 3000; ++i) {
        // Lengths from 0 to 600 code units: some keys are too long for the pool.
        keys.append(QString(int(random() % 600), QChar(u'a' + i % 26)) + QString::number(i));
        d.Add(keys.last(), keys.last().right(4));
    }
    for (int i = 0; i < keys.size(); i += 3)
        EXPECT_TRUE(d.Remove(keys[i]));
    // 1000 keys go in after 1000 removals. Each is a removed key with one character more, so a
    // comparison that stopped at the shorter length would be caught below.
    for (int i = 0; i < keys.size(); i += 3)
        d.Add(keys[i] + QStringLiteral("!"), QStringLiteral("again"));
    for (int i = 0; i < keys.size(); ++i) {
        if (i % 3 == 0) {
            EXPECT_FALSE(d.ContainsKey(keys[i]));
            EXPECT_EQ(d.GetValue(keys[i] + QStringLiteral("!")), QStringLiteral("again"));
        } else {
            EXPECT_EQ(d.GetValue(keys[i]), keys[i].right(4));
        }
    }
}

} // namespace
