#pragma once
// One parsed number-format code: up to four sections with their colours and
// conditions. Renders a number or a text to what a cell shows, with an
// optional colour. Formats belong to their formatter, which interns them.

#include "spreadsheet/calc/numfmt/NumberFormatInfo.h"

#include <QString>
#include <array>
#include <cstdint>

class TNumberFormatter;
class TNumberFormatScanner;
class TSAXElement;
struct TFormatSettings;

// Condition operators of a format: value <op> limit.
enum : uint16_t {
    NF_OP_NONE = 0,
    NF_OP_EQ = 1,
    NF_OP_NE = 2,
    NF_OP_LT = 3,
    NF_OP_LE = 4,
    NF_OP_GT = 5,
    NF_OP_GE = 6,
};

class TNumberSubformat {
public:
    TNumberFormatInfo Info;
    uint32_t Color = NF_NO_COLOR;

    int SymbolCount() const { return static_cast<int>(Info.SymbolTypes.size()); }
    bool Equals(const TNumberSubformat& other) const;
    void Clear();
};

// The element form of a format read from a questionnaire file: attributes of
// the format and of each section, and one (type, text) pair per symbol. The
// file reader fills it from the element.
struct TNumberFormatXmlSection {
    bool HasColor = false;
    QString Color;        // hexadecimal
    int ThousandsCount = 0;
    int DigitsBefore = 0;
    int DigitsAfter = 0;
    int ExponentDigits = 0;
    uint32_t SectionType = 0;
    bool Grouping = false;
    struct Symbol {
        int Type = 0;
        QString Text;
    };
    std::vector<Symbol> Symbols;
};

struct TNumberFormatXml {
    uint32_t Type = NF_TYPE_UNDEFINED;
    bool HasFirstCondition = false;
    int FirstOperator = 0;
    double FirstLimit = 0;
    bool HasSecondCondition = false;
    int SecondOperator = 0;
    double SecondLimit = 0;
    std::vector<TNumberFormatXmlSection> Sections;
};

class TNumberFormat {
public:
    static constexpr int SectionCount = 4;

    explicit TNumberFormat(TNumberFormatter& formatter);
    virtual ~TNumberFormat() = default;
    TNumberFormat(const TNumberFormat&) = delete;
    TNumberFormat& operator=(const TNumberFormat&) = delete;

    void Reset();
    // On success the code becomes its normalised text.
    bool Parse(QString& code);

    virtual bool FormatNumber(double value, QString& text, uint32_t& color) const;
    bool FormatText(const QString& value, QString& text, uint32_t& color) const;

    bool IsTextFormat() const { return (m_type & NF_TYPE_TEXT) != 0; }
    int GetValueKind() const;
    QString ToFormatCode(const TNumberFormatter* formatter = nullptr) const;
    bool Equals(const TNumberFormat& other) const;
    bool HasDefaultConditions() const;
    // Raises when the element has more than four sections or broken counts.
    void LoadFromXml(const TNumberFormatXml& element);
    // The element of a questionnaire file: attributes "t", "op1", "lim1",
    // "op2", "lim2"; one child per section ("color", "nT", "nPre", "nPost",
    // "nExp", "eST", "bT") with one child per symbol ("t", "st").
    void LoadFromXml(const TSAXElement& element);

    uint32_t FormatType() const { return m_type; }
    const TNumberSubformat& Section(int index) const { return m_sections[index]; }
    uint16_t FirstOperator() const { return m_op1; }
    uint16_t SecondOperator() const { return m_op2; }
    double FirstLimit() const { return m_limit1; }
    double SecondLimit() const { return m_limit2; }
    const TNumberFormatter& Formatter() const { return m_formatter; }

protected:
    TNumberFormatter& m_formatter;

private:
    int ReadBracket(QString& code, int pos, int section, bool& colorSet, int& bodyStart);
    bool ParseCode(QString& code);
    int ChooseSection(double value) const;
    bool RenderSection(const TNumberSubformat& section, int index, double value, QString& text) const;
    bool FormatNumberSection(const TNumberSubformat& section, int index, double value, QString& text) const;
    bool FormatScientific(const TNumberSubformat& section, int index, double value, QString& text) const;
    bool FormatFraction(const TNumberSubformat& section, int index, double value, QString& text) const;
    struct DateParts;
    void DecodeDateParts(const TNumberFormatInfo& info, double value, DateParts& parts) const;
    void AppendDateSymbol(int type, const QString& symbol, const DateParts& parts, QString& text) const;
    bool FormatDate(const TNumberSubformat& section, double value, QString& text) const;
    bool FormatTime(const TNumberSubformat& section, int index, double value, QString& text) const;
    bool FormatDateTime(const TNumberSubformat& section, double value, QString& text) const;
    void FormatLiteralSection(const TNumberSubformat& section, QString& text) const;
    // Into `text`, reusing its buffer.
    void RenderDigits(const TNumberFormatInfo& info, int end, QStringView intDigits, QStringView fracDigits, double value,
                      bool minus, QString& text) const;
    QString RenderCommon(int type, const QString& text, double value) const;

    std::array<TNumberSubformat, SectionCount> m_sections;
    double m_limit1 = 0;
    double m_limit2 = 0;
    uint16_t m_op1 = NF_OP_NONE;
    uint16_t m_op2 = NF_OP_NONE;
    uint32_t m_type = NF_TYPE_UNDEFINED;
};

// The General text of a number with the given settings: "0" for zero, the
// scientific form for magnitudes of 1E10 and more or 1E-4 and less, else up
// to 10 significant digits; the overflow text for an infinity or a NaN.
QString FormatGeneralNumber(double value, const TFormatSettings& settings);
// The same into `text`, reusing its buffer.
void FormatGeneralNumber(double value, const TFormatSettings& settings, QString& text);
// Spaces as wide as the character of a "_" blank.
int BlankWidth(QChar c);
