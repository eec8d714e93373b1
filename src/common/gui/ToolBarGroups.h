#pragma once
// A window's commands as groups of tool bars that wrap onto further rows when
// the window is narrower than all of them side by side: a translation or a
// small screen never pushes a command off the window's edge nor into a bar's
// overflow menu. Each button is a plain QToolBar of one action, shown whole.

#include <QLayout>
#include <QList>
#include <QWidget>

class QAction;
class QToolBar;

// Lays its items out left to right at their size hints, starting a new row
// where the next one would pass the right edge.
class TFlowLayout : public QLayout {
public:
    explicit TFlowLayout(QWidget* parent);
    ~TFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Every item on one row.
    QSize sizeHint() const override;
    // The widest item: no narrower window can show it whole.
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (when `apply`); the height they take.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};

class TToolBarGroups : public QWidget {
public:
    explicit TToolBarGroups(QWidget* parent = nullptr);

    // `actions` as a group at the end, after a separator unless first. Each
    // button is a bar of its own, so that even a group wider than the window
    // wraps between its buttons.
    void AddGroup(const QList<QAction*>& actions, Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly);
    const QList<QToolBar*>& Bars() const { return m_bars; }

private:
    QList<QToolBar*> m_bars;
};
