#include "spreadsheet/calc/formula/ssFormulaCompiler.h"

#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

const TToken& EndToken()
{
    static const TToken end = TToken::MakeOperator(topNone);
    return end;
}

// Stands for the value of a call without arguments.
const TToken& ValueToken()
{
    static const TToken value = TToken::MakeInteger(0);
    return value;
}

bool IsValue(const TToken& t) { return t.Kind != tkOperator && t.Kind != tkInvalid; }
bool IsOp(const TToken& t, uint8_t code) { return t.Kind == tkOperator && t.Operator == code; }
bool IsOpen(const TToken& t) { return IsOp(t, topOpenParenthesis); }
bool IsClose(const TToken& t) { return IsOp(t, topCloseParenthesis); }
bool IsSeparator(const TToken& t) { return IsOp(t, topListSeparator); }
bool IsName(const TToken& t) { return t.Kind == tkName; }
bool IsSign(const TToken& t) { return IsOp(t, topPlus) || IsOp(t, topMinus); }

int Precedence(uint8_t code)
{
    switch (code) {
    case topRange: return 9;
    case topPercent: return 8;
    case topPower: return 7;
    case topDivide: return 6;
    case topMultiply: return 5;
    case topPlus:
    case topMinus: return 3;
    case topConcatenate: return 2;
    case topEqual:
    case topNotEqual:
    case topLess:
    case topGreater:
    case topLessOrEqual:
    case topGreaterOrEqual: return 1;
    case topCloseParenthesis:
    case topListSeparator: return 0;
    default: return -1;
    }
}

// The word of a binary operator; false for the others.
bool BinaryOpcode(uint8_t code, TssOpcode& opcode)
{
    switch (code) {
    case topPlus: opcode = ocAdd; return true;
    case topMinus: opcode = ocSubtract; return true;
    case topMultiply: opcode = ocMultiply; return true;
    case topDivide: opcode = ocDivide; return true;
    case topPower: opcode = ocPower; return true;
    case topConcatenate: opcode = ocConcat; return true;
    case topEqual: opcode = ocEqual; return true;
    case topNotEqual: opcode = ocNotEqual; return true;
    case topLess: opcode = ocLess; return true;
    case topGreater: opcode = ocGreater; return true;
    case topLessOrEqual: opcode = ocLessEqual; return true;
    case topGreaterOrEqual: opcode = ocGreaterEqual; return true;
    case topListSeparator: opcode = ocUnion; return true;
    case topRange: opcode = ocRange; return true;
    default: return false;
    }
}

const QString kXlfnPrefix = QStringLiteral("_xlfn.");

} // namespace

TssFormulaCompiler::TssFormulaCompiler(TssFormula& formula, TssFnctLanguage language)
    : m_formula(formula), m_language(language)
{
}

bool TssFormulaCompiler::Run(const TTokenList& tokens)
{
    const std::vector<TToken>& items = tokens.Tokens();
    for (size_t i = 0; i <= items.size(); ++i) {
        const TToken& token = i < items.size() ? items[i] : EndToken();
        if (token.Kind == tkSpace)
            continue;
        if (token.Kind == tkInvalid)
            return false;
        OpenCallIfStarted();
        // Spaces between a name and its "(" are skipped, as everywhere else;
        // otherwise the name would compile as an operand followed by a call's end.
        size_t n = i + 1;
        while (n < items.size() && items[n].Kind == tkSpace)
            ++n;
        const TToken* next = n < items.size() ? &items[n] : nullptr;
        switch (token.Kind) {
        case tkInteger:
        case tkNumber:
        case tkString: HandleConstant(token); break;
        case tkCell:
        case tkRange: HandleReference(token); break;
        case tkName:
            if (!HandleName(token, next))
                return false;
            break;
        default: HandleOperator(token); break;
        }
    }
    if (m_stack.Count() != 2 || !IsValue(m_stack.Peek(1)) || &m_stack.Peek(0) != &EndToken())
        return false;
    KeepIfJumpLists();
    return true;
}

void TssFormulaCompiler::OpenCallIfStarted()
{
    if (m_stack.Count() < 2 || !IsOpen(m_stack.Peek(0)) || !IsName(m_stack.Peek(1)))
        return;
    m_countStack.push_back(m_argCount);
    m_argCount = 1;
    m_lists.push_back(TssJumpList{uint16_t(m_formula.CodeCount() - 1)});
    m_jumpStack.push_back(int(m_lists.size()) - 1);
}

