#include "EvaluatorFixture.h"

#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/values/ssValueArray.h"

#include <cmath>
#include <functional>
#include <vector>

namespace evaluator_test {
namespace {

struct Case {
    const char* formula;
    TssValueKind kind;
    double number;        // numbers and booleans
    uint8_t error;        // errors
    const char* text;     // strings
};

constexpr TssValueKind N = TssValueKind::Number;
constexpr TssValueKind B = TssValueKind::Boolean;
constexpr TssValueKind E = TssValueKind::Error;
constexpr TssValueKind S = TssValueKind::String;

void Check(const Case& c, const TssValue& v)
{
    ASSERT_EQ(v.Kind(), c.kind) << c.formula;
    switch (c.kind) {
    case TssValueKind::Number:
        EXPECT_NEAR(v.AsNumber(), c.number, 1e-12) << c.formula;
        break;
    case TssValueKind::Boolean:
        EXPECT_EQ(v.GetBoolean(), uint8_t(c.number)) << c.formula;
        break;
    case TssValueKind::Error:
        EXPECT_EQ(v.GetErrorCode(), c.error) << c.formula;
        break;
    default:
        EXPECT_EQ(v.GetText(), QString::fromUtf8(c.text)) << c.formula;
        break;
    }
}

TEST_F(EvaluatorTest, OperatorsPrecedenceCoercionAndErrors)
{
    Input(1, 1, QStringLiteral("3"));
    Input(2, 1, QStringLiteral("abc"));
    wb.AddSheet(QStringLiteral("Sheet2"));
    const Case cases[] = {
        {"=1+2*3", N, 7, 0, ""},
        {"=(1+2)*3", N, 9, 0, ""},
        {"=2^3^2", N, 64, 0, ""},
        {"=-2^2", N, 4, 0, ""},
        {"=10-4-3", N, 3, 0, ""},
        {"=50%", N, 0.5, 0, ""},
        {"=A1*2", N, 6, 0, ""},
        {"=\"2\"+A1", N, 5, 0, ""},
        {"=TRUE+1", N, 2, 0, ""},
        {"=B1+1", E, 0, errValue, ""},
        {"=1/0", E, 0, errDiv0, ""},
        {"=0^0", E, 0, errNum, ""},
        {"=(1/0)+B1", E, 0, errDiv0, ""},
        {"=\"a\"&TRUE", S, 0, 0, "aTRUE"},
        {"=1&2", S, 0, 0, "12"},
        {"=1<\"a\"", B, 1, 0, ""},
        {"=\"a\"<TRUE", B, 1, 0, ""},
        {"=C5=0", B, 1, 0, ""},
        {"=\"A\"=\"a\"", B, 1, 0, ""},
        {"=C5", N, 0, 0, ""},
        {"=IF(FALSE,1/0,2)", N, 2, 0, ""},
        {"=IF(TRUE,2,1/0)", N, 2, 0, ""},
        {"=IF(FALSE,1)", B, 0, 0, ""},
        {"=IF(\"x\",1,2)", E, 0, errValue, ""},
        {"=IF(1/0,1,2)", E, 0, errDiv0, ""},
        {"=IF(TRUE)", E, 0, errParam, ""},           // a wrong count is a plain call's #PARAM!
        {"=IF(FALSE,1,2,3)", E, 0, errParam, ""},
        {"=IF(A1>2,IF(A1>5,\"big\",\"mid\"),\"small\")", S, 0, 0, "mid"},
        {"=SUM(A1,4,5)", N, 12, 0, ""},
        {"=FOO(1)", E, 0, errName, ""},
        {"=nosuchname", E, 0, errName, ""},
        {"=BOOM()", E, 0, errNum, ""},
        {"=INFINITE()", E, 0, errNum, ""},
        {"=SUM(1,2", E, 0, errSyntax, ""},
        {"=Sheet9!A1", E, 0, errRef, ""},
        {"=A1:B2", E, 0, errValue, ""},
        {"=(A1,B1)", E, 0, errNotSupported, ""},
        {"=1E308*10", E, 0, errNum, ""},
    };
    for (const Case& c : cases) {
        auto v = Eval(QString::fromUtf8(c.formula));
        Check(c, *v);
    }
}

TEST_F(EvaluatorTest, ConcatUsesTheWorkbookLanguage)
{
    TssWorkbook fr{flFR};
    fr.SetDependencyManager(std::make_shared<TssDependencyManager>(&fr));
    TssSheet* s = fr.AddSheet(QStringLiteral("F"));
    bool circular = false;
    s->SetInput(1, 1, QStringLiteral("=\"a\"&VRAI"), circular);
    EXPECT_EQ(s->GetCalculatedValue(1, 1)->GetText(), QStringLiteral("aVRAI"));
}

TEST_F(EvaluatorTest, ImplicitIntersectionAndKeepReference)
{
    Input(1, 1, QStringLiteral("1"));
    Input(1, 2, QStringLiteral("2"));
    Input(1, 3, QStringLiteral("=A1:A2"));
    EXPECT_EQ(Value(1, 3)->GetErrorCode(), errValue);
    Input(2, 2, QStringLiteral("=A1:A2"));
    EXPECT_EQ(Number(2, 2), 2);

    TssFormula f(&wb, sheet, ssPoint(5, 5));
    f.Parse(QStringLiteral("=A1:A2"), wb.FormatSettings(), flEN);
    ASSERT_TRUE(f.IsCompiled());
    TssValuePtr kept(TssFormulaEvaluator::Evaluate(f, nullptr, true, 0, 0));
    ASSERT_TRUE(kept->IsReference());
    EXPECT_EQ(kept->GetRefRowCount(), 2);
}

TEST_F(EvaluatorTest, FormulasWithoutOriginNeedACellAndMoveByOffsets)
{
    Input(1, 1, QStringLiteral("10"));
    Input(1, 2, QStringLiteral("20"));
    TssFormula rule(&wb);
    rule.Parse(QStringLiteral("=A1*2"), wb.FormatSettings(), flEN);
    ASSERT_TRUE(rule.IsCompiled());
    const TssCell cell(sheet, 3, 3);
    EXPECT_THROW(TssFormulaEvaluator::Evaluate(rule, nullptr, false, 0, 0), Exception);
    TssValuePtr moved(TssFormulaEvaluator::Evaluate(rule, &cell, false, 1, 0));
    EXPECT_EQ(moved->AsNumber(), 40);
    TssValuePtr off(TssFormulaEvaluator::Evaluate(rule, &cell, false, -1, 0));
    EXPECT_EQ(off->GetErrorCode(), errRef);

    TssFormula own(&wb, sheet, ssPoint(4, 4));
    own.Parse(QStringLiteral("=1"), wb.FormatSettings(), flEN);
    try {
        TssFormulaEvaluator::Evaluate(own, &cell, false, 0, 0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Formula: not MFC and Assigned(ACell)"));
    }
}

TEST_F(EvaluatorTest, AnInputRecalculatesExactlyItsDependents)
{
    Input(1, 1, QStringLiteral("1"));
    Input(2, 1, QStringLiteral("=A1+1"));
    Input(3, 1, QStringLiteral("=SUM(A1:A10)"));
    Input(4, 1, QStringLiteral("=B1*10"));
    Input(5, 1, QStringLiteral("=VOLA()"));
    Input(6, 1, QStringLiteral("=Z9"));
    const double volatileBefore = Number(5, 1);
    Input(1, 5, QStringLiteral("100"));
    EXPECT_EQ(Number(3, 1), 101);
    EXPECT_GT(Number(5, 1), volatileBefore);
    Input(1, 1, QStringLiteral("5"));
    EXPECT_EQ(Number(2, 1), 6);
    EXPECT_EQ(Number(4, 1), 60);
    EXPECT_EQ(Number(3, 1), 105);

    std::vector<TssFormula*> found;
    deps->GetCellDependents(sheet, ssPoint(1, 1), found, true);
    std::vector<TssFormula*> expected{sheet->Cells().Formulas().GetFormula(2, 1),
                                      sheet->Cells().Formulas().GetFormula(3, 1),
                                      sheet->Cells().Formulas().GetFormula(5, 1)};
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(EvaluatorTest, CircularReferencesGiveCircleAndTerminate)
{
    bool circular = false;
    sheet->SetInput(1, 1, QStringLiteral("=A1+1"), circular);
    EXPECT_EQ(Value(1, 1)->GetErrorCode(), errCircle);
    Input(2, 1, QStringLiteral("=C1"));
    Input(3, 1, QStringLiteral("=B1"));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(Value(2, 1)->GetErrorCode(), errCircle);
    EXPECT_EQ(Value(3, 1)->GetErrorCode(), errCircle);
}

TEST_F(EvaluatorTest, ALongCycleEndsWithoutDeepNesting)
{
    const int n = 20000;
    for (int row = 1; row < n; ++row)
        PutFormula(1, row, QStringLiteral("=A%1+1").arg(row + 1));
    PutFormula(1, n, QStringLiteral("=A1+1"));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(Value(1, 1)->GetErrorCode(), errCircle);
    // No formula is left marked as waiting on its precedents, however the walk ended.
    for (int row = 1; row <= n; ++row)
        ASSERT_FALSE(sheet->Cells().Formulas().GetFormula(1, row)->WaitingOnPrecedents()) << row;
}

TEST_F(EvaluatorTest, ChainsThroughRangesComputeEachFormulaAfterItsPrecedents)
{
    // Upward, each formula reading a range of two below and the cell beside
    // it, so that one precedent holds several pending formulas while the walk
    // goes deeper: A(r) = SUM(A(r+1):A(r+2)) + B(r), B(r) = A(r+1) + 1.
    const int n = 40;   // the values stay exact integers
    sheet->Cells().Values().SetValue(1, n, TssValue::CreateNumber(1));
    sheet->Cells().Values().SetValue(1, n + 1, TssValue::CreateNumber(0));
    for (int row = 1; row < n; ++row) {
        PutFormula(1, row, QStringLiteral("=SUM(A%1:A%2)+B%3").arg(row + 1).arg(row + 2).arg(row));
        PutFormula(2, row, QStringLiteral("=A%1+1").arg(row + 1));
    }
    std::vector<double> a(n + 2, 0.0);
    a[size_t(n)] = 1;
    for (int row = n - 1; row >= 1; --row)
        a[size_t(row)] = a[size_t(row) + 1] + a[size_t(row) + 2] + (a[size_t(row) + 1] + 1);
    for (int round = 0; round < 2; ++round) {
        wb.Recalculate(TssRecalcMode::Full);
        for (int row = 1; row < n; ++row) {
            ASSERT_EQ(Number(1, row), a[size_t(row)]) << round << " " << row;
            ASSERT_EQ(Number(2, row), a[size_t(row) + 1] + 1) << round << " " << row;
        }
    }
}

TEST_F(EvaluatorTest, NamesResolveAndDependOnTheirRange)
{
    Input(1, 1, QStringLiteral("4"));
    Input(1, 2, QStringLiteral("6"));
    auto name = TssDefinedName::Create();
    name->SetName(QStringLiteral("Data"));
    TSheetDependency range;
    TssRect rect;
    rect.TopLeft = ssPoint(1, 1);
    rect.BottomRight = ssPoint(1, 2);
    range.InitRange(QStringLiteral("Sheet1"), rect, TssRefFlags{});
    name->SetReference(range);
    wb.DefinedNames().Add(std::move(name));
    Input(2, 1, QStringLiteral("=SUM(Data)"));
    EXPECT_EQ(Number(2, 1), 10);
    Input(1, 2, QStringLiteral("16"));
    EXPECT_EQ(Number(2, 1), 20);
}

TEST_F(EvaluatorTest, SubtotalsSkipOtherSubtotals)
{
    Input(1, 1, QStringLiteral("1"));
    Input(1, 2, QStringLiteral("=SUBTOTAL(9,A1)"));
    Input(1, 3, QStringLiteral("5"));
    Input(1, 4, QStringLiteral("=SUBTOTAL(9,A1:A3)"));
    Input(2, 1, QStringLiteral("=SUM(A1:A3)"));
    EXPECT_EQ(Number(1, 4), 6);
    EXPECT_EQ(Number(2, 1), 7);
}

TEST_F(EvaluatorTest, RangesReadBySeveralFormulasAreCollectedOnce)
{
    Input(1, 1, QStringLiteral("1"));
    Input(2, 1, QStringLiteral("=SUM(A1:A5)"));
    TssRect rect;
    rect.TopLeft = ssPoint(1, 1);
    rect.BottomRight = ssPoint(1, 5);
    TssValuePtr ref(TssValue::CreateRangeReference(sheet, rect));
    TssValueManager& vm = WorkbookValueManager(&wb);
    EXPECT_FALSE(vm.GetValueArray(*ref)->Cached);
    Input(3, 1, QStringLiteral("=SUM(A1:A5)*2"));
    {
        const TssValueArrayLease shared = vm.GetValueArray(*ref);
        EXPECT_TRUE(shared->Cached);
        EXPECT_EQ(vm.GetValueArray(*ref).get(), shared.get());
        EXPECT_EQ(shared->GetValue(0)->AsNumber(), 1);
    }
    EXPECT_EQ(vm.ValueArrayCacheCount(), 1);
    vm.ClearCaches();
}

TEST_F(EvaluatorTest, CriteriaMatchesLastForOneRecalculationAndNoLonger)
{
    // The range holds formulas that the recalculation reaches after the
    // formulas reading it; the match array must see their final values.
    for (int row = 1; row <= 3; ++row)
        Input(2, row, QString::number(row - 2)); // -1, 0, 1
    Input(4, 1, QStringLiteral("=COUNTPOS(A1:A3)"));
    Input(4, 2, QStringLiteral("=COUNTPOS(A1:A3)+10"));
    for (int row = 1; row <= 3; ++row)
        Input(1, row, QStringLiteral("=B%1*2").arg(row));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(Number(4, 1), 1);
    EXPECT_EQ(Number(4, 2), 11);
    EXPECT_GE(WorkbookValueManager(&wb).CriteriaCache().HitCount(), 1u); // the second read shared the first's criteria
    Input(2, 1, QStringLiteral("5"));
    EXPECT_EQ(Number(4, 1), 2);
    EXPECT_EQ(Number(4, 2), 12);
    // A value stored without recalculation is seen by the next evaluation.
    sheet->Cells().Values().SetValue(2, 2, TssValue::CreateNumber(7));
    EXPECT_EQ(Eval(QStringLiteral("=COUNTPOS(B1:B3)"))->AsNumber(), 3);
}

// A function may read a pending formula of another workbook while this one
// evaluates: that is the other workbook's outermost evaluation, whatever depth
// this one has reached, so it empties the other's caches first and sees a
// value stored there without recalculation.
TEST_F(EvaluatorTest, AnotherWorkbookReadDuringAnEvaluationStartsItsOwnOutermostEvaluation)
{
    TssWorkbook other{flEN};
    other.SetDependencyManager(std::make_shared<TssDependencyManager>(&other));
    TssSheet* data = other.AddSheet(QStringLiteral("Data"));
    Input(1, 1, QStringLiteral("1"), data);
    Input(1, 2, QStringLiteral("-1"), data);
    Input(1, 3, QStringLiteral("-1"), data);
    Input(3, 1, QStringLiteral("=COUNTPOS(A1:A3)"), data);
    ASSERT_EQ(Value(3, 1, data)->AsNumber(), 1); // its match array stays in the other's cache
    data->Cells().Values().SetValue(1, 2, TssValue::CreateNumber(5));
    data->Cells().Formulas().GetFormula(3, 1)->SetCalcState(ssCalcPending);
    g_otherCell = TOtherCell{data, 3, 1};
    struct TReset {
        ~TReset() { g_otherCell = TOtherCell{}; }
    } reset;
    Input(1, 1, QStringLiteral("=OTHER()*10"));
    EXPECT_EQ(Number(1, 1), 20);
    EXPECT_EQ(Value(3, 1, data)->AsNumber(), 2);
    other.SetDependencyManager(nullptr);
}

// A formula inside the range it reads is evaluated once more while the range
// is read, and that inner run fills the same cache entries first: the match
// array, the value array and its slot for the formula's own cell. Whatever
// the outer run stored or read meanwhile, what a cache hands out must stay
// alive (ASan checks every read), for the formula and for a later reader of
// the same range in the same recalculation.
TEST_F(EvaluatorTest, CachesFilledWhileTheirOwnFormulaReEntersHandOutLiveEntries)
{
    struct {
        const char* reader; // typed in B1, inside its range; A1 holds 2
        const char* other;  // typed in E1 first, outside the range
        double own;         // B1: its own cell reads as #CIRCLE!, which counts for nothing
    } const cases[] = {
        {"=COUNTPOS(A1:C3)", "0", 1},
        {"=COUNTPOS(A1:C3)", "=COUNTPOS(A1:C3)", 1},
        // Read by two formulas, so the value array is cached for the recalculation.
        {"=VALSUM(A1:C3)", "=VALSUM(A1:C3)", 2},
        {"=VALSUM(A1:C3)+COUNTPOS(A1:C3)", "=VALSUM(A1:C3)*COUNTPOS(A1:C3)", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        Input(5, 1, QString::fromLatin1(c.other));
        Input(1, 1, QStringLiteral("2"));
        Input(2, 1, QString::fromLatin1(c.reader));
        EXPECT_EQ(Value(2, 1)->AsNumber(), c.own);
        EXPECT_TRUE(Value(5, 1)->IsNumber());
        wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(Value(2, 1)->AsNumber(), c.own);
        EXPECT_TRUE(Value(5, 1)->IsNumber());
        Input(2, 1, QStringLiteral("0"));
    }
}

TEST_F(EvaluatorTest, RebuildRegistersEveryFormulaAgain)
{
    TssSheet* other = wb.AddSheet(QStringLiteral("Other"));
    Input(1, 1, QStringLiteral("1"));
    Input(2, 1, QStringLiteral("=A1+1"));
    Input(1, 1, QStringLiteral("=Sheet1!A1*3"), other);
    Input(2, 2, QStringLiteral("=SUM(A1:A9)"));
    const int entries = deps->GetEntryCount();
    deps->Clear();
    EXPECT_EQ(deps->GetEntryCount(), 0);
    deps->Rebuild();
    EXPECT_EQ(deps->GetEntryCount(), entries);
    EXPECT_EQ(deps->GetRangeKeyCount(), 1);
    std::vector<TssFormula*> found;
    deps->GetCellDependents(sheet, ssPoint(1, 1), found, true);
    EXPECT_EQ(found.size(), 3u);
    int64_t listBytes = 0;
    EXPECT_GT(deps->GetMemorySize(listBytes), listBytes);
    EXPECT_GT(listBytes, 0);
    Input(1, 1, QStringLiteral("2"));
    EXPECT_EQ(Value(1, 1, other)->AsNumber(), 6);
}

// Code written by hand: what the compiler never emits must still end in an error value.
TEST_F(EvaluatorTest, HandWrittenCodeOperatorsAndCorruptStacks)
{
    wb.AddSheet(QStringLiteral("Sheet2"));
    Input(1, 1, QStringLiteral("7"));
    auto cellRef = [](const char* sheetName, int col, int row) {
        TSheetDependency dep;
        dep.InitCell(QString::fromLatin1(sheetName), ssPoint(col, row), false, false);
        return dep;
    };
    auto run = [&](const std::function<void(TssFormula&)>& build, bool keep = false) {
        TssFormula f(&wb, sheet, ssPoint(9, 9));
        build(f);
        f.SetCompiled(true);
        return TssFormulaEvaluator::Evaluate(f, nullptr, keep, 0, 0);
    };
    // A1:Sheet2!B2
    auto v = run([&](TssFormula& f) {
        f.Emit(ocCellRef, f.AddSheetRef(cellRef("", 1, 1)));
        f.Emit(ocCellRef, f.AddSheetRef(cellRef("Sheet2", 2, 2)));
        f.Emit(ocRange);
    });
    EXPECT_EQ(v->GetErrorCode(), errRef);
    // B3:A1 on one sheet: the bounding range.
    v = run(
        [&](TssFormula& f) {
            f.Emit(ocCellRef, f.AddSheetRef(cellRef("", 2, 3)));
            f.Emit(ocCellRef, f.AddSheetRef(cellRef("", 1, 1)));
            f.Emit(ocRange);
        },
        true);
    ASSERT_TRUE(v->IsReference());
    EXPECT_EQ(v->GetReference()->TopLeft, ssPoint(1, 1));
    EXPECT_EQ(v->GetReference()->BottomRight, ssPoint(2, 3));
    // A call that claims more arguments than the stack holds.
    v = run([&](TssFormula& f) {
        f.Emit(ocUnknownFunction, f.AddString(QStringLiteral("FOO")));
        f.Emit(ocSmallInt, 1);
        f.Emit(ocCall, 5);
    });
    EXPECT_EQ(v->GetErrorCode(), errValue);
    // Two values left: no single result.
    v = run([&](TssFormula& f) {
        f.Emit(ocSmallInt, 1);
        f.Emit(ocSmallInt, 2);
    });
    EXPECT_EQ(v->GetErrorCode(), errSyntax);
    // A formula that is not compiled.
    TssFormula broken(&wb, sheet, ssPoint(9, 9));
    EXPECT_EQ(TssFormulaEvaluator::Evaluate(broken, nullptr, false, 0, 0)->GetErrorCode(),
              errSyntax);
}

// Formulas that hold many operands at once, so the value stack outgrows its
// first slots while texts, cell reads and errors sit on it.
TEST_F(EvaluatorTest, DeepOperandStacksKeepEveryValue)
{
    Input(1, 1, QStringLiteral("2"));
    Input(2, 1, QStringLiteral("xy"));
    const auto nested = [](int depth, const QString& operand, const QString& op) {
        QString text = QStringLiteral("=");
        for (int i = 0; i < depth; ++i)
            text += operand + op + QStringLiteral("(");
        text += operand;
        text += QString(depth, u')');
        return text;
    };
    struct DeepCase {
        int depth;
        const char* operand;
        const char* op;
        TssValueKind kind;
        double number;
        uint8_t error;
    };
    const DeepCase cases[] = {
        {40, "1", "+", N, 41, 0},
        {40, "A1", "+", N, 82, 0},
        {40, "A1", "*", N, std::pow(2.0, 41), 0},
        {20, "B1", "&", S, 0, 0},
        {32, "A1", "-", N, 2, 0},
        {40, "(1/0)", "+", E, 0, errDiv0},
        {40, "B1", "+", E, 0, errValue},
    };
    for (const DeepCase& c : cases) {
        const QString text = nested(c.depth, QString::fromLatin1(c.operand), QString::fromLatin1(c.op));
        auto v = Eval(text);
        ASSERT_EQ(v->Kind(), c.kind) << text.toStdString();
        if (c.kind == N)
            EXPECT_DOUBLE_EQ(v->AsNumber(), c.number) << text.toStdString();
        else if (c.kind == E)
            EXPECT_EQ(v->GetErrorCode(), c.error) << text.toStdString();
        else
            EXPECT_EQ(v->GetText(), QStringLiteral("xy").repeated(c.depth + 1));
    }
}

// An operator whose left operand is a function's marker reads it as #SYNTAX!;
// an unknown function's marker holds #NAME?, which the operator passes on.
TEST_F(EvaluatorTest, OperatorsOverFunctionMarkersGiveTheMarkersError)
{
    Input(1, 1, QStringLiteral("7"));
    auto run = [&](const std::function<void(TssFormula&)>& build) {
        TssFormula f(&wb, sheet, ssPoint(9, 9));
        build(f);
        f.SetCompiled(true);
        return TssFormulaEvaluator::Evaluate(f, nullptr, false, 0, 0);
    };
    TSheetDependency a1;
    a1.InitCell(QString(), ssPoint(1, 1), false, false);
    const int sumId = GetFunctionRepository().Find(QStringLiteral("SUM"), flEN)->Id();
    auto v = run([&](TssFormula& f) {
        f.Emit(ocFunction, sumId);
        f.Emit(ocSmallInt, 1);
        f.Emit(ocAdd);
    });
    EXPECT_EQ(v->GetErrorCode(), errSyntax);
    v = run([&](TssFormula& f) {
        f.Emit(ocFunction, sumId);
        f.Emit(ocCellRef, f.AddSheetRef(a1));
        f.Emit(ocMultiply);
    });
    EXPECT_EQ(v->GetErrorCode(), errSyntax);
    v = run([&](TssFormula& f) {
        f.Emit(ocUnknownFunction, f.AddString(QStringLiteral("FOO")));
        f.Emit(ocCellRef, f.AddSheetRef(a1));
        f.Emit(ocAdd);
    });
    EXPECT_EQ(v->GetErrorCode(), errName);
    // A cell read on the left and on the right.
    v = run([&](TssFormula& f) {
        f.Emit(ocCellRef, f.AddSheetRef(a1));
        f.Emit(ocCellRef, f.AddSheetRef(a1));
        f.Emit(ocSubtract);
        f.Emit(ocSmallInt, 3);
        f.Emit(ocDivide);
    });
    EXPECT_EQ(v->AsNumber(), 0);
}

TEST_F(EvaluatorTest, TypedInputThroughTheCellsComputesAndRecalculatesDependents)
{
    Input(1, 1, QStringLiteral("2"));
    Input(2, 1, QStringLiteral("=A1*3"));
    Input(3, 1, QStringLiteral("=SUM(A1:B1)"));
    EXPECT_EQ(Number(2, 1), 6);
    EXPECT_EQ(Number(3, 1), 8);
    Input(1, 1, QStringLiteral("5"));
    EXPECT_EQ(Number(2, 1), 15);
    EXPECT_EQ(Number(3, 1), 20);
    Input(1, 1, QStringLiteral("abc"));
    EXPECT_EQ(Value(2, 1)->GetErrorCode(), errValue);
}

// Engines over the library's one: what their EvaluateFormula gives is what
// the cell stores, unless they declare they left it alone.
class FixedEngine : public TssFormulaEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula&) override { return TssValue::CreateNumber(42); }
};

class NothingEngine : public TssFormulaEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula&) override { return nullptr; }
};

class CountingEngine : public TssFormulaEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula& formula) override
    {
        ++calls;
        return TssFormulaEngine::EvaluateFormula(formula);
    }
    int calls = 0;
};

