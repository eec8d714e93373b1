// The command catalogue against the local demo server, started the way
// "./setup.sh run" starts it: each change a command makes is read back with
// the program's own commands, and the server must have refused nothing.
#include "common/base/DateTime.h"
#include "hxclient/actions/HxActionExecItem.h"
#include "hxclient/actions/HxActionExecSQL.h"
#include "hxclient/actions/HxActionFactory.h"
#include "hxclient/actions/HxActionLctCamp.h"
#include "hxclient/actions/HxActionList.h"
#include "hxclient/actions/HxActionPreviewData.h"
#include "hxclient/actions/HxActionWithKernel.h"
#include "hxclient/commands/HxActionCommands.h"
#include "hxclient/commands/HxCommandGetPasswordPolicy.h"
#include "hxclient/commands/HxCommandUserPasswordChange.h"
#include "hxclient/commands/HxDeleteCommands.h"
#include "hxclient/commands/HxEditCommands.h"
#include "hxclient/commands/HxInsertCommands.h"
#include "hxclient/commands/HxListCommands.h"
#include "hxclient/commands/HxOtherCommands.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/commands/HxValidationCommands.h"
#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxAxisValues.h"
#include "hxclient/objects/HxCampagne.h"
#include "hxclient/objects/HxClientMetadata.h"
#include "hxclient/objects/HxCompartment.h"
#include "hxclient/objects/HxEntity.h"
#include "hxclient/objects/HxGroup.h"
#include "hxclient/objects/HxMessage.h"
#include "hxclient/objects/HxModel.h"
#include "hxclient/objects/HxPolling.h"
#include "hxclient/objects/HxUser.h"
#include "hxclient/objects/HxUserList.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "hxclient/syscommands/HxCommandLogon.h"
#include "hxclient/syscommands/HxCommandLogout.h"
#include "support/hxclient/DemoServerRun.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

// Logon looks the profile up by this name, so it has to match the name under which the profile is
// written, accents included.
const QString kProfile = QStringLiteral("Démo locale / Local demo (127.0.0.1)");
const char* const kDemoDir = HX_SOURCE_DIR "/tools/fakeserver/demo";

// The index of the item named `name` in a list of named objects; -1 if none.
template <typename List>
int IndexOfName(const List& list, const QString& name)
{
    // The first match wins, and the comparison is exact, case and accents included.
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->Name == name)
            return i;
    return -1;
}

// Starts a server and logs on for each test, then stops the server and checks that it refused
// nothing. The helpers are public because the free function DecodedCount and the lambdas of the
// list table reach them through a plain DemoCatalogue reference. Numbers such as 101, 301 or 6004
// in the tests are ids of the demo data.
class DemoCatalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // The data folder is redirected before the server starts and before LoadAll reads the
        // profiles, so that both work in the temporary folder. The old value is kept for TearDown.
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        const QString failure = m_server.Start();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

        m_instances.LoadAll();
        m_session = Logon(QStringLiteral("Admin#2026"));
        ASSERT_TRUE(m_session && m_session->IsValid());
    }
    void TearDown() override
    {
        // The session goes while the server is still up, and the refusals are read after the stop,
        // so that they cover the whole test.
        m_session.reset();
        m_server.Stop();
        // A variable that was not set before comes back as an empty one, which the XDG rules treat
        // as not set.
        qputenv("XDG_DATA_HOME", m_oldDataHome);
        // What the server refused, with the reason: nothing.
        EXPECT_EQ(m_server.RefusalLog().toStdString(), "");
    }

