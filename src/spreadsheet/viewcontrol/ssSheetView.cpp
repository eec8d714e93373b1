/*
 * Runs the widget that shows a worksheet: keys, wheel, gestures and scroll bar actions change the
 * sheet's selection, its scroll position or its cells. The layout object then works out what is
 * where, and the painter draws that into an off-screen image. Refresh rebuilds the layout and
 * repaints, Invalidate only repaints, and both do nothing while the listener's events are
 * disabled. BeginEdit puts one of four editors over a cell, and EndEdit commits its text or keeps
 * it open when refused. Columns and rows count from 0 here, while the sheet's cell calls such as
 * GetValue count from 1.
 */
#include "spreadsheet/viewcontrol/ssSheetView.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/text/DateTimeScanner.h"
#include "common/text/FormatDateTime.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/clipboard/ssClipboardManager.h"
#include "spreadsheet/paint/ssCommentWindows.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/objects/ssDataSource.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/model/workbook/ssHostRelay.h"
#include "spreadsheet/paint/ssSheetPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"
#include "spreadsheet/paint/ssViewText.h"
#include "spreadsheet/viewcontrol/ssViewKeys.h"

#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// The last indexes, counted from 0, that Navigate lets the active cell reach: 4096 columns and
// 1048576 rows.
constexpr int kLastCol = 4095;
constexpr int kLastRow = 1048575;

// Puts two corners in order whichever way the selection was drawn: (5, 2) and (3, 7) give left 3,
// top 2, right 5, bottom 7.
TRect Normalised(TPoint a, TPoint b)
{
    return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The plain difference of the edges. Where both edges belong to the area it is one short, which is
// why BeginEdit adds 1 when it sizes an editor.
int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }

// Leaves a flag set for the length of a scope.
struct TFlagScope {
    explicit TFlagScope(bool& flag, bool value = true) : Flag(flag), Old(flag) { Flag = value; }
    // Puts back the value found on entry, not the opposite of the one set, so scopes nested on one
    // flag unwind in order. The flag must outlive the scope.
    ~TFlagScope() { Flag = Old; }
    bool& Flag;
    bool Old;
};

} // namespace

// Maps a place on the track to a scroll value in proportion: point 60 on a track from 10 to 110
// with values 0 to 200 gives 50 * 200 / 100 = 100. The result is not held to the range: point 0
// gives -20.
std::optional<double> ThumbDragValue(int point, int start, int stop, int minimum, int maximum)
{
    // A track no longer than the thumb has no position to offer.
    if (stop == start)
        return std::nullopt;
    // The product is made in double because a million rows times a few thousand pixels would not
    // fit an int.
    const double value = double(point - start) * double(maximum - minimum) / double(stop - start) + minimum;
    return std::nearbyint(value);
}

// ---- tool button and hint window ----

TssSheetToolButton::TssSheetToolButton(TssSheetView& view, bool alternative)
    : QWidget(view.viewport()), m_view(view), m_alternative(alternative)
{
    // Stays hidden until PlaceToolButtons finds that the selected cell has a tool with a menu. As
    // a child of the viewport it is placed in the viewport's coordinates.
    setVisible(false);
    resize(20, 20);
    setAttribute(Qt::WA_Hover);
}

void TssSheetToolButton::SetHot(bool hot)
{
    // With its menu open the button keeps its hot look while the pointer moves off to the menu.
    // During a paint, a resize would ask for another paint from inside the running one.
    if (m_menuShown || m_painting)
        return;
    m_hot = hot;
    // The 12 pixels gained are the strip in which paintEvent draws the arrow, from width() - 12
    // on.
    resize(hot ? 32 : 20, height());
    update();
}

void TssSheetToolButton::enterEvent(QEnterEvent*) { SetHot(true); }
void TssSheetToolButton::leaveEvent(QEvent*) { SetHot(false); }

void TssSheetToolButton::paintEvent(QPaintEvent*)
{
    TFlagScope painting(m_painting);
    QPainter p(this);
    // A one-pixel pen draws the right and bottom lines of a rectangle just outside its size, so
    // the face is one smaller to keep them inside the widget.
    const QRect face = rect().adjusted(0, 0, -1, -1);
    if (m_hot || m_menuShown) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, palette().color(QPalette::Highlight).lighter(170));
        gradient.setColorAt(1, palette().color(QPalette::Highlight).lighter(120));
        p.fillRect(face, gradient);
        const int x = width() - 12;
        const QPoint arrow[3] = {{x + 3, height() / 2 - 2}, {x + 9, height() / 2 - 2}, {x + 6, height() / 2 + 2}};
        p.setBrush(Qt::black);
        p.drawPolygon(arrow, 3);
    } else {
        p.fillRect(face, Qt::white);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(face);
    if (!m_picture.isNull())
        p.drawPixmap(2, 2, m_picture);
}

void TssSheetToolButton::mousePressEvent(QMouseEvent*)
{
    IssSheetViewWidgetHost* host = m_view.WidgetHost();
    // While events are disabled no menu is asked for, and the press does nothing.
    QMenu* menu = host && m_view.EventsEnabled() ? host->GetToolMenu(m_view.GetActiveSheet(), m_alternative) : nullptr;
    if (!menu)
        return;
    // A press on the button while its menu is open closes the menu; the handler of aboutToHide
    // then resets the flag.
    if (m_menuShown) {
        menu->close();
        return;
    }
    m_menuShown = true;
    // Connected for one showing only: the host may hand out the same menu again, and handlers
    // would pile up on it. The flag falls before SetHot, which does nothing while it is set, and
    // the pointer's place then decides whether the button stays hot.
    GuardedConnect(menu, &QMenu::aboutToHide, this, [this] {
        m_menuShown = false;
        SetHot(rect().contains(mapFromGlobal(QCursor::pos())));
    }, Qt::SingleShotConnection);
    // popup returns at once, so the menu is still open when this handler ends and m_menuShown has
    // to carry that state.
    menu->popup(mapToGlobal(rect().bottomRight()));
}

// A top-level window without a parent widget, so it is not clipped to the view. The view owns it
// through m_resizeHint.
TResizeHintWindow::TResizeHintWindow() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setTextFormat(Qt::PlainText);
    setMargin(2);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
}

// ---- life cycle ----

TssSheetView::TssSheetView(TssWorkbook& workbook, QWidget* parent) : QAbstractScrollArea(parent), m_workbook(workbook)
{
    m_viewInfo = std::make_unique<TssSheetViewInfo>(workbook, *this);
    m_canvas = std::make_unique<TssCanvasWrapper>();
    m_painter = std::make_unique<TssSheetPainter>(workbook);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // paintEvent covers the whole viewport from its buffer, so Qt need not clear the background
    // first, which would flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    m_toolButton = new TssSheetToolButton(*this, false);
    m_altToolButton = new TssSheetToolButton(*this, true);
    m_textEdit = new TssInplaceEdit(*this, viewport());
    m_listEdit = new TssInplaceCombo(*this, viewport());
    m_dateEdit = new TssInplaceDate(*this, viewport());
    m_timeEdit = new TssInplaceTime(*this, viewport());
    m_autoScroll.setInterval(10);
    // Each tick replays the stored position, buttons and modifiers as a mouse move, so what
    // MouseMove does goes on every 10 ms while the mouse itself rests.
    GuardedConnect(&m_autoScroll, &QTimer::timeout, this,
                   [this] { MouseMove(m_autoScrollPoint, m_autoScrollButtons, m_autoScrollMods); });
    m_resizeHint = std::make_unique<TResizeHintWindow>();
    m_comments = std::make_unique<TssCommentWindows>(viewport());
    // actionTriggered comes after Qt has moved the slider but before the bar takes the new value,
    // which leaves OnScrollAction room to correct the position.
    GuardedConnect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
                   [this](int action) { OnScrollAction(true, action); });
    GuardedConnect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
                   [this](int action) { OnScrollAction(false, action); });
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
}

TssSheetView::~TssSheetView()
{
    m_autoScroll.stop();
    // The editors must not ask a view that is going away for a commit.
    for (IssInplaceEdit* editor : std::initializer_list<IssInplaceEdit*>{m_textEdit, m_listEdit, m_dateEdit, m_timeEdit}) {
        editor->SetNoExitNotice(true);
        // Deleted here, while the view's members still exist. A child widget deleted by hand
        // leaves its parent's list, so the viewport does not delete it a second time.
        delete editor->Widget();
    }
}

TssSheet* TssSheetView::GetActiveSheet() const { return m_workbook.GetActiveSheet(); }

TssListener* TssSheetView::Listener() const { return m_workbook.Listener(); }

// Without a listener nothing can disable events, so they count as enabled.
bool TssSheetView::EventsEnabled() const { return !Listener() || !Listener()->EventsDisabled(); }

// False when the host has no part for cell input: Tab then moves across the cells like an arrow
// key.
bool TssSheetView::TabMovesToInputCells() const
{
    IssCellInputHost* input = m_workbook.Host().CellInput();
    return input && input->TabMovesToInputCells();
}

