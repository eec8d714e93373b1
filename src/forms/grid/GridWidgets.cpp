/*
 * Turns mouse and key actions around a list's rows into calls on THxGridView, and draws what the
 * view then reports. The widgets hold no filter or grouping of their own: the header asks the
 * column whether it is filtered, the group box works its buttons out from the grouped columns, and
 * the filter box asks the grid for its text. A press notes what was hit and the release decides
 * what happens. The filter list lives for one choice and closes before it applies it. Calls that
 * change the grid go through RunGuarded or GuardedConnect.
 */
#include "forms/grid/GridWidgets.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LibraryTexts.h"
#include "forms/grid/HxGridView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <utility>

namespace {

constexpr int kFilterButtonSize = 14;
// What a section holds beside its caption: the button and its margins.
constexpr int kButtonRoom = kFilterButtonSize + 4;
constexpr int kGroupBoxHeight = 30;
constexpr int kFilterListRows = 20;
// The Office 2003 blue of the buttons, its orange for a column filtered.
const QColor kButtonFill(0xe3, 0xef, 0xff);
const QColor kFilteredFill(0xff, 0xd8, 0x8a);

// What a row of a column's filter list does.
enum TFilterListKind : int { flAll, flCustom, flBlanks, flNonBlanks, flValue };
// Two roles on a list item: what the row does, and the cell text a value row filters by.
constexpr int kKindRole = Qt::UserRole;
constexpr int kValueRole = Qt::UserRole + 1;

void DrawDropArrow(QPainter& painter, const QRect& rect, const QColor& color)
{
    // QRectF gives the true middle, 7 in a box of 14, where QRect would round to 6.
    const QPointF c = QRectF(rect).center();
    QPainterPath arrow;
    arrow.moveTo(c.x() - 3.5, c.y() - 1.5);
    arrow.lineTo(c.x() + 3.5, c.y() - 1.5);
    arrow.lineTo(c.x(), c.y() + 2.5);
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(arrow, color);
}

} // namespace

// -- header ------------------------------------------------------------------

THxGridHeader::THxGridHeader(THxGridView& grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
    setMouseTracking(true);
}

QRect THxGridHeader::FilterButtonRect(int logical) const
{
    // A section 80 wide at 100 has its button from 163 to 176, leaving 3 pixels free at its right.
    // One no wider than the 18 pixels of button room keeps the button at its right edge, cut to
    // the section's width: at 10 wide it fills the section.
    const int left = sectionViewportPosition(logical);
    const int width = sectionSize(logical);
    if (width <= kButtonRoom)
        return QRect(left + std::max(0, width - kFilterButtonSize), (height() - kFilterButtonSize) / 2,
                     std::min(width, kFilterButtonSize), kFilterButtonSize);
    return QRect(left + width - kFilterButtonSize - 3, (height() - kFilterButtonSize) / 2, kFilterButtonSize,
                 kFilterButtonSize);
}

void THxGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (!rect.isValid())
        return;
    // The caption is laid out in the section less the button's room, which
    // its size hint adds: centred over the whole section, its end went under
    // the button of every column at its best fit. The style's own header
    // drawing leaves the painter clipped to nothing after a section.
    painter->save();
    painter->setClipRect(rect);
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    option.rect = rect;
    option.textElideMode = textElideMode();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeaderV2 label = option;
    label.rect = CaptionRect(rect);
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &label, this);
    if (label.rect.isValid())
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
    const TcxOmbrelGridTableView* view = m_grid.View();
    // A section without a column behind it gets no button.
    if (!view || logical < 0 || logical >= view->ColumnCount())
        return;
    painter->save();
    // This must match FilterButtonRect, which the mouse is tested against: right() is left + width
    // - 1, so taking off 2 here equals the 3 there. The cut to the section keeps a narrow
    // section's button off its neighbour.
    const QRect button = QRect(rect.right() - kFilterButtonSize - 2, rect.top() + (rect.height() - kFilterButtonSize) / 2,
                               kFilterButtonSize, kFilterButtonSize)
                             .intersected(rect);
    const bool filtered = view->Column(logical)->Filtered();
    painter->fillRect(button, filtered ? kFilteredFill : kButtonFill);
    painter->setPen(filtered ? QColor(0xc0, 0x80, 0x00) : palette().color(QPalette::Mid));
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    DrawDropArrow(*painter, button, filtered ? QColor(0x1e, 0x50, 0xc8) : palette().color(QPalette::ButtonText));
    painter->restore();
}

QSize THxGridHeader::sectionSizeFromContents(int logical) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logical);
    size.rwidth() += kButtonRoom;
    return size;
}

QRect THxGridHeader::CaptionRect(const QRect& section)
{
    // A section narrower than the button's room gives an empty rect instead of one with negative
    // width.
    return section.adjusted(0, 0, -std::min(kButtonRoom, section.width()), 0);
}

int THxGridHeader::ButtonAt(const QPoint& pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0 || !FilterButtonRect(logical).contains(pos))
        return -1;
    return logical;
}

