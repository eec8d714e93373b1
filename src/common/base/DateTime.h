#pragma once
// The program's date-time value: days since 30 December 1899 as a double, the
// fraction being the time of day; 0 means "no date". Spreadsheet serial dates
// use the same scale.

#include <QDateTime>

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& out);
// Raise EConvertError on an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
// The decoders raise EConvertError for a value that is not finite or lies
// beyond a billion days.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The whole days of the value (the date part; for dates before the epoch the
// integer part, as the run-time keeps it).
TDateTime DateOf(TDateTime value);
// The time of day as a non-negative fraction.
TDateTime TimeOf(TDateTime value);

QDateTime DateTimeToQDateTime(TDateTime value, Qt::TimeSpec spec = Qt::LocalTime);
TDateTime QDateTimeToDateTime(const QDateTime& value);
