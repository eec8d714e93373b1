/*
 * Paints list header sections in fixed colours chosen by state. DrawSection lays down the gradient
 * and bottom border through DrawBackground, then the side lines, then the sort mark, whose room
 * comes off the text before the caption is cut to what is left. The empty area takes the same
 * background in the normal state. Both public drawing methods skip an empty rectangle and give the
 * painter back as they found it.
 */
#include "common/gui/Office11HeaderPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

namespace {

constexpr int kTextMargin = 4;
constexpr int kSortMarkWidth = 12;

struct TGradient {
    QColor Top;
    QColor Bottom;
};

TGradient GradientOf(THeaderButtonState state)
{
    switch (state) {
    case hbsHot: return {QColor(255, 244, 204), QColor(255, 214, 154)};
    case hbsPressed: return {QColor(254, 145, 78), QColor(255, 211, 142)};
    case hbsDisabled: return {QColor(245, 245, 245), QColor(225, 225, 225)};
    default: return {QColor(249, 251, 253), QColor(214, 223, 236)};
    }
}

QColor BorderColor()
{
    return QColor(158, 177, 204);
}

} // namespace

QColor TOffice11HeaderPainter::HeaderColor()
{
    return GradientOf(hbsNormal).Bottom;
}

QColor TOffice11HeaderPainter::HeaderTextColor()
{
    return QColor(Qt::black);
}

void TOffice11HeaderPainter::DrawBackground(QPainter& painter, const QRect& rect, THeaderButtonState state)
{
    const TGradient g = GradientOf(state);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, g.Top);
    gradient.setColorAt(1, g.Bottom);
    painter.fillRect(rect, gradient);
    // This pen stays on the painter, so callers save and restore the painter around the call.
    painter.setPen(BorderColor());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void TOffice11HeaderPainter::DrawSortMark(QPainter& painter, const QRect& markRect, THeaderSortMark mark)
{
    if (mark == hsmNone)
        return;
    const QPoint c = markRect.center();
    QPolygon triangle;
    // y grows downwards, so ascending points up: around a centre of (50, 10) the base runs from
    // (46, 12) to (54, 12) and the tip is at (50, 8).
    if (mark == hsmAscending)
        triangle << QPoint(c.x() - 4, c.y() + 2) << QPoint(c.x() + 4, c.y() + 2) << QPoint(c.x(), c.y() - 2);
    else
        triangle << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 110, 140));
    painter.drawPolygon(triangle);
    painter.restore();
}

void TOffice11HeaderPainter::DrawSection(QPainter& painter, const THeaderSectionInfo& info, const QFont& font)
{
    const QRect& rect = info.Rect;
    if (rect.isEmpty())
        return;
    painter.save();
    DrawBackground(painter, rect, info.State);
    painter.setPen(QColor(255, 255, 255));
    // The white edge stops one pixel above the bottom, so that the border just drawn keeps its
    // corner.
    painter.drawLine(rect.topLeft(), rect.bottomLeft() - QPoint(0, 1));
    painter.setPen(BorderColor());
    painter.drawLine(rect.topRight(), rect.bottomRight());

    QRect textRect = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    if (info.SortMark != hsmNone) {
        // right() is the last pixel inside. A section over x 0 to 99 has text room 4 to 95; the
        // mark takes 84 to 95 and the text then ends at 83.
        const QRect markRect(textRect.right() - kSortMarkWidth + 1, rect.top(), kSortMarkWidth, rect.height());
        DrawSortMark(painter, markRect, info.SortMark);
        textRect.setRight(markRect.left() - 1);
    }
    // Moved after the mark is drawn, so only the caption shifts when pressed.
    if (info.State == hbsPressed)
        textRect.translate(1, 1);
    painter.setFont(font);
    painter.setPen(info.State == hbsDisabled ? QColor(Qt::gray) : HeaderTextColor());
    const QString caption = QFontMetrics(font).elidedText(info.Caption, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(info.Alignment) | Qt::TextSingleLine, caption);
    painter.restore();
}

void TOffice11HeaderPainter::DrawEmptyArea(QPainter& painter, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    painter.save();
    DrawBackground(painter, rect, hbsNormal);
    painter.restore();
}
