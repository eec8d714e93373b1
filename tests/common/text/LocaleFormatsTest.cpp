/*
 * Checks how format settings are built from locale data, then uses them to write and read dates
 * and numbers. A locale id leads to a TLocaleInfo, whose User items are preferred and whose
 * NoUserOverride items serve as a fallback for separators. Tests shape such data, register it
 * under a synthetic id with ReplaceLocaleInfo, and read the resulting settings. Later tests cover
 * the global settings, the switch to the interface language and the conversion of server values.
 * The last one starts separate processes, because the system locale is read once per process.
 */
#include "common/text/FormatDateTime.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/LocaleFormats.h"
#include "common/text/NumberText.h"

#include "common/base/FloatText.h"
#include "TextTestSupport.h"

#include "common/base/HxException.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Ids of synthetic locales the tests register.
constexpr TLocaleId kSynthetic = 0x2001;

class LocaleFormatsTest : public TextTest {
protected:
    void TearDown() override
    {
        // Passing nullopt withdraws the registered data, so a later test that uses the same id
        // does not inherit it. The base class then restores the global settings, the clock and the
        // default locale.
        ReplaceLocaleInfo(kSynthetic, std::nullopt);
        TextTest::TearDown();
    }

    static TFormatSettings Settings(TLocaleId id)
    {
        TFormatSettings s;
        GetLocaleFormatSettings(id, s);
        return s;
    }
};

// Names are accepted with an underscore or a hyphen, and an encoding suffix such as .UTF-8 is
// ignored. An unknown name gives 0, which is why the default id is checked to be something else.
TEST_F(LocaleFormatsTest, LocaleIds)
{
    EXPECT_EQ(LocaleIdFromName(QStringLiteral("fr_FR")), 1036u);
    EXPECT_EQ(LocaleIdFromName(QStringLiteral("fr-CA")), 3084u);
    EXPECT_EQ(LocaleIdFromName(QStringLiteral("de_DE.UTF-8")), 1031u);
    EXPECT_EQ(LocaleIdFromName(QStringLiteral("xx_YY")), 0u);
    EXPECT_EQ(LocaleNameFromId(1033), QStringLiteral("en_US"));
    EXPECT_NE(GetDefaultLCID(), 0u);
}

