// Rows inserted and deleted in a band: cells move, references follow, and
// nothing is pointed at that was freed or moved onto other cells.

#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/geometry/ssRect.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssCellStyle.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace {

// The index double: which formulas it holds right now.
class RecordingIndex : public TssNullDependencyManager {
public:
    void RemoveFormula(TssFormula* formula) override { held.erase(formula); }
    void AddFormula(TssFormula* formula) override
    {
        if (formula)
            held.insert(formula);
    }
    std::set<TssFormula*> held;
};

struct RowsFixture {
    TestWorkbook book;
    std::shared_ptr<RecordingIndex> index = std::make_shared<RecordingIndex>();
    TssSheet* sheet;

    RowsFixture()
    {
        book.workbook.SetDependencyManager(index);
        sheet = book.AddSheet(QStringLiteral("Data"));
    }
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    QString FormulaText(int col, int row) const
    {
        const TssFormula* f = sheet->Cells().Formulas().GetFormula(col, row);
        return f ? f->ToTextForWorkbook() : QString();
    }
    double Number(int col, int row) const
    {
        const TssValue* v = sheet->GetValue(col, row);
        return v ? v->AsNumber() : 0;
    }
    // Every stored formula is in the index and the index holds nothing else.
    void ExpectIndexTrue() const
    {
        std::set<TssFormula*> stored;
        TssFormulaStorage& formulas = sheet->Cells().Formulas();
        formulas.BeginIterate();
        TssPoint p;
        TssFormula* f = nullptr;
        while (formulas.HasNext(p, f))
            stored.insert(f);
        formulas.EndIterate();
        EXPECT_EQ(stored, index->held);
    }
};

TEST(SheetRows, InsertMovesBandAndReferencesFollow)
{
    RowsFixture fx;
    for (int row = 1; row <= 9; ++row)
        for (int col = 2; col <= 5; ++col)
            SetNumber(fx.sheet, col, row, col * 100 + row);
    fx.Input(7, 1, QStringLiteral("=C9"));
    fx.Input(7, 2, QStringLiteral("=E9"));
    fx.Input(7, 3, QStringLiteral("=SUM(B4:D6)"));
    fx.Input(3, 9, QStringLiteral("=C8*2"));
    struct Target : IssRowShiftTarget {
        std::vector<QString> calls;
        void ShiftRows(TssSheet& sheet, const TssRect& band, int delta) override
        {
            calls.push_back(QStringLiteral("shift %1 %2:%3 %4").arg(sheet.Name()).arg(band.GetTop())
                                .arg(band.GetBottom()).arg(delta));
        }
        void RowsShifted(TssSheet& sheet) override { calls.push_back(QStringLiteral("done ") + sheet.Name()); }
    } target;
    fx.sheet->AddRowShiftTarget(&target);
    fx.sheet->InsertRows(ssRect(2, 5, 4, 5), 2);
    fx.sheet->RemoveRowShiftTarget(&target);
    EXPECT_EQ(target.calls, (std::vector<QString>{QStringLiteral("shift Data 5:5 2"), QStringLiteral("done Data")}));

    struct Case { int col, row; double value; };
    for (const Case& c : {Case{2, 7, 205}, Case{4, 11, 409}, Case{2, 4, 204}, Case{5, 9, 509}, Case{5, 5, 505}})
        EXPECT_EQ(fx.Number(c.col, c.row), c.value) << c.col << "," << c.row;
    for (int col = 2; col <= 4; ++col)
        for (int row = 5; row <= 6; ++row) {
            EXPECT_EQ(fx.sheet->GetValue(col, row), nullptr);
            EXPECT_EQ(fx.sheet->Cells().Styles().GetStyleRec(col, row), nullptr);
        }
    EXPECT_EQ(fx.FormulaText(7, 1), QStringLiteral("=C11"));
    EXPECT_EQ(fx.FormulaText(7, 2), QStringLiteral("=E9"));
    EXPECT_EQ(fx.FormulaText(7, 3), QStringLiteral("=SUM(B4:D8)"));
    EXPECT_EQ(fx.FormulaText(3, 11), QStringLiteral("=C10*2"));
    EXPECT_EQ(fx.sheet->GetCalculatedValue(3, 11)->AsNumber(), 2 * 308);
    fx.ExpectIndexTrue();
}

