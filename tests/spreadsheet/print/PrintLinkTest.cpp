// The sheet's report link: which grid it builds (headings, print area,
// overflow, appended columns, merged areas, suppressed formats, hidden
// columns, colours), the double-line joins and what bad input gives.

#include "common/lang/LanguageManager.h"
#include "support/spreadsheet/PrintFixture.h"

#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

QStringList Texts(TdxGridSheetReportLink& link)
{
    const TdxPSReportGrid& grid = link.Report();
    QStringList out;
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid.ColCount(); ++c)
            row << static_cast<TdxReportCellSSString*>(grid.Cell(c, r))->Text;
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

void FillA1C3(TPrintFixture& f)
{
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            f.Text(c, r, QStringLiteral("%1%2").arg(QChar(u'A' + c - 1)).arg(r));
}

} // namespace

TEST(PrintLinkGrid, HeadingsPrintAreaAndMergedAreas)
{
    struct Case {
        const char* name;
        uint8_t options;
        TRect area;
        QStringList expected;
    };
    const Case cases[] = {
        {"with headings", ssovRowAndColumnHeadings, MakeRect(-1, -1, -1, -1),
         {"|A|B|C", "1|A1|B1|C1", "2|A2|B2|C2", "3|A3|B3|C3"}},
        {"without headings", 0, MakeRect(-1, -1, -1, -1), {"A1|B1|C1", "A2|B2|C2", "A3|B3|C3"}},
        {"print area B2:C3", ssovRowAndColumnHeadings, MakeRect(1, 1, 2, 2), {"|B|C", "2|B2|C2", "3|B3|C3"}},
        {"print area normalised", ssovRowAndColumnHeadings, MakeRect(-5, -5, 0, 0), {"|A", "1|A1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFixture f;
        FillA1C3(f);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer, c.options);
        link->SetPrintArea(c.area);
        EXPECT_EQ(Texts(*link), c.expected);
    }
}

TEST(PrintLinkGrid, OnlySelectedPrintsTheFirstSelectedRange)
{
    const TRect none = MakeRect(-1, -1, -1, -1);
    const QStringList whole = {"|A|B|C", "1|A1|B1|C1", "2|A2|B2|C2", "3|A3|B3|C3"};
    struct Case {
        const char* name;
        bool onlySelected;
        std::vector<TRect> selection;
        TRect area;
        uint8_t options;
        QStringList expected;
    };
    const Case cases[] = {
        {"option off ignores the selection", false, {MakeRect(1, 1, 2, 2)}, none, ssovRowAndColumnHeadings, whole},
        {"nothing selected prints the used range", true, {}, none, ssovRowAndColumnHeadings, whole},
        {"nothing selected keeps the print area", true, {}, MakeRect(2, 0, 2, 0), ssovRowAndColumnHeadings,
         {"|C", "1|C1"}},
        {"selection B2:C3", true, {MakeRect(1, 1, 2, 2)}, none, ssovRowAndColumnHeadings,
         {"|B|C", "2|B2|C2", "3|B3|C3"}},
        {"selection without headings", true, {MakeRect(1, 1, 2, 2)}, none, 0, {"B2|C2", "B3|C3"}},
        {"first of several ranges", true, {MakeRect(0, 0, 0, 0), MakeRect(2, 1, 2, 2)}, none,
         ssovRowAndColumnHeadings, {"|A", "1|A1"}},
        {"selection replaces the print area", true, {MakeRect(1, 1, 2, 2)}, MakeRect(0, 0, 0, 0),
         ssovRowAndColumnHeadings, {"|B|C", "2|B2|C2", "3|B3|C3"}},
        {"selection past the used range", true, {MakeRect(2, 2, 3, 3)}, none, ssovRowAndColumnHeadings,
         {"|C|D", "3|C3|", "4||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFixture f;
        FillA1C3(f);
        for (const TRect& r : c.selection)
            f.sheet->Selection().Add(r);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer, c.options);
        link->SetPrintArea(c.area);
        link->SetOnlySelected(c.onlySelected);
        EXPECT_EQ(Texts(*link), c.expected);
    }

    // Switching the option on after a build rebuilds, and text running past
    // the selection adds no columns, as with a print area.
    TPrintFixture f;
    f.Text(1, 1, QStringLiteral("A long text that runs far past the right edge of its column"));
    f.sheet->Selection().Add(MakeRect(0, 0, 0, 0));
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    link->Report();
    ASSERT_GT(link->ExtraColumns(), 0);
    link->SetOnlySelected(true);
    const TdxPSReportGrid& grid = link->Report();
    EXPECT_EQ(link->ExtraColumns(), 0);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.RowCount(), 2);
}

TEST(PrintLinkGrid, MergedAreaPrintsOnceWithoutInnerBorders)
{
    TPrintFixture f;
    FillA1C3(f);
    f.Text(2, 2, QStringLiteral("merged"));
    f.Merge(2, 2, 3, 3);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    const auto merged = link->MergedAreaCells();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0]->Text, QStringLiteral("merged"));
    EXPECT_EQ(merged[0]->Sides, 0);
    const TdxReportCellSSString* b2 = link->PrintedCell(2, 2);
    const TdxReportCellSSString* c3 = link->PrintedCell(3, 3);
    EXPECT_TRUE(b2->Text.isEmpty());
    EXPECT_TRUE(c3->Text.isEmpty());
    // Only the area's outer boundary keeps its grid lines.
    EXPECT_TRUE(b2->HasSide(0));
    EXPECT_TRUE(b2->HasSide(1));
    EXPECT_FALSE(b2->HasSide(2));
    EXPECT_FALSE(b2->HasSide(3));
    EXPECT_FALSE(c3->HasSide(0));
    EXPECT_FALSE(c3->HasSide(1));
    EXPECT_TRUE(c3->HasSide(2));
    EXPECT_TRUE(c3->HasSide(3));
    // A neighbour outside keeps its sides.
    EXPECT_TRUE(link->PrintedCell(1, 2)->HasSide(2));
}

