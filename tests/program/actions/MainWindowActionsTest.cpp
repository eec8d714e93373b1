/*
 * Drives the main window's actions, tabs and menus through real logons against a fake server
 * listening on 127.0.0.1. Before each test the fixture creates one user, starts the server and
 * adds a profile holding its port; the test then builds its own window and connects through the
 * window's own connect action and login dialog. Outcomes are read from both ends: the window's
 * session, tabs and texts, and the tokens and requests the fakes recorded. Rights have to be given
 * to the user before the connection, as the tabs are checked right after it.
 */
#include "forms/mainwindow/FrmMain.h"

#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/connection/InstanceLoginForm.h"
#include "forms/support/FormTestSupport.h"
#include "hxclient/objects/HxRights.h"
#include "program/ProgramRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenuBar>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The window under test is not a member: each test builds it after SetUp, when the profile and the
// listening server are already there.
class MainWindowActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default user holds no privilege and no right. Tests that need more call AddAlice
        // again under the same login before they connect, and count on the latest call deciding.
        AddAlice(0, {});
        // Started before the profile is filled in, because the profile needs the port the server
        // listens on.
        m_tcp.Start();
        THxInstanceParams params;
        params.Name = QStringLiteral("prod");
        params.Server = QStringLiteral("127.0.0.1");
        params.Port = m_tcp.Port();
        THxInstanceList list;
        TFormTestEnvironment::AddProfile(list, params, {QStringLiteral("alice")}, QStringLiteral("alice"));
    }
    void TearDown() override { m_tcp.Stop(); }

    // Alice with `privilege` and the rights numbered in `rights`.
    void AddAlice(int privilege, std::initializer_list<int> rights)
    {
        TFakeUser alice;
        alice.Login = QStringLiteral("alice");
        alice.Password = QStringLiteral("s3cret");
        alice.Privilege = privilege;
        // Each listed number sets one bit, so {0, 7} sets bits 0 and 7 and an empty list leaves
        // them all clear. The user carries the set in its text form.
        THxRights bits;
        for (const int right : rights)
            bits.SetBit(right, true);
        alice.Rights = bits.ToString();
        m_system.AddUser(alice);
    }

    void ConnectAs(TfrmMain& window, const QString& password)
    {
        // The handler must be registered before the action is triggered: the login dialog is
        // modal, so code placed after the trigger would run only once the dialog had closed.
        OnNextModal([password](QDialog& dialog) {
            auto* login = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
            ASSERT_NE(login, nullptr);
            // Only the password is typed. The instance and the login have to be preset from the
            // profile, which is why SetUp names alice there.
            login->PasswordEdit()->setText(password);
            login->OkButton()->click();
        });
        window.ConnectAction()->trigger();
    }
    int Logouts() const
    {
        // Counts the recorded requests with code 1, over the whole test and not per session, so an
        // expected value of 1 also shows that no earlier step sent one.
        int n = 0;
        for (const TFakeRequest& r : m_core.Requests())
            n += r.Code == 1 ? 1 : 0;
        return n;
    }

    TFormTestEnvironment m_env;
    // Declared before the system and the TCP server, which both take a reference to it when
    // constructed; the reverse order of destruction lets it outlive them.
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeTcpServer m_tcp{m_core};
};

