/*
 * Drives the header with clicks, presses and hovering, and checks the sort marks, the section
 * states and the resulting row order. The sorting tests begin with the same three rows, and a
 * click that must not sort is recognised by column 0 still reading b, a, c. Others ask for a
 * section's information directly or paint the header into an image.
 */
#include "ListViewFixture.h"

#include <QPixmap>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

using HeaderTest = ListViewFixture;

// Column 0 is added as b, a, c, which is neither ascending nor descending, so an untouched list
// differs from a sorted one. Column 1 holds 2, 10, 1, which numbers and texts order differently.
void AddRows(TPatchedListView* list)
{
    new QTreeWidgetItem(list, QStringList({"b", "2", "01/01/2010"}));
    new QTreeWidgetItem(list, QStringList({"a", "10", "06/07/2009"}));
    new QTreeWidgetItem(list, QStringList({"c", "1", ""}));
}

TEST_F(HeaderTest, ClicksToggleTheMarkAndMoveItToAnotherColumn)
{
    AddRows(m_list);
    EXPECT_EQ(MarkOf(0), hsmNone);
    ClickHeader(0);
    EXPECT_EQ(MarkOf(0), hsmAscending);
    EXPECT_EQ(ColumnTexts(0), QStringList({"a", "b", "c"}));
    ClickHeader(0);
    EXPECT_EQ(MarkOf(0), hsmDescending);
    EXPECT_EQ(ColumnTexts(0), QStringList({"c", "b", "a"}));
    // As numbers the order is 1, 2, 10; as texts "10" would come before "2".
    m_list->SetColumnSortKind(1, lskNumber);
    ClickHeader(1);
    EXPECT_EQ(MarkOf(1), hsmAscending);
    EXPECT_EQ(MarkOf(0), hsmNone);
    EXPECT_EQ(m_list->SortInfos()[0].Direction, 0);
    EXPECT_EQ(ColumnTexts(1), QStringList({"1", "2", "10"}));
}

TEST_F(HeaderTest, ColumnWithoutSortKindIgnoresClicks)
{
    AddRows(m_list);
    m_list->SetColumnSortKind(0, lskNone);
    ClickHeader(0);
    EXPECT_EQ(MarkOf(0), hsmNone);
    EXPECT_EQ(ColumnTexts(0), QStringList({"b", "a", "c"}));
    EXPECT_EQ(m_list->SortInfos()[0].Direction, 0);
}

TEST_F(HeaderTest, SettingKindNoneClearsTheDirection)
{
    AddRows(m_list);
    ClickHeader(2);
    ASSERT_EQ(MarkOf(2), hsmAscending);
    m_list->SetColumnSortKind(2, lskNone);
    EXPECT_EQ(MarkOf(2), hsmNone);
    // Sort informations are made for every column, with the default kind.
    ASSERT_EQ(m_list->SortInfos().Count(), 3);
    // Column 1 was never given a kind, so this is the default.
    EXPECT_EQ(m_list->SortInfos()[1].SortKind, lskText);
}

TEST_F(HeaderTest, ClickOnADividerDoesNotSort)
{
    AddRows(m_list);
    // This point still lies inside column 0's section, at x = 99, but a press there belongs to
    // resizing. The marks of both neighbours are checked.
    Press(DividerOf(0));
    Release(DividerOf(0));
    EXPECT_EQ(MarkOf(0), hsmNone);
    EXPECT_EQ(MarkOf(1), hsmNone);
    EXPECT_EQ(ColumnTexts(0), QStringList({"b", "a", "c"}));
}

TEST_F(HeaderTest, DisabledColumnClicksDoNotSort)
{
    AddRows(m_list);
    m_list->SetColumnClick(false);
    ClickHeader(0);
    EXPECT_EQ(MarkOf(0), hsmNone);
    EXPECT_EQ(ColumnTexts(0), QStringList({"b", "a", "c"}));
    // -1 stands for no pressed column.
    EXPECT_EQ(m_list->PressedColumn(), -1);
}

