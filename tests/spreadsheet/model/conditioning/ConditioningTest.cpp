// Row, column and sheet conditionings: what hides what after a recalculation,
// what an incremental update touches, how they follow row moves and copies,
// and what broken ones do.

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"
#include "spreadsheet/model/conditioning/ssConditioningManager.h"
#include "spreadsheet/model/references/RefText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Keeps the logged lines in order so a test can count them; the number passed with each line is
// dropped.
class LogHost : public IssWorkbookHost {
public:
    void WriteLog(int, const QString& text) override { lines.push_back(text); }
    std::vector<QString> lines;
};

// The full height matters: a target starting at row 2 is not a valid column target. Likewise
// RowTarget must span every column up to ssMaxCol.
TssRect ColumnTarget(int col) { return ssRect(col, 1, col, ssMaxRow); }
TssRect RowTarget(int row) { return ssRect(1, row, ssMaxCol, row); }

// Helpers take columns and rows counted from 1. Those without a sheet argument, or with a null
// one, act on the member sheet, so a test that clears the workbook has to assign sheet again
// before using them.
class ConditioningTest : public ::testing::Test {
protected:
    ConditioningTest()
    {
        UseFormulaEngine();
        // Without this flag no conditioning hides anything, whatever its formula gives.
        workbook.ConditioningsActive = true;
        sheet = workbook.AddSheet(QStringLiteral("Data"));
    }

    // Compiles the formula for the holding cell, sets the target and hands the conditioning over
    // with std::move. The returned pointer does not own it and dies with the conditioning. A null
    // formula leaves the conditioning without one, which makes it invalid; flags decide whether
    // copies shift the target.
    TssHeaderConditioning* AddHeader(int col, int row, const TssRect& target, const char* formula,
                                     const TssRefFlags& flags = AbsoluteRefFlags, TssSheet* on = nullptr)
    {
        TssSheet* s = on ? on : sheet;
        auto c = std::make_unique<TssHeaderConditioning>(TssCell(s, col, row));
        if (formula)
            c->SetFormula(std::unique_ptr<TssFormula>(CompileCellFormula(s, col, row, QString::fromLatin1(formula))));
        c->SetTarget(target, flags);
        return static_cast<TssHeaderConditioning*>(AddConditioning(TssCell(s, col, row), std::move(c)));
    }
    // Takes no target, since a sheet conditioning hides the sheet that holds it.
    TssSheetConditioning* AddSheetCond(TssSheet* s, int col, int row, const char* formula)
    {
        auto c = std::make_unique<TssSheetConditioning>(TssCell(s, col, row));
        c->SetFormula(std::unique_ptr<TssFormula>(CompileCellFormula(s, col, row, QString::fromLatin1(formula))));
        return static_cast<TssSheetConditioning*>(AddConditioning(TssCell(s, col, row), std::move(c)));
    }
    // Enters text through SetInput, which also updates the conditionings reading the cell, so
    // tests check the result without calling Recalc. The circular flag is required by the call and
    // ignored here.
    void Input(int col, int row, const char* text, TssSheet* on = nullptr)
    {
        bool circular = false;
        (on ? on : sheet)->SetInput(col, row, QString::fromLatin1(text), circular);
    }
    void Recalc() { workbook.Recalculate(TssRecalcMode::Full); }
    // The header counts from 0, hence the subtraction: ColHidden(3) asks about index 2. RowHidden
    // does the same for rows.
    bool ColHidden(int col, TssSheet* s = nullptr) const
    {
        return (s ? s : sheet)->ColHeader().IsHiddenByCondition(col - 1);
    }
    bool RowHidden(int row, TssSheet* s = nullptr) const
    {
        return (s ? s : sheet)->RowHeader().IsHiddenByCondition(row - 1);
    }
    // Written in English with fixed arguments, so the text can be compared whatever the
    // interface's language.
    QString FormulaText(const TssConditioning* c) const
    {
        return c->Formula()->ToText(workbook.FormatSettings(), flEN, nullptr, nullptr, 0, 0, true);
    }
    // Lists the conditionings held in a cell of the current sheet, not those targeting it. A cell
    // without any gives an empty vector, and the pointers do not own anything.
    std::vector<TssConditioning*> At(int col, int row) const
    {
        std::vector<TssConditioning*> found;
        if (const auto* items = ConditioningsOf(TssCell(sheet, col, row).GetConditionings()))
            for (const auto& c : *items)
                found.push_back(c.get());
        return found;
    }

