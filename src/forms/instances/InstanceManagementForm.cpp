/*
 * Shows the saved server profiles as a four-column list in a modal dialog and lets the user add,
 * edit or delete them from a toolbar, a context menu or a double click. The constructor builds and
 * wires the widgets; Execute then loads the profiles, fills the rows and runs the dialog. Rows
 * carry pointers to the profile objects, so a handler goes from the selected row to its instance
 * and, after an edit, back to the row's texts. Adding and editing save the profiles, while editing
 * and deleting first turn away the profile in use.
 */
#include "forms/instances/InstanceManagementForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/PatchedListView.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/instances/InstanceForm.h"
#include "forms/support/ProfileSaving.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const TLanguageStrings kCaption{u"Gérer les alias", u"Aliases management"};
const TLanguageStrings kAdd{u"Ajouter", u"Add"};
const TLanguageStrings kEdit{u"Editer", u"Edit"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kColumnName{u"Nom", u"Name"};
const TLanguageStrings kColumnHost{u"Serveur", u"Host"};
const TLanguageStrings kColumnPort{u"Port", u"Port"};
const TLanguageStrings kColumnEncryption{u"Chiffrement", u"Encryption"};
const TLanguageStrings kInUse{u"Impossible de modifier ou supprimer l'alias en cours.",
                              u"Unable to delete or modify currently used alias"};
const TLanguageStrings kConfirmDelete{u"Etes vous sûr(e) de vouloir supprimer l'alias \"%s\" ?",
                                      u"Are you sure you want to delete alias \"%s\" ?"};

} // namespace

TfrmHxInstanceManagement::TfrmHxInstanceManagement(QWidget* owner) : QDialog(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    dxBarMain = new QToolBar(this);
    dxBarMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_listView = new TPatchedListView(this);
    layout->addWidget(dxBarMain);
    layout->addWidget(m_listView);
    popMenu = new QMenu(this);
    acAddInst = new QAction(this);
    acEditInst = new QAction(this);
    acDeleteInst = new QAction(this);
    acClose = new QAction(this);
    QStyle* st = style();
    acAddInst->setIcon(st->standardIcon(QStyle::SP_FileDialogNewFolder));
    acEditInst->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    acDeleteInst->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    acClose->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    for (QAction* action : {acClose, acAddInst, acEditInst, acDeleteInst})
        dxBarMain->addAction(action);
    for (QAction* action : {acAddInst, acEditInst, acDeleteInst})
        popMenu->addAction(action);
    GuardedConnect(acAddInst, &QAction::triggered, this, [this] { acAddInstExecute(); });
    GuardedConnect(acEditInst, &QAction::triggered, this, [this] { acEditInstExecute(); });
    GuardedConnect(acDeleteInst, &QAction::triggered, this, [this] { acDeleteInstExecute(); });
    connect(acClose, &QAction::triggered, this, &QDialog::reject);
    // A double click takes the same path as the Edit action, so the checks for a missing selection
    // and for the profile in use sit in the handler and not only in the enabled state.
    GuardedConnect(m_listView, &QTreeWidget::itemDoubleClicked, this, [this] { acEditInstExecute(); });
    GuardedConnect(m_listView, &QTreeWidget::itemSelectionChanged, this, [this] { aclUpdate(); });
    // Qt emits customContextMenuRequested only under this policy.
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so it is mapped through the viewport; mapping
    // through the view itself would shift the menu by the header's height.
    GuardedConnect(m_listView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { popMenu->popup(m_listView->viewport()->mapToGlobal(at)); });
    // Comes last because it sets texts and states on the widgets and actions created above.
    FormCreate();
}

TfrmHxInstanceManagement::~TfrmHxInstanceManagement() = default;

void TfrmHxInstanceManagement::FormCreate()
{
    setWindowTitle(LangText(kCaption));
    SetActionCaptionAndHint(acAddInst, LangText(kAdd));
    SetActionCaptionAndHint(acEditInst, LangText(kEdit));
    SetActionCaptionAndHint(acDeleteInst, LangText(kDelete));
    SetActionCaptionAndHint(acClose, LangText(kClose));
    m_listView->setRootIsDecorated(false);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setHeaderLabels({LangText(kColumnName), LangText(kColumnHost), LangText(kColumnPort),
                                 LangText(kColumnEncryption)});
    // Widths before scaling: they add up to 525, which leaves 35 of the 560 set below. The array,
    // the loop bound and the header labels must keep the same number of columns.
    const int widths[] = {200, 150, 100, 75};
    for (int i = 0; i < 4; ++i)
        m_listView->setColumnWidth(i, ScaleToScreenPPI(widths[i]));
    // Ports are compared as numbers: as text, 10000 would come before 9000.
    m_listView->SetColumnSortKind(2, lskNumber);
    resize(ScaleToScreenPPI(560), ScaleToScreenPPI(320));
    aclUpdate();
}

