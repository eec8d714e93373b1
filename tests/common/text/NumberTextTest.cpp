/*
 * Checks the conversions between text and numbers: integers in decimal or hexadecimal,
 * floating-point values with a chosen decimal separator, and doubles written as their 64 raw bits.
 * The Try functions report bad input through their result, while their counterparts throw
 * EConvertError. Most cases sit in tables that hold the input, whether it is accepted, and the
 * value.
 */
#include "common/text/NumberText.h"

#include "common/base/HxException.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(StrToInt64, RuntimeSyntax)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // Hexadecimal text fills the raw 64 bits, so sixteen F digits give -1, while a seventeenth
    // digit no longer fits and is refused. Decimal text must stay within the signed range. Spaces
    // are accepted in front but not behind.
    const Case cases[] = {
        {"-42", true, -42},
        {"  +7", true, 7},
        {"$10", true, 16},
        {"0x10", true, 16},
        {"-$10", true, -16},
        {"$FFFFFFFFFFFFFFFF", true, -1},
        {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", false, 0},
        {"$10000000000000000", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12 ", false, 0},
        {"1.0", false, 0},
        {"$", false, 0},
    };
    for (const Case& c : cases) {
        std::int64_t v = 0;
        EXPECT_EQ(TryStrToInt64(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToInt64(QStringLiteral("abc")), EConvertError);
}

TEST(StrToInt64, DecimalOnlyRefusesHexadecimal)
{
    std::int64_t v = 0;
    EXPECT_FALSE(TryStrToInt64Dec(QStringLiteral("0x10"), v));
    EXPECT_FALSE(TryStrToInt64Dec(QStringLiteral("$10"), v));
    EXPECT_TRUE(TryStrToInt64Dec(QStringLiteral("-42"), v));
    EXPECT_EQ(v, -42);
}

TEST(StrToInt, ThirtyTwoBits)
{
    int v = 0;
    // The same rule at 32 bits: eight F digits are a bit pattern and give -1, but decimal
    // 2147483648 is one above the maximum and fails.
    EXPECT_TRUE(TryStrToInt(QStringLiteral("$FFFFFFFF"), v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(TryStrToInt(QStringLiteral("2147483648"), v));
    EXPECT_TRUE(TryStrToInt(QStringLiteral("-2147483648"), v));
}

TEST(TextToFloat, WithTheSettingsDecimalSeparator)
{
    TFormatSettings fr;
    fr.DecimalSeparator = u',';
    fr.ThousandSeparator = u' ';
    TFormatSettings en;
    struct Case {
        const char* text;
        const TFormatSettings* fs;
        bool ok;
        double value;
    };
    // Spaces on both sides are accepted here, unlike for integers, so " -1,5E3 " gives -1.5 times
    // 1000, or -1500. "1 000" fails even though the settings name a space as the thousand
    // separator.
    const Case cases[] = {
        {"3,5", &fr, true, 3.5},   {"3.5", &fr, false, 0},   {"3.5", &en, true, 3.5},
        {"3,5", &en, false, 0},    {" -1,5E3 ", &fr, true, -1500}, {"1e-2", &en, true, 0.01},
        {",5", &fr, true, 0.5},    {"5,", &fr, true, 5},     {",", &fr, false, 0},
        {"1E", &en, false, 0},     {"1 000", &fr, false, 0}, {"", &en, false, 0},
        {"INF", &en, false, 0},    {"NAN", &en, false, 0},   {"1e999", &en, false, 0},
        {"+2", &en, true, 2},      {"0x10", &en, false, 0},
    };
    for (const Case& c : cases) {
        // 99 is a marker: after a failed conversion it must still be there, which proves that the
        // output is left alone on bad input.
        double v = 99;
        EXPECT_EQ(TryTextToFloatFmt(QString::fromLatin1(c.text), v, *c.fs), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : 99) << c.text;
    }
    EXPECT_THROW(TextToFloat(QStringLiteral("x"), en), EConvertError);
}

TEST(TextToFloat, GlobalSettings)
{
    // No fixture restores the global settings for this test, so they are saved here and put back
    // by hand at the end.
    const TFormatSettings saved = GetGlobalFormatSettings();
    TFormatSettings fr = saved;
    fr.DecimalSeparator = u',';
    SetGlobalFormatSettings(fr);
    double v = 0;
    EXPECT_TRUE(TryTextToFloat(QStringLiteral("2,25"), v));
    EXPECT_EQ(v, 2.25);
    EXPECT_FALSE(TryTextToFloat(QStringLiteral("2.25"), v));
    SetGlobalFormatSettings(saved);
}

TEST(FloatHexBits, RoundTrip)
{
    EXPECT_EQ(FloatToHexBits(1.0), QStringLiteral("3FF0000000000000"));
    EXPECT_EQ(FloatToHexBits(-2.0), QStringLiteral("C000000000000000"));
    for (double d : {0.0, -0.0, 1.0, -1.5, 3.141592653589793, 1e-310, std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::infinity()}) {
        // HexToInt64 returns the double that has these bits, not an integer. The bytes are
        // compared because -0.0 == 0.0 is true and would hide a lost sign.
        const double back = HexToInt64(FloatToHexBits(d));
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << d;
    }
    // A NaN is unequal even to itself, so it is tested by kind and stays out of the loop above.
    EXPECT_TRUE(std::isnan(HexToInt64(FloatToHexBits(std::nan("")))));
    EXPECT_EQ(HexToInt64(QStringLiteral("3ff0000000000000")), 1.0);
    EXPECT_THROW(HexToInt64(QStringLiteral("XYZ")), EConvertError);
    EXPECT_THROW(HexToInt64(QString()), EConvertError);
}

} // namespace
