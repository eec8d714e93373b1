#pragma once
// The client's main window: the five main lists on the tabs, the current
// session and its keep-alive thread, and the one place where a session is
// installed or removed. Its actions (menus, main tool bar, one tool bar and
// one context menu per tab) follow the connected user's rights and what is
// selected; those that belong to a list run that list's operation.

#include "common/lang/LocalizedComponent.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/grid/HxMainGridView.h"
#include "forms/mainwindow/HXStatusThread.h"
#include "forms/mainwindow/MainActionRules.h"
#include "hxclient/commands/HxSession.h"

#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TWorkflowPanel;

// The size the main window first opens with, before any placement is stored:
// its design size widened to show its tool bars whole, kept within nine
// tenths of `available` (the screen's room; invalid: no bound) so that the
// frame and title bar stay on the screen.
QSize MainWindowFirstSize(const QWidget& window, QSize available);

class TfrmMain : public QMainWindow, public ILocalizedComponent {
public:
    // The tab pages in their order; their indexes are the pages the server's
    // change dates are asked for.
    enum TPage { pgModels = mpModels, pgActions = mpActions, pgCampaigns = mpCampaigns, pgHisto = mpHisto,
                 pgMessages = mpMessages, kPageCount = kMainPageCount };
    // Makes the list of a page in the widget it fills (inside the page's tab
    // sheet), handing it the window's dialogs; null while the page has none.
    using TListFactory =
        std::function<THxMainGridView*(int page, QWidget* sheet, const TCampaignDialogsPtr& dialogs)>;