void TssFormulaCompiler::AddJump(int position)
{
    if (!m_jumpStack.empty())
        m_lists[size_t(m_jumpStack.back())].push_back(uint16_t(position));
}

void TssFormulaCompiler::CloseCall()
{
    if (!m_jumpStack.empty())
        m_jumpStack.pop_back();
    if (!m_countStack.empty()) {
        m_argCount = m_countStack.back();
        m_countStack.pop_back();
    }
}

void TssFormulaCompiler::HandleConstant(const TToken& token)
{
    m_stack.Push(&token);
    if (token.Kind == tkInteger) {
        if (token.IntValue >= 0 && token.IntValue <= ssMaxOperand)
            m_formula.Emit(ocSmallInt, token.IntValue);
        else
            m_formula.Emit(ocNumber, m_formula.AddNumber(double(token.IntValue)));
        return;
    }
    if (token.Kind == tkNumber) {
        m_formula.Emit(ocNumber, m_formula.AddNumber(token.NumberValue));
        return;
    }
    const QString text = token.GetUnquotedText();
    if (text.isEmpty())
        m_formula.Emit(ocEmptyString);
    else if (text.size() == 1 && text[0].unicode() < 256)
        m_formula.Emit(ocChar, text[0].unicode());
    else
        m_formula.Emit(ocString, m_formula.AddString(text));
}

void TssFormulaCompiler::HandleReference(const TToken& token)
{
    m_stack.Push(&token);
    TSheetDependency ref;
    if (token.Kind == tkCell) {
        ref.InitCell(token.Text, token.Point, token.ColAbsolute != 0, token.RowAbsolute != 0);
        m_formula.Emit(ocCellRef, m_formula.AddSheetRef(ref));
        return;
    }
    ref.InitRange(token.Text, token.Range, token.Flags);
    m_formula.Emit(ocRangeRef, m_formula.AddSheetRef(ref));
}

bool TssFormulaCompiler::EmitCall(const QString& text, bool boolean)
{
    QString name = text;
    if (!boolean && name.startsWith(kXlfnPrefix, Qt::CaseInsensitive))
        name = name.mid(kXlfnPrefix.size());
    const TssFunction* function = GetFunctionRepository().Find(name, m_language);
    if (!function) {
        if (boolean)
            return false;
        m_formula.Emit(ocUnknownFunction, m_formula.AddString(text));
        return true;
    }
    m_formula.Emit(ocFunction, function->Id());
    uint8_t flags = m_formula.Flags();
    if (function->IsVolatile())
        flags |= ffVolatile;
    if (function->IsSubtotal())
        flags |= ffSubtotal;
    if (function->IsOwn())
        flags |= ffOwnFunctions;
    if (function->IsAlias())
        flags |= ffAliasFunctions;
    m_formula.SetFlags(flags);
    return true;
}

bool TssFormulaCompiler::HandleName(const TToken& token, const TToken* next)
{
    m_stack.Push(&token);
    const QString& text = token.Text;
    const bool callFollows = next && IsOpen(*next);
    if (text.size() >= 2 && text.startsWith(u'#')) {
        int code = 0;
        if (!TryParseErrorName(text, m_language, code))
            return false;
        m_formula.Emit(ocError, code);
        return true;
    }
    bool boolean = false;
    if (TryParseBooleanName(text, m_language, boolean)) {
        if (callFollows)
            return EmitCall(text, true);
        m_formula.Emit(ocBoolean, boolean ? 1 : 0);
        return true;
    }
    if (callFollows)
        return EmitCall(text, false);
    m_formula.Emit(ocName, m_formula.AddString(text));
    if (!m_formula.OriginSheet())
        return true;
    const TssDefinedName* name = m_formula.Workbook()->FindDefinedName(text, m_formula.OriginSheet());
    if (name && name->IsReference())
        m_formula.SetFlags(m_formula.Flags() | ffNameReference);
    else if (name && name->IsFormula())
        m_formula.SetFlags(m_formula.Flags() | ffVolatile);
    return true;
}

void TssFormulaCompiler::EmitUnary(const TToken& sign)
{
    const TToken* value = &m_stack.Peek(0);
    m_stack.Pop(2);
    m_stack.Push(value);
    m_formula.Emit(IsOp(sign, topPlus) ? ocUnaryPlus : ocNegate);
}

