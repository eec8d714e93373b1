/*
 * Stores the grid's records and shows them to Qt as a tree, filtered, sorted and placed under
 * group rows. Values are converted to their column's type on the way in; Rebuild then turns
 * m_records into m_nodes, with node 0 as the hidden root and a node's number as the internal id of
 * its indexes. Changes to the records end in Changed, which rebuilds at once or, inside
 * BeginUpdate and EndUpdate, when the last level closes. A record's number outlives a rebuild, a
 * QModelIndex does not. GroupKey cuts dates to the day for groups and filters alike.
 */
#include "forms/grid/OmbrelGridTableView.h"

#include "common/text/DateTimeScanner.h"
#include "common/base/FloatText.h"
#include "common/text/FormatDateTime.h"
#include "common/text/NumberText.h"
#include "forms/grid/HxGridView.h"

#include <QDateTime>
#include <QHash>
#include <QHeaderView>

#include <algorithm>
#include <cmath>

namespace {

bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    // Other types, bool among them, are compared through their text.
    default:
        return false;
    }
}

QString DateText(TDateTime d)
{
    try {
        return DateTimeToStr(d);
    } catch (...) {
        // A value the formatter raises on is shown as its plain number, so one odd cell does not
        // stop the painting.
        return QString::number(d);
    }
}

// A date or date and time written the ISO way ("2026-12-31",
// "2026-12-31T08:00:00", "2026-12-31 08:00:00"), which a database or a file
// may give whatever the user's format.
bool TryIsoTextToDateTime(const QString& text, TDateTime& value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 10 || trimmed.at(4) != u'-' || trimmed.at(7) != u'-')
        return false;
    QDateTime read;
    if (trimmed.size() == 10)
        read = QDateTime(QDate::fromString(trimmed, Qt::ISODate), QTime(0, 0));
    else
        read = QDateTime::fromString(QString(trimmed).replace(10, 1, u'T'), Qt::ISODate);
    // "2026-13-01" has its dashes in place and gets this far, but is no date.
    if (!read.isValid())
        return false;
    value = QDateTimeToDateTime(read);
    return true;
}

// A typed column's cell that holds nothing: neither a value nor NULL.
bool IsBlank(const QVariant& v)
{
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Where a value sorts among the others: NULL, blank, numbers, then texts.
int SortRank(const QVariant& v)
{
    // An ascending sort thus gives NULL, "", 5, "abc". Values of rank 0 count as equal to each
    // other, and so do those of rank 1; CompareGridValues relies on it.
    if (v.isNull() || !v.isValid())
        return 0;
    if (IsBlank(v))
        return 1;
    return IsNumber(v) ? 2 : 3;
}

} // namespace

QVariant ConvertGridValue(TGridValueType type, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case TGridValueType::String:
        return value.toString();
    case TGridValueType::Integer:
        if (IsNumber(value))
            return value.toLongLong();
        {
            bool ok = false;
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            // Text that is no number is kept as it came, so it stays readable and sorts after the
            // numbers: " 42 " becomes 42, "4.5" stays text. Float and DateTime do the same with
            // text they cannot read.
            return ok ? QVariant(n) : QVariant(value.toString());
        }
    case TGridValueType::Float: {
        if (IsNumber(value))
            return value.toDouble();
        double d = 0;
        if (TryTextToFloat(value.toString(), d))
            return d;
        return value.toString();
    }
    case TGridValueType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return QDateTimeToDateTime(value.toDateTime());
        if (IsNumber(value))
            return value.toDouble();
        TDateTime d = 0;
        if (TryTextToDateTimeGlobal(value.toString(), d) || TryIsoTextToDateTime(value.toString(), d))
            return d;
        return value.toString();
    }
    case TGridValueType::None:
        break;
    }
    return value;
}

