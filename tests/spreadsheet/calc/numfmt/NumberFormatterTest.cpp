/*
 * Checks the formatter as the owner of a list of formats and as the entry point that turns a value
 * into text and colour. Registering a code finds or adds a format in that list; formatting a value
 * uses the given format, or one chosen from the value's number kind when there is none. The tests
 * cover the builtin list, each sort of value, cells with their display options and the conversion
 * of system date and time patterns. The last two check that a reused string and changed global
 * settings leave no trace of earlier texts.
 */
#include "NumFmtTestSupport.h"

#include "common/base/FormatSettings.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <gtest/gtest.h>

namespace {

class NumberFormatterTest : public ::testing::Test {
protected:
    TTestFormatterHost host;
    // Takes the address of the host, which therefore has to be declared above it.
    TNumberFormatter en{&host, 1033, USSettings()};

    // Each call starts with an empty string and colour 0, which gives the baseline that the test
    // with one reused string compares against. A null format leaves the choice of format to the
    // formatter.
    QString Text(const TssValue* value, const TNumberFormat* format = nullptr, uint32_t* color = nullptr)
    {
        QString text;
        uint32_t c = 0;
        en.FormatValue(value, format, text, c);
        if (color) *color = c;
        return text;
    }

    // The result owns the value. A test may pass get() of the temporary straight to Text, because
    // the temporary lives until the end of the full expression.
    static TssValuePtr Number(double x, TssNumberKind kind = TssNumberKind::Number)
    {
        TssValuePtr v(TssValue::CreateNumber(x));
        v->SetNumberKind(kind);
        return v;
    }
};

} // namespace

TEST_F(NumberFormatterTest, BuiltinFormatsComeFirst)
{
    // An assertion that stops the test, since the loop below reads 19 items by index.
    ASSERT_EQ(en.Formats().Count(), 19);
    const char* codes[] = {"0",        "0.00",     "0%",       "0.00%",     "M/D/YYYY", "H:MM:SS\" \"AM/PM",
                           "M/D/YYYY\" \"H:MM:SS\" \"AM/PM", "@", "#,##0", "#,##0.00", "DDDD\", \"MMMM\" \"D\", \"YYYY",
                           "0.00E+00", "#,##0.0E+0", "#\" \"?/?", "#\" \"?" "?/??", "\"$\"#,##0.00",
                           "\"$\"#,##0.00;[RED]\"$\"#,##0.00", "\"$\"#,##0.00;\"-$\"#,##0.00",
                           "\"$\"#,##0.00;[RED]\"-$\"#,##0.00"};
    for (int i = 0; i < 19; ++i) EXPECT_EQ(en.Formats().GetItem(i)->ToFormatCode(), QString::fromUtf8(codes[i])) << i;
    EXPECT_EQ(en.GetBuiltinFormat(7), en.Formats().GetItem(7));
    // Item 8 exists in the list, but GetBuiltinFormat serves only positions 0 to 7.
    EXPECT_EQ(en.GetBuiltinFormat(8), nullptr);
    EXPECT_EQ(en.GetBuiltinFormat(-1), nullptr);
}

TEST_F(NumberFormatterTest, RegisteringInternsFormats)
{
    // The pointer is compared, not the content: a code that equals a builtin format has to give
    // that very object.
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("#,##0")), en.Formats().GetItem(8));
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("0.00")), en.Formats().GetItem(1));
    // General has no format object and gives null, just like the invalid code below, so null alone
    // does not tell the two apart.
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("general")), nullptr);
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("bad[")), nullptr);
    TNumberFormat* a = en.RegisterFormat(QStringLiteral("0.000"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("0.000")), a);
    // 19 builtin formats and "0.000" make 20; registering that code twice added it once.
    EXPECT_EQ(en.Formats().Count(), 20);
    // Different literal texts make different formats.
    EXPECT_NE(en.RegisterFormat(QStringLiteral("0\" kg\"")), en.RegisterFormat(QStringLiteral("0\" lb\"")));
    en.ResetFormats();
    // A reset keeps the first eight formats only, the same range that GetBuiltinFormat serves, and
    // their positions do not change.
    EXPECT_EQ(en.Formats().Count(), 8);
    EXPECT_EQ(en.RegisterFormat(QStringLiteral("0.00%")), en.Formats().GetItem(3));
}

