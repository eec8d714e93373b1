// The local demo as "./setup.sh run" starts it: the demo script starts the
// stateful server on the demo data (a free port here) and writes the
// profile; a demo login then logs on through that profile.
#include "hxclient/commands/HxCommand.h"
#include "hxclient/commands/HxSession.h"
#include "hxclient/profiles/HxInstanceList.h"
#include "hxclient/syscommands/HxCommandLogon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Runs the demo script, and further down the server program itself, as child processes and judges
// them by their output, exit code and files. The fixture points XDG_DATA_HOME at a temporary
// folder before the script starts, so the script and the client code in this process share one set
// of profiles. The first test is a single chain: ready line, profile, logon, commands, stop,
// request log, each step needing the one before. The parameterised test gives the program broken
// data and expects a reason instead of a port.
const QString kProfile = QStringLiteral("Démo locale / Local demo (127.0.0.1)");

// A request given as text: the code, then the parameters as they stand.
class TTextCommand : public THxCommand {
public:
    TTextCommand(qint32 code, QStringList params) : m_code(code), m_params(std::move(params)) {}
    qint32 GetCode() const override { return m_code; }
    void PrepareParams() override
    {
        // The base class goes first, so these parameters follow whatever it adds: the log lines
        // checked at the end read code, token, then the two zeros given here.
        THxCommand::PrepareParams();
        for (const QString& p : m_params)
            Parameters.Add(p);
    }

private:
    qint32 m_code;
    QStringList m_params;
};

class DemoServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        // Saved before the overwrite, since TearDown puts it back for the tests that follow in
        // this process.
        m_oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        // An unrelated profile that the demo must leave alone.
        QDir().mkpath(m_home.path() + QStringLiteral("/Ombrel/Instances"));
        m_other = m_home.path() + QStringLiteral("/Ombrel/Instances/{00000000-0000-0000-0000-000000000001}.conf");
        QFile other(m_other);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("Name=Production\nUseHTTP=0\nServer=10.0.0.1\nPort=8000\nCount=0\n");
        other.close();
    }
    void TearDown() override
    {
        // Still running when an assertion left the test early; closing its input is the stop
        // signal, and the wait is bounded at 10 seconds.
        if (m_script.state() != QProcess::NotRunning) {
            m_script.closeWriteChannel();
            m_script.waitForFinished(10000);
        }
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    }

    // Starts the demo the way setup.sh does, on a free port; the profile's file.
    QString StartDemo()
    {
        // The script's error output goes straight to the test's own, so the ready line is the
        // first thing to read on standard output.
        m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_script.start(QStringLiteral("bash"), {QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/demo-server.sh"),
                                                QStringLiteral("serve"), QStringLiteral(HX_BINARY_DIR), QStringLiteral("0")});
        if (!m_script.waitForStarted(10000))
            return QString();
        QByteArray line;
        // readLine may return part of a line, so pieces are joined until the newline comes; a
        // script that ends or stays silent for 30 seconds leaves the loop with an incomplete line.
        while (!line.endsWith('\n') && m_script.waitForReadyRead(30000))
            line += m_script.readLine();
        // The line reads READY, port, path. "READY 40123 /tmp/a b.conf" splits into four pieces;
        // the port is piece 1, and joining from piece 2 gives back "/tmp/a b.conf", spaces
        // included.
        const QStringList ready = QString::fromUtf8(line).trimmed().split(u' ');
        if (ready.value(0) != QLatin1String("READY"))
            return QString();
        m_port = ready.value(1).toInt();
        return ready.mid(2).join(u' ');
    }

    // Declared before m_script and so destroyed after it: the process is gone before its folder is
    // removed.
    QTemporaryDir m_home;
    QByteArray m_oldDataHome;
    QString m_other;
    QProcess m_script;
    int m_port = 0;
};

