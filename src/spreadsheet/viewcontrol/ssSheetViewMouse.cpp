// The sheet view's mouse: selection by pressing and dragging (with automatic
// scrolling past the cells), resizing with its hint, outline buttons, the
// in-cell widgets, hints and comment pop-ups, clicks and double clicks.

#include "spreadsheet/viewcontrol/ssSheetView.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/base/FloatText.h"
#include "spreadsheet/paint/ssCommentWindows.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <limits>

namespace {

// A missing value, text or zero counts as unchecked; a number other than zero, such as -1, counts
// as checked just like a true boolean. WidgetPress negates the result to get the state a click
// proposes.
bool ValueIsChecked(const TssValue* value)
{
    if (!value)
        return false;
    if (value->IsBoolean())
        return value->GetBoolean() != 0;
    return value->IsNumber() && value->AsNumber() != 0;
}

// Being visible is not enough for an item whose stored size is 0, since it would still take no
// room; such an item gets the default size, while another size is kept.
void ShowItem(TssSheetHeader& header, int index)
{
    header.SetVisible(index, true);
    if (header.GetSize(index) == 0)
        header.SetSize(index, header.GetDefaultSize());
}

// A level button: everything at `level` or deeper folds away, the rest shows,
// and the item closing each folded run carries the collapsed mark.
void ApplyOutlineLevel(TssSheetHeader& header, int level)
{
    // One past the stored items: the item after a run may be a default one.
    const int count = std::min(header.GetCount() + 1, header.GetMaxIndex());
    // With levels 0, 1, 2, 2, 0 and `level` 2, item 1 is shown, items 2 and 3 are hidden, and item
    // 4 gets the collapsed mark because the item before it belongs to the folded run. Item 0 is
    // left as it was.
    for (int i = 0; i < count; ++i) {
        const int own = header.GetOutlineLevel(i);
        // The test reads the level of the item before, not its visibility, so it doesn't depend on
        // what this loop has already hidden.
        const bool afterRun = i > 0 && header.GetOutlineLevel(i - 1) >= level;
        if (own >= level) {
            header.SetVisible(i, false);
        } else if (own > 0 || header.IsCollapsed(i)) {
            // Level 0 items come here only when they carry a mark: the mark is recomputed and they
            // are shown. A level 0 item without one stays out of the outline's reach, so a row or
            // column hidden by other means stays hidden.
            ShowItem(header, i);
            header.SetCollapsed(i, afterRun);
        } else if (afterRun) {
            header.SetCollapsed(i, true);
        }
    }
}

// A group's +/- button sits on the item just after the group (`index`): the
// group is the run before it at the level of its last item or deeper. Opening
// it leaves the runs of nested groups that are folded themselves folded.
void ToggleOutlineGroup(TssSheetHeader& header, int index)
{
    // The group lies before the button's item, so item 0 can have none, and the code below reads
    // `index - 1`.
    if (index <= 0)
        return;
    const bool opening = header.IsCollapsed(index);
    header.SetCollapsed(index, !opening);
    const int groupLevel = header.GetOutlineLevel(index - 1);
    // An item of level 0 closes no group: there is nothing to fold.
    if (groupLevel == 0)
        return;
    // While opening, items at this level or deeper belong to a nested group that stays folded; the
    // maximum means that no such run is being passed.
    int foldedFrom = std::numeric_limits<int>::max();
    // The walk goes backwards because the collapsed mark sits after its run, so the mark is met
    // before the items it covers. Take levels 1, 2, 2, 1 with the button on item 4 and item 3
    // marked: item 3 is shown and sets `foldedFrom` to 2, items 2 and 1 are skipped, and item 0,
    // at level 1, ends the run and is shown.
    for (int i = index - 1; i >= 0 && header.GetOutlineLevel(i) >= groupLevel; --i) {
        if (!opening) {
            header.SetVisible(i, false);
            continue;
        }
        const int own = header.GetOutlineLevel(i);
        if (own < foldedFrom)
            foldedFrom = std::numeric_limits<int>::max();
        if (own >= foldedFrom)
            continue;
        ShowItem(header, i);
        // The mark counts only if the item before is deeper than this one; otherwise no nested run
        // ends here and there is nothing to skip.
        if (header.IsCollapsed(i) && i > 0 && header.GetOutlineLevel(i - 1) > own)
            foldedFrom = header.GetOutlineLevel(i - 1);
    }
}

} // namespace

