/*
 * Builds two tabs that action editors share. The messages tab puts three command buttons above a
 * message list made from the dialogs record; Setup hands it the model and the read-only state,
 * which the captions and the enabling of the commands both read. A timer then keeps the commands
 * in step with the list's selection. The data tab fills itself with the compartment tree and turns
 * wheel events into moves of the tree's scroll bar.
 */
#include "forms/campaigndialogs/actioneditors/ActionEditorTabs.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/lang/LanguageManager.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/campaigndialogs/actioneditors/CompartmentTree.h"

#include <QAction>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const TLanguageStrings kAdd{u"Ajouter", u"Add"};
const TLanguageStrings kEdit{u"Editer", u"Edit"};
const TLanguageStrings kView{u"Voir", u"View"};
const TLanguageStrings kDelete{u"Supprimer", u"Delete"};

// How many scroll steps one notch of the wheel moves the tree.
constexpr int kWheelSteps = 3;

} // namespace

TActionMessagesTab::TActionMessagesTab(QWidget* parent, const TCampaignDialogs& dialogs) : QWidget(parent)
{
    acAddMessage = new QAction(this);
    acEditMessage = new QAction(this);
    acDeleteMessage = new QAction(this);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // A tool button takes its text and enabled state from its default action, so the rest of the
    // class updates the actions and leaves the buttons alone.
    for (QAction* action : {acAddMessage, acEditMessage, acDeleteMessage}) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(button);
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    m_list = dialogs.MessageList.Require().Create(this);
    layout->addWidget(m_list->Widget(), 1);
    GuardedConnect(acAddMessage, &QAction::triggered, this, [this] {
        m_list->AddMessage();
        UpdateActions();
    });
    GuardedConnect(acEditMessage, &QAction::triggered, this, [this] {
        m_list->EditMessage();
        UpdateActions();
    });
    GuardedConnect(acDeleteMessage, &QAction::triggered, this, [this] {
        m_list->DeleteMessage();
        UpdateActions();
    });
    // The actions follow the selection as an action list's idle update does.
    auto* update = new QTimer(this);
    // Polling ten times a second catches selection changes made inside the list without needing a
    // signal from it.
    update->setInterval(100);
    GuardedConnect(update, &QTimer::timeout, this, [this] { UpdateActions(); });
    update->start();
    if (const auto languages = Languages())
        languages->RegisterComponent(this);
    RefreshLanguage();
}

TActionMessagesTab::~TActionMessagesTab()
{
    // The manager must not keep a pointer to a destroyed tab, since a later language change would
    // call RefreshLanguage on it.
    if (const auto languages = Languages())
        languages->UnregisterComponent(this);
}

void TActionMessagesTab::Setup(THxSession* session, THxModel* model, unsigned allowedTypes, bool readOnly,
                               std::function<QStringList()> kernelColumns)
{
    // Set first because RefreshLanguage picks the caption View or Edit by it and UpdateActions
    // enables the commands by it.
    m_readOnly = readOnly;
    m_list->Setup(session, model, allowedTypes, 3);
    m_list->SetReadOnly(readOnly);
    m_list->SetKernelColumnsSource(std::move(kernelColumns));
    RefreshLanguage();
    UpdateActions();
}

void TActionMessagesTab::UpdateActions()
{
    const bool selected = m_list->SelectedMessage() != nullptr;
    acAddMessage->setEnabled(!m_readOnly);
    acDeleteMessage->setEnabled(selected && !m_readOnly);
    acEditMessage->setEnabled(selected);
}

void TActionMessagesTab::RefreshLanguage()
{
    SetActionCaptionAndHint(acAddMessage, LangText(kAdd));
    SetActionCaptionAndHint(acEditMessage, LangText(m_readOnly ? kView : kEdit));
    SetActionCaptionAndHint(acDeleteMessage, LangText(kDelete));
}

TActionDataTab::TActionDataTab(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new TCompartmentTreeScrollBox(this);
    layout->addWidget(m_tree);
    // The filter sits on the tab and on the tree's viewport, so the wheel is handled alike
    // wherever over the tab it turns.
    installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
}

bool TActionDataTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt reports 120 for one notch away from the user: a delta of 240 gives 2 notches and
        // lowers the bar's value by 2 * 3 single steps, which scrolls up.
        const int notches = wheel->angleDelta().y() / 120;
        if (notches != 0) {
            QScrollBar* bar = m_tree->verticalScrollBar();
            bar->setValue(bar->value() - notches * kWheelSteps * bar->singleStep());
        }
        // Taking the event here keeps the scroll area from scrolling for the same wheel turn a
        // second time.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
