/*
 * Lets the user choose which columns of a table are sort keys, in what order and in which
 * direction. Prepare copies the caller's list into m_work and splits the table's columns between
 * LB (free) and LV (keys); the actions then move columns across or reorder the keys. Row i of LV
 * stands for entry i of m_work, and each handler has to keep the two aligned. A direction picked
 * in a row lives only in that row's text until TakeDirections copies it to m_work, so this must
 * happen before the rows are rebuilt or the result is stored. The caller's list is written only by
 * btnOKClick.
 */
#include "forms/compartments/HxSortingInfos.h"

#include "common/base/Rect.h"
#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/TextUtils.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "spreadsheet/paint/ssCellControls.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

const TLanguageStrings kAscending{u"Ascendant", u"Ascending"};
const TLanguageStrings kDescending{u"Descendant", u"Descending"};
const TLanguageStrings kAvailable{u"Colonnes disponibles", u"Available columns"};
const TLanguageStrings kSort{u"Tri", u"Sorting"};
const TLanguageStrings kAddSort{u"Ajouter un tri", u"Add sort"};
const TLanguageStrings kDeleteSort{u"Supprimer un tri", u"Delete sort"};
const TLanguageStrings kColumn{u"Colonne", u"Column"};
const TLanguageStrings kDirection{u"Direction", u"Direction"};
const TLanguageStrings kCaption{u"Tri pour la table \"%s\"", u"Sorting for table \"%s\""};

// Painting, hit test and text clipping all take the button's width from here, so the drawn button
// and the area that reacts to a click stay the same.
int ScrollArrowWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// Rows in the highlight colours or black on white; the direction cell with
// its drop-down button.
class TSortingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QColor back = selected ? option.palette.color(QPalette::Highlight) : QColor(Qt::white);
        const QColor fore = selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(fore);
        QRect text = option.rect.adjusted(2, 0, -2, 0);
        // The direction text stops 2 pixels short of the button: in a cell whose right() is 99,
        // with a button 17 wide, it ends at 80 and longer text is elided.
        if (index.column() == 1)
            text.setRight(option.rect.right() - ScrollArrowWidth() - 2);
        const QString shown = index.data(Qt::DisplayRole).toString();
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(shown, Qt::ElideRight, std::max(0, text.width())));
        if (index.column() == 1) {
            const QRect& r = option.rect;
            // QRect::right() and bottom() are the last pixels inside the cell, hence the + 1 to
            // reach its outer edge. A cell from 0 to 99 with a button 17 wide gives 83 to 100.
            DrawComboButton(*painter, MakeRect(r.right() + 1 - ScrollArrowWidth(), r.top(), r.right() + 1, r.bottom() + 1),
                            true);
        }
        painter->restore();
    }
};

// Swaps two entries by emptying the list into a vector and adding everything back, so ownership
// passes through `items` and no entry is copied. Both indexes must be valid; MoveSort checks them
// beforehand.
void Exchange(THxSortingInfoList& list, int a, int b)
{
    std::vector<std::unique_ptr<THxSortingInfo>> items;
    while (!list.IsEmpty())
        items.push_back(list.Extract(0));
    std::swap(items[static_cast<size_t>(a)], items[static_cast<size_t>(b)]);
    for (auto& item : items)
        list.Add(std::move(item));
}

} // namespace

// --- TSortingListView -------------------------------------------------------

TSortingListView::TSortingListView(QWidget* owner) : TPatchedListView(owner)
{
    setObjectName(QStringLiteral("LV"));
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own cell editor stays out of the way; directions are edited by the combo box of
    // EditDirection.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TSortingDelegate(this));
    setColumnCount(2);
    setColumnWidth(0, 120);
    setColumnWidth(1, 100);
}

QString TSortingListView::DirectionText(bool ascending)
{
    return LangText(ascending ? kAscending : kDescending);
}

