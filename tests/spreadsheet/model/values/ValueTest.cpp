/*
 * Checks the cell value type and the argument list built on it: setters and their invariants,
 * comparison, equality and hashing, conversion to and from text, and the ownership of texts and
 * references. A value can own its text, share a long one or borrow one, and whatever is copied
 * from it has to stand on its own once the source is gone. Small helpers build values of one kind,
 * and tables of such values run through the same calls. Text comparison also depends on state
 * outside the values, a mode set for the thread by a scope object and the user's locale.
 */
#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "common/text/Collation.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/values/ssValue.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

// The number goes in before the kind, because a kind belongs to a number: set on a text, for
// instance, it is ignored.
TssValue Num(double x, TssNumberKind kind = TssNumberKind::Number)
{
    TssValue v;
    v.SetNumber(x);
    v.SetNumberKind(kind);
    return v;
}

TssValue Str(const QString& text)
{
    TssValue v;
    v.SetString(text);
    return v;
}

TssValue Bool(bool b)
{
    TssValue v;
    v.SetBoolean(b);
    return v;
}

TssValue Err(uint8_t code)
{
    TssValue v;
    v.SetError(code);
    return v;
}

// Reduces a comparison result to -1, 0 or 1, so that the tables depend on its sign and not on its
// size.
int Sign(int x) { return (x > 0) - (x < 0); }

} // namespace

TEST(TssValue, IsSmall)
{
    // With an alignment of 4 the value takes 12 bytes; a plain double member would usually raise
    // the alignment to 8 and the size to 16 on 64-bit platforms.
    EXPECT_EQ(sizeof(TssValue), 12u);
    EXPECT_EQ(alignof(TssValue), 4u);
}

TEST(TssValue, CompareAcrossKinds)
{
    const TssValue empty;
    // Across kinds, numbers come before texts and texts before booleans, so 1 is below the text 1
    // and true is above 5. An empty value acts as the other side's neutral value: it equals an
    // empty text, false and 0, and is above -1. With emptyBeforeText an empty left side comes
    // before an empty text and gives -1, while the same pair swapped still gives 0.
    const struct {
        TssValue a, b;
        bool emptyBeforeText;
        int expected;
    } cases[] = {
        {empty, Str(""), false, 0},
        {empty, Str(""), true, -1},
        {Str(""), empty, true, 0},
        {empty, Str("a"), false, -1},
        {Str("a"), empty, false, 1},
        {empty, empty, true, 0},
        {empty, Bool(false), false, 0},
        {empty, Bool(true), false, -1},
        {empty, Num(0), false, 0},
        {empty, Num(-1), false, 1},
        {Num(-1), empty, false, -1},
        {Num(1), Str("1"), false, -1},
        {Str("zzz"), Bool(false), false, -1},
        {Bool(true), Num(5), false, 1},
        {Bool(false), Bool(true), false, -1},
        {Bool(true), Bool(true), false, 0},
        {Num(1), Num(1 + 1E-13), false, 0},
        {Num(1E20), Num(1E20 + 1E7), false, 0},
        {Num(1), Num(1.001), false, -1},
        {Num(0), Num(1E-13), false, 0},
        {Str(""), Str("a"), false, -1},
        {Str(""), Str(""), false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Sign(TssValue::Compare(cases[i].a, cases[i].b, cases[i].emptyBeforeText)), cases[i].expected)
            << "case " << i;
}

TEST(TssValue, CompareRefusesErrorsAndReferences)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet();
    TssValue ref;
    ref.SetCellReference(sheet, ssPoint(1, 1));
    // Errors and references have no place in the order. IsComparableWith tells a caller so
    // beforehand, while Compare itself raises an assertion, whichever side the value is on.
    EXPECT_FALSE(Num(1).IsComparableWith(Err(errNA)));
    EXPECT_THROW(TssValue::Compare(Num(1), Err(errNA), false), EAssertionFailed);
    EXPECT_THROW(TssValue::Compare(ref, Num(1), false), EAssertionFailed);
}

TEST(TssValue, TextComparisonFollowsTheMode)
{
    for (uint8_t mode : {0, 1})
        EXPECT_EQ(TssValue::Compare(Str("Total"), Str("TOTAL"), false, mode), 0);
    // Mode 2 compares code units, where the capital T, 0x54, comes before the small one, 0x74.
    // Modes 0 and 1 ignore case.
    EXPECT_LT(TssValue::Compare(Str("TOTAL"), Str("total"), false, 2), 0);
    // Without a mode, the one of the evaluation running on the thread.
    {
        // The former mode returns when this object is destroyed at the end of the block, which the
        // check after the block relies on.
        const TssTextComparisonScope ordinal(2);
        EXPECT_LT(TssValue::Compare(Str("TOTAL"), Str("total"), false), 0);
    }
    EXPECT_EQ(TssValue::Compare(Str("Total"), Str("TOTAL"), false), 0);
    const TssValue upper = Str("TOTAL");
    for (uint8_t mode : {0, 1, 2}) {
        const TssTextComparisonScope scope(mode);
        // Equality does not follow the mode: texts that differ in case stay unequal, even in modes
        // 0 and 1, where Compare gives 0.
        EXPECT_FALSE(TssValue::Equals(Str("Total"), &upper));
    }
}

