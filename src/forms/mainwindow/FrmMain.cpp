/*
 * Runs the main window: five tabbed lists over one server session, with the menus, tool bars and
 * status bar that act on them. The constructor builds the actions first, then the sheets, the bars
 * and the bindings, since each step uses the objects of the one before. Session changes go through
 * SetSession, which stops the status thread, hands the session to the lists and recomputes what is
 * visible. Enabling is recomputed as a whole by UpdateActions from a snapshot of user, tab and
 * selection. Three members, m_switching, m_switchDepth and m_closing, keep tab changes, lost
 * connections and reloads from cutting into a switch.
 */
#include "forms/mainwindow/FrmMain.h"
#include "forms/workflow/WorkflowPanel.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/FitToTexts.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/XmlDateTime.h"
#include "forms/about/AboutForm.h"
#include "forms/connection/ForgotPasswordForm.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/connection/UserPasswordChangeForm.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/exchange/ExportImport.h"
#include "forms/instances/InstanceManagementForm.h"
#include "forms/lists/HxMainLists.h"
#include "forms/lists/MainListImages.h"
#include "forms/polling/ListPolling.h"
#include "forms/polling/PollerStatus.h"
#include "forms/preferences/PreferencesForm.h"
#include "forms/support/FormWidgets.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "hxclient/syscommands/HxCommandClientRefresh.h"
#include "hxclient/syscommands/HxCommandDoPolling.h"
#include "hxclient/syscommands/HxCommandLogout.h"
#include "hxclient/syscommands/HxCommandRegenerateCompXml.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include <QMutex>
#include <QMutexLocker>
#include <QStatusBar>
#include <QTabBar>

namespace {

const QString kCaption = QStringLiteral("Hexwell HXClient");
const QString kActiveTabIndex = QStringLiteral("ActiveTabIndex");
const QString kLanguageSetting = QStringLiteral("IHMLanguage");
const QString kHideRelance = QStringLiteral("HideActionRelance");
const QString kHideCloseCamp = QStringLiteral("HideActionCloseCamp");

// RefreshLanguage indexes this by page number, so the captions must stand in the order of the page
// constants.
const TLanguageStrings kTabCaptions[] = {
    {u"Modèles", u"Models"}, {u"Actions", u"Actions"}, {u"Campagnes", u"Campaigns"},
    {u"Historique", u"History"}, {u"Messages", u"Messages"}};
const TLanguageStrings kFileMenu{u"&Fichier", u"&File"};
const TLanguageStrings kDisplayMenu{u"&Affichage", u"&Display"};
const TLanguageStrings kLanguageMenu{u"Langage de l'interface", u"User interface language"};
const TLanguageStrings kHelpMenu{u"&?", u"&?"};
// Both languages must keep the placeholders in the same order and of the same kind, because the
// arguments are passed once for either text: name, server, port, login.
const TLanguageStrings kConnectedTcp{u"Connecté à %s[%s:%d] en tant que %s", u"Connected to %s[%s:%d] as %s"};
const TLanguageStrings kConnectedHttp{u"Connecté à %s[%s] en tant que %s", u"Connected to %s[%s] as %s"};
const TLanguageStrings kConnectionClosed{u"Connexion à HXServer fermée.", u"Connection to HXServer closed."};
const TLanguageStrings kLocaleChanged{u"Les paramètres régionaux ont été modifié. Il faut fermer %s et le relancer.",
                                      u"Local settings have been modified. You have to close and restart %s."};

// Status panel images of the window's image list.
constexpr int kImageConnected = 1;
constexpr int kImageNotConnected = 2;
constexpr int kImageSecured = 23;

// The session switch of every main window runs under this one lock.
QMutex& MainWindowLock()
{
    // Built on first use, which the language makes thread-safe. The mutex is not recursive: code
    // that runs while it is held must not enter SetSession again on the same thread, or it would
    // wait for itself.
    static QMutex lock;
    return lock;
}

// The order in which the lists receive a new session.
constexpr int kSessionOrder[] = {TfrmMain::pgModels, TfrmMain::pgCampaigns, TfrmMain::pgHisto, TfrmMain::pgActions,
                                 TfrmMain::pgMessages};
// The order of "refresh all".
constexpr int kRefreshAllOrder[] = {TfrmMain::pgModels, TfrmMain::pgActions, TfrmMain::pgCampaigns,
                                    TfrmMain::pgHisto, TfrmMain::pgMessages};
// The order in which a disconnection clears the filters and the window's end
// stores the layouts.
constexpr int kListOrder[] = {TfrmMain::pgActions, TfrmMain::pgModels, TfrmMain::pgCampaigns, TfrmMain::pgHisto,
                              TfrmMain::pgMessages};

// Bars and menus list their actions in order; kGroup starts a new group.
constexpr int kGroup = -1;
using TItems = std::initializer_list<int>;

// A template because QMenu and QToolBar each declare their own addSeparator. The targets share the
// QAction objects and do not own them, so a change of text, enabling or visibility shows in all of
// them at once. For example {acAddModel, kGroup, acRefreshModel} gives an entry, a separator and
// an entry.
template <typename TTarget>
void AddItems(TTarget* target, const std::array<QAction*, kMainActionCount>& actions, TItems items)
{
    for (const int item : items) {
        if (item == kGroup)
            target->addSeparator();
        else
            target->addAction(actions[static_cast<size_t>(item)]);
    }
}

// Tool bar and context menu of each tab, in page order.
const TItems kTabBarItems[] = {
    {acAddModel, acEditModel, acDeleteModel, kGroup, acRefreshModel},
    {acAddAction, acEditAction, acDeleteAction, acCopyAction, kGroup, acExecuteAction, kGroup, acRefreshAction},
    {acCampViewListeReponses, acCampViewListeReponsesRefused, kGroup, acCampFollowup, acCampClose, acCampReopen,
     acDeleteCampaign, kGroup, acRefreshCampaign},
    {acPreviewHistorique, acViewErrorHistorique, acViewLogHistorique, acDeleteHistorique, kGroup,
     acRefreshHistorique},
    {acAddMessage, acEditMessage, acDeleteMessage, kGroup, acRefreshMessage},
};
const TItems kPopupItems[] = {
    {acExpandAll, acCollapseAll, kGroup, acAddModel, acEditModel, acDeleteModel},
    {acExecuteAction, kGroup, acExpandAll, acCollapseAll, kGroup, acAddAction, acEditAction, acDeleteAction,
     acCopyAction, kGroup, acQstRestitActionFromLancement, kGroup, acHideActionRelance, acHideActionCloseCamp},
    {acExpandAll, acCollapseAll, kGroup, acCampViewListeReponses, acCampViewListeReponsesRefused, kGroup,
     acCampFollowup, acCampClose, acCampReopen, kGroup, acDeleteCampaign},
    {acExpandAll, acCollapseAll, kGroup, acPreviewHistorique, acViewErrorHistorique, acViewLogHistorique, kGroup,
     acDeleteHistorique},
    {acAddMessage, acEditMessage, acDeleteMessage},
};

// The add, edit, refresh and delete actions each list routes to its own
// operations (-1: none), in page order.
struct TListBinding {
    int Add, Edit, Refresh, Delete;
};
// BindLists indexes this by page, so a new page needs its row here, at its own position, or the
// lookup would read past the end.
constexpr TListBinding kBindings[] = {
    {acAddModel, acEditModel, acRefreshModel, acDeleteModel},
    {acAddAction, acEditAction, acRefreshAction, acDeleteAction},
    {-1, -1, acRefreshCampaign, acDeleteCampaign},
    {-1, -1, acRefreshHistorique, acDeleteHistorique},
    {acAddMessage, acEditMessage, acRefreshMessage, acDeleteMessage},
};

// Runs a list's own operation when the list of `page` is of its class.
template <typename TList>
void BindListOperation(TfrmMain& window, TMainActionId id, int page, void (TList::*operation)())
{
    // The list is looked up when the action fires, not when it is bound. The cast gives null both
    // for a page without a list and for a list of another class; the action then only updates the
    // enabling.
    GuardedConnect(window.Action(id), &QAction::triggered, &window, [&window, page, operation] {
        if (auto* list = dynamic_cast<TList*>(window.List(page)))
            (list->*operation)();
        window.UpdateActions();
    });
}

// The window's size before any placement is stored, at 96 pixels per inch:
// room for a list and, on the campaigns tab, the gauges below it.
constexpr int kFirstWidth = 1024;
constexpr int kFirstHeight = 720;

qint32 ReadSetting(const QString& name, qint32 fallback)
{
    // The fallback serves both when there is no program module and when the read fails. It is
    // assigned again after a failed read, so it does not matter what the read left in the
    // variable.
    qint32 value = fallback;
    if (TOmbModuleHXClient* module = ProgramModule())
        if (!module->ReadInteger(1, name, value))
            value = fallback;
    return value;
}

} // namespace

