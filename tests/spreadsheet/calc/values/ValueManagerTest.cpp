/*
 * Checks the value manager from reading text to adding up ranges. Typed text becomes a value with
 * a number kind such as date or percent; that kind travels through arithmetic and decides how the
 * value is shown as text again. Arithmetic writes into a result supplied by the caller, which may
 * be one of the operands, and reports failure as an error value in it. Aggregates take a list of
 * arguments in which a range reference stands for the cells of a sheet. The operator tests are
 * tables of member pointers and operand makers that run through one shared check.
 */
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TFormatSettings UsSettings()
{
    // The expected values rest on these signs: a point for decimals, a comma between groups of
    // three digits, and the month before the day.
    TFormatSettings s;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'/';
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    return s;
}

TssValuePtr NumberOf(double x, TssNumberKind kind = TssNumberKind::Number)
{
    TssValuePtr v(TssValue::CreateNumber(x));
    v->SetNumberKind(kind);
    return v;
}

class ValueManagerTest : public ::testing::Test {
protected:
    // With false as third argument the text may become a number, date, boolean or error; with true
    // it stays text. The last argument is the language for words such as TRUE.
    TssValuePtr Parse(const QString& text) { return vm.ParseTextWithSettings(text, settings, false, flEN); }

    TssWorkbook wb{flEN};
    TssValueManager vm{&wb};
    TFormatSettings settings = UsSettings();
};

TEST_F(ValueManagerTest, NumberReaderFollowsSeparatorRules)
{
    // A comma must stand between full groups: 12,34 has a group of two, 1234,567 starts with a
    // group of four and ,123 with none, so they are refused. A fraction needs a whole part before
    // it: 1 1/2 is 1.5 and 2 7/4 is 2 + 1.75 = 3.75, but 3/2 alone is no number here. A zero
    // denominator, an exponent without digits and an empty text are refused, while blanks around a
    // number are ignored.
    struct Case {
        const char* text;
        bool ok;
        double x;
    } cases[] = {
        {"1,234.5", true, 1234.5}, {"12,34", false, 0},      {"1 1/2", true, 1.5},   {"3/2", false, 0},
        {"1E3", true, 1000},       {"1e", false, 0},         {" -2.5 ", true, -2.5}, {",123", false, 0},
        {"1234,567", false, 0},    {"1,234,567", true, 1234567}, {"2 7/4", true, 3.75}, {"1 1/0", false, 0},
        {"abc", false, 0},         {"1.5E-2", true, 0.015},  {"", false, 0},
    };
    for (const Case& c : cases) {
        double x = -99;
        EXPECT_EQ(TssValueManager::TryTextToNumber(QString::fromUtf8(c.text), settings, x), c.ok) << c.text;
        // The output is compared on success alone; the test expects nothing of x after a refusal.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.text;
        }
    }
}

TEST_F(ValueManagerTest, ParseTextGivesKindsInOrder)
{
    TssValuePtr v = Parse(QStringLiteral("5%"));
    EXPECT_TRUE(v->IsNumber());
    EXPECT_DOUBLE_EQ(v->AsNumber(), 0.05);
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Percent);

    // A text that fits no other reading, here because of its two-digit group, stays a string and
    // does not become an error.
    v = Parse(QStringLiteral("12,34"));
    EXPECT_TRUE(v->IsString());

    // The apostrophe forces text. It is not part of the stored text and lives on in the
    // QuotePrefix mark.
    v = Parse(QStringLiteral("'123"));
    EXPECT_TRUE(v->IsString());
    EXPECT_EQ(v->GetText(), QStringLiteral("123"));
    EXPECT_TRUE(v->QuotePrefix());

    v = Parse(QStringLiteral("true"));
    EXPECT_TRUE(v->IsBoolean());
    EXPECT_EQ(v->GetBoolean(), 1);

    v = Parse(QStringLiteral("#N/A"));
    EXPECT_TRUE(v->IsNA());

    v = vm.ParseTextWithSettings(QStringLiteral("123"), settings, true, flEN);
    EXPECT_TRUE(v->IsString());

    // A null QString gives a string value of length 0, not a missing value or an error.
    v = Parse(QString());
    EXPECT_TRUE(v->IsString());
    EXPECT_TRUE(v->GetText().isEmpty());

    // The word is read by the language argument, independently of the settings, which are still
    // the US ones.
    v = vm.ParseTextWithSettings(QStringLiteral("VRAI"), settings, false, flFR);
    EXPECT_TRUE(v->IsBoolean());
}

