/*
 * Turns doubles into decimal text in three layouts: general, fixed decimals and exponent. Each
 * takes its digits from FloatToDecimalDigits, which returns a digit string and an exponent with
 * the point standing before the first digit, and then places signs, zeros and separators itself.
 * Infinities and NaN leave early through NonFiniteText.
 */
#include "common/base/FloatText.h"

#include "common/base/FormatSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

QString NonFiniteText(double value)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GroupThousands(const QString& intDigits, QChar sep)
{
    if (sep.isNull() || intDigits.size() <= 3) return intDigits;
    QString out;
    out.reserve(intDigits.size() + intDigits.size() / 3);
    int lead = intDigits.size() % 3;
    // With a length divisible by three the first group is a full one; otherwise 123456 would begin
    // with a separator.
    if (lead == 0) lead = 3;
    out += intDigits.left(lead);
    for (int i = lead; i < intDigits.size(); i += 3) {
        out += sep;
        out += intDigits.mid(i, 3);
    }
    return out;
}

} // namespace

// The magnitude equals 0.digits times ten to the exponent: 123.45 gives "12345" and 3, 0.05 gives
// "5" and -1. The sign is dropped for the caller to add, and trailing zeros are removed.
void FloatToDecimalDigits(double value, int precision, QString& digits, int& exponent)
{
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    value = std::fabs(value);
    // An infinity or a NaN has no decimal digits; it gets those of zero
    // rather than a read past the digits snprintf wrote for it.
    if (value == 0.0 || !std::isfinite(value)) {
        digits = QStringLiteral("0");
        exponent = 0;
        return;
    }
    // Twenty guard digits show whether the value lies below, on or above the
    // half; the half itself rounds away from zero (the C library would round
    // an exact tie to even).
    constexpr int kGuard = 20;
    // At most 38 digits are printed, so with the point, the exponent and the terminator the text
    // stays well under 80 characters.
    char buf[80];
    std::snprintf(buf, sizeof buf, "%.*e", precision + kGuard - 1, value);
    // buf: d.ddddde[+-]xx
    QString all;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') all += QLatin1Char(*p);
    int e10 = (*p == 'e') ? std::atoi(p + 1) : 0;
    QString d = all.left(precision);
    // The first guard digit decides alone: 2.5 at precision 1 has a 5 there and gives 3.
    if (all.at(precision) >= u'5') {
        int i = d.size() - 1;
        while (i >= 0 && d[i] == u'9') d[i--] = u'0';
        if (i >= 0) {
            d[i] = QChar(d[i].unicode() + 1);
        } else {
            // Every digit was a nine: 9.99 at precision 2 turns "99" into "00", then "10", and the
            // exponent rises by one.
            d.prepend(u'1');
            d.chop(1);
            ++e10;
        }
    }
    while (d.size() > 1 && d.endsWith(u'0')) d.chop(1);
    digits = d;
    exponent = e10 + 1;
}

QString FloatToStrGeneral(double value, QChar decimalSeparator, int precision)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (precision < 1 || precision > 18) precision = 15;
    QString digits;
    int exp = 0;
    FloatToDecimalDigits(value, precision, digits, exp);
    // Tested before the sign is written, so negative zero also comes out as "0".
    if (digits == QLatin1String("0")) return QStringLiteral("0");
    QString out;
    if (value < 0) out += u'-';
    // With precision 15, 1E14 is still written out in full and 1E15 is not; at the small end
    // 0.0001 stays plain and 0.00001 becomes 1E-5. The printed exponent is one lower because one
    // digit moves in front of the point.
    if (exp > precision || exp < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalSeparator;
            out += digits.mid(1);
        }
        out += u'E';
        out += QString::number(exp - 1);
        return out;
    }
    if (exp <= 0) {
        out += u'0';
        out += decimalSeparator;
        out += QString(-exp, u'0');
        out += digits;
        return out;
    }
    // No fraction is left, so zeros fill up to the point: 1200 arrives as "12" with exponent 4.
    if (digits.size() <= exp) {
        out += digits;
        out += QString(exp - digits.size(), u'0');
        return out;
    }
    out += digits.left(exp);
    out += decimalSeparator;
    out += digits.mid(exp);
    return out;
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    return FloatToStrGeneral(value, settings.DecimalSeparator, 15);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, GetGlobalFormatSettings());
}

