// The five lists of the main window loaded from the local demo server (the
// one "./setup.sh run" starts), and from a scripted server whose list
// replies cannot be read or are refused.
#include "../grid/GridTestSupport.h"

#include "fakeserver/FakeHxCore.h"
#include "fakeserver/FakeTcpServer.h"
#include "forms/lists/HxMainLists.h"
#include "forms/lists/ListOpsSupport.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/profiles/HxInstance.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "support/hxclient/FakeServerSession.h"
#include "support/hxclient/DemoServerRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

using TMakeList = std::function<std::unique_ptr<THxMainGridView>(QWidget*)>;

// Gives a list class as a value that a table can hold. The list itself is made only when the
// returned function is called, with the owner of that call.
template <typename List>
TMakeList Maker()
{
    // These lists only load: no dialog is needed.
    return [](QWidget* owner) -> std::unique_ptr<THxMainGridView> { return std::make_unique<List>(owner, nullptr); };
}

// One expected row: the value of the key column, other columns by id, the image.
struct TRow {
    // Matched against the text of the case's key column. The first record with that text is the
    // one checked, so a key that occurs twice tests only its first row.
    QString Key;
    // Only the columns named here are compared; a wrong text in another column goes unnoticed.
    std::map<int, QString> Cells;
    int Image;
};

// RowCount is exact, while Rows may be a sample: the actions case expects 7 records and describes
// six, the history case expects 7 and describes two.
struct TListCase {
    const char* Name;
    TMakeList Make;
    int KeyColumn;
    int RowCount;
    std::vector<TRow> Rows;
};

// The record whose key column holds `key` (the first one), or -1.
int RecordOf(const THxMainGridView& list, int keyColumn, const QString& key)
{
    for (int record = 0; record < list.View()->RecordCount(); ++record)
        if (list.View()->Value(record, keyColumn).toString() == key)
            return record;
    // Callers use the result as a record index, so they assert that it is at least 0 first. The
    // settings test also uses the -1 to prove that a row is absent.
    return -1;
}

QStringList Captions(const THxMainGridView& list)
{
    // Goes by column id, not by position on screen, so grouping or moving columns does not change
    // the order of the result. It relies on the ids running from 0 without gaps.
    QStringList captions;
    for (int id = 0; id < list.View()->ColumnCount(); ++id)
        captions << list.ColumnById(id)->Caption;
    return captions;
}

