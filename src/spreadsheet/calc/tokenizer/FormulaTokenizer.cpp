#include "spreadsheet/calc/tokenizer/FormulaTokenizer.h"

#include "common/text/NumberText.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/references/RefText.h"

namespace {

bool IsWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool IsCurrency(QChar c)
{
    return c.category() == QChar::Symbol_Currency;
}

bool IsIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'$';
}

// Letters, digits, "_", "$" and currency symbols: what a reference or a sheet
// name may hold.
bool IsReferenceChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || IsCurrency(c);
}

bool IsDigit(QChar c)
{
    return c.isDigit();
}

bool IsErrorLiteralChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'/' || c == u'!' || c == u'?' || c == QChar(0x00A1) ||
           c == QChar(0x00BF);
}

QString StripSheetQuotes(const QString& prefix)
{
    if (prefix.size() >= 2 && prefix.front() == u'\'' && prefix.back() == u'\'')
        return prefix.mid(1, prefix.size() - 2);
    return prefix;
}

} // namespace

TFormulaTokenizer::TFormulaTokenizer(TTokenList& list, const TFormatSettings& settings)
    : m_list(list), m_settings(settings)
{
}

void TFormulaTokenizer::Run(const QString& text)
{
    m_list.Clear();
    if (text.isEmpty() || text.front() != u'=') return;
    const qsizetype length = text.size();
    qsizetype pos = 1;
    while (m_state != tsEnd) {
        const bool atEnd = pos >= length;
        const QChar c = atEnd ? QChar() : text[pos];
        const QChar next = pos + 1 < length ? text[pos + 1] : QChar();
        pos += Step(c, next, atEnd);
    }
    m_list.SetValid(!m_error && m_parentheses == 0 && m_singleQuotes == 0 && m_doubleQuotes == 0);
}

int TFormulaTokenizer::Step(QChar c, QChar next, bool atEnd)
{
    switch (m_state) {
    case tsStart: return StepStart(c, next, atEnd);
    case tsEnd: return 0;
    case tsInteger: return StepInteger(c, atEnd);
    case tsFraction: return StepFraction(c, atEnd);
    case tsExponentSign: return StepExponentSign(c, atEnd);
    case tsExponent: return StepExponent(c, atEnd);
    case tsString: return StepString(c, next, atEnd);
    case tsIdentifier: return StepIdentifier(c, atEnd);
    case tsAfterSheet: return StepAfterSheet(c, atEnd);
    case tsSecondCorner: return StepSecondCorner(c, atEnd);
    case tsQuotedSheet: return StepQuotedSheet(c, next, atEnd);
    case tsErrorLiteral: return StepErrorLiteral(c, atEnd);
    case tsSecondColumn: return StepSecondColumn(c, atEnd);
    case tsSecondRow: return StepSecondRow(c, atEnd);
    }
    return 0;
}

void TFormulaTokenizer::Restart()
{
    m_state = tsStart;
    // The buffer keeps its capacity for the next token, unless a token took
    // its text (then it is the token's).
    if (m_buffer.isDetached())
        m_buffer.resize(0);
    else
        m_buffer = QString();
    m_mark = -1;
}

void TFormulaTokenizer::Emit(TToken token)
{
    m_list.Add(std::move(token));
}

void TFormulaTokenizer::EmitInvalid(const QString& text)
{
    m_error = true;
    Emit(TToken::MakeInvalid(text));
}

bool TFormulaTokenizer::CanStartNumber() const
{
    if (m_list.Count() == 0) return true;
    const TToken& previous = m_list.Tokens().back();
    if (previous.Kind == tkInteger || previous.Kind == tkSpace) return true;
    return previous.Kind == tkOperator && previous.Operator != topCloseParenthesis;
}