IssSheetViewWidgetHost* TssSheetView::WidgetHost() const
{
    return HostPart<IssSheetViewWidgetHost>(m_workbook.Host());
}

int TssSheetView::MinimumItemSize() const
{
    // Four pixels at 96 dpi, scaled with the screen and at least 1: 144 dpi gives 6.
    return std::max(1, int(std::lround(4.0 * logicalDpiY() / 96.0)));
}

// ---- the layout's host ----

TRect TssSheetView::GetClientRect() const { return TRect{0, 0, viewport()->width(), viewport()->height()}; }

void TssSheetView::InvalidateRect(const TRect& rect)
{
    // A change made while events are disabled is not noted for later. EndUpdate makes up for it by
    // refreshing the whole view once the count is back at 0.
    if (isVisible() && EventsEnabled())
        viewport()->update(QRect(rect.Left, rect.Top, Width(rect), Height(rect)).intersected(viewport()->rect()));
}

void TssSheetView::Invalidate()
{
    if (EventsEnabled())
        viewport()->update();
}

QRect TssSheetView::ScrollBarFreeRect() const { return viewport()->rect(); }

QChar TssSheetView::DecimalSeparator() const { return m_workbook.FormatSettings().DecimalSeparator; }

// The reader of typed dates is the one a cell's input goes through, with the
// workbook's format settings: the calendar opens on the day the commit stores.
bool TssSheetView::ReadDate(const QString& text, QDate& date) const
{
    TDateTime value = 0;
    // The value counts days. The limit of 3 million, some 8200 years either way, holds back larger
    // counts before DecodeDate splits them into int parts.
    if (!TryTextToDateTime(text.trimmed(), value, m_workbook.FormatSettings()) || !std::isfinite(value) ||
        std::fabs(value) > 3e6)
        return false;
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    date = QDate(year, month, day);
    // On false the caller's date may already be overwritten with an invalid one.
    return date.isValid();
}

QString TssSheetView::DateText(const QDate& date) const
{
    TDateTime value = 0;
    // A date that cannot be encoded gives an empty text, not some other day.
    if (!TryEncodeDate(date.year(), date.month(), date.day(), value))
        return QString();
    return DateToStr(value, m_workbook.FormatSettings());
}

bool TssSheetView::BackgroundPicture(QImage& picture, QRect& source) const
{
    // The picture the painter draws behind the cells, asked the same way.
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || !sheet->Transparent)
        return false;
    const TssSheetBackground back = AskHost<IssCellContentHost>(
        m_workbook, TssSheetBackground{}, [&](IssCellContentHost& host) { return host.Background(sheet); });
    if (back.Picture.isNull())
        return false;
    // Both outputs are written together and only when there is a picture; on false they keep what
    // the caller put in them.
    picture = back.Picture;
    const TRect& from = back.Source;
    source = QRect(from.Left, from.Top, RectWidth(from), RectHeight(from));
    return true;
}

void TssSheetView::EditTextChanged(const QString& text)
{
    TssSheet* sheet = GetActiveSheet();
    // The cell reported is the one BeginEdit noted, not the first of the selection.
    if (Listener() && sheet)
        TellHost<IssCellInputHost>(
            m_workbook, [&](IssCellInputHost& host) { host.EditTextChanged(sheet, HostCell(m_editCell), text); });
}

// ---- refresh and updates ----

void TssSheetView::ShowSheet(TssSheet* sheet)
{
    // The typed text is dropped: CloseEditor hides the editor without a commit, so a caller that
    // wants the text kept has to call EndEdit first.
    if (IsEditing())
        CloseEditor();
    m_sheet = sheet;
    // -1 stands for no active cell; Navigate then starts from the first selected range, or from
    // the first cell when nothing is selected.
    m_activeCell = TPoint{-1, -1};
}

void TssSheetView::Refresh()
{
    if (!EventsEnabled() || !GetActiveSheet())
        return;
    HideCommentWindows();
    // A refresh asked for during a commit does not rebuild the layout; EndEdit recalculates once
    // when the commit is over.
    if (!m_committing)
        m_viewInfo->Recalculate();
    // The bars read the grid and the top row from the layout, so they are updated after it.
    UpdateScrollBars();
    Invalidate();
}

int TssSheetView::BeginUpdate() { return Listener() ? Listener()->DisableEvents() : 0; }

int TssSheetView::EndUpdate()
{
    // Updates nest through the listener's count, and only the call that brings it back to 0
    // refreshes. Without a listener the count is 0 at once and each call refreshes.
    const int count = Listener() ? Listener()->EnableEvents() : 0;
    if (count == 0 && m_workbook.GetSheetCount() > 0)
        Refresh();
    return count;
}

// Narrower than asking whether m_editor is set: resizeEvent hides the editor but leaves m_editor
// in place, and such an edit still waits for its commit although the answer here is false.
bool TssSheetView::IsEditing() const { return m_editor && m_editor->Widget()->isVisible(); }

int TssSheetView::GetZoom() const { return GetActiveSheet() ? GetActiveSheet()->GetZoom() : 100; }

void TssSheetView::SetZoom(int zoom)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet)
        return;
    const int old = sheet->GetZoom();
    sheet->SetZoom(zoom);
    // Read back because the sheet may hold the zoom to its own limits. The host is told the value
    // now in force, and nothing happens when it equals the old one.
    const int now = sheet->GetZoom();
    if (now == old)
        return;
    if (Listener())
        TellHost<IssWorkbookEvents>(m_workbook, [&](IssWorkbookEvents& host) { host.OnZoomChanged(sheet, old, now); });
    Refresh();
}

void TssSheetView::HideCommentWindows() { m_comments->Hide(); }

void TssSheetView::HideToolButtons()
{
    m_toolButton->hide();
    m_altToolButton->hide();
}

void TssSheetView::CopySelection()
{
    TssSheet* sheet = GetActiveSheet();
    // Just one range can be copied; with none or several selected the call does nothing.
    if (!sheet || !EventsEnabled() || sheet->Selection().GetCount() != 1 || !sheet->AllowCopyToClipBoard)
        return;
    TssClipboardManager(&m_workbook).CopyToClipboard(*sheet);
}

// ---- scroll bars ----

