#pragma once
// The program's report-style list: rows of a caption and sub-items under
// column headers. A click on a header sorts the rows by that column according
// to the column's sort kind, toggling the direction; the header shows the sort
// mark in the flat Office 2003 look; scrolling, the wheel, resizing and column
// tracking go through hooks so that derived lists can close their in-place
// editors and follow the column widths.

#include "common/gui/Office11HeaderPainter.h"
#include "common/gui/PatchedListViewSort.h"

#include <QTreeWidget>

#include <functional>

class TPatchedListViewHeader;

class TPatchedListView : public QTreeWidget {
    Q_OBJECT
public:
    // The role under which a row keeps its data pointer.
    static constexpr int ItemDataRole = Qt::UserRole + 0x50;

    using TColumnTrackEvent = std::function<void(TPatchedListView* sender, int column, int width, bool& refuse)>;
    using TColumnEndTrackEvent = std::function<void(TPatchedListView* sender, int column, int width)>;
    using THScrollEvent = std::function<void(TPatchedListView* sender, int position)>;

    explicit TPatchedListView(QWidget* owner = nullptr);
    ~TPatchedListView() override;

    TColumnTrackEvent OnColumnBeginTrack;
    TColumnTrackEvent OnColumnTrack;
    TColumnEndTrackEvent OnColumnEndTrack;
    THScrollEvent OnHScroll;

    // Kind given to columns whose sort information is made on demand.
    std::uint8_t DefaultSortKind() const { return m_defaultSortKind; }
    void SetDefaultSortKind(std::uint8_t kind) { m_defaultSortKind = kind; }
    // Makes the missing sort informations up to the last column (and up to
    // `column`), then sets the column's kind; kind 0 also clears its direction.
    void SetColumnSortKind(int column, std::uint8_t kind);
    const TColumnSortInfoList& SortInfos() const { return m_sortInfos; }

    // Header clicks sort only while column clicks are on (the default).
    bool ColumnClick() const;
    void SetColumnClick(bool enabled);

    // The data pointer of the selected row when exactly one row is selected.
    void* GetSingleSelectedData() const;
    static void SetItemData(QTreeWidgetItem* item, void* data);
    static void* ItemData(const QTreeWidgetItem* item);

    // Hides an in-place editor and clears its "Tag" property.
    static void HideEditorControl(QWidget* control);
    // The cell of `item` in `column`, in viewport coordinates: the row's top
    // and bottom, the column widths added in column index order from the
    // horizontal scroll position.
    QRect GetSubItemRect(const QTreeWidgetItem* item, int column) const;

    // Removes every row; columns and sort informations stay.
    void Clear();

    // What the header painter draws for `section`; `section` equal to the
    // column count describes the empty area right of the last section.
    THeaderSectionInfo GetHeaderSectionInfo(int section) const;
    int PressedColumn() const;
    int LastPressedColumn() const;

    // Closes the in-place editors (nothing here).
    virtual void EndEditing() {}

protected:
    virtual void DoColumnBeginTrack(int column, int width, bool& refuse);
    virtual void DoColumnEndTrack(int column, int width);
    virtual void DoColumnTrack(int column, int width, bool& refuse);

    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TPatchedListViewHeader;

    void ColumnClicked(int column);
    void SortRows(int column, int direction);
    void ResetColumnImages();

    TPatchedListViewHeader* m_header;
    TColumnSortInfoList m_sortInfos;
    std::uint8_t m_defaultSortKind = lskText;
};
