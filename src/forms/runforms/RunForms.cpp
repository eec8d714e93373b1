/*
 * Lets the user settle the message and attachments of a closing or follow-up action before it
 * runs. Both forms take the same path: Prepare fills the widgets from the action, the click
 * handlers keep dependent boxes in step, and the OK handler checks the input, writes it back
 * through the pointer Prepare kept, then accepts. Execute is Prepare followed by the modal loop,
 * so Prepare has to come before an OK click. The combo holds plain pointers to the action's
 * messages, so the action must outlive its use by the form.
 */
#include "forms/runforms/RunForms.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/support/FormWidgets.h"
#include "forms/validation/SelectValidationValues.h"
#include "hxclient/actions/HxActionCloseCamp.h"
#include "hxclient/actions/HxActionRelance.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>

namespace {

// Each pair holds the French text first and the English second, and a new text must keep that
// order. Labels go through LangText once, in the constructors, while ErrorBoxLang takes the pair
// itself.
const TLanguageStrings kClosingCaption{u"Paramètres de la fermeture", u"Closing parameters"};
const TLanguageStrings kReminderCaption{u"Paramètres de la relance", u"Follow-up parameters"};
const TLanguageStrings kDoSendMessage{u"Envoyer le message de fermeture", u"Send the closing message"};
const TLanguageStrings kAttachQst{u"Joindre la dernière réponse (ou le questionnaire envoyé)",
                                  u"Attach the last answer (or the last questionnaire sent)"};
const TLanguageStrings kAttachPDF{u"Joindre la dernière réponse en PDF", u"Attach the last answer as a PDF file"};
const TLanguageStrings kAttachHisto{u"Joindre l'historique des réponses", u"Attach answers log"};
const TLanguageStrings kMessage{u"Message", u"Message"};
const TLanguageStrings kAuto{u"Relancer les entités : ", u"Send entities follow-up: "};
const TLanguageStrings kManual{u"Sélectionner manuellement les entités à relancer",
                               u"Manually select the entities to send a follow-up"};
const TLanguageStrings kNoAnswers{u"Sans réponse", u"Without answer"};
const TLanguageStrings kPending{u"En attente de validation", u"Waiting for validation"};
const TLanguageStrings kInvalidated{u"Invalidées", u"Invalidated"};
const TLanguageStrings kNoMessage{u"Il faut sélectionner un message.", u"You must select a message."};
const TLanguageStrings kNoEntities{u"Il faut sélectionner des entités à relancer.",
                                   u"You must select entities to send a follow-up."};

// Positions and sizes in this code are written in unscaled units and pass through here exactly
// once; a value read back from a widget is already scaled.
int S(int v)
{
    return ScaleToScreenPPI(v);
}

// Takes left and top unscaled, so callers must not wrap them in S. The box belongs to the parent
// through Qt's ownership and is never deleted by hand.
QCheckBox* CheckBox(QWidget* parent, const TLanguageStrings& text, int left, int top, const char* name)
{
    auto* box = new QCheckBox(LangText(text), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(S(left), S(top), S(380), S(21));
    return box;
}

} // namespace

// Builds only what both forms have in common. The OK button is left unconnected and the message
// row unplaced, because each derived constructor does both in its own way.
TfrmHxRunFormBase::TfrmHxRunFormBase(QWidget* owner, TCampaignDialogsPtr dialogs)
    : QDialog(owner), m_dialogs(DialogsOrNone(std::move(dialogs)))
{
    pnl = new QWidget(this);
    lblMessage = PlainLabel(pnl, LangText(kMessage));
    cbMessages = new QComboBox(pnl);
    cbMessages->setObjectName(QStringLiteral("cbMessages"));
    sbtnViewMessage = new QToolButton(pnl);
    sbtnViewMessage->setText(QStringLiteral("..."));
    btnOK = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOK->setDefault(true);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(sbtnViewMessage, &QToolButton::clicked, this, [this] { sbtnViewMessageClick(); });
    btnOK->resize(S(75), S(25));
    btnCancel->resize(S(75), S(25));
}

// The action is remembered as well as listed, since the message view later needs its axes and
// columns.
void TfrmHxRunFormBase::FillMessages(THxAction& action)
{
    m_baseAction = &action;
    std::vector<THxMessage*> messages;
    for (int i = 0; i < action.Messages.Count(); ++i)
        messages.push_back(action.Messages.GetItem(i));
    // The sort works on a copy of the pointers, so the action's own order stays as it was. Case is
    // ignored and equal names keep their order in the action: "beta", "Alpha", "alpha" is listed
    // as "Alpha", "alpha", "beta".
    std::stable_sort(messages.begin(), messages.end(), [](const THxMessage* a, const THxMessage* b) {
        return QString::compare(a->Name, b->Name, Qt::CaseInsensitive) < 0;
    });
    cbMessages->clear();
    for (THxMessage* message : messages)
        cbMessages->addItem(message->Name, QVariant::fromValue(static_cast<void*>(message)));
    // With no messages the index is -1, SelectedMessage then returns null and OK is refused.
    cbMessages->setCurrentIndex(messages.empty() ? -1 : 0);
}

THxMessage* TfrmHxRunFormBase::SelectedMessage() const
{
    if (cbMessages->currentIndex() < 0)
        return nullptr;
    // The pointer was stored as void* made from a THxMessage*, so it must be cast back to exactly
    // that type.
    return static_cast<THxMessage*>(cbMessages->currentData().value<void*>());
}

void TfrmHxRunFormBase::sbtnViewMessageClick()
{
    THxMessage* message = SelectedMessage();
    if (!message || !m_baseAction)
        return;
    TMessageEditRequest request;
    request.Message = message;
    request.Axes = &m_baseAction->RootAxes;
    // The request only points to this list, which therefore has to live until the editor returns.
    // For an action of neither type below it stays empty.
    QStringList kernelCols;
    if (auto* relance = dynamic_cast<THxActionRelance*>(m_baseAction))
        kernelCols = relance->KernelCols;
    else if (auto* close = dynamic_cast<THxActionCloseCamp*>(m_baseAction))
        kernelCols = close->KernelCols;
    request.KernelCols = &kernelCols;
    // The editor works on a copy, so cancelling it leaves the action's message untouched.
    THxMessage edited;
    edited.Assign(*message);
    if (m_dialogs->MessageEditor.Require().Execute(this, request, edited) == QDialog::Accepted) {
        // Assigning into the existing object keeps the pointer stored in the combo good. The item
        // keeps its place even if the new name would sort elsewhere.
        message->Assign(edited);
        // The name may have changed: the item shows the adjusted message.
        cbMessages->setItemText(cbMessages->currentIndex(), message->Name);
    }
}

// ---- closing

TfrmHxActionCloseCampExec::TfrmHxActionCloseCampExec(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxRunFormBase(owner, std::move(dialogs))
{
    setWindowTitle(LangText(kClosingCaption));
    cbDoSendMessage = CheckBox(pnl, kDoSendMessage, 8, 8, "cbDoSendMessage");
    cbAttachQst = CheckBox(pnl, kAttachQst, 24, 32, "cbAttachQst");
    cbAttachPDF = CheckBox(pnl, kAttachPDF, 24, 56, "cbAttachPDF");
    cbAttachHisto = CheckBox(pnl, kAttachHisto, 24, 80, "cbAttachHisto");
    lblMessage->setGeometry(S(8), S(112), S(60), S(21));
    cbMessages->setGeometry(S(70), S(110), S(300), S(23));
    sbtnViewMessage->setGeometry(S(374), S(110), S(23), S(23));
    pnl->resize(S(410), S(142));
    // Qt emits clicked for the user's clicks but not for setChecked, which is why Prepare calls
    // the handler itself.
    GuardedConnect(cbDoSendMessage, &QCheckBox::clicked, this, [this] { cbDoSendMessageClick(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

void TfrmHxActionCloseCampExec::Prepare(THxActionCloseCamp* action)
{
    m_action = action;
    const THxActionCloseCampConfig& config = action->CloseConfig();
    cbDoSendMessage->setChecked(config.DoSendMessage);
    cbAttachQst->setChecked(config.AttachQst);
    cbAttachPDF->setChecked(config.AttachPDF);
    cbAttachHisto->setChecked(config.AttachHisto);
    FillMessages(*action);
    // Has to follow the loading of the boxes: a configuration with DoSendMessage off and AttachQst
    // on is shown with AttachQst cleared and disabled, and OK then stores it as off.
    cbDoSendMessageClick();
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
}

int TfrmHxActionCloseCampExec::Execute(THxActionCloseCamp* action)
{
    Prepare(action);
    return exec();
}

// Turning the message off clears the attachments as well as disabling them. Turning it on again
// only enables them; the earlier ticks do not come back.
void TfrmHxActionCloseCampExec::cbDoSendMessageClick()
{
    const bool send = cbDoSendMessage->isChecked();
    for (QCheckBox* box : {cbAttachQst, cbAttachPDF, cbAttachHisto}) {
        box->setEnabled(send);
        if (!send)
            box->setChecked(false);
    }
}

void TfrmHxActionCloseCampExec::btnOKClick()
{
    // Checked before the first write, so a refusal leaves the action unchanged and the form open.
    THxMessage* message = SelectedMessage();
    if (!message) {
        ErrorBoxLang(kNoMessage);
        return;
    }
    // Bound as a reference, so that the assignments reach the action's configuration and not a
    // copy.
    THxActionCloseCampConfig& config = m_action->CloseConfig();
    config.DoSendMessage = cbDoSendMessage->isChecked();
    config.AttachQst = cbAttachQst->isChecked();
    config.AttachPDF = cbAttachPDF->isChecked();
    config.AttachHisto = cbAttachHisto->isChecked();
    m_action->Message = message;
    accept();
}

// ---- follow-up

TfrmHxActionRelanceExec::TfrmHxActionRelanceExec(QWidget* owner, TCampaignDialogsPtr dialogs)
    : TfrmHxRunFormBase(owner, std::move(dialogs))
{
    setWindowTitle(LangText(kReminderCaption));
    cbAttachQst = CheckBox(pnl, kAttachQst, 8, 8, "cbAttachQst");
    cbAttachHisto = CheckBox(pnl, kAttachHisto, 8, 32, "cbAttachHisto");
    cbAttachPDF = CheckBox(pnl, kAttachPDF, 8, 56, "cbAttachPDF");
    lblMessage->setGeometry(S(8), S(88), S(60), S(21));
    cbMessages->setGeometry(S(70), S(86), S(300), S(23));
    sbtnViewMessage->setGeometry(S(374), S(86), S(23), S(23));
    bvl = new QFrame(pnl);
    bvl->setFrameShape(QFrame::HLine);
    bvl->setFrameShadow(QFrame::Sunken);
    bvl->setGeometry(S(8), S(120), S(390), S(4));
    rbtnAuto = new QRadioButton(LangText(kAuto), pnl);
    rbtnAuto->setGeometry(S(8), S(132), S(380), S(21));
    cbNoAnswers = CheckBox(pnl, kNoAnswers, 28, 156, "cbNoAnswers");
    cbPending = CheckBox(pnl, kPending, 28, 180, "cbPending");
    cbInvalidated = CheckBox(pnl, kInvalidated, 28, 204, "cbInvalidated");
    rbtnManual = new QRadioButton(LangText(kManual), pnl);
    rbtnManual->setGeometry(S(8), S(232), S(390), S(21));
    pnl->resize(S(410), S(260));
    LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    // Switching from one button to the other toggles both, so the handler runs twice. It reads the
    // current state of rbtnAuto and not the signal's argument, which makes the repetition
    // harmless.
    for (QRadioButton* button : {rbtnAuto, rbtnManual})
        GuardedConnect(button, &QRadioButton::toggled, this, [this] { rbtnAutoClick(); });
    GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    rbtnAuto->setChecked(true);
    rbtnAutoClick();
}

// Only the attachments are loaded from the action. The three entity boxes start unticked, so an
// automatic follow-up needs at least one tick before OK passes.
void TfrmHxActionRelanceExec::Prepare(THxActionRelance* action, bool fromAnswers)
{
    m_action = action;
    FillMessages(*action);
    const THxActionRelanceConfig& config = action->RelanceConfig();
    cbAttachQst->setChecked(config.AttachQst);
    cbAttachPDF->setChecked(config.AttachPDF);
    cbAttachHisto->setChecked(config.AttachHisto);
    m_fromAnswers = fromAnswers;
    // Selecting manual also unticks rbtnAuto, as radio buttons of one parent exclude each other,
    // and that disables the entity boxes. The panel then shrinks from 260 to 120 unscaled units,
    // the height of the bevel. When false, the constructor's state is kept.
    if (fromAnswers) {
        rbtnManual->setChecked(true);
        rbtnAuto->setEnabled(false);
        rbtnManual->setEnabled(false);
        // The entity selection below the bevel is the answers window's already.
        pnl->resize(pnl->width(), bvl->y());
        // The constructor placed the buttons for the full panel, so they are laid out again for
        // the shorter one.
        LayoutDialogButtons(this, pnl, btnOK, 1, btnCancel);
    }
}

int TfrmHxActionRelanceExec::Execute(THxActionRelance* action, bool fromAnswers)
{
    Prepare(action, fromAnswers);
    return exec();
}

// The ticks are kept while the boxes are disabled, so they reappear when the user goes back to
// automatic. The OK handler must therefore not read them alone.
void TfrmHxActionRelanceExec::rbtnAutoClick()
{
    const bool automatic = rbtnAuto->isChecked();
    for (QCheckBox* box : {cbNoAnswers, cbPending, cbInvalidated})
        box->setEnabled(automatic);
}

void TfrmHxActionRelanceExec::btnOKClick()
{
    THxMessage* message = SelectedMessage();
    if (!message) {
        // Said here as the closing form says it, rather than nothing at all.
        ErrorBoxLang(kNoMessage);
        return;
    }
    // False whenever the answers window made the choice, whatever the radio buttons say.
    const bool automatic = !m_fromAnswers && rbtnAuto->isChecked();
    if (automatic && !cbNoAnswers->isChecked() && !cbPending->isChecked() && !cbInvalidated->isChecked()) {
        ErrorBoxLang(kNoEntities);
        return;
    }
    m_action->Message = message;
    // Each flag is combined with automatic so that a tick left in a disabled box does not count:
    // manual with cbPending ticked stores AutoSelectPending as false. Automatic with only
    // cbPending ticked stores AutoSelect and AutoSelectPending as true, the other two as false.
    m_action->AutoSelect = automatic;
    m_action->AutoSelectNoAnswers = automatic && cbNoAnswers->isChecked();
    m_action->AutoSelectPending = automatic && cbPending->isChecked();
    m_action->AutoSelectInvalidated = automatic && cbInvalidated->isChecked();
    THxActionRelanceConfig& config = m_action->RelanceConfig();
    config.AttachQst = cbAttachQst->isChecked();
    config.AttachPDF = cbAttachPDF->isChecked();
    config.AttachHisto = cbAttachHisto->isChecked();
    // Both cases need no further input: either the flags describe the entities or they were chosen
    // beforehand.
    if (automatic || m_fromAnswers) {
        accept();
        return;
    }
    // Manual choice asks for the entities now. If that dialog is cancelled this form stays open,
    // with the message, flags and attachments already written to the action; the next successful
    // OK overwrites them.
    TfrmHxSelectValidationValues selection(this);
    if (selection.Execute(m_action->Selection.get()) == QDialog::Accepted) {
        // Handles the events still waiting, such as repaints after the selection dialog closes,
        // before this form ends its own modal loop.
        QApplication::processEvents();
        accept();
    }
}
