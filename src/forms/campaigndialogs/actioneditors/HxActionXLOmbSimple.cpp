/*
 * Edits a spreadsheet report action on working copies of its tables. Prepare clones the configured
 * tables into m_rows and hands the list view a pointer to that same vector, so picks, sheet names
 * and sortings land in m_rows while the report's own table list waits. btnOKClick then rebuilds
 * that list from m_rows. Tree row i always stands for m_rows[i], so a change to the vector is
 * followed by Refill. An adding row without a client table closes the vector; it is shown but
 * never stored.
 */
#include "forms/campaigndialogs/actioneditors/HxActionXLOmbSimple.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "forms/compartments/HxClientTableComboBox.h"
#include "forms/compartments/HxSortingInfos.h"
#include "forms/compartments/HxViewTableDataForm.h"
#include "hxclient/actions/HxActionXLOmbSimple.h"
#include "hxclient/objects/HxClientDatabase.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const TLanguageStrings kNewCaption{u"Nouvelle action de restitution", u"New restitution action"};
const TLanguageStrings kFileName{u"Nom du fichier généré", u"Generated filename"};
// The %d is filled with the numeric format from the report's configuration.
const TLanguageStrings kFormat{u"Format généré", u"Generated format"};
// A format the server sent that this program has no choice for; kept unless
// the user picks Excel or PDF.
const TLanguageStrings kFormatKept{u"Format %d (reçu du serveur, conservé)", u"Format %d (sent by the server, kept)"};
const TLanguageStrings kTableColumn{u"Table/Vue", u"Table/View"};
const TLanguageStrings kSheetColumn{u"Nom de la feuille Excel", u"Excel SheetName"};
const TLanguageStrings kSortColumn{u"Tri", u"Sorting"};
// The %s takes the table's name: for a table called Sales the English cell reads "<Enter a value,
// default: Sales>".
const TLanguageStrings kSheetDefault{u"<Entrer une valeur, défaut: %s>", u"<Enter a value, default: %s>"};
const TLanguageStrings kSheetTooLong{u"Un nom de feuille Excel ne peut pas dépasser %d caractères.",
                                     u"An Excel spreadsheet name cannot exceed %d characters."};
const TLanguageStrings kDelTable{u"Supprimer la table/vue", u"Remove table/view"};
const TLanguageStrings kNeedFileName{u"Il faut un nom de fichier généré pour le stockage des fichiers.",
                                     u"You need generated filename for files storing"};
const TLanguageStrings kNeedTable{u"Il faut choisir au moins une table/vue.",
                                  u"You need to select at least one table/view."};
const TLanguageStrings kSorted{u"Trié", u"Sorted"};

// Only the reporting mail goes with a spreadsheet report.
constexpr unsigned kReportMessageTypes = 0x40;

int S(int value)
{
    return ScaleToScreenPPI(value);
}

} // namespace

// ---------------------------------------------------------------- table list

TDataListView::TDataListView(QWidget* owner) : TPatchedListView(owner)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own item editors stay off because ClickCell places its picker and line edit over
    // the cells itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent could
    // not switch the cursor on a plain hover.
    setMouseTracking(true);
    setColumnCount(3);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(S(24));
    setColumnWidth(dcTable, S(270));
    setColumnWidth(dcSheet, S(270));
    setColumnWidth(dcSorting, S(48));
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    // Sets the header labels. The Refill it ends with finds m_rows still null and leaves the list
    // empty until Setup.
    RefreshLanguage();
}

// Unregisters so that the language manager does not keep a pointer to a destroyed list.
// Languages() can be null, which is why the result is tested here as in the constructor.
TDataListView::~TDataListView()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

// Keeps both pointers without taking ownership, so the database and the vector must stay alive
// while the list uses them. A null rows pointer gives an empty list.
void TDataListView::Setup(const THxClientDatabase* database, TDataCoupleList* rows, bool readOnly)
{
    m_database = database;
    m_rows = rows;
    m_readOnly = readOnly;
    Refill();
}