QSize MainWindowFirstSize(const QWidget& window, QSize available)
{
    // Widened to show the main bar and the tabs' bars with every button.
    const QSize size = WidenedToLayout(window, QSize(ScaleToScreenPPI(kFirstWidth), ScaleToScreenPPI(kFirstHeight)));
    // Each dimension is capped on its own at nine tenths of the screen: with 1000 by 700
    // available, a wanted 1024 by 720 becomes 900 by 630. Without a screen the caller passes a
    // default QSize, which is invalid, and the wanted size stands.
    return available.isValid() ? size.boundedTo(available * 9 / 10) : size;
}

TfrmMain::TfrmMain(TCampaignDialogsPtr dialogs, THxSessionSources sources, const TListFactory& makeList,
                   QWidget* parent)
    : QMainWindow(parent), m_dialogs(DialogsOrNone(std::move(dialogs))), m_sources(std::move(sources))
{
    setWindowTitle(kCaption);
    CreateActions();
    m_pages = new QTabWidget(this);
    setCentralWidget(m_pages);
    CreateSheets(makeList);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new QWidget(this);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(2, 0, 2, 0);
        m_panelImages[i] = new QLabel(panel);
        m_panelImages[i]->setFixedSize(16, 16);
        m_panels[i] = PlainLabel(panel);
        layout->addWidget(m_panelImages[i]);
        layout->addWidget(m_panels[i], 1);
        statusBar()->addWidget(panel, 1);
    }
    // There is no session yet, so this gives the first panel the "not connected" image; the
    // second, with an empty text, gets none.
    SetStatusPanel(0, QString());
    SetStatusPanel(1, QString());
    m_debugMenuVisible = ReadSetting(QStringLiteral("DebugMode"), 0) != 0;
    CreateMenusAndBars();
    BindLists();
    // setChecked does not emit triggered, so restoring the two settings neither writes them back
    // nor reloads the actions list. Both are on until a 0 has been stored.
    Action(acHideActionRelance)->setChecked(ReadSetting(kHideRelance, 1) != 0);
    Action(acHideActionCloseCamp)->setChecked(ReadSetting(kHideCloseCamp, 1) != 0);
    // Connected only now because QTabWidget already emitted currentChanged when its first tab was
    // added, at a time when the bars and bindings did not exist.
    GuardedConnect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { PageChanging(index); });
    if (const auto manager = Languages())
        manager->RegisterComponent(this);
    // Tabs and most menus were created with empty titles and the actions without any text; all of
    // them get their first texts here.
    RefreshLanguage();
    SyncLanguageButtons();
    UpdateActions();
    // Sized once the bars hold their texts.
    resize(MainWindowFirstSize(*this, screen() ? screen()->availableGeometry().size() : QSize()));
    // Installed on the application, so Delete and F5 are seen before the widget that has the
    // focus; see eventFilter.
    qApp->installEventFilter(this);
}

TfrmMain::~TfrmMain()
{
    qApp->removeEventFilter(this);
    if (const auto manager = Languages())
        manager->UnregisterComponent(this);
    // An exception that leaves a destructor ends the program, so the saving runs guarded.
    RunGuarded(this, [this] { SaveLayouts(); });
    // The thread ends before the session it copied goes.
    m_statusThread.reset();
    m_session.reset();
}

