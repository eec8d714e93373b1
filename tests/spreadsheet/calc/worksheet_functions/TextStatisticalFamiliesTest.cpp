// The text and statistical families take their places among the others:
// function ids follow the families' order (text after math, statistics after
// information and before financial) and each family's own order; every
// function has its argument counts and category. Also the walk over set bits
// of a match array that the conditional counts stand on.

#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionFamilies.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsStatistical.h"

#include <gtest/gtest.h>

namespace {

struct TExpectedFunction {
    const char* Name;
    int MinArgs;
    int MaxArgs;
};

constexpr int n = ssUnboundedArgs;

TssFunction* Get(const char* name) { return GetFunctionRepository().Find(QString::fromLatin1(name), flEN); }

TEST(TextStatisticalRegistrationTest, FamiliesTakeTheirPlacesWithTheirCounts)
{
    InstallCalculationEngine();
    FreeFunctionRepository();
    RegisterFunctionFamilies();
    const TExpectedFunction order[] = {
        {"SUM", 1, n},         {"CHAR", 1, 1},        {"CLEAN", 1, 1},       {"CODE", 1, 1},
        {"CONCATENATE", 1, n}, {"EXACT", 2, 2},       {"FIND", 2, 3},        {"FIXED", 1, 3},
        {"LEFT", 1, 2},        {"LEN", 1, 1},         {"LOWER", 1, 1},       {"MID", 3, 3},
        {"PROPER", 1, 1},      {"REPLACE", 4, 4},     {"REPT", 2, 2},        {"RIGHT", 1, 2},
        {"SEARCH", 2, 3},      {"SUBSTITUTE", 3, 4},  {"T", 1, 1},           {"TEXT", 2, 2},
        {"TRIM", 1, 1},        {"UPPER", 1, 1},       {"VALUE", 1, 1},       {"ISNA", 1, 1},
        {"AVEDEV", 1, n},      {"AVERAGE", 1, n},     {"AVERAGEA", 1, n},    {"AVERAGEIF", 2, 3},
        {"AVERAGEIFS", 3, n},  {"COUNT", 1, n},       {"COUNTA", 1, n},      {"COUNTBLANK", 1, 1},
        {"COUNTIF", 2, 2},     {"COUNTIFS", 2, n},    {"COVAR", 2, 2},       {"DEVSQ", 1, n},
        {"MAX", 1, n},         {"MAXA", 1, n},        {"MEDIAN", 1, n},      {"MIN", 1, n},
        {"MINA", 1, n},        {"RANK", 2, 3},        {"STDEV", 1, n},       {"STDEVP", 1, n},
        {"VAR", 1, n},         {"VARP", 1, n},        {"NPV", 2, n},
    };
    int previous = 0;
    for (const TExpectedFunction& f : order) {
        TssFunction* function = Get(f.Name);
        ASSERT_NE(function, nullptr) << f.Name;
        EXPECT_GT(function->Id(), previous) << f.Name;
        previous = function->Id();
        EXPECT_EQ(function->MinArgs(), f.MinArgs) << f.Name;
        EXPECT_EQ(function->MaxArgs(), f.MaxArgs) << f.Name;
        EXPECT_FALSE(function->IsVolatile() || function->IsOwn() || function->IsAlias() || function->IsPrefixed())
            << f.Name;
    }
    EXPECT_EQ(Get("VALUE")->Category(), ssCategoryText);
    EXPECT_EQ(Get("VARP")->Category(), ssCategoryStatistical);
    FreeFunctionRepository();
}

TEST(MatchArrayTest, NextSetBitSkipsClearWords)
{
    TCacheBooleanArray bits(100);
    for (int index : {0, 31, 32, 64, 99}) bits.SetBit(index, true);
    const struct {
        int from, next;
    } cases[] = {{-5, 0}, {0, 0}, {1, 31}, {31, 31}, {32, 32}, {33, 64}, {65, 99}, {99, 99}, {100, 100}, {500, 100}};
    for (const auto& c : cases) EXPECT_EQ(bits.NextSetBit(c.from), c.next) << c.from;
    EXPECT_EQ(bits.CountSetBits(), 5);
    TCacheBooleanArray none(40);
    EXPECT_EQ(none.NextSetBit(0), 40);
    EXPECT_EQ(none.CountSetBits(), 0);
}

// The counts and searches stop at the last bit ever set; bits cleared again,
// made dense from positions or ANDed keep the answers of a walk of every word.
TEST(MatchArrayTest, BitsPastTheLastSetOneAreNotWalked)
{
    TCacheBooleanArray bits(1000);
    for (int index : {3, 40, 700}) bits.SetBit(index, true);
    bits.SetBit(700, false);
    EXPECT_EQ(bits.NextSetBit(41), 1000);
    EXPECT_EQ(bits.NextSetBit(40), 40);
    EXPECT_EQ(bits.CountSetBits(), 2);
    bits.SetBit(999, true);
    EXPECT_EQ(bits.NextSetBit(41), 999);
    EXPECT_EQ(bits.CountSetBits(), 3);

    // Set through SetBit on an array held as positions: it becomes dense.
    const auto sparse = TCacheBooleanArray::FromPositions(1000, {5, 600});
    const auto dense = TCacheBooleanArray::FromPositions(1000, {5, 600});
    dense->SetBit(7, true);
    EXPECT_EQ(dense->NextSetBit(8), 600);
    EXPECT_EQ(dense->CountSetBits(), 3);

    TCacheBooleanArray low(1000), high(1000);
    for (int index : {5, 7, 10}) low.SetBit(index, true);
    for (int index : {7, 10, 900}) high.SetBit(index, true);
    for (const auto& both : {TCacheBooleanArray::AndArrays({&low, &high}), TCacheBooleanArray::AndArrays({&high, &low})}) {
        EXPECT_EQ(both->CountSetBits(), 2);
        EXPECT_EQ(both->NextSetBit(0), 7);
        EXPECT_EQ(both->NextSetBit(11), 1000);
    }
    const auto withSparse = TCacheBooleanArray::AndArrays({&high, sparse.get()});
    EXPECT_EQ(withSparse->CountSetBits(), 0);
}

// Runs of bits set at once: within one word, across words, to the end.
TEST(MatchArrayTest, RangesSetTheBitsBitByBitWould)
{
    const struct {
        int first, end;
    } cases[] = {{0, 0}, {3, 4}, {5, 31}, {0, 32}, {31, 33}, {30, 97}, {64, 100}, {99, 100}, {0, 100}};
    for (const auto& c : cases) {
        TCacheBooleanArray bits(100), expected(100);
        bits.SetBit(50, true);
        expected.SetBit(50, true);
        bits.SetRange(c.first, c.end);
        for (int i = c.first; i < c.end; ++i) expected.SetBit(i, true);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(bits.GetBit(i), expected.GetBit(i)) << c.first << ".." << c.end << " at " << i;
        EXPECT_EQ(bits.CountSetBits(), expected.CountSetBits()) << c.first << ".." << c.end;
        EXPECT_EQ(bits.NextSetBit(51), expected.NextSetBit(51)) << c.first << ".." << c.end;
    }
    const auto sparse = TCacheBooleanArray::FromPositions(100, {2});
    sparse->SetRange(90, 100);
    EXPECT_EQ(sparse->CountSetBits(), 11);
    EXPECT_EQ(sparse->NextSetBit(3), 90);
    TCacheBooleanArray bits(100);
    EXPECT_THROW(bits.SetRange(5, 101), EAssertionFailed);
    EXPECT_THROW(bits.SetRange(6, 5), EAssertionFailed);
}

} // namespace