    // Declared before the workbook, which takes its address, so the host is built first and
    // destroyed last.
    LogHost host;
    TssWorkbook workbook{flEN, &host};
    TssSheet* sheet = nullptr;
};

TEST_F(ConditioningTest, ResultsCountAsTrueOrFalse)
{
    struct Case {
        const char* formula;
        bool hidden;
    };
    // A number other than zero is true, even a negative one. Text, errors and an empty cell are
    // false, yet the empty Z99 still equals 0 in a comparison.
    const Case cases[] = {
        {"=1", true},          {"=0", false},          {"=-2.5", true},     {"=TRUE", true},
        {"=FALSE", false},     {"=\"yes\"", false},    {"=\"\"", false},    {"=1/0", false},
        {"=Z99", false},       {"=Z99=0", true},       {"=A1>1", true},     {"=A1", true},
    };
    SetNumber(sheet, 1, 1, 5);
    // The counter is both the target column and the row of the holding cell in column B. Starting
    // at 3 keeps columns A and B out of the targets; twelve cases use columns 3 to 14, short of Z.
    int col = 3;
    for (const Case& c : cases)
        AddHeader(2, col, ColumnTarget(col), c.formula), ++col;
    Recalc();
    col = 3;
    for (const Case& c : cases)
        EXPECT_EQ(ColHidden(col++), c.hidden) << c.formula;
}

TEST_F(ConditioningTest, AColumnHidesWhenAnyOfItsConditioningsHolds)
{
    struct Case {
        bool first;
        bool second;
        bool hidden;
    };
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        // The sheet pointer is out of date after this, so it is assigned again at once.
        workbook.Clear();
        sheet = workbook.AddSheet(QStringLiteral("Data"));
        AddHeader(1, 1, ColumnTarget(3), c.first ? "=1" : "=0");
        AddHeader(1, 2, ColumnTarget(3), c.second ? "=1" : "=0");
        Recalc();
        EXPECT_EQ(ColHidden(3), c.hidden) << c.first << c.second;
        EXPECT_FALSE(ColHidden(4));
        // The walk of the key's list stops at the first true one: those after
        // it are never evaluated, those before it were false.
        const TssHeaderConditioningRefs* list =
            workbook.ConditioningManager().FindKey(TssHeaderConditioningKey{sheet, 3, false});
        // Conditionings held in A1 and A2 share one key because they target the same column.
        ASSERT_TRUE(list && list->size() == 2u);
        bool seenTrue = false;
        for (const TssHeaderConditioning* h : *list) {
            // seenTrue is tested first, so Evaluate is not called for an entry the walk skipped.
            // With two true conditionings the expected states are true, then not evaluated.
            EXPECT_EQ(h->State, seenTrue ? ssCondNotEvaluated : h->Evaluate() ? ssCondTrue : ssCondFalse);
            seenTrue = seenTrue || h->State == ssCondTrue;
        }
    }
}

TEST_F(ConditioningTest, AChangedCellUpdatesOnlyTheKeysReadingIt)
{
    AddHeader(2, 1, RowTarget(5), "=A1>0");
    AddHeader(2, 2, RowTarget(6), "=A2>0");
    AddHeader(2, 3, ColumnTarget(8), "=SUM(A1:A3)>10");
    Recalc();
    EXPECT_FALSE(RowHidden(5));
    EXPECT_FALSE(RowHidden(6));
    // A mark the next update of row 6's key would take away.
    sheet->RowHeader().SetConditionHidden(5, true);

    Input(1, 1, "1");
    EXPECT_TRUE(RowHidden(5));
    EXPECT_TRUE(RowHidden(6)) << "row 6's conditioning does not read A1";
    // The sum is 1 at this point, not above 10.
    EXPECT_FALSE(ColHidden(8));

    // Through the range A1:A3 of the column's conditioning.
    Input(1, 3, "20");
    // 1 + 20 = 21 is above 10; after A1 returns to 0 the sum is 20 and the column stays hidden.
    EXPECT_TRUE(ColHidden(8));
    Input(1, 1, "0");
    EXPECT_FALSE(RowHidden(5));
    EXPECT_TRUE(ColHidden(8));
}

