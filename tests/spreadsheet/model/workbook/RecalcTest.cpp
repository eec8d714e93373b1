/*
 * Drives a workbook's recalculation from typed input to stored results. The fixture builds the
 * workbook on a recording host, an engine that can be told to fail and a recording dependency
 * manager, and the tests then check which cells were recalculated, which stay pending and what was
 * registered. Text enters through SetInput and is evaluated at once, unless the workbook is
 * locked; then the cell joins the pending set until the last Unlock. The later tests swap in an
 * engine that logs its calls, and run two workbooks side by side to show that neither takes over
 * the other's text comparison mode.
 */
#include "WorkbookFakes.h"

#include <gtest/gtest.h>

namespace {

// Asks the pending set about a single cell by wrapping it in a one-cell reference, since the set
// answers for references and not for points. Columns come before rows here, as in the sheet calls.
bool PendingHas(const TssWorkbook& wb, TssSheet* sheet, int col, int row)
{
    TReference ref;
    ref.InitCell(sheet, ssPoint(col, row));
    return wb.PendingRefs().Contains(ref);
}

class RecalcTest : public ::testing::Test {
protected:
    // The dependency manager goes in before the first sheet and the first formula, so the entry
    // counts in the tests start from zero.
    void SetUp() override
    {
        deps = std::make_shared<RecordingDependencyManager>();
        wb.SetDependencyManager(deps);
        sheet = wb.AddSheet(QStringLiteral("S"));
    }

    // Reads through GetCalculatedValue. Tests that must prove a result was already stored, or is
    // still stale, call GetValue instead.
    double Number(int col, int row) { return sheet->GetCalculatedValue(col, row)->AsNumber(); }
    // Drops the circular flag, so tests about cycles call SetInput themselves. On a locked
    // workbook this throws, although the text has been stored by then.
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }

    RecordingHost host;
    FailingEngine* engine = nullptr;
    // MakeWorkbook receives the addresses of host and engine, so both must be declared above this
    // member. The order also means the host is destroyed after the workbook that was given its
    // address.
    std::unique_ptr<TssWorkbook> owned = MakeWorkbook(&host, &engine);
    TssWorkbook& wb = *owned;
    std::shared_ptr<RecordingDependencyManager> deps;
    TssSheet* sheet = nullptr;
};

TEST_F(RecalcTest, AnInputRecalculatesItsTransitiveDependents)
{
    Input(1, 1, QStringLiteral("2"));
    Input(2, 1, QStringLiteral("=A1+A1"));
    Input(3, 1, QStringLiteral("=B1+A1"));
    EXPECT_EQ(Number(2, 1), 4);
    EXPECT_EQ(Number(3, 1), 6);
    // With A1 = 5, B1 becomes 5+5 = 10 and C1 becomes 10+5 = 15. GetValue shows that the input
    // itself stored both results. The two dependency entries belong to the two formulas; the
    // constant in A1 has none.
    Input(1, 1, QStringLiteral("5"));
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 10);
    EXPECT_EQ(sheet->GetValue(3, 1)->AsNumber(), 15);
    EXPECT_EQ(sheet->GetCellEditText(3, 1), QStringLiteral("=B1+A1"));
    EXPECT_EQ(deps->GetEntryCount(), 2);
}

TEST_F(RecalcTest, AFormulaOnItsOwnCellIsCircularAndTerminates)
{
    bool circular = false;
    sheet->SetInput(1, 1, QStringLiteral("=A1"), circular);
    EXPECT_TRUE(circular);
    EXPECT_EQ(sheet->GetValue(1, 1)->GetErrorCode(), errCircle);
    // B2 is not part of the cycle but reads from it, so it takes over the circular error.
    Input(2, 2, QStringLiteral("=A1"));
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(sheet->GetValue(1, 1)->GetErrorCode(), errCircle);
    EXPECT_EQ(sheet->GetValue(2, 2)->GetErrorCode(), errCircle);
    EXPECT_FALSE(wb.IsRecalculatingAll());
    // Two inputs and one full recalculation together leave the host's count at 1.
    EXPECT_EQ(host.recalculated, 1);
}