TEST_F(MainWindowActions, ConnectAndDisconnectFollowTheSession)
{
    TfrmMain window(ProgramDialogs(), ProgramSessionSources());
    const struct {
        QAction* action;
        bool whenConnected;
        bool whenNot;
    } rows[] = {
        {window.ConnectAction(), false, true},
        {window.DisconnectAction(), true, false},
        {window.ChangePasswordAction(), true, false},
        {window.ForgotPasswordAction(), false, true},
        {window.InstanceManagementAction(), true, true},
        {window.PreferencesAction(), true, true},
        {window.AboutAction(), true, true},
    };
    // Compares every row with the column for the given state, so one table serves before the
    // logon, during the session and after it.
    const auto check = [&](bool connected) {
        for (const auto& row : rows)
            EXPECT_EQ(row.action->isEnabled(), connected ? row.whenConnected : row.whenNot)
                << row.action->text().toStdString() << " connected=" << connected;
    };
    check(false);
    EXPECT_EQ(window.ConnectAction()->text(), QStringLiteral("Connexion à HXServer..."));
    EXPECT_EQ(window.ConnectAction()->toolTip(), QStringLiteral("Connexion à HXServer"));

    // The refused attempt comes first: it must leave no session and still let the same window
    // connect with the right password.
    ConnectAs(window, QStringLiteral("wrong"));
    EXPECT_EQ(window.Session(), nullptr);
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    // Exactly one token is active, the window's own, so the refused attempt left none on the
    // server.
    EXPECT_EQ(m_system.ActiveTokens(), QStringList{window.Session()->Token});
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("prod")));
    EXPECT_EQ(window.InstanceName(), QStringLiteral("prod"));
    EXPECT_NE(window.StatusThread(), nullptr);
    EXPECT_TRUE(window.Pages()->isEnabled());
    check(true);

    window.DisconnectAction()->trigger();
    EXPECT_EQ(window.Session(), nullptr);
    EXPECT_EQ(Logouts(), 1);
    EXPECT_TRUE(m_system.ActiveTokens().isEmpty());
    EXPECT_EQ(window.StatusThread(), nullptr);
    check(false);
}

TEST_F(MainWindowActions, ClosingLogsOut)
{
    TfrmMain window(ProgramDialogs(), ProgramSessionSources());
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    // The window was never shown; Qt delivers the close event to a hidden widget too, so the
    // logout can be tested without displaying it.
    window.close();
    EXPECT_EQ(window.Session(), nullptr);
    EXPECT_EQ(Logouts(), 1);
}

