// The main window with its five real lists against the stateful fake server
// loaded with the demo data, on 127.0.0.1: the session comes from a real
// logon, and what each action sent is read from the server's request log.

#include "forms/mainwindow/FrmMain.h"
#include "forms/polling/PollerStatus.h"
#include "support/gui/ShownWindows.h"
#include "forms/workflow/WorkflowGeometry.h"
#include "forms/workflow/WorkflowPanel.h"

#include "../support/FormTestSupport.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "common/text/LocaleFormats.h"
#include "common/text/LocaleInfo.h"
#include "fakeserver/FakeHxOracle.h"
#include "fakeserver/FakeModuleCampaignShared.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/campaigndialogs/CampaignDialogs.h"
#include "forms/lists/HxMainLists.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/objects/HxPasswordPolicy.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "support/gui/ReadableWidgets.h"
#include "support/hxclient/FakeServerLogon.h"

#include <QItemSelectionModel>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScreen>
#include <QPushButton>
#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The list command of each page, in page order.
constexpr int kListCodes[] = {1028, 1024, 1039, 1029, 1092};

THxMainGridView* MakeList(int page, QWidget* owner, const TCampaignDialogsPtr& dialogs)
{
    THxMainGridView* list = nullptr;
    switch (page) {
    case TfrmMain::pgModels: list = new THxModelsGridView(owner, dialogs); break;
    case TfrmMain::pgActions: list = new THxActionsGridView(owner, dialogs); break;
    case TfrmMain::pgCampaigns: list = new THxCampaignsGridView(owner, dialogs); break;
    case TfrmMain::pgHisto: list = new THxHistoriqueGridView(owner, dialogs); break;
    default: list = new THxMessagesGridView(owner, dialogs); break;
    }
    list->Initialize();
    return list;
}

// Records what the administration forms were given.
struct TAdminCall {
    QString Form;
    QString Token;
    bool Policy = false;
};
class TAdminDialogs : public IUserListDialog, public IGroupListDialog, public IDefaultMessagesDialog {
public:
    int Execute(QWidget*, THxSession* session, THxPasswordPolicy* policy) override
    {
        Calls.push_back({QStringLiteral("users"), session ? session->Token : QString(), policy != nullptr});
        return 1;
    }
    int Execute(QWidget* owner, THxSession* session) override
    {
        // Group and default-message forms share the signature: the caller
        // names the form through the slot it used.
        Calls.push_back({Next, session ? session->Token : QString(), false});
        (void)owner;
        return 1;
    }
    QString Next;
    std::vector<TAdminCall> Calls;
};

class FrmMainDemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(m_oracle.LoadDemo(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo"), why))
            << why.toStdString();
        m_tcp.Start();
    }
    void TearDown() override
    {
        m_window.reset();
        m_tcp.Stop();
        EXPECT_EQ(m_oracle.Complaints().join(u'\n').toStdString(), "");
    }

    // The window (after "DebugMode" is set: it is read at creation) with a
    // logged-on session of `login`.
    void Open(const QString& login, const QString& password, int debugMode = 0, int page = TfrmMain::pgModels)
    {
        // The demo server takes one session per user: the previous one logs out.
        if (m_window)
            m_window->Disconnect();
        m_window.reset();
        ProgramModule()->WriteInteger(QStringLiteral("DebugMode"), debugMode);
        m_window = std::make_unique<TfrmMain>(m_dialogs, THxSessionSources{ProgramModule(), nullptr}, MakeList);
        m_window->Pages()->setCurrentIndex(page);
        int code = 0;
        std::unique_ptr<THxSession> session = LogonAtFakeServer(m_tcp.Port(), login, password, &code);
        ASSERT_NE(session, nullptr) << code;
        m_window->SetSession(std::move(session));
        ASSERT_NE(m_window->Session(), nullptr);
        m_mark = m_core.Requests().size();
    }
    // The requests since the last mark, keep-alive left out; moves the mark.
    std::vector<TFakeRequest> Sent()
    {
        std::vector<TFakeRequest> sent;
        const std::vector<TFakeRequest> all = m_core.Requests();
        for (size_t i = m_mark; i < all.size(); ++i)
            if (all[i].Code != 2)
                sent.push_back(all[i]);
        m_mark = all.size();
        return sent;
    }
    static std::vector<int> Codes(const std::vector<TFakeRequest>& requests)
    {
        std::vector<int> codes;
        for (const TFakeRequest& r : requests)
            codes.push_back(r.Code);
        return codes;
    }
    // Triggers an action as the user would: its enabling brought up to date first.
    void Run(TMainActionId id)
    {
        m_window->UpdateActions();
        m_window->Action(id)->trigger();
    }
    // Selects the data rows of `records` in `list`.
    static void SelectRecords(THxMainGridView& list, const std::vector<int>& records)
    {
        QItemSelectionModel* selection = list.Grid()->selectionModel();
        selection->clearSelection();
        for (const int record : records) {
            const QModelIndex row = list.View()->IndexOfRecord(record);
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        }
    }

    TFormTestEnvironment m_env;
    TFakeHxCore m_core;
    TFakeHxSystem m_system{m_core};
    TFakeHxOracle m_oracle{m_core, m_system};
    TFakeTcpServer m_tcp{m_core};
    // The dialogs the window is given; a test fills in its doubles.
    std::shared_ptr<TCampaignDialogs> m_dialogs = std::make_shared<TCampaignDialogs>();
    std::unique_ptr<TfrmMain> m_window;
    size_t m_mark = 0;
};

TEST_F(FrmMainDemoTest, DisconnectSendsTheLogoutThenClearsEveryListsFilter)
{
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    const QString token = m_window->Session()->Token;
    THxMainGridView* models = m_window->List(TfrmMain::pgModels);
    ASSERT_GT(models->View()->RecordCount(), 0);
    for (int page = 0; page < TfrmMain::kPageCount; ++page) {
        m_window->List(page)->ColumnById(0)->FilterValues = QSet<QString>{QStringLiteral("nothing")};
        m_window->List(page)->View()->Changed();
    }
    Run(acFicDisconnect);
    const std::vector<TFakeRequest> sent = Sent();
    ASSERT_EQ(Codes(sent), std::vector<int>{1});
    EXPECT_EQ(sent[0].Text, QStringLiteral("1\t") + token);
    EXPECT_EQ(m_window->Session(), nullptr);
    for (int page = 0; page < TfrmMain::kPageCount; ++page)
        EXPECT_FALSE(m_window->List(page)->ColumnById(0)->FilterValues.has_value()) << page;
    EXPECT_TRUE(m_system.ActiveTokens().isEmpty());
}

// A disconnection empties the lists but keeps their columns' widths, which
// the models' names had set: nothing shrinks to the captions.
TEST_F(FrmMainDemoTest, ADisconnectionKeepsTheColumnsWidths)
{
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    m_window->show();
    QCoreApplication::processEvents();
    THxMainGridView* models = m_window->List(TfrmMain::pgModels);
    ASSERT_GT(models->View()->RecordCount(), 0);
    std::vector<int> widths;
    for (int tag = 0; tag < models->View()->ColumnCount(); ++tag)
        widths.push_back(models->Grid()->columnWidth(tag));
    Run(acFicDisconnect);
    QCoreApplication::processEvents();
    EXPECT_EQ(models->View()->RecordCount(), 0);
    for (int tag = 0; tag < models->View()->ColumnCount(); ++tag)
        EXPECT_EQ(models->Grid()->columnWidth(tag), widths[static_cast<size_t>(tag)]) << tag;
}