// The conditioning reads A2 only, so a change to A1 has to pass through A2's formula: 2*10 = 20 is
// not above 50, 6*10 = 60 is.
TEST_F(ConditioningTest, AFormulaResultChangeReachesTheConditioning)
{
    Input(1, 1, "2");
    Input(1, 2, "=A1*10");
    AddHeader(2, 1, RowTarget(4), "=A2>50");
    Recalc();
    EXPECT_FALSE(RowHidden(4));
    Input(1, 1, "6");
    EXPECT_TRUE(RowHidden(4));
}

TEST_F(ConditioningTest, AFullUpdateClearsOnlyTheSheetsWithHeaderConditionings)
{
    TssSheet* other = workbook.AddSheet(QStringLiteral("Other"));
    AddHeader(1, 1, RowTarget(2), "=0");
    // Index 8 is row 9, which no conditioning targets. Its mark still goes, because the full
    // update clears the sheet's flags and not just those of the targeted rows.
    sheet->RowHeader().SetConditionHidden(8, true);
    other->RowHeader().SetConditionHidden(2, true);
    Recalc();
    EXPECT_FALSE(RowHidden(9)) << "cleared before the conditionings are evaluated again";
    EXPECT_TRUE(RowHidden(3, other)) << "a sheet without header conditionings keeps its flags";
}

TEST_F(ConditioningTest, NothingHidesWhileConditioningsAreInactive)
{
    // Switched off before the conditionings are added, so they are held by their cells without
    // taking effect.
    workbook.ConditioningsActive = false;
    AddHeader(1, 1, ColumnTarget(3), "=1");
    AddHeader(1, 2, RowTarget(3), "=1");
    AddSheetCond(workbook.AddSheet(QStringLiteral("Two")), 1, 1, "=1");
    Recalc();
    // Covers the incremental update as well as the full one.
    Input(1, 5, "1");
    EXPECT_FALSE(ColHidden(3));
    EXPECT_FALSE(RowHidden(3));
    EXPECT_TRUE(workbook.GetSheet(1)->IsVisible());

    // Switched on, the next recalculation finds them.
    workbook.ConditioningsActive = true;
    // Nothing is added again: the recalculation alone has to pick up the conditionings already
    // held.
    Recalc();
    EXPECT_TRUE(ColHidden(3));
    EXPECT_TRUE(RowHidden(3));
    EXPECT_FALSE(workbook.GetSheet(1)->IsVisible());
}

TEST_F(ConditioningTest, SheetConditioningsHideTheirSheet)
{
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    // Held on one sheet and reading another, so an input on Data must reach the visibility of Two.
    AddSheetCond(two, 1, 1, "=Data!A1=1");
    AddSheetCond(two, 2, 2, "=Data!A2=1");
    struct Case {
        const char* a1;
        const char* a2;
        bool visible;
    };
    // The cases run in sequence on the same workbook; the last one repeats the first to show that
    // a hidden sheet comes back.
    const Case cases[] = {{"0", "0", true}, {"1", "0", false}, {"0", "1", false}, {"0", "0", true}};
    for (const Case& c : cases) {
        Input(1, 1, c.a1);
        Input(1, 2, c.a2);
        EXPECT_EQ(two->IsVisible(), c.visible) << c.a1 << c.a2;
        EXPECT_EQ(bool(two->GetVisibility() & ssHiddenByCondition), !c.visible);
        // Tells whether a conditioning hides the sheet now, not whether it has any: with both
        // inputs at 0 it is false although two are held.
        EXPECT_EQ(workbook.ConditioningManager().IsSheetConditioned(two), !c.visible);
    }
    std::vector<TssSheetConditioning*> list;
    // Lists both conditionings even though neither holds after the last case.
    workbook.ConditioningManager().GetSheetConditionings(two, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetTargetText(), QStringLiteral("Two"));
    EXPECT_EQ(list[0]->GetKindCode(), 's');
}

