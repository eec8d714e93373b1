/*
 * Builds a list out of a tree view, its table model and the widgets around it, and carries the
 * user's sorting, grouping and filtering into the model. A change is set on the columns first and
 * Changed() then tells the model; several changes at once sit between BeginUpdate and EndUpdate.
 * Header sorting and filtering run inside KeepingGroupExpansion so that the groups keep their
 * state. Widths come after the rows, since WidenTreeColumn does nothing during an update. A
 * column's id is also its tag and its logical section in the header. Layouts go to and from the
 * settings store in LoadLayout and SaveLayout.
 */
#include "forms/grid/HxGridView.h"

#include "common/base/HxException.h"
#include "common/gui/CellEditorKeys.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/settings/ApplicationModule.h"
#include "common/settings/VersionInfo.h"
#include "common/lang/LibraryTexts.h"
#include "common/text/FormatDateTime.h"
#include "forms/grid/GridCustomFilterDialog.h"
#include "forms/grid/GridWidgets.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kDataRowHeight = 19;
constexpr int kOffice11GroupRowHeight = 32;
constexpr int kStandardGroupRowHeight = 23;

// A group row whose caption the view does not span (the first column by
// number is hidden, its list grouped by it, or another column comes first):
// the row draws the caption itself.
bool GroupCaptionRunsOver(const TcxOmbrelGridTableView& view, const QModelIndex& index)
{
    // Column 0 is the one the view spans, so a caption in another column has to be drawn by the
    // row.
    return view.IsGroupRow(index) && view.GroupCaptionColumn() != 0;
}

// Draws a row's image in front of the text of the image column, and counts
// it in the cell's width so that the column's best fit leaves the text whole.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    TGridCellDelegate(THxGridView& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row draws that caption over its cells once they are drawn.
        if (CaptionRunsOver(index)) {
            PaintBackground(painter, option, index);
            return;
        }
        const QImage* image = ImageOf(index);
        if (!image) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem shifted = option;
        // The background covers the whole cell first, so selection and hover run under the image
        // too. With an image 16 wide the text starts 17 pixels in and the image sits 1 pixel from
        // the left.
        PaintBackground(painter, option, index);
        shifted.rect.setLeft(option.rect.left() + image->width() + 1);
        QStyledItemDelegate::paint(painter, shifted, index);
        painter->drawImage(QPoint(option.rect.left() + 1, option.rect.top() + 1), *image);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A group caption drawn by its row runs over the cells after it, as
        // a spanned one: the column's best fit leaves it out.
        if (CaptionRunsOver(index))
            size.setWidth(0);
        // The same width plus 1 that paint() shifts the text by; the two must stay equal or the
        // best fit cuts the text.
        if (const QImage* image = ImageOf(index))
            size.rwidth() += image->width() + 1;
        const auto* view = m_grid.View();
        // The height is set outright and replaces the one measured above. Without automatic height
        // a data row is 19; with it, 19 is the least.
        if (view->IsGroupRow(index))
            size.setHeight(m_grid.GroupRowHeight());
        else
            size.setHeight(m_grid.AutoRowHeight() ? std::max(kDataRowHeight, WrappedHeight(option, index))
                                                  : kDataRowHeight);
        return size;
    }

private:
    // The height of the cell's text wrapped at the width it is drawn in.
    int WrappedHeight(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        // The width left for text: a column of 200 with an image of 16, one group level above and
        // an indentation of 20 leaves 200 - 17 - 20 = 163 when the root has no arrow.
        const THxGridControl* control = m_grid.Grid();
        int width = control->columnWidth(index.column());
        if (const QImage* image = ImageOf(index))
            width -= image->width() + 1;
        // The tree column alone is indented, by one step for each ancestor and one for the root's
        // arrow when it is shown.
        if (index.column() == control->treePosition()) {
            int depth = control->rootIsDecorated() ? 1 : 0;
            for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
                ++depth;
            width -= depth * control->indentation();
        }
        if (width <= 0)
            return QStyledItemDelegate::sizeHint(option, index).height();
        QStyleOptionViewItem wrapped = option;
        // The delegate takes the wrapping width from the option's rect, hence the rect made up
        // here.
        wrapped.rect = QRect(0, 0, width, 1);
        wrapped.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(wrapped, index).height();
    }

    // The background (selection, hover) of the whole cell, without text:
    // an invalid index would leave the option's text to the style.
    void PaintBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        background.features &= ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    }

    bool CaptionRunsOver(const QModelIndex& index) const
    {
        const TcxOmbrelGridTableView* view = m_grid.View();
        return GroupCaptionRunsOver(*view, index) && index.column() == view->GroupCaptionColumn();
    }

    const QImage* ImageOf(const QModelIndex& index) const
    {
        const QList<QImage>* images = m_grid.Images();
        // Group rows have no record, giving a negative number. The image column is compared by
        // visible position, so it is whichever column stands at that place, not a fixed one.
        const int record = m_grid.View()->RecordIndexOf(index);
        if (!images || record < 0 || m_grid.View()->Column(index.column())->VisibleIndex() != m_grid.ImageColumn)
            return nullptr;
        // A number outside the list, such as the default -1, means no image. The pointer leads
        // into the list's own storage and serves just for the current paint or measure.
        const int image = m_grid.GetRecordImageIndex(record);
        if (image < 0 || image >= images->size())
            return nullptr;
        return &(*images)[image];
    }

    THxGridView& m_grid;
};