// The regeneration goes out only for an administrator while "DebugMode" shows
// the debug menu; it carries no token.
TEST_F(FrmMainDemoTest, RegenerationOnlyForAnAdministratorWithTheDebugMenu)
{
    const struct {
        const char* Login;
        const char* Password;
        int DebugMode;
        bool Sent;
    } rows[] = {
        {"admin", "Admin#2026", 1, true},
        {"admin", "Admin#2026", 0, false},
        {"dev", "Dev#2026", 1, false},
        {"gestion", "Gestion#2026", 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Login) + " DebugMode=" + std::to_string(row.DebugMode));
        m_env.Boxes->Boxes.clear();
        Open(QString::fromUtf8(row.Login), QString::fromUtf8(row.Password), row.DebugMode);
        EXPECT_EQ(m_window->DebugMenu()->menuAction()->isVisible(), row.DebugMode != 0);
        const int before = m_system.RegenerateCount();
        Run(acDebugRegenateCompXml);
        const std::vector<TFakeRequest> sent = Sent();
        if (row.Sent) {
            ASSERT_EQ(Codes(sent), std::vector<int>{9});
            EXPECT_EQ(sent[0].Text, QStringLiteral("9"));
            EXPECT_EQ(m_system.RegenerateCount(), before + 1);
            EXPECT_EQ(m_env.Boxes->Texts(), QStringList{QStringLiteral("Done.")});
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(m_env.Boxes->Texts().isEmpty());
        }
    }
}

// The forced deletion sends the ids of the history list's selected rows after
// a Yes, then reloads the history; a No sends nothing.
// The panel below the campaigns list draws the campaign focused in it, and
// nothing once the session is gone.
TEST_F(FrmMainDemoTest, TheWorkflowPanelFollowsTheFocusedCampaign)
{
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 0, TfrmMain::pgCampaigns);
    auto* campaigns = dynamic_cast<THxCampaignsGridView*>(m_window->List(TfrmMain::pgCampaigns));
    ASSERT_NE(campaigns, nullptr);
    ASSERT_NE(m_window->WorkflowPanel(), nullptr);
    ASSERT_GE(campaigns->View()->RecordCount(), 2);
    for (const int record : {1, 0}) {
        SelectRecords(*campaigns, {record});
        const THxCampagne* focused = campaigns->GetSelectedCampaign();
        ASSERT_NE(focused, nullptr);
        const THxCampagne* drawn = m_window->WorkflowPanel()->Campaign();
        ASSERT_NE(drawn, nullptr) << record;
        EXPECT_EQ(drawn->ModelName, focused->ModelName);
        EXPECT_EQ(drawn->DateArrete, focused->DateArrete);
    }
    m_window->Disconnect();
    EXPECT_EQ(m_window->WorkflowPanel()->Campaign(), nullptr);
}

// The window as the program first shows it, no placement stored, at 96 and
// 144 pixels per inch: a size to work in, bounded by the screen, and on the
// campaigns tab, whether it is the first tab shown or a later one, the list
// at its minimum height at least and the gauges of the focused campaign in
// the panel below. With HX_MAIN_SHOTS naming a folder, the pictures go there.
TEST_F(FrmMainDemoTest, TheFirstShowLeavesRoomForTheCampaignsAndTheirGauges)
{
    for (const int ppi : {96, 144}) {
        for (const int firstPage : {int(TfrmMain::pgCampaigns), int(TfrmMain::pgModels)}) {
            SCOPED_TRACE(testing::Message() << ppi << " ppi, first page " << firstPage);
            TScreenMetrics::SetPixelsPerInch(ppi);
            Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 0, firstPage);
            m_window->show();
            QCoreApplication::processEvents();
            const QRect screen = m_window->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(m_window->geometry())) << m_window->width() << "x" << m_window->height();
            EXPECT_GE(m_window->width(), std::min(ScaleToScreenPPI(1000), screen.width() * 9 / 10));
            EXPECT_GE(m_window->height(), std::min(ScaleToScreenPPI(700), screen.height() * 9 / 10));

            m_window->Pages()->setCurrentIndex(TfrmMain::pgCampaigns);
            auto* campaigns = dynamic_cast<THxCampaignsGridView*>(m_window->List(TfrmMain::pgCampaigns));
            ASSERT_NE(campaigns, nullptr);
            ASSERT_GT(campaigns->View()->RecordCount(), 0);
            SelectRecords(*campaigns, {0});
            QCoreApplication::processEvents();
            EXPECT_GE(campaigns->Grid()->height(), 200);
            TWorkflowPanel& panel = *m_window->WorkflowPanel();
            ASSERT_NE(panel.Campaign(), nullptr);
            EXPECT_TRUE(panel.isVisible());
            const TGaugeRects rects = WorkflowGaugeRects(panel.width(), panel.height());
            QFont title;
            title.setBold(true);
            title.setPixelSize(WorkflowFontPixels(15, ppi));
            const TGaugeGeometry g = WorkflowGaugeGeometry(rects.Respondents, QFontMetricsF(title).height());
            EXPECT_TRUE(g.Fits) << panel.width() << "x" << panel.height();
            EXPECT_GT(g.CaptionPoints, 0) << panel.width() << "x" << panel.height();
            const QString shots = qEnvironmentVariable("HX_MAIN_SHOTS");
            if (!shots.isEmpty())
                m_window->grab().save(QStringLiteral("%1/main-first-show-%2dpi-page%3.png").arg(shots).arg(ppi).arg(firstPage));
        }
    }
    TScreenMetrics::SetPixelsPerInch(96);
}