TEST_F(ConditioningTest, DescriptionsTargetsAndValidity)
{
    struct Case {
        const char* what;
        TssRect target;
        const char* formula;
        bool valid;
        const char* text;
        const char* description;
    };
    // Valid means one whole column or one whole row, plus a formula. An invalid target still has
    // its text, and one that is not of full height is described as a line.
    const Case cases[] = {
        {"one column", ColumnTarget(3), "=1", true, "$C:$C", "Column"},
        {"one row", RowTarget(7), "=1", true, "$7:$7", "Line"},
        {"two columns", ssRect(3, 1, 4, ssMaxRow), "=1", false, "$C:$D", "Column"},
        {"two rows", ssRect(1, 7, ssMaxCol, 8), "=1", false, "$7:$8", "Line"},
        {"part of a column", ssRect(3, 2, 3, ssMaxRow), "=1", false, "$C$2:$C$1048575", "Line"},
        {"no formula", ColumnTarget(3), nullptr, false, "$C:$C", "Column"},
        {"cleared target", TssRect{}, "=1", false, "", "Line"},
    };
    for (const Case& c : cases) {
        TssHeaderConditioning* h = AddHeader(1, 1, c.target, c.formula);
        EXPECT_EQ(h->IsValid(), c.valid) << c.what;
        // A default rectangle has no left column, so the case with the cleared target skips the
        // text check.
        if (c.target.GetLeft() > 0)
            EXPECT_EQ(h->GetTargetText(), QString::fromLatin1(c.text)) << c.what;
        // In the interface's language.
        const QString description = QString::fromLatin1(c.description);
        EXPECT_TRUE(h->GetDescription() == description ||
                    h->GetDescription() == (description == QLatin1String("Column") ? QStringLiteral("Colonne")
                                                                                     : QStringLiteral("Ligne")))
            << c.what;
        EXPECT_EQ(h->GetKindCode(), 'h');
    }
}

TEST_F(ConditioningTest, AnInvalidHeaderConditioningIsSkippedAndLogged)
{
    AddHeader(1, 1, ssRect(3, 1, 4, ssMaxRow), "=1");
    AddHeader(1, 2, ColumnTarget(5), nullptr);
    // The whole sheet is neither one column nor one row, so this target is invalid too.
    AddHeader(1, 3, ssRect(1, 1, ssMaxCol, ssMaxRow), "=1");
    AddHeader(1, 4, ColumnTarget(6), "=1");
    EXPECT_NO_THROW(Recalc());
    EXPECT_TRUE(ColHidden(6)) << "the valid one still works";
    EXPECT_FALSE(ColHidden(3));
    EXPECT_FALSE(ColHidden(5));
    // One line for each of the three invalid conditionings and none for the valid one in A4.
    ASSERT_EQ(host.lines.size(), 3u);
    // FAM is column 6*676 + 1*26 + 13 = 4095, the last column of the sheet-wide target.
    for (const char* cell : {"Data!A1 (target $C:$D)", "Data!A2 (target $E:$E)", "Data!A3 (target $A:$FAM)"})
        EXPECT_EQ(std::count_if(host.lines.begin(), host.lines.end(),
                                [&](const QString& line) { return line.contains(QString::fromLatin1(cell)); }),
                  1)
            << cell;
    // An incremental update must get past the invalid ones as well.
    EXPECT_NO_THROW(Input(2, 2, "1"));
}

