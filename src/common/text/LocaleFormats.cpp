/*
 * Builds the format settings by which dates, times, numbers and currency are read and written. A
 * locale's items are first translated from QLocale's notation into the run-time's, then corrected
 * so that separators are usable and the short date survives a round trip; the user, en-US and
 * server variants start from such settings and overwrite single fields. Server values travel the
 * other way: they are parsed with the server settings and rewritten with the global ones. The
 * interface language's settings are kept in one mutex-guarded place, filled by
 * ApplyInterfaceLanguageFormats and consulted by GetUserFormatSettings. That function edits the
 * current global settings, so the locale must have been applied to them first.
 */
#include "common/text/LocaleFormats.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/text/Collation.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "common/text/QtDatePattern.h"

#include <QLocale>
#include <QMutex>

#include <optional>

namespace {

// Day 40000 of the date scale, 6 July 2009: day and month differ and are both
// below 13, so a pattern that swaps them is caught.
constexpr TDateTime kReferenceDate = 40000;

// An item that cannot be read keeps the fallback, while one that is readable but empty gives a
// null character, which means the locale has no such separator.
QChar FirstChar(const std::optional<QString>& text, QChar fallback)
{
    if (!text) return fallback;
    return text->isEmpty() ? QChar() : text->front();
}

// Only ASCII letters count here, so a literal in another script, such as a CJK year sign, goes
// into the pattern without quotes.
bool IsSpecialInRuntimePattern(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '/' || u == ':' || u == '"' || u == '\'';
}

// Picks the quote mark that the text does not contain: " de " gets double quotes, and so does a
// text with an apostrophe. Only a text holding a double quote is wrapped in single quotes, and it
// then loses its own single quotes, because one of them would end the literal early.
QString QuotedLiteral(const QString& text)
{
    bool special = false;
    for (QChar c : text) special = special || IsSpecialInRuntimePattern(c);
    if (!special) return text;
    const QChar quote = text.contains(u'"') ? u'\'' : u'"';
    QString body = text;
    body.remove(quote);
    return quote + body + quote;
}

// A QLocale date pattern in the run-time's letters. In the short date pattern
// the date separator becomes "/", so that it follows the settings' separator
// as the date reader does; other patterns keep their literal text.
QString ToRuntimeDatePattern(const QString& qtPattern, QChar dateSeparator)
{
    QString out;
    QString literal;
    // Literal text is gathered across characters and tokens and quoted as one piece. Flushing with
    // nothing pending adds nothing, so it may be called before every field.
    const auto flush = [&] {
        out += QuotedLiteral(literal);
        literal.clear();
    };
    for (const TQtPatternToken& t : TokenizeQtPattern(qtPattern)) {
        if (!t.IsField) {
            for (QChar c : t.Text) {
                // With "." as separator, "d.M.yyyy" becomes "d/M/yyyy". A null separator switches
                // this off, which is how the long date pattern keeps its own punctuation.
                if (c == dateSeparator && !dateSeparator.isNull()) {
                    flush();
                    out += u'/';
                } else {
                    literal += c;
                }
            }
            continue;
        }
        flush();
        // Day and month runs are capped at four letters, the full name; a year of one or two
        // letters becomes "yy", a longer one "yyyy".
        if (t.Letter == u'd')
            out += QString(qMin(t.Count, 4), u'd');
        else if (t.Letter == u'M')
            out += QString(qMin(t.Count, 4), u'M');
        else if (t.Letter == u'y')
            out += t.Count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        // Time and time-zone fields have no place in a date pattern.
    }
    flush();
    return out;
}

// Short and long time patterns as the run-time builds them: the hour with or
// without a leading zero, minutes (and seconds), and "AMPM" before or after
// for a 12-hour locale.
void SetTimePatterns(const QString& qtPattern, TFormatSettings& s)
{
    // The two indexes are token positions, literals included, and serve only to tell whether the
    // AM/PM field stands before or after the hour.
    int hourIndex = -1, apIndex = -1, hourCount = 1, k = 0;
    for (const TQtPatternToken& t : TokenizeQtPattern(qtPattern)) {
        if (t.IsField && (t.Letter == u'h' || t.Letter == u'H') && hourIndex < 0) {
            hourIndex = k;
            hourCount = t.Count;
        }
        if (t.IsField && t.Letter == u'a' && apIndex < 0) apIndex = k;
        ++k;
    }
    // Without an hour field the pattern says nothing usable, so both time formats keep the values
    // they had.
    if (hourIndex < 0) return;
    const QString hour = hourCount >= 2 ? QStringLiteral("hh") : QStringLiteral("h");
    QString prefix, postfix;
    if (apIndex >= 0 && apIndex < hourIndex) prefix = QStringLiteral("AMPM ");
    // When there is no AM/PM field, apIndex is -1 and neither test holds. A one-letter hour with
    // the field after it gives "h:mm AMPM" and "h:mm:ss AMPM".
    if (apIndex > hourIndex) postfix = QStringLiteral(" AMPM");
    s.ShortTimeFormat = prefix + hour + QStringLiteral(":mm") + postfix;
    s.LongTimeFormat = prefix + hour + QStringLiteral(":mm:ss") + postfix;
}

// Invisible direction marks can surround the sign or the symbol in right-to-left locales; left in,
// they would keep a text from matching any of the listed shapes.
bool IsBidiMark(QChar c)
{
    return c.unicode() == 0x200E || c.unicode() == 0x200F || c.unicode() == 0x061C;
}

// A currency text with the symbol as "$", the amount as "1", plain spaces and
// an ASCII minus, to compare with the run-time's currency formats.
QString CurrencyShape(const QLocale& l, double amount)
{
    QString s = l.toCurrencyString(amount);
    s.removeIf(IsBidiMark);
    s.replace(QChar(0x00A0), u' ');
    s.replace(QChar(0x202F), u' ');
    // Replacing an empty string would insert "$" around every character, hence the test. The
    // symbol goes before the amount is collapsed, since a symbol may itself contain a point that
    // would be taken for part of the number.
    if (!l.currencySymbol().isEmpty()) s.replace(l.currencySymbol(), QStringLiteral("$"));
    s.replace(l.negativeSign(), QStringLiteral("-"));
    QString out;
    for (QChar c : s) {
        // A run of digits and number separators collapses into one "1", so "1,00 €" becomes "1 $".
        // The special spaces were made plain above, so the gap before the symbol survives even
        // where the locale groups digits with such a space.
        const bool amountChar = c.isDigit() || l.decimalPoint().contains(c) || l.groupSeparator().contains(c);
        if (!amountChar)
            out += c;
        else if (!out.endsWith(u'1'))
            out += u'1';
    }
    return out;
}

// The position of a shape in each table is the format number stored in the settings, so entries
// must not be reordered: "1 $" gives 3 and "-1 $" gives 8. A shape found in neither table leaves
// the default format in place.
void SetCurrency(const QLocale& l, TFormatSettings& s)
{
    static const char16_t* const positive[] = {u"$1", u"1$", u"$ 1", u"1 $"};
    static const char16_t* const negative[] = {u"($1)",  u"-$1",  u"$-1",  u"$1-",  u"(1$)",  u"-1$",
                                               u"1-$",   u"1$-",  u"-1 $", u"-$ 1", u"1 $-", u"$ 1-",
                                               u"$ -1",  u"1- $", u"($ 1)", u"(1 $)"};
    const QString pos = CurrencyShape(l, 1.0);
    const QString neg = CurrencyShape(l, -1.0);
    for (int i = 0; i < 4; ++i)
        if (pos == QStringView(positive[i])) s.CurrencyFormat = i;
    for (int i = 0; i < 16; ++i)
        if (neg == QStringView(negative[i])) s.NegCurrFormat = i;
    // The number of decimals is counted from the text of 1.0: "1,00 €" has two digits after the
    // point. Without a decimal point the loop starts at the end of the text and the count stays 0.
    const QString one = l.toCurrencyString(1.0);
    const qsizetype dp = one.indexOf(l.decimalPoint());
    int decimals = 0;
    for (qsizetype i = dp < 0 ? one.size() : dp + l.decimalPoint().size(); i < one.size() && one[i].isDigit(); ++i)
        ++decimals;
    s.CurrencyDecimals = decimals;
}

void SetNames(const QLocale& l, TFormatSettings& s)
{
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = l.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = l.monthName(m, QLocale::LongFormat);
    }
    // The run-time counts days from Sunday, QLocale from Monday.
    for (int d = 0; d < 7; ++d) {
        // Sunday is slot 0 here and day 7 in QLocale; Monday to Saturday have the same number in
        // both.
        const int qtDay = d == 0 ? 7 : d;
        s.ShortDayNames[d] = l.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = l.dayName(qtDay, QLocale::LongFormat);
    }
}

