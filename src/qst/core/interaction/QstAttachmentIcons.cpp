// The attachment cells' icons, apart from the rest of the attachment code so
// that the start-up that makes them pulls in nothing of the document.

#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"

#include <QPainter>

#include <array>

namespace {

std::array<QImage, 3>& Bitmaps()
{
    static std::array<QImage, 3> bitmaps;
    return bitmaps;
}

// Magenta stands for the transparent pixels, as the icons were once drawn.
QImage DrawIcon(int icon)
{
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        if (icon == qaiDiskette) {
            p.fillRect(2, 2, 14, 14, QColor(40, 60, 120));
            p.fillRect(5, 2, 8, 5, QColor(230, 230, 230));
            p.fillRect(10, 3, 2, 3, QColor(40, 60, 120));
            p.fillRect(4, 10, 10, 6, QColor(250, 250, 250));
            p.setPen(QColor(20, 30, 60));
            p.drawRect(2, 2, 13, 13);
        } else {
            // A paper clip on the left, an arrow on the right.
            p.setPen(QPen(QColor(70, 70, 80), 1));
            p.drawLine(4, 4, 4, 14);
            p.drawLine(8, 2, 8, 12);
            p.drawLine(6, 6, 6, 12);
            p.drawArc(4, 1, 4, 4, 0, 180 * 16);
            p.drawArc(4, 12, 4, 4, 180 * 16, 180 * 16);
            p.drawArc(6, 10, 2, 4, 180 * 16, 180 * 16);
            const QColor arrow(0, 128, 0);
            p.setPen(arrow);
            p.drawLine(13, 3, 13, 14);
            const int tip = icon == qaiClipDown ? 15 : 2;
            const int step = icon == qaiClipDown ? -1 : 1;
            for (int i = 0; i < 4; ++i)
                p.drawLine(13 - i, tip + step * i, 13 + i, tip + step * i);
        }
    }
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                line[x] = 0;
    }
    return out;
}

} // namespace

void LoadAttachmentBitmaps()
{
    Bitmaps() = {DrawIcon(qaiClipDown), DrawIcon(qaiClipUp), DrawIcon(qaiDiskette)};
}

void FreeAttachmentBitmaps() { Bitmaps() = {}; }

const QImage* AttachmentBitmap(int icon)
{
    if (icon < qaiClipDown || icon > qaiDiskette)
        return nullptr;
    const QImage& image = Bitmaps().at(size_t(icon - qaiClipDown));
    return image.isNull() ? nullptr : &image;
}

int AttachmentMainIcon(const TQstComponentAttachment& component, bool answerMode)
{
    if (component.ReadOnly)
        return answerMode ? qaiDiskette : qaiClipDown;
    return qaiClipUp;
}

int AttachmentSaveIcon(const TQstComponentAttachment& component)
{
    return component.ReadOnly ? qaiNone : qaiDiskette;
}