TEST(SheetRows, DeletionNeverMovesAReferenceOntoOtherCells)
{
    RowsFixture fx;
    for (int row = 1; row <= 12; ++row)
        SetNumber(fx.sheet, 1, row, row);
    struct Case { const char* input; const char* after; };
    const Case cases[] = {
        {"=SUM(A3:A5)", "=SUM(A3:A4)"},
        {"=SUM(A6:A10)", "=SUM(A5:A8)"},
        {"=SUM(A5:A6)", "=SUM(#REF!)"},
        {"=A5", "=#REF!"},
        {"=A7", "=A5"},
        {"=A4", "=A4"},
        {"=SUM(A1:A12)", "=SUM(A1:A10)"},
    };
    int row = 1;
    for (const Case& c : cases)
        fx.Input(8, row++, QString::fromLatin1(c.input));
    fx.sheet->Cells().MergedCells().Add(ssRect(2, 6, 2, 8));
    fx.sheet->Cells().MergedCells().Add(ssRect(3, 5, 3, 6));
    fx.sheet->Cells().MergedCells().Add(ssRect(3, 8, 4, 8));
    fx.sheet->DeleteRows(ssRect(1, 5, 4, 6));

    row = 1;
    for (const Case& c : cases)
        EXPECT_EQ(fx.FormulaText(8, row++), QString::fromLatin1(c.after)) << c.input;
    EXPECT_EQ(fx.sheet->GetCalculatedValue(8, 5)->AsNumber(), 7);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(8, 4)->GetErrorCode(), errRef);
    TssMergedCellsStorage& merged = fx.sheet->Cells().MergedCells();
    EXPECT_TRUE(merged.Contains(ssRect(2, 5, 2, 6)));
    EXPECT_TRUE(merged.Contains(ssRect(3, 6, 4, 6)));
    EXPECT_EQ(merged.GetCount(), 2);
    EXPECT_EQ(fx.Number(1, 5), 7);
    EXPECT_EQ(fx.sheet->GetValue(1, 11), nullptr);
    fx.ExpectIndexTrue();
}

TEST(SheetRows, DeletingFreesTheDeletedFormulasFromTheIndex)
{
    RowsFixture fx;
    SetNumber(fx.sheet, 1, 1, 3);
    fx.Input(2, 5, QStringLiteral("=A1"));
    fx.Input(2, 8, QStringLiteral("=A1+1"));
    fx.sheet->DeleteRows(ssRect(2, 4, 2, 6));
    EXPECT_EQ(fx.FormulaText(2, 5), QStringLiteral("=A1+1"));
    EXPECT_EQ(fx.sheet->GetCalculatedValue(2, 5)->AsNumber(), 4);
    fx.ExpectIndexTrue();
}

TEST(SheetRows, RefusedOrEmptyRequestsChangeNothing)
{
    RowsFixture fx;
    SetNumber(fx.sheet, 1, ssMaxRow - 1, 1);
    fx.Input(2, 1, QStringLiteral("=A1048574"));
    EXPECT_THROW(fx.sheet->InsertRows(ssRect(1, 10, 3, 10), 2), Exception);
    EXPECT_THROW(fx.sheet->DeleteRows(ssRect(1, 0, 1, 2)), Exception);
    EXPECT_THROW(fx.sheet->InsertRows(ssRect(5, 1, 2, 1), 1), Exception);
    fx.sheet->InsertRows(ssRect(1, 10, 3, 10), 0);
    fx.sheet->InsertRows(ssRect(1, 10, 3, 10), -3);
    EXPECT_EQ(fx.Number(1, ssMaxRow - 1), 1);
    EXPECT_EQ(fx.FormulaText(2, 1), QStringLiteral("=A1048574"));
    // One row fits.
    fx.sheet->InsertRows(ssRect(1, 10, 3, 10), 1);
    EXPECT_EQ(fx.Number(1, ssMaxRow), 1);
    EXPECT_EQ(fx.FormulaText(2, 1), QStringLiteral("=A1048575"));
}