// The rectangle is in viewport coordinates, like mouse positions. For a direction cell from x =
// 120 to 219 and a button 17 wide, it starts at 219 + 1 - 17 = 203.
QRect TSortingListView::DirectionButtonRect(const QTreeWidgetItem* item) const
{
    const QRect cell = visualRect(indexFromItem(item, 1));
    return QRect(cell.right() + 1 - ScrollArrowWidth(), cell.top(), ScrollArrowWidth(), cell.height());
}

// Must run before rows are deleted: m_edited points at a row, and the editor's handler would
// otherwise write into a freed item.
void TSortingListView::HideDirectionEditor()
{
    if (m_editor)
        m_editor->hide();
    m_edited = nullptr;
}

// Opens the direction list over the row's cell. The combo box is made on first use and then reused
// for whichever row m_edited names.
void TSortingListView::EditDirection(QTreeWidgetItem* item)
{
    if (m_readOnly || !item)
        return;
    if (!m_editor) {
        // A child of the viewport, so that the result of visualRect can be used as its geometry
        // unchanged.
        m_editor = new TmyImageComboBox(viewport());
        m_editor->setObjectName(QStringLiteral("cbDirection"));
        m_editor->hide();
        // `activated` reports only choices by the user, so filling the box and presetting its text
        // below do not touch the row. The choice goes to the row's text, not to the sort entry.
        GuardedConnect(m_editor, &QComboBox::activated, this, [this](int) {
            if (m_edited)
                m_edited->setText(1, m_editor->currentText());
        });
        m_editor->OnCloseUp = [this] {
            HideDirectionEditor();
            setFocus();
        };
    }
    m_editor->clear();
    m_editor->addItems({DirectionText(true), DirectionText(false)});
    m_edited = item;
    m_editor->setGeometry(visualRect(indexFromItem(item, 1)));
    m_editor->setCurrentText(item->text(1));
    m_editor->show();
    m_editor->showPopup();
}

void TSortingListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        TPatchedListView::mousePressEvent(event);
        return;
    }
    HideDirectionEditor();
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!m_readOnly && item && DirectionButtonRect(item).contains(event->position().toPoint())) {
        // This press never reaches the base class, which would have selected the row, so the row
        // is made current here.
        setCurrentItem(item);
        EditDirection(item);
        return;
    }
    TPatchedListView::mousePressEvent(event);
}

// --- TfrmHxSortingInfos -----------------------------------------------------