// The names are matched exactly; any other gives None, whose filter texts are kept as text.
TGridValueType ValueTypeOf(const QString& name)
{
    if (name == QLatin1String("String"))
        return TGridValueType::String;
    if (name == QLatin1String("Integer"))
        return TGridValueType::Integer;
    if (name == QLatin1String("DateTime"))
        return TGridValueType::DateTime;
    if (name == QLatin1String("Float"))
        return TGridValueType::Float;
    return TGridValueType::None;
}

const QString kColumnValue = QStringLiteral("Column");
const QString kSortValue = QStringLiteral("Sort");
const QString kGroupColumnValue = QStringLiteral("GroupColumn");

// A stored layout value out of range is a broken layout.
int CheckedStoredValue(std::optional<qint32> value, int low, int high)
{
    // The caller has already made sure there is a value. Both bounds are allowed: with 5 columns a
    // position may be 0 to 4.
    if (*value < low || *value > high)
        throw EConvertError(QStringLiteral("Invalid stored grid layout value %1").arg(*value));
    return *value;
}

} // namespace

THxGridControl::THxGridControl(THxGridView& grid, QWidget* parent) : QTreeView(parent), m_grid(grid) {}

void THxGridControl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TcxOmbrelGridTableView* view = m_grid.View();
    // The standard style's band runs under the expand arrow too.
    if (view && m_grid.GroupRowStyle() == TGridGroupRowStyle::Standard && view->IsGroupRow(index))
        painter->fillRect(QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                          palette().color(QPalette::Button));
    // The order matters: the band goes under the row's own drawing, the caption over it.
    QTreeView::drawRow(painter, option, index);
    if (!view || !GroupCaptionRunsOver(*view, index))
        return;
    // A group row is not spanned when the first column by number does not
    // come first (the view spans that column's cell only, from where it
    // stands): its caption would stop at the first shown column's edge. It
    // runs to the row's end, as a spanned one.
    const QModelIndex cell = index.sibling(index.row(), view->GroupCaptionColumn());
    // The cell's rect starts behind the indentation; its right end is moved out to the viewport's
    // edge, while a cell already reaching further keeps its own.
    QRect rect = visualRect(cell);
    rect.setRight(std::max(rect.right(), viewport()->width() - 1));
    // The margin item views put around their text, so this caption lines up with those the
    // delegate draws.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    rect.adjust(margin, 0, -margin, 0);
    const bool selected = selectionModel() && selectionModel()->isSelected(cell);
    painter->save();
    painter->setFont(m_grid.BoldFont());
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString caption = cell.data().toString();
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(caption, Qt::ElideRight, rect.width()));
    painter->restore();
}

QString GridLayoutRegistryKey(const QString& gridClass, const QString& suffix)
{
    TOmbModule* module = ApplicationModule();
    HX_CHECK(module != nullptr);
    // A class "Orders" with suffix "Main" ends in \GridLayout\Orders\Main, without a suffix in
    // \GridLayout\Orders.
    QString key = module->GetRegistryPath() + QStringLiteral("\\GridLayout\\") + gridClass;
    if (!suffix.isEmpty())
        key += QLatin1Char('\\') + suffix;
    return key;
}

THxGridView::THxGridView(QWidget* owner) : QObject(owner)
{
    HX_CHECK(owner != nullptr);
    BuildGrid(owner);
}

