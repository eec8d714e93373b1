// The numbers of the sheet layout: grid lines, spill-over, border precedence,
// merged areas, header highlight, resize zones, frozen panes and the pixel
// extents past 32 bits.

#include "ViewFixture.h"

#include "sheetrender/SheetFixture.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <cmath>

#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/paint/ssCellControls.h"


namespace {

// Checks the layout snapshot that the sheet view computes before anything is painted. A test
// changes the sheet, has the view lay it out with Recalculate or one of its scrolling and updating
// calls, then reads bricks and rectangles or asks what lies under a point. Two counts meet here:
// Cell takes sheet indexes from 0, while Data().Brick takes places on screen, where 0 is the
// header and 1 the first column or row shown. The model's own calls count cells from 1. The last
// tests with a host of their own build their workbook themselves.
TEST_F(ViewFixture, GridLinesFollowZoomAndFills)
{
    struct Case {
        int zoom;
        bool filled;
        bool gridShown;
        uint8_t edge;
    } cases[] = {
        {39, false, false, lsNone},
        {40, false, true, lsDefault},
        {100, false, true, lsDefault},
        {100, true, true, lsNone}, // a fill hides the grid lines the cell draws
        {25, true, false, lsNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " filled " << c.filled);
        sheet->SetZoom(c.zoom);
        // The brush is solid in every case and the colour alone decides: ssAutoColor counts as no
        // fill and leaves the edges lsDefault at zoom 100, while 0x00FFFF turns all four to lsNone
        // although GridLinesVisible stays true.
        Style(1, 1)->GetBrush()->SetBrush(fsSolid, c.filled ? 0x00FFFF : ssAutoColor, ssAutoColor);
        info->Recalculate();
        EXPECT_EQ(info->Data().GridLinesVisible, c.gridShown);
        const TssInfoBrick& b = Cell(1, 1);
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(b.Edges[size_t(e)].LineStyle, c.edge) << "edge " << e;
    }
}

// While the control commits an edit it holds the layout: the commit's cell
// writes do not rebuild the snapshot under the editor.
TEST_F(ViewFixture, HeldRebuildsKeepTheSnapshotUntilReleased)
{
    // Grid lines serve as the sign of a rebuild: they show at zoom 100 and vanish at 25, below the
    // limit of 40. As long as the flag stays true, the snapshot is the one made at 100.
    sheet->SetZoom(100);
    info->Recalculate();
    ASSERT_TRUE(info->Data().GridLinesVisible);
    info->HoldRebuilds(true);
    sheet->SetZoom(25);
    info->Recalculate();
    EXPECT_TRUE(info->Data().GridLinesVisible);
    info->HoldRebuilds(false);
    // The zoom set during the hold is not lost: the first Recalculate after the release lays the
    // sheet out at 25.
    info->Recalculate();
    EXPECT_FALSE(info->Data().GridLinesVisible);
}

// A text too wide for its cell runs over empty neighbours, and the lines it crosses are hidden. It
// stops two pixels before the next cell that holds a text. A number stays inside its cell and
// leaves the line beside it alone.
TEST_F(ViewFixture, TextSpillsUntilTwoPixelsBeforeTheNextText)
{
    const QString longText = QStringLiteral("A rather long text that needs several columns");
    struct Case {
        const char* name;
        bool number;
        bool blockerAtD;
        bool spills;
    } cases[] = {
        {"stops before D", false, true, true},
        {"runs on without a neighbour", false, false, true},
        {"a number never spills", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values are cleared for each case, otherwise the x put in D by the first case would still
        // stop the text of the second.
        sheet->Cells().Values().Clear();
        if (c.number)
            Number(0, 0, 123456789012345.0);
        else
            Text(0, 0, longText);
        if (c.blockerAtD)
            Text(3, 0, QStringLiteral("x"));
        // At 30 pixels column A is far too narrow for the text, so it must either spill or be cut.
        sheet->ColHeader().SetSize(0, 30);
        info->Recalculate();
        const TssInfoBrick& a = Cell(0, 0);
        if (!c.spills) {
            EXPECT_LE(a.TextRect.Right, a.CellRect.Right);
            EXPECT_EQ(Cell(1, 0).Edges[size_t(eLeft)].LineStyle, lsDefault);
            continue;
        }
        EXPECT_GT(a.TextRect.Right, a.CellRect.Right);
        EXPECT_EQ(Cell(1, 0).Edges[size_t(eLeft)].LineStyle, lsNone); // the boundary it runs over is hidden
        if (c.blockerAtD) {
            // B and C are empty, so the text may cross both; the limit is D's left edge less 2,
            // and D keeps its own left line.
            EXPECT_EQ(a.TextRect.Right, Cell(3, 0).CellRect.Left - 2);
            EXPECT_EQ(Cell(3, 0).Edges[size_t(eLeft)].LineStyle, lsDefault);
        }
    }
}

// The mirror of the spill to the right: D1 runs left over the empty C1 and must keep two pixels
// clear of the text in B1. The check is a lower bound because a shorter text may end before that
// limit.
TEST_F(ViewFixture, RightAlignedTextSpillsLeftOverEmptyCells)
{
    Text(3, 0, QStringLiteral("Right aligned text running left"));
    Style(3, 0)->SetHorzAlign(haRight);
    Text(1, 0, QStringLiteral("b"));
    info->Recalculate();
    const TssInfoBrick& d = Cell(3, 0);
    EXPECT_LT(d.TextRect.Left, d.CellRect.Left);
    EXPECT_GE(d.TextRect.Left, Cell(1, 0).CellRect.Right + 2);
}

// With column B hidden, A1 and C1 meet on screen, and the left edge of C1 has to show the heavier
// of two lines: A1's right one and its own left one. A thick line wins from either side, and a
// medium one wins over a side left at the default.
TEST_F(ViewFixture, BorderPrecedenceAcrossHiddenColumns)
{
    struct Case {
        uint8_t leftCellRight;
        uint8_t rightCellLeft;
        uint8_t expected;
    } cases[] = {
        {lsThick, lsThin, lsThick},
        {lsThin, lsThick, lsThick},
        {lsMedium, lsDefault, lsMedium},
        {lsDashed, lsThin, lsThin}, // 1.5 beats 1
        {lsDouble, lsThick, lsThick}, // equal weights: the cell's own line stays
    };
    sheet->ColHeader().SetVisible(1, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.leftCellRight) << " vs " << int(c.rightCellLeft));
        sheet->Cells().Styles().Clear();
        // Set without the style cache's neighbour copy: the hidden column sits between.
        TssCellStyleRec a = *workbook.StyleCache().GetDefaultRec();
        a.Borders[eRight].LineStyle = c.leftCellRight;
        // These are model coordinates, one more than the view's: (1, 1) is A1 and (3, 1) below is
        // C1, which the check reads as Cell(2, 0).
        sheet->Cells().SetStyleRec(1, 1, workbook.StyleCache().InternStyle(a, nullptr));
        TssCellStyleRec b = *workbook.StyleCache().GetDefaultRec();
        b.Borders[eLeft].LineStyle = c.rightCellLeft;
        sheet->Cells().SetStyleRec(3, 1, workbook.StyleCache().InternStyle(b, nullptr));
        info->Recalculate();
        EXPECT_EQ(Cell(2, 0).Edges[size_t(eLeft)].LineStyle, c.expected);
    }
}