// A cell near the last row once made every move walk, and mark as waiting,
// each empty row above it: a move touches only the cells something is stored
// at, their old and new places, however far apart they lie.
TEST(SheetRows, MovesTouchOnlyTheStoredCells)
{
    RowsFixture fx;
    SetNumber(fx.sheet, 1, 3, 5);
    SetNumber(fx.sheet, 2, ssMaxRow - 1, 7);
    fx.Input(3, 4, QStringLiteral("=A3+B1048574"));
    SetNumber(fx.sheet, 4, 9, 1); // beside the band: stays
    for (int round = 0; round < 4; ++round) {
        fx.book.workbook.Lock();
        fx.sheet->InsertRows(ssRect(1, 2, 3, 2), 1);
        EXPECT_LE(fx.book.workbook.PendingRefs().Count(), 6) << round;
        EXPECT_EQ(fx.Number(1, 4), 5);
        EXPECT_EQ(fx.Number(2, ssMaxRow), 7);
        EXPECT_EQ(fx.FormulaText(3, 5), QStringLiteral("=A4+B1048575"));
        fx.sheet->DeleteRows(ssRect(1, 2, 3, 2));
        EXPECT_LE(fx.book.workbook.PendingRefs().Count(), 12) << round;
        fx.book.workbook.Unlock();
        EXPECT_EQ(fx.Number(1, 3), 5);
        EXPECT_EQ(fx.Number(2, ssMaxRow - 1), 7);
        EXPECT_EQ(fx.FormulaText(3, 4), QStringLiteral("=A3+B1048574"));
        EXPECT_EQ(fx.sheet->GetCalculatedValue(3, 4)->AsNumber(), 12);
        EXPECT_EQ(fx.Number(4, 9), 1);
        EXPECT_EQ(fx.book.workbook.PendingRefs().Count(), 0);
    }
    fx.ExpectIndexTrue();
}

// Cells waiting for recalculation while the workbook is locked follow their
// content, also below the used rows (a cleared last row), and leave with
// deleted rows; other columns and rows above stay.
TEST(SheetRows, WaitingCellsFollowTheirRows)
{
    struct Case {
        const char* why;
        bool insert;
        int pendingRow, pendingCol;
        int expectedRow; // 0: gone
    };
    const Case cases[] = {
        {"below the used rows, insertion", true, 12, 2, 14},
        {"below the used rows, deletion", false, 12, 2, 10},
        {"outside the band's columns", true, 12, 5, 12},
        {"above the band", false, 3, 3, 3},
        {"past the last row after insertion", true, ssMaxRow, 2, 0},
    };
    for (const Case& c : cases) {
        RowsFixture fx;
        for (int row = 1; row <= 9; ++row)
            SetNumber(fx.sheet, 2, row, row);
        fx.book.workbook.Lock();
        fx.book.workbook.AddPendingCell(fx.sheet, ssPoint(c.pendingCol, c.pendingRow));
        if (c.insert)
            fx.sheet->InsertRows(ssRect(2, 5, 4, 5), 2);
        else
            fx.sheet->DeleteRows(ssRect(2, 5, 4, 6));
        TReference at;
        at.InitCell(fx.sheet, ssPoint(c.pendingCol, c.expectedRow ? c.expectedRow : c.pendingRow));
        EXPECT_EQ(fx.book.workbook.PendingRefs().Contains(at), c.expectedRow != 0) << c.why;
        if (c.expectedRow != c.pendingRow) {
            TReference old;
            old.InitCell(fx.sheet, ssPoint(c.pendingCol, c.pendingRow));
            EXPECT_FALSE(fx.book.workbook.PendingRefs().Contains(old)) << c.why;
        }
        fx.book.workbook.Unlock(TssRecalcMode::None);
    }
}