TEST_F(ConditioningTest, CircularInputsGiveFalseWithoutHanging)
{
    // A1 and A2 now read each other, so neither gets a result that could make A1>0 true.
    Input(1, 1, "=A2+1");
    Input(1, 2, "=A1+1");
    AddHeader(1, 1, RowTarget(4), "=A1>0");
    AddHeader(3, 3, RowTarget(5), "=C3=0");   // reads its own (empty) cell
    Recalc();
    EXPECT_FALSE(RowHidden(4));
    EXPECT_TRUE(RowHidden(5));
    // The cycle remains with the new formula; the input has to return and row 4 stays visible.
    Input(1, 1, "=A2+2");
    EXPECT_FALSE(RowHidden(4));
}

TEST_F(ConditioningTest, RowMovesCarryConditioningsTargetsAndReferences)
{
    struct Case {
        const char* what;
        std::function<void(TssSheet*)> operation;
        int cellRow;        // where the conditioning held at B6 is now
        int targetRow;      // its target, row 8 before
        const char* formula;
    };
    // Inserting two rows or repeating a two-row block once adds 2 to everything below: B6 becomes
    // B8, row 8 becomes 10 and A7 becomes A9. Deleting rows 2 and 3 subtracts 2. The operations
    // span columns A to D only, yet the whole-row target moves with them.
    const Case cases[] = {
        {"two rows inserted above", [](TssSheet* s) { s->InsertRows(ssRect(1, 3, 4, 3), 2); }, 8, 10, "=A9>0"},
        {"rows inserted below leave it", [](TssSheet* s) { s->InsertRows(ssRect(1, 20, 4, 20), 2); }, 6, 8,
         "=A7>0"},
        {"two rows deleted above", [](TssSheet* s) { s->DeleteRows(ssRect(1, 2, 4, 3)); }, 4, 6, "=A5>0"},
        {"a block repeated above", [](TssSheet* s) { s->RepeatRowBlock(ssRect(1, 2, 4, 3), 1, 1, false, false); }, 8,
         10, "=A9>0"},
    };
    for (const Case& c : cases) {
        workbook.Clear();
        sheet = workbook.AddSheet(QStringLiteral("Data"));
        SetNumber(sheet, 1, 12, 1);
        TssHeaderConditioning* h = AddHeader(2, 6, RowTarget(8), "=A7>0");
        c.operation(sheet);
        ASSERT_TRUE(At(2, c.cellRow).size() == 1u) << c.what;
        // The same object must have moved, not a new one made in its place.
        EXPECT_EQ(At(2, c.cellRow)[0], h) << c.what;
        EXPECT_EQ(h->Cell().GetRow(), c.cellRow) << c.what;
        // Top and bottom are both checked, so the target neither grows nor shrinks.
        EXPECT_EQ(h->Target().GetTop(), c.targetRow) << c.what;
        EXPECT_EQ(h->Target().GetBottom(), c.targetRow) << c.what;
        EXPECT_EQ(FormulaText(h), QString::fromLatin1(c.formula)) << c.what;
    }
}

TEST_F(ConditioningTest, DeletedConditioningsLeaveNothingBehind)
{
    AddHeader(2, 4, RowTarget(9), "=A1>0");
    AddHeader(2, 10, RowTarget(11), "=A1>0");
    // Needed before the deletion, so that an index naming the first conditioning exists.
    Recalc();
    // The first one goes with its row; the index built before must not reach it.
    sheet->DeleteRows(ssRect(1, 3, 4, 5));
    // A1 lies above the deleted rows, so the surviving formula still reads it. Row 9, the target
    // of the deleted conditioning, must not react.
    Input(1, 1, "1");
    EXPECT_TRUE(RowHidden(8)) << "the second one moved from 11 to 8";
    EXPECT_FALSE(RowHidden(9));
}