// Items are read one by one, and an unreadable one leaves the default of TFormatSettings; an
// invalid source gives nothing but defaults. Separators come first because the short date pattern
// is translated with the date separator.
TFormatSettings RuntimeSettingsOf(const TLocaleSource& src)
{
    TFormatSettings s;
    if (!src.IsValid()) return s;
    s.DecimalSeparator = FirstChar(src.Item(TLocaleItem::DecimalSeparator), s.DecimalSeparator);
    s.ThousandSeparator = FirstChar(src.Item(TLocaleItem::ThousandSeparator), s.ThousandSeparator);
    s.ListSeparator = FirstChar(src.Item(TLocaleItem::ListSeparator), s.ListSeparator);
    s.DateSeparator = FirstChar(src.Item(TLocaleItem::DateSeparator), s.DateSeparator);
    s.TimeSeparator = FirstChar(src.Item(TLocaleItem::TimeSeparator), s.TimeSeparator);
    const std::optional<QString> dateSepText = src.Item(TLocaleItem::DateSeparator);
    // Where the separator text is ". ", as in "d. M. yyyy", only its first character turns into
    // "/", and the blanks stay as literal text: "d/ M/ yyyy".
    const QChar patternSep = dateSepText && dateSepText->size() == 1 ? dateSepText->front() : s.DateSeparator;
    if (const auto p = src.Item(TLocaleItem::ShortDatePattern))
        s.ShortDateFormat = ToRuntimeDatePattern(*p, patternSep);
    if (const auto p = src.Item(TLocaleItem::LongDatePattern)) s.LongDateFormat = ToRuntimeDatePattern(*p, QChar());
    if (const auto p = src.Item(TLocaleItem::ShortTimePattern)) SetTimePatterns(*p, s);
    if (const auto t = src.Item(TLocaleItem::AMText)) s.TimeAMString = *t;
    if (const auto t = src.Item(TLocaleItem::PMText)) s.TimePMString = *t;
    if (const auto t = src.Item(TLocaleItem::CurrencySymbol)) s.CurrencyString = *t;
    // The currency layout and the names come straight from the QLocale, so replacing single items
    // of the source does not change them.
    SetCurrency(src.Locale(), s);
    SetNames(src.Locale(), s);
    return s;
}

