/*
 * Drives a real main window against a fake server on a local TCP port. The fixture starts the
 * server, then builds the window with counting lists, so that a test can set canned replies by
 * request code, install a session with SetSession and compare the panels, the loads and the
 * requests the server recorded. Installing a session also starts a keep-alive thread that sends
 * status requests (code 2), so the reply to that code has to be set first. The thread reports a
 * loss by posting an event, which the window handles once events are processed; that is why many
 * tests run the event loop before they check.
 */
#include "forms/mainwindow/FrmMain.h"
#include "forms/workflow/WorkflowPanel.h"

#include "../support/FormTestSupport.h"
#include "FakeServerSession.h"
#include "fakeserver/FakeCertificates.h"
#include "fakeserver/FakeHxSystem.h"
#include "fakeserver/FakeTcpServer.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/transport/HxTlsSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "common/base/Clock.h"

#include <gtest/gtest.h>

namespace {

const TLanguageStrings kCaption{u"Nom", u"Name"};

// A list that only records its loads.
class TCountingList : public THxMainGridView {
public:
    explicit TCountingList(QWidget* owner) : THxMainGridView(owner) {}
    int GetColumnCount() const override { return 1; }
    TLanguageStrings GetColumnCaption(int) const override { return kCaption; }
    QString GetColumnValueType(int) const override { return QStringLiteral("String"); }
    int GetDefaultGroupColumn() const override { return -1; }
    // The count goes up and the hook runs before the base class loads, so a load that fails is
    // counted too, and the hook acts in the middle of the refresh that asked for it.
    bool LoadData(QString& errorText) override
    {
        ++Loads;
        // Calling an empty std::function throws, and the hook is empty unless a test sets it.
        if (OnLoad)
            OnLoad();
        return THxMainGridView::LoadData(errorText);
    }
    int Loads = 0;
    std::function<void()> OnLoad;
};

// The server refers to m_core, so m_core is declared before it and outlives it. The login alice
// and the token "tok" that the tests expect are not set here: they come with the session
// FakeServerSession makes.
class FrmMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before NewSession is called, which puts the server's port into the
        // session.
        m_tcp.Start();
        // By default a status request succeeds, so the keep-alive thread reports no loss behind
        // the back of a test about something else.
        m_core.SetReply(2, QStringLiteral("OK\t"));
        // Stands in for the window's own way of making lists. Each list gets the page's sheet as
        // its owner and is noted in m_lists under its page number, so that the tests can reach it
        // without going through the window.
        const auto makeList = [this](int page, QWidget* sheet, const TCampaignDialogsPtr&) {
            auto* list = new TCountingList(sheet);
            list->Initialize();
            auto* refresh = new QAction(sheet);
            list->SetRefreshAction(refresh);
            m_lists[static_cast<size_t>(page)] = list;
            return list;
        };
        m_window = std::make_unique<TfrmMain>(nullptr, THxSessionSources{}, makeList);
    }
    void TearDown() override
    {
        // Several tests end with a session still installed. The window goes first, so that its
        // keep-alive thread and anything it still sends find the server running.
        m_window.reset();
        m_tcp.Stop();
    }
    // Makes a session that is ready to install without a logon. The defaults give plain TCP; with
    // `http` set the window shows the URL in place of the address and port.
    std::unique_ptr<THxSession> NewSession(unsigned char securityMode = 0, bool http = false)
    {
        auto session = FakeServerSession(m_tcp.Port());
        session->Params.Name = QStringLiteral("prod");
        session->Params.SecurityMode = securityMode;
        session->Params.UseHTTP = http;
        // Port 1 of this machine: a keep-alive over HTTP fails at once, locally.
        session->Params.URL = QStringLiteral("https://127.0.0.1:1/hx");
        // No TLS handshake takes place, so the peer's details are filled in by hand. They are set
        // for security mode 0 as well: a second panel that stays empty then shows that the window
        // goes by the mode and not by the details.
        session->Peer.CipherName = QStringLiteral("TLS_AES_256_GCM_SHA384");
        session->Peer.CipherBits = 256;
        session->Peer.CommonName = QStringLiteral("hx.example");
        return session;
    }

    TFormTestEnvironment m_env;
    TFakeHxCore m_core;
    TFakeTcpServer m_tcp{m_core};
    // Borrowed pointers, indexed by page. They are good only while m_window lives, so nothing may
    // use them after TearDown has reset it.
    std::array<TCountingList*, TfrmMain::kPageCount> m_lists{};
    std::unique_ptr<TfrmMain> m_window;
};