TEST(PrintLinkGrid, OverflowRunsOverEmptyCellsAndStopsAtText)
{
    const QString longText = QStringLiteral("A rather long left-aligned text that needs room");
    for (bool c1HasText : {false, true}) {
        SCOPED_TRACE(c1HasText ? "C1 holds text" : "B1 and C1 empty");
        TPrintFixture f;
        f.Text(1, 1, longText);
        f.Text(4, 1, QStringLiteral("D1"));
        if (c1HasText)
            f.Text(3, 1, QStringLiteral("C1"));
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        const TdxPSReportGrid& grid = link->Report();
        TdxReportCellSSString* a1 = link->PrintedCell(1, 1);
        TdxReportCellSSString* b1 = link->PrintedCell(2, 1);
        TdxReportCellSSString* c1 = link->PrintedCell(3, 1);
        EXPECT_GT(a1->OverflowRight, 0);
        EXPECT_FALSE(a1->HasSide(2));
        EXPECT_FALSE(b1->HasSide(0));
        if (c1HasText) {
            EXPECT_LE(a1->OverflowRight, grid.ColWidths[2]);
            EXPECT_TRUE(b1->HasSide(2));
            EXPECT_TRUE(c1->HasSide(0));
        } else {
            EXPECT_GT(a1->OverflowRight, grid.ColWidths[2]);
            EXPECT_FALSE(b1->HasSide(2));
        }
    }
    // A number is not text that runs over.
    TPrintFixture f;
    f.Number(1, 1, 1234567890123.0);
    f.sheet->ColHeader().SetSize(0, 20);
    f.Text(3, 1, QStringLiteral("x"));
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    link->Report();
    EXPECT_EQ(link->PrintedCell(1, 1)->OverflowLeft, 0);
}

TEST(PrintLinkGrid, ColumnsAppendedOnlyWithoutPrintAreaSkippingHiddenOnes)
{
    TPrintFixture f;
    f.Text(1, 1, QStringLiteral("a"));
    f.Text(2, 1, QStringLiteral("A long text in the last used column that runs far past it"));
    f.sheet->ColHeader().SetVisible(2, false); // column C
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    const TdxPSReportGrid& grid = link->Report();
    ASSERT_GT(link->ExtraColumns(), 0);
    EXPECT_EQ(grid.ColCount(), 3 + link->ExtraColumns());
    // The first appended column is D: C is hidden.
    auto* first = static_cast<TdxReportCellSSString*>(grid.Cell(3, 0));
    EXPECT_EQ(first->Text, QStringLiteral("D"));
    EXPECT_TRUE(first->Flag(ssfAppendedColumn));

    link->SetPrintArea(MakeRect(0, 0, 1, 0));
    link->Report();
    EXPECT_EQ(link->ExtraColumns(), 0);
    EXPECT_EQ(link->Report().ColCount(), 3);
}

TEST(PrintLinkGrid, HiddenColumnPrintsWithWidthZero)
{
    TPrintFixture f;
    FillA1C3(f);
    f.sheet->ColHeader().SetVisible(1, false);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    const TdxPSReportGrid& grid = link->Report();
    EXPECT_EQ(grid.ColWidths[2], 0);
    EXPECT_GT(grid.ColWidths[1], 0);
}

