/*
 * Checks how a formatter's scanner splits one section of a format code into typed symbols with
 * their texts, and which summary fields it derives from them. The tests pass a code through the
 * fixture's Scan helper, which returns 0 or an error position, and then read the info it filled
 * in. English, French and German formatters share one host, so the same checks can cover localised
 * keywords and separators. The last test looks up colour names directly, without scanning a
 * section.
 */
#include "NumFmtTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ScannerTest : public ::testing::Test {
protected:
    // Declared before the formatters because they are given its address; members are destroyed in
    // reverse order, so it also outlives them.
    TTestFormatterHost host;
    TNumberFormatter en{&host, 1033, USSettings()};
    TNumberFormatter fr{&host, 1036, FrenchSettings()};
    TNumberFormatter de{&host, 1031, GermanSettings()};

    // Scans a section; the info of a valid one, or the error position.
    static int Scan(TNumberFormatter& f, const QString& section, TNumberFormatInfo& info, QString* normalised = nullptr)
    {
        // The scanner rewrites its argument into the normalised form, so it works on a copy and
        // the caller's section stays as it was.
        QString text = section;
        const int error = f.Scanner().Scan(text);
        // On an error the info keeps what an earlier scan left in it, so a test has to assert a
        // result of 0 before it reads the fields.
        if (!error) f.Scanner().CopyInfo(info, TNumberFormatScanner::MaxSymbols);
        if (normalised) *normalised = text;
        return error;
    }
};

} // namespace

TEST_F(ScannerTest, GroupedNumber)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(en, QStringLiteral("#,##0"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_NUMBER);
    EXPECT_TRUE(info.Grouping);
    // One "#" before the comma and "##0" after it make four digit places. A comma between digits
    // sets Grouping and does not count in ThousandsCount.
    EXPECT_EQ(info.DigitsBefore, 4);
    EXPECT_EQ(info.ThousandsCount, 0);
    ASSERT_EQ(info.SymbolTypes.size(), 3u);
    EXPECT_EQ(info.SymbolTypes[0], NF_SYMBOLTYPE_DIGITS);
    EXPECT_EQ(info.SymbolTexts[0], "#");
    EXPECT_EQ(info.SymbolTypes[1], NF_SYMBOLTYPE_THOUSANDSSEP);
    EXPECT_EQ(info.SymbolTypes[2], NF_SYMBOLTYPE_DIGITS);
    EXPECT_EQ(info.SymbolTexts[2], "##0");
}

TEST_F(ScannerTest, TrailingThousandsSeparatorsScale)
{
    TNumberFormatInfo info;
    // Each comma after the last digit adds one to ThousandsCount, and the decimals before it still
    // count as two.
    ASSERT_EQ(Scan(en, QStringLiteral("0.00,"), info), 0);
    EXPECT_EQ(info.ThousandsCount, 1);
    EXPECT_EQ(info.DigitsAfter, 2);
    ASSERT_EQ(Scan(en, QStringLiteral("0.00,,"), info), 0);
    EXPECT_EQ(info.ThousandsCount, 2);
    // A digit after a scaling separator is refused.
    EXPECT_NE(Scan(en, QStringLiteral("0,.0"), info), 0);
}

