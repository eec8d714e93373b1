#pragma once
// What the report lists of the compartment dialogs share.

#include <QStyledItemDelegate>

class QPainter;
class QRect;

// The light lines between the cells of a list drawn with grid lines: the
// cell's right and bottom edges.
void DrawCellGridLines(QPainter& painter, const QRect& cell);

// A list's own painting with grid lines over it.
class TGridLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
