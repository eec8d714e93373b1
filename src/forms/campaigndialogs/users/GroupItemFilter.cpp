/*
 * Lets the user give each model of a group a client table, an identifier column and filtering
 * columns. FillModels makes one working item per model, with a copy of the group's stored filter
 * or a blank one, and hands it to the list, whose row widgets edit that item. The choices depend
 * on each other: changing the table empties both column choices, and changing the identifier
 * empties the filtering columns. OkClick checks the rows and then replaces the group's filters in
 * one step, so the group stays unchanged until OK succeeds. Execute or Prepare must run first,
 * since they supply the group and the database.
 */
#include "forms/campaigndialogs/users/GroupItemFilter.h"

#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/users/AdminSupport.h"
#include "forms/campaigndialogs/users/UserImages.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxSelectAxesFromTable.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The group's name takes the place of %s, so the title can be set only once Prepare has stored a
// group.
const TLanguageStrings kCaption{u"Filtre par modèle pour le groupe \"%s\"", u"Filter by model for group \"%s\""};
const TLanguageStrings kIncomplete{u"Filtre pour le modèle \"%s\" incomplet.", u"Uncomplete filter for model \"%s\""};
const TLanguageStrings kOK{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
// The header texts follow the order of the column enum below; the widths in SetUpColumns follow it
// too, so a new column has to be put at the same place in the three of them.
const TLanguageStrings kColumns[] = {
    {u"Nom du modèle", u"Model name"},
    {u"Projet", u"Project"},
    {u"Table/Vue filtrante", u"Filtering table/view"},
    {u"Colonne identifiant", u"Id column"},
    {u"Colonnes filtrantes", u"Filtering columns"},
};
enum { colName, colProject, colTable, colId, colAxes };

} // namespace

// ---- TModelGroupItemFilterListView

TModelGroupItemFilterListView::TModelGroupItemFilterListView(QWidget* parent, THxSession* session,
                                                             const THxClientDatabase* database)
    : QTreeWidget(parent), m_session(session), m_database(database)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
}

// Called once after construction and before the first AddRow: the sections must exist before they
// can be given a width. The widths are design pixels, scaled to the screen.
void TModelGroupItemFilterListView::SetUpColumns()
{
    setColumnCount(5);
    const int widths[] = {170, 150, 170, 170, 170};
    for (int c = 0; c < 5; ++c)
        header()->resizeSection(c, ScaleToScreenPPI(widths[c]));
    RefreshCaptions();
}

// Rewrites the header alone; the rows show names from the data, which do not depend on the
// interface language.
void TModelGroupItemFilterListView::RefreshCaptions()
{
    QStringList captions;
    for (const TLanguageStrings& caption : kColumns)
        captions << LangText(caption);
    setHeaderLabels(captions);
}

// Builds the row's widgets and stores them in the item, so that ShowRow can refill them later. The
// list keeps a bare pointer: the item must stay at its address as long as the list lives. The row
// number equals the index in Items because both grow together here.
void TModelGroupItemFilterListView::AddRow(TDataItem& item)
{
    const int row = static_cast<int>(Items.size());
    Items.push_back(&item);
    auto* line = new QTreeWidgetItem(this);
    line->setText(colName, item.Model->Name);
    // Images 0 and 1 stand for the model types of the same number and image 2 is the picture of
    // the axes button, so a model of another type gets no icon rather than a wrong one.
    if (item.Model->Type == 0 || item.Model->Type == 1)
        line->setIcon(colName, QPixmap::fromImage(ModelFilterImages().at(item.Model->Type)));
    line->setText(colProject, item.Model->Project);

    item.TablePicker = new THxClientTableComboBox(this, true);
    item.TablePicker->SetTables(m_database, true, ctfAll);
    // The magnifier shows the chosen table's rows on the dialog's session.
    item.TablePicker->OnGetSession = [this](THxClientTableComboBox*, THxSession*& session) { session = m_session; };
    // The handlers keep the row number and look the item up when they run; that holds because rows
    // are appended and not removed or sorted.
    item.TablePicker->SetOnValidate([this, row] {
        TableValidate(row, Items[static_cast<size_t>(row)]->TablePicker->GetSelectedTableName());
    });
    setItemWidget(line, colTable, item.TablePicker);

    item.IdCombo = new QComboBox(this);
    setItemWidget(line, colId, item.IdCombo);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so the
    // refill in ShowRow does not come back here.
    GuardedConnect(item.IdCombo, &QComboBox::activated, this,
                   [this, row](int index) { IdColumnValidate(row, Items[static_cast<size_t>(row)]->IdCombo->itemText(index)); });

    auto* axesCell = new QWidget(this);
    auto* axesLayout = new QHBoxLayout(axesCell);
    axesLayout->setContentsMargins(2, 0, 0, 0);
    axesLayout->setSpacing(2);
    item.Axes = PlainLabel(axesCell);
    item.AxesButton = new QToolButton(axesCell);
    item.AxesButton->setIcon(QPixmap::fromImage(ModelFilterImages().at(2)));
    item.AxesButton->setAutoRaise(true);
    item.AxesButton->setCursor(Qt::PointingHandCursor);
    axesLayout->addWidget(item.Axes, 1);
    axesLayout->addWidget(item.AxesButton);
    setItemWidget(line, colAxes, axesCell);
    GuardedConnect(item.AxesButton, &QToolButton::clicked, this, [this, row] { EditAxes(row); });
    ShowRow(row);
}

