#pragma once
// The rows and columns behind a list: read-only records, columns that keep
// their caption, value type, sort order and group index, and the tree of
// group rows and data rows the tree view shows. Rows are rebuilt as a whole
// after every change (data, sort, grouping, filter): the lists hold at most a
// few ten thousand rows and a rebuild sorts record indexes, not items.

#include "common/base/DateTime.h"
#include "forms/grid/GridFilter.h"

#include <QAbstractItemModel>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class THxGridView;
class TcxOmbrelGridTableView;

enum class TGridValueType : unsigned char { None, String, Integer, DateTime, Float };

// 0 none, 1 ascending, 2 descending (the stored values of a layout).
enum TGridSortOrder : int { soNone = 0, soAscending = 1, soDescending = 2 };

class TcxOmbrelGridColumn {
public:
    TcxOmbrelGridColumn(TcxOmbrelGridTableView& view, int tag) : Tag(tag), m_view(view) {}

    // The column's place in the view's logical order; equals its id.
    int Tag;
    QString Caption;
    TGridValueType ValueType = TGridValueType::None;
    int SortOrder = soNone;
    int GroupIndex = -1;
    // Display texts a row must show in this column to pass the filter; none: no filter.
    std::optional<QSet<QString>> FilterValues;
    // The conditions a row's cell must meet; none: no filter.
    std::optional<TGridCustomFilter> CustomFilter;
    bool Filtered() const { return FilterValues.has_value() || CustomFilter.has_value(); }

    // The position the user sees (hidden columns keep theirs).
    int Index() const;
    int VisibleIndex() const;
    bool Visible() const;
    void SetVisible(bool visible);
    // The widest of the caption and the cells, each cell with the row image
    // drawn in front of its text.
    int BestFitWidth() const;

private:
    TcxOmbrelGridTableView& m_view;
};

class TcxOmbrelGridTableView : public QAbstractItemModel {
public:
    explicit TcxOmbrelGridTableView(THxGridView& grid);
    ~TcxOmbrelGridTableView() override;

    THxGridView& GridView() const { return m_grid; }

    // Columns.
    TcxOmbrelGridColumn* CreateColumn();
    void RemoveAllColumns();
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TcxOmbrelGridColumn* Column(int tag) const { return m_columns[static_cast<size_t>(tag)].get(); }
    // Columns with group index 0 or more, by group index.
    std::vector<TcxOmbrelGridColumn*> GroupedColumns() const;

    // Records: values are kept by column type (dates as TDateTime doubles).
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    void SetRecordCount(int count);
    int AppendRecord();
    void SetValue(int record, int tag, const QVariant& value);
    QVariant Value(int record, int tag) const;
    QString DisplayText(int record, int tag) const;
    // The text a cell shows in its column's filter list (a date without its time).
    QString FilterText(int record, int tag) const;
    // The distinct filter texts of the column over the rows the other
    // columns' filters let through, in the column's order; `blanks` tells
    // whether one of those rows is blank in it.
    std::vector<QString> FilterItems(int tag, bool& blanks) const;

    // Changes are collected between BeginUpdate and EndUpdate; the outermost
    // EndUpdate rebuilds the rows once.
    void BeginUpdate();
    void EndUpdate();
    // Between BeginUpdate and EndUpdate: the rows may not be the columns' yet.
    bool Updating() const { return m_updateLevel > 0; }
    void Changed();

    // Rows as the view shows them.
    bool IsGroupRow(const QModelIndex& index) const;
    // -1 for a group row or an invalid index.
    int RecordIndexOf(const QModelIndex& index) const;
    // The row (column 0) that shows `record`; invalid when filtered out.
    QModelIndex IndexOfRecord(int record) const;
    // The grouped value of a group row (a date without its time for dates).
    QVariant GroupValue(const QModelIndex& index) const;
    // Every group row, parents before children.
    std::vector<QModelIndex> GroupRows() const;
    // The column whose cell shows a group row's caption: the first column
    // shown (0 when none). Spanned over the row when it is the first column
    // by number, else drawn by the row over the cells after it.
    int GroupCaptionColumn() const;
    // Puts the expand arrows and the group captions in the first column shown.
    void PlaceExpandArrows() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TNode {
        int Parent = -1;
        int Record = -1; // -1 for the root and group rows
        int Row = 0;     // position under the parent
        int Level = -1;  // group level; -1 for the root and data rows
        std::vector<int> Children;
    };
    void Rebuild();
    // Whether the record passes every column's filter but `skipTag`'s.
    bool PassesFilter(int record, int skipTag = -1) const;
    QVariant GroupKey(int record, int tag) const;
    const TNode& NodeOf(const QModelIndex& index) const;

    THxGridView& m_grid;
    std::vector<std::unique_ptr<TcxOmbrelGridColumn>> m_columns;
    std::vector<std::vector<QVariant>> m_records;
    std::vector<TNode> m_nodes;
    std::vector<int> m_nodeOfRecord;
    int m_updateLevel = 0;
    bool m_dirty = false;
};

// Orders two cell values of one column: nulls first, numbers and dates by
// value, texts without regard to case.
int CompareGridValues(const QVariant& a, const QVariant& b);
// A value as a column of `type` keeps it: a text that is no number or date
// stays a text. Texts are read in the user's format, the one the cells show.
QVariant ConvertGridValue(TGridValueType type, const QVariant& value);