QString TDataListView::CellText(int row, TCell cell) const
{
    if (!m_rows || row < 0 || row >= static_cast<int>(m_rows->size()))
        return QString();
    const TDataCouple& couple = *(*m_rows)[row];
    // The adding row has no client table and shows blank cells, including no default sheet name.
    if (!couple.ClientTable)
        return QString();
    switch (cell) {
    case dcTable:
        return couple.Table->Name;
    case dcSheet:
        // The hint is display text only: the in-place edit opens on the raw SheetName, so an
        // unnamed sheet starts with an empty field and the hint is never stored as a name.
        return couple.Table->SheetName.isEmpty() ? LangTextFmt(kSheetDefault, couple.Table->Name)
                                                 : couple.Table->SheetName;
    default:
        return couple.Table->Sorting.Count() > 0 ? LangText(kSorted) : QString();
    }
}

void TDataListView::Refill()
{
    // The index has to be read before clear(), which deletes the items. After row 1 is removed
    // from the couples, the index is still 1, so the table that followed becomes the current row.
    const int current = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    clear();
    for (int row = 0; m_rows && row < static_cast<int>(m_rows->size()); ++row) {
        auto* item = new QTreeWidgetItem(this);
        // The table cell is painted as a picker (drawRow); its name stays as the hint.
        for (TCell cell : {dcTable, dcSheet, dcSorting}) {
            // Left without item text, since drawRow paints the name as part of the picker and the
            // two would overlap.
            if (cell != dcTable)
                item->setText(cell, CellText(row, cell));
            item->setToolTip(cell, CellText(row, cell));
        }
        item->setTextAlignment(dcSorting, Qt::AlignCenter);
    }
    if (current >= 0 && current < topLevelItemCount())
        setCurrentItem(topLevelItem(current));
    WidenColumnsToTexts(*this);
}

// The rectangle is in viewport coordinates, with the horizontal scroll already counted by the
// header. The in-place picker and edit are children of the viewport, so it can be used as their
// geometry unchanged.
QRect TDataListView::CellRect(int row, TCell cell) const
{
    const QRect rowRect = visualItemRect(topLevelItem(row));
    return QRect(header()->sectionViewportPosition(cell), rowRect.y(), columnWidth(cell), rowRect.height());
}

// Hit test against the same magnifier rectangle the picker class defines for a cell, used both for
// clicks and for the hand cursor.
bool TDataListView::OnViewDataArea(int row, QPoint pos) const
{
    return THxClientTableComboBox::PickerCellMagnifierRect(CellRect(row, dcTable)).contains(pos);
}

// Only hides; text typed in the sheet edit is stored by ValidateSheetName, not here. Both widgets
// are kept for the next click.
void TDataListView::HideInplace()
{
    if (m_picker)
        m_picker->hide();
    if (m_edit)
        m_edit->hide();
}

// Dispatches one click. An editor open on another cell is hidden first, then m_editRow records the
// row that ApplyPickedTable and ValidateSheetName will write to later. Read-only mode blocks the
// picker and the sheet edit, but still lets the table data be viewed and the sorting dialog open
// with the flag passed on.
void TDataListView::ClickCell(int row, TCell cell, bool onViewData)
{
    HideInplace();
    if (!m_rows || row < 0 || row >= static_cast<int>(m_rows->size()))
        return;
    setCurrentItem(topLevelItem(row));
    TDataCouple& couple = *(*m_rows)[row];
    m_editRow = row;
    if (cell == dcTable && onViewData) {
        if (couple.ClientTable) {
            TfrmHxViewTableData viewer(this);
            viewer.Execute(SessionSource ? SessionSource() : nullptr, couple.ClientTable->Name);
        }
        // Returns even when the row has no table, so a click on the view-data area of the adding
        // row does not open the picker.
        return;
    }
    if (cell == dcTable) {
        if (m_readOnly)
            return;
        // Created on first use and then reused. The callbacks go through m_editRow rather than a
        // captured row, so one picker serves all rows.
        if (!m_picker) {
            m_picker = new THxClientTableComboBox(viewport(), true);
            m_picker->SetTables(m_database, false, ctfAll);
            m_picker->SetOnChange([this] { ApplyPickedTable(); });
            m_picker->SetOnCloseUp([this] {
                HideInplace();
                setFocus();
            });
        }
        m_picker->setGeometry(CellRect(row, dcTable));
        SelectTableSilently(m_picker, couple.Table->Name);
        m_picker->show();
        m_picker->setFocus();
        return;
    }
    // Sheet name and sorting belong to a chosen table, so these cells do nothing on the adding
    // row.
    if (!couple.ClientTable)
        return;
    if (cell == dcSheet) {
        if (m_readOnly)
            return;
        if (!m_edit) {
            m_edit = new QLineEdit(viewport());
            GuardedConnect(m_edit, &QLineEdit::returnPressed, this, [this] { ValidateSheetName(); });
        }
        m_edit->setGeometry(CellRect(row, dcSheet));
        m_edit->setText(couple.Table->SheetName);
        m_edit->show();
        m_edit->setFocus();
        return;
    }
    TfrmHxSortingInfos::Execute(this, *couple.ClientTable, couple.Table->Sorting, m_readOnly);
    // Rebuilds the rows because the sorting cell's text depends on whether Sorting now has
    // entries.
    Refill();
}

