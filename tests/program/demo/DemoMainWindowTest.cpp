// The main window against the local demo server, started the way the
// program's demo run starts it: the demo users log on through the File menu
// and see the tabs of their rights.

#include "forms/connection/InstanceLoginForm.h"
#include "forms/mainwindow/FrmMain.h"
#include "forms/support/FormTestSupport.h"
#include "forms/support/GridCaptions.h"
#include "forms/support/ReadableTexts.h"
#include "forms/support/WindowShots.h"
#include "hxclient/actions/HxActionFactory.h"
#include "program/ProgramRun.h"
#include "support/hxclient/DemoServerRun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <typeinfo>

#include <gtest/gtest.h>

namespace {

class DemoMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script writes its profile where the forms read theirs.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_env.Folders.Folders.DataHome);
        const QString failure = m_server.Start(&environment);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override
    {
        m_server.Stop();
    }

    void ConnectAs(TfrmMain& window, const QString& login, const QString& password)
    {
        OnNextModal([login, password](QDialog& dialog) {
            auto* form = qobject_cast<TfrmHxInstanceLogin*>(&dialog);
            ASSERT_NE(form, nullptr);
            const int demo = form->InstanceCombo()->findText(QStringLiteral("Démo locale / Local demo (127.0.0.1)"));
            ASSERT_GE(demo, 0);
            form->InstanceCombo()->setCurrentIndex(demo);
            form->LoginCombo()->setCurrentText(login);
            form->PasswordEdit()->setText(password);
            form->OkButton()->click();
        });
        window.ConnectAction()->trigger();
    }

    TFormTestEnvironment m_env;
    TDemoServerRun m_server;
};