// Takes the view's zero-based cell, while SetInput counts from 1. The number goes in as text
// written with the workbook's format settings, by the same SetInput call that list and check box
// choices use. The circular flag is received but not used.
void TssSheetView::InputNumber(int col, int row, double value)
{
    bool circular = false;
    GetActiveSheet()->SetInput(col + 1, row + 1, FloatToStr(value, m_workbook.FormatSettings()), circular);
}

// Sorts the press by what lies under it, in a fixed order: open editor, outline, resize zone,
// right button, cell, widget. Outline and resize presses only record state here; the change itself
// is made on release, and the drag in between is followed by MouseMove.
void TssSheetView::mousePressEvent(QMouseEvent* event)
{
    RunGuarded(this, [&] {
        m_freshFocus = false;
        m_sizeChanged = false;
        m_clickHandled = false;
        m_contextHandled = false;
        m_eventMods = event->modifiers();
        TssSheet* sheet = GetActiveSheet();
        if (!sheet)
            return;
        // A running edit has to end before the press may act on the sheet. If EndEdit returns
        // false the press is dropped, so the selection doesn't move away from the cell still being
        // edited.
        if (IsEditing() && !(m_mouseState & ssmsEditorOpen) && !EndEdit())
            return;
        const QPoint point = event->position().toPoint();
        if (m_mouseState & ssmsEditorOpen) {
            // The press that follows an opening goes to the editor.
            m_mouseState = 0;
            if (IsEditing()) {
                QWidget* widget = m_editor->Widget();
                widget->setFocus();
                // The press arrives in viewport coordinates, while the editor finds the caret
                // position in its own.
                const QPoint local = widget->mapFrom(viewport(), point);
                int character = 0, line = 0;
                m_editor->CaretFromPoint(local.x(), local.y(), character, line);
                m_editor->SetCaret(character, line);
                return;
            }
        }
        setFocus(Qt::MouseFocusReason);
        // Cleared a second time because taking the focus runs the focus handling at once, between
        // the first reset and here.
        m_freshFocus = false;
        ISheetDrawingPtr drawing;
        TssHitTestInfo info;
        const uint32_t hit = m_viewInfo->HitTest(point.x(), point.y(), drawing, info);
        // The press point outlives this handler: resizing measures its distance from it, and the
        // release and the double click run their hit tests there.
        m_mouseDown = point;
        m_lastHit = info;
        m_lastHitFlags = hit;
        if (!hit)
            return;
        if (hit & htOutline) {
            // The bare band between the buttons reports no column or row.
            if (info.Item != 0 && (info.Col > 0 || info.Row > 0)) {
                // ssmsResizeCol and ssmsResizeRow only say which header the button belongs to
                // here; no size changes. The sign of the item kept in m_resizeIndex later tells
                // ReleaseOutline a group button from a level button.
                m_mouseState = info.Col > 0 ? (ssmsOutline | ssmsResizeCol) : (ssmsOutline | ssmsResizeRow);
                m_resizeIndex = info.Item;
            }
            return;
        }
        if (hit & htResizeZone) {
            m_resizingRows = hit & htRowHeader;
            m_resizeIndex = m_resizingRows ? info.Row : info.Col;
            // When the sheet forbids resizing in this direction no resize state is set, so a
            // following drag changes nothing, though the press still ends here and selects no
            // cell.
            if (!m_resizingRows && sheet->AllowResizeCols)
                m_mouseState = ssmsResizing | ssmsResizeCol;
            else if (m_resizingRows && sheet->AllowResizeRows)
                m_mouseState = ssmsResizing | ssmsResizeRow;
            const TssSheetHeader& header = m_resizingRows ? sheet->RowHeader() : sheet->ColHeader();
            // The scaled size is taken because the drag adds mouse pixels to it, and the release
            // hands the sum back through SetScaledSize.
            m_resizeStartSize = header.GetScaledSize(m_resizeIndex);
            m_resizeNewSize = m_resizeStartSize;
            HideToolButtons();
            return;
        }
        const TPoint cell{info.Col, info.Row};
        if (event->button() == Qt::RightButton) {
            // A right press moves the selection only when it is a single cell; a larger selection
            // stays, so that a context menu can act on the whole of it.
            if ((hit & htCell) && sheet->Selection().IsSingleCell()) {
                SetSelection(cell, cell, false, true);
                m_mouseAnchor = cell;
            }
            if (EventsEnabled())
                if (IssSheetViewWidgetHost* host = WidgetHost())
                    m_contextHandled = host->ContextPopup(sheet, event->globalPosition().toPoint());
            return;
        }
        if (!(hit & htCell))
            return;
        // Only this state lets MouseMove extend the range, so with SelectionScrollMode at 0
        // dragging doesn't extend the selection.
        if (event->button() == Qt::LeftButton && m_workbook.SelectionScrollMode != 0)
            m_mouseState = ssmsExtending;
        SetSelection(cell, cell, false, false);
        m_mouseAnchor = cell;
        // Widgets answer only when the press leaves one cell selected; a press that results in a
        // larger selection stops here.
        if (!sheet->Selection().IsSingleCell())
            return;
        const TRect range = sheet->Selection().GetItem(sheet->Selection().GetCount() - 1);
        m_activeCell = TPoint{range.Left, range.Top};
        const uint32_t widgets = htCellButton | htOptionButton | htImage | htCheckBox | htScrollBar;
        if (!(hit & widgets)) {
            if (isVisible())
                Invalidate();
            return;
        }
        if (sheet->IsConditionallyLocked(cell.X + 1, cell.Y + 1))
            return;
        // The widget comes last, when the selection, the anchor and the active cell already stand
        // at the pressed cell.
        WidgetPress(info, hit);
    });
}

