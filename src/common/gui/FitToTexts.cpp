#include "common/gui/FitToTexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOption>
#include <QTreeView>

#include <algorithm>

int ColumnTextsWidth(const QTreeView& view, int column)
{
    // The rows' measure is the view's own (indentation, check box, image).
    const int rows = static_cast<const QAbstractItemView&>(view).sizeHintForColumn(column);
    const int caption = view.isHeaderHidden() ? 0 : view.header()->sectionSizeHint(column);
    return std::max(rows, caption);
}

void WidenColumnsToTexts(QTreeView& view)
{
    const int columns = view.header()->count();
    for (int column = 0; column < columns; ++column)
        if (!view.isColumnHidden(column))
            view.setColumnWidth(column, std::max(view.columnWidth(column), ColumnTextsWidth(view, column)));
}

int ComboBoxWidthFor(const QComboBox& combo, const QStringList& texts, bool withImages)
{
    const QFontMetrics metrics = combo.fontMetrics();
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // As the combo box measures its own entries: the image four pixels before the text.
    if (withImages)
        widest += combo.iconSize().width() + 4;
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.frame = combo.hasFrame();
    option.editable = combo.isEditable();
    return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), &combo).width();
}

QSize WidenedToLayout(const QWidget& window, QSize design)
{
    return design.expandedTo(QSize(window.sizeHint().width(), 0));
}