TEST_F(HeaderTest, SortInformationSurvivesClear)
{
    AddRows(m_list);
    m_list->SetColumnSortKind(1, lskNumber);
    ClickHeader(1);
    // The second click makes the direction descending. After Clear() the next click must carry on
    // from there to ascending, and the order 1, 2, 10 shows that the number kind was kept too.
    ClickHeader(1);
    m_list->Clear();
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_EQ(MarkOf(1), hsmDescending);
    EXPECT_EQ(m_list->SortInfos()[1].SortKind, lskNumber);
    AddRows(m_list);
    ClickHeader(1);
    EXPECT_EQ(MarkOf(1), hsmAscending);
    EXPECT_EQ(ColumnTexts(1), QStringList({"1", "2", "10"}));
}

TEST_F(HeaderTest, SectionStates)
{
    // Pressed without a release, to look at the state in between. The release resets PressedColumn
    // to -1, while LastPressedColumn keeps the column.
    Press(SectionCenter(1));
    EXPECT_EQ(m_list->PressedColumn(), 1);
    EXPECT_EQ(m_list->LastPressedColumn(), 1);
    EXPECT_EQ(m_list->GetHeaderSectionInfo(1).State, hbsPressed);
    EXPECT_EQ(m_list->GetHeaderSectionInfo(0).State, hbsNormal);
    Release(SectionCenter(1));
    EXPECT_EQ(m_list->PressedColumn(), -1);
    EXPECT_EQ(m_list->LastPressedColumn(), 1);

    Hover(SectionCenter(2));
    EXPECT_EQ(m_list->GetHeaderSectionInfo(2).State, hbsHot);
    EXPECT_EQ(m_list->GetHeaderSectionInfo(1).State, hbsNormal);
    // The hot state lasts until the pointer leaves, so the event is sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_list->header()->viewport(), &leave);
    EXPECT_EQ(m_list->GetHeaderSectionInfo(2).State, hbsNormal);

    // Disabling the window disables its children, the list included.
    m_window->setEnabled(false);
    EXPECT_EQ(m_list->GetHeaderSectionInfo(0).State, hbsDisabled);
}

TEST_F(HeaderTest, SectionInformation)
{
    // Only a horizontal alignment is set; the vertical centring checked below is added by the
    // list.
    m_list->headerItem()->setTextAlignment(1, Qt::AlignRight);
    const THeaderSectionInfo value = m_list->GetHeaderSectionInfo(1);
    EXPECT_TRUE(value.Exists);
    EXPECT_EQ(value.Caption, QStringLiteral("Valeur"));
    EXPECT_EQ(value.ImageIndex, -1);
    EXPECT_EQ(value.Rect.left(), 100);
    EXPECT_EQ(value.Rect.width(), 80);
    EXPECT_TRUE(value.Alignment & Qt::AlignRight);
    EXPECT_TRUE(value.Alignment & Qt::AlignVCenter);

    // Index 3, one past the last column, describes the empty stretch right of the columns: it
    // starts at 100 + 80 + 120 = 300 and ends at the viewport's last pixel. Index 4 has no
    // rectangle at all.
    const THeaderSectionInfo empty = m_list->GetHeaderSectionInfo(3);
    EXPECT_FALSE(empty.Exists);
    EXPECT_EQ(empty.ImageIndex, -1);
    EXPECT_EQ(empty.Rect.left(), 300);
    EXPECT_EQ(empty.Rect.right(), m_list->header()->viewport()->width() - 1);
    EXPECT_TRUE(m_list->GetHeaderSectionInfo(4).Rect.isNull());
}

TEST_F(HeaderTest, ColumnImagesDisappearAtTheNextPaint)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    m_list->headerItem()->setIcon(1, QIcon(picture));
    ASSERT_FALSE(m_list->headerItem()->icon(1).isNull());
    // grab() renders the header, which runs its painting; the icon is gone afterwards.
    m_list->header()->grab();
    EXPECT_TRUE(m_list->headerItem()->icon(1).isNull());
}

TEST_F(HeaderTest, PaintingDrawsTheSections)
{
    AddRows(m_list);
    ClickHeader(1);
    // The pixel sampled below is at x = 50 + 30 = 80, still inside the 100 pixels of column 0, at
    // half the header's height.
    const QImage image = m_list->header()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The flat look: the header is not the plain window colour.
    const QColor middle = image.pixelColor(SectionCenter(0).x() + 30, image.height() / 2);
    EXPECT_NE(middle, m_list->palette().color(QPalette::Base));
}

} // namespace