// All six cells get thin borders on four sides before the merge, so the inner lines exist and must
// be suppressed, not merely be absent. Bricks of the covered cells remain in the grid; the text
// moves to the union's brick.
TEST_F(ViewFixture, MergedAreaIsOneBrickWithoutInnerBorders)
{
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 2; ++r) {
            auto style = Style(c, r);
            for (TssEdgeBorder e : {eLeft, eTop, eRight, eBottom})
                style->SetEdge(e, lsThin, ssBlack);
        }
    Merge(1, 1, 3, 2);
    Text(1, 1, QStringLiteral("merged"));
    info->Recalculate();
    ASSERT_EQ(info->Data().Unions.size(), 1u);
    const TssUnionInfoBrick& u = info->Data().Unions.front();
    EXPECT_EQ(u.Range, (TRect{1, 1, 3, 2}));
    EXPECT_EQ(u.AreaRect.Left, Cell(1, 1).CellRect.Left);
    // The area's right edge comes from the brick of its last cell, (3, 2), and its left edge from
    // the anchor.
    EXPECT_EQ(u.AreaRect.Right, Cell(3, 2).CellRect.Right);
    EXPECT_FALSE(u.Text.Lines.empty());
    EXPECT_EQ(Cell(2, 1).Edges[size_t(eLeft)].LineStyle, lsNone);
    EXPECT_EQ(Cell(1, 2).Edges[size_t(eTop)].LineStyle, lsNone);
    EXPECT_EQ(Cell(1, 1).Edges[size_t(eLeft)].LineStyle, lsThin); // the area's outline stays
    EXPECT_EQ(Cell(1, 1).Edges[size_t(eTop)].LineStyle, lsThin);
    EXPECT_TRUE(Cell(2, 2).Text.Lines.empty()); // covered cells draw nothing of their own
}