TEST_F(ConditioningTest, RepeatedBlocksGetOffsetCopies)
{
    // Block rows 2..3; conditionings held in it hide rows of their repetition
    // when their target is relative, the same row when it is absolute.
    const TssRefFlags relative = RelativeRefFlags;
    AddHeader(1, 2, RowTarget(3), "=B2=1", relative);
    AddHeader(1, 3, RowTarget(20), "=B3=1", AbsoluteRefFlags);
    // Two repetitions of two rows add rows 4 to 7 and push everything below down by 4.
    sheet->RepeatRowBlock(ssRect(1, 2, 2, 3), 2, 1, false, false);
    struct Case {
        int row;
        int target;
        const char* formula;
    };
    // Relative targets move 2 rows with each repetition: 3, 5, 7. The absolute one is 20 + 4 = 24
    // for the original and both copies, since the inserted rows shift it once. Formula references
    // follow their own repetition in both groups.
    const Case cases[] = {{2, 3, "=B2=1"}, {4, 5, "=B4=1"}, {6, 7, "=B6=1"},
                          {3, 24, "=B3=1"}, {5, 24, "=B5=1"}, {7, 24, "=B7=1"}};
    for (const Case& c : cases) {
        const auto list = At(1, c.row);
        ASSERT_EQ(list.size(), 1u) << c.row;
        auto* h = dynamic_cast<TssHeaderConditioning*>(list[0]);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->Target().GetTop(), c.target) << c.row;
        EXPECT_EQ(FormulaText(h), QString::fromLatin1(c.formula)) << c.row;
        EXPECT_EQ(h->Cell().GetRow(), c.row);
    }
    // B4 is read only by the copy held in A4, so row 5 alone hides.
    Input(2, 4, "1");
    EXPECT_TRUE(RowHidden(5));
    EXPECT_FALSE(RowHidden(3));
    EXPECT_FALSE(RowHidden(7));
}

TEST_F(ConditioningTest, OffsetCopiesOfColumnTargets)
{
    struct Case {
        TssRefFlags flags;
        int colOffset;
        int expected;   // 0: no column any more
    };
    // A relative target gives 3 + 2 = 5, an absolute one stays at 3, and 3 - 5 = -2 leaves the
    // sheet, so the copy has left column 0 and is invalid.
    const Case cases[] = {{RelativeRefFlags, 2, 5}, {AbsoluteRefFlags, 2, 3}, {RelativeRefFlags, -5, 0}};
    for (const Case& c : cases) {
        TssHeaderConditioning* h = AddHeader(1, 1, ColumnTarget(3), "=1", c.flags);
        // The holding cell is passed separately from the offsets: the copy belongs to A9 although
        // the row offset is 0.
        auto copy = h->CreateOffsetCopy(TssCell(sheet, 1, 9), c.colOffset, 0);
        auto* header = dynamic_cast<TssHeaderConditioning*>(copy.get());
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->Target().GetLeft(), c.expected);
        EXPECT_EQ(header->IsValid(), c.expected != 0);
        EXPECT_EQ(header->Cell().GetRow(), 9);
    }
}

TEST_F(ConditioningTest, CopiedSheetsHaveTheirOwnConditionings)
{
    TssHeaderConditioning* h = AddHeader(1, 1, ColumnTarget(2), "=A2=1");
    AddSheetCond(sheet, 1, 3, "=A2=2");
    TssSheet* copy = workbook.CopySheet(*sheet, QStringLiteral("Copy"));
    const auto* items = ConditioningsOf(TssCell(copy, 1, 1).GetConditionings());
    ASSERT_TRUE(items && items->size() == 1u);
    // A separate object bound to the copied sheet, not one shared with the original.
    EXPECT_NE((*items)[0].get(), h);
    EXPECT_EQ((*items)[0]->Sheet(), copy);
    // Only the copy's A2 changes. The copied formulas have to read their own sheet, or the
    // original's column would hide instead.
    Input(1, 2, "1", copy);
    EXPECT_TRUE(ColHidden(2, copy));
    EXPECT_FALSE(ColHidden(2));
    // The value 2 turns the sheet conditioning true; the original stays visible as its own A2 is
    // empty.
    Input(1, 2, "2", copy);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_TRUE(sheet->IsVisible());
}

