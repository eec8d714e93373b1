/*
 * Checks small text helpers: splitting and joining, comparison by locale, list intersection and
 * difference, trimming, CSV quoting, wildcard translation, and the reading of rectangles and
 * e-mail addresses. The helpers are independent of one another, apart from the default locale,
 * which the comparison tests change and set back to C themselves. Several output lists start with
 * an old entry, to prove that a call replaces the contents instead of adding to them.
 */
#include "common/text/TextUtils.h"
#include "common/text/Collation.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(SplitText, KeepsEmptyPiecesAndTheLastOne)
{
    QStringList list{QStringLiteral("old")};
    SplitText(QStringLiteral(","), QStringLiteral("a,,b,"), list);
    EXPECT_EQ(list, (QStringList{"a", "", "b", ""}));
    // An empty text gives no pieces at all, not one empty piece, although "a,,b," above keeps its
    // empty ones.
    SplitText(QStringLiteral(","), QString(), list);
    EXPECT_TRUE(list.isEmpty());
    SplitText(QStringLiteral("::"), QStringLiteral("a::b:c"), list);
    EXPECT_EQ(list, (QStringList{"a", "b:c"}));
    // The extra argument trims the pieces, including tabs and line ends, so " b \r\n" becomes "b".
    SplitText(QStringLiteral(";"), QStringLiteral(" a\t; b \r\n"), list, true);
    EXPECT_EQ(list, (QStringList{"a", "b"}));
}

TEST(JoinStrings, JoinsWithSeparator)
{
    EXPECT_EQ(JoinStrings(QStringLiteral(";"), {"a", "", "b"}), QStringLiteral("a;;b"));
    EXPECT_EQ(JoinStrings(QStringLiteral(";"), {}), QString());
}

TEST(CompareStrings, WithAndWithoutCase)
{
    SetUserLocale(QLocale(QStringLiteral("fr_FR")));
    EXPECT_EQ(CompareStrings(QStringLiteral("abc"), QStringLiteral("ABC"), false), 0);
    EXPECT_NE(CompareStrings(QStringLiteral("abc"), QStringLiteral("ABC"), true), 0);
    // Under French rules é sorts with e and so before f. By character code it would come after,
    // since U+00E9 is greater than the code of f.
    EXPECT_LT(CompareStrings(QStringLiteral("\u00e9t\u00e9"), QStringLiteral("f"), true), 0);
    SetUserLocale(QLocale::c());
}

// A thread keeps its collators; a change of the default locale is seen at
// the next comparison, not when the thread next starts.
TEST(CompareStrings, FollowsAChangeOfTheDefaultLocale)
{
    // The same pair changes its order with the language: German sorts ö near o, before z, while
    // Swedish places it after z. A collator kept from the first locale would fail the second
    // check.
    SetUserLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_LT(CompareStrings(QStringLiteral("\u00f6l"), QStringLiteral("zon"), false), 0);
    SetUserLocale(QLocale(QStringLiteral("sv_SE")));
    EXPECT_GT(CompareStrings(QStringLiteral("\u00f6l"), QStringLiteral("zon"), false), 0);
    SetUserLocale(QLocale::c());
}

TEST(IntersectStringLists, EachCommonValueOnceInOrder)
{
    QStringList result{QStringLiteral("old")};
    IntersectStringLists({"b", "a", "b"}, {"b", "c"}, result, true);
    EXPECT_EQ(result, QStringList{"b"});
    // The result is sorted, as a comes before B although the first list has them the other way
    // round. The spelling is that of the first list, B and not b, and A is dropped as a repeat of
    // a when case is ignored.
    IntersectStringLists({"x", "B", "a", "A"}, {"b", "a", "z"}, result, false);
    EXPECT_EQ(result, (QStringList{"a", "B"}));
    IntersectStringLists({"x", "B"}, {"b"}, result, true);
    EXPECT_TRUE(result.isEmpty());
}

