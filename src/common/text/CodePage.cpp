#include "common/text/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Bytes 0x80 to 0x9F of Windows-1252. The five bytes the code page leaves
// undefined map to the C1 control of the same value, as the system does, so
// that every byte string survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

char EncodeCp1252Char(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray EncodeCp1252(const QChar* data, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i) {
        // A surrogate pair is one character the code page cannot hold.
        if (data[i].isHighSurrogate() && i + 1 < size && data[i + 1].isLowSurrogate()) ++i;
        out += EncodeCp1252Char(data[i].unicode());
    }
    return out;
}

// Other code pages go through the platform's converters (ICU), by their
// registered names.
QByteArray CodePageName(int codePage)
{
    switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 20127: return "US-ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 51932: return "EUC-JP";
    case 54936: return "GB18030";
    default: break;
    }
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28605) return "ISO-8859-" + QByteArray::number(codePage - 28590);
    if (codePage == 437 || codePage == 850 || codePage == 852 || codePage == 866)
        return "IBM" + QByteArray::number(codePage);
    return {};
}

bool IsAnsi(int codePage)
{
    return codePage == CP_ANSI || codePage == CP_1252;
}

QByteArray Prefix(const QByteArray& bytes, int count)
{
    return (count < 0 || count >= bytes.size()) ? bytes : bytes.left(count);
}

QString Prefix(const QString& text, int count)
{
    return (count < 0 || count >= text.size()) ? text : text.left(count);
}

} // namespace

QString AnsiToWideStringCP(const QByteArray& bytes, int codePage, int count)
{
    const QByteArray data = Prefix(bytes, count);
    if (data.isEmpty()) return QString();
    if (codePage == CP_UTF8) return DecodeUtf8Text(data);
    if (IsAnsi(codePage)) return DecodeCp1252(data.constData(), data.size());
    const QByteArray name = CodePageName(codePage);
    if (name.isEmpty()) return QString();
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) return QString();
    QString out = decoder.decode(data);
    // Composed characters are preferred, as the system's conversion does.
    return out.normalized(QString::NormalizationForm_C);
}

QByteArray WideToAnsiStringCP(const QString& text, int codePage, int count)
{
    const QString data = Prefix(text, count);
    if (data.isEmpty()) return QByteArray();
    if (codePage == CP_UTF8) return EncodeUtf8Text(data);
    if (IsAnsi(codePage)) return EncodeCp1252(data.constData(), data.size());
    const QByteArray name = CodePageName(codePage);
    if (name.isEmpty()) return QByteArray();
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) return QByteArray();
    return encoder.encode(data);
}

QString AnsiToStringCP(const QByteArray& bytes, int codePage)
{
    return AnsiToWideStringCP(bytes, codePage, -1);
}

QByteArray StringToAnsiCP(const QString& text, int codePage)
{
    return WideToAnsiStringCP(text, codePage, -1);
}

void StringToAnsiCP(const QString& text, int codePage, QByteArray& bytes)
{
    bytes = WideToAnsiStringCP(text, codePage, -1);
}

QByteArray EncodeUtf8Text(const QString& text)
{
    // A lone surrogate becomes U+FFFD, as the system's encoder writes it.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString DecodeUtf8Text(const QByteArray& bytes)
{
    // A byte-order mark is kept as a character, like the system's decoder.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString out = decoder.decode(bytes);
    if (decoder.hasError()) return QString();
    return out;
}
