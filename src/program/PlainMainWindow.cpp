/*
 * Runs the main window: its menus, its single server session and the state it keeps between runs.
 * Connect and Disconnect both hand over to SetSession, which cancels the old session, takes the
 * new one or null, and brings title and actions in line with it. The first show event restores
 * placement and tab index, and closing stores them again before logging out. Settings come from
 * the program module; without one, restoring and storing are skipped.
 */
#include "program/PlainMainWindow.h"

#include "common/gui/DialogLayout.h"
#include "common/gui/GuiErrorGuard.h"
#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/lang/LanguageManager.h"
#include "forms/about/AboutForm.h"
#include "forms/connection/ForgotPasswordForm.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/connection/UserPasswordChangeForm.h"
#include "forms/instances/InstanceManagementForm.h"
#include "forms/preferences/PreferencesForm.h"
#include "hxclient/settings/OmbModuleHXClient.h"
#include "hxclient/syscommands/HxCommandLogout.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QShowEvent>

namespace {

const TLanguageStrings kFileMenu{u"&Fichier", u"&File"};
const TLanguageStrings kHelpMenu{u"&?", u"&?"};
const TLanguageStrings kConnect{u"Connexion à HXServer...", u"Connect to HXServer..."};
const TLanguageStrings kDisconnect{u"Déconnexion de HXServer", u"Disconnect from HXServer"};
const TLanguageStrings kChangePassword{u"Changez votre mot de passe...", u"Change your password..."};
const TLanguageStrings kForgotPassword{u"Mot de passe oublié...", u"Forgot password..."};
const TLanguageStrings kInstanceManagement{u"Gérer les alias...", u"Aliases management..."};
const TLanguageStrings kPreferences{u"Préférences...", u"Preferences..."};
const TLanguageStrings kClose{u"Fermer", u"Close"};
const TLanguageStrings kAbout{u"A propos...", u"About..."};

} // namespace

TPlainMainWindow::TPlainMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Hexwell HXClient"));
    resize(1024, 700);
    // Has to come before CreateMenus, which fetches each caption with LangText while it builds the
    // actions.
    ApplyStoredLanguage();
    CreateMenus();
}

void TPlainMainWindow::CreateMenus()
{
    // Makes an action that the window owns as its Qt parent, so no separate delete is needed. The
    // handler is a template parameter because each lambda has its own type.
    const auto action = [this](const TLanguageStrings& text, auto handler) {
        auto* a = new QAction(this);
        SetActionCaptionAndHint(a, LangText(text));
        GuardedConnect(a, &QAction::triggered, this, handler);
        return a;
    };
    acFicConnect = action(kConnect, [this] { Connect(); });
    acFicDisconnect = action(kDisconnect, [this] { Disconnect(); });
    acUserChangePassword = action(kChangePassword, [this] {
        // The session is looked up when the action fires, not when the menu is built, since it
        // changes over the window's life.
        if (m_session)
            RunPasswordChangeForm(this, *m_session, false);
    });
    acUserForgotPassword = action(kForgotPassword, [this] { RunForgotPasswordForm(this); });
    acFicInstanceManagement = action(kInstanceManagement, [this] {
        // Without a session the form gets an empty name.
        ManageInstances(this, m_session ? m_session->Params.Name : QString());
    });
    acFicPreferences = action(kPreferences, [this] { EditPreferences(this); });
    acFicClose = action(kClose, [this] { close(); });
    acHelpAbout = action(kAbout, [this] { ShowAboutBox(this); });

    QMenu* file = menuBar()->addMenu(LangText(kFileMenu));
    file->addActions({acFicConnect, acFicDisconnect, acUserChangePassword, acUserForgotPassword});
    file->addSeparator();
    file->addActions({acFicInstanceManagement, acFicPreferences});
    file->addSeparator();
    file->addAction(acFicClose);
    menuBar()->addMenu(LangText(kHelpMenu))->addAction(acHelpAbout);
    // Must follow the creation of the actions, whose pointers it uses. With no session yet, it
    // enables connecting and the forgotten-password form and disables the other two.
    UpdateActions();
}

