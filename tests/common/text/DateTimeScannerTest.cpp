/*
 * Checks how text is read into TDateTime values, in which the whole part counts days and the
 * fraction is the time of day. The tests range from parsers that must use up the whole text down
 * to single steps of TDateTimeScanner. Many change a copy of the server's settings to vary field
 * order, century window or marker texts, while others set the global settings or the user's
 * locale. Several expected dates take 2026 as the current year.
 */
#include "common/text/DateTimeScanner.h"
#include "common/text/Collation.h"
#include "common/text/LocaleFormats.h"
#include "TextTestSupport.h"

namespace {

// Adding the time is right only from day 0 onwards; earlier dates need it subtracted, as a later
// test shows.
TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

class DateTimeScannerTest : public TextTest {};

TEST_F(DateTimeScannerTest, ServerFormat)
{
    const TFormatSettings& fs = ServerFormatSettings();
    TDateTime v = -1;
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("06/07/2009 14:30:00"), v, fs));
    EXPECT_DOUBLE_EQ(v, DT(2009, 7, 6, 14, 30));
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("06/07/2009"), v, fs));
    // 6 July 2009 is day 40000 counted from 30 December 1899. Reading the month first would give 7
    // June, so the number also confirms the order of the fields.
    EXPECT_EQ(v, 40000);
    // Without a date the result is the fraction alone, on day 0.
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("14:30"), v, fs));
    EXPECT_DOUBLE_EQ(v, EncodeTime(14, 30, 0, 0));
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("06/07/2009 14:30:00,250"), v, fs));
    EXPECT_DOUBLE_EQ(v, DT(2009, 7, 6, 14, 30, 0, 250));
}

TEST_F(DateTimeScannerTest, Rejections)
{
    const TFormatSettings& fs = ServerFormatSettings();
    TDateTime v = 0;
    // The list holds impossible values such as 31 February and hour 25, parts missing after a
    // separator, wrong separators and text left over at the end. A blank before a lone time is
    // refused as well.
    for (const char* text : {"", "x", "31/02/2009", "06/07/2009 25:00", "06/07/2009 14:30 x", "06/07/2009x",
                             "14:", "14:30:", "14h30", " 14:30", "06/07/", "06-07-2009"})
        EXPECT_FALSE(TryTextToDateTime(QString::fromLatin1(text), v, fs)) << text;
}

TEST_F(DateTimeScannerTest, AmPm)
{
    TFormatSettings en;
    GetUSFormatSettings(en);
    // TryTextToDateTimeGlobal takes no settings argument, so the US format has to be made the
    // global one first.
    SetGlobalFormatSettings(en);
    TDateTime v = 0;
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("10:00 AM"), v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(10, 0, 0, 0));
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("10:00 PM"), v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(22, 0, 0, 0));
    // Hour 12 is the special case: with AM it becomes 0, with PM it stays 12, and other PM hours
    // gain 12. The marker's case does not matter.
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("12:15 am"), v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(0, 15, 0, 0));
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("12:15 PM"), v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(12, 15, 0, 0));
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("10 PM"), v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(22, 0, 0, 0));
    ASSERT_TRUE(TryTextToDateTimeGlobal(QStringLiteral("7/6/2009 10:00 PM"), v));
    EXPECT_DOUBLE_EQ(v, DT(2009, 7, 6, 22));
    // A blank is required before the marker, and with a marker the hour must lie between 1 and 12,
    // so 13 and 0 are refused.
    EXPECT_FALSE(TryTextToDateTimeGlobal(QStringLiteral("10:00AM"), v));
    EXPECT_FALSE(TryTextToDateTimeGlobal(QStringLiteral("13:00 PM"), v));
    EXPECT_FALSE(TryTextToDateTimeGlobal(QStringLiteral("0:30 AM"), v));
    // The settings' own texts are read too, the English ones always.
    en.TimeAMString = QStringLiteral("matin");
    en.TimePMString = QStringLiteral("soir");
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("9:00 soir"), v, en));
    EXPECT_DOUBLE_EQ(v, EncodeTime(21, 0, 0, 0));
    // The settings now hold only the French texts, yet the English marker still works.
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("9:00 PM"), v, en));
    EXPECT_DOUBLE_EQ(v, EncodeTime(21, 0, 0, 0));
}

TEST_F(DateTimeScannerTest, NumberTakesAtMostFourDigits)
{
    const QString text = QStringLiteral(" 12345");
    TDateTimeScanner scanner(text, ServerFormatSettings());
    int value = 0, digits = 0;
    // The leading blank is skipped and reading stops after four digits, at position 1 + 4 = 5. The
    // fifth digit is no error; it stays for the next call.
    ASSERT_TRUE(scanner.ScanNumber(value, digits));
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(scanner.Position(), 5);
    ASSERT_TRUE(scanner.ScanDigits(value, digits));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(scanner.ScanDigits(value, digits));
}

