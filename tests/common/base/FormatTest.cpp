/*
 * Pins the exact texts and roundings of the number helpers: Format and its specifiers, the
 * FloatToStr functions, MulDiv, and the messages of failed assertions. Decimal ties go away from
 * zero throughout, but a tie is judged on the binary value actually held, so 2.675 is no tie.
 */
#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/base/MulDiv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Settings unlike the default point and comma, to show that FormatFS takes both separators from
// its argument.
TFormatSettings Comma()
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    return fs;
}

TEST(Format, ProgramTexts)
{
    // For %x the precision is a minimum: 9 is padded to four digits, while 0x1F600 keeps its five.
    EXPECT_EQ(Format("&#x%.4x;", 9), "&#x0009;");
    EXPECT_EQ(Format("&#x%.4x;", 0x1F600), "&#x1F600;");
    EXPECT_EQ(Format("%1.2f", 3.5), "3.50");
    EXPECT_EQ(Format(" (%d %%)", 42), " (42 %)");
    EXPECT_EQ(Format("TOmbModule.GetKeyValue: Key \"%s\" non trouvée", QString("X")),
              QString::fromUtf8("TOmbModule.GetKeyValue: Key \"X\" non trouvée"));
    EXPECT_EQ(Format("%s: %d/%d ligne(s)", "T", 3, 10), "T: 3/10 ligne(s)");
}

