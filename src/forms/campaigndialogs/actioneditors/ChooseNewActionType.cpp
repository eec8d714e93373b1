/*
 * Asks for the type and the model of a new action in one modal dialog. Prepare loads the models
 * from the server and keeps them; a click on a type button then refills the list with those that
 * suit the type, and OK stores the checked type and the selected model's id for the caller. The
 * list items point into the kept models, so these must outlive the items. The type buttons carry
 * their type number as a property, which CheckedType, ChooseType and the captions read back.
 */
#include "forms/campaigndialogs/actioneditors/ChooseNewActionType.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/PatchedListView.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/FormatDateTime.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

const TLanguageStrings kCaption{u"Sélectionnez un type et un modèle", u"Select a type and a model"};
const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kNameColumn{u"Nom", u"Name"};
const TLanguageStrings kFileColumn{u"Nom du fichier", u"Filename"};
const TLanguageStrings kCreatedColumn{u"Créé le", u"Created on"};
const TLanguageStrings kNoModel{u"Il faut sélectionner un modèle.", u"You must select a model."};

// The types created by hand, in the buttons' top order.
constexpr std::uint8_t kTypes[] = {0, 1, 2, 5, 6};
// FillModelList treats these two types apart; the remaining buttons share one rule.
constexpr int kSpreadsheetReportType = 2;
constexpr int kSqlType = 5;

int S(int value)
{
    return ScaleToScreenPPI(value);
}

} // namespace

// Works on plain numbers, with no widget involved. For firstTop 8, buttonHeight 20, count 5 and
// panelHeight 150 the last top is 122 and the gap 28.5, rounded to 28, so the tops are 8, 36, 64,
// 92 and 122. A count of zero or less gives an empty list.
std::vector<int> SpreadTops(int firstTop, int buttonHeight, int count, int panelHeight)
{
    std::vector<int> tops;
    if (count <= 0)
        return tops;
    tops.push_back(firstTop);
    // A single button has no gap, and count - 1 below would divide by zero.
    if (count == 1)
        return tops;
    const int lastTop = panelHeight - firstTop - buttonHeight;
    const double gap = double(lastTop - firstTop) / (count - 1);
    // Halves go to the even pixel, as the other rounded layouts do.
    const int step = int(std::nearbyint(gap));
    for (int i = 1; i < count - 1; ++i)
        tops.push_back(firstTop + i * step);
    // Taken from the panel and not from the step, so the rounding error ends up in the last gap:
    // 30 pixels in the example, against 28 for the others.
    tops.push_back(lastTop);
    return tops;
}

