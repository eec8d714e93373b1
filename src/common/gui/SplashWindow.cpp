#include "common/gui/SplashWindow.h"

#include "common/settings/OmbModule.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace {

class TShowingFlag {
public:
    explicit TShowingFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TShowingFlag() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

TSplashWindow::TSplashWindow(TOmbModule* module, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_module(module)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

namespace {

// Round(x * a / 255) for a byte in each 16-bit lane of the word: exact for all
// byte pairs (MulDiv's halves never occur, 255 being odd). Qt's own
// premultiply is off by one for a few pairs, so it would change the picture.
inline quint32 ScaleLanes(quint32 lanes, quint32 alpha)
{
    quint32 t = lanes * alpha + 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

} // namespace

QImage TSplashWindow::Premultiplied(const QImage& image)
{
    // Two channels per multiplication instead of a division per channel, and
    // no library call per pixel: the MulDiv loop cost more than the rest of
    // the splash.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const int width = out.width();
    const int height = out.height();
    const qsizetype stride = out.bytesPerLine();
    uchar* const bits = out.bits();
    for (int y = 0; y < height; ++y) {
        QRgb* const line = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = line[x];
            const quint32 alpha = pixel >> 24;
            // Most of a logo is opaque or clear: kept as is, or all zero.
            if (alpha == 255)
                continue;
            if (alpha == 0) {
                line[x] = 0;
                continue;
            }
            line[x] = (alpha << 24) | ScaleLanes(pixel & 0x00FF00FFu, alpha) | (ScaleLanes((pixel >> 8) & 0xFFu, alpha) << 8);
        }
    }
    // The bytes now hold premultiplied colour; say so, so they draw unchanged.
    return out.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied) ? out : QImage();
}

void TSplashWindow::BuildBitmap(const QImage& logo)
{
    m_bitmap = QImage(logo.size(), QImage::Format_ARGB32);
    m_bitmap.fill(m_layered ? QColor(Qt::transparent) : QColor(255, 0, 255));
    QPainter painter(&m_bitmap);
    painter.drawImage(0, 0, logo);
    painter.end();
    if (m_layered)
        m_bitmap = Premultiplied(m_bitmap);
}

void TSplashWindow::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

void TSplashWindow::ShowSplash()
{
    TShowingFlag flag(m_showing);
    QImage logo;
    if (m_module)
        m_module->LoadLogo(logo);
    m_layered = logo.hasAlphaChannel();
    setAttribute(Qt::WA_TranslucentBackground, m_layered);
    setAttribute(Qt::WA_NoSystemBackground, m_layered);
    BuildBitmap(logo);
    setFixedSize(logo.size());
    // Without a compositing manager a translucent window shows black where the
    // logo is transparent; the shape keeps those pixels off the screen.
    if (m_layered)
        setMask(QBitmap::fromImage(logo.createAlphaMask(Qt::ThresholdAlphaDither)));
    else
        clearMask();
    CentreOnScreen();
    show();
    update();
}

void TSplashWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_layered)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_bitmap);
}
