#pragma once
// Every formula of the spreadsheet (a cell's, a defined name's, a rule's...)
// is one compiled postfix program of 16-bit words with three constant pools:
// numbers, strings and sheet references. Operands come before their
// operators, and a call's function word comes before its arguments and its
// closing ocCall word. The text of a formula exists only on demand (ToText).
// The program and its pools are one body that copies of the formula moved
// down or across share (a pattern's thousands of lines repeat one row of
// formulas): each copy keeps only how far its relative references moved from
// the body's, and takes a body of its own before anything rewrites it.

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/references/Reference.h"
#include "spreadsheet/model/references/SheetDependency.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class TssWorkbook;
class TssSheet;
class TssCell;
class TssValue;
class TTokenList;
// The questionnaire's multi-tab group a formula belongs to; never owned here.
class TssMultiTabGroup;

// The top 5 bits of a code word; the operand (low 11 bits) is in brackets.
enum TssOpcode : uint8_t {
    ocString = 0,           // [string-pool index]
    ocNumber = 1,           // [number-pool index]
    ocEmptyString = 2,
    ocChar = 3,             // [character code, below 256]
    ocBoolean = 4,          // [1 or 0]
    ocSmallInt = 5,         // [the value, 0..2047]
    ocError = 6,            // [error code]
    ocMissingArg = 7,
    ocFunction = 8,         // [function id]: start of a call
    ocCellRef = 9,          // [sheet-reference-pool index]
    ocRangeRef = 10,        // [sheet-reference-pool index]
    ocCall = 11,            // [argument count]: end of a call
    ocAdd = 12,
    ocSubtract = 13,
    ocNegate = 14,
    ocMultiply = 15,
    ocDivide = 16,
    ocPower = 17,
    ocConcat = 18,
    ocEqual = 19,
    ocLess = 20,
    ocGreater = 21,
    ocNotEqual = 22,
    ocGreaterEqual = 23,
    ocLessEqual = 24,
    ocParentheses = 25,     // kept so that printing puts the parentheses back
    ocPercent = 26,
    ocUnaryPlus = 27,
    ocUnknownFunction = 28, // [string-pool index of the name as written]
    ocRange = 29,           // ":" between two operands
    ocName = 30,            // [string-pool index of the defined name as written]
    ocUnion = 31,           // list separator between two operands outside a call
};

using TssCodeWord = uint16_t;

constexpr int ssOpcodeShift = 11;
constexpr int ssMaxOperand = 2047;
constexpr int ssMaxCodeWords = 32767;
// Pool indexes are operands, so each pool holds at most 2048 entries.
constexpr int ssMaxPoolSize = ssMaxOperand + 1;

// A multi-sheet call expanded over the sheets of a large multi-tab group
// names a cell on each of up to 4,096 sheets: more references, and more
// arguments, than 11 bits count. A reference or a call word whose operand
// is ssExtendedOperand takes its operand from the word that follows. Those
// operands stay below ssMaxExtendedOperand + 1, so that the following word
// never reads as a word of a name, a function or a call to the scans that
// look for those.
constexpr int ssExtendedOperand = ssMaxOperand;
constexpr int ssMaxExtendedOperand = (int(8) << ssOpcodeShift) - 1;
constexpr int ssMaxReferencePoolSize = ssMaxExtendedOperand + 1;

inline TssOpcode CodeOpcode(TssCodeWord word) { return TssOpcode(word >> ssOpcodeShift); }
inline int CodeOperand(TssCodeWord word) { return int(word & ssMaxOperand); }
inline bool MayExtendOperand(TssOpcode opcode) { return opcode == ocCellRef || opcode == ocRangeRef || opcode == ocCall; }
// The operand of the word at `p`; for an extended one `p` moves onto the
// word that holds it.
inline int ReadOperand(const TssCodeWord* code, int& p)
{
    const int operand = CodeOperand(code[p]);
    if (operand == ssExtendedOperand && MayExtendOperand(CodeOpcode(code[p])))
        return int(code[++p]);
    return operand;
}
// Raises EAssertionFailed when the operand does not fit in 11 bits.
TssCodeWord MakeCodeWord(TssOpcode opcode, int operand = 0);

