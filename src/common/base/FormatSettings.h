#pragma once
// The run-time's record of locale formats: separators, date and time patterns,
// AM/PM texts, currency and the two-digit-year window. The process-wide global
// record is what formatting uses when no record is given.

#include <QChar>
#include <QString>
#include <QStringList>

struct TFormatSettings {
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;
    int NegCurrFormat = 0;
    int CurrencyDecimals = 2;
    QChar ThousandSeparator = u',';   // QChar() (character 0) means none
    QChar DecimalSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u',';
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    QStringList ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide global format settings. Set at start-up from the user's
// locale; read by every formatting call that is not given a record. Reads and
// writes are serialised; the returned value is a copy.
TFormatSettings GetGlobalFormatSettings();
void SetGlobalFormatSettings(const TFormatSettings& settings);
// Grows with every SetGlobalFormatSettings: a reader that keeps its own copy
// of the global record refreshes it when this has moved on.
quint64 GlobalFormatSettingsGeneration();
