/*
 * Edits a launch action: how its questionnaire is published over HTTP, how respondents are
 * authenticated and which action it synchronizes with. The constructor builds the publication and
 * authentication pages, then Prepare loads the action into m_launch and copies its configuration
 * into the controls. While the dialog is open, ApplyPublicationRules enables the controls that
 * depend on other boxes, and btnOKClick turns the state of the controls back into flags, a mode
 * and an action id. Until Prepare has set m_launch, btnOKClick stores nothing. Texts are set apart
 * from the building, and the publication page is laid out again after them because its rows are
 * sized from the captions and notes.
 */
#include "forms/campaigndialogs/actioneditors/HxActionLancement.h"

#include "common/base/HxFormat.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxes.h"
#include "common/system/ScreenCursor.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Each pair holds the French text first and the English one second; the controls get theirs in
// RefreshLanguage, not when they are built.
const TLanguageStrings kNewCaption{u"Nouvelle action de lancement", u"New Launch Action"};
const TLanguageStrings kTabAuthent{u"Authentification", u"Authentication"};
const TLanguageStrings kQstName{u"Nom du questionnaire", u"Questionnaire name"};
const TLanguageStrings kBlocking{u"Erreurs de personnalisation bloquantes", u"Blocking personnalization errors"};
const TLanguageStrings kHttpCheck{u"Vérification HTTP", u"HTTP Check"};
const TLanguageStrings kHttpCheckNote{
    u"Le produit du répondant vérifie l'état du questionnaire envoyé pour cette entité à l'ouverture du fichier.",
    u"The respondent's product checks the status of the questionnaire sent for this entity when it opens the file."};
const TLanguageStrings kHttpDelivery{u"Diffusion HTTP", u"HTTP Delivery"};
const TLanguageStrings kHttpDeliveryNote{
    u"Le mail envoyé ne contient pas le questionnaire en pièce jointe : il est atteint par la variable "
    u"[[PUBLISH_URL]] des messages.",
    u"The mail sent does not attach the questionnaire file, which is reached through the variable [[PUBLISH_URL]] "
    u"of the messages."};
const TLanguageStrings kHttpSubmission{u"Réponse Ombrel HTTP", u"HTTP Data Submission"};
const TLanguageStrings kHttpSubmissionNote{
    u"Le produit du répondant envoie sa réponse au serveur par HTTP, à travers le frontal web, et non par mail.",
    u"The respondent's product sends its answer to the server over HTTP through the web front-end, not by mail."};
const TLanguageStrings kSyncInert{u"Synchronisation descendante des motifs inertes",
                                  u"Descending synchronization of inert patterns"};
const TLanguageStrings kMailOnFailure{u"Envoyer par mail si la réponse HTTP échoue", u"Send by mail if HTTP fails."};
const TLanguageStrings kSyncOnOpen{u"Synchonisation au chargement du questionnaire",
                                   u"Synchronization on questionnaire opening"};
const TLanguageStrings kSyncBeforeSend{u"Synchonisation avant l'envoi de la réponse",
                                       u"Synchronisation before submission"};
const TLanguageStrings kSyncSelf{u"Utiliser cette action", u"Use this action"};
const TLanguageStrings kSyncOther{u"Utiliser l'action suivante: ", u"Use the following action: "};
// The index is the authentication mode itself: entry 2 labels m_authent[2], which btnOKClick
// stores as mode 2. Reordering the entries would put the wrong text beside a stored mode.
const TLanguageStrings kAuthent[4] = {
    {u"Pas d'authentification", u"No authentication"},
    {u"Active Directory : authentification du compte utilisateur qui ouvre le document",
     u"Active Directory: ask for the current user credentials"},
    {u"Active Directory : authentification du compte utilisateur qui ouvre le document et vérification que son "
     u"adresse mail est bien celle du correspondant",
     u"Active Directory: ask for the current user credentials and check that the current user's email matches the "
     u"correspondant's email"},
    {u"Active Directory : seul le compte utilisateur associé à l'adresse mail du correspondant pourra ouvrir le "
     u"document",
     u"Active Directory: ask the credentials for the user whos email matches the correspondant's email."},
};
// A mode the server sent that this program has no choice for; kept unless
// the user picks one of the four.
const TLanguageStrings kAuthentKept{u"Mode %d, reçu du serveur, inconnu de cette version (conservé)",
                                    u"Mode %d, sent by the server, unknown to this version (kept)"};

