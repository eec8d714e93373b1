/*
 * Edits a restitution action in a tabbed form, and supplies a refusal text and a menu of tagged
 * names as free functions. Prepare loads the action, fills the controls from its configuration and
 * locks them when the form is read-only; btnOKClick checks the input and writes the controls back
 * to the same configuration. The base class handles the header, the file name and the messages,
 * while m_mailing holds the mailing boxes and goes through its own load, rule and store steps.
 * Prepare must have succeeded first, since btnOKClick does nothing while m_restitution is null.
 */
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
const TLanguageStrings kFileName{u"Nom du fichier", u"Filename"};
const TLanguageStrings kBlocking{u"Erreurs de personnalisation bloquantes", u"Blocking personnalization errors"};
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

// The two captions replace the %s marks in order: "A" and "B" end the message with "A" or "B",
// each in quotes.
QString OneOptionNeededText(const QString& first, const QString& second)
{
    return LangTextFmt(kOneOption, first, second);
}

// The menu belongs to owner and each call builds a new one. The edit is held by pointer until an
// item is clicked, so it must live as long as the menu. Null metadata only drops the root section.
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
    // Declared outside the test so that it stays empty without a root, and the kernel section then
    // lists every column. With root axes A and B and kernel columns B and C, B appears once, under
    // the root, and the kernel section shows C.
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

// The tabs come first because the mailing boxes are placed on tsDiffusion.
TfrmHxActionRestitutionQst::TfrmHxActionRestitutionQst(QWidget* owner, const TCampaignDialogs& dialogs)
    : THxCompartmentActionForm(owner, QSize(680, 560))
{
    CreateCompartmentTabs(dialogs);
    m_mailing.Create(tsDiffusion, this);
    RegisterLanguage();
}

THxActionClass TfrmHxActionRestitutionQst::GetActionClass() const
{
    return HxActionClassOf<THxActionRestitutionQst>();
}

void TfrmHxActionRestitutionQst::GetNewActionCaption(QString& text) const
{
    text = LangText(kNewCaption);
}

// Captions are set before the layout, since the height passed to LayOut is measured from a box
// that already has its text.
void TfrmHxActionRestitutionQst::RefreshLanguage()
{
    RefreshDiffusionTexts(kFileName);
    cbPersoErrorAsErrors->setText(LangText(kBlocking));
    m_mailing.RefreshTexts();
    // The compression boxes stand 4 pixels right of the wider main box, one above the other.
    const int checkHeight = cbPersoErrorAsErrors->sizeHint().height();
    m_mailing.LayOut(PanelMeasures().LeftLabel, LayOutDiffusionRows() + S(8), checkHeight, 0);
    RefreshButtons();
}

int TfrmHxActionRestitutionQst::Prepare(THxSession* session, THxAction* action, bool isNew,
                                        const THxSmallActionList* siblings)
{
    // A result other than Accepted goes straight back to the caller, before the configuration is
    // read.
    if (const int result = LoadActionAs(m_restitution, session, action, isNew, siblings); result != QDialog::Accepted)
        return result;
    THxActionRestitutionQstConfig& config = m_restitution->RestitutionConfig();
    TBusyCursorScope busy;
    ShowConfig(config, session, action, isNew, kXlsxExtension);
    m_mailing.Load(config);
    config.PublicationFlags = 0;

    // Without metadata the model is passed as null. The mask 0xBF has the low eight bits set
    // except bit 6 (0x40).
    SetupMessages(session, config.Metadata ? config.Metadata->Model.get() : nullptr, kRestitutionMessageTypes);
    if (ReadOnly) {
        GetNameEdit()->setReadOnly(true);
        SetDiffusionReadOnly();
        m_mailing.Disable();
    }
    // Runs after Load, once the boxes show the stored choices, and is told of ReadOnly because
    // Disable has just switched them off.
    m_mailing.ApplyCompressionRule(ReadOnly);
    RefreshLanguage();
    return QDialog::Accepted;
}

void TfrmHxActionRestitutionQst::btnOKClick()
{
    if (!m_restitution || !CheckHeaderInput())
        return;
    // An empty refusal means the boxes are acceptable. Otherwise the form stays open and nothing
    // has been stored yet.
    if (const QString refusal = m_mailing.NoneCheckedRefusal(); !refusal.isEmpty())
        return void(ShowRefusal(refusal, tsDiffusion));
    THxActionRestitutionQstConfig& config = m_restitution->RestitutionConfig();
    StoreConfig(config, kXlsxExtension);
    // Cleared after StoreConfig, so no publication flag set earlier remains in a restitution.
    config.PublicationFlags = 0;
    m_mailing.Store(config);

    const THxModel* model = nullptr;
    if (!StoreDiffusionAndMessages(config, model))
        return;
    // The spin box counts in units of 60: a value of 5 is stored as 300.
    m_restitution->CommandTimeout = GetTimeoutSpin()->value() * 60;
    accept();
}
