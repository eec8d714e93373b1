/*
 * Exercises cell handles on a workbook that the fixture builds afresh for each test. A handle
 * names a place on a sheet, so what is written through one handle is read back through another on
 * the same cell, and many tests create handles on the spot for that reason. The cases run from raw
 * values and references through styles, alignment and merging to typed text, display text and the
 * extent of the stores. Looks are shared, counted records in the style cache, which is why some
 * tests compare record pointers and reference counts.
 */
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "CellTestFixture.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/cells/ssCellList.h"
#include "spreadsheet/model/cells/ssStyledCell.h"
#include "spreadsheet/model/cells/ssTypedText.h"
#include "spreadsheet/model/values/ssValue.h"

namespace {

using CellTest = CellFixture;

TEST_F(CellTest, HandlesReadAndWriteTheStores)
{
    // Column comes first, then row, both counted from 1: (2, 3) is column B, row 3, as the
    // reference texts below confirm.
    TssCell b2(sheet, 2, 3);
    EXPECT_EQ(b2.GetValue(), nullptr);
    b2.SetValue(TssValue::CreateNumber(4));
    b2.SetValue(TssValue::CreateString(QStringLiteral("x"))); // the number is freed
    TssCell same(sheet, 2, 3);
    ASSERT_NE(same.GetValue(), nullptr);
    EXPECT_TRUE(same.IsText());
    EXPECT_FALSE(same.IsEmpty());
    // Clearing through one handle must show through the other, since neither keeps a copy of the
    // value.
    same.SetValue(nullptr);
    EXPECT_EQ(b2.GetValue(), nullptr);
    EXPECT_TRUE(b2.IsEmpty());
    // An empty text also counts as an empty cell. Only IsEmpty is checked, so the test leaves open
    // whether the store keeps such a text.
    b2.SetValue(TssValue::CreateString(QString()));
    EXPECT_TRUE(b2.IsEmpty());

    EXPECT_EQ(b2.GetRefText(), QStringLiteral("B3"));
    EXPECT_EQ(b2.GetSheetRefText(), QStringLiteral("Sheet1!B3"));
    EXPECT_EQ(TssCell(b2).GetPoint(), b2.GetPoint());
    // An unstyled cell reports the shared default record and not null, so callers can read it
    // without a check.
    EXPECT_EQ(b2.GetStyleRec(), cache->GetDefaultRec());
}

TEST_F(CellTest, CellListJoinsSheetQualifiedTexts)
{
    TssSheet* other = workbook.AddSheet(QStringLiteral("My Sheet"));
    TssCellList list;
    EXPECT_EQ(list.ToString(), QString());
    // A list made without an argument owns its cells, so nothing here deletes them.
    list.Add(new TssCell(sheet, 1, 1));
    list.Add(new TssCell(other, 2, 2));
    // The space in the second sheet's name is what calls for the quotes; Sheet1 stays bare.
    EXPECT_EQ(list.ToString(), QStringLiteral("Sheet1!A1 -> 'My Sheet'!B2"));
    EXPECT_EQ(list.GetItem(1)->GetCol(), 2);
    // Items count from 0, so with two cells index 2 is the first one out of range.
    EXPECT_THROW(list.GetItem(2), EArgumentOutOfRangeException);

    TssCell kept(sheet, 3, 3);
    {
        // With false the list must leave its items alone: kept lives on the stack, and deleting it
        // when the list ends would be undefined behaviour.
        TssCellList borrowed(false);
        borrowed.Add(&kept);
    }
    EXPECT_EQ(kept.GetCol(), 3);
}

TEST_F(CellTest, SetStyleRecAddsAReferenceEachTime)
{
    // One attribute differs from the default, so interning cannot simply hand back the default
    // record.
    TssCellStyleRec look = *cache->GetDefaultRec();
    look.Indent = 2;
    const PssCellStyleRec rec = cache->InternStyle(look, nullptr);
    ASSERT_EQ(rec->RefCount, 1);
    TssCell a1(sheet, 1, 1);
    a1.SetStyleRec(rec);
    // Setting the record the cell already has still counts: 1 from InternStyle plus 1 for each of
    // the two calls makes 3.
    a1.SetStyleRec(rec);
    EXPECT_EQ(rec->RefCount, 3);
    EXPECT_EQ(a1.GetStyleRec(), rec);
}

TEST_F(CellTest, HorizontalAlignmentGoesByTheValueWhenGeneral)
{
    struct Case {
        TssValuePtr value;
        int expected;
    };
    // Not const, because the loop moves each value out into its cell.
    Case cases[] = {{TssValue::CreateNumber(1), 2},
                          {TssValue::CreateBoolean(true), 1},
                          {TssValue::CreateError(errNA), 1},
                          {TssValue::CreateString(QStringLiteral("a")), 0},
                          {nullptr, 0}};
    int row = 1;
    for (Case& c : cases) {
        TssCell cell(sheet, 1, row++);
        cell.SetValue(std::move(c.value));
        EXPECT_EQ(cell.GetHorzAlignment(), c.expected) << row;
    }
    // A1 still holds the number 1 from the first case, which alone would give 2. The explicit
    // haCenter wins and gives 1, the same code that booleans and errors get by default.
    TssStyledCell centred(sheet, 1, 1);
    centred.GetStyle()->SetHorzAlign(haCenter);
    EXPECT_EQ(centred.GetHorzAlignment(), 1);
}

TEST_F(CellTest, MergeAnchorOrSingle)
{
    Merge(2, 2, 3, 3);
    // In the area B2:C3 only the top left cell is the anchor. C3 is covered by it, and D4 lies
    // outside and so counts as single.
    EXPECT_TRUE(TssCell(sheet, 2, 2).IsMergeAnchorOrSingle());
    EXPECT_FALSE(TssCell(sheet, 3, 3).IsMergeAnchorOrSingle());
    EXPECT_TRUE(TssCell(sheet, 4, 4).IsMergeAnchorOrSingle());
    int col = 0, row = 0;
    TssCell(sheet, 3, 3).GetMergeAnchor(col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    // A cell whose merged bit is clear is never looked up in the merged areas.
    Merge(5, 5, 6, 6, false);
    // F6 lies inside E5:F6 without being its anchor, so true can only come from the clear bit.
    EXPECT_TRUE(TssCell(sheet, 6, 6).IsMergeAnchorOrSingle());
}

TEST_F(CellTest, StyledCellEditsItsOwnCell)
{
    {
        TssStyledCell c3(sheet, 3, 3);
        c3.GetStyle()->GetBrush()->SetBrush(fsSolid, 0x00FFFF, ssAutoColor);
        // Repeated calls must give the same editor object.
        EXPECT_EQ(c3.GetStyle(), c3.GetStyle());
    }
    // The styled cell is gone by now, so this reads what was stored in the sheet, and the one
    // reference counted below is the cell's own.
    const TssCellStyleRec* rec = TssCell(sheet, 3, 3).GetStyleRec();
    EXPECT_NE(rec, cache->GetDefaultRec());
    EXPECT_EQ(rec->BackgroundColor, 0x00FFFFu);
    EXPECT_EQ(rec->RefCount, 1);
}

TEST_F(CellTest, EmptyTextIsAValueOfNothing)
{
    // Starts out filled, so that null afterwards proves the call cleared it. True together with
    // null means the text was read and stands for no value.
    TssValuePtr value = TssValue::CreateNumber(1);
    EXPECT_TRUE(TssCell(sheet, 1, 1).TryParseValue(QString(), value));
    EXPECT_EQ(value, nullptr);
}

TEST_F(CellTest, FormulaTextIsRecognisedBeforeAnyParsing)
{
    TssCell a1(sheet, 1, 1);
    TssValuePtr value = TssValue::Create();
    // False with a null value tells the caller that the text is a formula and has to go elsewhere.
    EXPECT_FALSE(a1.TryParseValue(QStringLiteral("=1+1"), value));
    EXPECT_EQ(value, nullptr);
}

TEST_F(CellTest, TypedTextBecomesAFormulaOrAValue)
{
    TssCell a1(sheet, 1, 1);
    // A formula goes to the compiler, everything else to the value reader.
    TOperatorCharTable::Initialize();
    // The operator table has to stand while the formula is compiled; the checks that follow run
    // without it.
    TssCell::TInput input = a1.ParseInput(QStringLiteral("=1+1"));
    TOperatorCharTable::Finalize();
    // Formula is a raw pointer that the caller must free, so it gets an owner before an ASSERT can
    // leave the test early.
    std::unique_ptr<TssFormula> formula(input.Formula);
    ASSERT_NE(formula, nullptr);
    EXPECT_TRUE(formula->IsCompiled());
    EXPECT_EQ(input.Value, nullptr);
    formula.reset();

    input = a1.ParseInput(QStringLiteral("12"));
    EXPECT_EQ(input.Formula, nullptr);
    ASSERT_NE(input.Value, nullptr);
    EXPECT_EQ(input.Value->AsNumber(), 12);
    TssValuePtr value;
    // "=" alone, and "=A1" in a text-formatted cell, are texts.
    ASSERT_TRUE(a1.TryParseValue(QStringLiteral("="), value));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetText(), QStringLiteral("="));
    // The format has to be on the cell before parsing, because the "@" format is what turns "=A1"
    // from a formula into plain text.
    a1.SetNumberFormat(workbook.NumberFormatter().RegisterFormat(QStringLiteral("@")));
    ASSERT_TRUE(a1.HasTextFormat());
    ASSERT_TRUE(a1.TryParseValue(QStringLiteral("=A1"), value));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetText(), QStringLiteral("=A1"));
}