// Objects written relative to their anchor (B5, block B5:B10) whose anchor
// row is deleted: every surviving cell of the block still reads what it
// read, whether the reference points into the band's columns or beside them.
TEST(SheetRows, ObjectsAnchoredInDeletedRowsKeepTheirMeaning)
{
    RowsFixture fx;
    for (int row = 1; row <= 12; ++row) {
        SetNumber(fx.sheet, 3, row, row * 10);
        SetNumber(fx.sheet, 6, row, row * 100);
    }
    const TFormatSettings& settings = fx.book.workbook.FormatSettings();
    auto link = [&](const char* text) {
        auto made = std::make_unique<TssHyperlink>(TssCell(fx.sheet, 2, 5));
        made->SetFormulaText(QString::fromLatin1(text), settings, flEN);
        return fx.sheet->AddHyperlink(std::move(made));
    };
    TssHyperlink* inBand = link("=C5");
    TssHyperlink* beside = link("=F4");
    TssDataSource* list = fx.sheet->AddDataSource(
        TssDataSource::CreateRange(TssCell(fx.sheet, 2, 5), QString(), ssRect(3, 5, 3, 6), TssRefFlags{}));
    auto owned = std::make_unique<TssValidationConstraint>(TssCell(fx.sheet, 2, 5));
    TssValidationConstraint* rule = owned.get();
    TssTargetPointList targets;
    QString error;
    // The second blamed cell lies in the deleted rows whatever the cell: it goes.
    ASSERT_TRUE(targets.Parse(QStringLiteral("C5;$C$6"), error));
    ASSERT_TRUE(rule->AddItem(QStringLiteral("=C5>0"), QStringLiteral("=C5+1"), error, targets)) << error.toStdString();
    fx.sheet->ValidationRules().Add(std::move(owned));

    // What the cell at `row` reads, as numbers and the blamed cell's text.
    auto reads = [&](int row) {
        const TssCell cell(fx.sheet, 2, row);
        QStringList items;
        list->AssignItems(cell, items, 0);
        int dc = 0, dr = 0;
        rule->GetOffset(cell, dc, dr);
        return QStringList{inBand->Evaluate(cell)->GetText(), beside->Evaluate(cell)->GetText(), items.join(u','),
                           rule->Item(0).GetMessage(cell, dc, dr)};
    };
    std::map<int, QStringList> before;
    for (int row = 7; row <= 10; ++row) {
        before[row] = reads(row);
        EXPECT_EQ(rule->Item(0).TargetsToText(TssCell(fx.sheet, 2, row)), QStringLiteral("C%1;$C$6").arg(row));
    }
    fx.sheet->DeleteRows(ssRect(2, 5, 4, 6));
    for (int row = 7; row <= 10; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(reads(row - 2), before[row]);
        // The blamed cell moved up with its row.
        EXPECT_EQ(rule->Item(0).TargetsToText(TssCell(fx.sheet, 2, row - 2)), QStringLiteral("C%1").arg(row - 2));
    }
    EXPECT_EQ(inBand->Anchor().GetRow(), 5);
    // The anchor on the sheet's first row deleted: it comes back on row 1.
    RowsFixture top;
    for (int row = 1; row <= 6; ++row)
        SetNumber(top.sheet, 3, row, row);
    auto first = std::make_unique<TssHyperlink>(TssCell(top.sheet, 2, 1));
    first->SetFormulaText(QStringLiteral("=C1*2"), settings, flEN);
    TssHyperlink* firstLink = top.sheet->AddHyperlink(std::move(first));
    top.sheet->DeleteRows(ssRect(2, 1, 3, 3));
    EXPECT_EQ(firstLink->Anchor().GetRow(), 1);
    EXPECT_EQ(firstLink->Evaluate(TssCell(top.sheet, 2, 2))->AsNumber(), 10);
}

void MergeWithStyle(TssSheet* sheet, const TssRect& area)
{
    sheet->Cells().MergedCells().Add(area);
    for (int row = area.GetTop(); row <= area.GetBottom(); ++row)
        for (int col = area.GetLeft(); col <= area.GetRight(); ++col)
            TssCellStyle(&sheet->Workbook()->StyleCache(), col - 1, row - 1, &sheet->Cells()).SetMerged(true);
}

void SetEdge(TssSheet* sheet, int col, int row, TssEdgeBorder edge, uint8_t line)
{
    TssCellStyle(&sheet->Workbook()->StyleCache(), col - 1, row - 1, &sheet->Cells()).SetEdge(edge, line, 0xFF);
}

// A merged area anchored in the band but reaching past its right edge goes
// with its anchor's text when rows come in or go, and the styles of its cells
// outside the band (their merged mark, a line) go along; the cells it lands
// on keep their values and give their styles (an indent) to the rows it left.
TEST(SheetRows, AMergedAreaReachingPastTheBandGoesWithItsText)
{
    for (const int delta : {2, -2}) {
        SCOPED_TRACE(delta);
        RowsFixture fx;
        const TssRect area = ssRect(2, 8, 3, 8);    // B8:C8, the band takes A:B
        MergeWithStyle(fx.sheet, area);
        fx.Input(2, 8, QStringLiteral("Signed"));
        SetEdge(fx.sheet, 3, 8, eRight, lsThick);
        TssCellStyle(&fx.sheet->Workbook()->StyleCache(), 2, 7 + delta, &fx.sheet->Cells()).SetIndent(3);
        fx.Input(3, 8 + delta, QStringLiteral("beside"));
        if (delta > 0)
            fx.sheet->InsertRows(ssRect(1, 4, 2, 4), delta);
        else
            fx.sheet->DeleteRows(ssRect(1, 4, 2, 3 - delta));
        const int row = 8 + delta;
        EXPECT_TRUE(fx.sheet->Cells().MergedCells().Contains(ssRect(2, row, 3, row)));
        EXPECT_EQ(fx.sheet->Cells().MergedCells().GetCount(), 1);
        EXPECT_EQ(fx.sheet->GetValue(2, row)->GetText(), QStringLiteral("Signed"));
        EXPECT_TRUE(TssCell(fx.sheet, 2, row).IsMergeAnchorOrSingle());
        EXPECT_FALSE(TssCell(fx.sheet, 3, row).IsMergeAnchorOrSingle());
        EXPECT_TRUE(fx.sheet->Cells().GetStyleRec(3, row)->IsMerged());
        EXPECT_EQ(fx.sheet->Cells().GetStyleRec(3, row)->Borders[eRight].LineStyle, lsThick);
        // The place it left: no merge, and the style of the cell it landed on.
        EXPECT_FALSE(fx.sheet->Cells().GetStyleRec(3, 8)->IsMerged());
        EXPECT_EQ(fx.sheet->Cells().GetStyleRec(3, 8)->Indent, 3);
        EXPECT_EQ(fx.sheet->GetValue(3, row)->GetText(), QStringLiteral("beside"));
    }
}

