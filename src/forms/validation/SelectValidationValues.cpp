/*
 * Lets the user tick entities in a grid and writes the ticks back to the items of the list. The
 * grid keeps its ticks in a vector that runs parallel to the records; the delegate paints and
 * toggles them, and the dialog copies them to the items' Selected flags when OK is clicked. The
 * list is borrowed, so it must stay alive while the grid uses it. SetList, BuildColumns and
 * FillRows run in that order, because the rows depend on the axis count taken from the list's
 * first item.
 */
#include "forms/validation/SelectValidationValues.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kStatus{u"Statut", u"Status"};
const TLanguageStrings kLastChange{u"Dernière validation/invalidation", u"Last validation/invalidation"};
const TLanguageStrings kStatusAfter{u"Statut après ce changement", u"Status after this change"};
const TLanguageStrings kNoAnswer{u"Pas de réponse", u"No answer"};
const TLanguageStrings kCaption{u"Sélection des entités à relancer", u"Entities for follow-up selection"};
const TLanguageStrings kExecute{u"Exécuter", u"Execute"};
const TLanguageStrings kSelectAll{u"Sélectionner tout", u"Select all"};
const TLanguageStrings kDeselectAll{u"Déselectionner tout", u"Deselect all"};
const TLanguageStrings kNoEntity{u"Il faut sélectionner au moins une entité.", u"You must select at least one entity."};

constexpr int kTickColumn = 0;
constexpr int kImageColumn = 1;

// The row pictures: no answer (grey ring), then pending, validated and
// invalidated answers (amber, green and red discs).
const QList<QImage>& StatusImages()
{
    // Built once on first use and kept from then on, since the grid is handed a pointer to this
    // list. The order is tied to GetRecordImageIndex: 0 for no answer, then 1 plus the validation
    // status.
    static const QList<QImage> images = [] {
        QList<QImage> list;
        const QColor colours[] = {QColor(170, 170, 170), QColor(240, 170, 40), QColor(32, 208, 181),
                                  QColor(255, 112, 112)};
        for (int i = 0; i < 4; ++i) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(colours[i].darker(130), 1.5));
            painter.setBrush(i == 0 ? QBrush(Qt::NoBrush) : QBrush(colours[i]));
            painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            list << image;
        }
        return list;
    }();
    return images;
}

// The tick in column 0 and bold axis values; everything else is left to the
// grid's own painting.
class TValuesDelegate : public QStyledItemDelegate {
public:
    // Wraps the delegate the grid had before. That one still does the painting and sizing, so it
    // must live as long as this object.
    TValuesDelegate(THxValidationValuesGrid& grid, QAbstractItemDelegate* base)
        : QStyledItemDelegate(&grid), m_grid(grid), m_base(base)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int record = m_grid.View()->RecordIndexOf(index);
        // A negative index means the row stands for no record, so there is no tick or bold state
        // to look up and the base delegate paints it alone.
        if (record < 0) {
            m_base->paint(painter, option, index);
            return;
        }
        if (index.column() == kTickColumn) {
            // The base paints first so that the cell's background lies under the box instead of
            // covering it.
            m_base->paint(painter, option, index);
            QStyleOptionButton box;
            box.state = QStyle::State_Enabled | (m_grid.Ticked(record) ? QStyle::State_On : QStyle::State_Off);
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
            // Centres the box in the cell: in a cell 24 wide starting at x = 0 the centre is 11,
            // so a box 13 wide starts at 11 - 6 = 5.
            box.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
            return;
        }
        // The option is const, so the bold font goes on a copy and the base delegate paints with
        // that copy.
        QStyleOptionViewItem styled = option;
        if (m_grid.IsBold(record, index.column()))
            styled.font = m_grid.BoldFont();
        m_base->paint(painter, styled, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_base->sizeHint(option, index);
    }

    // Toggles the tick of the record under a left click or a press of the space bar. Returning
    // false for other columns, rows without a record and other events leaves them to the view;
    // true marks the event as handled.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex& index) override
    {
        if (index.column() != kTickColumn)
            return false;
        const int record = m_grid.View()->RecordIndexOf(index);
        if (record < 0)
            return false;
        // The click counts on release, so a press and its release flip the tick once, not twice.
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        m_grid.SetTicked(record, !m_grid.Ticked(record));
        return true;
    }

private:
    THxValidationValuesGrid& m_grid;
    QAbstractItemDelegate* m_base;
};

} // namespace