class ParsingOnlyEngine : public TssFormulaEngine {
protected:
    bool UsesLibraryEvaluation() const override { return true; }
};

TEST_F(EvaluatorTest, CellsStoreWhatTheirWorkbooksEngineGives)
{
    struct EngineCase {
        const char* name;
        std::function<std::unique_ptr<TssFormulaEngine>()> make;
        bool hasValue;
        double number;
    };
    const EngineCase cases[] = {
        {"library", [] { return std::make_unique<TssLibraryFormulaEngine>(); }, true, 7},
        {"base as it is", [] { return std::make_unique<TssFormulaEngine>(); }, true, 7},
        {"own result", [] { return std::make_unique<FixedEngine>(); }, true, 42},
        {"no result", [] { return std::make_unique<NothingEngine>(); }, false, 0},
        {"wrapping", [] { return std::make_unique<CountingEngine>(); }, true, 7},
        {"parsing only", [] { return std::make_unique<ParsingOnlyEngine>(); }, true, 7},
    };
    for (const EngineCase& c : cases) {
        std::unique_ptr<TssFormulaEngine> owned = c.make();
        TssFormulaEngine* engine = owned.get();
        TssWorkbook book(flEN, nullptr, nullptr, 0, std::move(owned));
        book.SetDependencyManager(std::make_shared<TssDependencyManager>(&book));
        TssSheet* s = book.AddSheet(QStringLiteral("S"));
        bool circular = false;
        s->SetInput(1, 1, QStringLiteral("3"), circular);
        s->SetInput(2, 1, QStringLiteral("=A1+4"), circular);
        book.Recalculate(TssRecalcMode::Full);
        const TssValue* stored = s->GetValue(2, 1);
        if (!c.hasValue) {
            EXPECT_EQ(stored, nullptr) << c.name;
            EXPECT_TRUE(s->GetCalculatedValue(2, 1)->IsEmpty()) << c.name;
        } else {
            ASSERT_NE(stored, nullptr) << c.name;
            EXPECT_EQ(stored->AsNumber(), c.number) << c.name;
            EXPECT_EQ(stored->NumberKind(), TssNumberKind::Number) << c.name;
        }
        if (auto* counting = dynamic_cast<CountingEngine*>(engine))
            EXPECT_EQ(counting->calls, 2) << c.name;   // the input, then the recalculation
        book.SetDependencyManager(nullptr);
    }
}

