#pragma once
// The tokens of one formula text in text order, and whether the text is a
// well-formed formula. Tokenizing never raises: bad input gives invalid tokens
// and clears the validity flag.

#include "spreadsheet/calc/tokenizer/Token.h"

#include <QStringView>

#include <span>
#include <vector>

class TTokenList {
public:
    TTokenList() = default;

    // Clears the list and fills it from a formula text ("=" and an expression
    // in A1 notation). A text that is empty or does not begin with "=" leaves
    // an empty, valid list.
    void Tokenize(const QString& text, const TFormatSettings& settings);
    void Clear();

    bool IsValid() const { return m_valid; }
    void SetValid(bool valid) { m_valid = valid; }
    int Count() const { return m_count; }
    // Raises EArgumentOutOfRangeException outside the list.
    const TToken& GetItem(int index) const;
    void Add(TToken token);
    // Appends a token of `kind` with `text` and every other field at its
    // default. The text is copied into the storage the slot's earlier token
    // left behind, so that a reused list tokenizes without allocating.
    TToken& AddToken(TTokenKind kind, QStringView text = {})
    {
        if (size_t(m_count) == m_tokens.size())
            m_tokens.emplace_back();
        TToken& token = m_tokens[size_t(m_count++)];
        QString storage = std::move(token.Text);
        token = TToken();
        token.Kind = kind;
        token.Text = std::move(storage);
        if (!text.isEmpty() || !token.Text.isEmpty())
            AssignText(token.Text, text);
        return token;
    }
    std::span<const TToken> Tokens() const { return {m_tokens.data(), size_t(m_count)}; }

    // "=" and the text of every token; with `stopAtInvalid`, the text stops
    // before the first invalid token.
    QString ToText(const TFormatSettings& settings, bool stopAtInvalid) const;

    bool HasSheetQualifiedReferences() const;
    // One integer or number, alone or after "+" or "-".
    bool IsSignedConstant() const;
    bool IsSingleString() const;
    // The single string without its quotes; the list must be a single string.
    QString GetSingleString() const;

private:
    static void AssignText(QString& target, QStringView text);

    // The first m_count slots are the tokens; the slots after them are kept
    // from earlier texts for their text storage.
    std::vector<TToken> m_tokens;
    int m_count = 0;
    bool m_valid = true;
};

// -1 when the text is a valid formula with these settings; otherwise the
// one-based position, in the rebuilt text, where the first invalid token
// begins (where an editor puts the caret).
int FormulaErrorPosition(const TFormatSettings& settings, const QString& text);