// A model renamed while the campaigns and actions were loaded: back on their
// tab, the rows show the new name without a Refresh.
TEST_F(FrmMainDemoTest, ARenamedModelShowsOnTheCampaignsAndActionsTabsWithoutARefresh)
{
    const struct {
        int Page;
        int NameColumn; // the model's name in the page's rows
        const char* Model;
    } cases[] = {{TfrmMain::pgCampaigns, 1, "Budget 2027"}, {TfrmMain::pgActions, 4, "Effectifs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 0, c.Page);
        THxMainGridView& list = *m_window->List(c.Page);
        const auto shows = [&](const QString& name) {
            for (int record = 0; record < list.View()->RecordCount(); ++record)
                if (list.View()->DisplayText(record, c.NameColumn) == name)
                    return true;
            return false;
        };
        const QString model = QString::fromUtf8(c.Model);
        ASSERT_TRUE(shows(model));
        m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
        // The rename, stamped by the server after the tab's load whatever the second.
        const QString renamed = model + QStringLiteral(" (révisé)");
        m_oracle.WithState([&](TFakeHxState& state) {
            for (const qint64 id : state.Select(QStringLiteral("models"), [&](const QJsonObject& m) {
                     return m.value(QStringLiteral("Name")).toString() == model;
                 }))
                (*state.Find(QStringLiteral("models"), id))[QStringLiteral("Name")] = renamed;
            for (int second = 0; second < 3; ++second)
                state.Touch(TFakeHxState::PageModels);
            return 0;
        });
        Sent();
        m_window->Pages()->setCurrentIndex(c.Page);
        const std::vector<int> codes = Codes(Sent());
        EXPECT_NE(std::find(codes.begin(), codes.end(), kListCodes[c.Page]), codes.end());
        EXPECT_TRUE(shows(renamed));
        EXPECT_FALSE(shows(model));
    }
}

TEST_F(FrmMainDemoTest, ForcedHistoryDeletionSendsTheSelectedRunsAfterYes)
{
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 1, TfrmMain::pgHisto);
        auto* history = dynamic_cast<THxHistoriqueGridView*>(m_window->List(TfrmMain::pgHisto));
        ASSERT_NE(history, nullptr);
        ASSERT_GE(history->View()->RecordCount(), 2);
        SelectRecords(*history, {0, 1});
        const QStringList ids{QString::number(history->ExecItems().GetItem(0)->Id),
                              QString::number(history->ExecItems().GetItem(1)->Id)};
        m_env.Boxes->Answers = {answer};
        Run(acDebugForceDeleteHisto);
        const std::vector<TFakeRequest> sent = Sent();
        ASSERT_EQ(m_env.Boxes->Texts(),
                  QStringList{QStringLiteral("Etes vous sûr(e) de vouloir supprimer ces lignes d'historique ?")});
        m_env.Boxes->Boxes.clear();
        if (answer == IDNO) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(Codes(sent), (std::vector<int>{11, 1029}));
        // No token, then the ids as "Item" children, in selection order.
        const QStringList fields = sent[0].Fields;
        ASSERT_EQ(fields.size(), 2);
        const QString xml = fields[1];
        const qsizetype first = xml.indexOf(QStringLiteral("<Item>") + ids[0] + QStringLiteral("</Item>"));
        const qsizetype second = xml.indexOf(QStringLiteral("<Item>") + ids[1] + QStringLiteral("</Item>"));
        EXPECT_GE(first, 0) << xml.toStdString();
        EXPECT_GT(second, first) << xml.toStdString();
        EXPECT_EQ(xml.count(QStringLiteral("<Item>")), 2);
        for (int i = 0; i < history->ExecItems().Count(); ++i)
            EXPECT_FALSE(ids.contains(QString::number(history->ExecItems().GetItem(i)->Id)));
    }
}

