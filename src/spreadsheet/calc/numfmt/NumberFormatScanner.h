#pragma once
// Turns the text of one number-format section into typed symbols, decides the
// kind of section, counts its digit placeholders and rebuilds its text in a
// normalised form. It speaks the language of its formatter's locale.

#include "spreadsheet/calc/numfmt/NumberFormatInfo.h"

#include <QString>
#include <array>
#include <cstdint>

class TLocaleWrapper;

class TNumberFormatScanner {
public:
    static constexpr int MaxSymbols = 100;
    static constexpr int KeywordCount = NF_KEY_LASTKEYWORD + 1;
    static constexpr int ColorCount = 10;

    explicit TNumberFormatScanner(const TLocaleWrapper& locale);

    // 0 on success (the text then holds the normalised form), else the
    // one-based position at which the section is invalid.
    int Scan(QString& sectionText);
    int GetResultCount() const { return m_resultCount; }
    void CopyInfo(TNumberFormatInfo& target, int count) const;

    // The colour of a colour name, or NF_NO_COLOR; on success the name becomes
    // its normalised form.
    uint32_t GetColor(QString& name) const;
    QString GetColorName(uint32_t color) const;

    const QString& GetKeyword(int index) const;
    const QString& GetGeneralKeyword() const { return GetKeyword(NF_KEY_GENERAL); }
    const QString& GetRedKeyword() const { return GetKeyword(NF_KEY_FIRSTCOLOR + 4); }
    const QString& GetCurrencySymbol() const { return m_currencySymbol; }
    static QString GetOverflowText() { return QStringLiteral("#############"); }

    QChar DecimalSeparator() const;
    QChar ThousandSeparator() const;
    QChar DateSeparator() const;
    QChar TimeSeparator() const;

private:
    void InitKeywords();
    void ClearState();

    int NextSymbol(const QString& text, const QString& upper, int& pos, QString& symbol) const;
    int MatchKeyword(const QString& upper, int pos) const;
    bool StartsWithCurrency(const QString& upper, int pos) const;
    int FindCurrencyPosition(const QString& upper) const;

    int PreAnalyze(const QString& text);
    int ScanType();
    int FinalScan(QString& text);
    int FinalScanLiteral();
    int FinalScanDateTime();
    int FinalScanNumber();
    void ScanThousandsSeparator(int& i, int& pos, bool hasGeneral);
    int ScanCalendarBracket(int& i, int& pos);
    int ScanCurrencyBracket(int& i, int& pos);
    int InsertGroupingSeparators();
    void JoinDigits();
    void RebuildText(QString& text);

    // Working helpers over the symbol table.
    QChar PreviousChar(int i) const;
    QChar NextChar(int i) const;
    int PreviousKeyword(int i) const;
    int NextKeyword(int i) const;
    int PreviousKeptType(int i) const;
    bool IsDelimiter(int i, QChar c) const;
    bool IsSecondsKeyword(int type) const { return type == NF_KEY_S || type == NF_KEY_SS; }
    bool FollowsSeconds(int i) const;
    bool IsThousandSeparatorText(const QString& s) const;
    bool ThousandSeparatorIsSpace() const;
    void RemoveSymbol(int i);

    const TLocaleWrapper& m_locale;
    std::array<QString, KeywordCount> m_keywords;
    std::array<uint32_t, ColorCount> m_colors;
    std::array<QString, ColorCount> m_englishColorNames;
    QString m_currencySymbol;
    QString m_currencyUpper;
    bool m_keywordsInitialised = false;

    // Working state of the last scan.
    std::array<QString, MaxSymbols> m_texts;
    std::array<int32_t, MaxSymbols> m_types{};
    int m_count = 0;
    int m_resultCount = 0;
    uint32_t m_scannedType = NF_TYPE_UNDEFINED;
    int m_currencyPos = 0;
    int m_decimalPos = -1;
    int m_exponentPos = -1;
    int m_blankPos = -1;
    int16_t m_thousands = 0;
    int16_t m_digitsBefore = 0;
    int16_t m_digitsAfter = 0;
    int16_t m_exponentDigits = 0;
    bool m_decSepSeen = false;
    bool m_expSeen = false;
    bool m_grouping = false;
    bool m_fracSeen = false;
    bool m_blankSeen = false;
};
