// What the text case table cannot show: formulas typed into cells (nested
// calls, control characters, texts built past the length cap, a doubling
// chain of "&"), hostile input that must end in an error value in bounded
// time, and the workbook's settings and language (decimal comma, French
// names).

#include "common/text/Collation.h"
#include "common/text/LocaleInfo.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <variant>

namespace {

// A number, a text or an error name.
using TExpected = std::variant<double, QString, uint8_t>;

class TextFormulaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InstallCalculationEngine();
        FreeFunctionRepository();
        RegisterFunctionFamilies();
        // Upper and lower case follow the locale.
        SetUserLocale(QLocale(QStringLiteral("en_US")));
    }
    static void TearDownTestSuite() { FreeFunctionRepository(); }

    void SetUp() override
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = wb.AddSheet(QStringLiteral("Sheet1"));
    }
    void TearDown() override { wb.SetDependencyManager(nullptr); }

    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    // The value of a formula typed into a free cell.
    const TssValue& Eval(const QString& formula)
    {
        ++m_row;
        Input(20, m_row, formula);
        return *sheet->GetCalculatedValue(20, m_row);
    }

    static void ExpectValue(const TssValue& v, const TExpected& expected, const QString& what)
    {
        const std::string at = what.toStdString();
        if (const double* x = std::get_if<double>(&expected)) {
            ASSERT_TRUE(v.IsNumber()) << at;
            EXPECT_EQ(v.AsNumber(), *x) << at;
        } else if (const QString* text = std::get_if<QString>(&expected)) {
            ASSERT_TRUE(v.IsString()) << at;
            EXPECT_EQ(v.GetText(), *text) << at;
        } else {
            ASSERT_TRUE(v.IsError()) << at;
            EXPECT_EQ(v.GetErrorCode(), std::get<uint8_t>(expected)) << at;
        }
    }

    void ExpectFormulas(const std::vector<std::pair<QString, TExpected>>& cases)
    {
        for (const auto& c : cases) ExpectValue(Eval(c.first), c.second, c.first);
    }

    TssWorkbook wb{flEN};
    TssSheet* sheet = nullptr;

private:
    int m_row = 0;
};

TEST_F(TextFormulaTest, CharAndCodeGoThroughWindows1252)
{
    for (int code = 1; code <= 255; ++code) {
        const QString formula = QStringLiteral("=CHAR(%1)").arg(code);
        const TssValue& ch = Eval(formula);
        if (code < 32 && code != 9 && code != 10 && code != 13) {
            ExpectValue(ch, errValue, formula);
            continue;
        }
        ASSERT_TRUE(ch.IsString()) << code;
        ASSERT_EQ(ch.GetText().size(), 1) << code;
        const char16_t unit = ch.GetText()[0].unicode();
        // Bytes 0x80..0x9F: the code page's letters and signs, and its five
        // undefined bytes as the C1 controls of the same number.
        if (code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D || code < 0x80 || code > 0x9F)
            EXPECT_EQ(unit, char16_t(code)) << code;
        else
            EXPECT_GT(unit, 0xFF) << code;
        ExpectValue(Eval(QStringLiteral("=CODE(CHAR(%1))").arg(code)), double(code), formula);
    }
    ExpectFormulas({{QStringLiteral("=CHAR(128)"), QStringLiteral("€")},
                    {QStringLiteral("=CHAR(10)"), QStringLiteral("\n")},
                    {QStringLiteral("=CODE(\"Ω\")"), 63.0},
                    {QStringLiteral("=CODE(\"😀\")"), 63.0}});
}

TEST_F(TextFormulaTest, ControlCharactersAndBlanks)
{
    ExpectFormulas({
        {QStringLiteral("=CLEAN(\"a\"&CHAR(9)&\"b\"&CHAR(10)&CHAR(13))"), QStringLiteral("ab")},
        {QStringLiteral("=CLEAN(CHAR(32)&CHAR(127)&CHAR(129))"), QStringLiteral(" \x7F\u0081")},
        {QStringLiteral("=TRIM(CHAR(9)&\"  a \"&CHAR(10)&\"  b\"&CHAR(13))"), QStringLiteral("a \n b")},
        {QStringLiteral("=TRIM(\"   \")"), QString()},
        {QStringLiteral("=UPPER(\"straße\")"), QStringLiteral("STRASSE")},
        {QStringLiteral("=LOWER(\"ÀÉÎ\")"), QStringLiteral("àéî")},
    });
}

