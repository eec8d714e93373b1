#pragma once
// The client's main window: the five main lists on the tabs, the current
// session and its keep-alive thread, and the one place where a session is
// installed or removed. Its File and Help menus connect and disconnect, look
// after the password, the aliases and the preferences, and show the about box;
// the tabs follow the connected user's rights.

#include "common/lang/LocalizedComponent.h"
#include "forms/grid/HxMainGridView.h"
#include "forms/mainwindow/HXStatusThread.h"
#include "hxclient/commands/HxSession.h"

#include <QLabel>
#include <QMainWindow>
#include <QTabWidget>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;

class TfrmMain : public QMainWindow, public ILocalizedComponent {
public:
    // The tab pages in their order; their indexes are the pages the server's
    // change dates are asked for.
    enum TPage { pgModels = 0, pgActions = 1, pgCampaigns = 2, pgHisto = 3, pgMessages = 4, kPageCount = 5 };
    // Makes the list of a page on its tab sheet; null while the page has none.
    using TListFactory = std::function<THxMainGridView*(int page, QWidget* sheet)>;

    explicit TfrmMain(const TListFactory& makeList = {}, QWidget* parent = nullptr);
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
    void SetStatusPanel(int index, const QString& text);
    QString StatusPanelText(int index) const;
    QTabWidget* Pages() const { return m_pages; }
    const QString& InstanceName() const { return m_instanceName; }

    // The stored active tab, 0 when out of range.
    void RestoreActiveTab();
    void StoreActiveTab();
    // Stores every list's column layout.
    void SaveLayouts();
    // Runs the login form and installs its session (nothing when connected).
    void Connect();
    // The logout command when connected, then no session.
    void Disconnect();
    // Shows the tabs the connected user has rights to: all of them without a
    // session or for a privileged user.
    void ApplyRights();

    QAction* ConnectAction() const { return acFicConnect; }
    QAction* DisconnectAction() const { return acFicDisconnect; }
    QAction* ChangePasswordAction() const { return acUserChangePassword; }
    QAction* ForgotPasswordAction() const { return acUserForgotPassword; }
    QAction* InstanceManagementAction() const { return acFicInstanceManagement; }
    QAction* PreferencesAction() const { return acFicPreferences; }
    QAction* CloseAction() const { return acFicClose; }
    QAction* AboutAction() const { return acHelpAbout; }

    void RefreshLanguage() override;

protected:
    bool event(QEvent* e) override;
    // Stores the active tab and disconnects.
    void closeEvent(QCloseEvent* e) override;
    // F5 refreshes and Delete deletes in the active list, without modifiers
    // and while no modal dialog is open.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateMenus();
    void UpdateActions();
    void ConnectionLost();
    // Reloads the list of the page being shown when the server changed its
    // data since the list's last load; a lost server disconnects and keeps
    // the previous page.
    void PageChanging(int index);
    void ShowSessionInStatus();

    QAction* acFicConnect = nullptr;
    QAction* acFicDisconnect = nullptr;
    QAction* acUserChangePassword = nullptr;
    QAction* acUserForgotPassword = nullptr;
    QAction* acFicInstanceManagement = nullptr;
    QAction* acFicPreferences = nullptr;
    QAction* acFicClose = nullptr;
    QAction* acHelpAbout = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QTabWidget* m_pages = nullptr;
    std::array<QWidget*, kPageCount> m_sheets{};
    std::array<THxMainGridView*, kPageCount> m_lists{};
    std::array<QLabel*, 2> m_panels{};
    std::unique_ptr<THxSession> m_session;
    std::unique_ptr<THXStatusThread> m_statusThread;
    QString m_instanceName;
    bool m_switching = false;
    int m_shownPage = 0;
    int m_statusSteps = 1200;
    int m_statusStepMs = 250;
};