// The order of the tests matters: the thumb is item 1 of the scroll bar and must be taken before
// the general scroll bar case, which treats the remaining parts as arrows. Cell indices are
// zero-based here, SetInput and GetCellInfo take them plus 1, and the host is given the `at` form.
void TssSheetView::WidgetPress(const TssHitTestInfo& info, uint32_t hit)
{
    TssSheet* sheet = GetActiveSheet();
    const int col = info.Col, row = info.Row;
    const TssPoint at = HostCell(col, row);
    TssListener* listener = Listener();
    auto content = [&](auto fallback, auto question) {
        return listener ? AskHost<IssCellContentHost>(m_workbook, fallback, question) : fallback;
    };
    // The proposal is built as already accepted, so without a listener the change goes through as
    // proposed; with one, the host may refuse it or, where the verdict's value is used, replace
    // it.
    auto input = [&](auto proposal, auto question) {
        return listener ? AskHost<IssCellInputHost>(m_workbook, proposal, question) : proposal;
    };
    // Runs after a refusal too, so the sheet is drawn again whatever the host decided.
    auto notify = [&] {
        if (listener)
            listener->NotifyCellInput();
        Refresh();
    };
    if ((hit & htScrollBar) && info.Item == 1) {
        m_mouseState = ssmsThumb;
        m_thumbCell = TPoint{col, row};
        m_thumbRect = info.CellRect;
        // A press on the thumb changes no value. It stores the bar's position, limits and
        // direction, from which MouseMove lays out the bar and computes values during the drag.
        const TssScrollValues bar = content(TssScrollValues{m_thumbPos, m_thumbMax, m_thumbMin, m_thumbVertical},
                                            [&](IssCellContentHost& host) { return host.ScrollValues(sheet, at); });
        m_thumbPos = bar.Position;
        m_thumbMax = bar.Maximum;
        m_thumbMin = bar.Minimum;
        m_thumbVertical = bar.Vertical;
        return;
    }
    if ((hit & htOptionButton) && info.Item >= 0) {
        m_editCell = TPoint{col, row};
        const QStringList captions =
            content(TssListItems{}, [&](IssCellContentHost& host) { return host.ListItems(sheet, at); }).Captions;
        // The pressed button may lie beyond the captions supplied: with 3 captions, item 2 gives
        // index 2, but item 3 gives -1 and an empty caption. The host is asked in both cases.
        const int index = info.Item < captions.size() ? info.Item : -1;
        const QString caption = index >= 0 ? captions.at(index) : QString();
        if (input(TssVerdict<int>{true, index}, [&](IssCellInputHost& host) {
                return host.ListItemSelect(sheet, at, index);
            }).Accepted) {
            bool circular = false;
            sheet->SetInput(col + 1, row + 1, caption, circular);
        }
        notify();
        return;
    }
    if ((hit & htCheckBox) && info.Item >= 0) {
        const bool proposed = !ValueIsChecked(sheet->GetValue(at.GetCol(), at.GetRow()));
        const TssVerdict<bool> verdict = input(TssVerdict<bool>{true, proposed}, [&](IssCellInputHost& host) {
            return host.CheckToggle(sheet, at, proposed);
        });
        if (verdict.Accepted) {
            bool circular = false;
            // The host's value is written, which may differ from the proposed one, in the
            // workbook's own text for true and false.
            sheet->SetInput(col + 1, row + 1, m_workbook.GetBooleanText(verdict.Value), circular);
        }
        notify();
        return;
    }
    if (hit & htScrollBar) {
        // Remembered so that the release handler can find this cell and undo the pressed look of
        // the arrow.
        m_editCell = TPoint{col, row};
        const int part = info.Item == 0 ? 0 : 2;
        if (TssCustomCellInfo* cellInfo = sheet->Cells().CellInfos().GetCellInfo(col + 1, row + 1))
            cellInfo->SetScrollPressed(part == 0 ? 0 : 1, true);
        const double position =
            content(TssScrollValues{0, 0, 0, false}, [&](IssCellContentHost& host) {
                return host.ScrollValues(sheet, at);
            }).Position;
        // The offer is the current position, not a stepped one. Part 0 or 2 tells the host which
        // arrow was pressed, and the value in its verdict is what gets written.
        const TssVerdict<double> verdict = input(TssVerdict<double>{true, position}, [&](IssCellInputHost& host) {
            return host.NumberChange(sheet, at, position, false, part);
        });
        if (verdict.Accepted)
            InputNumber(col, row, verdict.Value);
        notify();
        return;
    }
    if ((hit & htImage) && info.Item >= 0) {
        ImageClick(col, row, info.Item);
        return;
    }
    if (hit & htCellButton) {
        const TssEditorKind kind = sheet->IsCellEditable(col + 1, row + 1);
        if ((kind == TssEditorKind::DropDownList || kind == TssEditorKind::Date || kind == TssEditorKind::Time) &&
            BeginEdit(false, true)) {
            m_editor->Widget()->setFocus();
            m_editor->SetCaret(0, 0);
        }
    }
}

