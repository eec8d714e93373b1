/*
 * A single-selection row list that sorts itself when a header section is clicked and describes its
 * header sections for painting. A click reaches ColumnClicked, which flips the direction kept in
 * m_sortInfos, sets the other columns' to 0 and has SortRows put the rows back in the new order.
 * GetHeaderSectionInfo reads the same direction for the sort mark, which is why SetColumnSortKind
 * and ColumnClicked repaint the header. Scrolling, wheel turns and resizing end cell editing
 * before the base class acts.
 */
#include "common/gui/PatchedListView.h"

#include "common/base/HxException.h"
#include "common/gui/CellEditorKeys.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/PatchedListViewHeader.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

// A row with its key worked out once, so that comparisons need not read the item again.
struct TSortRow {
    QTreeWidgetItem* Item;
    TListSortKey Key;
};

// A bottom-up merge sort: stable, and it stays within its ranges whatever the
// comparison answers (texts that read as numbers against texts that do not can
// make the order of a column inconsistent).
template <typename TLess>
void StableMergeSort(std::vector<TSortRow>& rows, TLess less)
{
    const std::size_t n = rows.size();
    std::vector<TSortRow> buffer(n);
    // Each pass merges neighbouring runs of `width` rows. With 5 rows, width 1 leaves runs of 2, 2
    // and 1, width 2 leaves 4 and 1, and width 4 joins them; the std::min calls cut the last,
    // shorter runs at n.
    for (std::size_t width = 1; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(lo + width, n);
            const std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t i = lo, j = mid, k = lo;
            // The right run's row goes first only when strictly less; on a tie the left one does,
            // which keeps equal rows in their order.
            while (i < mid && j < hi)
                buffer[k++] = less(rows[j], rows[i]) ? std::move(rows[j++]) : std::move(rows[i++]);
            while (i < mid)
                buffer[k++] = std::move(rows[i++]);
            while (j < hi)
                buffer[k++] = std::move(rows[j++]);
        }
        rows.swap(buffer);
    }
}

} // namespace

TPatchedListView::TPatchedListView(QWidget* owner) : QTreeWidget(owner), m_header(new TPatchedListViewHeader(this))
{
    setHeader(m_header);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    // Qt's own sorting stays off, since ColumnClicked orders the rows by the column's sort kind.
    setSortingEnabled(false);
    setAutoFillBackground(true);
    KeepCellEditorKeys(this);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(false);
    m_header->setStretchLastSection(false);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GuardedConnect(m_header, &QHeaderView::sectionClicked, this, &TPatchedListView::ColumnClicked);
}

TPatchedListView::~TPatchedListView() = default;

void TPatchedListView::SetColumnSortKind(int column, std::uint8_t kind)
{
    if (column < 0)
        throw EArgumentOutOfRangeException(QStringLiteral("TPatchedListView.SetColumnSortKind: column %1").arg(column));
    // A kind may be set before its column exists: for column 4 of a list with 2 columns the table
    // must hold max(2, 5) = 5 entries for the index below.
    m_sortInfos.EnsureCount(std::max(columnCount(), column + 1), m_defaultSortKind);
    TColumnSortInfo& info = m_sortInfos[column];
    info.SortKind = kind;
    // A column that no longer sorts loses its sort mark; the rows stay in the order they have.
    if (kind == lskNone)
        info.Direction = 0;
    m_header->viewport()->update();
}

bool TPatchedListView::ColumnClick() const
{
    return m_header->sectionsClickable();
}

void TPatchedListView::SetColumnClick(bool enabled)
{
    m_header->setSectionsClickable(enabled);
}

void* TPatchedListView::GetSingleSelectedData() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Null stands for no selected row, several, or one that carries no data.
    return selected.size() == 1 ? ItemData(selected.first()) : nullptr;
}