TEST_F(RecalcTest, ACycleOfTwoCellsTerminates)
{
    Input(1, 1, QStringLiteral("=B1"));
    bool circular = false;
    // The first formula closes no cycle; this one does. A1 must then show the error too, although
    // only B1 was typed.
    sheet->SetInput(2, 1, QStringLiteral("=A1"), circular);
    EXPECT_TRUE(circular);
    EXPECT_EQ(sheet->GetValue(1, 1)->GetErrorCode(), errCircle);
}

TEST_F(RecalcTest, AnInputWhileLockedIsStoredRaisedAndRecalculatedAtTheLastUnlock)
{
    Input(1, 1, QStringLiteral("1"));
    Input(2, 1, QStringLiteral("=A1"));
    wb.Lock();
    wb.Lock();
    // A try block rather than EXPECT_THROW, because the message is checked as well. The value 7 is
    // stored despite the exception, so callers can't read the throw as "nothing changed".
    try {
        Input(1, 1, QStringLiteral("7"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("SetInput: Workbook locked"));
    }
    EXPECT_EQ(sheet->GetValue(1, 1)->AsNumber(), 7);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 1);   // not yet recalculated
    EXPECT_TRUE(PendingHas(wb, sheet, 1, 1));
    // Locks are counted: this is the third, so the next two Unlock calls leave one open and B1
    // stays at 1. The last one recalculates, B1 becomes 7 and the pending set is emptied.
    wb.Lock();   // a nested lock keeps the pending cell
    EXPECT_TRUE(PendingHas(wb, sheet, 1, 1));
    wb.Unlock(TssRecalcMode::Pending);
    wb.Unlock(TssRecalcMode::Pending);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 1);
    wb.Unlock(TssRecalcMode::Pending);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 7);
    EXPECT_EQ(wb.PendingRefs().Count(), 0);
    // Fatal on purpose, since back() on an empty list is undefined.
    ASSERT_FALSE(deps->asked.empty());
    EXPECT_TRUE(deps->asked.back().Sheet == sheet);
}

// An evaluation that throws out of Unlock must still release the lock and must not lose the
// pending cells; otherwise B1 would stay stale with nothing left to trigger it.
TEST_F(RecalcTest, AFailedRecalculationKeepsThePendingCells)
{
    Input(1, 1, QStringLiteral("1"));
    Input(2, 1, QStringLiteral("=A1"));
    wb.Lock();
    EXPECT_THROW(Input(1, 1, QStringLiteral("3")), Exception);
    engine->failEvaluation = true;
    EXPECT_THROW(wb.Unlock(TssRecalcMode::Pending), Exception);
    EXPECT_FALSE(wb.IsLocked());
    EXPECT_TRUE(PendingHas(wb, sheet, 1, 1));
    // With the engine working again, a plain pending recalculation finishes the job: A1 already
    // holds 3, so B1 becomes 3.
    engine->failEvaluation = false;
    wb.Recalculate(TssRecalcMode::Pending);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 3);
    EXPECT_EQ(wb.PendingRefs().Count(), 0);

    wb.Lock();
    EXPECT_THROW(Input(1, 1, QStringLiteral("4")), Exception);
    engine->failEvaluation = true;
    // The same failure in a full recalculation. The "recalculating all" state must be reset on the
    // way out, and the pending cell is kept here too.
    EXPECT_THROW(wb.Unlock(TssRecalcMode::Full), Exception);
    EXPECT_FALSE(wb.IsRecalculatingAll());
    EXPECT_TRUE(PendingHas(wb, sheet, 1, 1));
}

TEST_F(RecalcTest, ClearInputsRecordsPendingCellsAndRestoresDefaults)
{
    Input(1, 1, QStringLiteral("1"));
    Input(1, 2, QStringLiteral("=A1"));
    Input(2, 1, QStringLiteral("=A1+A2"));
    sheet->Cells().CellInfos().SetCellInfo(1, 1, new FakeCellInfo(QStringLiteral("x")));
    // Before this call A1 = 1, A2 = 1 and B1 = 2. The empty cell I9 is not recorded, which leaves
    // two pending cells. B1 keeps its old 2 until the pending cells are recalculated, then becomes
    // 0, as the boolean default in A1 and the emptied A2 add up to nothing.
    sheet->ClearInputs({ssPoint(1, 1), ssPoint(1, 2), ssPoint(9, 9)}, false);
    EXPECT_TRUE(sheet->GetValue(1, 1)->IsBoolean());   // the cell information's default
    EXPECT_EQ(sheet->Cells().Formulas().GetFormula(1, 2), nullptr);
    EXPECT_EQ(wb.PendingRefs().Count(), 2);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 2);
    wb.RecalculatePending(false);
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 0);
    EXPECT_EQ(wb.PendingRefs().Count(), 0);
}

