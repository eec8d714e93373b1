/*
 * Edits a model, its document and its messages in a modal dialog that works on its own THxModel.
 * Prepare fills that object from the given model, or from the server's default messages for a new
 * one, and LoadControls copies it to the widgets. btnOkClick checks the input and copies it back
 * before accepting; sending the result is left to the caller. The base form holds this flow, while
 * the questionnaire and spreadsheet editors add their controls, file filter and extensions through
 * virtual methods. For a user without privilege the same dialog becomes a viewer.
 */
#include "forms/models/ModelForm.h"

#include "common/base/HxException.h"
#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/AtomicFile.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/models/ClientFiles.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/commands/HxCommandBases.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/objects/HxModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// These two stand outside the unnamed namespace because the dialog that chooses the model type
// uses them for its radio buttons.
const TLanguageStrings kNewCampaignModelText{u"Nouveau modèle de campagne", u"New campaign model"};
const TLanguageStrings kNewRestitutionModelText{u"Nouveau modèle de restitution", u"New restitution model"};

namespace {

const TLanguageStrings kOk{u"OK", u"OK"};
const TLanguageStrings kCancel{u"Annuler", u"Cancel"};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kName{u"Nom", u"Name"};
const TLanguageStrings kFile{u"Fichier", u"File"};
const TLanguageStrings kProject{u"Projet", u"Project"};
const TLanguageStrings kMessages{u"Messages:", u"Messages:"};
const TLanguageStrings kAdd{u"Ajouter", u"Add"};
const TLanguageStrings kEdit{u"Editer", u"Edit"};
const TLanguageStrings kView{u"Voir", u"View"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};
const TLanguageStrings kReadOnlyCaption{u"Voir un modèle (Lecture seule)", u"View model (Readonly)"};
const TLanguageStrings kEditCaption{u"Edition d'un modèle", u"Edit model"};
const TLanguageStrings kNameTaken{u"Il y a déjà un modèle nommé \"%s\".", u"There is already a model named \"%s\"."};
const TLanguageStrings kBadExtension{u"Extension de fichier \"%s\" non valide.", u"Invalid file extension \"%s\"."};
const TLanguageStrings kMustChooseFile{u"Vous devez choisir un fichier.", u"You must select a file."};
const TLanguageStrings kSaveAs{u"Enregistrer sous", u"Save as"};
// Qt's filter form: the description, then the patterns between parentheses.
const TLanguageStrings kQstFilter{u"Questionnaires Hexwell (*.qstx)", u"Hexwell Questionnaire (*.qstx)"};
const TLanguageStrings kXlsFilter{u"Document Excel (*.xls *.xlsx *.xlsm)", u"Excel document (*.xls *.xlsx *.xlsm)"};
const TLanguageStrings kPollerAction{u"A la réception d'une réponse :", u"Upon receipt of an answer:"};
const TLanguageStrings kPollSendFirst{u"Envoyer le message de première réponse", u"Send first answer's message"};
const TLanguageStrings kPollSendNext{u"Envoyer le message de réponse suivante", u"Send next answer's message"};
const TLanguageStrings kPollSendRefusCampClosed{u"Envoyer le message de refus de réponse, campagne fermée",
                                                u"Send answer refusal's message for closed campaign"};
const TLanguageStrings kPollSendRefusQstClosed{u"Envoyer le message de refus de réponse, questionnaire fermé",
                                               u"Send answer refusal's message for closed questionnaire"};
const TLanguageStrings kUseAddrValidation{u"Les répondants doivent valider leur adresse email",
                                          u"Respondent must validate their email address"};

// The button takes its text and enabled state from the action and triggers it when clicked, so
// updating the action is enough.
QToolButton* ActionButton(QWidget* parent, QAction* action)
{
    auto* button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

// Bit n of the result says whether message type n belongs to the model type. 0xBF has bits 0 to 5
// and 7, and 0x40 has bit 6 alone, so the two model types share no message type. Any other model
// type throws instead of giving an empty mask.
unsigned ModelMessageTypeMask(int type)
{
    if (type == 0)
        return 0xBF;
    if (type == 1)
        return 0x40;
    throw Exception(Format(QStringLiteral("Invalid model type %d"), type));
}

// ---- the base form

TfrmHxModel::TfrmHxModel(QWidget* owner, const TCampaignDialogs& dialogs, int clientWidth, int clientHeight,
                         int minWidth, int minHeight)
    : QDialog(owner)
{
    const auto s = [](int v) { return ScaleToScreenPPI(v); };
    pnl = new QWidget(this);
    lblName = PlainLabel(pnl);
    edtName = new QLineEdit(pnl);
    edtName->setMaxLength(256);
    lblFile = PlainLabel(pnl);
    // Shows the BlobName of the working model. btnOkClick does not read this text back; the
    // document changes only through ChooseDocument.
    ceditFile = new QLineEdit(pnl);
    MakeButtonFilledField(ceditFile);
    btnFile = new QToolButton(pnl);
    btnFile->setText(QStringLiteral("..."));
    lblProject = PlainLabel(pnl);
    cbProject = new QComboBox(pnl);
    cbProject->setEditable(true);
    // A typed project name is not added to the list; btnOkClick takes it from the current text.
    cbProject->setInsertPolicy(QComboBox::NoInsert);
    lblMessages = PlainLabel(pnl);
    acAddMessage = new QAction(this);
    acEditMessage = new QAction(this);
    acDeleteMessage = new QAction(this);
    pnlList = new QWidget(pnl);
    auto* listLayout = new QVBoxLayout(pnlList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    // The list comes from a factory handed in by the caller, so this form knows it only through
    // its interface.
    m_messages = dialogs.MessageList.Require().Create(pnlList);
    listLayout->addWidget(m_messages->Widget());

    auto* grid = new QGridLayout(pnl);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(edtName, 0, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->setSpacing(2);
    fileRow->addWidget(ceditFile, 1);
    fileRow->addWidget(btnFile);
    grid->addWidget(lblFile, 1, 0);
    grid->addLayout(fileRow, 1, 1);
    grid->addWidget(lblProject, 2, 0);
    grid->addWidget(cbProject, 2, 1);
    // An empty row across both columns, which the questionnaire editor fills with its check boxes
    // in its own constructor.
    m_kindArea = new QVBoxLayout;
    grid->addLayout(m_kindArea, 3, 0, 1, 2);
    auto* messageBar = new QHBoxLayout;
    messageBar->addWidget(lblMessages);
    messageBar->addStretch(1);
    for (QAction* action : {acAddMessage, acEditMessage, acDeleteMessage})
        messageBar->addWidget(ActionButton(pnl, action));
    grid->addLayout(messageBar, 4, 0, 1, 2);
    grid->addWidget(pnlList, 5, 0, 1, 2);
    // Only the message list grows with the window; the rows above keep their height.
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);

    btnOk = new QPushButton(this);
    btnCancel = new QPushButton(this);
    btnOk->setDefault(true);
    btnOk->resize(s(75), s(25));
    btnCancel->resize(s(75), s(25));
    const int margin = ScaledPixels4();
    // Leaves room for the margins and the button row within the requested client size. With no
    // scaling and a margin m, 700 by 579 gives a panel of 700 - 2m by 579 - 3m - 25. The OK button
    // must already have its size, since its height is used here.
    pnl->resize(s(clientWidth) - 2 * margin, s(clientHeight) - 3 * margin - btnOk->height());
    LayoutDialogButtons(this, pnl, btnOk, 1, btnCancel);
    setMinimumSize(s(minWidth), s(minHeight));
    setSizeGripEnabled(true);

    // The connection is kept so that SetupReadOnlyButtons can replace this handler.
    m_okConnection = GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    GuardedConnect(btnFile, &QToolButton::clicked, this, [this] { ChooseDocument(); });
    // Each message command updates the actions itself, so they are right at once and need not wait
    // for the next tick of the timer.
    GuardedConnect(acAddMessage, &QAction::triggered, this, [this] {
        m_messages->AddMessage();
        UpdateMessageActions();
    });
    GuardedConnect(acEditMessage, &QAction::triggered, this, [this] {
        m_messages->EditMessage();
        UpdateMessageActions();
    });
    GuardedConnect(acDeleteMessage, &QAction::triggered, this, [this] {
        m_messages->DeleteMessage();
        UpdateMessageActions();
    });
    // The actions follow the selection the way an action list's idle update does.
    m_actionUpdate = new QTimer(this);
    m_actionUpdate->setInterval(100);
    GuardedConnect(m_actionUpdate, &QTimer::timeout, this, [this] { UpdateMessageActions(); });
    // The timer is a child of the form and is destroyed with it, so nothing stops it explicitly.
    m_actionUpdate->start();

    if (const auto languages = Languages())
        languages->RegisterComponent(this);
}

TfrmHxModel::~TfrmHxModel()
{
    // Pairs with the registration in the base constructor, so the derived editors need no
    // destructor code of their own for it.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TfrmHxModel::AddFileButton(QToolButton* button)
{
    // Finds the file row by its place in the grid, row 1 and column 1. The casts are unchecked: if
    // the constructor moves that row or changes its layout class, this line must change with it.
    auto* fileRow = static_cast<QHBoxLayout*>(static_cast<QGridLayout*>(pnl->layout())->itemAtPosition(1, 1)->layout());
    fileRow->addWidget(button);
}

void TfrmHxModel::RefreshLanguage()
{
    lblName->setText(LangText(kName));
    lblFile->setText(LangText(kFile));
    lblProject->setText(LangText(kProject));
    lblMessages->setText(LangText(kMessages));
    SetActionCaptionAndHint(acAddMessage, LangText(kAdd));
    // Both this text and that of the OK button depend on the form's state, so a language change in
    // a read-only dialog keeps "Voir" and "Fermer" in the new language.
    SetActionCaptionAndHint(acEditMessage, LangText(m_readOnly ? kView : kEdit));
    SetActionCaptionAndHint(acDeleteMessage, LangText(kDelete));
    btnOk->setText(LangText(m_okCloses ? kClose : kOk));
    btnCancel->setText(LangText(kCancel));
    // The derived constructors call this method before Prepare has chosen a title, hence the test.
    if (m_caption)
        setWindowTitle(LangText(*m_caption));
}

// Keeps the pointer, not the text, so that RefreshLanguage can translate the title again. The
// strings must outlive the form.
void TfrmHxModel::SetCaption(const TLanguageStrings* caption)
{
    m_caption = caption;
    if (caption)
        setWindowTitle(LangText(*caption));
}

// Returns false only without a session. If the default messages can't be loaded, the error is
// shown and the dialog still opens, with no messages in the new model. The session, model,
// projects and names are kept as pointers and must stay alive while the dialog is used.
bool TfrmHxModel::Prepare(THxSession* session, const THxModel* model, const QStringList* projects,
                          const QStringList* names)
{
    if (!session)
        return false;
    m_session = session;
    m_editedModel = model;
    m_model = std::make_unique<THxModel>(0);
    m_model->Type = GetModelType();
    const unsigned mask = ModelMessageTypeMask(GetModelType());
    if (model) {
        m_model->Assign(*model);
    } else {
        THxCommandListDefaultMessage command;
        command.Execute(session, false);
        if (!command.Succeeded()) {
            command.ShowError(this);
        } else if (std::unique_ptr<THxMessageList> defaults = command.GetMessages(); !defaults) {
            ErrorBox(QStringLiteral("Error: Messages = nil"));
        } else {
            // Extracting an item shifts those after it. Going from the last to the first keeps the
            // indexes still to be visited valid.
            for (int i = defaults->Count() - 1; i >= 0; --i) {
                const THxMessage* message = defaults->GetItem(i);
                // The range is tested before the shift, because shifting by a negative or too
                // large count is undefined. With the mask 0x40, type 6 gives 1 and is kept, while
                // type 2 gives 0x10, whose lowest bit is 0, and is skipped.
                if (message->Type < 0 || message->Type >= kMessageTypeCount || ((mask >> message->Type) & 1u) == 0)
                    continue;
                std::unique_ptr<THxMessage> kept = defaults->Extract(i);
                kept->Name = kept->GetTypeText();
                // A copy for the new model: the default message itself stays the server's.
                kept->Id = 0;
                m_model->Messages.Add(std::move(kept));
            }
        }
    }
    m_dataChanged = false;
    // A session without a user counts as read-only too.
    m_readOnly = !session->User || session->User->Privilege == 0;
    m_messages->SetReadOnly(m_readOnly);
    // A new model that can be edited gets no title here; LoadControls gives it one.
    if (m_readOnly)
        SetCaption(&kReadOnlyCaption);
    else if (model)
        SetCaption(&kEditCaption);
    m_names = names;
    m_projects = projects;
    // Virtual, and it reads m_model, m_readOnly, m_names and m_projects or hands them on, so it
    // runs once these are set. RefreshLanguage follows because LoadControls may turn OK into a
    // closing button, which changes that button's text.
    LoadControls();
    RefreshLanguage();
    UpdateMessageActions();
    return true;
}

// Without a session the result is the same as when the user cancels, so the caller needs no
// separate case.
int TfrmHxModel::Execute(THxSession* session, const THxModel* model, const QStringList* projects,
                         const QStringList* names)
{
    if (!Prepare(session, model, projects, names))
        return QDialog::Rejected;
    return exec();
}

void TfrmHxModel::LoadControls()
{
    m_messages->Setup(m_session, m_model.get(), ModelMessageTypeMask(GetModelType()), 4);
    cbProject->clear();
    if (m_projects)
        cbProject->addItems(*m_projects);
    // Filling an empty combo box selects its first item. Setting the text afterwards puts the
    // model's own project back, so a model without one doesn't show the first project of the list.
    cbProject->setEditText(m_model->Project);
    if (IsNewModel()) {
        // A read-only form keeps the title that Prepare gave it.
        if (!m_readOnly)
            SetCaption(&NewModelCaption());
        ceditFile->clear();
    }
    cbProject->setEnabled(!m_readOnly);
    edtName->setReadOnly(m_readOnly);
    btnFile->setVisible(!m_readOnly);
    SetActionCaptionAndHint(acEditMessage, LangText(m_readOnly ? kView : kEdit));
    edtName->setText(m_model->Name);
    ceditFile->setText(m_model->BlobName);
    SetupReadOnlyButtons(btnOk, btnCancel);
}

// Turns the dialog into a viewer for a user with privilege 0: one closing button and no cancel
// button. The buttons are parameters, but only the form's own OK button is rewired; another one
// just gets the new text.
void TfrmHxModel::SetupReadOnlyButtons(QPushButton* okButton, QPushButton* cancelButton)
{
    if (!m_session || !m_session->User || m_session->User->Privilege != 0)
        return;
    if (okButton == btnOk) {
        // Tells RefreshLanguage to keep the closing text from now on.
        m_okCloses = true;
        // The old handler must go first, or a click would still save and accept. Closing now
        // rejects, so the caller sees no change to store. A second call replaces the connection
        // again and doesn't add one.
        disconnect(m_okConnection);
        m_okConnection = connect(okButton, &QPushButton::clicked, this, &QDialog::reject);
    }
    okButton->setText(LangText(kClose));
    cancelButton->hide();
}

void TfrmHxModel::UpdateMessageActions()
{
    const bool selected = m_messages && m_messages->SelectedMessage() != nullptr;
    acAddMessage->setEnabled(!m_readOnly);
    acDeleteMessage->setEnabled(selected && !m_readOnly);
    // Editing stays possible in a read-only form, where the action reads "Voir" and the list
    // itself has been set read-only.
    acEditMessage->setEnabled(selected);
}

bool TfrmHxModel::CheckModelName(const QString& name, QString& message) const
{
    if (!THxNamedObject::CheckName(name, message))
        return false;
    const QStringList none;
    // A missing list counts as empty. The model's name on opening is passed along, or an empty
    // string for a new model; it comes from m_editedModel, which btnOkClick leaves alone.
    if (!THxNamedObject::IsNameUnique(name, m_names ? *m_names : none, m_editedModel ? m_editedModel->Name : QString())) {
        message = LangTextFmt(kNameTaken, name);
        return false;
    }
    return true;
}

// The working model is changed only after the extension and the content have passed, so a refused
// file leaves the earlier document and name in place.
void TfrmHxModel::ChooseDocument()
{
    if (m_readOnly || !m_model)
        return;
    const QString fileName = ChooseFileToOpen(this, QString(), LangText(FileFilter()));
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    // Qt gives the suffix without its dot, and the allowed lists have one. "Plan.v2.XLSX" gives
    // ".XLSX", which passes because case is ignored. Without a suffix the string stays empty
    // instead of becoming a lone dot.
    const QString extension = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // Checked again after the dialog, as its filter narrows what is listed but need not stop a
    // typed name.
    if (!AllowedExtensions().contains(extension, Qt::CaseInsensitive)) {
        ErrorBox(LangTextFmt(kBadExtension, extension));
        return;
    }
    QByteArray bytes;
    QString reason;
    // The cap comes from the request limit, so that the document still fits once it is Base64
    // text.
    if (!ReadFileWithinCap(fileName, MaxFileBytesForRequest(THxCommandImportBase::DefaultMaxRequestBytes), bytes,
                           reason)) {
        ErrorBox(LangTextFmt(kCannotReadFileText, fileName, reason));
        return;
    }
    m_model->Data = std::move(bytes);
    m_model->FileReplaced = true;
    m_model->BlobName = info.fileName();
    ceditFile->setText(m_model->BlobName);
    // A name already typed is left alone. Only the last suffix is dropped: "plan.v2.xlsx" proposes
    // "plan.v2".
    if (edtName->text().isEmpty())
        edtName->setText(info.completeBaseName());
    // btnOkClick relies on this flag to tell whether a document was chosen since Prepare.
    m_dataChanged = true;
}

// Each failed check shows its message and returns without closing, so the user can correct the
// input and press OK again. The name is checked before anything is written to the working model.
void TfrmHxModel::btnOkClick()
{
    QString message;
    if (!CheckModelName(edtName->text(), message)) {
        ErrorBox(message);
        return;
    }
    m_model->Name = edtName->text();
    // The derived editor's turn to copy its own controls into the working model.
    SaveControls();
    m_model->Project = cbProject->currentText();
    // A new model has no document on the server to fall back on, so it can't be accepted without
    // one.
    if (IsNewModel() && !m_dataChanged) {
        ErrorBox(LangText(kMustChooseFile));
        return;
    }
    // Without a new document the edit sends none: the server keeps its own.
    if (!IsNewModel() && !m_dataChanged)
        m_model->FreeData();
    accept();
}

// ---- the questionnaire editor

TfrmHxModelQST::TfrmHxModelQST(QWidget* owner, const TCampaignDialogs& dialogs)
    : TfrmHxModel(owner, dialogs, 700, 579, 500, 400)
{
    // The parent of the file field is the panel, so the check boxes end up in the same widget as
    // the grid that holds them.
    QWidget* parent = FileEdit()->parentWidget();
    lblPollerAction = PlainLabel(parent);
    cbPollSendFirst = new QCheckBox(parent);
    cbPollSendNext = new QCheckBox(parent);
    cbPollSendRefusCampClosed = new QCheckBox(parent);
    cbPollSendRefusQstClosed = new QCheckBox(parent);
    cbUseAddrValidation = new QCheckBox(parent);
    KindArea()->addWidget(lblPollerAction);
    for (QCheckBox* box : {cbPollSendFirst, cbPollSendNext, cbPollSendRefusCampClosed, cbPollSendRefusQstClosed,
                           cbUseAddrValidation})
        KindArea()->addWidget(box);
    // Called here because the labels exist only now. From the base constructor the virtual call
    // would reach the base version alone and leave these texts empty.
    RefreshLanguage();
}

void TfrmHxModelQST::RefreshLanguage()
{
    TfrmHxModel::RefreshLanguage();
    lblPollerAction->setText(LangText(kPollerAction));
    cbPollSendFirst->setText(LangText(kPollSendFirst));
    cbPollSendNext->setText(LangText(kPollSendNext));
    cbPollSendRefusCampClosed->setText(LangText(kPollSendRefusCampClosed));
    cbPollSendRefusQstClosed->setText(LangText(kPollSendRefusQstClosed));
    cbUseAddrValidation->setText(LangText(kUseAddrValidation));
}

const TLanguageStrings& TfrmHxModelQST::FileFilter() const
{
    return kQstFilter;
}

QStringList TfrmHxModelQST::AllowedExtensions() const
{
    // Written with the dot, the form in which ChooseDocument compares them.
    return {QStringLiteral(".qstx")};
}

void TfrmHxModelQST::LoadControls()
{
    TfrmHxModel::LoadControls();
    const THxModel& model = *WorkingModel();
    const bool isNew = IsNewModel();
    // For a new model the four sending options start ticked whatever the fresh object holds, and
    // address validation starts unticked. For an existing model all five show the stored values.
    cbPollSendFirst->setChecked(isNew || model.PollSendFirst);
    cbPollSendNext->setChecked(isNew || model.PollSendNext);
    cbPollSendRefusCampClosed->setChecked(isNew || model.PollSendRefusCampClosed);
    cbPollSendRefusQstClosed->setChecked(isNew || model.PollSendRefusQstClosed);
    cbUseAddrValidation->setChecked(!isNew && model.UseAddrValidation);
    for (QCheckBox* box : {cbPollSendFirst, cbPollSendNext, cbPollSendRefusCampClosed, cbPollSendRefusQstClosed,
                           cbUseAddrValidation})
        box->setEnabled(!IsReadOnly());
}

void TfrmHxModelQST::SaveControls()
{
    // Writes all five flags, changed or not; LoadControls has set every box beforehand, so
    // untouched ones give back what was shown.
    THxModel& model = *WorkingModel();
    model.PollSendFirst = cbPollSendFirst->isChecked();
    model.PollSendNext = cbPollSendNext->isChecked();
    model.PollSendRefusCampClosed = cbPollSendRefusCampClosed->isChecked();
    model.PollSendRefusQstClosed = cbPollSendRefusQstClosed->isChecked();
    model.UseAddrValidation = cbUseAddrValidation->isChecked();
}

// ---- the spreadsheet editor

TfrmHxModelXLS::TfrmHxModelXLS(QWidget* owner, const TCampaignDialogs& dialogs)
    : TfrmHxModel(owner, dialogs, 691, 459, 400, 300)
{
    btnSaveAs = new QToolButton(FileEdit()->parentWidget());
    btnSaveAs->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Stays hidden until LoadControls knows whether there is a stored document to save and a user
    // who may do so.
    btnSaveAs->setVisible(false);
    AddFileButton(btnSaveAs);
    GuardedConnect(btnSaveAs, &QToolButton::clicked, this, [this] { SaveDocumentAs(); });
    RefreshLanguage();
}

void TfrmHxModelXLS::RefreshLanguage()
{
    TfrmHxModel::RefreshLanguage();
    btnSaveAs->setToolTip(LangText(kSaveAs));
}

const TLanguageStrings& TfrmHxModelXLS::FileFilter() const
{
    return kXlsFilter;
}

QStringList TfrmHxModelXLS::AllowedExtensions() const
{
    return {QStringLiteral(".xls"), QStringLiteral(".xlsx"), QStringLiteral(".xlsm")};
}

void TfrmHxModelXLS::LoadControls()
{
    TfrmHxModel::LoadControls();
    // A new model has nothing from the server to save, so the button is left out for it, as it is
    // for a read-only user.
    btnSaveAs->setVisible(!IsReadOnly() && !IsNewModel());
}

// Writes the document held by the working model. After ChooseDocument that is the newly chosen
// file, even though OK has not been pressed yet.
void TfrmHxModelXLS::SaveDocumentAs()
{
    const THxModel* model = WorkingModel();
    // The data may be absent, and it is dereferenced below, so it is tested here along with the
    // name.
    if (IsReadOnly() || !model || !model->Data || model->BlobName.isEmpty())
        return;
    const QString suffix = QFileInfo(model->BlobName).suffix();
    // The stored name may come from the server, so only its cleaned last component is proposed.
    // That may be empty, in which case the user has to type a name.
    const QString fileName = ChooseFileToSave(this, LangText(kSaveAs), SafeFileBaseName(model->BlobName),
                                              LangText(kXlsFilter), suffix);
    if (fileName.isEmpty())
        return;
    QString reason;
    // A failed write is only reported: the dialog stays open and the working model is unchanged,
    // so the user can try another place.
    if (!WriteDocumentAtomically(fileName, *model->Data, &reason))
        ErrorBox(LangTextFmt(kCannotWriteFileText, fileName, reason));
}