TEST_F(NumberFormatterTest, ImplicitFormats)
{
    // Without a format the number kind decides. A percentage that is whole after scaling shows no
    // decimals, 3 giving "300%", while 0.125 gives "12.50%" with two.
    EXPECT_EQ(Text(Number(3, TssNumberKind::Percent).get()), "300%");
    EXPECT_EQ(Text(Number(0.125, TssNumberKind::Percent).get()), "12.50%");
    // A plain number gets the General text, where twelve whole digits are too many to write out.
    EXPECT_EQ(Text(Number(123456789012.0).get()), "1.23457E+11");
    EXPECT_EQ(Text(Number(12345).get()), "12345");
    EXPECT_EQ(Text(Number(2.5).get()), "2.5");
    EXPECT_EQ(Text(Number(45000, TssNumberKind::Date).get()), "3/15/2023");
    EXPECT_EQ(Text(Number(0.5, TssNumberKind::Time).get()), "12:00:00 PM");
    EXPECT_EQ(Text(Number(45000.75, TssNumberKind::DateTime).get()), "3/15/2023 6:00:00 PM");
    // A missing value is allowed and has no implicit format, and neither has a text.
    EXPECT_EQ(en.GetImplicitFormat(nullptr), nullptr);
    TssValuePtr text(TssValue::CreateString(QStringLiteral("x")));
    EXPECT_EQ(en.GetImplicitFormat(text.get()), nullptr);
}

TEST_F(NumberFormatterTest, ValuesOfEveryKind)
{
    TNumberFormat* twoDecimals = en.RegisterFormat(QStringLiteral("[Red]0.00;[Blue]-0.00"));
    ASSERT_NE(twoDecimals, nullptr);
    uint32_t color = 0;
    TssValuePtr text(TssValue::CreateString(QStringLiteral("abc")));
    EXPECT_EQ(Text(text.get(), twoDecimals, &color), "abc");
    EXPECT_EQ(color, 0x0000FFu); // as the format colours 0
    TssValuePtr error(TssValue::CreateError(errNA));
    // The number format does not touch an error value; its own text is shown.
    EXPECT_EQ(Text(error.get(), twoDecimals), "#N/A");
    TssValuePtr boolean(TssValue::CreateBoolean(true));
    EXPECT_EQ(Text(boolean.get()), "TRUE");
    TssValuePtr empty(TssValue::Create());
    EXPECT_EQ(Text(empty.get(), twoDecimals), "");
    EXPECT_EQ(Text(nullptr), "");
    TssValuePtr reference(TssValue::CreateCellReference(nullptr, ssPoint(1, 1)));
    // An unresolved reference shows as empty, not as an error.
    EXPECT_EQ(Text(reference.get(), twoDecimals), "");
    EXPECT_EQ(Text(Number(-2).get(), twoDecimals, &color), "-2.00");
    EXPECT_EQ(color, 0xFF0000u);
    // A chosen section without symbols shows nothing.
    EXPECT_EQ(Text(Number(-2).get(), en.RegisterFormat(QStringLiteral("0;"))), "");
    // A hundred times 1E307 is 1E309, beyond the largest double, so the overflow text appears.
    EXPECT_EQ(Text(Number(1E307, TssNumberKind::Number).get(), en.RegisterFormat(QStringLiteral("0%"))),
              "#############");
    // Texts through a text format.
    EXPECT_EQ(Text(Number(5).get(), en.RegisterFormat(QStringLiteral("\"<\"@\">\""))), "<5>");
}

TEST_F(NumberFormatterTest, WithoutHostNothingIsFormatted)
{
    TNumberFormatter alone(nullptr, 1033, USSettings());
    QString text;
    uint32_t color = 0;
    TssValuePtr v = Number(5);
    alone.FormatValue(v.get(), nullptr, text, color);
    // Even a plain 5 without a format gives the overflow text when there is no host.
    EXPECT_EQ(text, "#############");
}

