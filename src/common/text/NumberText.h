#pragma once
// The run-time's conversions between numbers and text: integer texts in the
// run-time's syntax (leading blanks, a sign, decimal digits or a hexadecimal
// form "$1F", "0x1F", "x1F"), decimal texts with the decimal separator of a
// format-settings record, and doubles kept as the hexadecimal text of their bits.

#include "common/base/FormatSettings.h"

#include <QString>
#include <cstdint>

// The run-time's 64-bit integer conversion. Hexadecimal forms take up to 16
// digits and may wrap into negative values, as the run-time reads them.
bool TryStrToInt64(const QString& text, std::int64_t& value);
// Raises EConvertError "'<text>' is not a valid integer value".
std::int64_t StrToInt64(const QString& text);
// The same for 32-bit integers.
bool TryStrToInt(const QString& text, int& value);
int StrToInt(const QString& text);

// TryStrToInt64 that refuses hexadecimal forms (texts holding "$", "x" or "X").
bool TryStrToInt64Dec(const QString& text, std::int64_t& value);

// The run-time's text-to-float conversion: optional blanks, a sign, digits
// with the settings' decimal separator (no thousands separator), an optional
// exponent "E" or "e" with sign and digits, optional blanks. False on any
// other text and on values a double cannot hold; `value` is then unchanged.
bool TryTextToFloatFmt(const QString& text, double& value, const TFormatSettings& settings);
// The same with the program's current global format settings.
bool TryTextToFloat(const QString& text, double& value);
// Raises EConvertError "'<text>' is not a valid floating point value".
double TextToFloat(const QString& text, const TFormatSettings& settings);

// The 64 bits of `value` as 16 upper-case hexadecimal digits.
QString FloatToHexBits(double value);
// The reverse of FloatToHexBits; a bad text raises EConvertError.
double HexToInt64(const QString& text);