// Formula flags.
enum TssFormulaFlag : uint8_t {
    ffVolatile = 0x01,
    ffSubtotal = 0x02,
    ffOwnFunctions = 0x04,
    ffAliasFunctions = 0x08,
    ffNameReference = 0x10,
};

// Calculation states (the evaluator's re-entry guard).
constexpr uint8_t ssCalcUpToDate = 0;
constexpr uint8_t ssCalcEvaluating = 1;
constexpr uint8_t ssCalcPending = 2;

// A formula beyond the word or pool limits. Compile catches it and leaves
// the formula not compiled (LimitError() tells why); the emitting calls raise it.
class EFormulaLimit : public Exception {
public:
    using Exception::Exception;
};

// Code positions of one IF call: the ocFunction word, the last word of each
// argument but the last one, and the ocCall word.
using TssJumpList = std::vector<uint16_t>;

// The compiled program of a formula and its pools; the references as they
// stand for a formula that has not moved from the body.
struct TssFormulaBody {
    std::vector<TssCodeWord> Code;
    std::vector<double> Numbers;
    std::vector<QString> Strings;
    std::vector<TSheetDependency> SheetRefs;
    std::unique_ptr<std::vector<TssJumpList>> JumpLists;
    // The formulas that hold the body (TssFormulaBodyPtr counts them).
    std::atomic<int32_t> Owners{0};

    TssFormulaBody() = default;
    // The program and pools; the copy has no owner yet.
    TssFormulaBody(const TssFormulaBody& other);
    TssFormulaBody& operator=(const TssFormulaBody&) = delete;
    int64_t GetMemorySize() const;
};

// A formula's hold on its body. The count lives in the body: one word per
// formula where a shared pointer takes two, and a workbook holds one formula
// per formula cell.
class TssFormulaBodyPtr {
public:
    TssFormulaBodyPtr() = default;
    // Takes a new body (of no owner yet).
    explicit TssFormulaBodyPtr(TssFormulaBody* body) : m_body(body) { Hold(); }
    TssFormulaBodyPtr(const TssFormulaBodyPtr& other) : m_body(other.m_body) { Hold(); }
    TssFormulaBodyPtr(TssFormulaBodyPtr&& other) noexcept : m_body(std::exchange(other.m_body, nullptr)) {}
    TssFormulaBodyPtr& operator=(TssFormulaBodyPtr other) noexcept
    {
        std::swap(m_body, other.m_body);
        return *this;
    }
    ~TssFormulaBodyPtr() { Release(); }

    TssFormulaBody* get() const { return m_body; }
    TssFormulaBody* operator->() const { return m_body; }
    TssFormulaBody& operator*() const { return *m_body; }
    explicit operator bool() const { return m_body != nullptr; }
    bool operator==(const TssFormulaBodyPtr& other) const { return m_body == other.m_body; }
    int use_count() const { return m_body ? int(m_body->Owners.load(std::memory_order_acquire)) : 0; }

private:
    void Hold()
    {
        if (m_body)
            m_body->Owners.fetch_add(1, std::memory_order_relaxed);
    }
    void Release()
    {
        if (m_body && m_body->Owners.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_body;
    }

    TssFormulaBody* m_body = nullptr;
};


class TssFormula {
public:
    // A formula of the workbook (required) with no origin: it is evaluated at a
    // cell given with each evaluation.
    explicit TssFormula(TssWorkbook* workbook);
    // With an origin sheet (may be null for none) and point.
    TssFormula(TssWorkbook* workbook, TssSheet* originSheet, const TssPoint& originPoint);
    ~TssFormula();
    TssFormula(const TssFormula&) = delete;
    TssFormula& operator=(const TssFormula&) = delete;

    // The cell's sheet and point as origin, or none when `cell` is null.
    static TssFormula* Create(TssWorkbook* workbook, const TssCell* cell);

    // ---- compilation ----
    // Tokenizes and compiles; callers pass the owner workbook's settings and language.
    void Parse(const QString& text, const TFormatSettings& settings, TssFnctLanguage language);
    void Compile(const TTokenList* tokens, TssFnctLanguage language);
    void Reset();
    bool IsCompiled() const { return m_compiled; }
    // Why the last compilation was refused at a limit; empty otherwise.
    const QString& LimitError() const;