// Everything the status bar shows follows a change of language: the
// connection panel, and the hint of the button under the pointer, which the
// bar keeps until the pointer leaves the button.
TEST_F(FrmMainTest, TheStatusBarFollowsALanguageSwitch)
{
    m_window->resize(900, 500);
    m_window->show();
    m_window->SetSession(NewSession());
    // The bars are laid out once the shown window's events have run.
    QCoreApplication::processEvents();
    // widgetForAction gives null for an action that is not on the bar, hence the check before the
    // button is used.
    QWidget* button = m_window->MainToolBar()->widgetForAction(m_window->Action(acFicDisconnect));
    ASSERT_NE(button, nullptr);
    // This moves the real pointer. The assertion below stops the test if another widget covers the
    // button, since the hint would then belong to something else.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), button);
    // Sent by hand, so that the hint does not depend on the platform reporting the pointer's move
    // as an Enter event.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    const struct {
        unsigned char Language;
        const char* Hint;
        const char* Panel;
    } rows[] = {
        {lgFrench, "Déconnexion de HXServer", "Connecté à prod[127.0.0.1:%1] en tant que alice"},
        {lgEnglish, "Disconnect from HXServer", "Connected to prod[127.0.0.1:%1] as alice"},
        {lgFrench, "Déconnexion de HXServer", "Connecté à prod[127.0.0.1:%1] en tant que alice"},
    };
    for (const auto& row : rows) {
        Languages()->SetLanguage(row.Language);
        EXPECT_EQ(m_window->statusBar()->currentMessage(), QString::fromUtf8(row.Hint));
        EXPECT_EQ(m_window->StatusPanelText(0), QString::fromUtf8(row.Panel).arg(m_tcp.Port()));
    }
    // Away from the buttons no hint is left behind.
    QCursor::setPos(m_window->mapToGlobal(QPoint(-50, -50)));
    // With no button under the pointer, the switch must leave the message empty and not bring back
    // a translated hint.
    Languages()->SetLanguage(lgEnglish);
    EXPECT_EQ(m_window->statusBar()->currentMessage(), QString());
    // Other tests compare French texts without choosing a language, so French is put back.
    Languages()->SetLanguage(lgFrench);
}

TEST_F(FrmMainTest, SessionShowsInTheCaptionAndTheStatusPanels)
{
    const QString tcp = QStringLiteral("Connecté à prod[127.0.0.1:%1] en tant que alice").arg(m_tcp.Port());
    // One case each for plain TCP, TCP with security mode 1 and HTTP. Only the second fills the
    // cipher panel and gives it an image; for the other two the text is empty and the image is -1.
    const struct {
        unsigned char Security;
        bool Http;
        QString Panel0;
        QString Panel1;
        int Image1;
    } cases[] = {
        {0, false, tcp, {}, -1},
        {1, false, tcp, QStringLiteral(" Cipher : TLS_AES_256_GCM_SHA384 256 bits  CN = hx.example"), 23},
        {0, true, QStringLiteral("Connecté à prod[https://127.0.0.1:1/hx] en tant que alice"), {}, -1},
    };
    // Before any session the first panel has image 2, the same as after a disconnection; with a
    // session it has image 1.
    EXPECT_EQ(m_window->StatusPanelImage(0), 2);
    EXPECT_EQ(m_window->StatusPanelImage(1), -1);
    for (const auto& c : cases) {
        // In the HTTP case the keep-alive fails at once, but the loss is only a posted event. The
        // checks below process no events, so the session is still there when they look.
        m_window->SetSession(NewSession(c.Security, c.Http));
        EXPECT_EQ(m_window->StatusPanelText(0), c.Panel0);
        EXPECT_EQ(m_window->StatusPanelText(1), c.Panel1);
        EXPECT_EQ(m_window->StatusPanelImage(0), 1);
        EXPECT_EQ(m_window->StatusPanelImage(1), c.Image1);
        EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Hexwell HXClient - [prod:alice]"));
        EXPECT_EQ(m_window->InstanceName(), QStringLiteral("prod"));
        EXPECT_TRUE(m_window->Pages()->isEnabled());
        ASSERT_NE(m_window->StatusThread(), nullptr);
        // Each case ends disconnected, so the next one cannot pass on texts left over from this
        // one.
        m_window->SetSession(nullptr);
    }
    EXPECT_EQ(m_window->StatusPanelText(0), QString());
    EXPECT_EQ(m_window->StatusPanelImage(0), 2);
    EXPECT_EQ(m_window->StatusPanelImage(1), -1);
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Hexwell HXClient"));
    EXPECT_EQ(m_window->StatusThread(), nullptr);
    EXPECT_FALSE(m_window->Pages()->isEnabled());
}