    // `dialogs` are the dialogs of the program run, for the window and its
    // lists; the sessions its logons open are made from `sources`.
    TfrmMain(TCampaignDialogsPtr dialogs, THxSessionSources sources, const TListFactory& makeList = {},
             QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Installs `session` (or none); the window owns it.
    void SetSession(std::unique_ptr<THxSession> session);
    THxSession* Session() const { return m_session.get(); }
    THXStatusThread* StatusThread() const { return m_statusThread.get(); }
    // For the keep-alive thread's period in tests; applies to the next session.
    void SetStatusPeriod(int steps, int stepMs);

    THxMainGridView* ActiveGridView() const;
    THxMainGridView* List(int page) const { return m_lists[static_cast<size_t>(page)]; }
    void RefreshActiveGrid();
    void DeleteInActiveGrid();
    bool TabSheetToPage(const QWidget* sheet, int& page) const;
    // Panel 0 shows image 1 while connected and 2 when not; panel 1 shows
    // image 23 while it has a text.
    void SetStatusPanel(int index, const QString& text);
    QString StatusPanelText(int index) const;
    // The image index a status panel shows; -1 for none.
    int StatusPanelImage(int index) const;
    QTabWidget* Pages() const { return m_pages; }
    const QString& InstanceName() const { return m_instanceName; }
    // The host of the campaign workflow panel, below the campaigns list.
    QWidget* WorkflowHost() const { return m_workflowHost; }
    TWorkflowPanel* WorkflowPanel() const { return m_workflowPanel; }
    QSplitter* CampaignsSplitter() const { return m_campSplitter; }

    // The stored active tab, 0 when out of range.
    void RestoreActiveTab();
    void StoreActiveTab();
    // Stores every list's column layout.
    void SaveLayouts();
    // Runs the login form and installs its session (nothing when connected).
    void Connect();
    // The logout command when connected, then no session, then every list's
    // filter cleared.
    void Disconnect();
    // Shows the tabs and actions the connected user has rights to: all of
    // them without a session or for a privileged user.
    void ApplyRights();
    // Enables each action as the state of the window allows (the rules of
    // MainActionRules.h); runs after every change that may move them.
    void UpdateActions();
    // What the enabling rules look at, gathered from the window and its lists.
    TMainActionState ActionState() const;
    // The "DebugMode" setting read when the window was made.
    bool DebugMenuVisible() const { return m_debugMenuVisible; }
    // Tells the user to restart: the lists' dates were formatted with the old
    // regional settings.
    void LocaleSettingsChanged();

    QAction* Action(TMainActionId id) const { return m_actions[static_cast<size_t>(id)]; }
    QAction* ConnectAction() const { return Action(acFicConnect); }
    QAction* DisconnectAction() const { return Action(acFicDisconnect); }
    QAction* ChangePasswordAction() const { return Action(acUserChangePassword); }
    QAction* ForgotPasswordAction() const { return Action(acUserForgotPassword); }
    QAction* InstanceManagementAction() const { return Action(acFicInstanceManagement); }
    QAction* PreferencesAction() const { return Action(acFicPreferences); }
    QAction* CloseAction() const { return Action(acFicClose); }
    QAction* AboutAction() const { return Action(acHelpAbout); }
    QMenu* FileMenu() const { return m_fileMenu; }
    QMenu* DebugMenu() const { return m_debugMenu; }
    QToolBar* MainToolBar() const { return m_mainBar; }
    QToolBar* TabToolBar(int page) const { return m_tabBars[static_cast<size_t>(page)]; }
    QMenu* TabPopup(int page) const { return m_popups[static_cast<size_t>(page)]; }

    void RefreshLanguage() override;

protected:
    bool event(QEvent* e) override;
    // Stores the active tab and disconnects.
    void closeEvent(QCloseEvent* e) override;
    // F5 refreshes and Delete deletes in the active list, without modifiers
    // and while no modal dialog is open.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateActions();
    void CreateMenusAndBars();
    void CreateSheets(const TListFactory& makeList);
    void BindLists();
    void ConnectionLost();
    // Reloads the list of the page being shown when the server changed its
    // data since the list's last load; a lost server disconnects and keeps
    // the previous page.
    void PageChanging(int index);
    void ShowSessionInStatus();
    // Ends the keep-alive thread, its exchange in progress at once.
    void StopStatusThread();
    void ChangeLanguage(int language);
    void SyncLanguageButtons();
    void StoreHideSetting(TMainActionId id, const QString& name);
    void ManageUsers();
    void RegenerateCompartmentXml();
    void ForceDeleteHistory();
    void RequestPolling();
    void ViewPollingHistory();
    bool Privileged() const;
    bool Administrator() const;

    std::array<QAction*, kMainActionCount> m_actions{};
    QMenu* m_fileMenu = nullptr;
    QMenu* m_displayMenu = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_debugMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QToolBar* m_mainBar = nullptr;
    std::array<QToolBar*, kPageCount> m_tabBars{};
    std::array<QMenu*, kPageCount> m_popups{};
    QTabWidget* m_pages = nullptr;
    QSplitter* m_campSplitter = nullptr;
    QWidget* m_workflowHost = nullptr;
    TWorkflowPanel* m_workflowPanel = nullptr;
    std::array<QWidget*, kPageCount> m_sheets{};
    std::array<THxMainGridView*, kPageCount> m_lists{};
    std::array<QLabel*, 2> m_panels{};
    std::array<QLabel*, 2> m_panelImages{};
    std::array<int, 2> m_panelImageIndex{-1, -1};
    const TCampaignDialogsPtr m_dialogs;
    const THxSessionSources m_sources;
    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<THXStatusThread> m_statusThread;
    QString m_instanceName;
    bool m_switching = false;
    // Set while the window closes: the lists are not reloaded for a window going away.
    bool m_closing = false;
    // Session switches under way (a switch may run inside another's refresh).
    int m_switchDepth = 0;
    // The keep-alive thread that reported a loss during a switch; 0 none.
    quint64 m_lostDuringSwitch = 0;
    bool m_debugMenuVisible = false;
    bool m_localeWarning = false;
    int m_shownPage = 0;
    int m_statusSteps = 1200;
    int m_statusStepMs = 250;
};
