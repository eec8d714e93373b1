/*
 * Joins a drop-down list of database tables with a clickable magnifier square at its right.
 * SetTables stores a plain pointer to each table in its entry, and the selection getters read it
 * back, so the tables must outlive the entries. Filling and selecting in code block the list's
 * signals, while the user's choices reach the change and validate handlers through them. A click
 * in the square asks OnGetSession for a session and opens the row viewer on the chosen table. The
 * static routines only paint a similar cell and need no picker.
 */
#include "forms/compartments/HxClientTableComboBox.h"

#include "common/base/Rect.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "forms/compartments/HxViewTableDataForm.h"
#include "hxclient/gui/StatusImages.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "spreadsheet/paint/ssCellControls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// The entry's table, kept as the entry's data.
constexpr int kTableRole = Qt::UserRole + 1;
// The width DrawPickerCell gives the magnifier at the row's right end.
constexpr int kCellMagnifierWidth = 21;

int ScrollArrowWidth(const QWidget* widget)
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

QIcon KindIcon(int kind)
{
    const QList<QImage>& images = GStatusImages();
    // A table's Type serves directly as the image index; one outside the list gives an empty icon,
    // and the entry then shows its text alone.
    if (kind < 0 || kind >= images.size())
        return {};
    return QIcon(QPixmap::fromImage(images.at(kind)));
}

void DrawImageCentred(QPainter& canvas, const QRect& rect, int index)
{
    const QList<QImage>& images = GStatusImages();
    if (index < 0 || index >= images.size() || rect.isEmpty())
        return;
    // Nothing is scaled or clipped: a 16-pixel image in a 21-pixel width starts (21 - 16) / 2 = 2
    // pixels in.
    const QImage& image = images.at(index);
    canvas.drawImage(rect.left() + (rect.width() - image.width()) / 2, rect.top() + (rect.height() - image.height()) / 2,
                     image);
}

} // namespace

// --- TmyImageComboBox -------------------------------------------------------

TmyImageComboBox::TmyImageComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    // While the list is open its view gets the keys, so Tab has to be caught there. A view set
    // later would need the filter again.
    view()->installEventFilter(this);
}

