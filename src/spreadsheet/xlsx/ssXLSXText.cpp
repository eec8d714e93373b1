#include "spreadsheet/xlsx/ssXLSXText.h"

#include "common/lang/LanguageManager.h"
#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {
bool NeedsPreserve(const QString& text) { return !text.isEmpty() && text.trimmed().size() != text.size(); }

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

QString NumberText(double x)
{
    // Fifteen digits can turn a computed value into a neighbour; the shortest
    // round-tripping form never does.
    return QString::number(x, 'g', QLocale::FloatingPointShortest);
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

void WriteTextElement(TSimpleXMLWriter& xml, const QString& text)
{
    const QString written = EscapedCellText(text);
    xml.StartElement(QStringLiteral("t"));
    if (NeedsPreserve(written))
        xml.AddAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.AddText(written);
    xml.EndElement();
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

QString LocalText(const TLanguageStrings& record)
{
    const TLanguageManager* manager = TLanguageManager::Instance();
    return manager ? manager->GetText(record) : TLanguageManager::TextFor(record, lgEnglish);
}

} // namespace ssXLSXText