// Writes the picked table into the row recorded by ClickCell. With no selected table the row stays
// as it was.
void TDataListView::ApplyPickedTable()
{
    if (!m_picker || !m_rows || m_editRow < 0 || m_editRow >= static_cast<int>(m_rows->size()))
        return;
    THxClientTable* table = m_picker->GetSelectedTable();
    if (!table)
        return;
    TDataCouple& couple = *(*m_rows)[m_editRow];
    // Must be read before ClientTable is set below, as that assignment is what turns the adding
    // row into a normal one.
    const bool wasAdding = couple.ClientTable == nullptr;
    // Compared before the name is overwritten. Picking the same table again keeps its sorting;
    // another table drops it, since the sorting was made for the former one. The sheet name is
    // kept in both cases.
    if (couple.Table->Name != table->Name)
        couple.Table->Sorting.Clear();
    couple.Table->Name = table->Name;
    couple.ClientTable = table;
    // Restores the rule that the last couple is empty: with two tables, picking in row 2 makes
    // three tables and a new adding row 3.
    if (wasAdding)
        m_rows->push_back(std::make_unique<TDataCouple>());
    Refill();
}

bool TDataListView::ValidateSheetName()
{
    if (!m_edit || !m_rows || m_editRow < 0 || m_editRow >= static_cast<int>(m_rows->size()))
        return false;
    const QString name = m_edit->text();
    // 31 characters pass and 32 are refused, with the edit left open for correction. An empty name
    // is accepted and brings the default hint back.
    if (name.size() > kMaxSheetName) {
        ErrorBox(LangTextFmt(kSheetTooLong, kMaxSheetName));
        return false;
    }
    (*m_rows)[m_editRow]->Table->SheetName = name;
    m_edit->hide();
    Refill();
    setFocus();
    return true;
}

void TDataListView::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the press first, so its selection is settled before ClickCell sets
    // the current row and opens an editor.
    TPatchedListView::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    if (event->button() != Qt::LeftButton || !item) {
        HideInplace();
        return;
    }
    const int row = indexOfTopLevelItem(item);
    const int cell = columnAt(pos.x());
    // columnAt gives -1 to the right of the last column, which must not be cast to a TCell.
    if (cell < dcTable || cell > dcSorting)
        return;
    ClickCell(row, static_cast<TCell>(cell), cell == dcTable && OnViewDataArea(row, pos));
}

