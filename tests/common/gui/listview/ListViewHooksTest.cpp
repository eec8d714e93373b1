/*
 * Checks the callbacks and helper calls the list offers to the code around it. Column resizing is
 * recorded step by step through the three tracking callbacks, which can also refuse it. Closing of
 * editors is counted by a subclass during scrolling, wheel turns and resizing. The remaining tests
 * cover cell rectangles, the data of the selected row and the hiding of an editor.
 */
#include "ListViewFixture.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <vector>

namespace {

// One recorded callback. At the beginning Width is the width before the drag, at the end the final
// one, or -1 after a double click on the divider.
struct TTrack {
    char Kind;   // 'b' begin, 't' track, 'e' end
    int Column;
    int Width;
};

class TCountingListView : public TPatchedListView {
public:
    using TPatchedListView::TPatchedListView;
    // Only counts: the inherited method is not called.
    void EndEditing() override { ++EndEditingCount; }
    int EndEditingCount = 0;
};

// Records each tracking callback in m_tracks. The callbacks are set after the base SetUp, so the
// widths given there are not recorded. They read the refuse flags when called, so a test can set a
// flag at any time before its drag.
class HooksTest : public ListViewFixture {
protected:
    void SetUp() override
    {
        ListViewFixture::SetUp();
        m_list->OnColumnBeginTrack = [this](TPatchedListView* sender, int column, int width, bool& refuse) {
            EXPECT_EQ(sender, m_list);
            m_tracks.push_back({'b', column, width});
            refuse = m_refuseBegin;
        };
        m_list->OnColumnTrack = [this](TPatchedListView*, int column, int width, bool& refuse) {
            m_tracks.push_back({'t', column, width});
            refuse = m_refuseTrack;
        };
        m_list->OnColumnEndTrack = [this](TPatchedListView*, int column, int width) {
            m_tracks.push_back({'e', column, width});
        };
    }

    // Moves in two steps, so that tracking happens more than once: a dx of 30 goes to +15, then
    // +30, and the button is released there.
    void DragDivider(int column, int dx)
    {
        const QPoint from = DividerOf(column);
        Press(from);
        Drag(from + QPoint(dx / 2, 0));
        Drag(from + QPoint(dx, 0));
        Release(from + QPoint(dx, 0));
    }

    std::vector<TTrack> m_tracks;
    bool m_refuseBegin = false;
    bool m_refuseTrack = false;
};

TEST_F(HooksTest, DraggingADividerReportsEachStep)
{
    DragDivider(0, 30);
    EXPECT_EQ(m_list->columnWidth(0), 130);
    // One begin, at least one track and one end; how many track calls a drag makes is left open.
    ASSERT_GE(m_tracks.size(), 3u);
    EXPECT_EQ(m_tracks.front().Kind, 'b');
    EXPECT_EQ(m_tracks.front().Column, 0);
    EXPECT_EQ(m_tracks.front().Width, 100);
    EXPECT_EQ(m_tracks[1].Kind, 't');
    EXPECT_EQ(m_tracks.back().Kind, 'e');
    EXPECT_EQ(m_tracks.back().Column, 0);
    EXPECT_EQ(m_tracks.back().Width, 130);
    EXPECT_EQ(MarkOf(0), hsmNone);   // a resize is no click
}

TEST_F(HooksTest, RefusedBeginLeavesTheWidth)
{
    m_refuseBegin = true;
    DragDivider(1, 40);
    EXPECT_EQ(m_list->columnWidth(1), 80);
    // A refused begin stops the whole sequence: neither track nor end follows.
    ASSERT_EQ(m_tracks.size(), 1u);
    EXPECT_EQ(m_tracks[0].Kind, 'b');
    EXPECT_EQ(m_tracks[0].Column, 1);
}

TEST_F(HooksTest, RefusedTrackLeavesTheWidth)
{
    m_refuseTrack = true;
    DragDivider(1, 40);
    EXPECT_EQ(m_list->columnWidth(1), 80);
    // The flag is still set, so the width stays at 120.
    m_list->setColumnWidth(2, 50);   // programmatic changes ask too
    EXPECT_EQ(m_list->columnWidth(2), 120);
}

TEST_F(HooksTest, DividerDoubleClickEndsTrackingWithoutWidth)
{
    AddRow({"a very long caption that needs more than one hundred pixels", "1"});
    const QPoint divider = DividerOf(0);
    // The double click is sent alone, without a press before it. Only the last record is checked.
    SendMouse(QEvent::MouseButtonDblClick, divider, Qt::LeftButton, Qt::LeftButton);
    Release(divider);
    ASSERT_FALSE(m_tracks.empty());
    EXPECT_EQ(m_tracks.back().Kind, 'e');
    EXPECT_EQ(m_tracks.back().Column, 0);
    EXPECT_EQ(m_tracks.back().Width, -1);
}

// Builds its own window, because the fixture's list is not the counting class. Each step compares
// the count with the one just before it, since a single action may close the editors more than
// once.
TEST(ListViewHooksTest, ScrollWheelResizeAndTrackingCloseTheEditors)
{
    QWidget window;
    window.resize(200, 150);
    auto* list = new TCountingListView(&window);
    list->setGeometry(0, 0, 200, 150);
    list->setHeaderLabels({"A", "B", "C"});
    // Three columns of 150 make 450 pixels in a list 200 wide, and 50 rows exceed its height. Both
    // scroll bars therefore have a range; without one, setValue would be clamped and nothing would
    // scroll.
    for (int c = 0; c < 3; ++c)
        list->setColumnWidth(c, 150);
    for (int i = 0; i < 50; ++i)
        new QTreeWidgetItem(list, QStringList({QString::number(i), "x", "y"}));
    window.show();
    QApplication::processEvents();

    std::vector<int> positions;
    list->OnHScroll = [&](TPatchedListView*, int position) { positions.push_back(position); };

    int before = list->EndEditingCount;
    list->horizontalScrollBar()->setValue(60);
    EXPECT_GT(list->EndEditingCount, before);
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), 60);

    const std::size_t hScrolls = positions.size();
    before = list->EndEditingCount;
    list->verticalScrollBar()->setValue(5);
    EXPECT_GT(list->EndEditingCount, before);
    EXPECT_EQ(positions.size(), hScrolls);   // vertical scrolling is no horizontal scroll

    before = list->EndEditingCount;
    // An angle delta of -120 is one notch of the wheel, downwards.
    QWheelEvent wheel(QPointF(50, 50), list->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_GT(list->EndEditingCount, before);

    before = list->EndEditingCount;
    list->resize(180, 140);
    QApplication::processEvents();
    EXPECT_GT(list->EndEditingCount, before);
}