TfrmHxSortingInfos::TfrmHxSortingInfos(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxSortingInfos"));
    setSizeGripEnabled(true);
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    auto* pnl = new QWidget(this);
    auto* row = new QHBoxLayout(pnl);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(4));

    auto* pnlDispo = new QWidget(pnl);
    auto* dispo = new QVBoxLayout(pnlDispo);
    dispo->setContentsMargins(s(4), s(4), s(4), s(4));
    lblDispo = PlainLabel(pnlDispo, LangText(kAvailable));
    LB = new QListWidget(pnlDispo);
    LB->setObjectName(QStringLiteral("LB"));
    dispo->addWidget(lblDispo);
    dispo->addWidget(LB, 1);

    auto* middle = new QVBoxLayout;
    sbtnAdd = new QToolButton(pnl);
    sbtnDel = new QToolButton(pnl);
    middle->addStretch(1);
    middle->addWidget(sbtnAdd);
    middle->addWidget(sbtnDel);
    middle->addStretch(1);

    auto* pnlSort = new QWidget(pnl);
    auto* sort = new QVBoxLayout(pnlSort);
    sort->setContentsMargins(s(4), s(4), s(4), s(4));
    auto* sortHead = new QHBoxLayout;
    lblSort = PlainLabel(pnlSort, LangText(kSort));
    cbtnUp = new QToolButton(pnlSort);
    cbtnDown = new QToolButton(pnlSort);
    sortHead->addWidget(lblSort, 1);
    sortHead->addWidget(cbtnUp);
    sortHead->addWidget(cbtnDown);
    LV = new TSortingListView(pnlSort);
    LV->setHeaderLabels({LangText(kColumn), LangText(kDirection)});
    // Replaces the unscaled widths set by the list's constructor with widths scaled to the screen.
    LV->setColumnWidth(0, s(120));
    LV->setColumnWidth(1, s(100));
    sort->addLayout(sortHead);
    sort->addWidget(LV, 1);

    row->addWidget(pnlDispo, 2);
    row->addLayout(middle);
    row->addWidget(pnlSort, 3);

    // Each action refreshes the enabling after its handler, since adding, deleting or moving
    // changes which actions make sense even where the selection stays the same.
    const auto action = [this](const QString& text, auto handler) {
        auto* a = new QAction(text, this);
        GuardedConnect(a, &QAction::triggered, this, [this, handler] {
            handler();
            aclUpdate();
        });
        return a;
    };
    acAdd = action(QStringLiteral(">"), [this] { AddSort(); });
    acDel = action(QStringLiteral("<"), [this] { DeleteSort(); });
    acUp = action(QStringLiteral("\u25B2"), [this] { MoveSort(-1); });
    acDown = action(QStringLiteral("\u25BC"), [this] { MoveSort(1); });
    acAdd->setToolTip(LangText(kAddSort));
    acDel->setToolTip(LangText(kDeleteSort));
    sbtnAdd->setDefaultAction(acAdd);
    sbtnDel->setDefaultAction(acDel);
    cbtnUp->setDefaultAction(acUp);
    cbtnDown->setDefaultAction(acDown);
    // Double-clicks go through the actions rather than the handlers: a disabled action ignores
    // trigger(), so a read-only window stays unchanged.
    GuardedConnect(LB, &QListWidget::itemDoubleClicked, this, [this] { acAdd->trigger(); });
    GuardedConnect(LV, &QTreeWidget::itemDoubleClicked, this, [this] { acDel->trigger(); });
    GuardedConnect(LB, &QListWidget::itemSelectionChanged, this, [this] { aclUpdate(); });
    GuardedConnect(LV, &QTreeWidget::itemSelectionChanged, this, [this] { aclUpdate(); });

    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    pnl->resize(s(520), s(300));
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    setMinimumSize(400, 250);
    aclUpdate();
}

TfrmHxSortingInfos::~TfrmHxSortingInfos() = default;

int TfrmHxSortingInfos::Execute(QWidget* parent, const THxClientTable& table, THxSortingInfoList& sorting, bool readOnly)
{
    TfrmHxSortingInfos dialog(parent);
    dialog.Prepare(table, sorting, readOnly);
    return dialog.exec();
}

// Keeps a pointer to `sorting`, which must therefore outlive the window's use. The edits go to the
// copy in m_work, so Cancel has nothing to undo.
void TfrmHxSortingInfos::Prepare(const THxClientTable& table, THxSortingInfoList& sorting, bool readOnly)
{
    m_sorting = &sorting;
    m_readOnly = readOnly;
    m_work.Assign(sorting);
    QStringList available = table.GetColumnNames();
    // Being stable, the sort keeps names that compare equal in the table's order.
    std::stable_sort(available.begin(), available.end(),
                     [](const QString& a, const QString& b) { return CompareStrings(a, b, false) < 0; });
    LV->SetReadOnly(readOnly);
    // Keys on columns the table does not have are dropped, going backwards so that a deletion does
    // not shift entries still to be checked. With keys A, X, Y and only A in the table, Y goes at
    // 2, X at 1, and A stays.
    for (int i = m_work.Count() - 1; i >= 0; --i)
        if (table.IndexOfColumn(m_work.GetItem(i)->Column) < 0)
            m_work.Delete(i);
    // A column already used as a key is not offered again.
    for (int i = 0; i < m_work.Count(); ++i)
        available.removeAll(m_work.GetItem(i)->Column);
    ListEntries(-1);
    LB->clear();
    LB->addItems(available);
    setWindowTitle(LangTextFmt(kCaption, table.Name));
    aclUpdate();
}

