#include "forms/campaigndialogs/actioneditors/HxActionRestitutionQst.h"

#include "common/base/HxFormat.h"
#include "common/gui/ControlAnchors.h"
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
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "hxclient/actions/HxActionRestitutionQst.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

const TLanguageStrings kNewCaption{u"Nouvelle action de restitution QSTX", u"New QSTX based reporting action"};
const TLanguageStrings kTabData{u"Données", u"Data"};
const TLanguageStrings kTabMessages{u"Messages du modèle", u"Model Messages"};
const TLanguageStrings kFileName{u"Nom du fichier", u"Filename"};
const TLanguageStrings kBlocking{u"Erreurs de personnalisation bloquantes", u"Blocking personnalization errors"};
const TLanguageStrings kSendMails{u"Envoi de mail", u"Send mail"};
const TLanguageStrings kWriteFiles{u"Stockage des fichiers", u"Files storing"};
const TLanguageStrings kOneOption{u"Il faut cocher au moins une option: \n\"%s\" ou \"%s\"",
                                  u"You must check at least one option:\n\"%s\" or \"%s\""};
const TLanguageStrings kSystemVariables{u"Variables systèmes", u"System variables"};
const TLanguageStrings kRoot{u"Racine", u"Root"};
const TLanguageStrings kKernel{u"Noyau", u"Kernel"};

// The model's messages a restitution may carry: all but the reporting mail.
constexpr unsigned kRestitutionMessageTypes = 0xBF;
const QString kXlsxExtension = QStringLiteral(".xlsx");

int S(int value)
{
    return ScaleToScreenPPI(value);
}

} // namespace

QString OneOptionNeededText(const QString& first, const QString& second)
{
    return LangTextFmt(kOneOption, first, second);
}

QMenu* BuildTaggedNameMenu(QWidget* owner, QLineEdit* edit, const THxClientMetadata* metadata,
                           const QStringList& kernelColumns)
{
    auto* menu = new QMenu(owner);
    const auto add = [owner, edit, menu](const QString& caption, const QString& name) {
        QAction* item = menu->addAction(caption);
        // Inserted as typed text: the name is never read as anything else.
        GuardedConnect(item, &QAction::triggered, owner,
                       [edit, name] { edit->insert(QStringLiteral("[[") + name + QStringLiteral("]]")); });
    };
    menu->addSection(LangText(kSystemVariables));
    for (int variable : {0, 1, 2, 6})
        add(GetSysVarText(variable), SysVarName(THxSysVar(variable)));
    QStringList rootAxes;
    if (metadata && metadata->Tree && metadata->Tree->Root) {
        rootAxes = metadata->Tree->Root->Compartment->Axes;
        menu->addSection(LangText(kRoot));
        for (const QString& axis : rootAxes)
            add(axis, axis);
    }
    menu->addSection(LangText(kKernel));
    for (const QString& column : kernelColumns)
        if (!rootAxes.contains(column))
            add(column, column);
    return menu;
}

TfrmHxActionRestitutionQst::TfrmHxActionRestitutionQst(QWidget* owner, const TCampaignDialogs& dialogs)
    : THxTabbedActionForm(owner, QSize(680, 560))
{
    CreateTabs(dialogs);
    RegisterLanguage();
}

TfrmHxActionRestitutionQst::~TfrmHxActionRestitutionQst()
{
    // The tree lets go of the action before the action's owner frees it.
    if (tsData)
        tsData->Tree()->SetAction(nullptr);
}

THxActionClass TfrmHxActionRestitutionQst::GetActionClass() const
{
    return HxActionClassOf<THxActionRestitutionQst>();
}

void TfrmHxActionRestitutionQst::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewCaption);
}

TCompartmentTreeScrollBox* TfrmHxActionRestitutionQst::Tree() const
{
    return tsData->Tree();
}