TEST(PointerListDifference, ItemsMissingFromThePart)
{
    int items[5] = {};
    QList<int*> all{&items[3], &items[0], &items[4], &items[1], &items[2]};
    QList<int*> result{&items[0]};
    // The return value is the number of items left over. They come out in address order, 0, 2, 3,
    // and not in the order 3, 0, 2 that they have in the full list.
    EXPECT_EQ(PointerListDifference(all, QList<int*>{&items[4], &items[1]}, result), 3);
    EXPECT_EQ(result, (QList<int*>{&items[0], &items[2], &items[3]}));
    // Same size: taken as the whole list, the items are not even compared.
    EXPECT_EQ(PointerListDifference(all, QList<int*>{nullptr, nullptr, nullptr, nullptr, nullptr}, result), 0);
    EXPECT_TRUE(result.isEmpty());
    QList<int*> bigger = all;
    bigger.append(nullptr);
    try {
        PointerListDifference(all, bigger, result);
        FAIL() << "a part bigger than the list must fail";
    } catch (const EAssertionFailed& e) {
        // The exception carries a fixed line number that callers can see, so this check pins it as
        // part of the behaviour.
        EXPECT_EQ(e.Line(), 2660);
    }
}

TEST(ComparePointers, OrdersFarAddresses)
{
    const auto* low = reinterpret_cast<const void*>(quintptr(0x10));
    // The two addresses differ by 0x7F0000000000, whose low 32 bits are zero. A comparison that
    // subtracted them and cut the result down to an int would call them equal.
    const auto* high = reinterpret_cast<const void*>(quintptr(0x7F0000000010ULL));
    EXPECT_LT(ComparePointers(low, high), 0);
    EXPECT_GT(ComparePointers(high, low), 0);
    EXPECT_EQ(ComparePointers(low, low), 0);
}

TEST(TrimmingHelpers, Table)
{
    EXPECT_EQ(TrimLeadingControlChars(QStringLiteral("\r\n\tab ")), QStringLiteral("ab "));
    // A space is no control character and stops the trimming, so leading blanks remain.
    EXPECT_EQ(TrimLeadingControlChars(QStringLiteral(" ab")), QStringLiteral(" ab"));
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("path\\"), u'\\'), QStringLiteral("path"));
    EXPECT_EQ(RemoveTrailingChar(QStringLiteral("path"), u'\\'), QStringLiteral("path"));
    EXPECT_EQ(RemoveTrailingChar(QString(), u'\\'), QString());
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"ab\"")), QStringLiteral("ab"));
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"\"")), QString());
    // A lone quote cannot be both the opening and the closing one, so nothing is removed.
    // Stripping needs at least two characters.
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"")), QStringLiteral("\""));
    EXPECT_EQ(StripDoubleQuotes(QStringLiteral("\"ab")), QStringLiteral("\"ab"));
    EXPECT_EQ(RemoveTrailingEllipsis(QStringLiteral("Open...")), QStringLiteral("Open"));
    EXPECT_EQ(RemoveTrailingEllipsis(QStringLiteral("a...b...")), QStringLiteral("a...b..."));
    EXPECT_EQ(StripFileExtension(QStringLiteral("archive.tar.gz")), QStringLiteral("archive.tar"));
    // A dot in first place begins the name and marks no extension; cutting there would leave an
    // empty name.
    EXPECT_EQ(StripFileExtension(QStringLiteral(".profile")), QStringLiteral(".profile"));
    EXPECT_EQ(StripFileExtension(QStringLiteral("README")), QStringLiteral("README"));
    EXPECT_EQ(StripFileExtension(QStringLiteral("dir.d/file")), QStringLiteral("dir"));
}

TEST(QuoteCsvField, QuotesOnlyWhenNeeded)
{
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a\"b"), u';'), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a;b"), u';'), QStringLiteral("\"a;b\""));
    EXPECT_EQ(QuoteCsvField(QStringLiteral("ab"), u';'), QStringLiteral("ab"));
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a,b"), u';'), QStringLiteral("a,b"));
    // Line breaks of all three kinds become a single \n, and their presence is a reason for
    // quoting. The separator counts only if it is the one passed in, so "a,b" above stays bare
    // when fields are split by semicolons.
    EXPECT_EQ(QuoteCsvField(QStringLiteral("a\r\nb\rc\nd"), u';'), QStringLiteral("\"a\nb\nc\nd\""));
}