// Deleting history rows is offered to every connected user with rows
// selected: the server judges the right to delete them, and a refusal is
// shown with the rows left in place.
TEST_F(FrmMainDemoTest, HistoryDeletionIsOfferedForSelectedRowsAndTheServerJudgesTheRight)
{
    const struct {
        const char* Login;
        const char* Password;
        bool Deleted;
    } rows[] = {
        // No privilege, the history tab by right 2, without right 72.
        {"gestion", "Gestion#2026", false},
        {"dev", "Dev#2026", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Login);
        m_env.Services->Errors.clear();
        Open(QString::fromUtf8(row.Login), QString::fromUtf8(row.Password), 0, TfrmMain::pgHisto);
        auto* history = dynamic_cast<THxHistoriqueGridView*>(m_window->List(TfrmMain::pgHisto));
        ASSERT_NE(history, nullptr);
        int finished = -1;
        for (int i = 0; i < history->ExecItems().Count() && finished < 0; ++i)
            if (history->ExecItems().GetItem(i)->Status >= 2)
                finished = i;
        ASSERT_GE(finished, 0);
        const std::int64_t id = history->ExecItems().GetItem(finished)->Id;
        m_window->UpdateActions();
        EXPECT_FALSE(m_window->Action(acDeleteHistorique)->isEnabled());
        SelectRecords(*history, {finished});
        m_window->UpdateActions();
        EXPECT_TRUE(m_window->Action(acDeleteHistorique)->isEnabled());
        m_env.Boxes->Answers = {IDYES};
        Run(acDeleteHistorique);
        const std::vector<TFakeRequest> sent = Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].Code, 1075);
        bool listed = false;
        for (int i = 0; i < history->ExecItems().Count(); ++i)
            listed = listed || history->ExecItems().GetItem(i)->Id == id;
        EXPECT_EQ(listed, !row.Deleted);
        if (row.Deleted) {
            EXPECT_EQ(Codes(sent), (std::vector<int>{1075, 1029}));
            EXPECT_TRUE(m_env.Services->Errors.isEmpty());
        } else {
            EXPECT_EQ(Codes(sent), std::vector<int>{1075});
            EXPECT_EQ(m_env.Services->Errors.size(), 1) << m_env.Services->Errors.join(u'|').toStdString();
            EXPECT_EQ(m_oracle.Complaints(), QStringList{QStringLiteral("1075 DeleteHisto 10008: gestion lacks right 72")});
            m_oracle.ClearComplaints();
        }
        m_env.Boxes->Boxes.clear();
    }
}

