/*
 * Builds the tokens of a formula and turns them back into text. Each Make function sets Kind and
 * the fields that kind uses, leaving the others at their defaults, and ToText later switches on
 * Kind to choose which of those fields to read. Text serves several kinds: a quoted literal, a
 * sheet name, a name or the characters that made no token.
 */
#include "spreadsheet/calc/tokenizer/Token.h"

#include "common/base/FloatText.h"
#include "spreadsheet/model/references/RefText.h"

namespace {

// Indexed by TTokenOperator code, so the order must follow that enum: entry 11, for instance, is
// "<>".
constexpr const char* OperatorTexts[TokenOperatorCount] = {
    "", "+", "-", "*", "/", "^", "(", ")", ";", "&", "=", "<>", "<", ">", "<=", ">=", "%", ":",
};

bool IsQuoted(const QString& text)
{
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    return text.size() >= 2 && text.front() == u'"' && text.back() == u'"';
}

// A literal stores a doubled quote once; the formula text needs it doubled again.
QString RequoteLiteral(const QString& text)
{
    // Needs at least two characters, which IsQuoted ensures for ToText. A stored "a"b" comes out
    // as "a""b".
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

QString TokenOperatorText(uint8_t code)
{
    if (code >= TokenOperatorCount) return QString();
    return QString::fromLatin1(OperatorTexts[code]);
}

int TokenOperatorWeight(uint8_t code)
{
    // Summed over a run of tokens this gives the nesting depth: "((" makes 2 and "()" makes 0.
    if (code == topOpenParenthesis) return 1;
    if (code == topCloseParenthesis) return -1;
    return 0;
}

TToken TToken::MakeInvalid(const QString& text)
{
    TToken t;
    t.Kind = tkInvalid;
    t.Text = text;
    return t;
}

TToken TToken::MakeInteger(int32_t value)
{
    TToken t;
    t.Kind = tkInteger;
    t.IntValue = value;
    return t;
}

TToken TToken::MakeNumber(double value)
{
    TToken t;
    t.Kind = tkNumber;
    t.NumberValue = value;
    return t;
}

TToken TToken::MakeString(const QString& quotedText)
{
    TToken t;
    t.Kind = tkString;
    t.Text = quotedText;
    return t;
}

TToken TToken::MakeOperator(uint8_t code)
{
    TToken t;
    t.Kind = tkOperator;
    t.Operator = code;
    return t;
}

TToken TToken::MakeCell(const QString& sheetName, const TssPoint& p, bool colAbsolute, bool rowAbsolute)
{
    TToken t;
    t.Kind = tkCell;
    t.Point = p;
    t.ColAbsolute = colAbsolute ? 1 : 0;
    t.RowAbsolute = rowAbsolute ? 1 : 0;
    t.Text = sheetName;
    return t;
}

TToken TToken::MakeRange(const QString& sheetName, const TssRect& range, const TssRefFlags& flags)
{
    TToken t;
    t.Kind = tkRange;
    t.Range = range;
    t.Flags = flags;
    t.Text = sheetName;
    return t;
}

TToken TToken::MakeName(const QString& text)
{
    TToken t;
    t.Kind = tkName;
    t.Text = text;
    return t;
}

TToken TToken::MakeSpace()
{
    TToken t;
    t.Kind = tkSpace;
    return t;
}

QString TToken::GetUnquotedText() const
{
    // The two end characters go without a look at what they are; a text too short to have both
    // gives a null string.
    if (Text.size() < 2) return QString();
    return Text.mid(1, Text.size() - 2);
}

QString TToken::ToText(const TFormatSettings& settings) const
{
    switch (Kind) {
    case tkInteger:
        return QString::number(IntValue);
    case tkNumber:
        return FloatToStr(NumberValue, settings);
    case tkString:
    case tkInvalid:
        // An invalid token with a quote at each end is requoted too; other invalid text is written
        // as it stands.
        return IsQuoted(Text) ? RequoteLiteral(Text) : Text;
    case tkOperator:
        if (Operator == topListSeparator) return QString(settings.ListSeparator);
        return TokenOperatorText(Operator);
    case tkCell:
        return SheetPointRefToStr(Text, Point, ColAbsolute != 0, RowAbsolute != 0);
    case tkRange:
        return SheetRangeRefToStr(Text, Range, Flags);
    case tkName:
        return Text;
    case tkSpace:
        return QStringLiteral(" ");
    }
    // Reached for a Kind value outside the enum, since every enumerator returns above.
    return QString();
}
