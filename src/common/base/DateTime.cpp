/*
 * Converts between calendar dates, times of day, QDateTime and a double that counts days from
 * Epoch. The decoders all go through Split, so they agree on rounding and on values before the
 * epoch. The encoders validate first: the Try forms return false and leave the result untouched,
 * and the plain forms turn that into an exception.
 */
#include "common/base/DateTime.h"

#include "common/base/HxException.h"

#include <cmath>
#include <cstdint>

namespace {
const QDate& Epoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// Splits a value into whole days and milliseconds of the day, the way the
// run-time does: the sign of the value applies to the day; the fraction is
// always the time of day.
void Split(TDateTime value, std::int64_t& days, std::int64_t& msecs)
{
    // Values come from files and the server: refuse what no calendar holds
    // rather than casting it into undefined behaviour.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        throw EConvertError(QStringLiteral("Invalid date-time value"));
    // Truncation goes towards zero and the fraction loses its sign: -1.25 is day -1 at 06:00, that
    // is 29 December 1899. A value of -0.25 gives day 0 at 06:00, the same as 0.25.
    double ip = std::trunc(value);
    double frac = std::fabs(value - ip);
    msecs = static_cast<std::int64_t>(std::llround(frac * MSecsPerDay));
    days = static_cast<std::int64_t>(ip);
    // Rounding can reach a full day: 1.999999999999 gives 86400000 ms, which becomes day 2 at 0
    // ms. Below zero the carry moves away from zero, to day -2.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        days += value < 0 ? -1 : 1;
    }
}
} // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps the month within the table; IsValidDate relies on the 0, which no day from 1 up can
    // meet.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int msec)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 &&
           msec < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (!IsValidDate(year, month, day)) return false;
    out = static_cast<double>(Epoch().daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out)
{
    if (!IsValidTime(hour, minute, second, msec)) return false;
    // The 60.0 makes the whole sum a double: 06:00 is 21600000 ms, or 0.25.
    out = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime d;
    if (!TryEncodeDate(year, month, day, d)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return d;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime t;
    if (!TryEncodeTime(hour, minute, second, msec, t))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    QDate d = Epoch().addDays(days);
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

// The second modulo keeps the remainder non-negative before the epoch: day -7 gives -1, then 6,
// and so 7, a Saturday.
int DayOfWeek(TDateTime value)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    // 30 December 1899 was a Saturday (7).
    std::int64_t r = ((days + 6) % 7 + 7) % 7; // 0 = Sunday
    return static_cast<int>(r) + 1;
}

TDateTime DateOf(TDateTime value)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime value)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    return ms / MSecsPerDay;
}

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec)
{
    std::int64_t days, ms;
    Split(value, days, ms);
    return QDateTime(Epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), spec);
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const double days = static_cast<double>(Epoch().daysTo(value.date()));
    const double frac = value.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Mirrors Split: before the epoch the time is subtracted, so 29 December 1899 06:00 becomes
    // -1.25 and decodes to the same moment. Date and time are taken as they stand, with no time
    // zone conversion.
    return days >= 0 ? days + frac : days - frac;
}
