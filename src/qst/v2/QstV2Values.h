#pragma once
// The value tokens of the keyword text (codes 102 to 110) turned into the one
// text they stand for: a formula ("=" and its pieces) when any piece of
// formula came, otherwise the plain text.

#include "common/base/FormatSettings.h"

#include "spreadsheet/model/values/ssValue.h"

#include <QString>

class TQstV2Tokens;

class TQstV2ValueText {
public:
    explicit TQstV2ValueText(const TFormatSettings& settings) : m_settings(settings) {}

    static bool IsValueCode(int code) { return code >= 102 && code <= 110; }
    // The current token, which must have a value code.
    void Add(const TQstV2Tokens& tokens);
    bool IsEmpty() const { return !m_formula && m_plain.isEmpty(); }
    QString Text() const { return m_formula ? QLatin1Char('=') + m_formulaText : m_plain; }

private:
    const TFormatSettings& m_settings;
    QString m_formulaText;
    QString m_plain;
    bool m_formula = false;
    bool m_inQuote = false;
    bool m_hasPlainLine = false;
};

// A value of the "PARSEDITEMS" table built from its value tokens: lines of
// text, or one number (date, time, both, percentage). A second number, or a
// number after text, breaks the table's rule and raises the assertion error.
class TQstV2ParsedValue {
public:
    void Add(const TQstV2Tokens& tokens);
    // A text that names a Boolean or an error in any formula language becomes one.
    TssValuePtr Take() const;

private:
    QString m_text;
    bool m_hasText = false;
    bool m_hasNumber = false;
    double m_number = 0;
    bool m_percent = false;
};
