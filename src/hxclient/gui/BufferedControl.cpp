#include "hxclient/gui/BufferedControl.h"

#include <QPainter>

TBufferedControl::TBufferedControl(QWidget* owner) : QWidget(owner), m_buffer(std::make_unique<QPixmap>())
{
    // Every pixel comes from the buffer: Qt need not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TBufferedControl::~TBufferedControl() = default;

void TBufferedControl::SizeBuffer()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_buffer && m_buffer->size() == pixels && m_buffer->devicePixelRatio() == ratio)
        return;
    m_buffer = std::make_unique<QPixmap>(pixels);
    m_buffer->setDevicePixelRatio(ratio);
}

void TBufferedControl::paintEvent(QPaintEvent* /*event*/)
{
    if (width() <= 0 || height() <= 0)
        return;
    SizeBuffer();
    // A control that lets its parent show through starts from a clear buffer
    // (which also gives the buffer its alpha channel).
    if (!testAttribute(Qt::WA_OpaquePaintEvent))
        m_buffer->fill(Qt::transparent);
    {
        QPainter canvas(m_buffer.get());
        PaintBuffer(canvas);
    }
    QPainter screen(this);
    screen.drawPixmap(0, 0, *m_buffer);
}