void TssSheetView::UpdateScrollBars()
{
    TssSheet* sheet = GetActiveSheet();
    // Scroll switches m_scrollBarUpdates off while it moves the layout, so a call that comes back
    // here in the middle of that leaves the bars alone.
    if (!m_scrollBarUpdates || !sheet || viewport()->width() <= 0 || viewport()->height() <= 0)
        return;
    // Value 1 in ScrollBars shows the horizontal bar, value 2 the vertical one. Neither is left to
    // Qt to show as needed, so the viewport does not change size with the content.
    setHorizontalScrollBarPolicy(sheet->ScrollBars & 1 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(sheet->ScrollBars & 2 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    UpdateScrollBar(true);
    UpdateScrollBar(false);
    HideCommentWindows();
}

// Frozen rows or columns do not scroll, so their count is the lowest position the bar may offer.
// The caller makes sure that there is an active sheet.
int TssSheetView::ScrollBarFrozen(bool vertical) const
{
    TssSheet* sheet = GetActiveSheet();
    return vertical ? sheet->GetFlapRow() : sheet->GetFlapCol();
}

// The bar counts rows or columns, not pixels. The method finds how many make up a page on average,
// shortens the page where the end of the sheet needs it, and sets range, page and value from that.
void TssSheetView::UpdateScrollBar(bool vertical)
{
    TssSheet& sheet = *GetActiveSheet();
    const TssSheetHeader& header = vertical ? sheet.RowHeader() : sheet.ColHeader();
    TssSheetViewInfo& info = *m_viewInfo;
    int used = vertical ? sheet.GetUsedRowCount(false) : sheet.GetUsedColCount(false);
    // Hidden rows at the end are left out, so the bar's travel ends on a row that can be seen.
    while (used > 0 && !header.IsVisible(used - 1))
        --used;
    const int top = vertical ? info.GetTopRow() : info.GetLeftCol();
    // The bar must be able to hold the present position even when the view has gone past the used
    // cells: top row 200 with 50 rows used gives 201.
    int maximum = std::max(top + 1, used);
    const int frozen = ScrollBarFrozen(vertical);
    const int minimum = std::max(header.SnapToVisibleIndex(0, true), frozen);
    if (minimum >= maximum)
        maximum = minimum + 1;
    const TRect grid = info.GetGridRect();
    const int64_t room = vertical ? Height(grid) - info.GetColHeaderHeight() : Width(grid) - info.GetRowHeaderWidth();
    const int64_t frozenExtent = info.ScaledExtent(vertical, 0, frozen);
    int screenfuls = 1;
    int64_t sum = 0;
    // Fills screenfuls one after the other. With room for 100 pixels, one frozen row of 20 and ten
    // more of 30, two fit at a time, which makes five screenfuls and, below, a page of 10 / 5 = 2.
    for (int i = frozen; i < maximum; ++i) {
        const int size = header.IsVisible(i) ? header.GetScaledSize(i) : 0;
        // The test for sum > 0 lets a row taller than the whole room take a screenful of its own
        // instead of opening an empty one before it.
        if (sum + size + frozenExtent > room && sum > 0) {
            ++screenfuls;
            sum = size;
        } else {
            sum += size;
        }
    }
    int page = (maximum - minimum) / screenfuls;
    // The page so far is an average, and tall rows at the end of the sheet may need a smaller one.
    // Shortening the page moves the last position further down, until what follows it fits. Each
    // pass takes at least one off, so the loop ends at 1 at the latest.
    if (maximum == used && page > 1 && page < maximum) {
        for (;;) {
            int m = maximum - page + 1;
            // Stepping over a hidden row shortens the page by the same one, so m + page stays at
            // maximum + 1.
            while (m < maximum && !header.IsVisible(m) && page > 1) {
                --page;
                ++m;
            }
            if (page <= 1)
                break;
            const int r = vertical ? info.GetBottomRowFor(m) : info.GetRightColFor(m);
            const int64_t t = info.ScaledExtent(vertical, m, r + 1);
            const int next = header.NextVisibleIndex(r, true);
            const bool tooTall = frozenExtent + t >= room ||
                                 (r < used && frozenExtent + t + header.GetScaledSize(next) >= room);
            if (!tooTall)
                break;
            --page;
        }
    }
    if (page > maximum)
        page = maximum - 1;
    if (page <= 0)
        page = 1;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // Only the bar is to change here. With its signals on, the scroll area would take the new
    // value for a scroll by the user.
    const QSignalBlocker block(bar);
    // The bar's maximum is the last first row, not the last row: 100 rows with a page of 20 end at
    // 80.
    bar->setRange(minimum, std::max(minimum, maximum - page));
    bar->setPageStep(page);
    bar->setSingleStep(1);
    bar->setValue(std::max(top, minimum));
}

// Answers the position the layout really took, which may differ from the one asked for. Callers
// write it back to the bar, so a refused scroll also puts the bar back.
int TssSheetView::Scroll(bool vertical, TssScrollCode code, int position)
{
    TssSheetViewInfo& info = *m_viewInfo;
    const int current = vertical ? info.GetTopRow() : info.GetLeftCol();
    if (IsEditing() || m_wheelScrolling || !isVisible() || !GetActiveSheet())
        return current;
    HideCommentWindows();
    if (code == TssScrollCode::EndScroll) {
        UpdateScrollBars();
        return current;
    }
    if (code == TssScrollCode::LineDown) {
        // Only the sheet's last row (column) in view stops a step: a row taller than
        // the room a step frees must still come into view.
        const TPoint last = info.GetBottomRightCell();
        if (vertical ? last.Y >= ssMaxRow - 1 : last.X >= ssMaxCol - 1)
            return current;
    }
    const TssSheetHeader& header = vertical ? GetActiveSheet()->RowHeader() : GetActiveSheet()->ColHeader();
    // A hidden target is passed in the direction of the step. Snapped the other way, a step down
    // could land on the row it started from, and the view would stay where it is.
    if (code == TssScrollCode::LineUp)
        position = header.SnapToVisibleIndex(std::max(position, 0), false);
    else if (code == TssScrollCode::LineDown)
        position = header.SnapToVisibleIndex(position, true);
    position = std::max(position, 0);
    {
        TFlagScope suspended(m_scrollBarUpdates, false);
        if (vertical)
            info.SetTopRow(position);
        else
            info.SetLeftCol(position);
    }
    const int real = vertical ? info.GetTopRow() : info.GetLeftCol();
    // Dragging the thumb or jumping to an end leaves range and page as they are, since a range
    // that changed under a dragged thumb would make it jump. An EndScroll code brings them up to
    // date.
    if (code == TssScrollCode::LineUp || code == TssScrollCode::LineDown || code == TssScrollCode::PageUp ||
        code == TssScrollCode::PageDown)
        UpdateScrollBars();
    PlaceToolButtons();
    Invalidate();
    return real;
}

void TssSheetView::OnScrollAction(bool vertical, int action)
{
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const int current = vertical ? m_viewInfo->GetTopRow() : m_viewInfo->GetLeftCol();
    // These two starting values serve a dragged slider and, with another code, the jumps to either
    // end, where Qt has already put the slider in its place.
    TssScrollCode code = TssScrollCode::ThumbTrack;
    int position = bar->sliderPosition();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = TssScrollCode::LineDown;
        // Steps count from the layout's position, not the bar's: UpdateScrollBar shows a top row
        // inside the frozen part as the bar's minimum, so the two can differ.
        position = current + 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = TssScrollCode::LineUp;
        position = current - 1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = TssScrollCode::PageDown;
        position = current + bar->pageStep();
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = TssScrollCode::PageUp;
        position = current - bar->pageStep();
        break;
    case QAbstractSlider::SliderToMinimum:
        code = TssScrollCode::Top;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = TssScrollCode::Bottom;
        break;
    default:
        break;
    }
    const int real = Scroll(vertical, code, position);
    // Once this signal is handled Qt takes the bar's value from its slider position, so the bar
    // ends where the view really is.
    bar->setSliderPosition(real);
}

// ---- events ----

bool TssSheetView::event(QEvent* event)
{
    switch (event->type()) {
    case kssCommitEditEvent:
        RunGuarded(this, [&] {
            // The date editor hides with its calendar before its request
            // arrives: the edit still open is committed, shown or not.
            if (static_cast<TssCommitEditEvent*>(event)->Sheet == GetActiveSheet() && m_editor)
                EndEdit();
        });
        return true;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The base class would use Tab and Backtab to move the focus to another widget, so both
        // are handed to keyPressEvent before it sees them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:
        // Accepting claims the key for the view: Qt then sends it as an ordinary key press instead
        // of firing a shortcut of the window that uses the same key.
        event->accept();
        return true;
    case QEvent::Gesture:
        RunGuarded(this, [&] {
            auto* gestures = static_cast<QGestureEvent*>(event);
            // One gesture event may carry both kinds, so each is looked for.
            if (auto* pan = static_cast<QPanGesture*>(gestures->gesture(Qt::PanGesture)))
                Pan(pan->state(), pan->offset());
            if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture)))
                Pinch(pinch->state(), pinch->scaleFactor());
        });
        event->accept();
        return true;
    case QEvent::WindowDeactivate:
        HideCommentWindows();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

bool TssSheetView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        HideCommentWindows();
    return QAbstractScrollArea::viewportEvent(event);
}

void TssSheetView::paintEvent(QPaintEvent*)
{
    RunGuarded(this, [&] {
        const QSize size = viewport()->size();
        if (m_buffer.size() != size)
            m_buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content and a kept one still holds the last picture, so each
        // paint starts from white. Without a sheet that is all there is to see.
        m_buffer.fill(Qt::white);
        if (GetActiveSheet()) {
            QPainter back(&m_buffer);
            m_canvas->Attach(&back);
            struct TDetach {
                TssCanvasWrapper& Canvas;
                // Locals are destroyed in reverse order, so the canvas lets go of the painter
                // before the painter ends, also when painting throws.
                ~TDetach() { Canvas.Detach(); }
            } detach{*m_canvas};
            m_painter->Paint(*m_canvas, m_viewInfo->Data(), m_mouseState & ssmsResizing,
                             TPoint{m_resizePoint.x(), m_resizePoint.y()}, m_resizingRows);
        }
        // The painter on the buffer has ended with the block above, so the image is complete when
        // it is copied to the screen.
        QPainter p(viewport());
        p.drawImage(0, 0, m_buffer);
    });
}

void TssSheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RunGuarded(this, [&] {
        // Hidden, not closed: m_editor still points to it, so a commit request that arrives
        // afterwards can store the typed text.
        if (m_editor)
            m_editor->Widget()->hide();
        Refresh();
        PlaceToolButtons();
    });
}

void TssSheetView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Until a key is released, a range is added or an edit begins, a plain key such as an arrow
    // gives no command in KeyDown. A key still held down from the widget that had the focus before
    // therefore does not move the selection.
    m_freshFocus = true;
}

void TssSheetView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_freshFocus = false;
    HideCommentWindows();
    if (!IsEditing())
        HideToolButtons();
}

// ---- wheel and gestures ----

int TssSheetView::WheelSteps(int delta)
{
    // One notch of a wheel is 120. Smaller amounts add up: three times 50 gives 0, 0 and 1 step
    // with 30 left over. Division rounds toward zero, so turning back works alike: -150 gives -1
    // and leaves -30.
    m_wheelRemainder += delta;
    const int steps = m_wheelRemainder / 120;
    m_wheelRemainder -= steps * 120;
    return steps;
}