void TssSheetView::mouseMoveEvent(QMouseEvent* event)
{
    RunGuarded(this, [&] { MouseMove(event->position().toPoint(), event->buttons(), event->modifiers()); });
}

// Moves the view by at most one visible row and one visible column per call, and does nothing
// while the point is over the cells. MouseMove calls it on each move of an extending drag, so
// steady scrolling comes from repeated calls.
void TssSheetView::AutoScrollStep(const QPoint& point)
{
    TssSheet* sheet = GetActiveSheet();
    TssSheetViewInfo& info = *m_viewInfo;
    const TssSheetHeader& cols = sheet->ColHeader();
    const TssSheetHeader& rows = sheet->RowHeader();
    TPoint topLeft = info.GetTopLeftCell();
    bool moved = false;
    // A point over the column header already counts as above the cells, so scrolling up starts
    // before the pointer leaves the view.
    if (point.y() < info.GetColHeaderHeight()) {
        topLeft.Y = rows.NextVisibleIndex(topLeft.Y, false);
        moved = true;
    } else if (point.y() > viewport()->height()) {
        // Scrolling down moves the bottom edge, and the top row is then read back, because
        // SetTopLeftCell below needs the top row that goes with the new bottom.
        info.SetBottomRow(rows.NextVisibleIndex(info.GetBottomRow(), true));
        topLeft.Y = info.GetTopRow();
        moved = true;
    }
    if (point.x() < info.GetRowHeaderWidth()) {
        topLeft.X = cols.NextVisibleIndex(topLeft.X, false);
        moved = true;
    } else if (point.x() > viewport()->width()) {
        info.SetRightCol(cols.NextVisibleIndex(info.GetRightCol(), true));
        topLeft.X = info.GetLeftCol();
        moved = true;
    }
    if (moved) {
        info.SetTopLeftCell(topLeft.X, topLeft.Y);
        UpdateScrollBars();
        Invalidate();
    }
}

