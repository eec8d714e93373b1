#pragma once
// The list component of the program: one tree view over one table view of
// read-only rows, columns found by id, an optional image in front of each
// row, group rows in bold, and the column layout kept in the settings per
// list class. Every list derives from it and fills the rows itself.

#include "common/containers/CustomDictionary.h"
#include "forms/grid/OmbrelGridTableView.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTreeView>

#include <vector>

class QMenu;
class THxGridHeader;
class THxGridView;
class TGridFilterBox;
class TGridFilterList;
class TGridGroupBox;

// Group rows: Office 11 (32 pixels, on the rows' background) or standard
// (23 pixels, on a band of the buttons' colour).
enum class TGridGroupRowStyle : unsigned char { Office11, Standard };

// The grid control: a tree view whose rows are the table view's.
class THxGridControl : public QTreeView {
public:
    THxGridControl(THxGridView& grid, QWidget* parent);
    THxGridView& GridView() const { return m_grid; }
    // The widest cell text of a column, as the view measures it.
    int ContentWidth(int column) const { return sizeHintForColumn(column); }
    // The rows' heights are measured again (their cells' widths changed).
    void RemeasureRows() { scheduleDelayedItemsLayout(); }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    THxGridView& m_grid;
};

// The settings key of a list's layout: the module's key, "\GridLayout\", the
// list's class name and, when given, "\" and the suffix.
QString GridLayoutRegistryKey(const QString& gridClass, const QString& suffix);

class THxGridView : public QObject {
public:
    // `owner` is the widget the grid fills; it owns the grid control.
    explicit THxGridView(QWidget* owner);
    ~THxGridView() override;

    // The name the layouts are stored under: the list's class name.
    virtual QString GridClassName() const { return QStringLiteral("THxGridView"); }
    virtual int GetRecordImageIndex(int recordIndex);
    virtual void DblClick();
    virtual void ApplyDefaultLayout();
    virtual void ClearColumns();
    virtual void ClearData();
    virtual void LoadLayout(const QString& suffix = {});
    virtual void SaveLayout(const QString& suffix = {});
    void DeleteLayout(const QString& suffix = {});

    // Adds a column whose id is its position; `valueType` "String",
    // "Integer", "Float" or "DateTime" (empty: values kept as given).
    TcxOmbrelGridColumn* AddColumn(const QString& caption, const QString& valueType = {});
    // The current position of column `id`; raises when there is none.
    int ColumnIndexOf(int id) const;
    TcxOmbrelGridColumn* ColumnById(int id) const { return m_columns.GetValue(id); }
    // Moves column `id` to `position`, as a user dragging its header.
    void MoveColumn(int id, int position);
    // Groups by column `id` as a user dragging its header into the group box.
    void GroupByColumn(int id);
    // Ungroups column `id` and shows it again at `position` (-1: where it was).
    void UngroupColumn(int id, int position = -1);
    // A header dropped on the group box, and a group box button dropped
    // outside it (on the header: at the place under the mouse).
    bool DropsOnGroupBox(const QPoint& global) const;
    void GroupByDrag(int id);
    void UngroupByDrag(int id, const QPoint& global);
    void SetSortOrder(int id, int order);

    int GetSelectedRecordIndex() const;
    int SelectedRowCount() const;
    bool GetSelectedRecordIndexes(std::vector<int>& list) const;

    // A cell value for a date-time: null for 0, else its text in the user's format.
    static QVariant DateTimeToVariant(TDateTime value);

    void SetPopupMenu(QMenu* popup);
    void ExpandAllGroups();
    void CollapseAllGroups();
    void ClearFilter();
    // A column's filter: one of its values, its custom conditions, or none.
    void SetFilterValue(int id, const QString& text);
    void SetCustomFilter(int id, const TGridCustomFilter& filter);
    void ClearColumnFilter(int id);
    // Opens the custom filter dialog of column `id`; true when accepted.
    bool EditCustomFilter(int id);
    // Opens the filter list of column `id` under its header's button.
    TGridFilterList* ShowFilterList(int id);
    // The active filter as the filter box shows it; empty when none.
    QString FilterText() const;
    // Every column takes its best-fit width.
    void ApplyBestFit();
    // Every shown column narrower than its best fit (new captions, new
    // texts) takes it; wider ones keep the width the user gave them. A grid
    // not on screen yet does it when it first shows: measuring the texts of
    // every hidden list costs the start-up the font work of each.
    void WidenToBestFit();

    // Not owned; null draws no images.
    void SetImages(const QList<QImage>* images) { m_images = images; }
    const QList<QImage>* Images() const { return m_images; }
    bool SingleGroup = false;
    // The visible index of the column that shows the row images.
    int ImageColumn = 0;
    // Off: no group box, and a header dragged up groups nothing.
    void SetGroupingEnabled(bool enabled);
    bool GroupingEnabled() const { return m_groupingEnabled; }
    // On: a data row is as tall as its tallest cell, texts wrapped at their
    // column's width; off: one line of 19 pixels.
    void SetAutoRowHeight(bool enabled);
    bool AutoRowHeight() const { return m_autoRowHeight; }
    void SetGroupRowStyle(TGridGroupRowStyle style);
    TGridGroupRowStyle GroupRowStyle() const { return m_groupRowStyle; }
    int GroupRowHeight() const;

    THxGridControl* Grid() const { return m_grid; }
    THxGridHeader* Header() const { return m_header; }
    TGridGroupBox* GroupBox() const { return m_groupBox; }
    TGridFilterBox* FilterBox() const { return m_filterBox; }
    // After every rebuild of the rows: the header's buttons, the group box
    // and the filter box follow the view.
    void RowsRebuilt();
    TcxOmbrelGridTableView* View() const { return m_view; }
    const QFont& BoldFont() const { return m_boldFont; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Keeps a single grouped column in single-group lists.
    void ColumnPositionChanged(TcxOmbrelGridColumn* column);
    void GroupingChanged();
    // The first shown column, where the groups' indent and the row images
    // go, widened to its best fit.
    void WidenTreeColumn();

private:
    void BuildGrid(QWidget* owner);
    void HeaderClicked(int logical);
    void ShowPopup(const QPoint& pos);
    void ReadLayout(const QString& key);
    void WidenShownColumns();
    // Runs a change of the rows keeping the groups the user opened or closed;
    // groups that were not there before open.
    template <typename F>
    void KeepingGroupExpansion(F&& change);
    void FilterChanged();

    QPointer<THxGridControl> m_grid;
    THxGridHeader* m_header = nullptr;
    TGridGroupBox* m_groupBox = nullptr;
    TGridFilterBox* m_filterBox = nullptr;
    TcxOmbrelGridTableView* m_view = nullptr;
    const QList<QImage>* m_images = nullptr;
    QFont m_boldFont;
    TCustomDictionary<int32_t, TcxOmbrelGridColumn*> m_columns;
    QPointer<QMenu> m_popup;
    bool m_widenWhenShown = false;
    bool m_groupingEnabled = true;
    bool m_autoRowHeight = false;
    TGridGroupRowStyle m_groupRowStyle = TGridGroupRowStyle::Office11;
};
