#pragma once
// Type-safe formatting of the program's texts in the run-time's format syntax:
//   %[index:][-][width][.precision]type   with type d u x f g e n s, and %%.
// d/u: decimal (precision = minimum digits); x: upper-case hexadecimal (precision
// = minimum digits); f: fixed (precision defaults to 2); e: exponent form
// (precision defaults to 15); g: general (precision defaults to 15); n: fixed
// with thousands separators (precision defaults to 2); s: text (precision =
// maximum characters). An argument of the wrong kind, or a missing one, raises
// EConvertError.

#include "common/base/FormatSettings.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

class FormatArg {
public:
    enum class Kind { Int, UInt, Float, Text };

    FormatArg(int v) : m_kind(Kind::Int), m_int(v), m_bits32(true) {}
    FormatArg(long v) : m_kind(Kind::Int), m_int(v), m_bits32(sizeof(long) == 4) {}
    FormatArg(long long v) : m_kind(Kind::Int), m_int(v) {}
    FormatArg(unsigned v) : m_kind(Kind::UInt), m_uint(v), m_bits32(true) {}
    FormatArg(unsigned long v) : m_kind(Kind::UInt), m_uint(v), m_bits32(sizeof(long) == 4) {}
    FormatArg(unsigned long long v) : m_kind(Kind::UInt), m_uint(v) {}
    FormatArg(short v) : FormatArg(int(v)) {}
    FormatArg(unsigned short v) : FormatArg(unsigned(v)) {}
    FormatArg(unsigned char v) : FormatArg(unsigned(v)) {}
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(float v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(const QString& v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(const char* v) : m_kind(Kind::Text), m_text(QString::fromUtf8(v)) {}
    FormatArg(const char16_t* v) : m_kind(Kind::Text), m_text(QString::fromUtf16(v)) {}
    FormatArg(QChar v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(bool) = delete;           // say what a flag means in the text
    FormatArg(const void*) = delete;    // addresses are not formatted

    Kind kind() const { return m_kind; }
    long long asInt() const { return m_int; }
    unsigned long long asUInt() const { return m_uint; }
    double asFloat() const { return m_float; }
    const QString& asText() const { return m_text; }
    bool is32Bits() const { return m_bits32; }

private:
    Kind m_kind;
    long long m_int = 0;
    unsigned long long m_uint = 0;
    double m_float = 0;
    QString m_text;
    bool m_bits32 = false;
};

QString FormatArgs(const QString& format, std::initializer_list<FormatArg> args,
                   const TFormatSettings& settings);
QString FormatArgs(const QString& format, std::initializer_list<FormatArg> args);

// Format("&#x%.4x;", 9) == "&#x0009;"; Format("%1.2f", 3.5) == "3.50" with "." as
// the global decimal separator.
template <typename... Args>
QString Format(const QString& format, const Args&... args)
{
    return FormatArgs(format, {FormatArg(args)...});
}

template <typename... Args>
QString FormatFS(const TFormatSettings& settings, const QString& format, const Args&... args)
{
    return FormatArgs(format, {FormatArg(args)...}, settings);
}
