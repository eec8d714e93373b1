// Pixels of the sheet painter: what lies over what, and that a paint depends
// only on its snapshot.

#include "ViewFixture.h"

#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"

#include <QImage>
#include <QPainter>

namespace {

class PainterFixture : public ViewFixture {
protected:
    QImage Render()
    {
        info->Recalculate();
        QImage image(host.Client.Right, host.Client.Bottom, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        TssCanvasWrapper canvas;
        canvas.Attach(&p);
        TssSheetPainter painter(workbook);
        painter.Paint(canvas, info->Data());
        canvas.Detach();
        return image;
    }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(PainterFixture, OneSnapshotPaintsTheSameTwice)
{
    Text(1, 1, QStringLiteral("Hello"));
    Number(2, 2, 42);
    sheet->Selection().Add(TRect{1, 1, 3, 4});
    info->Recalculate();
    ASSERT_TRUE(info->Data().SelectionFrameVisible);
    EXPECT_EQ(Render(), Render());
}

TEST_F(PainterFixture, GridLinesShowFromZoomForty)
{
    for (int zoom : {39, 40}) {
        SCOPED_TRACE(zoom);
        sheet->SetZoom(zoom);
        const QImage image = Render();
        const TssInfoBrick& b = Cell(2, 2);
        const QRgb line = At(image, (b.CellRect.Left + b.CellRect.Right) / 2, b.CellRect.Top);
        EXPECT_EQ(line != 0xFFFFFF, zoom >= 40);
    }
}

TEST_F(PainterFixture, MergedAreaIsFilledAcrossItsInnerLines)
{
    Merge(1, 1, 2, 2);
    Style(1, 1)->GetBrush()->SetBrush(fsSolid, 0x00FFFF, ssAutoColor); // yellow (blue-green-red bytes)
    TssComment comment;
    comment.Content = "note";
    TssCell(sheet, 2, 2).SetComment(workbook.CommentTable().Intern(comment));
    const QImage image = Render();
    ASSERT_EQ(info->Data().Unions.size(), 1u);
    const TRect a = info->Data().Unions.front().AreaRect;
    const int innerX = Cell(2, 1).CellRect.Left;
    const int innerY = Cell(1, 2).CellRect.Top;
    EXPECT_EQ(At(image, innerX, (a.Top + innerY) / 2), 0xFFFF00u);
    EXPECT_EQ(At(image, (a.Left + innerX) / 2, innerY), 0xFFFF00u);
    EXPECT_EQ(At(image, a.Right - 2, a.Top + 2), 0xFF0000u); // the comment mark stays on top
}

TEST_F(PainterFixture, FrozenLinesAreBlack)
{
    sheet->SetFlapCol(1);
    sheet->SetFlapRow(2);
    const QImage image = Render();
    const TssViewInfoData& d = info->Data();
    EXPECT_EQ(At(image, d.SplitX, 300), 0x000000u);
    EXPECT_EQ(At(image, 400, d.SplitY), 0x000000u);
}

TEST_F(PainterFixture, HeavyBordersComeAfterTexts)
{
    // A centred text too wide for its cell, between two texts, is clipped to
    // the cell and covers the pixels of its medium left border: the border is
    // drawn after it, also in the last row shown, whose thin lines come
    // before its texts.
    host.Client = TRect{0, 0, 400, sheet->GetColHeaderHeight() + 2 * TssSheet::DefaultRowHeight};
    Text(0, 1, QStringLiteral("a"));
    Text(1, 1, QString(30, QChar(0x2588)));
    Text(2, 1, QStringLiteral("c"));
    auto style = Style(1, 1);
    style->SetHorzAlign(haCenter);
    style->SetEdge(eLeft, lsMedium, 0x0000FF);
    const QImage image = Render();
    const TssInfoBrick& b = Cell(1, 1);
    ASSERT_EQ(b.TextRect.Left, b.CellRect.Left); // nothing spilled
    ASSERT_EQ(info->Data().UsedRows - 1, 2);       // row 2 is the last one shown
    for (int y = b.CellRect.Top + 6; y < b.CellRect.Bottom - 6; ++y)
        EXPECT_EQ(At(image, b.CellRect.Left + 1, y), 0xFF0000u) << y;
}

TEST_F(PainterFixture, TheHostPaintsImageCells)
{
    Kind(2, 1, TssEditorKind::Attachment);
    const QImage image = Render();
    ASSERT_EQ(hooks.Images.Drawn.size(), 1u);
    EXPECT_EQ(hooks.Images.Drawn[0], (TPoint{3, 2}));
    const TRect r = Cell(2, 1).Images.at(0);
    EXPECT_EQ(At(image, r.Left + 4, r.Top + 4), QColor(Qt::green).rgb() & 0xFFFFFF);
}

TEST_F(PainterFixture, BackgroundPictureShowsThroughUnfilledCells)
{
    hooks.BackgroundPicture = QImage(host.Client.Right, host.Client.Bottom, QImage::Format_RGB32);
    hooks.BackgroundPicture.fill(QColor(250, 220, 40));
    hooks.BackgroundSource = TRect{0, 0, host.Client.Right, host.Client.Bottom};
    Style(2, 2)->GetBrush()->SetBrush(fsSolid, 0xFF0000, ssAutoColor); // blue
    info->Recalculate();
    const TRect plain = Cell(4, 4).FillRect;
    const TRect filled = Cell(2, 2).FillRect;
    const QRgb yellow = QColor(250, 220, 40).rgb() & 0xFFFFFF;

    EXPECT_NE(At(Render(), plain.Left + 5, plain.Top + 5), yellow); // no background flag: the picture is not asked
    sheet->Transparent = true;
    const QImage image = Render();
    EXPECT_EQ(At(image, plain.Left + 5, plain.Top + 5), yellow);
    EXPECT_EQ(At(image, filled.Left + 5, filled.Top + 5), 0x0000FFu);
    hooks.BackgroundPicture = QImage(); // the flag without a picture keeps the sheet's own fill
    EXPECT_EQ(At(Render(), plain.Left + 5, plain.Top + 5), 0xFFFFFFu);
}

} // namespace