// Rebuilds all rows from m_work, losing directions not yet taken over by TakeDirections. A
// `selected` out of range, such as -1, leaves no row chosen.
void TfrmHxSortingInfos::ListEntries(int selected)
{
    LV->HideDirectionEditor();
    LV->clear();
    for (int i = 0; i < m_work.Count(); ++i) {
        const THxSortingInfo* info = m_work.GetItem(i);
        new QTreeWidgetItem(LV, {info->Column, TSortingListView::DirectionText(info->Direction)});
    }
    if (selected >= 0 && selected < LV->topLevelItemCount())
        LV->setCurrentItem(LV->topLevelItem(selected));
}

// The row's index serves as the index in m_work; -1 means no row is selected.
int TfrmHxSortingInfos::SelectedEntry() const
{
    const QList<QTreeWidgetItem*> selected = LV->selectedItems();
    return selected.isEmpty() ? -1 : LV->indexOfTopLevelItem(selected.first());
}

void TfrmHxSortingInfos::AddSort()
{
    // A list can have a current item that is not selected, so both are tested.
    QListWidgetItem* column = LB->currentItem();
    if (m_readOnly || !column || !column->isSelected())
        return;
    // Without this, a row just switched to descending would revert when ListEntries rebuilds it
    // from m_work.
    TakeDirections();
    auto info = std::make_unique<THxSortingInfo>();
    info->Column = column->text();
    m_work.Add(std::move(info));
    // takeItem hands over ownership, so the item has to be deleted here.
    delete LB->takeItem(LB->row(column));
    // SelectedEntry is evaluated before the rows are cleared, so the key chosen earlier stays
    // chosen.
    ListEntries(SelectedEntry());
}

// Removes the same index from m_work and LV, so the remaining rows still match their entries. They
// are not rebuilt, so their direction texts survive without TakeDirections.
void TfrmHxSortingInfos::DeleteSort()
{
    const int entry = SelectedEntry();
    if (m_readOnly || entry < 0)
        return;
    LV->HideDirectionEditor();
    // Read before Delete removes the entry. The column returns at the end of the free list, not at
    // its sorted place.
    LB->addItem(m_work.GetItem(entry)->Column);
    m_work.Delete(entry);
    delete LV->takeTopLevelItem(entry);
}

void TfrmHxSortingInfos::MoveSort(int by)
{
    const int entry = SelectedEntry();
    const int other = entry + by;
    // The test of `entry` is needed besides that of `other`: with no selection, entry is -1 and a
    // move down gives other = 0, which looks valid.
    if (m_readOnly || entry < 0 || other < 0 || other >= m_work.Count())
        return;
    // Has to precede Exchange, while row i still belongs to entry i.
    TakeDirections();
    Exchange(m_work, entry, other);
    // The selection follows the moved key, so repeated clicks carry it further.
    ListEntries(other);
    LV->setFocus();
}

// Applies the same conditions as the handlers. With three keys and the last one chosen, entry is
// 2, so up is enabled and down is not.
void TfrmHxSortingInfos::aclUpdate()
{
    const QListWidgetItem* column = LB->currentItem();
    const int entry = SelectedEntry();
    acAdd->setEnabled(!m_readOnly && column && column->isSelected());
    const bool canDelete = entry >= 0 && !m_readOnly;
    acDel->setEnabled(canDelete);
    acUp->setEnabled(canDelete && entry > 0);
    acDown->setEnabled(canDelete && entry < m_work.Count() - 1);
}

void TfrmHxSortingInfos::TakeDirections()
{
    // A row shows "Ascending" in the current language, or another direction.
    for (int i = 0; i < LV->topLevelItemCount() && i < m_work.Count(); ++i)
        m_work.GetItem(i)->Direction = LV->topLevelItem(i)->text(1) == TSortingListView::DirectionText(true);
}

void TfrmHxSortingInfos::btnOKClick()
{
    if (m_readOnly || !m_sorting) {
        reject();
        return;
    }
    // Directions changed since the last add or move exist only in the rows until now.
    TakeDirections();
    m_sorting->Assign(m_work);
    accept();
}