void TssSheetView::MouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    // Kept so that the same move can be repeated with the same point, buttons and modifiers while
    // the pointer rests.
    m_autoScrollPoint = point;
    m_autoScrollButtons = buttons;
    m_autoScrollMods = mods;
    // The timer replays the last move at the same point: that is no move for the chart hints.
    const bool moved = point != m_lastMovePoint;
    m_lastMovePoint = point;
    TssSheet* sheet = GetActiveSheet();
    if (!isVisible() || !sheet)
        return;
    const bool left = buttons & Qt::LeftButton;
    const bool right = buttons & Qt::RightButton;
    if ((left || right) && !(m_mouseState & (ssmsResizing | ssmsExtending | ssmsThumb)))
        return;
    // Scrolling comes before the hit test below, so the range is extended to a cell of the view as
    // it stands after the step.
    if (left && (m_mouseState & ssmsExtending))
        AutoScrollStep(point);
    // An extending state with no button held is left over from a drag whose release hasn't been
    // handled; the selection must not follow the bare pointer.
    if ((m_mouseState & ssmsExtending) && !left && !right)
        return;
    TssSheetViewInfo& info = *m_viewInfo;
    if (m_mouseState & ssmsThumb) {
        TRect cellRect;
        // The rectangle is looked up on each move rather than taken from the press; if the cell
        // can't be found in the view, the move changes nothing.
        if (info.FindCellRect(m_thumbCell.X, m_thumbCell.Y, cellRect)) {
            TssScrollBarLayout layout;
            CalcScrollBarLayout(cellRect, m_thumbVertical, m_thumbMin, m_thumbMax, m_thumbPos, GetZoom() / 100.0,
                                layout);
            const int thumb = m_thumbVertical ? layout.Thumb.Bottom - layout.Thumb.Top
                                              : layout.Thumb.Right - layout.Thumb.Left;
            // The track is shortened by one thumb length at each end. With the first arrow ending
            // at 20, the second starting at 120 and a thumb of 10, the drag runs from 30 to 110.
            const int start = (m_thumbVertical ? layout.FirstArrow.Bottom : layout.FirstArrow.Right) + thumb;
            const int stop = (m_thumbVertical ? layout.SecondArrow.Top : layout.SecondArrow.Left) - thumb;
            if (TssCustomCellInfo* cellInfo = sheet->Cells().CellInfos().GetCellInfo(m_thumbCell.X + 1, m_thumbCell.Y + 1))
                cellInfo->ResetScrollState();
            if (const std::optional<double> offered =
                    ThumbDragValue(m_thumbVertical ? point.y() : point.x(), start, stop, m_thumbMin, m_thumbMax)) {
                TssVerdict<double> verdict{true, *offered};
                if (Listener())
                    verdict = AskHost<IssCellInputHost>(m_workbook, verdict, [&](IssCellInputHost& host) {
                        // The true flag and part 1 mark a thumb drag; the arrows in WidgetPress
                        // send false with part 0 or 2. The question is asked for each move that
                        // yields a value, so the host sees the drag as it happens.
                        return host.NumberChange(sheet, HostCell(m_thumbCell), *offered, true, 1);
                    });
                if (verdict.Accepted)
                    InputNumber(m_thumbCell.X, m_thumbCell.Y, verdict.Value);
                if (Listener())
                    Listener()->NotifyCellInput();
                Refresh();
            }
        }
        return;
    }
    ISheetDrawingPtr drawing;
    TssHitTestInfo hitInfo;
    const uint32_t hit = info.HitTest(point.x(), point.y(), drawing, hitInfo);
    const bool extending = m_mouseState & ssmsExtending;
    if (auto* hints = drawing ? drawing->Hints() : nullptr) {
        QString text;
        if (!hints->GetHintText(hitInfo.Point.X, hitInfo.Point.Y, text) || text.isEmpty()) {
            QToolTip::hideText();
            // Coming back to the same part of the chart shows its hint again.
            m_chartHint.clear();
        } else if (text != m_chartHint && moved) {
            m_chartHint = text;
            QToolTip::showText(viewport()->mapToGlobal(point), text, viewport());
            return;
        }
    }
    // The cursor is reset on each move that gets here, so the branches below only set the special
    // shapes and none of them has to restore the normal one.
    viewport()->unsetCursor();
    if (drawing && drawing->IsClickable()) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        // Comments and cell hints show only for a bare pointer: no button and no Shift, Control or
        // Alt.
        const bool quiet = buttons == Qt::NoButton &&
                           !(mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
        if (quiet && (hit & htCell)) {
            const TssComment* comment = TssCell(sheet, hitInfo.Col + 1, hitInfo.Row + 1).GetComment();
            if (comment)
                m_comments->Show(hitInfo.CellRect.Right, hitInfo.CellRect.Top, *comment);
            else
                HideCommentWindows();
            // m_lastHit still holds the previous position, so the hint is worked out once on
            // entering a cell, not again for each pixel moved inside it.
            const bool otherCell = hitInfo.Col != m_lastHit.Col || hitInfo.Row != m_lastHit.Row;
            if (!comment && otherCell && EventsEnabled()) {
                QString hint;
                // The cell's full text has priority; the host is asked for a hint only when
                // GetCellFullText returns false.
                if (!info.GetCellFullText(hitInfo.Col, hitInfo.Row, hint)) {
                    hint = AskHost<IssCellContentHost>(m_workbook, QString(), [&](IssCellContentHost& host) {
                        return host.CellHint(sheet, HostCell(hitInfo.Col, hitInfo.Row));
                    });
                }
                if (!hint.isEmpty())
                    QToolTip::showText(viewport()->mapToGlobal(point), hint, viewport());
                else
                    QToolTip::hideText();
            }
        }
        if ((m_mouseState & ssmsResizing) && left) {
            m_sizeChanged = true;
            HideCommentWindows();
            const int delta = m_resizingRows ? point.y() - m_mouseDown.y() : point.x() - m_mouseDown.x();
            // A column of 64 pressed at x 100 and dragged to 130 becomes 64 + 30 + 1 = 95;
            // dragging far to the left stops at MinimumItemSize. The header itself isn't touched
            // until the release.
            m_resizeNewSize = std::max(MinimumItemSize(), m_resizeStartSize + delta + 1);
            m_resizePoint = point;
            if (m_showResizeHint) {
                m_resizeHint->setMaximumWidth(200);
                m_resizeHint->setText(QString::number(m_resizeNewSize));
                m_resizeHint->adjustSize();
                const QPoint cursor = viewport()->mapToGlobal(point);
                m_resizeHint->move(cursor.x() - 10 - m_resizeHint->width(), cursor.y() - m_resizeHint->height());
                m_resizeHint->show();
            }
            Invalidate();
        } else if (!(hit & htResizeZone) || extending) {
            if (!extending && (hit & (htHyperlink | htImage)))
                viewport()->setCursor(Qt::PointingHandCursor);
            if (extending) {
                // Past the cells the range reaches the nearest shown cell.
                TssHitTestInfo target = hitInfo;
                uint32_t targetHit = hit;
                if (!(hit & htCell)) {
                    // The point is pulled just inside the cell area and tested again. With a row
                    // header 40 wide and a viewport of 800, x 950 becomes 798 and x 10 becomes 41,
                    // so a drag outside still selects up to the edge.
                    const int x = std::clamp(point.x(), info.GetRowHeaderWidth() + 1, viewport()->width() - 2);
                    const int y = std::clamp(point.y(), info.GetColHeaderHeight() + 1, viewport()->height() - 2);
                    ISheetDrawingPtr ignored;
                    targetHit = info.HitTest(x, y, ignored, target);
                }
                if (targetHit & htCell)
                    SetLastRange(m_mouseAnchor, TPoint{target.Col, target.Row});
            }
        } else {
            const bool rows = hit & htRowHeader;
            if (!rows && sheet->AllowResizeCols)
                viewport()->setCursor(Qt::SplitHCursor);
            else if (rows && sheet->AllowResizeRows)
                viewport()->setCursor(Qt::SplitVCursor);
            m_resizeIndex = rows ? hitInfo.Row : hitInfo.Col;
        }
    }
    // Stored after the comparison with the previous cell above; stored earlier, each cell would
    // look like the one already visited and no hint would appear.
    m_lastHit = hitInfo;
    m_lastHitFlags = hit;
    const bool insideCells = point.x() >= info.GetRowHeaderWidth() && point.y() >= info.GetColHeaderHeight() &&
                             viewport()->rect().contains(point);
    // The timer is needed because Qt sends no move events while the pointer rests, even outside
    // the cells. It runs only during an extending left drag out there, and a move back over the
    // cells stops it.
    const bool run = left && (m_mouseState & ssmsExtending) && !insideCells && m_workbook.SelectionScrollMode != 0;
    if (run && !m_autoScroll.isActive())
        m_autoScroll.start();
    else if (!run)
        m_autoScroll.stop();
}

