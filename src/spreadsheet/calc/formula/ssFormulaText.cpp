// Printing a formula's word code back to text, in any formula language.

#include "spreadsheet/calc/formula/ssFormula.h"

#include "common/base/FloatText.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

namespace {

// Module name handed to the asserts of this printer.
const char* const kModule = "Spreadsheet\\UssFormula";

// Doubles each quote inside the text before wrapping it, so that the literal's end stays
// recognisable: a"b prints as "a""b".
QString QuotedLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

// Literal texts share static data: a piece holding one allocates nothing.
QString BinaryText(TssOpcode opcode)
{
    // A null string means that the opcode is no binary operator known here. ocUnion is absent
    // because its sign is the list separator of the settings, which Step puts in itself.
    switch (opcode) {
    case ocAdd: return QStringLiteral("+");
    case ocSubtract: return QStringLiteral("-");
    case ocMultiply: return QStringLiteral("*");
    case ocDivide: return QStringLiteral("/");
    case ocPower: return QStringLiteral("^");
    case ocConcat: return QStringLiteral("&");
    case ocEqual: return QStringLiteral("=");
    case ocLess: return QStringLiteral("<");
    case ocGreater: return QStringLiteral(">");
    case ocNotEqual: return QStringLiteral("<>");
    case ocGreaterEqual: return QStringLiteral(">=");
    case ocLessEqual: return QStringLiteral("<=");
    case ocRange: return QStringLiteral(":");
    default: return QString();
    }
}

// Walks the code with a stack of texts; false when the code does not
// leave exactly one text (or a call finds too few arguments).
//
// A text on the stack is a chain of pieces linked in reading order, never a
// string: putting texts together links their chains, and the one result
// string is written at the end. Copying the operands into each operator's
// text would copy the inner text once per nesting level, which is quadratic
// in time and memory for deeply nested calls or parentheses.
class TFormulaPrinter {
public:
    // The formula, the settings and the renames are held by reference or pointer, so they must
    // outlive the printer.
    TFormulaPrinter(const TssFormula& formula, const TFormatSettings& settings, TssFnctLanguage language,
                    const TssSheetRenames* renames, const TssSheet* offsetSheet, int rowOffset, int colOffset)
        : m_formula(formula), m_settings(settings), m_language(language), m_renames(renames),
          m_offsetSheet(offsetSheet), m_rowOffset(rowOffset), m_colOffset(colOffset),
          m_listSeparator(settings.ListSeparator)
    {
        // Copied once, since ReferenceText passes a pointer to this name for every reference it
        // moves.
        if (offsetSheet)
            m_offsetSheetName = offsetSheet->Name();
    }

    // A call that found too few texts: the result is "=#SYNTAX!" even without equals.
    bool CallFailed = false;

    // Runs the words in order; operands come before their operator, so each operator finds its
    // texts already on the stack. `text` is written only on success.
    bool Run(const QString& prefix, QString& text)
    {
        // Most words give one piece; a call's "(", ")" and separators about one more each.
        m_pieces.reserve(size_t(m_formula.CodeCount()) * 2);
        const TssCodeWord* const code = m_formula.Code().data();
        for (int p = 0; p < m_formula.CodeCount(); ++p) {
            const TssOpcode opcode = CodeOpcode(code[p]);
            if (!Step(opcode, ReadOperand(code, p)))
                return false;
        }
        // Empty code leaves no text, and an operand that no operator took leaves more than one;
        // both count as failure.
        if (m_stack.size() != 1)
            return false;
        text = Join(prefix, m_stack.front());
        return true;
    }

private:
    // Next is an index into m_pieces, not a pointer, because the vector may move its elements as
    // it grows. -1 ends the chain.
    struct TPiece {
        QString Text;
        int Next = -1;
    };
    // A text of the stack: its first and last piece.
    struct TChain {
        // Knowing the last piece lets Append link a tail without walking the chain.
        int First;
        int Last;
    };

    bool Step(TssOpcode opcode, int operand);
    bool Call(int count);
    QString PoolString(int index) const;
    QString FunctionText(int id) const;
    QString ReferenceText(int index) const;