// The workbook's start mode compares in the user's locale, the one the
// program's start sets as Qt's default (and which the text functions and the
// lists sort by): in French "été" sorts before "f", not after "z".
TEST(TssValue, UserModeComparesInTheDefaultLocale)
{
    SetUserLocale(QLocale(QStringLiteral("fr_FR")));
    EXPECT_LT(CompareTextByMode(u"\u00e9t\u00e9", u"f", 0), 0);
    // Names match without regard to case for accented letters too, not just for ASCII.
    EXPECT_TRUE(SameNameText(u"\u00c9t\u00e9", u"\u00e9T\u00c9"));
    // The invariant mode stays US English whatever the user's locale.
    SetUserLocale(QLocale(QStringLiteral("sv_SE")));
    // Swedish sorts this letter after z, while US English treats it as an o with an accent, so the
    // same pair turns round between mode 0 and mode 1.
    EXPECT_GT(CompareTextByMode(u"\u00f6l", u"zon", 0), 0);
    EXPECT_LT(CompareTextByMode(u"\u00f6l", u"zon", 1), 0);
    // The locale outlives this test, so it is set to the C locale for those that run later in the
    // same program.
    SetUserLocale(QLocale::c());
}

// The one number comparison behind operators, lookups, criteria and ranks:
// a tolerance for the rounding of arithmetic, none between whole numbers.
TEST(TssValue, NumberComparisonKeepsWholeNumbersApart)
{
    // Up to 2^53 a double holds each whole number exactly; above it the neighbours are 2 or more
    // apart.
    const double twoPow53 = 9007199254740992.0;
    // A relative difference of 1E-13 counts as equal and 1E-11 does not; next to zero the limit
    // lies between 1E-12 and 2E-12. The identifiers 4006381333931 and 4006381333932 differ by
    // about 2.5E-13 of their size, which is inside the tolerance, but both are whole and below
    // 2^53, so they stay apart. 1E12 + 0.5 and 1E12 + 1 count as equal, since one of them is not
    // whole.
    const struct {
        double a, b;
        int order;
    } cases[] = {
        // Within the relative or absolute tolerance.
        {1, 1 + 1E-13, 0}, {1, 1 + 1E-11, -1}, {1E6, 1E6 + 1E-7, 0}, {1E6, 1E6 + 1E-5, -1},
        {0, 1E-12, 0}, {0, 2E-12, -1}, {-3, -3, 0}, {5, -5, 1}, {1E300, 1E300 * (1 + 1E-13), 0},
        // Results of arithmetic against what they stand for.
        {0.1 + 0.2, 0.3, 0}, {100 * 1.1, 110, 0}, {4.35 * 100, 435, 0},
        {40063813339.3 * 100, 4006381333930, 0}, {1E12 + 0.5, 1E12 + 1, 0},
        // Identifiers: whole numbers from 1E12 to 2^53, one apart.
        {4006381333931, 4006381333932, -1}, {1E12, 1E12 + 1, -1}, {842020700000001, 842020700000005, -1},
        {1E15 + 2, 1E15, 1}, {twoPow53 - 1, twoPow53, -1}, {twoPow53 - 2, twoPow53 - 1, -1},
        {-4006381333931, -4006381333932, 1}, {-1E15, -1E15 - 1, 1}, {4006381333932, 4006381333932, 0},
        // Past 2^53 neighbouring whole numbers are the rounding of arithmetic again.
        {twoPow53, twoPow53 + 2, 0}, {1E18, 1E18 + 128, 0},
    };
    for (const auto& c : cases) {
        const std::string pair = std::to_string(c.a) + " " + std::to_string(c.b);
        EXPECT_EQ(CompareNumbers(c.a, c.b), c.order) << pair;
        // Swapping the sides must turn the sign round, or a sort could get contradictory answers
        // for one pair.
        EXPECT_EQ(CompareNumbers(c.b, c.a), -c.order) << pair;
        EXPECT_EQ(Sign(TssValue::Compare(Num(c.a), Num(c.b), false)), c.order) << pair;
        const TssValue b = Num(c.b);
        // Equals has to agree with the order: two plain numbers are equal exactly when the
        // comparison gives 0.
        EXPECT_EQ(TssValue::Equals(Num(c.a), &b), c.order == 0) << pair;
        // Sorting by value refines the comparison: what it orders keeps its order.
        if (c.order != 0) EXPECT_EQ(c.a < c.b ? -1 : 1, c.order) << pair;
        // A pair that compares as equal must also lie within the plain tolerance. The rule for
        // whole numbers can separate such a pair but never joins two numbers that are further
        // apart.
        EXPECT_TRUE(WithinNumberTolerance(c.a, c.b) || c.order != 0) << pair;
    }
}