THxGridView::~THxGridView() = default;

void THxGridView::BuildGrid(QWidget* owner)
{
    // The widgets below ask this view for its model when they draw or measure, so the model is
    // made before them.
    m_view = new TcxOmbrelGridTableView(*this);
    // The group box over the rows, the filter box under them.
    auto* panel = new QWidget(owner);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    m_groupBox = new TGridGroupBox(*this, panel);
    m_grid = new THxGridControl(*this, panel);
    m_filterBox = new TGridFilterBox(*this, panel);
    panelLayout->addWidget(m_groupBox);
    panelLayout->addWidget(m_grid, 1);
    panelLayout->addWidget(m_filterBox);
    if (!owner->layout()) {
        auto* layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    owner->layout()->addWidget(panel);
    // The header is set before header() is read below: the settings and connections must go to
    // this one, not the tree's first header.
    m_header = new THxGridHeader(*this, m_grid);
    m_grid->setHeader(m_header);
    m_boldFont = m_grid->font();
    m_boldFont.setBold(true);

    m_grid->setModel(m_view);
    m_grid->setItemDelegate(new TGridCellDelegate(*this));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    KeepCellEditorKeys(m_grid);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setTextElideMode(Qt::ElideRight);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setRootIsDecorated(false);
    m_grid->setSortingEnabled(false);
    m_grid->setExpandsOnDoubleClick(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* header = m_grid->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setStretchLastSection(true);
    header->setSortIndicatorShown(false);

    GuardedConnect(header, &QHeaderView::sectionClicked, this, [this](int logical) { HeaderClicked(logical); });
    // A wider or narrower column wraps its texts in more or fewer lines.
    GuardedConnect(header, &QHeaderView::sectionResized, this, [this] {
        if (m_autoRowHeight)
            m_grid->RemeasureRows();
    });
    GuardedConnect(header, &QHeaderView::sectionMoved, this, [this](int logical, int, int) {
        m_view->PlaceExpandArrows();
        ColumnPositionChanged(m_view->Column(logical));
        WidenTreeColumn();
    });
    GuardedConnect(m_grid.data(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Group rows have no record: a double click there just expands or collapses.
        if (m_view->RecordIndexOf(index) >= 0)
            DblClick();
    });
    GuardedConnect(m_grid.data(), &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { ShowPopup(pos); });
}

int THxGridView::GetRecordImageIndex(int)
{
    return -1;
}

void THxGridView::DblClick() {}

void THxGridView::ApplyDefaultLayout() {}

void THxGridView::ClearColumns()
{
    m_columns.Clear();
    m_view->RemoveAllColumns();
    // The header keeps moved and hidden sections by logical index: start afresh.
    QHeaderView* header = m_grid->header();
    for (int logical = 0; logical < header->count(); ++logical)
        header->setSectionHidden(logical, false);
}

void THxGridView::ClearData()
{
    m_view->BeginUpdate();
    m_view->SetRecordCount(0);
    m_view->EndUpdate();
}

TcxOmbrelGridColumn* THxGridView::AddColumn(const QString& caption, const QString& valueType)
{
    TcxOmbrelGridColumn* column = m_view->CreateColumn();
    column->Caption = caption;
    column->ValueType = ValueTypeOf(valueType);
    // The tag is the id by which callers and the stored layout name the column; it stays the same
    // when the column moves.
    m_columns.Add(column->Tag, column);
    return column;
}

int THxGridView::ColumnIndexOf(int id) const
{
    return m_columns.GetValue(id)->Index();
}

void THxGridView::MoveColumn(int id, int position)
{
    QHeaderView* header = m_grid->header();
    if (position < 0 || position >= header->count())
        throw EArgumentOutOfRangeException(QStringLiteral("Column position %1").arg(position));
    // moveSection takes places on screen, not ids, so the id is turned into the column's present
    // place. Positions run from 0 to the section count less 1.
    const int from = ColumnIndexOf(id);
    if (from != position)
        header->moveSection(from, position);
}

void THxGridView::GroupByColumn(int id)
{
    TcxOmbrelGridColumn* column = ColumnById(id);
    // The new level goes below the existing ones: with levels 0 and 1 taken it becomes 2, with
    // none taken 0. The column's own level is left out of the count.
    int next = 0;
    for (const TcxOmbrelGridColumn* grouped : m_view->GroupedColumns())
        if (grouped != column)
            next = std::max(next, grouped->GroupIndex + 1);
    m_view->BeginUpdate();
    column->GroupIndex = next;
    column->SetVisible(false);
    // In a list limited to one group this sends the earlier group column back among the shown ones
    // and gives this one level 0.
    ColumnPositionChanged(column);
    m_view->Changed();
    m_view->EndUpdate();
    // After EndUpdate, because the widening in it returns at once while an update is running.
    GroupingChanged();
}

void THxGridView::UngroupColumn(int id, int position)
{
    TcxOmbrelGridColumn* column = ColumnById(id);
    if (column->GroupIndex < 0)
        return;
    m_view->BeginUpdate();
    column->GroupIndex = -1;
    // The levels under it move up one.
    int level = 0;
    // Levels 0, 1, 2 with the middle one gone are 0 and 2, and become 0 and 1.
    for (TcxOmbrelGridColumn* grouped : m_view->GroupedColumns())
        grouped->GroupIndex = level++;
    column->SetVisible(true);
    // A negative position leaves the column at its place; one past the end is brought back to the
    // last, since MoveColumn would throw.
    if (position >= 0)
        MoveColumn(id, std::min(position, m_view->ColumnCount() - 1));
    m_view->Changed();
    m_view->EndUpdate();
    // Hidden while grouped, it may have had no width of its own yet.
    m_grid->setColumnWidth(id, std::max(m_grid->columnWidth(id), column->BestFitWidth()));
    GroupingChanged();
}

bool THxGridView::DropsOnGroupBox(const QPoint& global) const
{
    if (!m_grid || !m_groupBox->isVisible())
        return false;
    return m_groupBox->rect().contains(m_groupBox->mapFromGlobal(global));
}

void THxGridView::SetGroupingEnabled(bool enabled)
{
    m_groupingEnabled = enabled;
    // Disabling hides the box and stops grouping by drag; columns already grouped stay so.
    m_groupBox->setVisible(enabled);
}

void THxGridView::SetAutoRowHeight(bool enabled)
{
    if (m_autoRowHeight == enabled)
        return;
    m_autoRowHeight = enabled;
    m_grid->setWordWrap(enabled);
    m_grid->RemeasureRows();
}

void THxGridView::SetGroupRowStyle(TGridGroupRowStyle style)
{
    m_groupRowStyle = style;
    m_grid->RemeasureRows();
}

int THxGridView::GroupRowHeight() const
{
    return m_groupRowStyle == TGridGroupRowStyle::Standard ? kStandardGroupRowHeight : kOffice11GroupRowHeight;
}

void THxGridView::GroupByDrag(int id)
{
    if (!m_groupingEnabled)
        return;
    // The rows stay under one shown column at least.
    int shown = 0;
    for (int tag = 0; tag < m_view->ColumnCount(); ++tag)
        if (m_view->Column(tag)->Visible())
            ++shown;
    // Grouping hides the column, so two must be shown beforehand; a column already grouped is not
    // grouped again.
    if (shown < 2 || ColumnById(id)->GroupIndex >= 0)
        return;
    GroupByColumn(id);
}

void THxGridView::UngroupByDrag(int id, const QPoint& global)
{
    // -1 stands for a drop outside the header: the column is shown again where it was.
    int position = -1;
    const QPoint inHeader = m_header->viewport()->mapFromGlobal(global);
    if (m_header->viewport()->rect().contains(inHeader)) {
        // Before the column under the mouse when on its left half, else after it.
        const int logical = m_header->logicalIndexAt(inHeader);
        // Beside the last section there is no column under the mouse, and the column goes to the
        // end.
        position = m_view->ColumnCount() - 1;
        if (logical >= 0) {
            const int middle = m_header->sectionViewportPosition(logical) + m_header->sectionSize(logical) / 2;
            position = m_header->visualIndex(logical) + (inHeader.x() < middle ? 0 : 1);
            // Taking the column out moves those behind it one place forward. Column at 1 dropped
            // on the right half of the one at 3: 3 + 1 = 4, less 1 gives 3, right behind it.
            if (ColumnIndexOf(id) < position)
                --position;
        }
    }
    UngroupColumn(id, position);
}

void THxGridView::SetSortOrder(int id, int order)
{
    ColumnById(id)->SortOrder = order;
    m_view->Changed();
}

template <typename F>
void THxGridView::KeepingGroupExpansion(F&& change)
{
    // States are kept by group value, as the model indexes of the old rows do not outlast the
    // rebuild.
    std::vector<std::pair<QVariant, bool>> states;
    for (const QModelIndex& group : m_view->GroupRows())
        states.emplace_back(m_view->GroupValue(group), m_grid->isExpanded(group));
    change();
    for (const QModelIndex& group : m_view->GroupRows()) {
        const QVariant value = m_view->GroupValue(group);
        // A group whose value was not there before, such as one a cleared filter brings back,
        // starts expanded.
        bool expand = true;
        for (const auto& [old, expanded] : states)
            if (CompareGridValues(old, value) == 0)
                expand = expanded;
        if (expand)
            m_grid->setExpanded(group, true);
    }
}

void THxGridView::HeaderClicked(int logical)
{
    // Expanded groups stay so across a change of sort order.
    KeepingGroupExpansion([&] {
        m_view->BeginUpdate();
        TcxOmbrelGridColumn* clicked = m_view->Column(logical);
        // The new order is worked out before the loop wipes the old one. Unsorted and descending
        // turn ascending, ascending turns descending.
        const int order = clicked->SortOrder == soAscending ? soDescending : soAscending;
        // Group columns keep their order, so the groups stay as they are while the rows in them
        // are sorted anew.
        for (int tag = 0; tag < m_view->ColumnCount(); ++tag)
            if (m_view->Column(tag)->GroupIndex < 0)
                m_view->Column(tag)->SortOrder = soNone;
        clicked->SortOrder = order;
        m_view->Changed();
        m_view->EndUpdate();
    });
}

void THxGridView::ColumnPositionChanged(TcxOmbrelGridColumn* column)
{
    // The column passed in is the one that stays grouped. Nothing happens unless the list allows
    // one group and this column is part of a grouping.
    if (!SingleGroup || column->GroupIndex < 0)
        return;
    const std::vector<TcxOmbrelGridColumn*> grouped = m_view->GroupedColumns();
    if (grouped.size() < 2)
        return;
    // Example: one column at level 0, the new one at 1. The older is grouped[0], loses its level
    // and is shown; the new one moves to 0.
    TcxOmbrelGridColumn* other = grouped[0] == column ? grouped[1] : grouped[0];
    other->GroupIndex = -1;
    other->SetVisible(true);
    column->GroupIndex = 0;
    m_view->Changed();
}

void THxGridView::GroupingChanged()
{
    ExpandAllGroups();
    WidenTreeColumn();
}

void THxGridView::WidenTreeColumn()
{
    // The first shown column holds the groups' indent and the row images in
    // front of its texts: its best fit counts both, and it takes that fit
    // when the indent grows or another column comes first, so that its texts
    // stay whole (a width the user made wider stays).
    // Rows being rebuilt are measured once they are (the grouping's change
    // ends with this call); a list not on screen yet takes its fit when it
    // first shows.
    if (m_view->Updating())
        return;
    if (!m_grid->isVisible()) {
        WidenToBestFit();
        return;
    }
    const int tree = m_grid->treePosition();
    if (tree < 0 || tree >= m_view->ColumnCount() || !m_view->Column(tree)->Visible())
        return;
    m_grid->setColumnWidth(tree, std::max(m_grid->columnWidth(tree), m_view->Column(tree)->BestFitWidth()));
}

void THxGridView::SetPopupMenu(QMenu* popup)
{
    m_popup = popup;
}

void THxGridView::ShowPopup(const QPoint& pos)
{
    if (!m_popup)
        return;
    bool anyVisible = false;
    // A menu whose entries are hidden, or that has separators alone, is not opened as an empty
    // frame.
    for (const QAction* action : m_popup->actions())
        anyVisible = anyVisible || (action->isVisible() && !action->isSeparator());
    if (anyVisible)
        m_popup->popup(m_grid->viewport()->mapToGlobal(pos));
}

int THxGridView::GetSelectedRecordIndex() const
{
    // Several selected rows, or none, give -1; a single group row gives a negative number too,
    // having no record.
    if (m_grid->selectionModel()->selectedRows().size() != 1)
        return -1;
    return m_view->RecordIndexOf(m_grid->currentIndex());
}

int THxGridView::SelectedRowCount() const
{
    int count = 0;
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows())
        if (m_view->RecordIndexOf(row) >= 0)
            ++count;
    return count;
}

bool THxGridView::GetSelectedRecordIndexes(std::vector<int>& list) const
{
    list.clear();
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows()) {
        const int record = m_view->RecordIndexOf(row);
        if (record >= 0)
            list.push_back(record);
    }
    return !list.empty();
}