void THxGridHeader::mousePressEvent(QMouseEvent* e)
{
    // Both notes are cleared first, so a press whose release went elsewhere leaves nothing for
    // this one.
    m_buttonSection = -1;
    m_dragSection = -1;
    if (e->button() == Qt::LeftButton) {
        const QPoint pos = e->position().toPoint();
        m_buttonSection = ButtonAt(pos);
        if (m_buttonSection >= 0) {
            // The base class does not see this press, so it starts neither a click, which would
            // sort, nor a move or resize of the section.
            e->accept();
            return;
        }
        // Not on a section's edge, where the press resizes it.
        if (viewport()->cursor().shape() != Qt::SplitHCursor) {
            m_dragSection = logicalIndexAt(pos);
            // The place is noted now because the base class moves the section while the mouse
            // travels; the release puts it back from this.
            m_dragVisual = m_dragSection >= 0 ? visualIndex(m_dragSection) : -1;
        }
    }
    QHeaderView::mousePressEvent(e);
}

void THxGridHeader::mouseMoveEvent(QMouseEvent* e)
{
    // Moves after a press on the button are kept from the base class, which never saw the press.
    if (m_buttonSection >= 0) {
        e->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(e);
}

void THxGridHeader::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The note is taken and cleared at once, before the list opens. The release must be over the
    // same section's button, so sliding off it cancels.
    if (const int button = std::exchange(m_buttonSection, -1); button >= 0) {
        e->accept();
        if (ButtonAt(pos) == button)
            RunGuarded(this, [&] { m_grid.ShowFilterList(button); });
        return;
    }
    const int dragged = std::exchange(m_dragSection, -1);
    // The drop is judged before the base class ends its drag, but grouping waits until after it:
    // the header must have finished with the section before it is moved and hidden.
    const bool toGroupBox = dragged >= 0 && e->button() == Qt::LeftButton &&
                            m_grid.DropsOnGroupBox(e->globalPosition().toPoint());
    QHeaderView::mouseReleaseEvent(e);
    if (!toGroupBox)
        return;
    RunGuarded(this, [&] {
        // The header moved the section under the mouse on its way out: it
        // goes back where it was, hidden by the grouping.
        if (visualIndex(dragged) != m_dragVisual && m_dragVisual >= 0 && m_dragVisual < count())
            moveSection(visualIndex(dragged), m_dragVisual);
        m_grid.GroupByDrag(dragged);
    });
}

void THxGridHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A quick second click on the button is no double click on the section.
    if (ButtonAt(e->position().toPoint()) >= 0) {
        e->accept();
        return;
    }
    QHeaderView::mouseDoubleClickEvent(e);
}

// -- group box ---------------------------------------------------------------

TGridGroupBox::TGridGroupBox(THxGridView& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("groupBox"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TGridGroupBox::sizeHint() const
{
    return QSize(100, kGroupBoxHeight);
}

// Worked out anew on each call, so painting and hit testing see the same boxes. A caption 40
// pixels wide gives a button of 56 at 6, and the next starts at 6 + 56 + 8 = 70.
std::vector<std::pair<int, QRect>> TGridGroupBox::Buttons() const
{
    std::vector<std::pair<int, QRect>> buttons;
    const TcxOmbrelGridTableView* view = m_grid.View();
    if (!view)
        return buttons;
    const QFontMetrics metrics(font());
    int left = 6;
    for (const TcxOmbrelGridColumn* column : view->GroupedColumns()) {
        const int width = metrics.horizontalAdvance(column->Caption) + 16;
        buttons.emplace_back(column->Tag, QRect(left, 4, width, height() - 8));
        left += width + 8;
    }
    return buttons;
}

void TGridGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    const auto buttons = Buttons();
    if (buttons.empty()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         GetLibraryText(QStringLiteral("Drag a column header here to group by that column")));
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const auto& [id, box] = buttons[i];
        if (i > 0) {
            // Each level hangs from the one before.
            painter.setPen(palette().color(QPalette::Dark));
            const QRect& before = buttons[i - 1].second;
            painter.drawLine(before.right(), box.center().y(), box.left(), box.center().y());
        }
        painter.fillRect(box, kButtonFill);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_grid.ColumnById(id)->Caption);
    }
}

void TGridGroupBox::mousePressEvent(QMouseEvent* e)
{
    // A press outside the buttons or with another mouse button leaves -1, so the release does
    // nothing.
    m_pressedId = -1;
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    for (const auto& [id, box] : Buttons())
        if (box.contains(pos))
            m_pressedId = id;
    m_pressedAt = pos;
}