TEST(PrintLinkGrid, FormatsColoursAndSuppressedFormats)
{
    TPrintFixture f;
    f.Number(1, 1, -3);
    f.NumberFormat(1, 1, QStringLiteral("0;[Red]-0"));
    f.Text(2, 1, QStringLiteral("bold on yellow"));
    f.Font(2, 1, QStringLiteral("Liberation Sans"), 12, fsBold);
    f.Fill(2, 1, fsSolid, 0x00FFFF);
    f.Text(3, 1, QStringLiteral("missing face"));
    f.Font(3, 1, QStringLiteral("No Such Face Installed 4711"), 10);
    f.Fill(1, 2, fsLightDown, 0xFFFFFF, 0x0000FF);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    link->Report();
    const TdxReportCellSSString* a1 = link->PrintedCell(1, 1);
    EXPECT_EQ(a1->Text, QStringLiteral("-3"));
    EXPECT_EQ(a1->TextColor, QColor(Qt::red));
    const TdxReportCellSSString* b1 = link->PrintedCell(2, 1);
    EXPECT_FALSE(b1->Transparent);
    EXPECT_EQ(b1->Color, QColor(255, 255, 0));
    EXPECT_TRUE(link->FontPool().Get(b1->FontIndex).bold());
    EXPECT_EQ(link->FontPool().Get(link->PrintedCell(3, 1)->FontIndex).family(), link->Font.family());
    const TdxReportCellSSString* a2 = link->PrintedCell(1, 2);
    EXPECT_EQ(a2->Pattern->ClassName(), QStringLiteral("TdxPSThinDiagonalStripeFillPatternF"));
    EXPECT_FALSE(a2->Pattern->RequiresBackground());
    EXPECT_EQ(a2->Color, QColor(255, 0, 0));

    link->SetOptionsView(ssovRowAndColumnHeadings | ssovGridLines | ssovSuppressSourceFormats);
    link->Report();
    for (auto cell : {link->PrintedCell(1, 1), link->PrintedCell(2, 1), link->PrintedCell(1, 2)}) {
        EXPECT_EQ(link->FontPool().Get(cell->FontIndex), link->Font);
        EXPECT_TRUE(cell->Transparent);
        EXPECT_EQ(cell->Sides, dxSidesAll);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(cell->SideColors[size_t(side)], link->GridLineColor);
            EXPECT_EQ(cell->SidePattern(side).ClassName(), QStringLiteral("TdxPSSolidEdgePattern"));
        }
    }
}

// Links that share the answers about installed faces ask the font database
// once a face for all of them: each question is a fontconfig substitution,
// and the sheets of a composition name the same faces again and again. The
// answer decides the face a cell prints in.
TEST(PrintLinkGrid, SharedFaceAnswersAskTheDatabaseOnceAFace)
{
    QStringList asked;
    const auto faces = std::make_shared<TdxPSInstalledFaces>([&](const QString& face) {
        asked << face;
        return face == QStringLiteral("Liberation Sans");
    });
    TPrintFixture f;
    f.Text(1, 1, QStringLiteral("installed"));
    f.Font(1, 1, QStringLiteral("Liberation Sans"), 12);
    f.Text(2, 1, QStringLiteral("missing"));
    f.Font(2, 1, QStringLiteral("Face the database lacks"), 12);
    f.Text(3, 1, QStringLiteral("installed again"));
    f.Font(3, 1, QStringLiteral("Liberation Sans"), 14, fsBold);
    TdxComponentPrinter printer;
    std::vector<TdxGridSheetReportLink*> links;
    for (int i = 0; i < 3; ++i) {
        links.push_back(f.AddLink(printer));
        links.back()->ShareInstalledFaces(faces);
    }
    for (TdxGridSheetReportLink* link : links) {
        link->Report();
        EXPECT_EQ(link->FontPool().Get(link->PrintedCell(1, 1)->FontIndex).family(), QStringLiteral("Liberation Sans"));
        EXPECT_EQ(link->FontPool().Get(link->PrintedCell(2, 1)->FontIndex).family(), link->Font.family());
    }
    for (const QString& face : {QStringLiteral("Face the database lacks"), QStringLiteral("Liberation Sans")})
        EXPECT_EQ(asked.count(face), 1) << face.toStdString();
    EXPECT_EQ(asked.removeDuplicates(), 0) << asked.join(u',').toStdString();
}

TEST(PrintLinkGrid, SidesFollowLineStylesAndGridLines)
{
    TPrintFixture f;
    FillA1C3(f);
    f.Edge(2, 2, eLeft, lsDashed, 0x00FF00);
    f.Edge(2, 2, eTop, lsNone);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, ssovRowAndColumnHeadings);
    link->Report();
    const TdxReportCellSSString* b2 = link->PrintedCell(2, 2);
    EXPECT_TRUE(b2->HasSide(0));
    EXPECT_EQ(b2->SidePattern(0).ClassName(), QStringLiteral("TdxPSDashedEdgePattern"));
    EXPECT_EQ(b2->SideColors[0], QColor(0, 255, 0));
    // Without grid lines a side with no line is dropped.
    EXPECT_FALSE(b2->HasSide(1));
    EXPECT_FALSE(b2->HasSide(2));
    EXPECT_FALSE(link->PrintedCell(1, 1)->HasSide(0));

    link->SetOptionsView(ssovRowAndColumnHeadings | ssovGridLines);
    link->Report();
    EXPECT_TRUE(link->PrintedCell(1, 1)->HasSide(0));
    EXPECT_TRUE(link->PrintedCell(2, 2)->HasSide(2));
}