TEST_F(DemoMainWindow, DemoUsersLogOnAndSeeTheTabsOfTheirRights)
{
    const struct {
        const char* login;
        const char* password;
        std::array<bool, TfrmMain::kPageCount> shown; // models, actions, campaigns, history, messages
    } rows[] = {
        {"admin", "Admin#2026", {true, true, true, true, true}},
        // Its "Consultation" group holds the rights of every list.
        {"gestion", "Gestion#2026", {true, true, true, true, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.login);
        TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
        ConnectAs(window, QString::fromUtf8(row.login), QString::fromUtf8(row.password));
        ASSERT_NE(window.Session(), nullptr) << m_env.Boxes->Texts().join(u'|').toStdString()
                                             << m_env.ErrorDialogs->Errors.join(u'|').toStdString();
        EXPECT_EQ(window.Session()->User->Login, QString::fromUtf8(row.login));
        EXPECT_NE(window.StatusThread(), nullptr);
        for (int page = 0; page < TfrmMain::kPageCount; ++page)
            EXPECT_EQ(window.Pages()->isTabVisible(page), row.shown[static_cast<size_t>(page)]) << "page " << page;
        // The models page shows first and loads the demo's models.
        ASSERT_NE(window.List(TfrmMain::pgModels), nullptr);
        EXPECT_EQ(window.Pages()->currentIndex(), TfrmMain::pgModels);
        EXPECT_GT(window.List(TfrmMain::pgModels)->View()->RecordCount(), 0);
        // HX_SHOTS_DIR keeps a picture of the window in each language.
        const QString shots = qEnvironmentVariable("HX_SHOTS_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            window.resize(1000, 520);
            window.show();
            for (const unsigned char language : {lgFrench, lgEnglish}) {
                Languages()->SetLanguage(language);
                const QString prefix = QStringLiteral("demo-%1-%2").arg(QString::fromUtf8(row.login),
                                                                        language == lgFrench ? "fr" : "en");
                QCoreApplication::processEvents();
                window.grab().save(QDir(shots).filePath(prefix + QStringLiteral(".png")));
                // Each tab filled, then the File menu open over the window.
                for (int page = 0; page < TfrmMain::kPageCount; ++page) {
                    window.Pages()->setCurrentIndex(page);
                    QCoreApplication::processEvents();
                    window.grab().save(QDir(shots).filePath(prefix + QStringLiteral("-tab%1.png").arg(page)));
                }
                window.Pages()->setCurrentIndex(TfrmMain::pgModels);
                window.FileMenu()->popup(window.mapToGlobal(QPoint(8, 22)));
                QElapsedTimer shown;
                shown.start();
                while (shown.elapsed() < 300)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(QDir(shots).filePath(prefix + QStringLiteral("-filemenu.png")));
                window.FileMenu()->hide();
            }
            Languages()->SetLanguage(lgFrench);
        }
        window.close();
        EXPECT_EQ(window.Session(), nullptr);
    }
}

// At the size the window first opens with on a common screen (at 96 pixels
// per inch), in both languages, every tab of the demo's administrator shows
// its whole tool bars, the main one included, and every cell and caption of
// its list; narrowed and enlarged again, the bars keep no overflow button.
TEST_F(DemoMainWindow, TheFirstSizeShowsEveryButtonAndEveryText)
{
    TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
    // Never narrower than its design, never beyond nine tenths of the screen.
    const QSize first = MainWindowFirstSize(window, QSize(1920, 1080));
    EXPECT_GE(first.width(), 1024);
    EXPECT_EQ(first.height(), 720);
    EXPECT_EQ(MainWindowFirstSize(window, QSize(800, 600)), QSize(720, 540));
    ConnectAs(window, QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    ASSERT_NE(window.Session(), nullptr);
    window.resize(first);
    window.show();
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        const QString prefix = QStringLiteral("first-size-%1").arg(language == lgFrench ? "fr" : "en");
        for (int page = 0; page < TfrmMain::kPageCount; ++page) {
            SCOPED_TRACE(prefix.toStdString() + " page " + std::to_string(page));
            window.Pages()->setCurrentIndex(page);
            if (THxMainGridView* list = window.List(page))
                list->ExpandAllGroups();
            QCoreApplication::processEvents();
            EXPECT_EQ(UnreadableTexts(window), "");
            SaveWindowShot(window, "HX_SHOTS_DIR", prefix + QStringLiteral("-tab%1.png").arg(page));
        }
    }
    // Narrowed until the main bar folds, its overflow button pressed (the
    // bar opens on extra rows), then enlarged again: every button on one row
    // and no overflow button left.
    const auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    window.Pages()->setCurrentIndex(TfrmMain::pgModels);
    window.resize(500, first.height());
    settle();
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Main"));
    ASSERT_NE(bar, nullptr);
    auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    ASSERT_TRUE(overflow->isVisible());
    overflow->click();
    settle();
    window.resize(first);
    settle();
    EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "");
    Languages()->SetLanguage(lgFrench);
    window.close();
}

// The captions of the shown list, its columns scrolled from the first to the
// last: whole, and clear of their filter buttons.
std::string ShownListCaptionFaults(TfrmMain& window, int page)
{
    THxMainGridView* list = window.List(page);
    if (!list)
        return "no list on page " + std::to_string(page);
    QScrollBar* bar = list->Grid()->horizontalScrollBar();
    QStringList faults;
    for (const int position : {bar->minimum(), bar->maximum()}) {
        bar->setValue(position);
        QCoreApplication::processEvents();
        faults << CaptionsUnderFilterButtons(window) + CutCells(window);
    }
    bar->setValue(bar->minimum());
    faults.removeDuplicates();
    return faults.join(u'\n').toStdString();
}