TEST(TssValue, Equals)
{
    const TssValue five = Num(5);
    const TssValue fiveDate = Num(5, TssNumberKind::Date);
    // The kind is part of equality: 5 as a plain number is not 5 as a date.
    EXPECT_FALSE(TssValue::Equals(five, &fiveDate));
    // A null pointer is accepted and equals no value, not even an empty one would be needed to
    // tell.
    EXPECT_FALSE(TssValue::Equals(five, nullptr));
    const TssValue near = Num(1 + 1E-13);
    const TssValue one = Num(1);
    EXPECT_TRUE(TssValue::Equals(one, &near));
    TssValue quoted = Str("abc");
    // The quote prefix and the remembered numeric state describe how the text was entered or read.
    // They take no part in equality, so the plain text still matches.
    quoted.SetQuotePrefix(true);
    quoted.SetNumericTextState(TssNumericTextState::NotNumeric);
    const TssValue plain = Str("abc");
    EXPECT_TRUE(TssValue::Equals(quoted, &plain));
    const TssValue e1 = Err(errNA), e2 = Err(errNA), e3 = Err(errRef);
    EXPECT_TRUE(TssValue::Equals(e1, &e2));
    EXPECT_FALSE(TssValue::Equals(e1, &e3));
    EXPECT_FALSE(TssValue::Equals(Str(""), &one));
    const TssValue empty1, empty2;
    EXPECT_TRUE(TssValue::Equals(empty1, &empty2));
}

TEST(TssValue, HashCodes)
{
    // The exact numbers pin the hash formula, so a change to it shows up here. An empty value
    // gives 0, while an empty text has a hash of its own.
    EXPECT_EQ(TssValue().GetHashCode(), 0u);
    EXPECT_EQ(Bool(true).GetHashCode(), 4389u);
    EXPECT_EQ(Err(errNA).GetHashCode(), 411u);
    EXPECT_EQ(Str("").GetHashCode(), 802u);
    EXPECT_EQ(Str("abc").GetHashCode(), Str("abc").GetHashCode());
    // Equals tells number kinds apart, and the hash mixes the kind in as well.
    EXPECT_NE(Num(5).GetHashCode(), Num(5, TssNumberKind::Date).GetHashCode());
}

TEST(TssValue, NumberTestsAndGetters)
{
    // 3E9 is whole but larger than 2147483647, the largest 32-bit integer. IsIntegral therefore
    // refuses it, and GetInt32 gives 0 instead of a wrapped number.
    EXPECT_FALSE(Num(3E9).IsIntegral());
    EXPECT_TRUE(Num(3E9).IsWholeNumber());
    EXPECT_FALSE(Num(2.5).IsIntegral());
    EXPECT_FALSE(Num(2.5).IsWholeNumber());
    EXPECT_EQ(Num(-7).GetInt32(), -7);
    EXPECT_EQ(Num(3E9).GetInt32(), 0);
    EXPECT_TRUE(Num(0).IsZeroOrFalse());
    EXPECT_TRUE(Bool(false).IsZeroOrFalse());
    EXPECT_FALSE(Str("").IsZeroOrFalse());
    EXPECT_EQ(Bool(true).AsNumberOrBool(), 1.0);
    // AsNumber gives 0 for a boolean, even for true; callers that want true to count as 1 use
    // AsNumberOrBool.
    EXPECT_EQ(Bool(true).AsNumber(), 0.0);
    // The number is cut towards zero and both parts keep the sign, so -2 and -0.75 add up to -2.75
    // again. Rounding down would give -3 and 0.25.
    EXPECT_EQ(Num(-2.75).GetDatePart(), -2.0);
    EXPECT_DOUBLE_EQ(Num(-2.75).GetTimePart(), -0.75);
    // 7 is the number that the ERROR.TYPE worksheet function gives for a missing value. The
    // circular error, which is not a standard one, is numbered 101.
    EXPECT_EQ(Err(errNA).GetErrorTypeNumber(), 7);
    EXPECT_EQ(Err(errCircle).GetErrorTypeNumber(), 101);
    EXPECT_EQ(Err(errSyntax).GetErrorTypeNumber(), 100);
    // A value that is not an error has no error number, so the call asserts instead of returning
    // one.
    EXPECT_THROW(Num(1).GetErrorTypeNumber(), EAssertionFailed);
    EXPECT_TRUE(Err(errNum).IsStandardError());
    EXPECT_FALSE(Err(errCircle).IsStandardError());
    EXPECT_TRUE(Err(errNA).IsNA());
}