int TFormulaTokenizer::StepStart(QChar c, QChar next, bool atEnd)
{
    Restart();
    if (atEnd) {
        m_state = tsEnd;
        return 0;
    }
    if (IsWhitespace(c)) {
        if (c != u' ' || m_list.Count() == 0) return 1;
        const TToken& previous = m_list.Tokens().back();
        const bool significant = previous.Kind == tkCell || previous.Kind == tkRange || previous.Kind == tkName ||
                                 previous.GetOperator() == topCloseParenthesis;
        if (significant) Emit(TToken::MakeSpace());
        return 1;
    }
    if (IsDigit(c)) {
        if (!CanStartNumber()) {
            EmitInvalid(QString(c));
            return 1;
        }
        m_buffer += c;
        m_state = tsInteger;
        return 1;
    }
    if (c == u'"') {
        m_buffer += c;
        ++m_doubleQuotes;
        m_state = tsString;
        return 1;
    }
    if (IsIdentifierStart(c)) {
        m_buffer += c;
        m_state = tsIdentifier;
        return 1;
    }
    if (c == u'\'') {
        m_buffer += c;
        ++m_singleQuotes;
        m_state = tsQuotedSheet;
        return 1;
    }
    if (c == m_settings.DecimalSeparator) {
        if (!CanStartNumber()) {
            EmitInvalid(QString(c));
            return 1;
        }
        m_buffer += c;
        m_state = tsFraction;
        return 1;
    }
    if (c == u'#') {
        m_buffer += c;
        m_state = tsErrorLiteral;
        return 1;
    }
    if (c == u'<' && (next == u'>' || next == u'=')) {
        Emit(TToken::MakeOperator(next == u'>' ? topNotEqual : topLessOrEqual));
        return 2;
    }
    if (c == u'>' && next == u'=') {
        Emit(TToken::MakeOperator(topGreaterOrEqual));
        return 2;
    }
    const uint8_t code = TOperatorCharTable::TokenKind(c.unicode(), m_settings.ListSeparator);
    if (code != 0) {
        m_parentheses += TokenOperatorWeight(code);
        Emit(TToken::MakeOperator(code));
        return 1;
    }
    EmitInvalid(QString(c));
    return 1;
}

// The buffer and the character that broke the number become one invalid token.
int TFormulaTokenizer::AddInvalidWith(QChar c, bool atEnd)
{
    EmitInvalid(atEnd ? m_buffer : m_buffer + c);
    Restart();
    return atEnd ? 0 : 1;
}

int TFormulaTokenizer::EndNumber(QChar c, bool atEnd, bool tryInteger)
{
    int value = 0;
    if (tryInteger && TryStrToInt(m_buffer, value)) {
        Emit(TToken::MakeInteger(value));
        Restart();
        return 0;
    }
    double number = 0;
    if (TryTextToFloatFmt(m_buffer, number, m_settings)) {
        Emit(TToken::MakeNumber(number));
        Restart();
        return 0;
    }
    return AddInvalidWith(c, atEnd);
}

int TFormulaTokenizer::StepInteger(QChar c, bool atEnd)
{
    if (atEnd) return EndNumber(c, atEnd, true);
    if (IsDigit(c)) {
        m_buffer += c;
        return 1;
    }
    if (c == m_settings.DecimalSeparator) {
        m_buffer += c;
        m_state = tsFraction;
        return 1;
    }
    if (c == u'E' || c == u'e') {
        m_buffer += u'E';
        m_state = tsExponentSign;
        return 1;
    }
    if (c == u'!') {
        m_mark = int(m_buffer.size());
        m_buffer += c;
        m_state = tsAfterSheet;
        return 1;
    }
    if (IsIdentifierStart(c)) {
        m_buffer += c;
        m_state = tsIdentifier;
        return 1;
    }
    int row = 0;
    bool absolute = false;
    if (c == u':' && ParseRowText(m_buffer, row, absolute)) {
        m_first = TFirstPart{m_buffer, QString(), 0, row, false, absolute};
        m_buffer.clear();
        m_state = tsSecondRow;
        return 1;
    }
    return EndNumber(c, atEnd, true);
}

