/*
 * Splits a formula's text into typed tokens and judges whether the whole is well formed. Run
 * drives a loop in which Step passes the current character to the handler of the current state,
 * and the handler's return value moves the position. Handlers gather characters with Collect or
 * CollectRun, emit a token from Collected(), then call Restart, in that order, because Restart
 * empties what was gathered. A range takes two phases: KeepFirstPart stores the part before the
 * colon in m_first, and a later state reads the second part and joins the two. Malformed pieces
 * become tkInvalid tokens and reading goes on, so the list covers the rest of the text as well.
 */
#include "spreadsheet/calc/tokenizer/FormulaTokenizer.h"

#include "common/text/NumberText.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/model/references/RefText.h"

#include <charconv>
#include <cmath>

namespace {

// Space and the control characters from tab to carriage return. A no-break space is not among
// them.
bool IsWhitespace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= 9 && u <= 13);
}

bool IsCurrency(QChar c)
{
    return c.category() == QChar::Symbol_Currency;
}

bool IsAsciiLetter(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// "$" counts as a start so that absolute references such as $A$1 enter the identifier state, where
// they are told apart from names.
bool IsIdentifierStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128) return IsAsciiLetter(u) || u == u'_' || u == u'$';
    return c.isLetter();
}

bool IsOtherReferenceChar(QChar c)
{
    return c.isLetterOrNumber() || IsCurrency(c);
}

// Letters, digits, "_", "$" and currency symbols: what a reference or a sheet
// name may hold. In ASCII the only currency symbol is "$".
inline bool IsReferenceChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128) return IsAsciiLetter(u) || (u >= u'0' && u <= u'9') || u == u'_' || u == u'$';
    return IsOtherReferenceChar(c);
}

// A dot may stand within a name but not within a reference, so the states that read the second
// part of a range do not use this test.
inline bool IsIdentifierChar(QChar c)
{
    return IsReferenceChar(c) || c == u'.';
}

// Decimal digits of other scripts pass too, while the fast readers below take ASCII digits only.
// Such an integer therefore reaches the run-time's conversion in ReadInteger.
bool IsDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128) return u >= u'0' && u <= u'9';
    return c.isDigit();
}

// The inverted exclamation and question marks may occur inside a literal, but only the plain ones
// end it in StepErrorLiteral.
bool IsErrorLiteralChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'/' || c == u'!' || c == u'?' || c == QChar(0x00A1) ||
           c == QChar(0x00BF);
}

// Removes the outer pair only. Doubled quotes inside were already reduced to one by
// StepQuotedSheet, so nothing is left to unescape.
QStringView StripSheetQuotes(QStringView prefix)
{
    if (prefix.size() >= 2 && prefix.front() == u'\'' && prefix.back() == u'\'')
        return prefix.mid(1, prefix.size() - 2);
    return prefix;
}

bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The longest run of ASCII digits read without a conversion: it fits an int.
constexpr qsizetype kShortIntegerDigits = 9;
// Longer numbers are rare; they go through the run-time's conversion.
constexpr qsizetype kShortNumberLength = 64;

// The run-time's decimal reading of a short number ("[-]digits[.digits]
// [e[-]digits]" with the settings' separator, blanks around), written into
// `out` with its ASCII form; false when the text is not such a number.
bool NormaliseDecimal(QStringView text, QChar decimalSeparator, char* out, size_t& length)
{
    // With "," as the separator, " 1,5E+3 " comes out as "1.5e3". Each input character yields at
    // most one output character, so a buffer as long as the text is enough.
    qsizetype i = 0;
    qsizetype end = text.size();
    size_t n = 0;
    while (i < end && text[i] == u' ') ++i;
    while (end > i && text[end - 1] == u' ') --end;
    // A plus sign is dropped, here and in the exponent, because std::from_chars does not accept a
    // leading plus.
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-') out[n++] = '-';
        ++i;
    }
    int digits = 0;
    for (; i < end && IsAsciiDigit(text[i]); ++i, ++digits) out[n++] = char(text[i].unicode());
    // Without the null test, settings that have no separator would match a null character in the
    // text.
    if (i < end && !decimalSeparator.isNull() && text[i] == decimalSeparator) {
        out[n++] = '.';
        for (++i; i < end && IsAsciiDigit(text[i]); ++i, ++digits) out[n++] = char(text[i].unicode());
    }
    // Digits on both sides of the separator share one count, so ".5" and "5." pass while a lone
    // separator fails.
    if (digits == 0) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        out[n++] = 'e';
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            if (text[i] == u'-') out[n++] = '-';
            ++i;
        }
        int expDigits = 0;
        for (; i < end && IsAsciiDigit(text[i]); ++i, ++expDigits) out[n++] = char(text[i].unicode());
        if (expDigits == 0) return false;
    }
    length = n;
    // Anything left over, such as a second separator, makes the text no number, although the
    // length is already set.
    return i == end;
}

} // namespace

