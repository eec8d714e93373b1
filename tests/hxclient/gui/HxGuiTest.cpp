/*
 * Checks the buffered painting of TBufferedControl through a small two-colour subclass, and the
 * lifetime of the shared status image list from before its creation until it is freed. The control
 * is rendered with grab, so no window has to appear.
 */
#include "hxclient/gui/BufferedControl.h"
#include "hxclient/gui/StatusImages.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

class TStripes : public TBufferedControl {
public:
    using TBufferedControl::TBufferedControl;
    int Paints = 0;
    QSize LastCanvas;

protected:
    void PaintBuffer(QPainter& canvas) override
    {
        ++Paints;
        LastCanvas = QSize(canvas.device()->width(), canvas.device()->height());
        canvas.fillRect(QRect(0, 0, width() / 2, height()), Qt::red);
        // The right part takes the remainder, so an odd width leaves no unpainted column: width 5
        // gives 2 red and 3 blue.
        canvas.fillRect(QRect(width() / 2, 0, width() - width() / 2, height()), Qt::blue);
    }
};

TEST(BufferedControl, PaintsThroughABufferOfTheClientSize)
{
    QWidget parent;
    auto* control = new TStripes(&parent);
    control->resize(40, 20);
    const QImage shot = control->grab().toImage();
    EXPECT_GE(control->Paints, 1);
    EXPECT_EQ(control->LastCanvas, QSize(40, 20));
    EXPECT_EQ(shot.pixelColor(5, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(35, 10), QColor(Qt::blue));

    // A second size shows that the buffer follows the control instead of keeping its first
    // dimensions.
    control->resize(60, 30);
    (void)control->grab();
    EXPECT_EQ(control->LastCanvas, QSize(60, 30));
    ASSERT_NE(control->Buffer(), nullptr);
    // The buffer is measured in physical pixels; at a ratio of 2 it would be 120x60, which divides
    // back to 60x30.
    EXPECT_EQ(control->Buffer()->size() / control->Buffer()->devicePixelRatio(), QSize(60, 30));
}

TEST(StatusImages, FourImagesTheLastBeingTheMagnifier)
{
    EXPECT_EQ(GStatusImageIndex(), -1);
    CreateStatusImageList();
    // The repeated call must leave four images, not append another four.
    CreateStatusImageList();
    ASSERT_EQ(GStatusImages().size(), 4);
    EXPECT_EQ(GStatusImageIndex(), 3);
    for (const QImage& image : GStatusImages())
        EXPECT_EQ(image.size(), QSize(16, 16));
    // Image 0 is blank; the others draw something.
    const QImage& blank = GStatusImages()[0];
    const QImage& table = GStatusImages()[1];
    EXPECT_EQ(blank.pixelColor(8, 8).alpha(), 0);
    EXPECT_GT(table.pixelColor(8, 8).alpha(), 0);
    FreeStatusImageList();
    EXPECT_TRUE(GStatusImages().isEmpty());
}

} // namespace
