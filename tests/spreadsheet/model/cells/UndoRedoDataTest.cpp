/*
 * Checks the snapshots that undo and redo take of cells: what is saved, in which order, and who
 * owns it. FromRect walks a rectangle and FromCells follows a given list; each yields one item per
 * cell, with or without content. The fixture installs FreedFormulas as the workbook's dependency
 * manager, and its removed list then shows which formulas were released and when.
 */
#include "CellTestFixture.h"
#include "support/spreadsheet/TestWorkbook.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

// The tag identifies the information after cloning, when its address is no longer the same.
class FakeCellInfo : public PlainCellInfo {
public:
    explicit FakeCellInfo(int tag) : m_tag(tag) {}
    int Tag() const { return m_tag; }
    TssCustomCellInfo* Clone(bool) const override { return new FakeCellInfo(m_tag); }

private:
    int m_tag;
};

class UndoRedoDataTest : public CellFixture {
protected:
    // The member initializer of freed runs before this body, so the workbook receives a live
    // object.
    UndoRedoDataTest() { workbook.SetDependencyManager(freed); }
    // Clearing here releases the cells' formulas before the members and the base class are
    // destroyed.
    ~UndoRedoDataTest() override { sheet->Cells().Clear(); }

    static QString TextOf(const TssFormula* formula) { return formula->ToTextForWorkbook(); }

    std::shared_ptr<FreedFormulas> freed = std::make_shared<FreedFormulas>();
};

TEST_F(UndoRedoDataTest, FromRectSavesEveryCellColumnByColumn)
{
    TssCell(sheet, 1, 2).SetValue(TssValue::CreateNumber(12));
    TssCell(sheet, 2, 1).SetFormula(CompileCellFormula(sheet, 2, 1, QStringLiteral("=A2")));
    // B1 now holds both a formula and a value, which is what the check for saving only the formula
    // needs.
    TssCell(sheet, 2, 1).SetValue(TssValue::CreateNumber(12));
    TssCell(sheet, 2, 2).SetCellInfo(new FakeCellInfo(5));

    auto data = TssUndoRedoData::FromRect(sheet, ssRect(1, 1, 2, 2));
    ASSERT_EQ(data->GetCount(), 4);
    const char* const order[] = {"A1", "A2", "B1", "B2"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TssCell(sheet, data->GetItem(i).GetPoint().GetCol(), data->GetItem(i).GetPoint().GetRow())
                      .GetRefText(),
                  QLatin1String(order[i]));
    // A1 is empty but still takes an item, hence four items for A1:B2.
    EXPECT_FALSE(data->GetItem(0).HasContent());
    EXPECT_EQ(data->GetItem(1).GetValue()->AsNumber(), 12);
    // A formula is saved instead of its value.
    ASSERT_NE(data->GetItem(2).GetFormula(), nullptr);
    EXPECT_EQ(data->GetItem(2).GetValue(), nullptr);
    EXPECT_EQ(TextOf(data->GetItem(2).GetFormula()), QStringLiteral("=A2"));
    ASSERT_NE(data->GetItem(3).GetCellInfo(), nullptr);
    EXPECT_EQ(static_cast<const FakeCellInfo*>(data->GetItem(3).GetCellInfo())->Tag(), 5);
}

TEST_F(UndoRedoDataTest, SnapshotsAreIndependentOfLaterEdits)
{
    TssCell a1(sheet, 1, 1);
    a1.SetValue(TssValue::CreateString(QStringLiteral("before")));
    a1.SetFormula(CompileCellFormula(sheet, 1, 1, QStringLiteral("=1")));
    a1.SetCellInfo(new FakeCellInfo(1));
    auto data = TssUndoRedoData::FromRect(sheet, ssRect(1, 1, 1, 1));
    // Cloned before the sheet is cleared, so both snapshots must hold formulas of their own
    // afterwards.
    auto copy = data->Clone();

    sheet->Cells().Clear(); // frees the cell's formula, value and information
    a1.SetValue(TssValue::CreateString(QStringLiteral("after")));

    for (const auto* d : {data.get(), copy.get()}) {
        ASSERT_NE(d->GetItem(0).GetFormula(), nullptr);
        EXPECT_EQ(TextOf(d->GetItem(0).GetFormula()), QStringLiteral("=1"));
        EXPECT_EQ(static_cast<const FakeCellInfo*>(d->GetItem(0).GetCellInfo())->Tag(), 1);
    }
    // The addresses are noted now because they are compared after the snapshots, and the formulas
    // with them, are gone.
    const TssFormula* saved[] = {data->GetItem(0).GetFormula(), copy->GetItem(0).GetFormula()};
    EXPECT_NE(saved[0], saved[1]);
    // Drops what clearing the sheet recorded, leaving room for the snapshots' formulas only.
    freed->removed.clear();
    data.reset();
    copy.reset();
    const std::vector<const TssFormula*> gone(freed->removed.begin(), freed->removed.end());
    // Each formula is released exactly once, in the order of the two resets.
    EXPECT_EQ(gone, (std::vector<const TssFormula*>{saved[0], saved[1]}));
}

TEST_F(UndoRedoDataTest, FromCellsKeepsListOrderAndRefusesNoCells)
{
    TssCell(sheet, 3, 3).SetValue(TssValue::CreateBoolean(true));
    TssCellList cells;
    cells.Add(new TssCell(sheet, 3, 3));
    // A1 is added after C3, against sheet order, so sorting in FromCells would show up.
    cells.Add(new TssCell(sheet, 1, 1));
    auto data = TssUndoRedoData::FromCells(sheet, &cells);
    ASSERT_EQ(data->GetCount(), 2);
    EXPECT_EQ(data->GetItem(0).GetPoint(), ssPoint(3, 3));
    EXPECT_TRUE(data->GetItem(0).GetValue()->IsBoolean());
    EXPECT_EQ(data->GetSheet(), sheet);

    TssCellList none;
    // An empty list and a null one are both refused with the same exception.
    EXPECT_THROW(TssUndoRedoData::FromCells(sheet, &none), EAssertionFailed);
    EXPECT_THROW(TssUndoRedoData::FromCells(sheet, nullptr), EAssertionFailed);
}

} // namespace
