#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"

#include "common/base/HxException.h"
#include "common/containers/BulkStack.h"
#include "common/containers/ThreadSpares.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/function_registry/ssFunction.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/values/ssKeptRanges.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsText.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {


// A stack slot holds its value in place: numbers, booleans and errors, which
// most formulas compute, cost no allocation; a reference stays a sheet and
// its corners until something asks for it as a value.
struct TStackEntry {
    enum : uint8_t { None, Value, CellRef, RangeRef };
    TssValue value;
    TssSheet* cellSheet = nullptr;
    TssPoint cell;
    TssPoint corner;   // a range's bottom right (cell is its top left)
    uint16_t functionId = 0;
    uint8_t state = None;    // None only for a function marker
    bool marker = false;
};

// The value stack of one evaluation. Most formulas need a handful of slots,
// so the first ones live in the evaluation itself: starting and ending an
// evaluation then costs no allocation and no look-up of a spare stack. A
// deeper formula moves its slots to the heap, doubling as it grows.
class TEntryStack {
public:
    TEntryStack() = default;
    TEntryStack(const TEntryStack&) = delete;
    TEntryStack& operator=(const TEntryStack&) = delete;
    ~TEntryStack()
    {
        clear();
        if (m_data != InlineSlots())
            ::operator delete(m_data);
    }

    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    TStackEntry& operator[](size_t index) { return m_data[index]; }
    TStackEntry& back() { return m_data[m_size - 1]; }
    TStackEntry& front() { return m_data[0]; }

    TStackEntry& emplace_back()
    {
        if (m_size == m_capacity)
            Grow();
        TStackEntry* entry = new (m_data + m_size) TStackEntry();
        ++m_size;
        return *entry;
    }
    void pop_back() { m_data[--m_size].~TStackEntry(); }
    // Shrinks only: the stack never grows by resizing.
    void resize(size_t count)
    {
        HX_CHECK(count <= m_size);
        while (m_size > count)
            pop_back();
    }
    void clear() { resize(0); }

private:
    static constexpr size_t InlineCount = 16;
    TStackEntry* InlineSlots() { return reinterpret_cast<TStackEntry*>(m_inline); }
    void Grow()
    {
        const size_t capacity = m_capacity * 2;
        auto* grown = static_cast<TStackEntry*>(::operator new(capacity * sizeof(TStackEntry)));
        for (size_t i = 0; i < m_size; ++i) {
            new (grown + i) TStackEntry(std::move(m_data[i]));
            m_data[i].~TStackEntry();
        }
        if (m_data != InlineSlots())
            ::operator delete(m_data);
        m_data = grown;
        m_capacity = capacity;
    }

    TStackEntry* m_data = InlineSlots();
    size_t m_size = 0;
    size_t m_capacity = InlineCount;
    alignas(TStackEntry) unsigned char m_inline[InlineCount * sizeof(TStackEntry)];
};

// Counts one level of the workbook's evaluation depth while it lives.
struct TDepthGuard {
    int& count;
    explicit TDepthGuard(int& c) : count(c) { ++count; }
    ~TDepthGuard() { --count; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
};

TssValuePtr NewError(uint8_t code) { return TssValue::CreateError(code); }

// A valid dependency. A single cell off the null point is one at once; only
// other shapes take the full test.
inline bool IsUsable(const TSheetDependency& dep)
{
    return (dep.Range.IsSingleCell() && !dep.Range.TopLeft.IsNull()) || dep.IsValid();
}

// What a function marker stands for as an operand.
const TssValue& SyntaxError()
{
    static const TssValue syntaxError = [] {
        TssValue v;
        v.SetError(errSyntax);
        return v;
    }();
    return syntaxError;
}

// The one-character texts of the ASCII range, for a formula's one-character
// constants to borrow: made once, never changed or freed.
constexpr int AsciiCount = 128;
const QString& AsciiText(int code)
{
    static const std::array<QString, AsciiCount> texts = [] {
        std::array<QString, AsciiCount> made;
        for (int c = 0; c < AsciiCount; ++c)
            made[size_t(c)] = QString(QChar(char16_t(c)));
        return made;
    }();
    return texts[size_t(code)];
}

// The id of the function named IF in English, -1 without one. Ids never
// change once given, so a function word compares its id, not the function's
// name text; an id not found yet is looked for again.
int IfFunctionId()
{
    static std::atomic<int> cached{0};
    const int id = cached.load(std::memory_order_relaxed);
    if (id != 0)
        return id;
    const TssFunction* function = GetFunctionRepository().Find(QStringLiteral("IF"), flEN);
    if (!function)
        return -1;
    cached.store(function->Id(), std::memory_order_relaxed);
    return function->Id();
}

// What the pending check learnt of a one-cell precedent: the formula stored
// there (null for none), which was not pending. The formula store does not
// change before the evaluation reads a cell, so the first read of that very
// cell need not look the formula up again.
struct TKnownPrecedent {
    TssSheet* sheet = nullptr;
    TssPoint cell;
    const TssFormula* formula = nullptr;
};

// Objects of finished evaluations kept for the next ones of the thread
// (TThreadSpares): they keep what they grew (an argument list its slots, a
// walk its stacks), so that once a thread has made the few it needs (one per
// level of nested evaluations), an evaluation allocates none.
template <typename T>
using TEvaluationSpares = TThreadSpares<T, kKeepAll>;

class TEvaluation {
public:
    TEvaluation(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset, int colOffset,
                const TKnownPrecedent& known = {});
    TEvaluation(const TEvaluation&) = delete;
    TEvaluation& operator=(const TEvaluation&) = delete;
    ~TEvaluation()
    {
        if (m_args) {
            m_args->Clear();
            TEvaluationSpares<TssValueList>::Give(m_args);
        }
    }
    // `out` is fresh.
    void Run(TssValue& out);

private:
    bool ControlIf(int& p);
    // False when the evaluation ends early (result set).
    bool Execute(int& p);
    void PushValue(TssValue&& value)
    {
        TStackEntry& entry = m_stack.emplace_back();
        entry.value = std::move(value);
        entry.state = TStackEntry::Value;
    }
    void Push(TssValuePtr value)
    {
        if (value)
            PushValue(std::move(*value));
        else
            m_stack.emplace_back();
    }
    // Set in the new slot itself: no value of their own to move in and free.
    void PushError(uint8_t code)
    {
        TStackEntry& entry = m_stack.emplace_back();
        entry.value.SetError(code);
        entry.state = TStackEntry::Value;
    }
    void PushNumber(double x)
    {
        TStackEntry& entry = m_stack.emplace_back();
        entry.value.SetNumber(x);
        entry.state = TStackEntry::Value;
    }
    void PushMarker(int functionId)
    {
        TStackEntry& marker = m_stack.emplace_back();
        marker.functionId = uint16_t(functionId);
        marker.marker = true;
    }
    // A slot of its own for the caller to set.
    TssValue& PushEmpty()
    {
        TStackEntry& entry = m_stack.emplace_back();
        entry.state = TStackEntry::Value;
        return entry.value;
    }
    TssValuePtr Pop();
    // The entry's value as a value of its own (#SYNTAX! for a function marker).
    static TssValuePtr Take(TStackEntry& entry);
    // The entry's value reduced to the evaluation cell; null for a function marker.
    const TssValue* Operand(TStackEntry& entry)
    {
        if (entry.state == TStackEntry::CellRef)
            return ReadCell(entry.cellSheet, entry.cell);
        if (entry.state == TStackEntry::RangeRef)
            MakeRangeValue(entry);
        return entry.state == TStackEntry::Value ? Reduce(&entry.value) : nullptr;
    }
    // A range entry made a value of its own, holding its reference.
    static void MakeRangeValue(TStackEntry& entry)
    {
        entry.value.SetRangeReference(entry.cellSheet, TssRect{entry.cell, entry.corner});
        entry.state = TStackEntry::Value;
    }
    // The cell's calculated value, as the sheet gives it; a formula not up
    // to date goes through the sheet, which evaluates it first.
    const TssValue* ReadCell(TssSheet* sheet, TssPoint p)
    {
        const TssFormula* formula;
        if (m_known.sheet == sheet && m_known.cell == p) {
            formula = m_known.formula;
            m_known.sheet = nullptr;
        } else {
            formula = sheet->Cells().Formulas().GetItemAt(p);
        }
        if (formula && formula->CalcState() != ssCalcUpToDate) {
            m_known.sheet = nullptr;
            return sheet->GetCalculatedValueAt(p);
        }
        const TssValue* value = sheet->Cells().Values().GetValueAt(p);
        return value ? value : sheet->EmptyValue();
    }
    const TssValue* Reduce(const TssValue* value)
    {
        // Only a reference needs the intersection; other values are themselves.
        if (!value || !value->IsReference())
            return value;
        // The intersection may evaluate the formula it meets.
        m_known.sheet = nullptr;
        return TssValue::GetValueAt(value, m_extra.Col, m_extra.Row, false);
    }
    // Both inlined where the main loop runs them: most formulas are made of
    // little else, and a call each would cost as much as the work.
    [[gnu::always_inline]] inline void PushReference(int poolIndex, bool range);
    [[gnu::noinline]] void PushMovedDependency(const TSheetDependency& stored, bool range);
    [[gnu::always_inline]] inline void PushDependency(const TSheetDependency& dep, bool range);
    void PushName(int poolIndex);
    bool Call(int count);
    [[gnu::always_inline]] inline void Binary(TssOpcode op);
    [[gnu::always_inline]] inline void Arithmetic(TssOpcode op, const TssValue& a, const TssValue& b,
                                                  TssValue& result);
    void Concat();
    void Comparison(TssOpcode op);
    void RangeOperator();
    void Finish(TssValue& out);