TEST(TssValue, SettersKeepTheInvariants)
{
    TssValue v;
    v.SetQuotePrefix(true);
    v.SetString("");
    EXPECT_TRUE(v.IsNullString());
    EXPECT_TRUE(v.IsBlank());
    EXPECT_TRUE(v.QuotePrefix());   // no setter changes it
    // The value is a text at this point, so the kind is ignored and stays None.
    v.SetNumberKind(TssNumberKind::Date);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::None);
    // SetDate drops the part of the day and SetTime drops the whole days, so 45000.75 becomes
    // 45000 in one case and 0.75 in the other.
    v.SetDate(45000.75);
    EXPECT_EQ(v.AsNumber(), 45000.0);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::Date);
    v.SetTime(45000.75);
    EXPECT_EQ(v.AsNumber(), 0.75);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::Time);
    // The Time kind left by the previous setter must not linger in the boolean.
    v.SetBoolean(true);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::Number);
    v.SetError(errDiv0);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::None);
    // The value is an error now, so the numeric state of a text does not apply and stays NotTried.
    // The same call takes effect once a text is stored.
    v.SetNumericTextState(TssNumericTextState::Numeric);
    EXPECT_EQ(v.GetNumericTextState(), TssNumericTextState::NotTried);
    v.SetString("12");
    v.SetNumericTextState(TssNumericTextState::Numeric);
    EXPECT_EQ(v.GetNumericTextState(), TssNumericTextState::Numeric);
    EXPECT_EQ(v.GetText(), "12");
    v.Clear();
    EXPECT_TRUE(v.IsEmpty());
}

TEST(TssValue, AssignDeepCopies)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet();
    TssValuePtr source = TssValue::CreateRangeReference(sheet, ssRect(1, 1, 2, 3));
    TssValuePtr copy(TssValue::Clone(source.get()));
    // The source is destroyed before the clone is read, so a clone that merely pointed to the
    // source's reference would fail from here on.
    source.reset();
    ASSERT_TRUE(copy->IsReference());
    EXPECT_EQ(copy->GetReference()->Range(), ssRect(1, 1, 2, 3));
    EXPECT_TRUE(copy->IsRangeReference());
    // Two columns by three rows are neither a single cell nor a single row or column.
    EXPECT_FALSE(copy->IsVectorOrScalar());

    TssValue text = Str("héllo");
    text.SetQuotePrefix(true);
    text.SetNumericTextState(TssNumericTextState::NotNumeric);
    TssValue other;
    other.Assign(&text);
    text.SetString("changed");
    EXPECT_EQ(other.GetText(), "héllo");
    EXPECT_TRUE(other.QuotePrefix());
    EXPECT_EQ(other.GetNumericTextState(), TssNumericTextState::NotNumeric);
    // Assigning a value to itself must not free the text before it is copied.
    other.Assign(&other);
    EXPECT_EQ(other.GetText(), "héllo");
    // A null source counts as an empty value, for Assign and for Clone alike.
    other.Assign(nullptr);
    EXPECT_TRUE(other.IsEmpty());
    TssValuePtr fromNull(TssValue::Clone(nullptr));
    EXPECT_TRUE(fromNull->IsEmpty());
}

TEST(TssValue, GetValueAtIntersects)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("S"), 3, 3);
    // Each cell holds ten times its column plus its row, so a result names its cell: 21 is B1 and
    // 12 is A2.
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            SetNumber(sheet, c, r, c * 10 + r);
    // The reference is local to the lambda, but the returned pointer outlives it: it leads to the
    // value of a cell or to the shared error value.
    auto at = [&](const TssRect& range, int col, int row, bool strict) {
        TssValue ref;
        ref.SetRangeReference(sheet, range);
        return TssValue::GetValueAt(&ref, col, row, strict);
    };
    EXPECT_EQ(at(ssRect(1, 1, 3, 1), 2, 9, false)->AsNumber(), 21);   // A1:C1 at column 2: B1
    // Column 5 does not cross A1:C1, so the result is the shared error value, compared here by
    // address.
    EXPECT_EQ(at(ssRect(1, 1, 3, 1), 5, 1, false), TssValue::SharedValueError());
    EXPECT_EQ(at(ssRect(1, 1, 1, 3), 9, 2, false)->AsNumber(), 12);   // A1:A3 at row 2: A2
    EXPECT_EQ(at(ssRect(1, 1, 2, 2), 2, 2, false)->AsNumber(), 22);
    // A block of two by two has no single row or column to cross. Without strict the cell at the
    // given position is taken, here B2 with 22; with strict the same call gives the value error.
    EXPECT_EQ(at(ssRect(1, 1, 2, 2), 2, 2, true), TssValue::SharedValueError());
    // A range of one cell gives that cell whatever the position is, also with strict.
    EXPECT_EQ(at(ssRect(3, 3, 3, 3), 1, 1, true)->AsNumber(), 33);
    EXPECT_EQ(TssValue::SharedValueError()->GetErrorCode(), errValue);

    const TssValue number = Num(4);
    // A value that is not a reference comes back as the same object, without a copy.
    EXPECT_EQ(TssValue::GetValueAt(&number, 1, 1, true), &number);

    TssValue volatileRef;
    // A range without a sheet has no cells to read, and the call raises instead of giving an error
    // value.
    volatileRef.SetRangeReference(nullptr, ssRect(1, 1, 1, 1));
    try {
        TssValue::GetValueAt(&volatileRef, 1, 1, false);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "TssValue.GetValueAt: invalid reference: VolatileRef");
    }
}

