/*
 * Checks the lookups of words that change with the language: language codes, error names,
 * booleans, colours and alias names. The lookups are free functions, so no fixture is needed and
 * most cases stand in small tables. The parsing functions report success as their result and hand
 * the value back through a reference, which is why the tests look at the two separately.
 */
#include "spreadsheet/calc/localised_words/ssFnctNames.h"

#include <gtest/gtest.h>

TEST(FnctNames, LanguageCodesFollowTheEnumeration)
{
    const char* codes[] = {"EN", "DA", "NL", "FI", "FR", "DE", "IT", "NO", "PT", "ES", "SV"};
    for (int i = 0; i < FnctLanguageCount; ++i)
        EXPECT_EQ(GetLanguageCode(static_cast<TssFnctLanguage>(i)), QString::fromLatin1(codes[i]));
}

// The low ten bits of a Windows language id give the primary language, and the rest gives the
// region. Both 1036 and 3084 leave 12, which is French, and both 1044 and 2068 leave 20, which is
// Norwegian.
TEST(FnctNames, LocaleLanguageMapsByPrimaryLanguage)
{
    struct {
        uint32_t langId;
        bool found;
        TssFnctLanguage language;
    } cases[] = {
        {1036, true, flFR}, {3084, true, flFR}, {1033, true, flEN}, {2057, true, flEN}, {1031, true, flDE},
        {1044, true, flNO}, {2068, true, flNO}, {1053, true, flSV}, {1046, true, flPT}, {3082, true, flES},
        {1030, true, flDA}, {1043, true, flNL}, {1035, true, flFI}, {1040, true, flIT}, {1049, false, flEN},
        {0, false, flEN},
    };
    for (const auto& c : cases) {
        TssFnctLanguage language = flEN;
        EXPECT_EQ(LangIdToFnctLanguage(c.langId, language), c.found) << c.langId;
        // The language is compared only on success, so the test promises nothing about its value
        // after a failed lookup.
        if (c.found) {
            EXPECT_EQ(language, c.language) << c.langId;
        }
    }
}

// Error codes and table positions are numbered differently. Code 2 is the division error and code
// 0 the syntax error, while the table has them at positions 0 and 8.
TEST(FnctNames, ErrorNamesByCode)
{
    EXPECT_EQ(GetErrorName(0, flFR), "#SYNTAXE!");
    EXPECT_EQ(GetErrorName(1, flES), QString::fromUtf8("#¡VALOR!"));
    EXPECT_EQ(GetErrorName(2, flSV), "#DIVISION/0!");
    EXPECT_EQ(GetErrorName(3, flDE), "#NV");
    EXPECT_EQ(GetErrorName(4, flEN), "#NAME?");
    EXPECT_EQ(GetErrorName(5, flPT), QString::fromUtf8("#NÚM!"));
    EXPECT_EQ(GetErrorName(6, flNL), "#VERW!");
    EXPECT_EQ(GetErrorName(7, flIT), "#CIRCLE!");
    EXPECT_EQ(GetErrorName(10, flFI), "#NOTSUPPORTED!");
    // The highest code is 10, so 11 gives an empty name.
    EXPECT_TRUE(GetErrorName(11, flEN).isEmpty());
    EXPECT_EQ(GetErrorNameEntry(0)[flEN], "#DIV/0!");
    EXPECT_EQ(GetErrorNameEntry(8)[flEN], "#SYNTAX!");
}

// Case is ignored, but the leading # is required and the word must belong to the given language.
// #VALUE! is therefore refused in French, where #valeur! gives code 1.
TEST(FnctNames, ParsingErrorNames)
{
    struct {
        const char* text;
        TssFnctLanguage language;
        bool ok;
        int code;
    } cases[] = {
        {"#n/a", flEN, true, 3},      {"N/A", flEN, false, 0},       {"#DIV/0!", flES, false, 0},
        {"#div/0!", flEN, true, 2},   {"#valeur!", flFR, true, 1},   {"#CIRCLE!", flDE, true, 7},
        {"#", flEN, false, 0},        {"", flEN, false, 0},          {"#NOMBRE!", flFR, true, 5},
        {"#i/t", flNO, true, 3},      {"#VALUE!", flFR, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that is no error code, so a parser that reports success without
        // setting it is caught.
        int code = -1;
        EXPECT_EQ(TryParseErrorName(QString::fromUtf8(c.text), c.language, code), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

// The value starts as false and is expected to change with each of the first two words, so a
// result that was never written would show.
TEST(FnctNames, BooleanNames)
{
    bool value = false;
    EXPECT_TRUE(TryParseBooleanName(QStringLiteral("vrai"), flFR, value));
    EXPECT_TRUE(value);
    EXPECT_TRUE(TryParseBooleanName(QStringLiteral("Faux"), flFR, value));
    EXPECT_FALSE(value);
    EXPECT_FALSE(TryParseBooleanName(QStringLiteral("TRUE"), flFR, value));
    EXPECT_TRUE(TryParseBooleanName(QString::fromUtf8("epätosi"), flFI, value));
    EXPECT_FALSE(value);
    EXPECT_EQ(GetBooleanName(true, flSV), "SANT");
    EXPECT_EQ(GetBooleanName(false, flNO), "USANN");
}

// WEIß keeps its ß when upper-cased. QString::toUpper would turn it into WEISS, which is one
// character longer and no longer equal to the table entry.
TEST(FnctNames, ColourWords)
{
    EXPECT_EQ(GetColorWord(cwColor, flFR), "COULEUR");
    EXPECT_EQ(GetColorWord(cwWhite, flDE), QString::fromUtf8("WEIß"));
    EXPECT_EQ(GetColorWord(cwCyan, flSV), QString::fromUtf8("CYANBLÅ"));
    EXPECT_EQ(GetColorWord(cwRed, flEN), "RED");
    // Upper-casing keeps one code unit per code unit.
    EXPECT_EQ(UpperCaseName(QString::fromUtf8("weiß")), QString::fromUtf8("WEIß"));
}

// The prefix works on any set of names, not just on those that have a fixed alias: the Italian
// VERO becomes HXMS.VERO.
TEST(FnctNames, AliasNames)
{
    EXPECT_EQ(GetAliasNames(afSum)[flFR], "HXMS.SOMME");
    EXPECT_EQ(GetAliasNames(afSum)[flEN], "HXMS.SUM");
    EXPECT_EQ(GetAliasNames(afConcatenate)[flDE], "HXMS.VERKETTEN");
    TssFnctNames target;
    BuildAliasNames(target, GetTrueNames());
    EXPECT_EQ(target[flIT], "HXMS.VERO");
}

// Both placeholder spellings are replaced wherever they occur and in any case, by the SUM alias of
// the given language. The rest of the formula stays as it was, and a plain SUM is left alone.
TEST(FnctNames, SumAliasPlaceholder)
{
    EXPECT_EQ(ReplaceSumAliasPlaceholder(QStringLiteral("=hxsgmo(A1:A3)+OmbSgmo(B1)"), flDE),
              "=HXMS.SUMME(A1:A3)+HXMS.SUMME(B1)");
    EXPECT_EQ(ReplaceSumAliasPlaceholder(QStringLiteral("=HXSGMO(A1)"), flEN), "=HXMS.SUM(A1)");
    EXPECT_EQ(ReplaceSumAliasPlaceholder(QStringLiteral("=SUM(A1)"), flEN), "=SUM(A1)");
}