// Every text a function or "&" builds is capped at 32,767 units.
TEST_F(TextFormulaTest, BuiltTextsStopAtTheLengthCap)
{
    ExpectFormulas({
        {QStringLiteral("=LEN(REPT(\"ab\",16383))"), 32766.0},
        {QStringLiteral("=REPT(\"ab\",16384)"), errValue},
        {QStringLiteral("=LEN(REPT(\"a\",32767))"), 32767.0},
        {QStringLiteral("=REPT(\"a\",32767)&\"b\""), errValue},
        {QStringLiteral("=LEN(REPT(\"a\",32766)&\"b\")"), 32767.0},
        {QStringLiteral("=CONCATENATE(REPT(\"a\",32767),\"b\")"), errValue},
        {QStringLiteral("=LEN(CONCATENATE(REPT(\"a\",32766),\"b\"))"), 32767.0},
        {QStringLiteral("=SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\")"), errValue},
        {QStringLiteral("=LEN(SUBSTITUTE(REPT(\"a\",20000),\"a\",\"bb\",3))"), 20001.0},
        {QStringLiteral("=REPLACE(REPT(\"a\",32767),1,0,\"b\")"), errValue},
        {QStringLiteral("=LEN(REPLACE(REPT(\"a\",32767),1,1,\"b\"))"), 32767.0},
        {QStringLiteral("=TEXT(REPT(\"a\",20000),\"@@\")"), errValue},
        {QStringLiteral("=LEN(TEXT(REPT(\"a\",16000),\"@@\"))"), 32000.0},
        {QStringLiteral("=LEN(FIXED(1,127))"), 129.0},
        {QStringLiteral("=LEN(FIXED(-1E300,127,TRUE))"), 430.0},
    });
}

// Without the cap each cell doubles the text: 2^30 units at the end.
TEST_F(TextFormulaTest, DoublingChainOfAmpersandsStopsAtOnce)
{
    Input(1, 1, QStringLiteral("ab"));
    for (int row = 2; row <= 30; ++row) Input(1, row, QStringLiteral("=A%1&A%1").arg(row - 1));
    ExpectValue(*sheet->GetCalculatedValue(1, 14), QStringLiteral("ab").repeated(8192), QStringLiteral("A14"));
    ExpectValue(*sheet->GetCalculatedValue(1, 15), errValue, QStringLiteral("A15"));
    ExpectValue(*sheet->GetCalculatedValue(1, 30), errValue, QStringLiteral("A30"));
}

// What the cells' formulas compute is held to the workbook's budget of
// characters: a text past what is left is not built (the functions and "&"
// give #VALUE!), a result past it is #VALUE! in its cell, the first cell
// that met it is kept to be told, and a text that shrinks gives its room back.
TEST_F(TextFormulaTest, ComputedTextsKeepToTheWorkbooksBudget)
{
    EXPECT_EQ(wb.ComputedTextBudget(), TssWorkbook::DefaultComputedTextBudget);
    wb.SetComputedTextBudget(100);
    Input(1, 1, QStringLiteral("=REPT(\"ab\",20)"));
    Input(1, 2, QStringLiteral("=REPT(\"ab\",20)"));
    EXPECT_EQ(wb.ComputedTextHeld(), 80);
    EXPECT_FALSE(wb.ComputedTextOverflow().Met);
    // 20 characters left.
    const std::vector<std::pair<QString, TExpected>> cases = {
        {QStringLiteral("=REPT(\"ab\",11)"), errValue},
        {QStringLiteral("=LEN(REPT(\"ab\",11))"), errValue},
        {QStringLiteral("=\"x\"&REPT(\"y\",20)"), errValue},
        {QStringLiteral("=CONCATENATE(\"x\",REPT(\"y\",20))"), errValue},
        {QStringLiteral("=SUBSTITUTE(\"abab\",\"a\",REPT(\"z\",10))"), errValue},
        {QStringLiteral("=REPLACE(\"abab\",1,1,REPT(\"z\",19))"), errValue},
        {QStringLiteral("=A1"), errValue},
        {QStringLiteral("=LEN(A1)"), 40.0},
        {QStringLiteral("=LEN(REPT(\"ab\",10))"), 20.0},
        {QStringLiteral("=REPT(\"ab\",5)"), QStringLiteral("ab").repeated(5)},
        {QStringLiteral("=REPT(\"ab\",5)"), QStringLiteral("ab").repeated(5)},
        {QStringLiteral("=\"x\""), errValue},
    };
    ExpectFormulas(cases);
    EXPECT_EQ(wb.ComputedTextHeld(), 100);
    // The first cell told is the first formula refused, below the two kept.
    EXPECT_TRUE(wb.ComputedTextOverflow().Met);
    EXPECT_EQ(wb.ComputedTextOverflow().Sheet, QStringLiteral("Sheet1"));
    EXPECT_EQ(wb.ComputedTextOverflow().Col, 20);
    EXPECT_EQ(wb.ComputedTextOverflow().Row, 1);
    // A shorter text in A1, and in the cell that reads it, leaves room again.
    Input(1, 1, QStringLiteral("=REPT(\"ab\",2)"));
    EXPECT_EQ(wb.ComputedTextHeld(), 100 - 40 + 4 + 4);
    ExpectValue(*sheet->GetCalculatedValue(20, 7), QStringLiteral("abab"), u"T7"_qs);
    ExpectValue(Eval(QStringLiteral("=A1&REPT(\"c\",28)")), QStringLiteral("abab") + QString(28, u'c'), u"room"_qs);
    EXPECT_EQ(wb.ComputedTextRoom(), 0);
    // Calculated again with the budget full, a text takes the room of the one it replaces.
    Input(1, 1, QStringLiteral("=REPT(\"ba\",2)"));
    ExpectValue(*sheet->GetCalculatedValue(20, 13), QStringLiteral("baba") + QString(28, u'c'), u"again"_qs);
    EXPECT_EQ(wb.ComputedTextRoom(), 0);
    // A formula cleared, or its row deleted, gives its text's room back; the
    // rows below come up and are calculated there again: the "x" refused
    // before has room now.
    sheet->ClearInputs({ssPoint(20, 10)}, true);
    EXPECT_EQ(wb.ComputedTextRoom(), 10);
    sheet->DeleteRows(ssRect(1, 11, 30, 11));
    wb.RecalculatePending(false);
    ExpectValue(*sheet->GetValue(20, 11), QStringLiteral("x"), u"T11"_qs);
    EXPECT_EQ(wb.ComputedTextRoom(), 19);
    // Emptying the workbook starts again from the default.
    wb.Clear();
    EXPECT_EQ(wb.ComputedTextBudget(), TssWorkbook::DefaultComputedTextBudget);
    EXPECT_EQ(wb.ComputedTextHeld(), 0);
    EXPECT_FALSE(wb.ComputedTextOverflow().Met);
}

