/*
 * Lets a test type formulas into a sheet and read back what the evaluator made of them. The suite
 * setup installs RegisterStubs as the routine for the logic family, and each test then gets its
 * own workbook, dependency manager and first sheet. Input stores text, Value and Number read the
 * calculated result, and Eval does both and returns a copy. The stubs get their arguments as a
 * value list and return a new value. The two call counters and g_otherCell are shared by all tests
 * in the process and aren't reset by the fixture, so a test sets them itself or compares
 * differences.
 */
#pragma once
// A workbook that computes: formula, cell and evaluator hooks installed, the
// real dependency manager, and stub worksheet functions (IF, SUM, a volatile
// counter, readers through the value manager's caches) registered for the
// families that these tests need.

#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/function_registry/ssFunctionRepository.h"
#include "spreadsheet/calc/values/ssCriteria.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace evaluator_test {

// Also the source of VOLA's result, so a cell that shows a new number was calculated again.
inline int g_volatileCalls = 0;
// Counts every entry into StubIf, also those that end in an error.
inline int g_ifCalls = 0;

// The cell that OTHER() reads, in any workbook.
struct TOtherCell {
    TssSheet* sheet = nullptr;
    int col = 0;
    int row = 0;
};
// Doesn't own the sheet: a test that sets it must clear it before its workbook goes. While the
// sheet is null, OTHER() gives errRef.
inline TOtherCell g_otherCell;

// Puts the same name in every slot, so a stub has one name whichever slot is looked up.
inline TssFnctNames SameNames(const char* name)
{
    TssFnctNames names;
    names.fill(QString::fromLatin1(name));
    return names;
}

inline TssValuePtr StubIf(const TssValueList& args, TssValueManager* vm, TssFunctionExtra& extra)
{
    ++g_ifCalls;
    const TssValue* condition = TssValue::GetValueAt(args.GetItem(0), extra.Col, extra.Row, false);
    bool truth = false;
    if (!vm->TryValueToBoolean(*condition, truth))
        return TssValue::CreateError(errValue);
    // The number is an index into the arguments, where 0 is the condition. IF(FALSE,5) has two
    // arguments and chooses index 2, so it falls through to FALSE.
    const int chosen = truth ? 1 : 2;
    if (chosen >= args.Count())
        return TssValue::CreateBoolean(false);
    const TssValue* value = TssValue::GetValueAt(args.GetItem(chosen), extra.Col, extra.Row, false);
    return TssValue::Clone(value);
}

inline TssValuePtr StubSum(const TssValueList& args, TssValueManager* vm, TssFunctionExtra&)
{
    return vm->SumValues(args);
}

// SUBTOTAL(9, ...) only: the sum that skips other subtotals.
inline TssValuePtr StubSubtotal(const TssValueList& args, TssValueManager* vm, TssFunctionExtra&)
{
    // Argument 0, the function number, is left out and never looked at, so any number gives the
    // sum. The others are cloned because the argument list is const and the new list needs values
    // of its own.
    TssValueList rest;
    for (int i = 1; i < args.Count(); ++i)
        rest.Add(TssValue::Clone(args.GetItem(i)));
    return vm->SubtotalSum(rest);
}

// COUNTPOS(range): the cells of the range above 0, through the criteria cache.
inline TssValuePtr StubCountPositive(const TssValueList& args, TssValueManager* vm, TssFunctionExtra&)
{
    // A plain value such as COUNTPOS(5) has no reference and ends in errRef.
    const TReference* range = args.GetItem(0)->GetReference();
    if (!range)
        return TssValue::CreateError(errRef);
    TssValuePtr criterion(TssValue::CreateString(QStringLiteral(">0")));
    // Cells of 3, -1, 0 and 7 set two bits, so the result is 2.
    const TCacheBooleanArray* bits = vm->GetCriteria(*criterion, 0)->MatchReference(*range);
    int count = 0;
    for (int i = 0; i < bits->Count(); ++i)
        count += bits->GetBit(i) ? 1 : 0;
    return TssValue::CreateNumber(count);
}

// VALSUM(range): the numbers of the range, read through the value-array cache.
inline TssValuePtr StubValueArraySum(const TssValueList& args, TssValueManager* vm, TssFunctionExtra&)
{
    if (!args.GetItem(0)->GetReference())
        return TssValue::CreateError(errRef);
    // The lease is held in a local until the loop is done, since the loop reads through it.
    const TssValueArrayLease array = vm->GetValueArray(*args.GetItem(0));
    double sum = 0;
    for (int i = 0; i < array->Count(); ++i)
        sum += array->GetValue(i)->AsNumber();
    return TssValue::CreateNumber(sum);
}