public:
    // The demo administrator's session through the profile the script wrote.
    std::unique_ptr<THxSession> Logon(const QString& password)
    {
        // ASSERT macros need a function that returns void, so the helpers here use EXPECT and then
        // return null or -1 by hand.
        THxInstance* demo = m_instances.FindByName(kProfile);
        EXPECT_NE(demo, nullptr);
        if (!demo)
            return nullptr;
        THxCommandLogon logon;
        logon.InstanceParams = &demo->Params;
        logon.Sources.Module = ProgramModule();
        logon.Login = QStringLiteral("admin");
        logon.Password = password;
        // `mustChange` starts at the opposite of what is expected below, so a logon that never set
        // it would fail the check.
        TDateTime expiry = -1;
        bool mustChange = true;
        std::unique_ptr<THxSession> session = logon.Logon(expiry, mustChange);
        EXPECT_TRUE(session && session->IsValid()) << logon.GetErrorCode();
        EXPECT_FALSE(mustChange);
        return session;
    }

    // Runs `command`; a refusal fails the test with the server's words.
    bool Run(THxCommand& command, const char* what)
    {
        // Runs on m_session, so a test that replaces the session changes the one used by the
        // commands after it. `what` names the command in the failure text, and the result lets the
        // caller stop before it decodes a refused reply.
        command.Execute(m_session.get(), true);
        EXPECT_TRUE(command.Succeeded()) << what << ": " << command.GetErrorCode() << " "
                                         << command.GetResponseText().toStdString();
        return command.Succeeded();
    }

    std::unique_ptr<THxModelList> Models()
    {
        // Null stands for a refusal, which Run has already reported, and also for a reply that did
        // not decode; callers assert on the pointer before they use it.
        THxCommandListModel list;
        return Run(list, "list models") ? list.GetModels() : nullptr;
    }
    std::unique_ptr<THxActionList> Actions()
    {
        THxCommandListAction list;
        if (!Run(list, "list actions"))
            return nullptr;
        std::unique_ptr<THxActionList> actions = list.GetActions();
        // The decoding error is reported here, because the command that holds it is gone once the
        // function returns.
        EXPECT_TRUE(actions) << list.DecodeError.toStdString();
        return actions;
    }
    std::unique_ptr<THxMessageWithModelList> Messages()
    {
        THxCommandListMessages list;
        return Run(list, "list messages") ? list.GetMessages() : nullptr;
    }
    std::unique_ptr<THxUserList> Users()
    {
        THxCommandListUser list;
        return Run(list, "list users") ? list.GetUsers() : nullptr;
    }
    int IndexOfLogin(const QString& login)
    {
        const std::unique_ptr<THxUserList> users = Users();
        // -2 says that the list could not be read, -1 that the login is not in it. A test that
        // expects -1 after a deletion therefore cannot pass on a failed listing.
        if (!users)
            return -2;
        for (int i = 0; i < users->Count(); ++i)
            if (users->GetItem(i)->Login == login)
                return i;
        return -1;
    }
    // Starts the prepared `action` and follows the run until it stops; its state.
    int RunToItsEnd(THxAction& action)
    {
        THxCommandExecuteAction execute;
        execute.Action = &action;
        if (!Run(execute, "execute action"))
            return -1;
        bool ok = false;
        // The payload of the reply is the number of the run. It is stored in the action because
        // the preview, commit and rollback commands are given the action, and the tests read the
        // log by this number.
        action.ExecId = THxAction::ReplyPayload(execute.GetResponseText()).toLongLong(&ok);
        EXPECT_TRUE(ok) << execute.GetResponseText().toStdString();
        TAcsResult result;
        // Asks up to 200 times with a pause of 50 ms, so it gives up after about 10 seconds plus
        // the time of the commands. When the run number could not be read, the loop is skipped and
        // the result is -1.
        for (int i = 0; ok && i < 200; ++i) {
            THxCommandGetExeActionStatus status(action.ExecId);
            if (!Run(status, "run status") || !status.GetResult(result))
                return -1;
            // The test rests on the order of the state values: a finished preview is returned from
            // here as aesPrepared, so that value must not lie below aesCompleted. Callers compare
            // the exact state they expect.
            if (result.State >= aesCompleted)
                return result.State;
            QThread::msleep(50);
        }
        return -1;
    }
    QString RunLog(qint64 execId)
    {
        THxCommandViewActionLog log(execId);
        // An empty text can mean a refused command as well as an empty log; the refusal has then
        // failed the test in Run.
        return Run(log, "action log") ? log.GetText() : QString();
    }

    // The answer table of a campaign (the refused answers with `refused`).
    std::unique_ptr<THxAnswerList> Answers(qint64 modelId, TDateTime dateArrete, bool refused,
                                           std::unique_ptr<THxEntityList>& entities)
    {
        // The reply carries two lists: the answers are returned, the entities come back through
        // `entities`. The same command reads both tables, and Refused selects which.
        THxCommandListReponse list;
        list.ModelId = modelId;
        list.DateArrete = dateArrete;
        list.Refused = refused ? 1 : 0;
        if (!Run(list, "list answers"))
            return nullptr;
        std::unique_ptr<THxAnswerList> answers = list.GetAnswers(entities);
        EXPECT_TRUE(answers) << list.DecodeError.toStdString();
        return answers;
    }
    static const THxAnswer* FindAnswer(const THxAnswerList& answers, qint64 aId)
    {
        // The pointer belongs to `answers` and is valid as long as that list is.
        for (int i = 0; i < answers.Count(); ++i)
            if (answers.GetItem(i)->AId == aId)
                return answers.GetItem(i);
        return nullptr;
    }

    std::unique_ptr<THxCampagne> Campaign(qint64 modelId, TDateTime dateArrete)
    {
        THxCommandListCampagne list;
        if (!Run(list, "list campaigns"))
            return nullptr;
        // A campaign is identified by its model and its date together, and the dates must be equal
        // exactly. The list ends with this function, so the caller gets a clone rather than a
        // pointer into it.
        const std::unique_ptr<THxCampagneList> campaigns = list.GetCampaigns();
        if (!campaigns)
            return nullptr;
        for (int i = 0; i < campaigns->Count(); ++i)
            if (campaigns->GetItem(i)->ModelId == modelId && campaigns->GetItem(i)->DateArrete == dateArrete)
                return campaigns->GetItem(i)->Clone();
        // Null is also the answer a test expects after a campaign was deleted; a refused listing
        // cannot be mistaken for it, since Run has failed the test by then.
        return nullptr;
    }

protected:
    // Members are destroyed in reverse order: the session goes before the instances whose Params
    // its logon was given, and the temporary folder goes last.
    QTemporaryDir m_home;
    QByteArray m_oldDataHome;
    TDemoServerRun m_server;
    THxInstanceList m_instances;
    std::unique_ptr<THxSession> m_session;
};

// Every list of the catalogue decodes and holds the demo's objects.
// The size of the list `decode` reads from `command` once run; -1 when the
// command or its decoding failed. The history lists ask for their last 50.
template <typename Command, typename List>
int DecodedCount(DemoCatalogue& t, const char* name, std::unique_ptr<List> (Command::*decode)())
{
    Command command;
    // The requires expression asks whether this command class has a Count that takes a number. For
    // a class without one the assignment is not compiled, so one template serves both kinds.
    if constexpr (requires(Command& c) { c.Count = 50; })
        command.Count = 50;
    if (!t.Run(command, name))
        return -1;
    // The getter is passed as a pointer to member, from which the compiler deduces both the
    // command class and the list class.
    const std::unique_ptr<List> list = (command.*decode)();
    EXPECT_TRUE(list) << name << ": " << command.DecodeError.toStdString();
    return list ? list->Count() : -1;
}

template <typename List>
int CountOf(const std::unique_ptr<List>& list)
{
    // A missing list gives -1 and an empty one 0, and both fail the "greater than 0" check of the
    // table below.
    return list ? list->Count() : -1;
}