// Brings the row's widgets in line with the item, which is the reference: each edit changes the
// item first and then calls this. Without a table the identifier combo is empty and, like the axes
// button, disabled.
void TModelGroupItemFilterListView::ShowRow(int row)
{
    TDataItem& item = *Items.at(static_cast<size_t>(row));
    item.TablePicker->SelectTable(item.Table ? item.Table->Name : QString());
    item.IdCombo->clear();
    if (item.Table)
        item.IdCombo->addItems(item.Table->GetColumnNames());
    // A column name that the table does not have, or an empty one, gives index -1 when not found,
    // and the combo then shows no choice.
    item.IdCombo->setCurrentIndex(item.IdCombo->findText(item.Filter->AxeFilterIdentifiant));
    item.IdCombo->setEnabled(item.Table != nullptr);
    item.Axes->setText(item.Filter->GetAxesText());
    item.AxesButton->setEnabled(item.Table != nullptr);
}

// A name that is empty or not found in the database leaves the row without a table, which OkClick
// takes as no filter for that model.
void TModelGroupItemFilterListView::TableValidate(int row, const QString& tableName)
{
    if (row < 0 || row >= static_cast<int>(Items.size()))
        return;
    TDataItem& item = *Items[static_cast<size_t>(row)];
    const THxClientTable* table = tableName.isEmpty() || !m_database ? nullptr : m_database->FindTable(tableName);
    // Picking the same table again keeps the columns. With another one the old column names would
    // refer to a table no longer chosen, so both choices start afresh. Table and Filter->TableName
    // must change together.
    if (table != item.Table) {
        item.Table = table;
        item.Filter->TableName = table ? table->Name : QString();
        item.Filter->AxeFilterIdentifiant.clear();
        item.Filter->AxesFiltrants.clear();
    }
    ShowRow(row);
}

void TModelGroupItemFilterListView::IdColumnValidate(int row, const QString& column)
{
    if (row < 0 || row >= static_cast<int>(Items.size()))
        return;
    TDataItem& item = *Items[static_cast<size_t>(row)];
    // Choosing the current identifier again keeps the filtering columns. For example, going from
    // column A to column B clears them, while A to A changes nothing.
    if (item.Table && column != item.Filter->AxeFilterIdentifiant) {
        item.Filter->AxeFilterIdentifiant = column;
        item.Filter->AxesFiltrants.clear();
    }
    ShowRow(row);
}

void TModelGroupItemFilterListView::EditAxes(int row)
{
    if (row < 0 || row >= static_cast<int>(Items.size()))
        return;
    TDataItem& item = *Items[static_cast<size_t>(row)];
    if (!item.Table)
        return;
    // The filtering columns of the working filter are handed over directly, so after an accepted
    // choice the row just has to be redrawn.
    if (TfrmHxSelectAxesFromTable::Execute(this, item.Table->GetColumnNames(), item.Filter->AxesFiltrants)
        == QDialog::Accepted)
        ShowRow(row);
}

// ---- TfrmHxModelGroupItemFilter

TfrmHxModelGroupItemFilter::TfrmHxModelGroupItemFilter(QWidget* owner) : QDialog(owner)
{
    // The list itself is not built here but in FillModels, since it needs the session and the
    // database; pnl keeps its place above the buttons. The buttons get their texts from
    // RefreshLanguage.
    resize(ScaleToScreenPPI(860), ScaleToScreenPPI(360));
    auto* layout = new QVBoxLayout(this);
    pnl = new QWidget(this);
    auto* pnlLayout = new QVBoxLayout(pnl);
    pnlLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnl, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    btnOK->setDefault(true);
    layout->addWidget(buttons);
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    RegisterLanguage(this);
    RefreshLanguage();
}

