#pragma once
// Numbers and texts as SpreadsheetML carries them, shared by the parts.

#include <QString>

class TSimpleXMLWriter;
class TssFormula;
struct TLanguageStrings;

namespace ssXLSXText {
// The longest text readers keep in a cell, in UTF-16 units.
constexpr qsizetype MaxCellTextLength = 32767;
// The longest formula readers take, in characters: a longer one makes the
// file one they repair or refuse.
constexpr qsizetype MaxFormulaTextLength = 8192;

// The shortest text that reads back to the same double.
QString NumberText(double x);
// The longest text NumberText gives for a finite number ("-2.2250738585072014e-308").
constexpr int MaxNumberTextLength = 32;
// NumberText of the finite `x` as ASCII at `out` (room for MaxNumberTextLength
// characters), without making a string; returns its length.
int FormatNumber(char* out, double x);
// The same for a single-precision number (column widths).
QString SingleText(float x);
// `text` cut to at most `length` UTF-16 units, not splitting a character in two.
QString CutText(const QString& text, qsizetype length);
// A cell text as SpreadsheetML carries it: characters XML cannot hold (and
// CR, which XML readers turn into LF) written as "_xHHHH_".
QString EscapedCellText(const QString& text);
// Leading or trailing blanks, which readers drop unless told to keep them.
bool NeedsPreserve(const QString& text);
// A "t" element of the escaped text, keeping its leading and trailing blanks;
// `Writer` is the part's writer (TSimpleXMLWriter, or the cells' byte writer).
template <class Writer>
void WriteTextElement(Writer& xml, const QString& text)
{
    const QString written = EscapedCellText(text);
    xml.StartElement(QStringLiteral("t"));
    if (NeedsPreserve(written))
        xml.AddAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    xml.AddText(written);
    xml.EndElement();
}
// The column width of `pixels` for a widest digit of `digitWidth` pixels.
double PixelsToColumnWidth(int pixels, int digitWidth);
// The formula of a cell is written as such unless the system computes it alone.
bool WrittenAsFormula(const TssFormula* formula);
// A message in the user's language; English before the language manager exists.
QString LocalText(const TLanguageStrings& record);
} // namespace ssXLSXText