// Rows inserted in a band of columns above a merged area that reaches past the
// band: the area is shown where its text went, one brick holding the text.
TEST_F(ViewFixture, AMergedAreaMovedByABandShowsItsText)
{
    Merge(1, 5, 2, 5);              // B6:C6, anchored in the band A:B
    Text(1, 5, QStringLiteral("Signed"));
    // The band is given in the model's count: columns 1 to 2 are A:B, which holds the area's
    // anchor in B but not its other column C. Area and text both go down two rows, from view row 5
    // to 7, and the area keeps its width.
    sheet->InsertRows(ssRect(1, 3, 2, 3), 2);
    info->Recalculate();
    ASSERT_EQ(info->Data().Unions.size(), 1u);
    const TssUnionInfoBrick& u = info->Data().Unions.front();
    EXPECT_EQ(u.Range, (TRect{1, 7, 2, 7}));
    ASSERT_FALSE(u.Text.Lines.empty());
    EXPECT_EQ(u.Text.Lines.front().Text, QStringLiteral("Signed"));
    // The place the area left must be empty in both columns, or the text would show twice.
    EXPECT_TRUE(Cell(1, 5).Text.Lines.empty());
    EXPECT_TRUE(Cell(2, 5).Text.Lines.empty());
}

// Two separate ranges are selected: column 2 with row 3, and columns 4 to 5 with rows 0 to 1.
// Column 3 and row 2 lie between them and must stay plain, so a highlight of the bounding box
// would fail.
TEST_F(ViewFixture, HeadersHighlightWhenAnyRangeCoversThem)
{
    sheet->Selection().Add(TRect{2, 3, 2, 3});
    sheet->Selection().Add(TRect{4, 0, 5, 1});
    info->Recalculate();
    const TssViewInfoData& d = info->Data();
    // The loop starts at 1 to pass over the corner brick. It compares in both directions, so a
    // header lit without a range fails just like one left dark under a range.
    for (int c = 1; c < d.UsedCols && c < 8; ++c)
        EXPECT_EQ(d.Brick(c, 0).Selected, d.Brick(c, 0).Col == 2 || d.Brick(c, 0).Col == 4 || d.Brick(c, 0).Col == 5)
            << "column " << d.Brick(c, 0).Col;
    for (int r = 1; r < d.UsedRows && r < 8; ++r)
        EXPECT_EQ(d.Brick(0, r).Selected, d.Brick(0, r).Row <= 1 || d.Brick(0, r).Row == 3) << "row " << d.Brick(0, r).Row;
}