TfrmHxModelGroupItemFilter::~TfrmHxModelGroupItemFilter()
{
    // Unregistered first, so that a change of language cannot reach a dialog that is being taken
    // apart.
    UnregisterLanguage(this);
    // The rows' widgets go with the list before the items they show.
    delete m_list;
    m_list = nullptr;
}

// Also runs from the constructor, before there is a group or a list, hence the two tests.
void TfrmHxModelGroupItemFilter::RefreshLanguage()
{
    if (m_group)
        setWindowTitle(LangTextFmt(kCaption, m_group->Name));
    if (m_list)
        m_list->RefreshCaptions();
    btnOK->setText(LangText(kOK));
    btnCancel->setText(LangText(kCancel));
}

// The order matters: FillModels reads the four members, and the title set by RefreshLanguage needs
// the group. The objects are kept as bare pointers and must outlive the dialog's use of them.
void TfrmHxModelGroupItemFilter::Prepare(THxSession* session, THxGroup* group, const THxClientDatabase* database,
                                         const THxModelList* models)
{
    m_session = session;
    m_group = group;
    m_database = database;
    m_models = models;
    FillModels();
    RefreshLanguage();
}

// Returns 2 without showing anything when the group, the database or the models are missing.
int TfrmHxModelGroupItemFilter::Execute(THxSession* session, THxGroup* group, const THxClientDatabase* database,
                                        const THxModelList* models)
{
    if (!group || !database || !models)
        return 2;
    Prepare(session, group, database, models);
    return exec();
}

// Can run again for another group: the old list goes first, because its rows point into m_items,
// and only then are the items released.
void TfrmHxModelGroupItemFilter::FillModels()
{
    delete m_list;
    m_items.clear();
    m_list = new TModelGroupItemFilterListView(pnl, m_session, m_database);
    pnl->layout()->addWidget(m_list);
    m_list->SetUpColumns();
    for (int m = 0; m_models && m < m_models->Count(); ++m) {
        const THxModel* model = m_models->GetItem(m);
        auto item = std::make_unique<TModelGroupItemFilterListView::TDataItem>();
        item->Model = model;
        const THxModelFilter* saved = m_group->Filters.FindByModel(model->Id);
        QString why;
        // A stored filter is taken over only if it still fits the database, for instance when its
        // table still exists under that name. The row edits a clone, so leaving without OK does
        // not touch the group.
        if (saved && saved->Validate(m_database, why)) {
            item->Filter = saved->Clone();
            item->Table = m_database->FindTable(saved->TableName);
        } else {
            if (saved)
                ErrorBox(why);
            // No stored filter, or one just reported as invalid: the row starts with the model's
            // identity and no table. Pressing OK on such a row drops the invalid filter from the
            // group.
            item->Filter = std::make_unique<THxModelFilter>();
            item->Filter->ModelId = model->Id;
            item->Filter->ModelType = model->Type;
            item->Filter->Name = model->Name;
        }
        m_items.push_back(std::move(item));
        // The item is held through a unique_ptr, so the address given to the row stays good when
        // m_items grows.
        m_list->AddRow(*m_items.back());
    }
}

// Collects into a local list first and writes to the group at the end. One incomplete row
// therefore stops everything: the dialog stays open and the group keeps its former filters.
void TfrmHxModelGroupItemFilter::OkClick()
{
    THxModelFilterList chosen;
    for (const auto& item : m_items) {
        // A row without a table is a valid choice and adds nothing, which removes any filter the
        // group had for that model.
        if (!item->Table)
            continue;
        // A table chosen with an identifier but no filtering column, or the reverse, is refused
        // with the model's name.
        if (item->Filter->AxeFilterIdentifiant.isEmpty() || item->Filter->AxesFiltrants.isEmpty()) {
            ErrorBoxLangFmt(kIncomplete, item->Model->Name);
            return;
        }
        chosen.Add(item->Filter->Clone());
    }
    // Pressing OK without a real change ends like Cancel, so that the result 1 means the filters
    // were replaced.
    if (chosen.SameAs(m_group->Filters)) {
        done(2);
        return;
    }
    m_group->Filters.Assign(chosen);
    done(1);
}
