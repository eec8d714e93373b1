#pragma once
// The parts of a list around its rows: the header with a filter button on
// every column, the group box above the rows (a column dragged into it
// groups the rows, dragged back out ungroups them), the filter list a
// header's button opens, and the filter box under the rows that shows the
// active filter and clears it.

#include <QHeaderView>
#include <QListWidget>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;
class THxGridView;

class THxGridHeader : public QHeaderView {
public:
    THxGridHeader(THxGridView& grid, QWidget* parent);
    // The filter button of a section, in the viewport's coordinates.
    QRect FilterButtonRect(int logical) const;
    // The part of a section the caption is laid out in: all but the button's.
    static QRect CaptionRect(const QRect& section);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int ButtonAt(const QPoint& pos) const;

    THxGridView& m_grid;
    // The section whose filter button the mouse went down on.
    int m_buttonSection = -1;
    // The section being dragged, and where it was before.
    int m_dragSection = -1;
    int m_dragVisual = -1;
};

class TGridGroupBox : public QWidget {
public:
    TGridGroupBox(THxGridView& grid, QWidget* parent);
    QSize sizeHint() const override;
    // The grouped columns' ids with their buttons, in group order.
    std::vector<std::pair<int, QRect>> Buttons() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    THxGridView& m_grid;
    int m_pressedId = -1;
    QPoint m_pressedAt;
};

class TGridFilterBox : public QWidget {
public:
    TGridFilterBox(THxGridView& grid, QWidget* parent);
    // Shows the grid's filter, or hides the box when there is none.
    void Refresh();
    QString Text() const;
    QToolButton* ClearButton() const { return m_clear; }

protected:
    void changeEvent(QEvent* e) override;

private:
    THxGridView& m_grid;
    QToolButton* m_clear;
    QLabel* m_text;
};

// The list of a column's filter: "(All)", "(Custom...)", the blanks when
// there are some, then the column's values; a click or Return picks one.
class TGridFilterList : public QListWidget {
public:
    TGridFilterList(THxGridView& grid, int id, QWidget* parent);
    int ColumnId() const { return m_id; }
    // Picks the row, as a click on it.
    void Choose(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    THxGridView& m_grid;
    int m_id;
};
