/*
 * Shows the caller's models as a checkable list and, on OK, deletes the unchecked ones from that
 * list, so that the list itself is the result. Prepare sorts it and gives each row a raw pointer
 * to its model; btnOkClick uses those pointers to find what to remove. The caller keeps ownership
 * and must leave the list alive and unchanged by others while the dialog is open.
 */
#include "forms/exchange/SelectImportUpdateModels.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/exchange/ExportForm.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/objects/HxModel.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TLanguageStrings kExplanation{u"Les modèles suivants sont déjà présents.\nSélectionnez ceux que vous voulez mettre à jour.",
                                    u"The following models already exist.\nSelect those you want to update."};
const TLanguageStrings kSelectAll{u"Sélectionner tout", u"Select all"};
const TLanguageStrings kDeselectAll{u"Déselectionner tout", u"Deselect all"};
const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kCaption{u"Importer", u"Import"};

// Orders `models` by name whatever the case; models of the same name keep their order.
void SortByName(THxModelList& models)
{
    // The models are moved out into a vector for sorting and then moved back. Taking them from the
    // front preserves their order, which the stable sort relies on: "beta", "Alpha", "alpha"
    // become "Alpha", "alpha", "beta".
    std::vector<std::unique_ptr<THxModel>> items;
    while (models.Count() > 0)
        items.push_back(models.Extract(0));
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->Name, b->Name, Qt::CaseInsensitive) < 0;
    });
    for (auto& item : items)
        models.Add(std::move(item));
}

} // namespace

TfrmHxSelectImportUpdateModels::TfrmHxSelectImportUpdateModels(QWidget* owner) : QDialog(owner)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl = new QWidget(this);
    lblBlabla = PlainLabel(pnl);
    lblBlabla->setAlignment(Qt::AlignCenter);
    lblBlabla->setWordWrap(true);
    clbModels = new QListWidget(pnl);
    clbModels->setIconSize(QSize(16, 16));
    auto* layout = new QVBoxLayout(pnl);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblBlabla);
    // The stretch of 1 gives the list the height that the explanation does not need.
    layout->addWidget(clbModels, 1);
    pop = new QMenu(this);
    mnuSelectAll = pop->addAction(QString());
    mnuDeselectAll = pop->addAction(QString());
    clbModels->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(clbModels, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pop->popup(clbModels->viewport()->mapToGlobal(at)); });
    GuardedConnect(mnuSelectAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
    GuardedConnect(mnuDeselectAll, &QAction::triggered, this, [this] { SetAllChecked(false); });

    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    const int margin = ScaledPixels4();
    // Two margins across, three margins and the button row down. Unscaled, with a margin of 4,
    // that is 352 - 8 = 344 by 417 - 12 - 25 = 380.
    pnl->resize(s(352) - 2 * margin, s(417) - 3 * margin - btnOk->height());
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
    setMinimumSize(s(200), s(300));
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    // Sets the first texts; the label, buttons and menu entries were created without any.
    RefreshLanguage();
}

// Unregisters the dialog, so that the language manager does not call RefreshLanguage on a
// destroyed object.
TfrmHxSelectImportUpdateModels::~TfrmHxSelectImportUpdateModels()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxSelectImportUpdateModels::RefreshLanguage()
{
    setWindowTitle(LangText(kCaption));
    lblBlabla->setText(LangText(kExplanation));
    mnuSelectAll->setText(LangText(kSelectAll));
    mnuDeselectAll->setText(LangText(kDeselectAll));
    btnOk->setText(LangText(kOk));
    btnCancel->setText(LangText(kCancel));
}

// With null the list stays empty and OK merely closes the dialog. The rows of an earlier call are
// cleared before new ones are added.
void TfrmHxSelectImportUpdateModels::Prepare(THxModelList* models)
{
    m_models = models;
    clbModels->clear();
    if (!models)
        return;
    // Sorts the caller's own list, before the rows take their pointers and order from it.
    SortByName(*models);
    for (int i = 0; i < models->Count(); ++i) {
        THxModel* model = models->GetItem(i);
        auto* item = new QListWidgetItem(model->Name, clbModels);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Updating is opt-in: pressing OK without checking a row empties the list, so no existing
        // model is updated.
        item->setCheckState(Qt::Unchecked);
        item->setIcon(ModelTypeIcon(model->Type));
        // Borrowed pointer; the model still belongs to the caller's list.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(model)));
    }
}

int TfrmHxSelectImportUpdateModels::Execute(THxModelList* models)
{
    Prepare(models);
    return exec();
}

void TfrmHxSelectImportUpdateModels::SetAllChecked(bool checked)
{
    for (int i = 0; i < clbModels->count(); ++i)
        clbModels->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Removes what is not checked: from A, B and C with only B checked, A and C go and B remains.
// Cancel does not come through here, so it removes nothing.
void TfrmHxSelectImportUpdateModels::btnOkClick()
{
    if (m_models)
        for (int i = 0; i < clbModels->count(); ++i) {
            const QListWidgetItem* item = clbModels->item(i);
            if (item->checkState() == Qt::Checked)
                continue;
            const auto* model = static_cast<const THxModel*>(item->data(Qt::UserRole).value<void*>());
            // Looks the model up by address because row numbers and list indexes drift apart: once
            // A is deleted, C is in row 2 but at index 1.
            for (int at = 0; at < m_models->Count(); ++at)
                if (m_models->GetItem(at) == model) {
                    // The row's pointer must not be followed after this. It has only been compared
                    // so far, and the loop does not return to this row.
                    m_models->Delete(at);
                    break;
                }
        }
    accept();
}
