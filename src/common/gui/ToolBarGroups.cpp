/*
 * Wraps single-button tool bars onto rows. AddGroup hands each bar to the flow layout, whose
 * Arrange both measures the height for a width and places the items, so the two results agree.
 */
#include "common/gui/ToolBarGroups.h"

#include <QToolBar>

#include <algorithm>

TFlowLayout::TFlowLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TFlowLayout::~TFlowLayout()
{
    // The layout owns its items but not the widgets in them, which belong to the parent widget.
    // takeAt returns null on the empty list, and that ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void TFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* TFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* TFlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TFlowLayout::heightForWidth(int width) const
{
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize TFlowLayout::sizeHint() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) {
            const QSize hint = item->sizeHint();
            size = QSize(size.width() + hint.width(), std::max(size.height(), hint.height()));
        }
    return size;
}

QSize TFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    return size;
}

void TFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

int TFlowLayout::Arrange(const QRect& rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a row stays there even when it is too wide, so no empty row arises.
        // QRect::right() is left + width - 1, hence the + 1: from x = 0 in a width of 100, items
        // of 60 and 40 share a row (100 > 100 is false), while 60 and 41 wrap.
        if (x > rect.x() && x + hint.width() > rect.right() + 1) {
            x = rect.x();
            y += rowHeight;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width();
        rowHeight = std::max(rowHeight, hint.height());
    }
    return y + rowHeight - rect.y();
}

TToolBarGroups::TToolBarGroups(QWidget* parent) : QWidget(parent)
{
    // Given a parent widget, the layout installs itself there, so layout() in AddGroup finds it
    // and the widget owns it.
    new TFlowLayout(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TToolBarGroups::AddGroup(const QList<QAction*>& actions, Qt::ToolButtonStyle style)
{
    bool first = true;
    for (QAction* action : actions) {
        auto* bar = new QToolBar(this);
        bar->setToolButtonStyle(style);
        bar->setMovable(false);
        bar->setFloatable(false);
        // The groups stay told apart wherever the rows break.
        if (first && !m_bars.isEmpty())
            bar->addSeparator();
        first = false;
        bar->addAction(action);
        layout()->addWidget(bar);
        m_bars.append(bar);
    }
}