// Writes the reference date with the short pattern and reads it back. A pattern that swaps day and
// month, drops a part or cannot be parsed yields another date or none, and fails.
bool ShortDateReadsBack(const TFormatSettings& s)
{
    const QString text = FormatDateTime(s.ShortDateFormat, kReferenceDate, s);
    TDateTime back = 0;
    return TryStrToDate(text, back, s) && back == kReferenceDate;
}

// A date or time separator must stand out between two numbers, for the eye
// and for the reader, which skips blanks before it looks for one. A locale
// whose short date spells the month ("d MMM yyyy" of the C and POSIX locales)
// yields a blank there, which would give "06 07 2009".
bool IsUsableSeparator(QChar c)
{
    return !c.isNull() && !c.isSpace() && !c.isLetterOrNumber();
}

// The program's corrections of the run-time's settings.
void CorrectSettings(TLocaleId locale, TFormatSettings& s)
{
    // Each call gets the value already in the settings, which is the first character of the user's
    // item; it is exchanged only when that item is not a single character and the locale's own one
    // is.
    s.DecimalSeparator = GetLocaleSeparatorChar(locale, TLocaleItem::DecimalSeparator, s.DecimalSeparator);
    s.ThousandSeparator = GetLocaleSeparatorChar(locale, TLocaleItem::ThousandSeparator, s.ThousandSeparator);
    s.ListSeparator = GetLocaleSeparatorChar(locale, TLocaleItem::ListSeparator, s.ListSeparator);
    s.DateSeparator = GetLocaleSeparatorChar(locale, TLocaleItem::DateSeparator, s.DateSeparator);
    s.TimeSeparator = GetLocaleSeparatorChar(locale, TLocaleItem::TimeSeparator, s.TimeSeparator);
    if (!IsUsableSeparator(s.DateSeparator)) s.DateSeparator = u'/';
    if (!IsUsableSeparator(s.TimeSeparator)) s.TimeSeparator = u':';
    // With the same character in both roles, a list of decimals could not be split. The list
    // separator becomes ";", or "," if the decimal separator is itself ";".
    if (s.ListSeparator == s.DecimalSeparator) s.ListSeparator = s.DecimalSeparator == u';' ? u',' : u';';
    // This check comes after the separators are final, because both writing and reading the date
    // depend on them.
    if (ShortDateReadsBack(s)) return;
    // Indexed by the TLocaleDateOrder values, so the order of the patterns must match that enum.
    // An unreadable date order raises an exception here, but only for a locale whose own pattern
    // failed the check.
    static const char* const patterns[] = {"MM%sdd%syyyy", "dd%sMM%syyyy", "yyyy%sMM%sdd"};
    const QString sep = s.DateSeparator.isNull() ? QString() : QString(s.DateSeparator);
    // Both places take the separator itself: order 1 with "." gives "dd.MM.yyyy".
    s.ShortDateFormat = Format(QString::fromLatin1(patterns[GetLocaleDateOrder(locale)]), sep, sep);
}