void TssSheetView::wheelEvent(QWheelEvent* event)
{
    RunGuarded(this, [&] {
        event->accept();
        TssSheet* sheet = GetActiveSheet();
        if (IsEditing() || !sheet)
            return;
        const int delta = event->angleDelta().y();
        if (event->modifiers() & Qt::ControlModifier) {
            const int steps = WheelSteps(delta);
            // Each notch changes the zoom by 15 points, held to the limits of ClampZoom. At a
            // limit the value stays the same and SetZoom is not called.
            const int zoom = ClampZoom(GetZoom() + 15 * steps);
            if (steps != 0 && zoom != GetZoom())
                SetZoom(zoom);
            return;
        }
        if (!(sheet->ScrollBars & 2)) {
            // A sheet without a vertical bar does not scroll by wheel; ignoring the event passes
            // it on to the parent widget.
            event->ignore();
            return;
        }
        const int steps = WheelSteps(delta);
        if (steps == 0)
            return;
        // The steps of one event are drawn once, by the refresh in EndUpdate. Calling that from a
        // destructor keeps the disable count from staying raised when a step throws.
        BeginUpdate();
        struct TEnd {
            TssSheetView& View;
            ~TEnd() { View.EndUpdate(); }
        } end{*this};
        const int lines = std::max(1, QApplication::wheelScrollLines());
        TssSheetViewInfo& info = *m_viewInfo;
        // The listener's update mutes the invalidation, not the scrolling.
        auto scroll = [&](TssScrollCode code, int position) {
            const int real = Scroll(true, code, position);
            verticalScrollBar()->setValue(real);
        };
        for (int i = 0; i < std::abs(steps); ++i) {
            // A step down counts from the frozen rows at least: with top row 0, five rows frozen
            // and three lines a notch the target is 8, not 3, which would still lie in the frozen
            // part.
            if (steps > 0)
                scroll(TssScrollCode::LineUp, info.GetTopRow() - lines);
            else
                scroll(TssScrollCode::LineDown, std::max(info.GetTopRow(), ScrollBarFrozen(true)) + lines);
        }
    });
}

void TssSheetView::Pan(Qt::GestureState state, const QPointF& offset)
{
    if (!isVisible() || IsEditing() || !GetActiveSheet())
        return;
    if (state == Qt::GestureStarted) {
        m_gestureOrigin = offset;
        m_panAxis = 0;
        return;
    }
    if (state != Qt::GestureUpdated && state != Qt::GestureFinished)
        return;
    const QPointF delta = offset - m_gestureOrigin;
    if (m_panAxis == 0) {
        if (delta.isNull())
            return;
        // The first movement fixes the axis for the whole gesture, 1 for columns and 2 for rows,
        // so a slanting finger does not scroll both ways. A tie goes to rows.
        m_panAxis = std::abs(delta.y()) < std::abs(delta.x()) ? 1 : 2;
    }
    const bool vertical = m_panAxis == 2;
    const double move = vertical ? delta.y() : delta.x();
    // A smaller movement leaves the origin alone and so adds up with the next one. Once 2 pixels
    // down or 6 sideways are reached the view moves by one visible row or column, and the origin
    // is set anew.
    if (std::abs(move) < (vertical ? 2 : 6))
        return;
    const TssSheetHeader& header = vertical ? GetActiveSheet()->RowHeader() : GetActiveSheet()->ColHeader();
    const int current = vertical ? m_viewInfo->GetTopRow() : m_viewInfo->GetLeftCol();
    // The content follows the finger: a movement right or down shows what lies before.
    const bool back = move > 0;
    int position = header.NextVisibleIndex(current, !back);
    // A movement back stops at the first row or column after the frozen ones.
    position = std::max(position, ScrollBarFrozen(vertical));
    if (position == current)
        return;
    const int real = Scroll(vertical, back ? TssScrollCode::LineUp : TssScrollCode::LineDown, position);
    (vertical ? verticalScrollBar() : horizontalScrollBar())->setValue(real);
    m_gestureOrigin = offset;
}

void TssSheetView::Pinch(Qt::GestureState state, double scaleFactor)
{
    if (!isVisible() || IsEditing() || state == Qt::GestureStarted || scaleFactor <= 0)
        return;
    // Qt's scaleFactor is relative to the previous event, so it multiplies the present zoom: 100
    // with 1.2 gives 120, and 1.5 after that gives 180.
    SetZoom(int(std::nearbyint(GetZoom() * scaleFactor)));
}

// ---- selection ----

void TssSheetView::SetSelection(TPoint from, TPoint to, bool replace, bool final)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet)
        return;
    TssSelection& selection = sheet->Selection();
    const bool ctrl = m_eventMods & Qt::ControlModifier;
    const uint8_t mode = m_workbook.SelectionScrollMode;
    // Ranges pile up only with Ctrl held, in mode 2 and when the caller does not ask to replace;
    // otherwise the new range is the only one.
    if (!(ctrl && mode == 2 && !replace))
        selection.Clear();
    // A range that cuts through a merged area grows to take it in whole, so what is selected may
    // be larger than the two corners given.
    const TRect range = sheet->Cells().MergedCells().ExpandToMerges(Normalised(from, to));
    // This can hold only for ranges that pile up, since a cleared selection contains nothing. A
    // range already covered is not added again, and no change is announced.
    if (selection.ContainsRect(range)) {
        selection.UpdateKind();
        return;
    }
    selection.Add(range);
    m_freshFocus = false;
    selection.UpdateKind();
    SelectionChanged(final || replace || mode != 2);
}

// Reshapes the last range in place, leaves the earlier ones alone and announces the change as
// incomplete. When the range stays the same nothing is announced, so movement within one cell
// costs no repaint.
void TssSheetView::SetLastRange(TPoint from, TPoint to)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || sheet->Selection().GetCount() == 0)
        return;
    TssSelection& selection = sheet->Selection();
    const TRect range = sheet->Cells().MergedCells().ExpandToMerges(Normalised(from, to));
    if (selection.GetItem(selection.GetCount() - 1) == range)
        return;
    selection.SetItem(selection.GetCount() - 1, range);
    selection.UpdateKind();
    SelectionChanged(false);
}

void TssSheetView::SelectionChanged(bool complete)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || !EventsEnabled())
        return;
    if (sheet->Selection().IsSingleCell() && Listener()) {
        // Cleared first, so that both tools stay off when no host part answers.
        m_toolEnabled = false;
        m_altToolEnabled = false;
        TellHost<IssCellContentHost>(m_workbook, [&](IssCellContentHost& host) {
            m_toolEnabled = host.ToolEnabled(sheet);
            m_altToolEnabled = host.AltToolEnabled(sheet);
        });
    }
    if (isVisible())
        m_viewInfo->UpdateSelection();
    // Sent for a change of selection too, with the sheet unchanged. A false complete tells the
    // host that the selection is still being drawn.
    if (IssWorkbookEvents* events = m_workbook.Host().Events())
        events->OnActiveSheetChanged(sheet, complete);
    PlaceToolButtons();
    Invalidate();
}

void TssSheetView::ScrollIntoView(TPoint cell)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || cell.X < 0 || cell.Y < 0)
        return;
    TssSheetViewInfo& info = *m_viewInfo;
    // A frozen column is in view whatever the scroll position, so only the columns after the
    // frozen ones can need a scroll.
    if (cell.X >= sheet->GetFlapCol()) {
        // A cell before the view becomes its first column and a cell after it the last, so the
        // view moves no further than it has to. Rows are treated alike below.
        if (cell.X < info.GetLeftCol())
            info.SetLeftCol(cell.X);
        else if (cell.X > info.GetRightCol() || !info.IsColVisible(cell.X))
            info.SetRightCol(cell.X);
    }
    if (cell.Y >= sheet->GetFlapRow()) {
        if (cell.Y < info.GetTopRow())
            info.SetTopRow(cell.Y);
        else if (cell.Y > info.GetBottomRow() || !info.IsRowVisible(cell.Y))
            info.SetBottomRow(cell.Y);
    }
}

void TssSheetView::SelectCell(int col, int row, bool beginEditing)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet)
        return;
    // An edit still open is dropped without a commit.
    if (IsEditing()) {
        CloseEditor();
        FocusView(false);
        PlaceToolButtons();
    }
    FocusView(false);
    // Both numbers negative ask for no selection at all; the view stays where it is.
    if (col < 0 && row < 0) {
        sheet->Selection().Clear();
        sheet->Selection().UpdateKind();
        m_viewInfo->UpdateSelection();
        return;
    }
    SetSelection(TPoint{col, row}, TPoint{col, row}, true, true);
    // Read back because SetSelection may have widened it to a merged area. Both its ends are
    // tested for being in view, and its top left becomes the active cell.
    const TRect range = sheet->Selection().GetItem(sheet->Selection().GetCount() - 1);
    TssSheetViewInfo& info = *m_viewInfo;
    const bool colsShown = info.IsColVisible(range.Left) && info.IsColVisible(range.Right);
    const bool rowsShown = info.IsRowVisible(range.Top) && info.IsRowVisible(range.Bottom);
    if (!colsShown || !rowsShown) {
        // A column out of view is brought near the middle: with columns 10 to 20 shown, column 50
        // gives 50 - 5 = 45 as the left one. A direction already in view keeps its position.
        const int left = colsShown ? info.GetLeftCol() : std::max(0, col - (info.GetRightCol() - info.GetLeftCol()) / 2);
        const int top = rowsShown ? info.GetTopRow() : std::max(0, row - (info.GetBottomRow() - info.GetTopRow()) / 2);
        info.SetTopLeftCell(left, top);
    }
    m_activeCell = TPoint{range.Left, range.Top};
    // Half the old number of columns is only an estimate, as widths differ, so this makes sure
    // that the cell is really shown.
    ScrollIntoView(m_activeCell);
    if (beginEditing && BeginEdit(false, true)) {
        m_editor->Widget()->setFocus();
        m_editor->CaretHome();
    } else {
        Invalidate();
    }
}