void TPlainMainWindow::UpdateActions()
{
    // The session pointer alone decides the state, so this has to run after every change of it.
    const bool connected = m_session != nullptr;
    acFicConnect->setEnabled(!connected);
    acFicDisconnect->setEnabled(connected);
    acUserChangePassword->setEnabled(connected);
    acUserForgotPassword->setEnabled(!connected);
}

void TPlainMainWindow::Connect()
{
    if (m_session)
        return;
    // A null result leaves the title, the actions and the empty session as they are.
    if (std::unique_ptr<THxSession> session = ConnectToServer(this))
        SetSession(std::move(session));
}

void TPlainMainWindow::Disconnect()
{
    if (!m_session)
        return;
    // The server's answer changes nothing: the session ends here either way.
    THxCommandLogout logout;
    // The logout runs on the live session, so it must come before SetSession, which destroys it.
    logout.Execute(m_session.get(), false);
    SetSession(nullptr);
}

void TPlainMainWindow::SetSession(std::unique_ptr<THxSession> session)
{
    // The old session is cancelled while it still exists; the assignment below then destroys it.
    // On a disconnect the order is therefore logout, cancel, destroy.
    if (m_session)
        m_session->Cancel();
    m_session = std::move(session);
    QString title = QStringLiteral("Hexwell HXClient");
    // The title becomes the base text, the instance name and the user's login, joined by " - ";
    // without a session the base text stands alone.
    if (m_session)
        title += QStringLiteral(" - ") + m_session->Params.Name + QStringLiteral(" - ") + m_session->User->Login;
    setWindowTitle(title);
    // Reads m_session, so it has to follow the assignment.
    UpdateActions();
}

// The interface language stored in "IHMLanguage"; French when it cannot be read.
void TPlainMainWindow::ApplyStoredLanguage()
{
    TLanguageManager* languages = TLanguageManager::Instance();
    if (!languages)
        return;
    unsigned char language = lgFrench;
    // A language that cannot be read is not worth a dialog before the window
    // even shows: French stays, and the log says why.
    try {
        if (TOmbModuleHXClient* module = ProgramModule()) {
            bool ok = false;
            const int stored = module->GetKeyValue(QStringLiteral("IHMLanguage")).toInt(&ok);
            // The range is checked before narrowing to one byte: 300 would otherwise turn into 44
            // and select another language.
            if (ok && stored >= 0 && stored <= 255)
                language = static_cast<unsigned char>(stored);
        }
    } catch (...) {
        LogGuiException(std::current_exception());
    }
    // Stands outside the try block so that a language is set even after a failed read.
    languages->SetLanguage(language);
}

void TPlainMainWindow::FirstShow()
{
    if (TOmbModuleHXClient* module = ProgramModule()) {
        TWidgetPlacement placement(*this);
        module->RestoreMainWindow(placement, true);
        // A missing or unreadable entry converts to 0, the first tab.
        const int stored = module->GetKeyValue(QStringLiteral("ActiveTabIndex")).toInt();
        // Keeps the index between 0 and kTabCount - 1: a stored -1 or kTabCount falls back to 0.
        m_activeTabIndex = (stored < 0 || stored >= kTabCount) ? 0 : stored;
    }
}

void TPlainMainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window is shown again after being hidden; the flag
    // limits the restore to the first one.
    if (m_shown)
        return;
    // Set before the restore, so that a show event arriving during it does not start a second one.
    m_shown = true;
    RunGuarded(this, [this] { FirstShow(); });
    // The splash window goes only after the restore has been run.
    TSplashWindow::FreeInstance();
}

void TPlainMainWindow::StoreState()
{
    TOmbModuleHXClient* module = ProgramModule();
    if (!module)
        return;
    // Written under the same key that FirstShow reads at the next start.
    module->SetKeyValue(QStringLiteral("ActiveTabIndex"), m_activeTabIndex);
    TWidgetPlacement placement(*this);
    module->SaveMainWindow(placement, true);
}

void TPlainMainWindow::closeEvent(QCloseEvent* event)
{
    RunGuarded(this, [this] { StoreState(); });
    // Returns at once without a session, so closing an unconnected window sends no logout.
    RunGuarded(this, [this] { Disconnect(); });
    QMainWindow::closeEvent(event);
}