// Both references are kept, so the list and the settings must outlive the tokenizer.
TFormulaTokenizer::TFormulaTokenizer(TTokenList& list, const TFormatSettings& settings)
    : m_list(list), m_settings(settings)
{
}

// State, counters and the error flag are not reset here, and the state ends as tsEnd, so one
// object serves one formula. The text must stay unchanged during the run, since collected slices
// point into it.
void TFormulaTokenizer::Run(const QString& text)
{
    m_list.Clear();
    if (text.isEmpty() || text.front() != u'=') return;
    m_text = text.constData();
    m_size = text.size();
    m_pos = 1;
    // The loop ends because at the end of the text each state consumes nothing and falls back to
    // tsStart, which then moves to tsEnd. Past the end the handlers get null characters, and atEnd
    // tells these from a null within the text.
    while (m_state != tsEnd) {
        const bool atEnd = m_pos >= m_size;
        const QChar c = atEnd ? QChar() : m_text[m_pos];
        const QChar next = m_pos + 1 < m_size ? m_text[m_pos + 1] : QChar();
        m_pos += Step(c, next, atEnd);
    }
    // The list is valid only if no invalid token was emitted and each counter is back at zero. The
    // tokens stay in the list either way.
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

// From here on the collected text no longer has to match a stretch of the formula. m_length stays
// as it is, since it also counts the buffer's characters.
void TFormulaTokenizer::CopyToBuffer()
{
    m_buffer.resize(0);
    m_buffer.append(QStringView(m_text + m_begin, m_length));
    m_owned = true;
}

void TFormulaTokenizer::CollectInBuffer(QChar c)
{
    if (!m_owned)
        CopyToBuffer();
    m_buffer += c;
    ++m_length;
}

// Collects the current character and those after it that `accept` takes.
template <typename TAccept>
int TFormulaTokenizer::CollectRun(TAccept accept)
{
    qsizetype end = m_pos + 1;
    while (end < m_size && accept(m_text[end]))
        ++end;
    const qsizetype count = end - m_pos;
    if (!m_owned && m_length == 0)
        m_begin = m_pos;
    // The slice ends before the current position when a character was skipped. In ="a""b" the
    // doubled quote is collected once, so the slice ends at 4 while b stands at 5, and the text is
    // copied before b is added.
    if (!m_owned && m_begin + m_length != m_pos)
        CopyToBuffer();
    if (m_owned)
        m_buffer.append(QStringView(m_text + m_pos, count));
    m_length += count;
    return int(count);
}

void TFormulaTokenizer::EmitOperator(uint8_t code)
{
    m_list.AddToken(tkOperator).Operator = code;
}

void TFormulaTokenizer::EmitText(TTokenKind kind, QStringView text)
{
    m_list.AddToken(kind, text);
}

// The sheet comes from m_first, so this works only after KeepFirstPart and before the next range
// begins.
void TFormulaTokenizer::EmitRange(const TssRect& range, const TssRefFlags& flags)
{
    TToken& token = m_list.AddToken(tkRange, m_first.SheetName);
    token.Range = range;
    token.Flags = flags;
}

void TFormulaTokenizer::EmitInvalid(QStringView text)
{
    m_error = true;
    EmitText(tkInvalid, text);
}

// A number may open the formula or follow an integer, a space token or an operator other than a
// closing parenthesis. "=1 2" thus gives two integers, while a digit straight after a string is
// invalid.
bool TFormulaTokenizer::CanStartNumber() const
{
    if (m_list.Count() == 0) return true;
    const TToken& previous = m_list.Tokens().back();
    if (previous.Kind == tkInteger || previous.Kind == tkSpace) return true;
    return previous.Kind == tkOperator && previous.Operator != topCloseParenthesis;
}

// Every step that hands back to this state restarts the collection first.
int TFormulaTokenizer::StepStart(QChar c, QChar next, bool atEnd)
{
    if (atEnd) {
        m_state = tsEnd;
        return 0;
    }
    if (IsWhitespace(c)) {
        // A space is kept only after something that can be a reference, where it may be the
        // intersection operator. A run of spaces gives one token, because a tkSpace is not itself
        // significant.
        if (c != u' ' || m_list.Count() == 0) return 1;
        const TToken& previous = m_list.Tokens().back();
        const bool significant = previous.Kind == tkCell || previous.Kind == tkRange || previous.Kind == tkName ||
                                 previous.GetOperator() == topCloseParenthesis;
        if (significant) m_list.AddToken(tkSpace);
        return 1;
    }
    if (IsDigit(c)) {
        // The state stays tsStart, so further digits are refused one by one: ="a"12 ends in two
        // invalid tokens, "1" and "2".
        if (!CanStartNumber()) {
            EmitInvalid(QStringView(m_text + m_pos, 1));
            return 1;
        }
        // The first step of the next state, taken here.
        m_state = tsInteger;
        return CollectRun([](QChar ch) { return IsDigit(ch); });
    }
    if (c == u'"') {
        // Raised at the opening quote and lowered at the closing one, so an unclosed string leaves
        // it above zero for the check in Run.
        ++m_doubleQuotes;
        m_state = tsString;
        return CollectRun([](QChar ch) { return ch != u'"'; });
    }
    if (IsIdentifierStart(c)) {
        m_state = tsIdentifier;
        return CollectRun([](QChar ch) { return IsIdentifierChar(ch); });
    }
    if (c == u'\'') {
        Collect(c);
        ++m_singleQuotes;
        m_state = tsQuotedSheet;
        return 1;
    }
    // Tested before the operator table, so where the comma is the decimal separator ",5" starts a
    // number.
    if (c == m_settings.DecimalSeparator) {
        if (!CanStartNumber()) {
            EmitInvalid(QStringView(m_text + m_pos, 1));
            return 1;
        }
        Collect(c);
        m_state = tsFraction;
        return 1;
    }
    if (c == u'#') {
        Collect(c);
        m_state = tsErrorLiteral;
        return 1;
    }
    // The pairs are matched before the table lookup, which sees one character and would split "<="
    // into two operators.
    if (c == u'<' && (next == u'>' || next == u'=')) {
        EmitOperator(next == u'>' ? topNotEqual : topLessOrEqual);
        return 2;
    }
    if (c == u'>' && next == u'=') {
        EmitOperator(topGreaterOrEqual);
        return 2;
    }
    // The list separator comes from the settings, so the same character can be an operator under
    // one locale and invalid under another. A code of 0 means no operator.
    const uint8_t code = TOperatorCharTable::TokenKind(c.unicode(), m_settings.ListSeparator);
    if (code != 0) {
        m_parentheses += TokenOperatorWeight(code);
        EmitOperator(code);
        return 1;
    }
    EmitInvalid(QStringView(m_text + m_pos, 1));
    return 1;
}

// The buffer and the character that broke the number become one invalid token.
int TFormulaTokenizer::AddInvalidWith(QChar c, bool atEnd)
{
    if (!atEnd)
        Collect(c);
    EmitInvalid(Collected());
    Restart();
    return atEnd ? 0 : 1;
}

bool TFormulaTokenizer::ReadInteger(QStringView text, int& value)
{
    // Up to nine digits cannot overflow an int, so the loop needs no check. Longer texts and those
    // with other digits go to the conversion below.
    if (!text.isEmpty() && text.size() <= kShortIntegerDigits) {
        int v = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (!IsAsciiDigit(c)) {
                digits = false;
                break;
            }
            v = v * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            value = v;
            return true;
        }
    }
    m_numberText.resize(0);
    m_numberText.append(text);
    return TryStrToInt(m_numberText, value);
}