TEST_F(DateTimeScannerTest, TwoDigitYearWindow)
{
    TFormatSettings fs = ServerFormatSettings();
    // The window runs from 1976 to 2075. 30 would be 1930, before the base, and moves to 2030; 80
    // stays 1980, and 76 shows that the base year itself belongs to the window.
    fs.TwoDigitYearCenturyWindow = 50;  // 2026: base 1976
    TDateTime v = 0;
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/30"), v, fs));
    EXPECT_EQ(v, EncodeDate(2030, 2, 1));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/80"), v, fs));
    EXPECT_EQ(v, EncodeDate(1980, 2, 1));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/76"), v, fs));
    EXPECT_EQ(v, EncodeDate(1976, 2, 1));
    // Three digits are a year of their own.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/030"), v, fs));
    // The number of digits decides, not the value: "030" is the year 30 and gets no century.
    EXPECT_EQ(v, EncodeDate(30, 2, 1));
    // Without a window the year stays in the century of the base.
    fs.TwoDigitYearCenturyWindow = 0;
    // The base is now 2026 itself, and the year just takes its century, so 80 becomes 2080 instead
    // of 1980.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/30"), v, fs));
    EXPECT_EQ(v, EncodeDate(2030, 2, 1));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("01/02/80"), v, fs));
    EXPECT_EQ(v, EncodeDate(2080, 2, 1));
}

TEST_F(DateTimeScannerTest, DateOrdersAndCurrentYear)
{
    TFormatSettings fs = ServerFormatSettings();
    TDateTime v = 0;
    // Two numbers are day and month in the order of the pattern, and the current year is filled
    // in.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("06/07"), v, fs));
    EXPECT_EQ(v, EncodeDate(2026, 7, 6));
    fs.ShortDateFormat = QStringLiteral("M/d/yyyy");
    ASSERT_TRUE(TryStrToDate(QStringLiteral("06/07"), v, fs));
    EXPECT_EQ(v, EncodeDate(2026, 6, 7));
    ASSERT_TRUE(TryStrToDate(QStringLiteral("7/6/2009"), v, fs));
    EXPECT_EQ(v, 40000);
    fs.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    ASSERT_TRUE(TryStrToDate(QStringLiteral("2009/07/06"), v, fs));
    EXPECT_EQ(v, 40000);
    ASSERT_TRUE(TryStrToDate(QStringLiteral("09/7/6"), v, fs));
    EXPECT_EQ(v, 40000);
    // With a pattern that starts with the year, two numbers are still month and day, not year and
    // month.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("7/6"), v, fs));
    EXPECT_EQ(v, EncodeDate(2026, 7, 6));
    // A trailing separator and blanks are skipped.
    ASSERT_TRUE(TryStrToDate(QStringLiteral("2009/07/06/  "), v, fs));
    // A pattern that starts with an era skips the text before the first digit.
    fs.ShortDateFormat = QStringLiteral("gg yyyy/MM/dd");
    ASSERT_TRUE(TryStrToDate(QStringLiteral("AD 2009/07/06"), v, fs));
    EXPECT_EQ(v, 40000);
}

TEST_F(DateTimeScannerTest, DatesBeforeTheScaleSubtractTheTime)
{
    TDateTime v = 0;
    // The date is day -1 and 06:00 is 0.25, so the result is -1 - 0.25 = -1.25. Adding would give
    // -0.75, which is a time on day 0.
    ASSERT_TRUE(TryTextToDateTime(QStringLiteral("29/12/1899 06:00"), v, ServerFormatSettings()));
    EXPECT_DOUBLE_EQ(v, -1.25);
}

TEST_F(DateTimeScannerTest, MiddleEastDayNameIsSkipped)
{
    TFormatSettings fs = ServerFormatSettings();
    fs.ShortDateFormat = QStringLiteral("dd/MM/yyyy ddd");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    TDateTime v = 0;
    // The pattern alone does not permit a day name; the same kind of text is accepted only after
    // the locale changes to an Arabic one.
    EXPECT_FALSE(TryTextToDateTime(QStringLiteral("06/07/2009 Mon 10:00"), v, fs));
    SetUserLocale(QLocale(QStringLiteral("ar_SA")));
    EXPECT_TRUE(TryStrToDate(QStringLiteral("06/07/2009 Mon"), v, fs));
    EXPECT_EQ(v, 40000);
    EXPECT_TRUE(TryStrToDate(QStringLiteral("06/07/2009 Mon day"), v, fs));
    // Word by word up to the AM text.
    const QString text = QStringLiteral("06/07/2009 Mon day AM 10:00");
    // Skipping words must stop in front of the AM text, because the marker belongs to the time
    // that follows. The scanner is used directly here since its position shows where the date
    // ended.
    TDateTimeScanner scanner(text, fs);
    ASSERT_TRUE(scanner.ScanDate(v));
    EXPECT_EQ(scanner.Position(), text.indexOf(QStringLiteral("AM")));
}

} // namespace