// Searching and substituting read texts in place when they are texts and as
// converted otherwise; wildcard patterns of several runs, long patterns and
// long texts give their answers, and so do patterns met again after others
// took their place.
TEST_F(TextFormulaTest, SearchAndSubstituteOverEveryArgumentKindAndRoute)
{
    Input(1, 1, QStringLiteral("12321"));
    Input(1, 2, QStringLiteral("item-7-abc-4x"));
    Input(1, 3, QStringLiteral("=REPT(\"a\",1100)&\"b\""));
    ExpectFormulas({
        {QStringLiteral("=SEARCH(2,A1)"), 2.0},
        {QStringLiteral("=SEARCH(\"?3\",A1)"), 2.0},
        {QStringLiteral("=SEARCH(\"3*1\",A1,2)"), 3.0},
        {QStringLiteral("=SEARCH(\"x\",A4)"), errValue},
        {QStringLiteral("=SUBSTITUTE(A1,2,\"x\")"), QStringLiteral("1x3x1")},
        {QStringLiteral("=SUBSTITUTE(A1,2,TRUE,2)"), QStringLiteral("123TRUE1")},
        {QStringLiteral("=SUBSTITUTE(A2,\"-\",\"--\")"), QStringLiteral("item--7--abc--4x")},
        {QStringLiteral("=SUBSTITUTE(A2,\"-\",\"\",3)"), QStringLiteral("item-7-abc4x")},
        {QStringLiteral("=SUBSTITUTE(\"aaaa\",\"aa\",\"b\",2)"), QStringLiteral("aab")},
        {QStringLiteral("=SUBSTITUTE(\"abab\",\"ab\",\"\")"), QString()},
        {QStringLiteral("=LEN(SUBSTITUTE(A2,\"-\",\"--\"))"), 16.0},
        {QStringLiteral("=LEN(A1)"), 5.0},
        {QStringLiteral("=SEARCH(\"a*b*x\",A2)"), 8.0},
        {QStringLiteral("=SEARCH(\"c*-*x\",A2)"), 10.0},
        {QStringLiteral("=SEARCH(REPT(\"?\",1100)&\"b\",A3)"), 1.0},
        {QStringLiteral("=SEARCH(REPT(\"?\",1101)&\"b\",A3)"), errValue},
        {QStringLiteral("=SEARCH(\"b\"&REPT(\"?\",1100),\"x\"&A3)"), errValue},
    });
    // More patterns than the search keeps at once, each asked twice in turn.
    const QStringList patterns = {QStringLiteral("i?e"), QStringLiteral("7*c"), QStringLiteral("-?-"),
                                  QStringLiteral("c-?x"), QStringLiteral("a*b*c"), QStringLiteral("~*"),
                                  QStringLiteral("b?"),  QStringLiteral("??m")};
    const std::vector<TExpected> offsets = {1.0, 6.0, 5.0, 10.0, 8.0, errValue, 9.0, 2.0};
    for (int pass = 0; pass < 2; ++pass)
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const QString formula = QStringLiteral("=SEARCH(\"%1\",A2)").arg(patterns[i]);
            ExpectValue(Eval(formula), offsets[size_t(i)], formula);
        }
}

