/*
 * Builds the tabs that several action editors share, shows an action in them and stores it back.
 * The tabs must be created before texts, layout or an action are set, since those steps use the
 * widgets directly. Rows are stacked from heights and size hints read at layout time, each layout
 * method handing its bottom edge to the next. On storing, the panels write into the config one
 * after the other until one refuses; the model's messages are then compared with the copy taken at
 * load and checked.
 */
#include "forms/campaigndialogs/actioneditors/DiffusionActionForm.h"

#include "common/base/HxFormat.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"
#include "forms/campaigndialogs/actioneditors/DateArreteSourcePanel.h"
#include "forms/campaigndialogs/actioneditors/DiffusionPanel.h"
#include "forms/campaigndialogs/actioneditors/PanelMeasures.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/protocol/EnumLabels.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace {

const TLanguageStrings kTabData{u"Données", u"Data"};
const TLanguageStrings kTabMessages{u"Messages du modèle", u"Model Messages"};
const TLanguageStrings kSendMails{u"Envoi de mail", u"Send mail"};
const TLanguageStrings kWriteFiles{u"Stockage des fichiers", u"Files storing"};

} // namespace

// ---- THxDiffusionActionForm

void THxDiffusionActionForm::CreateDiffusionTabs(const TCampaignDialogs& dialogs, QWidget* dataPage,
                                                 std::initializer_list<QWidget*> morePages)
{
    tsDiffusion = new QWidget;
    m_messages = new TActionMessagesTab(nullptr, dialogs);
    // RefreshDiffusionTexts sets captions by index, so these three pages must stay first and in
    // this order: diffusion 0, data 1, messages 2. Further pages follow from 3 on, and their
    // captions are left to the editor.
    for (QWidget* page : {tsDiffusion, dataPage, static_cast<QWidget*>(m_messages)})
        PG->addTab(page, QString());
    for (QWidget* page : morePages)
        PG->addTab(page, QString());

    m_diffusion = new TDiffusionPanel(tsDiffusion);
    m_diffusion->SetSessionCallback([this] { return GetSession(); });
    const TPanelMeasures& m = PanelMeasures();
    lblFileName = PanelLabel(tsDiffusion, 0, 0, m.LeftControl - m.LeftLabel - m.LabelDrop);
    edtFileName = new QLineEdit(tsDiffusion);
    edtFileName->setContextMenuPolicy(Qt::CustomContextMenu);
    GuardedConnect(edtFileName, &QLineEdit::customContextMenuRequested, this, [this](QPoint pos) {
        // Built anew for each right click, so it offers the columns listed at that moment; the
        // unique_ptr frees it once exec returns.
        std::unique_ptr<QMenu> menu(BuildPlaceholderMenu());
        menu->exec(edtFileName->mapToGlobal(pos));
    });
}

int THxDiffusionActionForm::LayOutNameRow()
{
    const TPanelMeasures& m = PanelMeasures();
    m_diffusion->move(0, 0);
    const int nameTop = m_diffusion->height() + m.Margin;
    lblFileName->move(m.LeftLabel, nameTop + m.LabelDrop);
    // The edit runs from the left control to the right edge of the right column: with LeftControl
    // 120, RightControl 450 and ControlWidth 200 it is 530 wide and ends at 650.
    edtFileName->setGeometry(m.LeftControl, nameTop, m.RightControl + m.ControlWidth - m.LeftControl,
                             edtFileName->sizeHint().height());
    return nameTop + edtFileName->height();
}

void THxDiffusionActionForm::RefreshDiffusionTexts(const TLanguageStrings& nameCaption)
{
    PG->setTabText(0, QStringLiteral("Diffusion"));
    PG->setTabText(1, LangText(kTabData));
    PG->setTabText(2, LangText(kTabMessages));
    lblFileName->setText(LangText(nameCaption));
    FitCaption(lblFileName);
}

void THxDiffusionActionForm::SetupMessages(THxSession* session, THxModel* model, unsigned types)
{
    SetupReadOnlyButtons(btnOK, btnCancel);
    m_messages->Setup(session, model, types, ReadOnly, [this] { return KernelColumns(); });
    // The baseline for MessagesChanged, to be taken before the user can edit the messages. Without
    // a model there is no copy, and MessagesChanged then answers false.
    m_messagesAtLoad = model ? model->Messages.Clone() : nullptr;
}

bool THxDiffusionActionForm::MessagesChanged(const THxModel* model) const
{
    return model && m_messagesAtLoad && !model->Messages.SameAs(*m_messagesAtLoad);
}

