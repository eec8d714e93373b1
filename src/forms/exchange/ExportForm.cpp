/*
 * Builds the export dialog, fills it with the models the server lists and writes the user's choice
 * back into the caller's TExportParameters. Prepare clones the session, sets the boxes from the
 * parameters and lets LoadModels fetch the list; Execute shows the dialog only if that worked. The
 * rows carry raw pointers to models owned by m_models, so the rows have to go before that list
 * does. On OK the boxes and rows are read back through m_params, which the caller must keep alive
 * until the dialog has closed.
 */
#include "forms/exchange/ExportForm.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/PatchedListView.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/lists/MainListImages.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/objects/HxModel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace {

// In each pair the French text comes first, then the English one. This pair gives the window title
// and is also handed to the save dialog.
const TLanguageStrings kExportMenu{u"Exporter...", u"Export..."};
const TLanguageStrings kModels{u"Modèles", u"Models"};
const TLanguageStrings kDefaultMessages{u"Messages par défaut", u"Default messages"};
const TLanguageStrings kActions{u"Actions", u"Actions"};
const TLanguageStrings kSelectAll{u"Sélectionner tout", u"Select all"};
const TLanguageStrings kDeselectAll{u"Déselectionner tout", u"Deselect all"};
const TLanguageStrings kFile{u"Fichier", u"File"};
const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kFileName{u"Nom du fichier", u"Filename"};
const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kEmptyFileName{u"Nom de fichier vide", u"Emtpty FileName"};
const TLanguageStrings kNoModel{u"Aucun modèle sélectionné.", u"No model selected."};
// Qt's filter form: the description, then the pattern between parentheses.
const TLanguageStrings kExportFilter{u"Export HXServer (*.hxexport)", u"HXServer export (*.hxexport)"};

} // namespace

QIcon ModelTypeIcon(int type)
{
    const QList<QImage>& images = MainListImages();
    // Type 0 takes image 4 and type 1 image 3; -1 stands for the rest. The range check turns both
    // -1 and an index past the end of the image list into an empty icon.
    const int image = type == 0 ? 4 : type == 1 ? 3 : -1;
    return image >= 0 && image < images.size() ? QIcon(QPixmap::fromImage(images[image])) : QIcon();
}

TfrmHxExport::TfrmHxExport(QWidget* owner) : QDialog(owner)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl = new QWidget(this);
    lblFile = PlainLabel(pnl);
    ceditFile = new QLineEdit(pnl);
    MakeButtonFilledField(ceditFile);
    btnFile = new QToolButton(pnl);
    btnFile->setText(QStringLiteral("..."));
    cbMessages = new QCheckBox(pnl);
    cbModels = new QCheckBox(pnl);
    cbActions = new QCheckBox(pnl);
    lvModels = new TPatchedListView(pnl);
    // Column 0 holds just the check box, column 1 the type icon and the name, column 2 the
    // BlobName.
    lvModels->setColumnCount(3);
    lvModels->setRootIsDecorated(false);
    lvModels->setIconSize(QSize(16, 16));
    pop = new QMenu(this);
    mnuSelectAll = pop->addAction(QString());
    mnuDesectAll = pop->addAction(QString());
    lvModels->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(lvModels, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { pop->popup(lvModels->viewport()->mapToGlobal(at)); });
    GuardedConnect(mnuSelectAll, &QAction::triggered, this, [this] { SetAllChecked(true); });
    GuardedConnect(mnuDesectAll, &QAction::triggered, this, [this] { SetAllChecked(false); });

    const int width = s(438) - 2 * ScaledPixels4();
    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    // Leaves room for three margins and the button row. Unscaled, with a margin of 4, the panel is
    // 438 - 8 = 430 wide and 404 - 12 - 25 = 367 high.
    const int height = s(404) - 3 * ScaledPixels4() - btnOk->height();
    lblFile->setGeometry(0, s(3), s(60), s(21));
    ceditFile->setGeometry(s(64), 0, width - s(64) - s(26), s(22));
    btnFile->setGeometry(width - s(24), 0, s(24), s(22));
    cbMessages->setGeometry(0, s(32), width, s(20));
    cbModels->setGeometry(0, s(56), width, s(20));
    cbActions->setGeometry(s(16), s(80), width - s(16), s(20));
    // The list leaves below "Actions" the gap between "Modèles" and "Actions".
    const int gap = cbActions->y() - cbModels->geometry().bottom() - 1;
    // QRect::bottom() is y + height - 1, hence the corrections by one. Unscaled, "Modèles" ends at
    // 75 and "Actions" starts at 80, so the gap is 4; "Actions" ends at 99 and the list starts at
    // 104.
    const int top = cbActions->geometry().bottom() + 1 + gap;
    lvModels->setGeometry(0, top, width, height - top);
    lvModels->setColumnWidth(0, s(40));
    lvModels->setColumnWidth(1, s(180));
    lvModels->setColumnWidth(2, s(180));
    pnl->resize(width, height);
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
    // The controls in the panel have absolute positions and no layout, so they would not follow a
    // resize.
    setFixedSize(size());

    GuardedConnect(cbModels, &QCheckBox::toggled, this, [this](bool checked) { ModelsToggled(checked); });
    GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnFile, &QToolButton::clicked, this, [this] { ChooseFile(); });
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    // The controls were created without texts; this call gives them their first ones.
    RefreshLanguage();
}

