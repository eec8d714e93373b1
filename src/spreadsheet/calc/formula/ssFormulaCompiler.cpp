/*
 * Compiles a token list into word code in one pass from left to right. Operands emit their word
 * when read. Operators wait on a stack of token pointers until the next token shows, by precedence
 * or by a closing parenthesis, that their operands are complete. Calls nest through saved argument
 * counts and lists of code positions, of which only those of IF survive. TssFormula::Compile
 * drives it: it resets the formula, lends the thread's work containers to a compiler, runs it, and
 * clears the partial result on failure.
 */
#include "spreadsheet/calc/formula/ssFormulaCompiler.h"

#include "common/containers/ThreadSpares.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <span>

namespace {

// Its code has no entry in Precedence, so it ranks at -1, below the binary operators, and forces
// the pending ones to reduce.
const TToken kEndToken = TToken::MakeOperator(topNone);
// Stands for the value of a call without arguments.
const TToken kValueToken = TToken::MakeInteger(0);

// Returned by reference because Run recognises the end by this object's address, not by its
// contents.
const TToken& EndToken()
{
    return kEndToken;
}

const TToken& ValueToken()
{
    return kValueToken;
}

// Names count as values too, so the call patterns have to test IsName separately.
bool IsValue(const TToken& t) { return t.Kind != tkOperator && t.Kind != tkInvalid; }
bool IsOp(const TToken& t, uint8_t code) { return t.Kind == tkOperator && t.Operator == code; }
bool IsOpen(const TToken& t) { return IsOp(t, topOpenParenthesis); }
bool IsClose(const TToken& t) { return IsOp(t, topCloseParenthesis); }
bool IsSeparator(const TToken& t) { return IsOp(t, topListSeparator); }
bool IsName(const TToken& t) { return t.Kind == tkName; }
bool IsSign(const TToken& t) { return IsOp(t, topPlus) || IsOp(t, topMinus); }

// An operator on the stack reduces when its rank is at least that of the incoming one, so equal
// ranks group to the left: 2^3^2 is (2^3)^2. In 1+2*3 the plus (3) waits for the multiply (5),
// giving the code 1 2 3 multiply add.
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
    // Reached for a comma that does not separate arguments, as in (A1,B2); ReduceOnce tries the
    // argument patterns first.
    case topListSeparator: opcode = ocUnion; return true;
    case topRange: opcode = ocRange; return true;
    default: return false;
    }
}

const QString kXlfnPrefix = QStringLiteral("_xlfn.");

// A copy of a token's text for a pool: the token's storage is reused by the
// next text, so the pool gets a string of its own, of the text's size.
QString PoolCopy(const QString& text)
{
    if (text.isEmpty())
        return QString();
    // Plain assignment of a QString would share the token's buffer; building from pointer and
    // length copies the characters.
    return QString(text.constData(), text.size());
}

// TryParseBooleanName without building an upper-case copy of every name.
bool ParseBooleanName(const QString& text, TssFnctLanguage language, bool& value)
{
    // The language indexes the name tables below, so one out of range must stop here.
    if (int(language) >= FnctLanguageCount)
        return false;
    const auto isName = [&text](const QString& upper) {
        if (upper.size() != text.size())
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            // ASCII letters are folded by arithmetic; other characters take Qt's slower look-up.
            const QChar up = c >= u'a' && c <= u'z' ? QChar(char16_t(c - u'a' + u'A')) : text.at(i).toUpper();
            if (up != upper.at(i))
                return false;
        }
        return true;
    };
    if (isName(GetTrueNames()[language])) {
        value = true;
        return true;
    }
    if (isName(GetFalseNames()[language])) {
        value = false;
        return true;
    }
    return false;
}

} // namespace

void TssCompilerWork::Clear()
{
    Stack.Clear();
    CountStack.clear();
    JumpStack.clear();
    // Inner lists are emptied, not destroyed, to keep their capacity. Lists from ListCount on are
    // already empty, so this must run before ListCount is reset.
    for (size_t i = 0; i < ListCount; ++i)
        Lists[i].clear();
    ListCount = 0;
    Code.clear();
    References.clear();
}

// The compiler works directly on the caller's containers, so the work object must outlive it and
// serve one compilation at a time.
TssFormulaCompiler::TssFormulaCompiler(TssFormula& formula, TssFnctLanguage language, TssCompilerWork& work)
    : m_formula(formula), m_language(language), m_work(work), m_stack(work.Stack)
{
}