TEST_F(DemoCatalogue, EveryListDecodesTheDemoData)
{
    // The lambdas capture nothing and are handed the fixture when they run, so the table can be
    // built before a command is sent.
    struct TList {
        const char* Name;
        std::function<int(DemoCatalogue&)> Count;
    };
    const TList lists[] = {
        {"models", [](DemoCatalogue& t) { return CountOf(t.Models()); }},
        {"actions", [](DemoCatalogue& t) { return CountOf(t.Actions()); }},
        {"messages", [](DemoCatalogue& t) { return CountOf(t.Messages()); }},
        {"users", [](DemoCatalogue& t) { return CountOf(t.Users()); }},
        {"campaigns", [](DemoCatalogue& t) { return DecodedCount(t, "campaigns", &THxCommandListCampagne::GetCampaigns); }},
        {"default messages",
         [](DemoCatalogue& t) { return DecodedCount(t, "default messages", &THxCommandListDefaultMessage::GetMessages); }},
        {"polling", [](DemoCatalogue& t) { return DecodedCount(t, "polling", &THxCommandListPolling::GetPollings); }},
        {"session history",
         [](DemoCatalogue& t) { return DecodedCount(t, "session history", &THxCommandListSessionHisto::GetSessions); }},
        {"action runs",
         [](DemoCatalogue& t) { return DecodedCount(t, "action runs", &THxCommandListActionExecStatus::GetExecItems); }},
        {"groups",
         [](DemoCatalogue& t) {
             // Groups do not fit DecodedCount, as their getter fills a list of models and the
             // metadata besides. The row gives -1 when no models came, so a reply with groups but
             // no models fails too.
             THxCommandListGroup c;
             THxModelList models;
             THxClientMetadata metadata;
             auto l = t.Run(c, "groups") ? c.GetGroups(models, metadata) : nullptr;
             return models.Count() > 0 ? CountOf(l) : -1;
         }},
    };
    // EXPECT lets the remaining lists run after one has failed, and each failure names its list.
    for (const TList& list : lists)
        EXPECT_GT(list.Count(*this), 0) << list.Name;
}

