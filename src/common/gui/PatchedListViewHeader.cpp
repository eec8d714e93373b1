/*
 * Turns mouse events on the header into calls to the list's track hooks and paints sections from
 * the information the list returns. A left press on a divider closes the in-place editors and asks
 * the begin hook; each size change then goes through the track hook, which can have it undone, and
 * the release reports the final width. The pressed and hot columns are kept here, and the viewport
 * is repainted when they change.
 */
#include "common/gui/PatchedListViewHeader.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/gui/PatchedListView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TPatchedListViewHeader::TPatchedListViewHeader(TPatchedListView* list)
    : QHeaderView(Qt::Horizontal, list), m_list(list)
{
    // Hot sections follow the mouse without a button pressed.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    GuardedConnect(this, &QHeaderView::sectionResized, this, &TPatchedListViewHeader::OnSectionResized);
}

int TPatchedListViewHeader::PreviousVisibleSection(int visual) const
{
    // Walks visual positions, not logical indexes, so moved columns are handled; passing count()
    // finds the last visible section.
    for (int v = visual - 1; v >= 0; --v) {
        const int logical = logicalIndex(v);
        if (!isSectionHidden(logical))
            return logical;
    }
    return -1;
}

int TPatchedListViewHeader::DividerAt(int x) const
{
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int visual = visualIndexAt(x);
    if (visual < 0) {
        // Right of the last section: its divider still reaches a little beyond.
        const int last = PreviousVisibleSection(count());
        if (last >= 0 && x < sectionViewportPosition(last) + sectionSize(last) + grip)
            return last;
        return -1;
    }
    // With a grip of 4 and a section at 100 that is 80 wide, x 100 to 103 belongs to the previous
    // visible section's divider, 176 to 179 to this one's, and 104 to 175 gives -1.
    const int logical = logicalIndex(visual);
    const int position = sectionViewportPosition(logical);
    if (x < position + grip)
        return PreviousVisibleSection(visual);
    if (x >= position + sectionSize(logical) - grip)
        return logical;
    return -1;
}

void TPatchedListViewHeader::paintEvent(QPaintEvent* event)
{
    m_list->ResetColumnImages();
    QHeaderView::paintEvent(event);
    // Opened only after the base class has painted, since two painters cannot be active on the
    // viewport at once.
    QPainter painter(viewport());
    const THeaderSectionInfo empty = m_list->GetHeaderSectionInfo(count());
    TOffice11HeaderPainter::DrawEmptyArea(painter, empty.Rect);
}

void TPatchedListViewHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!painter || !rect.isValid())
        return;
    THeaderSectionInfo info = m_list->GetHeaderSectionInfo(logicalIndex);
    info.Rect = rect;
    TOffice11HeaderPainter::DrawSection(*painter, info, m_list->font());
}

void TPatchedListViewHeader::mousePressEvent(QMouseEvent* event)
{
    const int x = event->position().toPoint().x();
    const int divider = event->button() == Qt::LeftButton ? DividerAt(x) : -1;
    if (divider >= 0 && sectionResizeMode(divider) == QHeaderView::Interactive) {
        m_list->EndEditing();
        bool refuse = false;
        m_list->DoColumnBeginTrack(divider, sectionSize(divider), refuse);
        // A refused press never reaches QHeaderView, so no resize starts, and m_trackColumn is
        // left unset.
        if (refuse) {
            event->accept();
            return;
        }
        m_trackColumn = divider;
    }
    QHeaderView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && sectionsClickable()) {
        m_pressedColumn = logicalIndexAt(x);
        m_lastPressedColumn = m_pressedColumn;
        viewport()->update();
    }
}

void TPatchedListViewHeader::mouseMoveEvent(QMouseEvent* event)
{
    QHeaderView::mouseMoveEvent(event);
    SetHotColumn(logicalIndexAt(event->position().toPoint().x()));
}

void TPatchedListViewHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first: it emits the click while m_pressedColumn is still set, and the
    // width read below is final.
    QHeaderView::mouseReleaseEvent(event);
    if (m_trackColumn >= 0) {
        const int column = m_trackColumn;
        // Cleared before the hook runs, so a release nested inside it cannot end the same tracking
        // twice.
        m_trackColumn = -1;
        m_list->DoColumnEndTrack(column, sectionSize(column));
    }
    ReleasePressedColumn();
}

void TPatchedListViewHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int divider = event->button() == Qt::LeftButton ? DividerAt(event->position().toPoint().x()) : -1;
    if (divider < 0) {
        QHeaderView::mouseDoubleClickEvent(event);
        return;
    }
    m_list->EndEditing();
    QHeaderView::mouseDoubleClickEvent(event);
    // A width of -1 tells this end from a drag's, which passes the section's size.
    m_list->DoColumnEndTrack(divider, -1);
}

bool TPatchedListViewHeader::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        SetHotColumn(-1);
    return QHeaderView::viewportEvent(event);
}

void TPatchedListViewHeader::OnSectionResized(int logicalIndex, int oldSize, int newSize)
{
    // resizeSection emits sectionResized again: when 80 to 120 is refused, the nested call arrives
    // with 80 and must not ask the hook once more.
    if (m_restoringSize)
        return;
    bool refuse = false;
    m_list->DoColumnTrack(logicalIndex, newSize, refuse);
    if (!refuse)
        return;
    m_restoringSize = true;
    resizeSection(logicalIndex, oldSize);
    m_restoringSize = false;
}

void TPatchedListViewHeader::ReleasePressedColumn()
{
    if (m_pressedColumn >= 0)
        viewport()->update();
    m_pressedColumn = -1;
}

void TPatchedListViewHeader::SetHotColumn(int column)
{
    if (column == m_hotColumn)
        return;
    m_hotColumn = column;
    viewport()->update();
}
