#include "common/gui/FitToTexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOption>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// Watches a bar's width; once every button fits, folds its extra rows away
// and lays it out again, which hides the overflow button.
class TOverflowCollapser : public QObject {
public:
    explicit TOverflowCollapser(QToolBar& bar) : QObject(&bar), m_bar(bar) { bar.installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // After the bar's own layout has run on the new width.
        if (event->type() == QEvent::Resize && m_bar.width() >= m_bar.sizeHint().width())
            QMetaObject::invokeMethod(this, [this] { Collapse(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Collapse()
    {
        if (m_bar.width() < m_bar.sizeHint().width())
            return;
        // The button is checked while it holds the bar open on extra rows.
        for (QToolButton* button : m_bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (button->objectName() == QLatin1String("qt_toolbar_ext_button") && button->isChecked())
                button->click();
        m_bar.layout()->invalidate();
        m_bar.layout()->activate();
    }

    QToolBar& m_bar;
};

} // namespace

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

QSize BoundedToScreen(const QWidget& window, QSize size)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return size;
    QSize room = screen->availableGeometry().size();
    room.rheight() -= window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return size.boundedTo(room);
}

void CollapseOverflowWhenRoom(QToolBar& bar)
{
    new TOverflowCollapser(bar);
}