TEST(TssValue, RefCountsUseTheClippedRange)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet(QStringLiteral("S"), 4, 10);
    TssValue ref;
    // The range runs down to the last row a sheet can have, but this sheet has 10 rows, so 10 are
    // counted. Its two columns both exist and are not clipped.
    ref.SetRangeReference(sheet, ssRect(2, 1, 3, ssMaxRow));
    EXPECT_EQ(ref.GetRefColCount(), 2);
    EXPECT_EQ(ref.GetRefRowCount(), 10);
    EXPECT_EQ(Num(1).GetRefColCount(), 1);
}

TEST(TssValue, ToText)
{
    TFormatSettings point;
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    // A percentage is multiplied by 100, so 0.25 reads 25%. A date with time leaves the time out
    // when the fraction is 0, and 0.75 of a day is 6 in the evening. 1E15 is written with all its
    // digits and 1E20 with an exponent. 1E10 is past the dates that can be shown and is written as
    // a number.
    const struct {
        TssValue value;
        const TFormatSettings* settings;
        const char* text;
    } cases[] = {
        {Num(3), &point, "3"},
        {Num(-3), &point, "-3"},
        {Num(0.25, TssNumberKind::Percent), &point, "25%"},
        {Num(1E15), &point, "1000000000000000"},
        {Num(2.5), &point, "2.5"},
        {Num(2.5), &comma, "2,5"},
        {Num(1E20), &point, "1E20"},
        {Num(45000, TssNumberKind::Date), &point, "3/15/2023"},
        {Num(45000.5, TssNumberKind::DateTime), &point, "3/15/2023 12:00:00 PM"},
        {Num(45000, TssNumberKind::DateTime), &point, "3/15/2023"},
        {Num(0.75, TssNumberKind::Time), &point, "6:00:00 PM"},
        {Num(1E10, TssNumberKind::Date), &point, "10000000000"},
    };
    for (const auto& c : cases) {
        // ToText can change the value it is called on, so it works on a copy of the table's entry.
        TssValue v = c.value;
        QString text = "unchanged";
        EXPECT_TRUE(v.ToText(*c.settings, text));
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
    }
    TssValue outOfRange = Num(1E10, TssNumberKind::Date);
    QString text;
    outOfRange.ToText(point, text);
    // A date that cannot be shown as one loses its Date kind during the conversion and is a plain
    // number from then on.
    EXPECT_EQ(outOfRange.NumberKind(), TssNumberKind::Number);
    TssValue str = Str("x");
    text = "unchanged";
    str.ToText(point, text);
    // For a text value the output string is left as it was, so a caller must not expect it to be
    // filled.
    EXPECT_EQ(text, "unchanged");
}

namespace {

std::unique_ptr<TSAXElement> Element(const QString& text, std::initializer_list<std::pair<QString, QString>> attrs)
{
    auto element = std::make_unique<TSAXElement>("v");
    for (const auto& [name, value] : attrs)
        element->AddAttribute(new TSAXAttribute(name, value));
    element->SetText(text);
    return element;
}

} // namespace

TEST(TssValue, LoadFromXml)
{
    // Attribute t gives the type, here 0 for empty, 1 for boolean, 3 for text and 4 for an error;
    // f gives the number kind and p the quote prefix. Without t the text is read as a number.
    TFormatSettings settings;
    TssValue v;
    v.LoadFromXml(*Element("12.5", {}), settings);
    EXPECT_TRUE(v.IsNumber());
    EXPECT_EQ(v.AsNumber(), 12.5);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::Number);

    v.LoadFromXml(*Element("45000", {{"f", "4"}}), settings);
    EXPECT_EQ(v.NumberKind(), TssNumberKind::Date);

    // The element is a temporary that is gone after this statement, so the text read below has to
    // be the value's own. The leading apostrophe stays in the text and is separate from the prefix
    // flag.
    v.LoadFromXml(*Element("'abc", {{"t", "3"}, {"p", "true"}}), settings);
    EXPECT_EQ(v.GetText(), "'abc");
    EXPECT_TRUE(v.QuotePrefix());
    EXPECT_EQ(v.NumberKind(), TssNumberKind::None);

    v.LoadFromXml(*Element("1", {{"t", "1"}}), settings);
    EXPECT_EQ(v.GetBoolean(), 1);
    // The word true gives 0 without an error, although attribute p above accepts it; a stored
    // boolean is true as the digit 1.
    v.LoadFromXml(*Element("true", {{"t", "1"}}), settings);
    EXPECT_EQ(v.GetBoolean(), 0);

    v.LoadFromXml(*Element("3", {{"t", "4"}}), settings);
    EXPECT_TRUE(v.IsNA());

    v.LoadFromXml(*Element("", {{"t", "0"}}), settings);
    EXPECT_TRUE(v.IsEmpty());

    const TssValue before = Num(7);
    // The rows have text that is no number, the unknown types 5 and -1, the error code 11, an
    // error code that is no number, and the unknown kind 6.
    for (const auto& bad : {Element("x", {}), Element("1", {{"t", "5"}}), Element("1", {{"t", "-1"}}),
                            Element("11", {{"t", "4"}}), Element("x", {{"t", "4"}}), Element("1", {{"f", "6"}})}) {
        TssValue target = before;
        EXPECT_THROW(target.LoadFromXml(*bad, settings), EConvertError);
        // A refused element must leave the value as it was, so loading has to check everything
        // before it changes anything.
        EXPECT_TRUE(TssValue::Equals(target, &before));
    }
}