// Each test gets its own run of the demo server, a real logon as admin and a data folder of its
// own. Lists made in a test body hold a raw pointer to m_session; they are locals, so they are
// gone before TearDown releases it.
class DemoListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An invalid temporary folder has an empty path, and an empty XDG_DATA_HOME stands for the
        // user's own data folder. Stopping here keeps the test out of it.
        ASSERT_TRUE(m_home.isValid());
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        // Set before the server starts and the profile is loaded, so that both already see the
        // temporary folder.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // Start reports by text: an empty string means the server runs, anything else is the
        // reason it does not.
        const QString failure = m_server.Start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString profile = m_server.ProfileFile();
        std::unique_ptr<THxInstance> demo = THxInstance::LoadFromFile(profile);
        ASSERT_NE(demo, nullptr) << profile.toStdString();

        THxCommandLogon logon;
        // The logon only points into `demo`, so the instance has to live until Logon has returned.
        logon.InstanceParams = &demo->Params;
        logon.Sources.Module = ProgramModule();
        logon.Login = QStringLiteral("admin");
        logon.Password = QStringLiteral("Admin#2026");
        // Logon takes these two as arguments; nothing below looks at what they hold afterwards.
        TDateTime expiry = -1;
        bool mustChange = true;
        m_session = logon.Logon(expiry, mustChange);
        ASSERT_TRUE(m_session && m_session->IsValid()) << logon.GetErrorCode();
        m_owner.resize(1100, 320);
    }
    void TearDown() override
    {
        // The session goes before the server stops, so it never outlives the server it is logged
        // on to. GoogleTest runs TearDown even when an assertion in SetUp failed, so these steps
        // also have to cope with a session that is still null.
        m_session.reset();
        m_server.Stop();
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        // What the server refused, with the reason: nothing.
        EXPECT_EQ(m_server.RefusalLog().toStdString(), "");
    }

    // The grid fills its owner and stays with it: a list of its own takes an owner of its own.
    std::unique_ptr<THxMainGridView> Load(const TMakeList& make, QWidget* owner = nullptr)
    {
        std::unique_ptr<THxMainGridView> list = make(owner ? owner : &m_owner);
        // The session must be set before Refresh, which loads through it. A failed load is not
        // reported here: the caller has to look at LoadFailed or at the rows.
        list->Initialize();
        list->SetSession(m_session.get());
        list->Refresh();
        return list;
    }

    // With HX_LIST_SHOTS naming a folder, the list's picture goes there.
    void SaveShot(const THxMainGridView& list, QWidget& owner)
    {
        // Empty when the variable is not set, so a normal run neither shows a window nor writes a
        // file.
        const QString folder = qEnvironmentVariable("HX_LIST_SHOTS");
        if (folder.isEmpty())
            return;
        owner.resize(1100, 320);
        owner.show();
        // Lets the pending layout and paint events run, so that the picture shows the grid at its
        // new size.
        QCoreApplication::processEvents();
        // The file is named after the grid class, so a second picture of the same class replaces
        // the first. Saving does not create the folder; if it is missing, the test fails here.
        EXPECT_TRUE(list.Grid()->grab().save(QDir(folder).filePath(list.GridClassName() + QStringLiteral(".png"))));
        owner.hide();
    }

    // Declared first, so it is in place before the session and the widgets are made and is
    // destroyed after them.
    TGridTestEnvironment m_env{lgEnglish};
    QTemporaryDir m_home;
    QByteArray m_oldDataHome;
    TDemoServerRun m_server;
    std::unique_ptr<THxSession> m_session;
    QWidget m_owner;
};

// Built during static initialization, when no widget may be created yet; that is why it holds
// functions that make the lists and not the lists. Each entry reads: name, maker, key column,
// exact row count, then rows with their key, cells by column id and image.
const TListCase kDemoCases[] = {
    {"models", Maker<THxModelsGridView>(), 1, 4,
     {{QStringLiteral("Budget 2027"), {{0, QStringLiteral("Finances")}, {2, QStringLiteral("Questionnaire")}}, 4},
      {QStringLiteral("Effectifs"), {{0, QStringLiteral("Ressources humaines")}}, 4},
      {QStringLiteral("Synthèse budgétaire"), {{2, QStringLiteral("Reporting")}}, 3},
      {QStringLiteral("Questionnaire complet"), {{0, QStringLiteral("Contrôle")}, {2, QStringLiteral("Questionnaire")}}, 4}}},
    // The settings hide reminders and closings unless set to 0.
    {"actions", Maker<THxActionsGridView>(), 1, 7,
     {{QStringLiteral("Lancement budget"), {{3, QStringLiteral("Campaign Launch")}, {4, QStringLiteral("Budget 2027")}}, 4},
      {QStringLiteral("Intégration budget"), {{2, QStringLiteral("Réponses validées vers BUDGET_FONCT et BUDGET_INVEST")}}, 10},
      {QStringLiteral("Synthèse par entité"), {{4, QStringLiteral("Synthèse budgétaire")}}, 3},
      {QStringLiteral("Purge des investissements vides"), {{3, QStringLiteral("SQL")}}, 28},
      {QStringLiteral("Restitution budget"), {{3, QStringLiteral("QSTX based reporting")}}, 3},
      {QStringLiteral("Lancement effectifs"), {{0, QStringLiteral("Ressources humaines")}}, 4}}},
    {"campaigns", Maker<THxCampaignsGridView>(), 1, 4,
     {{QStringLiteral("Effectifs"), {{0, QStringLiteral("Ressources humaines")}, {4, QStringLiteral("1")}}, 4},
      {QStringLiteral("Questionnaire complet"), {{0, QStringLiteral("Contrôle")}, {4, QStringLiteral("1")}}, 4}}},
    {"history", Maker<THxHistoriqueGridView>(), 8, 7,
     {{QStringLiteral("dev"), {{0, QStringLiteral("Remise à zéro (erreur de syntaxe)")}, {3, QStringLiteral("Error")}}, 12},
      {QStringLiteral("gestion"), {{0, QStringLiteral("Relance budget")}, {1, QStringLiteral("Follow-up")}}, 19}}},
    {"messages", Maker<THxMessagesGridView>(), 2, 9,
     {{QStringLiteral("Lancement budget"), {{1, QStringLiteral("Budget 2027")}, {3, QStringLiteral("Submission")}}, 4},
      {QStringLiteral("Relance budget"), {{3, QStringLiteral("Followup")}, {4, QStringLiteral("Rappel : [[MODEL_NAME]]")}}, 4},
      {QStringLiteral("Envoi de la synthèse"), {{0, QStringLiteral("Finances")}, {3, QStringLiteral("Reporting")}}, 3}}},
};