void TfrmHxInstanceManagement::Prepare(const QString& currentInstanceName)
{
    m_currentInstanceName = currentInstanceName;
    // Loading comes before Fill, which builds one row for each instance the list then holds.
    m_list->LoadAll();
    Fill();
}

void TfrmHxInstanceManagement::Execute(const QString& currentInstanceName)
{
    Prepare(currentInstanceName);
    exec();
}

void TfrmHxInstanceManagement::FillRow(QTreeWidgetItem* row, const THxInstance& instance)
{
    row->setText(0, instance.Params.Name);
    row->setText(1, instance.Params.Server);
    row->setText(2, QString::number(instance.Params.Port));
    row->setText(3, GetSecurityModeText(instance.Params.SecurityMode));
}

void TfrmHxInstanceManagement::Fill()
{
    m_listView->Clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (int i = 0; i < m_list->Count(); ++i) {
        auto* row = new QTreeWidgetItem(m_listView);
        row->setIcon(0, icon);
        // The row keeps a plain pointer and m_list keeps the object, so a row must not outlive its
        // instance.
        TPatchedListView::SetItemData(row, m_list->GetItem(i));
        FillRow(row, *m_list->GetItem(i));
    }
    WidenColumnsToTexts(*m_listView);
    aclUpdate();
}

QTreeWidgetItem* TfrmHxInstanceManagement::SelectedRow() const
{
    const QList<QTreeWidgetItem*> rows = m_listView->selectedItems();
    // Gives null when nothing is selected, so callers need a selection before they use the row.
    return rows.size() == 1 ? rows.first() : nullptr;
}

THxInstance* TfrmHxInstanceManagement::SelectedInstance() const
{
    // The cast holds only while every row's data is a THxInstance pointer, as Fill and
    // acAddInstExecute set it.
    return static_cast<THxInstance*>(m_listView->GetSingleSelectedData());
}

bool TfrmHxInstanceManagement::RefuseInstanceInUse(const THxInstance& instance)
{
    // The match is by exact name: with "Prod" in use, "Prod" is refused and "prod" is not. True
    // means the message was shown and the caller must stop.
    if (instance.Params.Name != m_currentInstanceName)
        return false;
    InfoBoxLang(kInUse);
    return true;
}

void TfrmHxInstanceManagement::acAddInstExecute()
{
    TfrmHxInstance form(this);
    if (form.Execute(*m_list, nullptr) != QDialog::Accepted)
        return;
    auto* row = new QTreeWidgetItem(m_listView);
    row->setIcon(0, style()->standardIcon(QStyle::SP_DriveNetIcon));
    // The row keeps this pointer after the form is gone, so the instance has to live on in m_list.
    TPatchedListView::SetItemData(row, form.Instance());
    FillRow(row, *form.Instance());
    SaveProfilesOrTell(*m_list);
}

void TfrmHxInstanceManagement::acEditInstExecute()
{
    THxInstance* instance = SelectedInstance();
    if (!instance || RefuseInstanceInUse(*instance))
        return;
    TfrmHxInstance form(this);
    if (form.Execute(*m_list, instance) != QDialog::Accepted)
        return;
    // The form was given this same instance, so its new values are read back from it into the
    // existing row.
    FillRow(SelectedRow(), *instance);
    SaveProfilesOrTell(*m_list);
}

void TfrmHxInstanceManagement::acDeleteInstExecute()
{
    THxInstance* instance = SelectedInstance();
    if (!instance || RefuseInstanceInUse(*instance))
        return;
    if (WarningYesNoLangFmt(kConfirmDelete, instance->Params.Name) != IDYES)
        return;
    // Found while the selection still stands; the row goes right after its instance, since it
    // still holds the pointer to it.
    QTreeWidgetItem* row = SelectedRow();
    // The other profiles' files are left as they are.
    m_list->Delete(instance);
    delete row;
    aclUpdate();
}

void TfrmHxInstanceManagement::aclUpdate()
{
    const bool selected = SelectedInstance() != nullptr;
    acEditInst->setEnabled(selected);
    acDeleteInst->setEnabled(selected);
}

void ManageInstances(QWidget* owner, const QString& currentInstanceName)
{
    // The form and its profile list live only for this call, so each opening loads the profiles
    // again.
    TfrmHxInstanceManagement form(owner);
    form.Execute(currentInstanceName);
}
