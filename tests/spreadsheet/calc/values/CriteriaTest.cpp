/*
 * Checks how a criterion is read from a value and matched against single values or a whole cell
 * range. The tests get criteria from the value manager, which caches them by value and flags, so
 * pointer comparisons and hit counts show whether one was made anew. Text matching follows the
 * comparison mode of the workbook, which some tests switch. Patterns with many stars check that
 * wildcard matching ends with the right answer.
 */
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TssValuePtr Str(const char* text) { return TssValue::CreateString(QString::fromUtf8(text)); }
TssValuePtr Num(double x) { return TssValue::CreateNumber(x); }

class CriteriaTest : public ::testing::Test {
protected:
    TCriteria* Crit(const TssValue& v, uint8_t flags = 0) { return vm.GetCriteria(v, flags); }
    bool Match(const char* criterion, const TssValue& value, uint8_t flags = 0)
    {
        TssValuePtr c = Str(criterion);
        return Crit(*c, flags)->Matches(value);
    }

    // The manager is given the workbook's address, so the workbook is declared first and destroyed
    // last.
    TssWorkbook wb{flEN};
    TssValueManager vm{&wb};
};

TEST_F(CriteriaTest, OperatorsParseAndCompare)
{
    TssValuePtr empty(TssValue::Create());
    TssValuePtr emptyText = Str("");
    struct Case {
        const char* criterion;
        const TssValue* value;
        bool matches;
    };
    // The cases below hold raw pointers, so these owners must live until the loop is done.
    TssValuePtr n10 = Num(10), n11 = Num(11), n9 = Num(9), t11 = Str("11"), t10 = Str("10"), apple = Str("Apple"),
             star = Str("*"), ab = Str("ab"), b = Str("b");
    // Equality accepts numeric text but ordering does not: =10 and 10 take the text 10, while >=10
    // refuses the text 11. A bare <> asks for anything not empty. Quotes around a whole criterion
    // are taken off, so "<>b" still means not equal to b. A tilde makes the star a plain
    // character. A lone star takes texts, the empty one included, but not the number 10.
    const Case cases[] = {
        {">=10", n10.get(), true},  {">=10", n11.get(), true},     {">=10", t11.get(), false},
        {">=10", n9.get(), false},  {"=10", t10.get(), true},      {"10", t10.get(), true},
        {"<>", apple.get(), true},  {"<>", n9.get(), true},        {"<>", empty.get(), false},
        {"a*", apple.get(), true},  {"A?PLE", apple.get(), true},  {"a?", apple.get(), false},
        {"~*", star.get(), true},   {"~*", ab.get(), false},       {"<b", apple.get(), true},
        {"\"<>b\"", b.get(), false}, {"\"<>b\"", apple.get(), true}, {"<>a*", apple.get(), true},
        {"", empty.get(), true},    {"", emptyText.get(), true},   {"", apple.get(), false},
        {"=", empty.get(), true},   {"*", n10.get(), false},       {"*", emptyText.get(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Match(c.criterion, *c.value), c.matches) << c.criterion << " vs " << c.value->GetText().toStdString();
}

TEST_F(CriteriaTest, EmptyCriterionWithFlagsSkipsEmptyCells)
{
    TssValuePtr empty(TssValue::Create());
    EXPECT_TRUE(Match("", *empty, 0));
    EXPECT_FALSE(Match("", *empty, crLiteral | crEmptyBeforeText));
}

TEST_F(CriteriaTest, LiteralFlagKeepsTheOperatorText)
{
    TssValuePtr value = Str(">5");
    EXPECT_TRUE(Match(">5", *value, crLiteral));
    // Read as an operator, >5 would accept this 6; with crLiteral it is plain text, and a number
    // does not match it.
    TssValuePtr five = Num(6);
    EXPECT_FALSE(Match(">5", *five, crLiteral));
}

TEST_F(CriteriaTest, NumberCriterionMatchesNumbersAndNumericTexts)
{
    TssValuePtr five = Num(5);
    TCriteria* c = Crit(*five);
    EXPECT_TRUE(c->Matches(*Num(5)));
    EXPECT_TRUE(c->Matches(*Str("5")));
    EXPECT_FALSE(c->Matches(*Str("five")));
    EXPECT_FALSE(c->Matches(*Num(6)));
    TssValuePtr boolean(TssValue::CreateBoolean(true));
    EXPECT_FALSE(c->Matches(*boolean));
}

TEST_F(CriteriaTest, ErrorCriteriaCompareByErrorType)
{
    TssValuePtr na(TssValue::CreateError(errNA));
    TssValuePtr div(TssValue::CreateError(errDiv0));
    EXPECT_TRUE(Match("#N/A", *na));
    EXPECT_FALSE(Match("#N/A", *div));
    EXPECT_TRUE(Match("<>#N/A", *Num(1)));
    EXPECT_FALSE(Match("#N/A", *Num(1)));
    // An error value has no order against a number: the comparison just fails and does not pass
    // the error on.
    EXPECT_FALSE(Match(">0", *na));
}

TEST_F(CriteriaTest, OrdinalModeMakesWildcardsCaseSensitive)
{
    wb.SetTextComparisonMode(2);
    // Mode 2 tells cases apart in the fixed parts of a pattern too, so the a does not match the A
    // of Apple.
    EXPECT_FALSE(Match("a*", *Str("Apple")));
    EXPECT_TRUE(Match("A*", *Str("Apple")));
}

TEST_F(CriteriaTest, WildcardsDoNotHangOnHostilePatterns)
{
    const QString text = QString(5000, u'a') + u'b';
    TssValuePtr value(TssValue::CreateString(text));
    // The pattern is 41 stars and a c that the text does not hold. Trying each way to split 5001
    // characters among the stars would practically never end.
    TssValuePtr crit(TssValue::CreateString(QString(40, u'*') + QStringLiteral("*c")));
    EXPECT_FALSE(Crit(*crit)->Matches(*value));
}

// Forty stars over texts of 30,000 characters: the whole answer, by the
// workbook's case rule, where backtracking over every star gave up.
TEST_F(CriteriaTest, WildcardsAnswerManyStarsOverLongTexts)
{
    QString stars = QStringLiteral("*");
    // The loop leaves 40 stars with 39 single a's between them, so a text needs at least 39 a's to
    // match.
    for (int i = 0; i < 39; ++i) stars += QStringLiteral("a*");
    const QString runs(30000, u'a');
    struct Case {
        QString criterion;
        QString text;
        uint8_t mode;
        bool matches;
    };
    // A pattern must cover the whole text, so a b in the middle is not enough when more a's follow
    // it. Capitals match in the default mode and fail in mode 2. The ~? is a plain question mark,
    // which a final b does not satisfy. The last row needs at least 40 characters before the b,
    // one for each question mark.
    const Case cases[] = {
        {stars + u'b', runs + u'b', ssTextComparisonDefault, true},
        {stars + u'b', runs, ssTextComparisonDefault, false},
        {stars + u'b', runs + u'b' + runs, ssTextComparisonDefault, false},
        {stars.toUpper() + u'B', runs + u'b', ssTextComparisonDefault, true},
        {stars.toUpper() + u'B', runs + u'b', 2, false},
        {stars + QStringLiteral("~?"), runs + u'?', 2, true},
        {stars + QStringLiteral("~?"), runs + u'b', 2, false},
        {QStringLiteral("?*").repeated(40) + u'b', runs + u'b', 2, true},
    };
    for (const Case& c : cases) {
        wb.SetTextComparisonMode(c.mode);
        // The cache key holds the value and the flags but not the mode. Rows four and five share
        // one criterion text under different modes, so without clearing the second would get the
        // criterion made for the first.
        vm.CriteriaCache().Clear();
        TssValuePtr criterion = TssValue::CreateString(c.criterion);
        TssValuePtr value = TssValue::CreateString(c.text);
        EXPECT_EQ(Crit(*criterion)->Matches(*value), c.matches)
            << c.criterion.left(40).toStdString() << " over " << c.text.size() << " mode " << int(c.mode);
    }
}

TEST_F(CriteriaTest, CacheKeepsOneCriterionPerValueAndFlags)
{
    TssValuePtr a = Str(">1");
    TssValuePtr b = Str(">1");
    TCriteria* first = Crit(*a);
    EXPECT_EQ(Crit(*b), first);
    EXPECT_NE(Crit(*b, crLiteral), first);
    EXPECT_EQ(vm.CriteriaCache().Count(), 2);
    // Of the three requests the first makes a criterion, the second finds it through another
    // object with the same text, and the third differs in its flags and makes the second entry.
    EXPECT_EQ(vm.CriteriaCache().HitCount(), 1u);
    vm.ClearCaches();
    EXPECT_EQ(vm.CriteriaCache().Count(), 0);
}

// The cache finds a number criterion by its bits, as its hash does: numbers
// the comparison finds equal (it is no equivalence) are criteria of their own.
TEST_F(CriteriaTest, CacheKeysAreNumbersByTheirBits)
{
    // In binary 0.1 + 0.2 lies just above 0.3 and 100 * 1.1 just above 110, so these pairs look
    // equal when rounded to 15 digits and still differ in their bits.
    const struct {
        double a, b;
        bool same;
    } cases[] = {{0.3, 0.1 + 0.2, false}, {110, 100 * 1.1, false}, {4006381333931, 4006381333932, false},
                 {4006381333932, 4006381333932, true}, {0.3, 0.3, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(TCriteriaKeyEqual::Same(*Num(c.a), 0, *Num(c.b), 0), c.same) << c.a << " " << c.b;
        // Different flags make a different key, even for the same number.
        EXPECT_EQ(TCriteriaKeyEqual::Same(*Num(c.a), 0, *Num(c.b), crLiteral), false) << c.a << " " << c.b;
    }
    // A criterion in a text, or of a date, is not that number.
    EXPECT_FALSE(TCriteriaKeyEqual::Same(*Num(5), 0, *Str("5"), 0));
    TssValuePtr date = Num(5);
    date->SetNumberKind(TssNumberKind::Date);
    EXPECT_FALSE(TCriteriaKeyEqual::Same(*Num(5), 0, *date, 0));
}

TEST_F(CriteriaTest, MatchArraysStopAtTheLastDataRowAndAreCached)
{
    TssSheet* sheet = wb.AddSheet(QStringLiteral("S"));
    // SetValue takes the column first: A1 is 3, A3 is 1 and B2 is 5. Row 3 is therefore the last
    // one with data, while the range reaches down to row 5.
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(3));
    sheet->Cells().Values().SetValue(1, 3, TssValue::CreateNumber(1));
    sheet->Cells().Values().SetValue(2, 2, TssValue::CreateNumber(5));
    TReference ref;
    TssRect rect;
    rect.TopLeft = ssPoint(1, 1);
    rect.BottomRight = ssPoint(2, 5);
    ref.Init(sheet, rect);

    TssValuePtr gt = Str(">2");
    TCriteria* c = Crit(*gt);
    const TCacheBooleanArray* bits = c->MatchReference(ref);
    ASSERT_EQ(bits->Count(), 10);
    // Bits run down the first column and then down the second, so the index is (column - 1) * 5 +
    // row - 1: A1 is 0 and B2 is 5 + 1 = 6. A3 holds 1 and fails >2.
    const bool expected[] = {true, false, false, false, false, false, true, false, false, false};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bits->GetBit(i), expected[i]) << i;
    EXPECT_EQ(c->MatchReference(ref), bits);
    EXPECT_EQ(c->HitCount(), 1u);

    TssValuePtr blank = Str("");
    const TCacheBooleanArray* blanks = Crit(*blank)->MatchReference(ref);
    // Bit 4 is A5. A criterion that accepts empty cells must have its bits set there too, although
    // no value is stored.
    EXPECT_TRUE(blanks->GetBit(4));   // below the last data row
    EXPECT_FALSE(blanks->GetBit(0));

    // No cell is both above 2 and blank, so no bit survives. At least one array is required; an
    // empty list asserts.
    const std::unique_ptr<TCacheBooleanArray> both = TCacheBooleanArray::AndArrays({bits, blanks});
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(both->GetBit(i));
    EXPECT_THROW(TCacheBooleanArray::AndArrays({}), EAssertionFailed);
}

} // namespace