TEST_F(DemoListsTest, EachListShowsTheDemoRowsWithTheirImages)
{
    for (const TListCase& c : kDemoCases) {
        SCOPED_TRACE(c.Name);
        // Declared before the list, so the list is destroyed first and never outlives the widget
        // it was given.
        QWidget owner;
        std::unique_ptr<THxMainGridView> list = Load(c.Make, &owner);
        EXPECT_FALSE(list->LoadFailed()) << list->LastErrorText().toStdString();
        EXPECT_EQ(list->View()->RecordCount(), c.RowCount);
        EXPECT_EQ(list->View()->ColumnCount(), list->GetColumnCount());
        for (const TRow& row : c.Rows) {
            SCOPED_TRACE(row.Key.toStdString());
            const int record = RecordOf(*list, c.KeyColumn, row.Key);
            // Ends the whole test, not only this row, because the lines below would index the view
            // with -1.
            ASSERT_GE(record, 0);
            for (const auto& cell : row.Cells)
                EXPECT_EQ(list->View()->Value(record, cell.first).toString(), cell.second) << "column " << cell.first;
            EXPECT_EQ(list->GetRecordImageIndex(record), row.Image);
        }
        SaveShot(*list, owner);
    }
}

TEST_F(DemoListsTest, ColumnsFollowTheLanguageAndFreshLayoutsGroupByTheDefaultColumn)
{
    const struct {
        TMakeList Make;
        QStringList English;
        // The id of the column a fresh layout groups by, counted in the captions above it: 2 is
        // "Type" for the models, 4 is "Model name" for the actions.
        int Group;
    } cases[] = {
        {Maker<THxModelsGridView>(),
         {"Project", "Name", "Type", "Filename", "Created on", "Created by", "Updated on", "Updated by"}, 2},
        {Maker<THxActionsGridView>(),
         {"Project", "Name", "Description", "Type", "Model name", "Created on", "Created by", "Updated on",
          "Updated by"},
         4},
        {Maker<THxCampaignsGridView>(),
         {"Project", "Model name", "Statement date", "Sent on", "# Launch", "Status", "Closed on", "# Sent",
          "# Answers", "# Validated", "# Invalidated", "# Pending", "# Refused"},
         1},
        {Maker<THxHistoriqueGridView>(),
         {"Action name", "Type", "Statement date", "Status", "Queued", "Start", "Prepared", "End", "Launched by"}, 0},
        {Maker<THxMessagesGridView>(), {"Project", "Model name", "Name", "Type", "Subject"}, 1},
    };
    for (const auto& c : cases) {
        std::unique_ptr<THxMainGridView> list = Load(c.Make);
        SCOPED_TRACE(list->GridClassName().toStdString());
        EXPECT_EQ(Captions(*list), c.English);
        // Must stop the test on failure, as the next line reads element 0.
        ASSERT_EQ(list->View()->GroupedColumns().size(), 1u);
        EXPECT_EQ(list->View()->GroupedColumns()[0]->Tag, c.Group);
    }
    // The language changes before the list is made, so this covers captions set at creation, not
    // those of a list already open. Column 2, "Statement date" in the English case above, is the
    // one compared.
    Languages()->SetLanguage(lgFrench);
    std::unique_ptr<THxMainGridView> campaigns = Load(Maker<THxCampaignsGridView>());
    EXPECT_EQ(Captions(*campaigns)[2], QStringLiteral("Date d'arrêté"));
}