TEST_F(EvaluatorTest, NumericResultsTakeTheKindOfTheirCellsFormatOnly)
{
    struct FormatCase {
        const char* name;
        const char* code;   // null: no format anywhere in the sheet
        int col;            // the formatted cell
        TssValueKind kind;
        TssNumberKind numberKind;
        const char* formula;
    };
    const FormatCase cases[] = {
        {"no format", nullptr, 0, N, TssNumberKind::Number, "=1/4"},
        {"another cell", "0%", 3, N, TssNumberKind::Number, "=1/4"},
        {"percent", "0%", 2, N, TssNumberKind::Percent, "=1/4"},
        {"date", "dd/mm/yyyy", 2, N, TssNumberKind::Date, "=40000+1"},
        {"text result", "0%", 2, S, TssNumberKind::None, "=\"a\"&\"b\""},
        {"error result", "0%", 2, E, TssNumberKind::None, "=1/0"},
    };
    for (const FormatCase& c : cases) {
        TssSheet* s = wb.AddSheet(QString::fromLatin1(c.name));
        if (c.code)
            s->Cells().NumberFormats().SetNumberFormat(c.col, 1,
                                                       wb.NumberFormatter().RegisterFormat(QString::fromLatin1(c.code)));
        Input(2, 1, QString::fromLatin1(c.formula), s);
        const TssValue* v = Value(2, 1, s);
        ASSERT_EQ(v->Kind(), c.kind) << c.name;
        EXPECT_EQ(v->NumberKind(), c.numberKind) << c.name;
        wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(Value(2, 1, s)->NumberKind(), c.numberKind) << c.name;
    }
}

