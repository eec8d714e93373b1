/*
 * Turns a date-time into text by walking a pattern from left to right. The public functions all
 * end in the FormatDateTime that takes settings, which makes one TDateTimeWriter for the call. The
 * writer decodes the value once, then AppendLevel hands each pattern letter to a helper that moves
 * the shared index past what it used and adds to the one output text. Letters that stand for a
 * whole date or time feed a pattern from the settings back through Append.
 */
#include "common/text/FormatDateTime.h"

namespace {

// Changes ASCII letters only, so a letter of another script never matches a pattern letter and is
// copied as it is.
QChar Upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(u - 32) : c;
}

bool IsLetter(QChar c)
{
    const char16_t u = Upper(c).unicode();
    return u >= 'A' && u <= 'Z';
}

class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime value, const TFormatSettings& settings) : m_value(value), m_settings(settings)
    {
        DecodeDate(value, m_year, m_month, m_day);
        DecodeTime(value, m_hour, m_minute, m_second, m_msec);
    }

    const QString& Text() const { return m_out; }

    // Nested patterns (ddddd, t, c) may nest once more, not deeper.
    void Append(const QString& format)
    {
        // The caller's pattern runs at level 1 and a pattern from the settings at level 2;
        // anything deeper adds no text. Without this, a ShortDateFormat that itself contains
        // "ddddd" would recurse without end.
        if (m_level >= 2) return;
        ++m_level;
        AppendLevel(format);
        --m_level;
    }

