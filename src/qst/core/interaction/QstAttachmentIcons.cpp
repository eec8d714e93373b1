// The attachment cells' icons, apart from the rest of the attachment code so
// that the start-up that makes them pulls in nothing of the document.

#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstComponents.h"

#include "common/base/ServiceSlot.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

std::array<QImage, 3>& Bitmaps()
{
    static std::array<QImage, 3> bitmaps;
    return bitmaps;
}

// `image` (32 bits a pixel, with alpha) with the pixels of colour `rgb` made transparent.
QImage WithTransparent(QImage image, QRgb rgb)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (rgb & 0xFFFFFF))
                line[x] = 0;
    }
    return image;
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
    return WithTransparent(image.convertToFormat(QImage::Format_ARGB32), qRgb(255, 0, 255));
}

// A page with its corner folded, for types the theme has no icon for.
QImage PlainPage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double unit = side / 16.0;
    const auto at = [unit](double v) { return int(std::lround(v * unit)); };
    const QPolygon page({QPoint(at(3), at(1)), QPoint(at(10), at(1)), QPoint(at(13), at(4)), QPoint(at(13), at(15)),
                         QPoint(at(3), at(15))});
    p.setPen(QColor(110, 110, 120));
    p.setBrush(QColor(236, 236, 240));
    p.drawPolygon(page);
    p.drawPolyline(QPolygon({QPoint(at(10), at(1)), QPoint(at(10), at(4)), QPoint(at(13), at(4))}));
    return image;
}

// The icon drawn on white, and its white then made transparent.
QImage WhiteMadeTransparent(const QImage& icon, int side)
{
    QImage out(side, side, QImage::Format_ARGB32);
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawImage(QPoint((side - icon.width()) / 2, (side - icon.height()) / 2), icon);
    }
    return WithTransparent(std::move(out), qRgb(255, 255, 255));
}

// Pixmaps, and so the theme's icons, are made only on a GUI's own thread.
bool ThemeReachable()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication*>(application) && QThread::currentThread() == application->thread();
}

// The theme's icon for the type, or for its family; null without one.
QImage ThemedIcon(const QMimeType& type, int side)
{
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull())
        return {};
    QImage image = icon.pixmap(QSize(side, side), 1.0).toImage();
    if (image.isNull())
        return {};
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

constinit TServiceSlot<TQstAttachmentFileIcons> gFileIcons;

} // namespace

QImage AttachmentFileIcon(const QString& fileName, int side)
{
    side = std::clamp(side, 1, 256);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const bool themed = ThemeReachable();
    const QString key = (themed ? QIcon::themeName() : QStringLiteral("-")) + u'|' + type.name() + u'|'
                        + QString::number(side);
    const auto make = [&type, themed, side] {
        QImage icon = themed ? ThemedIcon(type, side) : QImage();
        if (icon.isNull())
            icon = PlainPage(side);
        return WhiteMadeTransparent(icon, side);
    };
    const std::shared_ptr<TQstAttachmentFileIcons> icons = gFileIcons.Get();
    return icons ? icons->Icon(key, make) : make();
}

QImage TQstAttachmentFileIcons::Icon(const QString& key, const std::function<QImage()>& make)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (const auto found = m_made.constFind(key); found != m_made.cend())
        return *found;
    // A few types and zooms at a time: a bound, not a policy.
    if (m_made.size() >= 256)
        m_made.clear();
    return m_made.insert(key, make()).value();
}

void SetAttachmentFileIcons(std::shared_ptr<TQstAttachmentFileIcons> icons) { gFileIcons.Set(std::move(icons)); }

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

