/*
 * Checks the operator table from both sides, the listed characters against their kinds and the
 * whole 16-bit range for strays, and checks that looking up a kind needs a table made by
 * Initialize.
 */
#include "common/base/HxException.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"

#include <gtest/gtest.h>

namespace {

// The tokenizer tests' environment keeps the table made for the whole run; a
// second Initialize keeps it as it is.
class OperatorCharTableTest : public ::testing::Test {
protected:
    void SetUp() override { TOperatorCharTable::Initialize(); }
};

TEST_F(OperatorCharTableTest, OnlyTheThirteenOperatorsHaveAKind)
{
    const std::pair<char16_t, int> operators[] = {
        {u'+', 1}, {u'-', 2}, {u'*', 3},  {u'/', 4},  {u'^', 5},  {u'(', 6},  {u')', 7},
        {u'&', 9}, {u'=', 10}, {u'<', 12}, {u'>', 13}, {u'%', 16}, {u':', 17},
    };
    for (const auto& [c, kind] : operators)
        EXPECT_EQ(TOperatorCharTable::Kind(c), kind) << char(c);
    int nonZero = 0;
    // The counter is an int because a char16_t would wrap from 0xFFFF back to 0 and the loop would
    // not end.
    for (int c = 0; c <= 0xFFFF; ++c)
        nonZero += TOperatorCharTable::Kind(char16_t(c)) != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 13);
    for (char16_t c : {u';', u',', u'!', u'$', u' ', u'\uFF0B', u'\uFFFF'})
        EXPECT_EQ(TOperatorCharTable::Kind(c), 0) << int(c);
}

TEST_F(OperatorCharTableTest, TheListSeparatorIsASeparatorWhateverTheTableSays)
{
    EXPECT_EQ(TOperatorCharTable::TokenKind(u';', QChar(u';')), 8);
    // The comma has no kind of its own: it gives 8 as the list separator and 0 when that is the
    // semicolon.
    EXPECT_EQ(TOperatorCharTable::TokenKind(u',', QChar(u';')), 0);
    EXPECT_EQ(TOperatorCharTable::TokenKind(u',', QChar(u',')), 8);
    EXPECT_EQ(TOperatorCharTable::TokenKind(u'+', QChar(u';')), 1);
}

TEST(OperatorCharTableLifetimeTest, NoTableOutsideTheModuleLifetime)
{
    TOperatorCharTable::Finalize();
    EXPECT_FALSE(TOperatorCharTable::IsInitialized());
    EXPECT_THROW(TOperatorCharTable::Kind(u'+'), EAssertionFailed);
    // Tests that run later in the same program need the table again.
    TOperatorCharTable::Initialize();
    EXPECT_EQ(TOperatorCharTable::Kind(u'+'), ockPlus);
}

} // namespace