QVariant THxGridView::DateTimeToVariant(TDateTime value)
{
    // Zero stands for no date and gives a null value, which filters treat as blank.
    if (value == 0)
        return {};
    return DateTimeToStr(value);
}

void THxGridView::ExpandAllGroups()
{
    m_grid->expandAll();
}

void THxGridView::CollapseAllGroups()
{
    m_grid->collapseAll();
}

void THxGridView::ClearFilter()
{
    KeepingGroupExpansion([&] {
        m_view->BeginUpdate();
        for (int tag = 0; tag < m_view->ColumnCount(); ++tag) {
            m_view->Column(tag)->FilterValues.reset();
            m_view->Column(tag)->CustomFilter.reset();
        }
        m_view->Changed();
        m_view->EndUpdate();
    });
}

void THxGridView::FilterChanged()
{
    KeepingGroupExpansion([&] { m_view->Changed(); });
}

void THxGridView::SetFilterValue(int id, const QString& text)
{
    TcxOmbrelGridColumn* column = ColumnById(id);
    // A column has either picked values or a custom filter: setting one clears the other, here and
    // in SetCustomFilter.
    column->CustomFilter.reset();
    column->FilterValues = QSet<QString>{text};
    FilterChanged();
}

void THxGridView::SetCustomFilter(int id, const TGridCustomFilter& filter)
{
    TcxOmbrelGridColumn* column = ColumnById(id);
    column->FilterValues.reset();
    column->CustomFilter = filter;
    FilterChanged();
}