// The print shows a sheet's grid as its view does: a cell filled in the
// window's colour shows its grid lines as an unfilled one; a print area that
// starts past the sheet's first row and column has its outer left and top
// grid lines as it has its right and bottom ones; the headings print in the
// workbook's header face.
TEST(PrintLinkGrid, GridLinesAndHeadingsAsTheViewShowsThem)
{
    ASSERT_EQ(SystemColors().White, QColor(Qt::white));
    {
        SCOPED_TRACE("a cell filled in the window's colour");
        TPrintFixture f;
        FillA1C3(f);
        f.Fill(2, 2, fsSolid, 0xFFFFFF);
        f.Fill(3, 3, fsSolid, 0x00FFFF);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer, ssovGridLines);
        link->Report();
        const TdxReportCellSSString* b2 = link->PrintedCell(2, 2);
        EXPECT_TRUE(b2->Transparent);
        EXPECT_EQ(b2->Sides, dxSidesAll);
        EXPECT_TRUE(link->PrintedCell(3, 2)->HasSide(0));
        // A coloured fill covers the lines it shares with its neighbours.
        EXPECT_FALSE(link->PrintedCell(3, 3)->Transparent);
        EXPECT_FALSE(link->PrintedCell(3, 3)->HasSide(0));
        EXPECT_FALSE(link->PrintedCell(3, 3)->HasSide(1));
    }
    {
        SCOPED_TRACE("a print area from B2");
        TPrintFixture f;
        FillA1C3(f);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer, ssovGridLines);
        link->SetPrintArea(MakeRect(1, 1, 2, 2));
        link->Report();
        for (const auto& [col, row] : {std::pair{2, 2}, std::pair{3, 2}, std::pair{2, 3}, std::pair{3, 3}})
            EXPECT_EQ(link->PrintedCell(col, row)->Sides, dxSidesAll) << col << "," << row;
    }
    {
        SCOPED_TRACE("the headings' face");
        TPrintFixture f;
        FillA1C3(f);
        f.workbook.HeaderFont.setFamily(QStringLiteral("DejaVu Serif"));
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->Report();
        for (const auto& [col, row] : {std::pair{0, 1}, std::pair{1, 0}})
            EXPECT_EQ(link->FontPool().Get(link->PrintedCell(col, row)->FontIndex).family(), QStringLiteral("DejaVu Serif"));
    }
}

TEST(PrintLinkGrid, CellObjectsOfEveryPositionAreDistinct)
{
    // Column + row x (column count - 1) would give the last column of row 1
    // and the heading of row 2 one object.
    TPrintFixture f;
    FillA1C3(f);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    ASSERT_EQ(link->GetColCount(), 4);
    TssCellObject* lastOfRow1 = link->GetSSCellObject(3, 1);
    TssCellObject* headingOfRow2 = link->GetSSCellObject(0, 2);
    EXPECT_NE(lastOfRow1, headingOfRow2);
    EXPECT_EQ(lastOfRow1->Text, QStringLiteral("C1"));
    EXPECT_TRUE(headingOfRow2->Text.isEmpty());
    EXPECT_EQ(link->PrintedCell(0, 2)->Text, QStringLiteral("2"));
}

TEST(PrintLinkGrid, InitializeItemSeesEveryCell)
{
    TPrintFixture f;
    FillA1C3(f);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    int seen = 0;
    link->OnInitializeItem = [&](TCustomdxGridSheetReportLink&, int col, int row, TdxReportCellSSString& cell) {
        ++seen;
        if (col == 2 && row == 2)
            cell.Text = QStringLiteral("changed");
    };
    link->Report();
    EXPECT_EQ(seen, 16);
    EXPECT_EQ(link->PrintedCell(2, 2)->Text, QStringLiteral("changed"));
}

// ---------------------------------------------------------------------------

namespace {

// Three report cells in a row whose sides are set by hand.
struct TJoinGrid {
    TdxPSReportGrid grid;
    TdxPSGridCellsAdapter adapter{&grid};
    TJoinGrid()
    {
        grid.Reset(3, 3);
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r) {
                auto cell = std::make_unique<TdxReportCellSSString>();
                cell->Sides = 0;
                grid.SetCell(c, r, std::move(cell));
            }
    }
    TdxReportCellSSString* At(int c, int r) { return adapter.Cell(c, r); }
    void Side(int c, int r, int side, const TdxPSEdgePattern& pattern, QColor color = Qt::black)
    {
        At(c, r)->Sides |= uint8_t(1u << side);
        At(c, r)->SidePatterns[size_t(side)] = &pattern;
        At(c, r)->SideColors[size_t(side)] = color;
    }
};

const TdxPSEdgePattern& Double() { return TdxPSDoubleLineSolidEdgePattern::Instance(); }
const TdxPSEdgePattern& Thin() { return TdxPSSolidEdgePattern::Instance(); }

} // namespace