int TFormulaTokenizer::StepFraction(QChar c, bool atEnd)
{
    if (!atEnd && IsDigit(c)) {
        m_buffer += c;
        return 1;
    }
    if (c == u'E' || c == u'e') {
        m_buffer += u'E';
        m_state = tsExponentSign;
        return 1;
    }
    return EndNumber(c, atEnd, false);
}

int TFormulaTokenizer::StepExponentSign(QChar c, bool atEnd)
{
    if (c == u'+' || c == u'-') {
        m_buffer += c;
        return 1;
    }
    if (!atEnd && IsDigit(c)) {
        m_buffer += c;
        m_state = tsExponent;
        return 1;
    }
    return AddInvalidWith(c, atEnd);
}

int TFormulaTokenizer::StepExponent(QChar c, bool atEnd)
{
    if (!atEnd && IsDigit(c)) {
        m_buffer += c;
        return 1;
    }
    return EndNumber(c, atEnd, false);
}

int TFormulaTokenizer::StepString(QChar c, QChar next, bool atEnd)
{
    if (atEnd) {
        // An unclosed literal: the open quote keeps the list invalid, and the
        // invalid token shows where the literal began.
        EmitInvalid(m_buffer);
        Restart();
        return 0;
    }
    if (c == u'"' && next == u'"') {
        m_buffer += c;
        return 2;
    }
    m_buffer += c;
    if (c != u'"') return 1;
    --m_doubleQuotes;
    Emit(TToken::MakeString(m_buffer));
    Restart();
    return 1;
}

bool TFormulaTokenizer::TryReference(const QString& sheetName, const QString& text, QChar c, int& consumed)
{
    int col = 0;
    int row = 0;
    bool colAbsolute = false;
    bool rowAbsolute = false;
    if (ParseCellRefChars(text, col, row, colAbsolute, rowAbsolute)) {
        if (c == u':') {
            m_first = TFirstPart{m_buffer, sheetName, col, row, colAbsolute, rowAbsolute};
            m_buffer.clear();
            m_state = tsSecondCorner;
            consumed = 1;
            return true;
        }
        Emit(TToken::MakeCell(sheetName, ssPoint(col, row), colAbsolute, rowAbsolute));
        Restart();
        consumed = 0;
        return true;
    }
    if (c != u':') return false;
    if (ParseColumnText(text, col, colAbsolute)) {
        m_first = TFirstPart{m_buffer, sheetName, col, 0, colAbsolute, false};
        m_buffer.clear();
        m_state = tsSecondColumn;
        consumed = 1;
        return true;
    }
    if (ParseRowText(text, row, rowAbsolute)) {
        m_first = TFirstPart{m_buffer, sheetName, 0, row, false, rowAbsolute};
        m_buffer.clear();
        m_state = tsSecondRow;
        consumed = 1;
        return true;
    }
    return false;
}

int TFormulaTokenizer::StepIdentifier(QChar c, bool atEnd)
{
    if (!atEnd && (IsReferenceChar(c) || c == u'.')) {
        m_buffer += c;
        return 1;
    }
    if (c == u'!') {
        m_mark = int(m_buffer.size());
        m_buffer += c;
        m_state = tsAfterSheet;
        return 1;
    }
    if (c == u'(') {
        Emit(TToken::MakeName(m_buffer));
        Emit(TToken::MakeOperator(topOpenParenthesis));
        ++m_parentheses;
        Restart();
        return 1;
    }
    int consumed = 0;
    if (TryReference(QString(), m_buffer, c, consumed)) return consumed;
    Emit(TToken::MakeName(m_buffer));
    Restart();
    return 0;
}

int TFormulaTokenizer::StepAfterSheet(QChar c, bool atEnd)
{
    if (!atEnd && (IsReferenceChar(c) || c == u'!' || (c == u'#' && m_buffer.back() == u'!'))) {
        m_buffer += c;
        return 1;
    }
    const QString sheetName = StripSheetQuotes(m_buffer.left(m_mark));
    const QString rest = m_buffer.mid(m_mark + 1);
    int consumed = 0;
    if (TryReference(sheetName, rest, c, consumed)) return consumed;
    if (rest.startsWith(u'#'))
        Emit(TToken::MakeName(rest));
    else
        Emit(TToken::MakeName(QuoteSheetName(sheetName) + u'!' + rest));
    Restart();
    return 0;
}

