#include "spreadsheet/xlsx/ssXLSXText.h"

#include "common/lang/EngineText.h"
#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Characters XML cannot carry, and CR, which XML readers turn into LF.
bool NeedsCharEscape(char16_t c) { return (c < 32 && c != 9 && c != 10) || c == 0xFFFE || c == 0xFFFF; }

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

// "_xHHHH_" at `i`: readers would take it for an escaped character.
bool LooksLikeCharEscape(const QString& text, qsizetype i)
{
    if (i + 6 >= text.size() || text[i] != u'_' || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!IsHexDigit(text[k].unicode()))
            return false;
    return true;
}
} // namespace

namespace ssXLSXText {

bool NeedsPreserve(const QString& text) { return !text.isEmpty() && text.trimmed().size() != text.size(); }

QString NumberText(double x)
{
    // Fifteen digits can turn a computed value into a neighbour; the shortest
    // round-tripping form never does.
    if (!std::isfinite(x))
        return QString::number(x, 'g', QLocale::FloatingPointShortest);
    char buffer[MaxNumberTextLength];
    return QString::fromLatin1(buffer, FormatNumber(buffer, x));
}

int FormatNumber(char* out, double x)
{
    // The text QString::number(x, 'g', shortest) gives, made without a string
    // per cell: the shortest digits, then the plain decimal form unless the
    // exponent form ("1e+05", "1.5e-07") is shorter; zero has no sign.
    if (x == 0) {
        out[0] = '0';
        return 1;
    }
    char scientific[MaxNumberTextLength];
    const char* const end = std::to_chars(scientific, scientific + sizeof scientific, x,
                                          std::chars_format::scientific).ptr;
    const char* p = scientific;
    char* o = out;
    if (*p == '-')
        *o++ = *p++;
    char digits[20];
    int count = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    const char* const exponentText = p + 1;
    int exponent = 0;
    std::from_chars(exponentText + (*exponentText == '+'), end, exponent);
    const int point = exponent + 1;
    const int magnitude = exponent < 0 ? -exponent : exponent;
    // d[.ddd]e+XX, at least two exponent digits.
    const int exponentLength = count + (count > 1) + 2 + (magnitude >= 100 ? 3 : 2);
    const int decimalLength = point <= 0 ? 2 - point + count : point >= count ? point : count + 1;
    if (decimalLength <= exponentLength) {
        if (point <= 0) {
            *o++ = '0';
            *o++ = '.';
            o = std::fill_n(o, -point, '0');
            o = std::copy_n(digits, count, o);
        } else if (point >= count) {
            o = std::copy_n(digits, count, o);
            o = std::fill_n(o, point - count, '0');
        } else {
            o = std::copy_n(digits, point, o);
            *o++ = '.';
            o = std::copy_n(digits + point, count - point, o);
        }
    } else {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            o = std::copy_n(digits + 1, count - 1, o);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        if (magnitude >= 100)
            *o++ = char('0' + magnitude / 100);
        *o++ = char('0' + magnitude / 10 % 10);
        *o++ = char('0' + magnitude % 10);
    }
    return int(o - out);
}

QString SingleText(float x)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString CutText(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    return text.left(length > 0 && text[length - 1].isHighSurrogate() ? length - 1 : length);
}

// The "_" opening a text that already reads as an escape is escaped itself,
// so that readers give back the text as it was.
QString EscapedCellText(const QString& text)
{
    QString out;
    qsizetype done = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!NeedsCharEscape(c) && !(c == u'_' && LooksLikeCharEscape(text, i)))
            continue;
        out.append(QStringView(text).mid(done, i - done));
        static const char16_t hex[] = u"0123456789ABCDEF";
        out += QLatin1String("_x");
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QChar(hex[(c >> shift) & 0xF]);
        out += u'_';
        done = i + 1;
    }
    if (done == 0)
        return text;
    out.append(QStringView(text).mid(done));
    return out;
}

double PixelsToColumnWidth(int pixels, int digitWidth)
{
    if (digitWidth <= 0)
        return 0;
    const float width = float(std::trunc(double(pixels) / digitWidth * 100 + 0.5) / 100);
    return width > 0 ? double(width) : 0.0;
}

bool WrittenAsFormula(const TssFormula* formula)
{
    return formula && (!formula->UsesOwnFunctions() || formula->UsesAliasFunctions());
}

QString LocalText(const TLanguageStrings& record) { return EngineText(record); }

} // namespace ssXLSXText