TEST_F(LocaleFormatsTest, French)
{
    const TFormatSettings fr = Settings(1036);
    EXPECT_EQ(fr.DecimalSeparator, u',');
    EXPECT_EQ(fr.ListSeparator, u';');
    EXPECT_EQ(fr.DateSeparator, u'/');
    EXPECT_EQ(fr.TimeSeparator, u':');
    EXPECT_EQ(fr.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(fr.LongDateFormat, QStringLiteral("dddd d MMMM yyyy"));
    EXPECT_EQ(fr.ShortTimeFormat, QStringLiteral("hh:mm"));
    EXPECT_EQ(fr.LongTimeFormat, QStringLiteral("hh:mm:ss"));
    // Name lists count from zero: months start at January and days at Sunday, so index 0 is
    // janvier in one and dimanche in the other.
    EXPECT_EQ(fr.LongMonthNames[0], QStringLiteral("janvier"));
    EXPECT_EQ(fr.LongDayNames[0], QStringLiteral("dimanche"));
    EXPECT_EQ(fr.CurrencyString, QStringLiteral("\u20ac"));
    EXPECT_EQ(fr.CurrencyFormat, 3);  // "1 €"
    EXPECT_EQ(fr.CurrencyDecimals, 2);
}

TEST_F(LocaleFormatsTest, EnglishAndGerman)
{
    const TFormatSettings en = Settings(1033);
    EXPECT_EQ(en.DecimalSeparator, u'.');
    EXPECT_EQ(en.ThousandSeparator, u',');
    EXPECT_EQ(en.ListSeparator, u',');
    // The locale's own short date has a two-digit year, unlike the fixed US settings tested
    // further down, which use M/d/yyyy. The two sources are not interchangeable.
    EXPECT_EQ(en.ShortDateFormat, QStringLiteral("M/d/yy"));
    EXPECT_EQ(en.ShortTimeFormat, QStringLiteral("h:mm AMPM"));
    EXPECT_EQ(en.LongTimeFormat, QStringLiteral("h:mm:ss AMPM"));
    EXPECT_EQ(en.CurrencyFormat, 0);
    EXPECT_EQ(en.NegCurrFormat, 0);  // "($1)"
    const TFormatSettings de = Settings(1031);
    EXPECT_EQ(de.DecimalSeparator, u',');
    EXPECT_EQ(de.ThousandSeparator, u'.');
    EXPECT_EQ(de.DateSeparator, u'.');
    // A slash in a pattern stands for DateSeparator, so with the dot checked above this pattern
    // writes 06.07.09 for 6 July 2009. The long pattern below holds its dot as plain text.
    EXPECT_EQ(de.ShortDateFormat, QStringLiteral("dd/MM/yy"));
    EXPECT_EQ(de.LongDateFormat, QStringLiteral("dddd, d. MMMM yyyy"));
    EXPECT_EQ(de.NegCurrFormat, 8);  // "-1 €"
}

TEST_F(LocaleFormatsTest, LiteralLettersOfPatternsAreQuoted)
{
    const TFormatSettings pt = Settings(1046);
    // Unquoted, the d of "de" would be taken for a day field and print 6 in the middle of the
    // sentence. The next check formats day 40000, 6 July 2009, to show that the quoted words
    // survive.
    EXPECT_EQ(pt.LongDateFormat, QStringLiteral("dddd, d\" de \"MMMM\" de \"yyyy"));
    EXPECT_EQ(FormatDateTime(pt.LongDateFormat, 40000, pt), QStringLiteral("segunda-feira, 6 de julho de 2009"));
}

TEST_F(LocaleFormatsTest, UsSettings)
{
    TFormatSettings us;
    GetUSFormatSettings(us);
    EXPECT_EQ(us.DecimalSeparator, u'.');
    EXPECT_EQ(us.ListSeparator, u',');
    EXPECT_EQ(us.ThousandSeparator, u',');
    EXPECT_EQ(us.DateSeparator, u'/');
    EXPECT_EQ(us.TimeSeparator, u':');
    EXPECT_EQ(us.CurrencyString, QStringLiteral("$"));
    EXPECT_EQ(us.ShortDateFormat, QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(us.LongDateFormat, QStringLiteral("dddd, MMMM d, yyyy"));
    EXPECT_EQ(us.ShortTimeFormat, QStringLiteral("h:mm AMPM"));
    EXPECT_EQ(us.LongTimeFormat, QStringLiteral("h:mm:ss AMPM"));
    EXPECT_EQ(us.TimeAMString, QStringLiteral("AM"));
    EXPECT_EQ(us.TimePMString, QStringLiteral("PM"));
}

TEST_F(LocaleFormatsTest, ServerSettings)
{
    const TFormatSettings& s = ServerFormatSettings();
    EXPECT_EQ(s.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(s.DateSeparator, u'/');
    // These settings mark the hours with capital HH and leave the AM and PM texts empty, so the
    // clock runs over 24 hours: 14:05:09 stays as it is.
    EXPECT_EQ(s.LongTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(s.TimeSeparator, u':');
    EXPECT_TRUE(s.TimeAMString.isEmpty());
    EXPECT_TRUE(s.TimePMString.isEmpty());
    EXPECT_EQ(s.DecimalSeparator, u',');
    // A null character means that no grouping mark exists, which differs from a space or any other
    // visible separator.
    EXPECT_TRUE(s.ThousandSeparator.isNull());
    EXPECT_EQ(s.ListSeparator, u';');
    // Repeated calls return a reference to the same object, so a caller may hold on to the
    // reference instead of copying the settings.
    EXPECT_EQ(&s, &ServerFormatSettings());
}

TEST_F(LocaleFormatsTest, MultiCharacterUserSeparatorFallsBackToTheLocalesOwn)
{
    // Starts from real French data and spoils chosen items, so that everything else stays
    // plausible. WithItem's result has to be assigned back for the change to reach info.
    TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("fr_FR")));
    info.User = info.User.WithItem(TLocaleItem::DecimalSeparator, QStringLiteral("<>"))
                    .WithItem(TLocaleItem::ThousandSeparator, QStringLiteral("--"));
    info.NoUserOverride = info.NoUserOverride.WithItem(TLocaleItem::ThousandSeparator, QStringLiteral("__"));
    ReplaceLocaleInfo(kSynthetic, info);
    // The last argument is the separator in use so far, here the first character of "<>". Two
    // characters cannot fill a one-character setting, so the comma from the locale's own items
    // replaces it.
    EXPECT_EQ(GetLocaleSeparatorChar(kSynthetic, TLocaleItem::DecimalSeparator, u'<'), u',');
    const TFormatSettings s = Settings(kSynthetic);
    EXPECT_EQ(s.DecimalSeparator, u',');
    // Neither source has one character: the run-time's first character stays.
    EXPECT_EQ(s.ThousandSeparator, u'-');
}

TEST_F(LocaleFormatsTest, SeparatorRules)
{
    // Two kinds of missing value are told apart here: nullopt stands for an item that cannot be
    // read, an empty string for one that was read and holds nothing. The first keeps the current
    // character, the second moves on to the locale's own.
    TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("en_US")));
    info.User = info.User.WithItem(TLocaleItem::ListSeparator, std::nullopt)
                    .WithItem(TLocaleItem::TimeSeparator, QString());
    ReplaceLocaleInfo(kSynthetic, info);
    // Unreadable: keep the current one.
    EXPECT_EQ(GetLocaleSeparatorChar(kSynthetic, TLocaleItem::ListSeparator, u'|'), u'|');
    // Empty: the locale's own one.
    EXPECT_EQ(GetLocaleSeparatorChar(kSynthetic, TLocaleItem::TimeSeparator, QChar()), u':');
    // One character: the current one, already taken from it.
    EXPECT_EQ(GetLocaleSeparatorChar(kSynthetic, TLocaleItem::DecimalSeparator, u'#'), u'#');
    // An unknown locale reads nothing.
    EXPECT_EQ(GetLocaleSeparatorChar(0x7777, TLocaleItem::DecimalSeparator, u'#'), u'#');
}

