/*
 * Turns a spreadsheet number format code into sections of symbols and renders numbers, dates,
 * times and texts through them. Parsing alternates between ReadBracket, which takes the bracketed
 * prefixes of a section, and the formatter's scanner, which splits the body; each scan result is
 * copied into its section before the scanner is used again. Rendering picks a section by at most
 * two conditions, then branches on the section's type. The parser may rewrite the code it is
 * given. Formats can also be loaded from XML and written back as code, with separators and
 * keywords taken from a formatter.
 */
#include "spreadsheet/calc/numfmt/NumberFormat.h"

#include "common/base/DateTime.h"
#include "common/base/FloatText.h"
#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "common/containers/ThreadSpares.h"
#include "common/lang/EngineText.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/numfmt/NumberDigits.h"
#include "spreadsheet/calc/numfmt/NumberFormatScanner.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"

#include <QVarLengthArray>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <utility>

namespace {

// A number format a file got wrong, said in the session's language.
const TLanguageStrings kTooManySections{u"plus de %d sections", u"more than %d sections"};
const TLanguageStrings kInvalidLimit{u"limite de condition %s invalide", u"invalid condition limit %s"};
const TLanguageStrings kInvalidDigitCount{u"nombre de chiffres %d invalide (de 0 à %d)",
                                          u"invalid digit count %d (0 to %d)"};
const TLanguageStrings kInvalidThousandsCount{u"nombre de séparateurs de milliers %d invalide (de 0 à %d)",
                                              u"invalid thousands count %d (0 to %d)"};
const TLanguageStrings kTooManySymbols{u"une section compte plus de %d symboles",
                                       u"a section holds more than %d symbols"};
const TLanguageStrings kInvalidColor{u"couleur \"%s\" invalide : un nombre hexadécimal est attendu",
                                     u"invalid colour \"%s\": a hexadecimal number is expected"};
// Upper bound for each digit count read from XML. RoundToDecimals builds one character per
// decimal, so this also bounds the length of the texts a loaded format can produce.
constexpr int kMaxDigitCount = 1000;

// The scanner is asked for the text once, on the first call; the static's initialisation is
// thread-safe and later calls share the same string.
const QString& OverflowText()
{
    static const QString text = TNumberFormatScanner::GetOverflowText();
    return text;
}

// An operator outside the six listed counts as met, so a section carrying one takes every value
// that reaches it. A NaN fails each comparison except NF_OP_NE.
bool Compare(double value, uint16_t op, double limit)
{
    switch (op) {
    case NF_OP_EQ: return value == limit;
    case NF_OP_NE: return value != limit;
    case NF_OP_LT: return value < limit;
    case NF_OP_LE: return value <= limit;
    case NF_OP_GT: return value > limit;
    case NF_OP_GE: return value >= limit;
    default: return true;
    }
}

QString OperatorText(uint16_t op)
{
    switch (op) {
    case NF_OP_EQ: return QStringLiteral("=");
    case NF_OP_NE: return QStringLiteral("<>");
    case NF_OP_LT: return QStringLiteral("<");
    case NF_OP_LE: return QStringLiteral("<=");
    case NF_OP_GT: return QStringLiteral(">");
    case NF_OP_GE: return QStringLiteral(">=");
    default: return QString();
    }
}

// |value| rounded half away from zero to `decimals` decimals, computed from
// at most 15 significant digits. The integer digits come without leading
// zeros (empty for 0); the fraction has exactly `decimals` digits.
void RoundToDecimalsSlow(double value, int decimals, QString& intDigits, QString& fracDigits)
{
    // Works on the decimal digits, not on the binary value, so 12.345 rounds as it reads. With 2
    // decimals the digits are "12345" and the exponent 2, so 4 digits are kept; the next one is 5,
    // "1234" becomes "1235", and the result splits into "12" and "35".
    intDigits.clear();
    // Preset to zeros so that the early returns below already leave a complete result for a value
    // that rounds to nothing.
    fracDigits = QString(decimals, u'0');
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return;
    QString digits;
    int exponent = 0;
    DecimalDigits(value, 15, digits, exponent);
    const int keep = exponent + decimals;
    // Here even the first digit lies beyond the place that decides the rounding: 0.004 with 1
    // decimal gives keep = -1. With keep = 0 the value can still round up, as 0.07 does to 0.1, so
    // that case goes on.
    if (keep < 0) return;
    QString kept;
    if (digits.size() > keep) {
        kept = digits.left(keep);
        if (digits[keep] >= u'5') {
            int i = kept.size() - 1;
            for (; i >= 0; --i) {
                if (kept[i] != u'9') {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
                kept[i] = u'0';
            }
            // The carry ran through a row of nines and needs one more place: 9.99 with 1 decimal
            // keeps "99", which turns to "00" and then "100", read as "10" and "0".
            if (i < 0) kept.prepend(u'1');
        }
    } else {
        // The digits come without trailing zeros, so the missing places are filled here: 1200 with
        // 2 decimals has the digits "12" and keep = 6, giving "120000".
        kept = digits + QString(keep - digits.size(), u'0');
    }
    const int intLen = kept.size() - decimals;
    if (intLen <= 0) {
        // The value is below 1, and the zeros between the point and its first digit have to be put
        // back: 0.012 with 3 decimals keeps "12", intLen is -1 and the fraction becomes "012".
        fracDigits = QString(-intLen, u'0') + kept;
    } else {
        intDigits = kept.left(intLen);
        fracDigits = kept.mid(intLen);
    }
    // RenderDigits gives each integer digit a placeholder and counts it for grouping, so a leading
    // zero must not get through; the zeros a format asks for come from its placeholders.
    int lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == u'0') ++lead;
    intDigits = intDigits.mid(lead);
}

// Digits of one rendering, kept on the stack for the usual lengths.
using TDigitText = QVarLengthArray<QChar, 48>;

// Carries a result of the string way into the stack buffers that the renderers use.
void AssignDigits(TDigitText& out, const QString& from)
{
    out.resize(from.size());
    std::copy(from.cbegin(), from.cend(), out.data());
}

// Both outputs are overwritten. The fraction gets exactly `decimals` digits and the integer part
// is left empty for a value below 1, as in RoundToDecimalsSlow; the two ways have to give the same
// digits.
void RoundToDecimals(double value, int decimals, TDigitText& intDigits, TDigitText& fracDigits)
{
    // The same rounding on a character buffer, for the decimal counts and
    // magnitudes that fit it; anything else goes the string way.
    char digits[18];
    int exponent = 0;
    // At most 40 decimals and an exponent of at most 20 keep 60 digits or fewer, which fit
    // kept[64] along with the carry place. A count of 0 means zero, a non-finite value or a
    // magnitude that ExactDecimalDigits does not handle.
    const int count = decimals <= 40 ? ExactDecimalDigits(value, 15, digits, exponent) : 0;
    if (count == 0 || exponent > 20) {
        QString intText, fracText;
        RoundToDecimalsSlow(value, decimals, intText, fracText);
        AssignDigits(intDigits, intText);
        AssignDigits(fracDigits, fracText);
        return;
    }
    const int keep = exponent + decimals;
    auto zeros = [](TDigitText& out, int n) {
        out.resize(n);
        QChar* p = out.data();
        for (int i = 0; i < n; ++i) p[i] = u'0';
    };
    if (keep < 0) {
        intDigits.clear();
        zeros(fracDigits, decimals);
        return;
    }
    // kept[0] is room for a carry out of the first digit.
    char kept[64];
    // The digits start one place in, so a carry can step back to kept[0] without moving them.
    char* first = kept + 1;
    int size = keep;
    // 99.96 with 1 decimal has the digits "9996" and keep = 3. The 6 rounds "999" up to "000", the
    // carry puts a 1 in front, size becomes 4, and the split gives "100" and "0".
    if (count > keep) {
        for (int i = 0; i < keep; ++i) first[i] = digits[i];
        if (digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0 && first[i] == '9') first[i--] = '0';
            if (i >= 0) {
                ++first[i];
            } else {
                --first;
                first[0] = '1';
                ++size;
            }
        }
    } else {
        for (int i = 0; i < count; ++i) first[i] = digits[i];
        // Trailing zeros were dropped from `digits` and the buffer is not initialised, so each
        // remaining place has to be written.
        for (int i = count; i < keep; ++i) first[i] = '0';
    }
    auto put = [](TDigitText& out, const char* from, int n) {
        out.resize(n);
        QChar* p = out.data();
        for (int i = 0; i < n; ++i) p[i] = QChar(u'0' + (from[i] - '0'));
    };
    const int intLen = size - decimals;
    // Without an integer part the fraction starts with -intLen zeros, followed by the kept digits.
    // When nothing was kept, size is 0 and the zeros fill the whole fraction.
    if (intLen <= 0) {
        intDigits.clear();
        fracDigits.resize(decimals);
        QChar* p = fracDigits.data();
        for (int i = 0; i < -intLen; ++i) p[i] = u'0';
        for (int i = 0; i < size; ++i) p[-intLen + i] = QChar(u'0' + (first[i] - '0'));
        return;
    }
    int lead = 0;
    while (lead < intLen && first[lead] == '0') ++lead;
    put(intDigits, first + lead, intLen - lead);
    put(fracDigits, first + intLen, decimals);
}

// A text written from its end: each piece goes in reversed, and the whole
// comes out once, instead of moving the text at every prepend.
class TBackwardText {
public:
    void Prepend(QChar c) { m_chars.append(c); }
    // The piece goes in from its last character, so that the reversal in TakeInto restores its
    // order. Both passes go by UTF-16 unit, so a surrogate pair also comes out in its right order.
    void Prepend(const QString& piece)
    {
        for (qsizetype i = piece.size(); i-- > 0;) m_chars.append(piece[i]);
    }
    // Into `out`, whose buffer is reused when it has room.
    void TakeInto(QString& out) const
    {
        if (m_chars.isEmpty()) {
            out.clear();
            return;
        }
        out.resize(m_chars.size());
        QChar* p = out.data();
        for (qsizetype i = 0, n = m_chars.size(); i < n; ++i) p[i] = m_chars[n - 1 - i];
    }

private:
    // Holds the characters last to first; up to 64 of them stay on the stack.
    QVarLengthArray<QChar, 64> m_chars;
};

