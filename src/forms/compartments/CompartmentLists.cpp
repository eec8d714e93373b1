/*
 * Adds light grey lines to list cells, on the last pixel column and row inside each cell.
 */
#include "forms/compartments/CompartmentLists.h"

#include <QPainter>

void DrawCellGridLines(QPainter& painter, const QRect& cell)
{
    painter.save();
    painter.setPen(QColor(216, 216, 216));
    painter.drawLine(cell.topRight(), cell.bottomRight());
    painter.drawLine(cell.bottomLeft(), cell.bottomRight());
    painter.restore();
}

void TGridLinesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base paints first, as its background would cover the lines.
    QStyledItemDelegate::paint(painter, option, index);
    DrawCellGridLines(*painter, option.rect);
}