TEST_F(HooksTest, SubItemRectFollowsColumnWidthsAndScrolling)
{
    QTreeWidgetItem* first = AddRow({"a", "b", "c"});
    QTreeWidgetItem* second = AddRow({"d", "e", "f"});
    const QRect row = m_list->visualItemRect(second);
    QRect cell = m_list->GetSubItemRect(second, 2);
    // Columns 0 and 1 come first: 100 + 80 = 180.
    EXPECT_EQ(cell.left(), 180);
    EXPECT_EQ(cell.width(), 120);
    EXPECT_EQ(cell.top(), row.top());
    EXPECT_EQ(cell.bottom(), row.bottom());
    EXPECT_EQ(m_list->GetSubItemRect(first, 0).left(), 0);

    // Makes the columns 1080 pixels wide in a list of 500, so that the scroll bar can reach 40.
    // The cell's left edge then moves with it, from 100 to 60.
    m_list->setColumnWidth(2, 900);
    QApplication::processEvents();
    m_list->horizontalScrollBar()->setValue(40);
    cell = m_list->GetSubItemRect(second, 1);
    EXPECT_EQ(cell.left(), 100 - 40);
    EXPECT_EQ(cell.width(), 80);
    // A column past the last one and a null item both give a null rectangle.
    EXPECT_TRUE(m_list->GetSubItemRect(second, 3).isNull());
    EXPECT_TRUE(m_list->GetSubItemRect(nullptr, 0).isNull());
}

TEST_F(HooksTest, SingleSelectedData)
{
    int a = 1, b = 2;
    QTreeWidgetItem* first = AddRow({"a"});
    QTreeWidgetItem* second = AddRow({"b"});
    TPatchedListView::SetItemData(first, &a);
    TPatchedListView::SetItemData(second, &b);
    EXPECT_EQ(m_list->GetSingleSelectedData(), nullptr);
    second->setSelected(true);
    EXPECT_EQ(m_list->GetSingleSelectedData(), &b);
    // Extended selection lets both rows be selected together. With several rows selected the
    // answer is null, as it is with none.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    first->setSelected(true);
    EXPECT_EQ(m_list->GetSingleSelectedData(), nullptr);
}

TEST_F(HooksTest, HideEditorControl)
{
    auto* editor = new QLineEdit(m_list->viewport());
    editor->setProperty("Tag", 7);
    editor->show();
    TPatchedListView::HideEditorControl(editor);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->property("Tag").toInt(), 0);
    // Null is accepted; the test passes if the call simply returns.
    TPatchedListView::HideEditorControl(nullptr);
}

} // namespace