TEST_F(LocaleFormatsTest, ListSeparatorDistinctFromDecimalSeparator)
{
    // If one character separated both list items and decimals, "1,5" could be one number or two.
    // The list separator gives way: with a decimal comma it becomes a semicolon, and with a
    // decimal semicolon, as in the second half, it becomes a comma.
    TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("fr_FR")));
    info.User = info.User.WithItem(TLocaleItem::ListSeparator, QStringLiteral(","));
    ReplaceLocaleInfo(kSynthetic, info);
    EXPECT_EQ(Settings(kSynthetic).ListSeparator, u';');
    info.User = info.User.WithItem(TLocaleItem::DecimalSeparator, QStringLiteral(";"))
                    .WithItem(TLocaleItem::ListSeparator, QStringLiteral(";"));
    ReplaceLocaleInfo(kSynthetic, info);
    EXPECT_EQ(Settings(kSynthetic).ListSeparator, u',');
}

// A short date pattern is kept if a date written with it can be read again. Patterns with month
// names fail that here and are replaced by a numeric one, with two-digit day and month and a
// four-digit year, in the sequence that DateOrder gives.
TEST_F(LocaleFormatsTest, ShortDatePatternThatDoesNotReadBackIsRebuilt)
{
    struct Case {
        const char* pattern;
        const char* order;
        const char* expected;
    };
    // DateOrder 0 puts the month first, 1 the day and 2 the year. So "d MMM yyyy" with 1 turns
    // into dd/MM/yyyy, and "yyyy MMMM d" with 2 into yyyy/MM/dd.
    const Case cases[] = {
        {"d MMM yyyy", "1", "dd/MM/yyyy"},
        {"MMMM d, yyyy", "0", "MM/dd/yyyy"},
        {"yyyy MMMM d", "2", "yyyy/MM/dd"},
        {"dd/MM/yyyy", "0", "dd/MM/yyyy"},  // reads back: kept whatever the order says
    };
    for (const Case& c : cases) {
        // The data is built anew on each pass, so one case's pattern and order cannot leak into
        // the next.
        TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("en_GB")));
        info.User = info.User.WithItem(TLocaleItem::ShortDatePattern, QString::fromLatin1(c.pattern))
                        .WithItem(TLocaleItem::DateSeparator, QStringLiteral("/"))
                        .WithItem(TLocaleItem::DateOrder, QString::fromLatin1(c.order));
        ReplaceLocaleInfo(kSynthetic, info);
        EXPECT_EQ(Settings(kSynthetic).ShortDateFormat, QString::fromLatin1(c.expected)) << c.pattern;
    }
}