// Switching the language re-captions every action; only a change of language
// is stored, and the two check buttons always say the language in force.
TEST_F(FrmMainDemoTest, LanguageSwitchRecaptionsEveryActionAndStoresOnlyAChange)
{
    Open(QStringLiteral("dev"), QStringLiteral("Dev#2026"));
    const QString setting = QStringLiteral("IHMLanguage");
    ProgramModule()->WriteInteger(setting, 7); // to see whether it is written
    const auto stored = [&] {
        qint32 value = -1;
        ProgramModule()->ReadInteger(1, setting, value);
        return value;
    };
    const struct {
        TMainActionId Trigger;
        unsigned char Language;
        qint32 Stored;
        const char* Refresh;
        const char* Disconnect;
        const char* Tab;
    } rows[] = {
        {acViewIHMLanguageFrench, lgFrench, 7, "Rafraîchir", "Déconnexion de HXServer", "Modèles"},
        {acViewIHMLanguageEnglish, lgEnglish, 1, "Refresh", "Disconnect from HXServer", "Models"},
        {acViewIHMLanguageEnglish, lgEnglish, 1, "Refresh", "Disconnect from HXServer", "Models"},
        {acViewIHMLanguageFrench, lgFrench, 0, "Rafraîchir", "Déconnexion de HXServer", "Modèles"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(MainActionText(row.Trigger).Name);
        Run(row.Trigger);
        EXPECT_EQ(Languages()->Language(), row.Language);
        EXPECT_EQ(stored(), row.Stored);
        EXPECT_EQ(m_window->Action(acViewIHMLanguageFrench)->isChecked(), row.Language == lgFrench);
        EXPECT_EQ(m_window->Action(acViewIHMLanguageEnglish)->isChecked(), row.Language == lgEnglish);
        EXPECT_EQ(m_window->Action(acRefreshModel)->text(), QString::fromUtf8(row.Refresh));
        EXPECT_EQ(m_window->Action(acFicDisconnect)->text(), QString::fromUtf8(row.Disconnect));
        EXPECT_EQ(m_window->Pages()->tabText(0), QString::fromUtf8(row.Tab));
        for (int id = 0; id < kMainActionCount; ++id) {
            const auto action = static_cast<TMainActionId>(id);
            EXPECT_EQ(m_window->Action(action)->text(), MainActionCaption(action, true, hxpDeveloper))
                << MainActionText(action).Name;
            EXPECT_EQ(m_window->Action(action)->toolTip(), MainActionHint(action, true, hxpDeveloper))
                << MainActionText(action).Name;
        }
    }
}

// Refresh all reloads the five lists in their order; the hide settings store
// their state and reload the actions list.
TEST_F(FrmMainDemoTest, RefreshAllAndTheHideSettingsReloadTheirLists)
{
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    Run(acRefreshAll);
    EXPECT_EQ(Codes(Sent()), (std::vector<int>(std::begin(kListCodes), std::end(kListCodes))));
    const struct {
        TMainActionId Id;
        const char* Setting;
    } rows[] = {{acHideActionRelance, "HideActionRelance"}, {acHideActionCloseCamp, "HideActionCloseCamp"}};
    for (const auto& row : rows) {
        for (const int expected : {0, 1}) {
            Run(row.Id);
            qint32 stored = -1;
            ProgramModule()->ReadInteger(1, QString::fromUtf8(row.Setting), stored);
            EXPECT_EQ(stored, expected) << row.Setting;
            EXPECT_EQ(Codes(Sent()), std::vector<int>{1024}) << row.Setting;
        }
    }
}

// User, group and default-message management get the window's session; the
// user list also gets the password policy fetched first. Without the forms
// installed, each says so in the error dialog, in the session's language and
// with details a user can read, and nothing crashes.
TEST_F(FrmMainDemoTest, ManagementFormsGetTheSessionOrAClearError)
{
    Open(QStringLiteral("dev"), QStringLiteral("Dev#2026"));
    const QString token = m_window->Session()->Token;
    // (Export and import have their own forms: the exchange tests drive them.)
    const struct {
        TMainActionId Id;
        unsigned char Language;
        const char* Error;
    } rows[] = {
        {acUserManagement, lgFrench,
         "Fenêtre non disponible : Gérer les utilisateurs | Cette fenêtre ne fait pas partie de cette version du "
         "programme. Le reste du programme n'est pas concerné."},
        {acGroupManagement, lgFrench,
         "Fenêtre non disponible : Gérer les groupes | Cette fenêtre ne fait pas partie de cette version du "
         "programme. Le reste du programme n'est pas concerné."},
        {acDefaultMessages, lgEnglish,
         "Dialog not available: Default messages | This window is not part of this version of the program. The "
         "rest of the program is not affected."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(MainActionText(row.Id).Name);
        Languages()->SetLanguage(row.Language);
        m_env.ErrorDialogs->Errors.clear();
        Run(row.Id);
        ASSERT_EQ(m_env.ErrorDialogs->Errors.size(), 1);
        EXPECT_EQ(m_env.ErrorDialogs->Errors[0].toStdString(), row.Error);
        EXPECT_NE(m_window->Session(), nullptr);
    }
    Languages()->SetLanguage(lgFrench);
    Sent();
    m_env.ErrorDialogs->Errors.clear();
    auto dialogs = std::make_shared<TAdminDialogs>();
    m_dialogs->UserList = dialogs;
    m_dialogs->GroupList = dialogs;
    m_dialogs->DefaultMessages = dialogs;
    Run(acUserManagement);
    EXPECT_EQ(Codes(Sent()), std::vector<int>{1105});
    dialogs->Next = QStringLiteral("groups or defaults");
    Run(acGroupManagement);
    Run(acDefaultMessages);
    ASSERT_EQ(dialogs->Calls.size(), 3u);
    EXPECT_EQ(dialogs->Calls[0].Form, QStringLiteral("users"));
    EXPECT_TRUE(dialogs->Calls[0].Policy);
    for (const TAdminCall& call : dialogs->Calls)
        EXPECT_EQ(call.Token, token);
    EXPECT_EQ(m_env.ErrorDialogs->Errors.join(u'\n').toStdString(), "");
    // A user without privilege reaches none of them.
    Open(QStringLiteral("gestion"), QStringLiteral("Gestion#2026"));
    for (const TMainActionId id : {acUserManagement, acGroupManagement, acDefaultMessages}) {
        EXPECT_FALSE(m_window->Action(id)->isVisible());
        Run(id);
    }
    EXPECT_EQ(dialogs->Calls.size(), 3u);
    EXPECT_TRUE(Sent().empty());
}

} // namespace

namespace {

// Expand and collapse all act on the active list's groups alone.
TEST_F(FrmMainDemoTest, ExpandAndCollapseAllActOnTheActiveList)
{
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 0, TfrmMain::pgHisto);
    THxMainGridView* history = m_window->List(TfrmMain::pgHisto);
    m_window->Pages()->setCurrentIndex(TfrmMain::pgModels);
    THxMainGridView* models = m_window->List(TfrmMain::pgModels);
    ASSERT_FALSE(models->View()->GroupRows().empty());
    ASSERT_FALSE(history->View()->GroupRows().empty());
    const auto expanded = [](THxMainGridView& list) {
        int open = 0;
        for (const QModelIndex& group : list.View()->GroupRows())
            open += list.Grid()->isExpanded(group) ? 1 : 0;
        return open;
    };
    const int historyGroups = static_cast<int>(history->View()->GroupRows().size());
    const int modelGroups = static_cast<int>(models->View()->GroupRows().size());
    ASSERT_EQ(expanded(*history), historyGroups);
    Run(acCollapseAll);
    EXPECT_EQ(expanded(*models), 0);
    EXPECT_EQ(expanded(*history), historyGroups);
    Run(acExpandAll);
    EXPECT_EQ(expanded(*models), modelGroups);
}

} // namespace

