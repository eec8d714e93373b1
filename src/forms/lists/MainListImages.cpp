#include "forms/lists/MainListImages.h"

#include <QPainter>

namespace {

constexpr int kSize = 16;
constexpr int kCount = 30;

// A coloured sheet with a one-letter mark, enough to tell the kinds apart.
QImage Sheet(QColor fill, QChar mark)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(1.5, 1.5, kSize - 3, kSize - 3), 3, 3);
    if (!mark.isNull()) {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString(mark));
    }
    return image;
}

QList<QImage> Build()
{
    QList<QImage> images;
    for (int i = 0; i < kCount; ++i) {
        // The ones without a meaning of their own: a grey sheet.
        images << (i == 0 ? QImage() : Sheet(QColor(150, 150, 150), QChar()));
    }
    images[0] = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    images[0].fill(Qt::transparent);
    images[1] = Sheet(QColor(40, 160, 60), u'C');   // connected
    images[2] = Sheet(QColor(190, 40, 40), u'D');   // not connected
    images[3] = Sheet(QColor(30, 130, 60), u'R');   // report
    images[4] = Sheet(QColor(40, 90, 190), u'Q');   // questionnaire
    images[10] = Sheet(QColor(120, 60, 170), u'I'); // integration
    images[12] = Sheet(QColor(210, 30, 30), u'!');  // error
    images[17] = Sheet(QColor(90, 90, 90), u'X');   // closing
    images[19] = Sheet(QColor(230, 140, 20), u'F'); // follow-up
    images[23] = Sheet(QColor(200, 170, 30), u'S'); // secured link
    images[24] = Sheet(QColor(240, 190, 0), u'W');  // warning
    images[28] = Sheet(QColor(20, 140, 150), u'$'); // SQL
    images[29] = Sheet(QColor(170, 40, 120), u'Q'); // refused answers
    return images;
}

} // namespace

const QList<QImage>& MainListImages()
{
    static const QList<QImage> images = Build();
    return images;
}

QImage MainListSheet(const QColor& fill, QChar mark)
{
    return Sheet(fill, mark);
}
