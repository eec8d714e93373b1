#pragma once
// The about box's picture: a vertical colour gradient with the logo drawn over
// it, centred at the top.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

struct TGradientBand {
    int Top;
    int Bottom; // exclusive
    QColor Color;
};

class TGradientImage : public QWidget {
public:
    explicit TGradientImage(QWidget* owner = nullptr);

    // The picture drawn over the gradient (not owned; may be null).
    void SetImage(const QImage* image);
    const QImage* Image() const { return m_image; }
    QColor TopColor = QColor(57, 109, 164);
    QColor BottomColor = Qt::white;

    // At most 100 steps of colour from top to bottom, whatever the height; one
    // band more than steps, the last one starting at the bottom edge.
    static std::vector<TGradientBand> Bands(int height, QColor top, QColor bottom);
    // Where the picture goes: centred across (halved towards zero), at the top.
    static int ImageLeft(int width, int imageWidth) { return (width - imageWidth) / 2; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* m_image = nullptr;
};