// Makes one QAction per id first, so that Action(id) can be used for any id afterwards. The
// handlers attached here are those the window serves itself; operations of a single list are
// attached in BindLists.
void TfrmMain::CreateActions()
{
    for (int id = 0; id < kMainActionCount; ++id) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(MainActionText(static_cast<TMainActionId>(id)).Name));
        m_actions[static_cast<size_t>(id)] = action;
        // Shortcuts work wherever the focus is in the window, menus closed.
        addAction(action);
    }
    // Wraps a handler so that the enabling is recomputed after it has run, for instance once
    // acFicDisconnect has removed the session. The handler is captured by value because the
    // connection outlives this method.
    const auto on = [this](TMainActionId id, auto handler) {
        GuardedConnect(Action(id), &QAction::triggered, this, [this, handler] {
            handler();
            UpdateActions();
        });
    };
    on(acFicClose, [this] { close(); });
    on(acFicConnect, [this] { Connect(); });
    on(acFicDisconnect, [this] { Disconnect(); });
    on(acUserChangePassword, [this] {
        if (m_session)
            RunPasswordChangeForm(this, *m_session, false);
    });
    on(acUserForgotPassword, [this] { RunForgotPasswordForm(this, m_sources); });
    on(acFicInstanceManagement, [this] { ManageInstances(this, m_instanceName); });
    on(acFicPreferences, [this] { EditPreferences(this); });
    on(acHelpAbout, [this] { ShowAboutBox(this); });
    on(acFicExport, [this] {
        if (Privileged())
            ExportModels(this, m_session.get());
    });
    // The privilege is tested first, so the import does not start without it, and the active list
    // reloads only when ImportModels returns true.
    on(acFicImport, [this] {
        if (Privileged() && ImportModels(this, m_session.get()))
            RefreshActiveGrid();
    });
    on(acUserManagement, [this] { ManageUsers(); });
    on(acGroupManagement, [this] {
        if (Privileged())
            m_dialogs->GroupList.Require().Execute(this, m_session.get());
    });
    on(acDefaultMessages, [this] {
        if (Privileged())
            m_dialogs->DefaultMessages.Require().Execute(this, m_session.get());
    });
    // Runs over the lists of all pages, not just the visible tab.
    on(acRefreshAll, [this] {
        for (const int page : kRefreshAllOrder)
            if (THxMainGridView* list = List(page))
                list->ExecuteRefresh();
    });
    on(acExpandAll, [this] {
        if (THxMainGridView* list = ActiveGridView())
            list->ExpandAllGroups();
    });
    on(acCollapseAll, [this] {
        if (THxMainGridView* list = ActiveGridView())
            list->CollapseAllGroups();
    });
    // The action carries its language number as data: the trigger passes it to ChangeLanguage, and
    // SyncLanguageButtons compares it with the current language.
    Action(acViewIHMLanguageFrench)->setData(int(lgFrench));
    Action(acViewIHMLanguageEnglish)->setData(int(lgEnglish));
    for (const TMainActionId id : {acViewIHMLanguageFrench, acViewIHMLanguageEnglish}) {
        Action(id)->setCheckable(true);
        on(id, [this, id] { ChangeLanguage(Action(id)->data().toInt()); });
    }
    Action(acHideActionRelance)->setCheckable(true);
    Action(acHideActionCloseCamp)->setCheckable(true);
    on(acHideActionRelance, [this] { StoreHideSetting(acHideActionRelance, kHideRelance); });
    on(acHideActionCloseCamp, [this] { StoreHideSetting(acHideActionCloseCamp, kHideCloseCamp); });
    on(acDebugRegenateCompXml, [this] { RegenerateCompartmentXml(); });
    on(acDebugForceDeleteHisto, [this] { ForceDeleteHistory(); });
    on(acDoPolling, [this] { RequestPolling(); });
    on(acViewPollingHisto, [this] { ViewPollingHistory(); });

    // Plain F5 and Delete get no shortcut here, because eventFilter sends them to whichever list
    // is active.
    Action(acCampClose)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Action(acExecuteAction)->setShortcut(QKeySequence(Qt::Key_F9));
    Action(acRefreshAll)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    Action(acFicConnect)->setIcon(QIcon(QPixmap::fromImage(MainListImages().at(kImageConnected))));
    Action(acFicDisconnect)->setIcon(QIcon(QPixmap::fromImage(MainListImages().at(kImageNotConnected))));
}

void TfrmMain::CreateSheets(const TListFactory& makeList)
{
    for (int page = 0; page < kPageCount; ++page) {
        auto* sheet = new QWidget(m_pages);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* bar = new QToolBar(sheet);
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        layout->addWidget(bar);
        m_tabBars[static_cast<size_t>(page)] = bar;
        m_sheets[static_cast<size_t>(page)] = sheet;
        m_pages->addTab(sheet, QString());
        QWidget* listHost = sheet;
        // On this page the list does not sit in the sheet itself but in the upper half of a
        // splitter, so listHost is redirected before the list is made.
        if (page == pgCampaigns) {
            // The campaigns list above, the workflow panel below.
            m_campSplitter = new QSplitter(Qt::Vertical, sheet);
            layout->addWidget(m_campSplitter, 1);
            listHost = new QWidget(m_campSplitter);
            m_workflowHost = new QWidget(m_campSplitter);
            auto* hostLayout = new QVBoxLayout(m_workflowHost);
            hostLayout->setContentsMargins(0, 0, 0, 0);
            m_workflowHost->setAutoFillBackground(true);
            // The order of these two calls sets the order on screen and the indexes: the list is
            // 0, the workflow host 1.
            m_campSplitter->addWidget(listHost);
            m_campSplitter->addWidget(m_workflowHost);
            m_campSplitter->setChildrenCollapsible(false);
            // Only index 0 is given a stretch, so height gained by the window goes to the list
            // while the workflow part keeps its own.
            m_campSplitter->setStretchFactor(0, 1);
            m_workflowHost->setMinimumHeight(30);
        }
        // With an empty factory the window has tabs but no lists, which is why the code that uses
        // m_lists tests for null.
        if (makeList)
            m_lists[static_cast<size_t>(page)] = makeList(page, listHost, m_dialogs);
    }
    // The panel draws the campaign focused in the campaigns list.
    m_workflowPanel = new TWorkflowPanel(m_workflowHost);
    // m_workflowHost is set by the time this runs, since the loop above has passed the campaigns
    // page.
    m_workflowHost->layout()->addWidget(m_workflowPanel);
    // A missing list, or one of another class, leaves the panel unattached.
    if (auto* campaigns = dynamic_cast<THxCampaignsGridView*>(m_lists[pgCampaigns]))
        campaigns->SetWorkflowPanel(m_workflowPanel);
}

