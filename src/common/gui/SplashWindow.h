#pragma once
// The window shown while the main window is being made: the logo alone, without
// caption or border, centred on the screen and kept on top. A logo with
// per-pixel alpha shows through a translucent window; a plain one is painted
// on fuchsia.

#include <QImage>
#include <QWidget>

class TOmbModule;

class TSplashWindow : public QWidget {
public:
    explicit TSplashWindow(TOmbModule* module, QWidget* owner = nullptr);

    void ShowSplash();

    bool IsLayered() const { return m_layered; }
    bool IsShowing() const { return m_showing; }
    // The picture the window paints (logo drawn over its background).
    const QImage& Bitmap() const { return m_bitmap; }

    // Each colour channel multiplied by alpha / 255, rounded to the nearest
    // integer as MulDiv does.
    static QImage Premultiplied(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildBitmap(const QImage& logo);
    void CentreOnScreen();

    TOmbModule* m_module;
    QImage m_bitmap;
    bool m_layered = false;
    bool m_showing = false;
};