// One reduction of the stack before `current` is handled; false when none applies.
bool TssFormulaCompiler::ReduceOnce(uint8_t current)
{
    const TTokenStack& s = m_stack;
    const int depth = s.Count();
    const bool closing = current == topCloseParenthesis || current == topListSeparator;
    if (closing && depth > 4 && IsValue(s.Peek(0)) && IsSeparator(s.Peek(1)) && IsValue(s.Peek(2)) &&
        IsOpen(s.Peek(3)) && IsName(s.Peek(4))) {
        m_stack.Pop(2);
        ++m_argCount;
        return true;
    }
    if (closing && depth > 3 && IsSeparator(s.Peek(0)) && IsValue(s.Peek(1)) && IsOpen(s.Peek(2)) &&
        IsName(s.Peek(3))) {
        m_stack.Pop(1);
        m_formula.Emit(ocMissingArg);
        ++m_argCount;
        return true;
    }
    if (depth > 3 && IsClose(s.Peek(0)) && IsValue(s.Peek(1)) && IsOpen(s.Peek(2)) && IsName(s.Peek(3))) {
        const TToken* value = &s.Peek(1);
        m_stack.Pop(4);
        m_stack.Push(value);
        AddJump(m_formula.Emit(ocCall, m_argCount));
        CloseCall();
        return true;
    }
    if (depth > 2 && IsClose(s.Peek(0)) && IsOpen(s.Peek(1)) && IsName(s.Peek(2))) {
        m_stack.Pop(3);
        m_stack.Push(&ValueToken());
        // The list ends on the function word itself: there is no argument to skip.
        AddJump(m_formula.CodeCount() - 1);
        m_formula.Emit(ocCall, 0);
        CloseCall();
        return true;
    }
    if (depth > 2 && IsClose(s.Peek(0)) && IsValue(s.Peek(1)) && IsOpen(s.Peek(2)) && !IsName(s.Peek(3))) {
        const TToken* value = &s.Peek(1);
        m_stack.Pop(3);
        m_stack.Push(value);
        m_formula.Emit(ocParentheses);
        return true;
    }
    if (current == topOpenParenthesis || depth < 2)
        return false;
    TssOpcode opcode = ocAdd;
    if (depth > 2 && IsValue(s.Peek(0)) && s.Peek(1).Kind == tkOperator && IsValue(s.Peek(2)) &&
        BinaryOpcode(s.Peek(1).Operator, opcode) && Precedence(s.Peek(1).Operator) >= Precedence(current)) {
        const TToken* left = &s.Peek(2);
        m_stack.Pop(3);
        m_stack.Push(left);
        m_formula.Emit(opcode);
        return true;
    }
    if (depth > 2 && IsValue(s.Peek(0)) && IsSign(s.Peek(1)) && s.Peek(2).Kind == tkOperator) {
        EmitUnary(s.Peek(1));
        return true;
    }
    if (depth == 2 && IsValue(s.Peek(0)) && IsSign(s.Peek(1))) {
        EmitUnary(s.Peek(1));
        return true;
    }
    return false;
}

void TssFormulaCompiler::HandleOperator(const TToken& token)
{
    const uint8_t current = token.Operator;
    while (ReduceOnce(current)) {
    }
    if (current == topPercent) {
        if (m_stack.Count() > 0)
            m_formula.Emit(ocPercent);
        return;
    }
    if (current == topListSeparator)
        AddJump(m_formula.CodeCount() - 1);
    m_stack.Push(&token);
}

void TssFormulaCompiler::KeepIfJumpLists()
{
    if (m_lists.empty())
        return;
    const TssFunction* ifFunction = GetFunctionRepository().Find(QStringLiteral("IF"), flEN);
    auto kept = std::make_unique<std::vector<TssJumpList>>();
    for (TssJumpList& list : m_lists) {
        if (!ifFunction || list.empty() || list.front() >= m_formula.CodeCount())
            continue;
        const TssCodeWord word = m_formula.Word(list.front());
        if (CodeOpcode(word) == ocFunction && CodeOperand(word) == ifFunction->Id()) {
            list.shrink_to_fit();
            kept->push_back(std::move(list));
        }
    }
    if (!kept->empty())
        m_formula.m_jumpLists = std::move(kept);
}

// ---- TssFormula::Compile ----

void TssFormula::Compile(const TTokenList* tokens, TssFnctLanguage language)
{
    ClearCode();
    m_compiled = false;
    m_flags = 0;
    m_limitError.clear();
    if (!tokens || !tokens->IsValid())
        return;
    try {
        TssFormulaCompiler compiler(*this, language);
        m_compiled = compiler.Run(*tokens);
    } catch (const EFormulaLimit& e) {
        m_limitError = e.Message();
        m_compiled = false;
    }
    if (!m_compiled) {
        ClearCode();
        m_flags = 0;
    }
}
