#include "NumFmtTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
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

// The doubles at the edges of the representation through formats of every
// kind. A number that is not finite has no digits to show: every format,
// General included, shows the overflow text for it, as it does for a number
// too large for the format. A text ending in "..." is a prefix.
TEST(NumberFormatRobustness, EdgeDoublesGiveTheirDefinedTexts)
{
    TTestFormatterHost host;
    TNumberFormatter f{&host, 1033, USSettings()};
    const QString overflow = TNumberFormatScanner::GetOverflowText();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double denormal = std::numeric_limits<double>::denorm_min();
    const double huge = std::numeric_limits<double>::max();
    const double nonFinite[] = {inf, -inf, nan, -nan, std::numeric_limits<double>::signaling_NaN()};
    struct Case {
        const char* code; // null: the General format
        const char* denormal;
        const char* minusZero;
        const char* max;
    };
    const Case cases[] = {
        {nullptr, "4.9407E-324", "0", "1.7977E+308"},
        {"0.00", "0.00", "0.00", "179769313486232000000..."},
        {"#,##0", "0", "0", "179,769,313,486,232,000,000..."},
        {"0.00E+00", "4.94E-324", "0.00E+00", "1.80E+308"},
        {"#,##0.0E+0", "4,940.7E-327", "0.0E+0", "1,797.7E+305"},
        {"0%", "0%", "0%", "#############"},
        {"0.00%", "0.00%", "0.00%", "#############"},
        {"m/d/yyyy", "12/30/1899", "12/30/1899", "#############"},
        {"hh:mm:ss", "00:00:00", "00:00:00", "00:00:00"},
        {"[h]:mm", "0:00", "0:00", "#############"},
        {"m/d/yyyy h:mm", "12/30/1899 0:00", "12/30/1899 0:00", "#############"},
        {"#\" \"?/?", "0  ", "0  ", "#############"},
        {"?/?", "0/1", "0/1", "#############"},
        {"@", "", "", ""},
        {"\"text\"", "text", "text", "text"},
        {"0;-0;\"zero\";@", "0", "zero", "179769313486232000000..."},
        {"[>100]\"big\";[<0]\"neg\";\"small\"", "small", "small", "big"},
        {"[Red]General", "4.9407E-324", "0", "1.7977E+308"},
    };
    for (const Case& c : cases) {
        const TNumberFormat* format = c.code ? f.RegisterFormat(QString::fromUtf8(c.code)) : &f.GeneralFormat();
        ASSERT_NE(format, nullptr) << c.code;
        const char* label = c.code ? c.code : "General";
        auto render = [&](double value) {
            QString text;
            uint32_t color = 0;
            format->FormatNumber(value, text, color);
            return text;
        };
        for (double value : nonFinite) EXPECT_EQ(render(value), overflow) << label << " " << value;
        EXPECT_EQ(render(denormal).trimmed(), QString::fromUtf8(c.denormal).trimmed()) << label;
        EXPECT_EQ(render(-0.0), QString::fromUtf8(c.minusZero)) << label;
        const QString max = QString::fromUtf8(c.max);
        if (max.endsWith(u"..."))
            EXPECT_TRUE(render(huge).startsWith(max.chopped(3))) << label << ": " << render(huge).toStdString();
        else
            EXPECT_EQ(render(huge), max) << label;
    }
}

// The same through the formatter, which picks the implicit format of a
// number that has none.
TEST(NumberFormatRobustness, FormatterShowsNonFiniteNumbersAsOverflow)
{
    TTestFormatterHost host;
    TNumberFormatter f{&host, 1033, USSettings()};
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        TssValuePtr value(TssValue::CreateNumber(x));
        const TNumberFormat* formats[] = {nullptr, f.GetBuiltinFormat(0), f.GetBuiltinFormat(3), f.GetBuiltinFormat(6)};
        for (const TNumberFormat* format : formats) {
            QString text;
            uint32_t color = 0;
            f.FormatValue(value.get(), format, text, color);
            EXPECT_EQ(text, TNumberFormatScanner::GetOverflowText()) << x;
        }
    }
}