TEST_F(EvaluatorTest, SumsOverWindowsOfEverySizeSeeTheirPrecedentsComputedFirst)
{
    // Column C sums a window of column A, whose cells are formulas that come
    // after it in the recalculation: small windows are looked through at
    // once, large ones through the settled ranges, and a store with few
    // formulas is walked whole.
    struct WindowCase {
        int window;
        int rows;       // formulas in column C
        int stride;     // every stride-th cell of column A holds a formula, the others a number
    };
    const WindowCase cases[] = {
        {1, 20, 1}, {2, 20, 1}, {10, 30, 1}, {64, 20, 1}, {65, 20, 1}, {130, 10, 1}, {30, 1, 29}, {200, 3, 50},
    };
    for (const WindowCase& c : cases) {
        TssSheet* s = wb.AddSheet(QStringLiteral("W%1_%2_%3").arg(c.window).arg(c.rows).arg(c.stride));
        TssSheet* const saved = sheet;
        sheet = s;
        const int lastRowOfA = c.rows + c.window - 1;
        for (int row = 1; row <= lastRowOfA; ++row) {
            if ((row - 1) % c.stride == 0)
                PutFormula(1, row, QStringLiteral("=%1*2").arg(row));
            else
                s->Cells().Values().SetValue(1, row, TssValue::CreateNumber(row * 2));
        }
        for (int row = 1; row <= c.rows; ++row)
            PutFormula(3, row, QStringLiteral("=SUM(A%1:A%2)").arg(row).arg(row + c.window - 1));
        sheet = saved;
        for (int round = 0; round < 2; ++round) {
            wb.Recalculate(TssRecalcMode::Full);
            for (int row = 1; row <= c.rows; ++row) {
                const int last = row + c.window - 1;
                const double expected = double(last * (last + 1) - (row - 1) * row);   // 2 x (row + ... + last)
                ASSERT_EQ(s->GetCalculatedValue(3, row)->AsNumber(), expected)
                    << c.window << " " << c.rows << " " << round << " " << row;
            }
        }
    }
}