void TPatchedListView::SetItemData(QTreeWidgetItem* item, void* data)
{
    // The address is stored as an integer in column 0, so the list does not own the object;
    // ItemData gives null for an item that never had one.
    if (item)
        item->setData(0, ItemDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void* TPatchedListView::ItemData(const QTreeWidgetItem* item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<void*>(item->data(0, ItemDataRole).value<quintptr>());
}

void TPatchedListView::HideEditorControl(QWidget* control)
{
    if (!control)
        return;
    control->hide();
    control->setProperty("Tag", 0);
}

QRect TPatchedListView::GetSubItemRect(const QTreeWidgetItem* item, int column) const
{
    if (!item || column < 0 || column >= columnCount())
        return QRect();
    const QRect row = visualItemRect(item);
    // Adding up widths in index order holds because the sections cannot be moved. With widths 100,
    // 50 and 80 scrolled by 30, column 2 runs from -30 + 150 = 120 to 199.
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < column; ++c)
        left += columnWidth(c);
    return QRect(QPoint(left, row.top()), QPoint(left + columnWidth(column) - 1, row.bottom()));
}

void TPatchedListView::Clear()
{
    clear();
}

int TPatchedListView::PressedColumn() const
{
    return m_header->PressedColumn();
}

int TPatchedListView::LastPressedColumn() const
{
    return m_header->LastPressedColumn();
}

THeaderSectionInfo TPatchedListView::GetHeaderSectionInfo(int section) const
{
    THeaderSectionInfo info;
    const int count = columnCount();
    if (section < 0 || section > count)
        return info;
    // One past the last column asks for the empty area right of the shown sections: Exists stays
    // false, and the width is 0 when the sections fill the header.
    if (section == count) {
        int right = 0;
        for (int c = 0; c < count; ++c) {
            if (!m_header->isSectionHidden(c))
                right = std::max(right, m_header->sectionViewportPosition(c) + m_header->sectionSize(c));
        }
        info.Rect = QRect(right, 0, std::max(0, m_header->viewport()->width() - right), m_header->height());
        return info;
    }
    info.Exists = true;
    info.Rect = QRect(m_header->sectionViewportPosition(section), 0, m_header->sectionSize(section),
                      m_header->height());
    const QVariant alignment = model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole);
    info.Alignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : m_header->defaultAlignment();
    // An alignment that is only horizontal would draw the caption at the top.
    if (!(info.Alignment & Qt::AlignVertical_Mask))
        info.Alignment |= Qt::AlignVCenter;
    if (const TColumnSortInfo* sort = m_sortInfos.Find(section); sort && sort->Direction != 0)
        info.SortMark = sort->Direction > 0 ? hsmAscending : hsmDescending;
    // The first state that holds wins: disabled, then pressed, then hot.
    if (parentWidget() && !parentWidget()->isEnabled())
        info.State = hbsDisabled;
    else if (section == m_header->PressedColumn())
        info.State = hbsPressed;
    else if (section == m_header->HotColumn())
        info.State = hbsHot;
    info.Caption = model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    return info;
}

void TPatchedListView::ResetColumnImages()
{
    QTreeWidgetItem* header = headerItem();
    if (!header)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        if (!header->icon(c).isNull())
            header->setIcon(c, QIcon());
    }
}

void TPatchedListView::ColumnClicked(int column)
{
    if (!ColumnClick() || column < 0 || column >= columnCount())
        return;
    m_sortInfos.EnsureCount(columnCount(), m_defaultSortKind);
    TColumnSortInfo& info = m_sortInfos[column];
    if (info.SortKind == lskNone)
        return;
    // Clicks on one column give 1, -1, 1 and so on. The loop below sets the others to 0, so a
    // return to one of them starts ascending again.
    info.Direction = info.Direction == 0 ? 1 : -info.Direction;
    for (int c = 0; c < m_sortInfos.Count(); ++c) {
        if (c != column)
            m_sortInfos[c].Direction = 0;
    }
    SortRows(column, info.Direction);
    m_header->viewport()->update();
}

void TPatchedListView::SortRows(int column, int direction)
{
    const std::uint8_t kind = m_sortInfos[column].SortKind;
    std::vector<TSortRow> rows;
    rows.reserve(std::size_t(topLevelItemCount()));
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        // The check state comes from column 0 whichever column is sorted.
        rows.push_back({item, MakeListSortKey(kind, item->text(column), item->checkState(0) == Qt::Checked)});
    }
    StableMergeSort(rows, [&](const TSortRow& a, const TSortRow& b) {
        // Turning the sign rather than reversing the sorted rows keeps ties in their former order
        // in both directions.
        return direction * CompareListSortKeys(kind, a.Key, b.Key) < 0;
    });

    // Sorting moves rows; it changes neither the selection nor the current row.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    QTreeWidgetItem* current = currentItem();
    // Taking the rows out and back disturbs the selection and the current row; listeners of this
    // widget hear nothing of it until the method ends. The model is another object, so its signals
    // still reach the view.
    const QSignalBlocker blocker(this);
    // Detaches the items without deleting them; no tree owns them until addTopLevelItems takes
    // them back.
    invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> sorted;
    sorted.reserve(qsizetype(rows.size()));
    for (const TSortRow& row : rows)
        sorted.append(row.Item);
    addTopLevelItems(sorted);
    // NoUpdate moves the current row without selecting it; the selection comes back from the saved
    // list.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    viewport()->update();
}

void TPatchedListView::DoColumnBeginTrack(int column, int width, bool& refuse)
{
    // Without a handler `refuse` keeps the value the caller passed in.
    if (OnColumnBeginTrack)
        OnColumnBeginTrack(this, column, width, refuse);
}

void TPatchedListView::DoColumnEndTrack(int column, int width)
{
    if (OnColumnEndTrack)
        OnColumnEndTrack(this, column, width);
}

void TPatchedListView::DoColumnTrack(int column, int width, bool& refuse)
{
    if (OnColumnTrack)
        OnColumnTrack(this, column, width, refuse);
}

void TPatchedListView::scrollContentsBy(int dx, int dy)
{
    EndEditing();
    QTreeWidget::scrollContentsBy(dx, dy);
    // Told after the base class has scrolled, and only of sideways moves.
    if (dx != 0 && OnHScroll)
        OnHScroll(this, horizontalScrollBar()->value());
}

void TPatchedListView::wheelEvent(QWheelEvent* event)
{
    // This ends editing even when the list is already at its end and no scroll follows.
    EndEditing();
    QTreeWidget::wheelEvent(event);
}

void TPatchedListView::resizeEvent(QResizeEvent* event)
{
    EndEditing();
    QTreeWidget::resizeEvent(event);
}