// ---- tool buttons ----

void TssSheetView::PlaceToolButtons()
{
    TssSheet* sheet = GetActiveSheet();
    if (!isVisible() || IsEditing() || !sheet)
        return;
    TssSelection& selection = sheet->Selection();
    TRect cell;
    if (!selection.IsSingleCell() ||
        !m_viewInfo->FindCellRect(selection.GetItem(0).Left, selection.GetItem(0).Top, cell)) {
        HideToolButtons();
        return;
    }
    bool enabled = false, altEnabled = false;
    if (Listener())
        TellHost<IssCellContentHost>(m_workbook, [&](IssCellContentHost& host) {
            enabled = host.ToolEnabled(sheet);
            altEnabled = host.AltToolEnabled(sheet);
        });
    // With events disabled there is no host to ask, and both buttons end up hidden.
    IssSheetViewWidgetHost* host = EventsEnabled() ? WidgetHost() : nullptr;
    // A tool needs the host's consent and also a menu, because a press on a button without a menu
    // does nothing.
    enabled = enabled && host && host->GetToolMenu(sheet, false);
    altEnabled = altEnabled && host && host->GetToolMenu(sheet, true);
    if (!enabled && !altEnabled) {
        HideToolButtons();
        return;
    }
    const int x = cell.Right + 4;
    if (enabled && altEnabled) {
        m_toolButton->SetPicture(host->GetToolPicture(sheet, false));
        m_altToolButton->SetPicture(host->GetToolPicture(sheet, true));
        const int rowHeight = sheet->RowHeader().GetScaledSize(selection.GetItem(0).Top);
        int top = cell.Top;
        const int buttonHeight = m_toolButton->height();
        // Two buttons taller than the row are centred on it: 20 pixels each beside a row of 16
        // start (40 - 16) / 2 = 12 above its top.
        if (2 * buttonHeight > rowHeight)
            top -= (2 * buttonHeight - rowHeight) / 2;
        m_toolButton->move(x, top);
        m_altToolButton->move(x, top + buttonHeight);
        m_toolButton->show();
        m_altToolButton->show();
        return;
    }
    TssSheetToolButton* shown = enabled ? m_toolButton : m_altToolButton;
    TssSheetToolButton* hidden = enabled ? m_altToolButton : m_toolButton;
    shown->SetPicture(host->GetToolPicture(sheet, shown->IsAlternative()));
    shown->move(x, cell.Top);
    shown->show();
    shown->raise();
    hidden->hide();
}

// ---- keyboard ----

void TssSheetView::keyPressEvent(QKeyEvent* event)
{
    RunGuarded(this, [&] {
        event->accept();
        // SetSelection reads the modifiers from this member to see whether Ctrl is held, so they
        // are stored before the key is handled.
        m_eventMods = event->modifiers();
        KeyDown(event);
    });
}

void TssSheetView::ForwardKey(QKeyEvent& key)
{
    // A refused commit leaves the text to be corrected, and the key is dropped.
    if (!EndEdit())
        return;
    setFocus(Qt::OtherFocusReason);
    // Taking the focus has just set this flag, and with it KeyDown would give a plain arrow key no
    // command.
    m_freshFocus = false;
    KeyDown(&key);
}

void TssSheetView::ImageClick(int col, int row, int value)
{
    IssSheetViewWidgetHost* host = WidgetHost();
    if (!host || !EventsEnabled())
        return;
    host->ImageClick(GetActiveSheet(), col + 1, row + 1, value);
    // What the cell shows is laid out from what it holds (a file attached
    // shows its name under an icon): the layout is made again.
    Refresh();
}

void TssSheetView::KeyDown(QKeyEvent* event)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || !isVisible())
        return;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    TssKeyCommand command = TssKeyCommand::Navigate;
    // Right after the focus arrives a plain key gives no command but still goes to KeyPress at the
    // end. A typed character thus opens the editor at once, while an arrow, which has no text,
    // does nothing. Keypad keys count as plain.
    if (m_freshFocus && (mods & ~Qt::KeypadModifier) == Qt::NoModifier && key != Qt::Key_Delete) {
        command = TssKeyCommand::None;
    } else {
        m_freshFocus = false;
        TssSelection& selection = sheet->Selection();
        TssKeyContext context;
        context.Key = key;
        context.Modifiers = mods;
        context.Text = event->text();
        context.RangeCount = selection.GetCount();
        context.SelectionKind = selection.GetKind();
        context.SingleCell = selection.IsSingleCell();
        // Editor kind, lock and value are those of the top left cell of the first range, whatever
        // else is selected.
        if (selection.GetCount() > 0) {
            const TRect& range = selection.GetItem(0);
            context.Kind = sheet->IsCellEditable(range.Left + 1, range.Top + 1);
            context.Locked = sheet->IsConditionallyLocked(range.Left + 1, range.Top + 1);
            context.HasValue = sheet->GetValue(range.Left + 1, range.Top + 1) != nullptr;
        }
        command = KeyCommandFor(context);
    }
    const TPoint cell = sheet->Selection().GetCount() > 0
                            ? TPoint{sheet->Selection().GetItem(0).Left, sheet->Selection().GetItem(0).Top}
                            : TPoint{-1, -1};
    auto openEditor = [&] {
        if (BeginEdit(false, true)) {
            m_editor->Widget()->setFocus();
            m_editor->CaretHome();
        }
        // BeginEdit leaves ssmsEditorOpen in the mouse state; an editor opened by a key goes on
        // without it.
        m_mouseState = 0;
    };
    switch (command) {
    case TssKeyCommand::None:
    case TssKeyCommand::Swallow:
        break;
    case TssKeyCommand::DropDownEdit:
    case TssKeyCommand::Edit:
        openEditor();
        break;
    case TssKeyCommand::Paste:
        if (TssClipboardManager(&m_workbook).RequestPaste(sheet))
            Refresh();
        m_mouseState = 0;
        break;
    case TssKeyCommand::ImageClick0:
        ImageClick(cell.X, cell.Y, 0);
        break;
    case TssKeyCommand::ImageClick2:
        ImageClick(cell.X, cell.Y, 2);
        break;
    case TssKeyCommand::Tab:
        m_mouseState = 0;
        // Tab becomes a right arrow, and Backtab or Shift a left one. The modifiers are left out
        // because Navigate would take Shift for extending the selection.
        Navigate(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? Qt::Key_Left : Qt::Key_Right,
                 Qt::NoModifier, true);
        break;
    case TssKeyCommand::KeypadDecimal:
        // Only noted here. KeyPress puts the workbook's decimal separator in place of the typed
        // character, so a keypad point starts a comma where the workbook uses one.
        m_decimalKey = true;
        break;
    case TssKeyCommand::Delete:
        // The rows it returns are fitted again, since a row may be too high once its text is gone.
        // The heights are set before the layout is rebuilt from them.
        for (const int row : DeleteSelectedCells(*sheet))
            AutoFitRowHeight(row, true);
        m_viewInfo->Recalculate();
        Invalidate();
        break;
    case TssKeyCommand::TimeToNull:
        m_timeEdit->SetNull();
        break;
    case TssKeyCommand::OptionNext:
    case TssKeyCommand::OptionNone:
        // When there is nothing to step through, the key moves the selection as usual.
        if (!StepOptionList(*sheet, cell.X, cell.Y, command == TssKeyCommand::OptionNext))
            Navigate(key, mods, false);
        else
            Refresh();
        break;
    case TssKeyCommand::CheckToggle:
        ToggleCheckBox(*sheet, cell.X, cell.Y);
        Refresh();
        break;
    case TssKeyCommand::ScrollPlus:
    case TssKeyCommand::ScrollMinus:
        StepScrollBar(*sheet, cell.X, cell.Y, command == TssKeyCommand::ScrollPlus);
        Refresh();
        break;
    case TssKeyCommand::Navigate:
        Navigate(key, mods, false);
        break;
    }
    // Ctrl+C is no command of its own: it arrives as a typed control character.
    if (command == TssKeyCommand::Navigate || command == TssKeyCommand::KeypadDecimal ||
        (command == TssKeyCommand::None && (m_freshFocus || IsCopyKey(key, mods, event->text()))))
        KeyPress(event);
}