TEST_F(FrmMainTest, SwitchGivesEachListACopyAndLoadsOnlyTheActiveOne)
{
    // The page is chosen before there is a session, so the change of page cannot account for a
    // load counted below.
    m_window->Pages()->setCurrentIndex(TfrmMain::pgCampaigns);
    // Building the window and choosing the page may already have loaded lists; only the loads of
    // the switch are to count.
    for (TCountingList* list : m_lists)
        list->Loads = 0;
    m_window->SetSession(NewSession());
    for (int page = 0; page < TfrmMain::kPageCount; ++page) {
        TCountingList* list = m_lists[static_cast<size_t>(page)];
        ASSERT_NE(list->Session(), nullptr);
        // The list must hold a session object of its own: a pointer to the window's session would
        // tie the list to an object the window replaces.
        EXPECT_NE(list->Session(), m_window->Session());
        EXPECT_EQ(list->Loads, page == TfrmMain::pgCampaigns ? 1 : 0) << page;
    }
    // Optional: when the variable names a folder, a picture of the window is saved there. The
    // checks do not depend on it.
    const QString shots = qEnvironmentVariable("HX_GRID_SHOTS");
    if (!shots.isEmpty()) {
        m_window->resize(640, 300);
        m_window->show();
        QCoreApplication::processEvents();
        m_window->grab().save(shots + QStringLiteral("/main-window.png"));
    }
    // The page number comes back through the second argument and the result tells whether the
    // widget is one of the sheets. The window itself is a widget but no sheet, so it gives false.
    int page = -1;
    EXPECT_TRUE(m_window->TabSheetToPage(m_window->Pages()->widget(3), page));
    EXPECT_EQ(page, 3);
    EXPECT_FALSE(m_window->TabSheetToPage(m_window.get(), page));
}

TEST_F(FrmMainTest, LostConnectionTellsTheUserAndInstallsNoSession)
{
    // The error reply has to be in place before the session is installed, because the thread may
    // send its first status request straight away.
    m_core.SetReply(2, QStringLiteral("ERR\t9999\tInvalid token"));
    m_window->SetSession(NewSession());
    QElapsedTimer clock;
    clock.start();
    // The loss crosses from the keep-alive thread to this one as an event, so events must be
    // processed until the session is gone. Ten seconds is the limit, so a loss that never arrives
    // fails the test and does not hang it.
    while (m_window->Session() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_window->Session(), nullptr);
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Connexion à HXServer fermée.")});
    // The mask keeps only the icon bits, so the box's buttons play no part in the comparison.
    EXPECT_EQ(m_env.Boxes->Boxes.front().Flags & MB_ICONMASK, MB_ICONERROR);
    // Losing the session also reloads the first list, which then has no session to load from and
    // keeps this text as its error.
    EXPECT_EQ(m_lists[0]->LastErrorText(), QStringLiteral("Non connecté"));
    // No logout: the lost session gets no further request.
    for (const TFakeRequest& request : m_core.Requests())
        EXPECT_EQ(request.Code, 2);
}