TEST(Format, Specifiers)
{
    // For integers the precision counts digits without the sign, so -5 under %.3d is -005. A
    // negative %x shows the argument's own width: 8 digits for an int, 16 for a long long. Without
    // a precision, %f and %n write two decimals. A negative value that rounds to zero loses its
    // sign: -0.04 gives 0.0.
    struct Case {
        QString got, want;
    } cases[] = {
        {Format("%d", -5), "-5"},
        {Format("%.3d", -5), "-005"},
        {Format("%5d|%-5d|", 12, 12), "   12|12   |"},
        {Format("%x", 255), "FF"},
        {Format("%x", -1), "FFFFFFFF"},
        {Format("%x", -1LL), "FFFFFFFFFFFFFFFF"},
        {Format("%u", 4000000000u), "4000000000"},
        {Format("%f", 2.0), "2.00"},
        {Format("%.0f", 2.5), "3"},
        {Format("%.1f", -0.04), "0.0"},
        {Format("%g", 1e20), "1E20"},
        {Format("%g", 0.1), "0.1"},
        {Format("%e", 1234.5), "1.23450000000000E+003"},
        {Format("%n", 1234567.891), "1,234,567.89"},
        {Format("%.2s", "abcdef"), "ab"},
        {Format("%1:s %0:s", "a", "b"), "b a"},
        {Format("%d", std::numeric_limits<long long>::min()), "-9223372036854775808"},
        {FormatFS(Comma(), "%1.2f", 3.5), "3,50"},
        {FormatFS(Comma(), "%n", 1234.5), "1 234,50"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, MismatchRaises)
{
    // Arguments are not converted between integer, float and text, even when nothing would be
    // lost, as with 1 under %f. Too few arguments, an unknown letter and a lone % at the end raise
    // as well.
    EXPECT_THROW(Format("%d", 1.5), EConvertError);
    EXPECT_THROW(Format("%f", 1), EConvertError);
    EXPECT_THROW(Format("%s", 1), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
    EXPECT_THROW(Format("50%"), EConvertError);
}

TEST(FloatText, GeneralFormat)
{
    // Fifteen significant digits are kept, which hides binary noise: 0.1 + 0.2 gives 0.3. Plain
    // notation runs from 0.0001 up to values below 1E15; outside that range the exponent form
    // takes over, without plus sign or padding. Negative zero prints as 0.
    struct Case {
        double v;
        const char* want;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {1e20, "1E20"},
        {1e-6, "1E-6"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {0.1 + 0.2, "0.3"},
        {9.9999999999999999, "10"},
        {1.5e-7, "1.5E-7"},
        {-2.5e300, "-2.5E300"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStrGeneral(c.v), QString(c.want)) << c.v;
    EXPECT_EQ(FloatToStrGeneral(3.5, u','), "3,5");
}

TEST(FloatText, DecimalDigitsRoundTiesAwayFromZero)
{
    // The value reads as 0.digits times ten to the exponent: 12345 at precision 4 gives 1235 and
    // 5, that is 0.1235E5. Trailing zeros are dropped, and a carry raises the exponent: 99.5 at
    // precision 2 becomes 100, returned as "1" with exponent 3.
    struct Case {
        double v;
        int precision;
        const char* digits;
        int exponent;
    } cases[] = {
        {12345, 4, "1235", 5}, {125, 2, "13", 3}, {2.5, 1, "3", 1}, {0.125, 2, "13", 0},
        {2.675, 3, "267", 1}, // 2.67499999... in binary
        {9.995, 3, "999", 1}, // 9.99499999... in binary
        {99.5, 2, "1", 3},    {1.0 / 3.0, 15, "333333333333333", 0},
        // Not finite: no digits of their own, never a read past snprintf's "inf".
        {std::numeric_limits<double>::infinity(), 15, "0", 0},
        {-std::numeric_limits<double>::infinity(), 4, "0", 0},
        {std::numeric_limits<double>::quiet_NaN(), 18, "0", 0},
    };
    for (const auto& c : cases) {
        QString digits;
        int exponent = 0;
        FloatToDecimalDigits(c.v, c.precision, digits, exponent);
        EXPECT_EQ(digits, QString(c.digits)) << c.v;
        EXPECT_EQ(exponent, c.exponent) << c.v;
    }
    EXPECT_EQ(FloatToStrExponent(12345, 4), "1.235E+004");
}

TEST(FloatText, FixedRoundsDecimalDigits)
{
    EXPECT_EQ(FloatToStrFixed(0.125, 2), "0.13");
    EXPECT_EQ(FloatToStrFixed(2.675, 2), "2.67"); // 2.67499999... in binary
    EXPECT_EQ(FloatToStrFixed(-0.5, 0), "-1");
    // The carry runs through all the nines and adds a digit before the point.
    EXPECT_EQ(FloatToStrFixed(999.996, 2), "1000.00");
    // The first significant digit lies beyond the last decimal kept, yet still rounds up into it.
    EXPECT_EQ(FloatToStrFixed(0.006, 2), "0.01");
    EXPECT_EQ(FloatToStrFixed(0.0004, 2), "0.00");
    EXPECT_EQ(FloatToStrFixed(1234567.0, 0, u'.', u','), "1,234,567");
}

TEST(MulDiv, RoundsHalfAwayFromZero)
{
    EXPECT_EQ(MulDiv(160, 96, 96), 160);
    EXPECT_EQ(MulDiv(160, 144, 96), 240);
    EXPECT_EQ(MulDiv(249, 144, 96), 374); // 373.5
    EXPECT_EQ(MulDiv(-249, 144, 96), -374);
    // A zero divisor returns -1 instead of trapping, and so does a quotient too large for 32 bits,
    // as on the next line. A caller can't tell either from a true -1.
    EXPECT_EQ(MulDiv(5, 1, 0), -1);
    EXPECT_EQ(MulDiv(INT32_MAX, 4, 2), -1);
    // The product needs 64 bits, but only the quotient has to fit in 32.
    EXPECT_EQ(MulDiv(INT32_MAX, INT32_MAX, INT32_MAX), INT32_MAX);
}

TEST(Assertion, CarriesModuleAndLine)
{
    try {
        HX_ASSERT(false, QStringLiteral("Common\\UDictionary"), 305);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().startsWith("Echec de l'assertion"));
        EXPECT_TRUE(e.Message().contains("Common\\UDictionary"));
        EXPECT_TRUE(e.Message().contains("305"));
        EXPECT_EQ(e.Line(), 305);
    }
}

TEST(Assertion, CheckNamesItsOwnFileAndLine)
{
    // HX_CHECK must stay exactly two lines below this one; a line put between them breaks the
    // test.
    const int line = __LINE__ + 2;
    try {
        HX_CHECK(1 + 1 == 3);
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Line(), line);
        // Only the tail is compared, so the test does not depend on where the source tree stands.
        EXPECT_TRUE(e.Module().endsWith(QStringLiteral("/common/base/FormatTest.cpp"))) << e.Module().toStdString();
        EXPECT_EQ(e.Message(), QStringLiteral("Echec de l'assertion (%1, ligne %2)").arg(e.Module()).arg(line));
    }
    EXPECT_NO_THROW(HX_CHECK(1 + 1 == 2));
}

TEST(Assertion, SourceModuleIsThePathBelowTheSourceRoot)
{
    // The module starts after the last src directory, so a src higher up, as in
    // /home/src/project/src, does not cut too early. A path without one is kept whole.
    const struct {
        const char* file;
        const char* module;
    } cases[] = {
        {"/work/project/src/spreadsheet/model/values/ssValue.cpp", "spreadsheet/model/values/ssValue.cpp"},
        {"../../src/spreadsheet/model/storage/HashPointMap.h", "spreadsheet/model/storage/HashPointMap.h"},
        {"src/forms/logviewer/LogLevelColors.cpp", "forms/logviewer/LogLevelColors.cpp"},
        {"/home/src/project/src/common/base/HxException.cpp", "common/base/HxException.cpp"},
        {"Loose.cpp", "Loose.cpp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SourceModule(c.file), QString::fromUtf8(c.module)) << c.file;
}

} // namespace