int CompareGridValues(const QVariant& a, const QVariant& b)
{
    const int aRank = SortRank(a);
    const int bRank = SortRank(b);
    if (aRank != bRank)
        return aRank < bRank ? -1 : 1;
    if (aRank < 2)
        return 0;
    if (aRank == 2) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Case is ignored, so "Paris" and "PARIS" fall in one group.
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

int TcxOmbrelGridColumn::Index() const
{
    // Tag is the header's logical number and stays; this is the position on screen, which changes
    // when columns are moved.
    return m_view.GridView().Grid()->header()->visualIndex(Tag);
}

int TcxOmbrelGridColumn::VisibleIndex() const
{
    if (!Visible())
        return -1;
    const QHeaderView* header = m_view.GridView().Grid()->header();
    // With A hidden, then B and C, column C stands at position 2 and gets 1.
    int visible = 0;
    for (int pos = 0; pos < Index(); ++pos)
        if (!header->isSectionHidden(header->logicalIndex(pos)))
            ++visible;
    return visible;
}

bool TcxOmbrelGridColumn::Visible() const
{
    return !m_view.GridView().Grid()->header()->isSectionHidden(Tag);
}

void TcxOmbrelGridColumn::SetVisible(bool visible)
{
    m_view.GridView().Grid()->header()->setSectionHidden(Tag, !visible);
    // Hiding or showing a column can change which one is shown first, and the arrows belong there.
    m_view.PlaceExpandArrows();
}

int TcxOmbrelGridColumn::BestFitWidth() const
{
    // The rows' images are part of their cells' measure.
    const THxGridControl* control = m_view.GridView().Grid();
    return std::max(control->ContentWidth(Tag), control->header()->sectionSizeHint(Tag));
}

TcxOmbrelGridTableView::TcxOmbrelGridTableView(THxGridView& grid) : QAbstractItemModel(&grid), m_grid(grid)
{
    // The root has to exist before the first Rebuild, since an invalid index resolves to node 0.
    m_nodes.resize(1);
}

TcxOmbrelGridTableView::~TcxOmbrelGridTableView() = default;

TcxOmbrelGridColumn* TcxOmbrelGridTableView::CreateColumn()
{
    // The tag is both the column's index in m_columns and its header section. That holds because
    // columns are added at the end and removed all together.
    const int tag = ColumnCount();
    beginInsertColumns({}, tag, tag);
    m_columns.push_back(std::make_unique<TcxOmbrelGridColumn>(*this, tag));
    for (auto& record : m_records)
        record.resize(m_columns.size());
    endInsertColumns();
    return m_columns.back().get();
}

void TcxOmbrelGridTableView::RemoveAllColumns()
{
    beginResetModel();
    m_columns.clear();
    for (auto& record : m_records)
        record.clear();
    endResetModel();
    // Called after endResetModel, because Rebuild opens a reset of its own. The records remain in
    // number, without cells.
    Changed();
}

std::vector<TcxOmbrelGridColumn*> TcxOmbrelGridTableView::GroupedColumns() const
{
    std::vector<TcxOmbrelGridColumn*> grouped;
    for (const auto& column : m_columns)
        if (column->GroupIndex >= 0)
            grouped.push_back(column.get());
    // Columns with the same GroupIndex keep the order they were created in.
    std::stable_sort(grouped.begin(), grouped.end(),
        [](const TcxOmbrelGridColumn* a, const TcxOmbrelGridColumn* b) { return a->GroupIndex < b->GroupIndex; });
    return grouped;
}

void TcxOmbrelGridTableView::SetRecordCount(int count)
{
    // Records below the new count keep their values, those past it are dropped and new ones start
    // with null cells. A negative count empties the list.
    m_records.resize(static_cast<size_t>(std::max(0, count)), std::vector<QVariant>(m_columns.size()));
    Changed();
}

int TcxOmbrelGridTableView::AppendRecord()
{
    m_records.emplace_back(m_columns.size());
    Changed();
    return RecordCount() - 1;
}

void TcxOmbrelGridTableView::SetValue(int record, int tag, const QVariant& value)
{
    m_records.at(static_cast<size_t>(record)).at(static_cast<size_t>(tag)) =
        ConvertGridValue(Column(tag)->ValueType, value);
    // Outside an update this rebuilds the whole model, so filling rows belongs between BeginUpdate
    // and EndUpdate.
    Changed();
}

QVariant TcxOmbrelGridTableView::Value(int record, int tag) const
{
    return m_records.at(static_cast<size_t>(record)).at(static_cast<size_t>(tag));
}

QString TcxOmbrelGridTableView::DisplayText(int record, int tag) const
{
    const QVariant& v = m_records[static_cast<size_t>(record)][static_cast<size_t>(tag)];
    if (v.isNull())
        return {};
    // Text that could not be converted is no number and falls through to be shown as it is.
    if (Column(tag)->ValueType == TGridValueType::DateTime && IsNumber(v))
        return DateText(v.toDouble());
    if (Column(tag)->ValueType == TGridValueType::Float && IsNumber(v))
        return FloatToStr(v.toDouble());
    return v.toString();
}

void TcxOmbrelGridTableView::BeginUpdate()
{
    ++m_updateLevel;
}

void TcxOmbrelGridTableView::EndUpdate()
{
    // With two levels open the first EndUpdate takes 2 to 1 and does nothing, the second reaches 0
    // and rebuilds. An extra EndUpdate is ignored, and an unchanged view is not rebuilt, which
    // spares its open groups.
    if (m_updateLevel > 0 && --m_updateLevel == 0 && m_dirty)
        Rebuild();
}

void TcxOmbrelGridTableView::Changed()
{
    m_dirty = true;
    if (m_updateLevel == 0)
        Rebuild();
}

QVariant TcxOmbrelGridTableView::GroupKey(int record, int tag) const
{
    // In a date column 46000.75 and 46000.25 both give 46000, so two times of one day share a
    // group.
    const QVariant& v = m_records[static_cast<size_t>(record)][static_cast<size_t>(tag)];
    // Dates group by day.
    if (Column(tag)->ValueType == TGridValueType::DateTime && IsNumber(v))
        return std::floor(v.toDouble());
    return v;
}

QString TcxOmbrelGridTableView::FilterText(int record, int tag) const
{
    const QVariant key = GroupKey(record, tag);
    if (Column(tag)->ValueType == TGridValueType::DateTime && IsNumber(key))
        return DateToStr(key.toDouble());
    return DisplayText(record, tag);
}

bool TcxOmbrelGridTableView::PassesFilter(int record, int skipTag) const
{
    for (const auto& column : m_columns) {
        // FilterItems skips a column's own filter so that its list still offers the values that
        // filter hides; the other columns' filters apply.
        if (!column->Filtered() || column->Tag == skipTag)
            continue;
        const QString text = FilterText(record, column->Tag);
        if (column->FilterValues && !column->FilterValues->contains(text))
            return false;
        if (column->CustomFilter && !GridCustomFilterPasses(*column->CustomFilter, GroupKey(record, column->Tag), text))
            return false;
    }
    return true;
}

std::vector<QString> TcxOmbrelGridTableView::FilterItems(int tag, bool& blanks) const
{
    blanks = false;
    // One record per distinct text, for its value's place in the order.
    QHash<QString, int> seen;
    std::vector<int> records;
    for (int r = 0; r < RecordCount(); ++r) {
        if (!PassesFilter(r, tag))
            continue;
        const QString text = FilterText(r, tag);
        if (text.isEmpty()) {
            blanks = true;
            continue;
        }
        // Distinct by exact text: "Paris" and "PARIS" are two entries here although they form one
        // group.
        if (!seen.contains(text)) {
            seen.insert(text, r);
            records.push_back(r);
        }
    }
    std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
        // Values decide first, so 9 comes before 10; as text "10" would lead. The text settles
        // ties, such as spellings that differ only in case.
        const int c = CompareGridValues(GroupKey(a, tag), GroupKey(b, tag));
        return c != 0 ? c < 0 : FilterText(a, tag) < FilterText(b, tag);
    });
    std::vector<QString> items;
    items.reserve(records.size());
    for (const int r : records)
        items.push_back(FilterText(r, tag));
    return items;
}