void TssSheetView::KeyPress(QKeyEvent* event)
{
    const QString text = event->text();
    if (IsCopyKey(event->key(), event->modifiers(), text)) {
        CopySelection();
        return;
    }
    if (text.isEmpty())
        return;
    QChar typed = text.at(0);
    if (m_decimalKey && typed.unicode() > 32) {
        typed = DecimalSeparator();
        m_decimalKey = false;
    }
    // Control characters and the space start no edit, nor does a character typed with Ctrl or Alt.
    if (typed.unicode() <= 32 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    TssSheet* sheet = GetActiveSheet();
    if (!BeginEdit(true, false))
        return;
    const TNumberFormat* format = TssCell(sheet, m_editCell.X + 1, m_editCell.Y + 1).GetNumberFormat();
    // The cell's number format decides what the text editor starts with; the date, time and list
    // editors take the bare character.
    const QString start = StartTextOfTyped(typed, format);
    QWidget* widget = m_editor->Widget();
    if (m_editor == m_dateEdit) {
        // The line starts over with the character, put in at once: the keys
        // typed after it may already wait in the queue, and come after it.
        m_dateEdit->SetNull();
        widget->setFocus();
        m_dateEdit->insert(QString(typed));
    } else if (m_editor == m_timeEdit) {
        // The first section takes the character, as a user's key would.
        widget->setFocus();
        m_editor->CaretHome();
        m_editor->SetSelLength(2);
        // It is sent at once: the keys typed after it may wait in the queue.
        QKeyEvent first(QEvent::KeyPress, event->key(), Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(widget, &first);
    } else if (m_editor == m_listEdit) {
        m_listEdit->SetText(QString());
        widget->setFocus();
        m_editor->CaretHome();
        // The character reaches the list at once, as the date editor takes
        // it: the keys typed after it may already wait in the queue, and
        // must come after it. A list the user may type into (its list left
        // closed) takes it into its line.
        if (m_listEdit->isEditable())
            m_listEdit->TypeIntoLine(QString(typed));
        else
            m_listEdit->SearchTyped(typed, event->timestamp());
    } else {
        m_editor->SetText(start);
        widget->setFocus();
        // The caret goes behind the typed character and not to the end, because the start text may
        // hold more after it.
        m_editor->SetCaret(1, 0);
    }
    m_mouseState = 0;
}

void TssSheetView::keyReleaseEvent(QKeyEvent* event)
{
    RunGuarded(this, [&] {
        TssSheet* sheet = GetActiveSheet();
        if (!sheet)
            return;
        const int key = event->key();
        // Steps made with Shift held may have been announced as incomplete; letting go of Shift
        // announces the finished selection.
        if (key == Qt::Key_Shift && sheet->Selection().GetKind() == skCells)
            SelectionChanged(true);
        // A Tab that moved the focus here was pressed in another widget, and only its release
        // arrives. It is used to enter the sheet at an input cell, with Shift searching backwards.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && m_freshFocus && TabMovesToInputCells()) {
            m_freshFocus = false;
            if (m_activeCell.X < 0 || m_activeCell.Y < 0) {
                SelectCell(0, 0, false);
                m_activeCell = TPoint{0, 0};
            }
            TPoint cell = m_activeCell;
            if (NextInputCell(*sheet, key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier), true, cell))
                SelectCell(cell.X, cell.Y, false);
            return;
        }
        m_freshFocus = false;
        if (key == Qt::Key_Shift)
            m_mouseState = 0;
        QAbstractScrollArea::keyReleaseEvent(event);
    });
}

void TssSheetView::Navigate(int key, Qt::KeyboardModifiers mods, bool fromTab)
{
    TssSheet* sheet = GetActiveSheet();
    TssSelection& selection = sheet->Selection();
    TssSheetViewInfo& info = *m_viewInfo;
    const bool shift = mods & Qt::ShiftModifier;
    // Extending starts from a single range: its top left becomes the fixed anchor and its bottom
    // right the corner that moves. This happens once, on Shift itself or on the first key with
    // Shift, and the flag keeps it from being done again at each step.
    if (selection.GetCount() == 1 && (key == Qt::Key_Shift || (shift && !(m_mouseState & ssmsExtending)))) {
        const TRect range = selection.GetItem(0);
        m_keyAnchor = TPoint{range.Left, range.Top};
        // Mode 0 allows no extending, so arrows with Shift move a single cell.
        if (m_workbook.SelectionScrollMode != 0) {
            m_mouseState |= ssmsExtending;
            m_activeCell = TPoint{range.Right, range.Bottom};
        } else {
            m_mouseState = 0;
            m_activeCell = m_keyAnchor;
        }
        if (key == Qt::Key_Shift)
            return;
    }
    if (selection.GetCount() == 0 && !fromTab)
        return;
    if (m_activeCell.X < 0 || m_activeCell.Y < 0) {
        const TPoint first = selection.GetCount() > 0 ? TPoint{selection.GetItem(0).Left, selection.GetItem(0).Top}
                                                      : TPoint{0, 0};
        m_activeCell = first;
    }
    // The user may have scrolled away since the last key. The page keys below count from the rows
    // shown, so the active cell is brought back first.
    ScrollIntoView(m_activeCell);
    const bool extending = m_mouseState & ssmsExtending;
    const TssSheetHeader& cols = sheet->ColHeader();
    const TssSheetHeader& rows = sheet->RowHeader();
    const TRect range = selection.GetCount() > 0 ? selection.GetItem(0) : TRect{0, 0, 0, 0};
    TPoint& active = m_activeCell;
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && fromTab && TabMovesToInputCells()) {
        TPoint cell = active;
        // When no input cell follows, the selection stays put rather than going to the
        // neighbouring cell.
        if (NextInputCell(*sheet, key == Qt::Key_Left, false, cell))
            SelectCell(cell.X, cell.Y, false);
        return;
    }
    switch (key) {
    case Qt::Key_PageUp: {
        const int oldTop = info.GetTopRow();
        // The old top row becomes the bottom one, so one row stays in sight from page to page:
        // with rows 20 to 40 shown, row 20 moves to the bottom. Page down does the reverse.
        info.SetBottomRow(oldTop);
        active.Y = info.GetTopRow();
        break;
    }
    case Qt::Key_PageDown: {
        const int oldBottom = info.GetBottomRow();
        info.SetTopRow(oldBottom);
        active.Y = info.GetBottomRow();
        break;
    }
    case Qt::Key_Home:
        active.X = cols.SnapToVisibleIndex(0, true);
        active.Y = rows.SnapToVisibleIndex(std::max(active.Y, 0), true);
        break;
    case Qt::Key_Left:
        // Without extending, an arrow starts from the edge of the range on its own side, so one
        // press leaves a merged cell: from columns 2 to 4, Left goes to 1 and Right to 5. When
        // extending, it starts from the moving corner.
        active = TPoint{cols.NextVisibleIndex(extending ? active.X : range.Left, false), extending ? active.Y : range.Top};
        break;
    case Qt::Key_Right:
        active = TPoint{cols.NextVisibleIndex(extending ? active.X : range.Right, true), extending ? active.Y : range.Top};
        break;
    case Qt::Key_Up:
        active = TPoint{extending ? active.X : range.Left, rows.NextVisibleIndex(extending ? active.Y : range.Top, false)};
        break;
    case Qt::Key_Down:
        active = TPoint{extending ? active.X : range.Left, rows.NextVisibleIndex(extending ? active.Y : range.Bottom, true)};
        break;
    default:
        break;
    }
    if (extending && arrow) {
        // An edge that would fall inside a merged area goes past it.
        TRect merged;
        // Right and Bottom of a merged area lie one past it, hence the minus 1. Left on the near
        // side, the corner would need further presses to cross an area that the selection already
        // covers whole.
        if (sheet->Cells().MergedCells().FindMergeAt(active, merged)) {
            if (key == Qt::Key_Right)
                active.X = merged.Right - 1;
            else if (key == Qt::Key_Left)
                active.X = merged.Left;
            else if (key == Qt::Key_Down)
                active.Y = merged.Bottom - 1;
            else
                active.Y = merged.Top;
        }
    }
    active.X = std::clamp(active.X, 0, kLastCol);
    active.Y = std::clamp(active.Y, 0, kLastRow);
    ScrollIntoView(active);
    // The range is made anew from the anchor at each step, so it shrinks again when the keys turn
    // back.
    if (extending || key == Qt::Key_Shift)
        SetSelection(m_keyAnchor, active, false, false);
    else
        SetSelection(active, active, false, true);
    Invalidate();
}

// ---- editing ----