// The offsets are measured from the line between the second and third header. Inside the zone the
// hit names the item before the line, since that is the one a drag resizes: 3 pixels right of the
// line the point lies on column 2, yet the answer is column 1. Outside the zone it names the item
// under the point. Rows still answer at 4 pixels on either side, columns only up to 3.
TEST_F(ViewFixture, ResizeZonesOfRowAndColumnHeaders)
{
    info->Recalculate();
    const TssInfoBrick& row3 = info->Data().Brick(0, 3); // row index 2
    const TssInfoBrick& colC = info->Data().Brick(3, 0); // column index 2
    struct Case {
        const char* name;
        bool rows;
        int offset;
        bool resize;
        int index;
    } cases[] = {
        {"row 3 px below", true, 3, true, 1},  {"row 4 px below", true, 4, true, 1},
        {"row 5 px below", true, 5, false, 2}, {"row 4 px above", true, -4, true, 1},
        {"col 3 px right", false, 3, true, 1}, {"col 4 px right", false, 4, false, 2},
        {"col 3 px left", false, -3, true, 1}, {"col 4 px left", false, -4, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TssHitTestInfo hit;
        uint32_t flags;
        if (c.rows) {
            flags = Hit(row3.CellRect.Left + 5, row3.CellRect.Top + c.offset, hit);
            EXPECT_TRUE(flags & htRowHeader);
            EXPECT_EQ(hit.Row, c.index);
        } else {
            flags = Hit(colC.CellRect.Left + c.offset, colC.CellRect.Top + 5, hit);
            EXPECT_TRUE(flags & htColHeader);
            EXPECT_EQ(hit.Col, c.index);
        }
        EXPECT_EQ(bool(flags & htResizeZone), c.resize);
    }
}

// Two columns and one row are frozen and the rest is scrolled to column 10, row 20. The frozen
// bricks come first and keep their indexes, and the scrolled ones follow directly: brick 2 is
// column 1, brick 3 is column 10.
TEST_F(ViewFixture, FrozenPanesStayWhileScrolling)
{
    sheet->SetFlapCol(2);
    sheet->SetFlapRow(1);
    info->Recalculate();
    info->SetTopLeftCell(10, 20);
    const TssViewInfoData& d = info->Data();
    EXPECT_EQ(d.Brick(1, 0).Col, 0);
    EXPECT_EQ(d.Brick(2, 0).Col, 1);
    EXPECT_EQ(d.Brick(3, 0).Col, 10);
    EXPECT_EQ(d.Brick(0, 1).Row, 0);
    EXPECT_EQ(d.Brick(0, 2).Row, 20);
    EXPECT_EQ(d.Frozen, 3);
    const int rhw = sheet->GetRowHeaderWidth();
    EXPECT_EQ(d.SplitX, rhw + 2 * TssSheet::DefaultColWidth);
    EXPECT_EQ(d.SplitY, sheet->GetColHeaderHeight() + TssSheet::DefaultRowHeight);
    // Only what has scrolled out behind the frozen part counts: columns 2 to 9 are 10 - 2 = 8
    // widths, and rows 1 to 19 are 20 - 1 = 19 heights.
    EXPECT_EQ(d.ScrolledWidth, 8 * TssSheet::DefaultColWidth);
    EXPECT_EQ(d.ScrolledHeight, 19 * TssSheet::DefaultRowHeight);
    // This pane starts where both splits meet and reaches the client's far corner, so it is the
    // one that scrolls both ways.
    EXPECT_EQ(d.Panes[2], (TRect{d.SplitX, d.SplitY, 800, 600}));
    EXPECT_EQ(sheet->ScrollPosition, (TPoint{10, 20}));
}

// Rows of 65535 pixels make the distance to row 1000000 equal to 65,535,000,000, far past the
// 4,294,967,296 values of 32 bits. The factor is cast to int64_t before it is multiplied, or the
// expected value itself would overflow.
TEST_F(ViewFixture, ExtentsOfTallRowsPassThirtyTwoBits)
{
    sheet->SetDefaultRowHeight(65535);
    info->Recalculate();
    info->SetTopRow(1000000);
    EXPECT_EQ(info->Data().ScrolledHeight, int64_t(65535) * 1000000);
    EXPECT_EQ(info->ScaledExtent(true, 0, 1048575), int64_t(65535) * 1048575);
    // One row fills the view; the next visible one still follows the top row.
    EXPECT_EQ(info->Data().Brick(0, 1).Row, 1000000);
    TssHitTestInfo hit;
    EXPECT_TRUE(Hit(100, 200, hit) & htCell);
    EXPECT_EQ(hit.Row, 1000000);
}

// No clock is read: a layout that walks without end shows as a test that does not finish. The
// cases go to the edges of width, height and zoom, with nearly every column filled and a text of
// 32767 letters.
TEST_F(ViewFixture, BadInputIsLaidOutInBoundedTime)
{
    struct Case {
        const char* name;
        int colWidth;
        int rowHeight;
        int zoom;
        bool wrap;
    } cases[] = {
        {"zero-size columns", 0, 20, 100, false},
        {"widest columns", 65535, 65535, 400, false},
        {"zoom 25", 85, 20, 25, true},
        {"zoom 400 wrapped", 85, 20, 400, true},
        {"narrow wrapped", 2, 20, 100, true},
    };
    const QString huge(32767, QChar(u'W'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sheet->Cells().Values().Clear();
        sheet->SetZoom(c.zoom);
        // The default width is kept at 1 or more even in the zero-size case; the zero goes to the
        // single columns through SetSize below.
        sheet->SetDefaultColWidth(uint16_t(std::max(1, c.colWidth)));
        for (int col = 0; col < 4094; ++col) {
            sheet->ColHeader().SetSize(col, uint16_t(c.colWidth));
            Text(col, 0, QStringLiteral("text %1").arg(col));
        }
        sheet->SetDefaultRowHeight(uint16_t(c.rowHeight));
        Text(0, 1, huge);
        // A line break, right-to-left Hebrew and an emoji that takes two UTF-16 units go through
        // the layout together.
        Text(1, 2, QStringLiteral("line\nbreak \u05E9\u05DC\u05D5\u05DD \U0001F600"));
        Style(0, 1)->SetWrapText(c.wrap);
        info->Recalculate();
        // Wrapped text stops at the brick's bottom: nothing below it is laid out.
        if (c.colWidth > 0 && c.wrap) {
            const TssInfoBrick& b = Cell(0, 1);
            // The extra 1 allows for a last line cut by the brick's bottom; the inner maximum
            // avoids a division by zero when no line height was set.
            EXPECT_LE(int(b.Text.Lines.size()), RectHeight(b.CellRect) / std::max(1, b.Text.LineHeight) + 1);
        }
        // With columns of no width the client's right edge is never reached, so the sheet's own
        // end has to stop the walk: one header brick and at most 4095 columns.
        EXPECT_LE(info->Data().UsedCols, 4096);
    }
}

// The return value tells whether the text is cut on screen, and the text is handed out even when
// it is not, as for the short one.
TEST_F(ViewFixture, CellFullTextTellsClippedText)
{
    Text(0, 0, QStringLiteral("short"));
    Text(0, 1, QStringLiteral("a text far too long for the cell it sits in"));
    // The x in B2 keeps the long text of A2 from spilling; over an empty neighbour it could run on
    // and would be less cut or not cut at all.
    Text(1, 1, QStringLiteral("x"));
    info->Recalculate();
    QString text;
    EXPECT_FALSE(info->GetCellFullText(0, 0, text));
    EXPECT_EQ(text, QStringLiteral("short"));
    EXPECT_TRUE(info->GetCellFullText(0, 1, text));
    EXPECT_FALSE(info->GetCellFullText(200, 1, text)); // not on screen
}

// No Recalculate follows the new selection: UpdateSelection alone has to bring the flags of cells
// and headers and the frame up to date in the existing snapshot, and tell the host what to
// repaint.
TEST_F(ViewFixture, SelectionUpdatePatchesFlagsAndInvalidates)
{
    info->Recalculate();
    // The list is emptied after the first layout so that what it holds later comes from the
    // selection update.
    host.Invalidated.clear();
    sheet->Selection().Add(TRect{1, 1, 2, 2});
    info->UpdateSelection();
    EXPECT_FALSE(Cell(1, 1).Selected); // the active cell of a single range stays unhighlighted
    EXPECT_TRUE(Cell(2, 2).Selected);
    EXPECT_TRUE(info->Data().Brick(2, 0).Selected);
    EXPECT_FALSE(host.Invalidated.empty());
    // The frame is kept in brick places, one more than the sheet's indexes while nothing is
    // scrolled: cells 1 to 2 become bricks 2 to 3.
    EXPECT_EQ(info->Data().SelectionFrame, (TRect{2, 2, 3, 3}));
    EXPECT_TRUE(info->Data().SelectionFrameVisible);
}

// A column's new width moves everything to its right, but a text that starts further left and
// spills into it changes as well. Repainting from the column's edge alone would leave the old
// pixels of A4's text in place.
TEST_F(ViewFixture, WidthChangeRepaintsFromTheColumnAndSpilledTexts)
{
    Text(0, 3, QStringLiteral("A long text that spills over three empty columns at least"));
    info->Recalculate();
    host.Invalidated.clear();
    sheet->ColHeader().SetSize(2, 40);
    // This call also lays the sheet out again: the new width of 40 is read from the brick below
    // without any Recalculate.
    info->InvalidateFromCol(2);
    const int edge = Cell(2, 0).CellRect.Left;
    const TssInfoBrick& a = Cell(0, 3);
    bool fromEdge = false;
    bool spilled = false;
    for (const TRect& r : host.Invalidated) {
        // The two conditions are gathered separately, as one wide rectangle or two smaller ones
        // may meet them. The first needs a rectangle from the column's edge to the client's right
        // side, the second one that covers the brick of A4, give or take its last pixel row.
        fromEdge = fromEdge || (r.Left <= edge && r.Right >= host.Client.Right);
        spilled = spilled || (r.Left <= a.CellRect.Left && r.Top <= a.CellRect.Top && r.Bottom >= a.CellRect.Bottom - 1);
    }
    EXPECT_TRUE(fromEdge);
    EXPECT_TRUE(spilled); // the text that runs into the changed columns repaints with them
    EXPECT_EQ(RectWidth(Cell(2, 0).CellRect), 40);
    host.Invalidated.clear();
    info->InvalidateFromCol(5000); // no brick at or past it: nothing happens
    EXPECT_TRUE(host.Invalidated.empty());
}

// The outline areas push the grid aside by one lane more than the deepest level, plus 5 pixels:
// row level 1 gives two lanes on the left, column level 2 gives three on top. The number of level
// buttons follows the same count, two and three.
TEST_F(ViewFixture, OutlineAreasMoveTheGrid)
{
    sheet->RowHeader().SetOutlineLevel(2, 1);
    sheet->ColHeader().SetOutlineLevel(1, 2);
    info->Recalculate();
    const int s = info->OutlineUnit();
    const TssViewInfoData& d = info->Data();
    EXPECT_EQ(d.GridRect.Left, s * 2 + 5);
    EXPECT_EQ(d.GridRect.Top, s * 3 + 5);
    EXPECT_EQ(d.RowOutline.Buttons.size(), 2u);
    EXPECT_EQ(d.ColOutline.Buttons.size(), 3u);
    TssHitTestInfo hit;
    // A level button answers with a negative Item, so it cannot be taken for a row's index; Col
    // carries its level, 2 for the second button.
    const TRect b = d.ColOutline.Buttons[1];
    EXPECT_EQ(Hit(b.Left + 2, b.Top + 2, hit), htOutline);
    EXPECT_EQ(hit.Item, -2);
    EXPECT_EQ(hit.Col, 2);
    // The group of row 3 ends with a minus on row 4, in the lane of level 0.
    const TRect row4 = d.Brick(0, 4).CellRect;
    ASSERT_EQ(d.Brick(0, 4).Row, 3);
    // The point is the middle of the first lane at the height of row 4. Item is then the index of
    // the row that bears the minus, 3.
    EXPECT_EQ(Hit(d.RowOutline.Area.Left + 2 + s / 2, (row4.Top + row4.Bottom) / 2, hit), htOutline);
    EXPECT_EQ(hit.Item, 3);
    EXPECT_EQ(Hit(d.RowOutline.Area.Left + 2 + s / 2, (row4.Top + row4.Bottom) / 2 + 20, hit), htOutline);
    EXPECT_EQ(hit.Item, -1); // nothing below it
}

} // namespace

// ---- drawings across frozen panes, scrolling helpers, a muted workbook ----


namespace {

// A host with a fixed client of 600 by 300 that drops every request to repaint. It suits tests
// that read the layout or paint by themselves; what was invalidated cannot be checked with it.
class TFixedHost : public IssSheetViewHost {
public:
    TRect GetClientRect() const override { return TRect{0, 0, 600, 300}; }
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect&) override {}
    void Invalidate() override {}
};

TEST(SheetViewDrawings, PictureAcrossTheSplitIsHitInEachPane)
{
    // Two frozen columns and three frozen rows, scrolled to E8; a 300 x 160
    // picture from B2 reaches into all four panes.
    TSheetFixture fixture = BuildSheetFixture(R"({"frozen": {"cols": 2, "rows": 3}, "topLeft": "E8",
        "pictures": [{"cell": "B2", "width": 300, "height": 160}]})");
    TFixedHost host;
    TssSheetViewInfo info(*fixture.Workbook, host);
    info.Recalculate();
    // Column 4 and row 7 are E8 in the view's count from 0.
    info.SetTopLeftCell(4, 7);
    const TssViewInfoData& d = info.Data();
    TssSheet* sheet = fixture.Workbook->GetSheet(0);
    ASSERT_EQ(sheet->GetDrawingCount(), 1);
    const ISheetDrawingPtr picture = sheet->GetDrawing(0);
    // The scrolled panes show the picture shifted by these two amounts. With columns of 85 and
    // rows of 20 pixels, C:D scrolled out make sw 170 and rows 4 to 7 make sh 80. A point right of
    // the split therefore measures its local x from base.Left - sw, while one in the frozen
    // columns measures it from base.Left.
    const int sw = int(d.ScrolledWidth);
    const int sh = int(d.ScrolledHeight);
    const TRect base = info.DrawingRect(*picture); // unshifted: as the top-left pane shows it
    struct Case {
        const char* pane;
        int x;
        int y;
        bool hit;
        TPoint local;
    } cases[] = {
        {"top-left", base.Left + 5, base.Top + 5, true, {5, 5}},
        {"top-right", d.SplitX + 5, base.Top + 5, true, {d.SplitX + 5 - (base.Left - sw), 5}},
        {"bottom-left", base.Left + 5, d.SplitY + 5, true, {5, d.SplitY + 5 - (base.Top - sh)}},
        {"bottom-right", d.SplitX + 5, d.SplitY + 5, true, {d.SplitX + 5 - (base.Left - sw), d.SplitY + 5 - (base.Top - sh)}},
        {"scrolled away", base.Right - 5, d.SplitY + 60, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        TPoint local;
        // The single picture's test and the whole sheet's test below must agree in each pane. The
        // last point lies inside the unshifted rectangle's width, but the picture as shown in that
        // pane has moved away from it.
        EXPECT_EQ(info.DrawingHitTest(*picture, TPoint{c.x, c.y}, local), c.hit);
        if (c.hit) {
            EXPECT_EQ(local, c.local);
        }
        ISheetDrawingPtr drawing;
        TssHitTestInfo hit;
        const uint32_t flags = info.HitTest(c.x, c.y, drawing, hit);
        EXPECT_EQ(bool(flags & htDrawing), c.hit);
        EXPECT_TRUE(flags & htCell); // the brick underneath answers too
    }
}

// Covers the conversions between cells, bricks and the visible area. A cell counts as the bottom
// right one only if it is wholly shown: 760 / 85 gives 8 columns and 580 / 20 gives 29 rows, so
// the answer is (7, 28).
TEST_F(ViewFixture, ScrollingHelpers)
{
    info->Recalculate();
    const TPoint last = info->GetBottomRightCell();
    // 800 x 600 less the headers: 760 / 85 and 580 / 20 whole items.
    EXPECT_EQ(last, (TPoint{(800 - sheet->GetRowHeaderWidth()) / 85 - 1, (600 - sheet->GetColHeaderHeight()) / 20 - 1}));
    info->ScrollToBottomRight(40, 500);
    EXPECT_EQ(info->GetBottomRightCell(), (TPoint{40, 500}));
    // Negative targets are held at the first cell.
    info->SetTopLeftCell(-5, -5);
    EXPECT_EQ(info->GetTopLeftCell(), (TPoint{0, 0}));
    // A range in cells comes back in brick places, one more for the header. A range wholly off
    // screen gives -1 four times, and one that runs out of view is cut at the last brick.
    EXPECT_EQ(info->GetBrickRange(TRect{2, 3, 4, 5}), (TRect{3, 4, 5, 6}));
    EXPECT_EQ(info->GetBrickRange(TRect{200, 3, 210, 5}), (TRect{-1, -1, -1, -1}));
    EXPECT_EQ(info->GetBrickRange(TRect{2, 3, 200, 5}).Right, info->Data().UsedCols - 1);
    TRect rect;
    EXPECT_TRUE(info->FindCellRect(1, 1, rect));
    EXPECT_EQ(rect, Cell(1, 1).CellRect);
    EXPECT_FALSE(info->FindCellRect(last.X + 1, 0, rect)); // the partly shown column is not wholly inside
}

// The model's last cell (4095, 1048575) is view cell (4094, 1048574).
TEST_F(ViewFixture, TheLastRowAndColumnShowWhenScrolledToTheEnd)
{
    const TPoint lastCell{ssMaxCol - 1, ssMaxRow - 1};
    info->Recalculate();
    // A target past the end is held at the last cell, which then stands alone in the view as both
    // its first and last cell.
    info->SetTopLeftCell(ssMaxCol + 10, ssMaxRow + 10);
    EXPECT_EQ(info->GetTopLeftCell(), lastCell);
    EXPECT_EQ(info->GetBottomRightCell(), lastCell);

    // Scrolling by the bottom right corner fills the view with the cells before the last one
    // instead, so the top row is more than 20 rows above it.
    info->ScrollToBottomRight(lastCell.X, lastCell.Y);
    EXPECT_EQ(info->GetBottomRightCell(), lastCell);
    EXPECT_LT(info->GetTopRow(), lastCell.Y - 20);
    EXPECT_TRUE(info->IsColVisible(lastCell.X));
    EXPECT_TRUE(info->IsRowVisible(lastCell.Y));
    // The last cell has a brick and the mouse finds it; nothing lies past it.
    const TRect last = Cell(lastCell.X, lastCell.Y).CellRect;
    TssHitTestInfo hit;
    EXPECT_EQ(Hit(last.Left + 3, last.Top + 3, hit) & 0x1u, 0x1u);
    EXPECT_EQ((TPoint{hit.Col, hit.Row}), lastCell);
    const TssViewInfoData& d = info->Data();
    EXPECT_EQ(d.Brick(d.UsedCols - 1, 0).Col, lastCell.X);
    EXPECT_EQ(d.Brick(0, d.UsedRows - 1).Row, lastCell.Y);
}

// The palette belongs to the whole application and its colours are cached, so CacheSystemColors
// has to follow each change, the restoring one included. Otherwise later tests would lay out with
// this blue.
TEST_F(ViewFixture, HeaderTextTakesTheWindowTextColour)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Text, QColor(20, 40, 200));
    QGuiApplication::setPalette(palette);
    CacheSystemColors();
    info->Recalculate();
    // Copied out before the palette is put back, so the comparison can wait until the shared state
    // is restored.
    const TssColor colour = info->Data().HeaderTextColor;
    QGuiApplication::setPalette(saved);
    CacheSystemColors();
    EXPECT_EQ(colour, FromQColor(QColor(20, 40, 200)));
}