void THxGridView::ClearColumnFilter(int id)
{
    TcxOmbrelGridColumn* column = ColumnById(id);
    column->FilterValues.reset();
    column->CustomFilter.reset();
    FilterChanged();
}

bool THxGridView::EditCustomFilter(int id)
{
    const TcxOmbrelGridColumn* column = ColumnById(id);
    bool blanks = false;
    // A copy, so the dialog starts from the present filter and leaves the column untouched until
    // accepted.
    std::optional<TGridCustomFilter> current = column->CustomFilter;
    // A value picked from the list is the first condition the dialog shows.
    if (!current && column->FilterValues && column->FilterValues->size() == 1)
        current = TGridCustomFilter{{TGridFilterOperator::Equal, *column->FilterValues->begin(), {}}, std::nullopt, false};
    TGridCustomFilterDialog dialog(m_grid, column->Caption, column->ValueType, m_view->FilterItems(id, blanks), current);
    if (dialog.exec() != QDialog::Accepted || !dialog.Filter())
        return false;
    // This also drops a value picked earlier from the list, which the accepted conditions now
    // replace.
    SetCustomFilter(id, *dialog.Filter());
    return true;
}

TGridFilterList* THxGridView::ShowFilterList(int id)
{
    // The list deletes itself when closed, so the returned pointer is good just while it is open.
    auto* list = new TGridFilterList(*this, id, m_grid);
    const int logical = ColumnById(id)->Tag;
    const QRect button = m_header->FilterButtonRect(logical);
    // A list wider than its column is moved left to end at the button: section at 100, button
    // ending at 176, list 120 wide gives 56. A wide column has the list at its left edge. The
    // value is kept from going left of the header.
    const int left = std::min(m_header->sectionViewportPosition(logical), button.right() - list->width());
    list->move(m_header->viewport()->mapToGlobal(QPoint(std::max(left, 0), m_header->height())));
    list->show();
    list->setFocus();
    return list;
}

