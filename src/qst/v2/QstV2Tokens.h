#pragma once
// The token stream of an older questionnaire's keyword text: two lines per
// token, a decimal code and a value. Every reader of the text (the sheets,
// components, patterns, transpositions, printing settings) walks it through
// these operations and converts values with them; a text that does not follow
// raises an Exception with the stream's message.

#include "common/base/Rect.h"

#include <QString>
#include <QStringList>

#include <climits>
#include <cstdint>
#include <vector>

// The keywords that end a section and a table.
inline const QString kEndSection = QStringLiteral("ENDSEC");
inline const QString kEndTable = QStringLiteral("ENDTAB");

class TQstV2Tokens {
public:
    // Codes of the stream's structure.
    static constexpr int KeywordCode = 0;
    static constexpr int NameCode = 1;
    static constexpr int PropertyCode = 9;

    explicit TQstV2Tokens(QStringList lines = QStringList())
        : m_lines(std::move(lines)), m_codes(size_t(m_lines.size() / 2), kUnread)
    {
    }

    // The next token; past the last line "Unexpected EOF", a code that is
    // not an integer "Code "%s" invalide".
    void Next();
    // The next keyword, as Next() would reach it token by token; the data
    // tokens on the way are passed over without their values being read.
    void NextKeyword();
    // Back to before the first token.
    void Restart() { m_next = 0; m_code = -1; m_value.clear(); }
    // The current token goes back to the stream: the next Next() gives it again.
    void Back();
    // The current token is the keyword "EOF".
    bool AtEnd() const { return m_code == KeywordCode && m_value == QLatin1String("EOF"); }
    // "code %d attendu, %d trouvé." unless the current code is `code`.
    void ExpectCode(int code) const;
    // "valeur "%s" attendu, "%s" trouvé." unless the current value is `value`.
    void ExpectValue(const QString& value) const;
    // The next token must be the keyword `keyword`.
    void ExpectKeyword(const QString& keyword);
    bool IsKeyword() const { return m_code == KeywordCode; }
    bool IsKeyword(const QString& keyword) const { return m_code == KeywordCode && m_value == keyword; }

    int Code() const { return m_code; }
    const QString& Value() const { return m_value; }

    // Conversions of the current value.
    int AsInteger() const;
    bool AsBoolean() const { return AsInteger() != 0; }
    uint32_t AsHex() const;
    int64_t AsId() const;
    double AsDouble() const;
    TPoint AsPair() const;
    TRect AsRect() const;

    // The same of a text.
    static int ToInteger(const QString& text);
    static uint32_t HexToUInt32(const QString& text);
    static int64_t HexToId(const QString& text);
    static double HexToDouble(const QString& text);
    static TPoint ToPair(const QString& text);
    static TRect ToRect(const QString& text);

private:
    static constexpr int kUnread = INT_MIN;
    // The code of the token starting at line `line`, parsed at its first reading.
    int CodeAt(int line);

    QStringList m_lines;
    // Each code line read once: the passes walk the text again and again.
    std::vector<int> m_codes;
    int m_next = 0;
    int m_code = -1;
    QString m_value;
};