void TDataListView::mouseMoveEvent(QMouseEvent* event)
{
    TPatchedListView::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(pos);
    bool hand = false;
    if (item) {
        const int row = indexOfTopLevelItem(item);
        const int cell = columnAt(pos.x());
        // The sorting cell shows the hand only for a row with a table; CellText returns an empty
        // name for the adding row, where a click there has no effect.
        hand = (cell == dcTable && OnViewDataArea(row, pos)) || (cell == dcSorting && !CellText(row, dcTable).isEmpty());
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The base draws the row first, then the picker look is painted over its table cell. The adding
// row passes type -1 and an empty name, as it has no client table to describe.
void TDataListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    TPatchedListView::drawRow(painter, option, index);
    const int row = index.row();
    if (!m_rows || index.parent().isValid() || row < 0 || row >= static_cast<int>(m_rows->size()))
        return;
    const TDataCouple& couple = *(*m_rows)[row];
    THxClientTableComboBox::DrawListItemPicker(*this, topLevelItem(row), couple.ClientTable ? couple.ClientTable->Type : -1,
                                               couple.ClientTable ? couple.Table->Name : QString(), *painter);
}

// The rows are refilled as well as the header, because the default sheet hint and the sorted mark
// are translated texts.
void TDataListView::RefreshLanguage()
{
    setHeaderLabels({LangText(kTableColumn), LangText(kSheetColumn), LangText(kSortColumn)});
    Refill();
}

// ---------------------------------------------------------------- editor

TfrmHxActionXLOmbSimple::TfrmHxActionXLOmbSimple(QWidget* owner, const TCampaignDialogs& dialogs)
    : THxDiffusionActionForm(owner, QSize(680, 560))
{
    // The tabs come before the registration: RefreshLanguage uses the labels, buttons and action
    // that CreateTabs makes.
    CreateTabs(dialogs);
    RegisterLanguage();
}

THxActionClass TfrmHxActionXLOmbSimple::GetActionClass() const
{
    return HxActionClassOf<THxActionXLOmbSimple>();
}

void TfrmHxActionXLOmbSimple::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewCaption);
}

// Builds the controls without captions or final positions; RefreshLanguage sets the texts and then
// lays them out.
void TfrmHxActionXLOmbSimple::CreateTabs(const TCampaignDialogs& dialogs)
{
    tsData = new QWidget;
    CreateDiffusionTabs(dialogs, tsData);
    // The caption may fill the space up to the control column less a small gap: unscaled, 148 - 6
    // - 3 = 139.
    lblFormat = PanelLabel(tsDiffusion, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    // The three radio buttons share one parent, so Qt makes them exclusive: choosing Excel or PDF
    // unchecks the kept format, which btnOKClick relies on.
    rbExcel = new QRadioButton(tsDiffusion);
    rbPDF = new QRadioButton(tsDiffusion);
    rbKeptFormat = new QRadioButton(tsDiffusion);
    rbKeptFormat->setObjectName(QStringLiteral("KeptFormat"));
    rbKeptFormat->hide();
    for (QRadioButton* button : {rbExcel, rbPDF, rbKeptFormat}) {
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
    }
    m_mailing.Create(tsDiffusion, this);

    m_tables = new TDataListView(tsData);
    m_tables->setObjectName(QStringLiteral("Tables"));
    // The session is asked for at the moment the data window opens, since this runs in the
    // constructor, before Prepare has loaded one.
    m_tables->SessionSource = [this] { return GetSession(); };
    auto* dataLayout = new QVBoxLayout(tsData);
    dataLayout->addWidget(m_tables);
    acDelTable = new QAction(this);
    m_tables->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(acDelTable, &QAction::triggered, this, [this] { acDelTableExecute(); });
    GuardedConnect(m_tables, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        m_tables->HideInplace();
        // Evaluated at each opening, because the answer changes with the current row and the
        // number of tables.
        acDelTable->setEnabled(CanDeleteTable());
        QMenu menu(this);
        menu.addAction(acDelTable);
        // Qt reports the position of a scroll area's context menu in viewport coordinates, so it
        // is mapped through the viewport and not the list itself.
        menu.exec(m_tables->viewport()->mapToGlobal(pos));
    });

}