TEST_F(RecalcTest, LoadingRecordsNothingAndRefusesInputs)
{
    wb.BeginLoading();
    // Between BeginLoading and EndLoading this call is ignored, whereas a typed input fails an
    // assertion.
    wb.AddPendingCell(sheet, ssPoint(1, 1));
    EXPECT_EQ(wb.PendingRefs().Count(), 0);
    EXPECT_THROW(Input(1, 1, QStringLiteral("1")), EAssertionFailed);
    wb.EndLoading();
}

TEST_F(RecalcTest, FullRecalculationRegistersEveryFormulaAndInvalidatesCharts)
{
    // Value and formulas are written straight into the stores, bypassing SetInput, so nothing has
    // been evaluated or registered yet. The full recalculation has to find both formulas itself:
    // B1 = 3, then C1 = 3+3 = 6.
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(3));
    sheet->Cells().Formulas().SetFormula(2, 1, CompileCellFormula(sheet, 2, 1, QStringLiteral("=A1")));
    sheet->Cells().Formulas().SetFormula(3, 1, CompileCellFormula(sheet, 3, 1, QStringLiteral("=B1+B1")));
    auto chart = std::make_shared<FakeChart>(sheet);
    sheet->Charts().push_back(chart);
    wb.Lock();
    wb.Unlock(TssRecalcMode::Full);
    EXPECT_EQ(sheet->GetValue(3, 1)->AsNumber(), 6);
    EXPECT_EQ(deps->GetEntryCount(), 2);
    EXPECT_GE(deps->clears, 1);
    EXPECT_EQ(chart->invalidations, 1);
}

TEST_F(RecalcTest, ALongChainRecalculatesWithoutNesting)
{
    // Row r adds A1 = 1 to the row above, so A2 = 2, A3 = 3 and the last cell equals n. Evaluating
    // precedents by recursion would nest almost 60000 levels deep and could exhaust the stack.
    constexpr int n = 60000;
    sheet->Cells().Values().SetValue(1, 1, TssValue::CreateNumber(1));
    for (int row = 2; row <= n; ++row) {
        const QString text = QStringLiteral("=A%1+A1").arg(row - 1);
        sheet->Cells().Formulas().SetFormula(1, row, CompileCellFormula(sheet, 1, row, text));
    }
    wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(sheet->GetValue(1, n)->AsNumber(), n);
}

TEST_F(RecalcTest, RemovingASheetDropsItsFormulasAndPendingCells)
{
    TssSheet* other = wb.AddSheet(QStringLiteral("Other"));
    bool circular = false;
    other->SetInput(1, 1, QStringLiteral("=B1"), circular);
    // Gives the sheet both kinds of leftovers, a registered formula and a pending cell. Either one
    // surviving the removal would refer to a sheet the workbook no longer has.
    wb.AddPendingCell(other, ssPoint(2, 1));
    wb.RemoveSheet(other, TssRemoveSheetMode::Delete);
    EXPECT_EQ(deps->GetEntryCount(), 0);
    EXPECT_EQ(wb.PendingRefs().Count(), 0);
}

// Typed input and a cell formula's result go through the engine the workbook
// was given; without one, a workbook has the library's engine.
class RecordingEngine : public TssFormulaEngine {
public:
    TssValuePtr EvaluateFormula(TssFormula& formula) override
    {
        // Logged before the base class runs, so a formula is listed even if its evaluation throws.
        evaluated.push_back(&formula);
        return TssFormulaEngine::EvaluateFormula(formula);
    }
    TssCellInput ParseCellInput(TssSheet& sheet, int col, int row, const QString& text) override
    {
        typed << text;
        return TssFormulaEngine::ParseCellInput(sheet, col, row, text);
    }
    // Pointers to formulas owned elsewhere, good for comparing identity while the formula stays in
    // its cell.
    std::vector<TssFormula*> evaluated;
    QStringList typed;
};