void TmyImageComboBox::PasteText(const QString& text)
{
    if (m_readOnly)
        return;
    // Only the pasted text is trimmed, not the entries. A match that changes the index emits
    // currentIndexChanged, so the change handler runs.
    const int found = findText(text.trimmed(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        setCurrentIndex(found);
}

void TmyImageComboBox::showPopup()
{
    if (m_readOnly)
        return;
    m_dropped = true;
    QComboBox::showPopup();
}

void TmyImageComboBox::hidePopup()
{
    // The flag is read and cleared before the base call, so that a repeated or nested hidePopup,
    // or one on a closed list, does not report a second closing. OnCloseUp runs last, when the
    // list is already hidden.
    const bool was = m_dropped;
    m_dropped = false;
    QComboBox::hidePopup();
    if (was && OnCloseUp)
        OnCloseUp();
}

void TmyImageComboBox::wheelEvent(QWheelEvent* event)
{
    if (!m_dropped || m_readOnly) {
        // An ignored wheel event goes on to the parent, which can then scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void TmyImageComboBox::keyPressEvent(QKeyEvent* event)
{
    // Tested before read-only: the paste key is consumed in both cases, and PasteText itself
    // refuses when read-only.
    if (event->matches(QKeySequence::Paste)) {
        PasteText(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (m_readOnly) {
        // Tab and the like still move the focus.
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TmyImageComboBox::mousePressEvent(QMouseEvent* event)
{
    if (m_readOnly) {
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

bool TmyImageComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Tab in the open list takes the highlighted entry, as Enter does.
    if (watched == view() && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        // The entry is set before the list closes, so OnCloseUp already finds the new choice.
        // Returning true keeps Tab from being handled further.
        const QModelIndex current = view()->currentIndex();
        if (current.isValid())
            setCurrentIndex(current.row());
        hidePopup();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

// --- THxClientTableComboBox -------------------------------------------------

THxClientTableComboBox::THxClientTableComboBox(QWidget* owner, bool flat) : TBufferedControl(owner)
{
    m_combo = new TmyImageComboBox(this);
    m_combo->setFrame(!flat);
    m_combo->setIconSize(QSize(16, 16));
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(4);
    // Without tracking, moves arrive only while a button is held, and the hand cursor over the
    // magnifier would not appear.
    setMouseTracking(true);
    // Not opaque: the buffer leaves the parent's background around the list.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusProxy(m_combo);
    setFixedHeight(m_combo->sizeHint().height());
    resize(250, height());
    GuardedConnect(m_combo, &QComboBox::currentIndexChanged, this, [this](int) {
        if (m_onChange)
            m_onChange();
    });
    // Qt emits activated only for the user's own choice in the list. A setCurrentIndex call, as in
    // a paste or Tab, reaches the change handler but not this one.
    GuardedConnect(m_combo, &QComboBox::activated, this, [this](int) {
        if (m_onValidate)
            m_onValidate();
    });
    // A widget not yet shown gets its resize event later, so the first layout is done here.
    LayOutCombo();
}

void THxClientTableComboBox::SetTables(const THxClientDatabase* database, bool withEmpty, int filter)
{
    // Blocks the list's signals until the function returns, through clearing, adding and the final
    // reset of the index.
    const QSignalBlocker quiet(m_combo);
    m_combo->setUpdatesEnabled(false);
    m_combo->clear();
    if (withEmpty)
        m_combo->addItem(QString());
    // A null database adds no tables, leaving at most the empty entry.
    for (int i = 0; database && i < database->Count(); ++i) {
        THxClientTable* table = database->GetTable(i);
        // Each filter drops all types but its own: with ctfViews a table of type hxctTable is
        // skipped. Any other filter value keeps everything.
        if ((filter == ctfViews && table->Type != hxctView) || (filter == ctfTables && table->Type != hxctTable))
            continue;
        m_combo->addItem(KindIcon(table->Type), table->Name);
        m_combo->setItemData(m_combo->count() - 1, QVariant::fromValue(static_cast<void*>(table)), kTableRole);
    }
    // QComboBox selects the first entry added to an empty list by itself; this undoes it, so the
    // picker starts without a choice.
    m_combo->setCurrentIndex(-1);
    m_combo->setUpdatesEnabled(true);
}

void THxClientTableComboBox::SelectTable(const QString& name)
{
    const QSignalBlocker quiet(m_combo);
    // Resetting first means an unknown name leaves nothing selected rather than the former table.
    // An empty name finds the empty entry, if there is one.
    m_combo->setCurrentIndex(-1);
    for (int i = 0; i < m_combo->count(); ++i)
        if (m_combo->itemText(i) == name) {
            m_combo->setCurrentIndex(i);
            break;
        }
    update();
}

THxClientTable* THxClientTableComboBox::GetSelectedTable() const
{
    const int index = m_combo->currentIndex();
    if (index < 0)
        return nullptr;
    // The empty entry carries no data under kTableRole, and its invalid QVariant converts to a
    // null pointer.
    return static_cast<THxClientTable*>(m_combo->itemData(index, kTableRole).value<void*>());
}

QString THxClientTableComboBox::GetSelectedTableName() const
{
    const THxClientTable* table = GetSelectedTable();
    return table ? table->Name : QString();
}

void THxClientTableComboBox::Clear()
{
    const QSignalBlocker quiet(m_combo);
    // Only the selection goes; the entries stay, and no change is fired.
    m_combo->setCurrentIndex(-1);
}

int THxClientTableComboBox::ItemCount() const
{
    return m_combo->count();
}

void THxClientTableComboBox::SetOnCloseUp(std::function<void()> handler)
{
    m_combo->OnCloseUp = std::move(handler);
}

void THxClientTableComboBox::FireChange()
{
    if (m_onChange)
        m_onChange();
}

void THxClientTableComboBox::DropDown(bool open)
{
    if (open)
        m_combo->showPopup();
    else
        m_combo->hidePopup();
}

void THxClientTableComboBox::SetReadOnly(bool readOnly)
{
    // Read-only is kept by the list alone, so the magnifier can still open the rows.
    m_combo->SetReadOnly(readOnly);
}

bool THxClientTableComboBox::ReadOnly() const
{
    return m_combo->ReadOnly();
}

int THxClientTableComboBox::NeededWidth() const
{
    // The list around the entry's image and text, then the magnifier's square.
    const bool image = !m_combo->itemIcon(m_combo->currentIndex()).isNull();
    // Without a selection the icon is null and the text empty, which leaves the width of an empty
    // list plus the square.
    return ComboBoxWidthFor(*m_combo, {m_combo->currentText()}, image) + m_combo->height();
}

QRect THxClientTableComboBox::ViewDataRect() const
{
    // QRect's right() is the last column inside, so + 1 starts the square just after the list.
    // With a width of 250 and a height of 24, the list covers 0 to 225 and the square 226 to 249.
    return QRect(m_combo->geometry().right() + 1, 0, m_combo->height(), m_combo->height());
}

bool THxClientTableComboBox::CanViewData(THxSession*& session, QString& tableName) const
{
    // Both outputs are written even when the result is false: `session` is null then, but
    // `tableName` may hold a name.
    session = nullptr;
    tableName = GetSelectedTableName();
    if (!OnGetSession || tableName.isEmpty())
        return false;
    // The handler takes a non-const sender, hence the cast in this const method.
    OnGetSession(const_cast<THxClientTableComboBox*>(this), session);
    return session != nullptr;
}

void THxClientTableComboBox::LayOutCombo()
{
    const int side = m_combo->sizeHint().height();
    // A picker narrower than the square gives the list a width of 0, not a negative one.
    m_combo->setGeometry(0, 0, std::max(0, width() - side), side);
    update();
}

void THxClientTableComboBox::PaintBuffer(QPainter& canvas)
{
    // The parent's own background shows through around the list and the
    // magnifier, whatever the parent draws there (a tab page, a panel): the
    // buffer starts clear.
    DrawImageCentred(canvas, ViewDataRect(), GStatusImageIndex());
}

void THxClientTableComboBox::resizeEvent(QResizeEvent* event)
{
    TBufferedControl::resizeEvent(event);
    LayOutCombo();
}

void THxClientTableComboBox::mouseMoveEvent(QMouseEvent* event)
{
    THxSession* session = nullptr;
    QString name;
    // The position is tested first, so OnGetSession is not called for moves outside the square.
    // Inside it the handler runs at every move and should be quick.
    const bool hand = ViewDataRect().contains(event->position().toPoint()) && CanViewData(session, name);
    setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    TBufferedControl::mouseMoveEvent(event);
}

void THxClientTableComboBox::mouseReleaseEvent(QMouseEvent* event)
{
    TBufferedControl::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !ViewDataRect().contains(event->position().toPoint()))
        return;
    THxSession* session = nullptr;
    QString name;
    // Asked afresh at the click, because the session or the choice may have changed since the
    // cursor was set.
    if (!CanViewData(session, name))
        return;
    TfrmHxViewTableData dialog(window());
    dialog.Execute(session, name);
}

void THxClientTableComboBox::changeEvent(QEvent* event)
{
    // The list follows the picker's enabling by itself (it is a child);
    // repaint the square, which shows the same either way.
    TBufferedControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

QRect THxClientTableComboBox::PickerCellMagnifierRect(const QRect& labelRect)
{
    // For a label from x = 20 to 219, the square covers 199 to 219.
    return QRect(labelRect.right() + 1 - kCellMagnifierWidth, labelRect.top(), kCellMagnifierWidth, labelRect.height());
}

QRect THxClientTableComboBox::PickerCellButtonRect(const QRect& labelRect)
{
    // Leaves two free pixels before the magnifier. In the same label, with a scroll bar 17 pixels
    // wide, the button covers 180 to 196.
    const int right = PickerCellMagnifierRect(labelRect).left() - 2;
    const int left = right - ScrollArrowWidth(nullptr);
    // Exclusive bottom one pixel above the label's.
    return QRect(QPoint(left, labelRect.top() + 2), QPoint(right - 1, labelRect.bottom() - 1));
}

void THxClientTableComboBox::DrawListItemPicker(const QTreeWidget& listView, const QTreeWidgetItem* item,
                                                 int imageIndex, const QString& text, QPainter& canvas)
{
    const QRect cell = listView.visualItemRect(item);
    const int iconWidth = listView.iconSize().width() > 0 ? listView.iconSize().width() : 16;
    // visualItemRect spans every column of the row, so the width is cut back to column 0.
    QRect first = cell;
    if (listView.columnCount() > 0)
        first.setWidth(listView.columnWidth(0));
    // Three pixels beyond the icon separate it from the label; DrawPickerCell takes them off again
    // before centring. A 16-pixel icon thus takes 19, or the whole column if that is narrower.
    const QRect icon(first.left(), first.top(), std::min(first.width(), iconWidth + 3), first.height());
    const QRect label(QPoint(icon.right() + 1, first.top()), first.bottomRight());
    DrawPickerCell(item, canvas, label, icon, imageIndex, text);
}

void THxClientTableComboBox::DrawPickerCell(const QTreeWidgetItem* item, QPainter& canvas, const QRect& labelRect,
                                            const QRect& iconRect, int imageIndex, const QString& text)
{
    // A null item is allowed and is painted as not selected.
    const bool selected = item && item->isSelected();
    const QPalette palette = QApplication::palette();
    const QColor back = selected ? palette.color(QPalette::Highlight) : QColor(Qt::white);
    const QColor fore = selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black);
    canvas.save();
    if (imageIndex >= 0)
        DrawImageCentred(canvas, iconRect.adjusted(0, 0, -3, 0), imageIndex);
    // Starts one pixel left of the label, in the gap beside the image. The fill must come before
    // the text, magnifier and button, which it would otherwise cover.
    canvas.fillRect(labelRect.adjusted(-1, 0, 0, 0), back);
    const QRect button = PickerCellButtonRect(labelRect);
    // The text stops just before the button: with the label at 20 to 219 and the button at 180, it
    // has 21 to 179, or 159 pixels. A column too narrow for that gets no text.
    const QRect textRect(QPoint(labelRect.left() + 1, labelRect.top()), QPoint(button.left() - 1, labelRect.bottom()));
    if (textRect.width() > 0) {
        canvas.setPen(fore);
        canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        canvas.fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
    }
    DrawImageCentred(canvas, PickerCellMagnifierRect(labelRect), GStatusImageIndex());
    // The + 1 turns QRect's inclusive right and bottom into the edges just past the button, as
    // passed to MakeRect.
    if (button.width() > 0 && button.height() > 0)
        DrawComboButton(canvas, MakeRect(button.left(), button.top(), button.right() + 1, button.bottom() + 1), true);
    canvas.restore();
}