TEST(PrintedCellJoins, CornerFlagsFollowTheMeetingEdges)
{
    for (bool neighbourDouble : {true, false}) {
        SCOPED_TRACE(neighbourDouble ? "left neighbour's top double" : "left neighbour's top single");
        TJoinGrid g;
        g.Side(1, 1, 0, Double());
        g.Side(1, 1, 1, Double());
        g.Side(0, 1, 1, neighbourDouble ? Double() : Thin());
        TdxReportCellSSString* cell = g.At(1, 1);
        cell->CalcDoubleLineJoins(g.adapter, 1, 1);
        EXPECT_EQ(cell->CornerFlag(0, 0), neighbourDouble); // outer upper corner of the left side
        EXPECT_TRUE(cell->CornerFlag(0, 1));                // inner upper corner: own top is double
        EXPECT_FALSE(cell->CornerFlag(0, 2));
        EXPECT_FALSE(cell->CornerFlag(0, 3));
        // The top side's inner left corner meets the own double left side.
        EXPECT_TRUE(cell->CornerFlag(1, 3));
    }
}

TEST(PrintedCellJoins, CornerSizesOnlyWhereEdgesDiffer)
{
    {
        SCOPED_TRACE("four double edges of one colour");
        TJoinGrid g;
        g.Side(1, 1, 0, Double());
        g.Side(1, 1, 1, Double());
        g.Side(0, 1, 1, Double());
        g.Side(1, 0, 0, Double());
        g.At(1, 1)->CalcDoubleLineJoins(g.adapter, 1, 1);
        EXPECT_EQ(g.At(1, 1)->DoubleLineCornerSizes, 0u);
    }
    {
        SCOPED_TRACE("a medium top meets a double left");
        TJoinGrid g;
        g.Side(1, 1, 0, Double());
        g.Side(1, 1, 1, TdxPSMediumSolidEdgePattern::Instance());
        g.At(1, 1)->CalcDoubleLineJoins(g.adapter, 1, 1);
        // The single edge wins: the double left side steps back at its top end.
        EXPECT_GT(g.At(1, 1)->CornerSize(0, 0), 0);
        EXPECT_EQ(g.At(1, 1)->CornerSize(1, 0), 0);
    }
    {
        SCOPED_TRACE("two thin edges of different colours");
        TJoinGrid g;
        g.Side(1, 1, 0, Thin(), Qt::red);
        g.Side(1, 1, 1, TdxPSThickSolidEdgePattern::Instance(), Qt::blue);
        g.At(1, 1)->CalcDoubleLineJoins(g.adapter, 1, 1);
        // The heavier thick top wins; the left side steps back below it.
        EXPECT_GT(g.At(1, 1)->CornerSize(0, 0), 0);
        EXPECT_EQ(g.At(1, 1)->CornerSize(1, 0), 0);
    }
}

TEST(PrintedCellJoins, DoubleLineCutBackIsHalvedOnPdf)
{
    TJoinGrid g;
    g.Side(1, 1, 0, Double());
    g.Side(1, 1, 1, Double());
    TdxReportCellSSString* cell = g.At(1, 1);
    cell->CalcDoubleLineJoins(g.adapter, 1, 1);
    TdxPSCellPatternsBorderPainter painter(*cell);
    const QRectF rect(100, 100, 50, 20);
    const QPolygonF printer = painter.SidePolygon(0, rect, 1.0, false);
    const QPolygonF pdf = painter.SidePolygon(0, rect, 1.0, true);
    const QPolygonF plain = TdxPSCellPatternsBorderPainter(*g.At(1, 2)).SidePolygon(0, rect, 1.0, false);
    // The inner upper corner (flag 1) moves down: by 2 units on a printer, 1 on PDF.
    EXPECT_DOUBLE_EQ(printer[1].y() - pdf[1].y(), 1.0);
    EXPECT_DOUBLE_EQ(pdf[1].y() - printer[0].y(), 1.0);
    EXPECT_DOUBLE_EQ(printer[0].y(), plain[0].y());
}

// ---------------------------------------------------------------------------