// Places the format row under the name row and the mailing boxes under that. Widths come from the
// size hints, so the captions must be set before this runs.
void TfrmHxActionXLOmbSimple::LayOutDiffusionTab()
{
    const TPanelMeasures& m = PanelMeasures();
    const int formatTop = LayOutNameRow() + S(10);
    lblFormat->move(m.LeftLabel, formatTop + m.LabelDrop);
    rbExcel->setGeometry(m.LeftControl, formatTop, rbExcel->sizeHint().width(), rbExcel->sizeHint().height());
    rbPDF->setGeometry(rbExcel->x() + rbExcel->width() + S(16), formatTop, rbPDF->sizeHint().width(),
                       rbPDF->sizeHint().height());
    rbKeptFormat->setGeometry(rbPDF->x() + rbPDF->width() + S(16), formatTop, rbKeptFormat->sizeHint().width(),
                              rbKeptFormat->sizeHint().height());
    // The compression boxes stand in the file name's column, or past a main box's caption that is wider.
    m_mailing.LayOut(m.LeftLabel, formatTop + rbExcel->height() + S(10), m_mailing.SendMails->sizeHint().height(),
                     m.LeftControl);
}

void TfrmHxActionXLOmbSimple::RefreshLanguage()
{
    RefreshDiffusionTexts(kFileName);
    lblFormat->setText(LangText(kFormat));
    FitCaption(lblFormat);
    rbExcel->setText(QStringLiteral("Excel"));
    rbPDF->setText(QStringLiteral("PDF"));
    // m_report is null until an action is loaded, and the texts may be refreshed before that; the
    // button is hidden then, so 0 is just a filler.
    rbKeptFormat->setText(LangTextFmt(kFormatKept, m_report ? m_report->ReportConfig().Format : 0));
    m_mailing.RefreshTexts();
    acDelTable->setText(LangText(kDelTable));
    LayOutDiffusionTab();
    RefreshButtons();
}

// Loads the action into the controls. Any result other than Accepted is handed back before a
// control is touched here, and m_report is used only after that check.
int TfrmHxActionXLOmbSimple::Prepare(THxSession* session, THxAction* action, bool isNew,
                                     const THxSmallActionList* siblings)
{
    if (const int result = LoadActionAs(m_report, session, action, isNew, siblings); result != QDialog::Accepted)
        return result;
    TBusyCursorScope busy;
    THxActionXLOmbSimpleConfig& config = m_report->ReportConfig();
    const THxClientMetadata* metadata = config.Metadata.get();
    m_diffusion->SetAction(action);

    // Tables the client database no longer has are left out, and go from the configuration on OK.
    m_rows.clear();
    for (int i = 0; i < config.Tables.Count(); ++i) {
        const THxXLOmbTable* table = config.Tables.GetItem(i);
        // Without metadata no table can be found, so just the adding row remains.
        THxClientTable* client = metadata ? metadata->Database.FindTable(table->Name) : nullptr;
        if (!client)
            continue;
        auto couple = std::make_unique<TDataCouple>();
        // A clone, so edits in the list do not reach the configured table while the editor is
        // open.
        couple->Table = table->Clone();
        couple->ClientTable = client;
        m_rows.push_back(std::move(couple));
    }
    m_rows.push_back(std::make_unique<TDataCouple>());
    m_tables->Setup(metadata ? &metadata->Database : nullptr, &m_rows, ReadOnly);

    edtFileName->setText(config.FullGeneratedFilesPath);
    m_mailing.Load(config);
    const bool toPdf = metadata && metadata->HasXLStoPDF;
    rbPDF->setEnabled(toPdf && !ReadOnly);
    rbExcel->setEnabled(!ReadOnly);
    // A format without a choice of its own shows as one, checked, and stays as it came.
    const bool unknownFormat = config.Format != hxxfWorkbook && config.Format != hxxfPdf;
    rbKeptFormat->setVisible(unknownFormat);
    rbKeptFormat->setEnabled(!ReadOnly);
    (unknownFormat ? rbKeptFormat : toPdf && config.Format == hxxfPdf ? rbPDF : rbExcel)->setChecked(true);

    SetupMessages(session, metadata ? metadata->Model.get() : nullptr, kReportMessageTypes);
    if (ReadOnly) {
        GetNameEdit()->setReadOnly(true);
        edtFileName->setReadOnly(true);
        m_diffusion->SetReadOnly(true);
        m_mailing.Disable();
    }
    m_mailing.ApplyCompressionRule(ReadOnly);
    // Runs after m_report and the format are known: the kept format's caption shows the number,
    // and its width decides the layout.
    RefreshLanguage();
    return QDialog::Accepted;
}