bool THxDiffusionActionForm::CheckSentMessages(const THxModel* model)
{
    // The model is tested in the loop condition, so a missing one passes the check. The loop stops
    // at the first message refused, and messages of other types than mtQstSend are not looked at.
    for (int i = 0; model && i < model->Messages.Count(); ++i) {
        const THxMessage* msg = model->Messages.GetItem(i);
        QString reason;
        if (msg->Type == mtQstSend && !msg->CheckPublishUrlSeparated(reason))
            return ShowRefusal(Format(QStringLiteral("Message \"%s\": "), msg->Name) + u'\n' + reason, m_messages);
    }
    return true;
}

QStringList THxDiffusionActionForm::KernelColumns() const
{
    QStringList columns;
    m_diffusion->GetKernelColumns(columns);
    return columns;
}

// ---- THxCompartmentActionForm

THxCompartmentActionForm::~THxCompartmentActionForm()
{
    // The tree lets go of the action before the action's owner frees it.
    if (tsData)
        tsData->Tree()->SetAction(nullptr);
}

QMenu* THxCompartmentActionForm::BuildPlaceholderMenu()
{
    // m_metadata is empty until ShowConfig has run; the menu is then built with null metadata.
    return BuildTaggedNameMenu(this, edtFileName, m_metadata ? m_metadata() : nullptr, KernelColumns());
}

TCompartmentTreeScrollBox* THxCompartmentActionForm::Tree() const
{
    return tsData->Tree();
}

void THxCompartmentActionForm::CreateCompartmentTabs(const TCampaignDialogs& dialogs,
                                                     std::initializer_list<QWidget*> morePages)
{
    // The data tab comes first because CreateDiffusionTabs takes it as its second page; the date
    // source and the blocking box come after that call because it creates tsDiffusion, their
    // parent.
    tsData = new TActionDataTab(nullptr);
    CreateDiffusionTabs(dialogs, tsData, morePages);
    tsData->Tree()->SetBarManager(this);
    tsData->Tree()->setObjectName(QStringLiteral("CompartmentTree"));
    m_dateSource = new TDateArreteSourcePanel(tsDiffusion);
    m_dateSource->SetSessionCallback([this] { return GetSession(); });
    cbPersoErrorAsErrors = BoldCheck(tsDiffusion);
}

int THxCompartmentActionForm::LayOutDiffusionRows()
{
    const TPanelMeasures& m = PanelMeasures();
    // The panels' heights are read here, so whatever resizes the diffusion panel or the date
    // source, such as SetPositions, must be done before this layout.
    m_dateSource->move(0, LayOutNameRow());
    const int checkHeight = cbPersoErrorAsErrors->sizeHint().height();
    cbPersoErrorAsErrors->setGeometry(m.LeftLabel, m_dateSource->y() + m_dateSource->height(),
                                      m.PanelWidth - m.LeftLabel, checkHeight);
    return cbPersoErrorAsErrors->y() + checkHeight;
}

void THxCompartmentActionForm::ShowAction(THxSession* session, THxAction* action)
{
    // The session and the read-only state are set first, so the tree already has both when it
    // receives the action.
    Tree()->Session = session;
    Tree()->SetReadOnly(ReadOnly);
    Tree()->SetAction(action);
    m_diffusion->SetAction(action);
    m_dateSource->SetAction(action);
}

QString THxCompartmentActionForm::NewTaggedName(const QString& extension)
{
    // With a first system variable named X and the extension ".html" this gives "[[X]].html".
    return Format(QStringLiteral("[[%s]]%s"), SysVarName(THxSysVar(0)), extension);
}

void THxCompartmentActionForm::SetDiffusionReadOnly()
{
    // Read-only rather than disabled, so the name can still be selected and copied. The tree is
    // not handled here: ShowAction passes it ReadOnly.
    edtFileName->setReadOnly(true);
    m_diffusion->SetReadOnly(true);
    m_dateSource->SetReadOnly(true);
    cbPersoErrorAsErrors->setEnabled(false);
}

QString THxCompartmentActionForm::TaggedName(const QString& extension)
{
    QString name = edtFileName->text();
    // Only the name is lowered, so the extension must be given in lower case. With ".html",
    // "Report" becomes "Report.html" and "Report.HTML" is kept as typed; an empty name stays
    // empty. The completed name also goes back into the edit, so the user sees what is stored.
    if (!name.isEmpty() && !name.toLower().endsWith(extension)) {
        name += extension;
        edtFileName->setText(name);
    }
    return name;
}