TEST_F(FrmMainTest, StoredActiveTabOutOfRangeOpensTheModelsTab)
{
    // With five pages the valid numbers are 0 to 4. The values -1 and 5 lie just outside and both
    // lead to page 0, while 3 and 4 are taken as they are.
    const struct {
        int Stored;
        int Active;
    } cases[] = {{-1, 0}, {5, 0}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        ProgramModule()->WriteInteger(QStringLiteral("ActiveTabIndex"), c.Stored);
        // Starting from page 1, which no case expects, shows that RestoreActiveTab itself made the
        // change.
        m_window->Pages()->setCurrentIndex(1);
        m_window->RestoreActiveTab();
        EXPECT_EQ(m_window->Pages()->currentIndex(), c.Active) << c.Stored;
    }
    m_window->Pages()->setCurrentIndex(2);
    m_window->StoreActiveTab();
    // Starts at a value that is no page, so a read that leaves it untouched cannot look like a
    // stored page.
    qint32 stored = -1;
    EXPECT_TRUE(ProgramModule()->ReadInteger(1, QStringLiteral("ActiveTabIndex"), stored));
    EXPECT_EQ(stored, 2);
}

} // namespace

namespace {

TEST_F(FrmMainTest, ShowingAPageReloadsItsListOnlyWhenTheServerChangedLater)
{
    const QDateTime loadTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC);
    // Holds the time of each load at 10:00:00 UTC. The clock is given local time while the replies
    // carry UTC, so the comparison must come out the same in whatever time zone the test runs.
    TClock::SetFixed(loadTime.toLocalTime());
    m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
    m_window->SetSession(NewSession());
    // Only a server time strictly later than the load causes a reload: 10:00:01 does, 10:00:00 and
    // 09:59:59 do not.
    const struct {
        const char* Reply;
        int Loads;
    } cases[] = {
        {"OK\t2024-05-01T10:00:00Z", 0}, // the same time as the last load
        {"OK\t2024-05-01T09:59:59Z", 0},
        {"OK\t2024-05-01T10:00:01Z", 1},
        {"ERR\t9996\tUnknown page", 0}, // a server-side error changes nothing
    };
    for (const auto& c : cases) {
        m_core.SetReply(3, QString::fromLatin1(c.Reply));
        m_window->Pages()->setCurrentIndex(TfrmMain::pgActions);
        TCountingList* actions = m_lists[TfrmMain::pgActions];
        // The first visit loads; later ones ask the server first.
        actions->Loads = 0;
        // Loads the list under the fixed clock, so its load time is exactly 10:00:00 in each case,
        // even after a case that reloaded it. The counter is then cleared, which leaves only the
        // load made by coming back to the page.
        actions->Refresh();
        actions->Loads = 0;
        // Leaving for the models page and coming back is what makes the window ask. The models
        // page may send a question of its own, so the check below takes the last one.
        m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
        m_window->Pages()->setCurrentIndex(TfrmMain::pgActions);
        EXPECT_EQ(actions->Loads, c.Loads) << c.Reply;
        EXPECT_EQ(m_window->Pages()->currentIndex(), TfrmMain::pgActions) << c.Reply;
        // The keep-alive thread's status requests come in between.
        QString lastRefresh;
        for (const TFakeRequest& request : m_core.Requests())
            if (request.Code == 3)
                lastRefresh = request.Text;
        // The request is the code 3, a tab and the number of the page being shown.
        EXPECT_EQ(lastRefresh, QStringLiteral("3\t1")) << c.Reply;
        // An error in the reply still proves that the server answers, so even the last case keeps
        // the session and, as checked after the loop, shows no error.
        EXPECT_NE(m_window->Session(), nullptr);
    }
    EXPECT_TRUE(m_env.Services->Errors.isEmpty());
    // Gives the real clock back; the fixed time is set through a static call and would otherwise
    // stay for later tests.
    TClock::SetFixed(std::nullopt);
}

TEST_F(FrmMainTest, UnreachableServerOnAPageChangeDisconnectsAndKeepsThePreviousPage)
{
    m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
    m_window->SetSession(NewSession());
    // The session is left in place with nothing behind it, so the page change is the first to
    // notice. TearDown stops the server again, so Stop has to bear a second call.
    m_tcp.Stop();
    m_window->Pages()->setCurrentIndex(TfrmMain::pgHisto);
    EXPECT_EQ(m_window->Pages()->currentIndex(), TfrmMain::pgModels);
    EXPECT_EQ(m_window->Session(), nullptr);
    // The failed page change is to be reported once, not again for the disconnection that follows
    // from it.
    ASSERT_EQ(m_env.Services->Errors.size(), 1);
    for (const TFakeRequest& request : m_core.Requests())
        EXPECT_NE(request.Code, 1) << "no logout";
}

} // namespace