TEST_F(DemoListsTest, ActionsListShowsRemindersAndClosingsWhenTheSettingsSayNot)
{
    // Set before the load, because the rows are filtered while loading. The 7 rows of the default
    // settings plus three reminders make the 10 expected below.
    ProgramModule()->SetKeyValue(QStringLiteral("HideActionRelance"), 0);
    std::unique_ptr<THxMainGridView> list = Load(Maker<THxActionsGridView>());
    // Each of the demo's three questionnaire models has a reminder and a closing.
    EXPECT_EQ(list->View()->RecordCount(), 10);
    const int reminder = RecordOf(*list, 1, QStringLiteral("Relance budget"));
    ASSERT_GE(reminder, 0);
    EXPECT_EQ(list->GetRecordImageIndex(reminder), 19);
    // Only the reminders were switched on, so the closings must still be missing: the two settings
    // work independently.
    EXPECT_LT(RecordOf(*list, 1, QStringLiteral("Clôture budget")), 0);

    ProgramModule()->SetKeyValue(QStringLiteral("HideActionCloseCamp"), 0);
    // The same list has to pick up the changed setting on a reload; three closings on top of the
    // 10 rows make 13.
    list->Refresh();
    EXPECT_EQ(list->View()->RecordCount(), 13);
    const int closing = RecordOf(*list, 1, QStringLiteral("Clôture budget"));
    ASSERT_GE(closing, 0);
    EXPECT_EQ(list->GetRecordImageIndex(closing), 17);
}

TEST_F(DemoListsTest, HistoryImagesPutTheErrorBeforeTheWarningAndTheWarningBeforeTheType)
{
    std::unique_ptr<THxMainGridView> list = Load(Maker<THxHistoriqueGridView>());
    auto& history = static_cast<THxHistoriqueGridView&>(*list);
    // The loop uses one index for the item and for the record, so it relies on record n showing
    // item n.
    ASSERT_EQ(history.ExecItems().Count(), 7);
    for (int record = 0; record < history.ExecItems().Count(); ++record) {
        const THxActionExecItem& item = *history.ExecItems().GetItem(record);
        SCOPED_TRACE(item.Id);
        // The order of the tests is the rule under test: a run in error gives 12 even if it also
        // has a warning, a warning gives 24 whatever the type, and only then does type 1 give 10.
        // The value -2 marks runs whose image is not checked here.
        const int expected = item.Status == aesError ? 12 : item.HasWarning ? 24 : item.Type == 1 ? 10 : -2;
        if (expected != -2) {
            EXPECT_EQ(history.GetRecordImageIndex(record), expected);
        }
    }
    // The demo holds one run with a warning and one in error.
    EXPECT_GE(RecordOf(*list, 8, QStringLiteral("dev")), 0);
    // Without this count the loop above would also pass if no run had a warning, and the 24 branch
    // would never be tried.
    int warnings = 0;
    for (int record = 0; record < history.ExecItems().Count(); ++record)
        warnings += history.GetRecordImageIndex(record) == 24;
    EXPECT_EQ(warnings, 1);
}

TEST_F(DemoListsTest, CampaignsReloadKeepsTheSelectedCampaignByModelAndDate)
{
    std::unique_ptr<THxMainGridView> list = Load(Maker<THxCampaignsGridView>());
    auto& campaigns = static_cast<THxCampaignsGridView&>(*list);
    const int record = RecordOf(*list, 1, QStringLiteral("Effectifs"));
    ASSERT_GE(record, 0);
    // The list is grouped by default, so a record number is not a row number and has to be
    // translated.
    const QModelIndex row = list->View()->IndexOfRecord(record);
    list->Grid()->setCurrentIndex(row);
    list->Grid()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_NE(campaigns.GetSelectedCampaign(), nullptr);
    list->Refresh();
    // Asks the list again instead of keeping a pointer from before the reload, and stops on null
    // because the next line dereferences it.
    ASSERT_NE(campaigns.GetSelectedCampaign(), nullptr);
    EXPECT_EQ(campaigns.GetSelectedCampaign()->ModelName, QStringLiteral("Effectifs"));
}