TEST_F(NumberFormatterTest, CellTexts)
{
    TssValuePtr zero = Number(0);
    TssValuePtr falseValue(TssValue::CreateBoolean(false));
    TssValuePtr text(TssValue::CreateString(QStringLiteral("0012")));
    TNumberFormat* textFormat = en.GetBuiltinFormat(7);
    TNumberFormat* number = en.GetBuiltinFormat(1);
    // With showZeros off, 0 and FALSE show nothing, also under a number format, but a text format
    // still shows "0". With useCellText on, the text format gives the cell's own text, "cell", in
    // place of the value "0012".
    struct {
        const TssValue* value;
        const TNumberFormat* format;
        bool showZeros;
        bool useCellText;
        const char* expected;
    } cases[] = {
        {zero.get(), nullptr, true, false, "0"},        {zero.get(), nullptr, false, false, ""},
        {zero.get(), number, false, false, ""},         {falseValue.get(), nullptr, false, false, ""},
        {falseValue.get(), nullptr, true, false, "FALSE"}, {text.get(), textFormat, true, false, "0012"},
        {text.get(), textFormat, true, true, "cell"},   {zero.get(), textFormat, false, false, "0"},
    };
    for (const auto& c : cases) {
        TNumberFormatCell cell{c.value, QStringLiteral("cell"), c.showZeros};
        QString out;
        uint32_t color = 0;
        en.FormatCellValue(cell, c.format, c.useCellText, out, color);
        EXPECT_EQ(out, QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST_F(NumberFormatterTest, UsSettingsWithTheFlag)
{
    TNumberFormatter us(&host, 1033, true);
    // The date format at position 4 and the decimal point have to be the US ones although no
    // settings are passed.
    EXPECT_EQ(us.Formats().GetItem(4)->ToFormatCode(), "M/D/YYYY");
    EXPECT_EQ(us.GetDecimalSeparator(), u'.');
}

TEST_F(NumberFormatterTest, LocaleConversions)
{
    TNumberFormatter fr(&host, 1036, FrenchSettings());
    // The pattern's day and year letters become the French keywords, with all letters in capitals.
    EXPECT_EQ(fr.ConvertDateFormat(QStringLiteral("dd/MM/yyyy")), "JJ/MM/AAAA");
    // Minutes come out as MM, the same letters as a month; the scanner tells them apart by their
    // neighbours.
    EXPECT_EQ(fr.ConvertTimeFormat(QStringLiteral("HH:mm:ss")), "HH:MM:SS");
    EXPECT_EQ(en.ConvertTimeFormat(QStringLiteral("h:mm:ss AMPM")), "H:MM:SS AM/PM");
    EXPECT_EQ(fr.GetCurrencyCode(), QStringLiteral("#%1##0,00 ").arg(QChar(0xA0)) + QString::fromUtf8("€"));
    EXPECT_EQ(en.GetCurrencyCode(), "$#,##0.00");
    TNumberFormatter de(&host, 1031, GermanSettings());
    EXPECT_EQ(de.ConvertDateFormat(QStringLiteral("dd.MM.yyyy")), "TT.MM.JJJJ");
    QString text;
    uint32_t color = 0;
    // Item 16 shows negative amounts in red and without a minus, so -1234.5 reads "1.234,50 €"
    // with the German separators and currency.
    de.Formats().GetItem(16)->FormatNumber(-1234.5, text, color);
    EXPECT_EQ(text, QString::fromUtf8("1.234,50 €"));
    EXPECT_EQ(color, 0x0000FFu);
}

// One string takes value after value, as a grid fills its cells: each text
// must be what a fresh string gets, whatever the previous text left behind
// (a longer text, the overflow text, an empty one).
TEST_F(NumberFormatterTest, OneStringReusedAcrossValuesGivesFreshTexts)
{
    struct Case {
        const char* code; // null: no format
        double value;
    };
    // The order is deliberate: long texts, overflow texts and short ones follow one another. A
    // date code with 1E9 or -1E9 overflows, and the next row then has to produce a short, ordinary
    // text in the same string.
    const Case cases[] = {
        {"[Red]#,##0.00;[Blue]-#,##0.00", -1234567.891}, {"0", 5},
        {"DD/MM/YYYY", 1E9},             // overflow, then a short text
        {"0%", 0.5},                     {"MMMM D, YYYY H:MM AM/PM", 45000.75},
        {"# ?/?", 3.25},                 {"0.00E+00", -0.000123},
        {"HH:MM:SS.000", 0.123456},      {"# ?/?", 0},
        {"[H]:MM", -1.5},                {"DD/MM/YYYY", -1E9},
        {"0.00", 0},                     {"@", 2.5},
        {nullptr, 1234.5678},            {"#,##0", 0.2},
        {"0000", -7},                    {"YYYY", 100},
        {"# ?" "?/?" "?", -2.0 / 3},           {"0.0,,", 123456789},
        {"0.00", 1E300},                 {"DDDD", 45000},
    };
    // Declared outside the loop so that each call receives the text of the row before it.
    QString reused;
    for (const Case& c : cases) {
        const TNumberFormat* format = c.code ? en.RegisterFormat(QString::fromLatin1(c.code)) : nullptr;
        if (c.code) {
            ASSERT_NE(format, nullptr) << c.code;
        }
        TssValuePtr value = Number(c.value);
        // Both colours start from 0, so a difference can only come from the formatting itself.
        uint32_t reusedColor = 0;
        en.FormatValue(value.get(), format, reused, reusedColor);
        uint32_t color = 0;
        EXPECT_EQ(reused, Text(value.get(), format, &color)) << (c.code ? c.code : "(none)") << " " << c.value;
        EXPECT_EQ(reusedColor, color) << (c.code ? c.code : "(none)") << " " << c.value;
    }
}

// Month and day names come from the process-wide settings; a change of those
// settings shows in the next text, also after texts made with the old names.
TEST_F(NumberFormatterTest, NamesFollowAChangeOfTheGlobalSettings)
{
    // A copy, taken before the first change, and declared before the guard that refers to it so
    // that it is still alive when the guard is destroyed.
    const TFormatSettings saved = GetGlobalFormatSettings();
    struct Restore {
        const TFormatSettings& settings;
        // A destructor restores the settings even when an assertion leaves the test early;
        // otherwise the changed names would leak into later tests of the same process.
        ~Restore() { SetGlobalFormatSettings(settings); }
    } restore{saved};
    // Both formats are registered before the settings change and are not registered again, so new
    // names can only show if they are looked up while formatting.
    const TNumberFormat* names = en.RegisterFormat(QStringLiteral("DDD MMM MMMM DDDD"));
    const TNumberFormat* dateTime = en.RegisterFormat(QStringLiteral("MMMM D, YYYY H:MM"));
    ASSERT_NE(names, nullptr);
    ASSERT_NE(dateTime, nullptr);
    TssValuePtr value = Number(45000.25); // Wednesday 15 March 2023, 6:00

    const TFormatSettings english = USSettings();
    TFormatSettings french = english;
    // The arrays count from 0: month 2 is March, and day 3 is Wednesday with Sunday as 0. Other
    // names stay English, as the test value needs only these two.
    french.ShortMonthNames[2] = QStringLiteral("mars");
    french.LongMonthNames[2] = QStringLiteral("Mars");
    french.ShortDayNames[3] = QStringLiteral("mer.");
    french.LongDayNames[3] = QStringLiteral("mercredi");
    struct Step {
        const TFormatSettings* settings;
        const char* names;
        const char* dateTime;
    };
    // The return to English in the third step catches names that would be kept from the French
    // step.
    const Step steps[] = {
        {&english, "Wed Mar March Wednesday", "March 15, 2023 6:00"},
        {&french, "mer. mars Mars mercredi", "Mars 15, 2023 6:00"},
        {&english, "Wed Mar March Wednesday", "March 15, 2023 6:00"},
    };
    for (const Step& step : steps) {
        SetGlobalFormatSettings(*step.settings);
        // The second round formats under unchanged settings, so a repeated text is checked as well
        // as the first one after a change.
        for (int twice = 0; twice < 2; ++twice) {
            EXPECT_EQ(Text(value.get(), names), QString::fromUtf8(step.names));
            EXPECT_EQ(Text(value.get(), dateTime), QString::fromUtf8(step.dateTime));
        }
    }
}