namespace {

TEST_F(FrmMainTest, ClosingWhileConnectedLogsOutAndStoresTheActiveTab)
{
    // Closing sends a logout (code 1), which needs a reply of its own.
    m_core.SetReply(1, QStringLiteral("OK\t"));
    m_window->SetSession(NewSession());
    m_window->Pages()->setCurrentIndex(TfrmMain::pgMessages);
    m_window->show();
    m_window->close();
    EXPECT_EQ(m_window->Session(), nullptr);
    // The keep-alive's status request (code 2), cancelled by the closing, may
    // still reach the server after the logout: the logout is the last of the
    // window's own requests.
    std::vector<TFakeRequest> own;
    for (const TFakeRequest& request : m_core.Requests())
        if (request.Code != 2)
            own.push_back(request);
    ASSERT_FALSE(own.empty());
    // The logout carries the session's token, so it must be sent before the window lets go of the
    // session.
    EXPECT_EQ(own.back().Text, QStringLiteral("1\ttok"));
    qint32 stored = -1;
    ProgramModule()->ReadInteger(1, QStringLiteral("ActiveTabIndex"), stored);
    EXPECT_EQ(stored, TfrmMain::pgMessages);
}

// A closing window gives up its lists' sessions but reloads none of them:
// nobody sees them again, and a reload paints them first.
TEST_F(FrmMainTest, ClosingReleasesTheListsSessionsWithoutReloadingThem)
{
    m_core.SetReply(1, QStringLiteral("OK\t"));
    m_window->SetSession(NewSession());
    m_window->show();
    // Installing the session has just loaded the active list, so the counters are cleared for the
    // closing alone.
    for (TCountingList* list : m_lists)
        list->Loads = 0;
    m_window->close();
    EXPECT_EQ(m_window->Session(), nullptr);
    for (int page = 0; page < TfrmMain::kPageCount; ++page) {
        const TCountingList* list = m_lists[static_cast<size_t>(page)];
        EXPECT_EQ(list->Session(), nullptr) << page;
        EXPECT_EQ(list->Loads, 0) << page;
    }
}

TEST_F(FrmMainTest, F5AndDeleteWorkOnTheActiveListOnlyWithoutModifiersAndModalDialogs)
{
    m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
    m_window->SetSession(NewSession());
    TCountingList* models = m_lists[TfrmMain::pgModels];
    // The Delete key does not delete anything by itself: it triggers the action given to the list,
    // so counting the triggers is enough here.
    QAction deleteAction;
    int deletes = 0;
    QObject::connect(&deleteAction, &QAction::triggered, [&] { ++deletes; });
    models->SetDeleteAction(&deleteAction);
    // The first two cases show each key at work. The others change one thing at a time, a modifier
    // or an open modal dialog, and expect neither a load nor a deletion.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        bool Modal;
        int Loads;
        int Deletes;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier, false, 1, 0},
        {Qt::Key_Delete, Qt::NoModifier, false, 0, 1},
        {Qt::Key_Delete, Qt::ControlModifier, false, 0, 0},
        {Qt::Key_F5, Qt::ShiftModifier, false, 0, 0},
        {Qt::Key_F5, Qt::NoModifier, true, 0, 0},
    };
    for (const auto& c : cases) {
        models->Loads = 0;
        deletes = 0;
        // Made in every pass but shown only for the modal case; it is destroyed at the end of the
        // pass, so it cannot block the keys of a later case.
        QDialog modal;
        if (c.Modal) {
            modal.setModal(true);
            modal.show();
        }
        // The key goes to the grid inside the list, where the focus would be. sendEvent returns
        // only after the event is handled, so the counters can be read at once.
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers);
        QApplication::sendEvent(models->Grid(), &press);
        EXPECT_EQ(models->Loads, c.Loads) << c.Key << " " << c.Modifiers << " " << c.Modal;
        EXPECT_EQ(deletes, c.Deletes) << c.Key << " " << c.Modifiers << " " << c.Modal;
    }
}

} // namespace