    TssFormula& m_formula;
    TssWorkbook* m_workbook;
    TssValueManager& m_values;
    bool m_keepReference;
    int m_rowOffset;
    int m_colOffset;
    TssFunctionExtra m_extra;
    TEntryStack m_stack;
    std::vector<const TssJumpList*> m_ifLists;
    // Taken at the first call, given back when the evaluation ends.
    TssValueList* m_args = nullptr;
    // The references of the call being made, which its arguments borrow: a
    // cell or range argument costs no reference object of its own. Raw
    // slots, made by the call: an evaluation without calls pays nothing.
    static constexpr int BorrowedCellCount = 8;
    static_assert(std::is_trivially_destructible_v<TReference>);
    alignas(TReference) unsigned char m_cellArgs[BorrowedCellCount * sizeof(TReference)];
    TssValuePtr m_result;
    // Good until the first read of its cell, or until anything but a push
    // or an arithmetic operator runs (a call may change the sheet).
    TKnownPrecedent m_known;
    bool m_ended = false;
};

TEvaluation::TEvaluation(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset,
                         int colOffset, const TKnownPrecedent& known)
    : m_formula(formula), m_workbook(formula.Workbook()), m_values(formula.Workbook()->ValueManager()),
      m_keepReference(keepReference), m_rowOffset(rowOffset), m_colOffset(colOffset), m_known(known)
{
    if (formula.HasOrigin()) {
        m_extra.Sheet = formula.OriginSheet();
        m_extra.Col = formula.OriginPoint().GetCol();
        m_extra.Row = formula.OriginPoint().GetRow();
    } else {
        m_extra.Sheet = cell->GetSheet();
        m_extra.Col = cell->GetCol();
        m_extra.Row = cell->GetRow();
    }
}

TssValuePtr TEvaluation::Take(TStackEntry& entry)
{
    switch (entry.state) {
    case TStackEntry::Value:
        return std::make_unique<TssValue>(std::move(entry.value));
    case TStackEntry::CellRef:
        return TssValue::CreateCellReference(entry.cellSheet, entry.cell);
    case TStackEntry::RangeRef:
        return TssValue::CreateRangeReference(entry.cellSheet, TssRect{entry.cell, entry.corner});
    default:
        return NewError(errSyntax);
    }
}

TssValuePtr TEvaluation::Pop()
{
    HX_CHECK(!m_stack.empty());
    TssValuePtr value = Take(m_stack.back());
    m_stack.pop_back();
    return value;
}

void TEvaluation::Run(TssValue& out)
{
    // The code stays as it is while it runs; read through a local, it is not
    // read again after every store into the stack.
    const TssCodeWord* const code = m_formula.Code().data();
    const int count = m_formula.CodeCount();
    // Whether an IF is under way: only Execute starts one, only ControlIf ends one.
    bool controlling = false;
    int p = 0;
    while (p < count) {
        if (controlling) {
            const bool jumped = ControlIf(p);
            controlling = !m_ifLists.empty();
            if (jumped)
                continue;
        }
        // The words most formulas are made of run here, calls with them
        // (one may end the evaluation); the others through Execute.
        const TssCodeWord word = code[p];
        switch (CodeOpcode(word)) {
        case ocCellRef:
            PushReference(ReadOperand(code, p), false);
            break;
        case ocRangeRef:
            m_known.sheet = nullptr;
            PushReference(ReadOperand(code, p), true);
            break;
        case ocFunction:
            m_known.sheet = nullptr;
            if (CodeOperand(word) == IfFunctionId()) {
                if (!Execute(p))
                    p = count;
                controlling = !m_ifLists.empty();
                break;
            }
            PushMarker(CodeOperand(word));
            break;
        case ocCall:
            m_known.sheet = nullptr;
            if (!Call(ReadOperand(code, p)))
                p = count;
            controlling = !m_ifLists.empty();
            break;
        case ocSmallInt:
            PushNumber(CodeOperand(word));
            break;
        case ocNumber:
            PushNumber(m_formula.Numbers().at(size_t(CodeOperand(word))));
            break;
        case ocAdd:
        case ocSubtract:
        case ocMultiply:
        case ocDivide:
        case ocPower:
            Binary(CodeOpcode(word));
            break;
        default:
            if (!Execute(p))
                p = count;
            controlling = !m_ifLists.empty();
            break;
        }
        ++p;
    }
    if (m_ended) {
        out = std::move(*m_result);
        return;
    }
    HX_CHECK(m_ifLists.empty());
    Finish(out);
}

// The IF call evaluates only the argument its condition chooses; the
// argument skipped is stood in for by #NOTSUPPORTED!. True when it jumped.
bool TEvaluation::ControlIf(int& p)
{
    const TssJumpList& jumps = *m_ifLists.back();
    HX_CHECK(jumps.size() >= 3);
    const bool withElse = jumps.size() >= 4;
    if (p == jumps[1] + 1) {
        HX_CHECK(m_stack.size() >= 2);
        const TssValue* condition = Operand(m_stack.back());
        bool truth = false;
        if (!condition || !m_values.TryValueToBoolean(*condition, truth)) {
            TssValue result;
            if (condition && condition->IsError())
                result = *condition;
            else
                result.SetError(errValue);
            m_stack.pop_back();
            m_stack.pop_back();
            PushValue(std::move(result));
            p = jumps.back() + 1;
            m_ifLists.pop_back();
            return true;
        }
        if (!truth && withElse) {
            PushError(errNotSupported);
            p = jumps[2] + 1;
            m_ifLists.pop_back();
            return true;
        }
        if (!truth) {
            m_stack.pop_back();
            m_stack.pop_back();
            TssValue no;
            no.SetBoolean(false);
            PushValue(std::move(no));
            p = jumps.back() + 1;
            m_ifLists.pop_back();
            return true;
        }
        if (!withElse)
            m_ifLists.pop_back();
        return false;
    }
    if (withElse && p == jumps[2] + 1) {
        PushError(errNotSupported);
        p = jumps[3];
        m_ifLists.pop_back();
        return true;
    }
    return false;
}

bool TEvaluation::Execute(int& p)
{
    m_known.sheet = nullptr;
    const TssCodeWord word = m_formula.Word(p);
    const int operand = ReadOperand(m_formula.Code().data(), p);
    switch (CodeOpcode(word)) {
    case ocString:
        // The formula's own text is read where it lies: the formula outlives
        // its evaluation, and what leaves the evaluation is copied.
        PushEmpty().BorrowText(m_formula.Strings().at(size_t(operand)));
        break;
    case ocEmptyString:
        PushEmpty().SetString(QString());
        break;
    case ocChar:
        if (operand < AsciiCount) {
            PushEmpty().BorrowText(AsciiText(operand));
        } else {
            const QChar unit{char16_t(operand)};
            PushEmpty().SetString(QString::fromRawData(&unit, 1));
        }
        break;
    case ocNumber:
        PushNumber(m_formula.Numbers().at(size_t(operand)));
        break;
    case ocSmallInt:
        PushNumber(operand);
        break;
    case ocBoolean:
        PushEmpty().SetBoolean(operand != 0);
        break;
    case ocError:
        PushError(uint8_t(operand));
        break;
    case ocMissingArg:
        PushEmpty();
        break;
    case ocFunction: {
        PushMarker(operand);
        // Only IF with two or three arguments is short-circuited; a call with
        // any other count runs as a plain call and gets #PARAM! from it.
        if (operand == IfFunctionId())
            if (const TssJumpList* jumps = m_formula.FindJumpList(p); jumps && (jumps->size() == 3 || jumps->size() == 4))
                m_ifLists.push_back(jumps);
        break;
    }
    case ocUnknownFunction:
        PushError(errName);
        m_stack.back().marker = true;
        break;
    case ocCellRef:
    case ocRangeRef:
        PushReference(operand, CodeOpcode(word) == ocRangeRef);
        break;
    case ocName:
        PushName(operand);
        break;
    case ocCall:
        return Call(operand);
    case ocAdd:
    case ocSubtract:
    case ocMultiply:
    case ocDivide:
    case ocPower:
        Binary(CodeOpcode(word));
        break;
    case ocNegate: {
        TssValuePtr value = Pop();
        TssValue result;
        m_values.Negate(*Reduce(value.get()), result);
        PushValue(std::move(result));
        break;
    }
    case ocPercent: {
        TssValuePtr value = Pop();
        TssValue hundredth;
        hundredth.SetNumber(0.01);
        TssValue result;
        m_values.Multiply(*Reduce(value.get()), hundredth, result);
        PushValue(std::move(result));
        break;
    }
    case ocConcat:
        Concat();
        break;
    case ocEqual:
    case ocLess:
    case ocGreater:
    case ocNotEqual:
    case ocGreaterEqual:
    case ocLessEqual:
        Comparison(CodeOpcode(word));
        break;
    case ocRange:
        RangeOperator();
        break;
    case ocUnion: {
        Pop();
        Pop();
        PushError(errNotSupported);
        break;
    }
    case ocParentheses:
    case ocUnaryPlus:
        break;
    }
    return true;
}

inline void TEvaluation::PushReference(int poolIndex, bool range)
{
    // Read in place; only a formula evaluated away from its own cell needs a
    // moved copy (the copy also takes a reference on the sheet name's text).
    const TSheetDependency& stored = m_formula.BodySheetRef(poolIndex);
    if (m_formula.IsMoved()) {
        // A copy sharing its body reads each reference moved to its own place first.
        const TSheetDependency own =
            OffsetSheetDependency(stored, nullptr, m_formula.MovedCols(), m_formula.MovedRows());
        if (m_rowOffset != 0 || m_colOffset != 0)
            PushMovedDependency(own, range);
        else
            PushDependency(own, range);
    } else if (m_rowOffset != 0 || m_colOffset != 0)
        PushMovedDependency(stored, range);
    else
        PushDependency(stored, range);
}

void TEvaluation::PushMovedDependency(const TSheetDependency& stored, bool range)
{
    PushDependency(OffsetSheetDependency(stored, nullptr, m_colOffset, m_rowOffset), range);
}

inline void TEvaluation::PushDependency(const TSheetDependency& dep, bool range)
{
    TssSheet* sheet = !IsUsable(dep)              ? nullptr
                      : dep.SheetName.isEmpty() ? m_extra.Sheet
                                                : m_workbook->FindSheet(dep.SheetName, m_extra.Sheet);
    if (!sheet) {
        PushError(errRef);
        return;
    }
    TStackEntry& entry = m_stack.emplace_back();
    entry.cellSheet = sheet;
    entry.cell = dep.Range.TopLeft;
    if (!range || dep.Range.TopLeft == dep.Range.BottomRight) {
        entry.state = TStackEntry::CellRef;
    } else {
        entry.corner = dep.Range.BottomRight;
        entry.state = TStackEntry::RangeRef;
    }
}

void TEvaluation::PushName(int poolIndex)
{
    const QString& text = m_formula.Strings().at(size_t(poolIndex));
    const TssDefinedName* name = m_workbook->FindDefinedName(text, m_extra.Sheet);
    if (!name) {
        PushError(errName);
        return;
    }
    Push(name->Evaluate(TssCell(m_extra.Sheet, m_extra.Col, m_extra.Row)));
}

bool TEvaluation::Call(int count)
{
    if (int(m_stack.size()) < count + 1) {
        m_result = NewError(errValue);
        m_ended = true;
        return false;
    }
    if (!m_args)
        m_args = TEvaluationSpares<TssValueList>::Take();
    TssValueList& args = *m_args;
    args.Clear();
    const size_t first = m_stack.size() - size_t(count);
    int cells = 0;
    // The entries' values move into the list's own slots: no heap object per argument.
    for (size_t i = first; i < m_stack.size(); ++i) {
        TStackEntry& entry = m_stack[i];
        switch (entry.state) {
        case TStackEntry::Value:
            args.Add(std::move(entry.value));
            break;
        case TStackEntry::CellRef:
            if (cells < BorrowedCellCount) {
                auto* ref = ::new (m_cellArgs + sizeof(TReference) * size_t(cells++)) TReference();
                ref->InitCell(entry.cellSheet, entry.cell);
                args.AddEmpty().BorrowReference(*ref);
            } else {
                args.AddEmpty().SetCellReference(entry.cellSheet, entry.cell);
            }
            break;
        case TStackEntry::RangeRef:
            if (cells < BorrowedCellCount) {
                auto* ref = ::new (m_cellArgs + sizeof(TReference) * size_t(cells++)) TReference();
                ref->Init(entry.cellSheet, TssRect{entry.cell, entry.corner});
                args.AddEmpty().BorrowReference(*ref);
            } else {
                args.AddEmpty().SetRangeReference(entry.cellSheet, TssRect{entry.cell, entry.corner});
            }
            break;
        default:
            args.AddEmpty().SetError(errSyntax);
            break;
        }
    }
    m_stack.resize(first);
    TStackEntry& marker = m_stack.back();
    TssFunction* function = marker.marker && marker.functionId ? GetFunctionRepository().GetById(marker.functionId)
                                                               : nullptr;
    if (!function) {
        m_stack.pop_back();
        PushError(errName);
        return true;
    }
    // The result goes straight into the marker's slot, whose value a known
    // function's marker leaves empty: nothing pushes while the call runs.
    marker.marker = false;
    marker.functionId = 0;
    marker.state = TStackEntry::Value;
    TssValue& result = marker.value;
    function->CallInto(args, &m_values, &m_extra, result);
    // No worksheet result is an infinity or not a number.
    if (result.IsNumber() && !std::isfinite(result.AsNumber()))
        result.SetError(errNum);
    return true;
}

inline void TEvaluation::Binary(TssOpcode op)
{
    // The operands are read where they lie, left first; a function marker
    // stands for #SYNTAX!.
    HX_CHECK(m_stack.size() >= 2);
    const size_t top = m_stack.size() - 1;
    const TssValue* a = Operand(m_stack[top - 1]);
    const TssValue* b = Operand(m_stack[top]);
    if (!a)
        a = &SyntaxError();
    if (!b)
        b = &SyntaxError();
    // A left slot that holds no value of its own (a cell reference, a
    // marker) takes the result directly: neither operand lives in it.
    TStackEntry& left = m_stack[top - 1];
    if (left.state == TStackEntry::Value) {
        TssValue temporary;
        Arithmetic(op, *a, *b, temporary);
        // The result takes the left operand's slot, as a fresh entry would hold it.
        m_stack.pop_back();
        left.value = std::move(temporary);
    } else {
        Arithmetic(op, *a, *b, left.value);
        m_stack.pop_back();
    }
    left.state = TStackEntry::Value;
    left.functionId = 0;
    left.marker = false;
}

inline void TEvaluation::Arithmetic(TssOpcode op, const TssValue& a, const TssValue& b, TssValue& result)
{
    switch (op) {
    case ocAdd:
        m_values.Add(a, b, result);
        break;
    case ocSubtract:
        m_values.Subtract(a, b, result);
        break;
    case ocMultiply:
        m_values.Multiply(a, b, result);
        break;
    case ocDivide:
        m_values.Divide(a, b, result);
        break;
    default:
        m_values.Power(a, b, result);
        break;
    }
}

void TEvaluation::Concat()
{
    TssValuePtr right = Pop();
    TssValuePtr left = Pop();
    const TssValue* a = Reduce(left.get());
    const TssValue* b = Reduce(right.get());
    if (a->IsError() || b->IsError()) {
        Push(TssValue::Clone(a->IsError() ? a : b));
        return;
    }
    QString textA;
    QString textB;
    m_values.ValueToText(*a, textA);
    m_values.ValueToText(*b, textB);
    if (!TextLengthFits(textA.size() + textB.size(), m_values.Workbook())) {
        PushError(errValue);
        return;
    }
    Push(TssValue::CreateString(textA + textB));
}

void TEvaluation::Comparison(TssOpcode op)
{
    TssValuePtr right = Pop();
    TssValuePtr left = Pop();
    const TssValue* a = Reduce(left.get());
    const TssValue* b = Reduce(right.get());
    if (a->IsError() || b->IsError()) {
        Push(TssValue::Clone(a->IsError() ? a : b));
        return;
    }
    if (a->IsReference() || b->IsReference()) {
        PushError(errNA);
        return;
    }
    const int order = TssValue::Compare(*a, *b, false);
    bool result = false;
    switch (op) {
    case ocEqual:
        result = order == 0;
        break;
    case ocLess:
        result = order < 0;
        break;
    case ocGreater:
        result = order > 0;
        break;
    case ocNotEqual:
        result = order != 0;
        break;
    case ocGreaterEqual:
        result = order >= 0;
        break;
    default:
        result = order <= 0;
        break;
    }
    Push(TssValue::CreateBoolean(result));
}

void TEvaluation::RangeOperator()
{
    TssValuePtr right = Pop();
    TssValuePtr left = Pop();
    if (left->IsError() || right->IsError()) {
        Push(left->IsError() ? std::move(left) : std::move(right));
        return;
    }
    const TReference* a = left->GetReference();
    const TReference* b = right->GetReference();
    if (!a || !b || !a->Sheet || a->Sheet != b->Sheet) {
        PushError(errRef);
        return;
    }
    TssRect r;
    r.TopLeft = ssPoint(std::min(a->TopLeft.GetCol(), b->TopLeft.GetCol()),
                        std::min(a->TopLeft.GetRow(), b->TopLeft.GetRow()));
    r.BottomRight = ssPoint(std::max(a->BottomRight.GetCol(), b->BottomRight.GetCol()),
                            std::max(a->BottomRight.GetRow(), b->BottomRight.GetRow()));
    Push(TssValue::CreateRangeReference(a->Sheet, r));
}

void TEvaluation::Finish(TssValue& out)
{
    if (m_stack.size() != 1 || m_stack.front().state == TStackEntry::None || m_stack.front().marker) {
        out.SetError(errSyntax);
        return;
    }
    TStackEntry& top = m_stack.front();
    if (top.state == TStackEntry::RangeRef)
        MakeRangeValue(top);
    // A cell's value, reduced to a zero when empty.
    const auto assignCell = [&out](const TssValue* cell) {
        if (cell->IsEmpty())
            out.SetNumber(0);
        else
            out.Assign(cell);
    };
    if (top.state == TStackEntry::CellRef && !m_keepReference)
        assignCell(Operand(top));
    else if (top.state == TStackEntry::CellRef)
        out.SetCellReference(top.cellSheet, top.cell);
    else if (top.value.IsEmpty())
        out.SetNumber(0);
    else if (top.value.IsString() && top.value.IsBorrowed())
        out.Assign(&top.value);   // its own copy: what it reads lives no longer than the formula
    else if (!top.value.IsReference() || m_keepReference)
        out = std::move(top.value);
    else
        assignCell(Reduce(&top.value));
    m_stack.clear();
    if (m_formula.HasOrigin() && m_workbook->ApplyFormatKind && out.IsNumber()) {
        const TssPoint origin = m_formula.OriginPoint();
        const TssNumberFormatStorage& formats = m_formula.OriginSheet()->Cells().NumberFormats();
        // A sheet without number formats needs no look-up.
        const TNumberFormat* format =
            formats.GetMap().Count() == 0 ? nullptr : formats.GetNumberFormat(origin.GetCol(), origin.GetRow());
        if (format && format->GetValueKind() != 0)
            out.SetNumberKind(TssNumberKind(format->GetValueKind()));
    }
}

// Sets the formula's state back to up to date however the evaluation ends,
// unless it was cut short to compute a cell it read first: it is then still
// to be computed.
struct TStateGuard {
    TssFormula& formula;
    const TssEvaluationDepth& depth;
    ~TStateGuard() { formula.SetCalcState(depth.deferring ? ssCalcPending : ssCalcUpToDate); }
};

// The kept copies of ranges hold what their cells held when read: a formula
// evaluated inside one changes a cell of it. They hear of it when the
// evaluation begins (a reader meeting the formula during it would evaluate
// it again) and when it ends (its result is then stored).
struct TKeptRangesNotice {
    TssKeptRanges* kept;
    const TssSheet* sheet;
    TssPoint point;

