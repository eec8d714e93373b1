/*
 * Checks whole number formats, from the format code to the text and colour shown for a value.
 * Codes are registered with a formatter, which gives back a format or null for a code it refuses,
 * and the format then renders numbers or texts. Further tests write formats back as codes, also in
 * another language, and load them from the structure and the XML element that can hold them in
 * place of a code. Tables of cases drive most of the checks, with the code or value streamed into
 * the failure message.
 */
#include "NumFmtTestSupport.h"

#include "common/base/HxException.h"
#include "common/xml/SAXElement.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class NumberFormatTest : public ::testing::Test {
protected:
    TTestFormatterHost host;
    // Both formatters keep to one host, which is declared first so that it is constructed before
    // them and destroyed after them.
    TNumberFormatter en{&host, 1033, USSettings()};
    TNumberFormatter fr{&host, 1036, FrenchSettings()};
};

struct RenderCase {
    const char* code;
    double value;
    const char* expected;
};

} // namespace

// With two sections a negative value takes the second one, which shows its size without a sign:
// -12 through "0;(0)" gives "(12)", and the minus of "0;-0" is the literal in the code. A single
// section adds the minus itself, but not when the digits round to zero, so -0.001 through "0.00"
// gives "0.00".
TEST_F(NumberFormatTest, RendersNumbers)
{
    // Scaling comes before rounding: "0.00," turns 1234567 into 1234.567 and shows "1234.57".
    // Rounding follows the decimal digits and not the binary value: 1.005 is stored slightly below
    // that number and still gives "1.01". Numbers keep 15 significant digits, so
    // 123456789012345678 ends in "346000.00". With "##0.0E+0" the exponent moves in steps of
    // three, and 0.000123 reads "123.0E-6".
    const RenderCase cases[] = {
        // sections and conditions
        {"0;-0", -5, "-5"},
        {"0;-0", 0, "0"},
        {"0;-0;\"zero\"", 0, "zero"},
        {"0;(0)", -12, "(12)"},
        {"[>100]\"big\";[<0]\"neg\";\"small\"", 150, "big"},
        {"[>100]\"big\";[<0]\"neg\";\"small\"", -1, "neg"},
        {"[>100]\"big\";[<0]\"neg\";\"small\"", 50, "small"},
        {"[>100]0", 5, "5"},
        {"[>100]0", 500, "500"},
        {"[<=1]0.0;0", 1, "1.0"},
        // digits
        {"#,##0", 1234.5, "1,235"},
        {"0.00", 1234.5, "1234.50"},
        {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.25, "1.25"},
        {"#", 0, ""},
        {"0", 0, "0"},
        {"0", -0.001, "0"},
        {"0.00", -0.001, "0.00"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0.00", -1234567.891, "-1,234,567.89"},
        {"#,##0", 5, "5"},
        {"000,000", 12, "000,012"},
        {"0.00,", 1234567, "1234.57"},
        {"0.0,,", 123456789, "123.5"},
        {"0.--", 3, "3.--"},
        {"0.--", 3.5, "3.50"},
        {"0.0?", 2.5, "2.5 "},
        {"#.##", 0.5, ".5"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.01"},
        {"0", 1E20, "100000000000000000000"},
        {"0.00", 123456789012345678.0, "123456789012346000.00"},
        {"_(0_)", 5, " 5 "},
        {"* 0", 5, "5"},
        {"0.00\\ \"kg\"", 3, "3.00 kg"},
        {"$#,##0.00", 12.5, "$12.50"},
        {"[$€-407] #,##0.00", 5, "€ 5.00"},
        {"\"abc\"", 5, "abc"},
        {"[Red]General", -2.5, "-2.5"},
        {"[Red]General;[Blue]General", -2.5, "2.5"},
        // percent and scientific
        {"0%", 0.5, "50%"},
        {"0.00%", 0.125, "12.50%"},
        {"0%", 1.7E306, "#############"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", -0.00012345, "-1.23E-04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"##0.0E+0", 0.000123, "123.0E-6"},
        {"0.0E+00", 0, "0.0E+00"},
        // fractions
        {"#\" \"?/?", 1.25, "1 1/4"},
        {"#\" \"?/?", 0.5, " 1/2"},
        {"# ?/?", 1.25, "1 1/4"},
        {"# ?/?", 3, "3  "},
        {"?/?", 1.5, "3/2"},
        {"# ?" "?/??", 3.14159, "3  1/ 7"},
        {"# ?/?", -1.5, "-1 1/2"},
        // times and dates
        {"HH:MM", 0.75, "18:00"},
        {"[HH]:MM", 1.5, "36:00"},
        {"[MM]:SS", 0.01, "14:24"},
        {"[HH]:MM", -0.5, "-12:00"},
        {"HH:MM", -0.25, "18:00"},
        {"H:MM:SS.00", 0.123456, "2:57:46.60"},
        {"H:MM AM/PM", 0.75, "6:00 PM"},
        {"H:MM AM/PM", 0, "12:00 AM"},
        {"H:MM A/P", 0.5, "12:00 P"},
        {"DD/MM/YYYY HH:MM:SS", 0.99999999, "31/12/1899 00:00:00"},
        {"DD/MM/YYYY HH:MM:SS", 45000.5, "15/03/2023 12:00:00"},
        {"MM/DD/YYYY", 45000, "03/15/2023"},
        {"DDDD, MMMM D, YYYY", 45000, "Wednesday, March 15, 2023"},
        {"DDD MMM YY", 45000, "Wed Mar 23"},
        {"MMMMM", 45000, "M"},
        {"D/M/YYYY", 2, "1/1/1900"},
        {"[$-409]MM/DD/YY", 45000, "03/15/23"},
        {"YYYY-MM-DD", 61, "1900-03-01"},
        {"DD/MM/YYYY HH:MM", -1234.5, "13/08/1896 12:00"},
        {"DD/MM/YYYY", -1234.5, "13/08/1896"},
        {"[H]:MM:SS", 1234.5, "29628:00:00"},
        {"#,##0.00 [$€-1]", -1234.5, "-1,234.50 €"},
    };
    // Dates count days with 2 as 1 January 1900. 0.99999999 rounds up to a full day and so shows
    // 31/12/1899 at midnight. For -1234.5 the date comes from the truncated -1234, with noon as
    // its time, while a time alone wraps round the day: -0.25 gives "18:00". Elapsed hours do not
    // wrap, so 1.5 days give "36:00".
    for (const auto& c : cases) {
        const QString code = QString::fromUtf8(c.code);
        EXPECT_EQ(Render(en, code, c.value), QString::fromUtf8(c.expected)) << c.code << " " << c.value;
    }
}

TEST_F(NumberFormatTest, RendersWithTheLocale)
{
    const QChar nbsp(0xA0);
    EXPECT_EQ(Render(fr, QStringLiteral("# ##0,00"), 1234567.5), QStringLiteral("1%1234%1567,50").arg(nbsp, nbsp).replace(QStringLiteral("%1"), nbsp));
    EXPECT_EQ(Render(fr, QString::fromUtf8("0,00 €"), 3), QString::fromUtf8("3,00 €"));
    EXPECT_EQ(Render(fr, QStringLiteral("JJ/MM/AAAA"), 45000), "15/03/2023");
    // The French settings change the decimal mark, while the exponent keeps its letter, sign and
    // two digits.
    EXPECT_EQ(Render(fr, QStringLiteral("0,0E+00"), 1234), "1,2E+03");
}

TEST_F(NumberFormatTest, ColoursAndInvalidCodes)
{
    uint32_t color = 0;
    // The value is negative, so the second section gives both the text and the colour; its minus
    // is the literal in the code.
    EXPECT_EQ(Render(en, QStringLiteral("[Red]0.00;[Blue]-0.00"), -3, &color), "-3.00");
    EXPECT_EQ(color, 0xFF0000u);
    EXPECT_EQ(Render(en, QStringLiteral("[Red]0.00;[Blue]-0.00"), 3, &color), "3.00");
    EXPECT_EQ(color, 0x0000FFu);
    EXPECT_EQ(Render(en, QStringLiteral("[COLOR12]0"), 1, &color), "1");
    // The variable still holds red from the check before, so 0 shows that the palette colour was
    // really written.
    EXPECT_EQ(color, 0u);
    // Among the refused codes are an unknown colour, two colours in one section, a stray or
    // unclosed bracket, a condition on a third section, a misspelt operator, the empty code, a
    // condition on the second section alone and a fraction without a denominator.
    const char* invalid[] = {"[Pink]0", "[Red][Blue]0", "]0", "[>1]0;[>2]0;[>3]0", "[=<1]0", "[>1", "",
                             "0;[<1]0", "#/", "HH:#"};
    for (const char* code : invalid) EXPECT_TRUE(en.RegisterFormat(QString::fromUtf8(code)) == nullptr) << code;
    // A fifth section is ignored.
    EXPECT_NE(en.RegisterFormat(QStringLiteral("0;0;0;@;0")), nullptr);
}

TEST_F(NumberFormatTest, ConditionsCompleteMissingSections)
{
    TNumberFormat* format = en.RegisterFormat(QStringLiteral("[>100]0"));
    ASSERT_NE(format, nullptr);
    // ThousandsCount holds a marker here instead of a count: the section that the code left out is
    // filled in as General. That is why 5 through "[>100]0" still shows "5".
    EXPECT_EQ(format->Section(1).Info.ThousandsCount, NF_GENERAL_IN_SECTION);
    EXPECT_EQ(format->ToFormatCode(), "[>100]0;GENERAL");
    format = en.RegisterFormat(QStringLiteral("[>100]0;[<-100]0.0"));
    ASSERT_NE(format, nullptr);
    // With two explicit conditions the third section takes the values that meet neither, and it is
    // completed in the same way.
    EXPECT_EQ(format->Section(2).Info.ThousandsCount, NF_GENERAL_IN_SECTION);
    // Two sections read as non-negative and negative.
    format = en.RegisterFormat(QStringLiteral("0.0;-0.00"));
    ASSERT_NE(format, nullptr);
    // Zero belongs to the first of two plain sections, hence "greater or equal" and not "greater".
    EXPECT_EQ(format->FirstOperator(), NF_OP_GE);
    EXPECT_TRUE(format->HasDefaultConditions());
    // A limit that is not a number reads as 0.
    format = en.RegisterFormat(QStringLiteral("[>abc]0"));
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->FirstLimit(), 0.0);
}

TEST_F(NumberFormatTest, GeneralText)
{
    const TFormatSettings us = USSettings();
    // Ten whole digits are still written out, but eleven switch to an exponent with six
    // significant digits: 12345678901 gives "1.23457E+10". On the small side 0.0001 already takes
    // the exponent form, and a third is cut to nine decimals.
    struct {
        double value;
        const char* expected;
    } cases[] = {
        {12345678901.0, "1.23457E+10"}, {0.5, "0.5"}, {0, "0"}, {-2.5, "-2.5"}, {1.0 / 3, "0.333333333"},
        {0.00001, "1E-05"}, {1.5E-200, "1.5E-200"}, {123456789, "123456789"}, {1E100, "1E+100"},
        {9999999999.0, "9999999999"}, {-0.0001, "-1E-04"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGeneralNumber(c.value, us), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(FormatGeneralNumber(2.5, FrenchSettings()), "2,5");
}

TEST_F(NumberFormatTest, Texts)
{
    struct {
        const char* code;
        // False where the format has no section for texts, as with "0.00"; the text and colour are
        // then not checked.
        bool handled;
        const char* expected;
        // A fourth section applies to texts. One with a colour and no symbols leaves the text
        // unchanged and only colours it, and "_)" adds a blank as wide as the bracket.
        uint32_t color;
    } cases[] = {
        {"@", true, "abc", NF_NO_COLOR},
        {"\"<\"@\">\"", true, "<abc>", NF_NO_COLOR},
        {"0.00", false, "", NF_NO_COLOR},
        {"0;0;0;\"T:\"@", true, "T:abc", NF_NO_COLOR},
        {"0;0;0;[Red]", true, "abc", 0x0000FF},
        {"0;0;0;[Blue]@_)", true, "abc ", 0xFF0000},
    };
    for (const auto& c : cases) {
        TNumberFormat* format = en.RegisterFormat(QString::fromUtf8(c.code));
        ASSERT_NE(format, nullptr) << c.code;
        QString text;
        // Starting from NF_NO_COLOR lets a row without a colour pass whether the format writes
        // that value or leaves the argument alone.
        uint32_t color = NF_NO_COLOR;
        EXPECT_EQ(format->FormatText(QStringLiteral("abc"), text, color), c.handled) << c.code;
        if (!c.handled) continue;
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.code;
        EXPECT_EQ(color, c.color) << c.code;
    }
}

TEST_F(NumberFormatTest, ValueKinds)
{
    struct {
        const char* code;
        // 1 stands for plain numbers, scientific, fraction and currency codes included, 2 for
        // percent, 3 for date with time, 4 for date and 5 for time. 0 means no kind: text only, or
        // sections that disagree, as in "0%;0". A text section does not count as disagreement, so
        // "0;@" is still 1.
        int kind;
    } cases[] = {
        {"0", 1},      {"#,##0.00", 1}, {"0.00E+00", 1}, {"# ?/?", 1}, {"$0", 1},      {"0%", 2},
        {"DD/MM/YYYY HH:MM", 3}, {"DD/MM", 4}, {"HH:MM", 5}, {"@", 0},    {"\"x\"", 0}, {"0;@", 1},
        {"0%;0", 0},
    };
    for (const auto& c : cases) {
        TNumberFormat* format = en.RegisterFormat(QString::fromUtf8(c.code));
        ASSERT_NE(format, nullptr) << c.code;
        EXPECT_EQ(format->GetValueKind(), c.kind) << c.code;
    }
}

TEST_F(NumberFormatTest, FormatCodesRoundTrip)
{
    const char* codes[] = {"#,##0.00", "[Red]0;[Blue]-0", "[>100]0;[<-5]0.0;0.00", "DD/MM/YYYY HH:MM:SS",
                           "0.00E+00", "# ?/?", "0%", "[HH]:MM", "\"x\"@", "0.00,"};
    for (const char* c : codes) {
        TNumberFormat* format = en.RegisterFormat(QString::fromUtf8(c));
        ASSERT_NE(format, nullptr) << c;
        const QString rebuilt = format->ToFormatCode();
        // Equal formats are registered once, so getting the same pointer back proves that the
        // rebuilt code means the same, even if it is spelt differently.
        EXPECT_EQ(en.RegisterFormat(rebuilt), format) << c << " -> " << qPrintable(rebuilt);
    }
    // Written with another formatter's separators and keywords.
    TNumberFormat* format = en.RegisterFormat(QStringLiteral("[Red]#,##0.00;DD/MM"));
    ASSERT_NE(format, nullptr);
    // Colour names, date letters and separators all change to the French ones; the thousands
    // separator becomes a no-break space.
    EXPECT_EQ(format->ToFormatCode(&fr), QStringLiteral("[ROUGE]#%1##0,00;JJ/MM").arg(QChar(0xA0)));
}

TEST_F(NumberFormatTest, LoadsTheElementForm)
{
    TNumberFormatXml xml;
    xml.Type = NF_TYPE_NUMBER;
    TNumberFormatXmlSection section;
    // Hexadecimal digits as text, so "FF" is read as 0xFF, which is red.
    section.Color = QStringLiteral("FF");
    section.HasColor = true;
    section.DigitsBefore = 1;
    section.DigitsAfter = 2;
    section.SectionType = NF_TYPE_NUMBER;
    section.Symbols = {{NF_SYMBOLTYPE_DIGITS, QStringLiteral("0")},
                       {NF_SYMBOLTYPE_DECIMALSEP, QStringLiteral(".")},
                       {NF_SYMBOLTYPE_DIGITS, QStringLiteral("00")}};
    xml.Sections.push_back(section);
    TNumberFormat loaded(en);
    loaded.LoadFromXml(xml);
    // The loaded format is a separate object outside the formatter's list, so it is compared by
    // content and not by pointer.
    EXPECT_TRUE(loaded.Equals(*en.RegisterFormat(QStringLiteral("[Red]0.00"))));
    QString text;
    uint32_t color = 0;
    EXPECT_TRUE(loaded.FormatNumber(2.5, text, color));
    EXPECT_EQ(text, "2.50");
    EXPECT_EQ(color, 0xFFu);

    // Four sections are the limit. Loading a fifth throws, whereas a format code with five
    // sections is accepted and the last one ignored.
    xml.Sections.resize(5);
    EXPECT_THROW(loaded.LoadFromXml(xml), Exception);
    xml.Sections.resize(1);
    xml.Sections[0].Color = QStringLiteral("zz");
    EXPECT_THROW(loaded.LoadFromXml(xml), EConvertError);
    // Each field is put right before the next one is spoilt, so that every exception has a single
    // cause.
    xml.Sections[0].Color = QStringLiteral("FF");
    xml.Sections[0].DigitsAfter = -1;
    EXPECT_THROW(loaded.LoadFromXml(xml), Exception);
    // A condition on a limit that is not finite could not be written back.
    xml.Sections[0].DigitsAfter = 2;
    xml.HasFirstCondition = true;
    xml.FirstOperator = NF_OP_GT;
    for (double limit : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        xml.FirstLimit = limit;
        EXPECT_THROW(loaded.LoadFromXml(xml), Exception) << limit;
    }
    xml.FirstLimit = 10;
    // The same object loads again after the failed attempts. A condition is written in front of
    // the colour.
    loaded.LoadFromXml(xml);
    EXPECT_EQ(loaded.ToFormatCode(), "[>10][RED]0.00");
}

TEST_F(NumberFormatTest, LoadsTheXmlElement)
{
    // <nf t="16" op1="6" lim1="0"><s color="FF0000" nPre="1" eST="16"><y t="-1" st="+"/><y t="-5" st="0"/></s></nf>
    TSAXElement root(QStringLiteral("nf"));
    root.AddAttribute(new TSAXAttribute(QStringLiteral("t"), QStringLiteral("16")));
    // Operator 6 with limit 0 is read as "greater or equal to 0", which makes 7 take this section.
    root.AddAttribute(new TSAXAttribute(QStringLiteral("op1"), QStringLiteral("6")));
    root.AddAttribute(new TSAXAttribute(QStringLiteral("lim1"), QStringLiteral("0")));
    auto* section = new TSAXElement(QStringLiteral("s"));
    section->AddAttribute(new TSAXAttribute(QStringLiteral("color"), QStringLiteral("FF0000")));
    section->AddAttribute(new TSAXAttribute(QStringLiteral("nPre"), QStringLiteral("1")));
    section->AddAttribute(new TSAXAttribute(QStringLiteral("eST"), QStringLiteral("16")));
    // The type -1 is a literal and -5 a run of digits, so the section reads "+" followed by the
    // number, and 7 shows as "+7".
    for (auto [type, text] : {std::pair{"-1", "+"}, std::pair{"-5", "0"}}) {
        auto* symbol = new TSAXElement(QStringLiteral("y"));
        symbol->AddAttribute(new TSAXAttribute(QStringLiteral("t"), QString::fromLatin1(type)));
        symbol->AddAttribute(new TSAXAttribute(QStringLiteral("st"), QString::fromLatin1(text)));
        section->AddChild(symbol);
    }
    root.AddChild(section);
    TNumberFormat format(en);
    format.LoadFromXml(root);
    EXPECT_EQ(format.FirstOperator(), NF_OP_GE);
    QString text;
    uint32_t color = 0;
    EXPECT_TRUE(format.FormatNumber(7, text, color));
    EXPECT_EQ(text, "+7");
    EXPECT_EQ(color, 0xFF0000u);
    // Together with the section already there this makes five, one more than a format can hold.
    for (int i = 0; i < 4; ++i) root.AddChild(new TSAXElement(QStringLiteral("s")));
    EXPECT_THROW(format.LoadFromXml(root), Exception);
}

TEST_F(NumberFormatTest, BlankWidths)
{
    // Widths are counted in spaces, and they decide how much blank an underscore code adds:
    // "_(0_)" shows 5 as " 5 ". A control character takes none, narrow characters one, wide
    // letters three and others such as "a" two.
    EXPECT_EQ(BlankWidth(QChar(10)), 0);
    EXPECT_EQ(BlankWidth(u')'), 1);
    EXPECT_EQ(BlankWidth(u'i'), 1);
    EXPECT_EQ(BlankWidth(u'W'), 3);
    EXPECT_EQ(BlankWidth(u'm'), 3);
    EXPECT_EQ(BlankWidth(u'a'), 2);
    // A letter outside ASCII gets the middle width.
    EXPECT_EQ(BlankWidth(QChar(0xE9)), 2);
}