// Message types the launch's model may carry: all but the reporting mail.
constexpr unsigned kLaunchMessageTypes = 0xBF;
// Prepare passes it to ShowConfig and btnOKClick to StoreConfig; the two calls must agree on the
// extension.
const QString kQstExtension = QStringLiteral(".qstx");

// Positions and sizes below are written unscaled and pass through here, so a bare number in a
// setGeometry call would not follow the screen's scaling.
int S(int value)
{
    return ScaleToScreenPPI(value);
}

// Word wrap makes the label's height depend on its width, which LayOutPublicationTab relies on
// through heightForWidth. Plain text keeps Qt from reading a caption as rich text.
QLabel* NoteLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The controls are built before the language registration because RefreshLanguage writes to them
// without testing for null.
TfrmHxActionLancement::TfrmHxActionLancement(QWidget* owner, const TCampaignDialogs& dialogs)
    : THxCompartmentActionForm(owner, QSize(680, 560))
{
    CreateTabs(dialogs);
    RegisterLanguage();
}

THxActionClass TfrmHxActionLancement::GetActionClass() const
{
    return HxActionClassOf<THxActionLctCamp>();
}

void TfrmHxActionLancement::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewCaption);
}

// Builds the controls without texts or values: RefreshLanguage supplies the first, Prepare the
// second. Each control has its page as parent, so Qt deletes it with the page.
void TfrmHxActionLancement::CreateTabs(const TCampaignDialogs& dialogs)
{
    tsPublication = new QWidget;
    tsAuthentMode = new QWidget;
    CreateCompartmentTabs(dialogs, {tsPublication, tsAuthentMode});
    LayOutDiffusionRows();

    cbUsePubRefresh = BoldCheck(tsPublication);
    lblPubRefresh = NoteLabel(tsPublication);
    cbUsePubDiffusion = BoldCheck(tsPublication);
    lblPubDiffusion = NoteLabel(tsPublication);
    cbUsePubTransmit = BoldCheck(tsPublication);
    lblPubTransmit = NoteLabel(tsPublication);
    cbSwitchToMailIfHTTPFailed = new QCheckBox(tsPublication);
    cbUseSyncDesc = BoldCheck(tsPublication);
    lblSyncDesc = NoteLabel(tsPublication);
    cbSyncDescAfterLoad = new QCheckBox(tsPublication);
    cbSyncDescBeforeSend = new QCheckBox(tsPublication);
    cxrbtnSyncDescSelf = new QRadioButton(tsPublication);
    cxrbtnSyncDescOther = new QRadioButton(tsPublication);
    comboSyncAction = new QComboBox(tsPublication);
    // The captions are still empty here, so this only gives provisional positions; RefreshLanguage
    // lays the page out again once the texts are known.
    LayOutPublicationTab();
    // These four buttons decide what ApplyPublicationRules enables. The clicked signal is not
    // emitted by setChecked, so Prepare has to call the rules itself after filling the boxes.
    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(cbUseSyncDesc), static_cast<QAbstractButton*>(cbUsePubTransmit),
          static_cast<QAbstractButton*>(cxrbtnSyncDescOther), static_cast<QAbstractButton*>(cxrbtnSyncDescSelf)})
        GuardedConnect(button, &QAbstractButton::clicked, this, [this] { ApplyPublicationRules(); });

    // Rows are 48 apart: unscaled, the buttons start at 16, 64, 112 and 160. A label starts 2
    // lower and is 40 high, so the first ends at 58, short of the next row. The text sits in a
    // separate label because a radio button does not wrap its caption.
    for (int mode = 0; mode < 4; ++mode) {
        m_authent[mode] = new QRadioButton(tsAuthentMode);
        m_authent[mode]->setGeometry(S(12), S(16) + mode * S(48), S(20), S(20));
        m_authentLabel[mode] = NoteLabel(tsAuthentMode);
        m_authentLabel[mode]->setGeometry(S(34), S(16) + mode * S(48) + S(2), S(600), S(40));
        m_authentLabel[mode]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Sends the label's mouse events to eventFilter, which makes the text clickable like the
        // caption of an ordinary radio button.
        m_authentLabel[mode]->installEventFilter(this);
    }
    // Takes the fifth row, at 208 unscaled. Sharing a parent with the four others puts it in the
    // same exclusive group, so picking one of them unchecks it. It stays hidden until Prepare
    // meets a mode that needs it.
    m_authentKept = new QRadioButton(tsAuthentMode);
    m_authentKept->setObjectName(QStringLiteral("AuthentKept"));
    m_authentKept->setGeometry(S(12), S(16) + 4 * S(48), S(620), S(20));
    m_authentKept->hide();
}