TEST_F(EvaluatorTest, SumsOfColumnsWithAndWithoutFormulasAgree)
{
    // Each column of values is summed while it holds no formula at all, then
    // again once a formula far below the range sits in the same column: the
    // two answers (number, kind, error) must be the same.
    struct SumCase {
        std::vector<const char*> cells;   // column A from row 1
        const char* formula;
    };
    const SumCase cases[] = {
        {{"1", "2", "3"}, "=SUM(A1:A3)"},
        {{"5%", "2", ""}, "=SUM(A1:A3)"},
        {{"", "5%", "1"}, "=SUM(A1:A3)"},
        {{"1", "#N/A", "#DIV/0!"}, "=SUM(A1:A3)"},
        {{"1E308", "1E308", "#N/A"}, "=SUM(A1:A3)"},
        // The sum leaves the finite range after the last number read as a whole.
        {{"1E308", "-1E308", "1E308", "1E308", "-1E308", "#N/A"}, "=SUM(A1:A6)"},
        {{"1E308", "1E308", "-1E308", "-1E308"}, "=SUM(A1:A4)"},
        {{"5%", "10%", "2", "", "7%"}, "=SUM(A1:A5)"},
        {{"1", "5%", "7%", "x", "1E308", "1E308"}, "=SUM(A1:A6)"},
        {{"text", "TRUE", "4"}, "=SUM(A1:A3,2)"},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18"},
         "=SUM(A2:A18)+SUM(A1)"},
        {{"3", "#VALUE!"}, "=SUBTOTAL(9,A1:A2)"},
        {{"2", "4"}, "=SUBTOTAL(9,A1:A3)"},
    };
    int n = 0;
    for (const SumCase& c : cases) {
        TssSheet* s = wb.AddSheet(QStringLiteral("Case%1").arg(++n));
        for (size_t i = 0; i < c.cells.size(); ++i)
            Input(1, int(i) + 1, QString::fromLatin1(c.cells[i]), s);
        Input(3, 1, QString::fromLatin1(c.formula), s);
        const TssValuePtr direct = TssValue::Clone(Value(3, 1, s));
        Input(1, 500, QStringLiteral("=1"), s);
        wb.Recalculate(TssRecalcMode::Full);
        const TssValue* looked = Value(3, 1, s);
        EXPECT_EQ(direct->Kind(), looked->Kind()) << c.formula << " case " << n;
        EXPECT_EQ(direct->NumberKind(), looked->NumberKind()) << c.formula << " case " << n;
        EXPECT_EQ(direct->AsNumber(), looked->AsNumber()) << c.formula << " case " << n;
        EXPECT_EQ(direct->GetErrorCode(), looked->GetErrorCode()) << c.formula << " case " << n;
    }
}

