/*
 * Checks one sheet of a fresh workbook per test: its defaults and limits, how drawing anchors
 * become pixel rectangles, and what it answers about cells. Anchors store offsets and sizes in
 * EMU, so the tests convert pixels first, attach a fake picture and compare rectangles worked out
 * by hand. Questions a sheet can't settle alone go to the host, whose fixed answers are set
 * against those of a workbook without one. The last test needs no workbook, since it moves and
 * clears an anchor by itself.
 */
#include "WorkbookFakes.h"

#include <gtest/gtest.h>

namespace {

class SheetTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs, so the workbook and its sheet
    // already exist when the engine is installed.
    void SetUp() override { InstallCalculationEngine(); }

    // EMU of `px` pixels at 96 pixels per inch (no screen in the tests).
    static int32_t Emu(int px) { return px * 9525; }

    // Puts the picture straight into the sheet's list and returns a second owner of the same
    // object, so a test can still change it, for instance hide it, after it was added.
    std::shared_ptr<FakePicture> AddPicture(TssSheet* sheet, const TssDrawingAnchor& anchor)
    {
        auto picture = std::make_shared<FakePicture>(sheet);
        picture->SetAnchor(anchor);
        sheet->Pictures().push_back(picture);
        return picture;
    }

    // The order of these members matters: the workbook takes the host's address and the sheet
    // comes from the workbook. Destruction runs in reverse, so the host outlives the workbook.
    RecordingHost host;
    TssWorkbook wb{flEN, &host};
    TssSheet* sheet = wb.AddSheet(QStringLiteral("S"));
};

TEST_F(SheetTest, NewSheetDefaults)
{
    EXPECT_EQ(sheet->GetZoom(), 100);
    EXPECT_TRUE(sheet->ShowHeaders);
    EXPECT_TRUE(sheet->ShowGrid);
    EXPECT_TRUE(sheet->ShowZeros);
    EXPECT_EQ(sheet->ScrollBars, 3);
    EXPECT_EQ(sheet->GetTabColor(), 0x20000000u);
    EXPECT_EQ(sheet->GetDefaultColWidth(), 85);
    EXPECT_EQ(sheet->GetDefaultRowHeight(), 20);
    EXPECT_EQ(sheet->GetColHeaderHeight(), 20);
    EXPECT_EQ(sheet->GetRowHeaderWidth(), 40);
    // Header sizes follow the zoom: 20 * 200 / 100 = 40 high and 40 * 200 / 100 = 80 wide.
    sheet->SetZoom(200);
    EXPECT_EQ(sheet->GetColHeaderHeight(), 40);
    EXPECT_EQ(sheet->GetRowHeaderWidth(), 80);
    // Addresses are compared, so GetHeader must return the sheet's own header object and not an
    // equal copy.
    EXPECT_EQ(&sheet->GetHeader(0), &sheet->ColHeader());
    EXPECT_EQ(&sheet->GetHeader(129), &sheet->RowHeader());
}

TEST_F(SheetTest, ZoomAndFrozenPanesAreClamped)
{
    // Values outside 25 to 400 are pulled to the nearer limit without an error, and a negative
    // frozen row becomes 0.
    sheet->SetZoom(10);
    EXPECT_EQ(sheet->GetZoom(), 25);
    sheet->SetZoom(1000);
    EXPECT_EQ(sheet->GetZoom(), 400);
    sheet->SetFlapRow(-3);
    EXPECT_EQ(sheet->GetFlapRow(), 0);
    sheet->SetFlapCol(2);
    EXPECT_EQ(sheet->GetFlapCol(), 2);
}

TEST_F(SheetTest, SheetNameCharacters)
{
    EXPECT_FALSE(TssSheet::IsValidSheetName(QStringLiteral("a:b")));
    // An empty name passes because this check looks at characters only.
    EXPECT_TRUE(TssSheet::IsValidSheetName(QString()));
    EXPECT_TRUE(TssSheet::IsValidSheetName(QStringLiteral("Été 2024 ✓")));
    EXPECT_EQ(TssSheet::SanitizeName(QStringLiteral("a/b?c")), QStringLiteral("a_b_c"));
    // Each forbidden character becomes one underscore, so the length stays: five characters in,
    // five underscores out.
    EXPECT_EQ(TssSheet::SanitizeName(QStringLiteral("*[\\]:")), QStringLiteral("_____"));
}

TEST_F(SheetTest, DrawingsArePicturesThenCharts)
{
    AddPicture(sheet, {});
    AddPicture(sheet, {});
    auto chart = std::make_shared<FakeChart>(sheet);
    sheet->Charts().push_back(chart);
    EXPECT_EQ(sheet->GetDrawingCount(), 3);
    // Indexes start at 0 and run on from pictures to charts: the two pictures are 0 and 1, so the
    // chart is 2 and 3 is the first index out of range.
    EXPECT_EQ(sheet->GetDrawing(2), chart);
    try {
        sheet->GetDrawing(3);
        // FAIL records the failure and returns from the test, so a call that doesn't throw can't
        // slip through to the end.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TssSheet.GetDrawing: Index out of bounds"));
    }
    EXPECT_THROW(sheet->GetDrawing(-1), Exception);
    // A chart has no graphic to stretch: it is no picture.
    EXPECT_EQ(std::dynamic_pointer_cast<ISheetPicture>(sheet->GetDrawing(2)), nullptr);
}