void TfrmHxActionLancement::LayOutPublicationTab()
{
    // The notes start after the widest of the four captions they explain;
    // each row is as high as its note.
    const int left = S(12);
    // 200 is the minimum; a longer translated caption widens the column for all four rows, so that
    // their notes stay aligned.
    int checkWidth = S(200);
    for (QCheckBox* check : {cbUsePubRefresh, cbUsePubDiffusion, cbUsePubTransmit, cbUseSyncDesc})
        checkWidth = std::max(checkWidth, check->sizeHint().width());
    const int noteLeft = left + checkWidth + S(8);
    // What remains of the tab control's width after the note's start and the margins, but at least
    // 200, so a narrow form cannot give a zero or negative width.
    const int noteWidth = std::max(S(200), PG->width() - S(8) - noteLeft - S(12));
    const int lineHeight = S(22);
    int top = S(12);
    // Places a box and its note, then moves top below the taller of the two. Unscaled, a note 16
    // high gives max(22, 19) + 8 = 30, while one 48 high gives max(22, 51) + 8 = 59.
    const auto pair = [&](QCheckBox* check, QLabel* note) {
        check->setGeometry(left, top, checkWidth, lineHeight);
        note->setGeometry(noteLeft, top + S(3), noteWidth, note->heightForWidth(noteWidth));
        top += std::max(lineHeight, note->height() + S(3)) + S(8);
    };
    const auto line = [&](QWidget* control, int indent, int width) {
        control->setGeometry(left + indent, top, width, lineHeight);
        top += lineHeight + S(4);
    };
    pair(cbUsePubRefresh, lblPubRefresh);
    pair(cbUsePubDiffusion, lblPubDiffusion);
    pair(cbUsePubTransmit, lblPubTransmit);
    line(cbSwitchToMailIfHTTPFailed, S(20), S(600));
    top += S(8);
    pair(cbUseSyncDesc, lblSyncDesc);
    line(cbSyncDescAfterLoad, S(20), S(600));
    line(cbSyncDescBeforeSend, S(20), S(600));
    top += S(4);
    line(cxrbtnSyncDescSelf, S(20), S(600));
    // This radio button shares its row with the action list, so it gets its own width instead of
    // the 600 used by line. Unscaled at the minimum width it spans 32 to 232, and the list starts
    // at 236.
    const int otherWidth = std::max(S(200), cxrbtnSyncDescOther->sizeHint().width());
    cxrbtnSyncDescOther->setGeometry(left + S(20), top, otherWidth, lineHeight);
    comboSyncAction->setGeometry(left + S(24) + otherWidth, top, S(240), comboSyncAction->sizeHint().height());
}

