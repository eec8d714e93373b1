/*
 * Turns values into text with English words and a decimal point, supplies US, French and German
 * settings, and formats a number in a single call. The French and German settings start from the
 * US ones and overwrite what differs, so a field they do not set keeps its US value. The functions
 * are inline so that several test sources can include this header.
 */
#pragma once
// Shared set-up of the number-format tests: formatters over fixed settings and
// a host that writes values as the value manager does in plain mode.

#include "common/base/FloatText.h"
#include "common/text/LocaleFormats.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/values/ssValue.h"

#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class TTestFormatterHost : public INumberFormatterHost {
public:
    QString ValueToText(const TssValue& value) const override
    {
        switch (value.Kind()) {
        case TssValueKind::Boolean: return GetBooleanName(value.GetBoolean() != 0, flEN);
        // Fifteen significant digits hide binary rounding noise, so the sum of 0.1 and 0.2 reads
        // 0.3.
        case TssValueKind::Number: return FloatToStrGeneral(value.AsNumber(), u'.', 15);
        case TssValueKind::String: return value.GetText();
        case TssValueKind::Error: return GetErrorName(value.GetErrorCode(), flEN);
        default: return QString();
        }
    }
};

inline TFormatSettings USSettings()
{
    TFormatSettings s;
    GetUSFormatSettings(s);
    return s;
}

inline TFormatSettings FrenchSettings()
{
    TFormatSettings s = USSettings();
    s.DecimalSeparator = u',';
    // A no-break space, so expected texts need this character and not an ordinary space.
    s.ThousandSeparator = QChar(0xA0);
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    s.LongDateFormat = QStringLiteral("dddd d MMMM yyyy");
    s.LongTimeFormat = QStringLiteral("HH:mm:ss");
    s.CurrencyString = QString::fromUtf8("€");
    s.CurrencyFormat = 3;
    return s;
}

// The time separator and the long date format are not set here and stay as in the US settings.
inline TFormatSettings GermanSettings()
{
    TFormatSettings s = USSettings();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    s.LongTimeFormat = QStringLiteral("HH:mm:ss");
    s.CurrencyString = QString::fromUtf8("€");
    s.CurrencyFormat = 3;
    return s;
}

// Renders a number through a code registered with the formatter.
inline QString Render(TNumberFormatter& f, const QString& code, double value, uint32_t* color = nullptr)
{
    TNumberFormat* format = f.RegisterFormat(code);
    // A refused code gives a visible text, so the test fails on a comparison instead of a null
    // pointer.
    if (!format) return QStringLiteral("<invalid>");
    QString text;
    // Starts without a colour, so that is what the caller gets unless formatting sets one.
    uint32_t c = NF_NO_COLOR;
    format->FormatNumber(value, text, c);
    if (color) *color = c;
    return text;
}