// Stored numbers are read by a short path for plain decimals: every text
// gives the bits the general reading gives, or the same refusal.
TEST(TssValue, LoadFromXmlReadsNumbersAsTheGeneralReading)
{
    // Reads the text once by TryTextToFloatFmt and once through the element, with the same
    // separator. Either both refuse it or both give the same double.
    const auto sameAsGeneral = [](const QString& text, QChar separator) {
        TFormatSettings settings;
        settings.DecimalSeparator = separator;
        double expected = 0;
        const bool readable = TryTextToFloatFmt(text, expected, settings);
        // Starts as a text, so that IsNumber below proves the load has written the value.
        TssValue v = Str("before");
        try {
            v.LoadFromXml(*Element(text, {}), settings);
        } catch (const EConvertError&) {
            EXPECT_FALSE(readable) << text.toStdString();
            return;
        }
        ASSERT_TRUE(readable) << text.toStdString();
        ASSERT_TRUE(v.IsNumber()) << text.toStdString();
        const double read = v.AsNumber();
        // Comparing the bytes also tells -0 from 0, which the equality operator would treat as the
        // same.
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0)
            << text.toStdString() << ": " << read << " against " << expected;
    };
    // Among these 9007199254740993 is 2^53 + 1, which no double holds, so both ways of reading
    // have to round it alike. The rest includes leading zeros, a missing part before or after the
    // point, signs, blanks, exponents and digits that are not ASCII.
    const char* const texts[] = {
        "0", "-0", "7", "-7", "3.25", "-3.25", "0.1", "0.2", "0.3", "0.7", "1.1", "2.675", "1.005", "9.995",
        "0.000000000000001", "123456789012345", "12345678901234.5", "1.23456789012345", "999999999999999",
        "0.999999999999999", "007", "00.50", "-000.000", "9007199254740993", "1234567890123456", "0.1234567890123456",
        "5.", ".5", "-.5", "-", "", "1.2.3", "--1", "+5", " 5", "5 ", "1e5", "1E-3", "2.5e2", "1,5", "1,000.5", "x",
        "١٢", "0x10", "$10", "12a"};
    for (const char* text : texts) {
        sameAsGeneral(QString::fromUtf8(text), u'.');
        sameAsGeneral(QString::fromUtf8(text), u',');
    }
    // Random plain decimals of up to 17 digits, the point anywhere.
    std::mt19937_64 random(68);
    // The generator has a fixed seed, so a text that fails turns up again in the next run.
    for (int i = 0; i < 20000; ++i) {
        const int digits = 1 + int(random() % 17);
        QString text = random() % 4 == 0 ? QStringLiteral("-") : QString();
        // A position of 0 or one equal to the digit count writes no point. With three digits,
        // positions 1 and 2 give a decimal, and 0 and 3 give a whole number.
        const int point = int(random() % uint64_t(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                text += u'.';
            text += QChar(u'0' + int(random() % 10));
        }
        sameAsGeneral(text, u'.');
        text.replace(u'.', u',');
        sameAsGeneral(text, u',');
    }
}

TEST(TssValue, MemorySize)
{
    EXPECT_EQ(Num(1).GetMemorySize(), 24);
    // The text adds three UTF-16 units and a closing NUL, 4 * 2 = 8 bytes, to the fixed 24.
    EXPECT_EQ(Str("abc").GetMemorySize(), 24 + 8);
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet();
    TssValue ref;
    ref.SetCellReference(sheet, ssPoint(1, 1));
    EXPECT_EQ(ref.GetMemorySize(), 24 + 16);
}

TEST(TssValueList, OwnsAndGrowsOneSlotAtATime)
{
    TssValueList list;
    for (int i = 0; i < 5; ++i) {
        list.Add(TssValue::CreateNumber(i));
        // Capacity equals the count after each call, so no slot is allocated ahead.
        EXPECT_EQ(list.Capacity(), i + 1);
    }
    EXPECT_EQ(list.GetItem(4)->AsNumber(), 4);
    // The valid indexes are 0 to 4; one past the end and -1 both raise.
    EXPECT_THROW(list.GetItem(5), EArgumentOutOfRangeException);
    EXPECT_THROW(list.GetItem(-1), EArgumentOutOfRangeException);
    EXPECT_EQ(ENumberException().Message(), "#NUM!");
}

