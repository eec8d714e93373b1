/*
 * Reads dates and times by moving one position forward through a text, steered by the format
 * settings. The small scan steps move past what they recognise; blanks skipped before a failed
 * match stay skipped. ScanDate and ScanTime are built from them, and on one scanner the time
 * starts where the date stopped. The Try functions refuse text that is left over and set their
 * result only on success.
 */
#include "common/text/DateTimeScanner.h"

#include "common/base/Clock.h"

#include <QLocale>

namespace {

bool IsDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

int CurrentYear()
{
    return TClock::NowDateTime().date().year();
}

// Middle-East locales write a day name after the date in some short date
// patterns; the reader skips it there.
bool IsMiddleEastLocale()
{
    return QLocale().textDirection() == Qt::RightToLeft;
}

} // namespace

TDateTimeScanner::TDateTimeScanner(const QString& text, const TFormatSettings& settings)
    : m_text(text), m_settings(settings)
{
}

void TDateTimeScanner::ScanBlanks()
{
    while (m_pos < m_text.size() && m_text[m_pos] == u' ') ++m_pos;
}

// The limit is on the value, so `n` cannot pass 9999 or overflow: "12345" is read as 1234 and
// leaves the "5". Leading zeros count in `digits` but not towards the limit. Without a digit,
// `value` keeps what it had.
bool TDateTimeScanner::ScanDigits(int& value, int& digits)
{
    int n = 0;
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && IsDigit(m_text[m_pos]) && n < 1000) {
        n = n * 10 + (m_text[m_pos].unicode() - '0');
        ++m_pos;
    }
    digits = static_cast<int>(m_pos - start);
    if (digits == 0) return false;
    value = n;
    return true;
}

bool TDateTimeScanner::ScanNumber(int& value, int& digits)
{
    ScanBlanks();
    return ScanDigits(value, digits);
}

bool TDateTimeScanner::ScanChar(QChar c)
{
    ScanBlanks();
    if (c.isNull() || m_pos >= m_text.size() || m_text[m_pos] != c) return false;
    ++m_pos;
    return true;
}

bool TDateTimeScanner::StartsWithSymbolAt(const QString& symbol) const
{
    return QStringView(m_text).mid(m_pos).startsWith(symbol, Qt::CaseInsensitive);
}

bool TDateTimeScanner::ScanSymbol(const QString& symbol)
{
    if (symbol.isEmpty() || m_text.isEmpty()) return false;
    ScanBlanks();
    // Looks behind the position, since an earlier step may have skipped the blank: "10:30 PM"
    // matches, "10:30PM" does not. After a failed try the next symbol can still be tried from
    // here.
    if (m_pos == 0 || m_text[m_pos - 1] != u' ') return false;
    if (!StartsWithSymbolAt(symbol)) return false;
    m_pos += symbol.size();
    return true;
}