TEST_F(EvaluatorTest, SumsFollowFormulasComingAndGoingInTheirColumns)
{
    Input(1, 1, QStringLiteral("1"));
    Input(1, 2, QStringLiteral("2"));
    Input(1, 3, QStringLiteral("3"));
    Input(2, 1, QStringLiteral("10"));
    Input(2, 2, QStringLiteral("=A1*100"));
    Input(2, 3, QStringLiteral("30"));
    Input(4, 1, QStringLiteral("=SUM(A1:B3)"));
    EXPECT_EQ(Number(4, 1), 146);
    Input(1, 2, QStringLiteral("=B1+1"));   // column A gains a formula
    EXPECT_EQ(Number(4, 1), 155);
    Input(1, 2, QStringLiteral("5"));   // and loses it
    EXPECT_EQ(Number(4, 1), 149);
    Input(2, 2, QStringLiteral("7"));   // column B too
    EXPECT_EQ(Number(4, 1), 56);
    // A formula made pending by a full recalculation, in a column that had none.
    PutFormula(1, 3, QStringLiteral("=B3*2"));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(Number(4, 1), 1 + 5 + 60 + 10 + 7 + 30);
}

TEST_F(EvaluatorTest, OneCellReadsKeepTheirSheetAndSeeTheirFormulasState)
{
    // The same positions on two sheets, read in the same formulas: a read of
    // one must never stand for the other, and a formula that reads its own
    // cell is still found evaluating, whatever was looked up before.
    TssSheet* other = wb.AddSheet(QStringLiteral("Other"));
    other->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(10));
    other->Cells().Values().SetValue(2, 1, TssValue::CreateNumber(20));
    Input(3, 1, QStringLiteral("=A1*3"), other);   // Other!C1 reads Other!A1
    struct ReadCase {
        int col;
        int row;
        const char* formula;
        double number;    // when no error
        uint8_t error;    // 0 for a number
    };
    const ReadCase cases[] = {
        {1, 1, "=Other!A1+A1", 0, errCircle},        // its own cell after the other sheet's
        {2, 1, "=B1+Other!B1", 0, errCircle},        // its own cell first
        {3, 2, "=Other!A1+C3", 14, 0},               // C3 below, computed first
        {3, 3, "=2+2", 4, 0},
        {4, 1, "=Other!C1+C1", 30 + 3, 0},           // C1 holds a plain 3 here
        {3, 1, "=3", 3, 0},
        {5, 1, "=E2*E2+E2", 12, 0},                  // one cell read three times
        {5, 2, "=Other!B1-17", 3, 0},
        {6, 1, "=Sheet1!F2+Other!F2+F2", 2, 0},     // the own sheet named, then not
        {6, 2, "=1", 1, 0},
    };
    for (const ReadCase& c : cases)
        Input(c.col, c.row, QString::fromLatin1(c.formula));
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            wb.Recalculate(TssRecalcMode::Full);
        for (const ReadCase& c : cases) {
            const TssValue* v = Value(c.col, c.row);
            if (c.error != 0) {
                EXPECT_EQ(v->GetErrorCode(), c.error) << round << " " << c.formula;
            } else {
                ASSERT_TRUE(v->IsNumber()) << round << " " << c.formula;
                EXPECT_EQ(v->AsNumber(), c.number) << round << " " << c.formula;
            }
        }
    }
    // A change on the other sheet reaches the formulas that read it there.
    Input(1, 1, QStringLiteral("100"), other);
    EXPECT_EQ(Number(3, 2), 104);
    EXPECT_EQ(Number(4, 1), 303);
}

