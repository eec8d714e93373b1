/*
 * Draws small icons with QPainter on transparent 16 by 16 images, so no picture files are needed.
 * Helpers in the unnamed namespace each paint one shape, and the public functions arrange the
 * results. The two lists are built on the first call and then shared by reference, while
 * GroupImage paints a new image at each call.
 */
#include "forms/campaigndialogs/users/UserImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QImage Blank()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A head and shoulders; a padlock in front when `locked`.
QImage Person(const QColor& colour, bool locked)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    // The .5 coordinates put the one-pixel outline's straight edges on whole pixels; whole
    // coordinates would blur them over two under antialiasing.
    p.drawEllipse(QRectF(4.5, 1.5, 6, 6));
    p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
    if (locked) {
        p.setPen(QColor(0x60, 0x40, 0x00));
        p.setBrush(QColor(0xf0, 0xc0, 0x30));
        p.drawRect(QRectF(8.5, 9.5, 7, 6));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse. Its
        // centre, 6.5 + 3 = 9.5, is the top edge of the padlock's body, where the shackle ends.
        p.drawArc(QRectF(9.5, 6.5, 5, 6), 0, 180 * 16);
    }
    return image;
}

QImage Clock()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x30, 0x50, 0x80));
    p.setBrush(QColor(0xe8, 0xf0, 0xff));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return image;
}

QImage Sheet(const QColor& colour, bool grid)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(colour.darker(170));
    p.setBrush(colour);
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(colour.darker(220));
    for (int y = 5; y <= 11; y += 3)
        p.drawLine(4, y, 12, y);
    if (grid)
        p.drawLine(8, 3, 8, 13);
    return image;
}

QImage Columns()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(0x50, 0x80, 0xc0));
    p.drawRect(QRectF(4.5, 2.5, 3, 11));
    p.drawRect(QRectF(10.5, 2.5, 2, 11));
    return image;
}

} // namespace

const QList<QImage>& AdministrationImages()
{
    static const QList<QImage> images = [] {
        // Null images fill the unused places so that the indexes stay fixed.
        QList<QImage> list(12, QImage());
        list[3] = Clock();
        list[5] = Person(QColor(0x70, 0x98, 0xd0), false);
        list[11] = Person(QColor(0xa0, 0xa0, 0xa0), true);
        return list;
    }();
    return images;
}

QImage GroupImage()
{
    QImage image = Blank();
    QPainter p(&image);
    // The second person overlaps the first. Shoulders from 2.5 to 13.5 move to -0.5 and 16.5 at
    // the outer sides, so those outlines are cut off.
    p.drawImage(QPoint(-3, 0), Person(QColor(0x90, 0xb8, 0x70), false));
    p.drawImage(QPoint(3, 0), Person(QColor(0x70, 0x98, 0xd0), false));
    return image;
}

const QList<QImage>& ModelFilterImages()
{
    static const QList<QImage> images = [] {
        return QList<QImage>{Sheet(QColor(0xf4, 0xe0, 0xb0), false), Sheet(QColor(0xc8, 0xe6, 0xc0), true), Columns()};
    }();
    return images;
}