TEST_F(DemoCatalogue, AModelIsInsertedEditedAndDeleted)
{
    QFile file(QStringLiteral(HX_DEMO_QSTX_DIR "/models/effectifs.qstx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    THxModel model;
    model.Name = QStringLiteral("Effectifs bis");
    model.BlobName = QStringLiteral("effectifs-bis.qstx");
    model.Project = QStringLiteral("Essais");
    model.Type = hxmtCampaign;
    // The whole file is kept in the model, to be sent with the insert and again with the edit, and
    // compared at the end with what the server returns.
    model.Data = file.readAll();
    THxCommandInsertModel insert;
    insert.Model = &model;
    ASSERT_TRUE(Run(insert, "insert model"));
    const qint64 id = insert.GetNewId();
    auto models = Models();
    ASSERT_TRUE(models);
    const int at = IndexOfName(*models, model.Name);
    ASSERT_GE(at, 0);
    // The list has to show the new model under the same id as the reply to the insert.
    EXPECT_EQ(models->GetItem(at)->Id, id);

    model.Project = QStringLiteral("Essais modifiés");
    // The target of the edit is the id given to the command; model.Id was never set here.
    THxCommandEditModel edit(id);
    edit.Model = &model;
    ASSERT_TRUE(Run(edit, "edit model"));
    THxCommandViewModel view(id);
    ASSERT_TRUE(Run(view, "view model"));
    const std::unique_ptr<THxModel> seen = view.GetModel();
    ASSERT_TRUE(seen) << view.DecodeError.toStdString();
    EXPECT_EQ(seen->Project, model.Project);
    // The project proves that the edit was taken, the data that the file came through the insert
    // and the edit unchanged.
    EXPECT_EQ(seen->Data, model.Data);

    THxCommandDeleteModel remove(id);
    ASSERT_TRUE(Run(remove, "delete model"));
    // The list is read anew, since the one from before the deletion still holds the model.
    models = Models();
    ASSERT_TRUE(models);
    EXPECT_EQ(IndexOfName(*models, model.Name), -1);
}

TEST_F(DemoCatalogue, AMessageIsInsertedEditedAndDeleted)
{
    THxMessage message;
    message.Type = mtFollowUp;
    message.Name = QStringLiteral("Seconde relance");
    message.Subject = QStringLiteral("Rappel : [[MODEL_NAME]]");
    message.BodyText = QStringLiteral("Dernier rappel avant le [[DATE_ARRETE]].");
    THxCommandInsertMessage insert;
    // The insert names the model the message belongs to; the edit and the view below need the
    // message's own id alone.
    insert.ModelId = 101;
    insert.Message = &message;
    ASSERT_TRUE(Run(insert, "insert message"));
    const qint64 id = insert.GetNewId();
    auto messages = Messages();
    ASSERT_TRUE(messages);
    const int at = IndexOfName(*messages, message.Name);
    ASSERT_GE(at, 0);
    EXPECT_EQ(messages->GetItem(at)->Id, id);
    EXPECT_EQ(messages->GetItem(at)->ModelId, 101);

    message.Subject = QStringLiteral("Dernier rappel : [[MODEL_NAME]]");
    THxCommandEditMessage edit(id);
    edit.Message = &message;
    ASSERT_TRUE(Run(edit, "edit message"));
    THxCommandViewMessage view(id);
    ASSERT_TRUE(Run(view, "view message"));
    // GetMessage returns the message and hands over its model through this second pointer. The
    // name checked below is that of model 101, so it shows that the message is still tied to the
    // right model after the edit.
    std::unique_ptr<THxModel> model;
    const std::unique_ptr<THxMessage> seen = view.GetMessage(model);
    ASSERT_TRUE(seen) << view.DecodeError.toStdString();
    EXPECT_EQ(seen->Subject, message.Subject);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Name, QStringLiteral("Budget 2027"));

    THxCommandDeleteMessage remove(id);
    ASSERT_TRUE(Run(remove, "delete message"));
    messages = Messages();
    ASSERT_TRUE(messages);
    // -1 is a real absence here, because a list that could not be read has already stopped the
    // test at the assertion before.
    EXPECT_EQ(IndexOfName(*messages, message.Name), -1);
}

TEST_F(DemoCatalogue, AUserIsInsertedEditedAndDeleted)
{
    THxUser user;
    user.Login = QStringLiteral("essai");
    user.Identifier = QStringLiteral("Compte d'essai");
    user.EMail = QStringLiteral("essai@demo.localhost");
    user.NewPassword = QStringLiteral("Essai#2026");
    THxCommandInsertUser insert;
    insert.User = &user;
    ASSERT_TRUE(Run(insert, "insert user"));
    const qint64 id = insert.GetNewId();
    ASSERT_GE(IndexOfLogin(user.Login), 0);

    // The edit names the user twice, by the id in the command and by the one in the object, so the
    // new id is put into the object first.
    user.Id = id;
    user.EMail = QStringLiteral("essai2@demo.localhost");
    // The password of the insert is cleared so that it is not carried into an edit meant to change
    // the address.
    user.NewPassword.clear();
    THxCommandEditUser edit(id);
    edit.User = &user;
    ASSERT_TRUE(Run(edit, "edit user"));
    const std::unique_ptr<THxUserList> users = Users();
    ASSERT_TRUE(users);
    // IndexOfLogin reads the list once more, so its index fits `users` as long as the server gives
    // the same order twice. Nothing is changed between the two readings.
    const int at = IndexOfLogin(user.Login);
    ASSERT_GE(at, 0);
    EXPECT_EQ(users->GetItem(at)->EMail, user.EMail);
    THxCommandViewUserRights rights(id);
    ASSERT_TRUE(Run(rights, "view user rights"));
    EXPECT_TRUE(rights.GetMapping()) << rights.DecodeError.toStdString();

    THxCommandDeleteUser remove(id);
    ASSERT_TRUE(Run(remove, "delete user"));
    EXPECT_EQ(IndexOfLogin(user.Login), -1);
}

TEST_F(DemoCatalogue, AnSqlActionIsInsertedEditedViewedRunAndDeleted)
{
    THxActionExecSQL action;
    action.Name = QStringLiteral("Purge des commentaires");
    action.Description = QStringLiteral("Essai");
    action.MId = 101;
    action.SetMetadata(nullptr);
    action.SQLConfig().SQL = QStringLiteral("update BUDGET_INVEST set COMMENTAIRE = null");
    THxCommandInsertAction insert;
    insert.Action = &action;
    ASSERT_TRUE(Run(insert, "insert action"));
    // The commands for preparing and running take the action object and no id, so the object must
    // carry the id the server gave.
    action.Id = insert.GetNewId();
    auto actions = Actions();
    ASSERT_TRUE(actions);
    ASSERT_GE(IndexOfName(*actions, action.Name), 0);

    action.Description = QStringLiteral("Essai modifié");
    action.SQLConfig().SQL = QStringLiteral("update BUDGET_INVEST set COMMENTAIRE = ''");
    THxCommandEditAction edit(action.Id);
    edit.Action = &action;
    ASSERT_TRUE(Run(edit, "edit action"));
    THxCommandViewAction view(action.Id);
    ASSERT_TRUE(Run(view, "view action"));
    // GetAction fills an object made by the caller, which therefore has to be of the right class
    // already: an SQL action here, or SQLConfig() would not be there to compare.
    THxActionExecSQL seen(action.Id);
    ASSERT_TRUE(view.GetAction(seen)) << view.DecodeError.toStdString();
    EXPECT_EQ(seen.SQLConfig().SQL, action.SQLConfig().SQL);
    THxCommandGetDbModelAndMetadata metadata(action.Id);
    ASSERT_TRUE(Run(metadata, "action metadata"));
    std::unique_ptr<THxClientMetadata> read;
    EXPECT_TRUE(metadata.GetResult(read)) << metadata.DecodeError.toStdString();

    // A run: prepared, started, followed until it ends, then its log.
    action.DateArrete = EncodeDate(2026, 12, 31);
    // The order matters: the server prepares the action, the action loads that reply, and then
    // RunToItsEnd starts it. ExecId has its value from then on, so the log and the list of runs
    // come last.
    THxCommandPrepareAction prepare;
    prepare.Action = &action;
    ASSERT_TRUE(Run(prepare, "prepare action"));
    action.LoadPrepareReply(THxAction::ReplyPayload(prepare.GetResponseText()));
    // Without Preview the run goes through to aesCompleted; the preview runs in the next tests
    // stop at aesPrepared.
    EXPECT_EQ(RunToItsEnd(action), aesCompleted);
    EXPECT_FALSE(RunLog(action.ExecId).isEmpty());
    THxCommandListActionExecStatus runs;
    ASSERT_TRUE(Run(runs, "action runs"));
    const std::unique_ptr<THxActionExecItemList> items = runs.GetExecItems();
    ASSERT_TRUE(items) << runs.DecodeError.toStdString();
    // Points into `items` and stays null when the run is not listed. Id is the number of the run,
    // AId that of the action it ran.
    const THxActionExecItem* listed = nullptr;
    for (int i = 0; i < items->Count(); ++i)
        if (items->GetItem(i)->Id == action.ExecId)
            listed = items->GetItem(i);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->AId, action.Id);
    EXPECT_EQ(listed->Status, aesCompleted);

    THxCommandDeleteAction remove(action.Id);
    ASSERT_TRUE(Run(remove, "delete action"));
    actions = Actions();
    ASSERT_TRUE(actions);
    EXPECT_EQ(IndexOfName(*actions, action.Name), -1);
}