bool THxCompartmentActionForm::StoreDiffusion()
{
    // A refusal does not undo the earlier steps: when the tree refuses, the diffusion panel and
    // the date source have already written into the config.
    QString message;
    if (!m_diffusion->CheckAndStore(message))
        return ShowRefusal(message, tsDiffusion);
    if (!m_dateSource->CheckAndStore(message))
        return ShowRefusal(message, tsDiffusion);
    if (!Tree()->ApplyToConfig(message))
        return ShowRefusal(message, tsData);
    return true;
}

void THxCompartmentActionForm::changeEvent(QEvent* event)
{
    THxDiffusionActionForm::changeEvent(event);
    // A scroll area draws its content on the viewport, so it is the viewport that must be
    // repainted when the window is maximized, minimized or restored.
    if (event->type() == QEvent::WindowStateChange)
        Tree()->viewport()->update();
}

// ---- TMailingBoxes

void TMailingBoxes::Create(QWidget* page, THxTabbedActionForm* form)
{
    SendMails = THxTabbedActionForm::BoldCheck(page);
    ZipMails = new QCheckBox(page);
    WriteFiles = THxTabbedActionForm::BoldCheck(page);
    ZipFiles = new QCheckBox(page);
    // The clicked signal comes from the user and not from setChecked, so ApplyCompressionRule must
    // be called separately after Load. The slot captures this object, which must therefore live as
    // long as the form.
    for (QCheckBox* main : {SendMails, WriteFiles})
        GuardedConnect(main, &QCheckBox::clicked, form, [this, form] { ApplyCompressionRule(form->GetReadOnly()); });
}

void TMailingBoxes::ApplyCompressionRule(bool readOnly)
{
    THxTabbedActionForm::FollowMainBox(SendMails, ZipMails, readOnly);
    THxTabbedActionForm::FollowMainBox(WriteFiles, ZipFiles, readOnly);
}

void TMailingBoxes::LayOut(int left, int top, int checkHeight, int minZipLeft)
{
    // Widths come from the captions, so RefreshTexts must run before. With hints of 120 and 150,
    // left at 10 and a scaled gap of 4, the compression boxes start at 164, or at minZipLeft if
    // that is larger.
    const int mainWidth = std::max(SendMails->sizeHint().width(), WriteFiles->sizeHint().width());
    SendMails->setGeometry(left, top, mainWidth, checkHeight);
    WriteFiles->setGeometry(left, top + checkHeight + ScaleToScreenPPI(8), mainWidth, checkHeight);
    const int zipLeft = std::max(minZipLeft, left + mainWidth + ScaleToScreenPPI(4));
    ZipMails->setGeometry(zipLeft, top, ZipMails->sizeHint().width(), checkHeight);
    ZipFiles->setGeometry(zipLeft, WriteFiles->y(), ZipFiles->sizeHint().width(), checkHeight);
}

void TMailingBoxes::RefreshTexts()
{
    SendMails->setText(LangText(kSendMails));
    WriteFiles->setText(LangText(kWriteFiles));
    // The word is the same in French and English, so it needs no language pair.
    ZipMails->setText(QStringLiteral("Compression"));
    ZipFiles->setText(QStringLiteral("Compression"));
}

void TMailingBoxes::Disable()
{
    for (QCheckBox* box : {SendMails, ZipMails, WriteFiles, ZipFiles})
        box->setEnabled(false);
}

QString TMailingBoxes::NoneCheckedRefusal() const
{
    // A compression box alone does not count. The refusal quotes the boxes' own captions, so it
    // names them as they are displayed.
    if (SendMails->isChecked() || WriteFiles->isChecked())
        return QString();
    return OneOptionNeededText(SendMails->text(), WriteFiles->text());
}

// Load passes DoZipFiles for the mails' compression box and DoZipCopiedFiles for the stored files'
// one. The four arguments are plain bools, so a swapped pair would still compile; keep the order
// identical in GetChecked.
void TMailingBoxes::SetChecked(bool send, bool zipMails, bool write, bool zipFiles)
{
    SendMails->setChecked(send);
    ZipMails->setChecked(zipMails);
    WriteFiles->setChecked(write);
    ZipFiles->setChecked(zipFiles);
}

void TMailingBoxes::GetChecked(bool& send, bool& zipMails, bool& write, bool& zipFiles) const
{
    send = SendMails->isChecked();
    zipMails = ZipMails->isChecked();
    write = WriteFiles->isChecked();
    zipFiles = ZipFiles->isChecked();
}
