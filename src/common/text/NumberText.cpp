/*
 * Converts text to integers and floating point numbers, and doubles to and from the hexadecimal
 * text of their bits. The Try functions report failure by returning false and leave the output
 * untouched; the others wrap them and raise EConvertError. Integers may be decimal or hexadecimal
 * and are accumulated unsigned with overflow checks. Floating point text is first rewritten in a
 * plain ASCII form with "." as decimal point, which std::from_chars then reads independently of
 * the process locale.
 */
#include "common/text/NumberText.h"

#include "common/base/HxException.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Accepts ASCII digits only, unlike QChar::isDigit. The callers rely on this when they subtract
// '0' or narrow the character to char.
bool IsDecimalDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Position of the first digit of a hexadecimal form at `i`, or -1.
qsizetype HexStart(const QString& s, qsizetype i)
{
    // The position returned may lie just past the end, as for a lone "$"; ReadHex then refuses the
    // empty digit run.
    if (i >= s.size()) return -1;
    if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') return i + 1;
    if (s[i] == u'0' && i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) return i + 2;
    return -1;
}

bool ReadHex(const QString& s, qsizetype i, bool negative, std::int64_t& value)
{
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const int d = HexDigit(s[i]);
        // Once the top four bits are in use, another shift would lose them. Up to 16 significant
        // digits fit, and leading zeros cost nothing.
        if (d < 0 || (v >> 60) != 0) return false;
        v = (v << 4) | static_cast<unsigned>(d);
    }
    // The bits are taken as two's complement, so sixteen F digits give -1, as does "-$1".
    value = static_cast<std::int64_t>(negative ? (0 - v) : v);
    return true;
}

bool ReadDecimal(const QString& s, qsizetype i, bool negative, std::int64_t& value)
{
    if (i >= s.size()) return false;
    // Accumulate as a magnitude so that the lowest value is readable.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDecimalDigit(s[i])) return false;
        const unsigned d = s[i].unicode() - '0';
        // Tested before multiplying, so v never overflows. At the positive limit,
        // 922337203685477580 may still take a 7, since (limit - 7) / 10 equals it, but not an 8.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // Negating while still unsigned lets the magnitude 2^63 become the lowest value without signed
    // overflow.
    value = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

// The normalised ASCII form "[-]digits[.digits][e[-]digits]" of a decimal
// text, or an empty array when the text is not one.
QByteArray NormalisedDecimal(const QString& text, QChar decimalSeparator)
{
    // With "," as separator, " -1,50E+3 " becomes "-1.50e3". Only plain spaces at the two ends are
    // skipped.
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && text[i] == u' ') ++i;
    while (end > i && text[end - 1] == u' ') --end;
    QByteArray out;
    // A plus sign is accepted but not copied, because std::from_chars refuses a leading "+".
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out += '-';
        ++i;
    }
    int digits = 0;
    for (; i < end && IsDecimalDigit(text[i]); ++i, ++digits) out += char(text[i].unicode());
    if (i < end && !decimalSeparator.isNull() && text[i] == decimalSeparator) {
        out += '.';
        for (++i; i < end && IsDecimalDigit(text[i]); ++i, ++digits) out += char(text[i].unicode());
    }
    // Digits on both sides of the separator are counted together, so ",5" and "5," pass and a lone
    // "," does not.
    if (digits == 0) return {};
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out += 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            if (text[i] == u'-') out += '-';
            ++i;
        }
        int expDigits = 0;
        for (; i < end && IsDecimalDigit(text[i]); ++i, ++expDigits) out += char(text[i].unicode());
        if (expDigits == 0) return {};
    }
    // Anything left over, such as a grouping separator or an inner space, makes the whole text
    // invalid.
    if (i != end) return {};
    return out;
}

} // namespace

bool TryStrToInt64(const QString& text, std::int64_t& value)
{
    // Only leading spaces are skipped; a trailing one, or one after the sign, makes the text
    // invalid.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype hex = HexStart(text, i);
    if (hex >= 0) return ReadHex(text, hex, negative, value);
    return ReadDecimal(text, i, negative, value);
}

std::int64_t StrToInt64(const QString& text)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

bool TryStrToInt(const QString& text, int& value)
{
    std::int64_t v = 0;
    if (!TryStrToInt64(text, v)) return false;
    // Hexadecimal forms of up to 8 digits wrap into 32 bits, as the run-time reads them.
    const bool hex = text.contains(u'$') || text.contains(u'x') || text.contains(u'X');
    // "$FFFFFFFF" is read as 4294967295 and wraps to -1, while the same number in decimal fails
    // the range check below.
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(const QString& text)
{
    int v = 0;
    if (!TryStrToInt(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

bool TryStrToInt64Dec(const QString& text, std::int64_t& value)
{
    // Since a successful parse can contain these characters only as a hexadecimal prefix, refusing
    // them leaves just the decimal form.
    if (text.contains(u'$') || text.contains(u'x') || text.contains(u'X')) return false;
    return TryStrToInt64(text, value);
}

bool TryTextToFloatFmt(const QString& text, double& value, const TFormatSettings& settings)
{
    const QByteArray ascii = NormalisedDecimal(text, settings.DecimalSeparator);
    if (ascii.isEmpty()) return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), v);
    // Requires the whole text to be consumed and the result to be finite, so an exponent too large
    // for a double fails.
    if (ec != std::errc() || ptr != ascii.constData() + ascii.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool TryTextToFloat(const QString& text, double& value)
{
    return TryTextToFloatFmt(text, value, GetGlobalFormatSettings());
}

double TextToFloat(const QString& text, const TFormatSettings& settings)
{
    double v = 0;
    if (!TryTextToFloatFmt(text, v, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

// Gives 16 upper-case digits, padded with zeros: 1.0 becomes "3FF0000000000000".
QString FloatToHexBits(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0')).toUpper();
}

// The reverse of FloatToHexBits: the digits are the bits of a double, not its value, so
// "3FF0000000000000" returns 1.0. The text must come without a prefix, since "$" is added here;
// empty text raises EConvertError.
double HexToInt64(const QString& text)
{
    const std::int64_t v = StrToInt64(u'$' + text);
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}
