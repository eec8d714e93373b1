#pragma once
// Decimal digits of a double read straight from its binary value, without
// printing it to text first. Formatting many cells spends most of its time
// getting digits; this is the quick way for the magnitudes cells hold.

#include <QString>

// The first `precision` (1 to 18) significant digits of |value|, rounded
// exactly as FloatToDecimalDigits rounds them, trailing zeros dropped (at
// least one digit kept): |value| ~ 0.<digits> x 10^exponent. Writes at most
// 18 characters to `digits` and returns their count; 0 when the value is zero,
// not finite, subnormal or beyond the magnitudes handled here (about 4E-22 to
// 1.8E19), where the caller goes the general way.
int ExactDecimalDigits(double value, int precision, char* digits, int& exponent);

// FloatToDecimalDigits, through ExactDecimalDigits where it applies.
void DecimalDigits(double value, int precision, QString& digits, int& exponent);

// FloatToStrGeneral, through ExactDecimalDigits where it applies.
QString GeneralDigitsText(double value, QChar decimalSeparator, int precision);
// The same into `text`, reusing its buffer.
void GeneralDigitsText(double value, QChar decimalSeparator, int precision, QString& text);