int TFormulaTokenizer::StepSecondCorner(QChar c, bool atEnd)
{
    if (!atEnd && IsReferenceChar(c)) {
        m_buffer += c;
        return 1;
    }
    int col = 0;
    int row = 0;
    bool colAbsolute = false;
    bool rowAbsolute = false;
    if (ParseCellRefChars(m_buffer, col, row, colAbsolute, rowAbsolute)) {
        TssRefFlags flags{uint8_t(m_first.ColAbsolute), uint8_t(m_first.RowAbsolute), uint8_t(colAbsolute),
                          uint8_t(rowAbsolute)};
        TssRect range = ssRect(m_first.Col, m_first.Row, col, row);
        NormalizeRefRect(range, flags);
        Emit(TToken::MakeRange(m_first.SheetName, range, flags));
    } else {
        Emit(TToken::MakeCell(m_first.SheetName, ssPoint(m_first.Col, m_first.Row), m_first.ColAbsolute,
                              m_first.RowAbsolute));
        Emit(TToken::MakeOperator(topRange));
        Emit(TToken::MakeName(m_buffer));
    }
    Restart();
    return 0;
}

int TFormulaTokenizer::StepQuotedSheet(QChar c, QChar next, bool atEnd)
{
    if (atEnd) {
        EmitInvalid(m_buffer);
        Restart();
        return 0;
    }
    if (c == u'\'' && next == u'\'') {
        m_buffer += c;
        return 2;
    }
    m_buffer += c;
    if (c != u'\'') return 1;
    --m_singleQuotes;
    if (next == u'!') {
        m_mark = int(m_buffer.size());
        m_buffer += next;
        m_state = tsAfterSheet;
        return 2;
    }
    EmitInvalid(m_buffer);
    Restart();
    return 1;
}

int TFormulaTokenizer::StepErrorLiteral(QChar c, bool atEnd)
{
    if (atEnd || !IsErrorLiteralChar(c)) {
        Emit(TToken::MakeName(m_buffer));
        Restart();
        return 0;
    }
    m_buffer += c;
    if (c != u'!' && c != u'?') return 1;
    Emit(TToken::MakeName(m_buffer));
    Restart();
    return 1;
}

int TFormulaTokenizer::StepSecondColumn(QChar c, bool atEnd)
{
    if (!atEnd && (c.isLetter() || c == u'_' || c == u'$')) {
        m_buffer += c;
        return 1;
    }
    int col = 0;
    bool absolute = false;
    if (ParseColumnText(m_buffer, col, absolute)) {
        TssRefFlags flags{uint8_t(m_first.ColAbsolute), 1, uint8_t(absolute), 1};
        TssRect range = ssRect(m_first.Col, 1, col, ssMaxRow);
        NormalizeRefRect(range, flags);
        Emit(TToken::MakeRange(m_first.SheetName, range, flags));
    } else {
        Emit(TToken::MakeName(m_first.Text));
        Emit(TToken::MakeOperator(topRange));
        Emit(TToken::MakeName(m_buffer));
    }
    Restart();
    return 0;
}

int TFormulaTokenizer::StepSecondRow(QChar c, bool atEnd)
{
    if (!atEnd && (IsDigit(c) || c == u'$')) {
        m_buffer += c;
        return 1;
    }
    int row = 0;
    bool absolute = false;
    if (ParseRowText(m_buffer, row, absolute)) {
        TssRefFlags flags{1, uint8_t(m_first.RowAbsolute), 1, uint8_t(absolute)};
        TssRect range = ssRect(1, m_first.Row, ssMaxCol, row);
        NormalizeRefRect(range, flags);
        Emit(TToken::MakeRange(m_first.SheetName, range, flags));
    } else {
        EmitInvalid(m_first.Text + u':' + m_buffer);
    }
    Restart();
    return 0;
}