void TfrmHxActionRestitutionQst::CreateTabs(const TCampaignDialogs& dialogs)
{
    tsDiffusion = new QWidget;
    tsData = new TActionDataTab(nullptr);
    m_messages = new TActionMessagesTab(nullptr, dialogs);
    for (QWidget* page : {tsDiffusion, static_cast<QWidget*>(tsData), static_cast<QWidget*>(m_messages)})
        PG->addTab(page, QString());
    tsData->Tree()->SetBarManager(this);
    tsData->Tree()->setObjectName(QStringLiteral("CompartmentTree"));

    m_diffusion = new TDiffusionPanel(tsDiffusion);
    lblFileName = PanelLabel(tsDiffusion, 0, 0, PanelMeasures().LeftControl - PanelMeasures().LeftLabel - PanelMeasures().LabelDrop);
    edtFileName = new QLineEdit(tsDiffusion);
    edtFileName->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(edtFileName, &QLineEdit::customContextMenuRequested, this, [this](QPoint pos) {
        std::unique_ptr<QMenu> menu(BuildPlaceholderMenu());
        menu->exec(edtFileName->mapToGlobal(pos));
    });
    m_dateSource = new TDateArreteSourcePanel(tsDiffusion);
    cbPersoErrorAsErrors = BoldCheck(tsDiffusion);
    cbDoSendMails = BoldCheck(tsDiffusion);
    cbDoZipFiles = new QCheckBox(tsDiffusion);
    cbDoWriteFiles = BoldCheck(tsDiffusion);
    cbDoZipCopiedFiles = new QCheckBox(tsDiffusion);
    for (QCheckBox* main : {cbDoSendMails, cbDoWriteFiles})
        GuardedConnect(main, &QCheckBox::clicked, this, [this] { ApplyCompressionRule(); });
    const auto session = [this] { return GetSession(); };
    m_diffusion->SetSessionCallback(session);
    m_dateSource->SetSessionCallback(session);

}

void TfrmHxActionRestitutionQst::LayOutDiffusionTab()
{
    const TPanelMeasures& m = PanelMeasures();
    m_diffusion->move(0, 0);
    const int nameTop = m_diffusion->height() + m.Margin;
    lblFileName->move(m.LeftLabel, nameTop + m.LabelDrop);
    edtFileName->setGeometry(m.LeftControl, nameTop, m.RightControl + m.ControlWidth - m.LeftControl,
                             edtFileName->sizeHint().height());
    m_dateSource->move(0, nameTop + edtFileName->height());
    const int checkHeight = cbPersoErrorAsErrors->sizeHint().height();
    cbPersoErrorAsErrors->setGeometry(m.LeftLabel, m_dateSource->y() + m_dateSource->height(),
                                      m.PanelWidth - m.LeftLabel, checkHeight);
    // The compression boxes stand 4 pixels right of the wider main box, one above the other.
    const int mainWidth = std::max(cbDoSendMails->sizeHint().width(), cbDoWriteFiles->sizeHint().width());
    const int sendTop = cbPersoErrorAsErrors->y() + checkHeight + S(8);
    cbDoSendMails->setGeometry(m.LeftLabel, sendTop, mainWidth, checkHeight);
    cbDoWriteFiles->setGeometry(m.LeftLabel, sendTop + checkHeight + S(8), mainWidth, checkHeight);
    const int zipLeft = m.LeftLabel + mainWidth + S(4);
    cbDoZipFiles->setGeometry(zipLeft, sendTop, cbDoZipFiles->sizeHint().width(), checkHeight);
    cbDoZipCopiedFiles->setGeometry(zipLeft, cbDoWriteFiles->y(), cbDoZipCopiedFiles->sizeHint().width(),
                                    checkHeight);
}

void TfrmHxActionRestitutionQst::RefreshLanguage()
{
    PG->setTabText(0, QStringLiteral("Diffusion"));
    PG->setTabText(1, LangText(kTabData));
    PG->setTabText(2, LangText(kTabMessages));
    lblFileName->setText(LangText(kFileName));
    FitCaption(lblFileName);
    cbPersoErrorAsErrors->setText(LangText(kBlocking));
    cbDoSendMails->setText(LangText(kSendMails));
    cbDoWriteFiles->setText(LangText(kWriteFiles));
    cbDoZipFiles->setText(QStringLiteral("Compression"));
    cbDoZipCopiedFiles->setText(QStringLiteral("Compression"));
    LayOutDiffusionTab();
    RefreshButtons();
}