    explicit TKeptRangesNotice(const TssFormula& formula)
        : kept(formula.HasOrigin() ? &formula.Workbook()->ValueManager().KeptRanges() : nullptr),
          sheet(formula.OriginSheet()), point(formula.OriginPoint())
    {
        Notify();
    }
    ~TKeptRangesNotice() { Notify(); }
    void Notify() const
    {
        if (kept)
            kept->FormulaEvaluated(sheet, point.GetCol(), point.GetRow());
    }
};

// ---- pending precedents, computed without nesting ----

// Where a look through a range for its pending formulas stands: the next
// cell, column by column, once a part was listed; `finished` when all were.
struct TPendingCursor {
    int col = -1;   // not begun
    int row = 0;
    bool finished = false;
};

// Appends the pending formulas inside `ref` to `out`, from where `cursor`
// stands: with `firstOnly`, the first one met (whoever only asks whether
// there is any stops there); else at most `part` of them when the cells are
// looked up one by one, the cursor then standing at the next cell, so that a
// caller goes through a large range a part at a time while what it listed
// is still in the caches (the walk of the store's own order lists all).
void AppendPendingFormulasIn(const TReference& ref, TBulkStack<TssFormula*>& out, TPendingCursor& cursor,
                             bool firstOnly, size_t part = SIZE_MAX)
{
    const bool resumed = cursor.col >= 0;
    cursor.finished = true;
    if (!ref.Sheet)
        return;
    TssFormulaStorage& store = ref.Sheet->Cells().Formulas();
    if (ref.IsCell()) {
        // The corner is a packed position already.
        TssFormula* f = store.GetItemAt(ref.TopLeft);
        if (f && f->CalcState() == ssCalcPending)
            out.push_back(f);
        return;
    }
    const TssRect r = ref.Range();
    // Columns without formulas hold nothing pending (the common case of a
    // range of plain values): no extent, no count, no look-up.
    if (!store.MayHaveEntriesInColumns(r.GetLeft(), r.GetRight()))
        return;
    const int right = std::min(r.GetRight(), store.GetMaxCol());
    const int bottom = std::min(r.GetBottom(), store.GetMaxRow());
    const size_t before = out.size();
    const auto lookUpEach = [&](int fromCol, int fromRow) {
        for (int col = fromCol; col <= right; ++col) {
            // A column without formulas has nothing pending: no look-ups.
            if (!store.MayHaveEntriesInColumn(col))
                continue;
            for (int row = col == fromCol ? fromRow : r.GetTop(); row <= bottom; ++row) {
                if (TssFormula* f = store.GetFormula(col, row); f && f->CalcState() == ssCalcPending) {
                    out.push_back(f);
                    if (firstOnly)
                        return;
                    if (out.size() - before >= part) {
                        cursor = {col, row + 1, false};
                        return;
                    }
                }
            }
        }
    };
    if (resumed) {
        lookUpEach(cursor.col, cursor.row);
        return;
    }
    const int64_t cells = int64_t(std::max(0, right - r.GetLeft() + 1)) * std::max(0, bottom - r.GetTop() + 1);
    // A small range is looked through at once: fewer look-ups than keeping
    // it among the settled ranges would cost. (A store with fewer formulas
    // than that is walked whole below, in its own order, as before.)
    constexpr int64_t SmallRange = 64;
    const bool direct = cells <= int64_t(store.GetCount()) * 4;
    if (direct && cells <= SmallRange) {
        lookUpEach(r.GetLeft(), r.GetTop());
        return;
    }
    // A range that many formulas read (a lookup table) is looked through once
    // while the caches last, not once per formula.
    TssValueManager& manager = WorkbookValueManager(ref.Sheet->Workbook());
    if (manager.IsSettledRange(ref))
        return;
    if (direct) {
        lookUpEach(r.GetLeft(), r.GetTop());
    } else {
        store.BeginIterate();
        TssPoint p;
        TssFormula* f = nullptr;
        while (store.HasNext(p, f)) {
            if (f->CalcState() == ssCalcPending && r.Contains(p.GetCol(), p.GetRow())) {
                out.push_back(f);
                if (firstOnly)
                    break;
            }
        }
        store.EndIterate();
    }
    if (out.size() == before)
        manager.NoteSettledRange(ref);
}

void AppendPendingFormulasIn(const TReference& ref, TBulkStack<TssFormula*>& out, bool firstOnly = false)
{
    TPendingCursor whole;
    AppendPendingFormulasIn(ref, out, whole, firstOnly);
}

// The walk met a formula in its sheet's store, at its origin: it is
// evaluated there, as the recalculation's list does, with no look-up of the
// cell nor of the value stored.
void StoreResult(TssFormula* formula)
{
    formula->OriginSheet()->EvaluateInto(formula, formula->OriginPoint());
}

// Computes the pending formulas `root` reads, depth first with an explicit
// stack, so that each is evaluated after its own precedents. A chain can be a
// million formulas deep, and the first full recalculation of a workbook walks
// it at once: so a frame is a few words, and the precedents and pending
// formulas of all frames share two stacks, each frame owning what it pushed on
// top. The stacks grow in blocks, never copying what they hold.
struct TPendingFrame {
    TssFormula* formula;
    uint32_t firstPrecedent;   // its precedents run from here to the next frame's
    uint32_t nextPrecedent;
    uint32_t firstPending;     // the pending formulas of the precedent last visited
    uint32_t nextPending;
};

// What one walk works in. Every formula of a recalculation starts a walk, so
// the stacks of a finished walk serve the next (a walk nested in another
// takes stacks of its own).
struct TPendingWalk {
    TBulkStack<TPendingFrame> stack;
    TBulkStack<TReference> precedents;
    TBulkStack<TssFormula*> pending;
    std::vector<TReference> formulaPrecedents;
    // The ranges whose pending formulas a frame is going through, with the
    // frame's depth (a frame goes through one at a time, so they stack as
    // the frames do) and where the listing of the range stands, and how many
    // frames go through each.
    struct TListing {
        size_t depth;
        TReference range;
        TPendingCursor cursor;
    };
    std::vector<TListing> listings;
    std::unordered_map<TReference, uint32_t, TReferenceHasher> listed;
};

class TSparedWalk {
public:
    TSparedWalk() : m_walk(TEvaluationSpares<TPendingWalk>::Take()) {}
    ~TSparedWalk()
    {
        m_walk->stack.resize(0);
        m_walk->precedents.resize(0);
        m_walk->pending.resize(0);
        m_walk->listings.clear();
        m_walk->listed.clear();
        TEvaluationSpares<TPendingWalk>::Give(m_walk);
    }
    TSparedWalk(const TSparedWalk&) = delete;
    TSparedWalk& operator=(const TSparedWalk&) = delete;
    TPendingWalk& operator*() { return *m_walk; }

private:
    TPendingWalk* m_walk;
};

// Whether a range holds a pending formula, found as the walk would list it.
[[gnu::noinline]] bool HasPendingFormulaIn(TssSheet* sheet, const TssRect& range)
{
    TReference ref;
    ref.Init(sheet, range);
    if (!sheet->Cells().Formulas().MayHaveEntriesInColumns(ref.TopLeft.GetCol(), ref.BottomRight.GetCol()))
        return false;
    const TThreadSpares<TBulkStack<TssFormula*>>::TLoan found;
    found->resize(0);
    AppendPendingFormulasIn(ref, *found, true);
    const bool any = !found->empty();
    found->resize(0);
    return any;
}

// True when none of the formula's precedents holds a pending formula, found
// by looking each one up where it lies, as the walk would, without the walk's
// collections: the common case of a recalculation that goes in order. A
// formula reading names leaves it to the walk. `skip(sheet, range)` leaves a
// range out of the test; `seen(sheet, cell, formula)` hears of each one-cell
// precedent and the formula it holds (null for none), which is not pending.
template <typename Skip, typename Seen>
[[gnu::always_inline]] inline bool NoPendingPrecedentsBut(const TssFormula& formula, Skip&& skip, Seen&& seen)
{
    if (formula.UsesNameReference() || !formula.IsCompiled() || !formula.HasOrigin())
        return false;
    TSheetDependency moved;
    for (int i = 0; i < formula.SheetRefCount(); ++i) {
        const TSheetDependency* stored = &formula.BodySheetRef(i);
        if (formula.IsMoved()) {
            moved = OffsetSheetDependency(*stored, nullptr, formula.MovedCols(), formula.MovedRows());
            stored = &moved;
        }
        const TSheetDependency& dep = *stored;
        if (!IsUsable(dep))
            continue;
        TssSheet* target =
            dep.SheetName.isEmpty() ? formula.OriginSheet() : formula.Workbook()->FindSheet(dep.SheetName);
        if (!target)
            continue;
        if (dep.Range.IsSingleCell()) {
            // Most references name one cell: its formula, if any, is all there is to ask.
            const TssFormula* f = target->Cells().Formulas().GetItemAt(dep.Range.TopLeft);
            if (f && f->CalcState() == ssCalcPending)
                return false;
            seen(target, dep.Range.TopLeft, f);
            continue;
        }
        if (!skip(target, dep.Range) && HasPendingFormulaIn(target, dep.Range))
            return false;
    }
    return true;
}

[[gnu::always_inline]] inline bool HasNoPendingPrecedents(const TssFormula& formula, TKnownPrecedent& known)
{
    return NoPendingPrecedentsBut(
        formula, [](TssSheet*, const TssRect&) { return false; },
        [&known](TssSheet* sheet, const TssPoint& cell, const TssFormula* f) {
            if (!known.sheet)
                known = {sheet, cell, f};
        });
}

[[gnu::noinline]] void WalkPendingPrecedents(TssFormula& root);

// The walk itself only when a precedent is pending: in a recalculation that
// goes in order, none is, and `known` tells of a precedent the check saw.
inline void ComputePendingPrecedents(TssFormula& root, TKnownPrecedent& known)
{
    if (root.WaitingOnPrecedents())
        return;
    if (HasNoPendingPrecedents(root, known))
        return;
    known = {};
    WalkPendingPrecedents(root);
}

void WalkPendingPrecedents(TssFormula& root)
{
    using Frame = TPendingFrame;
    TSparedWalk walk;
    TBulkStack<Frame>& stack = (*walk).stack;
    TBulkStack<TReference>& precedents = (*walk).precedents;
    TBulkStack<TssFormula*>& pending = (*walk).pending;
    std::vector<TReference>& formulaPrecedents = (*walk).formulaPrecedents;
    auto enter = [&](TssFormula* f) {
        const auto first = uint32_t(precedents.size());
        f->GetPrecedents(nullptr, formulaPrecedents);
        for (const TReference& ref : formulaPrecedents)
            precedents.push_back(ref);
        const auto firstPending = uint32_t(pending.size());
        stack.push_back(Frame{f, first, first, firstPending, firstPending});
        f->SetWaitingOnPrecedents(true);
    };
    // A formula waits until its frame is done and its value stored, however
    // the walk ends.
    struct TCleanup {
        TBulkStack<Frame>& stack;
        ~TCleanup()
        {
            stack.ForEach([](const Frame& frame) { frame.formula->SetWaitingOnPrecedents(false); });
        }
    } cleanup{stack};
    // A frame above one that goes through a range's pending formulas was
    // reached from one of them: if it reads that range too, it reads itself
    // through the range (a cycle), and the frame below visits the range's
    // formulas anyway. It does not list them again: a formula typed inside
    // the table it looks up (every one reading the whole table) would
    // otherwise stack the table's pending formulas once per formula.
    std::vector<TPendingWalk::TListing>& listings = (*walk).listings;
    auto& listed = (*walk).listed;
    const auto endListing = [&](size_t depth) {
        if (listings.empty() || listings.back().depth != depth)
            return;
        const auto it = listed.find(listings.back().range);
        if (--it->second == 0)
            listed.erase(it);
        listings.pop_back();
    };
    const auto isListed = [&](const TReference& ref) {
        // Few ranges are gone through at once (one, for a table read from inside).
        if (listings.size() <= 4)
            return std::any_of(listings.begin(), listings.end(),
                               [&ref](const TPendingWalk::TListing& l) { return l.range == ref; });
        return listed.count(ref) != 0;
    };
    // Whether a formula met among a range's pending formulas would find
    // nothing to visit in a frame of its own: no precedent holds a pending
    // formula, but for the ranges the frames below go through (its frame
    // would skip those). It is then computed at once, without the frame and
    // the copy of its precedents that costs: a formula typed inside the table
    // it looks up meets every other one of the table so. When in doubt (names,
    // a pending cell), the frame decides.
    const auto readyAtOnce = [&](const TssFormula& f) {
        const auto listedRange = [&](TssSheet* sheet, const TssRect& range) {
            TReference ref;
            ref.Init(sheet, range);
            return isListed(ref);
        };
        return !listings.empty() &&
               NoPendingPrecedentsBut(f, listedRange, [](TssSheet*, const TssPoint&, const TssFormula*) {});
    };
    // Computes a formula the walk met, waiting meanwhile as it would in a
    // frame. A read of a cell its precedents did not announce (a lookup's
    // row, a reference made at run time) may lie deeper than evaluations
    // nest: that cell's formula is given back, to be computed first in a
    // frame of its own, and the formula again after it. The walk's order
    // follows the store's, not the chain's, so this is how a chain through a
    // table is computed without nesting. A formula given back that waits in
    // a frame below, or another workbook's, is the outermost evaluation's.
    TssEvaluationDepth& evaluationDepth = root.Workbook()->EvaluationDepth();
    const auto compute = [&](TssFormula* f) -> TssFormula* {
        f->SetWaitingOnPrecedents(true);
        struct TDone {
            TssFormula* formula;
            ~TDone() { formula->SetWaitingOnPrecedents(false); }
        } doneGuard{f};
        try {
            StoreResult(f);
        } catch (const TssDeferredEvaluation& deferral) {
            if (deferral.depth != &evaluationDepth || deferral.formula->WaitingOnPrecedents())
                throw;
            evaluationDepth.deferring = false;
            return deferral.formula;
        }
        return nullptr;
    };
    // A large range's pending formulas are listed a part at a time, the next
    // part once the frame has gone through the one before.
    constexpr size_t ListedPart = 128;
    const auto listingGoesOn = [&](size_t depth) {
        return !listings.empty() && listings.back().depth == depth && !listings.back().cursor.finished;
    };
    enter(&root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const size_t depth = stack.size() - 1;
        if (top.nextPending == pending.size() && listingGoesOn(depth)) {
            pending.resize(top.firstPending);
            top.nextPending = top.firstPending;
            TPendingWalk::TListing& listing = listings.back();
            AppendPendingFormulasIn(listing.range, pending, listing.cursor, false, ListedPart);
            continue;
        }
        if (top.nextPending < pending.size()) {
            TssFormula* f = pending[top.nextPending++];
            if (f->CalcState() != ssCalcPending || f->WaitingOnPrecedents() || !f->HasOrigin())
                continue;
            if (readyAtOnce(*f)) {
                if (TssFormula* first = compute(f)) {
                    enter(f);
                    enter(first);
                }
                continue;
            }
            if (top.nextPending == pending.size() && top.nextPrecedent == precedents.size() &&
                !listingGoesOn(depth)) {
                // Nothing of this frame is left to visit: what it pushed goes
                // before the next frame comes, so that a chain keeps the two
                // shared stacks short.
                pending.resize(top.firstPending);
                precedents.resize(top.firstPrecedent);
                top.nextPending = top.firstPending;
                top.nextPrecedent = top.firstPrecedent;
                endListing(depth);
            }
            enter(f);
            continue;
        }
        if (top.nextPrecedent < precedents.size()) {
            endListing(depth);
            pending.resize(top.firstPending);
            top.nextPending = top.firstPending;
            const TReference& ref = precedents[top.nextPrecedent++];
            if (ref.IsCell()) {
                AppendPendingFormulasIn(ref, pending);
                continue;
            }
            if (isListed(ref))
                continue;
            const size_t before = pending.size();
            TPendingCursor cursor;
            AppendPendingFormulasIn(ref, pending, cursor, false, ListedPart);
            if (pending.size() > before) {
                listings.push_back({depth, ref, cursor});
                ++listed[ref];
            }
            continue;
        }
        endListing(depth);
        TssFormula* done = top.formula;
        precedents.resize(top.firstPrecedent);
        pending.resize(top.firstPending);
        if (done != &root && done->CalcState() == ssCalcPending) {
            stack.pop_back();
            if (TssFormula* first = compute(done)) {
                enter(done);
                enter(first);
            }
        } else {
            done->SetWaitingOnPrecedents(false);
            stack.pop_back();
        }
    }
}

// The evaluation once the caller's use is known to be right: the re-entry
// guard, then the word code.
inline void EvaluateChecked(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset,
                            int colOffset, TssValue& result, const TKnownPrecedent& known = {})
{
    const TKeptRangesNotice notice(formula);
    if (formula.CalcState() == ssCalcEvaluating) {
        formula.SetReentryCount(uint8_t(formula.ReentryCount() + 1));
        if (formula.ReentryCount() >= 2) {
            formula.SetCalcState(ssCalcUpToDate);
            formula.SetReentryCount(0);
            result.SetError(errCircle);
            return;
        }
    } else {
        formula.SetReentryCount(0);
    }
    if (!formula.IsCompiled()) {
        formula.SetCalcState(ssCalcUpToDate);
        result.SetError(errSyntax);
        return;
    }
    formula.SetCalcState(ssCalcEvaluating);
    TssEvaluationDepth& depth = formula.Workbook()->EvaluationDepth();
    TStateGuard state{formula, depth};
    TDepthGuard nesting(depth.nesting);
    // What compares texts inside (lookups among them) compares as this formula's workbook does.
    TssTextComparisonScope texts(formula.Workbook()->TextComparisonMode());
    TEvaluation evaluation(formula, cell, keepReference, rowOffset, colOffset, known);
    evaluation.Run(result);
}

// A read of `formula`, pending, that would nest one evaluation too many: the
// evaluations under way unwind to the outermost one, which computes it. One
// throw crosses them all (nothing on the way catches it to throw it again):
// the unwinding costs little, even under the sanitizers.
[[noreturn]] void Defer(TssEvaluationDepth& depth, TssFormula& formula)
{
    depth.deferring = true;
    throw TssDeferredEvaluation{&depth, &formula};
}

// Whether `deferral` is this workbook's: the unwinding ends here.
bool DeferredHere(TssEvaluationDepth& depth, const TssDeferredEvaluation& deferral)
{
    if (deferral.depth != &depth)
        return false;
    depth.deferring = false;
    return true;
}

// Runs `attempt`, the outermost evaluation of a workbook (of `root`), to its
// end. Each time a read too deep cuts it short, the formula read is computed
// first from here, at the bottom of the program's stack, and the evaluation
// that read it runs again; the formulas so waiting form an explicit stack,
// the latest on top. A waiting formula is suspended: a read of it while the
// formulas above it are computed closes a cycle, and gives #CIRCLE!.
// Each formula is pushed while pending and popped once computed, so this
// ends; a chain is computed a bounded depth at a time, each formula at most
// a few times over.
template <typename Attempt>
void EvaluateOutermost(TssEvaluationDepth& depth, TssFormula& root, Attempt&& attempt)
{
    // Empty, and no allocation, unless a read went too deep.
    std::vector<TssFormula*> waiting;
    struct TResume {
        TssFormula& root;
        std::vector<TssFormula*>& waiting;
        ~TResume()
        {
            root.SetSuspended(false);
            for (TssFormula* f : waiting)
                f->SetSuspended(false);
        }
    } resume{root, waiting};
    for (;;) {
        try {
            if (waiting.empty()) {
                attempt();
                return;
            }
            TssFormula* top = waiting.back();
            top->SetSuspended(false);
            if (top->CalcState() == ssCalcPending)
                StoreResult(top);
            waiting.pop_back();
        } catch (const TssDeferredEvaluation& deferral) {
            if (!DeferredHere(depth, deferral))
                throw;
            (waiting.empty() ? &root : waiting.back())->SetSuspended(true);
            waiting.push_back(deferral.formula);
        }
    }
}

} // namespace