TDateTimeScanner::TDateOrder TDateTimeScanner::DateOrder() const
{
    // The first day, month or year letter decides, so "yyyy-mm-dd" gives YMD.
    for (QChar c : m_settings.ShortDateFormat) {
        switch (c.toLatin1()) {
        case 'd': case 'D': return TDateOrder::DMY;
        case 'e': case 'E': case 'y': case 'Y': return TDateOrder::YMD;
        case 'm': case 'M': return TDateOrder::MDY;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

void TDateTimeScanner::ScanToNumber()
{
    while (m_pos < m_text.size() && !IsDigit(m_text[m_pos])) ++m_pos;
}

void TDateTimeScanner::SkipDayName()
{
    const QString& shortTime = m_settings.ShortTimeFormat;
    if (!shortTime.isEmpty() && IsDigit(shortTime[0])) {
        ScanToNumber();
        return;
    }
    // Drops whole words until an AM or PM text or the end is reached.
    do {
        while (m_pos < m_text.size() && m_text[m_pos] != u' ') ++m_pos;
        ScanBlanks();
    } while (m_pos < m_text.size() && !StartsWithSymbolAt(m_settings.TimeAMString) &&
             !StartsWithSymbolAt(m_settings.TimePMString));
}

bool TDateTimeScanner::ScanDate(TDateTime& date)
{
    // The platform gives no era names: a leading era is skipped and adds no
    // year offset.
    if (m_settings.ShortDateFormat.startsWith(u'g')) ScanToNumber();
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!ScanNumber(n1, l1) || !ScanChar(m_settings.DateSeparator) || !ScanNumber(n2, l2)) return false;
    const TDateOrder order = DateOrder();
    int y = 0, m = 0, d = 0;
    if (ScanChar(m_settings.DateSeparator)) {
        if (!ScanNumber(n3, l3)) return false;
        int yearDigits = l3;
        switch (order) {
        case TDateOrder::MDY: y = n3; m = n1; d = n2; break;
        case TDateOrder::DMY: y = n3; m = n2; d = n1; break;
        case TDateOrder::YMD: y = n1; m = n2; d = n3; yearDigits = l1; break;
        }
        if (yearDigits <= 2) {
            // The year gets the century of the window's first year, and the next one if it falls
            // before that. In 2024 with a window of 50, `base` is 1974: "80" gives 1980, while
            // "30" gives 1930 and then 2030. Typed digits count, so "0030" stays year 30.
            const int window = m_settings.TwoDigitYearCenturyWindow;
            const int base = CurrentYear() - window;
            y += base / 100 * 100;
            if (window > 0 && y < base) y += 100;
        }
    } else {
        // Two numbers take the current year; a YMD pattern reads them as month, then day.
        y = CurrentYear();
        if (order == TDateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            m = n1;
            d = n2;
        }
    }
    ScanChar(m_settings.DateSeparator);
    ScanBlanks();
    if (IsMiddleEastLocale() && m_settings.ShortDateFormat.contains(QStringLiteral("ddd"))) SkipDayName();
    return TryEncodeDate(y, m, d, date);
}

bool TDateTimeScanner::ScanTime(TDateTime& time)
{
    int hour = 0, minute = 0, second = 0, msec = 0, digits = 0;
    // Blanks are not skipped before the hour, and only the end, a space or the time separator may
    // follow it.
    if (!ScanDigits(hour, digits)) return false;
    if (!AtEnd() && m_text[m_pos] != u' ' && m_text[m_pos] != m_settings.TimeSeparator) return false;
    if (ScanChar(m_settings.TimeSeparator)) {
        if (!ScanNumber(minute, digits)) return false;
        if (ScanChar(m_settings.TimeSeparator)) {
            if (!ScanNumber(second, digits)) return false;
            if (ScanChar(m_settings.DecimalSeparator) && !ScanNumber(msec, digits)) return false;
        }
    }
    int offset = -1;
    if (ScanSymbol(m_settings.TimeAMString) || ScanSymbol(QStringLiteral("AM")))
        offset = 0;
    else if (ScanSymbol(m_settings.TimePMString) || ScanSymbol(QStringLiteral("PM")))
        offset = 12;
    if (offset >= 0) {
        // With AM or PM the hour must be 1 to 12: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes
        // 15.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += offset;
    }
    ScanBlanks();
    return TryEncodeTime(hour, minute, second, msec, time);
}

bool TryTextToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    TDateTimeScanner scanner(text, settings);
    TDateTime date = 0;
    TDateTime time = 0;
    const bool dateOk = scanner.ScanDate(date);
    if (dateOk && scanner.AtEnd()) {
        value = date;
        return true;
    }
    const bool timeOk = scanner.ScanTime(time);
    // With "/" between dates, "10:30" fails as a date at ":", and ScanTime finds no digit there
    // either, so the whole text is read again from its start.
    if (!dateOk && !timeOk) return TryStrToTime(text, value, settings);
    if (!dateOk || !timeOk || !scanner.AtEnd()) return false;
    // The time is a fraction of a day that counts away from zero: day -2 at 06:00 is -2.25.
    value = date >= 0 ? date + time : date - time;
    return true;
}

bool TryTextToDateTimeGlobal(const QString& text, TDateTime& value)
{
    return TryTextToDateTime(text, value, GetGlobalFormatSettings());
}

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    TDateTimeScanner scanner(text, settings);
    TDateTime date = 0;
    if (!scanner.ScanDate(date) || !scanner.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings)
{
    TDateTimeScanner scanner(text, settings);
    TDateTime time = 0;
    if (!scanner.ScanTime(time) || !scanner.AtEnd()) return false;
    value = time;
    return true;
}
