// The texts the cells' formulas compute count against the workbook's budget
// where they are stored: whatever moves, copies or drops them on the way
// (rows inserted and deleted, pattern lines repeated, copied into all, and
// the operation undone), a full calculation afterwards holds what the cells
// show, no more, and a text computed again in its own cell takes the room
// its old text leaves, even with the budget full.

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/geometry/ssRect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A pattern block A2:E2 of three items whose B cell computes a text from its
// A cell, ten texts of 100 characters below it (B7:B16) with their lengths
// beside them (C), and two check cells above: the sum and the count of those
// lengths. The budget leaves 90 characters free: less than one text.
struct TextsBelowAPattern {
    TestWorkbook book;
    TssWorkbook& wb = book.workbook;
    TssSheet* sheet = nullptr;
    static constexpr int kTextLength = 100;
    static constexpr int kTexts = 10;
    static constexpr int kFree = 90;

    TextsBelowAPattern()
    {
        wb.SetDependencyManager(std::make_shared<TssDependencyManager>(&wb));
        sheet = book.AddSheet(QStringLiteral("Data"));
        Input(1, 2, QStringLiteral("k"));
        Input(2, 2, QStringLiteral("=REPT(\"p\",20)&A2"));
        sheet->RepeatRowBlock(Block(), 2, 1, false, false);
        for (int row = 7; row < 7 + kTexts; ++row)
            TypeText(row);
        Input(5, 1, QStringLiteral("=SUM(C7:C16)"));
        Input(5, 2, QStringLiteral("=COUNT(C7:C16)"));
        wb.Recalculate(TssRecalcMode::Full);
        wb.SetComputedTextBudget(wb.ComputedTextHeld() + kFree);
    }
    ~TextsBelowAPattern() { wb.SetDependencyManager(nullptr); }

    static TssRect Block() { return ssRect(1, 2, 5, 2); }
    void Input(int col, int row, const QString& text)
    {
        bool circular = false;
        sheet->SetInput(col, row, text, circular);
    }
    void TypeText(int row)
    {
        Input(2, row, QStringLiteral("=REPT(\"ab\",%1)").arg(kTextLength / 2));
        Input(3, row, QStringLiteral("=LEN(B%1)").arg(row));
    }
    // The characters of the texts the formula cells hold; each #VALUE! is a failure.
    qsizetype FormulaTexts() const
    {
        qsizetype length = 0;
        TssFormulaStorage& formulas = sheet->Cells().Formulas();
        formulas.BeginIterate();
        TssPoint p;
        TssFormula* formula = nullptr;
        while (formulas.HasNext(p, formula)) {
            const TssValue* value = sheet->GetValueAt(p);
            if (!value)
                continue;
            EXPECT_FALSE(value->IsError()) << int(value->GetErrorCode()) << " column " << p.GetCol() << ", row " << p.GetRow();
            if (value->IsString())
                length += value->GetTextView().size();
        }
        formulas.EndIterate();
        return length;
    }
    // After a full calculation: the room held is what the cells hold, and
    // the check cells count `texts` texts.
    void ExpectCalculated(int texts, const char* step)
    {
        SCOPED_TRACE(step);
        wb.Recalculate(TssRecalcMode::Full);
        EXPECT_EQ(wb.ComputedTextHeld(), FormulaTexts());
        const TssValue* sum = sheet->GetValue(5, 1);
        const TssValue* count = sheet->GetValue(5, 2);
        ASSERT_TRUE(sum && count);
        EXPECT_EQ(sum->AsNumber(), double(texts * kTextLength));
        EXPECT_EQ(count->AsNumber(), double(texts));
    }
};

TEST(ComputedTextRows, EachRowOperationAndItsUndoHoldWhatTheCellsShow)
{
    using Fixture = TextsBelowAPattern;
    struct Case {
        const char* name;
        std::function<void(Fixture&)> act;
        std::function<void(Fixture&)> undo;
        int texts; // after the act
    };
    const Case cases[] = {
        {"rows inserted above the texts", [](Fixture& f) { f.sheet->InsertRows(ssRect(1, 6, 5, 6), 3); },
         [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 6, 5, 8)); }, Fixture::kTexts},
        {"rows inserted across the texts", [](Fixture& f) { f.sheet->InsertRows(ssRect(1, 10, 5, 10), 2); },
         [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 10, 5, 11)); }, Fixture::kTexts},
        {"a row deleted above the texts", [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 5, 5, 5)); },
         [](Fixture& f) { f.sheet->InsertRows(ssRect(1, 5, 5, 5), 1); }, Fixture::kTexts},
        {"rows deleted across the texts", [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 9, 5, 10)); },
         [](Fixture& f) {
             f.sheet->InsertRows(ssRect(1, 9, 5, 9), 2);
             f.TypeText(9);
             f.TypeText(10);
         },
         Fixture::kTexts - 2},
        {"pattern lines inserted", [](Fixture& f) { f.sheet->RepeatRowBlock(Fixture::Block(), 4, 3, false, false); },
         [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 5, 5, 8)); }, Fixture::kTexts},
        {"pattern lines deleted", [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 3, 5, 4)); },
         [](Fixture& f) { f.sheet->RepeatRowBlock(Fixture::Block(), 2, 1, false, false); }, Fixture::kTexts},
        {"copied into all", [](Fixture& f) { f.sheet->RepeatRowBlock(Fixture::Block(), 2, 3, false, true); },
         [](Fixture& f) { f.sheet->DeleteRows(ssRect(1, 5, 5, 6)); }, Fixture::kTexts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.ExpectCalculated(Fixture::kTexts, "before");
        c.act(f);
        f.ExpectCalculated(c.texts, "done");
        c.undo(f);
        f.ExpectCalculated(Fixture::kTexts, "undone");
        // Done again: what moved once moves again.
        c.act(f);
        f.ExpectCalculated(c.texts, "done again");
        c.undo(f);
        f.ExpectCalculated(Fixture::kTexts, "undone again");
    }
}

// A sheet copied holds copies that its formulas count again when they are
// calculated; a sheet that goes, or a workbook emptied, gives back all its
// cells held.
TEST(ComputedTextRows, ASheetCopiedOrGoneCountsWhatItHolds)
{
    TextsBelowAPattern f;
    const qsizetype held = f.wb.ComputedTextHeld();
    f.wb.SetComputedTextBudget(TssWorkbook::DefaultComputedTextBudget);
    TssSheet* copy = f.wb.CopySheet(*f.sheet, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    f.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(copy->Cells().Values().ChargedText(), held);
    EXPECT_EQ(f.wb.ComputedTextHeld(), 2 * held);
    f.wb.RemoveSheet(copy, TssRemoveSheetMode::Delete);
    EXPECT_EQ(f.wb.ComputedTextHeld(), held);
    // One handed out of the workbook keeps its count to itself.
    TssSheet* handed = f.wb.CopySheet(*f.sheet, QStringLiteral("Handed"));
    f.wb.Recalculate(TssRecalcMode::Full);
    EXPECT_EQ(f.wb.ComputedTextHeld(), 2 * held);
    f.wb.RemoveSheet(handed, TssRemoveSheetMode::Detach);
    const std::unique_ptr<TssSheet> owned(handed);
    EXPECT_EQ(f.wb.ComputedTextHeld(), held);
    EXPECT_EQ(owned->Cells().Values().ChargedText(), held);
    f.wb.Clear();
    EXPECT_EQ(f.wb.ComputedTextHeld(), 0);
}

} // namespace
