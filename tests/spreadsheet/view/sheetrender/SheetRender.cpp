/*
 * Paints a workbook's active sheet off screen: a host that merely reports a client rectangle feeds
 * the layout, and the sheet painter draws that layout onto an image of the same size.
 */
#include "SheetRender.h"

#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QPainter>

namespace {

class TImageHost : public IssSheetViewHost {
public:
    explicit TImageHost(QSize size) : m_size(size) {}
    TRect GetClientRect() const override { return TRect{0, 0, m_size.width(), m_size.height()}; }
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect&) override {}
    void Invalidate() override {}

private:
    QSize m_size;
};

} // namespace

QImage RenderSheetFixture(TSheetFixture& fixture)
{
    return RenderWorkbookSheet(*fixture.Workbook, fixture.ViewSize, fixture.LeftCol, fixture.TopRow);
}

QImage RenderWorkbookSheet(TssWorkbook& workbook, QSize size, int leftCol, int topRow)
{
    TImageHost host(size);
    TssSheetViewInfo info(workbook, host);
    info.Recalculate();
    info.SetTopLeftCell(leftCol, topRow);
    // The new top-left cell changes which cells are in view, so their places are worked out again
    // before painting.
    info.Recalculate();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TssCanvasWrapper canvas;
    canvas.Attach(&p);
    TssSheetPainter painter(workbook);
    painter.Paint(canvas, info.Data());
    // Lets go of the painter while it still exists.
    canvas.Detach();
    return image;
}