THxValidationValuesGrid::THxValidationValuesGrid(QWidget* owner) : THxGridView(owner)
{
    SetImages(&StatusImages());
    ImageColumn = kImageColumn;
    // The argument is evaluated first, so the new delegate receives the one still installed. Qt
    // does not delete a delegate that is replaced, which is what lets m_base go on using it.
    Grid()->setItemDelegate(new TValuesDelegate(*this, Grid()->itemDelegate()));
    Grid()->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Selection only marks the current cell; what OK collects comes from the ticks.
    Grid()->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid()->setTextElideMode(Qt::ElideRight);
    Grid()->setRootIsDecorated(false);
}

// Rebuilds the columns from the first item: tick, picture, one per axis value, then the three
// status columns. A null or empty list leaves no columns.
void THxValidationValuesGrid::BuildColumns()
{
    ClearColumns();
    // Reset before the early return so that an empty list does not keep the axis count of the list
    // before it.
    m_axisCount = 0;
    if (!m_list || m_list->Count() == 0)
        return;
    const TSelectionAxesValues& first = *m_list->GetItem(0);
    AddColumn(QString());
    AddColumn(QString());
    for (int i = 0; i < first.Count(); ++i)
        AddColumn(first.GetItem(i)->Code, QStringLiteral("String"));
    // StatusColumn() is derived from this count, so it must be set before the width table below.
    // With three axes, the axis values take columns 2 to 4 and the status columns are 5, 6 and 7.
    m_axisCount = first.Count();
    AddColumn(LangText(kStatus), QStringLiteral("String"));
    AddColumn(LangText(kLastChange), QStringLiteral("DateTime"));
    AddColumn(LangText(kStatusAfter), QStringLiteral("String"));
    QHeaderView* header = Grid()->header();
    header->setSectionsMovable(false);
    const struct {
        int Column;
        int Width;
    } fixed[] = {{kTickColumn, 24}, {kImageColumn, 24}, {StatusColumn(), 90}, {StatusColumn() + 1, 170},
                 {StatusColumn() + 2, 170}};
    for (const auto& f : fixed) {
        header->setSectionResizeMode(f.Column, QHeaderView::Fixed);
        Grid()->setColumnWidth(f.Column, f.Width);
    }
}

void THxValidationValuesGrid::FillRows()
{
    // The count drops to 0 with no list or when the columns do not cover the axis values, as when
    // none were built; the ticks and the rows are then emptied together.
    const int count = m_list && m_axisCount + 2 <= View()->ColumnCount() && View()->ColumnCount() > 0 ? m_list->Count() : 0;
    // Sized before the records are, so that each new record already has its tick, switched off.
    m_ticks.assign(static_cast<size_t>(count), false);
    View()->BeginUpdate();
    View()->SetRecordCount(count);
    for (int record = 0; record < count; ++record) {
        const TSelectionAxesValues& item = *m_list->GetItem(record);
        // An item with fewer or more values than the first fills the columns it has.
        for (int i = 0; i < std::min(item.Count(), m_axisCount); ++i)
            View()->SetValue(record, 2 + i, item.GetItem(i)->DisplayText);
        View()->SetValue(record, StatusColumn(),
                         item.HasAnswers ? GetValidationStatusText(item.ValidationStatus) : LangText(kNoAnswer));
        // A LastChangeTime of 0 stands for no change, and the status after the change is then left
        // blank.
        const bool changed = item.LastChangeTime != 0;
        View()->SetValue(record, StatusColumn() + 1, DateTimeToVariant(item.LastChangeTime));
        View()->SetValue(record, StatusColumn() + 2,
                         changed ? GetValidationStatusText(item.LastChangeStatus) : QString());
    }
    View()->EndUpdate();
    // Only the axis columns are fitted to their contents, once the values are in; the other
    // columns keep the fixed widths given in BuildColumns.
    for (int i = 2; i < StatusColumn(); ++i)
        Grid()->resizeColumnToContents(i);
}

int THxValidationValuesGrid::GetRecordImageIndex(int recordIndex)
{
    if (!m_list || recordIndex < 0 || recordIndex >= m_list->Count())
        return -1;
    const TSelectionAxesValues& item = *m_list->GetItem(recordIndex);
    if (!item.HasAnswers)
        return 0;
    // Maps status 0, 1 or 2 to picture 1, 2 or 3. Another status gives -1 rather than an index
    // outside the four pictures.
    return item.ValidationStatus >= 0 && item.ValidationStatus <= 2 ? 1 + item.ValidationStatus : -1;
}