namespace {

class TQuietLogViewer : public ILogViewerDialog {
public:
    void ShowLog(QWidget*, const QString&, const QString&, bool) override { ++Calls; }
    int Calls = 0;
};

// The polling request waits for the run, then reloads the campaigns only when
// the wait ended by itself; a cancelled wait reloads nothing.
TEST_F(FrmMainDemoTest, APollingRequestRefreshesTheCampaignsUnlessTheWaitIsCancelled)
{
    m_dialogs->LogViewer = std::make_shared<TQuietLogViewer>();
    ProgramModule()->SetPollingPauses({1, 2, 1});
    const struct {
        const char* Name;
        bool Cancel;
    } cases[] = {{"ends by itself", false}, {"cancelled", true}};
    // A cancelled run goes on in the server; the cancel case comes last.
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"), 0, TfrmMain::pgCampaigns);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TShownWindowWatch<TfrmHxPollerStatus> shown([&c](TfrmHxPollerStatus& box) {
            if (c.Cancel)
                box.CancelButton()->click();
        });
        Sent();
        Run(acDoPolling);
        const std::vector<int> codes = Codes(Sent());
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.front(), 1046);
        const bool refreshed = std::find(codes.begin(), codes.end(), 1039) != codes.end();
        EXPECT_EQ(refreshed, !c.Cancel);
    }
}