void TfrmHxActionLancement::RefreshLanguage()
{
    RefreshDiffusionTexts(kQstName);
    // Tab indices count from 0, so 3 and 4 depend on three tabs standing before these pages;
    // inserting one earlier would shift the titles.
    PG->setTabText(3, QStringLiteral("Publication"));
    PG->setTabText(4, LangText(kTabAuthent));
    cbPersoErrorAsErrors->setText(LangText(kBlocking));
    cbUsePubRefresh->setText(LangText(kHttpCheck));
    lblPubRefresh->setText(LangText(kHttpCheckNote));
    cbUsePubDiffusion->setText(LangText(kHttpDelivery));
    lblPubDiffusion->setText(LangText(kHttpDeliveryNote));
    cbUsePubTransmit->setText(LangText(kHttpSubmission));
    lblPubTransmit->setText(LangText(kHttpSubmissionNote));
    cbUseSyncDesc->setText(LangText(kSyncInert));
    lblSyncDesc->setText(LangText(kSyncInert));
    cbSwitchToMailIfHTTPFailed->setText(LangText(kMailOnFailure));
    cbSyncDescAfterLoad->setText(LangText(kSyncOnOpen));
    cbSyncDescBeforeSend->setText(LangText(kSyncBeforeSend));
    cxrbtnSyncDescSelf->setText(LangText(kSyncSelf));
    cxrbtnSyncDescOther->setText(LangText(kSyncOther));
    for (int mode = 0; mode < 4; ++mode)
        m_authentLabel[mode]->setText(LangText(kAuthent[mode]));
    // This can run before Prepare has loaded an action, hence the null test; mode 0 then fills a
    // caption that is still hidden.
    m_authentKept->setText(LangTextFmt(kAuthentKept, int(m_launch ? m_launch->LctConfig().AuthentMode : 0)));
    // Has to follow the texts above, since caption widths and note heights are measured from them.
    LayOutPublicationTab();
    RefreshButtons();
}