inline TssValuePtr StubVolatile(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    // Incremented before use: from a counter of 0 the first call gives 1.
    return TssValue::CreateNumber(++g_volatileCalls);
}

inline TssValuePtr StubThrow(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    // Thrown from inside a function call, so a test can see how the evaluator deals with it.
    throw Exception(QStringLiteral("boom"));
}

inline TssValuePtr StubInfinity(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    return TssValue::CreateNumber(std::numeric_limits<double>::infinity());
}

inline TssValuePtr StubOther(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    // OTHER takes no arguments, so the formula's text doesn't show which cell it reads.
    if (!g_otherCell.sheet)
        return TssValue::CreateError(errRef);
    return TssValue::Clone(g_otherCell.sheet->GetCalculatedValue(g_otherCell.col, g_otherCell.row));
}

// FIRST(x, ...): its first argument as it came, a reference unresolved.
inline TssValuePtr StubFirst(const TssValueList& args, TssValueManager*, TssFunctionExtra&)
{
    return TssValue::Clone(args.GetItem(0));
}

// Several stubs read argument 0 without checking the count, so lowering a minimum to 0 here needs
// a check there.
inline void RegisterStubs(TssFunctionRepository& repository)
{
    auto add = [&](const char* name, TssFunctionCallback callback, int min, int max, bool isVolatile) {
        auto f = TssFunction::Create(ssCategoryLogic, SameNames(name), callback);
        f->SetArgCount(min, max);
        f->SetVolatile(isVolatile);
        repository.Register(std::move(f));
    };
    add("IF", StubIf, 2, 3, false);
    add("SUM", StubSum, 1, ssUnboundedArgs, false);
    // The only stub registered as volatile; OTHER isn't, although its result can change without
    // its formula changing.
    add("VOLA", StubVolatile, 0, 0, true);
    add("BOOM", StubThrow, 0, 0, false);
    add("INFINITE", StubInfinity, 0, 0, false);
    add("SUBTOTAL", StubSubtotal, 2, ssUnboundedArgs, false);
    add("COUNTPOS", StubCountPositive, 1, 1, false);
    add("VALSUM", StubValueArraySum, 1, 1, false);
    add("OTHER", StubOther, 0, 0, false);
    add("FIRST", StubFirst, 1, ssUnboundedArgs, false);
}

class EvaluatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SetFunctionFamilyRoutine(sffLogic, RegisterStubs);
        TOperatorCharTable::Initialize();
    }
    void SetUp() override
    {
        // The manager is attached before the first sheet is added, so that sheet never exists
        // without it.
        deps = std::make_shared<TssDependencyManager>(&wb);
        wb.SetDependencyManager(deps);
        sheet = wb.AddSheet(QStringLiteral("Sheet1"));
    }
    // Freeing the sheets must not look formulas up in an index whose names are already gone.
    void TearDown() override { wb.SetDependencyManager(nullptr); }

    // A formula stored without recalculation (for building big sheets).
    void PutFormula(int col, int row, const QString& text)
    {
        // If parsing fails, the assertion leaves only this helper, the formula is freed and the
        // test goes on. On success, release() hands the formula over to the sheet's store.
        auto f = std::make_unique<TssFormula>(&wb, sheet, ssPoint(col, row));
        f->Parse(text, wb.FormatSettings(), flEN);
        ASSERT_TRUE(f->IsCompiled()) << text.toStdString();
        sheet->Cells().Formulas().SetFormula(col, row, f.release());
    }

    void Input(int col, int row, const QString& text, TssSheet* on = nullptr)
    {
        // The circular flag is dropped, so a test that needs it must call SetInput itself.
        bool circular = false;
        (on ? on : sheet)->SetInput(col, row, text, circular);
    }
    const TssValue* Value(int col, int row, TssSheet* on = nullptr)
    {
        return (on ? on : sheet)->GetCalculatedValue(col, row);
    }
    double Number(int col, int row) { return Value(col, row)->AsNumber(); }
    // The result of a formula typed in a free cell.
    TssValuePtr Eval(const QString& text, int col = 20, int row = 1)
    {
        // Overwrites the target cell, so a second call with the default position replaces the
        // first formula. The clone keeps the earlier result usable.
        Input(col, row, text);
        return TssValue::Clone(Value(col, row));
    }

    // Declared before deps, so it is destroyed after the manager that points to it.
    TssWorkbook wb{flEN};
    std::shared_ptr<TssDependencyManager> deps;
    TssSheet* sheet = nullptr;
};

} // namespace evaluator_test
