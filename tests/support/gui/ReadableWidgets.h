#pragma once
// Whether a window shows the user every text it holds at the size it has:
// no tool bar folding buttons into its overflow menu (nor showing an empty
// one), no list cell or header caption, nor combo box entry elided by the room
// of its widget. One line per fault in each list, empty when all is readable.

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

// The tool bars whose buttons do not all show: "folds" the actions only the
// overflow menu offers, "empty overflow" an overflow button with nothing behind.
inline QStringList FoldedBarButtons(const QWidget& window)
{
    QStringList faults;
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(&window))
            continue;
        QStringList folded;
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisibleTo(&window) ||
                !window.rect().contains(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())))
                folded << action->text();
        }
        bool overflow = false;
        for (const QToolButton* child : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (child->objectName() == QLatin1String("qt_toolbar_ext_button") && child->isVisibleTo(&window))
                overflow = true;
        const QString name = QStringLiteral("QToolBar %1 (%2 wide)").arg(bar->objectName()).arg(bar->width());
        if (!folded.isEmpty())
            faults << name + QStringLiteral(" folds \"%1\"").arg(folded.join(QStringLiteral("\", \"")));
        else if (overflow)
            faults << name + QStringLiteral(" shows an empty overflow button");
    }
    return faults;
}

// The cells and header captions of the window's lists that their column cuts.
inline QStringList CutCells(const QWidget& window)
{
    QStringList faults;
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&window) || !view->model())
            continue;
        const QHeaderView* header = nullptr;
        if (auto* tree = qobject_cast<const QTreeView*>(view))
            header = tree->isHeaderHidden() ? nullptr : tree->header();
        else if (auto* table = qobject_cast<const QTableView*>(view))
            header = table->horizontalHeader()->isHidden() ? nullptr : table->horizontalHeader();
        else
            continue;
        const QAbstractItemModel* model = view->model();
        const QString where = QStringLiteral("%1 %2 column %3: \"%4\" needs %5, has %6")
                                  .arg(QString::fromLatin1(view->metaObject()->className()), view->objectName());
        const auto hidden = [&](int column) {
            if (auto* tree = qobject_cast<const QTreeView*>(view))
                return tree->isColumnHidden(column);
            return static_cast<const QTableView*>(view)->isColumnHidden(column);
        };
        for (int column = 0; header && column < model->columnCount(); ++column) {
            if (hidden(column))
                continue;
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            // The header's own measure: the caption, the style's margins and
            // the sort mark's room.
            const int needed = header->sectionSizeHint(column);
            if (!caption.isEmpty() && needed > header->sectionSize(column))
                faults << where.arg(column).arg(caption).arg(needed).arg(header->sectionSize(column));
        }
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.decorationSize = view->iconSize().isValid()
                                    ? view->iconSize()
                                    : QSize(view->style()->pixelMetric(QStyle::PM_SmallIconSize),
                                            view->style()->pixelMetric(QStyle::PM_SmallIconSize));
        option.showDecorationSelected = true;
        const auto* tree = qobject_cast<const QTreeView*>(view);
        // The rows the user can reach: top level and those under opened rows.
        std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                if (tree && tree->isRowHidden(row, parent))
                    continue;
                const QModelIndex first = model->index(row, 0, parent);
                const bool spanned = tree && tree->isFirstColumnSpanned(row, parent);
                for (int column = 0; column < model->columnCount(parent); ++column) {
                    if (hidden(column) || (spanned && column > 0))
                        continue;
                    const QModelIndex index = model->index(row, column, parent);
                    const QString text = index.data().toString();
                    if (text.isEmpty())
                        continue;
                    const int needed = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
                    const int has = spanned ? view->viewport()->width() : view->visualRect(index).width();
                    if (needed > has)
                        faults << where.arg(column).arg(text).arg(needed).arg(has);
                }
                if (tree && tree->isExpanded(first))
                    rows(first);
            }
        };
        rows({});
    }
    return faults;
}

// The combo boxes whose shown entry their width cuts.
inline QStringList CutCombos(const QWidget& window)
{
    QStringList faults;
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(&window) || combo->isEditable() || combo->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        int needed = combo->fontMetrics().horizontalAdvance(option.currentText);
        // The entry's image shares the field, four pixels apart from the text.
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            needed += combo->iconSize().width() + 4;
        if (needed > field.width())
            faults << QStringLiteral("QComboBox %1 \"%2\" needs %3, has %4")
                          .arg(combo->objectName(), option.currentText)
                          .arg(needed)
                          .arg(field.width());
    }
    return faults;
}