TEST_F(SheetTest, CalculatedValueBelowTheLastDataRowIsTheEmptyValue)
{
    sheet->Cells().Values().SetValue(1, 3, TssValue::CreateNumber(1));
    // Cell information alone doesn't extend the data area: the last data row stays 3 although this
    // cell lies in row 9.
    sheet->Cells().CellInfos().SetCellInfo(1, 9, new FakeCellInfo(QStringLiteral("x")));
    EXPECT_EQ(sheet->GetCalculatedValue(1, 9), sheet->EmptyValue());
    EXPECT_EQ(sheet->GetCalculatedValue(2, 2), sheet->EmptyValue());
    EXPECT_EQ(sheet->GetCalculatedValue(1, 3)->AsNumber(), 1);
    EXPECT_EQ(sheet->GetLastDataRow(), 3);
    EXPECT_EQ(sheet->GetLastDataCol(), 1);
}

TEST_F(SheetTest, OneCellAnchorRectangle)
{
    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::OneCell;
    a.From = ssPoint(2, 2);
    a.Width = Emu(100);
    a.Height = Emu(50);
    auto picture = AddPicture(sheet, a);
    sheet->SetZoom(200);
    // The flag chooses the scale: false gives zoomed pixels, true gives them at 100 %. Column 1
    // and row 1 lie before the anchor, so the corner is (85, 20), doubled to (170, 40) at 200 %.
    EXPECT_EQ(sheet->GetDrawingRect(*picture, false), (TRect{170, 40, 370, 140}));
    EXPECT_EQ(sheet->GetDrawingRect(*picture, true), (TRect{85, 20, 185, 70}));
}

TEST_F(SheetTest, TwoCellAndAbsoluteAnchorRectangles)
{
    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::TwoCell;
    a.From = ssPoint(1, 1);
    a.FromX = Emu(5);
    a.To = ssPoint(3, 2);
    a.ToX = Emu(10);
    a.ToY = Emu(4);
    auto two = AddPicture(sheet, a);
    // The right edge is the end cell's left border plus its offset: 85 + 85 + 10 = 180. The sum
    // here splits column 1 at the start offset, 5 + 80.
    EXPECT_EQ(sheet->GetDrawingRect(*two, true), (TRect{5, 0, 5 + 80 + 85 + 10, 20 + 4}));

    TssDrawingAnchor b;
    // Kind is left at its default, which places the drawing by offsets from the sheet's corner.
    b.FromX = Emu(100);
    b.FromY = Emu(30);
    b.Width = Emu(40);
    b.Height = Emu(10);
    auto absolute = AddPicture(sheet, b);
    EXPECT_EQ(sheet->GetDrawingRect(*absolute, true), (TRect{100, 30, 140, 40}));
    sheet->SetZoom(200);
    // Boundaries 170 (unscaled) and 40: dx = -70, dy = -10.
    EXPECT_EQ(sheet->GetDrawingRect(*absolute, false), (TRect{340 - 140, 80 - 20, 340 + (40 - 70) * 2, 80 + 0}));
}

// A print asks each page where its drawings are: a drawing near the last row
// of a sheet whose rows have sizes of their own down there is placed as often
// as the most pages a print holds, each time from the rows' running sizes.
TEST_F(SheetTest, ADrawingNearTheLastRowIsPlacedOnEveryPageFromTheRowsRunningSizes)
{
    // Header indexes start at 0 while cell rows start at 1, so this sizes row 1047000, which is
    // above the picture.
    sheet->RowHeader().SetSize(1046999, 50);
    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::OneCell;
    a.From = ssPoint(2, 1048000);
    a.Width = Emu(100);
    a.Height = Emu(50);
    auto picture = AddPicture(sheet, a);
    // 1,047,999 rows above it, one of them 50 pixels high (75 at 150 %).
    const int top = 1047998 * 20 + 50;
    const int zoomedTop = 1047998 * 30 + 75;
    sheet->SetZoom(150);
    for (int page = 0; page < 10000; ++page) {
        ASSERT_EQ(sheet->GetDrawingRect(*picture, true), (TRect{85, top, 185, top + 50}));
        // Column 1 is 85 * 1.5 = 127.5 pixels wide and rounds to 128; the picture's 150 zoomed
        // pixels then end at 278.
        ASSERT_EQ(sheet->GetDrawingRect(*picture, false), (TRect{128, zoomedTop, 278, zoomedTop + 75}));
    }
}