// The interface language's own settings while its numbers stand in for a
// system locale that gives no regional settings; none otherwise.
QMutex& StandInLock()
{
    static QMutex lock;
    return lock;
}

// Use the returned reference only while holding StandInLock.
std::optional<TFormatSettings>& StandIn()
{
    static std::optional<TFormatSettings> settings;
    return settings;
}

// Returns a copy made under the lock, so callers can work with it after the lock is released.
std::optional<TFormatSettings> LanguageStandingIn()
{
    QMutexLocker lock(&StandInLock());
    return StandIn();
}

void SetLanguageStandingIn(std::optional<TFormatSettings> settings)
{
    QMutexLocker lock(&StandInLock());
    StandIn() = std::move(settings);
}

// How the interface language writes numbers, where the system gives no
// regional settings: its decimal and thousands separators, and the list
// separator that goes with them.
void TakeLanguageNumbers(const TFormatSettings& language, TFormatSettings& s)
{
    s.DecimalSeparator = language.DecimalSeparator;
    s.ThousandSeparator = language.ThousandSeparator;
    s.ListSeparator = language.ListSeparator;
}

// How the interface language writes dates: patterns, separator, names of
// months and days.
void TakeLanguageDates(const TFormatSettings& language, TFormatSettings& s)
{
    s.DateSeparator = language.DateSeparator;
    s.ShortDateFormat = language.ShortDateFormat;
    s.LongDateFormat = language.LongDateFormat;
    s.ShortMonthNames = language.ShortMonthNames;
    s.LongMonthNames = language.LongMonthNames;
    s.ShortDayNames = language.ShortDayNames;
    s.LongDayNames = language.LongDayNames;
}

// A single millisecond past midnight already counts as a time.
bool HasTimeOfDay(TDateTime value)
{
    int h, m, s, ms;
    DecodeTime(value, h, m, s, ms);
    return h != 0 || m != 0 || s != 0 || ms != 0;
}

} // namespace

int GetLocaleDateOrder(TLocaleId locale)
{
    const std::optional<QString> item = LocaleInfoOf(locale).User.Item(TLocaleItem::DateOrder);
    bool ok = false;
    const int order = item ? item->toInt(&ok) : 0;
    // A missing item and a text that is not a number both leave ok false, so they raise the same
    // exception as a number outside 0 to 2.
    if (!ok || order < ldoMDY || order > ldoYMD) throw Exception(QStringLiteral("Can't retrieve Date Order !"));
    return order;
}

QChar GetLocaleSeparatorChar(TLocaleId locale, TLocaleItem item, QChar current)
{
    const TLocaleInfo info = LocaleInfoOf(locale);
    const std::optional<QString> user = info.User.Item(item);
    // An unreadable user item ends here, but an empty one goes on to the locale's own value, just
    // as one of several characters does. With ". " from the user and "." from the locale, the
    // result is ".".
    if (!user || user->size() == 1) return current;
    const std::optional<QString> own = info.NoUserOverride.Item(item);
    if (own && own->size() == 1) return own->front();
    return current;
}

TFormatSettings GetRuntimeFormatSettings(TLocaleId locale)
{
    return RuntimeSettingsOf(LocaleInfoOf(locale).User);
}

void GetLocaleFormatSettings(TLocaleId locale, TFormatSettings& settings)
{
    settings = GetRuntimeFormatSettings(locale);
    CorrectSettings(locale, settings);
}