void TssSheetView::ApplyEditorFont(int col, int row)
{
    TssSheet* sheet = GetActiveSheet();
    TssCell cell(sheet, col + 1, row + 1);
    TssMFCCellResult display;
    QString text;
    cell.GetDisplayInfo(display, text);
    // The style the cell is displayed with goes before its own record, so the editor looks like
    // the cell it covers.
    TssCellStyleRec* style = display.StyleRec ? display.StyleRec : cell.GetStyleRec();
    QFont font = m_textEdit->font();
    if (style && style->Font)
        if (PssFontRec zoomed = m_workbook.GetZoomFont(text, *style->Font, sheet->GetZoom()))
            font = zoomed->Handle;
    // The cell's fill colour, whatever its pattern; white (which lets a
    // background picture show through the text editor) when it has none.
    QColor fill = Qt::white;
    // The lowest byte is red, the next green, then blue: 0x0080FF gives red 255, green 128 and
    // blue 0.
    if (style && style->BackgroundColor != ssAutoColor)
        fill = QColor(int(style->BackgroundColor & 0xFF), int((style->BackgroundColor >> 8) & 0xFF),
                      int((style->BackgroundColor >> 16) & 0xFF));
    for (QWidget* editor : {static_cast<QWidget*>(m_textEdit), static_cast<QWidget*>(m_listEdit),
                            static_cast<QWidget*>(m_dateEdit), static_cast<QWidget*>(m_timeEdit)}) {
        editor->setFont(font);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, fill);
        editor->setPalette(palette);
    }
}

// Opens the editor that fits the cell's kind over the single selected range and fills it with the
// cell's edit text. Focus and caret are left to the caller, which sets them only when the answer
// is true.
bool TssSheetView::BeginEdit(bool typed, bool dropDown)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet || sheet->Selection().GetCount() != 1)
        return false;
    HideToolButtons();
    const TRect range = sheet->Selection().GetItem(0);
    const TssSheetHeader& cols = sheet->ColHeader();
    const TssSheetHeader& rows = sheet->RowHeader();
    // The editor sits over the first visible cell of the range; it edits the top-left cell.
    int shownCol = -1, shownRow = -1;
    for (int c = range.Left; c <= range.Right && shownCol < 0; ++c)
        if (cols.IsVisible(c) && cols.GetScaledSize(c) > 0)
            shownCol = c;
    for (int r = range.Top; r <= range.Bottom && shownRow < 0; ++r)
        if (rows.IsVisible(r) && rows.GetScaledSize(r) > 0)
            shownRow = r;
    // A range whose columns or rows are all hidden has no place for an editor.
    if (shownCol < 0 || shownRow < 0)
        return false;
    const int col = range.Left, row = range.Top;
    if (sheet->IsConditionallyLocked(col + 1, row + 1))
        return false;
    const TssEditorKind kind = sheet->IsCellEditable(col + 1, row + 1);
    IssInplaceEdit* editor = nullptr;
    switch (kind) {
    case TssEditorKind::Text: editor = m_textEdit; break;
    case TssEditorKind::DropDownList: editor = m_listEdit; break;
    case TssEditorKind::Date: editor = m_dateEdit; break;
    case TssEditorKind::Time: editor = m_timeEdit; break;
    default: return false;
    }
    // A cell outside the shown bricks, on any side, is scrolled into view first.
    ScrollIntoView(TPoint{shownCol, shownRow});
    // The scroll may have moved the cells, so the layout is rebuilt before it is asked where the
    // cell lies.
    m_viewInfo->Recalculate();
    // The host calls and the commit take the cell from here, so they stay with it even if the
    // selection moves on.
    m_editCell = TPoint{col, row};
    ApplyEditorFont(col, row);
    TRect rect;
    m_viewInfo->FindCellRect(shownCol, shownRow, rect);
    TRect merged;
    // Over a merged area the editor stays one pixel inside each edge. For any other cell the text
    // is taken out of the layout, where it could show beside the editor, until a later rebuild
    // brings it back.
    if (sheet->Cells().MergedCells().FindMergeAt(TPoint{col, row}, merged))
        rect = TRect{rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1};
    else
        m_viewInfo->ClearCellText(col, row);
    // The host hears of the edit before the text is read below, so a value it sets now is the one
    // that appears in the editor.
    if (Listener())
        TellHost<IssCellInputHost>(m_workbook, [&](IssCellInputHost& host) { host.BeforeEdit(sheet, HostCell(col, row)); });
    QWidget* widget = editor->Widget();
    // The rectangle's right and bottom edges belong to the cell, hence the + 1: edges 10 and 29
    // make 20 pixels.
    widget->setGeometry(rect.Left, rect.Top, Width(rect) + 1, Height(rect) + 1);
    if (editor == m_textEdit) {
        m_textEdit->SetMinSize(Width(rect) + 1, Height(rect) + 1);
        m_textEdit->ArrowsLeave = typed;
    }
    const QString text = sheet->GetCellEditText(col + 1, row + 1);
    if (IssSheetViewWidgetHost* host = WidgetHost(); host && EventsEnabled())
        host->PrepareEditor(sheet, col + 1, row + 1, kind, *editor);
    m_freshFocus = false;
    // Once this is set and the widget is visible, IsEditing is true, and scrolling, wheel and
    // gestures leave the view still under the editor.
    m_editor = editor;
    // The rebuilds above placed the tool buttons again; the editor covers their place.
    HideToolButtons();
    editor->StartEdit(text, text, dropDown);
    m_mouseState = ssmsEditorOpen;
    m_viewInfo->UpdateSelection();
    return true;
}

void TssSheetView::CloseEditor()
{
    if (!m_editor)
        return;
    IssInplaceEdit* editor = m_editor;
    // Hiding an editor makes it ask for a commit. The notice is muted around it, so the edit ends
    // and its text is dropped.
    editor->SetNoExitNotice(true);
    editor->Widget()->hide();
    editor->SetNoExitNotice(false);
    m_editor = nullptr;
}

// Brings back an editor that may have hidden when it lost the focus, with the refused text still
// in it to be corrected. m_editor must be set.
void TssSheetView::ReopenEditor(bool dropDown)
{
    m_editor->Widget()->show();
    m_editor->Widget()->setFocus();
    if (dropDown)
        m_editor->DropDown();
}

// Commits the text of the open editor and answers whether the caller may go on. On a refusal it
// opens the editor again where that is possible, and otherwise closes it.
bool TssSheetView::EndEdit()
{
    // Storing a value and moving the focus can both lead back here, and the second call must not
    // commit again. No open editor counts as success.
    if (m_committing || !m_editor)
        return true;
    TssSheet* sheet = GetActiveSheet();
    TFlagScope committing(m_committing);
    // Changes made by the commit would each rebuild the layout; they are held back and taken in
    // together by the Recalculate at the end.
    m_viewInfo->HoldRebuilds(true);
    struct TRelease {
        TssSheetViewInfo& Info;
        ~TRelease() { Info.HoldRebuilds(false); }
    } release{*m_viewInfo};
    // On the normal way both states end here, before the last rebuild, which must not be held
    // back. The two scopes above cover an exception; after this they only set the same values once
    // more.
    const auto endCommit = [&] {
        m_committing = false;
        m_viewInfo->HoldRebuilds(false);
    };
    m_freshFocus = false;
    // A copy, because m_editor is set to null further down while the editor is still needed to
    // allow its notices again.
    IssInplaceEdit* editor = m_editor;
    editor->SetNoExitNotice(true);
    struct TAllowNotice {
        IssInplaceEdit* Editor;
        ~TAllowNotice() { Editor->SetNoExitNotice(false); }
    } allow{editor};
    const int col = m_editCell.X, row = m_editCell.Y;
    bool close = true;
    bool result = true;
    const TssCommitResult commit = CommitCellText(*sheet, col, row, editor->GetText());
    // Only an unchanged or accepted text leaves the result true; with the others ForwardKey keeps
    // its key to itself.
    switch (commit.Outcome) {
    case TssCommitOutcome::Unchanged:
        m_mouseState = 0;
        break;
    case TssCommitOutcome::Refused: {
        result = false;
        if (FocusView(false)) {
            const TssDataSource* source = TssCell(sheet, col + 1, row + 1).GetDataSource();
            // A refused choice in a list whose source is not a fixed list ends the edit. Any other
            // editor opens again with its list down. If the view cannot take the focus, the editor
            // is closed as well.
            const bool closesList = sheet->IsCellEditable(col + 1, row + 1) == TssEditorKind::DropDownList && source &&
                                    source->Kind() != TssDataSourceKind::FixedList;
            if (!closesList) {
                ReopenEditor(true);
                close = false;
            }
        }
        break;
    }
    case TssCommitOutcome::FormulaError:
        result = false;
        if (FocusView(false)) {
            ReopenEditor(false);
            // Position 4 puts the caret at 3 and selects the one character behind it. Below 1
            // there is no place to point at, and the caret goes to the start.
            if (commit.ErrorPosition >= 1) {
                // The position counts from 1: the caret goes before the invalid token.
                editor->SetCaret(commit.ErrorPosition - 1, 0);
                editor->SetSelLength(1);
            } else {
                editor->CaretHome();
            }
            editor->DropDown();
            close = false;
        }
        break;
    case TssCommitOutcome::Rejected:
        result = false;
        if (FocusView(false)) {
            ReopenEditor(false);
            editor->CaretHome();
            close = false;
        }
        break;
    case TssCommitOutcome::Accepted:
        m_mouseState = 0;
        // The new text may need another height. It is set while rebuilds are held, so one rebuild
        // takes in both.
        AutoFitRowHeight(row, true);
        if (editor != m_textEdit)
            FocusView(false);
        break;
    }
    if (close) {
        editor->Widget()->hide();
        // Hiding alone would not end the edit: a commit request that comes later looks only at
        // m_editor and would commit the text again.
        m_editor = nullptr;
        FocusView(false);
        endCommit();
        PlaceToolButtons();
    }
    endCommit();
    m_viewInfo->Recalculate();
    Invalidate();
    return result;
}

