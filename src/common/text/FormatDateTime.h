#pragma once
// Date-time to text with the run-time's pattern letters (case does not
// matter): d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm
// (minutes right after an hour), yy yyyy, h hh (12-hour when an AM/PM
// specifier follows), n nn, s ss, z zzz, t (short time), tt (long time),
// c (short date and, unless midnight, long time), am/pm, a/p, ampm (the
// settings' texts), "/" and ":" (the settings' separators), and text in
// single or double quotes.

#include "common/base/DateTime.h"
#include "common/base/FormatSettings.h"

#include <QString>

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
QString FormatDateTime(const QString& format, TDateTime value);

// "c" (date, and time unless midnight), "ddddd" (date) and "tt" (long time).
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
QString DateTimeToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value);