// Takes the dialog off the language manager's list, so that a later language change does not reach
// a destroyed object. The manager is asked for again because it may be null.
TfrmHxExport::~TfrmHxExport()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxExport::RefreshLanguage()
{
    const auto languages = Languages();
    setWindowTitle(languages ? languages->GetTextNoEllipsis(kExportMenu) : LangText(kExportMenu));
    cbModels->setText(LangText(kModels));
    cbMessages->setText(LangText(kDefaultMessages));
    cbActions->setText(LangText(kActions));
    mnuSelectAll->setText(LangText(kSelectAll));
    mnuDesectAll->setText(LangText(kDeselectAll));
    lblFile->setText(LangText(kFile));
    lvModels->setHeaderLabels({QString(), LangText(kName), LangText(kFileName)});
    btnOk->setText(LangText(kOk));
    btnCancel->setText(LangText(kCancel));
}

// Keeps `params` as a plain pointer, not a copy. A null session or null parameters give false
// before the list is touched, and no error is shown for them.
bool TfrmHxExport::Prepare(THxSession* session, TExportParameters* params)
{
    m_session = session ? session->Clone() : nullptr;
    m_params = params;
    if (!m_session || !m_params)
        return false;
    cbMessages->setChecked(params->DefaultMessages);
    cbModels->setChecked(params->Models);
    // Called directly because toggled is emitted only on a change: a new box is already unchecked,
    // so setting it to false would leave "Actions" and the list enabled.
    ModelsToggled(params->Models);
    // Has to follow ModelsToggled, which clears this box when models are off.
    cbActions->setChecked(params->Models && params->ModelActions);
    return LoadModels();
}

int TfrmHxExport::Execute(THxSession* session, TExportParameters* params)
{
    if (!Prepare(session, params))
        return QDialog::Rejected;
    return exec();
}

bool TfrmHxExport::LoadModels()
{
    lvModels->setUpdatesEnabled(false);
    // The rows go first, since they point into the models that m_models.reset() destroys. If the
    // command then fails, the list stays empty and m_models null.
    lvModels->Clear();
    lvModels->setUpdatesEnabled(true);
    m_models.reset();
    THxCommandListModel command;
    command.Execute(m_session.get(), false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return false;
    }
    m_models = command.GetModels();
    if (!m_models) {
        ErrorBox(QStringLiteral("Error: FModels = nil"));
        return false;
    }
    lvModels->setUpdatesEnabled(false);
    for (int i = 0; i < m_models->Count(); ++i) {
        THxModel* model = m_models->GetItem(i);
        auto* item = new QTreeWidgetItem(lvModels);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item that has a check state, so the user-checkable flag
        // alone would show none.
        item->setCheckState(0, Qt::Unchecked);
        item->setText(1, model->Name);
        item->setText(2, model->BlobName);
        item->setIcon(1, ModelTypeIcon(model->Type));
        // The row borrows the model; m_models keeps ownership. btnOkClick gets the id through this
        // pointer.
        TPatchedListView::SetItemData(item, model);
    }
    lvModels->setUpdatesEnabled(true);
    return true;
}

// Actions can only be exported along with models, so switching models off also unchecks "Actions";
// switching them on again does not restore it. The rows keep their check marks while the list is
// disabled.
void TfrmHxExport::ModelsToggled(bool checked)
{
    cbActions->setEnabled(checked);
    if (!checked)
        cbActions->setChecked(false);
    lvModels->setEnabled(checked);
}

void TfrmHxExport::SetAllChecked(bool checked)
{
    for (int i = 0; i < lvModels->topLevelItemCount(); ++i)
        lvModels->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmHxExport::ChooseFile()
{
    const QString current = ceditFile->text().trimmed();
    // Proposes only the name part of the current entry: "/tmp/a.hxexport" gives "a.hxexport", an
    // empty field gives "export".
    const QString proposed = current.isEmpty() ? QStringLiteral("export") : QFileInfo(current).fileName();
    const QString chosen = ChooseFileToSave(this, LangText(kExportMenu), proposed, LangText(kExportFilter),
                                            QStringLiteral("hxexport"));
    if (!chosen.isEmpty())
        ceditFile->setText(chosen);
}

// Writes straight into the caller's parameters. An error returns without accept(), so the dialog
// stays open for a correction.
void TfrmHxExport::btnOkClick()
{
    m_params->FileName = ceditFile->text();
    if (m_params->FileName.isEmpty()) {
        ErrorBox(LangText(kEmptyFileName));
        return;
    }
    m_params->DefaultMessages = cbMessages->isChecked();
    m_params->Models = cbModels->isChecked();
    if (m_params->Models)
        m_params->ModelActions = cbActions->isChecked();
    // Emptied first, so that ids already in the parameters do not mix with this choice. With
    // models off it stays empty, whatever rows are still checked.
    m_params->ModelIds.clear();
    if (m_params->Models) {
        for (int i = 0; i < lvModels->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lvModels->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                m_params->ModelIds.push_back(static_cast<const THxModel*>(TPatchedListView::ItemData(item))->Id);
        }
        // Exporting models with no row checked is refused; to export none, the user unchecks
        // "Modèles".
        if (m_params->ModelIds.empty()) {
            ErrorBox(LangText(kNoModel));
            return;
        }
    }
    accept();
}