bool TssSheetView::FocusView(bool reopen)
{
    if (reopen && GetActiveSheet()) {
        // The selection goes back to the edited cell without being announced. Events are enabled
        // again directly and not through EndUpdate, whose refresh would rebuild the view in
        // between.
        BeginUpdate();
        SetSelection(m_editCell, m_editCell, true, true);
        if (Listener())
            Listener()->EnableEvents();
    }
    if (!hasFocus() && isVisible()) {
        // False tells EndEdit that the view cannot take the focus, and it then closes the editor
        // instead of opening it again.
        if (!isEnabled() || focusPolicy() == Qt::NoFocus)
            return false;
        setFocus(Qt::OtherFocusReason);
    }
    if (reopen && BeginEdit(false, true)) {
        m_editor->Widget()->setFocus();
        // The caret goes to the character under the pointer, as if the reopened editor had been
        // clicked there.
        const QPoint local = m_editor->Widget()->mapFromGlobal(QCursor::pos());
        int character = 0, line = 0;
        m_editor->CaretFromPoint(local.x(), local.y(), character, line);
        m_editor->SetCaret(character, line);
    }
    return true;
}

namespace {

// What a cell gives the fitting of its row or column: its display text and
// zoomed font; nothing for a cell without value, text or with a merged area.
struct TFitCell {
    bool HasValue = false;
    bool Rotated = false;
    QString Text;
    QFont Font;
    int LineHeight = 0;
    bool IsText = false;
    bool Wrap = false;
    uint8_t HorzAlign = haGeneral;
    uint8_t VertAlign = vaBottom;
    // The width of the conditional-format icon the cell shows; 0 without one.
    int IconWidth = 0;
};

TFitCell FitCellOf(TssWorkbook& workbook, TssSheet* sheet, int col, int row)
{
    TFitCell fit;
    TssCell cell(sheet, col + 1, row + 1);
    const TssValue* value = cell.GetValue();
    if (!value)
        return fit;
    // Set before the text is looked at, so a merged cell still counts as a value. A row holding
    // nothing else gets a best size of 0 and keeps its height, while a row without values goes
    // back to the default.
    fit.HasValue = true;
    TssMFCCellResult display;
    cell.GetDisplayInfo(display, fit.Text);
    TRect merged;
    if (fit.Text.isEmpty() || sheet->Cells().MergedCells().FindMergeAt(TPoint{col, row}, merged)) {
        fit.Text.clear();
        return fit;
    }
    TssCellStyleRec* style = display.StyleRec ? display.StyleRec : cell.GetStyleRec();
    PssFontRec font = style && style->Font ? workbook.GetZoomFont(fit.Text, *style->Font, sheet->GetZoom()) : nullptr;
    fit.Rotated = font && font->Rotation != 0;
    fit.Font = font ? font->Handle : QFont();
    fit.LineHeight = font && font->LineHeight ? font->LineHeight : 0;
    fit.IsText = value->IsString();
    fit.Wrap = style && style->WrapText;
    fit.HorzAlign = style ? style->HorzAlign : uint8_t(haGeneral);
    fit.VertAlign = style ? style->VertAlign : uint8_t(vaBottom);
    int iconHeight = 0, iconList = 0;
    // The icon is sized by the line height, or by the font's own where none is given. On failure
    // the width is set to 0, as the call may have written to it.
    if (display.HasIcon &&
        !TssMFCRessources::GetIconSize(display.IconSet, display.IconIndex,
                                       fit.LineHeight > 0 ? fit.LineHeight : QFontMetrics(fit.Font).height(), iconHeight,
                                       fit.IconWidth, iconList))
        fit.IconWidth = 0;
    return fit;
}

// The widest piece of a text that no line break divides: a word, with the
// hyphen that ends it; breaks fall at spaces, line feeds and after hyphens.
int WidestWord(const QString& text, const QFontMetrics& metrics)
{
    int widest = 0;
    qsizetype start = 0;
    // Runs one past the end, where a made-up space closes the last word. "well-known fact" is
    // measured as "well-", "known" and "fact".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(u' ');
        if (c != u' ' && c != u'\n' && c != u'-')
            continue;
        const qsizetype end = c == u'-' ? i + 1 : i;
        widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start)));
        start = i + 1;
    }
    return widest;
}

} // namespace

void TssSheetView::AutoFitRowHeight(int row, bool onlyIfAutomatic)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet)
        return;
    TssSheetHeader& header = sheet->RowHeader();
    // A row that may not be sized automatically is left alone when the caller asks for that, and a
    // hidden row is left alone in any case.
    if ((onlyIfAutomatic && !header.IsAutoSizable(row)) || !header.IsVisible(row))
        return;
    // A row grows to three quarters of the grid's height at most: a grid of 400 pixels gives 300.
    // The loop below stops once a cell goes past this, as the result is cut to it anyway.
    const int cap = (Height(m_viewInfo->GetGridRect()) / 4) * 3;
    const int usedCols = std::max(sheet->Cells().Values().GetMaxCol(), sheet->Cells().Formulas().GetMaxCol());
    int best = 0;
    bool anyValue = false;
    for (int c = 0; c < usedCols && best <= cap; ++c) {
        if (!sheet->ColHeader().IsVisible(c))
            continue;
        const TFitCell fit = FitCellOf(m_workbook, sheet, c, row);
        anyValue = anyValue || fit.HasValue;
        // One rotated text ends the fitting, and the row keeps the height it has.
        if (fit.Rotated)
            return;
        if (fit.Text.isEmpty())
            continue;
        TssViewText out;
        const int width = sheet->ColHeader().GetScaledSize(c);
        // Laid out from the top in the column's width, so the last line tells the height: three
        // lines of 15 at 0, 15 and 30 need 30 + 15 + 2 = 47.
        LayoutText(fit.Text, TRect{0, 0, width - 1, cap}, fit.IsText, fit.Font, fit.LineHeight, out, fit.Wrap, vaTop,
                   fit.HorzAlign);
        if (!out.Lines.empty())
            best = std::max(best, out.Lines.back().Y + out.LineHeight + 2);
    }
    // A row without values returns to the default height at the present zoom.
    const int size = anyValue ? std::min(best, cap) : CombineZoom(header.GetDefaultSize(), sheet->GetZoom());
    if (size <= 0 || size == header.GetScaledSize(row))
        return;
    header.SetScaledSize(row, size);
    header.SetAutoSized(row, true);
}

void TssSheetView::AutoFitColumnWidth(int col)
{
    TssSheet* sheet = GetActiveSheet();
    if (!sheet)
        return;
    TssSheetHeader& header = sheet->ColHeader();
    const int usedRows = std::max(sheet->Cells().Values().GetMaxRow(), sheet->Cells().Formulas().GetMaxRow());
    // At most 255 digits wide: with a digit of 7 pixels that is 1785.
    const int cap = 255 * m_workbook.StyleCache().GetMaxDigitWidth();
    int best = 0;
    bool anyValue = false;
    for (int r = 0; r < usedRows && best <= cap; ++r) {
        if (!sheet->RowHeader().IsVisible(r))
            continue;
        const TFitCell fit = FitCellOf(m_workbook, sheet, col, r);
        anyValue = anyValue || fit.HasValue;
        if (fit.Rotated)
            return;
        if (fit.Text.isEmpty())
            continue;
        // Laid out as the cell shows it, left-aligned, in a rectangle of no
        // width as high as the row: the line tells the width needed. A
        // wrapped text would break there inside its words, a character a
        // line; it needs its widest word.
        TssViewText out;
        const int height = sheet->RowHeader().GetScaledSize(r);
        LayoutText(fit.Text, TRect{0, 0, 0, height - 1}, fit.IsText, fit.Font, fit.LineHeight, out, fit.Wrap,
                   fit.VertAlign, haLeft);
        if (out.Lines.empty())
            continue;
        const QFontMetrics metrics(fit.Font);
        const int width = fit.Wrap && fit.IsText ? WidestWord(fit.Text, metrics)
                                                 : metrics.horizontalAdvance(out.Lines.back().Text);
        // The text's offset, its width, the icon and 2 pixels to spare: 3 + 40 + 16 + 2 = 61.
        best = std::max(best, out.Lines.back().X + width + fit.IconWidth + 2);
    }
    // As with rows: no value in the column gives the default width, and values without a text to
    // measure leave 0, which changes nothing.
    const int size = anyValue ? std::min(best, cap) : CombineZoom(header.GetDefaultSize(), sheet->GetZoom());
    if (size <= 0 || size == header.GetScaledSize(col))
        return;
    header.SetScaledSize(col, size);
}