TEST_F(LocaleFormatsTest, DateOrder)
{
    EXPECT_EQ(GetLocaleDateOrder(1033), ldoMDY);
    EXPECT_EQ(GetLocaleDateOrder(1036), ldoDMY);
    EXPECT_EQ(GetLocaleDateOrder(1041), ldoYMD);
    TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("fr_FR")));
    // Three ways for the order to be unusable: no value, text that is not a number, and a number
    // beyond the highest valid one, 2. They share one exception message.
    for (const std::optional<QString>& bad : {std::optional<QString>(), std::optional<QString>("x"),
                                              std::optional<QString>("3")}) {
        info.User = info.User.WithItem(TLocaleItem::DateOrder, bad);
        ReplaceLocaleInfo(kSynthetic, info);
        try {
            GetLocaleDateOrder(kSynthetic);
            // FAIL() returns from the test function, so a missing exception ends the test here and
            // the remaining values are not tried.
            FAIL() << "no date order";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Can't retrieve Date Order !"));
        }
    }
    // Reached only when the short date pattern fails the reference date.
    info.User = info.User.WithItem(TLocaleItem::ShortDatePattern, QStringLiteral("MMMM yyyy"));
    // info was declared outside the loop and still carries the last bad order, "3". The new
    // pattern has no day, so it cannot give the reference date back; the rebuild then asks for the
    // order and throws.
    ReplaceLocaleInfo(kSynthetic, info);
    TFormatSettings s;
    EXPECT_THROW(GetLocaleFormatSettings(kSynthetic, s), Exception);
}

TEST_F(LocaleFormatsTest, UserSettingsFollowTheDefaultLocale)
{
    TLocaleInfo info = TLocaleInfo::FromQLocale(QLocale(QStringLiteral("de_DE")));
    info.User = info.User.WithItem(TLocaleItem::DecimalSeparator, QStringLiteral("!"));
    // The replacement goes under the machine's real default id, since GetUserFormatSettings takes
    // no id and looks that one up itself.
    ReplaceLocaleInfo(GetDefaultLCID(), info);
    TFormatSettings user;
    GetUserFormatSettings(user);
    // TearDown clears just the synthetic id, so this replacement has to be withdrawn here. The
    // settings were already filled in, and the checks below look at that copy.
    ReplaceLocaleInfo(GetDefaultLCID(), std::nullopt);
    EXPECT_EQ(user.DecimalSeparator, u'!');
    EXPECT_EQ(user.DateSeparator, u'.');
}