// Fills the form from the action. Any result of LoadActionAs other than Accepted is returned at
// once, before a control is touched.
int TfrmHxActionLancement::Prepare(THxSession* session, THxAction* action, bool isNew,
                                   const THxSmallActionList* siblings)
{
    if (const int result = LoadActionAs(m_launch, session, action, isNew, siblings); result != QDialog::Accepted)
        return result;
    TBusyCursorScope busy;
    THxActionLctCampConfig& config = m_launch->LctConfig();
    const THxClientMetadata* metadata = config.Metadata.get();

    ShowConfig(config, session, action, isNew, kQstExtension);

    // The four publication boxes need metadata that has a publish URL. Without it they are
    // disabled and the flags cleared, so that the boxes below come up unchecked instead of showing
    // options that cannot be changed.
    const bool hasPublishUrl = metadata && metadata->HasPublishURL;
    for (QCheckBox* box : {cbUsePubRefresh, cbUsePubDiffusion, cbUsePubTransmit, cbUseSyncDesc})
        box->setEnabled(hasPublishUrl);
    if (!hasPublishUrl)
        config.PublicationFlags = 0;
    const std::uint32_t flags = config.PublicationFlags;
    cbUsePubRefresh->setChecked(flags & hxpfHttpCheck);
    cbUsePubDiffusion->setChecked(flags & hxpfHttpDelivery);
    cbUsePubTransmit->setChecked(flags & hxpfHttpReturn);
    cbUseSyncDesc->setChecked(flags & hxpfSyncInert);
    // A dependent option shows as checked only together with its parent flag. If
    // hxpfMailOnHttpFailure is set without hxpfHttpReturn, the box stays unchecked; btnOKClick
    // applies the same pairing when it saves.
    cbSwitchToMailIfHTTPFailed->setChecked((flags & hxpfHttpReturn) && (flags & hxpfMailOnHttpFailure));
    cbSyncDescAfterLoad->setChecked((flags & hxpfSyncInert) && (flags & hxpfSyncOnOpen));
    cbSyncDescBeforeSend->setChecked((flags & hxpfSyncInert) && (flags & hxpfSyncBeforeSend));

    // A mode without a choice of its own shows as one, checked, and stays as it came.
    const bool unknownMode = config.AuthentMode > hxamCorrespondentAccount;
    // The test also guards the array: only a mode with a button of its own is used as an index
    // into m_authent.
    m_authentKept->setVisible(unknownMode);
    (unknownMode ? m_authentKept : m_authent[config.AuthentMode])->setChecked(true);

    comboSyncAction->clear();
    // Offers the sibling launch actions, leaving out the edited one, which the "use this action"
    // button already stands for.
    for (const auto& sibling : GetSiblings())
        if (sibling->ActionType == THxActionLctCamp::kActionType && sibling->Id != action->Id) {
            // The id is stored as a qlonglong, the same type findData is given below, so the
            // lookup compares like with like.
            comboSyncAction->addItem(sibling->Name, QVariant::fromValue<qlonglong>(sibling->Id));
            comboSyncAction->setItemData(comboSyncAction->count() - 1, sibling->Name, Qt::ToolTipRole);
        }
    // Qt selects the first item added to an empty combo box; clearing the selection keeps that
    // action from looking chosen.
    comboSyncAction->setCurrentIndex(-1);
    cxrbtnSyncDescSelf->setChecked(true);
    // A SyncActId of 0 means the action itself, the default set just above. findData returns -1
    // for an id not in the list, which leaves the list without a selection.
    if (cbUseSyncDesc->isChecked() && action->SyncActId > 0) {
        cxrbtnSyncDescOther->setChecked(true);
        comboSyncAction->setCurrentIndex(comboSyncAction->findData(QVariant::fromValue<qlonglong>(action->SyncActId)));
    }

    // Needs the boxes, the radio buttons and the enabled state of cbUsePubRefresh to be set
    // already, as it derives everything from them.
    ApplyPublicationRules();
    SetupMessages(session, metadata ? metadata->Model.get() : nullptr, kLaunchMessageTypes);

    if (ReadOnly) {
        SetDiffusionReadOnly();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 cbUsePubRefresh, cbUsePubDiffusion, cbUsePubTransmit,
                 cbSwitchToMailIfHTTPFailed, cbUseSyncDesc, comboSyncAction, m_authent[0], m_authent[1],
                 m_authent[2], m_authent[3], m_authentKept})
            control->setEnabled(false);
    }
    // Runs again now that m_launch is set, so that the kept mode's caption shows the number loaded
    // from the action.
    RefreshLanguage();
    return QDialog::Accepted;
}

void TfrmHxActionLancement::ApplyPublicationRules()
{
    // cbUsePubRefresh speaks for the four publication boxes, which Prepare enables or disables
    // together. Once it is disabled, the dependent controls go off whatever is checked.
    const bool publication = cbUsePubRefresh->isEnabled();
    cbSwitchToMailIfHTTPFailed->setEnabled(cbUsePubTransmit->isChecked() && publication);
    const bool sync = cbUseSyncDesc->isChecked() && publication;
    for (QWidget* control : std::initializer_list<QWidget*>{cxrbtnSyncDescSelf, cxrbtnSyncDescOther,
                                                            cbSyncDescAfterLoad, cbSyncDescBeforeSend})
        control->setEnabled(sync);
    // The list needs three things at once: publication available, synchronization checked and the
    // "other action" button chosen.
    comboSyncAction->setEnabled(sync && cxrbtnSyncDescOther->isChecked());
}

