#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TFormatSettings UsSettings()
{
    TFormatSettings s;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'/';
    s.ShortDateFormat = QStringLiteral("M/d/yyyy");
    s.LongTimeFormat = QStringLiteral("hh:mm:ss");
    return s;
}

using ValuePtr = std::unique_ptr<TssValue>;

ValuePtr Num(double x, TssNumberKind kind = TssNumberKind::Number)
{
    ValuePtr v(TssValue::CreateNumber(x));
    v->SetNumberKind(kind);
    return v;
}

class ValueManagerTest : public ::testing::Test {
protected:
    ValuePtr Parse(const QString& text) { return ValuePtr(vm.ParseTextWithSettings(text, settings, false, flEN)); }

    TssWorkbook wb{flEN};
    TssValueManager vm{&wb};
    TFormatSettings settings = UsSettings();
};

TEST_F(ValueManagerTest, NumberReaderFollowsSeparatorRules)
{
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
        if (c.ok) {
            EXPECT_DOUBLE_EQ(x, c.x) << c.text;
        }
    }
}

TEST_F(ValueManagerTest, ParseTextGivesKindsInOrder)
{
    ValuePtr v = Parse(QStringLiteral("5%"));
    EXPECT_TRUE(v->IsNumber());
    EXPECT_DOUBLE_EQ(v->AsNumber(), 0.05);
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Percent);

    v = Parse(QStringLiteral("12,34"));
    EXPECT_TRUE(v->IsString());

    v = Parse(QStringLiteral("'123"));
    EXPECT_TRUE(v->IsString());
    EXPECT_EQ(v->GetText(), QStringLiteral("123"));
    EXPECT_TRUE(v->QuotePrefix());

    v = Parse(QStringLiteral("true"));
    EXPECT_TRUE(v->IsBoolean());
    EXPECT_EQ(v->GetBoolean(), 1);

    v = Parse(QStringLiteral("#N/A"));
    EXPECT_TRUE(v->IsNA());

    v = ValuePtr(vm.ParseTextWithSettings(QStringLiteral("123"), settings, true, flEN));
    EXPECT_TRUE(v->IsString());

    v = Parse(QString());
    EXPECT_TRUE(v->IsString());
    EXPECT_TRUE(v->GetText().isEmpty());

    v = ValuePtr(vm.ParseTextWithSettings(QStringLiteral("VRAI"), settings, false, flFR));
    EXPECT_TRUE(v->IsBoolean());
}