namespace {

QImage Render(TdxGridSheetReportLink& link, int page = 0)
{
    QImage image(1200, 1600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    link.RenderPage(painter, QRectF(0, 0, 1200, 1600), 96, page, false);
    return image;
}

// The pixels of two images of one size whose greys differ by more than a shade.
int PixelsApart(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64;
    return n;
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++n;
    return n;
}

} // namespace

// A box in double lines: on every side the line's inner edge steps back from
// both corners where the perpendicular sides meet it, the outer edge runs on to
// the box's corner (on both canvases, by half as much on PDF). Printed, alone
// or among boxes like it, each corner is the mirror image of the others: the
// picture is the same flipped either way or turned a quarter (no crossing or
// notch at one corner only).
TEST(PrintedCellJoins, DoubleBoxesJoinAlikeOnEverySide)
{
    for (const bool pdfCanvas : {false, true}) {
        SCOPED_TRACE(pdfCanvas ? "on PDF" : "on a printer");
        TJoinGrid g;
        for (int side = 0; side < 4; ++side)
            g.Side(1, 1, side, Double());
        TdxReportCellSSString* cell = g.At(1, 1);
        cell->CalcDoubleLineJoins(g.adapter, 1, 1);
        const QRectF rect(100, 100, 60, 40);
        const double lw = 2, cut = lw * 2 * (pdfCanvas ? 0.5 : 1.0);
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            const QPolygonF polygon = TdxPSCellPatternsBorderPainter(*cell).SidePolygon(side, rect, lw, pdfCanvas);
            ASSERT_EQ(polygon.size(), 4);
            // The corners nearer the box's middle form the inner edge.
            const bool vertical = side == 0 || side == 2;
            auto depth = [&](const QPointF& p) {
                return vertical ? std::abs(p.x() - rect.center().x()) : std::abs(p.y() - rect.center().y());
            };
            std::vector<QPointF> corners(polygon.begin(), polygon.end());
            std::sort(corners.begin(), corners.end(),
                      [&](const QPointF& a, const QPointF& b) { return depth(a) < depth(b); });
            auto length = [&](const QPointF& a, const QPointF& b) {
                return vertical ? std::abs(a.y() - b.y()) : std::abs(a.x() - b.x());
            };
            const double inner = length(corners[0], corners[1]), outer = length(corners[2], corners[3]);
            EXPECT_DOUBLE_EQ(outer - inner, 2 * cut);
            EXPECT_DOUBLE_EQ(outer, (vertical ? rect.height() : rect.width()) + lw);
        }
    }
    for (const int boxes : {1, 3}) {
        SCOPED_TRACE(QStringLiteral("%1 box(es) printed").arg(boxes * boxes).toStdString());
        TJoinGrid g;
        const int first = boxes == 1 ? 1 : 0;
        for (int c = first; c < first + boxes; ++c)
            for (int r = first; r < first + boxes; ++r) {
                for (int side = 0; side < 4; ++side)
                    g.Side(c, r, side, Double());
                g.At(c, r)->Transparent = true;
            }
        const int cell = 60, margin = 20;
        QImage image(2 * margin + 3 * cell, 2 * margin + 3 * cell, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Smoothed, so that a mirror image differs by a shade at most where a
        // slanted edge crosses a pixel's middle.
        painter.setRenderHint(QPainter::Antialiasing);
        TdxPSRenderInfo info;
        info.Painter = &painter;
        info.LineThickness = 2;
        for (int c = first; c < first + boxes; ++c)
            for (int r = first; r < first + boxes; ++r) {
                g.At(c, r)->CalcDoubleLineJoins(g.adapter, c, r);
                g.At(c, r)->DrawBorders(info, QRectF(margin + c * cell, margin + r * cell, cell, cell));
            }
        painter.end();
        ASSERT_GT(DarkPixels(image, image.rect()), 0);
        EXPECT_EQ(PixelsApart(image, image.mirrored(true, false)), 0) << "left and right sides";
        EXPECT_EQ(PixelsApart(image, image.mirrored(false, true)), 0) << "top and bottom sides";
        EXPECT_EQ(PixelsApart(image, image.transformed(QTransform().rotate(90))), 0) << "a quarter turn";
    }
}

// A merged area the print area cuts is laid out over the whole area, the
// part outside the print area left out: its text stays where the area puts
// it (its start in column A, outside), not moved to the print area's edge.
TEST(PrintedCellContent, AMergedAreaThePrintAreaCutsIsLaidOutWhole)
{
    TPrintFixture f;
    f.Text(1, 1, QStringLiteral("a text from A1 that runs on into B1 and C1"));
    f.Text(3, 3, QStringLiteral("x"));
    f.Merge(1, 1, 3, 2);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, 0);
    // The text's rightmost dark column on the page.
    auto textRight = [&](const QImage& page) {
        for (int x = page.width() - 1; x >= 0; --x)
            if (DarkPixels(page, QRect(x, 0, 1, 300)) > 0)
                return x;
        return -1;
    };
    link->SetPrintArea(MakeRect(0, 0, 2, 2));
    const int whole = textRight(Render(*link));
    link->SetPrintArea(MakeRect(1, 0, 2, 2));
    const TdxPSReportGrid& grid = link->Report();
    ASSERT_EQ(grid.Overlays.size(), 1u);
    const TdxPSReportGrid::TOverlay& area = grid.Overlays[0];
    EXPECT_EQ(area.Left, 0);
    EXPECT_EQ(area.Right, 1);
    // Column A left of the print area, as wide as B; nothing cut elsewhere.
    EXPECT_DOUBLE_EQ(area.Beyond.left(), grid.ColWidths[0]);
    EXPECT_DOUBLE_EQ(area.Beyond.top() + area.Beyond.right() + area.Beyond.bottom(), 0);
    const int cut = textRight(Render(*link));
    ASSERT_GT(whole, 0);
    ASSERT_GT(cut, 0);
    // The page starts at column B: the text ends a column A's width further left.
    EXPECT_LT(cut, whole - int(grid.ColWidths[0] / 2));
}