// Writes the controls back to m_launch and closes the dialog with accept. A failed header check or
// a false from StoreDiffusionAndMessages returns earlier and leaves the dialog open.
void TfrmHxActionLancement::btnOKClick()
{
    if (!m_launch || !CheckHeaderInput())
        return;
    THxActionLctCampConfig& config = m_launch->LctConfig();
    StoreConfig(config, kQstExtension);
    std::uint32_t flags = 0;
    if (cbUsePubRefresh->isChecked())
        flags |= hxpfHttpCheck;
    if (cbUsePubDiffusion->isChecked())
        flags |= hxpfHttpDelivery;
    if (cbUsePubTransmit->isChecked())
        flags |= hxpfHttpReturn;
    if (cbUseSyncDesc->isChecked())
        flags |= hxpfSyncInert;
    // Disabling a box does not uncheck it, so a dependent option may still be checked after its
    // parent was cleared. Testing the parent flag drops it; the two synchronization options below
    // follow the same rule.
    if (cbSwitchToMailIfHTTPFailed->isChecked() && (flags & hxpfHttpReturn))
        flags |= hxpfMailOnHttpFailure;
    if (cbSyncDescAfterLoad->isChecked() && (flags & hxpfSyncInert))
        flags |= hxpfSyncOnOpen;
    if (cbSyncDescBeforeSend->isChecked() && (flags & hxpfSyncInert))
        flags |= hxpfSyncBeforeSend;
    if (!config.Metadata || !config.Metadata->HasPublishURL)
        flags = 0;
    config.PublicationFlags = flags;

    // StoreDiffusionAndMessages receives this pointer and may leave it null, in which case the
    // message check below is skipped.
    const THxModel* model = nullptr;
    if (!StoreDiffusionAndMessages(config, model))
        return;
    if (model) {
        // With HTTP delivery the questionnaire is reached through the publish URL, so each
        // mtQstSend message is checked for it. Messages that lack it are gathered into one warning
        // box, which does not stop the save.
        if (cbUsePubDiffusion->isChecked()) {
            QString warning;
            for (int i = 0; i < model->Messages.Count(); ++i) {
                const THxMessage* msg = model->Messages.GetItem(i);
                QString notice;
                if (msg->Type == mtQstSend && !msg->HasPublishUrl(notice))
                    warning += Format(QStringLiteral("Message \"%s\": "), msg->Name) + u'\n' + notice +
                               QStringLiteral("\n\n");
            }
            // Each entry ends with two line breaks to separate it from the next; the last pair is
            // cut off.
            if (!warning.isEmpty())
                WarningBox(warning.left(warning.size() - 2));
        }
    }

    // The spin box value is stored times 60: 5 becomes 300.
    m_launch->CommandTimeout = GetTimeoutSpin()->value() * 60;
    // Starts from 0, the action itself, and takes another id only when synchronization is on,
    // "other action" is chosen and the list has a selection.
    m_launch->SyncActId = 0;
    if (cbUseSyncDesc->isChecked() && cxrbtnSyncDescOther->isChecked() && comboSyncAction->currentIndex() >= 0)
        m_launch->SyncActId = comboSyncAction->currentData().toLongLong();
    // While the kept button is checked, AuthentMode is left as it was loaded. Otherwise the loop
    // starts at 1 because hxamNone already covers the first button; with the third one checked,
    // the mode becomes 2.
    if (!m_authentKept->isChecked()) {
        config.AuthentMode = hxamNone;
        for (std::uint8_t mode = 1; mode < 4; ++mode)
            if (m_authent[mode]->isChecked())
                config.AuthentMode = mode;
    }
    accept();
}

// Releasing the mouse on a mode's text clicks its radio button, unless that button is disabled, as
// in read-only use. The event is not consumed here but goes on to the base filter.
bool TfrmHxActionLancement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        for (int mode = 0; mode < 4; ++mode)
            if (watched == m_authentLabel[mode] && m_authent[mode]->isEnabled())
                m_authent[mode]->click();
    return THxActionForm::eventFilter(watched, event);
}
