/*
 * Compares the column names of a table with the axes of a compartment and lists both in a
 * two-column grid, table on the left. FillMatch puts all the names in one tagged list, sorts it
 * and turns equal neighbours into a single highlighted row. Execute fills the grid before running
 * the dialog, and the resize and show events then keep the two columns equally wide.
 */
#include "forms/compartments/HxCompTableMatch.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/PatchedListView.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/compartments/CompartmentLists.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxCompartment.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kCaption{u"Correspondance", u"Match"};
const TLanguageStrings kView{u"Vue : ", u"View: "};
const TLanguageStrings kTable{u"Table : ", u"Table: "};
const TLanguageStrings kCompartment{u"Compartiment : ", u"Compartment:"};

// Item data slot for the match flag, so that Matched need not deduce the result from the row's
// colour or texts.
constexpr int kMatchedRole = Qt::UserRole + 7;
const QColor kMatched(Qt::yellow);

struct TSide {
    QString Name;
    int Side; // 0 the table's column, 1 the compartment's axis
};

} // namespace

TfrmHxCompTableMatch::TfrmHxCompTableMatch(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxCompTableMatch"));
    setSizeGripEnabled(true);
    pnl = new QWidget(this);
    m_list = new TPatchedListView(pnl);
    m_list->setObjectName(QStringLiteral("lv"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new TGridLinesDelegate(m_list));
    m_list->setColumnCount(2);
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    btnOK = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    pnl->resize(ScaleToScreenPPI(420), ScaleToScreenPPI(300));
    btnOK->resize(ScaleToScreenPPI(75), ScaleToScreenPPI(25));
    LayoutDialogButtons(this, pnl, btnOK, 1);
    setMinimumSize(300, 200);
    setWindowTitle(LangText(kCaption));
}

int TfrmHxCompTableMatch::Execute(QWidget* parent, const THxClientTable& table, const THxCompartment& compartment)
{
    TfrmHxCompTableMatch dialog(parent);
    dialog.FillMatch(table, compartment);
    return dialog.exec();
}

void TfrmHxCompTableMatch::FillMatch(const THxClientTable& table, const THxCompartment& compartment)
{
    m_list->clear();
    m_list->setHeaderLabels({LangText(table.Type == hxctView ? kView : kTable) + table.Name,
                             LangText(kCompartment) + compartment.GetDisplayName(false)});
    std::vector<TSide> names;
    for (const QString& column : table.GetColumnNames())
        names.push_back({column, 0});
    for (const QString& axis : compartment.Axes)
        names.push_back({axis, 1});
    // Equal names must become neighbours for the pairing below, with the table's entry first.
    // Columns B, A and axes C, B sort to A(0), B(0), B(1), C(1). The comparison is case-sensitive,
    // so "Id" and "ID" stay on separate rows.
    std::stable_sort(names.begin(), names.end(), [](const TSide& a, const TSide& b) {
        const int r = a.Name.compare(b.Name, Qt::CaseSensitive);
        return r != 0 ? r < 0 : a.Side < b.Side;
    });
    for (size_t i = 0; i < names.size(); ++i) {
        auto* row = new QTreeWidgetItem(m_list);
        if (i + 1 < names.size() && names[i].Name == names[i + 1].Name) {
            row->setText(0, names[i].Name);
            row->setText(1, names[i].Name);
            row->setData(0, kMatchedRole, true);
            for (int c = 0; c < 2; ++c)
                row->setBackground(c, kMatched);
            // Skips the partner just shown. In the example above, B takes two entries but one row,
            // giving three rows: A on the left, B on both sides, C on the right.
            ++i;
        } else {
            // Side doubles as the column index here, so its values 0 and 1 must follow the order
            // of the header labels.
            row->setText(names[i].Side, names[i].Name);
        }
    }
    FitColumns();
}

bool TfrmHxCompTableMatch::Matched(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    // An index outside the list yields no item and so false; an unmatched row never had the role
    // set, and its empty value also reads as false.
    return item && item->data(0, kMatchedRole).toBool();
}

void TfrmHxCompTableMatch::FitColumns()
{
    if (m_list->columnCount() != 2)
        return;
    // Integer halves of the visible width, less 8 pixels each: a 416-pixel viewport gives two
    // columns of 200.
    const int width = m_list->viewport()->width() / 2 - 8;
    m_list->setColumnWidth(0, width);
    m_list->setColumnWidth(1, width);
}

void TfrmHxCompTableMatch::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitColumns();
}

void TfrmHxCompTableMatch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Execute fills the list before the window is laid out, so the widths computed then are
    // recomputed once it is shown.
    FitColumns();
}
