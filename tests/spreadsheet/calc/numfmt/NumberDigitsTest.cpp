// The quick digit reader must give the very digits, exponents and texts of
// the printf-based conversion it stands in for, ties and carries included.

#include "common/base/FloatText.h"
#include "spreadsheet/calc/numfmt/NumberDigits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Collects values on which rounding is hard and returns each with both signs. The hand-picked ones
// include true ties such as 0.125, which is halfway between 0.12 and 0.13, and false ones such as
// 1.005, whose stored value lies slightly below the half.
std::vector<double> SampleValues()
{
    std::vector<double> values = {
        1, 0.5, 0.1, 0.125, 0.3, 2.5, 9.5, 99.5, 999999999999999.5, 0.05, 0.15, 1.005, 1234.5, 1234567.891,
        0.9999999999999999, 9.999999999999998, 99999.99999999999, 123456789012345678.0, 1.8E19, 1.9E19,
        std::ldexp(1.0, 63), std::ldexp(1.0, 64) - 2048, std::ldexp(1.0, 64), std::ldexp(1.0, -70),
        std::ldexp(1.0, -72), std::ldexp(1.0, -74), 4E-22, 1E-21, 1E-4, 0.00012345, 1E-5, 1E10, 12345678901.0,
        std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(), 0.0, -0.0, 1E300, 1E-300,
    };
    // Powers of two and their odd multiples end in a 5 at every length,
    // which puts exact ties under both roundings.
    for (int k = -75; k <= 66; ++k)
        for (double odd : {1.0, 3.0, 7.0, 45.0, 999.0, 4503599627370495.0})
            values.push_back(std::ldexp(odd, k));
    // Runs of nines carry through every digit.
    double nines = 9;
    // For k = 2 this adds 99, 0.99 and the two doubles next to 99. Rounding 0.99 to one digit
    // carries into a new leading 1 and raises the exponent.
    for (int k = 1; k <= 19; ++k, nines = nines * 10 + 9) {
        values.push_back(nines);
        values.push_back(nines / std::pow(10.0, k));
        values.push_back(std::nextafter(nines, 0.0));
        values.push_back(std::nextafter(nines, 1E30));
    }
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-1E6, 1E6);
    // Drawing the exponent evenly spreads the values from 1E-24 to 1E21. Drawing the values
    // themselves evenly would leave hardly any small ones.
    std::uniform_real_distribution<double> magnitude(-24, 21);
    for (int i = 0; i < 3000; ++i) {
        values.push_back(uniform(random));
        values.push_back(std::pow(10.0, magnitude(random)));
        // Rounded to two decimals, as amounts often are, which gives short decimal texts that
        // binary cannot hold exactly in most cases.
        values.push_back(std::round(uniform(random) * 100) / 100);
    }
    std::vector<double> withSigns;
    for (double v : values) {
        withSigns.push_back(v);
        withSigns.push_back(-v);
    }
    return withSigns;
}

} // namespace

// Compares digits and exponent with the printf-based conversion for precisions 0 to 19.
// DecimalDigits may use either way, so only the separate call to ExactDecimalDigits shows which
// values the quick one handles.
TEST(NumberDigitsTest, MatchesThePrintedDigitsAtEveryPrecision)
{
    int handled = 0;
    int total = 0;
    for (double value : SampleValues()) {
        for (int precision = 0; precision <= 19; ++precision) {
            QString expected;
            int expectedExponent = 0;
            FloatToDecimalDigits(value, precision, expected, expectedExponent);
            QString digits;
            int exponent = 0;
            DecimalDigits(value, precision, digits, exponent);
            ASSERT_EQ(digits, expected) << value << " precision " << precision;
            ASSERT_EQ(exponent, expectedExponent) << value << " precision " << precision;
            char raw[18];
            int rawExponent = 0;
            // A result of 0 means that the quick way declined the value, so only other results are
            // counted.
            if (ExactDecimalDigits(value, precision, raw, rawExponent) != 0) ++handled;
            ++total;
        }
    }
    // The comparison means little unless the quick way took most of them.
    EXPECT_GT(handled, total / 2);
}

TEST(NumberDigitsTest, MatchesTheGeneralText)
{
    // Infinities and NaN have no digits to compare, so they are added only here, where the whole
    // text is checked.
    const double odd[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> values = SampleValues();
    values.insert(values.end(), std::begin(odd), std::end(odd));
    // The precisions include both ends, 0 and 19, and each is tried with a point and with a comma,
    // so the separator is shown to be passed through.
    for (double value : values)
        for (int precision : {0, 1, 6, 10, 15, 18, 19})
            for (QChar separator : {QChar(u'.'), QChar(u',')})
                ASSERT_EQ(GeneralDigitsText(value, separator, precision), FloatToStrGeneral(value, separator, precision))
                    << value << " precision " << precision;
}