// A preview run of the launch: its documents, one of them, then the run is
// committed (the campaign counts one more launch) or rolled back (it does not).
TEST_F(DemoCatalogue, APreviewRunIsCommittedOrRolledBack)
{
    const TDateTime dec31 = EncodeDate(2026, 12, 31);
    // One way to end a preview run: which command settles it, the message it leaves in the log,
    // and how many launches the campaign gains.
    struct TEnding {
        bool Commit;
        const char* LogEnd;
        int LaunchesAdded;
    };
    for (const TEnding& ending : {TEnding{false, "Rolled back", 0}, TEnding{true, "Committed", 1}}) {
        SCOPED_TRACE(ending.LogEnd);
        // The campaign is read anew in each round, so the count of the second round does not
        // depend on what the first one left.
        const std::unique_ptr<THxCampagne> before = Campaign(101, dec31);
        ASSERT_TRUE(before);
        THxActionLctCamp action(301);
        THxCommandViewAction view(action.Id);
        ASSERT_TRUE(Run(view, "view action"));
        ASSERT_TRUE(view.GetAction(action)) << view.DecodeError.toStdString();
        THxCommandPrepareAction prepare;
        prepare.Action = &action;
        ASSERT_TRUE(Run(prepare, "prepare action"));
        // The launch is given the whole reply text, whereas the SQL action above was given the
        // payload cut out of it.
        action.LoadPrepareReply(prepare.GetResponseText());
        ASSERT_GT(action.Messages.Count(), 0);
        ASSERT_TRUE(action.Kernel);
        ASSERT_GT(action.Kernel->Count(), 0);
        // The chosen message is one of the action's own list, so it lives as long as the action
        // does. With it, each entity of the kernel is selected, so that the run has documents to
        // make.
        action.Message = action.Messages.GetItem(0);
        for (int i = 0; i < action.Kernel->Count(); ++i)
            action.Kernel->GetItem(i)->Selected = true;
        action.DateArrete = dec31;
        // Preview has to be set before the run starts: it is what makes the run wait at
        // aesPrepared, with its documents ready and still to be committed or rolled back.
        action.Preview = true;
        ASSERT_EQ(RunToItsEnd(action), aesPrepared);

        THxCommandPreviewAction preview;
        preview.Action = &action;
        ASSERT_TRUE(Run(preview, "preview"));
        action.LoadPreviewReply(THxAction::ReplyPayload(preview.GetResponseText()));
        ASSERT_TRUE(action.PreviewData);
        ASSERT_GT(action.PreviewData->Count(), 0);
        THxCommandPreviewBlobAction blob;
        blob.Action = &action;
        // The document is asked for by the id found in the preview list, so that list has to be
        // loaded first.
        blob.ItemId = action.PreviewData->GetItem(0)->Id;
        ASSERT_TRUE(Run(blob, "preview blob"));
        const std::unique_ptr<QBuffer> document = blob.GetBlob();
        ASSERT_TRUE(document) << blob.DecodeError.toStdString();
        EXPECT_GT(document->size(), 0);

        // Both commands derive from one class that holds the action, so the action is set and the
        // command run in one place for the two endings.
        std::unique_ptr<THxCommandActionRun> settle;
        if (ending.Commit)
            settle = std::make_unique<THxCommandCommitAction>();
        else
            settle = std::make_unique<THxCommandRollbackAction>();
        settle->Action = &action;
        ASSERT_TRUE(Run(*settle, ending.LogEnd));
        const QString log = RunLog(action.ExecId);
        // The server's log form: "[date time]", TAB, "[LEVEL]", TAB, the message.
        const QStringList entries = log.split(u'\n');
        // The wanted entry may stand anywhere in the log. endsWith ties the level to the whole
        // message: an entry ending in "]", tab, "[INFO]", tab, "Committed" matches, one with words
        // after "Committed" does not.
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
            return entry.endsWith(QStringLiteral("]\t[INFO]\t") + QString::fromLatin1(ending.LogEnd));
        })) << log.toStdString();
        const std::unique_ptr<THxCampagne> after = Campaign(101, dec31);
        ASSERT_TRUE(after);
        // A rollback must leave the number of launches as it was, and a commit must add exactly
        // one.
        EXPECT_EQ(after->NbLaunch, before->NbLaunch + ending.LaunchesAdded);
    }
}

// Every demo action that mails its documents to entities (launch, report,
// restitution) offers a message and entities to its run dialog, and a preview
// run of it produces documents.
TEST_F(DemoCatalogue, EveryActionWithEntitiesRunsWithAMessage)
{
    const std::unique_ptr<THxActionList> actions = Actions();
    ASSERT_TRUE(actions);
    int tried = 0;
    for (int i = 0; i < actions->Count(); ++i) {
        // Picks the actions that have messages and entities and skips the others. The pointer
        // belongs to `actions`, and the view below fills that same listed object with its details.
        auto* action = dynamic_cast<THxActionWithKernel*>(actions->GetItem(i));
        if (!action)
            continue;
        SCOPED_TRACE(action->Name.toStdString());
        // Counted because a list without such actions would run no check in this loop and pass;
        // the last line asks for at least 3.
        ++tried;
        THxCommandViewAction view(action->Id);
        ASSERT_TRUE(Run(view, "view action"));
        ASSERT_TRUE(view.GetAction(*action)) << view.DecodeError.toStdString();
        THxCommandPrepareAction prepare;
        prepare.Action = action;
        ASSERT_TRUE(Run(prepare, "prepare action"));
        action->LoadPrepareReply(prepare.GetResponseText());
        ASSERT_GT(action->Messages.Count(), 0);
        ASSERT_TRUE(action->Kernel);
        ASSERT_GT(action->Kernel->Count(), 0);
        action->Message = action->Messages.GetItem(0);
        for (int k = 0; k < action->Kernel->Count(); ++k)
            action->Kernel->GetItem(k)->Selected = true;
        action->DateArrete = EncodeDate(2026, 12, 31);
        action->Preview = true;
        // Each step rests on the one before: the view fills the action, the prepare reply brings
        // messages and entities, the choice is made from these, and the preview list is there once
        // the run has reached aesPrepared.
        ASSERT_EQ(RunToItsEnd(*action), aesPrepared);
        THxCommandPreviewAction preview;
        preview.Action = action;
        ASSERT_TRUE(Run(preview, "preview"));
        action->LoadPreviewReply(THxAction::ReplyPayload(preview.GetResponseText()));
        ASSERT_TRUE(action->PreviewData);
        EXPECT_GT(action->PreviewData->Count(), 0);
        // The run is rolled back so that it does not stay open and, as the test above shows for a
        // launch, does not count in its campaign.
        THxCommandRollbackAction rollback;
        rollback.Action = action;
        EXPECT_TRUE(Run(rollback, "roll back"));
    }
    EXPECT_GE(tried, 3);
}