// Rows of a band come in or go under merged areas: the areas that stay, move,
// shrink or go are as the table says; no two areas overlap; and on the rows
// the change reaches a cell carries the merged mark exactly when an area
// holds it (no mark left where an area went, none missing where one is).
TEST(SheetRows, MergedAreasLeaveNoStaleMarkAndNeverOverlap)
{
    struct Case {
        const char* name;
        std::vector<TssRect> areas;
        TssRect band;
        int inserted; // rows inserted at the band; 0: the band's rows deleted
        std::vector<TssRect> after;
    };
    const Case cases[] = {
        // B5:C5 lies in the band and goes, B4:B5 starts above it and stays, B8:C8 moves up to B6:C6.
        {"deleted rows under three areas", {ssRect(2, 5, 3, 5), ssRect(2, 4, 2, 5), ssRect(2, 8, 3, 8)},
         ssRect(2, 5, 4, 6), 0, {ssRect(2, 4, 2, 5), ssRect(2, 6, 3, 6)}},
        {"an anchor's row deleted, the area past the band keeps its rows below", {ssRect(2, 6, 3, 8)},
         ssRect(1, 5, 2, 6), 0, {ssRect(2, 5, 3, 6)}},
        {"an area past the band wholly in the deleted rows", {ssRect(2, 5, 3, 5)}, ssRect(1, 5, 2, 6), 0, {}},
        {"moved down onto an area anchored beside the band", {ssRect(2, 8, 3, 8), ssRect(3, 10, 4, 10)},
         ssRect(1, 4, 2, 4), 2, {ssRect(3, 10, 4, 10)}},
        {"moved up onto an area anchored left of the band", {ssRect(1, 4, 2, 5), ssRect(2, 7, 2, 8)},
         ssRect(2, 5, 3, 6), 0, {ssRect(1, 4, 2, 5)}},
        {"an area anchored left of the band stays over moved cells", {ssRect(1, 8, 3, 8)}, ssRect(2, 4, 4, 4), 2,
         {ssRect(1, 8, 3, 8)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowsFixture fx;
        for (const TssRect& area : c.areas)
            MergeWithStyle(fx.sheet, area);
        if (c.inserted > 0)
            fx.sheet->InsertRows(c.band, c.inserted);
        else
            fx.sheet->DeleteRows(c.band);
        const TssMergedCellsStorage& merged = fx.sheet->Cells().MergedCells();
        const auto text = [](const std::vector<TssRect>& areas) {
            std::vector<std::string> texts;
            for (const TssRect& r : areas)
                texts.push_back(RangeRefToStr(r, TssRefFlags{}).toStdString());
            return texts;
        };
        std::vector<TssRect> after;
        for (int i = 0; i < merged.GetCount(); ++i)
            after.push_back(merged.GetRect(i));
        EXPECT_EQ(text(after), text(c.after));
        for (size_t i = 0; i < after.size(); ++i)
            for (size_t j = i + 1; j < after.size(); ++j) {
                TssRect common;
                EXPECT_FALSE(after[i].Intersect(after[j], common)) << i << " and " << j;
            }
        for (int row = 1; row <= 14; ++row)
            for (int col = 1; col <= 6; ++col) {
                TssRect holder;
                const bool held = merged.FindRectContaining(ssPoint(col, row), holder);
                EXPECT_EQ(fx.sheet->Cells().GetStyleRec(col, row)->IsMerged(), held)
                    << "column " << col << ", row " << row;
            }
    }
}

TEST(SheetRows, RepeatBlockThreeTimesAfterTheFirst)
{
    RowsFixture fx;
    // Block A2:C3: a merge A2:B2 with a stray value under it, a relative formula, a bottom line.
    MergeWithStyle(fx.sheet, ssRect(1, 2, 2, 2));
    SetNumber(fx.sheet, 1, 2, 10);
    SetNumber(fx.sheet, 2, 2, 99);
    SetNumber(fx.sheet, 1, 3, 1);
    SetNumber(fx.sheet, 2, 3, 2);
    fx.Input(3, 3, QStringLiteral("=A3+B3+$A$2"));
    SetEdge(fx.sheet, 2, 3, eBottom, lsThick);
    SetNumber(fx.sheet, 1, 4, 77);
    fx.Input(5, 1, QStringLiteral("=A4"));
    fx.sheet->RepeatRowBlock(ssRect(1, 2, 3, 3), 3, 1, false, false);

    EXPECT_EQ(fx.Number(1, 10), 77);
    EXPECT_EQ(fx.FormulaText(5, 1), QStringLiteral("=A10"));
    for (int k = 2; k <= 4; ++k) {
        const int off = (k - 1) * 2;
        SCOPED_TRACE(k);
        EXPECT_TRUE(fx.sheet->Cells().MergedCells().Contains(ssRect(1, 2 + off, 2, 2 + off)));
        EXPECT_EQ(fx.Number(1, 2 + off), 10);
        EXPECT_EQ(fx.sheet->GetValue(2, 2 + off), nullptr);
        EXPECT_EQ(fx.FormulaText(3, 3 + off), QStringLiteral("=A%1+B%1+$A$2").arg(3 + off));
        EXPECT_EQ(fx.sheet->GetCalculatedValue(3, 3 + off)->AsNumber(), 13);
        EXPECT_EQ(fx.sheet->Cells().GetStyleRec(2, 3 + off)->Borders[eBottom].LineStyle, lsThick);
        // The repetition's top edge continues the block's bottom line.
        EXPECT_EQ(fx.sheet->Cells().GetStyleRec(2, 2 + off)->Borders[eTop].LineStyle, lsThick);
    }
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(2, 2)->Borders[eTop].LineStyle, lsDefault);
    fx.ExpectIndexTrue();
}

// Many repetitions styled in one call look exactly as repetitions made one
// call each, neighbours their edges reach included, and every record a cell
// is left with is still one the cache holds.
TEST(SheetRows, RepeatedBlockStylesMatchRepetitionsMadeOneByOne)
{
    RowsFixture fx;
    TssSheet* single = fx.book.AddSheet(QStringLiteral("Single"));
    TssStyleCache& cache = fx.book.workbook.StyleCache();
    for (TssSheet* s : {fx.sheet, single}) {
        // Block B2:D3: lines on every side, a fill, a merge; column E beside it
        // and the row below it styled too.
        SetEdge(s, 2, 2, eTop, lsThin);
        SetEdge(s, 2, 2, eLeft, lsThin);
        SetEdge(s, 4, 2, eRight, lsThick);
        SetEdge(s, 3, 3, eBottom, lsDouble);
        TssCellStyle(&cache, 2, 2, &s->Cells()).GetBrush()->SetBrush(1, 0x00FF00, 0);
        MergeWithStyle(s, ssRect(2, 3, 3, 3));
        SetEdge(s, 5, 3, eLeft, lsThin);
        SetEdge(s, 5, 9, eBottom, lsThick);
        SetEdge(s, 4, 4, eTop, lsThick);
    }
    constexpr int kRepeats = 12;
    fx.sheet->RepeatRowBlock(ssRect(2, 2, 4, 3), kRepeats, 1, false, false);
    for (int done = 1; done <= kRepeats; ++done)
        single->RepeatRowBlock(ssRect(2, 2, 4, 3), 1, done, false, false);
    for (int row = 1; row <= 2 * kRepeats + 6; ++row)
        for (int col = 1; col <= 6; ++col) {
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(col).arg(row).toStdString());
            const PssCellStyleRec rec = fx.sheet->Cells().GetStyleRec(col, row);
            ASSERT_EQ(rec, single->Cells().GetStyleRec(col, row));
            if (rec != cache.GetDefaultRec())
                EXPECT_EQ(cache.GetStyle(*rec), rec);
        }
    // A repetition deep in the run: its lines and fill, the next one's top continuing its bottom.
    const int top = 2 + 2 * 8;
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(2, top)->Borders[eLeft].LineStyle, lsThin);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(4, top)->Borders[eRight].LineStyle, lsThick);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(5, top)->Borders[eLeft].LineStyle, lsThick);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(3, top + 1)->Borders[eBottom].LineStyle, lsDouble);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(3, top + 2)->Borders[eTop].LineStyle, lsDouble);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(3, top + 1)->FillPattern, 1);
    EXPECT_TRUE(fx.sheet->Cells().MergedCells().Contains(ssRect(2, top + 1, 3, top + 1)));
    // Emptied again, the block's own records are still held.
    fx.sheet->DeleteRows(ssRect(2, 4, 4, 3 + 2 * kRepeats));
    for (int col = 2; col <= 4; ++col)
        for (int row = 2; row <= 3; ++row) {
            const PssCellStyleRec rec = fx.sheet->Cells().GetStyleRec(col, row);
            EXPECT_EQ(rec, single->Cells().GetStyleRec(col, row));
            EXPECT_EQ(cache.GetStyle(*rec), rec);
        }
}