// Option buttons, check boxes and scroll-bar arrows grow with the zoom; the
// drop-down button keeps the screen's arrow width, while its cell's text
// gives up that width at the zoom.
TEST_F(ViewFixture, InCellControlsAtZoom)
{
    Kind(1, 1, TssEditorKind::DropDownList);
    Kind(1, 3, TssEditorKind::CheckBox);
    Kind(1, 5, TssEditorKind::ScrollBar);
    Text(1, 1, QStringLiteral("x"));
    const int w = CellButtonWidth();
    struct TCase {
        int zoom;
        double x;
    };
    for (const TCase c : {TCase{50, 0.5}, TCase{100, 1.0}, TCase{200, 2.0}}) {
        SCOPED_TRACE(c.zoom);
        sheet->SetZoom(c.zoom);
        info->Recalculate();
        const TssInfoBrick& drop = Cell(1, 1);
        // The text's share grows with the zoom while the button does not: the gap is w at zoom 100
        // and about 2w at 200.
        EXPECT_EQ(drop.CellRect.Right - drop.TextRect.Right, CombineZoom(w, c.zoom));
        // The button's hit zone: the last w pixels of the cell, whatever the zoom.
        const int y = (drop.CellRect.Top + drop.CellRect.Bottom) / 2;
        TssHitTestInfo hit;
        int zone = 0;
        // Each pixel across the cell at mid-height is asked, and the count must be the same at all
        // three zooms.
        for (int x = drop.CellRect.Left; x < drop.CellRect.Right; ++x)
            if (Hit(x, y, hit) & 0x20u)
                ++zone;
        EXPECT_EQ(zone, w - 1);
        const TssInfoBrick& check = Cell(1, 3);
        ASSERT_EQ(check.Buttons.size(), 1u);
        // A box of 16 pixels is scaled, rounded and drawn one less: 7 at zoom 50, 15 at 100, 31 at
        // 200.
        EXPECT_EQ(RectWidth(check.Buttons[0].Button), int(std::lround(16 * c.x)) - 1);
        const TssInfoBrick& bar = Cell(1, 5);
        EXPECT_EQ(RectWidth(bar.ScrollBar.FirstArrow), int(std::lround(w * c.x)));
    }
}