void TcxOmbrelGridTableView::Rebuild()
{
    m_dirty = false;
    // The reset closes the groups and drops the selection; THxMainGridView saves and restores them
    // around its reloads.
    beginResetModel();
    std::vector<int> order;
    order.reserve(m_records.size());
    for (int r = 0; r < RecordCount(); ++r)
        if (PassesFilter(r))
            order.push_back(r);

    const std::vector<TcxOmbrelGridColumn*> grouped =
        m_columns.empty() ? std::vector<TcxOmbrelGridColumn*>{} : GroupedColumns();
    struct TKey {
        int Tag;
        bool Descending;
        bool ByGroup;
    };
    std::vector<TKey> keys;
    // Group columns come first, so records of one group end up next to each other, which the loop
    // that makes the nodes needs. They take part even without a sort order, and then ascend.
    for (const TcxOmbrelGridColumn* column : grouped)
        keys.push_back({column->Tag, column->SortOrder == soDescending, true});
    // The remaining keys rank by column creation, not by the order the user chose them in.
    for (const auto& column : m_columns)
        if (column->SortOrder != soNone && column->GroupIndex < 0)
            keys.push_back({column->Tag, column->SortOrder == soDescending, false});
    if (!keys.empty()) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const TKey& key : keys) {
                // A group column compares by day, so that within a day the next key decides:
                // 46000.9 with "A" goes before 46000.1 with "B" when names are sorted.
                const int c = key.ByGroup ? CompareGridValues(GroupKey(a, key.Tag), GroupKey(b, key.Tag))
                                          : CompareGridValues(Value(a, key.Tag), Value(b, key.Tag));
                if (c != 0)
                    return key.Descending ? c > 0 : c < 0;
            }
            // Records with equal keys keep their record order, because the sort is stable.
            return false;
        });
    }

    m_nodes.assign(1, TNode{});
    m_nodes.reserve(order.size() + 1);
    // -1 stays for records the filters drop; IndexOfRecord gives an invalid index for them.
    m_nodeOfRecord.assign(m_records.size(), -1);
    std::vector<int> openGroups; // the group node at each level for the current record
    // Works with node numbers rather than references, since push_back may move the nodes.
    auto addChild = [this](int parent, TNode node) {
        node.Parent = parent;
        node.Row = static_cast<int>(m_nodes[static_cast<size_t>(parent)].Children.size());
        m_nodes.push_back(node);
        const int id = static_cast<int>(m_nodes.size()) - 1;
        m_nodes[static_cast<size_t>(parent)].Children.push_back(id);
        return id;
    };
    int previous = -1;
    for (const int record : order) {
        size_t level = 0;
        // Counts the group levels shared with the previous record. After (Paris, 2024), the record
        // (Paris, 2025) stops at level 1: the Paris group stays open and a new 2025 group is added
        // under it. The first record shares none and opens a group at each level.
        if (previous >= 0)
            while (level < grouped.size() && level < openGroups.size() &&
                   CompareGridValues(GroupKey(previous, grouped[level]->Tag),
                                     GroupKey(record, grouped[level]->Tag)) == 0)
                ++level;
        openGroups.resize(level);
        for (; level < grouped.size(); ++level) {
            TNode group;
            group.Record = -1;
            group.Level = static_cast<int>(level);
            const int parent = level == 0 ? 0 : openGroups[level - 1];
            // A group row remembers the first record of its group for its value.
            group.Record = -2 - record;
            const int id = addChild(parent, group);
            openGroups.push_back(id);
        }
        TNode row;
        row.Record = record;
        m_nodeOfRecord[static_cast<size_t>(record)] = addChild(openGroups.empty() ? 0 : openGroups.back(), row);
        previous = record;
    }
    endResetModel();
    // Without groups the room for arrows beside the top rows is not needed.
    if (THxGridControl* control = m_grid.Grid())
        control->setRootIsDecorated(!grouped.empty());
    // Spans are set on rows of the new model, so this waits for the reset to end.
    PlaceExpandArrows();
    m_grid.RowsRebuilt();
}

