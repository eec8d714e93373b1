/*
 * Wraps the message panel in two dialogs. The message dialog loads a message into its own working
 * copy, lets OK check the name and the custom address, and leaves it to the caller to take the
 * copy over after Accepted. The default messages dialog fetches the messages on a cloned session,
 * writes the shown one back each time the user switches type, and sends the whole list on OK. In
 * both, Prepare does the loading and Execute adds the modal show.
 */
#include "forms/campaigndialogs/messages/MessageForms.h"

#include "common/gui/ControlAnchors.h"
#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/messages/MessagePanel.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxModel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kEditCaption{u"Edition d'un message", u"Edit message"};
const TLanguageStrings kAddCaption{u"Ajouter un message", u"Add message"};
const TLanguageStrings kNameInList{u"Il y a déjà un message nommé \"%s\" pour ce modèle.",
                                   u"There is already a message named \"%s\" for this model."};
const TLanguageStrings kNameInModel{u"Il y a déjà un message nommé \"%s\" pour ce modèle.",
                                    u"A message named \"%s\" already exists for this model"};
const TLanguageStrings kCustomAddress{u"Il faut saisir adresse spécifique pour l'adresse d'envoi.",
                                      u"You must type a custom address for mailing adress."};
const TLanguageStrings kDefaultsCaption{u"Messages par défaut", u"Default messages"};

constexpr int kNameLength = 256;
constexpr int kDefaultMessageCount = 8;

// The form's buttons, sized as the resource has them.
void MakeButtons(QDialog* form, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(form);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(form);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    ok->resize(ScaleToScreenPPI(75), ScaleToScreenPPI(25));
    cancel->resize(ok->size());
    // Only Cancel is connected here; each constructor connects OK to its own checks.
    QObject::connect(cancel, &QPushButton::clicked, form, &QDialog::reject);
}

// A label and its field on one row of the form's head, at the panel's left
// margin and field column.
void PlaceHeadRow(QLabel* label, QWidget* field, int top, int fieldWidth)
{
    // `top` arrives already scaled, while `fieldWidth` is in design pixels and is scaled here;
    // scaling `top` again would push the row down on a dense screen. The label stands 3 lower than
    // the field to line up with its text.
    label->move(ScaleToScreenPPI(6), top + ScaleToScreenPPI(3));
    field->setGeometry(ScaleToScreenPPI(92), top, ScaleToScreenPPI(fieldWidth), ScaleToScreenPPI(21));
}

// Puts the panel under the form's head, the buttons below, and keeps the
// form from becoming smaller than that.
void LayOutAround(QDialog* form, QWidget* pnl, TMessagePanel* panel, int headHeight, QPushButton* ok,
                  QPushButton* cancel)
{
    // `pnl` gets its full size before the panel is anchored to its edges, and the minimum size is
    // taken last, once the buttons have their place.
    panel->move(0, headHeight);
    pnl->resize(panel->width(), headHeight + panel->height());
    TControlAnchors::Of(pnl).Anchor(panel, akAll);
    LayoutDialogButtons(form, pnl, ok, 1, cancel);
    form->setMinimumSize(form->size());
}

} // namespace

// --- TfrmHxMessage -----------------------------------------------------------

