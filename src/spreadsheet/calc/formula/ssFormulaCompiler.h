#pragma once
// The operator-precedence compiler from a token list to a formula's word
// code. Code is emitted as soon as an operand is read, so operands come
// before their operators and a function's word before its arguments.

#include "spreadsheet/calc/formula/TokenStack.h"
#include "spreadsheet/calc/formula/ssFormula.h"

#include <QHash>
#include <QString>

#include <cstdint>

class TTokenList;

// The compiler's working containers. A thread keeps one from formula to
// formula so that compiling allocates nothing once they have grown.
struct TssCompilerWork {
    TTokenStack Stack;
    std::vector<int> CountStack;
    // Indexes into Lists of the calls being read.
    std::vector<int> JumpStack;
    // The first ListCount lists are the current formula's; the others keep
    // their capacity.
    std::vector<TssJumpList> Lists;
    size_t ListCount = 0;
    // The formula's code while it is emitted.
    std::vector<TssCodeWord> Code;
    // What tells references apart for the pool: the sheet name without
    // regard to case, the corners and the flags.
    struct TReferenceKey {
        QString FoldedSheet;
        uint32_t TopLeft = 0;
        uint32_t BottomRight = 0;
        uint32_t Flags = 0;
        bool operator==(const TReferenceKey&) const = default;
        friend size_t qHash(const TReferenceKey& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.FoldedSheet, key.TopLeft, key.BottomRight, key.Flags);
        }
    };
    // The sheet references of a formula that holds many, by their key: the
    // pool's own look-up compares a new reference with every entry, and a
    // call expanded over a multi-tab group holds thousands.
    QHash<TReferenceKey, int> References;

    void Clear();
};

class TssFormulaCompiler {
public:
    TssFormulaCompiler(TssFormula& formula, TssFnctLanguage language, TssCompilerWork& work);

    // True when the tokens reduce to one value; the formula's code and
    // pools are then filled (callers clear them otherwise).
    bool Run(const TTokenList& tokens);

private:
    bool HandleName(const TToken& token, const TToken* next);
    bool EmitCall(const QString& text, bool boolean);
    int SheetRefIndex(const TSheetDependency& ref);
    void HandleConstant(const TToken& token);
    void HandleReference(const TToken& token);
    void HandleOperator(const TToken& token);
    bool ReduceOnce(uint8_t current);
    void OpenCallIfStarted();
    void AddJump(int position);
    void CloseCall();
    void KeepIfJumpLists();
    void EmitUnary(const TToken& sign);
    int Emit(TssOpcode opcode, int operand = 0);

    TssFormula& m_formula;
    TssFnctLanguage m_language;
    TssCompilerWork& m_work;
    TTokenStack& m_stack;
    int m_argCount = 1;
};