TEST_F(ValueManagerTest, DatesAndTimesGetTheirKinds)
{
    ValuePtr v = Parse(QStringLiteral("12:30"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Time);
    EXPECT_DOUBLE_EQ(v->AsNumber(), 12.5 / 24);

    v = Parse(QStringLiteral("1/2/2020"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::Date);

    v = Parse(QStringLiteral("1/2/2020 06:00"));
    ASSERT_TRUE(v->IsNumber());
    EXPECT_EQ(v->NumberKind(), TssNumberKind::DateTime);
}

TEST_F(ValueManagerTest, ValueToTextByMode)
{
    QString text;
    ValuePtr pct = Num(0.25, TssNumberKind::Percent);
    TssValueManager::ValueToTextByMode(*pct, settings, flEN, TssTextMode::Display, text);
    EXPECT_EQ(text, QStringLiteral("25%"));
    TssValueManager::ValueToTextByMode(*pct, settings, flEN, TssTextMode::List, text);
    EXPECT_EQ(text, QStringLiteral("0.25"));
    ValuePtr date = Num(43831, TssNumberKind::Date);
    TssValueManager::ValueToTextByMode(*date, settings, flEN, TssTextMode::Display, text);
    EXPECT_EQ(text, QStringLiteral("1/1/2020"));
    TssValueManager::ValueToTextByMode(*date, settings, flEN, TssTextMode::Plain, text);
    EXPECT_EQ(text, QStringLiteral("43831"));
    ValuePtr b(TssValue::CreateBoolean(true));
    TssValueManager::ValueToTextByMode(*b, settings, flFR, TssTextMode::Plain, text);
    EXPECT_EQ(text, QStringLiteral("VRAI"));
    ValuePtr ref(TssValue::CreateCellReference(nullptr, ssPoint(1, 1)));
    EXPECT_FALSE(TssValueManager::ValueToTextByMode(*ref, settings, flEN, TssTextMode::Plain, text));
}

TEST_F(ValueManagerTest, ConversionsAndTheNumericMark)
{
    double x = 0;
    ValuePtr s(TssValue::CreateString(QStringLiteral("abc")));
    EXPECT_FALSE(vm.TryValueToNumber(*s, x));
    EXPECT_EQ(s->GetNumericTextState(), TssNumericTextState::NotNumeric);
    ValuePtr n(TssValue::CreateString(QStringLiteral("42")));
    EXPECT_TRUE(vm.TryValueToNumber(*n, x));
    EXPECT_EQ(x, 42);
    EXPECT_EQ(n->GetNumericTextState(), TssNumericTextState::Numeric);

    int32_t i = 0;
    EXPECT_TRUE(vm.TryValueToInteger(*Num(-2.5), i));
    EXPECT_EQ(i, -3);
    EXPECT_FALSE(vm.TryValueToInteger(*Num(3e9), i));

    bool b = false;
    EXPECT_TRUE(vm.TryValueToBoolean(*Num(2), b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(vm.TryValueToBoolean(*s, b));
    ValuePtr err(TssValue::CreateError(errNA));
    EXPECT_FALSE(vm.TryValueToBoolean(*err, b));

    EXPECT_TRUE(ValuePtr(vm.ValueToNumberValue(*s))->IsEmpty());
    EXPECT_EQ(ValuePtr(vm.ValueToNumberValue(*n))->AsNumber(), 42);
    bool ok = false;
    ValuePtr date(vm.TryValueToDateTime(*s, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(date->GetErrorCode(), errValue);
    ValuePtr fromErr(vm.TryValueToDateTime(*err, ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(fromErr->GetErrorCode(), errValue);
    ValuePtr fromNumber(vm.TryValueToDateTime(*Num(2.5), ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromNumber->NumberKind(), TssNumberKind::DateTime);
}

struct ArithCase {
    const char* name;
    void (TssValueManager::*op)(const TssValue&, const TssValue&, TssValue&) const;
    ValuePtr (*a)();
    ValuePtr (*b)();
    bool isError;
    uint8_t error;
    double x;
    TssNumberKind kind;
};

ValuePtr Zero() { return Num(0); }
ValuePtr One() { return Num(1); }
ValuePtr MinusOne() { return Num(-1); }
ValuePtr Two() { return Num(2); }
ValuePtr MinusEight() { return Num(-8); }
ValuePtr Third() { return Num(1.0 / 3); }
ValuePtr ADate() { return Num(40000, TssNumberKind::Date); }
ValuePtr TenPct() { return Num(0.1, TssNumberKind::Percent); }
ValuePtr TextA() { return ValuePtr(TssValue::CreateString(QStringLiteral("a"))); }
ValuePtr NA() { return ValuePtr(TssValue::CreateError(errNA)); }
ValuePtr Huge() { return Num(1e308); }

TEST_F(ValueManagerTest, ArithmeticErrorsAndNumberKinds)
{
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
    };
    for (const ArithCase& c : cases) {
        ValuePtr a = c.a();
        ValuePtr b = c.b();
        TssValue result;
        (vm.*c.op)(*a, *b, result);
        if (c.isError) {
            ASSERT_TRUE(result.IsError()) << c.name;
            EXPECT_EQ(result.GetErrorCode(), c.error) << c.name;
        } else {
            ASSERT_TRUE(result.IsNumber()) << c.name;
            EXPECT_NEAR(result.AsNumber(), c.x, 1e-9) << c.name;
            EXPECT_EQ(result.NumberKind(), c.kind) << c.name;
        }
    }
}

TEST_F(ValueManagerTest, ResultMayBeAnOperand)
{
    ValuePtr a = Num(3);
    ValuePtr b = Num(4);
    vm.Multiply(*a, *b, *a);
    EXPECT_EQ(a->AsNumber(), 12);
    vm.Negate(*a, *a);
    EXPECT_EQ(a->AsNumber(), -12);
    vm.Sqrt(*a, *a);
    EXPECT_EQ(a->GetErrorCode(), errNum);
}

class AggregateTest : public ValueManagerTest {
protected:
    void SetUp() override { sheet = wb.AddSheet(QStringLiteral("S")); }
    void Put(int col, int row, TssValue* v) { sheet->Cells().Values().SetValue(col, row, v); }
    void AddRange(TssValueList& args, int l, int t, int r, int b)
    {
        TssRect rect;
        rect.TopLeft = ssPoint(l, t);
        rect.BottomRight = ssPoint(r, b);
        args.Add(TssValue::CreateRangeReference(sheet, rect));
    }
    TssSheet* sheet = nullptr;
};

TEST_F(AggregateTest, MaxOverTextsAndEmptiesIsZero)
{
    Put(1, 1, TssValue::CreateString(QStringLiteral("x")));
    TssValueList args;
    AddRange(args, 1, 1, 1, 3);
    ValuePtr max(vm.MaxValue(args));
    ASSERT_TRUE(max->IsNumber());
    EXPECT_EQ(max->AsNumber(), 0);
}

TEST_F(AggregateTest, CountPassesOnlyCircle)
{
    Put(1, 1, TssValue::CreateNumber(1));
    Put(1, 2, TssValue::CreateError(errNA));
    TssValueList args;
    AddRange(args, 1, 1, 1, 3);
    ValuePtr count(vm.CountNumbers(args));
    EXPECT_EQ(count->AsNumber(), 1);
    Put(1, 3, TssValue::CreateError(errCircle));
    ValuePtr circle(vm.CountNumbers(args));
    EXPECT_EQ(circle->GetErrorCode(), errCircle);
}

TEST_F(AggregateTest, SumsWalkRangesColumnByColumn)
{
    Put(1, 1, TssValue::CreateNumber(1));
    Put(2, 1, TssValue::CreateNumber(2));
    Put(1, 2, TssValue::CreateBoolean(true));
    Put(2, 2, TssValue::CreateString(QStringLiteral("5")));
    TssValueList args;
    AddRange(args, 1, 1, 2, 2);
    args.Add(TssValue::CreateNumber(10));
    EXPECT_EQ(ValuePtr(vm.SumValues(args))->AsNumber(), 13);
    EXPECT_EQ(ValuePtr(vm.SumAllValues(args))->AsNumber(), 14);
    EXPECT_EQ(ValuePtr(vm.SumSquares(args))->AsNumber(), 105);
    EXPECT_EQ(ValuePtr(vm.CountNonEmpty(args))->AsNumber(), 5);
    EXPECT_NEAR(ValuePtr(vm.AverageValues(args))->AsNumber(), 13.0 / 3, 1e-12);
    EXPECT_EQ(ValuePtr(vm.MinValue(args))->AsNumber(), 1);
    Put(2, 3, TssValue::CreateError(errDiv0));
    TssValueList withError;
    AddRange(withError, 1, 1, 2, 3);
    EXPECT_EQ(ValuePtr(vm.SumValues(withError))->GetErrorCode(), errDiv0);
    TssValueList none;
    args.Add(TssValue::CreateString(QStringLiteral("x")));
    EXPECT_EQ(ValuePtr(vm.AverageValues(none))->GetErrorCode(), errDiv0);
    EXPECT_TRUE(ValuePtr(vm.SubtotalMax(none))->IsEmpty());
}

TEST_F(AggregateTest, SumOfDatesKeepsTheDateKind)
{
    Put(1, 1, Num(40000, TssNumberKind::Date).release());
    Put(1, 2, TssValue::CreateNumber(1));
    TssValueList args;
    AddRange(args, 1, 1, 1, 2);
    ValuePtr sum(vm.SumValues(args));
    EXPECT_EQ(sum->AsNumber(), 40001);
    EXPECT_EQ(sum->NumberKind(), TssNumberKind::Date);
}

TEST_F(AggregateTest, ValueArraysAreCachedOnlyForSharedRanges)
{
    Put(1, 1, TssValue::CreateNumber(7));
    Put(2, 2, TssValue::CreateNumber(9));
    TssRect rect;
    rect.TopLeft = ssPoint(1, 1);
    rect.BottomRight = ssPoint(2, 2);
    ValuePtr ref(TssValue::CreateRangeReference(sheet, rect));
    TssValueArray* array = vm.GetValueArray(*ref);
    ASSERT_EQ(array->Count(), 4);
    EXPECT_EQ(array->GetValue(0)->AsNumber(), 7);
    EXPECT_TRUE(array->GetValue(1)->IsEmpty());
    EXPECT_EQ(array->GetValue(3)->AsNumber(), 9);
    EXPECT_THROW(array->GetValue(4), Exception);
    EXPECT_FALSE(array->Cached);
    vm.ReleaseValueArray(array);
    EXPECT_EQ(vm.ValueArrayCacheCount(), 0);
    ValuePtr notRef = Num(1);
    EXPECT_THROW(vm.GetValueArray(*notRef), EAssertionFailed);
}

} // namespace