    // ---- structure ----
    TssWorkbook* Workbook() const { return m_workbook; }
    bool HasOrigin() const { return m_originSheet != nullptr; }
    TssSheet* OriginSheet() const { return m_originSheet; }
    const TssPoint& OriginPoint() const { return m_originPoint; }
    // Only for a formula that has an origin.
    void MoveToCell(const TssCell& cell);

    int CodeCount() const { return int(m_body->Code.size()); }
    const std::vector<TssCodeWord>& Code() const { return m_body->Code; }
    TssCodeWord Word(int index) const { return m_body->Code[size_t(index)]; }
    const std::vector<double>& Numbers() const { return m_body->Numbers; }
    const std::vector<QString>& Strings() const { return m_body->Strings; }
    int SheetRefCount() const { return int(m_body->SheetRefs.size()); }
    // The reference of pool entry `index` as this formula reads it.
    TSheetDependency SheetRef(int index) const;
    // The entry as the shared body holds it, and how far this formula's
    // relative references moved from it: for the evaluator, which reads
    // every reference of every formula and copies only moved ones.
    const TSheetDependency& BodySheetRef(int index) const { return m_body->SheetRefs.at(size_t(index)); }
    bool IsMoved() const { return m_movedCols != 0 || m_movedRows != 0; }
    int MovedCols() const { return m_movedCols; }
    int MovedRows() const { return m_movedRows; }
    // Whether the two formulas share one compiled body.
    bool SharesBodyWith(const TssFormula& other) const { return m_body == other.m_body; }
    // Null when the formula calls no IF.
    const std::vector<TssJumpList>* JumpLists() const { return m_body->JumpLists.get(); }
    // The jump list of the IF call whose ocFunction word is at `functionPos`; null when none.
    const TssJumpList* FindJumpList(int functionPos) const;

    uint8_t Flags() const { return m_flags; }
    bool IsVolatile() const { return m_flags & ffVolatile; }
    bool UsesSubtotal() const { return m_flags & ffSubtotal; }
    bool UsesOwnFunctions() const { return m_flags & ffOwnFunctions; }
    bool UsesAliasFunctions() const { return m_flags & ffAliasFunctions; }
    bool UsesNameReference() const { return m_flags & ffNameReference; }

    uint8_t CalcState() const { return m_calcState; }
    void SetCalcState(uint8_t state) { m_calcState = state; }
    uint8_t ReentryCount() const { return m_reentryCount; }
    void SetReentryCount(uint8_t count) { m_reentryCount = count; }
    // Set while the evaluator computes the formulas this one reads before it
    // (a read of it meanwhile is a cycle).
    bool WaitingOnPrecedents() const { return m_waitingOnPrecedents; }
    void SetWaitingOnPrecedents(bool waiting) { m_waitingOnPrecedents = waiting; }
    // Set while an evaluation of this formula, cut short because a cell it
    // read lay too deep, waits for that cell to be computed first: whatever
    // that computation reads of this formula closes a cycle.
    bool Suspended() const { return m_suspended; }
    void SetSuspended(bool suspended) { m_suspended = suspended; }

    TssFormula* ExpandedFormula() const { return m_extras ? m_extras->Expanded.get() : nullptr; }
    // A copy of `formula` without origin; null clears.
    void SetExpandedFormula(const TssFormula* formula);
    TssMultiTabGroup* MultiTabGroup() const { return m_extras ? m_extras->MultiTabGroup : nullptr; }
    void SetMultiTabGroup(TssMultiTabGroup* group);

    bool Equals(const TssFormula& other) const;

    // ---- building code (the compiler, and tests that write code by hand) ----
    // Each raises EFormulaLimit beyond the limits; the pools reuse equal entries.
    int Emit(TssOpcode opcode, int operand = 0);
    int AddNumber(double value);
    int AddString(const QString& text);
    int AddSheetRef(const TSheetDependency& ref);
    void SetFlags(uint8_t flags) { m_flags = flags; }
    void SetCompiled(bool compiled) { m_compiled = compiled; }

    // ---- text ----
    // `renames` may be null; references are moved by the offsets as
    // OffsetReferences would for `offsetSheet`.
    QString ToText(const TFormatSettings& settings, TssFnctLanguage language, const TssSheetRenames* renames,
                   const TssSheet* offsetSheet, int rowOffset, int colOffset, bool withEquals) const;
    QString ToTextForWorkbook() const;