TEST(SheetRows, RepeatStylesTakesTheLastBottomEdgeFromBelow)
{
    RowsFixture fx;
    SetEdge(fx.sheet, 1, 1, eBottom, lsThin);
    SetEdge(fx.sheet, 1, 4, eTop, lsDouble);
    SetNumber(fx.sheet, 1, 2, 5);
    fx.sheet->RepeatRowBlockStyles(ssRect(1, 1, 1, 1), 2, true);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(1, 2)->Borders[eBottom].LineStyle, lsThin);
    EXPECT_EQ(fx.sheet->Cells().GetStyleRec(1, 3)->Borders[eBottom].LineStyle, lsDouble);
    EXPECT_EQ(fx.Number(1, 2), 5);
    EXPECT_THROW(fx.sheet->RepeatRowBlock(ssRect(1, 1, 1, 1), 1, 0, false, false), Exception);
}

// Random insertions and deletions against a model of where each cell's
// content and each reference must be.
TEST(SheetRows, RandomSequenceFollowsTheModel)
{
    RowsFixture fx;
    constexpr int kCols = 4, kRows = 24, kRefCol = 7;
    // id -> place; a deleted id has no place.
    std::map<int, std::pair<int, int>> places;
    for (int col = 1; col <= kCols; ++col)
        for (int row = 1; row <= kRows; ++row) {
            const int id = col * 1000 + row;
            SetNumber(fx.sheet, col, row, id);
            places[id] = {col, row};
        }
    std::mt19937 random(20261214);
    std::vector<int> refIds;
    for (int row = 1; row <= kRows; ++row) {
        const int id = int(1 + random() % kCols) * 1000 + int(1 + random() % kRows);
        refIds.push_back(id);
        fx.Input(kRefCol, row, QStringLiteral("=%1%2").arg(QChar('A' + id / 1000 - 1)).arg(id % 1000));
    }
    for (int step = 0; step < 60; ++step) {
        const int left = int(1 + random() % kCols);
        const int right = left + int(random() % (kCols - left + 1));
        int top = int(1 + random() % (kRows + 6));
        const int n = int(1 + random() % 3);
        const int kind = int(random() % 3);
        const bool insert = kind != 1;
        SCOPED_TRACE(QStringLiteral("step %1: %2 %3 rows at row %4, columns %5..%6")
                         .arg(step).arg(kind == 0 ? "insert" : kind == 1 ? "delete" : "repeat").arg(n).arg(top)
                         .arg(left).arg(right).toStdString());
        if (kind == 0)
            fx.sheet->InsertRows(ssRect(left, top, right, top), n);
        else if (kind == 1)
            fx.sheet->DeleteRows(ssRect(left, top, right, top + n - 1));
        if (kind == 2) {
            // A one-row block repeated n times right below itself: an insertion
            // one row lower for what was there, and copies of the block's row.
            std::vector<double> block;
            for (int col = left; col <= right; ++col)
                block.push_back(fx.Number(col, top));
            fx.sheet->RepeatRowBlock(ssRect(left, top, right, top), n, 1, false, false);
            for (int row = top + 1; row <= top + n; ++row)
                for (int col = left; col <= right; ++col)
                    ASSERT_EQ(fx.Number(col, row), block[size_t(col - left)]) << col << "," << row;
            ++top;
        }
        for (auto it = places.begin(); it != places.end();) {
            auto& [col, row] = it->second;
            const bool inColumns = col >= left && col <= right;
            if (inColumns && row >= top) {
                if (insert)
                    row += n;
                else if (row < top + n) {
                    it = places.erase(it);
                    continue;
                } else
                    row -= n;
            }
            ++it;
        }
        for (const auto& [id, place] : places)
            ASSERT_EQ(fx.Number(place.first, place.second), id) << id;
        for (int row = 1; row <= kRows; ++row) {
            const auto found = places.find(refIds[size_t(row - 1)]);
            const TssValue* value = fx.sheet->GetCalculatedValue(kRefCol, row);
            if (found == places.end())
                ASSERT_EQ(value->GetErrorCode(), errRef) << row;
            else
                ASSERT_EQ(value->AsNumber(), refIds[size_t(row - 1)]) << row;
        }
        fx.ExpectIndexTrue();
    }
}