TEST(SplitQuotedLine, Table)
{
    struct Case {
        QString line;
        QStringList fields;
        bool ok;
    };
    // A separator at the end opens one more, empty field, so ";" gives two fields while an empty
    // line gives none. Inside quotes a doubled quote stands for one, and a quote that is never
    // closed makes the call fail.
    const Case cases[] = {
        {QStringLiteral("\"a;b\";c;"), {"a;b", "c", ""}, true},
        {QStringLiteral("\"a;b"), {}, false},
        {QString(), {}, true},
        {QStringLiteral("a"), {"a"}, true},
        {QStringLiteral("a;"), {"a", ""}, true},
        {QStringLiteral(";"), {"", ""}, true},
        {QStringLiteral("\"x\"\"y\";z"), {"x\"y", "z"}, true},
        {QStringLiteral("\"x\""), {"x"}, true},
        {QStringLiteral("\"x\";"), {"x", ""}, true},
        {QStringLiteral("a;\"\";b"), {"a", "", "b"}, true},
    };
    for (const Case& c : cases) {
        QStringList list{QStringLiteral("old")};
        EXPECT_EQ(SplitQuotedLine(c.line, list, u';', u'"'), c.ok) << c.line.toStdString();
        // After a failure the content of the list is left open, so it is compared for successful
        // lines alone.
        if (c.ok) {
            EXPECT_EQ(list, c.fields) << c.line.toStdString();
        }
    }
}

TEST(WildcardToRegEx, Table)
{
    EXPECT_EQ(WildcardToRegEx(QStringLiteral("a.b"), u'~'), QStringLiteral("a\\.b"));
    // The escape character makes the wildcard after it literal: ~* becomes \*, while the bare *
    // becomes .* for any run of characters. Before an ordinary letter, as in ~a, it stands for
    // itself and is kept.
    EXPECT_EQ(WildcardToRegEx(QStringLiteral("a~*b*"), u'~'), QStringLiteral("a\\*b.*"));
    EXPECT_EQ(WildcardToRegEx(QStringLiteral("x?.txt"), u'~'), QStringLiteral("x.{1,1}\\.txt"));
    EXPECT_EQ(WildcardToRegEx(QStringLiteral("~?~a"), u'~'), QStringLiteral("\\?~a"));
    EXPECT_EQ(WildcardToRegEx(QStringLiteral("$()+./[\\]^{|}"), u'~'),
              QStringLiteral("\\$\\(\\)\\+\\.\\/\\[\\\\\\]\\^\\{\\|\\}"));
}

TEST(StrToRectLTRB, ReadsFourNumbers)
{
    // The numbers are edges, not a size. Taken as width and height, 30 would give the same right
    // edge, 1 + 30 - 1, but -4 would put the bottom at 2 - 4 - 1 = -5 + 2 = -3, so the bottom
    // check tells the two readings apart.
    const QRect r = StrToRectLTRB(QStringLiteral("1,2,30,-4"));
    EXPECT_EQ(r.left(), 1);
    EXPECT_EQ(r.top(), 2);
    EXPECT_EQ(r.right(), 30);
    EXPECT_EQ(r.bottom(), -4);
    EXPECT_THROW(StrToRectLTRB(QStringLiteral("1,2,3")), EConvertError);
    EXPECT_THROW(StrToRectLTRB(QStringLiteral("1,2,x,4")), EConvertError);
    EXPECT_THROW(StrToRectLTRB(QStringLiteral("1,2,3,4,5")), EConvertError);
}

// Blanks around the address are ignored, but one inside refuses it, and there must be text on both
// sides of the @. No dot is needed in the part after it.
TEST(IsPlausibleEmail, Table)
{
    EXPECT_TRUE(IsPlausibleEmail(QStringLiteral("  a@b  ")));
    EXPECT_FALSE(IsPlausibleEmail(QStringLiteral("@b")));
    EXPECT_FALSE(IsPlausibleEmail(QStringLiteral("a@")));
    EXPECT_FALSE(IsPlausibleEmail(QStringLiteral("a @b")));
    EXPECT_FALSE(IsPlausibleEmail(QStringLiteral("ab")));
}

} // namespace