void GetUserFormatSettings(TFormatSettings& settings)
{
    GetLocaleFormatSettings(GetDefaultLCID(), settings);
    // The three number separators are taken together, after the corrections. They come from
    // settings that were corrected themselves, so list and decimal separator remain distinct.
    if (const std::optional<TFormatSettings> language = LanguageStandingIn())
        TakeLanguageNumbers(*language, settings);
}

void GetUSFormatSettings(TFormatSettings& settings)
{
    // The locale still supplies the names of months and days and the currency layout; everything
    // assigned below is fixed, whatever the platform's data say.
    settings = GetRuntimeFormatSettings(LocaleIdEnUS);
    settings.DecimalSeparator = u'.';
    settings.ListSeparator = u',';
    settings.ThousandSeparator = u',';
    settings.DateSeparator = u'/';
    settings.TimeSeparator = u':';
    settings.CurrencyString = QStringLiteral("$");
    settings.TimeAMString = QStringLiteral("AM");
    settings.TimePMString = QStringLiteral("PM");
    settings.ShortDateFormat = QStringLiteral("M/d/yyyy");
    settings.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    settings.ShortTimeFormat = QStringLiteral("h:mm AMPM");
    settings.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
}

void GetServerFormatSettings(TFormatSettings& settings)
{
    // Fields not assigned below, such as the month names and the currency, stay those of the user.
    GetUserFormatSettings(settings);
    settings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    settings.DateSeparator = u'/';
    settings.LongTimeFormat = QStringLiteral("HH:mm:ss");
    settings.TimeSeparator = u':';
    settings.TimeAMString.clear();
    settings.TimePMString.clear();
    settings.DecimalSeparator = u',';
    // A null character means no digit grouping.
    settings.ThousandSeparator = QChar();
    settings.ListSeparator = u';';
}

const TFormatSettings& ServerFormatSettings()
{
    // The static is initialised once, even with several threads calling. Fields the server format
    // does not fix therefore keep the user's values from the first call.
    static const TFormatSettings settings = [] {
        TFormatSettings s;
        GetServerFormatSettings(s);
        return s;
    }();
    return settings;
}

void ApplyLocaleToGlobalFormatSettings(TLocaleId locale)
{
    const TLocaleInfo info = LocaleInfoOf(locale);
    // An unknown locale has no QLocale to install, so the process default stays as it was.
    if (info.User.IsValid()) SetUserLocale(info.User.Locale());
    TFormatSettings settings;
    GetLocaleFormatSettings(locale, settings);
    SetGlobalFormatSettings(settings);
}

bool GivesNoRegionalSettings(const QLocale& system)
{
    return system.language() == QLocale::C;
}

bool ApplyInterfaceLanguageFormats(const QLocale& system, const QLocale& language)
{
    if (!GivesNoRegionalSettings(system)) {
        // Drops settings left by an earlier call, so that GetUserFormatSettings returns to the
        // system's separators.
        SetLanguageStandingIn(std::nullopt);
        return false;
    }
    SetUserLocale(language);
    TFormatSettings own;
    GetLocaleFormatSettings(LocaleIdFromName(language.name()), own);
    SetLanguageStandingIn(own);
    // Starts from the current global settings and replaces only dates and numbers, which is how
    // times and currency stay the system's.
    TFormatSettings settings = GetGlobalFormatSettings();
    TakeLanguageDates(own, settings);
    TakeLanguageNumbers(own, settings);
    SetGlobalFormatSettings(settings);
    return true;
}

QString ServerValueToDisplayText(const QString& typeName, const QString& value)
{
    if (value.isEmpty()) return value;
    if (typeName == QStringLiteral("System.DateTime")) {
        TDateTime dt = 0;
        // A value that does not parse is shown as it came, not as an error.
        if (!TryTextToDateTime(value, dt, ServerFormatSettings())) return value;
        const TFormatSettings global = GetGlobalFormatSettings();
        // A value at exactly midnight is shown as a date alone.
        return HasTimeOfDay(dt) ? DateTimeToStr(dt, global) : DateToStr(dt, global);
    }
    if (typeName == QStringLiteral("System.Decimal") || typeName == QStringLiteral("System.Double")) {
        double v = 0;
        // The server format has "," as decimal separator and the parser accepts no digit grouping:
        // "1234,5" is rewritten with the global separator, while "1.234,5" is returned unchanged.
        if (!TryTextToFloatFmt(value, v, ServerFormatSettings())) return value;
        return FloatToStr(v, GetGlobalFormatSettings());
    }
    return value;
}