TEST_F(EvaluatorTest, ResultsOutliveTheFormulaWhoseConstantsAndCellsTheyRead)
{
    for (int row = 1; row <= 10; ++row)
        Input(1, row, QString::number(row));
    Input(2, 1, QStringLiteral("cell text"));
    const Case cases[] = {
        {"=\"constant\"", S, 0, 0, "constant"},
        {"=\"-\"", S, 0, 0, "-"},   // one-character constants, inside and outside ASCII
        {"=\"\u00e9\"", S, 0, 0, "\u00e9"},
        {"=\"x\"&\"-\"&\"\u00e9\"", S, 0, 0, "x-\u00e9"},
        {"=IF(TRUE,\"yes\",\"no\")", S, 0, 0, "yes"},
        {"=IF(FALSE,\"yes\",\"no\")", S, 0, 0, "no"},
        {"=FIRST(\"given back\",B1)", S, 0, 0, "given back"},
        {"=FIRST(B1)", S, 0, 0, "cell text"},
        {"=\"a\"&\"b\"", S, 0, 0, "ab"},
        {"=IF(\"text\",1,2)", E, 0, errValue, ""},
        // More cell arguments than one call lends references for, and calls inside calls.
        {"=SUM(A1,A2,A3,A4,A5,A6,A7,A8,A9,A10)", N, 55, 0, ""},
        {"=SUM(A1,SUM(A2,SUM(A3,A4),A5),A6,FIRST(A7,A8,A9,A10,A1,A2,A3,A4,A5,A6))", N, 28, 0, ""},
    };
    for (const Case& c : cases) {
        auto f = std::make_unique<TssFormula>(&wb, sheet, ssPoint(20, 1));
        f->Parse(QString::fromUtf8(c.formula), wb.FormatSettings(), flEN);
        ASSERT_TRUE(f->IsCompiled()) << c.formula;
        TssValuePtr result(TssFormulaEvaluator::EvaluateAtOrigin(*f));
        f.reset();   // its constant texts go with it
        ASSERT_FALSE(result->IsBorrowed()) << c.formula;
        Check(c, *result);
    }
    // A cell argument handed back whole is a reference of the result's own.
    TssFormula kept(&wb, sheet, ssPoint(20, 2));
    kept.Parse(QStringLiteral("=FIRST(A3)"), wb.FormatSettings(), flEN);
    TssValuePtr reference(TssFormulaEvaluator::Evaluate(kept, nullptr, true, 0, 0));
    ASSERT_TRUE(reference->IsReference());
    EXPECT_FALSE(reference->IsBorrowed());
    EXPECT_EQ(reference->GetReference()->TopLeft, ssPoint(1, 3));
    // Stored in its cell, a constant text stays the cell's after the formula changes.
    Input(3, 1, QStringLiteral("=\"stored\""));
    const TssValue* stored = Value(3, 1);
    EXPECT_FALSE(stored->IsBorrowed());
    EXPECT_EQ(stored->GetText(), QStringLiteral("stored"));
}

} // namespace
} // namespace evaluator_test