TEST_F(LocaleFormatsTest, ApplyLocaleToGlobalFormatSettings)
{
    ApplyLocaleToGlobalFormatSettings(1036);
    const TFormatSettings g = GetGlobalFormatSettings();
    EXPECT_EQ(g.DecimalSeparator, u',');
    EXPECT_EQ(g.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // A default-constructed QLocale reflects Qt's default locale, so this shows that the call
    // changes Qt's own formatting as well as the global settings. The base TearDown sets that
    // locale back to C.
    EXPECT_EQ(QLocale().name(), QStringLiteral("fr_FR"));
}

// Under C or POSIX the dates and numbers follow the interface language in the
// global settings, and the numbers in the user's too (those a workbook takes),
// typed and shown; a real regional setting keeps its own.
TEST_F(LocaleFormatsTest, DatesAndNumbersFollowTheInterfaceLanguageOnlyWithoutRegionalSettings)
{
    // Begins from default-constructed settings, so that the values compared later do not depend on
    // what an earlier test or the start of the program left behind.
    SetGlobalFormatSettings(TFormatSettings{});
    for (const char* c : {"C", "POSIX", "C.UTF-8"}) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(GivesNoRegionalSettings(QLocale(QString::fromLatin1(c))));
    }
    EXPECT_FALSE(GivesNoRegionalSettings(QLocale(QStringLiteral("de_DE"))));
    EXPECT_FALSE(GivesNoRegionalSettings(QLocale(QStringLiteral("en_US"))));

    // Both snapshots are taken before the switch: system holds the global settings, whose times
    // must not change, and own holds the default locale's settings, whose dates the user's
    // settings must keep.
    const TFormatSettings system = GetGlobalFormatSettings();
    TFormatSettings own;
    GetLocaleFormatSettings(GetDefaultLCID(), own);
    // The first argument plays the system locale and the second the interface language. A true
    // result means that the language's formats were applied, which happens because C carries no
    // regional settings.
    EXPECT_TRUE(ApplyInterfaceLanguageFormats(QLocale::c(), QLocale(QLocale::French, QLocale::France)));
    TFormatSettings user;
    GetUserFormatSettings(user);
    const TFormatSettings global = GetGlobalFormatSettings();
    EXPECT_EQ(global.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // The list counts months from zero, so index 10 is November, while QLocale::monthName further
    // down counts from one and needs 11 for the same month.
    EXPECT_EQ(global.LongMonthNames.at(10), QStringLiteral("novembre"));
    EXPECT_EQ(global.ShortDayNames.at(1), QStringLiteral("lun."));
    // The user's dates stay the system's (a workbook's, as before).
    EXPECT_EQ(user.ShortDateFormat, own.ShortDateFormat);
    // The number checks run on the global and the user's settings alike, as both take their
    // separators from the interface language.
    for (const TFormatSettings& g : {GetGlobalFormatSettings(), user}) {
        EXPECT_EQ(g.DecimalSeparator, u',');
        EXPECT_EQ(g.ListSeparator, u';');
        EXPECT_EQ(g.ThousandSeparator, Settings(1036).ThousandSeparator);
        double typed = 0;
        EXPECT_TRUE(TryTextToFloatFmt(QStringLiteral("12,5"), typed, g));
        EXPECT_EQ(typed, 12.5);
        // A decimal point is refused rather than read as a grouping mark, so 12.5 can never turn
        // into 125 without notice. The next check shows that numbers are written without grouping:
        // 85000,5.
        EXPECT_FALSE(TryTextToFloatFmt(QStringLiteral("12.5"), typed, g));
        EXPECT_EQ(FloatToStr(85000.5, g), QStringLiteral("85000,5"));
    }
    // Times stay the system's.
    EXPECT_EQ(GetGlobalFormatSettings().LongTimeFormat, system.LongTimeFormat);
    EXPECT_EQ(QLocale().monthName(11), QStringLiteral("novembre"));
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 31), QLocale::ShortFormat), QStringLiteral("31/12/2026"));

    // Applies a second language on top of the first. The French names and separators must give way
    // completely, since the language may change while the system locale remains C.
    EXPECT_TRUE(ApplyInterfaceLanguageFormats(QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)));
    GetUserFormatSettings(user);
    EXPECT_EQ(GetGlobalFormatSettings().LongMonthNames.at(10), QStringLiteral("November"));
    for (const TFormatSettings& g : {GetGlobalFormatSettings(), user}) {
        EXPECT_EQ(g.DecimalSeparator, u'.');
        EXPECT_EQ(g.ListSeparator, u',');
        EXPECT_EQ(FloatToStr(85000.5, g), QStringLiteral("85000.5"));
    }
    EXPECT_EQ(QLocale().monthName(11), QStringLiteral("November"));

    // Now the system has a real regional setting. The German default is installed first so that
    // the checks can tell whether the refused call, which returns false, left it and the global
    // settings alone.
    SetUserLocale(QLocale(QStringLiteral("de_DE")));
    const TFormatSettings before = GetGlobalFormatSettings();
    EXPECT_FALSE(ApplyInterfaceLanguageFormats(QLocale(QStringLiteral("de_DE")), QLocale(QLocale::French)));
    EXPECT_EQ(QLocale().name(), QStringLiteral("de_DE"));
    EXPECT_EQ(GetGlobalFormatSettings().LongMonthNames, before.LongMonthNames);
    EXPECT_EQ(GetGlobalFormatSettings().DecimalSeparator, before.DecimalSeparator);
    // The user's settings are the system's again.
    GetLocaleFormatSettings(GetDefaultLCID(), own);
    GetUserFormatSettings(user);
    EXPECT_EQ(user.DecimalSeparator, own.DecimalSeparator);
    EXPECT_EQ(user.LongMonthNames, own.LongMonthNames);
}

