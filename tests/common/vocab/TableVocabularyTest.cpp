/*
 * Checks three small lookup tables: operator characters to kind numbers, language ids to formula
 * language indexes, and log level names to colors. The operator and color tables exist only
 * between Initialize and Finalize, and a lookup outside that span raises EAssertionFailed. The
 * formula language also keeps a default that is shared between tests, so a test that changes it
 * sets it back to 0.
 */
#include "common/base/HxException.h"
#include "common/vocab/LogLevelColors.h"
#include "common/vocab/OperatorCharTable.h"
#include "common/vocab/QstFormulaLanguage.h"

#include <gtest/gtest.h>

namespace {

class OperatorCharTableTest : public ::testing::Test {
protected:
    void SetUp() override { TOperatorCharTable::Initialize(); }
    void TearDown() override { TOperatorCharTable::Finalize(); }
};

TEST_F(OperatorCharTableTest, OnlyTheThirteenOperatorsHaveAKind)
{
    const std::pair<char16_t, int> operators[] = {
        {u'+', 1}, {u'-', 2}, {u'*', 3},  {u'/', 4},  {u'^', 5},  {u'(', 6},  {u')', 7},
        {u'&', 9}, {u'=', 10}, {u'<', 12}, {u'>', 13}, {u'%', 16}, {u':', 17},
    };
    for (const auto& [c, kind] : operators)
        EXPECT_EQ(TOperatorCharTable::Kind(c), kind) << char(c);
    // Going through all 65536 code units shows that no character besides the thirteen has a kind.
    // The counter is an int because a char16_t would wrap at 0xFFFF and the loop would not end.
    int nonZero = 0;
    for (int c = 0; c <= 0xFFFF; ++c)
        nonZero += TOperatorCharTable::Kind(char16_t(c)) != 0 ? 1 : 0;
    EXPECT_EQ(nonZero, 13);
    for (char16_t c : {u';', u',', u'!', u'$', u' ', u'\uFF0B', u'\uFFFF'})
        EXPECT_EQ(TOperatorCharTable::Kind(c), 0) << int(c);
}

TEST_F(OperatorCharTableTest, TheListSeparatorIsASeparatorWhateverTheTableSays)
{
    // The separator is an argument, not a table entry: ';' has kind 0 in the table but gives 8
    // here, while ',' gives 8 only when it is the separator passed in.
    EXPECT_EQ(TOperatorCharTable::TokenKind(u';', QChar(u';')), 8);
    EXPECT_EQ(TOperatorCharTable::TokenKind(u',', QChar(u';')), 0);
    EXPECT_EQ(TOperatorCharTable::TokenKind(u',', QChar(u',')), 8);
    EXPECT_EQ(TOperatorCharTable::TokenKind(u'+', QChar(u';')), 1);
}

TEST(OperatorCharTableLifetimeTest, NoTableOutsideTheModuleLifetime)
{
    // Depends on TearDown having finalized the table after each fixture test; even '+' has to
    // raise then.
    EXPECT_THROW(TOperatorCharTable::Kind(u'+'), EAssertionFailed);
}

TEST(QstFormulaLanguageTest, PrimaryLanguagesInFormulaLanguageOrder)
{
    // The position in this list is the expected result: id 12 stands at index 4, so it gives 4.
    const int primaries[] = {9, 6, 19, 11, 12, 7, 16, 20, 22, 10, 29};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(TQstFormulaLanguage::FromPrimaryLanguage(primaries[i]), i) << primaries[i];
    // Ids outside the list fall back to 0, the same result as id 9.
    for (int other : {0, 1, 8, 17, 25, 0x3FF})
        EXPECT_EQ(TQstFormulaLanguage::FromPrimaryLanguage(other), 0) << other;
}

TEST(QstFormulaLanguageTest, LocalesGiveTheirPrimaryLanguage)
{
    // Only the low ten bits of a locale id name the language.
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(1036), 4);   // fr-FR
    // 3084 is 3 * 1024 + 12, so the low ten bits are 12, as for 1036, and the result is 4.
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(3084), 4);   // fr-CA
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(3079), 5);   // de-AT
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(2068), 7);   // nn-NO
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(1041), 0);   // ja-JP

    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale(QLocale::French, QLocale::Belgium)), 4);
    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale(QLocale::Swedish)), 10);
    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale(QLocale::NorwegianBokmal)), 7);
    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)), 8);
    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale(QLocale::Japanese)), 0);
    EXPECT_EQ(TQstFormulaLanguage::FromLocale(QLocale::c()), 0);
}

TEST(QstFormulaLanguageTest, InitializeReadsTheSystemLocale)
{
    // Starts from a value other than 0, so that Initialize has to overwrite it.
    TQstFormulaLanguage::SetDefault(3);
    TQstFormulaLanguage::Initialize();
    EXPECT_EQ(TQstFormulaLanguage::Default(), TQstFormulaLanguage::FromLocale(QLocale::system()));
    TQstFormulaLanguage::SetDefault(0);
}

TEST(LogLevelColorsTest, LevelsAndUnknownNames)
{
    TLogLevelColors::Initialize();
    EXPECT_EQ(TLogLevelColors::Table().Count(), 9);
    EXPECT_EQ(TLogLevelColors::ColorOf("ERR"), RGBToColor(255, 0, 0));
    EXPECT_EQ(TLogLevelColors::ColorOf("WARN"), RGBToColor(255, 204, 51));
    EXPECT_EQ(TLogLevelColors::ColorOf("DIAG"), RGBToColor(171, 88, 204));
    // Names are matched by case: "ERR" is red, but "err" gets 0 like the empty name.
    for (const char* black : {"INFO", "CMD", "SQL", "DBG", "TIME", "TCP", "err", "FATAL", ""})
        EXPECT_EQ(TLogLevelColors::ColorOf(QString::fromUtf8(black)), 0) << black;
    TLogLevelColors::Finalize();
    EXPECT_THROW(TLogLevelColors::ColorOf("ERR"), EAssertionFailed);
}

} // namespace
