// The families' registration (order, argument counts, flags) and what the
// case tables cannot show: the random generator and the shared rounding helpers.

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsFinancial.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsInformation.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsLogic.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The suite empties the function repository, installs the routines of four families alone and then
// checks what they register. Tests look functions up by English name through Get and run them
// through Call with plain numbers, so no formula or cell is involved. Setup runs once for the
// whole suite, while each test gets its own workbook and value manager. The rounding and remainder
// helpers are called directly in a separate test that needs none of this.
class FamilyRegistrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Functions registered by earlier suites must be gone, because the order test compares the
        // repository's total count with its own list.
        FreeFunctionRepository();
        // Exactly these four: other suites of this program install the rest.
        for (int family = 0; family < ssFunctionFamilyCount; ++family)
            SetFunctionFamilyRoutine(TssFunctionFamily(family), nullptr);
        SetFunctionFamilyRoutine(sffLogic, RegisterLogicFunctions);
        SetFunctionFamilyRoutine(sffMath, RegisterMathFunctions);
        SetFunctionFamilyRoutine(sffInformation, RegisterInformationFunctions);
        SetFunctionFamilyRoutine(sffFinancial, RegisterFinancialFunctions);
    }
    // Drops the functions of these four families so that later suites do not find them; the
    // routines themselves stay set.
    static void TearDownTestSuite() { FreeFunctionRepository(); }

    // Null when the name is not registered. Call uses the result unchecked, so it may be given
    // registered names only.
    static TssFunction* Get(const char* name)
    {
        return GetFunctionRepository().Find(QString::fromLatin1(name), flEN);
    }

    // Goes through the function object and not straight to its callback, so the argument count is
    // checked as well.
    TssValuePtr Call(const char* name, std::initializer_list<double> args)
    {
        TssValueList list;
        for (double x : args) list.Add(TssValue::CreateNumber(x));
        TssFunctionExtra extra;
        return Get(name)->Call(list, &vm, &extra);
    }

    // Must stay before the value manager, which is built with this workbook's address.
    TssWorkbook wb{flEN};
    TssValueManager vm{&wb};
};

