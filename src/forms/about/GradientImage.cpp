/*
 * Paints a vertical gradient as a stack of flat bands worked out from the widget's current height
 * at each paint, then draws the borrowed picture over them; setting a picture schedules a repaint.
 */
#include "forms/about/GradientImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSteps = 100;

int Channel(int top, double step, int i)
{
    // With top 57, a step of 1.98 and i = 1 the sum 58.98 rounds to 59; the mask keeps the result
    // within one byte.
    return static_cast<int>(std::lround(top + i * step)) & 0xFF;
}

} // namespace

TGradientImage::TGradientImage(QWidget* owner) : QWidget(owner)
{
}

void TGradientImage::SetImage(const QImage* image)
{
    m_image = image;
    update();
}

std::vector<TGradientBand> TGradientImage::Bands(int height, QColor top, QColor bottom)
{
    // Height 0 still counts as one step, so the divisions by n stay defined.
    const int n = height == 0 ? 1 : std::min(height, kMaxSteps);
    const double red = static_cast<double>(bottom.red() - top.red()) / n;
    const double green = static_cast<double>(bottom.green() - top.green()) / n;
    const double blue = static_cast<double>(bottom.blue() - top.blue()) / n;
    std::vector<TGradientBand> bands;
    bands.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // Neighbours share an edge: at height 250, band 0 covers 0 to 3 and band 1 covers 3 to 5.
        const int y0 = static_cast<int>(std::lround(static_cast<double>(i) * height / n));
        const int y1 = static_cast<int>(std::lround(static_cast<double>(i + 1) * height / n));
        bands.push_back({y0, y1, QColor(Channel(top.red(), red, i), Channel(top.green(), green, i),
                                        Channel(top.blue(), blue, i))});
    }
    return bands;
}

void TGradientImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const TGradientBand& band : Bands(height(), TopColor, BottomColor))
        painter.fillRect(0, band.Top, width(), band.Bottom - band.Top, band.Color);
    if (m_image && !m_image->isNull())
        painter.drawImage(ImageLeft(width(), m_image->width()), 0, *m_image);
}