TEST(TssValueList, HoldsItsValuesInPlace)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet();
    TssValueList list;
    TssValue text;
    text.SetString(QStringLiteral("abc"));
    text.SetQuotePrefix(true);
    list.Add(std::move(text));
    EXPECT_TRUE(text.IsEmpty());   // the content moved, nothing copied
    list.Add(TssValuePtr());       // nothing given: an empty argument
    // AddEmpty returns the new slot itself, so the reference is set directly in the list.
    list.AddEmpty().SetCellReference(sheet, ssPoint(2, 3));
    list.Add(TssValue::CreateRangeReference(sheet, TssRect{ssPoint(1, 1), ssPoint(2, 2)}));
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ(list.GetItem(0)->GetText(), QStringLiteral("abc"));
    EXPECT_TRUE(list.GetItem(0)->QuotePrefix());
    EXPECT_TRUE(list.GetItem(1)->IsEmpty());
    EXPECT_EQ(list.GetItem(2)->GetReference()->TopLeft, ssPoint(2, 3));
    EXPECT_EQ(list.GetItem(3)->GetRefColCount(), 2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 4);   // kept for the next call's arguments
    list.Add(TssValue::CreateNumber(7));
    // The slot kept by Clear is used again and shows nothing of the text it held before.
    EXPECT_EQ(list.GetItem(0)->AsNumber(), 7);
}