    int NewPiece(QString text)
    {
        m_pieces.push_back(TPiece{std::move(text)});
        return int(m_pieces.size()) - 1;
    }
    void Push(QString text)
    {
        const int piece = NewPiece(std::move(text));
        m_stack.push_back(TChain{piece, piece});
    }
    // Only First changes; Last stays right even when the chain had a single piece.
    void Prepend(TChain& chain, QString text)
    {
        const int piece = NewPiece(std::move(text));
        m_pieces[size_t(piece)].Next = chain.First;
        chain.First = piece;
    }
    // Links the tail's pieces instead of copying them, so the tail must not go on as a text of its
    // own. Call and Step both take it off the stack.
    void Append(TChain& chain, const TChain& tail)
    {
        m_pieces[size_t(chain.Last)].Next = tail.First;
        chain.Last = tail.Last;
    }
    void Append(TChain& chain, QString text)
    {
        const int piece = NewPiece(std::move(text));
        Append(chain, TChain{piece, piece});
    }
    // The stack must not be empty; Step checks its size first.
    TChain Pop()
    {
        const TChain chain = m_stack.back();
        m_stack.pop_back();
        return chain;
    }
    QString Join(const QString& prefix, const TChain& chain) const;

    const TssFormula& m_formula;
    const TFormatSettings& m_settings;
    TssFnctLanguage m_language;
    const TssSheetRenames* m_renames;
    const TssSheet* m_offsetSheet;
    QString m_offsetSheetName;
    int m_rowOffset;
    int m_colOffset;
    const QString m_listSeparator;
    std::vector<TPiece> m_pieces;
    std::vector<TChain> m_stack;
};

// Walks the chain twice: once to add up the lengths, so the string is allocated a single time, and
// once to copy. The order in m_pieces is that of creation, so reading order comes from the links
// alone.
QString TFormulaPrinter::Join(const QString& prefix, const TChain& chain) const
{
    qsizetype length = prefix.size();
    for (int piece = chain.First; piece >= 0; piece = m_pieces[size_t(piece)].Next)
        length += m_pieces[size_t(piece)].Text.size();
    QString text;
    text.reserve(length);
    text += prefix;
    for (int piece = chain.First; piece >= 0; piece = m_pieces[size_t(piece)].Next)
        text += m_pieces[size_t(piece)].Text;
    return text;
}

// Serves string literals, defined names and the names of unknown functions alike; quoting is left
// to the caller.
QString TFormulaPrinter::PoolString(int index) const
{
    HX_ASSERT(index < int(m_formula.Strings().size()), kModule, __LINE__);
    return m_formula.Strings()[size_t(index)];
}

QString TFormulaPrinter::FunctionText(int id) const
{
    const TssFunction* function = GetFunctionRepository().GetById(id);
    // An id the repository does not know prints as a name error in the place of the function, and
    // the rest of the formula still prints.
    if (!function)
        return GetErrorName(errName, m_language);
    // The prefix appears only while the workbook is exporting; at other times the plain name is
    // printed.
    if (function->IsPrefixed() && m_formula.Workbook()->IsExporting())
        return QStringLiteral("_xlfn.") + function->GetName(m_language);
    return function->GetName(m_language);
}

// The order matters: move first, then test validity, then rename. A reference that the move has
// made invalid therefore prints as the reference error, and renames are looked up by the sheet
// name the moved reference carries.
QString TFormulaPrinter::ReferenceText(int index) const
{
    HX_ASSERT(index < m_formula.SheetRefCount(), kModule, __LINE__);
    TSheetDependency ref = m_formula.SheetRef(index);
    if (m_rowOffset != 0 || m_colOffset != 0)
        ref = OffsetSheetDependency(ref, m_offsetSheet ? &m_offsetSheetName : nullptr, m_colOffset, m_rowOffset);
    if (!ref.IsValid())
        return GetErrorName(errRef, m_language);
    QString sheetName = ref.SheetName;
    QString renamed;
    // References without a sheet name skip the lookup and stay unqualified.
    if (m_renames && !sheetName.isEmpty() && m_renames->TryGetValue(sheetName, renamed))
        sheetName = renamed;
    if (ref.IsCellReference())
        return SheetPointRefToStr(sheetName, ref.Range.TopLeft, ref.Flags.Col1, ref.Flags.Row1);
    return SheetRangeRefToStr(sheetName, ref.Range, ref.Flags);
}

// Expects the function's text below its `count` arguments. With "SUM", "1", "2" on the stack and
// count 2, firstArgument is 1, the entry at 0 grows into SUM(1,2) (with a comma as separator), and
// the stack shrinks to that entry. A count of 0 gives just "()" after the name.
bool TFormulaPrinter::Call(int count)
{
    if (int(m_stack.size()) < count + 1) {
        CallFailed = true;
        return false;
    }
    const size_t firstArgument = m_stack.size() - size_t(count);
    // This reference stays valid through the loop because Append adds to m_pieces and never to
    // m_stack.
    TChain& call = m_stack[firstArgument - 1];
    Append(call, QStringLiteral("("));
    for (size_t i = firstArgument; i < m_stack.size(); ++i) {
        if (i > firstArgument)
            Append(call, m_listSeparator);
        Append(call, m_stack[i]);
    }
    Append(call, QStringLiteral(")"));
    // The arguments' pieces now belong to the call's chain; only their stack entries go.
    m_stack.resize(firstArgument);
    return true;
}

// Handles words by how many texts they need: operands none, then unary operators one, then binary
// operators two, with the stack checked before each group. For 1+2*3 the words 1, 2, 3 push three
// texts, the multiplication joins the top two into 2*3, and the addition joins 1 with that.
bool TFormulaPrinter::Step(TssOpcode opcode, int operand)
{
    switch (opcode) {
    case ocString: Push(QuotedLiteral(PoolString(operand))); return true;
    // The character itself is the operand, so no pool entry is read. A lone quote prints as four
    // quotes.
    case ocChar: Push(QuotedLiteral(QString(QChar(char16_t(operand))))); return true;
    case ocEmptyString: Push(QStringLiteral("\"\"")); return true;
    case ocNumber:
        HX_ASSERT(operand < int(m_formula.Numbers().size()), kModule, __LINE__);
        Push(FloatToStrGeneral(m_formula.Numbers()[size_t(operand)], m_settings.DecimalSeparator));
        return true;
    case ocSmallInt: Push(QString::number(operand)); return true;
    case ocBoolean: Push(GetBooleanName(operand != 0, m_language)); return true;
    case ocError: Push(GetErrorName(operand, m_language)); return true;
    // An empty text still takes a stack entry, so the call keeps its argument count and both
    // separators: IF(A1,,2).
    case ocMissingArg: Push(QString()); return true;
    case ocFunction: Push(FunctionText(operand)); return true;
    // Printed as stored in the pool, whatever the language.
    case ocUnknownFunction:
    case ocName: Push(PoolString(operand)); return true;
    case ocCellRef:
    case ocRangeRef: Push(ReferenceText(operand)); return true;
    case ocCall: return Call(operand);
    default: break;
    }
    if (m_stack.empty())
        return false;
    switch (opcode) {
    case ocNegate: Prepend(m_stack.back(), QStringLiteral("-")); return true;
    case ocUnaryPlus: Prepend(m_stack.back(), QStringLiteral("+")); return true;
    case ocPercent: Append(m_stack.back(), QStringLiteral("%")); return true;
    // Parentheses have a word of their own, so the printer needs no precedence rules: (1+2)*3
    // keeps its brackets because the code holds this word after the addition.
    case ocParentheses:
        Prepend(m_stack.back(), QStringLiteral("("));
        Append(m_stack.back(), QStringLiteral(")"));
        return true;
    default: break;
    }
    if (m_stack.size() < 2)
        return false;
    // The right operand was pushed last and so comes off first; the left one stays on the stack
    // and grows into the result. For 5-3, "3" is popped and "5" becomes 5-3.
    const TChain right = Pop();
    const QString text = opcode == ocUnion ? m_listSeparator : BinaryText(opcode);
    HX_ASSERT(!text.isNull(), kModule, __LINE__);
    Append(m_stack.back(), text);
    Append(m_stack.back(), right);
    return true;
}

} // namespace

// The equals sign goes to the printer as a prefix, so the finished text is not copied again to add
// it. A formula that is not compiled, or whose code does not print, gives the syntax error name
// instead.
QString TssFormula::ToText(const TFormatSettings& settings, TssFnctLanguage language, const TssSheetRenames* renames,
                           const TssSheet* offsetSheet, int rowOffset, int colOffset, bool withEquals) const
{
    const QString syntax = GetErrorName(errSyntax, language);
    const QString equals = withEquals ? QStringLiteral("=") : QString();
    if (!m_compiled)
        return equals + syntax;
    TFormulaPrinter printer(*this, settings, language, renames, offsetSheet, rowOffset, colOffset);
    QString text;
    if (!printer.Run(equals, text))
        return (printer.CallFailed ? QStringLiteral("=") : equals) + syntax;
    return text;
}