// A new user's walk at the smallest screen: the campaigns' captions stay
// whole as the language switches back and forth, before the list first
// loads and after; the models' captions stay whole when the session ends
// on their tab and when it comes back.
TEST_F(DemoMainWindow, ListCaptionsStayWholeAcrossLanguagesAndDisconnection)
{
    TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
    window.resize(MainWindowFirstSize(window, QSize(1366, 768)));
    window.show();
    Languages()->SetLanguage(lgEnglish);
    ConnectAs(window, QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    ASSERT_NE(window.Session(), nullptr);
    window.Pages()->setCurrentIndex(TfrmMain::pgCampaigns);
    QCoreApplication::processEvents();
    for (const unsigned char language : {lgEnglish, lgFrench, lgEnglish, lgFrench}) {
        Languages()->SetLanguage(language);
        QCoreApplication::processEvents();
        SCOPED_TRACE(language == lgFrench ? "campaigns in French" : "campaigns in English");
        EXPECT_EQ(ShownListCaptionFaults(window, TfrmMain::pgCampaigns), "");
    }
    window.Pages()->setCurrentIndex(TfrmMain::pgModels);
    QCoreApplication::processEvents();
    window.DisconnectAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.Session(), nullptr);
    EXPECT_EQ(window.List(TfrmMain::pgModels)->View()->RecordCount(), 0);
    EXPECT_EQ(ShownListCaptionFaults(window, TfrmMain::pgModels), "") << "disconnected";
    SaveWindowShot(window, "HX_SHOTS_DIR", QStringLiteral("models-disconnected-fr.png"));
    ConnectAs(window, QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    ASSERT_NE(window.Session(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_GT(window.List(TfrmMain::pgModels)->View()->RecordCount(), 0);
    EXPECT_EQ(ShownListCaptionFaults(window, TfrmMain::pgModels), "") << "connected again";
    // The session ended on another tab: the models come back whole when
    // their tab shows again.
    window.Pages()->setCurrentIndex(TfrmMain::pgCampaigns);
    QCoreApplication::processEvents();
    window.DisconnectAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownListCaptionFaults(window, TfrmMain::pgCampaigns), "") << "disconnected on the campaigns";
    ConnectAs(window, QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    ASSERT_NE(window.Session(), nullptr);
    window.Pages()->setCurrentIndex(TfrmMain::pgModels);
    QCoreApplication::processEvents();
    EXPECT_GT(window.List(TfrmMain::pgModels)->View()->RecordCount(), 0);
    EXPECT_EQ(ShownListCaptionFaults(window, TfrmMain::pgModels), "") << "models after the campaigns";
    window.close();
}

} // namespace

namespace {

// The page whose tab holds the main action `id`; -1 for the menus' own.
int PageOfAction(int id)
{
    if (id >= acAddModel && id <= acRefreshModel)
        return TfrmMain::pgModels;
    if (id >= acAddAction && id <= acHideActionCloseCamp)
        return TfrmMain::pgActions;
    if (id >= acCampViewListeReponses && id <= acRefreshCampaign)
        return TfrmMain::pgCampaigns;
    if (id >= acPreviewHistorique && id <= acRefreshHistorique)
        return TfrmMain::pgHisto;
    if (id >= acAddMessage && id <= acRefreshMessage)
        return TfrmMain::pgMessages;
    return -1;
}

// The class of a window as the program names it (most forms declare no
// meta-object of their own).
QString ClassOf(const QWidget& widget)
{
    const char* mangled = typeid(widget).name();
    int status = 0;
    char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && name ? name : mangled);
    std::free(name);
    return text;
}

// Every window the walk opens is closed at once: a modal dialog from inside
// its loop (its class recorded), a window of its own after the action.
class TWindowCloser {
public:
    TWindowCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                Opened << ClassOf(*dialog);
                dialog->reject();
            }
        });
        m_timer.start(5);
    }
    QStringList Opened;

private:
    QTimer m_timer;
};

} // namespace