bool THxValidationValuesGrid::Ticked(int record) const
{
    // A record outside the tick vector reads as not ticked, so callers may ask without checking
    // the range first.
    return record >= 0 && record < static_cast<int>(m_ticks.size()) && m_ticks[static_cast<size_t>(record)];
}

void THxValidationValuesGrid::SetTicked(int record, bool ticked)
{
    if (record < 0 || record >= static_cast<int>(m_ticks.size()))
        return;
    m_ticks[static_cast<size_t>(record)] = ticked;
    const QModelIndex row = View()->IndexOfRecord(record);
    // Repaints only the rectangle of the record's index. A record with no valid index in the view
    // still has its tick changed, just without a repaint.
    if (row.isValid())
        Grid()->viewport()->update(Grid()->visualRect(row));
}

void THxValidationValuesGrid::SetAllTicked(bool ticked)
{
    View()->BeginUpdate();
    std::fill(m_ticks.begin(), m_ticks.end(), ticked);
    View()->EndUpdate();
    // The ticks are not among the values held by the view, so the viewport is told to repaint.
    Grid()->viewport()->update();
}

bool THxValidationValuesGrid::IsBold(int record, int column) const
{
    // The tick and picture columns give -2 and -1 and fail the lower bound; the status columns
    // fail the upper one. With three axes, column 4 is axis 2, while column 5 gives 3 and is
    // refused.
    const int axis = column - 2;
    if (!m_list || record < 0 || record >= m_list->Count() || axis < 0 || axis >= m_axisCount)
        return false;
    const TSelectionAxesValues& item = *m_list->GetItem(record);
    // An item may have fewer values than the first one, so its own count is checked before the
    // value is read.
    return axis < item.Count() && item.GetItem(axis)->Has(avfKey | avfValidation);
}

// ---- the dialog

TfrmHxSelectValidationValues::TfrmHxSelectValidationValues(QWidget* owner) : QDialog(owner)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    pnl = new QWidget(this);
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new THxValidationValuesGrid(pnl);
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK is not connected to accept directly, because btnOKClick may refuse to close the window.
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    m_popup = new QMenu(this);
    dxbtnSelectAll = m_popup->addAction(QString());
    dxbtnDeselectAll = m_popup->addAction(QString());
    GuardedConnect(dxbtnSelectAll, &QAction::triggered, this, [this] { SelectAll(true); });
    GuardedConnect(dxbtnDeselectAll, &QAction::triggered, this, [this] { SelectAll(false); });
    m_grid->SetPopupMenu(m_popup);

    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl->resize(s(760), s(420));
    btnOK->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    setMinimumSize(500, 400);
    setWindowTitle(LangText(kCaption));
    btnOK->setText(LangText(kExecute));
    dxbtnSelectAll->setText(LangText(kSelectAll));
    dxbtnDeselectAll->setText(LangText(kDeselectAll));
}

TfrmHxSelectValidationValues::~TfrmHxSelectValidationValues() = default;

// May be called again with another list: columns, rows and ticks are all rebuilt, so no tick
// carries over.
void TfrmHxSelectValidationValues::Prepare(TSelectionAxesValuesList* list)
{
    m_grid->SetList(list);
    m_grid->BuildColumns();
    m_grid->FillRows();
}

// Returns the result of exec(). Ticks reach the items only through btnOKClick, so cancelling does
// not copy them.
int TfrmHxSelectValidationValues::Execute(TSelectionAxesValuesList* list)
{
    Prepare(list);
    return exec();
}

void TfrmHxSelectValidationValues::SelectAll(bool ticked)
{
    m_grid->SetAllTicked(ticked);
}

void TfrmHxSelectValidationValues::btnOKClick()
{
    TSelectionAxesValuesList* list = m_grid->List();
    const int count = list ? list->Count() : 0;
    // Every flag is cleared first so that marks from an earlier run do not survive. This happens
    // even when the check below then keeps the window open.
    for (int i = 0; i < count; ++i)
        list->GetItem(i)->Selected = false;
    int ticked = 0;
    // Bounded by both the grid's records and the list's items, so neither is read past its end.
    // Record n is item n, as FillRows laid them out: ticks on rows 1 and 3 select items 1 and 3.
    for (int record = 0; record < m_grid->View()->RecordCount() && record < count; ++record)
        if (m_grid->Ticked(record)) {
            list->GetItem(record)->Selected = true;
            ++ticked;
        }
    if (ticked == 0) {
        ErrorBoxLang(kNoEntity);
        // Returning without accept() keeps the window open with the grid as it was.
        return;
    }
    accept();
}
