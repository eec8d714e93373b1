/*
 * Checks that primary language numbers, locale ids and Qt locales lead to the same index of
 * formula languages, with 0 for whatever has none of its own, and that the shared default can be
 * taken from the system locale.
 */
#include "qst/core/document/QstFormulaLanguage.h"

#include <gtest/gtest.h>

namespace {

TEST(QstFormulaLanguageTest, PrimaryLanguagesInFormulaLanguageOrder)
{
    // The position in this list is the expected index: 12 stands fifth and gives 4. Index 0 is
    // both the answer for 9 and the fallback checked below.
    const int primaries[] = {9, 6, 19, 11, 12, 7, 16, 20, 22, 10, 29};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(TQstFormulaLanguage::FromPrimaryLanguage(primaries[i]), i) << primaries[i];
    for (int other : {0, 1, 8, 17, 25, 0x3FF})
        EXPECT_EQ(TQstFormulaLanguage::FromPrimaryLanguage(other), 0) << other;
}

TEST(QstFormulaLanguageTest, LocalesGiveTheirPrimaryLanguage)
{
    // Only the low ten bits of a locale id name the language.
    EXPECT_EQ(TQstFormulaLanguage::FromLocaleId(1036), 4);   // fr-FR
    // 3084 is 3 * 1024 + 12, so its language is 12, at index 4.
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
    // The default is shared by the whole program, hence the reset to 0 at the end.
    TQstFormulaLanguage::SetDefault(3);
    TQstFormulaLanguage::Initialize();
    EXPECT_EQ(TQstFormulaLanguage::Default(), TQstFormulaLanguage::FromLocale(QLocale::system()));
    TQstFormulaLanguage::SetDefault(0);
}

} // namespace