// Each user sees the tabs of the rights he holds; a privileged user sees them
// all, and a hidden active tab gives way to the first one still shown.
TEST_F(MainWindowActions, TabsFollowTheRightsOfTheUser)
{
    const struct {
        const char* name;
        int privilege;
        std::initializer_list<int> rights;
        int activeBefore;
        // Indexed by page number. Rights 0 and 7 show pages 1 and 4, so active page 0 is hidden
        // and page 1 takes over; with right 3 alone only page 2 is left, and it becomes active.
        // Right 100 adds no tab, and privileges 1 and 2 show all five with no right set.
        std::array<bool, TfrmMain::kPageCount> shown; // models, actions, campaigns, history, messages
        int activeAfter;
    } rows[] = {
        {"administrator", 1, {}, 3, {true, true, true, true, true}, 3},
        {"developer", 2, {}, 4, {true, true, true, true, true}, 4},
        {"all tab rights", 0, {0, 1, 2, 3, 7}, 2, {true, true, true, true, true}, 2},
        {"actions and messages", 0, {0, 7}, 0, {false, true, false, false, true}, 1},
        {"history only, active kept", 0, {2}, 3, {false, false, false, true, false}, 3},
        {"models and campaigns", 0, {1, 3, 100}, 4, {true, false, true, false, false}, 0},
        {"campaigns only", 0, {3}, 1, {false, false, true, false, false}, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AddAlice(row.privilege, row.rights);
        TfrmMain window(ProgramDialogs(), ProgramSessionSources());
        // Chosen before connecting, while no tab is hidden yet, so that the logon itself has to
        // move away from a page it hides.
        window.Pages()->setCurrentIndex(row.activeBefore);
        ConnectAs(window, QStringLiteral("s3cret"));
        ASSERT_NE(window.Session(), nullptr);
        for (int page = 0; page < TfrmMain::kPageCount; ++page)
            EXPECT_EQ(window.Pages()->isTabVisible(page), row.shown[static_cast<size_t>(page)]) << "page " << page;
        EXPECT_EQ(window.Pages()->currentIndex(), row.activeAfter);
        // Without a session every tab is back.
        window.DisconnectAction()->trigger();
        for (int page = 0; page < TfrmMain::kPageCount; ++page)
            EXPECT_TRUE(window.Pages()->isTabVisible(page)) << "page " << page;
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab go from tab to tab over the ones the rights
// hide, wrapping at either end, and never show a hidden tab's page.
TEST_F(MainWindowActions, CtrlTabSkipsTheTabsTheRightsHide)
{
    // Every tab but the history.
    AddAlice(0, {0, 1, 3, 7});
    TfrmMain window(ProgramDialogs(), ProgramSessionSources());
    window.Pages()->setCurrentIndex(0);
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    // The rows below mean something only if page 3 is really hidden, so the test stops here
    // otherwise.
    ASSERT_FALSE(window.Pages()->isTabVisible(3));
    // From 2 forward, hidden page 3 is passed over and 4 is reached; back from 4 gives 2. Forward
    // from 4 wraps to 0, and back from 0 wraps to 4.
    const struct {
        int from;
        bool back;
        int to;
    } rows[] = {
        {2, false, 4},
        {4, true, 2},
        {4, false, 0},
        {0, true, 4},
    };
    const auto ctrlTab = [&window](bool back) {
        // Shift+Tab comes as Backtab from the keyboard.
        QKeyEvent press(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
        // Sent straight to the tab widget, so the test needs neither a shown window nor keyboard
        // focus, and the result can be read as soon as the call returns.
        QApplication::sendEvent(window.Pages(), &press);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        // Sets the start page for each row, so a wrong result in one row does not carry over to
        // the next.
        window.Pages()->setCurrentIndex(row.from);
        ctrlTab(row.back);
        EXPECT_EQ(window.Pages()->currentIndex(), row.to);
    }
}

// The menus and tabs speak the interface language and follow its switch.
TEST_F(MainWindowActions, MenusAndTabsFollowTheLanguage)
{
    AddAlice(hxpAdministrator, {});
    TfrmMain window(ProgramDialogs(), ProgramSessionSources());
    // Texts are compared exactly, mnemonic ampersands included. The %1 in the status text stands
    // for the server's port, known only at run time.
    const struct {
        unsigned char language;
        const char* suffix;
        QStringList menus;
        QStringList file;
        QString firstTab;
        QString status;
    } rows[] = {
        {lgFrench, "fr", {"&Fichier", "&Affichage", "&Debug", "&?"},
         {"Connexion à HXServer...", "Déconnexion de HXServer", "Changez votre mot de passe...", "Mot de passe oublié...",
          "", "Gérer les alias...", "Préférences...", "", "Exporter...", "Importer...", "", "Quitter"},
         "Modèles", "Connecté à prod[127.0.0.1:%1] en tant que alice"},
        {lgEnglish, "en", {"&File", "&Display", "&Debug", "&?"},
         {"Connect to HXServer...", "Disconnect from HXServer", "Change your password...", "Forgot password...", "",
          "Aliases management...", "Preferences...", "", "Export...", "Import...", "", "Exit"},
         "Models", "Connected to prod[127.0.0.1:%1] as alice"},
    };
    // Connected once, before the loop: the status text has to be rewritten in the new language
    // while the session stays open.
    ConnectAs(window, QStringLiteral("s3cret"));
    ASSERT_NE(window.Session(), nullptr);
    for (const auto& row : rows) {
        Languages()->SetLanguage(row.language);
        QStringList menus;
        for (QAction* menu : window.menuBar()->actions())
            menus << menu->text();
        EXPECT_EQ(menus, row.menus);
        QStringList file;
        for (QAction* action : window.menuBar()->actions().at(0)->menu()->actions())
            file << action->text();
        EXPECT_EQ(file, row.file);
        EXPECT_EQ(window.AboutAction()->text(), row.language == lgFrench ? "A propos..." : "About...");
        EXPECT_EQ(window.Pages()->tabText(0), row.firstTab);
        EXPECT_EQ(window.StatusPanelText(0), row.status.arg(m_tcp.Port()));
        // HX_SHOTS_DIR keeps a picture of the window for a look at its layout.
        const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
        if (!shots.isEmpty()) {
            window.resize(900, 500);
            window.show();
            window.menuBar()->actions().at(0)->menu()->popup(window.mapToGlobal(QPoint(0, 0)));
            // Lets Qt handle the pending show and layout events before the pictures are taken.
            QCoreApplication::processEvents();
            QDir().mkpath(shots);
            window.grab().save(QDir(shots).filePath(QStringLiteral("mainwindow-%1.png").arg(row.suffix)));
            // The open menu is a window of its own and does not appear in the main window's
            // picture, so it is saved separately.
            window.menuBar()->actions().at(0)->menu()->grab().save(
                QDir(shots).filePath(QStringLiteral("filemenu-%1.png").arg(row.suffix)));
            // Closes the menu so that it is not still open when the next language is set.
            window.menuBar()->actions().at(0)->menu()->hide();
        }
    }
}

} // namespace
