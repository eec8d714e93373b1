#include "NumFmtTestSupport.h"

#include <gtest/gtest.h>

#include <random>

// Format codes come from files: any code must parse or be refused, and any
// parsed format must render any number, without a crash or an out-of-bounds read.
TEST(NumberFormatRobustness, RandomCodesParseAndRender)
{
    TTestFormatterHost host;
    TNumberFormatter formatters[] = {{&host, 1033, USSettings()}, {&host, 1036, FrenchSettings()},
                                     {&host, 1031, GermanSettings()}};
    const QString alphabet = QString::fromUtf8("0#?.,;:/%@E+-[]$~\"\\*_ HMSDYAJTmsdyhG<>=Red€ ");
    const double values[] = {0, -0.0, 1, -1, 0.5, -1234.5678, 1E15, -1E300, 1E-300, 45000.75, 4294967296.5, 1.7E308};
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> pick(0, alphabet.size() - 1);
    int parsed = 0;
    for (int n = 0; n < 3000; ++n) {
        QString code;
        const int len = length(random);
        for (int k = 0; k < len; ++k) code += alphabet[pick(random)];
        TNumberFormatter& f = formatters[n % 3];
        TNumberFormat* format = f.RegisterFormat(code);
        if (!format) continue;
        ++parsed;
        for (double v : values) {
            QString text;
            uint32_t color = 0;
            format->FormatNumber(v, text, color);
            format->FormatText(QStringLiteral("abc"), text, color);
        }
        format->ToFormatCode();
        format->GetValueKind();
    }
    EXPECT_GT(parsed, 100);
}