void TGridGroupBox::mouseReleaseEvent(QMouseEvent* e)
{
    const int id = std::exchange(m_pressedId, -1);
    const QPoint pos = e->position().toPoint();
    // Ungrouping needs the button dropped outside the box and at least the platform's drag
    // distance from the press; a click, or a drag within the box, leaves the grouping as it is.
    if (id < 0 || e->button() != Qt::LeftButton || rect().contains(pos) ||
        (pos - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    RunGuarded(this, [&] { m_grid.UngroupByDrag(id, e->globalPosition().toPoint()); });
}

void TGridGroupBox::changeEvent(QEvent* e)
{
    // The hint is looked up while painting, so a repaint is enough to show the new language.
    if (e->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(e);
}

// -- filter box --------------------------------------------------------------

TGridFilterBox::TGridFilterBox(THxGridView& grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("filterBox"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("clearFilter"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("filterText"));
    // Captions and values are the data's own text, and signs such as "<>" occur in the filter: as
    // rich text they could be read as markup.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_clear);
    layout->addWidget(m_text, 1);
    GuardedConnect(m_clear, &QToolButton::clicked, this, [this] { m_grid.ClearFilter(); });
    setVisible(false);
}

void TGridFilterBox::Refresh()
{
    const QString text = m_grid.FilterText();
    m_text->setText(text);
    m_clear->setToolTip(GetLibraryText(QStringLiteral("Clear")));
    setVisible(!text.isEmpty());
}

QString TGridFilterBox::Text() const
{
    return m_text->text();
}

void TGridFilterBox::changeEvent(QEvent* e)
{
    // The joining words and operator names sit in the label's text, so it is composed again rather
    // than repainted.
    if (e->type() == QEvent::LanguageChange)
        Refresh();
    QWidget::changeEvent(e);
}

// -- filter list -------------------------------------------------------------

TGridFilterList::TGridFilterList(THxGridView& grid, int id, QWidget* parent)
    : QListWidget(parent), m_grid(grid), m_id(id)
{
    setWindowFlags(Qt::Popup);
    // The list owns itself: closing it, by a choice, Escape or a click outside the popup, deletes
    // it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("filterList"));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    const TcxOmbrelGridColumn* column = grid.ColumnById(id);
    auto add = [this](const QString& text, int kind, const QString& value = {}) {
        auto* item = new QListWidgetItem(text, this);
        item->setData(kKindRole, kind);
        item->setData(kValueRole, value);
        return item;
    };
    QListWidgetItem* current = add(GetLibraryText(QStringLiteral("(All)")), flAll);
    QListWidgetItem* custom = add(GetLibraryText(QStringLiteral("(Custom...)")), flCustom);
    if (column->CustomFilter)
        current = custom;
    bool blanks = false;
    const std::vector<QString> values = grid.View()->FilterItems(id, blanks);
    // With a custom filter set, perhaps one of these two, both stay on offer so that the user can
    // switch between them.
    if (blanks || column->CustomFilter) {
        add(GetLibraryText(QStringLiteral("(Blanks)")), flBlanks);
        add(GetLibraryText(QStringLiteral("(NonBlanks)")), flNonBlanks);
    }
    for (const QString& value : values) {
        QListWidgetItem* item = add(value, flValue, value);
        // A filter on a single value has a row to mark; a set of several leaves the mark where it
        // was.
        if (column->FilterValues && column->FilterValues->size() == 1 && column->FilterValues->contains(value))
            current = item;
    }
    setCurrentItem(current);
    // At most 20 rows are shown at once and the rest scrolls. The width fits the longest text plus
    // the scroll bar, held between 120 and 480 pixels.
    const int rows = std::min(count(), kFilterListRows);
    const int rowHeight = std::max(sizeHintForRow(0), fontMetrics().height() + 2);
    const int width = std::max(sizeHintForColumn(0) + verticalScrollBar()->sizeHint().width() + 8, 120);
    resize(std::min(width, 480), rows * rowHeight + 2 * frameWidth() + 2);
}

void TGridFilterList::Choose(int row)
{
    // Return without a current row passes -1, for which there is no item.
    const QListWidgetItem* chosen = item(row);
    if (!chosen)
        return;
    // What the choice needs is copied out before close(), which sets the list up for deletion;
    // from there on just the locals are used.
    const int kind = chosen->data(kKindRole).toInt();
    const QString value = chosen->data(kValueRole).toString();
    // The list goes first: the custom filter dialog opens without it.
    THxGridView& grid = m_grid;
    const int id = m_id;
    close();
    switch (kind) {
    case flAll:
        grid.ClearColumnFilter(id);
        break;
    case flCustom:
        grid.EditCustomFilter(id);
        break;
    case flBlanks:
        grid.SetCustomFilter(id, TGridCustomFilter{{TGridFilterOperator::Blank, {}, {}}, std::nullopt, false});
        break;
    case flNonBlanks:
        grid.SetCustomFilter(id, TGridCustomFilter{{TGridFilterOperator::NotBlank, {}, {}}, std::nullopt, false});
        break;
    default:
        grid.SetFilterValue(id, value);
        break;
    }
}

void TGridFilterList::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunGuarded(this, [&] { Choose(currentRow()); });
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QListWidget::keyPressEvent(e);
    }
}

void TGridFilterList::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class finishes its own selection first; a release beside the rows finds no item and
    // leaves the list open.
    QListWidget::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    if (const QListWidgetItem* at = itemAt(e->position().toPoint()))
        RunGuarded(this, [&] { Choose(row(at)); });
}