// Validating an answer moves the campaign's counters; invalidating, the
// comment and deleting the validations follow.
TEST_F(DemoCatalogue, ValidationsMoveTheCampaignCounters)
{
    const TDateTime dec31 = EncodeDate(2026, 12, 31);
    // The counters are compared with this first reading rather than with fixed numbers, so the
    // test does not depend on how many validations the demo holds.
    const std::unique_ptr<THxCampagne> before = Campaign(101, dec31);
    ASSERT_TRUE(before);
    THxCommandListReponse answers;
    answers.ModelId = 101;
    answers.DateArrete = dec31;
    ASSERT_TRUE(Run(answers, "list answers"));
    std::unique_ptr<THxEntityList> entities;
    const std::unique_ptr<THxAnswerList> table = answers.GetAnswers(entities);
    ASSERT_TRUE(table) << answers.DecodeError.toStdString();
    ASSERT_TRUE(entities);
    EXPECT_GT(entities->Count(), 0);
    // Looks for a row with an answer (AId is not 0) that is neither validated nor refused. The
    // loop does not stop at a match, so the last such row is taken; 0 means that there was none.
    qint64 pending = 0;
    for (int i = 0; i < table->Count(); ++i)
        if (table->GetItem(i)->AId != 0 && table->GetItem(i)->ValidationStatus == 0 && table->GetItem(i)->RefusStatus == 0)
            pending = table->GetItem(i)->AId;
    ASSERT_NE(pending, 0);

    THxCommandValidate validate(pending);
    validate.Comment = QStringLiteral("Conforme");
    ASSERT_TRUE(Run(validate, "validate"));
    std::unique_ptr<THxCampagne> after = Campaign(101, dec31);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->NbValid, before->NbValid + 1);
    // The answer moves from one counter to the other: valid goes up by 1 and waiting down by 1.
    EXPECT_EQ(after->NbEnAttente, before->NbEnAttente - 1);

    // The second decision replaces the first: the valid count is back at its first value and the
    // invalid one is 1 above it. The change of comment in between must move no counter, and so is
    // covered by the same checks.
    THxCommandInvalidate invalidate(pending);
    invalidate.Comment = QStringLiteral("Montants à revoir");
    ASSERT_TRUE(Run(invalidate, "invalidate"));
    THxCommandEditValidationComment comment(pending);
    comment.Comment = QStringLiteral("Montants d'investissement à revoir");
    ASSERT_TRUE(Run(comment, "validation comment"));
    after = Campaign(101, dec31);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->NbValid, before->NbValid);
    EXPECT_EQ(after->NbInvalid, before->NbInvalid + 1);

    THxCommandDeleteValidationsForAnswer forAnswer(pending);
    ASSERT_TRUE(Run(forAnswer, "delete the answer's validations"));
    after = Campaign(101, dec31);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->NbInvalid, before->NbInvalid);
    // Without its validations the answer is waiting again, so the counters are back where the test
    // began.
    EXPECT_EQ(after->NbEnAttente, before->NbEnAttente);

    THxCommandDeleteValidationsForCamp forCampaign(101);
    forCampaign.DateArrete = dec31;
    ASSERT_TRUE(Run(forCampaign, "delete the campaign's validations"));
    after = Campaign(101, dec31);
    ASSERT_TRUE(after);
    // This deletion takes in the whole campaign, validations from before the test included, so the
    // expected counts are 0 and not those of `before`.
    EXPECT_EQ(after->NbValid, 0);
    EXPECT_EQ(after->NbInvalid, 0);
}

TEST_F(DemoCatalogue, TheClientDatabaseAndPolicyCommandsAnswer)
{
    THxCommandGetPasswordPolicy policy;
    ASSERT_TRUE(Run(policy, "password policy"));
    EXPECT_TRUE(policy.GetPolicy());
    // The new password meets the administrators' rules; once logged out, the
    // next logon takes it.
    THxCommandUserPasswordChange change;
    // This must be the password SetUp logged on with. The change holds for the rest of the test,
    // so the logon below has to use the new one.
    change.OldPassword = QStringLiteral("Admin#2026");
    change.NewPassword = QStringLiteral("Admin#2027-e2e");
    ASSERT_TRUE(Run(change, "password change"));
    THxCommandLogout logout;
    ASSERT_TRUE(Run(logout, "logout"));
    // Replaces the session that was logged out; the commands that follow run on the new one, which
    // also shows that it is usable.
    m_session = Logon(change.NewPassword);
    ASSERT_TRUE(m_session && m_session->IsValid());

    THxCommandViewTableData data;
    data.TableName = QStringLiteral("ENTITES");
    // A limit on the rows asked for; the checks below need at least one column and one line.
    data.MaxRows = 100;
    ASSERT_TRUE(Run(data, "table data"));
    const std::unique_ptr<THxViewTableData> rows = data.GetTableData();
    ASSERT_TRUE(rows) << data.DecodeError.toStdString();
    EXPECT_GT(rows->Columns.Count(), 0);
    EXPECT_GT(rows->Lines.Count(), 0);

    THxCommandViewModel view(101);
    ASSERT_TRUE(Run(view, "view model"));
    const std::unique_ptr<THxModel> model = view.GetModel();
    ASSERT_TRUE(model) << view.DecodeError.toStdString();
    // The compartment belongs to `model`, and the command below keeps a plain pointer to it, so
    // the model has to live until the SQL has been fetched.
    const THxCompartment* compartment =
        model->Compartments.Find(QStringLiteral("FONCT"), QString(), QString());
    ASSERT_NE(compartment, nullptr);
    THxCommandGetCompartmentSQL sql;
    sql.ModelId = 101;
    sql.Compartment = compartment;
    ASSERT_TRUE(Run(sql, "compartment SQL"));
    const std::unique_ptr<QStringList> statements = sql.GetSQL();
    ASSERT_TRUE(statements) << sql.DecodeError.toStdString();
    EXPECT_FALSE(statements->isEmpty());
}