void TssSheetView::ReleaseOutline()
{
    TssSheet* sheet = GetActiveSheet();
    if (!(m_mouseState & (ssmsResizeCol | ssmsResizeRow)))
        return;
    TssSheetHeader& header = (m_mouseState & ssmsResizeCol) ? sheet->ColHeader() : sheet->RowHeader();
    // The host hears of the change before it is made, so it can still read the old state of the
    // header.
    if (Listener())
        TellHost<IssWorkbookEvents>(m_workbook, [&](IssWorkbookEvents& host) { host.OnOutlineChanged(sheet, header); });
    // The sign chooses the action: 5 toggles the group ending before item 5, while -2 applies
    // level 2 to the whole header.
    if (m_resizeIndex >= 0)
        ToggleOutlineGroup(header, m_resizeIndex);
    else
        ApplyOutlineLevel(header, -m_resizeIndex);
    m_workbook.RefreshCharts();
    Refresh();
}

void TssSheetView::mouseReleaseEvent(QMouseEvent* event)
{
    RunGuarded(this, [&] {
        TssSheet* sheet = GetActiveSheet();
        // Stopped first, even when there is no sheet, so that no replayed move can extend the
        // selection after the button is up.
        m_autoScroll.stop();
        m_resizeHint->hide();
        if (!sheet)
            return;
        // A copy, because m_mouseState is cleared before the last test, which still needs to know
        // whether this was a resize or an outline press.
        const uint8_t state = m_mouseState;
        if (state & ssmsExtending)
            SelectionChanged(true);
        if (m_contextHandled) {
            m_contextHandled = false;
            m_mouseState = 0;
            return;
        }
        if ((state & ssmsOutline) && !(state & ssmsResizing))
            ReleaseOutline();
        if (state & ssmsResizing) {
            // Without a move there is no new size, so a plain click on the border neither notifies
            // the host nor alters the item.
            if (m_sizeChanged) {
                TssSheetHeader& header = m_resizingRows ? sheet->RowHeader() : sheet->ColHeader();
                if (Listener())
                    TellHost<IssWorkbookEvents>(
                        m_workbook, [&](IssWorkbookEvents& host) { host.OnSizeChanging(sheet, header, m_resizeIndex); });
                header.SetScaledSize(m_resizeIndex, m_resizeNewSize);
                // A row sized by hand is no longer marked as automatically sized. Columns have no
                // such step here.
                if (m_resizingRows)
                    header.SetAutoSized(m_resizeIndex, false);
                if (EventsEnabled()) {
                    // Everything from the resized item onward shifts, so the cached layout is
                    // dropped from that index rather than for that item alone.
                    if (m_resizingRows)
                        m_viewInfo->InvalidateFromRow(m_resizeIndex);
                    else
                        m_viewInfo->InvalidateFromCol(m_resizeIndex);
                }
                Refresh();
            }
            // The press on the border hid the tool buttons; they come back whether or not the size
            // changed.
            PlaceToolButtons();
            m_sizeChanged = false;
        }
        if (state & ssmsThumb) {
            if (TssCustomCellInfo* info = sheet->Cells().CellInfos().GetCellInfo(m_thumbCell.X + 1, m_thumbCell.Y + 1))
                info->ResetScrollState();
        } else if (m_editCell.X >= 0 &&
                   sheet->IsCellEditable(m_editCell.X + 1, m_editCell.Y + 1) == TssEditorKind::ScrollBar) {
            if (TssCustomCellInfo* info = sheet->Cells().CellInfos().GetCellInfo(m_editCell.X + 1, m_editCell.Y + 1))
                info->ResetScrollState();
            m_viewInfo->Recalculate();
            Invalidate();
        }
        m_mouseState = 0;
        // The click, at the point of the press.
        if (event->button() != Qt::LeftButton || (state & (ssmsResizing | ssmsOutline)))
            return;
        ISheetDrawingPtr drawing;
        TssHitTestInfo info;
        // Testing at the press point means that a drag ending elsewhere still counts as a click on
        // the cell where it began.
        const uint32_t hit = m_viewInfo->HitTest(m_mouseDown.x(), m_mouseDown.y(), drawing, info);
        // A clickable drawing goes first, and if the host handles it the cell beneath gets no
        // click.
        if (drawing && drawing->IsClickable() && m_workbook.Host().DrawingClicked(m_workbook, *drawing))
            return;
        if ((hit & htCell) && Listener()) {
            // The answer is kept for the double click that may follow: a click the host handled
            // must not open the editor.
            m_clickHandled = AskHost<IssCellInputHost>(
                m_workbook, false, [&](IssCellInputHost& host) { return host.CellClick(sheet, HostCell(info.Col, info.Row)); });
        }
    });
}