TEST(WorkbookEngine, SheetsReachTheEngineOfTheirWorkbook)
{
    UseFormulaEngine();
    auto owned = std::make_unique<RecordingEngine>();
    // Taken before the move below, which leaves `owned` empty.
    RecordingEngine* engine = owned.get();
    TssWorkbook wb(flEN, nullptr, nullptr, 0, std::move(owned));
    EXPECT_EQ(&wb.Engine(), engine);
    TssSheet* sheet = wb.AddSheet(QStringLiteral("S"));
    bool circular = false;
    sheet->SetInput(1, 1, QStringLiteral("4"), circular);
    sheet->SetInput(2, 1, QStringLiteral("=A1*2"), circular);
    EXPECT_EQ(engine->typed, (QStringList{QStringLiteral("4"), QStringLiteral("=A1*2")}));
    // Exactly one evaluation: the constant 4 is parsed but never evaluated, and the formula is
    // evaluated once.
    EXPECT_EQ(engine->evaluated, std::vector<TssFormula*>{sheet->Cells().Formulas().GetFormula(2, 1)});
    EXPECT_EQ(sheet->GetValue(2, 1)->AsNumber(), 8);

    TssWorkbook plain(flEN);
    EXPECT_NE(dynamic_cast<TssFormulaEngine*>(&plain.Engine()), nullptr);
    EXPECT_NE(dynamic_cast<TssLibraryFormulaEngine*>(&plain.Engine()), nullptr);
}

} // namespace

namespace {

// Each workbook compares texts in its own mode, whichever recalculates
// first: operators, lookups (with their sorted keys) and criteria.
TEST(TextComparisonMode, BelongsToEachWorkbook)
{
    TestWorkbook ordinal;
    TestWorkbook ignoringCase;
    // Changes one workbook only; the other must still report the default.
    ordinal.workbook.SetTextComparisonMode(2);
    EXPECT_EQ(ignoringCase.workbook.TextComparisonMode(), ssTextComparisonDefault);
    auto fill = [](TestWorkbook& tw) {
        TssSheet* sheet = tw.AddSheet(QStringLiteral("S"));
        bool circular = false;
        // Rows 1 to 38 hold "k1" to "k38", which match none of the formulas, so only the case of
        // the last two rows decides the results.
        for (int row = 1; row <= 40; ++row)
            sheet->SetInput(1, row, row == 39 ? QStringLiteral("abc") : row == 40 ? QStringLiteral("ABC")
                                                                                  : QStringLiteral("k%1").arg(row),
                            circular);
        sheet->SetInput(2, 1, QStringLiteral("=IF(A39=\"ABC\",1,0)"), circular);
        sheet->SetInput(2, 2, QStringLiteral("=MATCH(\"ABC\",A1:A40,0)"), circular);
        sheet->SetInput(2, 3, QStringLiteral("=COUNTIF(A1:A40,\"ab*\")"), circular);
        return sheet;
    };
    TssSheet* a = fill(ordinal);
    TssSheet* b = fill(ignoringCase);
    // By the second round each workbook has recalculated after the other, so a mode or sorted keys
    // left behind would show. Ordinal: "abc" differs from "ABC" (0), MATCH finds row 40 and
    // COUNTIF counts one cell. Ignoring case: 1, row 39 and two cells.
    for (int round = 0; round < 2; ++round) {
        ordinal.workbook.Recalculate(TssRecalcMode::Full);
        ignoringCase.workbook.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(a->GetCalculatedValue(2, 1)->AsNumber(), 0) << round;
        EXPECT_EQ(a->GetCalculatedValue(2, 2)->AsNumber(), 40) << round;
        EXPECT_EQ(a->GetCalculatedValue(2, 3)->AsNumber(), 1) << round;
        EXPECT_EQ(b->GetCalculatedValue(2, 1)->AsNumber(), 1) << round;
        EXPECT_EQ(b->GetCalculatedValue(2, 2)->AsNumber(), 39) << round;
        EXPECT_EQ(b->GetCalculatedValue(2, 3)->AsNumber(), 2) << round;
    }
    // Outside an evaluation the thread compares in the start value again.
    EXPECT_EQ(GetTextComparisonMode(), ssTextComparisonDefault);
}

} // namespace
