#pragma once
// The number formatter of one workbook (or chart): its locale, its format
// scanner, the table of interned number formats (the built-in formats first)
// and the General format. Turns values into the texts that cells show.

#include "spreadsheet/calc/numfmt/LocaleWrapper.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatScanner.h"

#include <QString>
#include <memory>
#include <vector>

class TssValue;

// The owning list of a formatter's formats.
class TNumberFormatTable {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TNumberFormat* GetItem(int index) const;
    // Takes ownership.
    void Add(TNumberFormat* format);
    void Clear() { m_items.clear(); }
    int IndexOf(const TNumberFormat* format) const;

private:
    std::vector<std::unique_ptr<TNumberFormat>> m_items;
};

// The General format: the General text of a number, no colour, always true.
class TNumberFormatStd : public TNumberFormat {
public:
    using TNumberFormat::TNumberFormat;
    bool FormatNumber(double value, QString& text, uint32_t& color) const override;
};

// What the formatter needs of its workbook: the plain text of a value (the
// value manager's conversion with the workbook's settings and language).
class INumberFormatterHost {
public:
    virtual ~INumberFormatterHost() = default;
    virtual QString ValueToText(const TssValue& value) const = 0;
};

// The cell data a cell's text is made from.
struct TNumberFormatCell {
    const TssValue* Value = nullptr;
    QString CellText;      // the cell's own text
    bool ShowZeros = true; // the cell's sheet shows zero values
};

class TNumberFormatter {
public:
    // A locale identifier of 0 means the default locale. With the en-US flag
    // and the identifier 1033 the fixed en-US settings are used.
    TNumberFormatter(const INumberFormatterHost* host, uint16_t localeId, bool useUSSettings);
    // A formatter over explicitly given settings.
    TNumberFormatter(const INumberFormatterHost* host, uint16_t localeId, const TFormatSettings& settings);
    ~TNumberFormatter();
    TNumberFormatter(const TNumberFormatter&) = delete;
    TNumberFormatter& operator=(const TNumberFormatter&) = delete;

    // The interned format of a code; null for the General keyword or an invalid code.
    TNumberFormat* RegisterFormat(const QString& code);
    TNumberFormat* GetBuiltinFormat(int index) const;
    TNumberFormatTable& Formats() { return m_table; }
    const TNumberFormatTable& Formats() const { return m_table; }
    void AddBasicFormats();
    void ResetFormats();

    const TNumberFormat* GetImplicitFormat(const TssValue* value) const;
    void FormatValue(const TssValue* value, const TNumberFormat* format, QString& text, uint32_t& color) const;
    void FormatCellValue(const TNumberFormatCell& cell, const TNumberFormat* format, bool useCellText, QString& text,
                         uint32_t& color) const;
    bool FormatWithFormat(const TssValue& value, const TNumberFormat& format, QString& text, uint32_t& color) const;

    const TNumberFormatScanner& Scanner() const { return *m_scanner; }
    TNumberFormatScanner& Scanner() { return *m_scanner; }
    const TLocaleWrapper& Locale() const { return *m_locale; }
    const TNumberFormat& GeneralFormat() const { return *m_general; }
    const INumberFormatterHost* Host() const { return m_host; }

    QChar GetDecimalSeparator() const { return m_locale->Settings().DecimalSeparator; }
    QChar GetThousandSeparator() const { return m_locale->Settings().ThousandSeparator; }
    QChar GetDateSeparator() const { return m_locale->Settings().DateSeparator; }
    QChar GetTimeSeparator() const { return m_locale->Settings().TimeSeparator; }
    const QString& GetAMText() const { return m_locale->Settings().TimeAMString; }
    const QString& GetPMText() const { return m_locale->Settings().TimePMString; }
    const QString& GetCurrencySymbols() const { return m_locale->Settings().CurrencyString; }
    const QString& GetSecondFractionSeparator() const { return m_secondFractionSeparator; }

    QString ConvertDateFormat(const QString& format) const;
    QString ConvertTimeFormat(const QString& format) const;
    QString GetCurrencyCode() const;

private:
    void Init();
    void AddBuiltin(const QString& code);

    const INumberFormatterHost* m_host;
    std::unique_ptr<TLocaleWrapper> m_locale;
    std::unique_ptr<TNumberFormatScanner> m_scanner;
    std::unique_ptr<TNumberFormatStd> m_general;
    TNumberFormatTable m_table;
    QString m_secondFractionSeparator = QStringLiteral(",");
};