void TcxOmbrelGridTableView::PlaceExpandArrows() const
{
    THxGridControl* control = m_grid.Grid();
    if (!control)
        return;
    // The tree view draws them in the first section by position, shown or
    // not: a list grouped by its first column (hidden) would have none.
    const QHeaderView* header = control->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (control->treePosition() != logical)
            control->setTreePosition(logical);
        break;
    }
    // The view spans the cell of the first column by number, from wherever
    // that column stands, and draws no arrow in it unless it holds them:
    // group rows are spanned only while that column comes first; otherwise
    // the row draws its caption from the first column shown.
    const bool span = GroupCaptionColumn() == 0;
    for (const QModelIndex& group : GroupRows())
        if (control->isFirstColumnSpanned(group.row(), group.parent()) != span)
            control->setFirstColumnSpanned(group.row(), group.parent(), span);
}

int TcxOmbrelGridTableView::GroupCaptionColumn() const
{
    const THxGridControl* control = m_grid.Grid();
    if (!control)
        return 0;
    const QHeaderView* header = control->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

const TcxOmbrelGridTableView::TNode& TcxOmbrelGridTableView::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_nodes[0];
    return m_nodes[static_cast<size_t>(index.internalId())];
}

bool TcxOmbrelGridTableView::IsGroupRow(const QModelIndex& index) const
{
    return index.isValid() && NodeOf(index).Level >= 0;
}