// The decimal digits of an integer, with its minus sign, into a small buffer
// (20 characters hold any 64-bit value); returns where they start.
QChar* IntegerDigits(quint64 magnitude, bool negative, QChar (&buffer)[21])
{
    QChar* p = buffer + 21;
    // The digits are written from the end of the buffer towards its start. The test comes after
    // the first round, so 0 still gives one digit.
    do {
        *--p = QChar(u'0' + char16_t(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = u'-';
    return p;
}

// The view points into the caller's buffer and holds only as long as that buffer lives and is not
// written again.
QStringView IntegerText(qint64 n, QChar (&buffer)[21])
{
    // The negation is done unsigned because -n would overflow for the lowest qint64; in unsigned
    // arithmetic it wraps to the right magnitude, 2 to the power 63.
    const quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
    const QChar* first = IntegerDigits(magnitude, n < 0, buffer);
    return QStringView(first, buffer + 21 - first);
}

// For magnitudes that may use the full unsigned range. The result is a view into `buffer`, as in
// IntegerText.
QStringView UnsignedText(quint64 n, QChar (&buffer)[21])
{
    const QChar* first = IntegerDigits(n, false, buffer);
    return QStringView(first, buffer + 21 - first);
}

void AppendNumber(QString& text, qint64 n)
{
    QChar buffer[21];
    text += IntegerText(n, buffer);
}

// The number, left-padded with zeros to `width` characters (a minus sign
// counts as one of them and the zeros go before it).
void AppendPadded(QString& text, qint64 n, int width)
{
    // The year 987 with width 4 gives "0987"; a number longer than `width` is written in full.
    QChar buffer[21];
    const QStringView digits = IntegerText(n, buffer);
    for (qsizetype i = digits.size(); i < width; ++i) text += u'0';
    text += digits;
}

// Meant for date and time parts, which are not negative: the test is on the value and not on its
// length, so -5 would come out as "0-5".
void AppendPad2(QString& text, qint64 n)
{
    if (n < 10) text += u'0';
    AppendNumber(text, n);
}

// Fills digit placeholders from the right: "0" pads zeros, "?" spaces, "#"
// nothing; digits beyond the placeholders are written too.
void AppendPlaceholders(QString& text, const QString& placeholders, QStringView digits)
{
    // The digits take the rightmost placeholders; only the ones left of them
    // add padding.
    for (qsizetype p = 0, free = placeholders.size() - digits.size(); p < free; ++p) {
        if (placeholders[p] == u'0') text += u'0';
        if (placeholders[p] == u'?') text += u' ';
    }
    text += digits;
}

// Empties a text that is about to be written, keeping its buffer.
void Restart(QString& text)
{
    text.resize(0);
}

// Keyword types are the positive ones and can be passed to the scanner's GetKeyword. The symbol
// types that ToFormatCode handles itself have to stay at zero or below, or they would be written
// as keywords.
bool IsKeyword(int type)
{
    return type > 0;
}

} // namespace

// ---------------------------------------------------------------------------

int BlankWidth(QChar c)
{
    // The number of spaces that stand in for the character of a blank symbol: 1 for a narrow
    // character such as "i", 3 for a wide one such as "W", 2 for others such as "a", and none for
    // control characters.
    const ushort u = c.unicode();
    if (u < 32) return 0;
    // Decided before the two lists are searched, since they hold only characters up to 127.
    if (u > 127) return 2;
    static const QString narrow = QStringLiteral(" !\"'()*,-./:;I[\\]`fijlrt{|}\x7F");
    static const QString wide = QStringLiteral("%@GMNOQWm");
    if (narrow.contains(c)) return 1;
    if (wide.contains(c)) return 3;
    return 2;
}

QString FormatGeneralNumber(double value, const TFormatSettings& settings)
{
    // An infinity or a NaN has no digits to show: like any other number that
    // a format cannot show, it reads as the overflow text.
    if (!std::isfinite(value)) return OverflowText();
    if (value == 0) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Large and small magnitudes take the exponent form. 12345678901 has the six digits "123457"
    // and the exponent 11, shown as 1.23457E+10; 0.0001 gives 1E-04.
    if (magnitude >= 1E10 || magnitude <= 1E-4) {
        // A three-digit exponent costs a digit of the mantissa: outside this range there are five
        // significant digits and an exponent of at least three digits, in place of six and two.
        const bool moderate = magnitude > 1E-100 && magnitude < 1E100;
        QString digits;
        int exponent = 0;
        DecimalDigits(magnitude, moderate ? 6 : 5, digits, exponent);
        // The digits are read as 0.d1d2..., while the text shows one digit before the separator,
        // so the shown exponent is one less.
        const int shown = exponent - 1;
        QString mantissa(digits[0]);
        if (digits.size() > 1) mantissa += settings.DecimalSeparator + digits.mid(1);
        QString expText = QString::number(std::abs(shown));
        const int width = moderate ? 2 : 3;
        if (expText.size() < width) expText.prepend(QString(width - expText.size(), u'0'));
        return sign + mantissa + u'E' + (shown < 0 ? u'-' : u'+') + expText;
    }
    QString text;
    // The two overloads call each other but cannot loop: the other one comes back only for
    // non-finite values, zero and the exponent range, and those have returned above.
    FormatGeneralNumber(value, settings, text);
    return text;
}

void FormatGeneralNumber(double value, const TFormatSettings& settings, QString& text)
{
    const double magnitude = std::fabs(value);
    // Only the plain decimal form is written in place; the rest is rare.
    if (!std::isfinite(value) || value == 0 || magnitude >= 1E10 || magnitude <= 1E-4) {
        text = FormatGeneralNumber(value, settings);
        return;
    }
    // Ten significant digits to begin with. Between 1E-4 and 1E10, GeneralDigitsText writes no
    // exponent at this precision.
    GeneralDigitsText(value, settings.DecimalSeparator, 10, text);
    // The zeros after the point take room without being significant digits, so a long text below 1
    // is made again with fewer digits, which leaves at most nine decimals. For 0.00123456789 the
    // logarithm rounds down to -3, the precision is 7, and the text becomes 0.001234568.
    if (magnitude < 1 && text.size() >= 10) {
        const int precision = static_cast<int>(std::floor(std::log10(magnitude))) + 10;
        if (precision >= 1) GeneralDigitsText(value, settings.DecimalSeparator, precision, text);
    }
}

// ---------------------------------------------------------------------------
// Sections

void TNumberSubformat::Clear()
{
    Info = TNumberFormatInfo();
    Color = NF_NO_COLOR;
}

// Two sections are equal when they have the same colour, counts, type and grouping and the same
// symbols in the same order. The symbol counts are compared first, so the loop can index both
// lists.
bool TNumberSubformat::Equals(const TNumberSubformat& other) const
{
    const TNumberFormatInfo& a = Info;
    const TNumberFormatInfo& b = other.Info;
    if (Color != other.Color || SymbolCount() != other.SymbolCount() || a.ThousandsCount != b.ThousandsCount ||
        a.DigitsBefore != b.DigitsBefore || a.DigitsAfter != b.DigitsAfter || a.ExponentDigits != b.ExponentDigits ||
        a.SectionType != b.SectionType || a.Grouping != b.Grouping)
        return false;
    for (int i = 0; i < SymbolCount(); ++i) {
        const int t = a.SymbolTypes[i];
        if (t != b.SymbolTypes[i]) return false;
        // The text is compared only for the symbol types listed here; for the others an equal type
        // is enough, so a difference in their stored text does not make two formats differ.
        const bool textCounts = t == NF_SYMBOLTYPE_PERCENT || (t >= NF_SYMBOLTYPE_DATESYSTEMBRACKET && t <= NF_SYMBOLTYPE_CURRENCY) ||
                                t == NF_SYMBOLTYPE_FRACTIONBLANK || t == NF_SYMBOLTYPE_FRACTIONBAR ||
                                t == NF_SYMBOLTYPE_EXPONENT || (t >= NF_SYMBOLTYPE_DIGITS && t <= NF_SYMBOLTYPE_LITERAL);
        if (textCounts && a.SymbolTexts[i] != b.SymbolTexts[i]) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Format

TNumberFormat::TNumberFormat(TNumberFormatter& formatter) : m_formatter(formatter)
{
    Reset();
}

// Puts the format back in its empty state: no symbols, no conditions, type undefined. Both
// ParseCode and LoadFromXml build on it, since they set only what they find.
void TNumberFormat::Reset()
{
    for (auto& s : m_sections) s.Clear();
    m_limit1 = m_limit2 = 0;
    m_op1 = m_op2 = NF_OP_NONE;
    m_type = NF_TYPE_UNDEFINED;
}

// True for the conditions that come from the number of sections alone: none for one section, ">=
// 0" for two, "> 0" and "< 0" for three. FormatNumber relies on this to decide whether the second
// section gets the value without its sign.
bool TNumberFormat::HasDefaultConditions() const
{
    if (m_limit1 != 0 || m_limit2 != 0) return false;
    return (m_op1 == NF_OP_GE && m_op2 == NF_OP_NONE) || (m_op1 == NF_OP_GT && m_op2 == NF_OP_LT) ||
           (m_op1 == NF_OP_NONE && m_op2 == NF_OP_NONE);
}

bool TNumberFormat::Equals(const TNumberFormat& other) const
{
    if (m_type != other.m_type || m_op1 != other.m_op1 || m_op2 != other.m_op2) return false;
    // A limit means something only with its operator, so a leftover limit without one does not
    // make two formats differ.
    if (m_op1 != NF_OP_NONE && m_limit1 != other.m_limit1) return false;
    if (m_op2 != NF_OP_NONE && m_limit2 != other.m_limit2) return false;
    for (int i = 0; i < SectionCount; ++i)
        if (!m_sections[i].Equals(other.m_sections[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// What ReadBracket found: brBody, the section's body starts here; brPrefix, a bracket was taken
// and reading goes on behind it; brError, the code is refused.
enum BracketResult { brBody = 0, brPrefix = 1, brError = -1 };

// End of the section body that starts at `pos`: the next ";" outside quotes.
int SectionEnd(const QString& code, int pos)
{
    // A backslash outside quotes hides the next character, so "\;" does not end the section;
    // inside quotes it is an ordinary character. Without a closing ";" the body runs to the end of
    // the code.
    bool quoted = false;
    for (int i = pos; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\') {
            ++i;
        } else if (!quoted && c == u';') {
            return i;
        }
    }
    return code.size();
}

bool TryReadLimit(const QString& text, const TFormatSettings& settings, double& value)
{
    return TryTextToFloatFmt(text, value, settings) && std::isfinite(value);
}

} // namespace

// Looks at one bracket at `pos`. Conditions, colours and "[$-...]" tags are prefixes: their effect
// is stored and `bodyStart` is set behind them. Elapsed-time brackets and other "$" brackets
// belong to the body and are left for the scanner. The code may change length here, so positions
// the caller took behind `pos` no longer hold.
int TNumberFormat::ReadBracket(QString& code, int pos, int section, bool& colorSet, int& bodyStart)
{
    bodyStart = pos;
    if (pos >= code.size()) return brBody;
    const QChar open = code[pos];
    if (open == u']') return brError;
    if (open != u'[' || pos + 1 >= code.size()) return brBody;
    const QChar c1 = code[pos + 1];
    const TNumberFormatScanner& scanner = m_formatter.Scanner();
    const int close = code.indexOf(u']', pos + 1);

    if (c1 == u'<' || c1 == u'=' || c1 == u'>') {
        int p = pos + 2;
        uint16_t op = c1 == u'<' ? NF_OP_LT : (c1 == u'=' ? NF_OP_EQ : NF_OP_GT);
        const QChar c2 = p < code.size() ? code[p] : QChar();
        // Of the two-character operators only "<=", "<>" and ">=" are accepted; pairs such as "=<"
        // or "==" make the code invalid.
        if (c2 == u'<' || c2 == u'=' || c2 == u'>') {
            if (c1 == u'<' && c2 == u'=') op = NF_OP_LE;
            else if (c1 == u'<' && c2 == u'>') op = NF_OP_NE;
            else if (c1 == u'>' && c2 == u'=') op = NF_OP_GE;
            else return brError;
            ++p;
        }
        if (close < 0) return brError;
        const QString limitText = code.mid(p, close - p);
        double limit = 0;
        // A limit that cannot be read as a finite number does not fail the format: it counts as 0,
        // and the code is changed to say so, "[>abc]" becoming "[>0]".
        if (!TryReadLimit(limitText, m_formatter.Locale().Settings(), limit)) {
            limit = 0;
            code.replace(p, close - p, QStringLiteral("0"));
        }
        // One condition may stand in the first section and one in the second, the latter only if
        // the first has its own. The implied condition of the first section is set by ParseCode
        // after the second section's brackets, so "0;[<5]0" is refused here.
        if (section == 0 && m_op1 == NF_OP_NONE) {
            m_op1 = op;
            m_limit1 = limit;
        } else if (section == 1 && m_op1 != NF_OP_NONE && m_op2 == NF_OP_NONE) {
            m_op2 = op;
            m_limit2 = limit;
        } else {
            return brError;
        }
        // The closing bracket is looked up again because writing "0" for an unreadable limit may
        // have moved it.
        bodyStart = code.indexOf(u']', pos + 1) + 1;
        return brPrefix;
    }
    // A tag such as "[$-409]" is stepped over and stays in the code without any effect on the
    // section. With text between "$" and "-" the bracket goes to the scanner as part of the body.
    if (c1 == u'$' && pos + 2 < code.size() && code[pos + 2] == u'-') {
        if (close < 0) return brError;
        bodyStart = close + 1;
        return brPrefix;
    }
    if (c1 == u'~' || c1 == u'$') return brBody;
    if (!c1.isLetter()) return brBody;

    // The time letters come from the scanner's keywords and follow its language, so they must not
    // be replaced by fixed letters.
    const QChar h = scanner.GetKeyword(NF_KEY_H).front();
    const QChar m = scanner.GetKeyword(NF_KEY_MI).front();
    const QChar s = scanner.GetKeyword(NF_KEY_S).front();
    auto isTimeLetter = [&](QChar c) {
        const QChar u = c.toUpper();
        return u == h || u == m || u == s;
    };
    const QChar c2 = pos + 2 < code.size() ? code[pos + 2] : QChar();
    // One letter does not tell a colour from a time. Where the time letters are H, M and S,
    // "[Magenta]" starts like minutes, but its second letter is not a time letter and makes it a
    // colour; "[mm]" and "[h:mm]" stay times.
    const bool colorName = !isTimeLetter(c1) || (c2.isLetter() && !isTimeLetter(c2));
    if (colorName) {
        // A section takes one colour; a second one, or a bracket left open, makes the code
        // invalid.
        if (close < 0 || colorSet) return brError;
        QString name = code.mid(pos + 1, close - pos - 1);
        const uint32_t color = scanner.GetColor(name);
        if (color == NF_NO_COLOR) return brError;
        m_sections[section].Color = color;
        colorSet = true;
        // The name goes back into the code as it stands after GetColor, and bodyStart is counted
        // from its length at that moment, so the position is right even if the lookup changed the
        // spelling.
        code.replace(pos + 1, close - pos - 1, name);
        bodyStart = pos + 1 + name.size() + 1;
        return brPrefix;
    }
    // A run of one time letter, once or twice, is an elapsed-time bracket of
    // the body; any other run is read as the body without its brackets.
    if (close < 0) return brError;
    const QString content = code.mid(pos + 1, close - pos - 1).toUpper();
    // "[h]" and "[mm]" pass this test and keep their brackets; "[h:mm]" fails it and is read as
    // "h:mm".
    const bool elapsed = (content.size() == 1 || (content.size() == 2 && content[1] == content[0])) &&
                         isTimeLetter(content[0]);
    if (elapsed) return brBody;
    // The closing bracket goes first: removing the opening one first would shift it by one place.
    code.remove(close, 1);
    code.remove(pos, 1);
    return brBody;
}

// The undefined type is what marks a failed parse. The sections and the code may already have been
// changed by then, so the result should be judged by the return value or the type.
bool TNumberFormat::Parse(QString& code)
{
    const bool ok = ParseCode(code);
    if (!ok) m_type = NF_TYPE_UNDEFINED;
    return ok;
}

// Reads the sections from left to right and rewrites `code` on the way: spaces before a section
// go, scanned bodies replace the typed ones, and a general section may be added. Because of these
// edits, positions are worked out again after each step.
bool TNumberFormat::ParseCode(QString& code)
{
    TNumberFormatScanner& scanner = m_formatter.Scanner();
    // Where the locale groups with a no-break space, those in the code become plain spaces before
    // anything is scanned, quoted texts included.
    if (m_formatter.GetThousandSeparator() == QChar(0xA0)) code.replace(QChar(0xA0), u' ');
    Reset();
    if (code.isEmpty()) return false;
    m_type = NF_TYPE_DEFINED;
    const QString& general = scanner.GetGeneralKeyword();

    int pos = 0;
    int sectionCount = 0;
    bool endsWithSemicolon = false;
    bool explicitCondition = false;
    for (int section = 0; section < SectionCount; ++section) {
        bool colorSet = false;
        // A section may have several prefixes, such as a colour and a condition, in either order.
        // Spaces before and between them are removed from the code.
        for (;;) {
            while (pos < code.size() && code[pos] == u' ') code.remove(pos, 1);
            int bodyStart = pos;
            const int r = ReadBracket(code, pos, section, colorSet, bodyStart);
            if (r == brError) return false;
            if (r == brBody) break;
            // In the first two sections m_op1 can only hold a condition written in the code here.
            // From the third on it may be an implied one, which sets the flag too, but without
            // effect: general sections are added below only to codes of one or two sections.
            if (m_op1 != NF_OP_NONE) explicitCondition = true;
            pos = bodyStart;
        }
        // The presence of a second section implies "> 0" for the first, unless a condition was
        // written. If there turn out to be only two sections, this is widened to ">= 0" at the
        // end.
        if (section == 1 && m_op1 == NF_OP_NONE) {
            m_op1 = NF_OP_GT;
            m_limit1 = 0;
        }
        // Likewise a third section implies "< 0" for the second. In "[>100]0;0.0;0" the third
        // section therefore takes the values from 0 to 100.
        if (section == 2 && m_op2 == NF_OP_NONE) {
            m_op2 = NF_OP_LT;
            m_limit2 = 0;
        }
        const int end = SectionEnd(code, pos);
        QString body = code.mid(pos, end - pos);
        int bodyEnd = end;
        // An empty body is allowed and leaves the section without symbols, and such a section does
        // not affect the format's type.
        if (!body.isEmpty()) {
            const int error = scanner.Scan(body);
            if (error || scanner.GetResultCount() == 0) return false;
            // The scanner may have changed the body, so the code takes the new text and the end is
            // computed from its length, not from the old `end`.
            code.replace(pos, end - pos, body);
            bodyEnd = pos + body.size();
            TNumberSubformat& sub = m_sections[section];
            // The copy has to be made now, since the next Scan on the shared scanner replaces this
            // result.
            scanner.CopyInfo(sub.Info, TNumberFormatScanner::MaxSymbols);
            // The fourth section applies to texts whatever it contains, so its scanned type is
            // overridden and does not count for the format's type.
            if (section == 3) sub.Info.SectionType = NF_TYPE_TEXT;
            // The format has the type of its first section as long as the second and third agree
            // with it; otherwise it becomes the mixed type NF_TYPE_DEFINED.
            if (section == 0)
                m_type = sub.Info.SectionType;
            else if (section != 3 && sub.Info.SectionType != m_type)
                m_type = NF_TYPE_DEFINED;
        }
        sectionCount = section + 1;
        if (bodyEnd >= code.size()) {
            endsWithSemicolon = false;
            break;
        }
        pos = bodyEnd + 1;
        endsWithSemicolon = pos >= code.size();
        if (!endsWithSemicolon) continue;
        // The empty section after a final ";" still takes its implicit condition.
        if (section == 0 && m_op1 == NF_OP_NONE) m_op1 = NF_OP_GT;
        // So in "0;0.0;" zero falls into the empty third section and is not shown by the second.
        if (section == 1 && m_op2 == NF_OP_NONE) m_op2 = NF_OP_LT;
        if (section == 2) m_sections[3].Info.SectionType = NF_TYPE_TEXT;
        break;
    }

    // Scans the general keyword into a section, as if it had been written there. The body is a
    // copy because Scan may change its argument.
    auto scanGeneral = [&](int section) -> bool {
        QString body = general;
        if (scanner.Scan(body) || scanner.GetResultCount() == 0) return false;
        scanner.CopyInfo(m_sections[section].Info, TNumberFormatScanner::MaxSymbols);
        return true;
    };
    // A written condition may leave values that no section takes, so a general one is supplied and
    // added to the code as well. With the keyword "General", "[>100]" becomes "[>100]General",
    // "[>100]0" becomes "[>100]0;General", and a code with two conditions gets a third section. A
    // final ";" means that the empty section is intended, and nothing is added.
    if (explicitCondition && !endsWithSemicolon) {
        if (sectionCount == 1 && m_sections[0].SymbolCount() == 0) {
            if (!scanGeneral(0)) return false;
            code += general;
            m_type = m_sections[0].Info.SectionType;
        } else if (sectionCount == 1 && m_sections[0].Info.ThousandsCount != NF_GENERAL_IN_SECTION) {
            if (!scanGeneral(1)) return false;
            code += u';' + general;
            if (m_sections[1].Info.SectionType != m_type) m_type = NF_TYPE_DEFINED;
        } else if (sectionCount == 2 && m_op2 != NF_OP_NONE) {
            if (!scanGeneral(2)) return false;
            code += u';' + general;
            if (m_sections[2].Info.SectionType != m_type) m_type = NF_TYPE_DEFINED;
        }
    }
    // Without a third section zero has no place of its own, so "> 0" becomes ">= 0" and the first
    // section shows it. This applies to a written "[>0]" as well as to the implied one.
    if (m_sections[2].SymbolCount() == 0 && m_op1 == NF_OP_GT && m_op2 == NF_OP_NONE && m_limit1 == 0 &&
        m_limit2 == 0)
        m_op1 = NF_OP_GE;

    if (m_type == NF_TYPE_UNDEFINED) return false;
    // A text section can come first only if the second and third, where filled, are text sections
    // too; a mix with numbers is refused.
    if (m_type == NF_TYPE_DEFINED && m_sections[0].Info.SectionType == NF_TYPE_TEXT) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Rendering

int TNumberFormat::ChooseSection(double value) const
{
    // The conditions are tried in order and the first that holds wins. With three plain sections 5
    // goes to section 0, -5 to section 1 and 0 to section 2. The fourth section is not reachable
    // from here, as it is for texts.
    if (m_op1 == NF_OP_NONE || Compare(value, m_op1, m_limit1)) return 0;
    if (m_op2 == NF_OP_NONE || Compare(value, m_op2, m_limit2)) return 1;
    return 2;
}

// Returns true only when a section rendered the value. On false the text may still have been
// written, with the overflow text or the general form; the colour is that of the chosen section in
// either case.
bool TNumberFormat::FormatNumber(double value, QString& text, uint32_t& color) const
{
    const int index = ChooseSection(value);
    const TNumberSubformat& section = m_sections[index];
    color = section.Color;
    try {
        // With the default conditions the second section is the one for negative values and shows
        // the sign itself if it wants one: "0;(0)" gives (5) for -5. Dropping the sign here also
        // makes date and time sections work on the positive value.
        if (index == 1 && value < 0 && HasDefaultConditions()) value = -value;
        if (section.SymbolCount() == 0) {
            // An undefined format leaves `text` as it came; an empty section of a defined one
            // falls back to the general form, sign included.
            if (m_type == NF_TYPE_UNDEFINED) return false;
            text = FormatGeneralNumber(value, m_formatter.Locale().Settings());
            return false;
        }
        Restart(text);
        return RenderSection(section, index, value, text);
    } catch (...) {
        // Whatever is thrown while rendering ends as the overflow text, so that one value does not
        // stop its caller; a half-written text is replaced.
        text = OverflowText();
        return false;
    }
}

bool TNumberFormat::RenderSection(const TNumberSubformat& section, int index, double value, QString& text) const
{
    // The digit and date routines below need a finite value, so infinities and NaN stop here.
    if (!std::isfinite(value)) {
        text = OverflowText();
        return false;
    }
    // Literal and text sections print their fixed parts without the value. A type that is not
    // listed, which a loaded file may contain, gives false and leaves the text empty.
    switch (section.Info.SectionType) {
    case NF_TYPE_DEFINED:
    case NF_TYPE_TEXT:
        FormatLiteralSection(section, text);
        return true;
    case NF_TYPE_DATE:
        return FormatDate(section, value, text);
    case NF_TYPE_TIME:
        return FormatTime(section, index, value, text);
    case NF_TYPE_DATETIME:
        return FormatDateTime(section, value, text);
    case NF_TYPE_NUMBER:
    case NF_TYPE_CURRENCY:
    case NF_TYPE_PERCENT:
        return FormatNumberSection(section, index, value, text);
    case NF_TYPE_SCIENTIFIC:
        return FormatScientific(section, index, value, text);
    case NF_TYPE_FRACTION:
        return FormatFraction(section, index, value, text);
    default:
        return false;
    }
}

void TNumberFormat::FormatLiteralSection(const TNumberSubformat& section, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    // Of the symbols only fixed texts, separators that do not scale or group, and blanks are
    // shown. A blank's text holds its marker and then the character whose width it takes, hence
    // s[1].
    for (int i = 0; i < section.SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        const QString& s = info.SymbolTexts[i];
        if (t == NF_SYMBOLTYPE_LITERAL || t == NF_SYMBOLTYPE_CURRENCY)
            text += s;
        else if (t == NF_SYMBOLTYPE_THOUSANDSSEP && info.ThousandsCount == 0)
            text += s;
        else if (t == NF_SYMBOLTYPE_BLANK && s.size() > 1)
            text += QString(BlankWidth(s[1]), u' ');
    }
}

// Renders the symbols that need no digit placeholders. A type not listed gives an empty text, so
// the callers can pass whatever they do not handle themselves.
QString TNumberFormat::RenderCommon(int type, const QString& text, double value) const
{
    switch (type) {
    case NF_KEY_CCC:
        return m_formatter.GetCurrencySymbols();
    case NF_KEY_GENERAL:
        // Written without a sign because the minus is added once for the whole text, in front of
        // its first symbol.
        return FormatGeneralNumber(std::fabs(value), m_formatter.Locale().Settings());
    case NF_SYMBOLTYPE_PERCENT:
    case NF_SYMBOLTYPE_CURRENCY:
    case NF_SYMBOLTYPE_LITERAL:
    case NF_SYMBOLTYPE_FRACTIONBLANK:
        return text;
    case NF_SYMBOLTYPE_BLANK:
        return text.size() > 1 ? QString(BlankWidth(text[1]), u' ') : QString();
    default:
        return QString();
    }
}

// Writes the symbols before `end` from right to left: first the fraction, then the separator and
// the integer part. This direction lets digits fill the placeholders from the point outwards,
// keeps the count for grouping and leaves surplus digits to the leftmost block. `intDigits` must
// have no leading zeros, and `fracDigits` should match the placeholders behind the separator.
void TNumberFormat::RenderDigits(const TNumberFormatInfo& info, int end, QStringView intDigits, QStringView fracDigits,
                                 double value, bool minus, QString& text) const
{
    const QChar th = m_formatter.GetThousandSeparator();
    int decimalIndex = -1;
    for (int i = 0; i < end; ++i)
        if (info.SymbolTypes[i] == NF_SYMBOLTYPE_DECIMALSEP) decimalIndex = i;
    // Needed by the "-" placeholder, which shows dashes only if the whole fraction is zero: "0.--"
    // gives 5.-- for 5, but 5.10 for 5.1.
    bool allDecimalsZero = true;
    for (QChar c : fracDigits)
        if (c != u'0') allDecimalsZero = false;

    TBackwardText out;
    if (decimalIndex >= 0) {
        int fracPos = fracDigits.size();
        bool onlyZeros = true;
        bool keptPosition = false;
        for (int j = end - 1; j > decimalIndex; --j) {
            const int t = info.SymbolTypes[j];
            const QString& s = info.SymbolTexts[j];
            if (t == NF_SYMBOLTYPE_THOUSANDSSEP) {
                if (info.ThousandsCount == 0) out.Prepend(th);
                continue;
            }
            if (t != NF_SYMBOLTYPE_DIGITS) {
                out.Prepend(RenderCommon(t, s, value));
                continue;
            }
            for (int p = s.size() - 1; p >= 0; --p) {
                const QChar placeholder = s[p];
                const QChar digit = fracPos > 0 ? fracDigits[--fracPos] : QChar(u'0');
                // Zeros at the end depend on their placeholder, but from the first other digit on,
                // seen from the right, each digit is written. So "0.0##" shows 1.5 as 1.5 and 1 as
                // 1.0.
                if (!onlyZeros || digit != u'0') {
                    onlyZeros = false;
                    out.Prepend(digit);
                    continue;
                }
                if (placeholder == u'0') {
                    out.Prepend(u'0');
                    keptPosition = true;
                } else if (placeholder == u'-') {
                    out.Prepend(allDecimalsZero ? u'-' : u'0');
                    keptPosition = true;
                } else if (placeholder == u'?') {
                    out.Prepend(u' ');
                    keptPosition = true;
                } else if (keptPosition) {
                    // A "#" with a kept place to its right has to write its zero, or the later
                    // digits would move up: "0.#0" shows 1 as 1.00.
                    out.Prepend(u'0');
                }
            }
        }
    }

    // Includes the separator itself, which the integer loop then writes first.
    const int intEnd = decimalIndex >= 0 ? decimalIndex + 1 : end;
    int leftmostDigits = -1;
    for (int i = 0; i < intEnd && leftmostDigits < 0; ++i)
        if (info.SymbolTypes[i] == NF_SYMBOLTYPE_DIGITS) leftmostDigits = i;
    int digitPos = intDigits.size();
    int emitted = 0;
    for (int j = intEnd - 1; j >= 0; --j) {
        const int t = info.SymbolTypes[j];
        const QString& s = info.SymbolTexts[j];
        if (t == NF_SYMBOLTYPE_DECIMALSEP) {
            out.Prepend(m_formatter.GetDecimalSeparator());
            continue;
        }
        if (t == NF_SYMBOLTYPE_THOUSANDSSEP) {
            // When ThousandsCount is not 0, a separator that is not directly followed by digits
            // only scales the value, as in "0,", and is not shown.
            const bool digitsFollow = j + 1 < end && info.SymbolTypes[j + 1] == NF_SYMBOLTYPE_DIGITS;
            if (info.ThousandsCount != 0 && !digitsFollow) continue;
            // A separator appears only if digits remain to its left, so "#,##0" shows 12 without
            // one.
            if (digitPos > 0) {
                out.Prepend(th);
                continue;
            }
            // No digit left: zero padding to the left keeps the separator,
            // "?" padding puts a space in its place.
            for (int k = j - 1; k >= 0; --k) {
                // The nearest digit block to the left decides, by its last placeholder: "0,000"
                // shows 5 as 0,005, while "#" leaves the separator out.
                if (info.SymbolTypes[k] != NF_SYMBOLTYPE_DIGITS || info.SymbolTexts[k].isEmpty()) continue;
                const QChar last = info.SymbolTexts[k].back();
                if (last == u'?') out.Prepend(u' ');
                if (last == u'0') out.Prepend(th);
                break;
            }
            continue;
        }
        if (t != NF_SYMBOLTYPE_DIGITS) {
            out.Prepend(RenderCommon(t, s, value));
            continue;
        }
        for (int p = s.size() - 1; p >= 0; --p) {
            if (digitPos > 0) {
                out.Prepend(intDigits[--digitPos]);
                ++emitted;
            } else if (s[p] == u'0') {
                out.Prepend(u'0');
            } else if (s[p] == u'?') {
                out.Prepend(u' ');
            }
        }
        if (j == leftmostDigits) {
            // The leftmost block takes the digits that found no placeholder, with a separator
            // after each three counted from the right. For 1234567 under "#,##0" the placeholders
            // take 4567; then 3 and 2 follow, emitted reaches 6, and a separator goes in before
            // the 1.
            for (int k = digitPos - 1; k >= 0; --k) {
                if (info.Grouping && emitted > 0 && emitted % 3 == 0) out.Prepend(th);
                out.Prepend(intDigits[k]);
                ++emitted;
            }
            // Tells symbols further left that no digits remain.
            digitPos = 0;
        }
    }
    // The minus stands before the leading literals too: a "$" literal followed by "0" shows -5 as
    // -$5.
    if (minus) out.Prepend(u'-');
    out.TakeInto(text);
}

bool TNumberFormat::FormatNumberSection(const TNumberSubformat& section, int index, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    const bool negative = value < 0;
    if (negative) value = -value;
    // Only the first section gets an automatic minus; the others have to contain their own sign.
    bool minus = negative && index == 0;
    if (info.SectionType == NF_TYPE_PERCENT) {
        // Checked before the multiplication by 100, which would otherwise come close to or pass
        // the largest double, about 1.8E308.
        if (value >= 1.7E306) {
            text = OverflowText();
            return false;
        }
        value *= 100;
    }
    TDigitText intDigits, fracDigits;
    // In a general section no digits are prepared: the general symbol writes the number from
    // `value` through RenderCommon, and the digit texts stay empty.
    if (info.ThousandsCount != NF_GENERAL_IN_SECTION) {
        // Each scaling separator divides by 1000, so two of them turn 1234567 into 1.234567. Very
        // small values become 0 first, before the quotient would leave the normal range of a
        // double.
        for (int k = 0; k < info.ThousandsCount; ++k) value = value <= 2.3E-305 ? 0 : value / 1000;
        RoundToDecimals(value, info.DigitsAfter, intDigits, fracDigits);
        bool allZero = true;
        for (const TDigitText* part : {&intDigits, &fracDigits})
            for (QChar c : *part)
                if (c != u'0') allZero = false;
        // A value that rounds to zero loses its minus: -0.001 with two decimals shows 0.00 and not
        // -0.00.
        if (allZero) minus = false;
    } else if (value == 0) {
        minus = false;
    }
    RenderDigits(info, section.SymbolCount(), QStringView(intDigits.constData(), intDigits.size()),
                 QStringView(fracDigits.constData(), fracDigits.size()), value, minus, text);
    return true;
}

// Takes as many significant digits as the mantissa has places and fits the exponent to them. With
// one place before and two after, 12345 gives the digits "123" and the exponent 5 - 1 = 4, shown
// as 1.23E+04.
bool TNumberFormat::FormatScientific(const TNumberSubformat& section, int index, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    const int before = info.DigitsBefore;
    const int after = info.DigitsAfter;
    const bool minus = value < 0 && index == 0;
    const double magnitude = std::fabs(value);
    const int significant = qMax(1, before + after);
    QString digits = QString(significant, u'0');
    int shownExponent = 0;
    if (magnitude != 0) {
        int exponent = 0;
        DecimalDigits(magnitude, significant, digits, exponent);
        // DecimalDigits drops trailing zeros, but the split into integer and fraction counts on
        // the full number of places.
        if (digits.size() < significant) digits += QString(significant - digits.size(), u'0');
        shownExponent = exponent - before;
    }
    // The zeros of a zero value are stripped here so that the placeholders decide what is shown,
    // as for plain numbers.
    QStringView intDigits = QStringView(digits).left(before);
    qsizetype lead = 0;
    while (lead < intDigits.size() && intDigits[lead] == u'0') ++lead;
    intDigits = intDigits.mid(lead);
    const QStringView fracDigits = before < digits.size() ? QStringView(digits).mid(before, after) : QStringView();

    int exponentIndex = -1;
    for (int i = 0; i < section.SymbolCount() && exponentIndex < 0; ++i)
        if (info.SymbolTypes[i] == NF_SYMBOLTYPE_EXPONENT) exponentIndex = i;
    if (exponentIndex < 0) return false;
    // Only the symbols before the exponent mark belong to the mantissa; the rest is appended
    // below, from left to right.
    RenderDigits(info, exponentIndex, intDigits, fracDigits, value, minus, text);

    // The mark keeps the letter case of the format. A minus is written for any negative exponent,
    // a plus only if the mark contains one.
    const QString& mark = info.SymbolTexts[exponentIndex];
    text += mark.isEmpty() ? QChar(u'E') : mark[0];
    if (shownExponent < 0)
        text += u'-';
    else if (mark.contains(u'+'))
        text += u'+';
    QChar expBuffer[21];
    // A zero exponent has no digits of its own, so "00" shows 00 and "##" shows nothing.
    const QStringView expDigits = shownExponent == 0 ? QStringView() : IntegerText(std::abs(shownExponent), expBuffer);
    bool digitsDone = false;
    for (int i = exponentIndex + 1; i < section.SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        // The first digit block behind the mark takes the whole exponent; further blocks stay
        // empty.
        if (t == NF_SYMBOLTYPE_DIGITS && !digitsDone) {
            AppendPlaceholders(text, info.SymbolTexts[i], expDigits);
            digitsDone = true;
            continue;
        }
        text += RenderCommon(t, info.SymbolTexts[i], value);
    }
    return true;
}

namespace {

// Continued-fraction approximation of x in [0, 1) with a bounded denominator.
void ApproximateFraction(double x, uint64_t maxDenominator, uint64_t& numerator, uint64_t& denominator)
{
    // p1/q1 is the latest convergent and p0/q0 the one before it; each new one is a times the
    // latest plus the previous. For 0.75 the terms 0, 1 and 3 give 0/1, 1/1 and 3/4.
    uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
    double rest = x;
    numerator = 0;
    denominator = 1;
    for (int iteration = 0; iteration < 64; ++iteration) {
        const double whole = std::floor(rest);
        // With the term, numerator and denominator each held to 32 bits, the products and sums
        // below cannot overflow 64 bits.
        if (whole > 4294967295.0) break;
        const auto a = static_cast<uint64_t>(whole);
        const uint64_t p2 = a * p1 + p0;
        const uint64_t q2 = a * q1 + q0;
        // The last convergent within the bound stands: 0.14159 with denominators up to 9 gives
        // 1/7, as the next one already needs 106.
        if (q2 > maxDenominator || p2 > 4294967295ULL || q2 > 4294967295ULL) break;
        numerator = p2;
        denominator = q2;
        p0 = p1;
        q0 = q1;
        p1 = p2;
        q1 = q2;
        const double remainder = rest - whole;
        // A remainder this small is treated as rounding noise; its reciprocal would add a huge,
        // meaningless term.
        if (remainder <= 1E-10) break;
        rest = 1.0 / remainder;
    }
    // The best approximation with the denominator bound may be a semiconvergent.
    if (denominator == 0) denominator = 1;
}

} // namespace

bool TNumberFormat::FormatFraction(const TNumberSubformat& section, int index, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    const double wholePart = std::floor(magnitude);
    // ExponentDigits holds the number of denominator digits here. Nine of them give at most
    // 999999999, which stays within the 32-bit bounds of ApproximateFraction.
    if (wholePart > 4294967295.0 || info.ExponentDigits > 9) {
        text = OverflowText();
        return false;
    }
    uint64_t integer = static_cast<uint64_t>(wholePart);
    uint64_t maxDenominator = 1;
    // Two digits give 100 and then 99, the largest denominator that fits the places.
    for (int i = 0; i < info.ExponentDigits; ++i) maxDenominator *= 10;
    maxDenominator -= 1;
    uint64_t numerator = 0, denominator = 1;
    ApproximateFraction(magnitude - wholePart, qMax<uint64_t>(1, maxDenominator), numerator, denominator);
    const bool hasInteger = info.DigitsBefore > 0;
    // The approximation may round up to a whole: 2.999 with one denominator digit gives 1/1, which
    // moves into the integer part and leaves 3 without a fraction.
    if (hasInteger && numerator >= denominator) {
        integer += numerator / denominator;
        numerator %= denominator;
    }
    QChar integerBuffer[21];
    QStringView integerText;
    bool emptyFraction = false;
    if (hasInteger) {
        // A zero integer part is hidden beside a fraction, so 0.5 shows only 1/2, but it is
        // written when there is no fraction, so that 0 shows 0.
        if (integer != 0 || numerator == 0) integerText = UnsignedText(integer, integerBuffer);
        emptyFraction = numerator == 0;
    } else {
        // Without an integer place the whole goes into the numerator: 2.5 is 1/2 plus 2 * 2
        // halves, so 5/2.
        numerator += integer * denominator;
        if (numerator > 4294967295ULL) {
            text = OverflowText();
            return false;
        }
    }
    int bar = -1;
    for (int i = 0; i < section.SymbolCount() && bar < 0; ++i)
        if (info.SymbolTypes[i] == NF_SYMBOLTYPE_FRACTIONBAR) bar = i;
    int numeratorIndex = -1;
    // The digit block nearest to the left of the bar is the numerator; the first block before that
    // one takes the integer part.
    for (int i = bar - 1; i >= 0 && numeratorIndex < 0; --i)
        if (info.SymbolTypes[i] == NF_SYMBOLTYPE_DIGITS) numeratorIndex = i;

    Restart(text);
    bool integerDone = false;
    QChar digitBuffer[21];
    bool denominatorDone = false;
    for (int i = 0; i < section.SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        const QString& s = info.SymbolTexts[i];
        if (t == NF_SYMBOLTYPE_DIGITS) {
            if (i == numeratorIndex) {
                // When the fraction is empty, numerator and denominator write nothing, not even
                // padding, and the bar becomes a space.
                if (!emptyFraction) AppendPlaceholders(text, s, UnsignedText(numerator, digitBuffer));
            } else if (i > bar && !denominatorDone) {
                if (!emptyFraction) AppendPlaceholders(text, s, UnsignedText(denominator, digitBuffer));
                denominatorDone = true;
            } else if (i < numeratorIndex && !integerDone) {
                text += integerText;
                integerDone = true;
            }
            continue;
        }
        if (t == NF_SYMBOLTYPE_FRACTIONBAR) {
            text += emptyFraction ? QStringLiteral(" ") : QStringLiteral("/");
            continue;
        }
        text += RenderCommon(t, s, value);
    }
    if (negative && index == 0 && magnitude != 0) text.prepend(u'-');
    return true;
}

// ---------------------------------------------------------------------------
// Dates and times

namespace {

// A time split for display. SplitTime fills everything except the fraction, which is set by the
// caller; hours12 runs from 1 to 12.
struct TimeParts {
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    TDigitText fraction; // fraction-of-second digits
    bool pm = false;
    qint64 hours12 = 0;
};

// Seconds of `days` rounded half away from zero to `digits` fraction digits.
void RoundSeconds(double days, int digits, qint64& whole, TDigitText& fraction)
{
    TDigitText intDigits;
    // Rounding comes before the split into minutes and hours, so a carry runs through them:
    // 59.9996 seconds with 3 digits become 60.000 and then 1 minute, not a 60 in the seconds.
    RoundToDecimals(days * 86400.0, digits, intDigits, fraction);
    // Up to 18 digits fit a qint64 in the loop below; longer ones go through toLongLong, which
    // checks for overflow and gives 0 in that case.
    if (intDigits.size() > 18) {
        whole = QStringView(intDigits.constData(), intDigits.size()).toString().toLongLong();
        return;
    }
    whole = 0;
    for (QChar c : intDigits) whole = whole * 10 + (c.unicode() - u'0');
}

// `elapsed` names the unit that takes the whole amount: 1 hours, 2 minutes, 3 seconds, anything
// else the clock time. For 90061 seconds these give 25:01:01, 1501 minutes and 1 second, 90061
// seconds, and 1:01:01.
void SplitTime(qint64 totalSeconds, int elapsed, TimeParts& parts)
{
    switch (elapsed) {
    case 3:
        parts.seconds = totalSeconds;
        break;
    case 2:
        parts.minutes = totalSeconds / 60;
        parts.seconds = totalSeconds % 60;
        break;
    case 1:
        parts.hours = totalSeconds / 3600;
        parts.minutes = (totalSeconds % 3600) / 60;
        parts.seconds = totalSeconds % 60;
        break;
    default:
        // Whole days fall away, so seconds rounded up to 86400 show as 0:00:00.
        parts.hours = (totalSeconds / 3600) % 24;
        parts.minutes = (totalSeconds % 3600) / 60;
        parts.seconds = totalSeconds % 60;
        break;
    }
    // Taken modulo 24 because elapsed hours may pass one day: 25 hours count as 1 in the morning.
    parts.pm = parts.hours % 24 >= 12;
    parts.hours12 = parts.hours % 12;
    if (parts.hours12 == 0) parts.hours12 = 12;
}

} // namespace

namespace {

// Must list each symbol type for which AppendDateSymbol reads `names`. The pointer is set only
// when this returns true, so a type missing here would be rendered through a null pointer.
bool NeedsNames(const TNumberFormatInfo& info)
{
    for (int t : info.SymbolTypes)
        if (t == NF_KEY_MMM || t == NF_KEY_MMMM || t == NF_KEY_MMMMM || t == NF_KEY_DDD || t == NF_KEY_DDDD ||
            t == NF_KEY_NN || t == NF_KEY_NNN || t == NF_KEY_AAA || t == NF_KEY_AAAA)
            return true;
    return false;
}

} // namespace

// A decoded date. Month and day count from 1, weekDay from 0 as an index into the lists of day
// names.
struct TNumberFormat::DateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int weekDay = 0;
    // Month and day names of the user's default locale, read only when the
    // section shows names.
    const TFormatSettings* names = nullptr;
};

namespace {

// This thread's copy of the global settings, taken again only once they
// have changed: copying them under their lock for every date that shows a
// name cost more than formatting the date.
const TFormatSettings& GlobalNames()
{
    struct Snapshot {
        quint64 generation = 0;
        // Tells a snapshot not yet filled from one taken at generation 0.
        bool taken = false;
        TFormatSettings settings;
    };
    Snapshot& snapshot = ThreadOwn<Snapshot>();
    // Read before the copy: if the settings change in between, the snapshot carries the older
    // number and is taken again at the next call, instead of passing for current.
    const quint64 generation = GlobalFormatSettingsGeneration();
    if (!snapshot.taken || snapshot.generation != generation) {
        snapshot.settings = GetGlobalFormatSettings();
        snapshot.generation = generation;
        snapshot.taken = true;
    }
    // The reference stays valid on this thread, but its contents are replaced by a later call that
    // finds changed settings.
    return snapshot.settings;
}

} // namespace

void TNumberFormat::DecodeDateParts(const TNumberFormatInfo& info, double value, DateParts& parts) const
{
    DecodeDate(value, parts.year, parts.month, parts.day);
    parts.weekDay = DayOfWeek(value) - 1;
    if (NeedsNames(info)) parts.names = &GlobalNames();
}

// Appends what a symbol of a date section shows; false for a symbol that is
// not a date symbol.
void TNumberFormat::AppendDateSymbol(int t, const QString& s, const DateParts& d, QString& text) const
{
    // Requires `d.names` to be set for the symbols that show names; DecodeDateParts sees to that.
    switch (t) {
    case NF_KEY_M: AppendNumber(text, d.month); break;
    case NF_KEY_MM: AppendPad2(text, d.month); break;
    case NF_KEY_MMM: text += d.names->ShortMonthNames.value(d.month - 1); break;
    case NF_KEY_MMMM: text += d.names->LongMonthNames.value(d.month - 1); break;
    // The five-letter form shows only the first letter of the long month name.
    case NF_KEY_MMMMM: text += d.names->LongMonthNames.value(d.month - 1).left(1); break;
    case NF_KEY_D: AppendNumber(text, d.day); break;
    case NF_KEY_DD: AppendPad2(text, d.day); break;
    case NF_KEY_DDD:
    case NF_KEY_NN:
    case NF_KEY_AAA: text += d.names->ShortDayNames.value(d.weekDay); break;
    case NF_KEY_DDDD:
    case NF_KEY_NNN:
    case NF_KEY_AAAA: text += d.names->LongDayNames.value(d.weekDay); break;
    case NF_KEY_YY:
    case NF_KEY_EEC:
    // The last two digits with a leading zero, so 2007 gives 07.
    case NF_KEY_R: AppendPad2(text, d.year % 100); break;
    case NF_KEY_YYYY: AppendPadded(text, d.year, 4); break;
    case NF_KEY_EC: AppendNumber(text, d.year); break;
    case NF_SYMBOLTYPE_DATESEP: text += m_formatter.GetDateSeparator(); break;
    case NF_SYMBOLTYPE_TIMESEP: text += m_formatter.GetTimeSeparator(); break;
    case NF_SYMBOLTYPE_SECONDFRACTIONSEP: text += m_formatter.GetSecondFractionSeparator(); break;
    case NF_SYMBOLTYPE_LITERAL:
    case NF_SYMBOLTYPE_CURRENCY: text += s; break;
    case NF_SYMBOLTYPE_BLANK: text += RenderCommon(t, s, 0); break;
    default: break;
    }
}

bool TNumberFormat::FormatDate(const TNumberSubformat& section, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    // The range is checked before decoding. FormatDateTime uses the same bounds, and the two have
    // to stay in step.
    if (value < -693593.0 || value > 2958465.99999) {
        text = OverflowText();
        return false;
    }
    DateParts parts;
    DecodeDateParts(info, value, parts);
    Restart(text);
    for (int i = 0; i < section.SymbolCount(); ++i) AppendDateSymbol(info.SymbolTypes[i], info.SymbolTexts[i], parts, text);
    return true;
}

// Shows a time of day or, for an elapsed-time section, the whole amount. The value is rounded to
// the section's fraction digits before it is split, so all parts agree.
bool TNumberFormat::FormatTime(const TNumberSubformat& section, int index, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    // Time sections use the number fields in their own way: with Grouping set, ThousandsCount
    // holds the elapsed unit for SplitTime, and an ExponentDigits of 1 asks for the 12-hour clock.
    const int elapsed = info.Grouping ? info.ThousandsCount : 0;
    bool negative = value < 0;
    if (negative) value = -value;
    double base = value;
    if (!elapsed) {
        const double fraction = value - std::floor(value);
        // A negative time of day counts back from midnight: -0.25 becomes 0.75 and shows 18:00.
        base = negative ? 1.0 - fraction : fraction;
    } else if (value > 1E10) {
        text = OverflowText();
        return false;
    }
    qint64 total = 0;
    TDigitText fraction;
    RoundSeconds(base, info.DigitsAfter, total, fraction);
    bool allZero = total == 0;
    for (QChar c : fraction)
        if (c != u'0') allZero = false;
    // An amount that rounds to zero at the shown precision gets no minus.
    if (allZero) negative = false;
    TimeParts parts;
    SplitTime(total, elapsed, parts);
    parts.fraction = fraction;
    const bool amPm = info.ExponentDigits == 1;
    const qint64 hours = amPm ? parts.hours12 : parts.hours;
    int fractionPos = 0;
    Restart(text);
    for (int i = 0; i < section.SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        const QString& s = info.SymbolTexts[i];
        switch (t) {
        case NF_KEY_AMPM: text += parts.pm ? m_formatter.GetPMText() : m_formatter.GetAMText(); break;
        case NF_KEY_AP: text += parts.pm ? u'P' : u'A'; break;
        case NF_KEY_MI: AppendNumber(text, parts.minutes); break;
        case NF_KEY_MMI: AppendPad2(text, parts.minutes); break;
        case NF_KEY_H: AppendNumber(text, hours); break;
        case NF_KEY_HH: AppendPad2(text, hours); break;
        case NF_KEY_S: AppendNumber(text, parts.seconds); break;
        case NF_KEY_SS: AppendPad2(text, parts.seconds); break;
        case NF_SYMBOLTYPE_DIGITS:
            // fractionPos runs on across the symbols, so several digit blocks share the fraction
            // from left to right; placeholders beyond its digits show nothing.
            for (int k = 0; k < s.size() && fractionPos < parts.fraction.size(); ++k)
                text += parts.fraction[fractionPos++];
            break;
        case NF_SYMBOLTYPE_DATESEP: text += m_formatter.GetDateSeparator(); break;
        case NF_SYMBOLTYPE_TIMESEP: text += m_formatter.GetTimeSeparator(); break;
        case NF_SYMBOLTYPE_SECONDFRACTIONSEP: text += m_formatter.GetSecondFractionSeparator(); break;
        case NF_SYMBOLTYPE_LITERAL:
        case NF_SYMBOLTYPE_CURRENCY: text += s; break;
        case NF_SYMBOLTYPE_BLANK: text += RenderCommon(t, s, value); break;
        default: break;
        }
    }
    // Only elapsed amounts carry a sign; a clock time has already been wrapped into the day.
    if (negative && elapsed && index == 0) text.prepend(u'-');
    return true;
}

bool TNumberFormat::FormatDateTime(const TNumberSubformat& section, double value, QString& text) const
{
    const TNumberFormatInfo& info = section.Info;
    if (value < -693593.0 || value > 2958465.99999) {
        text = OverflowText();
        return false;
    }
    // Before the epoch the integer part is still the day and the fraction,
    // taken as positive, the time of day (the date-time convention).
    double dayPart = std::trunc(value);
    qint64 total = 0;
    TDigitText fraction;
    RoundSeconds(std::fabs(value - dayPart), info.DigitsAfter, total, fraction);
    // The time rounded up to a full day: 1.999999999 without fraction digits gives 86400 seconds,
    // so the date moves to day 2 and the time to 0:00:00. Without this the old date would appear
    // with midnight.
    if (total >= 86400) {
        dayPart = std::floor(value + 0.5);
        total = 0;
        std::fill(fraction.begin(), fraction.end(), QChar(u'0'));
    }
    DateParts date;
    DecodeDateParts(info, dayPart, date);
    Restart(text);
    TimeParts parts;
    SplitTime(total, 0, parts);
    const bool amPm = info.ExponentDigits == 1;
    int fractionPos = 0;
    for (int i = 0; i < section.SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        const QString& s = info.SymbolTexts[i];
        // The time symbols end in `continue`; `break` is only for what AppendDateSymbol has to
        // handle afterwards. A time case that ended in `break` would be passed on to it as well.
        switch (t) {
        case NF_KEY_AMPM: text += parts.pm ? m_formatter.GetPMText() : m_formatter.GetAMText(); continue;
        case NF_KEY_AP: text += parts.pm ? u'P' : u'A'; continue;
        case NF_KEY_MI: AppendNumber(text, parts.minutes); continue;
        case NF_KEY_MMI: AppendPad2(text, parts.minutes); continue;
        case NF_KEY_H: AppendNumber(text, amPm ? parts.hours12 : parts.hours); continue;
        case NF_KEY_HH: AppendPad2(text, amPm ? parts.hours12 : parts.hours); continue;
        case NF_KEY_S: AppendNumber(text, parts.seconds); continue;
        case NF_KEY_SS: AppendPad2(text, parts.seconds); continue;
        case NF_SYMBOLTYPE_DIGITS:
            for (int k = 0; k < s.size() && fractionPos < fraction.size(); ++k) text += fraction[fractionPos++];
            continue;
        default:
            break;
        }
        // Everything else renders as in a date section.
        AppendDateSymbol(t, s, date, text);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Texts, kinds and codes

bool TNumberFormat::FormatText(const QString& value, QString& text, uint32_t& color) const
{
    // A text format shows texts through its first section, any other through its fourth. If that
    // one has neither symbols nor a colour, the result is false and `text` is not touched.
    const TNumberSubformat* section = &m_sections[0];
    if (!IsTextFormat()) {
        section = &m_sections[3];
        if (section->SymbolCount() == 0 && section->Color == NF_NO_COLOR) return false;
    }
    color = section->Color;
    // A section with only a colour leaves the wording of the text as it is.
    if (section->SymbolCount() == 0) {
        text = value;
        return true;
    }
    Restart(text);
    const TNumberFormatInfo& info = section->Info;
    for (int i = 0; i < section->SymbolCount(); ++i) {
        const int t = info.SymbolTypes[i];
        const QString& s = info.SymbolTexts[i];
        // The general keyword and "@" are the places where the value itself goes; each occurrence
        // inserts it again.
        if (t == NF_KEY_GENERAL || (t == NF_SYMBOLTYPE_DELIMITER && s == u"@"))
            text += value;
        else if (t == NF_SYMBOLTYPE_FILL)
            continue;
        else if (t == NF_SYMBOLTYPE_BLANK)
            text += RenderCommon(t, s, 0);
        else
            text += s;
    }
    return true;
}

namespace {

// Reduces a type to a kind: 0 none, 1 number, 2 percent, 3 date with time, 4 date, 5 time. Types
// are tested as bits, so the pair of date and time has to come before each of them alone.
int KindOfType(uint32_t type)
{
    if (type == NF_TYPE_UNDEFINED) return 0;
    if (type & (NF_TYPE_SCIENTIFIC | NF_TYPE_CURRENCY | NF_TYPE_NUMBER | NF_TYPE_FRACTION)) return 1;
    if (type & NF_TYPE_PERCENT) return 2;
    if ((type & NF_TYPE_DATE) && (type & NF_TYPE_TIME)) return 3;
    if (type & NF_TYPE_DATE) return 4;
    if (type & NF_TYPE_TIME) return 5;
    return 0;
}

} // namespace

int TNumberFormat::GetValueKind() const
{
    const int kind = KindOfType(m_type);
    // A mixed format still has a kind if its sections agree: a number and a currency section
    // differ in type, but both are kind 1. Add a percent section and the result is 0. Empty and
    // text sections have no say.
    if (kind != 0 || m_type != NF_TYPE_DEFINED) return kind;
    const int first = KindOfType(m_sections[0].Info.SectionType);
    for (int i = 1; i <= 2; ++i) {
        const TNumberSubformat& s = m_sections[i];
        if (s.SymbolCount() == 0 || s.Info.SectionType == NF_TYPE_TEXT) continue;
        if (KindOfType(s.Info.SectionType) != first) return 0;
    }
    return first;
}

// Writes the sections back as code. Passing another formatter gives the same format with that
// formatter's keywords, colour names and separators.
QString TNumberFormat::ToFormatCode(const TNumberFormatter* formatter) const
{
    const TNumberFormatter& f = formatter ? *formatter : m_formatter;
    const TNumberFormatScanner& scanner = f.Scanner();
    auto condition = [&f](uint16_t op, double limit) {
        return u'[' + OperatorText(op) + FloatToStrGeneral(limit, f.GetDecimalSeparator(), 15) + u']';
    };
    // The condition ParseCode would supply by itself for this number of sections; it is left out
    // of the text, since reading the code brings it back.
    uint16_t implicitFirst = NF_OP_NONE;
    if (m_limit1 == 0) implicitFirst = m_sections[2].SymbolCount() > 0 ? NF_OP_GT : NF_OP_GE;
    const bool firstWritten = m_op1 != NF_OP_NONE && m_op1 != implicitFirst;
    QString out;
    for (int i = 0; i < SectionCount; ++i) {
        const TNumberSubformat& section = m_sections[i];
        if (section.SymbolCount() == 0) continue;
        if (i == 0 && firstWritten) out += condition(m_op1, m_limit1);
        // The second condition is written only behind a written first one, because ReadBracket
        // refuses it otherwise.
        if (i == 1 && firstWritten && m_op2 != NF_OP_NONE) out += condition(m_op2, m_limit2);
        if (section.Color != NF_NO_COLOR) out += u'[' + scanner.GetColorName(section.Color) + u']';
        const TNumberFormatInfo& info = section.Info;
        for (int k = 0; k < section.SymbolCount(); ++k) {
            const int t = info.SymbolTypes[k];
            const QString& s = info.SymbolTexts[k];
            if (IsKeyword(t)) {
                out += scanner.GetKeyword(t);
                continue;
            }
            switch (t) {
            case NF_SYMBOLTYPE_DECIMALSEP: out += f.GetDecimalSeparator(); break;
            // One separator for each character of the symbol, since each may stand for a division
            // by 1000, and at least one for an empty text.
            case NF_SYMBOLTYPE_THOUSANDSSEP: out += QString(qMax<qsizetype>(1, s.size()), f.GetThousandSeparator()); break;
            case NF_SYMBOLTYPE_DATESEP: out += f.GetDateSeparator(); break;
            case NF_SYMBOLTYPE_TIMESEP: out += f.GetTimeSeparator(); break;
            case NF_SYMBOLTYPE_SECONDFRACTIONSEP: out += u','; break;
            // Literals are put in quotes even if they were typed without, so that their characters
            // are not read as placeholders or keywords.
            case NF_SYMBOLTYPE_LITERAL: out += u'"' + s + u'"'; break;
            case NF_SYMBOLTYPE_REMOVED:
            case NF_SYMBOLTYPE_COMMENT: break;
            default: out += s; break;
            }
        }
        out += u';';
    }
    if (out.endsWith(u';')) out.chop(1);
    return out;
}

void TNumberFormat::LoadFromXml(const TNumberFormatXml& element)
{
    // The section count and the limits are checked before Reset, so data refused here leaves the
    // format as it was. The checks inside the section loop throw when part of the new format is
    // already in place.
    if (element.Sections.size() > SectionCount)
        throw Exception(EngineTextFmt(kTooManySections, int64_t(SectionCount)));
    // A limit comes from a file too: a condition on an infinity or a NaN
    // could be neither written back nor met sensibly.
    for (const auto& [present, limit] : {std::pair{element.HasFirstCondition, element.FirstLimit},
                                         std::pair{element.HasSecondCondition, element.SecondLimit}})
        if (present && !std::isfinite(limit))
            throw Exception(EngineTextFmt(kInvalidLimit, QString::number(limit)));
    Reset();
    m_type = element.Type;
    if (element.HasFirstCondition) {
        m_op1 = static_cast<uint16_t>(element.FirstOperator);
        m_limit1 = element.FirstLimit;
    }
    if (element.HasSecondCondition) {
        m_op2 = static_cast<uint16_t>(element.SecondOperator);
        m_limit2 = element.SecondLimit;
    }
    for (size_t i = 0; i < element.Sections.size(); ++i) {
        const TNumberFormatXmlSection& in = element.Sections[i];
        TNumberSubformat& out = m_sections[i];
        // Counts come from a file: out-of-range ones would make rendering
        // build absurd texts.
        for (int count : {in.DigitsBefore, in.DigitsAfter, in.ExponentDigits})
            if (count < 0 || count > kMaxDigitCount)
                throw Exception(EngineTextFmt(kInvalidDigitCount, int64_t(count), int64_t(kMaxDigitCount)));
        // NF_GENERAL_IN_SECTION is a valid value too: it is no count but the mark of a section
        // that shows the general form.
        if (in.ThousandsCount < 0 || in.ThousandsCount > NF_GENERAL_IN_SECTION)
            throw Exception(EngineTextFmt(kInvalidThousandsCount, int64_t(in.ThousandsCount),
                                          int64_t(NF_GENERAL_IN_SECTION)));
        if (in.Symbols.size() > static_cast<size_t>(TNumberFormatScanner::MaxSymbols))
            throw Exception(EngineTextFmt(kTooManySymbols, int64_t(TNumberFormatScanner::MaxSymbols)));
        if (in.HasColor) {
            bool ok = false;
            // The colour is a hexadecimal text. An empty one, other characters or a value beyond
            // 32 bits clear `ok`, and the message quotes at most 40 characters of it.
            const uint32_t color = in.Color.toUInt(&ok, 16);
            if (!ok) throw EConvertError(EngineTextFmt(kInvalidColor, in.Color.left(40)));
            out.Color = color;
        }
        out.Info.ThousandsCount = static_cast<int16_t>(in.ThousandsCount);
        // The digit counts were limited to kMaxDigitCount above, so they fit int16_t.
        out.Info.DigitsBefore = static_cast<int16_t>(in.DigitsBefore);
        out.Info.DigitsAfter = static_cast<int16_t>(in.DigitsAfter);
        out.Info.ExponentDigits = static_cast<int16_t>(in.ExponentDigits);
        out.Info.SectionType = in.SectionType;
        out.Info.Grouping = in.Grouping;
        for (const auto& symbol : in.Symbols) {
            // Type and text are added together: the renderers read both lists with the same index,
            // so they must keep the same length.
            out.Info.SymbolTypes.push_back(symbol.Type);
            out.Info.SymbolTexts.push_back(symbol.Text);
        }
    }
}

// Only collects the attributes into the plain structure; the checks and the loading are left to
// the other overload, so both sources follow the same rules.
void TNumberFormat::LoadFromXml(const TSAXElement& element)
{
    TNumberFormatXml xml;
    xml.Type = element.GetAttrCardinal(QStringLiteral("t"), NF_TYPE_UNDEFINED);
    // The presence of an operator is kept apart from its value, since a missing attribute also
    // reads as 0.
    xml.HasFirstCondition = element.HasAttribute(QStringLiteral("op1"));
    xml.FirstOperator = element.GetAttrInt(QStringLiteral("op1"), 0);
    xml.FirstLimit = element.GetAttrFloat(QStringLiteral("lim1"), 0);
    xml.HasSecondCondition = element.HasAttribute(QStringLiteral("op2"));
    xml.SecondOperator = element.GetAttrInt(QStringLiteral("op2"), 0);
    xml.SecondLimit = element.GetAttrFloat(QStringLiteral("lim2"), 0);
    for (int i = 0; i < element.GetChildCount(); ++i) {
        // Stops at the first surplus child, before its symbols are read and stored.
        if (i >= SectionCount) throw Exception(EngineTextFmt(kTooManySections, int64_t(SectionCount)));
        const TSAXElement* child = element.GetChild(i);
        TNumberFormatXmlSection section;
        section.HasColor = child->HasAttribute(QStringLiteral("color"));
        section.Color = child->GetAttr(QStringLiteral("color"), QString());
        section.ThousandsCount = child->GetAttrInt(QStringLiteral("nT"), 0);
        section.DigitsBefore = child->GetAttrInt(QStringLiteral("nPre"), 0);
        section.DigitsAfter = child->GetAttrInt(QStringLiteral("nPost"), 0);
        section.ExponentDigits = child->GetAttrInt(QStringLiteral("nExp"), 0);
        section.SectionType = child->GetAttrCardinal(QStringLiteral("eST"), 0);
        section.Grouping = child->GetAttrBool(QStringLiteral("bT"), false);
        for (int k = 0; k < child->GetChildCount(); ++k) {
            const TSAXElement* symbol = child->GetChild(k);
            section.Symbols.push_back({symbol->GetAttrInt(QStringLiteral("t"), 0), symbol->GetAttr(QStringLiteral("st"), QString())});
        }
        xml.Sections.push_back(std::move(section));
    }
    LoadFromXml(xml);
}