TEST_F(CellTest, TheSheetInputPathReachesTheValueReader)
{
    // Empty input leaves both members null, so a caller has to accept a result with neither a
    // value nor a formula.
    TssCellInput empty = workbook.Engine().ParseCellInput(*sheet, 1, 1, QString());
    EXPECT_EQ(empty.Value, nullptr);
    EXPECT_EQ(empty.Formula, nullptr);
    TssCellInput number = workbook.Engine().ParseCellInput(*sheet, 1, 1, QStringLiteral("12"));
    ASSERT_NE(number.Value, nullptr);
    EXPECT_EQ(number.Value->AsNumber(), 12);
    EXPECT_EQ(number.Formula, nullptr);
}

TEST_F(CellTest, DisplayTextTakesTheColourOfTheFormatSection)
{
    TssCell a1(sheet, 1, 1);
    a1.SetValue(TssValue::CreateNumber(-5));
    // The second section serves negative numbers and writes its own minus sign, so -5 shows as
    // "-5" and not "--5".
    a1.SetNumberFormat(workbook.NumberFormatter().RegisterFormat(QStringLiteral("0;[Red]-0")));
    uint32_t color = 0;
    QString text;
    a1.GetDisplayTextAndColor(color, text);
    EXPECT_EQ(text, QStringLiteral("-5"));
    EXPECT_EQ(color, 0x0000FFu);
    a1.SetValue(TssValue::CreateNumber(5));
    a1.GetDisplayTextAndColor(color, text);
    EXPECT_EQ(text, QStringLiteral("5"));
    // The variable still held red from the call before, so a section without a colour must
    // actively write ssAutoColor.
    EXPECT_EQ(color, ssAutoColor);
    // No conditional format covers the cell, so the effective record is its own.
    EXPECT_EQ(a1.GetEffectiveStyleRec(), a1.GetStyleRec());
}

} // namespace