// Offers one entry for each axis selected in the diffusion list. Choosing Region inserts
// [[Region]] at the cursor of the file name, replacing any selected text as typing would.
QMenu* TfrmHxActionXLOmbSimple::BuildPlaceholderMenu()
{
    auto* menu = new QMenu(this);
    menu->addSection(QStringLiteral("Diffusion"));
    QListWidget* list = m_diffusion->DiffusionList();
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            continue;
        const QString axis = list->item(i)->text();
        QAction* item = menu->addAction(axis);
        // Inserted as typed text: the name is never read as anything else.
        GuardedConnect(item, &QAction::triggered, this,
                       [this, axis] { edtFileName->insert(QStringLiteral("[[") + axis + QStringLiteral("]]")); });
    }
    return menu;
}

// Refuses the adding row, which must stay last. A size of 1 means that row is alone; the row test
// covers it in longer lists.
bool TfrmHxActionXLOmbSimple::CanDeleteTable() const
{
    QTreeWidgetItem* item = m_tables->currentItem();
    if (!item || ReadOnly || m_rows.size() <= 1)
        return false;
    const int row = m_tables->indexOfTopLevelItem(item);
    return row >= 0 && row < static_cast<int>(m_rows.size()) && m_rows[row]->ClientTable;
}

void TfrmHxActionXLOmbSimple::acDelTableExecute()
{
    // Checked again, as the action is reachable through DeleteTableAction and not only through the
    // menu that enables it.
    if (!CanDeleteTable())
        return;
    m_rows.erase(m_rows.begin() + m_tables->indexOfTopLevelItem(m_tables->currentItem()));
    m_tables->Refill();
}

// Checks the header, the file name, the tables and the mailing boxes in turn; each refusal names
// the tab it concerns and keeps the editor open. accept() is reached only when no check refuses.
void TfrmHxActionXLOmbSimple::btnOKClick()
{
    if (!m_report || !CheckHeaderInput())
        return;
    m_tables->HideInplace();
    if (m_mailing.WriteFiles->isChecked() && edtFileName->text().isEmpty())
        return void(ShowRefusal(LangText(kNeedFileName), tsDiffusion));
    // The adding row is in m_rows too, so the vector is never empty here and its size cannot
    // answer this.
    const bool anyTable = std::any_of(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->ClientTable; });
    if (!anyTable)
        return void(ShowRefusal(LangText(kNeedTable), tsData));
    if (const QString refusal = m_mailing.NoneCheckedRefusal(); !refusal.isEmpty())
        return void(ShowRefusal(refusal, tsDiffusion));

    StoreHeaderFields();
    THxActionXLOmbSimpleConfig& config = m_report->ReportConfig();
    config.FullGeneratedFilesPath = edtFileName->text();
    m_mailing.Store(config);
    // With the kept format checked, config.Format is left untouched, so a value this editor has no
    // choice for goes back as it came.
    if (!rbKeptFormat->isChecked())
        config.Format = rbPDF->isChecked() ? hxxfPdf : hxxfWorkbook;
    config.Tables.Clear();
    for (const auto& row : m_rows)
        if (row->ClientTable)
            config.Tables.Add(row->Table->Clone());

    QString message;
    if (!m_diffusion->CheckAndStore(message))
        return void(ShowRefusal(message, tsDiffusion));
    if (!config.CheckGeneratedFileName(message))
        return void(ShowRefusal(message, tsDiffusion));
    const THxModel* model = config.Metadata ? config.Metadata->Model.get() : nullptr;
    // The flag is only raised here; unchanged messages leave an earlier true in place.
    if (MessagesChanged(model))
        config.ModelMessagesChanged = true;
    // The spin box value is stored times 60: 5 becomes 300.
    m_report->CommandTimeout = GetTimeoutSpin()->value() * 60;
    accept();
}