TEST_F(LocaleFormatsTest, TextRoundTripsWithServerUserAndUsSettings)
{
    TFormatSettings us;
    GetUSFormatSettings(us);
    struct Named {
        const char* name;
        TFormatSettings settings;
    };
    const Named all[] = {{"server", ServerFormatSettings()}, {"en-US", us},         {"fr", Settings(1036)},
                         {"de", Settings(1031)},           {"ja", Settings(1041)}, {"en-GB", Settings(2057)}};
    // The time has whole seconds because the written text carries nothing finer. A fraction would
    // be lost on the way and the comparison would fail.
    const TDateTime value = EncodeDate(2009, 7, 6) + EncodeTime(14, 5, 9, 0);
    for (const Named& n : all) {
        const QString text = DateTimeToStr(value, n.settings);
        TDateTime back = 0;
        EXPECT_TRUE(TryTextToDateTime(text, back, n.settings)) << n.name << " " << text.toStdString();
        // Date-times are counted in days, so 1e-9 is less than a tenth of a millisecond: enough
        // for rounding, far too little to hide a wrong second. German text has the year as 09,
        // which must read back as 2009.
        EXPECT_NEAR(back, value, 1e-9) << n.name << " " << text.toStdString();
        const QString number = FloatToStr(-1234.5, n.settings);
        double v = 0;
        EXPECT_TRUE(TryTextToFloatFmt(number, v, n.settings)) << n.name << " " << number.toStdString();
        EXPECT_EQ(v, -1234.5) << n.name;
    }
    double v = 0;
    // The decimal separator is strict in both directions. Server settings refuse a point and US
    // settings a comma, so text read with the wrong settings fails instead of giving another
    // number.
    EXPECT_FALSE(TryTextToFloatFmt(QStringLiteral("3.5"), v, ServerFormatSettings()));
    EXPECT_FALSE(TryTextToFloatFmt(QStringLiteral("3,5"), v, us));
}