// Every entry of the menus, the bars and the lists' context menus, on the
// demo session of the program's own dialogs: each opens its real window, and
// only the entries whose dialogs other parts of the program bring answer
// "Dialog not available".
TEST_F(DemoMainWindow, EveryEntryOfTheMainWindowOpensARealWindow)
{
    // The dialogs still missing from this build, by entry (the questionnaire
    // viewer's entries apart, which wait for the viewer): none.
    const QStringList stillUnavailable{};
    // No entry of the main window opens the viewer itself: the answers
    // windows do.
    const QStringList questionnaireViewer{};

    TfrmMain window(ProgramDialogs(), ProgramSessionSources(), MakeMainList);
    window.resize(1000, 520);
    window.show();
    ConnectAs(window, QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    ASSERT_NE(window.Session(), nullptr);
    // Questions are answered No or Cancel: the walk deletes nothing.
    m_env.Boxes->Answers = std::deque<int>(10000, IDCANCEL);

    std::map<QAction*, int> ids;
    for (int id = 0; id < kMainActionCount; ++id)
        ids[window.Action(static_cast<TMainActionId>(id))] = id;
    std::vector<QAction*> walk;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->isSeparator() || action->menu() || action->text().isEmpty()
            || std::find(walk.begin(), walk.end(), action) != walk.end())
            continue;
        walk.push_back(action);
    }
    // Disconnect, then quit, last.
    for (const TMainActionId last : {acFicDisconnect, acFicClose}) {
        QAction* action = window.Action(last);
        walk.erase(std::remove(walk.begin(), walk.end(), action), walk.end());
        walk.push_back(action);
    }

    QStringList unavailable;
    QStringList opened;
    QStringList skipped;
    TWindowCloser closer;
    const QSet<QWidget*> before = [] {
        const QWidgetList list = QApplication::topLevelWidgets();
        return QSet<QWidget*>(list.begin(), list.end());
    }();
    for (QAction* action : walk) {
        const QString name = action->objectName().isEmpty() ? action->text() : action->objectName();
        SCOPED_TRACE(name.toStdString());
        const auto id = ids.find(action);
        if (id != ids.end() && PageOfAction(id->second) >= 0 && window.Session()) {
            const int page = PageOfAction(id->second);
            window.Pages()->setCurrentIndex(page);
            // The first row for which the entry is enabled (a campaign still
            // open for its closing, a run in error for its error).
            if (THxMainGridView* list = window.List(page)) {
                list->ExpandAllGroups();
                for (int record = 0; record < list->View()->RecordCount() && !action->isEnabled(); ++record) {
                    const QModelIndex row = list->View()->IndexOfRecord(record);
                    if (!row.isValid())
                        continue;
                    list->Grid()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
                    list->Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                    QCoreApplication::processEvents();
                }
            }
        }
        if (!action->isVisible() || !action->isEnabled()) {
            skipped << name;
            continue;
        }
        m_env.ErrorDialogs->Errors.clear();
        closer.Opened.clear();
        action->trigger();
        QCoreApplication::processEvents();
        // Windows of their own (the answers windows) are closed after the action.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!before.contains(top) && top != &window && top->isVisible() && !qobject_cast<QMenu*>(top)) {
                closer.Opened << ClassOf(*top);
                top->close();
            }
        for (const QString& error : m_env.ErrorDialogs->Errors)
            if (error.startsWith(QStringLiteral("Fenêtre non disponible")) || error.startsWith(QStringLiteral("Dialog not available")))
                unavailable << name;
        opened << name + QStringLiteral(": ") + closer.Opened.join(QStringLiteral(", "));
    }
    std::printf("%s\nnot shown or disabled: %s\n", opened.join(u'\n').toUtf8().constData(),
                skipped.join(QStringLiteral(", ")).toUtf8().constData());
    QStringList expected = stillUnavailable + questionnaireViewer;
    unavailable.removeDuplicates();
    std::sort(unavailable.begin(), unavailable.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unavailable, expected) << unavailable.join(QStringLiteral(", ")).toStdString();
    // The program's own administration windows.
    EXPECT_TRUE(opened.contains(QStringLiteral("acUserManagement: TfrmHXListUser"))) << opened.join(u'|').toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("acGroupManagement: TfrmHXListGroup"))) << opened.join(u'|').toStdString();
    EXPECT_EQ(window.Session(), nullptr);
}