bool TFormulaTokenizer::ReadNumber(QStringView text, double& value)
{
    if (text.size() > kShortNumberLength) {
        m_numberText.resize(0);
        m_numberText.append(text);
        return TryTextToFloatFmt(m_numberText, value, m_settings);
    }
    // NormaliseDecimal never writes more characters than it reads, so the length test above bounds
    // this array.
    char ascii[kShortNumberLength + 1];
    size_t length = 0;
    if (!NormaliseDecimal(text, m_settings.DecimalSeparator, ascii, length))
        return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(ascii, ascii + length, v);
    // A magnitude beyond a double, as in 1E999, is refused here, and EndNumber then emits an
    // invalid token.
    if (ec != std::errc() || ptr != ascii + length || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// On success the character that ended the number is handed back; on failure it joins the invalid
// token. An integer that ReadInteger refuses is tried again as a double. Texts with a separator or
// exponent skip the integer reading, so "1.0" stays a tkNumber.
int TFormulaTokenizer::EndNumber(QChar c, bool atEnd, bool tryInteger)
{
    int value = 0;
    if (tryInteger && ReadInteger(Collected(), value)) {
        m_list.AddToken(tkInteger).IntValue = value;
        Restart();
        return 0;
    }
    double number = 0;
    if (ReadNumber(Collected(), number)) {
        m_list.AddToken(tkNumber).NumberValue = number;
        Restart();
        return 0;
    }
    return AddInvalidWith(c, atEnd);
}

int TFormulaTokenizer::StepInteger(QChar c, bool atEnd)
{
    if (atEnd) return EndNumber(c, atEnd, true);
    if (IsDigit(c)) return CollectRun([](QChar ch) { return IsDigit(ch); });
    if (c == m_settings.DecimalSeparator) {
        Collect(c);
        m_state = tsFraction;
        return 1;
    }
    // Tested before identifier starts, so "1E5" is a number while "1A" goes on as an identifier.
    // Storing "E" for "e" moves the text into the buffer.
    if (c == u'E' || c == u'e') {
        Collect(QChar(u'E'));
        m_state = tsExponentSign;
        return 1;
    }
    // Digits alone can be a sheet name, as in 1!A1. The mark is taken before the "!" is collected,
    // so it is the index of the "!" in the collected text.
    if (c == u'!') {
        m_mark = int(m_length);
        Collect(c);
        m_state = tsAfterSheet;
        return 1;
    }
    if (IsIdentifierStart(c)) {
        Collect(c);
        m_state = tsIdentifier;
        return 1;
    }
    // "3:5" arrives here because its first row has no "$" and no sheet; "$3:5" and "Sheet1!3:5" go
    // through TryReference.
    int row = 0;
    bool absolute = false;
    if (c == u':' && ParseRowText(Collected(), row, absolute)) {
        KeepFirstPart(QStringView(), 0, row, false, absolute);
        m_state = tsSecondRow;
        return 1;
    }
    return EndNumber(c, atEnd, true);
}

int TFormulaTokenizer::StepFraction(QChar c, bool atEnd)
{
    if (!atEnd && IsDigit(c)) return CollectRun([](QChar ch) { return IsDigit(ch); });
    if (c == u'E' || c == u'e') {
        Collect(QChar(u'E'));
        m_state = tsExponentSign;
        return 1;
    }
    return EndNumber(c, atEnd, false);
}

int TFormulaTokenizer::StepExponentSign(QChar c, bool atEnd)
{
    // A sign does not change the state, so "1E+-5" is collected whole. NormaliseDecimal accepts
    // one sign only, and the text ends as an invalid token.
    if (c == u'+' || c == u'-') {
        Collect(c);
        return 1;
    }
    if (!atEnd && IsDigit(c)) {
        Collect(c);
        m_state = tsExponent;
        return 1;
    }
    return AddInvalidWith(c, atEnd);
}

int TFormulaTokenizer::StepExponent(QChar c, bool atEnd)
{
    if (!atEnd && IsDigit(c)) return CollectRun([](QChar ch) { return IsDigit(ch); });
    return EndNumber(c, atEnd, false);
}

int TFormulaTokenizer::StepString(QChar c, QChar next, bool atEnd)
{
    if (atEnd) {
        // An unclosed literal: the open quote keeps the list invalid, and the
        // invalid token shows where the literal began.
        EmitInvalid(Collected());
        Restart();
        return 0;
    }
    // The pair is consumed as two characters but kept as one. The surrounding quotes stay, so
    // ="a""b" gives the token text "a"b" with its outer quotes.
    if (c == u'"' && next == u'"') {
        Collect(c);
        return 2;
    }
    if (c != u'"') return CollectRun([](QChar ch) { return ch != u'"'; });
    Collect(c);
    --m_doubleQuotes;
    EmitText(tkString, Collected());
    Restart();
    return 1;
}

// Keeps the collected characters as the first part of a range and starts
// collecting its second part after the ":".
void TFormulaTokenizer::KeepFirstPart(QStringView sheetName, int col, int row, bool colAbsolute, bool rowAbsolute)
{
    TFirstPart& first = m_first;
    // The swap hands the buffer over without copying and gives the old string's storage to the
    // next collection.
    if (m_owned) {
        // The sheet name may be a part of the buffer.
        first.OwnedSheetName.resize(0);
        first.OwnedSheetName.append(sheetName);
        first.SheetName = first.OwnedSheetName;
        std::swap(first.OwnedText, m_buffer);
        first.Text = first.OwnedText;
    } else {
        first.SheetName = sheetName;
        first.Text = Collected();
    }
    first.Col = col;
    first.Row = row;
    first.ColAbsolute = colAbsolute;
    first.RowAbsolute = rowAbsolute;
    StartCollecting();
}

// Decides whether the text is a cell, or the first part of a cell, column or row range. On true a
// token was emitted or a range begun, and `consumed` is 1 only for a ":". On false nothing has
// changed, and the caller emits a name.
bool TFormulaTokenizer::TryReference(QStringView sheetName, QStringView text, QChar c, int& consumed)
{
    int col = 0;
    int row = 0;
    bool colAbsolute = false;
    bool rowAbsolute = false;
    if (ParseCellRefChars(text, col, row, colAbsolute, rowAbsolute)) {
        if (c == u':') {
            KeepFirstPart(sheetName, col, row, colAbsolute, rowAbsolute);
            m_state = tsSecondCorner;
            consumed = 1;
            return true;
        }
        TToken& cell = m_list.AddToken(tkCell, sheetName);
        cell.Point = ssPoint(col, row);
        cell.ColAbsolute = colAbsolute ? 1 : 0;
        cell.RowAbsolute = rowAbsolute ? 1 : 0;
        Restart();
        consumed = 0;
        return true;
    }
    // A bare column or row counts as a reference only before a ":"; otherwise "A" is a name.
    if (c != u':') return false;
    if (ParseColumnText(text, col, colAbsolute)) {
        KeepFirstPart(sheetName, col, 0, colAbsolute, false);
        m_state = tsSecondColumn;
        consumed = 1;
        return true;
    }
    if (ParseRowText(text, row, rowAbsolute)) {
        KeepFirstPart(sheetName, 0, row, false, rowAbsolute);
        m_state = tsSecondRow;
        consumed = 1;
        return true;
    }
    return false;
}

int TFormulaTokenizer::StepIdentifier(QChar c, bool atEnd)
{
    if (!atEnd && IsIdentifierChar(c))
        return CollectRun([](QChar ch) { return IsIdentifierChar(ch); });
    if (c == u'!') {
        m_mark = int(m_length);
        Collect(c);
        m_state = tsAfterSheet;
        return 1;
    }
    // Tested before TryReference because a function name can look like a cell: LOG10( must not
    // become the cell LOG10. The parenthesis bypasses StepStart, so it is counted here.
    if (c == u'(') {
        EmitText(tkName, Collected());
        EmitOperator(topOpenParenthesis);
        ++m_parentheses;
        Restart();
        return 1;
    }
    int consumed = 0;
    if (TryReference(QStringView(), Collected(), c, consumed)) return consumed;
    EmitText(tkName, Collected());
    Restart();
    return 0;
}

int TFormulaTokenizer::StepAfterSheet(QChar c, bool atEnd)
{
    // "#" is accepted only straight after a "!", which lets Sheet1!#REF! be collected in one
    // piece.
    if (!atEnd && (IsReferenceChar(c) || c == u'!' || (c == u'#' && Collected().back() == u'!'))) {
        Collect(c);
        return 1;
    }
    // In 'My Sheet'!A1 the mark is 10, so the left part is the quoted name and the reference
    // starts at 11.
    const QStringView sheetName = StripSheetQuotes(Collected().left(m_mark));
    const QStringView rest = Collected().mid(m_mark + 1);
    int consumed = 0;
    if (TryReference(sheetName, rest, c, consumed)) return consumed;
    // An error literal loses its sheet prefix: Sheet1!#REF! becomes the name #REF!.
    if (rest.startsWith(u'#')) {
        EmitText(tkName, rest);
    } else {
        // The prefix is rebuilt from the bare name, since the collected text holds a doubled quote
        // only once.
        QString name = QuoteSheetName(sheetName.toString());
        name += u'!';
        name += rest;
        EmitText(tkName, name);
    }
    Restart();
    return 0;
}

int TFormulaTokenizer::StepSecondCorner(QChar c, bool atEnd)
{
    if (!atEnd && IsReferenceChar(c)) return CollectRun([](QChar ch) { return IsReferenceChar(ch); });
    int col = 0;
    int row = 0;
    bool colAbsolute = false;
    bool rowAbsolute = false;
    if (ParseCellRefChars(Collected(), col, row, colAbsolute, rowAbsolute)) {
        // The flags go in corner order: first column, first row, second column, second row.
        TssRefFlags flags{uint8_t(m_first.ColAbsolute), uint8_t(m_first.RowAbsolute), uint8_t(colAbsolute),
                          uint8_t(rowAbsolute)};
        TssRect range = ssRect(m_first.Col, m_first.Row, col, row);
        NormalizeRefRect(range, flags);
        EmitRange(range, flags);
    } else {
        // The second part is no cell, so the first becomes a cell token of its own, followed by
        // the range operator and a name. The ":" was consumed earlier without being collected,
        // hence the explicit operator.
        TToken& cell = m_list.AddToken(tkCell, m_first.SheetName);
        cell.Point = ssPoint(m_first.Col, m_first.Row);
        cell.ColAbsolute = m_first.ColAbsolute ? 1 : 0;
        cell.RowAbsolute = m_first.RowAbsolute ? 1 : 0;
        EmitOperator(topRange);
        EmitText(tkName, Collected());
    }
    Restart();
    return 0;
}

int TFormulaTokenizer::StepQuotedSheet(QChar c, QChar next, bool atEnd)
{
    if (atEnd) {
        EmitInvalid(Collected());
        Restart();
        return 0;
    }
    if (c == u'\'' && next == u'\'') {
        Collect(c);
        return 2;
    }
    Collect(c);
    if (c != u'\'') return 1;
    --m_singleQuotes;
    // A closed quote must be followed directly by "!"; otherwise the quoted text is invalid,
    // though its quotes balance.
    if (next == u'!') {
        m_mark = int(m_length);
        Collect(next);
        m_state = tsAfterSheet;
        return 2;
    }
    EmitInvalid(Collected());
    Restart();
    return 1;
}

int TFormulaTokenizer::StepErrorLiteral(QChar c, bool atEnd)
{
    // Literals without a final mark, such as #N/A, end at the first character that cannot belong
    // to them, and that character is handed back.
    if (atEnd || !IsErrorLiteralChar(c)) {
        EmitText(tkName, Collected());
        Restart();
        return 0;
    }
    Collect(c);
    if (c != u'!' && c != u'?') return 1;
    EmitText(tkName, Collected());
    Restart();
    return 1;
}

int TFormulaTokenizer::StepSecondColumn(QChar c, bool atEnd)
{
    if (!atEnd && IsIdentifierStart(c)) return CollectRun([](QChar ch) { return IsIdentifierStart(ch); });
    int col = 0;
    bool absolute = false;
    if (ParseColumnText(Collected(), col, absolute)) {
        // The range spans all rows, so both row flags are set as absolute. For "$B:D" the flags
        // are 1, 1, 0, 1.
        TssRefFlags flags{uint8_t(m_first.ColAbsolute), 1, uint8_t(absolute), 1};
        TssRect range = ssRect(m_first.Col, 1, col, ssMaxRow);
        NormalizeRefRect(range, flags);
        EmitRange(range, flags);
    } else {
        // The first part is emitted as typed, sheet prefix included, because a column alone has no
        // token kind here.
        EmitText(tkName, m_first.Text);
        EmitOperator(topRange);
        EmitText(tkName, Collected());
    }
    Restart();
    return 0;
}

int TFormulaTokenizer::StepSecondRow(QChar c, bool atEnd)
{
    if (!atEnd && (IsDigit(c) || c == u'$'))
        return CollectRun([](QChar ch) { return IsDigit(ch) || ch == u'$'; });
    int row = 0;
    bool absolute = false;
    if (ParseRowText(Collected(), row, absolute)) {
        // The mirror of the column case: "3:5" gives columns 1 to ssMaxCol, rows 3 to 5, with both
        // column flags set.
        TssRefFlags flags{1, uint8_t(m_first.RowAbsolute), 1, uint8_t(absolute)};
        TssRect range = ssRect(1, m_first.Row, ssMaxCol, row);
        NormalizeRefRect(range, flags);
        EmitRange(range, flags);
    } else {
        // Unlike a column, a row number is not passed on as a name, so both parts form one invalid
        // token. The ":" is put back because it was never collected.
        QString text = m_first.Text.toString();
        text += u':';
        text += Collected();
        EmitInvalid(text);
    }
    Restart();
    return 0;
}