QString FloatToStrFixed(double value, int decimals, QChar decimalSeparator, QChar thousandSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    // Round on the decimal digits: 18 significant digits are exact enough to
    // decide a half, then round the digit string half away from zero.
    QString digits;
    int exp = 0;
    FloatToDecimalDigits(value, 17, digits, exp);
    // Full digit string with `decimals` fraction digits plus one guard digit.
    const int keep = exp + decimals; // digits kept before rounding
    QString intPart, fracPart;
    // The first digit lies beyond the rounding position, so the result is zero: 0.001 with one
    // decimal has exp -2 and keep -1.
    if (keep < 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(decimals, u'0');
    } else {
        QString all = digits;
        // Padding guarantees that the digit at index keep exists. For 12.375 with two decimals
        // keep is 4, the digit there is 5, and "1237" becomes "1238", giving 12.38.
        if (all.size() < keep + 1) all += QString(keep + 1 - all.size(), u'0');
        bool roundUp = all[keep] >= u'5';
        QString kept = all.left(keep);
        if (roundUp) {
            int i = kept.size() - 1;
            while (i >= 0) {
                if (kept[i] == u'9') {
                    kept[i] = u'0';
                    --i;
                } else {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
            }
            // Reached when all kept digits were nines, or when none were kept: 0.006 with two
            // decimals has keep 0, so kept becomes "1" and is padded to 0.01.
            if (i < 0) {
                kept.prepend(u'1');
                ++exp;
            }
        }
        // kept now holds (exp + decimals) digits, or fewer when exp < 0.
        int intLen = kept.size() - decimals;
        if (intLen <= 0) {
            intPart = QStringLiteral("0");
            fracPart = QString(-intLen, u'0') + kept;
        } else {
            intPart = kept.left(intLen);
            fracPart = kept.mid(intLen);
        }
    }
    while (intPart.size() > 1 && intPart.startsWith(u'0')) intPart.remove(0, 1);
    if (intPart.isEmpty()) intPart = QStringLiteral("0");
    QString out;
    // A value that rounds to zero loses its minus sign: -0.001 with two decimals is 0.00.
    bool zero = true;
    for (QChar c : intPart + fracPart)
        if (c != u'0') zero = false;
    if (value < 0 && !zero) out += u'-';
    out += GroupThousands(intPart, thousandSeparator);
    if (decimals > 0) {
        out += decimalSeparator;
        out += fracPart;
    }
    return out;
}

QString FloatToStrExponent(double value, int precision, QChar decimalSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    if (precision < 1 || precision > 18) precision = 15;
    QString digits;
    int exp = 0;
    FloatToDecimalDigits(value, precision, digits, exp);
    // FloatToDecimalDigits strips trailing zeros; this layout shows all of them, so 1.5 at
    // precision 4 reads 1.500E+000.
    if (digits.size() < precision) digits += QString(precision - digits.size(), u'0');
    // Zero comes back with exponent 0, which would print as E-001; 1 makes it E+000.
    if (value == 0) exp = 1;
    QString out;
    if (value < 0) out += u'-';
    out += digits[0];
    if (precision > 1) {
        out += decimalSeparator;
        out += digits.mid(1);
    }
    const int e = exp - 1;
    out += u'E';
    out += e < 0 ? u'-' : u'+';
    // Pads the exponent to at least three digits, so 5 is written as 005.
    out += QStringLiteral("%1").arg(std::abs(e), 3, 10, QLatin1Char('0'));
    return out;
}
