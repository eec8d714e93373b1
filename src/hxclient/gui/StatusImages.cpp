/*
 * Draws the small picker images in code and keeps them in one process-wide list.
 * CreateStatusImageList fills the list and records where the magnifier went; FreeStatusImageList
 * resets both, after which the images can be built again. The accessors only read this shared
 * state and never build anything.
 */
#include "hxclient/gui/StatusImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kSize = 16;

QList<QImage>& Images()
{
    static QList<QImage> images;
    return images;
}

int& MagnifierIndex()
{
    static int index = -1;
    return index;
}

QImage NewImage()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A grid of three columns and three rows under a coloured heading.
void DrawGrid(QPainter& p, const QColor& heading)
{
    const QRect frame(1, 2, 13, 11);
    p.fillRect(frame, Qt::white);
    p.fillRect(QRect(frame.left(), frame.top(), frame.width(), 3), heading);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawRect(frame);
    // The frame spans x 1 to 13 and y 2 to 12, so the lines fall at x 5 and 9, and below at y 7
    // and 10: two each way, giving three columns and three rows.
    for (int x = frame.left() + 4; x < frame.right(); x += 4)
        p.drawLine(x, frame.top() + 3, x, frame.bottom());
    for (int y = frame.top() + 5; y < frame.bottom(); y += 3)
        p.drawLine(frame.left(), y, frame.right(), y);
}

QImage TableImage()
{
    QImage image = NewImage();
    QPainter p(&image);
    DrawGrid(p, QColor(0x1F, 0x5F, 0xBF));
    return image;
}

// A table seen through a lens: the grid with a green heading and a dashed frame.
QImage ViewImage()
{
    QImage image = NewImage();
    QPainter p(&image);
    DrawGrid(p, QColor(0x2E, 0x8B, 0x57));
    p.setPen(QPen(QColor(0x2E, 0x8B, 0x57), 1, Qt::DashLine));
    p.drawRect(QRect(0, 1, 15, 13));
    return image;
}

QImage MagnifierImage()
{
    QImage image = NewImage();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x50, 0x30, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn first so that the lens, painted next, covers its upper end.
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    p.setBrush(QColor(0xCF, 0xE8, 0xFF));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    return image;
}

} // namespace

void CreateStatusImageList()
{
    if (!Images().isEmpty())
        return;
    Images() << NewImage() << TableImage() << ViewImage();
    // Taken before the magnifier is appended: three images are in the list, so its index is 3.
    MagnifierIndex() = static_cast<int>(Images().size());
    Images() << MagnifierImage();
}

void FreeStatusImageList()
{
    Images().clear();
    MagnifierIndex() = -1;
}

const QList<QImage>& GStatusImages()
{
    return Images();
}

int GStatusImageIndex()
{
    return MagnifierIndex();
}
