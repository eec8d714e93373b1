#pragma once
// The program's reader of date and time texts, driven by a format-settings
// record: dates of two or three numbers in the order of the short date
// pattern, times of hours, minutes, seconds and milliseconds with an optional
// AM/PM text. Blanks are spaces only.

#include "common/base/DateTime.h"
#include "common/base/FormatSettings.h"

#include <QString>

class TDateTimeScanner {
public:
    TDateTimeScanner(const QString& text, const TFormatSettings& settings);

    // Position of the next character to read, counting from 0.
    qsizetype Position() const { return m_pos; }
    void SetPosition(qsizetype pos) { m_pos = pos; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    void ScanBlanks();
    // Skips blanks, then reads digits while the value is below 1000 (so at most
    // four digits); false when no digit is read.
    bool ScanNumber(int& value, int& digits);
    // The same without skipping blanks first.
    bool ScanDigits(int& value, int& digits);
    // Skips blanks; moves past `c` when it is the next character.
    bool ScanChar(QChar c);
    // An AM or PM text that follows a blank, compared without case.
    bool ScanSymbol(const QString& symbol);

    bool ScanDate(TDateTime& date);
    bool ScanTime(TDateTime& time);

private:
    enum class TDateOrder { MDY, DMY, YMD };
    TDateOrder DateOrder() const;
    void SkipDayName();
    void ScanToNumber();
    bool StartsWithSymbolAt(const QString& symbol) const;

    QString m_text;
    TFormatSettings m_settings;
    qsizetype m_pos = 0;
};

// A date, a time, or a date and a time filling the whole text.
bool TryTextToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
// The same with the program's global format settings.
bool TryTextToDateTimeGlobal(const QString& text, TDateTime& value);

// The run-time's date and time parsers: a date (or a time) filling the whole text.
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings);
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