// ---- replies that cannot be read, and refusals

struct TBrokenCase {
    const char* Name;
    TMakeList Make;
    // The request the list loads with. The script must answer exactly this code, or the reply
    // under test never reaches the list.
    qint32 Code;
    // The exact text expected for an unreadable reply; the refusal test requires a different one.
    const char* NilText;
};

const TBrokenCase kBrokenCases[] = {
    {"models", Maker<THxModelsGridView>(), 1028, "Error: FModels = nil"},
    {"actions", Maker<THxActionsGridView>(), 1024, "Error: FHxActions = nil"},
    {"campaigns", Maker<THxCampaignsGridView>(), 1039, "Error: FCampaigns = nil"},
    {"history", Maker<THxHistoriqueGridView>(), 1029, "Error: FList = nil"},
    {"messages", Maker<THxMessagesGridView>(), 1092, "Error: FMessages = nil"},
};

class BrokenListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port is read only after the server has started. No logon takes place: the session is
        // pointed at the server with a ready-made token.
        m_server.Start();
        PointSessionAtFakeServer(m_session, m_server.Port(), QStringLiteral("tok-7"), 1);
    }
    void TearDown() override { m_server.Stop(); }

    std::unique_ptr<THxMainGridView> Load(const TMakeList& make)
    {
        std::unique_ptr<THxMainGridView> list = make(&m_owner);
        list->Initialize();
        list->SetSession(&m_session);
        list->Refresh();
        return list;
    }

    TGridTestEnvironment m_env{lgEnglish};
    TFakeHxCore m_core;
    // Keeps using m_core, so the core is declared before it and destroyed after it.
    TFakeTcpServer m_server{m_core};
    THxSession m_session;
    QWidget m_owner;
};

TEST_F(BrokenListsTest, AReplyThatIsNotAListGivesTheListsErrorTextAndNoRows)
{
    // All three report success, so the command itself does not fail and only the content is bad:
    // XML cut off in the middle, text that is not XML, and no content at all.
    const QString replies[] = {QStringLiteral("OK\t1\t<Items><Item>"), QStringLiteral("OK\t1\tnot xml at all"),
                               QStringLiteral("OK")};
    for (const TBrokenCase& c : kBrokenCases)
        for (const QString& reply : replies) {
            SCOPED_TRACE(std::string(c.Name) + " " + reply.toStdString());
            m_core.SetReply(c.Code, reply);
            std::unique_ptr<THxMainGridView> list = Load(c.Make);
            EXPECT_TRUE(list->LoadFailed());
            EXPECT_EQ(list->LastErrorText().toStdString(), c.NilText);
            EXPECT_EQ(list->View()->RecordCount(), 0);
            EXPECT_EQ(list->GetSelectedObject(), nullptr);
        }
    // An unreadable reply stays in LastErrorText and adds no entry to the service's errors, unlike
    // the refusal in the next test, which adds exactly one.
    EXPECT_TRUE(m_env.Services->Errors.isEmpty()) << m_env.Services->Errors.join('\n').toStdString();
}

TEST_F(BrokenListsTest, ARefusalGivesTheCommandsErrorTextShownToTheUser)
{
    for (const TBrokenCase& c : kBrokenCases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each case, so that the size of 1 checked below counts this refusal alone.
        m_env.Services->Errors.clear();
        m_core.SetReply(c.Code, QStringLiteral("ERR\t4242\tlist store down"));
        std::unique_ptr<THxMainGridView> list = Load(c.Make);
        EXPECT_TRUE(list->LoadFailed());
        EXPECT_FALSE(list->LastErrorText().isEmpty());
        EXPECT_NE(list->LastErrorText().toStdString(), c.NilText);
        EXPECT_EQ(list->View()->RecordCount(), 0);
        EXPECT_EQ(m_env.Services->Errors.size(), 1);
    }
}