namespace {

TEST_F(CellTest, CarriedStyleInfoOutlivesTheRecordAndReappliesTheLook)
{
    TssStyledCell a1(sheet, 1, 1);
    TssCellStyle* style = a1.GetStyle();
    style->GetBrush()->SetBrush(fsSolid, 0x00FF00, ssAutoColor);
    style->GetFont()->SetFont(QStringLiteral("Courier New"), 14, 1, ssDefaultCharset, 90, 0x0000FF);
    style->SetHorzAlign(haRight);
    style->SetWrapText(true);
    style->SetIndent(2);
    style->SetEdge(TssEdgeBorder::eBottom, 1, 0xFF0000);

    TssCellStyleInfoRec info;
    // Has to run while the cell still carries the look, as GetCurrent is read here.
    StyleRecToInfoRec(*style->GetCurrent(), info);
    // The source loses its look; the carried copy keeps it.
    a1.SetStyleRec(nullptr);
    // Without the sweep the old record could linger in the cache, and a copy that merely pointed
    // into it would still pass.
    cache->SweepUnusedStyles();

    TssStyledCell b2(sheet, 2, 2);
    // Applied to a different cell, so the attributes checked below can only have come through
    // info.
    b2.ApplyStyleInfo(info);
    const TssCellStyleRec& got = *b2.GetStyle()->GetCurrent();
    EXPECT_EQ(got.BackgroundColor, 0x00FF00u);
    ASSERT_NE(got.Font, nullptr);
    EXPECT_EQ(got.Font->GetFaceName(), QStringLiteral("Courier New"));
    EXPECT_EQ(got.Font->Size, 14);
    EXPECT_EQ(got.Font->Rotation, 90);
    EXPECT_EQ(got.Font->Color, 0x0000FFu);
    EXPECT_EQ(got.HorzAlign, haRight);
    EXPECT_EQ(got.WrapText, 1);
    EXPECT_EQ(got.Indent, 2);
    EXPECT_EQ(got.Borders.Edges[size_t(TssEdgeBorder::eBottom)].LineStyle, 1);
    EXPECT_EQ(got.Borders.Edges[size_t(TssEdgeBorder::eBottom)].Color, 0xFF0000u);
}

// Text typed through handles down a column: each cell loses a formula it
// never had, which must leave the formula store's extent known, or every
// later question about the used area would scan the sheet again.
TEST_F(CellTest, TypedValuesBelowTheLastRowKeepTheExtentKnown)
{
    TssFormulaStorage& formulas = sheet->Cells().Formulas();
    TssValueStorage& values = sheet->Cells().Values();
    for (int row = 1; row <= 20; ++row) {
        TssCell(sheet, 2, row).SetText(QString::number(row));
        ASSERT_TRUE(formulas.ExtentValid()) << "row " << row;
        ASSERT_TRUE(values.ExtentValid()) << "row " << row;
    }
    EXPECT_EQ(sheet->GetLastDataRow(), 20);
    TssCell(sheet, 2, 20).SetText(QString());   // emptying the last row is what forgets it
    EXPECT_FALSE(values.ExtentValid());
    // With the extent forgotten, the last row has to be found anew: B20 is empty and B19 still
    // holds 19.
    EXPECT_EQ(sheet->GetLastDataRow(), 19);
}

} // namespace
