/*
 * Shows a cell comment as two top-level windows, a box with the comment's text and an arrow
 * joining it to the anchor. Show turns the anchor into screen coordinates, derives both rectangles
 * and calls ShowAt on each window. ShowAt sets the size first, then has the subclass render its
 * image at that size; paintEvent merely copies the kept image. The box is drawn opaque and gets
 * its transparency in a second pass, while the arrow window is also cut to shape by a mask.
 */
#include "spreadsheet/paint/ssCommentWindows.h"

#include "common/gui/Translucency.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssRichText.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include <cmath>

namespace {

// Model colours keep red in the low byte.
QRgb ToRgb(uint32_t color) { return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)); }

// Both the box's distance from the anchor and the arrow window's size, so the arrow exactly fills
// the gap between them.
constexpr int kBoxOffsetX = 20;
constexpr int kBoxOffsetY = 10;

} // namespace

TssCommentWindow::TssCommentWindow(bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      m_translucent(translucent)
{
    // Asked for only where the display blends it: elsewhere a translucent
    // window shows black wherever it is not opaque.
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TssCommentWindow::ShowAt(const QRect& screenRect)
{
    // The geometry comes before PrepareContent, because both subclasses render at size().
    setGeometry(screenRect);
    ++m_renderCount;
    PrepareContent();
    show();
    raise();
    update();
}

void TssCommentWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source replaces the pixels, alpha included; the default mode would blend the image over what
    // the window already holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_image);
}

QImage TssCommentContentWindow::Render(const TssComment& comment, const QSize& size, bool translucent)
{
    const QRgb fill = ToRgb(comment.FillColor);
    QImage opaque(size, QImage::Format_RGB32);
    opaque.fill(fill);
    const int textWidth = size.width() - comment.Insets.Left - comment.Insets.Right;
    const int textHeight = size.height() - comment.Insets.Top - comment.Insets.Bottom;
    QPainter painter(&opaque);
    if (textWidth > 0 && textHeight > 0) {
        QTextDocument document;
        // The insets alone place the text; a document's default margin would shift it further.
        document.setDocumentMargin(0);
        ReadRichText(comment.Content).FillDocument(document);
        document.setTextWidth(textWidth);
        painter.save();
        painter.translate(comment.Insets.Left, comment.Insets.Top);
        painter.setClipRect(QRect(0, 0, textWidth, textHeight));
        document.drawContents(&painter, QRectF(0, 0, textWidth, textHeight));
        painter.restore();
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the given width and height, hence the - 1 to keep
    // the right and bottom edges inside the image.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.end();

    // Only the fill lets the sheet show through; text and border stay solid.
    const int alpha = translucent ? std::clamp(comment.Opacity, 0, 255) : 255;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(opaque.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = in[x] | 0xFF000000u;
            // Pixels are told apart by colour alone: smoothed letter edges differ from the fill
            // and stay opaque. Colours are premultiplied, so at opacity 128 a fill channel of 200
            // is stored as 200 * 128 / 255 = 100.
            const int a = c == (fill | 0xFF000000u) ? alpha : 255;
            out[x] = qRgba(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255, a);
        }
    }
    return image;
}

void TssCommentContentWindow::PrepareContent()
{
    if (m_comment)
        m_image = Render(*m_comment, size(), Translucent());
}

QImage TssCommentArrowWindow::Render(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    // For the 20 by 10 window the line runs from (19, 1) to the tip at (0, 9), about 20.6 pixels
    // long.
    const QPointF from(size.width() - 1, 1);
    const QPointF tip(0, size.height() - 1);
    painter.drawLine(from, tip);
    // The head: 8 pixels wide, its base 6.25 pixels back from the tip along the line.
    const QPointF along = from - tip;
    const double length = std::hypot(along.x(), along.y());
    // Both ends coincide in a window 1 wide and 2 high; dividing by that length would give no
    // direction.
    if (length > 0) {
        const QPointF unit = along / length;
        const QPointF normal(-unit.y(), unit.x());
        const QPointF base = tip + unit * (8 / (4 * 0.3200404));
        QPainterPath head;
        head.moveTo(tip);
        head.lineTo(base + normal * 4);
        head.lineTo(base - normal * 4);
        head.closeSubpath();
        painter.fillPath(head, Qt::black);
    }
    return image;
}

void TssCommentArrowWindow::PrepareContent()
{
    m_image = Render(size());
    // Only the line and the head belong to the window.
    setMask(QBitmap::fromImage(m_image.createAlphaMask()));
}

TssCommentWindows::TssCommentWindows(QWidget* view) : TssCommentWindows(view, DisplayComposites()) {}

// The windows have no parent widget, so the unique_ptrs alone own them, not the view.
TssCommentWindows::TssCommentWindows(QWidget* view, bool translucent)
    : m_view(view), m_content(std::make_unique<TssCommentContentWindow>(translucent)),
      m_arrow(std::make_unique<TssCommentArrowWindow>(translucent))
{
}

TssCommentWindows::~TssCommentWindows() = default;

void TssCommentWindows::Show(int x, int y, const TssComment& comment)
{
    // Once the view is destroyed the QPointer is null, and x and y are taken as screen
    // coordinates.
    const QPoint anchor = m_view ? m_view->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
    const QRect content(anchor + QPoint(kBoxOffsetX, -kBoxOffsetY),
                        QSize(std::max(RectWidth(comment.Box), 1), std::max(RectHeight(comment.Box), 1)));
    // With the anchor at (100, 50) the box starts at (120, 40) and the arrow covers x 100 to 119
    // and y 40 to 49, its tip end next to the anchor.
    const QRect arrow(anchor.x(), anchor.y() - kBoxOffsetY, kBoxOffsetX, kBoxOffsetY);
    // Comments are matched by address; a hidden box never counts as shown, so Show after Hide
    // renders again.
    if (m_content->Comment() == &comment && m_content->isVisible()) {
        if (content == m_content->LastRect())
            return;
        m_content->SetLastRect(content);
        m_content->ShowAt(content);
        m_arrow->ShowAt(arrow);
        return;
    }
    Hide();
    m_content->SetComment(&comment);
    m_content->SetLastRect(content);
    m_content->ShowAt(content);
    m_arrow->ShowAt(arrow);
}

void TssCommentWindows::Hide()
{
    // The comment pointer and last rectangle stay set, which is why Show also tests visibility.
    m_content->hide();
    m_arrow->hide();
}