// Server text is read with the server's settings and written with the global ones. The first half
// uses French globals, which look much the same; the second switches to US globals, where the
// decimal comma, the date order and the clock all change.
TEST_F(LocaleFormatsTest, ServerValueToDisplayText)
{
    ApplyLocaleToGlobalFormatSettings(1036);
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Double"), QStringLiteral("3,5")), QStringLiteral("3,5"));
    // The value passes through a number and does not keep its spelling, so the trailing zero of
    // 1234,50 is dropped.
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Decimal"), QStringLiteral("1234,50")),
              QStringLiteral("1234,5"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.DateTime"), QStringLiteral("06/07/2009 14:30:00")),
              QStringLiteral("06/07/2009 14:30:00"));
    TFormatSettings us;
    GetUSFormatSettings(us);
    SetGlobalFormatSettings(us);
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Double"), QStringLiteral("3,5")), QStringLiteral("3.5"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Double"), QStringLiteral("1,5E20")),
              QStringLiteral("1.5E20"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.DateTime"), QStringLiteral("06/07/2009 14:30:00")),
              QStringLiteral("7/6/2009 2:30:00 PM"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.DateTime"), QStringLiteral("06/07/2009")),
              QStringLiteral("7/6/2009"));
    // A midnight time disappears from the display, just as it does with DateTimeToStr, so this
    // result equals that of the plain date above.
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.DateTime"), QStringLiteral("06/07/2009 00:00:00")),
              QStringLiteral("7/6/2009"));
    // Unknown types and values that do not read are returned unchanged.
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.String"), QStringLiteral("3,5")), QStringLiteral("3,5"));
    // With a decimal comma on the server side, 3.5 is not a number. It comes back untouched, and
    // the match with the US spelling is a coincidence.
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Double"), QStringLiteral("3.5")), QStringLiteral("3.5"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.DateTime"), QStringLiteral("2009-07-06")),
              QStringLiteral("2009-07-06"));
    EXPECT_EQ(ServerValueToDisplayText(QStringLiteral("System.Double"), QString()), QString());
}

// What a machine whose only locale is `name` shows for 2 November 2026 09:30,
// written between brackets to the standard error stream, followed by "ok" when
// the text reads back. The system locale is read once a process, from the
// environment, so this runs in a process of its own that sets it first.
[[noreturn]] void PrintDateOnAMachineWith(const char* name)
{
    // Inherited variables are removed first so that none of them can mix another language into the
    // result. LC_ALL and LANG are then set to the one name under test.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LANG", "LANGUAGE"})
        unsetenv(variable);
    setenv("LC_ALL", name, 1);
    setenv("LANG", name, 1);
    // The environment must be complete before this call, the first here to ask for the default
    // locale. Variables set later would have no effect in this process.
    ApplyLocaleToGlobalFormatSettings(GetDefaultLCID());
    const TDateTime value = EncodeDate(2026, 11, 2) + EncodeTime(9, 30, 0, 0);
    const QString text = DateTimeToStr(value);
    TDateTime back = 0;
    const bool readsBack = TryTextToDateTimeGlobal(text, back) && qAbs(back - value) < 1e-9;
    // The text goes to standard error because that is the stream a death test compares with its
    // matcher. The closing "ok" lets one string report both the display and the reading back.
    std::fprintf(stderr, "[%s]%s\n", text.toUtf8().constData(), readsBack ? "ok" : "");
    std::fflush(stderr);
    // Ends the process at once, without exit handlers or static destructors, and with the code 0
    // that the test expects. Since _exit does not flush the C streams, the flush comes before it.
    _exit(0);
}

// Qt reads a locale's formats from its own data, not from the machine's
// generated locales: every name here works on a fresh machine.
TEST(LocaleFormatsOfTheMachine, DatesReadWellWhateverTheMachinesLocale)
{
    // In this style the child runs the test program afresh instead of continuing from a fork. A
    // forked child would inherit a system locale that had already been read, and the new variables
    // would be ignored.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Day 2 and month 11 make a swapped order visible: en_US shows 11/2/26 where the others begin
    // with 02. The names without a region give a four-digit year and a 24-hour clock.
    const struct {
        const char* Locale;
        const char* Shown;
    } cases[] = {
        {"C.UTF-8", "[02/11/2026 09:30:00]ok"},
        {"POSIX", "[02/11/2026 09:30:00]ok"},
        {"C", "[02/11/2026 09:30:00]ok"},
        {"fr_FR.UTF-8", "[02/11/2026 09:30:00]ok"},
        {"en_US.UTF-8", "[11/2/26 9:30:00 AM]ok"},
        {"de_DE.UTF-8", "[02.11.26 09:30:00]ok"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(PrintDateOnAMachineWith(c.Locale), ::testing::ExitedWithCode(0), ::testing::HasSubstr(c.Shown))
            << c.Locale;
}

} // namespace