TEST_F(DemoCatalogue, AnExportIsPreparedAndImportedBack)
{
    HxOtherCommands::THxExportParams params;
    // Model 102 is "Effectifs", the name looked for in the lists below.
    params.ModelIds = {102};
    THxCommandExport exportCommand;
    exportCommand.ExportParams = &params;
    ASSERT_TRUE(Run(exportCommand, "export"));
    // One buffer serves the whole test: the export fills it, and the prepare and import commands
    // each read it through a plain pointer.
    const std::unique_ptr<QBuffer> file = exportCommand.GetData();
    ASSERT_TRUE(file) << exportCommand.DecodeError.toStdString();

    THxCommandPrepareImport prepare;
    prepare.Data = file.get();
    ASSERT_TRUE(Run(prepare, "prepare import"));
    const std::unique_ptr<THxModelList> toUpdate = prepare.GetModels();
    ASSERT_TRUE(toUpdate) << prepare.DecodeError.toStdString();
    // The model still exists on the server, so the prepare step must offer it as one to update.
    // That list is what the import is then given.
    EXPECT_GE(IndexOfName(*toUpdate, QStringLiteral("Effectifs")), 0);

    THxCommandImport import;
    import.Data = file.get();
    import.ToUpdate = toUpdate.get();
    ASSERT_TRUE(Run(import, "import"));
    const auto models = Models();
    ASSERT_TRUE(models);
    EXPECT_GE(IndexOfName(*models, QStringLiteral("Effectifs")), 0);
}

// The four forms of a questionnaire come back as documents with a file name.
TEST_F(DemoCatalogue, AnswersAndSentQuestionnairesAreViewed)
{
    // The four commands share THxCommandViewAnswer as their base, so one loop can run them and
    // call GetDocument. The first two take the number of an answer, the last two that of a
    // questionnaire.
    struct TView {
        const char* Name;
        std::function<std::unique_ptr<THxCommandViewAnswer>()> Make;
    };
    // Answer 6005 answers questionnaire 5004.
    const TView views[] = {
        {"answer", [] { return std::make_unique<THxCommandViewAnswer>(6005); }},
        {"answer for change", [] { return std::make_unique<THxCommandViewAnswerForModif>(6005); }},
        {"sent questionnaire", [] { return std::make_unique<THxCommandViewQstEnvoye>(5004); }},
        {"sent questionnaire for change", [] { return std::make_unique<THxCommandViewQstEnvoyeForModif>(5004); }},
    };
    for (const TView& view : views) {
        SCOPED_TRACE(view.Name);
        const std::unique_ptr<THxCommandViewAnswer> command = view.Make();
        ASSERT_TRUE(Run(*command, view.Name));
        QString blobName;
        const std::unique_ptr<QBuffer> document = command->GetDocument(blobName);
        ASSERT_TRUE(document) << command->DecodeError.toStdString();
        EXPECT_GT(document->size(), 0);
        // The name comes back beside the document, and a document without one counts as a failure.
        EXPECT_FALSE(blobName.isEmpty());
    }
}

TEST_F(DemoCatalogue, ARefusedAnswerIsAcceptedAndAQuestionnaireClosed)
{
    const TDateTime jun30 = EncodeDate(2026, 6, 30);
    std::unique_ptr<THxEntityList> entities;
    auto refused = Answers(101, jun30, true, entities);
    ASSERT_TRUE(refused);
    // Checked first, since the absence of the answer after the command would prove nothing had it
    // not been there before.
    ASSERT_TRUE(FindAnswer(*refused, 6004));
    THxCommandAcceptRefused accept(6004);
    ASSERT_TRUE(Run(accept, "accept refused"));
    refused = Answers(101, jun30, true, entities);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(FindAnswer(*refused, 6004));
    auto received = Answers(101, jun30, false, entities);
    ASSERT_TRUE(received);
    // The answer has to move: gone from the refused table and present among the received ones, so
    // that one merely deleted would fail.
    EXPECT_TRUE(FindAnswer(*received, 6004));

    // Questionnaire 5006 (E03, 2026-12-31) has no answer yet.
    const TDateTime dec31 = EncodeDate(2026, 12, 31);
    THxCommandCloseQst close(5006);
    ASSERT_TRUE(Run(close, "close questionnaire"));
    received = Answers(101, dec31, false, entities);
    ASSERT_TRUE(received);
    // The row is found by the questionnaire's number, as there is no answer to look for. Should
    // the row be missing, the flag stays false and the test fails.
    bool closed = false;
    for (int i = 0; i < received->Count(); ++i)
        if (received->GetItem(i)->QId == 5006)
            closed = received->GetItem(i)->QstClosed;
    EXPECT_TRUE(closed);
}

TEST_F(DemoCatalogue, ActionsAreCopiedAndMadeByTheServer)
{
    THxCommandCopyAction copy(304);
    ASSERT_TRUE(Run(copy, "copy action"));
    // Both commands answer with the id of the new action, and the two are looked for together in
    // one listing below.
    const qint64 copyId = copy.GetNewId();
    THxCommandQstRestitActionFromLancement restitution(301);
    ASSERT_TRUE(Run(restitution, "restitution from launch"));
    const qint64 restitutionId = restitution.GetNewId();
    auto actions = Actions();
    ASSERT_TRUE(actions);
    bool copyListed = false, restitutionListed = false;
    for (int i = 0; i < actions->Count(); ++i) {
        copyListed = copyListed || actions->GetItem(i)->Id == copyId;
        // The action made from the launch must have the right type as well as be listed, so one
        // copied with the launch's own type would fail.
        if (actions->GetItem(i)->Id == restitutionId)
            restitutionListed = actions->GetItem(i)->GetActionType() == 6;
    }
    EXPECT_TRUE(copyListed);
    EXPECT_TRUE(restitutionListed);

    THxCommandGetFirstAction first(101);
    // The class is asked for by the name registered for the C++ type; the check at the end
    // compares the type number of the object that GetAction built from the reply.
    first.ActionClass = HxActionClassOf<THxActionLctCamp>();
    ASSERT_TRUE(Run(first, "first action"));
    const std::unique_ptr<THxAction> made = first.GetAction();
    ASSERT_TRUE(made) << first.DecodeError.toStdString();
    EXPECT_EQ(made->GetActionType(), THxActionLctCamp::kActionType);
}

