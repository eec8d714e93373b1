#pragma once
// The three format settings of the program: the user's locale (what the user
// sees), the fixed server format (how the server writes values in its
// replies) and the fixed en-US format (what XML files hold).

#include "common/base/FormatSettings.h"
#include "common/text/LocaleInfo.h"

#include <QChar>
#include <QLocale>
#include <QString>

// 0 month-day-year, 1 day-month-year, 2 year-month-day.
enum TLocaleDateOrder { ldoMDY = 0, ldoDMY = 1, ldoYMD = 2 };

// The locale's date order; raises Exception "Can't retrieve Date Order !" when
// it cannot be read or is not one of the three orders.
int GetLocaleDateOrder(TLocaleId locale);

// A separator of one character for `item`: `current` unless the user's
// setting has several characters (or none) and the locale's own setting has
// exactly one.
QChar GetLocaleSeparatorChar(TLocaleId locale, TLocaleItem item, QChar current);

// The run-time's format settings for a locale, before the program's own
// corrections: separators (first character of each), date patterns in the
// run-time's letters, time patterns built from the hour style, AM/PM texts,
// currency, month and day names.
TFormatSettings GetRuntimeFormatSettings(TLocaleId locale);

// The run-time's settings corrected: one-character separators, a list
// separator distinct from the decimal separator, and a short date pattern that
// reads back what it writes.
void GetLocaleFormatSettings(TLocaleId locale, TFormatSettings& settings);
// The user's settings: the default locale's, with the interface language's
// numbers where they stand in for a system without regional settings
// (ApplyInterfaceLanguageFormats).
void GetUserFormatSettings(TFormatSettings& settings);
void GetUSFormatSettings(TFormatSettings& settings);
void GetServerFormatSettings(TFormatSettings& settings);

// The fixed format of the values the server sends as text, built on first use
// and never changed.
const TFormatSettings& ServerFormatSettings();

// Makes `locale` the default locale of the process and sets the global format
// settings from it, corrected as GetLocaleFormatSettings does.
void ApplyLocaleToGlobalFormatSettings(TLocaleId locale);

// True for a system locale that carries no regional settings (C, POSIX,
// C.UTF-8): its English month names and "d MMM yyyy" dates are nobody's choice.
bool GivesNoRegionalSettings(const QLocale& system);
// When `system` gives no regional settings, dates and numbers follow the
// interface language: the default locale (calendars, Qt's dialogs) becomes
// `language`'s; the global format settings take its date formats, separator
// and names of months and days, and its decimal, thousands and list
// separators; from then on the user's settings (GetUserFormatSettings, which
// a workbook and its number formats take) take its separators too. Times and
// currency stay the system's. A real regional setting is kept: then nothing
// changes. True when something changed.
bool ApplyInterfaceLanguageFormats(const QLocale& system, const QLocale& language);

// A value the server sent as text, for display: "System.DateTime",
// "System.Decimal" and "System.Double" values read with the server format are
// written with the global settings; anything else is returned unchanged.
QString ServerValueToDisplayText(const QString& typeName, const QString& value);