TEST_F(ValueManagerTest, DatesAndTimesGetTheirKinds)
{
    TssValuePtr v = Parse(QStringLiteral("12:30"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Time);
    // A time is a fraction of a day: half past twelve is 12.5 hours, and 12.5 / 24 is about
    // 0.5208.
    EXPECT_DOUBLE_EQ(v->AsNumber(), 12.5 / 24);

    v = Parse(QStringLiteral("1/2/2020"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Date);

    // Date and time together make one number, whole days plus a fraction, with a kind of its own.
    v = Parse(QStringLiteral("1/2/2020 06:00"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::DateTime);
}

TEST_F(ValueManagerTest, ValueToTextByMode)
{
    QString text;
    TssValuePtr pct = NumberOf(0.25, TssNumberKind::Percent);
    // Display follows the number kind and shows 0.25 as 25%, List writes the bare 0.25, and Plain,
    // further down, writes a date as its bare serial number.
    TssValueManager::ValueToTextByMode(*pct, settings, flEN, TssTextMode::Display, text);
    EXPECT_EQ(text, QStringLiteral("25%"));
    TssValueManager::ValueToTextByMode(*pct, settings, flEN, TssTextMode::List, text);
    EXPECT_EQ(text, QStringLiteral("0.25"));
    // Serial 43831 is 1 January 2020, counted from day 0 at 30 December 1899.
    TssValuePtr date = NumberOf(43831, TssNumberKind::Date);
    TssValueManager::ValueToTextByMode(*date, settings, flEN, TssTextMode::Display, text);
    EXPECT_EQ(text, QStringLiteral("1/1/2020"));
    TssValueManager::ValueToTextByMode(*date, settings, flEN, TssTextMode::Plain, text);
    EXPECT_EQ(text, QStringLiteral("43831"));
    TssValuePtr b(TssValue::CreateBoolean(true));
    TssValueManager::ValueToTextByMode(*b, settings, flFR, TssTextMode::Plain, text);
    EXPECT_EQ(text, QStringLiteral("VRAI"));
    // A reference has no text here, and the call says so through its return value, which callers
    // must therefore look at.
    TssValuePtr ref(TssValue::CreateCellReference(nullptr, ssPoint(1, 1)));
    EXPECT_FALSE(TssValueManager::ValueToTextByMode(*ref, settings, flEN, TssTextMode::Plain, text));
}

TEST_F(ValueManagerTest, ConversionsAndTheNumericMark)
{
    double x = 0;
    TssValuePtr s(TssValue::CreateString(QStringLiteral("abc")));
    // The try leaves its outcome on the string as a side effect: NotNumeric here, Numeric for the
    // 42 below.
    EXPECT_FALSE(vm.TryValueToNumber(*s, x));
    EXPECT_EQ(s->GetNumericTextState(), TssNumericTextState::NotNumeric);
    TssValuePtr n(TssValue::CreateString(QStringLiteral("42")));
    EXPECT_TRUE(vm.TryValueToNumber(*n, x));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(n->GetNumericTextState(), TssNumericTextState::Numeric);

    int32_t i = 0;
    EXPECT_TRUE(vm.TryValueToInteger(*NumberOf(-2.5), i));
    // The conversion goes down to -3, where a plain cast would cut -2.5 to -2.
    EXPECT_EQ(i, -3);
    // 3e9 is above 2147483647, the largest int32_t, and is refused instead of wrapping.
    EXPECT_FALSE(vm.TryValueToInteger(*NumberOf(3e9), i));

    bool b = false;
    EXPECT_TRUE(vm.TryValueToBoolean(*NumberOf(2), b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(vm.TryValueToBoolean(*s, b));
    TssValuePtr err(TssValue::CreateError(errNA));
    EXPECT_FALSE(vm.TryValueToBoolean(*err, b));

    // In this form a text that is no number turns into an empty value, not into an error.
    EXPECT_TRUE(vm.ValueToNumberValue(*s)->IsEmpty());
    EXPECT_EQ(vm.ValueToNumberValue(*n)->AsNumber(), 42);
    const auto date = vm.TryValueToDateTime(*s);
    EXPECT_FALSE(date.Ok);
    EXPECT_EQ(date.Value->GetErrorCode(), errValue);
    const auto fromErr = vm.TryValueToDateTime(*err);
    EXPECT_FALSE(fromErr.Ok);
    // The error given back is #VALUE! although the input was #N/A: the input's own code is not
    // passed on.
    EXPECT_EQ(fromErr.Value->GetErrorCode(), errValue);
    const auto fromNumber = vm.TryValueToDateTime(*NumberOf(2.5));
    EXPECT_TRUE(fromNumber.Ok);
    // A plain number is accepted as a date, and the value handed back carries the kind DateTime in
    // place of Number.
    EXPECT_EQ(fromNumber.Value->NumberKind(), TssNumberKind::DateTime);
}

// A row names its operation by member pointer and its operands by functions that make them, so the
// table owns no values and the loop gets fresh ones. In error rows x and kind are not looked at
// and stand as 0 and {}.
struct ArithCase {
    const char* name;
    void (TssValueManager::*op)(const TssValue&, const TssValue&, TssValue&) const;
    TssValuePtr (*a)();
    TssValuePtr (*b)();
    bool isError;
    uint8_t error;
    double x;
    TssNumberKind kind;
};

// The makers take no arguments so that they fit the plain function pointers in the case tables.
TssValuePtr Zero() { return NumberOf(0); }
TssValuePtr One() { return NumberOf(1); }
TssValuePtr MinusOne() { return NumberOf(-1); }
TssValuePtr Two() { return NumberOf(2); }
TssValuePtr MinusEight() { return NumberOf(-8); }
TssValuePtr Third() { return NumberOf(1.0 / 3); }
TssValuePtr ADate() { return NumberOf(40000, TssNumberKind::Date); }
TssValuePtr TenPct() { return NumberOf(0.1, TssNumberKind::Percent); }
TssValuePtr TextA() { return TssValue::CreateString(QStringLiteral("a")); }
TssValuePtr NA() { return TssValue::CreateError(errNA); }
// The largest double is about 1.8e308, so this value is still a number, but adding it to itself or
// squaring it overflows.
TssValuePtr Huge() { return NumberOf(1e308); }
TssValuePtr Text5() { return TssValue::CreateString(QStringLiteral("5")); }
TssValuePtr Empty() { return TssValue::Create(); }
TssValuePtr True() { return TssValue::CreateBoolean(true); }
TssValuePtr MinusPct() { return NumberOf(-0.25, TssNumberKind::Percent); }
TssValuePtr MinusHuge() { return NumberOf(-1e308); }
// Its kind is None where that of One is Number; next to a date both give a date.
TssValuePtr KindlessOne() { return NumberOf(1, TssNumberKind::None); }

// An error with its code, or a number with its value and kind.
template <class Case>
void ExpectArithmeticResult(const Case& c, const TssValue& result)
{
    if (c.isError) {
        // A failed ASSERT leaves this function alone, so the caller's loop goes on with the next
        // case; the name in the message tells which one failed.
        ASSERT_TRUE(result.IsError()) << c.name;
        EXPECT_EQ(result.GetErrorCode(), c.error) << c.name;
        return;
    }
    ASSERT_TRUE(result.IsNumber()) << c.name;
    // Decimals such as 0.1 have no exact binary form, so 0.1 * 0.1 is not exactly 0.01 and needs
    // the tolerance.
    EXPECT_NEAR(result.AsNumber(), c.x, 1e-9) << c.name;
    EXPECT_EQ(result.NumberKind(), c.kind) << c.name;
}

TEST_F(ValueManagerTest, ArithmeticErrorsAndNumberKinds)
{
    // The result kind depends on both operands and on the operation. A date plus a plain 1 stays a
    // date, 40000 + 1 = 40001, but a date and a percentage share no kind and give Number, and so
    // does date minus date, which is a count of days. Percent times percent stays Percent. Zero to
    // the power 0 is #NUM!, while a negative power of zero is #DIV/0! because it divides by zero.
    // The power of -8 fails because the double 1/3 is not a whole exponent.
    const ArithCase cases[] = {
        {"0^0", &TssValueManager::Power, Zero, Zero, true, errNum, 0, {}},
        {"0^-1", &TssValueManager::Power, Zero, MinusOne, true, errDiv0, 0, {}},
        {"(-8)^(1/3)", &TssValueManager::Power, MinusEight, Third, true, errNum, 0, {}},
        {"1/0", &TssValueManager::Divide, One, Zero, true, errDiv0, 0, {}},
        {"a+1", &TssValueManager::Add, TextA, One, true, errValue, 0, {}},
        {"1+#N/A", &TssValueManager::Add, One, NA, true, errNA, 0, {}},
        {"#N/A+a", &TssValueManager::Add, NA, TextA, true, errNA, 0, {}},
        {"overflow", &TssValueManager::Multiply, Huge, Huge, true, errNum, 0, {}},
        {"date+1", &TssValueManager::Add, ADate, One, false, 0, 40001, TssNumberKind::Date},
        {"date+10%", &TssValueManager::Add, ADate, TenPct, false, 0, 40000.1, TssNumberKind::Number},
        {"10%*10%", &TssValueManager::Multiply, TenPct, TenPct, false, 0, 0.01, TssNumberKind::Percent},
        {"date/2", &TssValueManager::Divide, ADate, Two, false, 0, 20000, TssNumberKind::Number},
        {"2^-1", &TssValueManager::Power, Two, MinusOne, false, 0, 0.5, TssNumberKind::Number},
        // Text that is no number against an error: the sum, difference and
        // product say #VALUE!, the quotient and power pass the error on.
        {"a-#N/A", &TssValueManager::Subtract, TextA, NA, true, errValue, 0, {}},
        {"a*#N/A", &TssValueManager::Multiply, TextA, NA, true, errValue, 0, {}},
        {"a/#N/A", &TssValueManager::Divide, TextA, NA, true, errNA, 0, {}},
        {"a^#N/A", &TssValueManager::Power, TextA, NA, true, errNA, 0, {}},
        {"1/#N/A", &TssValueManager::Divide, One, NA, true, errNA, 0, {}},
        {"#N/A^a", &TssValueManager::Power, NA, TextA, true, errNA, 0, {}},
        {"1/a", &TssValueManager::Divide, One, TextA, true, errValue, 0, {}},
        {"1*a", &TssValueManager::Multiply, One, TextA, true, errValue, 0, {}},
        // Empty, booleans and numeric text read as numbers; only the first
        // two pass the left operand's kind on.
        {"empty+date", &TssValueManager::Add, Empty, ADate, false, 0, 40000, TssNumberKind::Date},
        {"TRUE+date", &TssValueManager::Add, True, ADate, false, 0, 40001, TssNumberKind::Date},
        {"\"5\"+date", &TssValueManager::Add, Text5, ADate, false, 0, 40005, TssNumberKind::Number},
        {"\"5\"-1", &TssValueManager::Subtract, Text5, One, false, 0, 4, TssNumberKind::Number},
        {"empty*empty", &TssValueManager::Multiply, Empty, Empty, false, 0, 0, TssNumberKind::None},
        {"\"5\"^2", &TssValueManager::Power, Text5, Two, false, 0, 25, TssNumberKind::Number},
        {"empty/10%", &TssValueManager::Divide, Empty, TenPct, false, 0, 0, TssNumberKind::Percent},
        // Two numbers: the kinds combine, a sum out of range is #NUM!.
        {"10%+10%", &TssValueManager::Add, TenPct, TenPct, false, 0, 0.2, TssNumberKind::Percent},
        {"date-date", &TssValueManager::Subtract, ADate, ADate, false, 0, 0, TssNumberKind::Number},
        {"10%-date", &TssValueManager::Subtract, TenPct, ADate, false, 0, -39999.9, TssNumberKind::Number},
        {"huge+huge", &TssValueManager::Add, Huge, Huge, true, errNum, 0, {}},
        {"-huge-huge", &TssValueManager::Subtract, MinusHuge, Huge, true, errNum, 0, {}},
        {"1+date", &TssValueManager::Add, One, ADate, false, 0, 40001, TssNumberKind::Date},
        {"none+date", &TssValueManager::Add, KindlessOne, ADate, false, 0, 40001, TssNumberKind::Date},
        {"none-none", &TssValueManager::Subtract, KindlessOne, KindlessOne, false, 0, 0, TssNumberKind::None},
    };
    for (const ArithCase& c : cases) {
        TssValuePtr a = c.a();
        TssValuePtr b = c.b();
        // A new result for each case keeps a kind or an error of the case before from showing
        // through.
        TssValue result;
        (vm.*c.op)(*a, *b, result);
        ExpectArithmeticResult(c, result);
    }
}

// The member names match those of ArithCase because ExpectArithmeticResult is a template that
// reads name, isError, error, x and kind from either struct.
struct UnaryCase {
    const char* name;
    void (TssValueManager::*op)(const TssValue&, TssValue&) const;
    TssValuePtr (*a)();
    bool isError;
    uint8_t error;
    double x;
    TssNumberKind kind;
};

TEST_F(ValueManagerTest, UnaryOperatorsShareTheErrorAndKindRules)
{
    // Negate and Abs keep the operand's kind, so -25% becomes 25% and a negated date is still a
    // date. Square drops it: 40000 * 40000 is 1.6e9 with the kind Number. Errors pass through with
    // their own code, and a text that is no number gives #VALUE!.
    const UnaryCase cases[] = {
        {"-#N/A", &TssValueManager::Negate, NA, true, errNA, 0, {}},
        {"-a", &TssValueManager::Negate, TextA, true, errValue, 0, {}},
        {"-date", &TssValueManager::Negate, ADate, false, 0, -40000, TssNumberKind::Date},
        {"-\"5\"", &TssValueManager::Negate, Text5, false, 0, -5, TssNumberKind::Number},
        {"-empty", &TssValueManager::Negate, Empty, false, 0, 0, TssNumberKind::None},
        {"abs(-25%)", &TssValueManager::Abs, MinusPct, false, 0, 0.25, TssNumberKind::Percent},
        {"abs(a)", &TssValueManager::Abs, TextA, true, errValue, 0, {}},
        {"date^2", &TssValueManager::Square, ADate, false, 0, 1.6e9, TssNumberKind::Number},
        {"huge^2", &TssValueManager::Square, Huge, true, errNum, 0, {}},
        {"sqrt(-1)", &TssValueManager::Sqrt, MinusOne, true, errNum, 0, {}},
        {"sqrt(#N/A)", &TssValueManager::Sqrt, NA, true, errNA, 0, {}},
        {"sqrt(TRUE)", &TssValueManager::Sqrt, True, false, 0, 1, TssNumberKind::Number},
    };
    for (const UnaryCase& c : cases) {
        TssValuePtr a = c.a();
        TssValue result;
        (vm.*c.op)(*a, result);
        ExpectArithmeticResult(c, result);
    }
    // An operand that is its own result counts as a number for its kind.
    TssValuePtr text = Text5();
    // With a separate result the row for -"5" above expects the kind Number. Written into the
    // operand itself the value is the same -5, but the kind is None.
    vm.Negate(*text, *text);
    EXPECT_EQ(text->AsNumber(), -5);
    EXPECT_EQ(text->NumberKind(), TssNumberKind::None);
}

TEST_F(ValueManagerTest, ResultMayBeAnOperand)
{
    TssValuePtr a = NumberOf(3);
    TssValuePtr b = NumberOf(4);
    // Both operands must be read before the result is written, since the product 3 * 4 = 12
    // replaces the 3.
    vm.Multiply(*a, *b, *a);
    EXPECT_EQ(a->AsNumber(), 12);
    vm.Negate(*a, *a);
    EXPECT_EQ(a->AsNumber(), -12);
    // The root of -12 turns the operand itself from a number into an error.
    vm.Sqrt(*a, *a);
    EXPECT_EQ(a->GetErrorCode(), errNum);
    // A sum into its left operand keeps the combined kind.
    TssValuePtr date = ADate();
    TssValuePtr pct = TenPct();
    vm.Add(*date, *pct, *date);
    EXPECT_NEAR(date->AsNumber(), 40000.1, 1e-9);
    EXPECT_EQ(date->NumberKind(), TssNumberKind::Number);
    TssValuePtr one = KindlessOne();
    TssValuePtr other = ADate();
    // Here the right operand is overwritten: 1 - 40000 = -39999. The Date kind comes from the very
    // value being replaced, so it must be read first.
    vm.Subtract(*one, *other, *other);
    EXPECT_EQ(other->AsNumber(), -39999);
    EXPECT_EQ(other->NumberKind(), TssNumberKind::Date);
}

// Adds a sheet to the workbook of the base fixture. SetUp runs after the members are constructed,
// so the workbook exists by then and each test starts with empty cells.
class AggregateTest : public ValueManagerTest {
protected:
    void SetUp() override { sheet = wb.AddSheet(QStringLiteral("S")); }
    // Columns come before rows and both count from 1, so Put(2, 3, ...) fills B3. The value is
    // moved into the cell store and the caller's pointer must not be used afterwards.
    void Put(int col, int row, TssValuePtr v) { sheet->Cells().Values().SetValue(col, row, std::move(v)); }
    void AddRange(TssValueList& args, int l, int t, int r, int b)
    {
        TssRect rect;
        rect.TopLeft = ssPoint(l, t);
        rect.BottomRight = ssPoint(r, b);
        // The argument holds the rectangle and not the cell values, so a later aggregate over the
        // same list sees cells changed in between.
        args.Add(TssValue::CreateRangeReference(sheet, rect));
    }
    TssSheet* sheet = nullptr;
};

TEST_F(AggregateTest, MaxOverTextsAndEmptiesIsZero)
{
    Put(1, 1, TssValue::CreateString(QStringLiteral("x")));
    TssValueList args;
    AddRange(args, 1, 1, 1, 3);
    TssValuePtr max(vm.MaxValue(args));
    // A1 is text and the two cells below it are empty, so there is no number at all. The maximum
    // is then the number 0, not an error or an empty value.
    ASSERT_TRUE(max->IsNumber());
    EXPECT_EQ(max->AsNumber(), 0);
}

TEST_F(AggregateTest, CountPassesOnlyCircle)
{
    Put(1, 1, TssValue::CreateNumber(1));
    Put(1, 2, TssValue::CreateError(errNA));
    TssValueList args;
    AddRange(args, 1, 1, 1, 3);
    TssValuePtr count(vm.CountNumbers(args));
    // The #N/A is skipped like a cell without a number, which leaves the 1 as the whole count.
    EXPECT_EQ(count->AsNumber(), 1);
    // A circular reference error is not skipped: it becomes the result in place of a count. The
    // same argument list is used again and sees the new cell.
    Put(1, 3, TssValue::CreateError(errCircle));
    TssValuePtr circle(vm.CountNumbers(args));
    EXPECT_EQ(circle->GetErrorCode(), errCircle);
}

TEST_F(AggregateTest, SumsWalkRangesColumnByColumn)
{
    // The cells are A1 = 1, B1 = 2, A2 = TRUE and B2 = the text 5; a plain 10 follows the range as
    // second argument.
    Put(1, 1, TssValue::CreateNumber(1));
    Put(2, 1, TssValue::CreateNumber(2));
    Put(1, 2, TssValue::CreateBoolean(true));
    Put(2, 2, TssValue::CreateString(QStringLiteral("5")));
    TssValueList args;
    AddRange(args, 1, 1, 2, 2);
    args.Add(TssValue::CreateNumber(10));
    // SumValues leaves out the boolean and the text of the range: 1 + 2 + 10 = 13. SumAllValues
    // takes TRUE as 1 and the text as nothing, which gives 14. The squares are 1 + 4 + 100 = 105.
    EXPECT_EQ(vm.SumValues(args)->AsNumber(), 13);
    EXPECT_EQ(vm.SumAllValues(args)->AsNumber(), 14);
    EXPECT_EQ(vm.SumSquares(args)->AsNumber(), 105);
    // Text and boolean count as well here, so four cells and the 10 make 5, while the average
    // below divides by the three numbers alone.
    EXPECT_EQ(vm.CountNonEmpty(args)->AsNumber(), 5);
    EXPECT_NEAR(vm.AverageValues(args)->AsNumber(), 13.0 / 3, 1e-12);
    EXPECT_EQ(vm.MinValue(args)->AsNumber(), 1);
    // B3 is the last cell of the wider range, so its error must replace a sum that already has
    // numbers in it.
    Put(2, 3, TssValue::CreateError(errDiv0));
    TssValueList withError;
    AddRange(withError, 1, 1, 2, 3);
    EXPECT_EQ(vm.SumValues(withError)->GetErrorCode(), errDiv0);
    TssValueList none;
    args.Add(TssValue::CreateString(QStringLiteral("x")));
    // Without arguments there is nothing to divide by, hence #DIV/0!. SubtotalMax gives an empty
    // value in that case, unlike MaxValue, which gives 0 for a range without numbers.
    EXPECT_EQ(vm.AverageValues(none)->GetErrorCode(), errDiv0);
    EXPECT_TRUE(vm.SubtotalMax(none)->IsEmpty());
}

TEST_F(AggregateTest, SumOfDatesKeepsTheDateKind)
{
    Put(1, 1, NumberOf(40000, TssNumberKind::Date));
    Put(1, 2, TssValue::CreateNumber(1));
    TssValueList args;
    AddRange(args, 1, 1, 1, 2);
    TssValuePtr sum(vm.SumValues(args));
    EXPECT_EQ(sum->AsNumber(), 40001);
    // The kinds combine as in a single addition: a date and a plain number add up to a date.
    EXPECT_EQ(sum->NumberKind(), TssNumberKind::Date);
}

TEST_F(AggregateTest, ValueArraysAreCachedOnlyForSharedRanges)
{
    Put(1, 1, TssValue::CreateNumber(7));
    Put(2, 2, TssValue::CreateNumber(9));
    TssRect rect;
    rect.TopLeft = ssPoint(1, 1);
    rect.BottomRight = ssPoint(2, 2);
    TssValuePtr ref(TssValue::CreateRangeReference(sheet, rect));
    {
        // The braces end the lease before the cache is counted below.
        const TssValueArrayLease array = vm.GetValueArray(*ref);
        ASSERT_EQ(array->Count(), 4);
        // Empty cells have items too, so the count is 2 * 2 = 4 however few are filled. Item 0 is
        // A1, item 3 is B2, and index 4 is past the end and throws.
        EXPECT_EQ(array->GetValue(0)->AsNumber(), 7);
        EXPECT_TRUE(array->GetValue(1)->IsEmpty());
        EXPECT_EQ(array->GetValue(3)->AsNumber(), 9);
        EXPECT_THROW(array->GetValue(4), Exception);
        EXPECT_FALSE(array->Cached);
    }
    // The range was asked for just once and its array was not marked as cached, so nothing may
    // remain after the lease.
    EXPECT_EQ(vm.ValueArrayCacheCount(), 0);
    TssValuePtr notRef = NumberOf(1);
    // The argument must be a reference; a plain number breaks that precondition and asserts
    // instead of giving an array of one.
    EXPECT_THROW(vm.GetValueArray(*notRef), EAssertionFailed);
}

} // namespace
