#pragma once
// The header of a TPatchedListView: painted in the list's look and feel, it
// remembers the pressed and hot sections and turns column resizing into the
// list's track hooks (which may refuse a resize).

#include <QHeaderView>

class TPatchedListView;

class TPatchedListViewHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TPatchedListViewHeader(TPatchedListView* list);

    // Index of the section under a pressed mouse button, -1 when none.
    int PressedColumn() const { return m_pressedColumn; }
    int LastPressedColumn() const { return m_lastPressedColumn; }
    // The section under the mouse, -1 when the mouse is not over a section.
    int HotColumn() const { return m_hotColumn; }

    // The section whose right divider is at `x` (viewport coordinates) within
    // the grip margin, -1 when `x` is on no divider.
    int DividerAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void ReleasePressedColumn();
    void SetHotColumn(int column);
    int PreviousVisibleSection(int visual) const;

    TPatchedListView* m_list;
    int m_pressedColumn = -1;
    int m_lastPressedColumn = -1;
    int m_hotColumn = -1;
    int m_trackColumn = -1;
    bool m_restoringSize = false;
};