TfrmHxMessage::TfrmHxMessage(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxMessage"));
    pnl = new QWidget(this);
    lblType = PlainLabel(pnl, QStringLiteral("Type"));
    lblName = PlainLabel(pnl, LangText(kName));
    cbType = new QComboBox(pnl);
    cbType->setObjectName(QStringLiteral("cbType"));
    editName = new QLineEdit(pnl);
    editName->setObjectName(QStringLiteral("editName"));
    editName->setMaxLength(kNameLength);
    PlaceHeadRow(lblType, cbType, ScaleToScreenPPI(7), 231);
    PlaceHeadRow(lblName, editName, ScaleToScreenPPI(35), 441);
    Panel = new TMessagePanel(pnl);
    MakeButtons(this, btnOK, btnCancel);
    LayOutAround(this, pnl, Panel, ScaleToScreenPPI(60), btnOK, btnCancel);
    // Anchored only now that `pnl` has its final width.
    TControlAnchors::Of(pnl).Anchor(editName, akLeft | akTop | akRight);
    // `activated` fires for a choice made by the user and not for changes made in code, so Prepare
    // can fill the list without running cbTypeChange.
    GuardedConnect(cbType, &QComboBox::activated, this, [this](int) { cbTypeChange(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, &TfrmHxMessage::btnOKClick);
}

TfrmHxMessage::~TfrmHxMessage() = default;

THxMessageType TfrmHxMessage::SelectedType() const
{
    return static_cast<THxMessageType>(cbType->currentData().toInt());
}

void TfrmHxMessage::RebuildMenus()
{
    // Passes null when there are no root axes to offer, which is not the same as an empty list:
    // null drops the Root section, an empty list leaves its heading.
    Panel->BuildMenus(SelectedType(), m_model && m_model->FileReplaced, m_hasRootAxes ? &m_rootAxes : nullptr,
                      m_kernelColumns);
}

void TfrmHxMessage::Prepare(const THxMessage* message, const THxModel* model, const QStringList* names,
                            bool readOnly, unsigned typeMask, const QStringList* rootAxes,
                            const QStringList* kernelColumns)
{
    // `message`, `model`, `names` and `kernelColumns` are kept as pointers and read again on a
    // type change or on OK, so they must outlive the showing. The root axes are copied.
    m_message = message;
    m_model = model;
    m_names = names;
    m_readOnly = readOnly;
    m_kernelColumns = kernelColumns;
    cbType->clear();
    if (message) {
        // An existing message keeps its type: its own is the single entry, whatever `typeMask`
        // says, and the combo is disabled.
        cbType->addItem(message->GetTypeText(), int(message->Type));
        cbType->setEnabled(false);
        m_working.Assign(*message);
        setWindowTitle(LangText(kEditCaption));
    } else {
        // One bit per type: a mask of 0x12 (bits 1 and 4) offers types 1 and 4, and the new
        // message starts as type 1.
        for (int type = 0; type < kMessageTypeCount; ++type)
            if (typeMask & (1u << type))
                cbType->addItem(GetMessageTypeText(type), type);
        cbType->setEnabled(true);
        // Clears what an earlier Prepare on the same form may have left.
        m_working.Assign(THxMessage());
        if (cbType->count() > 0)
            m_working.Type = static_cast<THxMessageType>(cbType->itemData(0).toInt());
        setWindowTitle(LangText(kAddCaption));
    }
    cbType->setCurrentIndex(cbType->count() > 0 ? 0 : -1);
    // Must come before RebuildMenus, as a read-only panel builds no menus.
    Panel->SetReadOnly(readOnly);
    editName->setReadOnly(readOnly);
    btnCancel->setVisible(!readOnly);
    if (readOnly)
        setWindowTitle(QStringLiteral("Message"));
    m_hasRootAxes = rootAxes != nullptr;
    m_rootAxes = rootAxes ? *rootAxes : QStringList();
    // Falls back on the model only for a null `rootAxes`; an empty list from the caller is taken
    // as it is.
    if (!rootAxes && model && model->Compartments.Count() > 0) {
        if (const THxCompartment* root = model->Compartments.Find(QString(), QString(), QString())) {
            m_rootAxes = root->Axes;
            m_hasRootAxes = true;
        }
    }
    // The working copy is loaded before the menus are built, so that the panel already has its
    // type.
    Panel->LoadMessage(&m_working);
    editName->setText(m_working.Name);
    RebuildMenus();
}

int TfrmHxMessage::Execute(const THxMessage* message, const THxModel* model, const QStringList* names,
                           bool readOnly, unsigned typeMask, const QStringList* rootAxes,
                           const QStringList* kernelColumns)
{
    Prepare(message, model, names, readOnly, typeMask, rootAxes, kernelColumns);
    return exec();
}

void TfrmHxMessage::cbTypeChange()
{
    const THxMessageType type = SelectedType();
    Panel->SetMessageType(type);
    RebuildMenus();
    // An edited message keeps its own recipients; a new one takes the defaults of the type just
    // chosen.
    if (!m_message)
        Panel->SetDefaultRecipients(type);
}

void TfrmHxMessage::btnOKClick()
{
    // Nothing is checked or saved in read-only mode. The result is still Accepted, and Working()
    // is the copy made by Prepare.
    if (m_readOnly) {
        accept();
        return;
    }
    const QString name = editName->text();
    QString reason;
    if (!THxNamedObject::CheckName(name, reason)) {
        ErrorBox(reason);
        return;
    }
    // A given name list replaces the check against the model below. The message's own former name
    // is passed along so that it can be kept.
    if (m_names && !THxNamedObject::IsNameUnique(name, *m_names, m_message ? m_message->Name : QString())) {
        ErrorBoxLangFmt(kNameInList, name);
        return;
    }
    m_working.Type = SelectedType();
    m_working.Name = name;
    if (m_model && !m_names) {
        for (int i = 0; i < m_model->Messages.Count(); ++i) {
            const THxMessage* other = m_model->Messages.GetItem(i);
            // Compares addresses to leave out the edited message itself, so `message` must be the
            // model's own object; a copy would collide with its original. Unlike the check against
            // `m_names`, this one tells "Offer" from "offer".
            if (other != m_message && other->Name == name) {
                ErrorBoxLangFmt(kNameInModel, name);
                return;
            }
        }
    }
    Panel->SaveMessage(&m_working);
    // Mode 3 sends to the address typed in editTo, so that may not be empty. The working copy has
    // already been written at this point, which does no harm: it is written again on the next OK
    // and read only after Accepted.
    if (Panel->ToMode() == 3 && Panel->editTo->text().isEmpty()) {
        ErrorBoxLang(kCustomAddress);
        return;
    }
    accept();
}

// --- TfrmHxDefaultMessages ---------------------------------------------------

TfrmHxDefaultMessages::TfrmHxDefaultMessages(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmHxDefaultMessages"));
    pnl = new QWidget(this);
    lblType = PlainLabel(pnl, QStringLiteral("Type"));
    cbType = new QComboBox(pnl);
    cbType->setObjectName(QStringLiteral("cbType"));
    PlaceHeadRow(lblType, cbType, ScaleToScreenPPI(7), 231);
    Panel = new TMessagePanel(pnl);
    MakeButtons(this, btnOK, btnCancel);
    LayOutAround(this, pnl, Panel, ScaleToScreenPPI(32), btnOK, btnCancel);
    setWindowTitle(LangText(kDefaultsCaption));
    // Reacts to changes made in code too, unlike the message dialog's type list, hence the signal
    // blockers in Prepare.
    GuardedConnect(cbType, &QComboBox::currentIndexChanged, this, [this](int) { cbTypeChange(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, &TfrmHxDefaultMessages::btnOKClick);
}

// Defined here, where THxSession is a complete type, as the unique_ptr member needs to destroy it;
// the header only declares the class.
TfrmHxDefaultMessages::~TfrmHxDefaultMessages() = default;

THxMessage* TfrmHxDefaultMessages::SelectedMessage() const
{
    return cbType->currentIndex() < 0 ? nullptr : static_cast<THxMessage*>(cbType->currentData().value<void*>());
}

bool TfrmHxDefaultMessages::Prepare(THxSession* session)
{
    // The combo entries and m_shown point into m_messages, so both are cleared before the list is
    // freed. The blocker keeps cbTypeChange from running halfway through.
    m_shown = nullptr;
    {
        const QSignalBlocker block(cbType);
        cbType->clear();
    }
    m_messages.reset();
    m_session.reset();
    if (!session)
        return false;
    // The clone is kept, since btnOKClick sends the edited messages through the same session.
    m_session = session->Clone();
    THxCommandListDefaultMessage list;
    list.Execute(m_session.get(), false);
    if (!list.Succeeded()) {
        list.ShowError(this);
        return false;
    }
    m_messages = list.GetMessages();
    if (!m_messages) {
        ErrorBox(QStringLiteral("Error: FMessages = nil"));
        return false;
    }
    // Any other count is refused before the combo is filled, so after a failed Prepare there is no
    // selected message and OK does nothing.
    if (m_messages->Count() != kDefaultMessageCount) {
        ErrorBox(QStringLiteral("Error: invalid default messages count: ") + QString::number(m_messages->Count()));
        return false;
    }
    {
        const QSignalBlocker block(cbType);
        for (int i = 0; i < m_messages->Count(); ++i) {
            THxMessage* message = m_messages->GetItem(i);
            cbType->addItem(message->GetTypeText(), QVariant::fromValue(static_cast<void*>(message)));
        }
        cbType->setCurrentIndex(0);
    }
    // Called by hand because the signal was blocked. m_shown is still null, so this first call
    // saves nothing and only loads.
    cbTypeChange();
    return true;
}

int TfrmHxDefaultMessages::Execute(THxSession* session)
{
    if (!Prepare(session))
        return QDialog::Rejected;
    return exec();
}

void TfrmHxDefaultMessages::cbTypeChange()
{
    // The old message is saved before the new one is loaded, while the panel still holds its
    // fields, type and original body. Switching from A to B writes the fields into A, loads B and
    // remembers B for the next switch.
    Panel->SaveMessage(m_shown);
    THxMessage* message = SelectedMessage();
    Panel->LoadMessage(message);
    // Without root axes or kernel columns the text menu offers just the system variables and the
    // address menu stays empty.
    if (message)
        Panel->BuildMenus(message->Type, false, nullptr, nullptr);
    m_shown = message;
}

void TfrmHxDefaultMessages::btnOKClick()
{
    THxMessage* message = SelectedMessage();
    if (!message || !m_messages)
        return;
    // Only the message on show still has unsaved edits; cbTypeChange stored the others when the
    // user left them.
    Panel->SaveMessage(message);
    THxCommandEditDefaultMessages edit;
    // The command borrows the list, which stays with the form, so after a failure the user can
    // press OK again with every edit in place.
    edit.Messages = m_messages.get();
    edit.Execute(m_session.get(), false);
    if (!edit.Succeeded()) {
        edit.ShowError(this);
        return;
    }
    accept();
}
