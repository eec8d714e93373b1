#pragma once
// The main window as the start-up needs it: titled, restoring its placement and
// active tab at its first showing (which also frees the splash window), and
// storing them when it closes. Its File and Help menus connect and disconnect,
// look after the password, the aliases and the preferences, and show the
// about box; the lists come with the real one.

#include "hxclient/commands/HxSession.h"

#include <QMainWindow>

#include <memory>

class QAction;

class TPlainMainWindow : public QMainWindow {
public:
    explicit TPlainMainWindow(QWidget* parent = nullptr);

    int ActiveTabIndex() const { return m_activeTabIndex; }
    // The five main lists' tabs.
    static constexpr int kTabCount = 5;

    // The session of the connected user; null when not connected.
    const THxSession* Session() const { return m_session.get(); }
    // Runs the login form and takes its session (nothing when connected).
    void Connect();
    // Logs out and drops the session (nothing when not connected).
    void Disconnect();
    void SetSession(std::unique_ptr<THxSession> session);

    QAction* ConnectAction() const { return acFicConnect; }
    QAction* DisconnectAction() const { return acFicDisconnect; }
    QAction* ChangePasswordAction() const { return acUserChangePassword; }
    QAction* ForgotPasswordAction() const { return acUserForgotPassword; }
    QAction* InstanceManagementAction() const { return acFicInstanceManagement; }
    QAction* PreferencesAction() const { return acFicPreferences; }
    QAction* AboutAction() const { return acHelpAbout; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyStoredLanguage();
    void FirstShow();
    void StoreState();
    void CreateMenus();
    void UpdateActions();

    QAction* acFicConnect;
    QAction* acFicDisconnect;
    QAction* acUserChangePassword;
    QAction* acUserForgotPassword;
    QAction* acFicInstanceManagement;
    QAction* acFicPreferences;
    QAction* acFicClose;
    QAction* acHelpAbout;
    std::unique_ptr<THxSession> m_session;
    bool m_shown = false;
    int m_activeTabIndex = 0;
};