TfrmHxChooseNewActionType::TfrmHxChooseNewActionType(QWidget* owner) : QDialog(owner)
{
    pnl = new QWidget(this);
    pnlUp = new QWidget(pnl);
    pnlDown = new QWidget(pnl);
    for (std::uint8_t type : kTypes) {
        auto* button = new QRadioButton(pnlUp);
        // A button's place is not its type, since the types 3 and 4 have no button; the property
        // holds the real number.
        button->setProperty("actionType", int(type));
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        m_buttons.push_back(button);
        GuardedConnect(button, &QRadioButton::clicked, this, [this] { FillModelList(); });
    }
    lvModels = new TPatchedListView(pnlDown);
    lvModels->setColumnCount(3);
    lvModels->setRootIsDecorated(false);
    lvModels->setSelectionMode(QAbstractItemView::SingleSelection);
    // The third column shows formatted dates, which would sort wrongly as plain text.
    lvModels->SetColumnSortKind(2, lskDateTime);
    lvModels->header()->resizeSection(0, S(190));
    lvModels->header()->resizeSection(1, S(190));
    lvModels->header()->resizeSection(2, S(180));
    GuardedConnect(lvModels, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });

    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    // OK goes through btnOKClick, which can refuse and keep the dialog open; Cancel needs no check
    // and rejects directly.
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    pnl->resize(S(600), S(360));
    pnlUp->setGeometry(0, 0, pnl->width(), S(150));
    pnlDown->setGeometry(0, pnlUp->height(), pnl->width(), pnl->height() - pnlUp->height());
    lvModels->setGeometry(0, 0, pnlDown->width(), pnlDown->height());
    // These tops are provisional: they give SpreadTypeButtons the order to sort by and the first
    // top to keep, and it then moves the buttons to their final places.
    int top = S(8);
    for (QRadioButton* button : m_buttons) {
        button->setGeometry(S(8), top, pnl->width() - S(16), S(20));
        top += S(24);
    }
    btnOK->resize(S(75), S(25));
    btnCancel->resize(S(75), S(25));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    SpreadTypeButtons();
    // Done last, because RefreshLanguage writes to the buttons and the list, which must exist by
    // then.
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TfrmHxChooseNewActionType::~TfrmHxChooseNewActionType()
{
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxChooseNewActionType::RefreshLanguage()
{
    setWindowTitle(LangText(kCaption));
    for (QRadioButton* button : m_buttons)
        button->setText(GetActionTypeText(button->property("actionType").toInt()));
    lvModels->setHeaderLabels({LangText(kNameColumn), LangText(kFileColumn), LangText(kCreatedColumn)});
    btnOK->setText(LangText(kOk));
    btnCancel->setText(LangText(kCancel));
}

// Spreads only the buttons that are not hidden over the panel's height. It tests isHidden and not
// isVisible, because it also runs before the dialog is shown, when isVisible is false for every
// button.
void TfrmHxChooseNewActionType::SpreadTypeButtons()
{
    std::vector<QRadioButton*> visible;
    for (QRadioButton* button : m_buttons)
        if (!button->isHidden())
            visible.push_back(button);
    std::stable_sort(visible.begin(), visible.end(),
                     [](const QRadioButton* a, const QRadioButton* b) { return a->y() < b->y(); });
    // The front button is read below, which an empty list does not have.
    if (visible.empty())
        return;
    const std::vector<int> tops =
        SpreadTops(visible.front()->y(), visible.front()->height(), int(visible.size()), pnlUp->height());
    for (std::size_t i = 0; i < visible.size(); ++i)
        visible[i]->move(visible[i]->x(), tops[i]);
}

// Can be used without showing the dialog. On failure the error has already been shown, so the
// caller only has to stop.
bool TfrmHxChooseNewActionType::Prepare(THxSession* session)
{
    m_session = session;
    THxCommandListModel command;
    command.Execute(session, false);
    if (!command.Succeeded()) {
        command.ShowError(this);
        return false;
    }
    // The form keeps the models as long as it lives, since the list items and the selection refer
    // to them by pointer.
    m_models = command.GetModels();
    if (!m_models) {
        ErrorBox(QStringLiteral("Error: FModelList = nil"));
        return false;
    }
    // Run again so that buttons hidden since the constructor no longer take up a place.
    SpreadTypeButtons();
    // setChecked does not emit clicked, so the list has to be filled by the explicit call that
    // follows.
    m_buttons.front()->setChecked(true);
    FillModelList();
    return true;
}

int TfrmHxChooseNewActionType::Execute(THxSession* session)
{
    if (!Prepare(session))
        return QDialog::Rejected;
    return exec();
}

// With no button checked it answers 0, which is also the type of the first button.
std::uint8_t TfrmHxChooseNewActionType::CheckedType() const
{
    for (QRadioButton* button : m_buttons)
        if (button->isChecked())
            return std::uint8_t(button->property("actionType").toInt());
    return 0;
}

// A type without a button leaves the checked one as it is, and the list is refilled for that one.
void TfrmHxChooseNewActionType::ChooseType(std::uint8_t type)
{
    for (QRadioButton* button : m_buttons)
        if (button->property("actionType").toInt() == type)
            button->setChecked(true);
    FillModelList();
}

// Rebuilds the list for the checked type and keeps the selected model selected when it suits the
// new type too. Otherwise nothing is selected, and OK asks for a model.
void TfrmHxChooseNewActionType::FillModelList()
{
    const THxModel* before = static_cast<const THxModel*>(lvModels->GetSingleSelectedData());
    // The id is taken before Clear removes the items, as the selection goes with them; 0 stands
    // for no selection.
    const qint64 selectedId = before ? before->Id : 0;
    const int type = CheckedType();
    lvModels->setUpdatesEnabled(false);
    lvModels->Clear();
    QTreeWidgetItem* keep = nullptr;
    if (m_models) {
        for (int i = 0; i < m_models->Count(); ++i) {
            THxModel* model = m_models->GetItem(i);
            // Type 5 lists all models, type 2 those whose Type is 1, and the types 0, 1 and 6
            // those whose Type is 0.
            const bool listed = type == kSqlType ||
                                (type == kSpreadsheetReportType ? model->Type == 1 : model->Type == 0);
            if (!listed)
                continue;
            auto* item = new QTreeWidgetItem(lvModels);
            item->setText(0, model->Name);
            item->setText(1, model->BlobName);
            // A zero time stamp leaves the cell blank instead of showing a meaningless date.
            item->setText(2, model->CreateTimeStamp != 0 ? DateTimeToStr(model->CreateTimeStamp) : QString());
            item->setToolTip(0, model->Name);
            // The pointer attached here is what the selection, SelectModel and ListedModelIds
            // later cast back to a model.
            TPatchedListView::SetItemData(item, model);
            if (selectedId != 0 && model->Id == selectedId)
                keep = item;
        }
    }
    if (keep) {
        lvModels->setCurrentItem(keep);
        keep->setSelected(true);
    }
    lvModels->setUpdatesEnabled(true);
}

// Looks only among the rows now listed, so the type has to be chosen first; when the id is not
// there the selection stays as it was.
bool TfrmHxChooseNewActionType::SelectModel(qint64 modelId)
{
    for (int i = 0; i < lvModels->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvModels->topLevelItem(i);
        if (static_cast<const THxModel*>(TPatchedListView::ItemData(item))->Id == modelId) {
            lvModels->clearSelection();
            lvModels->setCurrentItem(item);
            item->setSelected(true);
            return true;
        }
    }
    return false;
}

std::vector<qint64> TfrmHxChooseNewActionType::ListedModelIds() const
{
    std::vector<qint64> ids;
    for (int i = 0; i < lvModels->topLevelItemCount(); ++i)
        ids.push_back(static_cast<const THxModel*>(TPatchedListView::ItemData(lvModels->topLevelItem(i)))->Id);
    return ids;
}

// Also reached by a double click on a row. Without a selected model it shows the error and
// returns, leaving the dialog open.
void TfrmHxChooseNewActionType::btnOKClick()
{
    const THxModel* model = static_cast<const THxModel*>(lvModels->GetSingleSelectedData());
    if (!model) {
        ErrorBoxLang(kNoModel);
        return;
    }
    // Both values are stored before accept, because the caller reads them once exec has returned.
    m_modelId = model->Id;
    m_type = CheckedType();
    accept();
}

int TChooseNewActionTypeDialog::Execute(QWidget* owner, THxSession* session, bool /*restricted*/,
                                        std::uint8_t& type, qint64& modelId)
{
    TfrmHxChooseNewActionType form(owner);
    const int result = form.Execute(session);
    // The caller's type and modelId are written only after OK; on any other result they keep their
    // values.
    if (result == QDialog::Accepted) {
        type = form.ChosenType();
        modelId = form.ChosenModelId();
    }
    return result;
}