// Hostile input ends in an error value or a plain result, in bounded time.
TEST_F(TextFormulaTest, BadInputGivesAnErrorValue)
{
    Input(1, 1, QStringLiteral("=REPT(\"a\",3000)"));
    Input(1, 2, QStringLiteral("x"));
    ExpectFormulas({
        {QStringLiteral("=SEARCH(\"*a*a*a*a*b\",REPT(\"a\",32767))"), errValue},
        {QStringLiteral("=SEARCH(\"*a*a*a*a*b\",REPT(\"a\",32766)&\"b\")"), 1.0},
        {QStringLiteral("=SEARCH(\"*a*a*a*a*b\",\"b\"&REPT(\"a\",32766))"), errValue},
        {QStringLiteral("=SEARCH(REPT(\"?\",5000)&\"*b\",REPT(\"a\",32767))"), errValue},
        {QStringLiteral("=CHAR(1E300)"), errValue},
        {QStringLiteral("=REPT(\"ab\",1E10)"), errValue},
        {QStringLiteral("=FIXED(1,128)"), errValue},
        {QStringLiteral("=COUNTIF(A1:A3,REPT(\"a\",10000))"), 0.0},
        {QStringLiteral("=COUNTIF(A1:A3,REPT(\"*a\",5000)&\"b\")"), 0.0},
        {QStringLiteral("=COUNTIF(A1:A3,REPT(\"a*\",3))"), 1.0},
        // A pair cut in two leaves lone surrogates, which searching copes with.
        {QStringLiteral("=LEN(LEFT(\"😀\",1))"), 1.0},
        {QStringLiteral("=LEN(MID(\"x😀y\",3,2))"), 2.0},
        {QStringLiteral("=SEARCH(\"y*\",MID(\"x😀y\",3,2))"), 2.0},
        {QStringLiteral("=SEARCH(\"?y\",LEFT(\"😀\",1)&\"y\")"), 1.0},
        {QStringLiteral("=SEARCH(LEFT(\"😀\",1)&\"*\",\"a😀\")"), errValue},
        {QStringLiteral("=FIND(LEFT(\"😀\",1),\"a😀\")"), 2.0},
        {QStringLiteral("=SEARCH(\"b*\",\"😀b\")"), 3.0},
    });
}

// The workbook's decimal separator and function language reach the texts
// that the functions make of numbers and booleans.
TEST(TextSettingsTest, DecimalCommaAndFrenchNames)
{
    InstallCalculationEngine();
    FreeFunctionRepository();
    RegisterFunctionFamilies();
    const TLocaleId id = GetDefaultLCID();
    ReplaceLocaleInfo(id, TLocaleInfo::FromQLocale(QLocale(QStringLiteral("fr_FR"))));
    {
        TssWorkbook wb(flFR);
        TssValueManager vm(&wb);
        ASSERT_EQ(wb.FormatSettings().DecimalSeparator, u',');
        TssFunctionExtra extra;
        auto call = [&](const char* name, std::vector<TssValuePtr> values) {
            TssValueList list;
            for (TssValuePtr& v : values) list.Add(std::move(v));
            return TssValuePtr(GetFunctionRepository().Find(QString::fromLatin1(name), flEN)->Call(list, &vm, &extra));
        };
        auto args = [](auto... v) {
            std::vector<TssValuePtr> list;
            (list.push_back(std::move(v)), ...);
            return list;
        };
        EXPECT_EQ(call("LEN", args(TssValue::CreateNumber(0.25)))->AsNumber(), 4);
        EXPECT_EQ(call("CONCATENATE", args(TssValue::CreateNumber(0.25)))->GetText(), QStringLiteral("0,25"));
        EXPECT_EQ(call("CONCATENATE", args(TssValue::CreateString(QStringLiteral("a")), TssValue::CreateBoolean(true),
                                           TssValue::CreateNumber(1)))
                      ->GetText(),
                  QStringLiteral("aVRAI1"));
        EXPECT_EQ(call("VALUE", args(TssValue::CreateString(QStringLiteral("1,5"))))->AsNumber(), 1.5);
        EXPECT_EQ(call("FIXED", args(TssValue::CreateNumber(1234.567), TssValue::CreateNumber(2),
                                     TssValue::CreateBoolean(true)))
                      ->GetText(),
                  QStringLiteral("1234,57"));
    }
    ReplaceLocaleInfo(id, std::nullopt);
    FreeFunctionRepository();
}

} // namespace
