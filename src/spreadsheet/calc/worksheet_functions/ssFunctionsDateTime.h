#pragma once
// The worksheet functions of the category "Date & Time": DATE, DATEVALUE, DAY,
// DAYS360, EDATE, EOMONTH, HOUR, ISOWEEKNUM, MINUTE, MONTH, NETWORKDAYS,
// NETWORKDAYS.INTL, NOW, SECOND, TIME, TIMEVALUE, TODAY, WEEKDAY, WEEKNUM,
// YEAR; and the working-day count they share.

#include <QString>

#include <array>
#include <optional>
#include <vector>

class TssFunctionRepository;

void RegisterDateTimeFunctions(TssFunctionRepository& repository);

// The weekend of a working-day count: one flag per day of the week, Monday
// first; a set flag marks a weekend day.
struct TCountDaysHelper {
    std::array<bool, 7> Weekend{};

    bool IsWeekend(double serial) const;
    // The working days from `first` to `last` inclusive (whole serials,
    // first <= last) that are neither weekend days nor among `holidays`
    // (whole serials, sorted, without repeats). Counted by whole weeks, so
    // the span's length does not matter.
    double CountWorkingDays(double first, double last, const std::vector<double>& holidays) const;
};

// 1 Saturday and Sunday, 2 Sunday and Monday ... 7 Friday and Saturday; 11
// Sunday only ... 17 Saturday only. None for any other number.
std::optional<TCountDaysHelper> WeekendFromNumber(int number);
// Seven characters "0" or "1", Monday first, "1" a weekend day; none otherwise.
std::optional<TCountDaysHelper> WeekendFromMask(const QString& mask);