// A user connects while the history holds no run and looks at it; runs are
// launched meanwhile (today, by a user of a long login), and the History
// tab's Refresh shows them: in French, at the window's opening size, every
// date shows whole, and "Lancé par" does not take the room of the dates.
TEST_F(FrmMainDemoTest, TheHistoryFitsTheRunsThatComeAfterAnEmptyFirstLoad)
{
    // The dates and numbers of France (1036), the user's own afterwards.
    struct TFrenchFormats {
        TFrenchFormats() { ApplyLocaleToGlobalFormatSettings(1036); }
        ~TFrenchFormats() { ApplyLocaleToGlobalFormatSettings(GetDefaultLCID()); }
    } french;
    m_oracle.WithState([](TFakeHxState& state) { state.Table(FakeKind::Runs).clear(); });
    Open(QStringLiteral("admin"), QStringLiteral("Admin#2026"));
    m_window->show();
    QCoreApplication::processEvents();
    m_window->Pages()->setCurrentIndex(TfrmMain::pgHisto);
    QCoreApplication::processEvents();
    THxMainGridView* history = m_window->List(TfrmMain::pgHisto);
    ASSERT_EQ(history->View()->RecordCount(), 0);

    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    m_oracle.WithState([&now](TFakeHxState& state) {
        QJsonObject run;
        run[QStringLiteral("ActionId")] = QStringLiteral("1");
        run[QStringLiteral("Name")] = QStringLiteral("Lancement budget");
        run[QStringLiteral("Type")] = 0;
        run[QStringLiteral("ModelId")] = QStringLiteral("101");
        run[QStringLiteral("Login")] = QStringLiteral("jean-christophe.delaunay-martin@filiale-lyon.example.fr");
        run[QStringLiteral("DateArrete")] = QStringLiteral("2026-12-31");
        for (const char* stamp : {"QueuedTimeStamp", "StartTimeStamp", "PreparedTimeStamp", "EndTimeStamp"})
            run[QString::fromLatin1(stamp)] = now;
        run[QStringLiteral("Timeline")] = QJsonArray{0, 1, 2};
        for (int i = 0; i < 3; ++i)
            state.Insert(FakeKind::Runs, run);
    });
    Run(acRefreshHistorique);
    QCoreApplication::processEvents();
    ASSERT_EQ(history->View()->RecordCount(), 3);
    const QString shots = qEnvironmentVariable("HX_MAIN_SHOTS");
    if (!shots.isEmpty())
        m_window->grab().save(QStringLiteral("%1/main-history-after-empty.png").arg(shots));
    EXPECT_EQ(CutCells(*m_window).join(u'\n').toStdString(), "");
    // Dates in the French format, of today.
    const QString end = history->View()->DisplayText(0, 7);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$")).match(end).hasMatch())
        << end.toStdString();
}

} // namespace