TEST_F(FamilyRegistrationTest, FamiliesRegisterInTheirOrderWithTheirCounts)
{
    // The names run family by family: logic, math, information, financial. The list must be
    // complete, as its length is compared with the repository's count; a new function has to be
    // added here at its place.
    const char* order[] = {"AND", "FALSE", "IF", "IFERROR", "NOT", "OR", "TRUE", "ATAN2", "CEILING", "COMBIN",
                           "EVEN", "FLOOR", "GCD", "LCM", "LOG", "MOD", "MROUND", "MULTINOMIAL", "ODD", "PI",
                           "POWER", "PRODUCT", "QUOTIENT", "RAND", "RANDBETWEEN", "ROUND", "ROUNDDOWN", "ROUNDUP",
                           "SUBTOTAL", "SUM", "SUMIF", "SUMIFS", "SUMPRODUCT", "SUMSQ", "SUMX2MY2", "SUMX2PY2",
                           "SUMXMY2", "TRUNC", "ABS", "ACOS", "ACOSH", "ASIN", "ASINH", "ATAN", "ATANH", "COS",
                           "COSH", "DEGREES", "EXP", "FACT", "FACTDOUBLE", "INT", "LN", "LOG10", "RADIANS", "SIGN",
                           "SIN", "SINH", "SQRT", "SQRTPI", "TAN", "TANH", "ERROR.TYPE", "ISBLANK", "ISERR",
                           "ISERROR", "ISEVEN", "ISLOGICAL", "ISNA", "ISNONTEXT", "ISNUMBER", "ISODD", "ISREF",
                           "ISTEXT", "N", "NA", "TYPE", "NPV", "XNPV"};
    int previous = 0;
    for (const char* name : order) {
        TssFunction* f = Get(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_GT(f->Id(), previous) << name;
        previous = f->Id();
        // The prefix covers RAND and RANDBETWEEN, the only two expected to be volatile.
        EXPECT_EQ(f->IsVolatile(), QByteArray(name).startsWith("RAND")) << name;
        EXPECT_FALSE(f->IsOwn() || f->IsAlias() || f->IsPrefixed()) << name;
    }
    EXPECT_EQ(GetFunctionRepository().Count(), int(std::size(order)));

    // The keys compare as pointers, not as text, so this map is only walked and never searched by
    // name.
    const std::map<const char*, std::pair<int, int>> counts = {
        {"AND", {1, ssUnboundedArgs}}, {"FALSE", {0, 0}}, {"IF", {2, 3}},   {"NA", {0, 0}},
        {"NPV", {2, ssUnboundedArgs}}, {"XNPV", {3, 3}},  {"LOG", {1, 2}},  {"SUBTOTAL", {2, ssUnboundedArgs}},
        {"SUMIF", {2, 3}},             {"TRUNC", {1, 2}}, {"SQRT", {1, 1}}, {"PI", {0, 0}},
    };
    for (const auto& [name, range] : counts) {
        EXPECT_EQ(Get(name)->MinArgs(), range.first) << name;
        EXPECT_EQ(Get(name)->MaxArgs(), range.second) << name;
    }
    EXPECT_EQ(Get("NPV")->Category(), ssCategoryFinancial);
    EXPECT_EQ(Get("ISNA")->Category(), ssCategoryInformation);
    EXPECT_EQ(Get("IF")->Category(), ssCategoryLogic);
    EXPECT_EQ(Get("TANH")->Category(), ssCategoryMath);
}

TEST_F(FamilyRegistrationTest, RefusedArgumentCountIsParamError)
{
    // IF takes two or three arguments; a single one must come back as an error value.
    auto result = Call("IF", {1});
    ASSERT_TRUE(result->IsError());
    EXPECT_EQ(result->GetErrorCode(), errParam);
}

TEST_F(FamilyRegistrationTest, RandomDrawsStayInsideTheirBounds)
{
    std::map<double, int> seen;
    for (int i = 0; i < 3000; ++i) {
        auto r = Call("RAND", {});
        ASSERT_TRUE(r->IsNumber());
        EXPECT_GT(r->AsNumber(), 0);
        EXPECT_LT(r->AsNumber(), 1);
        // Counts how often each value comes up. On average 1 and 3 are drawn 750 times each and 2
        // about 1500 times.
        ++seen[Call("RANDBETWEEN", {1, 3})->AsNumber()];
    }
    ASSERT_EQ(seen.size(), 3u);
    // Rounding to the nearest integer gives the middle value half of the range.
    EXPECT_GT(seen[2], seen[1] + seen[3] - 300);
    // With 3000 draws the two limits keep the middle count between 1350 and 1650, several standard
    // deviations either side of 1500. An even choice among the three values, about 1000 each,
    // would fail.
    EXPECT_LT(seen[2], seen[1] + seen[3] + 300);
    EXPECT_GT(seen[1], 500);
    EXPECT_GT(seen[3], 500);
}

TEST(MathHelpersTest, FloorCeilAndRemainder)
{
    EXPECT_EQ(MathFloor(-1.5), -2);
    EXPECT_EQ(MathCeil(-1.5), -1);
    // Values far beyond any 64-bit integer must come back unchanged, which rounding by way of an
    // integer type would not give.
    EXPECT_EQ(MathFloor(1E300), 1E300);
    EXPECT_EQ(MathCeil(-1E300), -1E300);
    EXPECT_EQ(MathTruncTowardZero(-2.7), -2);
    EXPECT_EQ(RoundHalfUp(2.5), 3);
    EXPECT_EQ(RoundHalfUp(2.4999), 2);
    // The remainder takes the sign of the divisor, unlike the C++ operator: -3 is -2 times 2 plus
    // 1, and 3 is -2 times -2 minus 1.
    EXPECT_EQ(SpreadsheetMod(-3, 2), 1);
    EXPECT_EQ(SpreadsheetMod(3, -2), -1);
    EXPECT_EQ(SpreadsheetMod(-3, -2), -1);
    // The product overflows to infinity, which is refused with an exception and does not yield a
    // NaN.
    EXPECT_THROW(SpreadsheetMod(1E308 * 10, 2), ENumberException);
}

} // namespace