TEST_F(SheetTest, UsedCountWithDrawings)
{
    TssDrawingAnchor a;
    a.FromX = Emu(400);
    a.Width = Emu(50);
    a.Height = Emu(10);
    auto picture = AddPicture(sheet, a);
    // The picture spans pixels 400 to 450. Five columns of 85 end at 425, so it reaches into
    // column 6. A hidden picture no longer counts.
    EXPECT_EQ(sheet->GetUsedColCount(true), 6);
    EXPECT_EQ(sheet->GetUsedColCount(false), 0);
    picture->SetVisible(false);
    EXPECT_EQ(sheet->GetUsedColCount(true), 0);
}

TEST_F(SheetTest, EditTextEditorKindAndHostQueries)
{
    TssValuePtr quoted = TssValue::CreateString(QStringLiteral("12"));
    quoted->SetQuotePrefix(true);
    sheet->Cells().Values().SetValue(1, 1, std::move(quoted));
    sheet->Cells().Values().SetValue(2, 1, TssValue::CreateBoolean(true));
    sheet->Cells().Values().SetValue(3, 1, TssValue::CreateError(errNA));
    // The quote prefix returns as a leading apostrophe, so that typing the text again keeps 12 a
    // string.
    EXPECT_EQ(sheet->GetCellEditText(1, 1), QStringLiteral("'12"));
    EXPECT_EQ(sheet->GetCellEditText(2, 1), QStringLiteral("TRUE"));
    EXPECT_EQ(sheet->GetCellEditText(3, 1), QStringLiteral("#N/A"));
    EXPECT_EQ(sheet->GetCellEditText(4, 1), QString());

    sheet->Cells().CellInfos().SetCellInfo(5, 5, new FakeCellInfo(QString(), TssEditorKind::Date));
    EXPECT_EQ(sheet->IsCellEditable(5, 5), TssEditorKind::Date);
    EXPECT_EQ(sheet->IsCellEditable(1, 1), TssEditorKind::NotEditable);   // the host's default

    EXPECT_EQ(sheet->GetAttachmentSize(1, 1), 42);
    // Without a host the sheet falls back to its own answers: no attachment (-1), no axis and a
    // plain text editor.
    TssWorkbook plain(flEN);
    TssSheet* other = plain.AddSheet(QStringLiteral("P"));
    EXPECT_EQ(other->GetAttachmentSize(1, 1), -1);
    QString value, name;
    EXPECT_FALSE(other->GetAxis(0, true, 0, value, name));
    EXPECT_EQ(other->IsCellEditable(1, 1), TssEditorKind::Text);
}

TEST_F(SheetTest, HiddenByConditionAndMergeAnchor)
{
    sheet->RowHeader().SetConditionHidden(4, true);
    // The header was given index 4, which is cell row 5.
    EXPECT_TRUE(sheet->IsHiddenByCondition(1, 5));
    EXPECT_FALSE(sheet->IsHiddenByCondition(1, 4));
    sheet->Cells().MergedCells().Add(ssRect(2, 2, 3, 4));
    int col = 0, row = 0;
    // The merge covers columns 2 to 3 and rows 2 to 4, so its far corner leads back to (2, 2). A
    // cell outside any merge is its own anchor.
    sheet->GetMergeAnchor(3, 4, col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    sheet->GetMergeAnchor(9, 9, col, row);
    EXPECT_EQ(col, 9);
    sheet->GetMergeAnchor(-1, 0, col, row);   // off the sheet: itself
    EXPECT_EQ(col, -1);
}

TEST(DrawingAnchorTest, MoveAndClear)
{
    TssDrawingAnchor a;
    a.Kind = TssAnchorKind::TwoCell;
    a.From = ssPoint(2, 3);
    a.To = ssPoint(4, 6);
    // The end moves by the same distance as the start: (3, 5) - (2, 3) = (1, 2), so (4, 6) becomes
    // (5, 8).
    MoveDrawingAnchor(a, ssPoint(3, 5));
    EXPECT_EQ(a.To, ssPoint(5, 8));
    a.Kind = TssAnchorKind::OneCell;
    MoveDrawingAnchor(a, ssPoint(1, 1));
    // A one-cell anchor has no use for its end cell, so the move leaves it as it was.
    EXPECT_EQ(a.To, ssPoint(5, 8));
    a.Kind = TssAnchorKind::TwoCell;
    // The end would land in row 8 + 1048574 = 1048582, past the last row. The start must still be
    // (1, 1) afterwards, so a failed move changes nothing.
    EXPECT_THROW(MoveDrawingAnchor(a, ssPoint(1, 1048575)), EArgumentOutOfRangeException);
    EXPECT_EQ(a.From, ssPoint(1, 1));
    ClearDrawingAnchor(a);
    EXPECT_EQ(a, TssDrawingAnchor{});
}

} // namespace