// A repeated block's formulas share the block's compiled formula, each copy
// keeping only how far it moved: a pattern's thousands of lines cost one
// program per block cell. A copy reads, prints and recalculates as a deep
// copy would, and one rewritten afterwards (rows inserted among what it
// reads, a sheet renamed, an edit) takes its own program without moving the
// others.
TEST(SheetRows, RepeatedFormulasShareTheBlockFormula)
{
    RowsFixture fx;
    TssSheet* other = fx.book.AddSheet(QStringLiteral("Other"));
    SetNumber(other, 1, 1, 1000);
    SetNumber(other, 1, 2, 2000);
    SetNumber(fx.sheet, 1, 1, 5);
    SetNumber(fx.sheet, 1, 2, 1);
    SetNumber(fx.sheet, 2, 2, 2);
    fx.Input(3, 2, QStringLiteral("=A2*10+B2+$A$1"));
    fx.Input(4, 2, QStringLiteral("=SUM(A$1:B2)"));
    // Another sheet's relative reference stays where it is when copied within this sheet.
    fx.Input(5, 2, QStringLiteral("=Other!A1+C2"));
    fx.Input(6, 2, QStringLiteral("=Other!$A$2+Data!A2"));
    fx.sheet->RepeatRowBlock(ssRect(1, 2, 6, 2), 3, 1, false, false);
    const auto formula = [&](int col, int row) { return fx.sheet->Cells().Formulas().GetFormula(col, row); };
    for (int row = 3; row <= 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(formula(3, row)->SharesBodyWith(*formula(3, 2)));
        EXPECT_TRUE(formula(4, row)->SharesBodyWith(*formula(4, 2)));
        EXPECT_FALSE(formula(5, row)->SharesBodyWith(*formula(5, 2)));
        EXPECT_TRUE(formula(6, row)->SharesBodyWith(*formula(6, 2)));
        EXPECT_EQ(fx.FormulaText(3, row), QStringLiteral("=A%1*10+B%1+$A$1").arg(row));
        EXPECT_EQ(fx.FormulaText(4, row), QStringLiteral("=SUM(A$1:B%1)").arg(row));
        EXPECT_EQ(fx.FormulaText(5, row), QStringLiteral("=Other!A1+C%1").arg(row));
        EXPECT_EQ(fx.FormulaText(6, row), QStringLiteral("=Other!$A$2+Data!A%1").arg(row));
        EXPECT_EQ(formula(3, row)->GetPrecedents(nullptr).size(), 3u);
    }
    SetNumber(fx.sheet, 1, 4, 7);
    SetNumber(fx.sheet, 2, 4, 3);
    fx.book.workbook.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(3, 4)->AsNumber(), 78);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(5, 4)->AsNumber(), 1078);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(6, 4)->AsNumber(), 2007);

    // Rows inserted above row 4 move what rows 4 and 5 read and the sum's end.
    fx.sheet->InsertRows(ssRect(1, 4, 6, 4), 2);
    EXPECT_EQ(fx.FormulaText(3, 3), QStringLiteral("=A3*10+B3+$A$1"));
    EXPECT_EQ(fx.FormulaText(3, 6), QStringLiteral("=A6*10+B6+$A$1"));
    EXPECT_EQ(fx.FormulaText(4, 7), QStringLiteral("=SUM(A$1:B7)"));
    EXPECT_EQ(fx.FormulaText(6, 7), QStringLiteral("=Other!$A$2+Data!A7"));
    fx.book.workbook.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(3, 6)->AsNumber(), 78);
    EXPECT_EQ(fx.sheet->GetCalculatedValue(6, 6)->AsNumber(), 2007);

    fx.book.workbook.SetSheetName(other, QStringLiteral("Renamed"));
    fx.book.workbook.RenameSheetReferences(QStringLiteral("Other"), QStringLiteral("Renamed"));
    EXPECT_EQ(fx.FormulaText(6, 3), QStringLiteral("=Renamed!$A$2+Data!A3"));
    EXPECT_EQ(fx.FormulaText(6, 7), QStringLiteral("=Renamed!$A$2+Data!A7"));
    EXPECT_EQ(fx.FormulaText(3, 7), QStringLiteral("=A7*10+B7+$A$1"));

    fx.Input(3, 3, QStringLiteral("=A3-1"));
    EXPECT_EQ(fx.FormulaText(3, 2), QStringLiteral("=A2*10+B2+$A$1"));
    EXPECT_EQ(fx.FormulaText(3, 7), QStringLiteral("=A7*10+B7+$A$1"));
    fx.ExpectIndexTrue();
}

} // namespace