QString THxGridView::FilterText() const
{
    std::vector<const TcxOmbrelGridColumn*> filtered;
    for (int tag = 0; tag < m_view->ColumnCount(); ++tag)
        if (m_view->Column(tag)->Filtered())
            filtered.push_back(m_view->Column(tag));
    std::stable_sort(filtered.begin(), filtered.end(),
                     [](const TcxOmbrelGridColumn* a, const TcxOmbrelGridColumn* b) { return a->Index() < b->Index(); });
    const QString orText = GetLibraryText(QStringLiteral("or"));
    QStringList parts;
    for (const TcxOmbrelGridColumn* column : filtered) {
        QStringList values;
        if (column->FilterValues) {
            // A set has no order of its own; sorting keeps the text the same from one refresh to
            // the next.
            QStringList sorted(column->FilterValues->begin(), column->FilterValues->end());
            sorted.sort();
            for (const QString& value : sorted)
                values << QStringLiteral("%1 = '%2'").arg(column->Caption, value);
            if (values.isEmpty())
                values << QStringLiteral("%1 = ''").arg(column->Caption);
            // Several values are put in brackets, as "or" would otherwise mix with the "and"
            // between columns: (City = 'A' or City = 'B') and Price >= '5'.
            parts << (values.size() == 1 ? values[0] : QLatin1Char('(') + values.join(QLatin1Char(' ') + orText + QLatin1Char(' ')) + QLatin1Char(')'));
        }
        if (column->CustomFilter)
            parts << GridCustomFilterText(column->Caption, *column->CustomFilter);
    }
    return parts.join(QLatin1Char(' ') + GetLibraryText(QStringLiteral("and")) + QLatin1Char(' '));
}