// The view asks the host where a cell's pictures go and keeps the answer in the brick, where hit
// tests find it. The host is given the model's indexes, so view cell (1, 1) is asked for as column
// 2, row 2, and the zoom as a factor, 2.0 for 200.
TEST_F(ViewFixture, ImageCellsAreLaidOutByTheHost)
{
    Kind(1, 1, TssEditorKind::Attachment);
    Kind(3, 2, TssEditorKind::Attachment);
    Merge(3, 2, 4, 3);
    sheet->SetZoom(200);
    info->Recalculate();
    // Two requests in all, although the merged area covers four cells.
    ASSERT_EQ(hooks.Images.Asked.size(), 2u);
    const TViewImages::TAsked& cell = hooks.Images.Asked[0];
    EXPECT_EQ(cell.Col, 2);
    EXPECT_EQ(cell.Row, 2);
    EXPECT_DOUBLE_EQ(cell.Zoom, 2.0);
    const TssInfoBrick& b = Cell(1, 1);
    EXPECT_EQ(cell.Cell, b.CellRect);
    ASSERT_EQ(b.Images.size(), 1u);
    EXPECT_EQ(RectWidth(b.Images[0]), 20);
    // A merged area asks once, for its anchor, one pixel below its text.
    const TViewImages::TAsked& area = hooks.Images.Asked[1];
    EXPECT_EQ(area.Col, 4);
    EXPECT_EQ(area.Row, 3);
    ASSERT_EQ(info->Data().Unions.size(), 1u);
    const TssUnionInfoBrick& u = info->Data().Unions[0];
    EXPECT_EQ(area.Cell.Top, u.TextRect.Top + 1);
    EXPECT_EQ(area.Cell.Left, u.TextRect.Left);
    ASSERT_EQ(u.Images.size(), 1u);

    TssHitTestInfo hit;
    const TRect image = b.Images[0];
    // Item is the picture's place in the brick's list. Three pixels past its right edge the flag
    // must be gone, and a merged area's picture is found through the union.
    EXPECT_EQ(Hit(image.Left + 3, image.Top + 3, hit) & 0x80u, 0x80u);
    EXPECT_EQ(hit.Item, 0);
    EXPECT_EQ(Hit(image.Right + 3, image.Top + 3, hit) & 0x80u, 0u);
    EXPECT_EQ(Hit(u.Images[0].Left + 1, u.Images[0].Top + 1, hit) & 0x80u, 0x80u);
}