// Menu titles start empty and come from RefreshLanguage, except the debug menu, whose title is the
// same in both languages. The tab bars already exist from CreateSheets and are filled here.
void TfrmMain::CreateMenusAndBars()
{
    m_fileMenu = menuBar()->addMenu(QString());
    AddItems(m_fileMenu, m_actions,
             {acFicConnect, acFicDisconnect, acUserChangePassword, acUserForgotPassword, kGroup,
              acFicInstanceManagement, acFicPreferences, kGroup, acFicExport, acFicImport, kGroup, acFicClose});
    m_displayMenu = menuBar()->addMenu(QString());
    m_languageMenu = m_displayMenu->addMenu(QString());
    AddItems(m_languageMenu, m_actions, {acViewIHMLanguageFrench, acViewIHMLanguageEnglish});
    m_debugMenu = menuBar()->addMenu(QStringLiteral("&Debug"));
    AddItems(m_debugMenu, m_actions, {acDebugRegenateCompXml, acDebugForceDeleteHisto});
    // A menu's entry in the menu bar is its menuAction, so hiding the entry means hiding that
    // action and not the QMenu.
    m_debugMenu->menuAction()->setVisible(m_debugMenuVisible);
    m_helpMenu = menuBar()->addMenu(QString());
    AddItems(m_helpMenu, m_actions, {acHelpAbout});

    m_mainBar = addToolBar(QStringLiteral("Main"));
    // Qt recognises a tool bar by its object name when it saves or restores the arrangement of a
    // window's bars, so the name must stay the same across languages and runs.
    m_mainBar->setObjectName(QStringLiteral("Main"));
    m_mainBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A bar opened on extra rows by its overflow button folds back once the
    // window is wide enough, without the button; animated, the button would stay.
    setAnimated(false);
    CollapseOverflowWhenRoom(*m_mainBar);
    AddItems(m_mainBar, m_actions,
             {acFicConnect, acFicDisconnect, kGroup, acUserManagement, acGroupManagement, acDefaultMessages, kGroup,
              acDoPolling, acViewPollingHisto, kGroup, acRefreshAll});
    for (int page = 0; page < kPageCount; ++page) {
        AddItems(m_tabBars[static_cast<size_t>(page)], m_actions, kTabBarItems[page]);
        auto* popup = new QMenu(this);
        AddItems(popup, m_actions, kPopupItems[page]);
        m_popups[static_cast<size_t>(page)] = popup;
    }
    // aboutToShow comes before the menu is drawn, so its entries show the enabling of that very
    // moment even if something changed without a signal.
    for (QMenu* menu : {m_fileMenu, m_displayMenu, m_debugMenu, m_helpMenu})
        GuardedConnect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    for (QMenu* popup : m_popups)
        GuardedConnect(popup, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

// Hands each list its own delete, refresh, edit and add actions and its context menu, then ties
// the enabling to its selection. The actions and popups must exist by now, and so must the lists'
// selection models, because Qt replaces a view's selection model when another model is set.
void TfrmMain::BindLists()
{
    // Takes an int so that -1 can be passed through; the cast to an action id happens only after
    // the test.
    const auto bind = [this](int id, THxMainGridView* list, void (THxMainGridView::*set)(QAction*)) {
        if (id >= 0)
            (list->*set)(Action(static_cast<TMainActionId>(id)));
    };
    for (int page = 0; page < kPageCount; ++page) {
        THxMainGridView* list = List(page);
        if (!list)
            continue;
        const TListBinding& b = kBindings[page];
        bind(b.Delete, list, &THxMainGridView::SetDeleteAction);
        bind(b.Refresh, list, &THxMainGridView::SetRefreshAction);
        bind(b.Edit, list, &THxMainGridView::SetEditAction);
        bind(b.Add, list, &THxMainGridView::SetAddAction);
        list->SetPopupMenu(m_popups[static_cast<size_t>(page)]);
        // Selection and reloads move the enabling of the tab's actions.
        GuardedConnect(list->Grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                       [this] { UpdateActions(); });
        // A model reset clears the selection without emitting selectionChanged, so it needs a
        // connection of its own.
        GuardedConnect(list->View(), &QAbstractItemModel::modelReset, this, [this] { UpdateActions(); });
    }
    // These are connected whether or not the page has a list, and each names the class that
    // declares its operation.
    BindListOperation(*this, acExecuteAction, pgActions, &THxActionsGridView::ExecuteSelected);
    BindListOperation(*this, acCopyAction, pgActions, &THxActionsGridView::CopySelected);
    BindListOperation(*this, acQstRestitActionFromLancement, pgActions,
                      &THxActionsGridView::CreateRestitutionFromLaunch);
    BindListOperation(*this, acCampViewListeReponses, pgCampaigns, &THxCampaignsGridView::OpenAnswers);
    BindListOperation(*this, acCampViewListeReponsesRefused, pgCampaigns, &THxCampaignsGridView::OpenRefusedAnswers);
    BindListOperation(*this, acCampFollowup, pgCampaigns, &THxCampaignsGridView::FollowUpSelected);
    BindListOperation(*this, acCampClose, pgCampaigns, &THxCampaignsGridView::CloseSelected);
    BindListOperation(*this, acCampReopen, pgCampaigns, &THxCampaignsGridView::ReopenSelected);
    BindListOperation(*this, acPreviewHistorique, pgHisto, &THxHistoriqueGridView::ViewPreview);
    BindListOperation(*this, acViewErrorHistorique, pgHisto, &THxHistoriqueGridView::ViewError);
    BindListOperation(*this, acViewLogHistorique, pgHisto, &THxHistoriqueGridView::ViewLog);
}

// A session may be without a User, so both pointers are tested. Being connected is not enough: a
// user with hxpNone gives false.
bool TfrmMain::Privileged() const
{
    return m_session && m_session->User && m_session->User->Privilege != hxpNone;
}

bool TfrmMain::Administrator() const
{
    return m_session && m_session->User && m_session->User->Privilege == hxpAdministrator;
}

// Gathers what MainEnabled needs to decide. Only the active tab's selection is filled in: with the
// models tab in front, a campaign still selected on its own tab leaves CampaignSelected at its
// default. Fields that are not set here also keep the defaults of TMainActionState.
TMainActionState TfrmMain::ActionState() const
{
    TMainActionState state;
    state.User.Connected = m_session != nullptr;
    if (m_session && m_session->User) {
        state.User.Privilege = m_session->User->Privilege;
        state.User.Rights.Assign(m_session->User->Rights);
    }
    state.DebugMenuVisible = m_debugMenuVisible;
    // Without a current sheet the page is not found and ActivePage keeps its default.
    int page = -1;
    if (TabSheetToPage(m_pages->currentWidget(), page))
        state.ActivePage = page;
    // The selection of the active tab's list, by that list's own getter.
    switch (state.ActivePage) {
    case pgModels:
        // Record indexes start at 0, so the first record counts as selected and a negative index
        // means none.
        if (const THxMainGridView* list = List(pgModels))
            state.ModelSelected = list->GetSelectedRecordIndex() >= 0;
        break;
    case pgActions:
        // The selected object need not be an action; for anything else, and for no selection, the
        // cast gives null and the action fields stay unset.
        if (const THxMainGridView* list = List(pgActions))
            if (const auto* action = dynamic_cast<const THxAction*>(list->GetSelectedObject())) {
                state.ActionSelected = true;
                state.ActionType = action->GetActionType();
            }
        break;
    case pgCampaigns:
        if (const auto* list = dynamic_cast<const THxCampaignsGridView*>(List(pgCampaigns)))
            if (const THxCampagne* campaign = list->GetSelectedCampaign()) {
                state.CampaignSelected = true;
                state.CampaignStatus = campaign->Status;
                state.CampaignRefused = campaign->NbReponseRefuse;
            }
        break;
    case pgHisto:
        if (const auto* list = dynamic_cast<const THxHistoriqueGridView*>(List(pgHisto)))
            if (const THxActionExecItem* item = list->GetSelectedExecItem()) {
                state.ExecItemSelected = true;
                state.ExecItemState = item->Status;
            }
        break;
    case pgMessages:
        if (const auto* list = dynamic_cast<const THxMessagesGridView*>(List(pgMessages)))
            state.MessageSelected = list->GetSelectedMessage() != nullptr;
        break;
    default: break;
    }
    // Unlike the fields above, this count is read whichever tab is active.
    if (const THxMainGridView* history = List(pgHisto))
        state.HistoSelectedRows = history->SelectedRowCount();
    return state;
}

// Sets all actions from one fresh snapshot, so nothing depends on their previous state. Code that
// changes what ActionState reads, such as the session, the tab or a selection, must end in a call
// to this.
void TfrmMain::UpdateActions()
{
    const std::array<bool, kMainActionCount> enabled = MainEnabled(ActionState());
    for (int id = 0; id < kMainActionCount; ++id)
        m_actions[static_cast<size_t>(id)]->setEnabled(enabled[static_cast<size_t>(id)]);
}

void TfrmMain::Connect()
{
    if (m_session)
        return;
    // A null result leaves the window disconnected as it was; otherwise SetSession takes
    // ownership.
    if (std::unique_ptr<THxSession> session = ConnectToServer(this, m_sources))
        SetSession(std::move(session));
}

// Shows or hides actions and tabs for the current user, then settles which tab is in front. The
// tab changes made here emit currentChanged; SetSession has m_switching raised at that point, so
// PageChanging does not query the server for each.
void TfrmMain::ApplyRights()
{
    TMainUser user;
    user.Connected = m_session != nullptr;
    if (m_session && m_session->User) {
        user.Privilege = m_session->User->Privilege;
        user.Rights.Assign(m_session->User->Rights);
    }
    const TMainVisibility shown = MainVisibility(user);
    for (int id = 0; id < kMainActionCount; ++id)
        m_actions[static_cast<size_t>(id)]->setVisible(shown.Actions[static_cast<size_t>(id)]);
    // Hiding the active tab moves the tab bar to a neighbour; the first tab
    // shown is wanted instead.
    const int active = m_pages->currentIndex();
    // Ctrl+Tab passes over the disabled tabs only, not the hidden ones.
    for (int page = 0; page < kPageCount; ++page) {
        m_pages->setTabVisible(page, shown.Tabs[static_cast<size_t>(page)]);
        m_pages->setTabEnabled(page, shown.Tabs[static_cast<size_t>(page)]);
    }
    // Hiding other tabs may have moved the current one, so a tab that is still visible is selected
    // again. Otherwise the lowest visible page is taken: if page 4 was active and only 1 and 2 are
    // shown, page 1 comes to the front. If no tab is shown, nothing is selected.
    if (m_pages->isTabVisible(active)) {
        m_pages->setCurrentIndex(active);
        return;
    }
    for (int page = 0; page < kPageCount; ++page)
        if (m_pages->isTabVisible(page)) {
            m_pages->setCurrentIndex(page);
            return;
        }
}

// The values are copied into the status thread when SetSession creates it, so a thread already
// running keeps its period until the next session.
void TfrmMain::SetStatusPeriod(int steps, int stepMs)
{
    m_statusSteps = steps;
    m_statusStepMs = stepMs;
}

// Takes ownership of the session; null means disconnected. The status thread must stop before the
// old session is destroyed, because it works on that session. The lists get the new pointer next,
// then a new thread starts, and the tabs are adapted last because their visibility depends on the
// user.
void TfrmMain::SetSession(std::unique_ptr<THxSession> session)
{
    // Its destructor also runs when a list throws, so the flag and the depth cannot stay raised.
    // Being declared before the locked block, it acts after the lock is released and after the
    // final reload.
    struct TFinally {
        TfrmMain& Window;
        ~TFinally()
        {
            // Captions and hints depend on the user's privilege as well as on the language, so a
            // new session needs new texts.
            Window.RefreshLanguage();
            Window.m_switching = false;
            // A loss reported while the switch ran is handled once it is over.
            if (--Window.m_switchDepth == 0 && Window.m_lostDuringSwitch != 0)
                QCoreApplication::postEvent(&Window,
                                            new TConnectionLostEvent(std::exchange(Window.m_lostDuringSwitch, 0)));
        }
    } finally{*this};
    // The depth stays raised through the reload at the end, when m_switching is already down, so a
    // loss reported during that reload is still put off. It is a counter because a switch can
    // start inside that reload; only the outermost one posts the event.
    ++m_switchDepth;
    {
        QMutexLocker locker(&MainWindowLock());
        // Tells PageChanging to ignore the tab changes that follow from the switch itself.
        m_switching = true;
        StopStatusThread();
        m_session.reset();
        m_session = std::move(session);
        // The lists receive a plain pointer, while m_session stays the owner. The second argument
        // is false while the window is closing.
        for (const int page : kSessionOrder)
            if (THxMainGridView* list = m_lists[static_cast<size_t>(page)])
                list->SetSession(m_session.get(), !m_closing);
        // The thread gets its period before it starts, and only after the lists have their
        // session.
        if (m_session) {
            m_statusThread = std::make_unique<THXStatusThread>(this, *m_session);
            m_statusThread->SetPeriod(m_statusSteps, m_statusStepMs);
            m_statusThread->start();
            ShowSessionInStatus();
        } else {
            setWindowTitle(kCaption);
            SetStatusPanel(0, QString());
            SetStatusPanel(1, QString());
            // Instance management is opened with this name, so it must not outlive the session it
            // came from.
            m_instanceName.clear();
        }
        m_pages->setEnabled(m_session != nullptr);
        ApplyRights();
        // Records the tab on which ApplyRights settled; PageChanging returns to it if the next tab
        // change finds the connection gone.
        m_shownPage = m_pages->currentIndex();
        UpdateActions();
        m_switching = false;
    }
    // Done outside the lock, since a reload lets pending events run. A closing window skips it.
    if (!m_closing)
        RefreshActiveGrid();
}

// Needs a session; both callers test for one. Without a User the login is empty. For example,
// without HTTP, an instance "Test" on server "srv" and port 4000 with login "user1" reads
// "Connected to Test[srv:4000] as user1", and the title ends in "[Test:user1]".
void TfrmMain::ShowSessionInStatus()
{
    const THxInstanceParams& params = m_session->Params;
    const QString login = m_session->User ? m_session->User->Login : QString();
    m_instanceName = params.Name;
    if (params.UseHTTP)
        SetStatusPanel(0, LangTextFmt(kConnectedHttp, params.Name, params.URL, login));
    else
        SetStatusPanel(0, LangTextFmt(kConnectedTcp, params.Name, params.Server, params.Port, login));
    // Stays empty when the security mode is 0, which also removes the image from the second panel.
    QString tls;
    if (params.SecurityMode != 0) {
        const THxPeerInfo& peer = m_session->Peer;
        tls = QStringLiteral(" Cipher : ") + peer.CipherName + QLatin1Char(' ') + QString::number(peer.CipherBits) +
              QStringLiteral(" bits ") + QStringLiteral(" CN = ") + peer.CommonName;
    }
    SetStatusPanel(1, tls);
    setWindowTitle(Format(QStringLiteral("%s - [%s:%s]"), kCaption, params.Name, login));
}

// Gives null both when no tab is current and when the tab has no list; callers must test for it.
THxMainGridView* TfrmMain::ActiveGridView() const
{
    int page = -1;
    if (!TabSheetToPage(m_pages->currentWidget(), page))
        return nullptr;
    return m_lists[static_cast<size_t>(page)];
}

void TfrmMain::RefreshActiveGrid()
{
    if (THxMainGridView* list = ActiveGridView())
        list->ExecuteRefresh();
}

void TfrmMain::DeleteInActiveGrid()
{
    if (THxMainGridView* list = ActiveGridView())
        list->ExecuteDelete();
}

// Compares sheet pointers rather than tab positions. A null sheet matches nothing, and page is
// left untouched when the result is false, so callers set their own default first.
bool TfrmMain::TabSheetToPage(const QWidget* sheet, int& page) const
{
    for (int p = 0; p < kPageCount; ++p)
        if (sheet && m_sheets[static_cast<size_t>(p)] == sheet) {
            page = p;
            return true;
        }
    return false;
}

void TfrmMain::SetStatusPanel(int index, const QString& text)
{
    if (index < 0 || index >= static_cast<int>(m_panels.size()))
        return;
    const auto i = static_cast<size_t>(index);
    m_panels[i]->setText(text);
    int image = -1;
    // The first panel's image follows the session and not the text, so m_session must be set or
    // cleared before this is called, as SetSession does. The second panel shows its image whenever
    // it has text.
    if (index == 0)
        image = m_session ? kImageConnected : kImageNotConnected;
    else if (!text.isEmpty())
        image = kImageSecured;
    // Kept beside the label because the image number cannot be read back from a pixmap; -1 means
    // no image.
    m_panelImageIndex[i] = image;
    if (image < 0)
        m_panelImages[i]->clear();
    else
        m_panelImages[i]->setPixmap(QPixmap::fromImage(MainListImages().at(image)));
}

QString TfrmMain::StatusPanelText(int index) const
{
    return m_panels.at(static_cast<size_t>(index))->text();
}

int TfrmMain::StatusPanelImage(int index) const
{
    return m_panelImageIndex.at(static_cast<size_t>(index));
}

void TfrmMain::RestoreActiveTab()
{
    // A stored index is used only if a tab with that number exists: with five tabs, 0 to 4 are
    // accepted and 7 falls back to 0, as does a failed read or a missing module.
    qint32 index = 0;
    if (TOmbModuleHXClient* module = ProgramModule())
        if (!module->ReadInteger(1, kActiveTabIndex, index) || index < 0 || index >= m_pages->count())
            index = 0;
    m_pages->setCurrentIndex(index);
}

void TfrmMain::StoreActiveTab()
{
    if (TOmbModuleHXClient* module = ProgramModule())
        module->WriteInteger(kActiveTabIndex, m_pages->currentIndex());
}

void TfrmMain::SaveLayouts()
{
    for (const int page : kListOrder)
        if (THxMainGridView* list = m_lists[static_cast<size_t>(page)])
            list->SaveLayout();
}

// Runs when the current tab changes and reloads its list only if the server reports a change later
// than the list's last load. An error reported by the server leaves the rows as they are; an error
// from 1000000 up ends the session and goes back to the tab shown before.
void TfrmMain::PageChanging(int index)
{
    // Saved before m_shownPage is overwritten, and overwritten even during a switch, so the member
    // keeps following the tab bar.
    const int previous = m_shownPage;
    m_shownPage = index;
    int page = -1;
    if (m_switching || !TabSheetToPage(m_pages->widget(index), page))
        return;
    UpdateActions();
    THxMainGridView* list = m_lists[static_cast<size_t>(page)];
    if (!list)
        return;
    // Without a session there is no date to ask for, so the list is simply told to refresh.
    if (!m_session) {
        list->ExecuteRefresh();
        return;
    }
    // Their rows show the models' names: a renamed model makes them stale,
    // though the server counts it a change of the models alone.
    TDateTime modelsChanged = 0;
    // If this extra request fails, modelsChanged stays 0 and the page's own date decides alone.
    // For example, with models changed at 10.5, actions at 10.2 and the last load at 10.4, the
    // larger date 10.5 makes the list reload, which 10.2 would not have done.
    if (page == pgActions || page == pgCampaigns) {
        THxCommandClientRefresh models(static_cast<unsigned char>(pgModels));
        models.Execute(m_session.get(), false);
        if (models.Succeeded())
            modelsChanged = XMLDateTimeToDateTime(models.GetResponseText(), true);
    }
    THxCommandClientRefresh refresh(static_cast<unsigned char>(page));
    refresh.Execute(m_session.get(), false);
    if (refresh.Succeeded()) {
        // The comparison is strict: a change at exactly the time of the last load does not reload.
        if (std::max(modelsChanged, XMLDateTimeToDateTime(refresh.GetResponseText(), true)) > list->LastLoadTime())
            list->ExecuteRefresh();
        return;
    }
    if (refresh.GetErrorCode() < 1000000)
        return; // the server answered: the list keeps its rows
    refresh.ShowError(m_pages);
    SetSession(nullptr);
    // SetSession has lowered the flag, so it is raised again. Otherwise going back would enter
    // PageChanging anew and, with no session left, refresh the previous list.
    m_switching = true;
    m_pages->setCurrentIndex(previous);
    m_shownPage = previous;
    m_switching = false;
    // Needed because PageChanging returned early for the tab change just made.
    UpdateActions();
}

// Rewrites the texts that depend on language or user. It runs in the constructor, before there is
// a session, and at the end of each switch, so it must cope with m_session being null.
void TfrmMain::RefreshLanguage()
{
    for (int page = 0; page < kPageCount; ++page)
        m_pages->setTabText(page, LangText(kTabCaptions[page]));
    m_fileMenu->setTitle(LangText(kFileMenu));
    m_displayMenu->setTitle(LangText(kDisplayMenu));
    m_languageMenu->setTitle(LangText(kLanguageMenu));
    m_helpMenu->setTitle(LangText(kHelpMenu));
    // "Voir" or "Editer" depends on the user.
    const bool connected = m_session != nullptr;
    const std::uint8_t privilege = m_session && m_session->User ? m_session->User->Privilege : hxpNone;
    for (int id = 0; id < kMainActionCount; ++id) {
        const auto action = static_cast<TMainActionId>(id);
        QAction* a = m_actions[static_cast<size_t>(id)];
        a->setText(MainActionCaption(action, connected, privilege));
        const QString hint = MainActionHint(action, connected, privilege);
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    // The panel texts and the title were formatted in the old language, so they are composed
    // again.
    if (m_session)
        ShowSessionInStatus();
    // The hint of the control under the pointer stays in the status bar until
    // the pointer leaves it: it is shown again in the new language.
    statusBar()->clearMessage();
    // Climbs from the widget under the pointer to the first parent with a status tip. The climb
    // stops at this window, which is not an ancestor of itself, and does not begin if the pointer
    // is over nothing or over another window.
    for (QWidget* hovered = QApplication::widgetAt(QCursor::pos()); hovered && isAncestorOf(hovered);
         hovered = hovered->parentWidget())
        if (!hovered->statusTip().isEmpty()) {
            statusBar()->showMessage(hovered->statusTip());
            break;
        }
}

void TfrmMain::ChangeLanguage(int language)
{
    // A click flips a checkable action before its handler runs, so choosing the language already
    // in use would leave it unchecked. The destructor puts the marks right on each way out, the
    // early return included.
    struct TSync {
        TfrmMain& Window;
        ~TSync() { Window.SyncLanguageButtons(); }
    } sync{*this};
    const auto manager = Languages();
    // The manager takes the language as an unsigned char; the range test keeps 256 from wrapping
    // to 0.
    if (!manager || language < 0 || language > 255 || language == manager->Language())
        return;
    if (TOmbModuleHXClient* module = ProgramModule())
        module->WriteInteger(kLanguageSetting, language);
    manager->SetLanguage(static_cast<unsigned char>(language));
}

// setChecked emits toggled but not triggered, so setting the marks does not lead back into
// ChangeLanguage. Without a manager French is marked.
void TfrmMain::SyncLanguageButtons()
{
    const auto manager = Languages();
    const int current = manager ? manager->Language() : lgFrench;
    for (const TMainActionId id : {acViewIHMLanguageFrench, acViewIHMLanguageEnglish})
        Action(id)->setChecked(current == Action(id)->data().toInt());
}

// The action has already flipped when its handler runs, so isChecked is the new state: ticking it
// stores 1. The setting is written before the actions list reloads.
void TfrmMain::StoreHideSetting(TMainActionId id, const QString& name)
{
    if (TOmbModuleHXClient* module = ProgramModule())
        module->WriteInteger(name, Action(id)->isChecked() ? 1 : 0);
    if (THxMainGridView* actions = List(pgActions))
        actions->ExecuteRefresh();
}

void TfrmMain::ManageUsers()
{
    if (!Privileged())
        return;
    IUserListDialog& dialog = m_dialogs->UserList.Require();
    // The policy belongs to this method and lives until Execute returns; the dialog only borrows
    // it.
    const std::unique_ptr<THxPasswordPolicy> policy = THxCommandGetPasswordPolicy::Fetch(m_session.get());
    dialog.Execute(this, m_session.get(), policy.get());
}

void TfrmMain::RegenerateCompartmentXml()
{
    // The handler tests the privilege and the debug flag itself, because hiding a menu does not by
    // itself stop its actions from being triggered.
    if (!Administrator() || !m_debugMenuVisible)
        return;
    THxCommandRegenerateCompXml regenerate;
    regenerate.Execute(m_session.get(), false);
    if (regenerate.Succeeded())
        MessageBoxPresenter()->Show(QStringLiteral("Done."), kCaption, MB_OK | MB_ICONINFORMATION);
    else
        regenerate.ShowError();
}

void TfrmMain::ForceDeleteHistory()
{
    if (!Administrator() || !m_debugMenuVisible)
        return;
    // Does nothing if the history page has no list, or one of another class.
    if (auto* history = dynamic_cast<THxHistoriqueGridView*>(List(pgHisto)))
        history->ForceDeleteSelected();
}

// Asks the server to start a polling and, once accepted, waits for the run with the returned id.
// If the request is refused, its error is shown and there is nothing to wait for.
void TfrmMain::RequestPolling()
{
    if (!m_session)
        return;
    THxCommandDoPolling polling;
    polling.Execute(m_session.get(), false);
    if (!polling.Succeeded()) {
        polling.ShowError(this);
        return;
    }
    // The tab is read after the wait, so the one in front at the end counts. Other tabs need no
    // reload now: PageChanging asks the server when the campaigns tab is opened.
    if (TfrmHxPollerStatus::WaitForPolling(this, m_session.get(), polling.GetPollingId(), *m_dialogs) &&
        m_pages->currentIndex() == pgCampaigns)
        if (THxMainGridView* campaigns = List(pgCampaigns))
            campaigns->ExecuteRefresh();
}

void TfrmMain::ViewPollingHistory()
{
    if (!m_session)
        return;
    TfrmHxListPolling history(this, m_dialogs);
    history.Execute(m_session.get());
}

void TfrmMain::LocaleSettingsChanged()
{
    // Regional changes come in bursts; one box at a time.
    if (m_localeWarning)
        return;
    m_localeWarning = true;
    // The box below runs its own event loop, in which further locale events can arrive; they find
    // the flag set and return. The destructor lowers it even if showing the box throws.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{m_localeWarning};
    const QString name = ProgramModule() ? ProgramModule()->GetModuleName() : QStringLiteral("HXClient");
    MessageBoxPresenter()->Show(LangTextFmt(kLocaleChanged, name), kCaption, MB_OK | MB_ICONWARNING);
}

bool TfrmMain::event(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange) {
        RunGuarded(this, [this] { LocaleSettingsChanged(); });
        // The event still goes to the base class, so Qt handles the locale change as well.
        return QMainWindow::event(e);
    }
    if (e->type() != TConnectionLostEvent::kType)
        return QMainWindow::event(e);
    // A thread replaced since it posted speaks of a session that is gone.
    const quint64 serial = static_cast<TConnectionLostEvent*>(e)->ThreadSerial;
    // An event posted again at the end of a switch passes through this test too, so it is dropped
    // if the switch replaced or ended the thread it speaks of. Since 0 in m_lostDuringSwitch means
    // that nothing is pending, serials must not be 0.
    if (!m_statusThread || m_statusThread->Serial() != serial)
        return true;
    // The switch processes pending events while it refreshes the active
    // list: a disconnection from there would leave it half done.
    if (m_switchDepth > 0)
        m_lostDuringSwitch = serial;
    else
        RunGuarded(this, [this] { ConnectionLost(); });
    return true;
}

// Disconnect calls this and then SetSession does so again; the second call finds no thread and
// returns. Once the pointer is null, a loss event still in the queue is ignored by event.
void TfrmMain::StopStatusThread()
{
    if (!m_statusThread)
        return;
    m_statusThread->Stop();
    m_statusThread.reset();
}

void TfrmMain::Disconnect()
{
    // The keep-alive goes first: a status exchange left hanging on the
    // server would otherwise hold the logout behind it, and a status sent
    // after the logout would report a lost connection.
    StopStatusThread();
    // The session is dropped below whatever the result of the logout, so a server that does not
    // answer cannot keep the window connected.
    if (m_session) {
        THxCommandLogout logout;
        logout.Execute(m_session.get(), false);
    }
    SetSession(nullptr);
    // Filters are cleared last, when the lists no longer have a session.
    for (const int page : kListOrder)
        if (THxMainGridView* list = m_lists[static_cast<size_t>(page)])
            list->ClearFilter();
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    RunGuarded(this, [this] {
        // Stored before disconnecting, because losing the session changes which tabs are visible
        // and may move the current one.
        StoreActiveTab();
        if (TOmbModuleHXClient* module = ProgramModule()) {
            TWidgetPlacement placement(*this);
            module->SaveMainWindow(placement, true);
        }
    });
    // Disconnecting reloads the lists and lets the event loop run (painting
    // them): work for a window that is going away.
    m_closing = true;
    // Guarded apart from the saving above, so an error there does not prevent the logout.
    RunGuarded(this, [this] { Disconnect(); });
    // Closing a window hides it and need not destroy it, so the flag is lowered again: a later
    // session must fill the lists as usual.
    m_closing = false;
    QMainWindow::closeEvent(e);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    // While a modal dialog is open, its keys are left to it.
    if (e->type() != QEvent::KeyPress || QApplication::activeModalWidget())
        return QMainWindow::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    // Only these three modifiers count; the keypad modifier is masked out, so the keypad's Delete
    // works like the main one. Ctrl+F5 has a modifier held and passes on to the refresh-all
    // shortcut.
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (held != Qt::NoModifier || (key->key() != Qt::Key_Delete && key->key() != Qt::Key_F5))
        return QMainWindow::eventFilter(watched, e);
    const bool isDelete = key->key() == Qt::Key_Delete;
    // The enabling is brought up to date before the operation and again after it, since deleting
    // or reloading changes what is selected.
    RunGuarded(this, [this, isDelete] {
        UpdateActions();
        if (isDelete)
            DeleteInActiveGrid();
        else
            RefreshActiveGrid();
        UpdateActions();
    });
    // The key counts as handled here and does not reach the focused widget.
    return true;
}

// Unlike Disconnect, it sends no logout, as the connection is gone, and leaves the lists' filters
// in place. SetSession ends the status thread.
void TfrmMain::ConnectionLost()
{
    MessageBoxPresenter()->Show(LangText(kConnectionClosed), kCaption, MB_OK | MB_ICONERROR);
    SetSession(nullptr);
}