TEST_F(DemoCatalogue, CampaignsAreReopenedAndDeleted)
{
    const TDateTime jun30 = EncodeDate(2026, 6, 30);
    std::unique_ptr<THxCampagne> closed = Campaign(101, jun30);
    ASSERT_TRUE(closed);
    // The campaign must be closed (1) to begin with, or the 0 read after the command would not
    // show that it was reopened.
    ASSERT_EQ(closed->Status, 1);
    THxCommandReopenCampaign reopen;
    // The command keeps a plain pointer, so `closed` has to live until it has run; it also still
    // shows the old status, hence the second reading.
    reopen.Campaign = closed.get();
    ASSERT_TRUE(Run(reopen, "reopen campaign"));
    const std::unique_ptr<THxCampagne> reopened = Campaign(101, jun30);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->Status, 0);

    const std::unique_ptr<THxCampagne> staff = Campaign(102, EncodeDate(2026, 9, 30));
    ASSERT_TRUE(staff);
    THxCommandDeleteCampaign remove;
    remove.Campaign = staff.get();
    remove.DeleteHistory = true;
    ASSERT_TRUE(Run(remove, "delete campaign"));
    // Campaign reads the list again and gives null when no campaign has this model and date.
    EXPECT_FALSE(Campaign(102, EncodeDate(2026, 9, 30)));
}

TEST_F(DemoCatalogue, PollingAndSessionHistoriesAreReadAndPurged)
{
    THxCommandViewPolling view(700001);
    ASSERT_TRUE(Run(view, "view polling"));
    // The text is looked at before the deletion, as the polling cannot be viewed after it.
    EXPECT_TRUE(view.GetText().contains(QStringLiteral("6001")));
    THxCommandDeletePolling remove(700001);
    ASSERT_TRUE(Run(remove, "delete polling"));
    THxCommandListPolling pollings;
    pollings.Count = 50;
    ASSERT_TRUE(Run(pollings, "list polling"));
    const auto list = pollings.GetPollings();
    ASSERT_TRUE(list);
    // An empty list passes as well: what counts is that the deleted polling is no longer in it.
    for (int i = 0; i < list->Count(); ++i)
        EXPECT_NE(list->GetItem(i)->Id, 700001);

    THxCommandPurgeSessionHisto purge;
    ASSERT_TRUE(Run(purge, "purge session history"));
    THxCommandListSessionHisto sessions;
    sessions.Count = 50;
    // Listed after the purge on the session that made it, which is why one entry may be left.
    ASSERT_TRUE(Run(sessions, "list session history"));
    const auto left = sessions.GetSessions();
    ASSERT_TRUE(left);
    // At most the session in progress stays.
    EXPECT_LE(left->Count(), 1);
}

// What the editors send back unchanged is taken: rights, groups, default
// messages; a locked-out user is unlocked; the model is read without rights.
TEST_F(DemoCatalogue, EditorsSendBackWhatTheyRead)
{
    const int gestion = IndexOfLogin(QStringLiteral("gestion"));
    ASSERT_GE(gestion, 0);
    // The index comes from an earlier listing and is used on a new one, with no change to the
    // users in between. The temporary list lives to the end of the statement, and the id is copied
    // out of it.
    const qint64 gestionId = Users()->GetItem(gestion)->Id;
    THxCommandViewUserRights rights(gestionId);
    ASSERT_TRUE(Run(rights, "view user rights"));
    const auto mapping = rights.GetMapping();
    ASSERT_TRUE(mapping) << rights.DecodeError.toStdString();
    THxCommandEditUserRights editRights(gestionId);
    // The rights go back as they were decoded, so this shows that the server takes the client's
    // own writing of what the client read.
    editRights.Mapping = mapping.get();
    EXPECT_TRUE(Run(editRights, "edit user rights"));
    THxCommandUnlockUser unlock(gestionId);
    EXPECT_TRUE(Run(unlock, "unlock user"));

    THxCommandListGroup groups;
    ASSERT_TRUE(Run(groups, "list groups"));
    // Both objects are filled by GetGroups and are declared before the groups, so they outlive
    // them.
    THxModelList models;
    THxClientMetadata metadata;
    const auto changed = groups.GetGroups(models, metadata);
    ASSERT_TRUE(changed) << groups.DecodeError.toStdString();
    // An empty list says that no group is deleted; the command is given it instead of being left
    // without one.
    const THxGroupList deleted;
    THxCommandEditGroups editGroups;
    editGroups.Changed = changed.get();
    editGroups.Deleted = &deleted;
    EXPECT_TRUE(Run(editGroups, "edit groups"));

    THxCommandListDefaultMessage defaults;
    ASSERT_TRUE(Run(defaults, "default messages"));
    const auto messages = defaults.GetMessages();
    ASSERT_TRUE(messages) << defaults.DecodeError.toStdString();
    THxCommandEditDefaultMessages editDefaults;
    // The messages are sent back as a list in a single command, unlike those of a model, which are
    // edited one by one by id.
    editDefaults.Messages = messages.get();
    EXPECT_TRUE(Run(editDefaults, "edit default messages"));

    THxCommandViewModelNoRights model(102);
    // Asks for the file together with the model; the last check needs it to be present and not
    // empty.
    model.WithData = 1;
    ASSERT_TRUE(Run(model, "view model without rights"));
    const auto seen = model.GetModel();
    ASSERT_TRUE(seen) << model.DecodeError.toStdString();
    EXPECT_EQ(seen->Name, QStringLiteral("Effectifs"));
    EXPECT_TRUE(seen->Data && !seen->Data->isEmpty());
}

} // namespace
