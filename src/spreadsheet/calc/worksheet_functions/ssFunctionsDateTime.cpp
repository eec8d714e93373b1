/*
 * Implements the date and time worksheet functions on serials, doubles whose whole part counts
 * days and whose fraction is the time of day. A callback first reads its arguments through the
 * readers near the top; these hand back null, or an error value that the callback returns as its
 * own result. The decoded numbers then go through month arithmetic, week formulas or clock
 * arithmetic and are wrapped in a new value. The two working-day functions meet in
 * CountNetworkDays, which relies on a weekend pattern made from a number or a mask. The table at
 * the end ties worksheet names to callbacks.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsDateTime.h"

#include "common/base/Clock.h"
#include "common/base/DateTime.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace {

// Monday 0 ... Sunday 6; serial 0 was a Saturday.
int WeekdayIndex(double serial)
{
    // Adding 5 moves serial 0 to index 5, Saturday, and serial 2 to 7, which wraps to 0, Monday.
    const double r = std::fmod(std::floor(serial) + 5, 7.0);
    // fmod keeps the sign of its left operand, so a serial before 0 needs the extra 7: serial -6
    // gives -1 and then 6, Sunday. Without it the result would index outside the weekend array.
    return int(r < 0 ? r + 7 : r);
}

// The first failure of reading a value by the conversions below; null when
// the reading succeeded.
using TFailure = TssValuePtr;

// An argument at the calling cell read as a date-time: an error met there is
// the answer, a text that reads as no date #VALUE!.
TFailure ReadDateTime(const TssValueList& arguments, int index, TssFunctionExtra& extra, TssValueManager* manager,
                      double& serial)
{
    // `serial` is written only on success, so callers must test the returned failure before using
    // it.
    const TssValue* value = ResolveArgument(arguments, index, extra);
    if (value->IsError()) return TssValue::Clone(value);
    TssValueManager::TDateTimeReading reading = manager->TryValueToDateTime(*value);
    if (!reading.Ok) return TssValue::CreateError(errValue);
    serial = reading.Value->AsNumber();
    return nullptr;
}

// A number that is not a boolean: what the month arithmetic and the
// working-day counts accept.
TFailure ReadPlainNumber(const TssValueList& arguments, int index, TssFunctionExtra& extra, TssValueManager* manager,
                         double& x)
{
    // The raw argument is tested, ahead of resolving, because the resolved value is a single one
    // and no longer shows that a range was given.
    if (arguments.GetItem(index)->IsRangeReference()) return TssValue::CreateError(errValue);
    const TssValue* value = ResolveArgument(arguments, index, extra);
    if (value->IsError()) return TssValue::Clone(value);
    // Infinity and NaN are refused here because the callers' `< 0` tests would let them through to
    // the date arithmetic.
    if (value->IsBoolean() || !manager->TryValueToNumber(*value, x) || !std::isfinite(x))
        return TssValue::CreateError(errValue);
    return nullptr;
}

// The first day of the month `months` away from (year, month); raises for a
// year outside 1..9999.
double FirstOfMonth(int year, int month, double months)
{
    // Months are counted from year 0 with January as 0, which makes carrying across years a plain
    // division. January 2024 with -1 month is 24287; the floor of a twelfth is 2023 and the
    // remainder 11, so December 2023. `months` must be whole, and the sum is a double so that a
    // huge shift cannot overflow an int.
    const double total = double(year) * 12 + (month - 1) + months;
    const double targetYear = std::floor(total / 12);
    // Written as a negated range test so that NaN fails it too, and placed before the casts to
    // int, which need a value in range.
    if (!(targetYear >= 1 && targetYear <= 9999)) throw ENumberException();
    return EncodeDate(int(targetYear), int(total - targetYear * 12) + 1, 1);
}

// The date `months` away, the day of month kept or cut to the month's last.
double AddMonths(double serial, double months)
{
    // 31 January 2023 plus one month: `first` is 1 February, the day is cut from 31 to 28, and 28
    // - 1 days are added, giving 28 February. Any time of day in `serial` is lost, as the result
    // is built from whole days.
    int y = 0, m = 0, d = 0;
    DecodeDate(serial, y, m, d);
    const double first = FirstOfMonth(y, m, months);
    int y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(first, y2, m2, d2);
    return first + std::min(d, DaysInMonth(y2, m2)) - 1;
}

// ---- building dates and times ----

TssValuePtr FnDate(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    int32_t year = 0, month = 0, day = 0;
    if (TFailure failed = ReadIntegerArgument(arguments, 0, extra, *manager, year)) return failed;
    if (TFailure failed = ReadIntegerArgument(arguments, 1, extra, *manager, month)) return failed;
    if (TFailure failed = ReadIntegerArgument(arguments, 2, extra, *manager, day)) return failed;
    if (year < 0 || year > 9999) return TssValue::CreateError(errNum);
    // Years below 1900 are offsets from 1900: 24 becomes 1924, and 1899 becomes 3799.
    if (year < 1900) year += 1900;
    // Month and day may lie outside their usual ranges, since they are applied as distances from
    // January and from the first of the month. Month 14 of 2024 is February 2025, and day 0 of
    // March 2024 is 29 February.
    const double serial = FirstOfMonth(year, 1, double(month) - 1) + double(day) - 1;
    if (serial < 0) return TssValue::CreateError(errNum);
    TssValuePtr result = TssValue::Create();
    result->SetDate(serial);
    return result;
}

TssValuePtr FnTime(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    int32_t h = 0, m = 0, s = 0;
    if (TFailure failed = ReadIntegerArgument(arguments, 0, extra, *manager, h)) return failed;
    if (TFailure failed = ReadIntegerArgument(arguments, 1, extra, *manager, m)) return failed;
    if (TFailure failed = ReadIntegerArgument(arguments, 2, extra, *manager, s)) return failed;
    // Summed in double because hours times 3600 can exceed 32 bits. Only the total has to be
    // non-negative, so a negative part may be offset by another: 1 hour and -30 minutes make 1800
    // seconds.
    const double total = double(h) * 3600 + double(m) * 60 + s;
    if (total < 0) return TssValue::CreateError(errNum);
    TssValuePtr result = TssValue::Create();
    // Whole days dropped before the division, so the fraction carries no rounding of theirs.
    result->SetTime(std::fmod(total, 86400.0) / 86400);
    return result;
}

// DATEVALUE and TIMEVALUE: a text read as a date-time, then its whole part or its fraction.
TssValuePtr TextValue(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, bool date)
{
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    if (value->IsError()) return TssValue::Clone(value);
    // Only text is accepted: a number is refused even if it is a valid serial. The test comes
    // before ReadDateTime, which has no such restriction.
    if (!value->IsString()) return TssValue::CreateError(errValue);
    double serial = 0;
    if (TFailure failed = ReadDateTime(arguments, 0, extra, manager, serial)) return failed;
    const double whole = MathFloor(serial);
    // A text read as 45000.75 gives 45000 for the date and 0.75 for the time.
    return TssValue::CreateNumber(date ? whole : serial - whole);
}

TssValuePtr FnDateValue(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return TextValue(a, m, e, true);
}

TssValuePtr FnTimeValue(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return TextValue(a, m, e, false);
}

TssValuePtr FnNow(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    TssValuePtr result = TssValue::Create();
    result->SetDateTime(TClock::Now());
    return result;
}

TssValuePtr FnToday(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    TssValuePtr result = TssValue::Create();
    result->SetDate(DateOf(TClock::Now()));
    return result;
}

// ---- taking dates apart ----

enum class TPart { Year, Month, Day, Hour, Minute, Second };

TssValuePtr DatePart(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, TPart part)
{
    double serial = 0;
    if (TFailure failed = ReadDateTime(arguments, 0, extra, manager, serial)) return failed;
    const bool ofDate = part == TPart::Year || part == TPart::Month || part == TPart::Day;
    // The date parts look at the whole day only, so -0.5 truncates to zero and passes this check,
    // while the time parts refuse any negative serial.
    if (ofDate ? std::trunc(serial) < 0 : serial < 0) return TssValue::CreateError(errNum);
    int a = 0, b = 0, c = 0;
    if (ofDate) {
        DecodeDate(serial, a, b, c);
    } else {
        // The time of the nearest whole second, as the spreadsheets read it.
        if (!std::isfinite(serial) || serial > 1e9) return TssValue::CreateError(errNum);
        // Rounding can reach a full day: a fraction of 0.999999 is 86399.91 seconds, rounded to
        // 86400. The remainder turns that into 0:00:00 instead of an hour 24; the date is not
        // involved here.
        const auto seconds = int(std::llround((serial - std::floor(serial)) * 86400) % 86400);
        a = seconds / 3600;
        b = seconds / 60 % 60;
        c = seconds % 60;
    }
    // `a`, `b` and `c` hold year, month, day or hour, minute, second, so the parts share their
    // cases in pairs. For 45296 seconds they are 12, 34 and 56.
    switch (part) {
    case TPart::Year:
    case TPart::Hour: return TssValue::CreateNumber(a);
    case TPart::Month:
    case TPart::Minute: return TssValue::CreateNumber(b);
    case TPart::Day:
    case TPart::Second: return TssValue::CreateNumber(c);
    }
    // Each enumerator returns inside the switch; this covers a value outside the enumeration.
    return TssValue::CreateError(errValue);
}

// Fixing the part as a template argument yields a separate function for each part with the common
// callback signature, which the registration table can store as it is.
template <TPart part>
TssValuePtr FnDatePart(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return DatePart(a, m, e, part);
}

TssValuePtr FnWeekday(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    double serial = 0;
    if (TFailure failed = ReadDateTime(arguments, 0, extra, manager, serial)) return failed;
    int32_t type = 1;
    if (arguments.Count() > 1)
        if (TFailure failed = ReadIntegerArgument(arguments, 1, extra, *manager, type)) return failed;
    if (type < 1 || type > 3 || std::trunc(serial) < 0) return TssValue::CreateError(errNum);
    // The calendar's day of the week: a serial no date decoder takes is refused like a date part.
    const int monday0 = (DayOfWeek(std::trunc(serial)) + 5) % 7;
    // `monday0` runs from Monday 0 to Sunday 6. A Sunday therefore answers 1 for type 1 (week from
    // Sunday, counted from 1), 7 for type 2 (from Monday, counted from 1) and 6 for type 3 (from
    // Monday, counted from 0).
    switch (type) {
    case 1: return TssValue::CreateNumber((monday0 + 1) % 7 + 1);
    case 2: return TssValue::CreateNumber(monday0 + 1);
    default: return TssValue::CreateNumber(monday0);
    }
}

// The date argument of the week numbers: one cell at most, no boolean.
TFailure ReadWeekDate(const TssValueList& arguments, TssFunctionExtra& extra, TssValueManager* manager, QDate& date)
{
    if (arguments.GetItem(0)->IsRangeReference()) return TssValue::CreateError(errValue);
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    // Booleans are turned away before ReadDateTime, which makes no such test itself. `date` is set
    // only when null is returned.
    if (value->IsBoolean()) return TssValue::CreateError(errValue);
    double serial = 0;
    if (TFailure failed = ReadDateTime(arguments, 0, extra, manager, serial)) return failed;
    if (serial < 0) return TssValue::CreateError(errNum);
    int y = 0, m = 0, d = 0;
    DecodeDate(serial, y, m, d);
    date = QDate(y, m, d);
    return nullptr;
}

TssValuePtr FnIsoWeekNum(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    QDate date;
    if (TFailure failed = ReadWeekDate(arguments, extra, manager, date)) return failed;
    // Qt numbers weeks by ISO 8601, so the first days of January can belong to the last week of
    // the year before: 1 January 2021 is in week 53.
    return TssValue::CreateNumber(date.weekNumber());
}

TssValuePtr FnWeekNum(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    QDate date;
    if (TFailure failed = ReadWeekDate(arguments, extra, manager, date)) return failed;
    int32_t type = 1;
    if (arguments.Count() > 1) {
        if (arguments.GetItem(1)->IsRangeReference()) return TssValue::CreateError(errValue);
        if (TFailure failed = ReadIntegerArgument(arguments, 1, extra, *manager, type)) return failed;
    }
    // Type 21 is the ISO numbering and gives the same answer as ISOWEEKNUM. It has to be handled
    // before the next line, which refuses everything but 1 and 2.
    if (type == 21) return TssValue::CreateNumber(date.weekNumber());
    if (type != 1 && type != 2) return TssValue::CreateError(errNum);
    const QDate january1(date.year(), 1, 1);
    const int b = january1.dayOfWeek();
    const int c = int(january1.daysTo(date));
    // `b` is the weekday of 1 January (Monday 1 to Sunday 7) and `c` the days since then. Week 1
    // always contains 1 January, however short it is. With type 2 in 2024, where 1 January is a
    // Monday, 7 January gives (0 + 6 + 7) / 7 = 1 and 8 January gives 14 / 7 = 2.
    int week = (b - (type == 2 ? 1 : 0) + c + 7) / 7;
    // With weeks from Sunday, `b` days precede 1 January in its week, except that a Sunday has
    // none before it although `b` is 7. The formula is then one week too high: 1 January 2023
    // gives 14 / 7 = 2, corrected to 1.
    if (type == 1 && b == 7) --week;
    return TssValue::CreateNumber(week);
}

// ---- month arithmetic and day counts ----

TssValuePtr MonthShift(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra,
                       bool endOfMonth)
{
    double start = 0, months = 0;
    if (TFailure failed = ReadPlainNumber(arguments, 0, extra, manager, start)) return failed;
    // Checked before the second argument is read, so a negative start answers #NUM! even when the
    // month count is itself an error.
    if (start < 0) return TssValue::CreateError(errNum);
    if (TFailure failed = ReadPlainNumber(arguments, 1, extra, manager, months)) return failed;
    // Cut towards zero, so -1.9 months means -1; FirstOfMonth needs a whole count.
    months = std::trunc(months);
    try {
        double result = 0;
        if (endOfMonth) {
            int y = 0, m = 0, d = 0;
            DecodeDate(MathFloor(start), y, m, d);
            // The month's end is found as the day before the first of the following month. From 31
            // January 2023 with 1 month, this is 1 March, less one day 28 February, so no month
            // length is needed.
            result = FirstOfMonth(y, m, months + 1);
            if (result < 1) return TssValue::CreateError(errNum);
            result -= 1;
        } else {
            result = AddMonths(MathFloor(start), months);
        }
        if (result < 0) return TssValue::CreateError(errNum);
        return TssValue::CreateNumber(result);
    } catch (const Exception&) {
        // A target year that FirstOfMonth rejects by raising becomes an ordinary #NUM! here.
        return TssValue::CreateError(errNum);
    }
}

TssValuePtr FnEDate(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e) { return MonthShift(a, m, e, false); }

TssValuePtr FnEOMonth(const TssValueList& a, TssValueManager* m, TssFunctionExtra& e)
{
    return MonthShift(a, m, e, true);
}

TssValuePtr FnDays360(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    double start = 0, end = 0;
    if (TFailure failed = ReadDateTime(arguments, 0, extra, manager, start)) return failed;
    if (TFailure failed = ReadDateTime(arguments, 1, extra, manager, end)) return failed;
    bool european = false;
    if (arguments.Count() > 2) {
        const TssValue* method = ResolveArgument(arguments, 2, extra);
        if (method->IsError()) return TssValue::Clone(method);
        if (!manager->TryValueToBoolean(*method, european)) return TssValue::CreateError(errValue);
    }
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(start, y1, m1, d1);
    DecodeDate(end, y2, m2, d2);
    // The start day must be settled before the end day, whose rule looks at the adjusted `d1`.
    // Outside the European method the last day of February also counts as a 30th.
    if (d1 == 31 || (!european && m1 == 2 && d1 == DaysInMonth(y1, 2))) d1 = 30;
    if (d2 == 31) {
        // In the non-European method an end on the 31st moves to the first of the next month
        // unless the start is on day 30. From 15 to 31 January that gives 16 days, against 15 with
        // the European method, which cuts the end to 30.
        if (!european && d1 != 30) {
            d2 = 1;
            if (++m2 > 12) {
                m2 = 1;
                ++y2;
            }
        } else {
            d2 = 30;
        }
    }
    return TssValue::CreateNumber((d2 + 30.0 * m2 + 360.0 * y2) - (d1 + 30.0 * m1 + 360.0 * y1));
}

// `weekend` must hold a value, as it is dereferenced untested; both callers see to that.
// `holidayArgument` is the index of the optional holiday list, which differs between the two
// functions.
TssValuePtr CountNetworkDays(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra,
                             std::optional<TCountDaysHelper> weekend, int holidayArgument)
{
    double start = 0, end = 0;
    for (int i = 0; i < 2; ++i) {
        double& x = i == 0 ? start : end;
        if (TFailure failed = ReadPlainNumber(arguments, i, extra, manager, x)) return failed;
        if (x < 0) return TssValue::CreateError(errNum);
    }
    std::vector<double> holidays;
    if (holidayArgument < arguments.Count()) {
        // Holidays are read leniently: errors and values that read as no number are skipped and do
        // not fail the count. Non-finite numbers are dropped as well, since a NaN would upset the
        // sorting below.
        TFlatValues(*arguments.GetItem(holidayArgument)).ForEachRun([&](const TssValue& value) {
            double x = 0;
            if (!value.IsError() && manager->TryValueToNumber(value, x) && std::isfinite(x))
                holidays.push_back(std::trunc(x));
            return true;
        });
        // CountWorkingDays finds the holidays by binary search and subtracts each entry it meets,
        // so the list must be sorted, and a repeated date would be taken off twice.
        std::sort(holidays.begin(), holidays.end());
        holidays.erase(std::unique(holidays.begin(), holidays.end()), holidays.end());
    }
    const double s = std::trunc(start);
    const double e = std::trunc(end);
    // The helper needs its first day not after its last, so a reversed span is counted with the
    // ends swapped and negated: Monday to Friday is 5, Friday to Monday of that same week -5.
    if (e >= s) return TssValue::CreateNumber(weekend->CountWorkingDays(s, e, holidays));
    return TssValue::CreateNumber(-weekend->CountWorkingDays(e, s, holidays));
}

TssValuePtr FnNetworkDays(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    return CountNetworkDays(arguments, manager, extra, WeekendFromNumber(1), 2);
}

TssValuePtr FnNetworkDaysIntl(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    std::optional<TCountDaysHelper> weekend = WeekendFromNumber(1);
    if (HasArgument(arguments, 2)) {
        const TssValue* value = ResolveArgument(arguments, 2, extra);
        int32_t number = 0;
        // An error in the weekend argument answers #VALUE!, whatever the error was; the other
        // readers pass it on unchanged.
        if (value->IsError()) return TssValue::CreateError(errValue);
        // Text is taken as a mask even if it looks like a number, so the text "11" fails on its
        // length with #VALUE!, while the number 11 means Sunday only. A number without a weekend
        // gives #NUM!.
        if (value->IsString()) {
            weekend = WeekendFromMask(value->GetText());
            if (!weekend) return TssValue::CreateError(errValue);
        } else if (!manager->TryValueToInteger(*value, number) || !(weekend = WeekendFromNumber(number))) {
            return TssValue::CreateError(errNum);
        }
    }
    return CountNetworkDays(arguments, manager, extra, weekend, 3);
}

} // namespace

bool TCountDaysHelper::IsWeekend(double serial) const { return Weekend[size_t(WeekdayIndex(serial))]; }

double TCountDaysHelper::CountWorkingDays(double first, double last, const std::vector<double>& holidays) const
{
    // From Monday, serial 2, to Wednesday, serial 11, with a Saturday and Sunday weekend: 10 days
    // are one whole week, 5 working days, and a rest of 3, Monday to Wednesday, making 8. The loop
    // over the rest runs at most six times.
    const int perWeek = int(std::count(Weekend.begin(), Weekend.end(), false));
    const double days = last - first + 1;
    const int rest = int(std::fmod(days, 7.0));
    double count = (days - rest) / 7 * perWeek;
    const int firstDay = WeekdayIndex(first);
    for (int i = 0; i < rest; ++i)
        if (!Weekend[size_t((firstDay + i) % 7)]) ++count;
    // Only holidays inside the span, both ends included, are visited. One that falls on a weekend
    // is not subtracted because that day was never counted.
    const auto from = std::lower_bound(holidays.begin(), holidays.end(), first);
    const auto to = std::upper_bound(from, holidays.end(), last);
    for (auto it = from; it != to; ++it)
        if (!IsWeekend(*it)) --count;
    return count;
}

std::optional<TCountDaysHelper> WeekendFromNumber(int number)
{
    TCountDaysHelper helper;
    if (number >= 1 && number <= 7) {
        // 1 is Saturday (index 5) and Sunday, each next number one day earlier.
        const int first = (number + 4) % 7;
        // Number 2 gives index 6, Sunday, and its neighbour wraps round to 0, Monday; number 7
        // gives 4 and 5, Friday and Saturday.
        helper.Weekend[size_t(first)] = true;
        helper.Weekend[size_t((first + 1) % 7)] = true;
        return helper;
    }
    if (number >= 11 && number <= 17) {
        // 11 maps to index 6, Sunday, 12 wraps to 0, Monday, and 17 reaches 5, Saturday.
        helper.Weekend[size_t((number - 11 + 6) % 7)] = true;
        return helper;
    }
    return std::nullopt;
}

std::optional<TCountDaysHelper> WeekendFromMask(const QString& mask)
{
    // The match is strict, with no trimming or padding. "0000011" sets the same days as weekend
    // number 1, and "1111111" is accepted and leaves no working day at all.
    if (mask.size() != 7) return std::nullopt;
    TCountDaysHelper helper;
    for (int i = 0; i < 7; ++i) {
        if (mask[i] != u'0' && mask[i] != u'1') return std::nullopt;
        helper.Weekend[size_t(i)] = mask[i] == u'1';
    }
    return helper;
}

void RegisterDateTimeFunctions(TssFunctionRepository& repository)
{
    // The two numbers after each callback are its least and greatest argument counts. The
    // callbacks read their required arguments without checking the count, so lowering a minimum
    // here means adding such a check there.
    RegisterFamilyTable(repository, ssCategoryDateTime,
                        {
                            {"DATE", FnDate, 3, 3},
                            {"DATEVALUE", FnDateValue, 1, 1},
                            {"DAY", FnDatePart<TPart::Day>, 1, 1},
                            {"DAYS360", FnDays360, 2, 3},
                            {"EDATE", FnEDate, 2, 2},
                            {"EOMONTH", FnEOMonth, 2, 2},
                            {"HOUR", FnDatePart<TPart::Hour>, 1, 1},
                            {"ISOWEEKNUM", FnIsoWeekNum, 1, 1, false, true},
                            {"MINUTE", FnDatePart<TPart::Minute>, 1, 1},
                            {"MONTH", FnDatePart<TPart::Month>, 1, 1},
                            {"NETWORKDAYS", FnNetworkDays, 2, 3},
                            {"NETWORKDAYS.INTL", FnNetworkDaysIntl, 2, 4},
                            {"NOW", FnNow, 0, 0, true},
                            {"SECOND", FnDatePart<TPart::Second>, 1, 1},
                            {"TIME", FnTime, 3, 3},
                            {"TIMEVALUE", FnTimeValue, 1, 1},
                            {"TODAY", FnToday, 0, 0, true},
                            {"WEEKDAY", FnWeekday, 1, 2},
                            {"WEEKNUM", FnWeekNum, 1, 2},
                            {"YEAR", FnDatePart<TPart::Year>, 1, 1},
                        });
}