TEST_F(ScannerTest, MonthOrMinute)
{
    TNumberFormatInfo info;
    // The same letters become minutes before seconds or after hours, and a month next to a day, so
    // the type of MM depends on its neighbours.
    ASSERT_EQ(Scan(en, QStringLiteral("MM:SS"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_TIME);
    EXPECT_EQ(info.SymbolTypes[0], NF_KEY_MMI);
    ASSERT_EQ(Scan(en, QStringLiteral("MM/DD"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_DATE);
    EXPECT_EQ(info.SymbolTypes[0], NF_KEY_MM);
    EXPECT_EQ(info.SymbolTypes[1], NF_SYMBOLTYPE_DATESEP);
    ASSERT_EQ(Scan(en, QStringLiteral("H:MM"), info), 0);
    EXPECT_EQ(info.SymbolTypes[2], NF_KEY_MMI);
}

TEST_F(ScannerTest, ElapsedTimeBracket)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(en, QStringLiteral("[HH]:MM"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_TIME);
    // In a time section Grouping marks the elapsed-time bracket and ThousandsCount tells its unit:
    // 1 for hours here, 3 for the seconds below.
    EXPECT_TRUE(info.Grouping);
    EXPECT_EQ(info.ThousandsCount, 1);
    ASSERT_EQ(Scan(en, QStringLiteral("[SS]"), info), 0);
    EXPECT_EQ(info.ThousandsCount, 3);
    // Three hour letters are not an elapsed-time bracket: the format reads them as the body.
    TNumberFormat* format = en.RegisterFormat(QStringLiteral("[HHH]:MM"));
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->Section(0).Info.Grouping);
    // A bracket on a non-time keyword is invalid.
    EXPECT_NE(Scan(en, QStringLiteral("[DD]"), info), 0);
}

TEST_F(ScannerTest, FractionOfSeconds)
{
    TNumberFormatInfo info;
    QString text;
    ASSERT_EQ(Scan(en, QStringLiteral("HH:MM:SS.00"), info, &text), 0);
    EXPECT_EQ(info.DigitsAfter, 2);
    // HH, MM and SS with the two colons take symbols 0 to 4, so the point is symbol 5. It is a
    // literal here, not a decimal separator.
    EXPECT_EQ(info.SymbolTypes[5], NF_SYMBOLTYPE_LITERAL);
    EXPECT_EQ(info.SymbolTexts[5], ".");
    EXPECT_EQ(info.SymbolTypes[6], NF_SYMBOLTYPE_DIGITS);
    EXPECT_EQ(info.SymbolTexts[6], "00");
    // Zeros anywhere else in a time are refused.
    EXPECT_NE(Scan(en, QStringLiteral("HH:MM 0"), info), 0);
    EXPECT_NE(Scan(en, QStringLiteral("HH:#"), info), 0);
}

TEST_F(ScannerTest, Fractions)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(en, QStringLiteral("# ?" "?/??"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_FRACTION);
    EXPECT_EQ(info.DigitsBefore, 1);
    EXPECT_EQ(info.DigitsAfter, 2);
    EXPECT_EQ(info.ExponentDigits, 2);
    EXPECT_EQ(info.SymbolTypes[1], NF_SYMBOLTYPE_LITERAL);
    EXPECT_EQ(info.SymbolTexts[1], " ");
    EXPECT_NE(Scan(en, QStringLiteral("# ?" "?/?0"), info), 0);
    EXPECT_EQ(Scan(en, QStringLiteral("/?"), info), 1);
    // More than eight denominator digits are refused.
    EXPECT_NE(Scan(en, QStringLiteral("?/?????????"), info), 0);
}

TEST_F(ScannerTest, SecondFillIsInvalidAfterIt)
{
    TNumberFormatInfo info;
    // Positions count from 1, as 0 means success. The code has five characters, so 6 lies just
    // behind the second fill and not at its star.
    EXPECT_EQ(Scan(en, QStringLiteral("*a0*b"), info), 6);
    EXPECT_EQ(Scan(en, QStringLiteral("*a0"), info), 0);
}

TEST_F(ScannerTest, ScientificNeedsDigitsAroundTheExponent)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(en, QStringLiteral("0.00E+00"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_SCIENTIFIC);
    EXPECT_EQ(info.DigitsBefore, 1);
    EXPECT_EQ(info.DigitsAfter, 2);
    EXPECT_EQ(info.ExponentDigits, 2);
    // A second exponent in the same section is refused.
    EXPECT_NE(Scan(en, QStringLiteral("0E+00E+0"), info), 0);
}

TEST_F(ScannerTest, LocalisedDateKeywords)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(fr, QStringLiteral("jj/mm/aaaa"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_DATE);
    EXPECT_EQ(info.SymbolTypes[0], NF_KEY_DD);
    EXPECT_EQ(info.SymbolTypes[4], NF_KEY_YYYY);
    ASSERT_EQ(Scan(de, QStringLiteral("TT.MM.JJ"), info), 0);
    EXPECT_EQ(info.SectionType, NF_TYPE_DATE);
    EXPECT_EQ(info.SymbolTypes[0], NF_KEY_DD);
    // The point counts as a date separator in the German code, as the slash does in the English
    // one.
    EXPECT_EQ(info.SymbolTypes[1], NF_SYMBOLTYPE_DATESEP);
    EXPECT_EQ(info.SymbolTypes[4], NF_KEY_YY);
    EXPECT_EQ(fr.Scanner().GetGeneralKeyword(), "STANDARD");
    // Colour keywords follow one another from NF_KEY_FIRSTCOLOR, so an offset picks the colour in
    // the formatter's language.
    EXPECT_EQ(de.Scanner().GetKeyword(NF_KEY_FIRSTCOLOR + 6), "BRAUN");
}

TEST_F(ScannerTest, LongerKeywordWins)
{
    TNumberFormatInfo info;
    ASSERT_EQ(Scan(en, QStringLiteral("NNNN"), info), 0);
    // If a shorter keyword matched first, symbol 0 would have another type.
    EXPECT_EQ(info.SymbolTypes[0], NF_KEY_NNNN);
}

TEST_F(ScannerTest, NormalisedText)
{
    TNumberFormatInfo info;
    QString text;
    ASSERT_EQ(Scan(en, QStringLiteral("mm/dd/yyyy"), info, &text), 0);
    EXPECT_EQ(text, "MM/DD/YYYY");
    ASSERT_EQ(Scan(en, QStringLiteral("0.00\\ \"kg\""), info, &text), 0);
    EXPECT_EQ(text, "0.00 \"kg\"");
    // The escaped space and the quoted text are neighbours and merge into one literal symbol,
    // although the normalised code quotes only the letters.
    EXPECT_EQ(info.SymbolTexts.back(), " kg");
    ASSERT_EQ(Scan(en, QStringLiteral("\\-0"), info, &text), 0);
    EXPECT_EQ(text, "-0");
}

TEST_F(ScannerTest, Colours)
{
    struct {
        TNumberFormatter* formatter;
        const char* name;
        // Red is in the lowest byte and blue in the highest, so 0x0000FF is red and 0xFF0000 is
        // blue.
        uint32_t color;
        // Null where the name is no colour; the rewritten name is then not compared.
        const char* normalised;
    } cases[] = {
        {&en, "red", 0x0000FF, "RED"},         {&fr, "rouge", 0x0000FF, "ROUGE"},  {&fr, "Red", 0x0000FF, "ROUGE"},
        {&en, "COLOR12", 0, "COLOR12"},        {&fr, "couleur12", 0, "COULEUR12"}, {&en, "color57", NF_NO_COLOR, nullptr},
        {&en, "color0", NF_NO_COLOR, nullptr}, {&en, "pink", NF_NO_COLOR, nullptr}, {&de, "grau", 0x808080, "GRAU"},
        {&en, "Brown", 0x008080, "BROWN"},
    };
    for (const auto& c : cases) {
        QString name = QString::fromUtf8(c.name);
        // GetColor also rewrites the name in the formatter's language: the French formatter
        // accepts "Red" and turns it into "ROUGE".
        EXPECT_EQ(c.formatter->Scanner().GetColor(name), c.color) << c.name;
        if (c.normalised) {
            EXPECT_EQ(name, QString::fromUtf8(c.normalised)) << c.name;
        }
    }
    EXPECT_EQ(fr.Scanner().GetColorName(0xFF0000), "BLEU");
    EXPECT_TRUE(en.Scanner().GetColorName(0x123456).isEmpty());
    EXPECT_EQ(en.Scanner().GetOverflowText(), "#############");
}