private:
    // `digits` is a minimum width: 7 with two digits gives "07", but 14 with one digit still gives
    // "14".
    void Number(int value, int digits) { m_out += QString::number(value).rightJustified(digits, u'0'); }

    // The caller has already read the first letter, so counting starts at 1, and `i` ends on the
    // first character after the run. Case matters here: "dD" is two runs of one letter.
    int Count(const QString& f, qsizetype& i, QChar starter) const
    {
        int n = 1;
        while (i < f.size() && f[i] == starter) {
            ++i;
            ++n;
        }
        return n;
    }

    // 12-hour clock when an AM/PM specifier follows the hour before the next
    // hour or "a" (quoted text skipped).
    static bool Uses12HourClock(const QString& f, qsizetype i)
    {
        bool quoted = false;
        for (; i < f.size(); ++i) {
            const QChar c = f[i];
            if (c == u'\'' || c == u'"') {
                quoted = !quoted;
                continue;
            }
            if (quoted) continue;
            if (c == u'h' || c == u'H') return false;
            // The first unquoted "a" settles it, even when it starts a day name: in "h aaa a/p"
            // the hour stays on the 24-hour clock.
            if (c == u'a' || c == u'A') {
                const QStringView rest = QStringView(f).mid(i);
                return rest.startsWith(u"am/pm", Qt::CaseInsensitive) || rest.startsWith(u"a/p", Qt::CaseInsensitive) ||
                       rest.startsWith(u"ampm", Qt::CaseInsensitive);
            }
        }
        return false;
    }

    QString DayName(const QStringList& names) const
    {
        const int dow = DayOfWeek(m_value) - 1;
        return dow >= 0 && dow < names.size() ? names[dow] : QString();
    }

    QString MonthName(const QStringList& names) const
    {
        // A value outside the calendar decodes to month 0.
        return m_month >= 1 && m_month <= names.size() ? names[m_month - 1] : QString();
    }

    void AppendAmPm(const QString& f, qsizetype& i, QChar starter)
    {
        // `i` is already past the "a", so the comparison steps back one, and each branch moves on
        // by one less than the length it matched.
        const QStringView rest = QStringView(f).mid(i - 1);
        const bool pm = m_hour >= 12;
        if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
            // Copied from the pattern itself, so its case is kept: at 15:00 "AM/PM" gives "PM" and
            // "am/pm" gives "pm".
            m_out += rest.mid(pm ? 3 : 0, 2);
            i += 4;
        } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
            m_out += rest.mid(pm ? 2 : 0, 1);
            i += 2;
        } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
            m_out += pm ? m_settings.TimePMString : m_settings.TimeAMString;
            // Must be tested before "aaa", which also matches the start of "aaaa".
            i += 3;
        } else if (rest.startsWith(u"aaaa", Qt::CaseInsensitive)) {
            m_out += DayName(m_settings.LongDayNames);
            i += 3;
        } else if (rest.startsWith(u"aaa", Qt::CaseInsensitive)) {
            m_out += DayName(m_settings.ShortDayNames);
            i += 2;
        } else {
            m_out += starter;
        }
    }

    void AppendHour(const QString& f, qsizetype& i, QChar starter)
    {
        // Moves `i` past the hour letters first; otherwise Uses12HourClock would meet this same
        // hour and answer false. On the 12-hour clock, hour 0 is written as 12 and hour 15 as 3.
        const int n = Count(f, i, starter);
        int h = m_hour;
        if (Uses12HourClock(f, i)) {
            if (h == 0)
                h = 12;
            else if (h > 12)
                h -= 12;
        }
        Number(h, n > 2 ? 2 : n);
    }

    void AppendDay(const QString& f, qsizetype& i, QChar starter)
    {
        const int n = Count(f, i, starter);
        if (n <= 2)
            Number(m_day, n);
        else if (n == 3)
            m_out += DayName(m_settings.ShortDayNames);
        else if (n == 4)
            m_out += DayName(m_settings.LongDayNames);
        else if (n == 5)
            Append(m_settings.ShortDateFormat);
        else
            Append(m_settings.LongDateFormat);
    }

    void AppendMonth(const QString& f, qsizetype& i, QChar starter)
    {
        const int n = Count(f, i, starter);
        if (n <= 2)
            Number(m_month, n);
        else if (n == 3)
            m_out += MonthName(m_settings.ShortMonthNames);
        else
            m_out += MonthName(m_settings.LongMonthNames);
    }

    void AppendQuoted(const QString& f, qsizetype& i, QChar quote)
    {
        const qsizetype close = f.indexOf(quote, i);
        // Without a closing quote, the rest of the pattern is taken as literal text.
        const qsizetype end = close < 0 ? f.size() : close;
        m_out += QStringView(f).mid(i, end - i);
        i = close < 0 ? end : end + 1;
    }

    void AppendDateAndTime()
    {
        Append(m_settings.ShortDateFormat);
        if (m_hour == 0 && m_minute == 0 && m_second == 0 && m_msec == 0) return;
        m_out += u' ';
        Append(m_settings.LongTimeFormat);
    }

    void AppendLevel(const QString& f)
    {
        QChar lastToken = u' ';
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar starter = f[i++];
            QChar token = Upper(starter);
            if (IsLetter(starter)) {
                // Only letters update `lastToken`, so the ":" in "hh:mm" does not hide the hour,
                // and "mm" means minutes. The token is remembered as N, so in "hh:mm mm" the
                // second run is the month again.
                if (token == u'M' && lastToken == u'H') token = u'N';
                lastToken = token;
            }
            switch (token.unicode()) {
            // One or two letters give the year within its century, so 2007 becomes "07"; three or
            // more give four digits.
            case 'Y': Count(f, i, starter) <= 2 ? Number(m_year % 100, 2) : Number(m_year, 4); break;
            case 'M': AppendMonth(f, i, starter); break;
            case 'D': AppendDay(f, i, starter); break;
            case 'H': AppendHour(f, i, starter); break;
            case 'N': { const int n = Count(f, i, starter); Number(m_minute, n > 2 ? 2 : n); break; }
            case 'S': { const int n = Count(f, i, starter); Number(m_second, n > 2 ? 2 : n); break; }
            case 'Z': { const int n = Count(f, i, starter); Number(m_msec, n > 3 ? 3 : n); break; }
            case 'T': Append(Count(f, i, starter) == 1 ? m_settings.ShortTimeFormat : m_settings.LongTimeFormat); break;
            case 'A': AppendAmPm(f, i, starter); break;
            // The run is counted only to pass it: "cc" writes the date and time once.
            case 'C': Count(f, i, starter); AppendDateAndTime(); break;
            case '/': if (!m_settings.DateSeparator.isNull()) m_out += m_settings.DateSeparator; break;
            case ':': if (!m_settings.TimeSeparator.isNull()) m_out += m_settings.TimeSeparator; break;
            case '\'': case '"': AppendQuoted(f, i, starter); break;
            default: m_out += starter; break;
            }
        }
    }

    // Kept beside the decoded fields because the day of the week is worked out from the value
    // itself.
    TDateTime m_value;
    // A reference, so the settings must outlive the writer.
    const TFormatSettings& m_settings;
    QString m_out;
    int m_level = 0;
    int m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0, m_msec = 0;
};

} // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    TDateTimeWriter writer(value, settings);
    // An empty pattern means the same as "c".
    writer.Append(format.isEmpty() ? QStringLiteral("c") : format);
    return writer.Text();
}

QString FormatDateTime(const QString& format, TDateTime value)
{
    return FormatDateTime(format, value, GetGlobalFormatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, GetGlobalFormatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, GetGlobalFormatSettings());
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, GetGlobalFormatSettings());
}