TEST(TssValue, TextsReadUpToTheirFirstNulUnit)
{
    // Owned and borrowed texts alike: what follows a NUL unit is not part of the value.
    const QString withNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const QString leadingNul = QString(QChar(0)) + QStringLiteral("x");
    // Borrowed values point into the two strings above, which are declared first and so outlive
    // them.
    TssValue borrowed;
    borrowed.BorrowText(withNul);
    TssValue borrowedLeading;
    borrowedLeading.BorrowText(leadingNul);
    const TssValue owned = Str(withNul);
    const TssValue ownedLeading = Str(leadingNul);
    const TssValue null = Str(QString());
    const struct {
        // A reference, because a copy in the table would own its text and the borrowed rows would
        // no longer test borrowing.
        const TssValue& value;
        const char* expected;
        bool nullText;
    } cases[] = {
        {owned, "ab", false},
        {borrowed, "ab", false},
        {ownedLeading, "", false},   // not the null text: the value was given units
        {borrowedLeading, "", false},
        {null, "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.GetText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(c.value.GetTextView().size(), qsizetype(std::strlen(c.expected)));
        EXPECT_EQ(c.value.IsNullString(), c.nullText);
        // A text that was given units keeps its closing NUL even when nothing comes before it,
        // which makes it 2 bytes larger than the null text. This concerns the two rows with a
        // leading NUL.
        EXPECT_EQ(c.value.GetMemorySize(), Str(QString::fromUtf8(c.expected)).GetMemorySize() + (c.nullText || *c.expected ? 0 : 2));
        TssValue copy(c.value);
        EXPECT_FALSE(copy.IsBorrowed());
        EXPECT_EQ(copy.GetText(), QString::fromUtf8(c.expected));
        // Copying keeps the difference between the null text and a text that merely reads as
        // empty.
        EXPECT_EQ(copy.IsNullString(), c.nullText);
        EXPECT_EQ(copy.GetHashCode(), c.value.GetHashCode());
    }
}

TEST(TssValue, BorrowedTextsReadTheirStringAndCopiesOwnTheirs)
{
    // Held on the heap so that the test can destroy the string while the copies live on.
    auto text = std::make_unique<QString>(QStringLiteral("Borrowed text"));
    TssValue borrowed;
    borrowed.SetQuotePrefix(true);
    borrowed.BorrowText(*text);
    EXPECT_TRUE(borrowed.IsBorrowed());
    EXPECT_TRUE(borrowed.IsString());
    EXPECT_TRUE(borrowed.QuotePrefix());   // setters leave the prefix as it is
    EXPECT_EQ(borrowed.GetTextView().data(), text->constData());   // no copy
    const TssValue owned = Str(*text);
    EXPECT_TRUE(TssValue::Equals(borrowed, &owned));
    EXPECT_EQ(borrowed.GetHashCode(), owned.GetHashCode());
    EXPECT_EQ(TssValue::Compare(borrowed, owned, false), 0);
    EXPECT_EQ(borrowed.GetMemorySize(), owned.GetMemorySize());

    // Moving passes the borrowed pointer on and empties the source. The three kinds of copy that
    // follow must each take a text of their own instead.
    TssValue moved(std::move(borrowed));
    EXPECT_TRUE(moved.IsBorrowed());
    EXPECT_TRUE(borrowed.IsEmpty());
    EXPECT_FALSE(borrowed.IsBorrowed());
    TssValue assigned;
    assigned.Assign(&moved);
    TssValuePtr cloned = TssValue::Clone(&moved);
    TssValue copied = moved;
    // The copies outlive the string; the borrowing value frees nothing of it.
    moved.SetNumber(1);
    EXPECT_FALSE(moved.IsBorrowed());
    // The borrowing value was given a number just before, so nothing points into the string when
    // it is destroyed.
    text.reset();
    for (const TssValue* copy : {&assigned, cloned.get(), &copied}) {
        EXPECT_FALSE(copy->IsBorrowed());
        EXPECT_EQ(copy->GetText(), QStringLiteral("Borrowed text"));
        EXPECT_TRUE(copy->QuotePrefix());
    }

    // An empty string is the null text, as SetString keeps it.
    TssValue empty;
    // The argument is a temporary, but no pointer to it is kept: an empty text becomes the null
    // text and is not a borrow.
    empty.BorrowText(QString());
    EXPECT_TRUE(empty.IsNullString());
    EXPECT_FALSE(empty.IsBorrowed());
}

// A long text is shared with the string it came from and with every copy
// of the value: a cell text of megabytes read from a file cost a copy when
// it was set and another each time it was read. Short texts, a string over
// foreign memory, a builder's buffer much larger than its text and a text
// with a NUL keep the owned form, read as before.
TEST(TssValue, LongTextsAreSharedNotCopied)
{
    // This is the shortest length that is shared; the table below shows that one unit less is
    // copied.
    const QString longText(TssValue::SharedTextUnits, u'x');
    TssValue value = Str(longText);
    // Equal addresses prove the sharing: QString objects with the same content use one buffer
    // until one of them is changed.
    EXPECT_EQ(value.GetTextView().data(), longText.constData());
    EXPECT_EQ(value.GetText().constData(), longText.constData());
    TssValue copied(value);
    TssValuePtr cloned = TssValue::Clone(&value);
    TssValue borrowed;
    borrowed.BorrowText(longText);
    // The copy of a borrowing value becomes an owner, but for a long text it does so by sharing
    // the buffer instead of copying it.
    TssValue fromBorrowed(borrowed);
    for (const TssValue* v : {&copied, cloned.get(), &fromBorrowed}) {
        EXPECT_EQ(v->GetTextView().data(), longText.constData());
        EXPECT_FALSE(v->IsBorrowed());
        EXPECT_TRUE(TssValue::Equals(*v, &value));
        EXPECT_EQ(v->GetHashCode(), value.GetHashCode());
        EXPECT_EQ(v->GetMemorySize(), value.GetMemorySize());
    }
    // The value and its copies hold the text on their own.
    value.SetNumber(1);
    EXPECT_EQ(copied.GetText(), longText);
    TssValue moved(std::move(copied));
    EXPECT_EQ(moved.GetTextView().data(), longText.constData());
    // Replacing the shared text brings back the form used for short ones, and the memory size
    // follows.
    moved.SetString(QStringLiteral("short"));
    EXPECT_EQ(moved.GetText(), QStringLiteral("short"));
    EXPECT_EQ(moved.GetMemorySize(), Str(QStringLiteral("short")).GetMemorySize());

    QString roomy = longText;
    // Makes the buffer four times as large as the text it holds; sharing it would keep all that
    // memory alive.
    roomy.reserve(longText.size() * 4);
    const QString shortText(TssValue::SharedTextUnits - 1, u'y');
    QString withNul = longText;
    // Writing to the string detaches it from longText, which keeps its full content for the other
    // rows.
    withNul[10] = QChar(0);
    // The string made by fromRawData does not own its memory, so sharing it would not keep the
    // text alive. The last row ends at the NUL, which leaves 10 units.
    const struct {
        const char* name;
        QString text;
        qsizetype expected;
    } owned[] = {
        {"short", shortText, shortText.size()},
        {"foreign memory", QString::fromRawData(longText.constData(), longText.size()), longText.size()},
        {"roomy buffer", roomy, longText.size()},
        {"NUL inside", withNul, 10},
    };
    for (const auto& c : owned) {
        SCOPED_TRACE(c.name);
        const TssValue v = Str(c.text);
        // A different address shows that the text was copied.
        EXPECT_NE(v.GetTextView().data(), c.text.constData());
        EXPECT_EQ(v.GetTextView().size(), c.expected);
        EXPECT_EQ(v.GetMemorySize(), TssValue(v).GetMemorySize());
    }
}

TEST(TssValue, BorrowedReferencesReadTheirReferenceAndCopiesOwnTheirs)
{
    TestWorkbook book;
    TssSheet* sheet = book.AddSheet();
    auto ref = std::make_unique<TReference>();
    ref->InitCell(sheet, ssPoint(2, 3));
    TssValueList list;
    list.AddEmpty().BorrowReference(*ref);
    // Refers to the slot in the list, so it must not be used once Clear has run.
    const TssValue& borrowed = *list.GetItem(0);
    EXPECT_TRUE(borrowed.IsBorrowed());
    // The same address shows that the value uses the caller's reference and made none of its own.
    EXPECT_EQ(borrowed.GetReference(), ref.get());
    // A borrowed reference reports the size of an owned one, so the figure does not depend on who
    // holds it.
    EXPECT_EQ(borrowed.GetMemorySize(), TssValue::CreateCellReference(sheet, ssPoint(2, 3))->GetMemorySize());
    TssValuePtr copy = TssValue::Clone(&borrowed);
    list.Clear();   // frees nothing of the reference
    ref.reset();
    ASSERT_TRUE(copy->IsReference());
    EXPECT_FALSE(copy->IsBorrowed());
    EXPECT_EQ(copy->GetReference()->TopLeft, ssPoint(2, 3));
    // The clone has its own reference, but that still points to the same sheet, which is not
    // copied.
    EXPECT_EQ(copy->GetReference()->Sheet, sheet);
}
