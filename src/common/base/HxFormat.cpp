/*
 * Expands a format text in one left-to-right pass: plain characters are copied, and each specifier
 * is parsed, matched with an argument and turned into a piece padded to its width. FormatArgs does
 * the parsing and passes integers to FormatInteger and floating-point values to FormatFloat, which
 * leaves the digits to the FloatText functions. A running argument index moves on with each
 * specifier and can be set by an explicit one. Malformed specifiers, wrong kinds and missing
 * arguments throw, so no partial text is returned.
 */
#include "common/base/HxFormat.h"

#include "common/base/FloatText.h"
#include "common/base/HxException.h"

#include <vector>

namespace {

[[noreturn]] void InvalidFormat(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void MissingArgument(const QString& format)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

QString PadDigits(QString digits, int minDigits)
{
    // A minimum of -1, which stands for no given precision, leaves the digits unchanged.
    if (digits.size() < minDigits) digits.prepend(QString(minDigits - digits.size(), u'0'));
    return digits;
}

QString FormatInteger(const FormatArg& a, QChar type, int prec, const QString& format)
{
    if (a.kind() != FormatArg::Kind::Int && a.kind() != FormatArg::Kind::UInt) InvalidFormat(format);
    // Hexadecimal shows the two's complement bits at the argument's own width: -1 gives FFFFFFFF
    // as a 32-bit value and sixteen F digits as a 64-bit one.
    if (type == u'x') {
        unsigned long long bits;
        if (a.kind() == FormatArg::Kind::Int)
            bits = a.is32Bits() ? static_cast<unsigned long long>(static_cast<std::uint32_t>(a.asInt()))
                                : static_cast<unsigned long long>(a.asInt());
        else
            bits = a.asUInt();
        return PadDigits(QString::number(bits, 16).toUpper(), prec);
    }
    if (a.kind() == FormatArg::Kind::UInt) return PadDigits(QString::number(a.asUInt()), prec);
    long long v = a.asInt();
    if (type == u'u' && v < 0) {
        unsigned long long bits = a.is32Bits() ? static_cast<std::uint32_t>(v) : static_cast<unsigned long long>(v);
        return PadDigits(QString::number(bits), prec);
    }
    if (v < 0) {
        // Magnitude without overflow for the smallest value.
        unsigned long long mag = 0ULL - static_cast<unsigned long long>(v);
        // The sign stays outside the padding, so -5 with precision 3 becomes -005.
        return u'-' + PadDigits(QString::number(mag), prec);
    }
    return PadDigits(QString::number(v), prec);
}

QString FormatFloat(const FormatArg& a, QChar type, int prec, const TFormatSettings& fs, const QString& format)
{
    double v;
    // Integers are not converted: an int passed to %f throws.
    switch (a.kind()) {
    case FormatArg::Kind::Float: v = a.asFloat(); break;
    default: InvalidFormat(format);
    }
    switch (type.unicode()) {
    case u'f': return FloatToStrFixed(v, prec < 0 ? 2 : prec, fs.DecimalSeparator);
    case u'n': return FloatToStrFixed(v, prec < 0 ? 2 : prec, fs.DecimalSeparator, fs.ThousandSeparator);
    case u'e': return FloatToStrExponent(v, prec < 0 ? 15 : prec, fs.DecimalSeparator);
    // Precision 0 also falls back to 15 here, while the fixed forms accept it as no decimals.
    default: return FloatToStrGeneral(v, fs.DecimalSeparator, prec < 1 ? 15 : prec);
    }
}

} // namespace

QString FormatArgs(const QString& format, std::initializer_list<FormatArg> args)
{
    return FormatArgs(format, args, GetGlobalFormatSettings());
}

QString FormatArgs(const QString& format, std::initializer_list<FormatArg> list, const TFormatSettings& fs)
{
    const std::vector<FormatArg> args(list);
    QString out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    const int n = format.size();
    for (int i = 0; i < n; ++i) {
        QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= n) InvalidFormat(format);
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index:]
        int j = i;
        int number = -1;
        auto readNumber = [&](int& pos) {
            int v = -1;
            while (pos < n && format[pos].isDigit()) {
                v = (v < 0 ? 0 : v) * 10 + format[pos].digitValue();
                // The cap also keeps the multiplication by 10 from overflowing int.
                if (v > 100000) InvalidFormat(format);
                ++pos;
            }
            return v;
        };
        // Reads ahead with j, because digits may be an index or a width. In "%5d" no colon
        // follows, so i has not moved and the 5 is read again as the width.
        number = readNumber(j);
        if (j < n && format[j] == u':') {
            if (number < 0) InvalidFormat(format);
            // Later specifiers continue from here: "%1:s %s" takes arguments 1 and 2, counted from
            // 0.
            next = static_cast<size_t>(number);
            i = j + 1;
        }
        bool left = false;
        if (i < n && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = readNumber(i);
        int prec = -1;
        if (i < n && format[i] == u'.') {
            ++i;
            prec = readNumber(i);
            // A dot without digits means precision 0, not the default.
            if (prec < 0) prec = 0;
        }
        if (i >= n) InvalidFormat(format);
        const QChar type = format[i].toLower();
        if (next >= args.size()) MissingArgument(format);
        const FormatArg& a = args[next++];
        QString piece;
        switch (type.unicode()) {
        case u'd':
        case u'u':
        case u'x': piece = FormatInteger(a, type, prec, format); break;
        case u'f':
        case u'g':
        case u'e':
        case u'n': piece = FormatFloat(a, type, prec, fs, format); break;
        case u's':
            if (a.kind() != FormatArg::Kind::Text) InvalidFormat(format);
            piece = prec >= 0 ? a.asText().left(prec) : a.asText();
            break;
        default: InvalidFormat(format);
        }
        // An absent width is -1 and never pads; a piece longer than the width is kept whole.
        if (width > piece.size()) {
            const QString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}