TEST(PrintedCellContent, ControlsTextThroughWrapperAndFailingHost)
{
    TPrintFixture f;
    f.Control(1, 1, {TssEditorKind::RadioGroup, {QStringLiteral("Yes"), QStringLiteral("No")}, 1, 2});
    f.Control(2, 1, {TssEditorKind::CheckBox, {QStringLiteral("Agreed")}, -1, 1, true});
    f.Control(3, 1, {TssEditorKind::RadioGroup, {QStringLiteral("A")}, 0, 1, false, true});
    f.Text(3, 1, QStringLiteral("kept"));
    f.Text(1, 2, QStringLiteral("rotated"));
    f.Font(1, 2, QStringLiteral("Liberation Sans"), 10, 0, 90);
    f.Text(2, 2, QStringLiteral("indented"));
    f.Style(2, 2)->SetIndent(3);
    f.Text(3, 2, QStringLiteral("plain"));
    f.sheet->RowHeader().SetSize(1, 80);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, 0);
    const QImage image = Render(*link);
    // The option group prints its buttons although the cell has no text.
    EXPECT_TRUE(link->PrintedCell(1, 1)->Text.isEmpty());
    EXPECT_EQ(link->PrintedCell(1, 1)->PrintedKind, 5);
    EXPECT_EQ(link->PrintedCell(2, 1)->PrintedKind, 7);
    // The failing host leaves the cell's text and a message.
    EXPECT_EQ(link->PrintedCell(3, 1)->PrintedKind, 0);
    ASSERT_EQ(link->Errors().size(), 1);
    EXPECT_TRUE(link->Errors()[0].contains(QStringLiteral("the answers are not loaded")));
    EXPECT_TRUE(link->PrintedCell(1, 2)->DrawsThroughWrapper());
    EXPECT_TRUE(link->PrintedCell(2, 2)->DrawsThroughWrapper());
    EXPECT_FALSE(link->PrintedCell(3, 2)->DrawsThroughWrapper());
    const TdxPSReportGrid& grid = link->Report();
    const int w = int(grid.ColWidths[0]);
    const int rowTop = int(grid.RowHeights[0]);
    const int h = int(grid.RowHeights[1]);
    // The rotated text stands upright: ink in the cell's upper half, narrow.
    EXPECT_GT(DarkPixels(image, QRect(0, rowTop + 2, w, h / 2)), 10);
    // The indented text starts right of three average characters.
    EXPECT_EQ(DarkPixels(image, QRect(w + 2, rowTop + 2, 12, h - 4)), 0);
    EXPECT_GT(DarkPixels(image, QRect(w + 14, rowTop + 2, w - 16, h - 4)), 10);
}

// A text drawn through the wrapper (here an indented one) leaves the page's
// painter as it found it: the texts printed after it lie on their cells'
// fills, a data bar's among them, with no box of white behind them.
TEST(PrintedCellContent, TextsAfterAWrappedOneLieOnTheirFills)
{
    TPrintFixture f;
    f.Text(1, 1, QStringLiteral("indented"));
    f.Style(1, 1)->SetIndent(2);
    for (int r = 2; r <= 4; ++r) {
        f.Number(1, r, r * 10);
        f.Fill(1, r, fsSolid, 0x00C0FF);
        f.Number(2, r, r * 10);
    }
    f.DataBar(ssRect(2, 2, 2, 4), 40);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, 0);
    const QImage image = Render(*link);
    ASSERT_TRUE(link->PrintedCell(1, 1)->DrawsThroughWrapper());
    const TdxPSReportGrid& grid = link->Report();
    for (const auto& [col, row] : {std::pair(0, 1), std::pair(0, 3), std::pair(1, 3)}) { // the grid from A1
        SCOPED_TRACE(testing::Message() << "column " << col << ", row " << row);
        const QRect cell = QRectF(grid.ColLeft(col), grid.RowTop(row), grid.ColWidths[size_t(col)], grid.RowHeights[size_t(row)])
                               .toRect()
                               .adjusted(3, 3, -3, -3);
        int white = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                white += image.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
        EXPECT_GT(DarkPixels(image, cell), 5) << "the text is printed";
        if (col == 0)
            EXPECT_EQ(white, 0);
        else // the bar of the highest value fills the cell but for its margins
            EXPECT_LT(white, cell.height() * 8);
    }
}