void THxGridView::RowsRebuilt()
{
    if (!m_grid)
        return;
    // The header's buttons show which columns are filtered, so they are painted anew along with
    // the other two.
    m_header->viewport()->update();
    m_groupBox->update();
    m_filterBox->Refresh();
}

void THxGridView::ApplyBestFit()
{
    // Every width set here: a widening still due adds nothing to it.
    m_widenWhenShown = false;
    // Unlike the widening, this also narrows, and sets hidden columns' widths too.
    for (int tag = 0; tag < m_view->ColumnCount(); ++tag)
        m_grid->setColumnWidth(tag, m_view->Column(tag)->BestFitWidth());
}

void THxGridView::WidenToBestFit()
{
    if (m_grid->isVisible()) {
        WidenShownColumns();
        return;
    }
    // The flag notes that a widening is due; further calls before the list shows add nothing.
    if (!m_widenWhenShown) {
        m_widenWhenShown = true;
        m_grid->installEventFilter(this);
    }
}

void THxGridView::WidenShownColumns()
{
    for (int tag = 0; tag < m_view->ColumnCount(); ++tag)
        if (m_view->Column(tag)->Visible())
            m_grid->setColumnWidth(tag, std::max(m_grid->columnWidth(tag), m_view->Column(tag)->BestFitWidth()));
}

bool THxGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Show) {
        // The filter serves for one show. The flag may have been cleared by ApplyBestFit in the
        // meantime, in which case its widths stand.
        m_grid->removeEventFilter(this);
        if (std::exchange(m_widenWhenShown, false))
            WidenShownColumns();
    }
    return QObject::eventFilter(watched, event);
}

namespace {

const QString kLayoutsVersionValue = QStringLiteral("GridLayoutVersion");

// The first run of a new version starts every list from its default layout:
// the layouts the versions before stored are dropped once, when the first
// list of the run loads, and the version they are now for noted beside the
// module's. What the lists store from then on is read back as in any run (a
// window closed and opened again finds its list as it was left).
void DropOlderVersionsLayouts(TOmbModule& module)
{
    if (!module.IsNewVersion())
        return;
    ISettingsStore& store = module.Store();
    const QString version = GetVersionText(true);
    const auto kept = store.ReadString(TSettingsHive::User, module.GetRegistryPath(), kLayoutsVersionValue);
    // The first list of the run has written this version, so the lists after it leave the layouts
    // alone.
    if (kept && *kept == version)
        return;
    // The version is noted after the delete: a delete that throws leaves it unnoted and is tried
    // again by the next list.
    store.DeleteKey(module.GetRegistryPath() + QStringLiteral("\\GridLayout"));
    module.WriteString(kLayoutsVersionValue, version);
}

} // namespace

void THxGridView::LoadLayout(const QString& suffix)
{
    TOmbModule* module = ApplicationModule();
    HX_CHECK(module != nullptr);
    DropOlderVersionsLayouts(*module);
    m_view->BeginUpdate();
    // A layout that cannot be read is logged and the default applied over whatever was already
    // set, so the list still opens. The columns must exist by now.
    try {
        const QString key = GridLayoutRegistryKey(GridClassName(), suffix);
        if (module->Store().KeyExists(TSettingsHive::User, key))
            ReadLayout(key);
        else
            ApplyDefaultLayout();
    } catch (...) {
        LogGuiException(std::current_exception());
        ApplyDefaultLayout();
    }
    m_view->Changed();
    m_view->EndUpdate();
}