TEST_F(DemoServerTest, ADemoLoginLogsOnThroughTheProfileTheScriptWrote)
{
    QFile otherBefore(m_other);
    ASSERT_TRUE(otherBefore.open(QIODevice::ReadOnly));
    const QByteArray otherText = otherBefore.readAll();
    // The request log the end-to-end tests read.
    const QString requestLog = m_home.filePath(QStringLiteral("requests.log"));
    // Copied after SetUp changed XDG_DATA_HOME, so the script inherits the temporary folder; it
    // must be handed over before StartDemo starts the process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEMO_SERVER_REQUEST_LOG"), requestLog);
    m_script.setProcessEnvironment(environment);
    const QString file = StartDemo();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_GT(m_port, 0);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner and
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    THxInstanceList list;
    list.LoadAll();
    THxInstance* demo = list.FindByName(kProfile);
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->FileName, file);
    EXPECT_EQ(demo->Params.Server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(demo->Params.Port, m_port);
    EXPECT_FALSE(demo->Params.UseHTTP);
    for (const char* login : {"admin", "dev", "gestion"})
        EXPECT_NE(demo->Logins.FindByName(QString::fromLatin1(login)), nullptr) << login;
    EXPECT_EQ(THxInstanceList::LoadLastInstance(), kProfile);
    QFile otherAfter(m_other);
    ASSERT_TRUE(otherAfter.open(QIODevice::ReadOnly));
    EXPECT_EQ(otherAfter.readAll(), otherText);

    // gestion has no privilege: its rights come from its groups.
    THxCommandLogon logon;
    // A pointer into the profile, not a copy: the list above has to outlive the logon.
    logon.InstanceParams = &demo->Params;
    logon.Sources.Module = ProgramModule();
    logon.Login = QStringLiteral("gestion");
    logon.Password = QStringLiteral("Gestion#2026");
    TDateTime expiry = -1;
    // Starts as true so that the false expected below can only come from Logon.
    bool mustChange = true;
    std::unique_ptr<THxSession> session = logon.Logon(expiry, mustChange);
    ASSERT_TRUE(session && session->IsValid()) << logon.GetErrorCode();
    EXPECT_FALSE(mustChange);
    EXPECT_EQ(session->User->Privilege, 0);
    EXPECT_TRUE(session->User->Rights.GetBit(1));    // list the models
    EXPECT_TRUE(session->User->Rights.GetBit(100));  // manage the messages
    EXPECT_FALSE(session->User->Rights.GetBit(45));  // no SQL runs

    // The session works on the stateful server: the demo's models come back.
    TTextCommand models(1028, {QStringLiteral("0"), QStringLiteral("0")});
    models.Execute(session.get(), true);
    ASSERT_TRUE(models.Succeeded()) << models.GetResponseText().toStdString();
    EXPECT_TRUE(models.GetResponseText().contains(QStringLiteral("<Name>Budget 2027</Name>")));
    // ... and refuses what the groups do not grant.
    TTextCommand users(1060, {QStringLiteral("0"), QStringLiteral("0")});
    users.Execute(session.get(), true);
    // The refusal is the server's answer, so this request is logged like a successful one.
    EXPECT_EQ(users.GetErrorCode(), 10008);

    // Closing the script's input stops the server.
    m_script.closeWriteChannel();
    ASSERT_TRUE(m_script.waitForFinished(10000));
    EXPECT_EQ(m_script.exitCode(), 0);
    // The session object outlives the server; this command finds nobody listening, fails on the
    // client's side and adds no line to the log.
    TTextCommand after(2, {});
    after.Execute(session.get(), true);
    EXPECT_GT(after.GetErrorCode(), 999999);

    // Every request served is in the log, in order, one line each.
    QFile log(requestLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The logon, 1028 and 1060 make at least three lines; the check also keeps the index counted
    // from the end valid.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("100\t"))) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().split(u'\t').contains(QStringLiteral("gestion"))) << lines.first().toStdString();
    const QString token = session->Token;
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("1028\t%1\t0\t0").arg(token));
    EXPECT_EQ(lines.last(), QStringLiteral("1060\t%1\t0\t0").arg(token));
}

} // namespace

namespace {

// One broken demo folder; a null File leaves the folder empty.
struct TBadDemo {
    const char* Name;
    const char* File;    // written into an empty demo folder, when given
    const char* Content;
    const char* Reason;  // part of what the program says on stderr
};

class BadDemoData : public ::testing::TestWithParam<TBadDemo> {};

TEST_P(BadDemoData, TheProgramSaysWhyAndDoesNotServe)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed at the end of this block, so its content is on disk before the server
    // starts.
    if (GetParam().File) {
        QFile file(dir.filePath(QString::fromLatin1(GetParam().File)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().Content);
    }
    QProcess server;
    server.start(QStringLiteral(HX_BINARY_DIR "/tools/fakeserver/program/fakehxserver"),
                 {QStringLiteral("--demo"), dir.path(), QStringLiteral("--port"), QStringLiteral("0")});
    // The program has to end by itself: one that accepted the data would go on serving and let
    // this wait run out.
    ASSERT_TRUE(server.waitForFinished(30000));
    EXPECT_EQ(server.exitCode(), 1);
    EXPECT_FALSE(server.readAllStandardOutput().contains("PORT"));
    const QString err = QString::fromUtf8(server.readAllStandardError());
    EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().Reason))) << err.toStdString();
}

// Each row breaks one thing. In the last, user u is put in group 3 of model 1, which exists but
// has no groups, so the group is what the message names.
const TBadDemo kBadDemos[] = {
    {"EmptyFolder", nullptr, "", "no demo data"},
    {"BrokenJson", "users.json", "{\"users\": [", "users.json:"},
    {"MissingModelFile", "models.json", R"({"models": [{"Id": 1, "Name": "M", "Type": 0, "File": "models/none.qstx"}]})",
     "cannot read"},
    {"FileOutsideTheFolder", "models.json", R"({"models": [{"Id": 1, "Name": "M", "Type": 0, "File": "../x.qstx"}]})",
     "no demo folder for ../x.qstx"},
    {"MessageOfNoModel", "messages.json", R"({"messages": [{"Id": 5, "ModelId": 9, "Type": 0, "Name": "m"}]})",
     "message 5 of no model"},
    {"UserInUnknownGroup", "users.json",
     R"({"users": [{"Id": 1, "Login": "u", "Groups": {"1": [3]}}], "models": [{"Id": 1, "Name": "M", "Type": 1}]})",
     "user u: no group 3"},
};
INSTANTIATE_TEST_SUITE_P(Demo, BadDemoData, ::testing::ValuesIn(kBadDemos),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