TEST(PrintedCellContent, DataBarsAndIconsOfConditionalFormats)
{
    TPrintFixture f;
    for (int r = 1; r <= 3; ++r) {
        f.Number(1, r, r * 10);
        f.Number(2, r, r * 10);
    }
    f.DataBar(ssRect(1, 1, 1, 3), 30);
    f.Arrows(ssRect(2, 1, 2, 3));
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer, 0);
    const QImage image = Render(*link);
    const TdxPSReportGrid& grid = link->Report();
    const TdxReportCellSSString* full = link->PrintedCell(1, 3);
    ASSERT_TRUE(full->DisplayInfo.HasDataBar);
    // The full bar paints the bar colour over most of the cell's width.
    const int y = int(grid.RowTop(2) + grid.RowHeights[2] / 2);
    int barPixels = 0;
    for (int x = 0; x < int(grid.ColWidths[0]); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.blue() > c.red() + 40)
            ++barPixels;
    }
    EXPECT_GT(barPixels, int(grid.ColWidths[0] / 2));
    const TdxReportCellSSString* arrow = link->PrintedCell(2, 3);
    ASSERT_TRUE(arrow->DisplayInfo.HasIcon);
    // The text makes room for the icon.
    const QRectF cell(grid.ColLeft(1), grid.RowTop(2), grid.ColWidths[1], grid.RowHeights[2]);
    EXPECT_GT(arrow->TextRect(cell).left(), cell.left() + arrow->TextMargin + 8);
    EXPECT_GT(DarkPixels(image, cell.toRect().adjusted(1, 1, -int(cell.width()) + 20, -1)), 5);
}

TEST(PrintLinkBadInput, NothingWholeColumnsLongTextsAndKeptFiles)
{
    {
        SCOPED_TRACE("nothing to print");
        TPrintFixture f;
        TdxComponentPrinter printer;
        f.AddLink(printer);
        try {
            printer.PageCount();
            ADD_FAILURE() << "no error";
        } catch (const ENothingToPrint& e) {
            EXPECT_EQ(e.Message(), NothingToPrintText());
        }
    }
    {
        SCOPED_TRACE("whole-column print area");
        TPrintFixture f;
        f.Text(1, 1, QStringLiteral("x"));
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->SetPrintArea(MakeRect(0, 0, 9, 1048574));
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        Languages()->SetLanguage(lgEnglish);
        try {
            printer.PageCount();
            ADD_FAILURE() << "no error";
        } catch (const EReportTooLarge& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Sheet1"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("11 columns by 1048576 rows (headings included), 11534336 "
                                                            "cells, more than the 10000000")))
                << e.what();
        }
        // The refusal speaks the session's language.
        Languages()->SetLanguage(lgFrench);
        link->Invalidate();
        try {
            printer.PageCount();
            ADD_FAILURE() << "no error";
        } catch (const EReportTooLarge& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La feuille \"Sheet1\" ne peut pas être imprimée : elle "
                                                              "imprimerait 11 colonnes sur 1048576 lignes (en-têtes "
                                                              "compris), soit 11534336 cellules")))
                << e.Message().toStdString();
        }
        Languages()->SetLanguage(lgEnglish);
    }
    {
        // Just under the bound without the headings, past it with them: the
        // figures said are those compared, never fewer than the bound.
        SCOPED_TRACE("print area at the bound");
        TPrintFixture f;
        f.Text(1, 1, QStringLiteral("x"));
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->SetPrintArea(MakeRect(0, 0, 99, 99998));
        Languages()->SetLanguage(lgEnglish);
        try {
            printer.PageCount();
            ADD_FAILURE() << "no error";
        } catch (const EReportTooLarge& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("it would print 101 columns by 100000 rows (headings "
                                                            "included), 10100000 cells, more than the 10000000 a report "
                                                            "can hold")))
                << e.Message().toStdString();
        }
    }
    {
        SCOPED_TRACE("texts of 32,767 characters");
        TPrintFixture f;
        f.Text(1, 1, QString(32767, QLatin1Char('W')));
        f.Text(1, 2, QString(32767, QLatin1Char('i')));
        f.Style(1, 2)->SetWrapText(true);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        EXPECT_GT(printer.PageCount(), 1);
        EXPECT_LE(link->ExtraColumns(), ssMaxCol);
        EXPECT_FALSE(printer.RenderPDF().isEmpty());
    }
}

// A report grid past what it may hold is refused in the session's language.
TEST(PrintLinkGrid, AGridPastItsBoundIsRefusedInTheSessionsLanguage)
{
    const std::shared_ptr<TLanguageManager> before = Languages();
    SetLanguages(std::make_shared<TLanguageManager>());
    for (const auto& [language, expected] :
         {std::pair{lgFrench, "Le document demanderait 10000 x 10000 cellules, plus que les 10000000 qu'il peut contenir."},
          std::pair{lgEnglish, "The report would need 10000 x 10000 cells, more than the 10000000 it can hold."}}) {
        Languages()->SetLanguage(language);
        TdxPSReportGrid grid;
        try {
            grid.Reset(10000, 10000);
            ADD_FAILURE() << "accepted";
        } catch (const EReportTooLarge& e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(expected));
        }
    }
    SetLanguages(before);
}