bool TssFormulaCompiler::Run(const TTokenList& tokens)
{
    const std::span<const TToken> items = tokens.Tokens();
    // One extra turn feeds the end token. It is needed because a closing parenthesis is only
    // pushed when read, and its call or group reduces on the token that follows.
    for (size_t i = 0; i <= items.size(); ++i) {
        const TToken& token = i < items.size() ? items[i] : EndToken();
        if (token.Kind == tkSpace)
            continue;
        if (token.Kind == tkInvalid)
            return false;
        // A call is opened on the first token after its "(", before that token emits anything, so
        // the last word of the code is still the function's.
        if (IsOpen(m_stack.Peek(0)))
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
    // Success leaves exactly one value and the end token. "1 2" would leave three items and an
    // empty list one; both fail.
    if (m_stack.Count() != 2 || !IsValue(m_stack.Peek(1)) || &m_stack.Peek(0) != &EndToken())
        return false;
    KeepIfJumpLists();
    return true;
}

// The formula's Emit inline for the words that fit; the formula's own raises
// the limit errors for the others.
int TssFormulaCompiler::Emit(TssOpcode opcode, int operand)
{
    // While Run works, this is the grown buffer that Compile swapped in.
    std::vector<TssCodeWord>& code = m_formula.m_body->Code;
    if (code.size() < size_t(ssMaxCodeWords) && operand >= 0 && operand < ssExtendedOperand &&
        uint8_t(opcode) <= ocUnion) {
        code.push_back(TssCodeWord((unsigned(opcode) << ssOpcodeShift) | unsigned(operand)));
        return int(code.size()) - 1;
    }
    return m_formula.Emit(opcode, operand);
}

void TssFormulaCompiler::OpenCallIfStarted()
{
    if (m_stack.Count() < 2 || !IsOpen(m_stack.Peek(0)) || !IsName(m_stack.Peek(1)))
        return;
    // The outer call's count is set aside until CloseCall. Counting starts at 1 because each
    // further argument adds one when it is reduced.
    m_work.CountStack.push_back(m_argCount);
    m_argCount = 1;
    std::vector<TssJumpList>& lists = m_work.Lists;
    // Lists are reused by index; one is added only when this formula opens more calls than any
    // list is held for.
    if (m_work.ListCount == lists.size())
        lists.emplace_back();
    lists[m_work.ListCount].push_back(uint16_t(m_formula.CodeCount() - 1));
    // An index, not a pointer, is kept because emplace_back may move the lists.
    m_work.JumpStack.push_back(int(m_work.ListCount++));
}

void TssFormulaCompiler::AddJump(int position)
{
    // A comma outside any call has no list to go to and is ignored here.
    if (!m_work.JumpStack.empty())
        m_work.Lists[size_t(m_work.JumpStack.back())].push_back(uint16_t(position));
}

void TssFormulaCompiler::CloseCall()
{
    // Only the nesting entry goes; the list itself stays in Lists for KeepIfJumpLists. Callers add
    // the last jump first, since AddJump writes to the innermost open call.
    if (!m_work.JumpStack.empty())
        m_work.JumpStack.pop_back();
    if (!m_work.CountStack.empty()) {
        m_argCount = m_work.CountStack.back();
        m_work.CountStack.pop_back();
    }
}

void TssFormulaCompiler::HandleConstant(const TToken& token)
{
    m_stack.Push(&token);
    if (token.Kind == tkInteger) {
        // Integers that fit the operand travel in the word itself; negative or larger ones go to
        // the number pool.
        if (token.IntValue >= 0 && token.IntValue <= ssMaxOperand)
            Emit(ocSmallInt, token.IntValue);
        else
            Emit(ocNumber, m_formula.AddNumber(double(token.IntValue)));
        return;
    }
    if (token.Kind == tkNumber) {
        Emit(ocNumber, m_formula.AddNumber(token.NumberValue));
        return;
    }
    // The text holds the quotes: no copy for the short literals.
    const qsizetype length = token.Text.size() - 2;
    // With both quotes taken off, "" has length 0 and needs no operand, "a" has length 1 and
    // carries its character code, and longer text or a character from 256 up goes to the pool.
    if (length <= 0)
        Emit(ocEmptyString);
    else if (length == 1 && token.Text[1].unicode() < 256)
        Emit(ocChar, token.Text[1].unicode());
    else
        Emit(ocString, m_formula.AddString(token.GetUnquotedText()));
}

void TssFormulaCompiler::HandleReference(const TToken& token)
{
    m_stack.Push(&token);
    TSheetDependency ref;
    if (token.Kind == tkCell) {
        ref.InitCell(PoolCopy(token.Text), token.Point, token.ColAbsolute != 0, token.RowAbsolute != 0);
        Emit(ocCellRef, SheetRefIndex(ref));
        return;
    }
    ref.InitRange(PoolCopy(token.Text), token.Range, token.Flags);
    Emit(ocRangeRef, SheetRefIndex(ref));
}

namespace {

// Equal for references the pool takes as one (the sheet names compared
// without regard to case). Two names equal only to the collator get two
// entries: the same reference twice, which the evaluation reads alike.
TssCompilerWork::TReferenceKey ReferenceKey(const TSheetDependency& ref)
{
    return {ref.SheetName.isEmpty() ? QString() : ref.SheetName.toCaseFolded(), ref.Range.TopLeft.Value,
            ref.Range.BottomRight.Value, ref.Flags.ToWord()};
}

} // namespace

int TssFormulaCompiler::SheetRefIndex(const TSheetDependency& ref)
{
    // Below this the pool's own look-up costs less than the keys.
    constexpr size_t kIndexedFrom = 64;
    std::vector<TSheetDependency>& pool = m_formula.m_body->SheetRefs;
    // Invalid references never enter the index, so they always take the pool's own path.
    if (pool.size() < kIndexedFrom || !ref.IsValid())
        return m_formula.AddSheetRef(ref);
    QHash<TssCompilerWork::TReferenceKey, int>& index = m_work.References;
    // Built once, when the pool first reaches the threshold, and then kept in step by the insert
    // below. Walking from the back lets the lowest position win when two entries share a key, as
    // insert overwrites.
    if (index.isEmpty())
        for (size_t i = pool.size(); i-- > 0;)
            if (pool[i].IsValid())
                index.insert(ReferenceKey(pool[i]), int(i));
    const TssCompilerWork::TReferenceKey key = ReferenceKey(ref);
    if (const auto found = index.constFind(key); found != index.constEnd())
        return found.value();
    if (int(pool.size()) >= ssMaxReferencePoolSize)
        return m_formula.AddSheetRef(ref);
    pool.push_back(ref);
    index.insert(key, int(pool.size()) - 1);
    return int(pool.size()) - 1;
}

bool TssFormulaCompiler::EmitCall(const QString& text, bool boolean)
{
    QString name = text;
    // Only "_" folds to "_": the first character spares the case-insensitive compare.
    if (!boolean && name.startsWith(u'_') && name.startsWith(kXlfnPrefix, Qt::CaseInsensitive))
        name = name.mid(kXlfnPrefix.size());
    // The look-up uses the name without its prefix, while an unknown function below keeps the text
    // as written.
    const TssFunction* function = GetFunctionRepository().Find(name, m_language);
    if (!function) {
        // A boolean name before "(" is a call only if a function has that name; otherwise the
        // whole compilation fails.
        if (boolean)
            return false;
        Emit(ocUnknownFunction, m_formula.AddString(PoolCopy(text)));
        return true;
    }
    Emit(ocFunction, function->Id());
    // Flags are added to those already set, so one volatile call anywhere marks the whole formula.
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
    // A text such as #N/A must be a known error name or the formula fails; a lone "#" goes on as
    // an ordinary name.
    if (text.size() >= 2 && text.startsWith(u'#')) {
        int code = 0;
        if (!TryParseErrorName(text, m_language, code))
            return false;
        Emit(ocError, code);
        return true;
    }
    bool boolean = false;
    if (ParseBooleanName(text, m_language, boolean)) {
        if (callFollows)
            return EmitCall(text, true);
        Emit(ocBoolean, boolean ? 1 : 0);
        return true;
    }
    if (callFollows)
        return EmitCall(text, false);
    Emit(ocName, m_formula.AddString(PoolCopy(text)));
    // Without an origin sheet the name is not looked up, so neither flag below is set.
    if (!m_formula.OriginSheet())
        return true;
    const TssDefinedName* name = m_formula.Workbook()->FindDefinedName(text, m_formula.OriginSheet());
    // ffNameReference makes GetPrecedents and RenameSheet look at the names in the code. A name
    // holding a formula makes this one volatile instead. Both reflect the definition at the time
    // of compiling.
    if (name && name->IsReference())
        m_formula.SetFlags(m_formula.Flags() | ffNameReference);
    else if (name && name->IsFormula())
        m_formula.SetFlags(m_formula.Flags() | ffVolatile);
    return true;
}

void TssFormulaCompiler::EmitUnary(const TToken& sign)
{
    // The pointer is taken before the pop. The operand's token then stands for the signed result,
    // whose code is already emitted, so the sign's word follows it.
    const TToken* value = &m_stack.Peek(0);
    m_stack.Pop(2);
    m_stack.Push(value);
    Emit(IsOp(sign, topPlus) ? ocUnaryPlus : ocNegate);
}

// One reduction of the stack before `current` is handled; false when none applies.
bool TssFormulaCompiler::ReduceOnce(uint8_t current)
{
    const TTokenStack& s = m_stack;
    const int depth = s.Count();
    // The patterns look at the five top items at most.
    static_assert(TTokenStack::kGuards >= 5);
    // These refer to the tokens, not to the stack's slots, so they stay valid after a pop. On a
    // shallow stack the lower ones read guard slots, and the depth tests below keep those from
    // matching as real items.
    const TToken* const* top = s.Top();
    const TToken& t0 = *top[0];
    const TToken& t1 = *top[-1];
    const TToken& t2 = *top[-2];
    const TToken& t3 = *top[-3];
    const TToken& t4 = *top[-4];
    const bool closing = current == topCloseParenthesis || current == topListSeparator;
    // For f(a,b the second argument is folded into the first, leaving f(a on the stack. Nothing is
    // emitted, since b's code is already in place; only the count grows.
    if (closing && depth > 4 && IsValue(t0) && IsSeparator(t1) && IsValue(t2) && IsOpen(t3) && IsName(t4)) {
        m_stack.Pop(2);
        ++m_argCount;
        return true;
    }
    // A comma followed directly by a comma or ")" leaves an argument out. In f(1,,2) the second
    // comma emits a missing argument and makes the count 2, and the closing parenthesis makes it
    // 3.
    if (closing && depth > 3 && IsSeparator(t0) && IsValue(t1) && IsOpen(t2) && IsName(t3)) {
        m_stack.Pop(1);
        Emit(ocMissingArg);
        ++m_argCount;
        return true;
    }
    // By now the arguments are folded into one value, which stays on the stack as the call's
    // result. The position of the call word ends the jump list: IF(A1,1,2) gives the words IF, A1,
    // 1, 2, call and the list 0, 1, 2, 4.
    if (depth > 3 && IsClose(t0) && IsValue(t1) && IsOpen(t2) && IsName(t3)) {
        const TToken* value = &t1;
        m_stack.Pop(4);
        m_stack.Push(value);
        AddJump(Emit(ocCall, m_argCount));
        CloseCall();
        return true;
    }
    if (depth > 2 && IsClose(t0) && IsOpen(t1) && IsName(t2)) {
        m_stack.Pop(3);
        m_stack.Push(&ValueToken());
        // The list ends on the function word itself: there is no argument to skip.
        AddJump(m_formula.CodeCount() - 1);
        Emit(ocCall, 0);
        CloseCall();
        return true;
    }
    // A name before the "(" would make it a call, hence the test on t3. The parentheses get a word
    // of their own after their content.
    if (depth > 2 && IsClose(t0) && IsValue(t1) && IsOpen(t2) && !IsName(t3)) {
        const TToken* value = &t1;
        m_stack.Pop(3);
        m_stack.Push(value);
        Emit(ocParentheses);
        return true;
    }
    // An opening parenthesis completes nothing to its left, though a call or group just closed has
    // been reduced above.
    if (current == topOpenParenthesis || depth < 2)
        return false;
    TssOpcode opcode = ocAdd;
    // The left operand must be a value, which tells a binary minus from a sign.
    if (depth > 2 && IsValue(t0) && t1.Kind == tkOperator && IsValue(t2) && BinaryOpcode(t1.Operator, opcode) &&
        Precedence(t1.Operator) >= Precedence(current)) {
        const TToken* left = &t2;
        m_stack.Pop(3);
        m_stack.Push(left);
        Emit(opcode);
        return true;
    }
    // A sign after another operator, as in 2*-3. The incoming operator's rank is not asked, so a
    // sign binds tighter than a power: -2^2 compiles as (-2)^2.
    if (depth > 2 && IsValue(t0) && IsSign(t1) && t2.Kind == tkOperator) {
        EmitUnary(t1);
        return true;
    }
    // The same at the formula's start, where nothing lies below the sign. In --5 the inner sign
    // matches the case above and the outer one this.
    if (depth == 2 && IsValue(t0) && IsSign(t1)) {
        EmitUnary(t1);
        return true;
    }
    return false;
}

void TssFormulaCompiler::HandleOperator(const TToken& token)
{
    const uint8_t current = token.Operator;
    while (ReduceOnce(current)) {
    }
    // Percent follows its operand, so its word is emitted at once and it never goes on the stack.
    // In 2^50% the power (7) ranks below percent (8) and waits, so only 50 is affected.
    if (current == topPercent) {
        if (m_stack.Count() > 0)
            Emit(ocPercent);
        return;
    }
    // The reductions above have finished the argument, so the last word emitted is its end. Taken
    // before them, the position would miss pending operators.
    if (current == topListSeparator)
        AddJump(m_formula.CodeCount() - 1);
    m_stack.Push(&token);
}

void TssFormulaCompiler::KeepIfJumpLists()
{
    if (m_work.ListCount == 0)
        return;
    // Looked up by its English name whatever the formula's language, because only the id is
    // compared.
    const TssFunction* ifFunction = GetFunctionRepository().Find(QStringLiteral("IF"), flEN);
    std::unique_ptr<std::vector<TssJumpList>> kept;
    for (size_t i = 0; i < m_work.ListCount; ++i) {
        const TssJumpList& list = m_work.Lists[i];
        if (!ifFunction || list.empty() || list.front() >= m_formula.CodeCount())
            continue;
        // Each list starts with the position of its function word, which tells whose call it is.
        const TssCodeWord word = m_formula.Word(list.front());
        if (CodeOpcode(word) != ocFunction || CodeOperand(word) != ifFunction->Id())
            continue;
        if (!kept)
            kept = std::make_unique<std::vector<TssJumpList>>();
        // Copied, not moved, so the working list keeps its capacity. The lists stay in the order
        // the calls opened, an outer IF before one inside it.
        kept->emplace_back(list.begin(), list.end());
    }
    if (kept)
        m_formula.m_body->JumpLists = std::move(kept);
}

// ---- TssFormula::Compile ----

void TssFormula::Compile(const TTokenList* tokens, TssFnctLanguage language)
{
    ClearCode();
    // The state is reset before the early return, so null or invalid tokens leave an uncompiled
    // formula without flags.
    m_compiled = false;
    m_flags = 0;
    if (m_extras)
        m_extras->LimitError.clear();
    if (!tokens || !tokens->IsValid())
        return;
    // The thread's working containers keep their capacity for the next
    // compilation (one within another works in containers of its own).
    const TThreadSpares<TssCompilerWork>::TLoan work;
    // The code is emitted into the work's grown buffer and copied once into
    // the formula, at its size.
    struct TUse {
        TssCompilerWork& work;
        std::vector<TssCodeWord>& code;
        TUse(TssCompilerWork& w, std::vector<TssCodeWord>& c) : work(w), code(c)
        {
            work.Clear();
            code.swap(work.Code);
        }
        ~TUse()
        {
            // The grown buffer goes back to the work first, then its words are copied into the
            // formula's own vector. Clearing comes last because it empties that buffer. As a
            // destructor this also runs when a limit error is thrown, before the handler.
            code.swap(work.Code);
            code.assign(work.Code.begin(), work.Code.end());
            work.Clear();
        }
    };
    // Each reference token adds at most one pool entry: one allocation at
    // the size needed instead of a reallocation per reference (formulas
    // are compiled by the hundred thousand when a workbook is read).
    size_t references = 0;
    for (const TToken& token : tokens->Tokens())
        references += token.Kind == tkCell || token.Kind == tkRange;
    m_body->SheetRefs.reserve(std::min(references, size_t(ssMaxReferencePoolSize)));
    try {
        // Must be in place before the compiler runs, and ends with the try block, so the code is
        // back in the formula before m_compiled is tested.
        const TUse use(*work, m_body->Code);
        TssFormulaCompiler compiler(*this, language, *work);
        m_compiled = compiler.Run(*tokens);
    } catch (const EFormulaLimit& e) {
        Extras().LimitError = e.Message();
        m_compiled = false;
    }
    // A failed run may stop halfway, with words, pool entries and flags already set; they are
    // dropped together.
    if (!m_compiled) {
        ClearCode();
        m_flags = 0;
    }
}
