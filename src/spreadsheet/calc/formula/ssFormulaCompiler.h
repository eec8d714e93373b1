#pragma once
// The operator-precedence compiler from a token list to a formula's word
// code. Code is emitted as soon as an operand is read, so operands come
// before their operators and a function's word before its arguments.

#include "spreadsheet/calc/formula/TokenStack.h"
#include "spreadsheet/calc/formula/ssFormula.h"

class TTokenList;

class TssFormulaCompiler {
public:
    TssFormulaCompiler(TssFormula& formula, TssFnctLanguage language);

    // True when the tokens reduce to one value; the formula's code and
    // pools are then filled (callers clear them otherwise).
    bool Run(const TTokenList& tokens);

private:
    bool HandleName(const TToken& token, const TToken* next);
    bool EmitCall(const QString& text, bool boolean);
    void HandleConstant(const TToken& token);
    void HandleReference(const TToken& token);
    void HandleOperator(const TToken& token);
    bool ReduceOnce(uint8_t current);
    void OpenCallIfStarted();
    void AddJump(int position);
    void CloseCall();
    void KeepIfJumpLists();
    void EmitUnary(const TToken& sign);

    TssFormula& m_formula;
    TssFnctLanguage m_language;
    TTokenStack m_stack;
    int m_argCount = 1;
    std::vector<int> m_countStack;
    // Indexes into m_lists of the calls being read.
    std::vector<int> m_jumpStack;
    std::vector<TssJumpList> m_lists;
};
