#include "spreadsheet/calc/numfmt/NumberDigits.h"

#include "common/base/FloatText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

int ExactDecimalDigits(double value, int precision, char* digits, int& exponent)
{
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    const uint64_t bits = std::bit_cast<uint64_t>(std::fabs(value));
    const int biased = static_cast<int>(bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return 0;
    const uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int binaryExponent = biased - 1075;
    // The fraction times ten has to fit 128 bits.
    if (binaryExponent > 11 || binaryExponent < -124) return 0;

    using u128 = unsigned __int128;
    uint64_t whole = 0;
    u128 fraction = 0;
    u128 mask = 0;
    int shift = 0;
    if (binaryExponent >= 0) {
        whole = mantissa << binaryExponent;
    } else {
        shift = -binaryExponent;
        mask = (u128(1) << shift) - 1;
        whole = shift >= 64 ? 0 : mantissa >> shift;
        fraction = u128(mantissa) & mask;
    }

    // The reference prints precision + 20 significant digits rounded to
    // nearest (ties to even), then rounds those half up to `precision`: one
    // more exact digit and whether anything follows it settle both steps.
    const int printed = precision + 20;
    char exact[48];
    int n = 0;
    int point = 0;
    if (whole != 0) {
        char reversed[20];
        int k = 0;
        for (; whole != 0; whole /= 10) reversed[k++] = static_cast<char>('0' + whole % 10);
        point = k;
        while (k > 0) exact[n++] = reversed[--k];
    }
    // Fractions of up to 60 bits times ten still fit 64 bits.
    auto fractionDigits = [&](auto rest, auto restMask) {
        while (n <= printed && rest != 0) {
            // Once the digit after the kept ones is neither 4 nor 9, no carry
            // from the printed digits can change the outcome: stop there.
            if (n > precision && exact[precision] != '4' && exact[precision] != '9') break;
            rest *= 10;
            const int digit = static_cast<int>(rest >> shift);
            rest &= restMask;
            if (n == 0 && digit == 0) {
                --point;
                continue;
            }
            exact[n++] = static_cast<char>('0' + digit);
        }
        return rest != 0;
    };
    const bool sticky = shift <= 60 ? fractionDigits(static_cast<uint64_t>(fraction), static_cast<uint64_t>(mask))
                                    : fractionDigits(fraction, mask);
    while (n <= printed) exact[n++] = '0';

    // Adds one unit at the last of the first `length` digits.
    auto roundUp = [&](int length) {
        int i = length - 1;
        while (i >= 0 && exact[i] == '9') exact[i--] = '0';
        if (i >= 0) {
            ++exact[i];
        } else {
            exact[0] = '1';
            ++point;
        }
    };
    const char next = exact[printed];
    const bool odd = ((exact[printed - 1] - '0') & 1) != 0;
    if (next > '5' || (next == '5' && (sticky || odd))) roundUp(printed);
    if (exact[precision] >= '5') roundUp(precision);
    int count = precision;
    while (count > 1 && exact[count - 1] == '0') --count;
    for (int i = 0; i < count; ++i) digits[i] = exact[i];
    exponent = point;
    return count;
}

void DecimalDigits(double value, int precision, QString& digits, int& exponent)
{
    char buffer[18];
    const int count = ExactDecimalDigits(value, precision, buffer, exponent);
    if (count == 0) {
        FloatToDecimalDigits(value, precision, digits, exponent);
        return;
    }
    digits.resize(count);
    QChar* out = digits.data();
    for (int i = 0; i < count; ++i) out[i] = QChar(u'0' + (buffer[i] - '0'));
}

QString GeneralDigitsText(double value, QChar decimalSeparator, int precision)
{
    QString text;
    GeneralDigitsText(value, decimalSeparator, precision, text);
    return text;
}

void GeneralDigitsText(double value, QChar decimalSeparator, int precision, QString& text)
{
    if (precision < 1 || precision > 18) precision = 15;
    char digits[18];
    int exponent = 0;
    const int count = ExactDecimalDigits(value, precision, digits, exponent);
    if (count == 0) {
        text = FloatToStrGeneral(value, decimalSeparator, precision);
        return;
    }
    // Sign, up to 18 digits, a separator and either zeros after the point
    // (at most 3) or before it (fewer than 18), or an exponent.
    char16_t out[48];
    int n = 0;
    if (value < 0) out[n++] = u'-';
    auto put = [&](int from, int to) {
        for (int i = from; i < to; ++i) out[n++] = static_cast<char16_t>(u'0' + (digits[i] - '0'));
    };
    if (exponent > precision || exponent < -3) {
        put(0, 1);
        if (count > 1) {
            out[n++] = decimalSeparator.unicode();
            put(1, count);
        }
        out[n++] = u'E';
        int shown = exponent - 1;
        if (shown < 0) {
            out[n++] = u'-';
            shown = -shown;
        }
        char reversed[4];
        int k = 0;
        do {
            reversed[k++] = static_cast<char>('0' + shown % 10);
            shown /= 10;
        } while (shown != 0);
        while (k > 0) out[n++] = static_cast<char16_t>(u'0' + (reversed[--k] - '0'));
    } else if (exponent <= 0) {
        out[n++] = u'0';
        out[n++] = decimalSeparator.unicode();
        for (int i = exponent; i < 0; ++i) out[n++] = u'0';
        put(0, count);
    } else if (count <= exponent) {
        put(0, count);
        for (int i = count; i < exponent; ++i) out[n++] = u'0';
    } else {
        put(0, exponent);
        out[n++] = decimalSeparator.unicode();
        put(exponent, count);
    }
    text.resize(n);
    std::copy(out, out + n, reinterpret_cast<char16_t*>(text.data()));
}