// Qt delivers press, release and then this event, so m_clickHandled and m_mouseDown come from the
// first click. On a header border it fits the row or column to its content, and on a cell it
// starts editing.
void TssSheetView::mouseDoubleClickEvent(QMouseEvent* event)
{
    RunGuarded(this, [&] {
        TssSheet* sheet = GetActiveSheet();
        if (!sheet || m_clickHandled || (m_mouseState & (ssmsResizing | ssmsThumb)))
            return;
        ISheetDrawingPtr drawing;
        TssHitTestInfo info;
        const uint32_t hit = m_viewInfo->HitTest(m_mouseDown.x(), m_mouseDown.y(), drawing, info);
        if ((hit & htResizeZone) && (hit & htRowHeader)) {
            AutoFitRowHeight(info.Row, false);
            Refresh();
        } else if ((hit & htResizeZone) && (hit & htColHeader)) {
            AutoFitColumnWidth(info.Col);
            Refresh();
        } else if ((hit & htCell) && BeginEdit(false, true)) {
            m_editor->Widget()->setFocus();
        }
    });
    // Qt sends the double click in place of a second press. Unless an editor has opened, it is
    // handled as a press, so two quick clicks on a check box toggle it twice.
    if (!IsEditing())
        mousePressEvent(event);
}