// A loss reported by the keep-alive thread of a session since replaced must not
// end the session now installed; the current thread's report still does.
TEST_F(FrmMainTest, ALossReportedForAReplacedSessionLeavesTheNewOneInstalled)
{
    m_window->SetSession(NewSession());
    ASSERT_NE(m_window->StatusThread(), nullptr);
    // The serial number is what ties a reported loss to one thread. It is read now because the
    // next SetSession replaces the thread.
    const quint64 oldSerial = m_window->StatusThread()->Serial();
    m_window->SetSession(NewSession());
    ASSERT_NE(m_window->StatusThread(), nullptr);
    ASSERT_NE(m_window->StatusThread()->Serial(), oldSerial);

    // Plays the late report of the old thread. The event queue takes ownership of a posted event
    // and deletes it, so it must be made with new and not be deleted here.
    QCoreApplication::postEvent(m_window.get(), new TConnectionLostEvent(oldSerial));
    QCoreApplication::processEvents();
    EXPECT_NE(m_window->Session(), nullptr);
    EXPECT_TRUE(m_env.Boxes->Texts().isEmpty());

    // The same event with the current serial does end the session, which shows that the first one
    // was ignored for its number and not because such events go unhandled.
    QCoreApplication::postEvent(m_window.get(), new TConnectionLostEvent(m_window->StatusThread()->Serial()));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->Session(), nullptr);
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Connexion à HXServer fermée.")});
}

