#pragma once
// Number-to-text in the run-time's general format: the shortest form with up to
// 15 significant digits, switching to the exponent form ("1E20", "1.5E-7")
// when the value has more than 15 integer digits or is below 1E-4.

#include <QChar>
#include <QString>

struct TFormatSettings;

// General format with `precision` significant digits (1..18) and the given
// decimal separator.
QString FloatToStrGeneral(double value, QChar decimalSeparator = u'.', int precision = 15);

// General format with 15 digits and the decimal separator of `settings`.
QString FloatToStr(double value, const TFormatSettings& settings);
// General format with 15 digits and the global settings' decimal separator.
QString FloatToStr(double value);

// Fixed format with `decimals` digits after the separator (rounded half away
// from zero on the decimal digits) and optional thousands grouping.
QString FloatToStrFixed(double value, int decimals, QChar decimalSeparator = u'.',
                        QChar thousandSeparator = QChar());

// Exponent form "d.ddddE+ddd" with `precision` significant digits.
QString FloatToStrExponent(double value, int precision, QChar decimalSeparator = u'.');

// Decimal digits of |value| rounded to `precision` significant digits.
// `digits` gets the digits without trailing zeros ("0" for zero), `exponent`
// the power of ten such that value = 0.d1d2... x 10^exponent. A value that
// is not finite gives the digits of zero: the texts above show it by name.
void FloatToDecimalDigits(double value, int precision, QString& digits, int& exponent);