int TcxOmbrelGridTableView::RecordIndexOf(const QModelIndex& index) const
{
    // Group rows hold a coded record number, which must not be handed out as a record.
    if (!index.isValid() || IsGroupRow(index))
        return -1;
    return NodeOf(index).Record;
}

QModelIndex TcxOmbrelGridTableView::IndexOfRecord(int record) const
{
    if (record < 0 || record >= static_cast<int>(m_nodeOfRecord.size()))
        return {};
    const int node = m_nodeOfRecord[static_cast<size_t>(record)];
    if (node < 0)
        return {};
    return createIndex(m_nodes[static_cast<size_t>(node)].Row, 0, static_cast<quintptr>(node));
}

QVariant TcxOmbrelGridTableView::GroupValue(const QModelIndex& index) const
{
    if (!IsGroupRow(index))
        return {};
    const TNode& node = NodeOf(index);
    // Undoes Rebuild's coding: a group whose first record is 5 stores -7, and -2 - (-7) gives 5.
    // Level indexes the grouped columns as they were at the last Rebuild, so after a change of
    // GroupIndex, Changed has to run before group rows are read.
    return GroupKey(-2 - node.Record, GroupedColumns()[static_cast<size_t>(node.Level)]->Tag);
}

std::vector<QModelIndex> TcxOmbrelGridTableView::GroupRows() const
{
    std::vector<QModelIndex> rows;
    // Nodes were added from top to bottom, so parents come before the groups inside them.
    for (size_t id = 1; id < m_nodes.size(); ++id)
        if (m_nodes[id].Level >= 0)
            rows.push_back(createIndex(m_nodes[id].Row, 0, static_cast<quintptr>(id)));
    return rows;
}

QModelIndex TcxOmbrelGridTableView::index(int row, int column, const QModelIndex& parent) const
{
    const TNode& node = NodeOf(parent);
    if (row < 0 || row >= static_cast<int>(node.Children.size()) || column < 0 || column >= ColumnCount())
        return {};
    return createIndex(row, column, static_cast<quintptr>(node.Children[static_cast<size_t>(row)]));
}

QModelIndex TcxOmbrelGridTableView::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int parentId = NodeOf(child).Parent;
    // Node 0 is the root, which Qt expects as an invalid parent.
    if (parentId <= 0)
        return {};
    return createIndex(m_nodes[static_cast<size_t>(parentId)].Row, 0, static_cast<quintptr>(parentId));
}

int TcxOmbrelGridTableView::rowCount(const QModelIndex& parent) const
{
    // Children hang under column 0, matching the indexes parent() gives.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(NodeOf(parent).Children.size());
}

int TcxOmbrelGridTableView::columnCount(const QModelIndex&) const
{
    return ColumnCount();
}

QVariant TcxOmbrelGridTableView::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TNode& node = NodeOf(index);
    if (node.Level >= 0) {
        if (role == Qt::FontRole)
            return m_grid.BoldFont();
        if (role != Qt::DisplayRole || index.column() != GroupCaptionColumn())
            return {};
        const TcxOmbrelGridColumn* column = GroupedColumns()[static_cast<size_t>(node.Level)];
        const QVariant key = GroupValue(index);
        // A date shows its day, since the group spans all its times; other types show the first
        // record's text, so a group of "Paris" and "PARIS" takes the spelling that comes first.
        const QString text = column->ValueType == TGridValueType::DateTime && IsNumber(key)
                                 ? DateToStr(key.toDouble())
                                 : DisplayText(-2 - node.Record, column->Tag);
        // The two-argument arg replaces both places in one pass, so a "%2" inside a caption is
        // left as it is.
        return QStringLiteral("%1 : %2").arg(column->Caption, text);
    }
    const TcxOmbrelGridColumn* column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return DisplayText(node.Record, index.column());
    case Qt::TextAlignmentRole:
        if (column->ValueType == TGridValueType::Integer)
            return QVariant::fromValue(Qt::AlignCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant TcxOmbrelGridTableView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount())
        return {};
    if (role == Qt::DisplayRole)
        return Column(section)->Caption;
    return {};
}

Qt::ItemFlags TcxOmbrelGridTableView::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