namespace {

// The switch ends the keep-alive thread's exchange at once: a status request
// that never gets its reply does not hold the disconnection for the read
// time-out (ten minutes here).
TEST_F(FrmMainTest, DisconnectingWhileAStatusHangsDoesNotWaitOutTheReadTimeOut)
{
    m_core.SetReply(1, QStringLiteral("OK\t"));
    m_core.SetFault(2, TFakeFault::NeverReply);
    auto session = NewSession();
    // In milliseconds. It has to be set before the session is installed, since the keep-alive
    // thread starts its exchange from there.
    session->Options.ReadTimeout = 600000;
    m_window->SetSession(std::move(session));
    QElapsedTimer clock;
    clock.start();
    const auto statusSent = [&] {
        for (const TFakeRequest& request : m_core.Requests())
            if (request.Code == 2)
                return true;
        return false;
    };
    // The disconnection is worth timing only while a request is really hanging, so the test first
    // waits until the server has recorded one.
    while (!statusSent() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(statusSent());
    clock.restart();
    m_window->Disconnect();
    // The limit is a tenth of the read time-out: generous for a slow machine, yet out of reach if
    // the disconnection waited for the reply.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(m_window->Session(), nullptr);
    EXPECT_EQ(m_window->StatusThread(), nullptr);
    // The hanging status request must not keep the logout from being sent; it is the last request
    // the server sees.
    EXPECT_EQ(m_core.Requests().back().Code, 1);
    // A loss posted by the stopped thread would still be in the queue; processing events brings it
    // out before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_env.Boxes->Texts().isEmpty()) << "a stopped thread reports no loss";
}

// Regional settings changed under the program: a warning to restart, nothing else.
TEST_F(FrmMainTest, ChangedRegionalSettingsAskForARestart)
{
    const struct {
        unsigned char Language;
        const char16_t* Text;
    } rows[] = {
        {lgFrench, u"Les paramètres régionaux ont été modifié. Il faut fermer HXClient et le relancer."},
        {lgEnglish, u"Local settings have been modified. You have to close and restart HXClient."},
    };
    m_window->SetSession(NewSession());
    for (const auto& row : rows) {
        Languages()->SetLanguage(row.Language);
        // Each language is to give exactly one box, so the box of the row before is removed.
        m_env.Boxes->Boxes.clear();
        QEvent change(QEvent::LocaleChange);
        QApplication::sendEvent(m_window.get(), &change);
        // An assertion and not an expectation, because front() on an empty list is undefined.
        ASSERT_EQ(m_env.Boxes->Texts(), QStringList{QString::fromUtf16(row.Text)});
        EXPECT_EQ(m_env.Boxes->Boxes.front().Flags & MB_ICONMASK, MB_ICONWARNING);
        EXPECT_NE(m_window->Session(), nullptr);
    }
}

// The main tool bar, the five tab bars and the five context menus list their
// actions in order, groups apart; the debug menu shows only with "DebugMode".
TEST_F(FrmMainTest, BarsAndMenusListTheirActionsInOrder)
{
    // Turns a list of actions into one line to compare: object names split by spaces, with "|" for
    // a separator. A connect action, a separator and a close action give "acFicConnect |
    // acFicClose". Object names do not change with the language, unlike the captions.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList list;
        for (const QAction* action : actions)
            list << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        return list.join(u' ');
    };
    EXPECT_EQ(names(m_window->FileMenu()->actions()),
              "acFicConnect acFicDisconnect acUserChangePassword acUserForgotPassword | acFicInstanceManagement "
              "acFicPreferences | acFicExport acFicImport | acFicClose");
    EXPECT_EQ(names(m_window->MainToolBar()->actions()),
              "acFicConnect acFicDisconnect | acUserManagement acGroupManagement acDefaultMessages | acDoPolling "
              "acViewPollingHisto | acRefreshAll");
    // Indexed by page, like `popups` below. Both need one entry per page, in page order, or the
    // loop would compare the wrong page or read past the end.
    const char* bars[] = {
        "acAddModel acEditModel acDeleteModel | acRefreshModel",
        "acAddAction acEditAction acDeleteAction acCopyAction | acExecuteAction | acRefreshAction",
        "acCampViewListeReponses acCampViewListeReponsesRefused | acCampFollowup acCampClose acCampReopen "
        "acDeleteCampaign | acRefreshCampaign",
        "acPreviewHistorique acViewErrorHistorique acViewLogHistorique acDeleteHistorique | acRefreshHistorique",
        "acAddMessage acEditMessage acDeleteMessage | acRefreshMessage",
    };
    const char* popups[] = {
        "acExpandAll acCollapseAll | acAddModel acEditModel acDeleteModel",
        "acExecuteAction | acExpandAll acCollapseAll | acAddAction acEditAction acDeleteAction acCopyAction | "
        "acQstRestitActionFromLancement | acHideActionRelance acHideActionCloseCamp",
        "acExpandAll acCollapseAll | acCampViewListeReponses acCampViewListeReponsesRefused | acCampFollowup "
        "acCampClose acCampReopen | acDeleteCampaign",
        "acExpandAll acCollapseAll | acPreviewHistorique acViewErrorHistorique acViewLogHistorique | "
        "acDeleteHistorique",
        "acAddMessage acEditMessage acDeleteMessage",
    };
    for (int page = 0; page < TfrmMain::kPageCount; ++page) {
        EXPECT_EQ(names(m_window->TabToolBar(page)->actions()), bars[page]) << page;
        EXPECT_EQ(names(m_window->TabPopup(page)->actions()), popups[page]) << page;
    }
    EXPECT_EQ(names(m_window->DebugMenu()->actions()), "acDebugRegenateCompXml acDebugForceDeleteHisto");
    EXPECT_FALSE(m_window->DebugMenu()->menuAction()->isVisible());
    EXPECT_EQ(m_window->Action(acCampClose)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(m_window->Action(acExecuteAction)->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(m_window->Action(acRefreshAll)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    ASSERT_NE(m_window->WorkflowHost(), nullptr);
    ASSERT_NE(m_window->WorkflowPanel(), nullptr);
    // The panel must sit directly in its host, and the host somewhere inside the campaigns page,
    // so that it shows only with that page.
    EXPECT_EQ(m_window->WorkflowPanel()->parentWidget(), m_window->WorkflowHost());
    EXPECT_TRUE(m_window->Pages()->widget(TfrmMain::pgCampaigns)->isAncestorOf(m_window->WorkflowHost()));
    ProgramModule()->WriteInteger(QStringLiteral("DebugMode"), 1);
    // The setting is written after the fixture's window was built, so a second window is made to
    // pick it up. No list factory is passed, so this one makes its own lists and leaves m_lists
    // alone.
    TfrmMain debug(nullptr, THxSessionSources{});
    EXPECT_TRUE(debug.DebugMenu()->menuAction()->isVisible());
}

} // namespace

namespace {

// A logon through the fake's TLS front: the second status panel names the
// negotiated cipher, its bits and the server certificate's common name.
TEST_F(FrmMainTest, ATlsLogonShowsTheCipherItsBitsAndTheCommonName)
{
    const std::unique_ptr<TFakeCertificates> certificates = TFakeCertificates::Create();
    // Makes the client accept the certificate created for this test. The setting is static and is
    // cleared at the end, so that other tests do not inherit it.
    THxTlsSettings::SetTrustedCAFile(certificates->CAFile());
    // The fixture's server speaks plain TCP, so this test has its own core and server, with a user
    // who can really log on. The core comes first because the other two refer to it.
    TFakeHxCore core;
    TFakeHxSystem system{core};
    TFakeUser alice;
    alice.Login = QStringLiteral("alice");
    alice.Password = QStringLiteral("s3cret");
    alice.Privilege = 1;
    system.AddUser(alice);
    TFakeTcpServer secure{core};
    const TFakeTlsConfig config = certificates->Valid();
    secure.Start(&config);
    THxInstanceParams params;
    params.Name = QStringLiteral("secure");
    params.Server = QStringLiteral("127.0.0.1");
    params.Port = secure.Port();
    params.SecurityMode = smTLS;
    THxCommandLogon logon;
    logon.InstanceParams = &params;
    logon.Sources.Module = ProgramModule();
    logon.Login = alice.Login;
    logon.Password = alice.Password;
    TDateTime expiry = -1;
    bool mustChange = false;
    // A real logon, so the peer's details come from the handshake and are not filled in by hand as
    // in NewSession.
    std::unique_ptr<THxSession> session = logon.Logon(expiry, mustChange);
    ASSERT_TRUE(session && session->IsValid()) << logon.GetErrorCode();
    // Copied before the session moves into the window, as the local pointer is empty from then on.
    const THxPeerInfo peer = session->Peer;
    m_window->SetSession(std::move(session));
    ASSERT_FALSE(peer.CipherName.isEmpty());
    EXPECT_EQ(m_window->StatusPanelText(1), QStringLiteral(" Cipher : %1 %2 bits  CN = 127.0.0.1")
                                                .arg(peer.CipherName)
                                                .arg(peer.CipherBits));
    EXPECT_GE(peer.CipherBits, 128);
    EXPECT_EQ(m_window->StatusPanelImage(1), 23);
    EXPECT_TRUE(core.Requests().front().Tls);
    // The window outlives this function's server and core, so its session and keep-alive thread
    // must be gone before they are.
    m_window->SetSession(nullptr);
    secure.Stop();
    THxTlsSettings::ClearTrustedCAFileOverride();
}

} // namespace

namespace {

// The switch refreshes the active list, which processes pending events: a
// loss reported then (by the new session's own thread) waits until the
// switch is over, so that the session is never removed half installed.
TEST_F(FrmMainTest, ALossReportedDuringTheSwitchIsHandledAfterIt)
{
    m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
    bool posted = false;
    // Runs inside LoadData, while SetSession is still refreshing the active list. It reports a
    // loss only once and only when a thread exists, since the event needs that thread's serial.
    m_lists[TfrmMain::pgModels]->OnLoad = [&] {
        if (posted || !m_window->StatusThread())
            return;
        posted = true;
        QCoreApplication::postEvent(m_window.get(), new TConnectionLostEvent(m_window->StatusThread()->Serial()));
        // Delivers the event to the window in the middle of the switch, the very moment at which
        // removing the session would do harm.
        QCoreApplication::processEvents();
    };
    m_window->SetSession(NewSession());
    // Without this the test could pass with no loss reported. It also pins an order: the
    // keep-alive thread exists before the active list is refreshed.
    ASSERT_TRUE(posted);
    EXPECT_NE(m_window->Session(), nullptr);
    EXPECT_EQ(m_window->StatusPanelImage(0), 1);
    EXPECT_TRUE(m_env.Boxes->Texts().isEmpty());
    // The loss was put off and not dropped: the next round of events ends the session and tells
    // the user.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_window->Session(), nullptr);
    EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Connexion à HXServer fermée.")});
}

} // namespace