    // ---- copies ----
    TssFormula* Clone() const;
    // Null workbook: the source's; null cell: no origin.
    TssFormula* CreateCopy(TssWorkbook* workbook, const TssCell* cell) const;
    TssFormula* CreateOffsetCopy(const TssSheet* sheet, int colOffset, const TssCell& cell, int rowOffset) const;
    TssFormula* CreateShiftedCopy(const TssSheet* formulaSheet, const TssSheet* changedSheet, int rowCount,
                                  const TssRect& area) const;

    // ---- rewriting (false when a reference fell off the sheet) ----
    bool OffsetReferences(const TssSheet* sheet, int colOffset, int rowOffset);
    // Rows inserted (count > 0) or removed (count < 0) at the area's first row
    // over its columns. A reference into removed rows becomes invalid (#REF!).
    bool ShiftReferences(const TssSheet* formulaSheet, const TssSheet* changedSheet, int rowCount,
                         const TssRect& area);
    bool ReferencesArea(const TssSheet* formulaSheet, const TssSheet* changedSheet, const TssRect& area) const;
    bool ReferencesSheet(const QString& name) const;
    void RenameSheet(const QString& oldName, const QString& newName);
    bool HasRelativeReference() const;
    bool HasFullyRelativeReference() const;

    // ---- reading ----
    // A new value when the code is one constant word; null otherwise.
    TssValuePtr TryGetConstant() const;
    bool TryGetSingleReference(TSheetDependency& ref) const;
    // `sheet` null: the origin sheet (one of them is required).
    std::vector<TReference> GetPrecedents(TssSheet* sheet) const;
    // The same list into `out` (emptied first), whose capacity callers reuse.
    void GetPrecedents(TssSheet* sheet, std::vector<TReference>& out) const;
    uint32_t Hash() const;
    int64_t GetMemorySize() const;

private:
    friend class TssFormulaCompiler;
    friend class TssFormulaShare;

    // What few formulas have, kept apart from the many.
    struct TExtras {
        std::unique_ptr<TssFormula> Expanded;
        TssMultiTabGroup* MultiTabGroup = nullptr;
        QString LimitError;
    };
    TExtras& Extras();
    // A compiled formula of the cell on `body`, its references moved by (movedCols, movedRows).
    TssFormula(TssWorkbook* workbook, TssSheet* originSheet, const TssPoint& originPoint, TssFormulaBodyPtr body,
               int movedCols, int movedRows, uint8_t flags);

    void ClearCode();
    void CopyContentFrom(const TssFormula& source);
    // A body of this formula's own, its references moved where it reads
    // them, before anything rewrites them.
    TssFormulaBody& OwnBody();
    // Whether moving by (colOffset, rowOffset), as OffsetReferences does for
    // `sheet`, gives each reference what the shared body moved by the sum
    // gives: the move is then only counted.
    bool MovesAsShared(const TssSheet* sheet, int colOffset, int rowOffset) const;

    // Ordered so that the small fields share one word: a workbook holds one
    // formula per formula cell.
    TssWorkbook* m_workbook;
    TssSheet* m_originSheet = nullptr;
    TssFormulaBodyPtr m_body;
    std::unique_ptr<TExtras> m_extras;
    TssPoint m_originPoint;
    int m_movedCols = 0;
    int m_movedRows = 0;
    bool m_compiled : 1 = false;
    bool m_waitingOnPrecedents : 1 = false;
    bool m_suspended : 1 = false;
    uint8_t m_flags = 0;
    uint8_t m_calcState = ssCalcUpToDate;
    uint8_t m_reentryCount = 0;
};

// Removes a cell's formula from its workbook's dependency index and frees it;
// accepts null. The index is not consulted for a formula without origin, for
// one whose sheet is no longer in the workbook, or while the index is empty.
void DisposeFormula(TssFormula* formula);
// A copy of a cell's formula for the cell (col, row) of `destSheet`, in that
// sheet's workbook; without a sheet, a copy without origin.
TssFormula* CopyFormulaToCell(const TssFormula& formula, TssSheet* destSheet, int col, int row);
