/*
 * Holds the tokens of one formula, filled by a TFormulaTokenizer that writes into the list it is
 * given. The list is meant to be reused: m_count says how many slots are live, and slots beyond it
 * stay allocated for the next text. The queries read the live tokens, and ToText joins them back
 * into a formula, which FormulaErrorPosition uses to measure where the valid part ends.
 */
#include "spreadsheet/calc/tokenizer/TokenList.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/tokenizer/FormulaTokenizer.h"

#include <algorithm>

void TTokenList::Tokenize(const QString& text, const TFormatSettings& settings)
{
    Clear();
    TFormulaTokenizer tokenizer(*this, settings);
    tokenizer.Run(text);
}

void TTokenList::Clear()
{
    // The slots of m_tokens stay, so whatever walks the tokens must stop at m_count and not at the
    // vector's size.
    m_count = 0;
    m_valid = true;
}

void TTokenList::Add(TToken token)
{
    // A slot left from an earlier text is overwritten before the vector is made to grow.
    if (size_t(m_count) < m_tokens.size())
        m_tokens[size_t(m_count)] = std::move(token);
    else
        m_tokens.push_back(std::move(token));
    ++m_count;
}

namespace {

// Below this many characters a slot's text storage is made this large, so
// that the short texts of later formulas fit in it.
constexpr qsizetype kSlotTextCapacity = 16;

} // namespace

// Copies `text` into `target`, in place when `target` owns enough storage
// alone; a text another string still shares is left to that string.
void TTokenList::AssignText(QString& target, QStringView text)
{
    if (target.isDetached() && target.capacity() >= text.size()) {
        // Resizing to zero drops the characters but keeps the block, which clear() would give up.
        if (!target.isEmpty())
            target.resize(0);
        if (!text.isEmpty())
            target.append(text);
    } else if (text.isEmpty()) {
        target = QString();
    } else {
        QString storage;
        // A text of 3 characters gets room for 16, so a later one of 10 fits without a new block.
        storage.reserve(std::max(text.size(), kSlotTextCapacity));
        storage.append(text);
        target = std::move(storage);
    }
}

const TToken& TTokenList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("TTokenList.GetItem: index %1 out of range").arg(index));
    return m_tokens[size_t(index)];
}

QString TTokenList::ToText(const TFormatSettings& settings, bool stopAtInvalid) const
{
    QString text = QStringLiteral("=");
    for (const TToken& token : Tokens()) {
        if (stopAtInvalid && token.Kind == tkInvalid) break;
        text += token.ToText(settings);
    }
    return text;
}

bool TTokenList::HasSheetQualifiedReferences() const
{
    // An invalid list answers false even when it holds a reference with a sheet name.
    if (!m_valid) return false;
    for (const TToken& token : Tokens()) {
        if (token.IsReference() && !token.Text.isEmpty()) return true;
    }
    return false;
}

bool TTokenList::IsSignedConstant() const
{
    auto isNumber = [](const TToken& t) { return t.Kind == tkInteger || t.Kind == tkNumber; };
    if (Count() == 1) return isNumber(m_tokens[0]);
    if (Count() != 2) return false;
    // GetOperator gives 0 for a token that is no operator, so two numbers side by side fail the
    // sign test.
    const uint8_t sign = m_tokens[0].GetOperator();
    return (sign == topPlus || sign == topMinus) && isNumber(m_tokens[1]);
}

bool TTokenList::IsSingleString() const
{
    return Count() == 1 && m_tokens[0].IsString();
}

QString TTokenList::GetSingleString() const
{
    HX_ASSERT(IsSingleString(), QStringLiteral("TokenList"), __LINE__);
    return m_tokens[0].GetUnquotedText();
}

int FormulaErrorPosition(const TFormatSettings& settings, const QString& text)
{
    TTokenList list;
    list.Tokenize(text, settings);
    if (list.IsValid()) return -1;
    // With "=1+" rebuilt before the invalid token, the size is 3 and the position 4.
    return int(list.ToText(settings, true).size()) + 1;
}