TEST_F(BrokenListsTest, AGoodLoadAfterABrokenOneShowsTheRowsAgain)
{
    m_core.SetReply(1092, QStringLiteral("OK\t1\tbroken"));
    std::unique_ptr<THxMainGridView> list = Load(Maker<THxMessagesGridView>());
    ASSERT_TRUE(list->LoadFailed());
    m_core.SetReply(1092, QStringLiteral("OK\t1\t<Messages><Item><Id>7</Id><Name>m</Name><Type>5</Type>"
                                         "<ModelId>3</ModelId><ModelName>Mod</ModelName><ModelType>1</ModelType>"
                                         "</Item></Messages>"));
    // The list that failed is reused on purpose: the reload has to clear its failed state as well
    // as fill the rows.
    list->Refresh();
    EXPECT_FALSE(list->LoadFailed());
    ASSERT_EQ(list->View()->RecordCount(), 1);
    EXPECT_EQ(list->View()->Value(0, 1).toString(), QStringLiteral("Mod"));
    EXPECT_EQ(list->GetRecordImageIndex(0), 3);
}

// A row with an image and no text of its own in the image column: nothing
// but the image and the background may be drawn in that cell.
TEST_F(BrokenListsTest, TheImageCellDrawsNoTextButItsOwn)
{
    // The item has no project, so column 0 has an image and no text, while the long model name
    // offers text that could wrongly be drawn there.
    m_core.SetReply(1092, QStringLiteral("OK\t1\t<Messages><Item><Id>7</Id><Name>m</Name><Type>5</Type>"
                                         "<ModelId>3</ModelId><ModelName>A long model name</ModelName>"
                                         "<ModelType>0</ModelType></Item></Messages>"));
    std::unique_ptr<THxMainGridView> list = Load(Maker<THxMessagesGridView>());
    ASSERT_EQ(list->View()->RecordCount(), 1);
    m_owner.resize(800, 200);
    list->Grid()->resize(m_owner.size());
    m_owner.show();
    QCoreApplication::processEvents();
    const QModelIndex row = list->View()->IndexOfRecord(0);
    const int projectColumn = list->ColumnIndexOf(0);
    // Wide enough to leave about 180 pixels beside the image, where stray text would show.
    list->Grid()->setColumnWidth(projectColumn, 200);
    QCoreApplication::processEvents();
    const QRect cell = list->Grid()->visualRect(row.siblingAtColumn(projectColumn));
    ASSERT_TRUE(cell.isValid());
    // visualRect counts from the viewport, but the grab covers the whole grid with its header and
    // frame. Cutting the picture to the viewport makes both use the same origin.
    const QImage picture = list->Grid()->grab().toImage().copy(list->Grid()->viewport()->geometry());
    m_owner.hide();
    // Right of the image (16 pixels and a margin) the cell stays light.
    int dark = 0;
    // Starts 20 pixels in, past the image, and counts pixels with a grey value below 128. This
    // relies on a light cell background; a dark one would count as text.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left() + 20; x <= cell.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    EXPECT_EQ(dark, 0);
}

} // namespace

// A reply the lists cannot read is shown cut and with its control characters
// escaped, whichever tab's operation met it.
TEST(ShownPayloadTest, CutsAndEscapesAReplyShownInABox)
{
    // Two control characters at the start, where they must appear escaped, then far more text than
    // is shown, and a null character at the very end, beyond the cut.
    const QString hostile = QStringLiteral("12\x1b[2J\a") + QString(100000, QLatin1Char('x')) + QChar(0);
    const QString shown = ShownPayload(hostile);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("12\\x1B[2J\\x07xxx"))) << shown.left(20).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    // Leaves room for 300 characters of the reply, two escapes of four characters such as \x1B,
    // and the three dots: 311 in all.
    EXPECT_LE(shown.size(), 300 + 2 * 4 + 3);
    for (QChar c : shown)
        EXPECT_GE(c.unicode(), 0x20u);
    // A short reply without control characters comes back unchanged, with no dots added.
    EXPECT_EQ(ShownPayload(QStringLiteral("ok")), QStringLiteral("ok"));
}