int TfrmHxActionRestitutionQst::Prepare(THxSession* session, THxAction* action, bool isNew,
                                        const THxSmallActionList* siblings)
{
    const int result = THxActionForm::LoadAction(session, action, isNew, siblings);
    if (result != QDialog::Accepted)
        return result;
    m_restitution = dynamic_cast<THxActionRestitutionQst*>(action);
    if (!m_restitution)
        return QDialog::Rejected;
    TBusyCursorScope busy;
    THxActionRestitutionQstConfig& config = m_restitution->RestitutionConfig();
    const THxClientMetadata* metadata = config.Metadata.get();

    Tree()->Session = session;
    Tree()->SetReadOnly(ReadOnly);
    Tree()->SetAction(action);
    m_diffusion->SetAction(action);
    m_dateSource->SetAction(action);

    if (isNew)
        config.TaggedQstName = Format(QStringLiteral("[[%s]].xlsx"), SysVarName(THxSysVar(0)));
    edtFileName->setText(config.TaggedQstName);
    cbPersoErrorAsErrors->setChecked(config.PersoErrorAsErrors);
    cbDoSendMails->setChecked(config.DoSendMails);
    cbDoZipFiles->setChecked(config.DoZipFiles);
    cbDoWriteFiles->setChecked(config.DoWriteFiles);
    cbDoZipCopiedFiles->setChecked(config.DoZipCopiedFiles);
    config.PublicationFlags = 0;

    SetupReadOnlyButtons(btnOK, btnCancel);
    THxModel* model = metadata ? metadata->Model.get() : nullptr;
    m_messages->Setup(session, model, kRestitutionMessageTypes, ReadOnly, [this] { return KernelColumns(); });
    m_messagesAtLoad = model ? model->Messages.Clone() : nullptr;
    if (ReadOnly) {
        GetNameEdit()->setReadOnly(true);
        edtFileName->setReadOnly(true);
        m_diffusion->SetReadOnly(true);
        m_dateSource->SetReadOnly(true);
        for (QCheckBox* box :
             {cbPersoErrorAsErrors, cbDoSendMails, cbDoZipFiles, cbDoWriteFiles, cbDoZipCopiedFiles})
            box->setEnabled(false);
    }
    ApplyCompressionRule();
    RefreshLanguage();
    return QDialog::Accepted;
}

void TfrmHxActionRestitutionQst::ApplyCompressionRule()
{
    FollowMainBox(cbDoSendMails, cbDoZipFiles, ReadOnly);
    FollowMainBox(cbDoWriteFiles, cbDoZipCopiedFiles, ReadOnly);
}

QStringList TfrmHxActionRestitutionQst::KernelColumns() const
{
    QStringList columns;
    m_diffusion->GetKernelColumns(columns);
    return columns;
}

QMenu* TfrmHxActionRestitutionQst::BuildPlaceholderMenu()
{
    const THxClientMetadata* metadata = m_restitution ? m_restitution->RestitutionConfig().Metadata.get() : nullptr;
    return BuildTaggedNameMenu(this, edtFileName, metadata, KernelColumns());
}

void TfrmHxActionRestitutionQst::btnOKClick()
{
    if (!m_restitution || !CheckHeaderInput())
        return;
    if (!cbDoSendMails->isChecked() && !cbDoWriteFiles->isChecked())
        return void(ShowRefusal(OneOptionNeededText(cbDoSendMails->text(), cbDoWriteFiles->text()), tsDiffusion));
    QString name = edtFileName->text();
    if (!name.isEmpty() && !name.toLower().endsWith(kXlsxExtension)) {
        name += kXlsxExtension;
        edtFileName->setText(name);
    }
    THxActionRestitutionQstConfig& config = m_restitution->RestitutionConfig();
    StoreHeaderFields();
    config.TaggedQstName = name;
    config.PersoErrorAsErrors = cbPersoErrorAsErrors->isChecked();
    config.PublicationFlags = 0;
    config.DoSendMails = cbDoSendMails->isChecked();
    config.DoZipFiles = cbDoZipFiles->isChecked();
    config.DoWriteFiles = cbDoWriteFiles->isChecked();
    config.DoZipCopiedFiles = cbDoZipCopiedFiles->isChecked();

    QString message;
    if (!m_diffusion->CheckAndStore(message))
        return void(ShowRefusal(message, tsDiffusion));
    if (!m_dateSource->CheckAndStore(message))
        return void(ShowRefusal(message, tsDiffusion));
    if (!Tree()->ApplyToConfig(message))
        return void(ShowRefusal(message, tsData));

    const THxModel* model = config.Metadata ? config.Metadata->Model.get() : nullptr;
    if (model && m_messagesAtLoad && !model->Messages.SameAs(*m_messagesAtLoad))
        config.ModelMessagesChanged = true;
    for (int i = 0; model && i < model->Messages.Count(); ++i) {
        const THxMessage* msg = model->Messages.GetItem(i);
        QString reason;
        if (msg->Type == mtQstSend && !msg->CheckPublishUrlSeparated(reason))
            return void(ShowRefusal(Format(QStringLiteral("Message \"%s\": "), msg->Name) + u'\n' + reason,
                                    m_messages));
    }
    m_restitution->CommandTimeout = GetTimeoutSpin()->value() * 60;
    accept();
}

void TfrmHxActionRestitutionQst::changeEvent(QEvent* event)
{
    THxActionForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Tree()->viewport()->update();
}