TssValueManager& WorkbookValueManager(TssWorkbook* workbook)
{
    return workbook->ValueManager();
}

TssValuePtr TssFormulaEvaluator::Evaluate(TssFormula& formula, const TssCell* cell, bool keepReference,
                                          int rowOffset, int colOffset)
{
    auto result = std::make_unique<TssValue>();
    EvaluateInto(formula, cell, keepReference, rowOffset, colOffset, *result);
    return result;
}

TssValuePtr TssFormulaEvaluator::EvaluateAtOrigin(TssFormula& formula)
{
    auto result = std::make_unique<TssValue>();
    EvaluateAtOriginInto(formula, *result);
    return result;
}

void TssFormulaEvaluator::EvaluateInto(TssFormula& formula, const TssCell* cell, bool keepReference, int rowOffset,
                                       int colOffset, TssValue& result)
{
    if (formula.HasOrigin() && cell)
        throw Exception(QStringLiteral("Formula: not MFC and Assigned(ACell)"));
    if (!formula.HasOrigin() && !cell)
        throw Exception(QStringLiteral("Formula: MFC and not Assigned(ACell))"));
    TssEvaluationDepth& depth = formula.Workbook()->EvaluationDepth();
    if (depth.nesting != 0 || depth.atOrigin != 0) {
        EvaluateChecked(formula, cell, keepReference, rowOffset, colOffset, result);
        return;
    }
    // The outermost evaluation (a format's or a name's formula read from
    // outside a recalculation): the cells it reads are computed from here.
    TDepthGuard outermost(depth.atOrigin);
    EvaluateOutermost(depth, formula, [&] {
        result = TssValue();
        EvaluateChecked(formula, cell, keepReference, rowOffset, colOffset, result);
    });
}