// While the workbook's listener is muted, neither the layout nor the painter may act, so changes
// made in between do not reach the screen half done. Once it is unmuted, the next Recalculate
// picks up the zoom set meanwhile.
TEST(SheetViewMuted, NothingIsRebuiltOrPaintedWhileTheListenerIsMuted)
{
    UseFormulaEngine();
    TssNullSheetViewFactory views;
    TssWorkbook workbook(flEN, nullptr, &views);
    TFixedHost host;
    TssSheetViewInfo info(workbook, host);
    info.Recalculate();
    ASSERT_GT(info.Data().UsedCols, 1);
    workbook.Listener()->DisableEvents();
    workbook.GetActiveSheet()->SetZoom(200);
    info.Recalculate();
    EXPECT_EQ(info.Data().Zoom, 100); // the old snapshot stays
    QImage buffer(600, 300, QImage::Format_RGB32);
    // Magenta makes a stray white fill or grid line show up as a difference. The copy shares its
    // pixels with the buffer until one of them is written, so it keeps the state from before the
    // paint.
    buffer.fill(Qt::magenta);
    const QImage before = buffer;
    {
        QPainter p(&buffer);
        TssCanvasWrapper canvas;
        canvas.Attach(&p);
        TssSheetPainter(workbook).Paint(canvas, info.Data());
        canvas.Detach();
    }
    EXPECT_EQ(buffer, before); // the back buffer is left as it was
    workbook.Listener()->EnableEvents();
    info.Recalculate();
    EXPECT_EQ(info.Data().Zoom, 200);
}

} // namespace