void THxGridView::ReadLayout(const QString& key)
{
    ISettingsStore& store = ApplicationModule()->Store();
    const int count = m_view->ColumnCount();
    // The columns in their current order: each move shifts the others.
    std::vector<TcxOmbrelGridColumn*> columns(static_cast<size_t>(count));
    // Index() must run over 0 to count - 1 without gaps or repeats, as it serves as the slot here.
    for (int tag = 0; tag < count; ++tag)
        columns[static_cast<size_t>(m_view->Column(tag)->Index())] = m_view->Column(tag);
    for (TcxOmbrelGridColumn* column : columns) {
        const QString id = QString::number(column->Tag);
        // A value not stored leaves the position as it is, while one out of range throws and ends
        // in the default layout.
        if (const auto position = store.ReadInteger(TSettingsHive::User, key, kColumnValue + id))
            MoveColumn(column->Tag, CheckedStoredValue(position, 0, count - 1));
        if (const auto sort = store.ReadInteger(TSettingsHive::User, key, kSortValue + id))
            column->SortOrder = CheckedStoredValue(sort, soNone, soDescending);
    }
    const auto group = store.ReadInteger(TSettingsHive::User, key, kGroupColumnValue);
    // One group column at most is stored. A number outside the columns is passed over here,
    // without an error, and no column is grouped by it.
    if (group && *group >= 0 && *group < count) {
        TcxOmbrelGridColumn* column = m_view->Column(*group);
        column->GroupIndex = 0;
        column->SetVisible(false);
    }
}

namespace {

// Whether the key holds exactly these integer values and nothing else.
bool StoredValuesAre(ISettingsStore& store, const QString& key, const std::vector<std::pair<QString, int>>& values)
{
    if (!store.KeyExists(TSettingsHive::User, key) || !store.SubKeyNames(TSettingsHive::User, key).isEmpty())
        return false;
    // Equal counts and a match for each expected name together rule out extra values, since the
    // names differ from one another.
    if (store.ValueNames(TSettingsHive::User, key).size() != qsizetype(values.size()))
        return false;
    for (const auto& [name, value] : values) {
        const auto stored = store.ReadInteger(TSettingsHive::User, key, name);
        if (!stored || *stored != value)
            return false;
    }
    return true;
}

} // namespace

void THxGridView::SaveLayout(const QString& suffix)
{
    try {
        ISettingsStore& store = ApplicationModule()->Store();
        const QString key = GridLayoutRegistryKey(GridClassName(), suffix);
        std::vector<std::pair<QString, int>> values;
        const std::vector<TcxOmbrelGridColumn*> grouped = m_view->GroupedColumns();
        // ReadLayout restores a single group column, so a nested grouping is not stored at all.
        if (grouped.size() == 1)
            values.emplace_back(kGroupColumnValue, grouped[0]->Tag);
        for (int tag = 0; tag < m_view->ColumnCount(); ++tag) {
            const QString id = QString::number(tag);
            // A column with tag 2 standing first gives "Column2" = 0, beside its order in "Sort2".
            values.emplace_back(kColumnValue + id, ColumnIndexOf(tag));
            values.emplace_back(kSortValue + id, m_view->Column(tag)->SortOrder);
        }
        // Every list saves its layout when the program closes: one that has
        // not changed is left as stored rather than deleted and written again
        // value by value, each write replacing the settings file.
        if (StoredValuesAre(store, key, values))
            return;
        // Deleting first clears values no longer in the set, such as the group column of a list
        // ungrouped since.
        DeleteLayout(suffix);
        if (!store.CreateKey(key) && !store.KeyExists(TSettingsHive::User, key))
            return;
        for (const auto& [name, value] : values) {
            // A failed write leaves a partial layout; the throw leads to the handler below, which
            // deletes it, so that the next load takes the default.
            if (!store.WriteInteger(key, name, value))
                throw Exception(QStringLiteral("Cannot write the grid layout value ") + name);
        }
    } catch (...) {
        LogGuiException(std::current_exception());
        // The cleanup has its own handler so that a second failure is logged too and does not
        // reach the caller.
        try {
            DeleteLayout(suffix);
        } catch (...) {
            LogGuiException(std::current_exception());
        }
    }
}

void THxGridView::DeleteLayout(const QString& suffix)
{
    ApplicationModule()->Store().DeleteKey(GridLayoutRegistryKey(GridClassName(), suffix));
}
