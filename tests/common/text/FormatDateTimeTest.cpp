/*
 * Formats one fixed afternoon moment, and midnight and noon of the same day, and compares the text
 * exactly. The fixture supplies US and French settings as fresh copies, so a test can change
 * separators, patterns or name lists without touching another test. Most calls pass the settings
 * in; the closing test also replaces the global ones, which the base fixture puts back afterwards.
 */
#include "common/text/FormatDateTime.h"
#include "common/text/LocaleFormats.h"
#include "TextTestSupport.h"

namespace {

class FormatDateTimeTest : public TextTest {
protected:
    TFormatSettings Us() const
    {
        TFormatSettings s;
        GetUSFormatSettings(s);
        return s;
    }
    TFormatSettings Fr() const
    {
        TFormatSettings s;
        GetLocaleFormatSettings(1036, s);
        return s;
    }
};

// Monday 6 July 2009, 14:05:09.045
const TDateTime kValue = 40000 + (14 * 3600 + 5 * 60 + 9 + 0.045) / 86400.0;

TEST_F(FormatDateTimeTest, PatternLetters)
{
    const TFormatSettings us = Us();
    struct Case {
        const char* format;
        const char* text;
    };
    // The meaning of m depends on what precedes it: alone, mm gives 07, the month, but in hh:mm:ss
    // it gives 05, the minutes. Letters that form no specifier are copied as they stand, and a
    // quote left open runs to the end of the pattern.
    const Case cases[] = {
        {"d dd ddd dddd", "6 06 Mon Monday"},
        {"m mm mmm mmmm", "7 07 Jul July"},
        {"yy yyyy y", "09 2009 09"},
        {"h hh n nn s ss", "14 14 5 05 9 09"},
        {"hh:mm:ss", "14:05:09"},
        {"h 'x' m", "14 x 5"},           // minutes: an hour came before, text between is no token
        {"z zz zzz", "45 45 045"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn a/p", "2:05 p"},
        {"h:nn ampm", "2:05 PM"},
        {"hh:nn AMPM", "02:05 PM"},
        {"h:nn 'h' ampm", "2:05 h PM"},  // the quoted "h" does not end the search
        {"h h:nn ampm", "14 2:05 PM"},   // only the hour right before the specifier
        {"yyyy/mm/dd", "2009/07/06"},
        {"\"dd\" 'mm' d", "dd mm 6"},
        {"ddddd", "7/6/2009"},
        {"dddddd", "Monday, July 6, 2009"},
        {"t", "2:05 PM"},
        {"tt", "2:05:09 PM"},
        {"c", "7/6/2009 2:05:09 PM"},
        {"aaa aaaa", "Mon Monday"},
        {"a b q", "a b q"},
        {"'open", "open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.format), kValue, us), QString::fromLatin1(c.text)) << c.format;
}

TEST_F(FormatDateTimeTest, SeparatorsComeFromTheSettings)
{
    TFormatSettings s = Us();
    s.DateSeparator = u'.';
    s.TimeSeparator = u'h';
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kValue, s), QStringLiteral("06.07.2009 14h05"));
    // A null separator adds no character at all, so day 06 and month 07 close up to 0607.
    s.DateSeparator = QChar();
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm"), kValue, s), QStringLiteral("0607"));
}

TEST_F(FormatDateTimeTest, MidnightAndNoon)
{
    const TFormatSettings us = Us();
    EXPECT_EQ(FormatDateTime(QStringLiteral("h AMPM"), 40000.0, us), QStringLiteral("12 AM"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h AMPM"), 40000.5, us), QStringLiteral("12 PM"));
    // DateTimeToStr leaves out a time of exactly midnight. The next check uses .5, noon, so its
    // time is written, and shows that an empty pattern gives date and time together.
    EXPECT_EQ(DateTimeToStr(40000.0, us), QStringLiteral("7/6/2009"));
    EXPECT_EQ(FormatDateTime(QString(), 40000.5, us), QStringLiteral("7/6/2009 12:00:00 PM"));
}

TEST_F(FormatDateTimeTest, NestedPatternsStopAtTwoLevels)
{
    TFormatSettings s = Us();
    // The short date pattern now refers to itself. Expansion has to end without recursing for
    // ever, and the unresolved inner ddddd adds no text, which leaves the exclamation mark.
    s.ShortDateFormat = QStringLiteral("ddddd");
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd!"), kValue, s), QStringLiteral("!"));
}

TEST_F(FormatDateTimeTest, ShortNameListsAreNotOverrun)
{
    TFormatSettings s = Us();
    // Monday is the second name in a list that starts with Sunday, so a one-name list has no entry
    // for it, just as the emptied list has none for July. Both fields come out blank.
    s.LongMonthNames.clear();
    s.ShortDayNames = QStringList{QStringLiteral("Sun")};
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm|ddd|"), kValue, s), QStringLiteral("||"));
}

TEST_F(FormatDateTimeTest, ServerUserAndUsSettings)
{
    const TFormatSettings& server = ServerFormatSettings();
    EXPECT_EQ(DateTimeToStr(kValue, server), QStringLiteral("06/07/2009 14:05:09"));
    EXPECT_EQ(DateToStr(kValue, server), QStringLiteral("06/07/2009"));
    EXPECT_EQ(TimeToStr(kValue, server), QStringLiteral("14:05:09"));
    const TFormatSettings fr = Fr();
    EXPECT_EQ(DateTimeToStr(kValue, fr), QStringLiteral("06/07/2009 14:05:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), kValue, fr), QStringLiteral("lundi 6 juillet 2009"));
    const TFormatSettings us = Us();
    EXPECT_EQ(DateToStr(kValue, us), QStringLiteral("7/6/2009"));
    EXPECT_EQ(TimeToStr(kValue, us), QStringLiteral("2:05:09 PM"));
    TFormatSettings de;
    GetLocaleFormatSettings(1031, de);
    EXPECT_EQ(DateTimeToStr(kValue, de), QStringLiteral("06.07.09 14:05:09"));
    // The calls below pass no settings and so read the global ones, French from here on.
    SetGlobalFormatSettings(fr);
    EXPECT_EQ(DateToStr(kValue), QStringLiteral("06/07/2009"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm"), kValue), QStringLiteral("juillet"));
}

} // namespace