TEST_F(ConditioningTest, ConditionedTargetsOfAllSheets)
{
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    AddHeader(1, 1, ColumnTarget(3), "=1");
    AddHeader(1, 2, RowTarget(4), "=1");
    AddHeader(1, 3, RowTarget(4), "=0");
    AddHeader(1, 4, ssRect(3, 1, 4, ssMaxRow), "=1");   // not valid: no key
    AddSheetCond(two, 1, 1, "=0");
    // The sheet set and the row set start with entries that do not belong, to show that collecting
    // replaces their content.
    std::unordered_set<TssSheet*> sheets{sheet};
    TssHeaderConditioningKeySet columns(7, HeaderConditioningKeyComparer());
    TssHeaderConditioningKeySet rows(7, HeaderConditioningKeyComparer());
    rows.AddOrGet(TssHeaderConditioningKey{two, 1, true});
    workbook.ConditioningManager().CollectConditionedTargets(sheets, columns, rows);
    // The conditioning on Two is false and no recalculation has run: targets are collected whether
    // or not they are hidden.
    EXPECT_EQ(sheets, (std::unordered_set<TssSheet*>{two}));
    EXPECT_EQ(columns.Count(), 1);
    EXPECT_TRUE(columns.Contains(TssHeaderConditioningKey{sheet, 3, false}));
    // Two conditionings on row 4 give a single key.
    EXPECT_EQ(rows.Count(), 1);
    EXPECT_TRUE(rows.Contains(TssHeaderConditioningKey{sheet, 4, true}));
    EXPECT_FALSE(rows.Contains(TssHeaderConditioningKey{sheet, 3, false}));
}

TEST_F(ConditioningTest, KeysDifferBySheetIndexAndKind)
{
    TssSheet* two = workbook.AddSheet(QStringLiteral("Two"));
    const TssHeaderConditioningKey key{sheet, 3, false};
    const TssHeaderConditioningKey others[] = {{two, 3, false}, {sheet, 4, false}, {sheet, 3, true}};
    auto comparer = HeaderConditioningKeyComparer();
    // Each call returns the same shared comparer.
    EXPECT_EQ(comparer.get(), HeaderConditioningKeyComparer().get());
    EXPECT_TRUE(comparer->Equals(key, TssHeaderConditioningKey{sheet, 3, false}));
    for (const auto& other : others) {
        EXPECT_FALSE(comparer->Equals(key, other));
        // Equal hashes would be allowed for different keys, but sheet, index and kind are each
        // expected to change the hash here.
        EXPECT_NE(comparer->GetHashCode(key), comparer->GetHashCode(other));
    }
}

// Pasting: values bound for conditioned cells wait until the others are in.
TEST_F(ConditioningTest, PastedValuesWaitForTheConditioningsTheyChange)
{
    struct Case {
        const char* what;
        const char* a1;
        int notApplied;
        bool b5Set;
    };
    const Case cases[] = {
        {"the first pass shows the row", "1", 0, true},
        {"the row stays hidden", "0", 1, false},
    };
    for (const Case& c : cases) {
        workbook.Clear();
        sheet = workbook.AddSheet(QStringLiteral("Data"));
        // A1 is empty and counts as 0, so row 5 starts hidden.
        AddHeader(3, 1, RowTarget(5), "=A1=0");
        Recalc();
        ASSERT_TRUE(RowHidden(5));
        TssClipboardValueList values;
        values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 1, 1), QString::fromLatin1(c.a1)));
        values.push_back(std::make_unique<TssClipboardValue>(TssCell(sheet, 2, 5), QStringLiteral("7")));
        TssClipboardManager manager(&workbook);
        // A1 itself is not conditioned and goes in first. With 1 row 5 appears and B5 can follow,
        // so nothing is left over; with 0 the row stays hidden and B5 is the one value not
        // applied.
        EXPECT_EQ(manager.ApplyValues(values, true), c.notApplied) << c.what;
        // Null when B5 was never written, hence the check before its number is read.
        const TssValue* b5 = sheet->GetValue(2, 5);
        EXPECT_EQ(b5 != nullptr && b5->AsNumber() == 7, c.b5Set) << c.what;
        // Stays set even when the value was applied in the end.
        EXPECT_EQ(values.back()->Conditioned, true) << c.what;
        if (!c.b5Set)
            EXPECT_FALSE(values.back()->Message.isEmpty());
    }
}

} // namespace
