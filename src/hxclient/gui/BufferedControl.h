#pragma once
// A control that paints through an off-screen buffer: subclasses draw the
// whole client area into the buffer, which is then copied to the screen in one
// go, so owner-drawn controls do not flicker.

#include <QPixmap>
#include <QWidget>

#include <memory>

class QPainter;

class TBufferedControl : public QWidget {
public:
    explicit TBufferedControl(QWidget* owner = nullptr);
    ~TBufferedControl() override;

    const QPixmap* Buffer() const { return m_buffer.get(); }

protected:
    // Draws the client area (0, 0, width(), height()) into `canvas`.
    virtual void PaintBuffer(QPainter& canvas) = 0;
    void paintEvent(QPaintEvent* event) override;

private:
    void SizeBuffer();

    std::unique_ptr<QPixmap> m_buffer;
};