void TssFormulaEvaluator::EvaluateAtOriginInto(TssFormula& formula, TssValue& result)
{
    TssEvaluationDepth& depth = formula.Workbook()->EvaluationDepth();
    const bool outermost = depth.nesting == 0 && depth.atOrigin == 0;
    TDepthGuard atOrigin(depth.atOrigin);
    if (!formula.HasOrigin())
        throw Exception(QStringLiteral("Formula: MFC and not Assigned(ACell))"));
    if (!outermost) {
        if (formula.Suspended() && formula.CalcState() == ssCalcPending) {
            result.SetError(errCircle);
            return;
        }
        if (depth.nesting >= MaxNesting) {
            // Read while it is evaluated, deeper down: a cycle, which nesting
            // once more (as the re-entry guard would) only makes deeper.
            if (formula.CalcState() == ssCalcEvaluating) {
                result.SetError(errCircle);
                return;
            }
            Defer(depth, formula);
        }
        EvaluateChecked(formula, nullptr, false, 0, 0, result);
        return;
    }
    // Outside a recalculation nothing holds a cached criterion or value
    // array between two outermost evaluations: cells may have changed.
    // Within one, the caches were emptied when it began and last for it.
    if (!formula.Workbook()->IsEvaluatingList())
        WorkbookValueManager(formula.Workbook()).ClearCaches();
    TKnownPrecedent known;
    try {
        ComputePendingPrecedents(formula, known);
    } catch (const TssDeferredEvaluation& deferral) {
        if (!DeferredHere(depth, deferral))
            throw;
        // The walk met a chain its precedents did not announce: what it
        // computed stays, the rest is computed as the formula reads it.
        known = {};
    }
    EvaluateOutermost(depth, formula, [&] {
        result = TssValue();
        EvaluateChecked(formula, nullptr, false, 0, 0, result, std::exchange(known, TKnownPrecedent{}));
    });
}
